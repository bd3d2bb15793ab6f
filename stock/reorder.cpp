#include "stock/reorder.h"
#include "common/format.h"
#include "common/money.h"
#include "db/query.h"
#include <algorithm>
#include <cmath>

namespace qm::stock {

namespace {

// Loose units to a pack; a unit missing or without a size counts as 1.
const char *const kPack = "(CASE WHEN u.UnitDiv > 0 THEN u.UnitDiv ELSE 1 END)";

// Items of the main store at or under their minimum, compared in loose units
// (a hair of tolerance, so 0.3 of a pack of 10 is 3 units, not a fraction above).
QString lowItems(const QString &columns)
{
    return QStringLiteral("SELECT %1 FROM Stock s LEFT JOIN Units u ON u.UnID = s.UNID "
                          "WHERE s.MinQty > 0 AND COALESCE(s.Qty, 0) * %2 + COALESCE(s.Units, 0) <= s.MinQty * %2 + 0.000001")
        .arg(columns, QLatin1String(kPack));
}

// Cards looked at first for an item's latest purchase: the latest ones,
// read once for all the items. An item not on any of them is looked up
// through its own lines, so what the list reads does not grow with the
// years of cards behind it.
constexpr int kRecentCards = 500;

} // namespace

int LowStockCount(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM (%1) low").arg(lowItems(QStringLiteral("s.Code")))).toInt();
}

QString LowStockItem::inStock() const
{
    return QStringLiteral("%1-%2").arg(QuantityText(packs), QuantityText(units));
}

QString NoSupplierYet() { return QStringLiteral("No supplier yet"); }

double SuggestedPacks(double packs, double units, double pack, double minimum, double reorder)
{
    if (reorder > 0)
        return reorder;
    const double p = pack > 0 ? pack : 1;
    const double shortBy = minimum * p - (packs * p + units);  // loose units
    return std::max(1.0, std::ceil(shortBy / p - 1e-9));
}

GridQuery LowStockQuery()
{
    // A card without a date counts as the oldest.
    const QString sql = QStringLiteral(
        "WITH low AS (%1), "
        "recent AS (SELECT Crd, Dat FROM PurchM WHERE Dat IS NOT NULL ORDER BY Dat DESC, Crd DESC LIMIT ?), "
        "seen AS (SELECT p.Code, r.Crd, ROW_NUMBER() OVER (PARTITION BY p.Code ORDER BY r.Dat DESC, r.Crd DESC) AS n "
        "FROM recent r INNER JOIN Purchase p ON p.Crd = r.Crd INNER JOIN low ON low.Code = p.Code), "
        "found AS (SELECT low.*, COALESCE(seen.Crd, (SELECT p.Crd FROM Purchase p INNER JOIN PurchM m ON m.Crd = p.Crd "
        "WHERE p.Code = low.Code ORDER BY CASE WHEN m.Dat IS NULL THEN 1 ELSE 0 END, m.Dat DESC, m.Crd DESC LIMIT 1)) AS LastCrd "
        "FROM low LEFT JOIN seen ON seen.Code = low.Code AND seen.n = 1) "
        "SELECT f.Code, f.Name, f.UnitName, f.Pack, f.Qty, f.Units, f.MinQty, f.ReorderQty, f.Cost, "
        "sup.SID, sup.Name AS Supplier, sup.Address, sup.Contact FROM found f "
        "LEFT JOIN PurchM lc ON lc.Crd = f.LastCrd LEFT JOIN Supplier sup ON sup.SID = lc.SID "
        "ORDER BY CASE WHEN sup.SID IS NULL THEN 1 ELSE 0 END, LOWER(sup.Name), sup.SID, LOWER(f.Name), f.Code")
        .arg(lowItems(QStringLiteral("s.Code, s.Name, u.UnitName, %1 AS Pack, COALESCE(s.Qty, 0) AS Qty, "
                                     "COALESCE(s.Units, 0) AS Units, s.MinQty, COALESCE(s.ReorderQty, 0) AS ReorderQty, "
                                     "COALESCE(s.Cost, 0) AS Cost")
                          .arg(QLatin1String(kPack))));
    return {sql, {kRecentCards}};
}

QList<LowStockItem> LowStockList(const QSqlDatabase &db)
{
    const GridQuery statement = LowStockQuery();
    QList<LowStockItem> items;
    Query q(db);
    q.exec(statement.sql, statement.binds);
    while (q.next()) {
        LowStockItem i;
        i.code = q.value(0).toString();
        i.name = q.value(1).toString();
        i.unit = q.value(2).toString();
        i.pack = q.value(3).toDouble();
        i.packs = q.value(4).toDouble();
        i.units = q.value(5).toDouble();
        i.minimum = q.value(6).toDouble();
        i.reorder = q.value(7).toDouble();
        i.cost = q.value(8).toDouble();
        if (!q.value(9).isNull()) {
            i.supplier = q.value(9).toLongLong();
            i.supplierName = q.value(10).toString().trimmed();
            // The supplier screen stores ".." and "00" for nothing given.
            const QString address = q.value(11).toString().trimmed(), contact = q.value(12).toString().trimmed();
            i.address = address == QLatin1String("..") ? QString() : address;
            i.contact = contact == QLatin1String("00") ? QString() : contact;
        } else {
            i.supplierName = NoSupplierYet();
        }
        i.suggested = SuggestedPacks(i.packs, i.units, i.pack, i.minimum, i.reorder);
        i.value = RoundMoney(i.suggested * i.cost);
        items << i;
    }
    return items;
}

QStringList LowStockFields()
{
    return {QStringLiteral("SID"),   QStringLiteral("Supplier"), QStringLiteral("Address"),  QStringLiteral("Contact"),
            QStringLiteral("Code"),  QStringLiteral("Name"),     QStringLiteral("UnitName"), QStringLiteral("InStock"),
            QStringLiteral("MinQty"), QStringLiteral("Suggested"), QStringLiteral("Cost"),   QStringLiteral("Value")};
}

QList<QVariantList> LowStockRows(const QList<LowStockItem> &items)
{
    QList<QVariantList> rows;
    for (const LowStockItem &i : items)
        rows << QVariantList{i.supplier, i.supplierName, i.address, i.contact, i.code,    i.name,
                             i.unit,     i.inStock(),    i.minimum, i.suggested, i.cost, i.value};
    return rows;
}

} // namespace qm::stock
