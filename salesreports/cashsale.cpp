/*
 * Builds the cash sale list and report queries and their totals strip, and reads and writes the
 * daily cash rows. CashSaleList and CashSaleReport both go through valid(), which is kValid plus
 * an optional payment-method condition, so the list and the printed report show the same invoices.
 * CashSaleTotals takes its figures from SaleFiguresOf over the same period and method. The daily
 * cash functions read one DailyCash row by SNO, list the newest rows, and store the cash received
 * together with its difference against the row's stored Net.
 */
#include "salesreports/cashsale.h"
#include "common/format.h"
#include "common/limits.h"
#include "common/money.h"
#include "db/query.h"
#include "salesreports/salereport.h"
#include <QLocale>
#include <cmath>

namespace qm::salesreports {

namespace {
// The invoices listed are the sales of the days that have lines.
const QString kValid = QStringLiteral("FROM QSaleInvM WHERE Dat >= ? AND Dat <= ? AND ") + SaleCondition(QStringLiteral("QSaleInvM"))
                       + QStringLiteral(" AND InvNo IN (SELECT InvNo FROM Invoice GROUP BY InvNo HAVING COUNT(SNO) > 0) ");
} // namespace

namespace {
// The listed invoices, narrowed to a payment method when one is chosen.
GridQuery valid(const QString &columns, const QDate &from, const QDate &to, qint64 method, const QString &order)
{
    // With method 0 no payment condition is added and only the two date binds are passed.
    // Otherwise the method is bound third, because kValid's two date placeholders come before the
    // single one in PaidByCondition.
    if (!method)
        return {columns + kValid + order, {from, to}};
    // kValid ends with a space, so "AND " can follow it directly.
    return {columns + kValid + QStringLiteral("AND ") + PaidByCondition(QStringLiteral("QSaleInvM")) + QLatin1Char(' ') + order,
            {from, to, method}};
}
} // namespace

GridQuery CashSaleList(const QDate &from, const QDate &to, qint64 method)
{
    // Newest invoice first. The list also carries Locked, Cancelled and ShiftName, which the
    // report's column list leaves out.
    return valid(QStringLiteral("SELECT InvNo, Dat AS Dated, InvTime, QTNo, OrderType AS Orders, Tablename AS TableN, "
                                "WaiterName AS Waiter, NTotal AS Total, STax AS STS, ServiceCh AS SrCh, Disc, Rec, Locked, "
                                "Cancelled, ShiftName "),
                 from, to, method, QStringLiteral("ORDER BY InvNo DESC"));
}

GridQuery CashSaleReport(const QDate &from, const QDate &to, qint64 method)
{
    // The same filter as the list, but ascending by invoice number and without the status columns.
    return valid(QStringLiteral("SELECT InvNo, Dat AS Dated, InvTime, QTNo, OrderType AS Orders, Tablename AS TableN, "
                                "WaiterName AS Waiter, NTotal AS Total, STax AS STS, ServiceCh AS SrCh, Disc, Rec "),
                 from, to, method, QStringLiteral("ORDER BY InvNo"));
}

CashStrip CashSaleTotals(const QSqlDatabase &db, const QDate &from, const QDate &to, qint64 method)
{
    // A shift of 0 passes no shift filter to SaleFiguresOf, so every shift in the period counts.
    const SaleFigures f = SaleFiguresOf(db, from, to, 0, method);
    CashStrip s;
    // Records counts only invoices that have lines, the same rule kValid applies to the list.
    s.records = f.invoicesWithLines;
    s.total = f.total;
    s.sts = f.tax;
    s.serviceCharge = f.serviceCharge;
    s.discount = f.discount;
    s.received = f.received;
    s.sold = f.sold;
    if (method) {
        // The listed invoices: the period's sales with lines, paid (in part) by the method.
        s.method = scalar(db, QStringLiteral("SELECT MethodName FROM PayMethod WHERE PMID = ?"), {method}).toString().trimmed();
        // The subquery reuses kValid, so the binds run method, then from and to. Only this
        // method's Payment rows on the listed invoices are summed, so an invoice paid partly in
        // another method adds only its share in this one. COALESCE turns an empty set into 0.
        s.methodPaid = RoundMoney(scalar(db, QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Payment WHERE PMID = ? AND InvNo IN "
                                                            "(SELECT InvNo ") + kValid + QStringLiteral(")"),
                                         {method, from, to}).toDouble());
    }
    return s;
}

