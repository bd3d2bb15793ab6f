/*
 * Builds the sale report queries over the QSaleInvDet and QSaleInvM views from one SaleFilter, and
 * computes period figures from the invoice heads. conditions() produces the shared WHERE text and
 * its binds in placeholder order; SaleList, the grouped report, both summaries and MethodPaidOf
 * append it. SaleFiguresOf walks each unmerged head of the period once, separating cancelled bills
 * from sales. SummaryFigures adds category and order type breakdowns, order counts and expenses on
 * top of those figures.
 */
#include "salesreports/salereport.h"
#include "common/money.h"
#include "db/query.h"
#include <QHash>
#include <QLocale>
#include <QMap>
#include <cmath>

namespace qm::salesreports {

namespace {

// The filter's conditions on a view with Dat, SIT, "CTID" and OrdID.
struct Where {
    QString sql;
    QVariantList binds;
};
// Binds follow clause order: from, to, then shift, category, order type and method, each only when
// non-zero. The text starts with a space so it can follow "WHERE" directly, and a prefix such as
// "d." qualifies every column.
Where conditions(const SaleFilter &f, bool category, const QString &prefix = {})
{
    // A cancelled invoice is not a sale: its lines are left out of every list and sum.
    Where w{QStringLiteral(" %1Dat >= ? AND %1Dat <= ? AND COALESCE(%1Cancelled, 0) = 0").arg(prefix), {f.from, f.to}};
    if (f.shift) {
        w.sql += QStringLiteral(" AND %1SIT = ?").arg(prefix);
        w.binds << f.shift;
    }
    // Passing false drops the category clause, for a view that is filtered without it.
    if (category && f.category) {
        w.sql += QStringLiteral(" AND %1\"CTID\" = ?").arg(prefix);
        w.binds << f.category;
    }
    if (f.orderType) {
        w.sql += QStringLiteral(" AND %1OrdID = ?").arg(prefix);
        w.binds << f.orderType;
    }
    if (f.method) {
        // "d." is chopped to the table name "d"; with no prefix, PaidByCondition uses a bare
        // InvNo.
        w.sql += QStringLiteral(" AND ") + PaidByCondition(prefix.isEmpty() ? QString() : prefix.chopped(1));
        w.binds << f.method;
    }
    return w;
}


} // namespace

GridQuery SaleList(const SaleFilter &f)
{
    const Where w = conditions(f, true);
    return {QStringLiteral("SELECT Dat, OrdID, OrderType, SIT, ShiftName, InvNo AS Invno, MCode, MName, STP, Qty, NET, \"CTID\", "
                           "CategName FROM QSaleInvDet WHERE") + w.sql + QStringLiteral(" ORDER BY Dat, SIT, InvNo, SNO"),
            w.binds};
}

GridQuery SaleGroupedReport(const SaleFilter &f)
{
    // The groups subquery lists each day and shift that has sales passing the filter without the
    // category clause. The LEFT JOIN brings in their lines under the full filter, so a group with
    // no matching lines still gives one row with null line columns. Group binds come before line
    // binds, as their placeholders do.
    const Where groups = conditions(f, false);
    const Where lines = conditions(f, true, QStringLiteral("d."));
    return {QStringLiteral("SELECT g.SIT, g.ShiftName, g.Dat, d.Dat AS LineDat, d.OrderType, d.InvNo, d.MName, d.STP, d.Qty, d.NET AS Net, "
                           "d.CategName FROM (SELECT DISTINCT Dat, SIT, ShiftName FROM QSaleInvM WHERE")
                + groups.sql + QStringLiteral(") g LEFT JOIN QSaleInvDet d ON d.Dat = g.Dat AND d.SIT = g.SIT AND")
                + lines.sql + QStringLiteral(" ORDER BY g.Dat, g.SIT, d.InvNo, d.SNO"),
            groups.binds + lines.binds};
}

GridQuery SaleSummaryByCategory(const SaleFilter &f)
{
    const Where w = conditions(f, true);
    // Grouping by the ids as well keeps categories, shifts or order types with the same name
    // apart; rows are ordered by id, not by name.
    return {QStringLiteral("SELECT CategName, ShiftName, OrderType, SUM(Qty) AS Qt, SUM(NET) AS NT FROM QSaleInvDet WHERE") + w.sql
                + QStringLiteral(" GROUP BY OrderType, ShiftName, CategName, SIT, \"CTID\", OrdID ORDER BY \"CTID\", SIT, OrdID"),
            w.binds};
}

GridQuery SaleSummaryByItem(const SaleFilter &f)
{
    const Where w = conditions(f, true);
    // Grouped by order type and shift as well, so one item gives a row for each order type and
    // shift, even though those columns are not selected.
    return {QStringLiteral("SELECT MName, SUM(Qty) AS Qt, SUM(NET) AS NT FROM QSaleInvDet WHERE") + w.sql
                + QStringLiteral(" GROUP BY OrderType, ShiftName, MName, SIT ORDER BY MName, SIT, OrderType"),
            w.binds};
}

GridQuery PayMethodChoices() { return {QStringLiteral("SELECT PMID, MethodName FROM PayMethod ORDER BY PMID"), {}}; }

QString PaidByCondition(const QString &table)
{
    // Example: "InvM" gives "InvM.InvNo IN (SELECT Payment.InvNo FROM Payment WHERE Payment.PMID =
    // ?)". An invoice qualifies when any one of its payments uses the method.
    const QString column = table.isEmpty() ? QStringLiteral("InvNo") : table + QStringLiteral(".InvNo");
    return QStringLiteral("%1 IN (SELECT Payment.InvNo FROM Payment WHERE Payment.PMID = ?)").arg(column);
}

double MethodPaidOf(const QSqlDatabase &db, const SaleFilter &f)
{
    // Without a method there is nothing to sum, and no query runs.
    if (!f.method)
        return 0;
    const Where w = conditions(f, true);
    // PMID is bound first, then the filter's binds. Because the method is non-zero here,
    // conditions() adds its own payment clause, so the method is bound twice.
    return RoundMoney(scalar(db, QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Payment WHERE PMID = ? AND InvNo IN "
                                                "(SELECT InvNo FROM QSaleInvDet WHERE") + w.sql + QStringLiteral(")"),
                             QVariantList{f.method} + w.binds).toDouble());
}

