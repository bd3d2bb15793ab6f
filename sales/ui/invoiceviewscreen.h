#pragma once
#include "sales/invoiceview.h"
#include <QWidget>

class QDateEdit;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::sales {

// frmInvVw: the invoices of a day with their lines; cancelling, reprinting
// and loading back an invoice; cancelling and re-instating kitchen ticket
// numbers. A maximised child of the main window, one instance.
class InvoiceViewScreen : public QWidget {
    Q_OBJECT
public:
    static InvoiceViewScreen *open(ScreenHost *main);
    static InvoiceViewScreen *instance();

    void InvSummary();
    void ClearAll();

    // Public for the tests and the buttons.
    void cancelInvoice();
    void editInvoice();
    // Opens the refund of the selected received invoice (not modal: the
    // invoice view stays as it is under it); null when there is none.
    QDialog *refundInvoice();
    void printInvoice();
    void orderPrint();
    void cancelQt();
    void reinstateQt();
    void qtReport();
    void showAuditTrail();
    void searchQt();
    // The invoice grid's selected invoice, 0 when none.
    qint64 selectedInvoice() const;

private:
    explicit InvoiceViewScreen(ScreenHost *main);
    void build();
    QWidget *buildQtFrame();
    void applyRights();
    void showLines();
    void qtRowChosen();
    void changeQt(bool cancel);
    bool selectedCancelled() const;
    // The day listed: the date picker's for a manager, else today.
    QDate listedDay() const;

    ScreenHost *m_main;
    QDateEdit *m_day, *m_qtDay, *m_from, *m_to;
    QLabel *m_dayCaption, *m_count, *m_total, *m_status;
    DataGrid *m_invoices, *m_lines, *m_qts;
    QPushButton *m_refresh, *m_print, *m_cancel, *m_edit, *m_refund, *m_orderPrint, *m_close;
    QGroupBox *m_qtFrame;
    QRadioButton *m_byQt, *m_byInv, *m_byDate;
    QLineEdit *m_qtText, *m_remarks;
    QPushButton *m_qtCancel, *m_qtReinstate, *m_report, *m_trail;
};

} // namespace qm::sales
