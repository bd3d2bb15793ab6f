#pragma once
#include "salesreports/cashsale.h"
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::salesreports {

// frmCashSale: the valid invoices of a date range with their sums, and the
// printed SALE REPORT. A maximised child of the main window, one instance.
class CashSaleScreen : public QWidget {
    Q_OBJECT
public:
    static CashSaleScreen *open(ScreenHost *main);
    static CashSaleScreen *instance();
    void ClearAll();
    void showList();
    void showReport();

private:
    explicit CashSaleScreen(ScreenHost *main);
    QDateEdit *m_from, *m_to;
    QComboBox *m_method;
    qint64 method() const;
    QPushButton *m_list, *m_report, *m_close;
    DataGrid *m_grid;
    QLabel *m_strip;
};

// frmDailyCash: one row a day of the day's takings against the cash the
// cashier counted. A maximised child of the main window, one instance.
class DailyCashScreen : public QWidget {
    Q_OBJECT
public:
    static DailyCashScreen *open(ScreenHost *main);
    static DailyCashScreen *instance();
    void ClearAll();
    void showDay(qint64 sno);
    void save();
    qint64 shownDay() const { return m_shown; }

private:
    explicit DailyCashScreen(ScreenHost *main);
    void applyLayout();
    void receivedChanged();
    void loadHistory();

    qint64 m_last = 0;
    qint64 m_shown = 0;
    double m_net = 0;
    QGroupBox *m_frame;
    QGridLayout *m_form;
    QList<QLineEdit *> m_boxes;           // Text1 .. Text11
    QList<QLabel *> m_captions;
    QPushButton *m_save, *m_close;
    QToolButton *m_previous, *m_next;
    DataGrid *m_history;
    // The day's payments beside it: each method that is not cash, the cash
    // expected in the drawer and the counted cash against it.
    void showPayments(const QDate &day);
    QGroupBox *m_payFrame;
    QGridLayout *m_payForm;
    QList<QWidget *> m_payRows;
    QLabel *m_expected, *m_counted, *m_overShort;
    double m_expectedCash = 0;
    double m_otherMethods = 0;  // what the day took in methods other than cash
};

} // namespace qm::salesreports
