#pragma once
#include "common/helpers.h"
#include "common/refusal.h"
#include "sales/audit.h"
#include "sales/invoice.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::sales {

// Money paid back on a received invoice. A refund is a document of its own
// (RefundM, its lines in RefundDet, the recipe use of those lines in
// RefundQty): the invoice, its received amount and its payments stay as
// they are. The recipe use of the refunded portions goes back to the
// sections that prepared them, as a stock movement.

// The user may refund: the refund flag of the sale invoice's rights row.
bool MayRefund(const QSqlDatabase &db, qint64 user);

// A line of the invoice as a refund sees it.
struct RefundableLine {
    int sno = 0;          // the invoice line's number
    QString code, name;
    double rate = 0;
    double quantity = 0;  // sold
    double net = 0;
    double refunded = 0;  // taken by earlier refunds
    double left() const { return quantity - refunded; }
};
// What a refund of the invoice starts from.
struct RefundableInvoice {
    Refusal refusal;      // the invoice cannot be refunded (open, cancelled, missing, all refunded)
    qint64 invNo = 0;
    QDate date;
    double total = 0;     // NTotal: what the lines came to
    double received = 0;  // Rec
    double refunded = 0;  // paid back by earlier refunds
    QList<RefundableLine> lines;
    double moneyLeft() const { return received - refunded; }
};
RefundableInvoice LoadRefundable(const QSqlDatabase &db, qint64 invNo);

// A quantity of one invoice line to refund.
struct RefundPick {
    int sno = 0;
    double quantity = 0;
};
// What goes back for the picked quantities: each line's share of what was
// received (net x received / total); the rest of the money exactly when the
// picks take everything the earlier refunds left.
double RefundAmount(const RefundableInvoice &invoice, const QList<RefundPick> &picks);

struct RefundRequest {
    qint64 invNo = 0;
    bool whole = false;        // everything not refunded yet; `lines` are then not read
    QList<RefundPick> lines;
    QString reason;
    qint64 method = 0;         // the PayMethod the money goes back in
    int shift = 1;
};
// The request's own checks against the invoice as it was read (a reason,
// whole quantities, at least one line, none more than is left), for the
// screen before it asks; RefundInvoice makes them again under the lock.
Refusal CheckRefundRequest(const RefundableInvoice &invoice, const RefundRequest &request);

struct RefundDone : Refusal {
    qint64 rfNo = 0;
    double amount = 0;
};
// Refunds the invoice as one unit of work: the refund numbered when it is
// written, its lines and recipe use, the use back in the sections' stock and
// an audit entry. Everything is checked on the invoice as it stands under
// its lock, not as a screen showed it: refused, with nothing written, for a
// user without the right, an invoice open, cancelled or missing, no lines,
// no reason, a method that does not exist, more of a line than the earlier
// refunds left, or more money than they left.
RefundDone RefundInvoice(const QSqlDatabase &db, const RefundRequest &request, const Actor &actor,
                         const QDateTime &now = QDateTime::currentDateTime());

// An invoice with a refund cannot be changed, saved or received again: its
// money and stock would count twice. `what`: "changed", "saved", "received again".
bool HasRefunds(const QSqlDatabase &db, qint64 invNo);
Refusal RefundedRefusal(qint64 invNo, const QString &what, const QString &title);

// What the refund slip prints.
struct RefundSlip {
    bool found = false;
    qint64 rfNo = 0, invNo = 0;
    QDate date;
    QTime time;
    QString method, reason, user, shift;
    double amount = 0;
    struct Line {
        QString name;
        double quantity = 0, rate = 0, net = 0;
    };
    QList<Line> lines;
};
RefundSlip RefundSlipData(const QSqlDatabase &db, qint64 rfNo);
// The slip's lines: name, quantity, rate, net.
GridQuery RefundSlipLines(qint64 rfNo);

} // namespace qm::sales
