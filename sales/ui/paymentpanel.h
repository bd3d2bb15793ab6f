#pragma once
#include "sales/payments.h"
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {
class DataGrid;
}

namespace qm::sales {

// frmPayment: taking payment at Rcvd, by keys. The amount left to pay, the
// method (Up and Down in the amount box change it), the amount handed over;
// Enter takes a payment, and on an empty amount what is left in the method
// shown (the first, cash, when the panel opens), so that a bill paid in cash
// is Rcvd, Enter. Further payments until the bill is covered; the bill can be
// shared out first (guests paying separately). Once covered with change, the
// change is shown large and Enter receives. Escape takes nothing. At a touch
// till a number pad ("payPad") types the amounts and its Enter is Enter.
class PaymentPanel : public QDialog {
    Q_OBJECT
public:
    PaymentPanel(QWidget *parent, qint64 invNo, PaymentDraft &draft);

    // Shows the panel for the draft; true when its payments cover the bill
    // and the cashier confirmed. Tests put their own cashier here.
    static std::function<bool(QWidget *parent, qint64 invNo, PaymentDraft &draft)> take;
    // The panel itself, run modally.
    static bool runPanel(QWidget *parent, qint64 invNo, PaymentDraft &draft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Enter in the shares or the amount box.
    void entered(QObject *box);
    void addPayment();
    void setShares();
    void removeLast();
    void finish();
    void showDraft();

    PaymentDraft &m_draft;
    QLabel *m_left, *m_share, *m_change, *m_changeCaption, *m_hint;
    QLineEdit *m_shares, *m_amount;
    QComboBox *m_method;
    DataGrid *m_grid;
    QPushButton *m_receive, *m_remove, *m_cancel;
};

} // namespace qm::sales
