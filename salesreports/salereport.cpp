#include "salesreports/salereport.h"
#include "db/query.h"
#include <QLocale>
#include <cmath>

namespace qm::salesreports {

namespace {

// The filter's conditions on a view with Dat, SIT, "CTID" and OrdID.
struct Where {
    QString sql;
    QVariantList binds;
};
Where conditions(const SaleFilter &f, bool category, const QString &prefix = {})
{
    Where w{QStringLiteral(" %1Dat >= ? AND %1Dat <= ?").arg(prefix), {f.from, f.to}};
    if (f.shift) {
        w.sql += QStringLiteral(" AND %1SIT = ?").arg(prefix);
        w.binds << f.shift;
    }
    if (category && f.category) {
        w.sql += QStringLiteral(" AND %1\"CTID\" = ?").arg(prefix);
        w.binds << f.category;
    }
    if (f.orderType) {
        w.sql += QStringLiteral(" AND %1OrdID = ?").arg(prefix);
        w.binds << f.orderType;
    }
    return w;
}

double round2(double v) { return std::round(v * 100) / 100; }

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
    return {QStringLiteral("SELECT CategName, ShiftName, OrderType, SUM(Qty) AS Qt, SUM(NET) AS NT FROM QSaleInvDet WHERE") + w.sql
                + QStringLiteral(" GROUP BY OrderType, ShiftName, CategName, SIT, \"CTID\", OrdID ORDER BY \"CTID\", SIT, OrdID"),
            w.binds};
}

GridQuery SaleSummaryByItem(const SaleFilter &f)
{
    const Where w = conditions(f, true);
    return {QStringLiteral("SELECT MName, SUM(Qty) AS Qt, SUM(NET) AS NT FROM QSaleInvDet WHERE") + w.sql
                + QStringLiteral(" GROUP BY OrderType, ShiftName, MName, SIT ORDER BY MName, SIT, OrderType"),
            w.binds};
}

GridQuery ShiftChoices() { return {QStringLiteral("SELECT SIT, ShiftName FROM Shifts ORDER BY SIT"), {}}; }
GridQuery CategoryChoices() { return {QStringLiteral("SELECT \"CTID\", CategName FROM MCategory ORDER BY \"CTID\""), {}}; }
GridQuery OrderTypeChoices() { return {QStringLiteral("SELECT OrdID, OrderType FROM Orders ORDER BY OrdID"), {}}; }

FilterTexts FilterCaptions(const SaleFilter &f, const QString &shiftName, const QString &categoryName, const QString &orderTypeName)
{
    const QLocale c = QLocale::c();
    FilterTexts t;
    t.period = QStringLiteral("From date: ") + c.toString(f.from, QStringLiteral("dd-MMM-yyyy")) + QStringLiteral("  To Date : ")
               + c.toString(f.to, QStringLiteral("dd-MMM-yyyy"));
    t.shift = f.shift ? QStringLiteral("Shift : ") + shiftName : QStringLiteral("Shifts: All Shifts ");
    t.category = f.category ? QStringLiteral("Category : ") + categoryName : QStringLiteral("Category : All ");
    t.orderType = f.orderType ? QStringLiteral("Order Type : ") + orderTypeName : QStringLiteral("Order Types : All  ");
    return t;
}

GridQuery ItemSearch(const QString &typed)
{
    const QString t = typed.trimmed();
    return {QStringLiteral("SELECT MenuItem.MCode, MenuItem.MName, MCategory.CategName FROM MCategory "
                           "INNER JOIN MenuItem ON MCategory.\"CTID\" = MenuItem.\"CTID\" "
                           "WHERE MenuItem.MCode = ? OR LOWER(MenuItem.MName) LIKE LOWER(?) ORDER BY MenuItem.MName"),
            {t, t + QLatin1Char('%')}};
}

qint64 CountItemMatches(const QSqlDatabase &db, const QString &typed)
{
    const QString t = typed.trimmed();
    return CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ? OR LOWER(MName) LIKE LOWER(?)"), {t, t + QLatin1Char('%')});
}

bool MenuItemExists(const QSqlDatabase &db, const QString &code)
{
    return CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ?"), {code.trimmed()}) > 0;
}

GridQuery SingleItemSales(const QString &code, const QDate &from, const QDate &to)
{
    return {QStringLiteral("SELECT MCode AS Code, MName AS \"Item Name\", STP AS \"S.Rate\", SUM(Qty) AS \"Sold.Qty\", "
                           "SUM(NET) AS \"Net Amount\" FROM QSaleInvDet WHERE Dat >= ? AND Dat <= ? AND MCode = ? "
                           "GROUP BY MCode, MName, STP ORDER BY STP"),
            {from, to, code.trimmed()}};
}

double PeriodSummary::netSale() const
{
    return round2(grossSale - round2(voids) - round2(discount));
}

PeriodSummary SummaryFigures(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    PeriodSummary s;
    auto number = [&](const QString &sql) { return scalar(db, sql, {from, to}).toDouble(); };
    const QString lines = QStringLiteral("SELECT COALESCE(SUM(Invoice.NET), 0) FROM Invoice INNER JOIN InvM ON Invoice.InvNo = InvM.InvNo "
                                         "WHERE InvM.Dat >= ? AND InvM.Dat <= ?");
    s.grossSale = number(lines);
    s.voids = number(lines + QStringLiteral(" AND InvM.Cancelled = 1"));
    s.received = number(lines + QStringLiteral(" AND InvM.Rec > 0"));
    // Money still owed: invoices neither cancelled nor received.
    s.notReceived = number(lines + QStringLiteral(" AND COALESCE(InvM.Cancelled, 0) = 0 AND COALESCE(InvM.Rec, 0) <= 0"));
    s.discount = number(QStringLiteral("SELECT COALESCE(SUM(Disc), 0) FROM InvM WHERE Dat >= ? AND Dat <= ? AND COALESCE(Cancelled, 0) = 0"));
    s.taxable = number(lines + QStringLiteral(" AND COALESCE(InvM.Cancelled, 0) = 0 AND InvM.Stax > 0"));
    s.tax = number(QStringLiteral("SELECT COALESCE(SUM(Stax), 0) FROM InvM WHERE Dat >= ? AND Dat <= ? AND COALESCE(Cancelled, 0) = 0 "
                                  "AND Stax > 0"));
    s.expenses = number(QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Exp WHERE Dat >= ? AND Dat <= ?"));
    s.orders = qint64(number(QStringLiteral("SELECT COUNT(InvNo) FROM InvM WHERE Dat >= ? AND Dat <= ?")));
    s.cancelledOrders = qint64(number(QStringLiteral("SELECT COUNT(InvNo) FROM InvM WHERE Cancelled = 1 AND Dat >= ? AND Dat <= ?")));
    s.ordersReceived = qint64(number(QStringLiteral("SELECT COUNT(InvNo) FROM InvM WHERE Rec > 0 AND Dat >= ? AND Dat <= ?")));
    Query q(db);
    q.exec(QStringLiteral("SELECT \"CTID\", CategName, SUM(NET) FROM QSaleInvDet WHERE COALESCE(Cancelled, 0) = 0 AND Dat >= ? "
                          "AND Dat <= ? GROUP BY \"CTID\", CategName ORDER BY \"CTID\""), {from, to});
    while (q.next())
        s.categories << NamedAmount{q.value(1).toString(), q.value(2).toDouble(), 0};
    Query o(db);
    o.exec(QStringLiteral("SELECT d.OrdID, d.OrderType, d.TTL, (SELECT COUNT(InvNo) FROM InvM WHERE COALESCE(Cancelled, 0) = 0 "
                          "AND Dat >= ? AND Dat <= ? AND InvM.OrdID = d.OrdID) FROM (SELECT OrdID, OrderType, SUM(NET) AS TTL "
                          "FROM QSaleInvDet WHERE COALESCE(Cancelled, 0) = 0 AND Dat >= ? AND Dat <= ? GROUP BY OrdID, OrderType) d "
                          "ORDER BY d.OrdID"), {from, to, from, to});
    while (o.next())
        s.orderTypes << NamedAmount{o.value(1).toString(), o.value(2).toDouble(), o.value(3).toLongLong()};
    return s;
}

} // namespace qm::salesreports
