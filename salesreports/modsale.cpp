/*
 * Builds the mode-of-sale queries: the category and year choices, the months of a year that have
 * sales, and each item's net sale within one category over chosen months. period() turns month
 * names into date ranges, which ModSaleItems and ModSaleReport append after kSold. Because kSold's
 * category placeholder comes first, the category is bound ahead of the range dates.
 */
#include "salesreports/modsale.h"
#include "db/query.h"
#include <QDate>
#include <QLocale>

namespace qm::salesreports {

namespace {

// The sales of a year's chosen months read from the tables by date, so the
// date index does the choosing: each month a range of days.
struct Period {
    QString sql;
    QVariantList binds;
};
Period period(const QString &year, const QStringList &months)
{
    // A year that is not numeric becomes 0.
    const int y = year.toInt();
    QList<int> numbers;
    // Names are matched case-insensitively against the C locale's long month names; an empty list
    // takes all twelve months.
    for (int m = 1; m <= 12; ++m)
        if (months.isEmpty() || months.contains(QLocale::c().standaloneMonthName(m, QLocale::LongFormat), Qt::CaseInsensitive))
            numbers << m;
    Period p;
    QStringList ranges;
    for (int m : std::as_const(numbers)) {
        ranges << QStringLiteral("(InvM.Dat >= ? AND InvM.Dat <= ?)");
        const QDate first(y, m, 1);
        // Each range ends one day before the first of the next month, so February of a leap year
        // runs from day 1 to day 29.
        p.binds << first << first.addMonths(1).addDays(-1);
    }
    // When no name matched, "1 = 0" keeps the SQL valid and returns no rows instead of the whole
    // year.
    p.sql = ranges.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("(") + ranges.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return p;
}

// Cancelled invoices are left out, and the category is the first placeholder.
const QString kSold = QStringLiteral("FROM Invoice INNER JOIN InvM ON InvM.InvNo = Invoice.InvNo "
                                     "INNER JOIN MenuItem ON MenuItem.MCode = Invoice.MCode "
                                     "INNER JOIN MCategory ON MCategory.\"CTID\" = MenuItem.\"CTID\" "
                                     "WHERE COALESCE(InvM.Cancelled, 0) = 0 AND MenuItem.\"CTID\" = ? AND ");

} // namespace

GridQuery ModSaleCategories() { return {QStringLiteral("SELECT \"CTID\", CategName FROM MCategory ORDER BY \"CTID\""), {}}; }

QList<ListEntry> ModSaleCategoryEntries(const QSqlDatabase &db)
{
    QList<ListEntry> entries;
    const GridQuery c = ModSaleCategories();
    Query q(db);
    q.exec(c.sql, c.binds);
    while (q.next())
        entries << ListEntry{q.value(1).toString() + QStringLiteral("      ") + q.value(0).toString(), q.value(0)};
    return entries;
}

QString ModSaleCategoryName(const QString &entry, const QVariant &id)
{
    const QString tail = id.toString();
    // Strips the id from the end and trims away the spaces. An entry that does not end with the id
    // is only trimmed.
    return (entry.endsWith(tail) ? entry.left(entry.size() - tail.size()) : entry).trimmed();
}

GridQuery ModSaleYears()
{
    return {QStringLiteral("SELECT Yr FROM QGroupModSale GROUP BY Yr ORDER BY Yr"), {}};
}

QStringList ModSaleMonths(const QSqlDatabase &db, const QString &year)
{
    QStringList months;
    Query q(db);
    q.exec(QStringLiteral("SELECT MNT FROM QModSaleMonth WHERE Yr = ? ORDER BY CDate"), {year});
    while (q.next())
        months << q.value(0).toString();
    return months;
}

QList<ItemSale> ModSaleItems(const QSqlDatabase &db, qint64 category, const QString &year, const QStringList &months)
{
    const Period p = period(year, months);
    QList<ItemSale> items;
    Query q(db);
    q.exec(QStringLiteral("SELECT Invoice.MName, SUM(Invoice.Net) AS NetSale ") + kSold + p.sql
               + QStringLiteral(" GROUP BY Invoice.MName ORDER BY Invoice.MName"),
           QVariantList{category} + p.binds);
    while (q.next())
        items << ItemSale{q.value(0).toString(), q.value(1).toDouble()};
    return items;
}

GridQuery ModSaleReport(qint64 category, const QString &year, const QStringList &months)
{
    const Period p = period(year, months);
    return {QStringLiteral("SELECT MCategory.CategName, Invoice.MName, SUM(Invoice.Net) AS NetSale ") + kSold + p.sql
                + QStringLiteral(" GROUP BY MCategory.CategName, Invoice.MName ORDER BY Invoice.MName"),
            QVariantList{category} + p.binds};
}

QString ModSaleMonthsText(const QStringList &months)
{
    // Each month follows ", ", the leading comma dropped: the text starts with a blank.
    QString text;
    for (const QString &m : months)
        text += QStringLiteral(", ") + m;
    // Example: {"January", "March"} builds ", January, March"; mid(1) drops the comma, giving
    // "Months :  January, March". An empty list gives "Months : ".
    return QStringLiteral("Months : ") + text.mid(1);
}

} // namespace qm::salesreports