QString CashStrip::text() const
{
    // After .arg(records) fills %1, the seven-string arg fills %2 to %8 in order; Net.Sale is
    // worked out here as total minus discount. The "Paid by" part is appended only when a method
    // name was read.
    return QStringLiteral("  Records : %1      TOTAL : %2      Discount : %3      Net.Sale : %4       Service Ch: %5       "
                          "STS : %6       G.Total : %7        Net Received : %8")
        .arg(records)
        .arg(MoneyText(total), MoneyText(discount), MoneyText(total - discount), MoneyText(serviceCharge), MoneyText(sts),
             MoneyText(sold), MoneyText(received))
        + (method.isEmpty() ? QString() : QStringLiteral("        Paid by %1 : %2").arg(method, MoneyText(methodPaid)));
}

qint64 NewestDailyCash(const QSqlDatabase &db)
{
    // COALESCE gives 0 on an empty table, which callers read as no day at all.
    return scalar(db, QStringLiteral("SELECT COALESCE(MAX(SNO), 0) FROM DailyCash")).toLongLong();
}

DailyCashDay DailyCashRow(const QSqlDatabase &db, qint64 sno)
{
    DailyCashDay d;
    Query q(db);
    q.exec(QStringLiteral("SELECT SNO, Dat, ETime, InvNo, Total, STS, Disc, ServiceCh, Net, Rec, Difference FROM DailyCash "
                          "WHERE SNO = ?"), {sno});
    // When no row has this SNO, d comes back with found false and every figure zero.
    if (!q.next())
        return d;
    d.found = true;
    d.sno = q.value(0).toLongLong();
    d.day = q.value(1).toDate();
    d.time = q.value(2).toString();
    d.invoices = q.value(3).toLongLong();
    d.total = q.value(4).toDouble();
    d.sts = q.value(5).toDouble();
    d.discount = q.value(6).toDouble();
    d.serviceCharge = q.value(7).toDouble();
    d.net = q.value(8).toDouble();
    d.received = q.value(9).toDouble();
    d.difference = q.value(10).toDouble();
    return d;
}

GridQuery DailyCashHistory()
{
    return {QStringLiteral("SELECT SNO, Dat, ETime, InvNo AS Invoices, Total, STS, Disc AS DIsc, ServiceCh, Net, Rec, Difference "
                           "FROM DailyCash ORDER BY SNO DESC LIMIT 100"),
            {}};
}

DailyCashSaved SaveDailyCash(const QSqlDatabase &db, qint64 sno, double received, const QTime &now)
{
    // A non-empty refusal text becomes the message, and nothing is written.
    if (const QString refusal = RangeRefusal(QStringLiteral("Received"), received, AmountRange); !refusal.isEmpty())
        return {refusal};
    // Difference is computed in the database from the Net stored at that moment, so received is
    // bound twice. Example: received 1000 against a stored Net of 1012.50 stores -12.50, which
    // DifferenceAlarming flags. An update count other than 1 means the row is gone.
    if (execute(db, QStringLiteral("UPDATE DailyCash SET ETime = ?, Rec = ?, Difference = ? - COALESCE(Net, 0) WHERE SNO = ?"),
                {now.toString(QStringLiteral("HH:mm:ss")), received, received, sno}) != 1)
        return {QStringLiteral("This day is no longer in the daily cash. Nothing was saved.")};
    return {};
}

} // namespace qm::salesreports
