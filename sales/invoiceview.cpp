/*
 * Reads and changes stored sale invoices: grid queries for a day's log, for kitchen ticket (QT#)
 * searches and for cancelled tickets, an invoice's standing, cancelling an invoice or one of its
 * tickets, the printed header, and clearing old invoices. Each change runs in a Transaction and
 * writes an audit entry just before the commit; a refusal returns before the commit. standing()
 * holds the one rule for open, received, cancelled or missing, and CancelInvoice's update repeats
 * that same rule in SQL. The clearing preview and the clearing itself build their conditions from
 * the same helpers, so the preview counts what the clearing would take at that moment.
 */
#include "sales/invoiceview.h"
#include "common/format.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include <algorithm>

namespace qm::sales {

// One day's invoices, newest number first; Cancelled is given as the text 'True' or 'False', with
// NULL counted as not cancelled.
GridQuery InvoiceLog(const QDate &day)
{
    return {QStringLiteral("SELECT InvNo, Dat AS Dated, QTNo, OrderType AS Orders, Tablename AS TableN, WaiterName AS Waiter, "
                           "NTotal AS Total, STax AS STS, ServiceCh AS SrCh, Disc, Rec, Locked, "
                           "CASE WHEN COALESCE(Cancelled, 0) <> 0 THEN 'True' ELSE 'False' END AS Cancelled, "
                           "InvTime, ShiftName, OrdID FROM QSaleInvM WHERE Dat = ? ORDER BY InvNo DESC"),
            {day}};
}

GridQuery InvoiceLogLines(qint64 invNo)
{
    // The lines of one invoice in SNO order, as entered.
    return {QStringLiteral("SELECT SNO, MCode, MName, STP, Qty, Net AS NET FROM Invoice WHERE InvNo = ? ORDER BY SNO"), {invNo}};
}

namespace {

// Where the invoice stands, read in the current unit of work.
Standing standing(const QSqlDatabase &db, qint64 invNo)
{
    Query q(db);
    // The third column counts recipe use rows, so an invoice whose stock was already taken counts
    // as received even while Rec is zero.
    q.exec(QStringLiteral("SELECT COALESCE(Cancelled, 0), COALESCE(Rec, 0), "
                          "(SELECT COUNT(*) FROM RecipeQty WHERE RecipeQty.InvNo = InvM.InvNo) FROM InvM WHERE InvNo = ?"),
           {invNo});
    if (!q.next())
        return Standing::Missing;
    // Cancelled is checked first and wins: Cancelled 1 with Rec 50 gives Cancelled, not Received.
    if (q.value(0).toInt() != 0)
        return Standing::Cancelled;
    if (q.value(1).toDouble() > 0 || q.value(2).toLongLong() > 0)
        return Standing::Received;
    return Standing::Open;
}

} // namespace

Standing InvoiceStanding(const QSqlDatabase &db, qint64 invNo)
{
    return standing(db, invNo);
}

Standing CancelInvoice(const QSqlDatabase &db, qint64 invNo, const Actor &actor)
{
    Transaction tx(db);
    // A till receiving the invoice now finishes first; the statement below
    // then sees what it wrote.
    scalar(db, QStringLiteral("SELECT InvNo FROM InvM WHERE InvNo = ?") + Dialect::of(db).forUpdate(), {invNo});
    // The update takes the invoice only while it is still open by the same rule as standing(), and
    // it clears Locked as well.
    const int changed = execute(db, QStringLiteral("UPDATE InvM SET Cancelled = 1, Locked = 0 WHERE InvNo = ? "
                                                   "AND COALESCE(Cancelled, 0) = 0 AND COALESCE(Rec, 0) <= 0 "
                                                   "AND NOT EXISTS (SELECT 1 FROM RecipeQty WHERE RecipeQty.InvNo = InvM.InvNo)"),
                                {invNo});
    // Any count but one means the invoice was not open: standing() read now says whether it is
    // Missing, Cancelled or Received, and nothing is committed.
    if (changed != 1)
        return standing(db, invNo);
    Query q(db);
    // The audit amount is net total plus sales tax less discount: 1000 + 160 - 50 gives 1110; TNO
    // goes into the details as the table.
    q.exec(QStringLiteral("SELECT QtNo, COALESCE(NTotal, 0) + COALESCE(Stax, 0) - COALESCE(Disc, 0), TNO FROM InvM WHERE InvNo = ?"),
           {invNo});
    q.next();
    AuditEntry e;
    e.action = AuditAction::InvoiceCancelled;
    e.invNo = invNo;
    e.qtNo = q.value(0).toString();
    e.amount = q.value(1).toDouble();
    e.details = QStringLiteral("Table %1").arg(q.value(2).toLongLong());
    WriteAudit(db, e, actor);
    tx.commit();
    // Open is returned to say the invoice was open and is now cancelled.
    return Standing::Open;
}

GridQuery QtSearch(QtSearchBy by, const QString &text, const QDate &day)
{
    const QString select = QStringLiteral("SELECT InvM.Dat, InvM.InvNo, InvQtNo.QtNo AS QTNo, InvQtNo.Cancelled, InvQtNo.Remarks "
                                          "FROM InvM INNER JOIN InvQtNo ON InvM.InvNo = InvQtNo.InvNo ");
    const QString order = QStringLiteral(" ORDER BY InvM.InvNo, InvQtNo.QtNo");
    switch (by) {
    case QtSearchBy::QtNo:
        // Empty text gives an empty GridQuery rather than a query matching nothing.
        if (text.trimmed().isEmpty())
            return {};
        return {select + QStringLiteral("WHERE InvQtNo.QtNo = ?") + order, {text.trimmed()}};
    case QtSearchBy::InvNo:
        if (text.trimmed().isEmpty())
            return {};
        // The typed invoice number goes through Val and is bound as a 64-bit integer.
        return {select + QStringLiteral("WHERE InvM.InvNo = ?") + order, {qint64(Val(text))}};
    case QtSearchBy::Date:
        break;
    }
    // Date search, and any other value of `by`, filters on the given day.
    return {select + QStringLiteral("WHERE InvM.Dat = ?") + order, {day}};
}

QString QtHeaderText(const QSqlDatabase &db, qint64 invNo)
{
    QStringList qts;
    Query q(db);
    // Cancelled tickets are left out, so the header lists only live ones.
    q.exec(QStringLiteral("SELECT QtNo FROM InvQtNo WHERE InvNo = ? AND COALESCE(Cancelled, 0) = 0"), {invNo});
    while (q.next())
        qts << q.value(0).toString().trimmed();
    // Ticket numbers as numbers: 9 before 10 (shorter digit strings first).
    std::sort(qts.begin(), qts.end(), [](const QString &a, const QString &b) {
        // "100", "12" and "9" come out as "9, 12, 100"; strings of equal length compare as text.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return qts.join(QStringLiteral(", "));
}

namespace {

Refusal setQt(const QSqlDatabase &db, qint64 invNo, const QString &qtTyped, bool cancel, const QString &remarks, const Actor &actor)
{
    const QString qt = qtTyped.trimmed();
    const QString title = cancel ? QStringLiteral("Cancel") : QStringLiteral("Re-Instate");
    Transaction tx(db);
    // The update only flips a ticket found in the opposite state; cancelling stores the remarks,
    // reinstating stores "..".
    const int changed = execute(db, QStringLiteral("UPDATE InvQtNo SET Cancelled = ?, Remarks = ? WHERE InvNo = ? AND QtNo = ? "
                                                   "AND COALESCE(Cancelled, 0) = ?"),
                                {cancel ? 1 : 0, cancel ? remarks : QStringLiteral(".."), invNo, qt, cancel ? 0 : 1});
    // No row changed: a ticket not on the invoice is an error, one already in the asked state only
    // a warning.
    if (changed == 0) {
        if (CountRecords(db, QStringLiteral("InvQtNo"), QStringLiteral("InvNo = ? AND QtNo = ?"), {invNo, qt}) == 0)
            return Refusal{QStringLiteral("QT# %1 is not on invoice %2.").arg(qt).arg(invNo), title, QString(), MsgIcon::Error};
        return Refusal{cancel ? QStringLiteral("QT# %1 is already cancelled.").arg(qt)
                              : QStringLiteral("QT# %1 is not cancelled.").arg(qt),
                       title, QString(), MsgIcon::Warning};
    }
    // The header's QtNo is rebuilt inside the same transaction, so it reads the flag just written.
    execute(db, QStringLiteral("UPDATE InvM SET QtNo = ? WHERE InvNo = ?"), {QtHeaderText(db, invNo), invNo});
    AuditEntry e;
    e.action = cancel ? AuditAction::QtCancelled : AuditAction::QtReinstated;
    e.invNo = invNo;
    e.qtNo = qt;
    e.reason = cancel ? remarks : QString();
    WriteAudit(db, e, actor);
    tx.commit();
    return {};
}

} // namespace

Refusal CancelQt(const QSqlDatabase &db, qint64 invNo, const QString &qt, const QString &remarks, const Actor &actor)
{
    // Cancelling needs remarks; only whitespace counts as none, and they are stored trimmed.
    if (remarks.trimmed().isEmpty())
        return Refusal{QStringLiteral("Enter remarks about Cancellation the selected QT# ?"), QStringLiteral("Remarks"),
                       QStringLiteral("remarks"), MsgIcon::Error};
    return setQt(db, invNo, qt, true, remarks.trimmed(), actor);
}

Refusal ReinstateQt(const QSqlDatabase &db, qint64 invNo, const QString &qt, const Actor &actor)
{
    return setQt(db, invNo, qt, false, QString(), actor);
}

GridQuery CancelledQtReport(const QDate &from, const QDate &to)
{
    return {QStringLiteral("SELECT QSaleInvM.Dat, QSaleInvM.InvNo, QSaleInvM.ShiftName, InvQtNo.QtNo, InvQtNo.Remarks "
                           "FROM InvQtNo INNER JOIN QSaleInvM ON InvQtNo.InvNo = QSaleInvM.InvNo "
                           "WHERE InvQtNo.Cancelled = 1 AND QSaleInvM.Dat >= ? AND QSaleInvM.Dat <= ? "
                           "ORDER BY QSaleInvM.InvNo, InvQtNo.QtNo"),
            {from, to}};
}

PrintedHeader InvoiceHeader(const QSqlDatabase &db, qint64 invNo)
{
    PrintedHeader h;
    Query q(db);
    q.exec(QStringLiteral("SELECT InvNo, Dat, InvTime, Tablename, OrderType, ShiftName, WaiterName, QTNo, OrdID, "
                          "COALESCE(Cancelled, 0) FROM QSaleInvM WHERE InvNo = ?"),
           {invNo});
    // No such invoice leaves `found` false and every other field at its default.
    if (!q.next())
        return h;
    h.found = true;
    h.invNo = q.value(0).toLongLong();
    h.date = q.value(1).toDate();
    const QTime t = q.value(2).toTime();
    // An InvTime that does not read as a time is shown as its stored text.
    h.time = t.isValid() ? TimeText(t) : q.value(2).toString();
    h.table = q.value(3).toString();
    h.orderType = q.value(4).toString();
    h.shift = q.value(5).toString();
    h.waiter = q.value(6).toString();
    h.qtText = q.value(7).toString();
    h.orderId = q.value(8).toLongLong();
    h.cancelled = q.value(9).toInt() != 0;
    return h;
}

qint64 LastInvoiceBefore(const QSqlDatabase &db, const QDate &day)
{
    // No invoice before the day makes MAX NULL, which reads as 0.
    return scalar(db, QStringLiteral("SELECT MAX(InvNo) FROM InvM WHERE Dat < ?"), {day}).toLongLong();
}

namespace {

// The invoices a clearing asks for, open or not, cash closed or not.
QString askedFor(const ClearRequest &request)
{
    // byNumber asks for invoices numbered below `below`, else for those dated before `before`.
    return request.byNumber ? QStringLiteral("InvNo < ?") : QStringLiteral("Dat < ?");
}
QVariant bound(const ClearRequest &request)
{
    return request.byNumber ? QVariant(request.below) : QVariant(request.before);
}
// A day's cash is closed once the start of a later day has run: nothing
// refreshes that day's cash row any more.
// Refunds count on their own day: an invoice with a refund of a day whose
// cash is still open stays too.
const QString kCashClosed = QStringLiteral("(EXISTS (SELECT 1 FROM DayRun WHERE DayRun.Dat > InvM.Dat) AND NOT EXISTS "
                                           "(SELECT 1 FROM RefundM WHERE RefundM.InvNo = InvM.InvNo AND NOT EXISTS "
                                           "(SELECT 1 FROM DayRun WHERE DayRun.Dat > RefundM.Dat)))");

QString deletable(const ClearRequest &request)
{
    // Deletable means asked for, not Locked, and of a day whose cash is closed.
    return askedFor(request) + QStringLiteral(" AND COALESCE(Locked, 0) = 0 AND ") + kCashClosed;
}

QList<QDate> daysOf(const QSqlDatabase &db, const QString &where, const QVariant &value)
{
    QList<QDate> days;
    Query q(db);
    // `where` is spliced into the SQL and takes its one bound value.
    q.exec(QStringLiteral("SELECT DISTINCT Dat FROM InvM WHERE %1 ORDER BY Dat").arg(where), {value});
    while (q.next())
        days << q.value(0).toDate();
    return days;
}

} // namespace

ClearPreview PreviewClearInvoices(const QSqlDatabase &db, const ClearRequest &request)
{
    ClearPreview p;
    const QVariant value = bound(request);
    const QString deleted = deletable(request);
    // Unlocked invoices of a day whose cash is still open: they stay, and the preview counts them
    // apart.
    const QString cashOpen = askedFor(request) + QStringLiteral(" AND COALESCE(Locked, 0) = 0 AND NOT ") + kCashClosed;
    p.invoices = int(CountRecords(db, QStringLiteral("InvM"), deleted, {value}));
    p.days = daysOf(db, deleted, value);
    // Locked invoices are counted whatever their cash day, since they stay too.
    p.open = int(CountRecords(db, QStringLiteral("InvM"), askedFor(request) + QStringLiteral(" AND COALESCE(Locked, 0) <> 0"), {value}));
    p.cashOpen = int(CountRecords(db, QStringLiteral("InvM"), cashOpen, {value}));
    p.cashOpenDays = daysOf(db, cashOpen, value);
    return p;
}

int ClearInvoices(const QSqlDatabase &db, const ClearRequest &request, const Actor &actor)
{
    const Dialect &d = Dialect::of(db);
    // Open invoices stay, whatever their number or date, and so do those of
    // a day whose cash is not closed yet.
    const QString which = deletable(request);
    const QVariant value = bound(request);
    // Every statement below reuses this select as a subquery with the same bound value, so all of
    // them see the same invoices until InvM itself is emptied last.
    const QString invoices = QStringLiteral("SELECT InvNo FROM InvM WHERE ") + which;
    Transaction tx(db);
    // The invoices first (a till receiving one of them finishes before),
    // then the stock: no stock movement or recount runs between the reading
    // of the recipe use below and the commit.
    execute(db, invoices + d.forUpdate(), {value});
    // Refunds are numbered under this lock before they move stock: taken in
    // the same order here, a refund and a clearing cannot wait on each other.
    d.lockForNumbering(db, QStringLiteral("RefundM"));
    // Taken after the RefundM numbering lock, in the same order as refunds take them.
    d.lockForMovements(db);
    // Their recipe use leaves the history and enters the openings instead.
    execute(db, QStringLiteral("UPDATE StockBal SET OpUnits = COALESCE(StockBal.OpUnits, 0) - x.L FROM ("
                               "SELECT RecipeQty.Code, MenuItem.SecID, "
                               "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS L "
                               "FROM RecipeQty INNER JOIN MenuItem ON MenuItem.MCode = RecipeQty.MCode "
                               "WHERE RecipeQty.InvNo IN (%1) GROUP BY RecipeQty.Code, MenuItem.SecID) x "
                               "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID")
                    .arg(invoices),
            {value});
    // Their refunds go with them, and what those gave back enters the openings too.
    const QString refunds = QStringLiteral("SELECT RfNo FROM RefundM WHERE InvNo IN (%1)").arg(invoices);
    // Units are Qty * PerRec / QtyPU: Qty 2, PerRec 500, QtyPU 1000 gives 1 unit; a QtyPU of zero
    // makes the term NULL and counts 0.
    execute(db, QStringLiteral("UPDATE StockBal SET OpUnits = COALESCE(StockBal.OpUnits, 0) + x.L FROM ("
                               "SELECT RefundQty.Code, MenuItem.SecID, "
                               "SUM(COALESCE(RefundQty.Qty * RefundQty.PerRec / NULLIF(RefundQty.QtyPU, 0), 0)) AS L "
                               "FROM RefundQty INNER JOIN MenuItem ON MenuItem.MCode = RefundQty.MCode "
                               "WHERE RefundQty.RfNo IN (%1) GROUP BY RefundQty.Code, MenuItem.SecID) x "
                               "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID")
                    .arg(refunds),
            {value});
    // Refund lines and details go before RefundM, since the refunds subquery reads RefundM.
    for (const char *table : {"RefundQty", "RefundDet"})
        execute(db, QStringLiteral("DELETE FROM %1 WHERE RfNo IN (%2)").arg(QLatin1String(table), refunds), {value});
    execute(db, QStringLiteral("DELETE FROM RefundM WHERE InvNo IN (%1)").arg(invoices), {value});
    // The amount is summed while the invoices are still there, for the audit entry.
    const double amount = scalar(db, QStringLiteral("SELECT COALESCE(SUM(COALESCE(NTotal, 0) + COALESCE(Stax, 0) - COALESCE(Disc, 0)), 0) "
                                                    "FROM InvM WHERE ") + which, {value}).toDouble();
    // Child rows go before InvM, since the invoices subquery reads InvM.
    for (const char *table : {"Payment", "RecipeQty", "KitchenSent", "KitchenTicket", "Invoice", "InvQtNo"})
        execute(db, QStringLiteral("DELETE FROM %1 WHERE InvNo IN (%2)").arg(QLatin1String(table), invoices), {value});
    // The count of invoice headers deleted is what the audit reports and the caller gets.
    const int deleted = execute(db, QStringLiteral("DELETE FROM InvM WHERE ") + which, {value});
    AuditEntry e;
    e.action = AuditAction::InvoicesCleared;
    e.details = (request.byNumber ? QStringLiteral("%1 invoices numbered below %2").arg(deleted).arg(request.below)
                                  : QStringLiteral("%1 invoices dated before %2").arg(deleted)
                                        .arg(DateText(request.before)));
    e.amount = amount;
    WriteAudit(db, e, actor);
    tx.commit();
    return deleted;
}

} // namespace qm::sales
