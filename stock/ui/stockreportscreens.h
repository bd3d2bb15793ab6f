#pragma once
#include "stock/stockreports.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

// frmStockFlow: what was bought and issued per day and shift ("Purchase and
// Issue"), an item traced back to a past day ("Item"), and an empty "Extra".
class StockFlowScreen : public QWidget {
    Q_OBJECT
public:
    static StockFlowScreen *open(ScreenHost *main, int tab);
    static StockFlowScreen *instance();
    void showList();
    void report();
    void trace();

private:
    explicit StockFlowScreen(ScreenHost *main);
    void load();
    FlowFilter filter() const;
    void fillItems();

    QTabWidget *m_tabs;
    QCheckBox *m_byDate, *m_byShift, *m_byItem;
    QDateEdit *m_from, *m_to, *m_traceDay;
    QComboBox *m_shift;
    QLineEdit *m_code, *m_name, *m_search;
    DataGrid *m_list, *m_items;
    QLabel *m_figures[5][2];
    QLabel *m_pack;
    QLabel *m_traced;  // the item the figures are of
    QPushButton *m_show, *m_report;
};

// frmStockPoint: the section reports, one tab each.
class StockPointScreen : public QWidget {
    Q_OBJECT
public:
    static StockPointScreen *open(ScreenHost *main, int tab);
    static StockPointScreen *instance();
    void presentStock();
    void issued();
    void consumed();
    void recipeUse();

private:
    explicit StockPointScreen(ScreenHost *main);
    void load();

    QTabWidget *m_tabs;
    QComboBox *m_sections[4];
    QDateEdit *m_from[3], *m_to[3];
    QRadioButton *m_all, *m_consumed, *m_wasted;
    QPushButton *m_reports[4];
};

// "Stock Qty Amount": every item's stock recounted, then its value printed.
void ShowStockValue();

} // namespace qm::stock