GridQuery ShiftChoices() { return {QStringLiteral("SELECT SIT, ShiftName FROM Shifts ORDER BY SIT"), {}}; }
GridQuery CategoryChoices() { return {QStringLiteral("SELECT \"CTID\", CategName FROM MCategory ORDER BY \"CTID\""), {}}; }
GridQuery OrderTypeChoices() { return {QStringLiteral("SELECT OrdID, OrderType FROM Orders ORDER BY OrdID"), {}}; }

FilterTexts FilterCaptions(const SaleFilter &f, const QString &shiftName, const QString &categoryName, const QString &orderTypeName)
{
    const QLocale c = QLocale::c();
    FilterTexts t;
    // The C locale keeps the dd-MMM-yyyy month abbreviations in English whatever the system
    // language.
    t.period = QStringLiteral("From date: ") + c.toString(f.from, QStringLiteral("dd-MMM-yyyy")) + QStringLiteral("  To Date : ")
               + c.toString(f.to, QStringLiteral("dd-MMM-yyyy"));
    // Each name given is used only when its id is set; otherwise an "All" caption is used.
    t.shift = f.shift ? QStringLiteral("Shift : ") + shiftName : QStringLiteral("Shifts: All Shifts ");
    t.category = f.category ? QStringLiteral("Category : ") + categoryName : QStringLiteral("Category : All ");
    t.orderType = f.orderType ? QStringLiteral("Order Type : ") + orderTypeName : QStringLiteral("Order Types : All  ");
    return t;
}

GridQuery ItemSearch(const QString &typed)
{
    const QString t = typed.trimmed();
    // Matches the exact code or any name beginning with the typed text, ignoring case. Empty text
    // makes the pattern "%", which lists every item.
    return {QStringLiteral("SELECT MenuItem.MCode, MenuItem.MName, MCategory.CategName FROM MCategory "
                           "INNER JOIN MenuItem ON MCategory.\"CTID\" = MenuItem.\"CTID\" "
                           "WHERE MenuItem.MCode = ? OR LOWER(MenuItem.MName) LIKE LOWER(?) ORDER BY MenuItem.MName"),
            {t, t + QLatin1Char('%')}};
}

