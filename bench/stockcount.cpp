/*
 * Measures posting a stock count through the program against a hand-written posting, for the main
 * store (place 0) and the kitchen (place 2). Three years of stock movements over 300 items, plus
 * sales, are built and all stock recounted before any timing. Each of three runs per place times a
 * start that is discarded at once, a count entered line by line, and that count's posting. A
 * second count is then posted by barePosting and discarded. Medians of the three runs are printed,
 * and a last figure times the full recount once count variances exist.
 */
#include "bench/history.h"
#include "bench/measure.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include "stock/stockcount.h"
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace qm::bench {

namespace {

// Sorts a copy and takes the element at size/2. {5, 1, 3} gives 3, four values give the upper of
// the middle two, and an empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// A count of the place with every item counted near its figure (a few off
// by more, as shelves are).
qint64 countedPlace(const QSqlDatabase &db, qint64 place, QRandomGenerator &rng)
{
    const stock::CountStarted s = stock::StartStockCount(db, place, 1, 1, QStringLiteral("BENCH"));
    if (s.refusal.refused())
        throw SqlError(s.refusal.message);
    const stock::StockCount c = stock::LoadStockCount(db, s.number);
    for (const stock::CountLine &l : c.lines) {
        // About one line in ten is off by bounded(5) - 2, that is -2 to +2 packs with 0 included.
        // The clamp below keeps a count from going negative when fewer than 2 packs are expected.
        // Units are always entered as expected.
        const double off = rng.generateDouble() < 0.1 ? double(rng.bounded(5)) - 2 : 0;
        const double packs = std::max(0.0, l.expectedPacks + off);
        stock::EnterCounted(db, s.number, l.code, packs, l.expectedUnits);
    }
    return s.number;
}

// What a hand-written posting does: each counted item's figure read, the
// stock row set to the count and the variance written, in one unit of work.
void barePosting(const QSqlDatabase &db, qint64 number, qint64 place)
{
    Transaction tx(db);
    Query lines(db), read(db), set(db), variance(db);
    lines.exec(QStringLiteral("SELECT Code, CntQty, CntUnits, Pack FROM StockCountDet WHERE CntNo = ? AND CntQty IS NOT NULL"), {number});
    // Place 0 is held per code in Stock. Any other place is held in StockBal, keyed by code and
    // SecID, so the key list below gains the place.
    const QString table = place == 0 ? QStringLiteral("Stock") : QStringLiteral("StockBal");
    const QString where = place == 0 ? QStringLiteral("Code = ?") : QStringLiteral("Code = ? AND SecID = ?");
    // The held figure is read with the dialect's row-locking suffix, inside the transaction opened
    // above.
    read.prepare(QStringLiteral("SELECT Qty, Units FROM %1 WHERE %2").arg(table, where) + Dialect::of(db).forUpdate());
    set.prepare(QStringLiteral("UPDATE %1 SET Qty = ?, Units = ? WHERE %2").arg(table, where));
    variance.prepare(QStringLiteral("UPDATE StockCountDet SET PostQty = ?, PostUnits = ?, VarQty = ?, VarUnits = ? WHERE CntNo = ? AND Code = ?"));
    while (lines.next()) {
        const QString code = lines.value(0).toString();
        const double packs = lines.value(1).toDouble(), units = lines.value(2).toDouble();
        QVariantList key{code};
        if (place != 0)
            key << place;
        read.run(key);
        const double heldPacks = read.next() ? read.value(0).toDouble() : 0, heldUnits = read.value(1).toDouble();
        set.run(QVariantList{packs, units} + key);
        // Variance is counted minus held. With 10 packs held and 8 counted, PostQty is 10 and
        // VarQty is -2.
        variance.run({heldPacks, heldUnits, packs - heldPacks, units - heldUnits, number, code});
    }
    tx.commit();
}

} // namespace

void runStockCountBenchmark(const QSqlDatabase &db, QTextStream &out, int linesPerYear, int perDay)
{
    // Fixed dates, not today's, so the three-year history covers the same days on every run.
    const QDate last(2026, 1, 1), first = last.addDays(-3 * 365);
    QElapsedTimer built;
    built.start();
    const Cafe cafe = buildCafe(db);
    execute(db, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) VALUES (1, 10, 1, 1, 1, 1, 0, 0)"));
    // With 300 items, equal to kCafeItems, addStockCards writes no new stock cards, and its
    // movements use only the codes S001 to S300.
    addStockCards(db, first, 3 * 365, 3 * linesPerYear, 300);
    const qint64 invoices = addSales(db, cafe, last, 3 * 365, 1, perDay, 2027);
    RecountAllStock(db);
    Dialect::of(db).refreshStatistics(db);
    out << QStringLiteral("history: 3 years, 300 stock items, %1 purchase, issue and consumption lines, %2 invoices with %3 recipe rows, "
                          "built in %4 s")
               .arg(3 * linesPerYear).arg(invoices)
               .arg(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RecipeQty")).toLongLong())
               .arg(built.elapsed() / 1000.0, 0, 'f', 1)
        << Qt::endl;

    // Fixed seed, so the counted figures and the off lines repeat from run to run.
    QRandomGenerator rng(3003);
    for (const auto &[name, place] : {std::pair{"main_store", qint64(0)}, std::pair{"kitchen", qint64(2)}}) {
        QList<double> start, enter, post, bare;
        qint64 items = 0;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            const stock::CountStarted s = stock::StartStockCount(db, place, 1, 1, QStringLiteral("BENCH"));
            // Only the start's snapshot is timed here. That count is discarded at once and never
            // entered.
            start << t.nsecsElapsed() / 1e6;
            stock::DiscardStockCount(db, s.number, 1);
            t.restart();
            const qint64 n = countedPlace(db, place, rng);
            enter << t.nsecsElapsed() / 1e6;
            t.restart();
            const stock::CountPosted p = stock::PostStockCount(db, n, 1);
            post << t.nsecsElapsed() / 1e6;
            if (p.refusal.refused())
                throw SqlError(p.refusal.message);
            // items keeps the last run's itemsCounted, which is printed as the figure's row count.
            items = p.itemsCounted;
            // A separately entered second count gives barePosting its own lines. It is discarded
            // after the bare posting.
            const qint64 other = countedPlace(db, place, rng);
            t.restart();
            barePosting(db, other, place);
            bare << t.nsecsElapsed() / 1e6;
            stock::DiscardStockCount(db, other, 1);
        }
        const double bareMs = median(bare);
        printFigure(out, QStringLiteral("count_%1_post").arg(QLatin1String(name)), median(post), bareMs, items);
        out << QStringLiteral("  ratio to bare SQL: %1x; start (snapshot) %2 ms; entering every item one by one %3 ms")
                   .arg(median(post) / bareMs, 0, 'f', 1)
                   .arg(median(start), 0, 'f', 1)
                   .arg(median(enter), 0, 'f', 1)
            << Qt::endl;
    }
    // The start-of-day recount with the counts' variances in it.
    printFigure(out, QStringLiteral("recount_all_stock_with_counts"), median3([&] { RecountAllStock(db); }),
                median3([&] {
                    readAll(db, {QStringLiteral("SELECT Code, SUM(Qty), SUM(Units) FROM Purchase GROUP BY Code"), {}});
                    readAll(db, {QStringLiteral("SELECT Code, SUM(Qty), SUM(Units) FROM Issued GROUP BY Code"), {}});
                    readAll(db, {QStringLiteral("SELECT Code, SUM(Qty), SUM(Units) FROM ConsumeDet GROUP BY Code"), {}});
                    readAll(db, {QStringLiteral("SELECT Code, MCode, SUM(Qty) FROM RecipeQty GROUP BY Code, MCode"), {}});
                    // Unlike the recount figure of the stock report benchmark, the bare side here
                    // also sums StockCountDet variances per code.
                    readAll(db, {QStringLiteral("SELECT Code, SUM(VarQty), SUM(VarUnits) FROM StockCountDet GROUP BY Code"), {}});
                }),
                300);
}

} // namespace qm::bench
