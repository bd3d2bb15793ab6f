#pragma once
#include "salesreports/takings.h"
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::salesreports {

// frmTakings: the day's takings of a period and shift, shown and printed on
// A4 or the till's roll. A maximised child of the main window, one instance.
class TakingsScreen : public QWidget {
    Q_OBJECT
public:
    static TakingsScreen *open(ScreenHost *main);
    static TakingsScreen *instance();
    void ClearAll();
    void showTakings();
    void print(bool roll);
    TakingsFilter filter() const;

private:
    explicit TakingsScreen(ScreenHost *main);
    QDateEdit *m_from, *m_to;
    QComboBox *m_shift;
    QPushButton *m_show, *m_a4, *m_roll, *m_close;
    DataGrid *m_grid;
    QLabel *m_drawer;
};

} // namespace qm::salesreports
