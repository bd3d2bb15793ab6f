#pragma once
#include "salesreports/modsale.h"
#include <QTemporaryDir>
#include <QWidget>

class QChartView;
class QComboBox;
class QListWidget;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::salesreports {

// frmModSale: a category's items by net sale in chosen months of a year, as
// a bar chart, a grid and the SALE MOD report with the chart. A maximised
// child of the main window, one instance.
class ModSaleScreen : public QWidget {
    Q_OBJECT
public:
    static ModSaleScreen *open(ScreenHost *main);
    static ModSaleScreen *instance();

    // Public for the tests and the buttons.
    void loadMonths();
    void refresh();
    void flip();
    void showReport();
    void copyChart();
    QStringList tickedMonths() const;
    bool rowsAsSeries() const { return m_rowsAsSeries; }
    const QList<ItemSale> &items() const { return m_items; }
    QChartView *chartView() const { return m_chart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ModSaleScreen(ScreenHost *main);
    void load();
    void draw();
    qint64 category() const;
    QString year() const;

    QComboBox *m_category, *m_year;
    QListWidget *m_months;
    QChartView *m_chart;
    DataGrid *m_grid;
    QPushButton *m_show, *m_flip, *m_report, *m_copy, *m_close;
    QList<ItemSale> m_items;
    bool m_rowsAsSeries = true;
    bool m_loading = false;
    QTemporaryDir m_pictures;  // the chart pictures the reports show
};

} // namespace qm::salesreports
