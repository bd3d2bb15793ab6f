/*
 * Measures the low-stock list and the dashboard's low count against bare SQL on a store of 5,000
 * items, first with one year of purchase cards and then with two older years added. addItems
 * writes units, suppliers and stock in one transaction. addPurchases writes card heads with 20
 * lines each in another transaction and returns the next free card number, so the second batch
 * carries on the numbering. Before each round of timing, planner statistics are refreshed.
 * printPlan can show the list's plan at the end.
 */
#include "bench/history.h"
#include "bench/measure.h"
#include "db/bulkinsert.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "stock/reorder.h"
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace qm::bench {

namespace {

constexpr int kItems = 5000;
constexpr int kSuppliers = 20;
constexpr int kPerCard = 20;

// Pads the item number to five digits: 42 gives S00042, the same code the stock rows and purchase
// lines share.
QString itemCode(int i) { return QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')); }

// Most cards hold a few staples; a long tail of items is bought now and then.
int skewedItem(QRandomGenerator &rng)
{
    // Cubing a uniform u skews picks toward low item numbers. u = 0.5 gives 1 + int(5000 * 0.125)
    // = 626, so half of all picks fall on items 1 to 626; the min keeps the result within 1 to
    // kItems.
    const double u = rng.generateDouble();
    return 1 + std::min(kItems - 1, int(kItems * u * u * u));
}

// Every 25th item is low: 200 to order, the staples among them.
void addItems(const QSqlDatabase &db)
{
    Transaction tx(db);
    // Unit ids 1 to 4 match the UNID that each stock row takes as 1 + i % 4.
    execute(db, QStringLiteral("INSERT INTO Units VALUES (1, 'Kg', 1000), (2, 'Dozen', 12), (3, 'Piece', 1), (4, 'Box', 24)"));
    BulkInsert supplier(db, QStringLiteral("INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance)"), 7);
    for (int s = 1; s <= kSuppliers; ++s)
        supplier.add({s, QStringLiteral("Supplier %1").arg(s), QStringLiteral("0300 555 %1").arg(s), QStringLiteral("Street %1").arg(s),
                      QStringLiteral(".."), QStringLiteral(".."), 0});
    supplier.finish();
    BulkInsert stock(db, QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, Qty, Units, MinQty, ReorderQty)"), 9);
    for (int i = 1; i <= kItems; ++i) {
        const bool low = i % 25 == 1;
        // Low items hold Qty 2 against MinQty 5, which meets the bare query's Qty <= MinQty; the
        // others hold 20. MinQty is 5 on every item, so bareCount counts all 5,000.
        stock.add({i, itemCode(i), QStringLiteral("Stock item %1").arg(i), 1.0 + i % 50, 1 + i % 4, low ? 2 : 20, low ? 5 : 0, 5,
                   i % 3 == 0 ? 10 : 0});
    }
    stock.finish();
    tx.commit();
}

// `days` days of purchase cards (`perDay` a day, 20 lines each) ending the
// day before `last`, numbered from `firstCard`.
int addPurchases(const QSqlDatabase &db, const QDate &last, int days, int perDay, int firstCard, quint32 seed)
{
    QRandomGenerator rng(seed);
    Transaction tx(db);
    BulkInsert head(db, QStringLiteral("INSERT INTO PurchM (Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT)"), 8);
    BulkInsert line(db, QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net, UNID)"), 10);
    int card = firstCard;
    // d counts down, so cards are dated oldest first, from last minus days up to the day before
    // last, with consecutive numbers.
    for (int d = days; d >= 1; --d)
        for (int c = 0; c < perDay; ++c, ++card) {
            head.add({card, last.addDays(-d), QTime(9, 0), 1 + int(rng.bounded(kSuppliers)), card, 1, 1 + c % 2, 1});
            for (int l = 1; l <= kPerCard; ++l)
                line.add({card, l, itemCode(skewedItem(rng)), QStringLiteral("Stock item"), 2.5, 1 + int(rng.bounded(4)), 0, 1, 10.0, 1});
        }
    head.finish();
    line.finish();
    tx.commit();
    // The number after the last card written, firstCard + days * perDay. With 250 a day over 365
    // days from 1, that is 91,251, and the older batch starts there.
    return card;
}

// The list's plan. PostgreSQL explains no statement with parameters, so
// there it is explained as a named statement run with the bench's own numbers.
void printPlan(const QSqlDatabase &db, QTextStream &out, const GridQuery &q)
{
    const bool embedded = Dialect::of(db).isEmbedded();
    Query plan(db);
    if (embedded) {
        // The embedded dialect's EXPLAIN QUERY PLAN takes the binds directly and puts each step's
        // text in the fourth column, which is read below.
        plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.binds);
    } else {
        QString sql = q.sql;
        QStringList args;
        for (int i = 0; i < q.binds.size(); ++i) {
            // Each ? becomes $1, $2 and so on in order. Binds are written as whole numbers, so "a
            // = ? AND b = ?" runs as EXECUTE with those numbers.
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("$%1").arg(i + 1));
            args << QString::number(q.binds[i].toLongLong());
        }
        execute(db, QStringLiteral("PREPARE qm_low_stock AS ") + sql);
        // ANALYZE runs the statement for real row counts. TIMING OFF leaves out per-node timing.
        plan.exec(QStringLiteral("EXPLAIN (ANALYZE, TIMING OFF) EXECUTE qm_low_stock(%1)").arg(args.join(QLatin1Char(','))));
    }
    while (plan.next())
        out << QStringLiteral("  plan: ") << plan.value(embedded ? 3 : 0).toString() << Qt::endl;
}

} // namespace

