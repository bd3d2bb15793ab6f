/*
 * Builds the SQL and binds for the read-only stock grids, and works out one item's stock on a past
 * day. Most functions return a GridQuery whose money values are computed in SQL as cost × (packs +
 * units / pack size), rounded through the connection's Dialect to MoneyPlaces(). The two flow
 * grids share flowSource, which filters both halves of the purchase and issue union, and
 * flowValues, which supplies their value columns. TraceItem is the only one that runs queries
 * here. It reads the current figure and the loose totals bought, issued and corrected by counts
 * since the day, then NormalisePacks splits each into packs and units.
 */
#include "stock/stockreports.h"
#include "common/money.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/schema.h"
#include <cmath>

namespace qm::stock {

namespace {

// Loose units per pack, as the views count them.
const QString kDiv = PackSizeSql();

// The flow with the filters applied to its lines, so only those are read:
// the same terms on the purchase and on the issue half.
QString flowSource(const FlowFilter &f, QVariantList &binds)
{
    // Each filter adds one term to each half and its values once. The purchase half filters on
    // PurchM and Purchase, the issue half on IssueM and Issued.
    QStringList purchase, issue;
    QVariantList values;
    if (f.byDate) {
        purchase << QStringLiteral("PurchM.Dat >= ? AND PurchM.Dat <= ?");
        issue << QStringLiteral("IssueM.IDat >= ? AND IssueM.IDat <= ?");
        values << f.from << f.to;
    }
    if (f.byShift) {
        purchase << QStringLiteral("PurchM.SIT = ?");
        issue << QStringLiteral("IssueM.SIT = ?");
        values << f.shift;
    }
    if (f.byItem) {
        purchase << QStringLiteral("Purchase.Code = ?");
        issue << QStringLiteral("Issued.Code = ?");
        values << f.code.trimmed();
    }
    // The values go in twice, once per half, in the order the purchase and issue WHERE texts are
    // passed to StockFlowSql. Binds already in the list stay ahead of them.
    binds << values << values;
    // With no filter set, both halves get an empty WHERE and read every line.
    auto where = [](const QStringList &terms) {
        return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    };
    return QStringLiteral("(") + schema::StockFlowSql(where(purchase), where(issue)) + QStringLiteral(") s");
}

QString flowValues(const Dialect &d)
{
    // Value is (packs + loose / pack size) × cost, rounded to money: 2 packs and 6 loose of 12 at
    // cost 10 gives 25.
    return QStringLiteral("QPr AS QtyPurch, UPr AS UnitPurch, %1 AS PValue, QtI AS QtyIssue, UtI AS UnitIssue, %2 AS IssueValue, "
                          "UnitName FROM ")
        .arg(d.roundTo(QStringLiteral("(QPr + UPr / UnitDiv) * Cost"), MoneyPlaces()), d.roundTo(QStringLiteral("(QtI + UtI / UnitDiv) * Cost"), MoneyPlaces()));
}

// " AND SecID = ?" for one section, nothing for all.
QString sectionTerm(qint64 section, QVariantList &binds)
{
    // Zero or below means every section: no term and no bind. The bind is appended after the date
    // binds, matching where callers put the term.
    if (section <= 0)
        return {};
    binds << section;
    return QStringLiteral(" AND SecID = ?");
}

double looseSince(const QSqlDatabase &db, const QString &sql, const QString &code, const QDate &day)
{
    return scalar(db, sql, {code, day}).toDouble();
}

} // namespace

void NormalisePacks(double &packs, double &units, double pack)
{
    // Floor, not truncation, keeps the units non-negative for negative totals, and the 1e-9 keeps
    // a quotient like 2.9999999999 from dropping a pack. For example, 1 pack and 13 of 12 gives 2
    // packs and 1.
    const double p = pack >= 1 ? pack : 1;
    const double total = std::round((packs * p + units) * 1e6) / 1e6;
    packs = std::floor(total / p + 1e-9);
    units = std::round((total - packs * p) * 1e6) / 1e6;
}

GridQuery StockFlowList(const QSqlDatabase &db, const FlowFilter &filter)
{
    GridQuery q;
    // Same rows and filters as StockFlowReport, but with the code before the date.
    q.sql = QStringLiteral("SELECT Code, Name, Dat, ShiftName, ") + flowValues(Dialect::of(db)) + flowSource(filter, q.binds)
            + QStringLiteral(" ORDER BY Dat, SIT, Name");
    return q;
}

GridQuery StockFlowReport(const QSqlDatabase &db, const FlowFilter &filter)
{
    GridQuery q;
    // Same rows as StockFlowList, but with the date before the code.
    q.sql = QStringLiteral("SELECT Dat, Code, Name, ShiftName, ") + flowValues(Dialect::of(db)) + flowSource(filter, q.binds)
            + QStringLiteral(" ORDER BY Dat, SIT, Name");
    return q;
}

GridQuery TraceItems(const QString &typed)
{
    // Case-insensitive prefix match on the name: the trimmed text followed by %.
    return {QStringLiteral("SELECT Code, Name, OpQty, OpUnits, Qty, Units, UnitDiv FROM QStock WHERE LOWER(Name) LIKE LOWER(?) ORDER BY Name"),
            {typed.trimmed() + QLatin1Char('%')}};
}

ItemTrace TraceItem(const QSqlDatabase &db, const QString &code, const QDate &day)
{
    ItemTrace t;
    Query q(db);
    q.exec(QStringLiteral("SELECT COALESCE(Qty, 0), COALESCE(Units, 0), UnitDiv FROM QStock WHERE Code = ?"), {code});
    // An unknown code returns the default trace: all zeros with pack 1.
    if (!q.next())
        return t;
    t.closing = {q.value(0).toDouble(), q.value(1).toDouble()};
    t.pack = q.value(2).toDouble() >= 1 ? q.value(2).toDouble() : 1;
    const QString div = kDiv;
    // Purchases from the day on, inclusive, as loose units: packs × pack size + loose.
    const double bought = looseSince(db, QStringLiteral("SELECT COALESCE(SUM(COALESCE(Purchase.Qty, 0) * %1 + COALESCE(Purchase.Units, 0)), 0) "
                                                        "FROM Purchase INNER JOIN PurchM ON PurchM.Crd = Purchase.Crd "
                                                        "INNER JOIN Stock ON Stock.Code = Purchase.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
                                                        "WHERE Purchase.Code = ? AND PurchM.Dat >= ?").arg(div),
                                     code, day);
    const double issued = looseSince(db, QStringLiteral("SELECT COALESCE(SUM(COALESCE(Issued.Qty, 0) * %1 + COALESCE(Issued.Units, 0)), 0) "
                                                        "FROM Issued INNER JOIN IssueM ON IssueM.IID = Issued.IID "
                                                        "INNER JOIN Stock ON Stock.Code = Issued.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
                                                        "WHERE Issued.Code = ? AND IssueM.IDat >= ?").arg(div),
                                     code, day);
    // What counts of the main store found more (or less) than the figure.
    const double counted = looseSince(db, QStringLiteral("SELECT COALESCE(SUM(COALESCE(StockCountDet.VarQty, 0) * %1 "
                                                         "+ COALESCE(StockCountDet.VarUnits, 0)), 0) FROM StockCountDet "
                                                         "INNER JOIN StockCount ON StockCount.CntNo = StockCountDet.CntNo "
                                                         "INNER JOIN Stock ON Stock.Code = StockCountDet.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
                                                         "WHERE StockCountDet.Code = ? AND StockCount.SecID = 0 AND StockCount.Posted = 1 "
                                                         "AND StockCount.PostDat >= ?").arg(div),
                                      code, day);
    // Each total is held as loose units until NormalisePacks splits it.
    t.purchased = {0, bought};
    NormalisePacks(t.purchased.packs, t.purchased.units, t.pack);
    t.issued = {0, issued};
    NormalisePacks(t.issued.packs, t.issued.units, t.pack);
    t.counted = {0, counted};
    NormalisePacks(t.counted.packs, t.counted.units, t.pack);
    // Worked back as opening = closing + issued − bought − counted. With closing 5 packs of 12, 24
    // bought, 6 issued and a count variance of −2, the units are 0 + 6 − 24 + 2 = −16, which
    // normalises to 3 packs and 8.
    t.opening = {t.closing.packs, t.closing.units + issued - bought - counted};
    NormalisePacks(t.opening.packs, t.opening.units, t.pack);
    return t;
}

GridQuery StockValueReport(const QSqlDatabase &db)
{
    // Net is the item's main-store value at cost, rounded in SQL.
    return {QStringLiteral("SELECT Code, Name, Cost, Qty, Units, UnitName, %1 AS Net FROM QStock ORDER BY Name")
                .arg(Dialect::of(db).roundTo(QStringLiteral("COALESCE(Cost, 0) * (COALESCE(Qty, 0) + COALESCE(Units, 0) / UnitDiv)"), MoneyPlaces())),
            {}};
}

GridQuery SectionPresentStock(const QSqlDatabase &db, qint64 section)
{
    // One section's QStockBal rows, valued the same way as the main store.
    return {QStringLiteral("SELECT Code, Name, Cost, UnitDiv, Qty, Units, %1 AS Net FROM QStockBal WHERE SecID = ? ORDER BY Name")
                .arg(Dialect::of(db).roundTo(QStringLiteral("COALESCE(Cost, 0) * (COALESCE(Qty, 0) + COALESCE(Units, 0) / UnitDiv)"), MoneyPlaces())),
            {section}};
}

GridQuery SectionIssued(const QSqlDatabase &db, qint64 section, const QDate &from, const QDate &to)
{
    GridQuery q;
    q.binds << from << to;
    // Rows of one issue keep their order through IID and then SNO.
    q.sql = QStringLiteral("SELECT IDat, SectionName, Code, Name, Cost, Qty, Units, %1 AS Total FROM QSIssueDet "
                           "WHERE IDat >= ? AND IDat <= ?")
                .arg(Dialect::of(db).roundTo(QStringLiteral("COALESCE(Cost, 0) * (COALESCE(Qty, 0) + COALESCE(Units, 0) / UnitDiv)"), MoneyPlaces()))
            + sectionTerm(section, q.binds) + QStringLiteral(" ORDER BY IDat, IID, SNO");
    return q;
}

GridQuery SectionConsumed(const QSqlDatabase &db, qint64 section, int kind, const QDate &from, const QDate &to)
{
    GridQuery q;
    q.binds << from << to;
    q.sql = QStringLiteral("SELECT CSDate, CnsType, SectionName, Code, Name, Qty, Units, %1 AS Total FROM QConsDet "
                           "WHERE CSDate >= ? AND CSDate <= ?")
                .arg(Dialect::of(db).roundTo(QStringLiteral("COALESCE(Cost, 0) * (COALESCE(Qty, 0) + COALESCE(Units, 0) / UnitDiv)"), MoneyPlaces()))
            + sectionTerm(section, q.binds);
    // Only kind 1 or 2 narrows by Typ; 0 or any other value lists both consumed and wasted rows.
    if (kind == 1 || kind == 2) {
        q.sql += QStringLiteral(" AND Typ = ?");
        q.binds << kind;
    }
    q.sql += QStringLiteral(" ORDER BY CSDate, CSNO, SNO");
    return q;
}

GridQuery SectionRecipeUse(const QSqlDatabase &db, qint64 section, const QDate &from, const QDate &to)
{
    GridQuery q;
    q.binds << from << to;
    // TCost comes already totalled from the view and is only rounded here.
    q.sql = QStringLiteral("SELECT Dat, SectionName, Code, Name, UnitDiv AS Pack, QtyUs, UnitUs, %1 AS TCost FROM QIngradUsed "
                           "WHERE Dat >= ? AND Dat <= ?")
                .arg(Dialect::of(db).roundTo(QStringLiteral("TCost"), MoneyPlaces()))
            + sectionTerm(section, q.binds) + QStringLiteral(" ORDER BY Dat, SectionName, Name");
    return q;
}

} // namespace qm::stock