qint64 CountItemMatches(const QSqlDatabase &db, const QString &typed)
{
    const QString t = typed.trimmed();
    // The same matching rule as ItemSearch, counted on MenuItem alone without the join to
    // MCategory.
    return CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ? OR LOWER(MName) LIKE LOWER(?)"), {t, t + QLatin1Char('%')});
}

bool MenuItemExists(const QSqlDatabase &db, const QString &code)
{
    return CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ?"), {code.trimmed()}) > 0;
}

GridQuery SingleItemSales(const QString &code, const QDate &from, const QDate &to)
{
    // Grouping by price splits an item sold at two prices into two rows, ordered by price.
    return {QStringLiteral("SELECT MCode AS Code, MName AS \"Item Name\", STP AS \"S.Rate\", SUM(Qty) AS \"Sold.Qty\", "
                           "SUM(NET) AS \"Net Amount\" FROM QSaleInvDet WHERE Dat >= ? AND Dat <= ? AND MCode = ? "
                           "AND COALESCE(Cancelled, 0) = 0 "
                           "GROUP BY MCode, MName, STP ORDER BY STP"),
            {from, to, code.trimmed()}};
}

QString SaleCondition(const QString &invm)
{
    // invm is the table or alias that qualifies Cancelled.
    return QStringLiteral("COALESCE(%1.Cancelled, 0) = 0").arg(invm);
}

namespace {
double cents(double v) { return RoundMoney(v); }
} // namespace

double SaleFigures::netSale() const { return cents(total - discount); }
double SaleFigures::notReceived() const { return cents(sold - received); }
// Example: bills totalling 106.00 against a total of 100, a discount of 10, tax of 15.60 and no
// service gives a rounding of 0.40.
double SaleFigures::rounding() const { return cents(sold - (total - discount + tax + serviceCharge)); }

SaleFigures SaleFiguresOf(const QSqlDatabase &db, const QDate &from, const QDate &to, qint64 shift, qint64 method)
{
    SaleFigures f;
    Query q(db);
    QVariantList binds{from, to};
    if (shift)
        binds << shift;
    if (method)
        binds << method;
    // The CASE column is 1 when the head has at least one Invoice line. Binds are from and to,
    // then shift and method only when set, matching the clauses appended below.
    q.exec(QStringLiteral("SELECT COALESCE(Cancelled, 0), COALESCE(NTotal, 0), COALESCE(Stax, 0), COALESCE(ServiceCh, 0), "
                          "COALESCE(Disc, 0), COALESCE(Rec, 0), "
                          "CASE WHEN EXISTS (SELECT 1 FROM Invoice WHERE Invoice.InvNo = InvM.InvNo) THEN 1 ELSE 0 END "
                          // A bill merged into another is no sale of its own.
                          "FROM InvM WHERE Dat >= ? AND Dat <= ? AND MergedInto IS NULL") + (shift ? QStringLiteral(" AND SIT = ?") : QString())
               + (method ? QStringLiteral(" AND ") + PaidByCondition(QStringLiteral("InvM")) : QString()),
           binds);
    while (q.next()) {
        const double total = q.value(1).toDouble();
        // A cancelled head counts only as a void at its NTotal and adds to none of the sale sums.
        if (q.value(0).toInt() != 0) {
            ++f.cancelled;
            f.voids += total;
            continue;
        }
        const double tax = q.value(2).toDouble(), service = q.value(3).toDouble(), discount = q.value(4).toDouble();
        const double received = q.value(5).toDouble();
        ++f.invoices;
        if (q.value(6).toInt() != 0)
            ++f.invoicesWithLines;
        f.total += total;
        f.tax += tax;
        f.serviceCharge += service;
        f.discount += discount;
        // An invoice's whole total counts as taxable as soon as it carries any tax.
        if (tax > 0)
            f.taxable += total;
        // Each bill is rounded with RoundMoneyUnit before it is added, so sold is the sum of the
        // rounded bills.
        f.sold += RoundMoneyUnit(total + tax + service - discount);
        // Only positive received amounts count, both in the sum and in receivedInvoices.
        if (received > 0) {
            ++f.receivedInvoices;
            f.received += received;
        }
    }
    // The sums build up unrounded and are rounded once here; the invoice counts are left as they
    // are.
    for (double *v : {&f.total, &f.tax, &f.serviceCharge, &f.discount, &f.taxable, &f.sold, &f.received, &f.voids})
        *v = cents(*v);
    return f;
}

