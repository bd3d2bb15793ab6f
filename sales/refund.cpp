/*
 * Refunds part or all of a received invoice. readInvoice loads the invoice and, for each line, the
 * quantity refunded before, and decides whether anything can still be refunded. checkPicks merges
 * and checks the requested quantities, and RefundAmount prices them against what was received.
 * refundOnce does all of this in one transaction with the invoice row locked: it numbers the
 * refund and writes its header, its lines, the recipe stock returned and an audit entry.
 * RefundInvoice runs refundOnce a second time after a busy or duplicate-key error. LoadRefundable
 * and CheckRefundRequest give the screen the same reading and checks without writing anything.
 */
#include "sales/refund.h"
#include "common/format.h"
#include "common/session.h"
#include "common/money.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/sqlerror.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <QMap>
#include <cmath>

namespace qm::sales {

namespace {

const QString kTitle = QStringLiteral("Refund");

Refusal refuse(const QString &message, const QString &field = {}, MsgIcon icon = MsgIcon::Warning)
{
    return Refusal{message, kTitle, field, icon};
}

// Only the Refusal part is set; rfNo and amount keep their defaults.
RefundDone refused(const Refusal &r)
{
    RefundDone d;
    static_cast<Refusal &>(d) = r;
    return d;
}

// The invoice as a refund sees it, read in the caller's unit of work.
RefundableInvoice readInvoice(const QSqlDatabase &db, qint64 invNo, bool lock)
{
    RefundableInvoice inv;
    inv.invNo = invNo;
    Query q(db);
    // With lock set, the dialect's row-lock clause is appended. The subquery sums the amounts of
    // every earlier refund of the invoice.
    q.exec(QStringLiteral("SELECT COALESCE(Cancelled, 0), COALESCE(Locked, 0), COALESCE(Rec, 0), COALESCE(NTotal, 0), Dat, "
                          "(SELECT COALESCE(SUM(Amount), 0) FROM RefundM WHERE RefundM.InvNo = InvM.InvNo) FROM InvM WHERE InvNo = ?")
               + (lock ? Dialect::of(db).forUpdate() : QString()),
           {invNo});
    if (!q.next()) {
        // Only invNo and the refusal are set when the invoice is missing.
        inv.refusal = refuse(QStringLiteral("The invoice %1 no longer exists.").arg(invNo), {}, MsgIcon::Error);
        return inv;
    }
    // These figures are filled before the checks, so a refused invoice still carries them.
    inv.received = q.value(2).toDouble();
    inv.total = q.value(3).toDouble();
    inv.date = q.value(4).toDate();
    inv.refunded = q.value(5).toDouble();
    // The checks run in order: cancelled first, then a Locked flag or nothing received, both of
    // which are refused as not received.
    if (q.value(0).toInt() != 0) {
        inv.refusal = refuse(QStringLiteral("The invoice %1 has been cancelled. It cannot be refunded.").arg(invNo), {}, MsgIcon::Error);
        return inv;
    }
    if (q.value(1).toInt() != 0 || inv.received <= 0) {
        inv.refusal = refuse(QStringLiteral("The invoice %1 has not been received. Only a received invoice can be refunded.").arg(invNo),
                             {}, MsgIcon::Error);
        return inv;
    }
    Query lines(db);
    // For each line, the quantity refunded before is summed over every refund of this invoice for
    // that SNO.
    lines.exec(QStringLiteral("SELECT Invoice.SNO, Invoice.MCode, Invoice.MName, COALESCE(Invoice.STP, 0), COALESCE(Invoice.Qty, 0), "
                              "COALESCE(Invoice.Net, 0), (SELECT COALESCE(SUM(RefundDet.Qty), 0) FROM RefundDet "
                              "INNER JOIN RefundM ON RefundM.RfNo = RefundDet.RfNo "
                              "WHERE RefundM.InvNo = Invoice.InvNo AND RefundDet.SNO = Invoice.SNO) "
                              "FROM Invoice WHERE Invoice.InvNo = ? ORDER BY Invoice.SNO"),
               {invNo});
    while (lines.next())
        inv.lines << RefundableLine{lines.value(0).toInt(), lines.value(1).toString(), lines.value(2).toString(), lines.value(3).toDouble(),
                                    lines.value(4).toDouble(), lines.value(5).toDouble(), lines.value(6).toDouble()};
    bool anyLeft = false;
    for (const RefundableLine &l : std::as_const(inv.lines))
        anyLeft = anyLeft || l.left() > 1e-9;
    // Either no quantity left on any line, or less than half a money unit left, is enough to
    // refuse. The lines stay loaded.
    if (!anyLeft || inv.moneyLeft() < HalfMoneyUnit())
        inv.refusal = refuse(QStringLiteral("The invoice %1 has been refunded in full already.").arg(invNo));
    return inv;
}

// The picks of the request, one per line, checked against what is left.
Refusal checkPicks(const RefundableInvoice &inv, const QList<RefundPick> &picks, QList<RefundPick> &merged)
{
    QMap<int, double> bySno;
    // Negative, fractional or non-finite quantities refuse at once. Zero quantities are dropped,
    // and picks of the same SNO add up. Example: (3,1), (3,2), (5,0) become {3:3}.
    for (const RefundPick &p : picks) {
        if (!std::isfinite(p.quantity) || p.quantity < 0 || p.quantity != std::floor(p.quantity))
            return refuse(QStringLiteral("Enter a whole quantity to refund please."), QStringLiteral("quantity"));
        if (p.quantity > 0)
            bySno[p.sno] += p.quantity;
    }
    if (bySno.isEmpty())
        return refuse(QStringLiteral("Enter the quantity to refund of at least one line please."), QStringLiteral("quantity"));
    // QMap iterates by key, so the merged picks come out in SNO order.
    for (auto it = bySno.cbegin(); it != bySno.cend(); ++it) {
        const auto line = std::find_if(inv.lines.cbegin(), inv.lines.cend(), [&](const RefundableLine &l) { return l.sno == it.key(); });
        if (line == inv.lines.cend())
            return refuse(QStringLiteral("Line %1 is not on invoice %2.").arg(it.key()).arg(inv.invNo), QStringLiteral("quantity"));
        if (it.value() > line->left() + 1e-9)
            return refuse(QStringLiteral("Only %1 of %2 can be refunded: %3 sold, %4 refunded before.")
                              .arg(QuantityText(line->left()), line->name, QuantityText(line->quantity), QuantityText(line->refunded)),
                          QStringLiteral("quantity"));
        merged << RefundPick{it.key(), it.value()};
    }
    return {};
}

// Stock use, as movements into the sections preparing the items.
QList<StockMovement> returned(Query &q)
{
    QList<StockMovement> back;
    // Rows whose section (column 1) is NULL, such as an item with no SecID, return no stock.
    while (q.next())
        if (!q.value(1).isNull())
            back << StockMovement{q.value(0).toString(), q.value(1).toLongLong(), 0, q.value(2).toDouble()};
    return back;
}

RefundDone refundOnce(const QSqlDatabase &db, const RefundRequest &request, const Actor &actor, const QDateTime &now)
{
    // The reason is checked before any unit of work starts.
    const QString reason = request.reason.trimmed();
    if (reason.isEmpty())
        return refused(refuse(QStringLiteral("Enter the reason for the refund please."), QStringLiteral("reason")));
    Transaction tx(db);
    // The right is checked inside the unit of work, before the invoice row is locked.
    if (!MayRefund(db, actor.user))
        return refused(refuse(QStringLiteral("You have no right to refund invoices."), {}, MsgIcon::Error));
    // The invoice row first: a second till refunding it waits here and then
    // reads what the first one refunded.
    const RefundableInvoice inv = readInvoice(db, request.invNo, true);
    if (inv.refusal.refused())
        return refused(inv.refusal);
    // The refund method must be an existing PayMethod row.
    const bool methodFound = CountRecords(db, QStringLiteral("PayMethod"), QStringLiteral("PMID = ?"), {request.method}) > 0;
    if (!methodFound)
        return refused(refuse(QStringLiteral("Select the method the money is paid back in please."), QStringLiteral("method")));
    QList<RefundPick> picks;
    // A whole refund ignores the request's lines and takes every line's full remaining quantity.
    if (request.whole) {
        for (const RefundableLine &l : inv.lines)
            if (l.left() > 1e-9)
                picks << RefundPick{l.sno, l.left()};
    } else if (const Refusal r = checkPicks(inv, request.lines, picks); r.refused()) {
        return refused(r);
    }
    RefundDone done;
    done.amount = RefundAmount(inv, picks);
    // The amount may exceed the money left by at most half a unit before the refund is refused.
    if (done.amount > inv.moneyLeft() + HalfMoneyUnit())
        return refused(refuse(QStringLiteral("%1 cannot be paid back: invoice %2 has %3 left of what was received.")
                                  .arg(MoneyText(done.amount))
                                  .arg(inv.invNo)
                                  .arg(MoneyText(inv.moneyLeft())),
                              QStringLiteral("quantity"), MsgIcon::Error));
    // Numbered now, one refund at a time; the key refuses a number taken twice.
    Dialect::of(db).lockForNumbering(db, QStringLiteral("RefundM"));
    done.rfNo = NextNumber(db, QStringLiteral("RefundM"), QStringLiteral("RfNo"));
    // The header stores the trimmed reason, the shift from the request and the actor's
    // workstation.
    execute(db, QStringLiteral("INSERT INTO RefundM (RfNo, Dat, RTime, SIT, UID, InvNo, PMID, Amount, Reason, CompN) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {done.rfNo, now.date(), now.time(), request.shift, actor.user, inv.invNo, request.method, done.amount, reason,
             actor.workstation});
    QList<StockMovement> back;
    QStringList details;
    for (const RefundPick &p : std::as_const(picks)) {
        const auto line = std::find_if(inv.lines.cbegin(), inv.lines.cend(), [&](const RefundableLine &l) { return l.sno == p.sno; });
        // Each line is priced at the invoice line's rate times the quantity refunded.
        execute(db, QStringLiteral("INSERT INTO RefundDet (RfNo, SNO, MCode, MName, Qty, STP, Net) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {done.rfNo, line->sno, line->code, line->name, p.quantity, line->rate, p.quantity * line->rate});
        details << QStringLiteral("%1 %2 x %3").arg(line->code, line->name, QuantityText(p.quantity));
        // What the invoice's receive took for this item, in proportion to the
        // quantity refunded: the recipe as it was then, not as it is now.
        double sold = 0;
        // RecipeQty is kept per item code, not per line, so the quantity sold adds up every line
        // of that item. Example: lines of 2 and 3 that used 10 of an ingredient; refunding 1
        // returns 10 × 1 / 5 = 2.
        for (const RefundableLine &l : inv.lines)
            if (l.code == line->code)
                sold += l.quantity;
        if (sold <= 0)
            continue;
        Query use(db);
        // The RETURNING clause gives, per row inserted, the ingredient code, the menu item's
        // section and the quantity scaled by PerRec over QtyPU, or 0 when QtyPU is 0 or NULL.
        use.exec(QStringLiteral("INSERT INTO RefundQty (RfNo, MCode, Qty, Code, PerRec, QtyPU) "
                                "SELECT ?, RecipeQty.MCode, SUM(RecipeQty.Qty) * ? / ?, RecipeQty.Code, RecipeQty.PerRec, RecipeQty.QtyPU "
                                "FROM RecipeQty WHERE RecipeQty.InvNo = ? AND RecipeQty.MCode = ? "
                                "GROUP BY RecipeQty.MCode, RecipeQty.Code, RecipeQty.PerRec, RecipeQty.QtyPU "
                                "RETURNING RefundQty.Code, (SELECT MenuItem.SecID FROM MenuItem WHERE MenuItem.MCode = RefundQty.MCode), "
                                "COALESCE(RefundQty.Qty * RefundQty.PerRec / NULLIF(RefundQty.QtyPU, 0), 0)"),
                 {done.rfNo, p.quantity, sold, inv.invNo, line->code});
        back << returned(use);
    }
    // The stock of all lines is applied together, after every line is written.
    ApplyStockMovements(db, StockDelta({}, back));
    AuditEntry e;
    e.action = AuditAction::InvoiceRefunded;
    e.invNo = inv.invNo;
    // The details list the code, name and quantity of each line refunded.
    e.details = QStringLiteral("Refund %1: %2").arg(done.rfNo).arg(details.join(QStringLiteral(", ")));
    e.amount = done.amount;
    e.reason = reason;
    WriteAudit(db, e, actor, now);
    // The commit comes after the audit entry, so the refund and its audit are kept or lost
    // together.
    tx.commit();
    return done;
}

} // namespace

// Runs the same reason and pick checks as refundOnce, without the right, method or amount checks.
// A whole refund needs only a reason.
Refusal CheckRefundRequest(const RefundableInvoice &invoice, const RefundRequest &request)
{
    if (request.reason.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter the reason for the refund please."), QStringLiteral("reason"));
    if (request.whole)
        return {};
    QList<RefundPick> merged;
    return checkPicks(invoice, request.lines, merged);
}

bool MayRefund(const QSqlDatabase &db, qint64 user)
{
    // Allowed only with a UsrRight row for the sale invoice section whose Emp is non-zero.
    return CountRecords(db, QStringLiteral("UsrRight"), QStringLiteral("UID = ? AND Sect = ? AND COALESCE(Emp, 0) <> 0"),
                        {user, int(RightsSection::SaleInvoice)})
           > 0;
}

RefundableInvoice LoadRefundable(const QSqlDatabase &db, qint64 invNo)
{
    // The read is not locked, so what it shows can change before a refund; refundOnce reads the
    // invoice again under the lock.
    Transaction tx(db);
    RefundableInvoice inv = readInvoice(db, invNo, false);
    tx.commit();
    return inv;
}

double RefundAmount(const RefundableInvoice &inv, const QList<RefundPick> &picks)
{
    QMap<int, double> picked;
    // Picks are summed per SNO, as in checkPicks.
    for (const RefundPick &p : picks)
        if (p.quantity > 0)
            picked[p.sno] += p.quantity;
    if (picked.isEmpty())
        return 0;
    bool everything = true;
    double net = 0;
    for (const RefundableLine &l : inv.lines) {
        const double q = picked.value(l.sno);
        // Lines with nothing left and nothing picked still count as everything taken.
        if (std::abs(q - l.left()) > 1e-9)
            everything = false;
        if (l.quantity > 0)
            net += l.net * q / l.quantity;
    }
    // Refunding every line's remaining quantity pays back exactly the money left, so rounding
    // leaves no remainder.
    if (everything)
        return RoundMoney(inv.moneyLeft());
    // A part refund is the picked share of each line's net, scaled by received over total.
    // Example: total 1000, received 900, a line of 2 with net 200, pick 1: 100 × 900 / 1000 = 90.
    // A total of 0 gives 0.
    return inv.total > 0 ? RoundMoney(net * inv.received / inv.total) : 0;
}

RefundDone RefundInvoice(const QSqlDatabase &db, const RefundRequest &request, const Actor &actor, const QDateTime &now)
{
    try {
        return refundOnce(db, request, actor, now);
    } catch (const SqlError &err) {
        // The victim of a deadlock or a number taken by another till: nothing
        // was written, so it runs once more before the busy message.
        if (Transaction::active(db) || (err.kind() != SqlErrorKind::Busy && err.kind() != SqlErrorKind::Duplicate))
            throw;
    }
    return refundOnce(db, request, actor, now);
}

bool HasRefunds(const QSqlDatabase &db, qint64 invNo)
{
    return CountRecords(db, QStringLiteral("RefundM"), QStringLiteral("InvNo = ?"), {invNo}) > 0;
}

Refusal RefundedRefusal(qint64 invNo, const QString &what, const QString &title)
{
    // what completes the sentence, e.g. "cancelled". The refusal names no field and uses an error
    // icon.
    return Refusal{QStringLiteral("The invoice %1 has been refunded. It cannot be %2.").arg(invNo).arg(what), title, QString(),
                   MsgIcon::Error};
}

RefundSlip RefundSlipData(const QSqlDatabase &db, qint64 rfNo)
{
    RefundSlip s;
    Query q(db);
    // The LEFT JOINs give empty text for a missing method, user or shift.
    q.exec(QStringLiteral("SELECT RefundM.RfNo, RefundM.InvNo, RefundM.Dat, RefundM.RTime, COALESCE(PayMethod.MethodName, ''), "
                          "COALESCE(RefundM.Reason, ''), COALESCE(USR.Name, ''), COALESCE(RefundM.Amount, 0), COALESCE(Shifts.ShiftName, '') "
                          "FROM RefundM LEFT JOIN PayMethod ON PayMethod.PMID = RefundM.PMID LEFT JOIN USR ON USR.UID = RefundM.UID "
                          "LEFT JOIN Shifts ON Shifts.SIT = RefundM.SIT "
                          "WHERE RefundM.RfNo = ?"),
           {rfNo});
    // An unknown refund number gives found false.
    if (!q.next())
        return s;
    s.found = true;
    s.rfNo = q.value(0).toLongLong();
    s.invNo = q.value(1).toLongLong();
    s.date = q.value(2).toDate();
    s.time = q.value(3).toTime();
    s.method = q.value(4).toString();
    s.reason = q.value(5).toString();
    s.user = q.value(6).toString();
    s.amount = q.value(7).toDouble();
    s.shift = q.value(8).toString();
    Query lines(db);
    // The slip's lines come from the same query as the refund grid.
    const GridQuery g = RefundSlipLines(rfNo);
    lines.exec(g.sql, g.binds);
    while (lines.next())
        s.lines << RefundSlip::Line{lines.value(0).toString(), lines.value(1).toDouble(), lines.value(2).toDouble(),
                                    lines.value(3).toDouble()};
    return s;
}

GridQuery RefundSlipLines(qint64 rfNo)
{
    // Lines in the order of the invoice's SNO.
    return {QStringLiteral("SELECT MName, Qty, STP, Net FROM RefundDet WHERE RfNo = ? ORDER BY SNO"), {rfNo}};
}

} // namespace qm::sales