void runLowStockBenchmark(const QSqlDatabase &db, QTextStream &out, int perDay, bool showPlan)
{
    // A fixed date keeps card dates the same from run to run.
    const QDate today(2026, 1, 1);
    addItems(db);
    // The low items and the highest card holding each: what a naive list reads.
    const GridQuery bare{QStringLiteral("SELECT s.Code, s.Name, s.Qty, s.Units, s.MinQty, s.Cost, "
                                        "(SELECT MAX(p.Crd) FROM Purchase p WHERE p.Code = s.Code) FROM Stock s "
                                        "WHERE s.MinQty > 0 AND s.Qty <= s.MinQty"),
                         {}};
    const GridQuery bareCount{QStringLiteral("SELECT COUNT(*) FROM Stock WHERE MinQty > 0"), {}};
    int next = 1;
    // One year of cards, then two older years: numbers above, dates before.
    for (const auto &[years, days, last] : {std::tuple{1, 365, today}, std::tuple{3, 730, today.addDays(-365)}}) {
        QElapsedTimer built;
        built.start();
        // A different seed per batch (2027, then 2029) keeps the two years' item picks from
        // repeating.
        next = addPurchases(db, last, days, perDay, next, 2026 + years);
        // Refreshed after each batch, so both timings are planned on the current row counts.
        Dialect::of(db).refreshStatistics(db);
        out << QStringLiteral("history: %1 year(s), %2 purchase cards, %3 lines, built in %4 s")
                   .arg(years)
                   .arg(scalar(db, QStringLiteral("SELECT COUNT(*) FROM PurchM")).toLongLong())
                   .arg(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Purchase")).toLongLong())
                   .arg(built.elapsed() / 1000.0, 0, 'f', 1)
            << Qt::endl;
        // Captured by reference and set by the list's run; printFigure prints it after both
        // medians. The bare query's row count is not kept.
        qint64 rows = 0;
        printFigure(out, QStringLiteral("low_stock_list_%1y").arg(years),
                    median3([&] { rows = stock::LowStockList(db).size(); }), median3([&] { readAll(db, bare); }), rows);
        printFigure(out, QStringLiteral("low_stock_count_%1y").arg(years), median3([&] { rows = stock::LowStockCount(db); }),
                    median3([&] { readAll(db, bareCount); }), rows);
    }
    if (showPlan)
        printPlan(db, out, stock::LowStockQuery());
}

} // namespace qm::bench
