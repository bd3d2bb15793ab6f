#include "stock/reorder.h"
#include "common/format.h"
#include "common/money.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include <QHash>
#include <algorithm>
#include <cmath>

namespace qm::stock {

namespace {

// Loose units to a pack; a unit missing or without a size counts as 1.
const QString kPack = PackSizeSql(QStringLiteral("u"));

// Items of the main store at or under their minimum, compared in loose units
// (a hair of tolerance, so 0.3 of a pack of 10 is 3 units, not a fraction above).
QString lowItems(const QString &columns)
{
    return QStringLiteral("SELECT %1 FROM Stock s LEFT JOIN Units u ON u.UnID = s.UNID "
                          "WHERE s.MinQty > 0 AND COALESCE(s.Qty, 0) * %2 + COALESCE(s.Units, 0) <= s.MinQty * %2 + 0.000001")
        .arg(columns, kPack);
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
    const QString sql = QStringLiteral(
        "WITH low AS (%1), "
        "recent AS (SELECT Crd, Dat, SID FROM PurchM WHERE Dat IS NOT NULL ORDER BY Dat DESC, Crd DESC LIMIT ?), "
        // The recent cards drive: their lines are read by card, never the
        // whole history of an item (a cross join keeps that order).
        "seen AS (SELECT p.Code, r.SID, ROW_NUMBER() OVER (PARTITION BY p.Code ORDER BY r.Dat DESC, r.Crd DESC) AS n "
        "FROM recent r CROSS JOIN Purchase p WHERE p.Crd = r.Crd AND p.Code IN (SELECT Code FROM low)) "
        "SELECT low.Code, low.Name, low.UnitName, low.Pack, low.Qty, low.Units, low.MinQty, low.ReorderQty, low.Cost, "
        "sup.SID, sup.Name AS Supplier, sup.Address, sup.Contact FROM low "
        "LEFT JOIN seen ON seen.Code = low.Code AND seen.n = 1 LEFT JOIN Supplier sup ON sup.SID = seen.SID")
        .arg(lowItems(QStringLiteral("s.Code, s.Name, u.UnitName, %1 AS Pack, COALESCE(s.Qty, 0) AS Qty, "
                                     "COALESCE(s.Units, 0) AS Units, s.MinQty, COALESCE(s.ReorderQty, 0) AS ReorderQty, "
                                     "COALESCE(s.Cost, 0) AS Cost")
                          .arg(kPack)));
    return {sql, {kRecentCards}};
}

namespace {

struct SupplierInfo {
    qint64 sid = 0;
    QString name, address, contact;
};

// The supplier as the order names it; the supplier screen stores ".." and
// "00" for nothing given.
SupplierInfo supplierOf(const QVariant &sid, const QVariant &name, const QVariant &address, const QVariant &contact)
{
    if (sid.isNull() || !sid.isValid())
        return {};
    const QString a = address.toString().trimmed(), c = contact.toString().trimmed();
    return {sid.toLongLong(), name.toString().trimmed(), a == QLatin1String("..") ? QString() : a,
            c == QLatin1String("00") ? QString() : c};
}

} // namespace

QList<LowStockItem> LowStockList(const QSqlDatabase &db)
{
    const GridQuery statement = LowStockQuery();
    QList<LowStockItem> items;
    QHash<qint64, SupplierInfo> suppliers;
    QStringList notSeen;  // items on none of the recent cards
    {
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
            const SupplierInfo sup = supplierOf(q.value(9), q.value(10), q.value(11), q.value(12));
            if (sup.sid != 0)
                suppliers.insert(sup.sid, sup);
            else
                notSeen << i.code;
            i.supplier = sup.sid;
            i.suggested = SuggestedPacks(i.packs, i.units, i.pack, i.minimum, i.reorder);
            i.value = RoundMoney(i.suggested * i.cost);
            items << i;
        }
    }
    // Those are looked up through their own lines: the latest date, then the
    // highest number; a card without a date counts as the oldest.
    QHash<QString, qint64> latest;
    if (!notSeen.isEmpty()) {
        Query last(db);
        last.prepare(QStringLiteral("SELECT m.SID FROM Purchase p INNER JOIN PurchM m ON m.Crd = p.Crd WHERE p.Code = ? "
                                    "ORDER BY CASE WHEN m.Dat IS NULL THEN 1 ELSE 0 END, m.Dat DESC, m.Crd DESC LIMIT 1"));
        Query supplier(db);
        supplier.prepare(QStringLiteral("SELECT SID, Name, Address, Contact FROM Supplier WHERE SID = ?"));
        for (const QString &code : std::as_const(notSeen)) {
            last.run({code});
            if (!last.next() || last.value(0).isNull())
                continue;
            const qint64 sid = last.value(0).toLongLong();
            if (!suppliers.contains(sid)) {
                supplier.run({sid});
                if (!supplier.next())
                    continue;
                suppliers.insert(sid, supplierOf(supplier.value(0), supplier.value(1), supplier.value(2), supplier.value(3)));
            }
            latest.insert(code, sid);
        }
    }
    for (LowStockItem &i : items) {
        if (i.supplier == 0)
            i.supplier = latest.value(i.code, 0);
        const SupplierInfo sup = suppliers.value(i.supplier);
        i.supplierName = i.supplier != 0 ? sup.name : NoSupplierYet();
        i.address = sup.address;
        i.contact = sup.contact;
    }
    // By supplier (those never bought last), then by name.
    std::sort(items.begin(), items.end(), [](const LowStockItem &a, const LowStockItem &b) {
        if ((a.supplier == 0) != (b.supplier == 0))
            return b.supplier == 0;
        if (const int c = a.supplierName.compare(b.supplierName, Qt::CaseInsensitive))
            return c < 0;
        if (a.supplier != b.supplier)
            return a.supplier < b.supplier;
        if (const int c = a.name.compare(b.name, Qt::CaseInsensitive))
            return c < 0;
        return a.code < b.code;
    });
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
