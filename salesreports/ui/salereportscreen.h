#pragma once
#include "salesreports/salereport.h"
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::salesreports {

// frmSaleReport: what was sold, as a list, grouped and summary reports, per
// item, and the printed period summary. A maximised child of the main
// window, one instance.
class SaleReportScreen : public QWidget {
    Q_OBJECT
public:
    static SaleReportScreen *open(ScreenHost *main);
    static SaleReportScreen *instance();
    void ClearAll();

    // Public for the tests and the buttons.
    void showList();
    void showReport();
    void showSummary(bool byItem);
    void searchItem();
    void chooseItem();
    void showItem();
    void printSummary();
    SaleFilter filter() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SaleReportScreen(ScreenHost *main);
    QWidget *buildGeneral();
    QWidget *buildSingleItem();
    QWidget *buildSummary();
    void hideSearch();

    QTabWidget *m_tabs;
    QDateEdit *m_from, *m_to, *m_itemFrom, *m_itemTo, *m_sumFrom, *m_sumTo;
    QComboBox *m_shift, *m_category, *m_order, *m_method;
    QLabel *m_methodPaid;
    QPushButton *m_list, *m_report, *m_summary1, *m_summary2, *m_itemList, *m_print;
    DataGrid *m_lines, *m_search, *m_item;
    QLineEdit *m_code, *m_name;
};

} // namespace qm::salesreports