double PeriodSummary::netCollected() const { return cents(sales.received - expenses); }
// Example: 1000 collected over 3 received orders gives 333.33; with no received order the result
// is 0.
double PeriodSummary::averagePerOrder() const { return ordersReceived > 0 ? cents(netCollected() / ordersReceived) : 0; }

PeriodSummary SummaryFigures(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    PeriodSummary s;
    s.sales = SaleFiguresOf(db, from, to);
    // Each menu item's category, read once rather than joined to every line.
    QHash<QString, std::pair<qint64, QString>> categoryOf;
    {
        Query items(db);
        items.exec(QStringLiteral("SELECT MenuItem.MCode, MCategory.\"CTID\", MCategory.CategName FROM MenuItem "
                                  "INNER JOIN MCategory ON MCategory.\"CTID\" = MenuItem.\"CTID\""));
        while (items.next())
            categoryOf.insert(items.value(0).toString(), {items.value(1).toLongLong(), items.value(2).toString()});
    }
    // The sales' lines by item and order type, for the category and order type parts.
    Query lines(db);
    lines.exec(QStringLiteral("SELECT Invoice.MCode, InvM.OrdID, SUM(Invoice.Net) FROM Invoice "
                              "INNER JOIN InvM ON Invoice.InvNo = InvM.InvNo WHERE InvM.Dat >= ? AND InvM.Dat <= ? "
                              "AND COALESCE(InvM.Cancelled, 0) = 0 GROUP BY Invoice.MCode, InvM.OrdID"),
               {from, to});
    QMap<qint64, NamedAmount> categories, orderTypes;
    while (lines.next()) {
        const auto category = categoryOf.constFind(lines.value(0).toString());
        // A line whose item has no category entry is skipped in both the category and the order
        // type totals.
        if (category == categoryOf.cend())
            continue;
        const double net = lines.value(2).toDouble();
        // QMap keys are ids, so values() later returns categories and order types in id order.
        NamedAmount &c = categories[category->first];
        c.name = category->second;
        c.amount += net;
        orderTypes[lines.value(1).toLongLong()].amount += net;
    }
    Query heads(db);
    // Heads are counted in groups of order type, cancelled flag and received flag; merged bills
    // are left out.
    heads.exec(QStringLiteral("SELECT InvM.OrdID, Orders.OrderType, COALESCE(InvM.Cancelled, 0), "
                              "CASE WHEN InvM.Rec > 0 THEN 1 ELSE 0 END, COUNT(InvM.InvNo) "
                              "FROM InvM LEFT JOIN Orders ON Orders.OrdID = InvM.OrdID WHERE InvM.Dat >= ? AND InvM.Dat <= ? "
                              "AND InvM.MergedInto IS NULL GROUP BY InvM.OrdID, Orders.OrderType, COALESCE(InvM.Cancelled, 0), "
                              "CASE WHEN InvM.Rec > 0 THEN 1 ELSE 0 END"),
               {from, to});
    while (heads.next()) {
        const qint64 order = heads.value(0).toLongLong();
        const int cancelled = heads.value(2).toInt();
        const qint64 count = heads.value(4).toLongLong();
        s.orders += count;
        // Only a cancelled flag of exactly 1 adds to the cancelled count, but any non-zero flag
        // skips the counts below.
        if (cancelled == 1)
            s.cancelledOrders += count;
        if (cancelled != 0)
            continue;
        if (heads.value(3).toInt() != 0)
            s.ordersReceived += count;
        // An order type gets its name and transactions only if it already has line amounts, so an
        // order type with no lines is not listed.
        if (orderTypes.contains(order)) {
            orderTypes[order].name = heads.value(1).toString();
            orderTypes[order].transactions += count;
        }
    }
    // Category and order type amounts are rounded after all lines have been added.
    for (NamedAmount &c : categories)
        c.amount = cents(c.amount);
    for (NamedAmount &o : orderTypes)
        o.amount = cents(o.amount);
    s.categories = categories.values();
    s.orderTypes = orderTypes.values();
    // Expenses are the Exp amounts dated within the period, 0 when there are none.
    s.expenses = cents(scalar(db, QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Exp WHERE Dat >= ? AND Dat <= ?"), {from, to}).toDouble());
    return s;
}

} // namespace qm::salesreports
