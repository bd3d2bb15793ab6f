#pragma once
#include "common/refusal.h"
#include "sales/audit.h"
#include "sales/invoice.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::sales {

// What an invoice has to pay now: the stored bill (total, tax and discount as
// saved, whole with halves away from zero where the café has no cents), what
// its payments paid already, and the difference.
struct AmountDue {
    bool found = false;
    bool cancelled = false;
    double due = 0;
    double paid = 0;
    double left = 0;
};
AmountDue InvoiceAmountDue(const QSqlDatabase &db, qint64 invNo);

// The payments of an invoice, in the order they were taken, with the method's name.
QList<PaymentEntry> InvoicePayments(const QSqlDatabase &db, qint64 invNo);

// The payment panel's work, without widgets: the amount left to pay, split
// into equal shares when the guests pay separately, and the payments taken
// so far, each checked as it is added. Nothing is stored until the invoice is
// received with them (ReceiveInvoice).
class PaymentDraft {
public:
    PaymentDraft(QList<PayMethod> methods, double left);

    const QList<PayMethod> &methods() const { return m_methods; }
    // The amount the invoice had left to pay when the panel opened.
    double left() const { return m_left; }
    // What these payments have not covered yet (0 when they cover it).
    double remaining() const;
    bool covered() const;

    // The bill in n equal shares (1: one bill), each paid on its own: every
    // share but the last is the bill divided by n to the currency's smallest
    // unit, the last takes what the rounding left. Only before any payment.
    Refusal setShares(int n);
    int shares() const { return m_shares.size(); }
    double shareAmount(int index) const { return m_shares.value(index); }
    // The share being paid (0-based; shares() once all are paid) and what is
    // left of it.
    int currentShare() const;
    double shareRemaining() const;

    // A payment in method `index` of the typed amount. Empty takes what is
    // left (of the share) in that method. Cash may be more than that: it
    // pays what is left and the rest is change. Any other method pays at most
    // what is left. Money given back (a negative left) is given in full.
    Refusal add(int index, const QString &typed);
    void removeLast();
    const QList<PaymentEntry> &entries() const { return m_entries; }
    // The change of the last payment (0 when it gave none).
    double lastChange() const { return m_entries.isEmpty() ? 0 : m_entries.last().change(); }

private:
    double paidOfShare(int share) const;

    QList<PayMethod> m_methods;
    double m_left = 0;
    QList<double> m_shares;
    QList<int> m_entryShare;   // the share each entry paid
    QList<PaymentEntry> m_entries;
};

// Receives the invoice with these payments (ReceiveInvoice of invoice.h says
// the rest), stored in the same unit of work with the user, the workstation
// and the time. They must pay exactly what the invoice has left; each is
// checked again (a method that exists; any but cash exactly what it pays).
// `expectedLeft` is the amount left as the panel showed it: when the invoice
// has another amount left now (paid, received or changed on another till
// since), the receive is refused and nothing is written. An invoice with
// nothing left is received again without payments.
Received ReceiveInvoice(const QSqlDatabase &db, qint64 invNo, const QList<PaymentEntry> &payments, double expectedLeft,
                        const Actor &actor, const QDateTime &now = QDateTime::currentDateTime());

// The payments of an invoice in words: "Cash 500.00 (tendered 1,000.00, change 500.00)".
QStringList PaymentLines(const QList<PaymentEntry> &payments);

// What a receipt prints of the payments: each method's amount, in the order
// first used, and for cash what was handed over and the change given.
struct PaidSummary {
    QList<QPair<QString, double>> byMethod;
    double tendered = 0;
    double change = 0;
};
PaidSummary SummarisePayments(const QList<PaymentEntry> &payments);

} // namespace qm::sales
