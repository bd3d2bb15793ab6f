#pragma once
#include "stock/reorder.h"
#include <QWidget>

class QLabel;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

// frmLowStock: the items of the main store at or under their minimum, by
// the supplier they were last bought from, with what to order; Report
// prints it as an order to send to each supplier (rptLowStock).
class LowStockScreen : public QWidget {
    Q_OBJECT
public:
    static LowStockScreen *open(ScreenHost *main);
    static LowStockScreen *instance();
    // Reads the list again.
    void refresh();
    void report();

private:
    explicit LowStockScreen(ScreenHost *main);
    void fill(const QList<LowStockItem> &items);

    DataGrid *m_grid;
    QLabel *m_summary;
    QPushButton *m_refresh, *m_report;
};

} // namespace qm::stock
