/*
 * Works out the variance of posted, non-opening stock counts in a date range, for one place or for
 * all, and flattens the result into table rows. StockVariance reads the counted lines and converts
 * each to loose units. Only when lines exist does it attach, per item code and section, the recipe
 * use (sales less refunds) and the consumption and wastage card totals from two more queries. The
 * lines are then sorted by absolute variance value and summed into a money-rounded total.
 * VarianceRows turns the report into field names, headings and rows of signed packs-and-units
 * text, with blanks for figures never filled.
 */
#include "stock/variance.h"
#include "common/columns.h"
#include "common/format.h"
#include "common/money.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "stock/stockcount.h"
#include <QHash>
#include <algorithm>
#include <cmath>

namespace qm::stock {

namespace {

using Key = QPair<QString, qint64>;  // item code, section

// Loose units per pack, as the views count them.
const QString kDiv = PackSizeSql();

// " AND <column> = ?" for one place, nothing for all.
QString placeTerm(const char *column, const VarianceFilter &f, QVariantList &binds)
{
    // With no place there is no term and no bind; otherwise the bind is appended to the caller's
    // list, so terms must be built in the order their ? markers appear in the SQL.
    if (!f.place)
        return {};
    binds << *f.place;
    return QStringLiteral(" AND %1 = ?").arg(QLatin1String(column));
}

// What the sales of each section's menu items used through their recipes in
// the period, less what refunds gave back, in loose units: the figure the
// section's stock is moved by.
QHash<Key, double> recipeUse(const QSqlDatabase &db, const VarianceFilter &f)
{
    // Binds follow SQL order: sales dates, sales place, refund dates, refund place, which gives
    // six binds for one place and four for all.
    QVariantList binds{f.from, f.to};
    const QString sales = placeTerm("MenuItem.SecID", f, binds);
    binds << f.from << f.to;
    const QString refunds = placeTerm("MenuItem.SecID", f, binds);
    Query q(db);
    // Each line adds Qty × PerRec / QtyPU loose units, e.g. 4 × 3 / 2 = 6; a zero QtyPU becomes
    // NULL through NULLIF and then 0, so that line adds nothing. Refunds are negated and the UNION
    // ALL is summed again, so 10 used and 2 refunded gives 8.
    q.exec(QStringLiteral("SELECT u.Code, u.SecID, SUM(u.L) FROM ("
                          "SELECT RecipeQty.Code, MenuItem.SecID, "
                          "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS L "
                          "FROM RecipeQty INNER JOIN InvM ON InvM.InvNo = RecipeQty.InvNo "
                          "INNER JOIN MenuItem ON MenuItem.MCode = RecipeQty.MCode "
                          "WHERE InvM.Dat >= ? AND InvM.Dat <= ?%1 GROUP BY RecipeQty.Code, MenuItem.SecID "
                          "UNION ALL "
                          "SELECT RefundQty.Code, MenuItem.SecID, "
                          "-SUM(COALESCE(RefundQty.Qty * RefundQty.PerRec / NULLIF(RefundQty.QtyPU, 0), 0)) "
                          "FROM RefundQty INNER JOIN RefundM ON RefundM.RfNo = RefundQty.RfNo "
                          "INNER JOIN MenuItem ON MenuItem.MCode = RefundQty.MCode "
                          "WHERE RefundM.Dat >= ? AND RefundM.Dat <= ?%2 GROUP BY RefundQty.Code, MenuItem.SecID"
                          ") u GROUP BY u.Code, u.SecID")
               .arg(sales, refunds),
           binds);
    QHash<Key, double> used;
    while (q.next())
        used.insert({q.value(0).toString(), q.value(1).toLongLong()}, q.value(2).toDouble());
    return used;
}

// Loose-unit totals of one item in one section, split by card type.
struct Recorded {
    double consumed = 0, wasted = 0;
};

// The consumption and wastage cards of each section in the period, loose units.
QHash<Key, Recorded> recorded(const QSqlDatabase &db, const VarianceFilter &f)
{
    QVariantList binds{f.from, f.to};
    const QString place = placeTerm("ConsM.SecID", f, binds);
    Query q(db);
    // Each card line counts packs × pack size plus loose units, with nulls as 0, e.g. 2 packs of
    // 12 plus 3 gives 27; the LEFT JOINs keep lines that have no Stock or Units row.
    q.exec(QStringLiteral("SELECT ConsumeDet.Code, ConsM.SecID, ConsM.Typ, "
                          "SUM(COALESCE(ConsumeDet.Qty, 0) * %1 + COALESCE(ConsumeDet.Units, 0)) "
                          "FROM ConsumeDet INNER JOIN ConsM ON ConsM.CSNO = ConsumeDet.CSNO "
                          "LEFT JOIN Stock ON Stock.Code = ConsumeDet.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
                          "WHERE ConsM.CSDate >= ? AND ConsM.CSDate <= ?%2 "
                          "GROUP BY ConsumeDet.Code, ConsM.SecID, ConsM.Typ")
               .arg(kDiv, place),
           binds);
    QHash<Key, Recorded> out;
    while (q.next()) {
        Recorded &r = out[{q.value(0).toString(), q.value(1).toLongLong()}];
        (q.value(2).toInt() == 2 ? r.wasted : r.consumed) += q.value(3).toDouble();
    }
    return out;
}

double rounded(double v) { return std::round(v * 1e6) / 1e6; }

} // namespace

// PacksUnitsText gets only the absolute value and the sign is added in front; rounding first makes
// a tiny negative such as -1e-9 become zero, which prints with no sign.
QString SignedPacksUnits(double looseUnits, double pack)
{
    const double v = rounded(looseUnits);
    const QString text = PacksUnitsText(std::abs(v), pack);
    return v < 0 ? QLatin1Char('-') + text : text;
}

VarianceReport StockVariance(const QSqlDatabase &db, const VarianceFilter &f)
{
    VarianceReport report;
    // An opening count is the figure a place starts from, not a loss: it is
    // left out. Items left blank on a count were not counted.
    QVariantList binds{f.from, f.to};
    const QString place = placeTerm("StockCount.SecID", f, binds);
    Query q(db);
    // Only lines with a counted pack or unit figure are read; lines left blank were never counted.
    q.exec(QStringLiteral("SELECT d.Code, d.Name, StockCount.SecID, StockCount.CntNo, StockCount.PostDat, d.Pack, d.Cost, "
                          "d.PostQty, d.PostUnits, d.CntQty, d.CntUnits, d.VarQty, d.VarUnits "
                          "FROM StockCountDet d INNER JOIN StockCount ON StockCount.CntNo = d.CntNo "
                          "WHERE StockCount.Posted = 1 AND COALESCE(StockCount.Opening, 0) = 0 "
                          "AND StockCount.PostDat >= ? AND StockCount.PostDat <= ?%1 "
                          "AND (d.CntQty IS NOT NULL OR d.CntUnits IS NOT NULL)")
               .arg(place),
           binds);
    QList<CountLine> counted;
    while (q.next()) {
        VarianceLine v;
        v.code = q.value(0).toString();
        v.name = q.value(1).toString();
        v.place = q.value(2).toLongLong();
        v.count = q.value(3).toLongLong();
        v.posted = q.value(4).toDate();
        CountLine c;
        // A missing or zero pack size becomes 1, so the loose-unit conversion and the packs text
        // still work.
        c.pack = q.value(5).toDouble() > 0 ? q.value(5).toDouble() : 1;
        c.cost = q.value(6).toDouble();
        c.postedPacks = q.value(7).toDouble();
        c.postedUnits = q.value(8).toDouble();
        c.counted = true;
        c.countedPacks = q.value(9).toDouble();
        c.countedUnits = q.value(10).toDouble();
        c.variancePacks = q.value(11).toDouble();
        c.varianceUnits = q.value(12).toDouble();
        v.pack = c.pack;
        // Expected is posted packs times pack size plus posted units, e.g. 3 packs of 12 plus 5
        // gives 41.
        v.expected = rounded(c.postedPacks * c.pack + c.postedUnits);
        v.counted = rounded(c.countedLoose());
        v.variance = rounded(c.varianceLoose());
        v.value = c.varianceValue();
        // Percent is set only for a nonzero expected figure and is kept to one decimal: a variance
        // of -4 on 41 gives round(-97.56) / 10 = -9.8.
        if (v.expected != 0)
            v.percent = std::round(v.variance / v.expected * 1000) / 10;
        report.lines << v;
    }
    // Returning early skips the place-name lookups and both extra queries when nothing was
    // counted.
    if (report.lines.isEmpty())
        return report;

    // Names are cached by place id, so PlaceName runs once for each distinct place.
    QHash<qint64, QString> names;
    const QHash<Key, double> used = recipeUse(db, f);
    const QHash<Key, Recorded> cards = recorded(db, f);
    for (VarianceLine &v : report.lines) {
        if (!names.contains(v.place))
            names.insert(v.place, PlaceName(db, v.place));
        v.placeName = names.value(v.place);
        // A line with place 0 keeps its name but gets no recipe, consumption or wastage figures,
        // so VarianceRows shows those cells blank; other lines without a match in the hashes get
        // 0.
        if (v.place == 0)
            continue;
        const Key key{v.code, v.place};
        v.recipeUse = rounded(used.value(key));
        const Recorded r = cards.value(key);
        v.consumed = rounded(r.consumed);
        v.wasted = rounded(r.wasted);
    }
    // Larger absolute values come first, so gains and losses rank together; ties go by name and
    // then by count number, and the stable sort keeps query order for full ties.
    std::stable_sort(report.lines.begin(), report.lines.end(), [](const VarianceLine &a, const VarianceLine &b) {
        if (std::abs(a.value) != std::abs(b.value))
            return std::abs(a.value) > std::abs(b.value);
        if (a.name != b.name)
            return a.name < b.name;
        return a.count < b.count;
    });
    // The total is a signed sum, so gains offset losses, and it is rounded once at the end.
    for (const VarianceLine &v : std::as_const(report.lines))
        report.totalValue += v.value;
    report.totalValue = RoundMoney(report.totalValue);
    return report;
}

VarianceTable VarianceRows(const VarianceReport &report)
{
    VarianceTable t;
    t.fields = {QStringLiteral("Code"),     QStringLiteral("Name"),     QStringLiteral("Place"),
                QStringLiteral("CntNo"),    QStringLiteral("PostDat"),  QStringLiteral("Expected"),
                QStringLiteral("Counted"),  QStringLiteral("Variance"), QStringLiteral("VarValue"),
                QStringLiteral("VarPct"),   QStringLiteral("RecipeUse"), QStringLiteral("Consumed"),
                QStringLiteral("Wasted")};
    // Headings are looked up in field order, so they line up with both the fields and each row.
    for (const QString &f : std::as_const(t.fields))
        t.headings << ColumnOf(f).heading;
    const QVariant blank = QStringLiteral("");
    auto units = [&blank](const std::optional<double> &v, double pack) {
        return v ? QVariant(SignedPacksUnits(*v, pack)) : blank;
    };
    // Row cells follow the field order; VarValue stays a number and PostDat a date, while unset
    // optional figures become an empty string.
    for (const VarianceLine &v : report.lines)
        t.rows << QVariantList{v.code,
                               v.name,
                               v.placeName,
                               v.count,
                               v.posted,
                               SignedPacksUnits(v.expected, v.pack),
                               SignedPacksUnits(v.counted, v.pack),
                               SignedPacksUnits(v.variance, v.pack),
                               v.value,
                               v.percent ? QVariant(*v.percent) : blank,
                               units(v.recipeUse, v.pack),
                               units(v.consumed, v.pack),
                               units(v.wasted, v.pack)};
    return t;
}

} // namespace qm::stock
