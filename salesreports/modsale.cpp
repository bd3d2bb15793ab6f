#include "salesreports/modsale.h"
#include "db/query.h"

namespace qm::salesreports {

namespace {

// The month condition: "Month-Year" texts bound one by one.
QString monthCondition(const QString &year, const QStringList &months, QVariantList &binds)
{
    if (months.isEmpty())
        return {};
    QStringList marks;
    for (const QString &m : months) {
        marks << QStringLiteral("?");
        binds << m + QLatin1Char('-') + year;
    }
    return QStringLiteral(" AND MonthYr IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

} // namespace

GridQuery ModSaleCategories() { return {QStringLiteral("SELECT \"CTID\", CategName FROM MCategory ORDER BY \"CTID\""), {}}; }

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
    QVariantList binds{category, year};
    const QString sql = QStringLiteral("SELECT MName, SUM(NSale) AS NetSale FROM QGroupModSaleDet WHERE \"CTID\" = ? AND Yr = ?")
                        + monthCondition(year, months, binds) + QStringLiteral(" GROUP BY MName ORDER BY MName");
    QList<ItemSale> items;
    Query q(db);
    q.exec(sql, binds);
    while (q.next())
        items << ItemSale{q.value(0).toString(), q.value(1).toDouble()};
    return items;
}

GridQuery ModSaleReport(qint64 category, const QString &year, const QStringList &months)
{
    QVariantList binds{category, year};
    const QString sql = QStringLiteral("SELECT CategName, MName, SUM(NSale) AS NetSale FROM QGroupModSaleDet WHERE \"CTID\" = ? AND Yr = ?")
                        + monthCondition(year, months, binds) + QStringLiteral(" GROUP BY \"CTID\", CategName, MName ORDER BY MName");
    return {sql, binds};
}

QString ModSaleMonthsText(const QStringList &months)
{
    // Each month follows ", ", the leading comma dropped: the text starts with a blank.
    QString text;
    for (const QString &m : months)
        text += QStringLiteral(", ") + m;
    return QStringLiteral("Months : ") + text.mid(1);
}

} // namespace qm::salesreports
