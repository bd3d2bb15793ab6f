#pragma once
#include "sales/refund.h"
#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qm {
class DataGrid;
}

namespace qm::sales {

// frmRefund: paying money back on a received invoice. The invoice's lines
// with what was refunded of each before and the quantity to refund now
// (typed line by line: Up and Down choose the line, Enter takes the
// quantity and goes to the next), the reason, the method the money goes
// back in and the amount it comes to. OK asks, refunds, prints the slip.
class RefundDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog for the invoice, not shown yet; null, with the reason
    // shown, when the invoice cannot be refunded.
    static RefundDialog *create(QWidget *parent, qint64 invNo);

    void takeQuantity();
    void takeAll();
    void accept() override;

signals:
    void refunded(qint64 rfNo, qint64 invNo, double amount, const QString &method);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    RefundDialog(QWidget *parent, RefundableInvoice invoice, QList<PayMethod> methods);
    void showLines();
    void showCurrent();
    QList<RefundPick> picks() const;
    void showAmount();
    int currentRow() const;

    RefundableInvoice m_invoice;
    QList<PayMethod> m_methods;
    QList<double> m_picked;   // by row
    DataGrid *m_grid;
    QLineEdit *m_quantity, *m_reason;
    QComboBox *m_method;
    QLabel *m_amount;
};

} // namespace qm::sales
