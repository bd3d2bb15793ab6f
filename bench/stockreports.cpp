/*
 * Builds a year of purchases, issues and consumption over 5000 stock items and times the stock
 * lists and reports against plain SQL over the same tables. addStockCards is also called by the
 * stock count benchmark. It writes stock cards, section balances and the three kinds of movement
 * inside one transaction, with item choice skewed toward low item numbers. runStockReportBenchmark
 * builds the café, the cards and a year of sales, then prints each figure through printFigure with
 * median3 timings. The shown lambda shares rows and a pages counter with the printing that
 * follows, so each pages line reports the report timed just before it.
 */
#include "db/bulkinsert.h"
#include "bench/history.h"
#include "bench/measure.h"
#include "common/report/engine.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include "reports/layouts.h"
#include "stock/stockreports.h"
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace qm::bench {

namespace {

// Total stock items in the report benchmark; the first kCafeItems of them are the café's.
constexpr int kItems = 5000;
constexpr int kCafeItems = 300;  // the café's own, the first of them its staples

// Café items get an S and three digits, the rest an X and five: 7 gives S007 and 301 gives X00301.
// S001 is the staple queried by code below.
QString itemCode(int i) { return i <= kCafeItems ? QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')) : QStringLiteral("X%1").arg(i, 5, 10, QLatin1Char('0')); }

// Most movements are of a few items: the staples, then the café's regulars,
// with a long tail of items bought a few times a year.
int skewedItem(QRandomGenerator &rng, int items)
{
    const double u = rng.generateDouble();
    // Cubing a uniform draw piles the picks at the low end. With 5000 items, u = 0.5 gives 1 +
    // int(5000 × 0.125) = 626. Only u below about 0.0585 gives item 1, so S001 takes close to 6%
    // of lines. The min keeps u near 1 at items, so the result always lies in 1 to items.
    return 1 + std::min(items - 1, int(items * u * u * u));
}

} // namespace

void addStockCards(const QSqlDatabase &db, const QDate &first, int days, int lines, int items)
{
    QRandomGenerator rng(707);
    Transaction tx(db);
    {
        // Only codes above kCafeItems get Stock and StockBal rows here, so a call with items at or
        // below kCafeItems writes none.
        BulkInsert stock(db, QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits)"), 7);
        BulkInsert bal(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits)"), 5);
        for (int i = kCafeItems + 1; i <= items; ++i) {
            stock.add({i, itemCode(i), QStringLiteral("Stock item %1").arg(i), 1.0 + i % 50, 1 + i % 5, 10 + i % 7, 0});
            // Each card gets one balance row, in section 2 or 3 by the parity of i.
            bal.add({i, itemCode(i), 2 + i % 2, 1, 0});
        }
        stock.finish();
        bal.finish();
    }
    // Lines split into half purchases, two fifths issues and the rest consumption. For example,
    // 1000 lines give 500, 400 and 100; integer division sends rounding leftovers to consumption.
    const int purchases = lines / 2, issues = lines * 2 / 5, consumed = lines - purchases - issues;
    const int perCard = 20;
    BulkInsert pHead(db, QStringLiteral("INSERT INTO PurchM (Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT)"), 8);
    BulkInsert pLine(db, QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net)"), 9);
    for (int c = 1, n = 0; n < purchases; ++c) {
        // Card dates are spread over the period. 500 purchase lines make 25 cards of 20, and card
        // c falls c × 365 / 26 days after first: card 1 on day 14, card 25 on day 350. The qint64
        // cast keeps the product c × days in 64 bits.
        pHead.add({c, first.addDays(qint64(c) * days / (purchases / perCard + 1)), QTime(10, 0), 1, c, 1, 1 + c % 2, 1 + c % 2});
        // Each card fills to perCard lines unless the purchase total runs out first, so the last
        // card may be short.
        for (int l = 1; l <= perCard && n < purchases; ++l, ++n)
            pLine.add({c, l, itemCode(skewedItem(rng, items)), QStringLiteral("Stock item"), 2.5, int(rng.bounded(5)), int(rng.bounded(10)), 12, 10.0});
    }
    pHead.finish();
    pLine.finish();
    BulkInsert iHead(db, QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID)"), 6);
    BulkInsert iLine(db, QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, Cost, Pack, Qty, Units, Net)"), 9);
    // Issues follow the same pattern. Headers alternate SIT 1 and 2 and sections 2 and 3 by the
    // parity of c.
    for (int c = 1, n = 0; n < issues; ++c) {
        iHead.add({c, first.addDays(qint64(c) * days / (issues / perCard + 1)), QTime(11, 0), 1, 1 + c % 2, 2 + c % 2});
        for (int l = 1; l <= perCard && n < issues; ++l, ++n)
            iLine.add({c, l, itemCode(skewedItem(rng, items)), QStringLiteral("Stock item"), 2.5, 12, int(rng.bounded(3)), int(rng.bounded(10)), 5.0});
    }
    iHead.finish();
    iLine.finish();
    BulkInsert cHead(db, QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, UID, SecID, Typ, CompN)"), 6);
    BulkInsert cLine(db, QStringLiteral("INSERT INTO ConsumeDet (CSNO, SNO, Code, Name, Qty, Units, Cost)"), 7);
    // Consumption sheets carry ten lines each. Every fifth sheet (c % 5 == 0) gets Typ 2, the rest
    // Typ 1.
    for (int c = 1, n = 0; n < consumed; ++c) {
        cHead.add({c, first.addDays(qint64(c) * days / (consumed / 10 + 1)), 1, 2 + c % 2, c % 5 == 0 ? 2 : 1, QStringLiteral("TILL-1")});
        for (int l = 1; l <= 10 && n < consumed; ++l, ++n)
            cLine.add({c, l, itemCode(skewedItem(rng, items)), QStringLiteral("Stock item"), 0, int(1 + rng.bounded(200)), 2.5});
    }
    cHead.finish();
    cLine.finish();
    // Every insert above shares the transaction opened at the top, and all of them are committed
    // together here.
    tx.commit();
}

void runStockReportBenchmark(const QSqlDatabase &db, QTextStream &out, int lines)
{
    // Fixed dates keep the generated year the same on every run.
    const QDate last(2026, 1, 1), first = last.addDays(-365);
    QElapsedTimer built;
    built.start();
    const Cafe cafe = buildCafe(db);
    // kItems is passed as the item count, so 4700 stock cards are written beyond the café's 300.
    addStockCards(db, first, 365, lines, kItems);
    const qint64 invoices = addSales(db, cafe, last, 365, 1, 250, 2026);
    Dialect::of(db).refreshStatistics(db);
    out << QStringLiteral("history: %1 stock items, %2 purchase, issue and consumption lines, %3 invoices with %4 recipe rows, "
                          "built in %5 s")
               .arg(kItems).arg(lines).arg(invoices)
               .arg(scalar(db, QStringLiteral("SELECT COUNT(*) FROM RecipeQty")).toLongLong())
               .arg(built.elapsed() / 1000.0, 0, 'f', 1)
        << Qt::endl;

    // rows is shared by every list figure and by shown, which sets it to the loaded row count.
    qint64 rows = 0;
    // The recount: every item and section row from the whole history, beside the sums alone.
    printFigure(out, QStringLiteral("recount_all_stock"), median3([&] { RecountAllStock(db); }),
                median3([&] {
                    readAll(db, {QStringLiteral("SELECT Code, SUM(Qty), SUM(Units) FROM Purchase GROUP BY Code"), {}});
                    readAll(db, {QStringLiteral("SELECT Code, SUM(Qty), SUM(Units) FROM Issued GROUP BY Code"), {}});
                    readAll(db, {QStringLiteral("SELECT Code, SUM(Qty), SUM(Units) FROM ConsumeDet GROUP BY Code"), {}});
                    readAll(db, {QStringLiteral("SELECT Code, MCode, SUM(Qty) FROM RecipeQty GROUP BY Code, MCode"), {}});
                }),
                kItems);

    // A report shown: its rows read and every page laid out.
    auto shown = [&](const char *layoutName, const GridQuery &q, int &pages) {
        // A fresh layout is built on every call inside the timing, then rows and pages are written
        // through captures for the printing that follows.
        report::Layout layout = report::makeLayout(QString::fromLatin1(layoutName));
        const report::Data data = report::load(db, q.sql, q.binds);
        rows = data.rows.size();
        pages = int(report::render(layout, data).pages.size());
    };
    int pages = 0;
    // The flow windows end ten days before last: a single day, seven days (day - 6 to day) and 31
    // days (day - 30 to day).
    const QDate day = last.addDays(-10), weekStart = day.addDays(-6), monthStart = day.addDays(-30);
    for (const auto &[name, from] : {std::pair{"stock_flow_day", day}, std::pair{"stock_flow_week", weekStart},
                                     std::pair{"stock_flow_month", monthStart}}) {
        stock::FlowFilter f;
        f.from = from;
        f.to = day;
        // The bare read takes the window's purchase and issue lines. Each half of the UNION ALL is
        // bound to its own from and day, which makes four binds.
        const GridQuery bare{QStringLiteral("SELECT Purchase.Code, PurchM.Dat, PurchM.SIT, Purchase.Qty, Purchase.Units FROM Purchase "
                                            "INNER JOIN PurchM ON PurchM.Crd = Purchase.Crd WHERE PurchM.Dat >= ? AND PurchM.Dat <= ? "
                                            "UNION ALL SELECT Issued.Code, IssueM.IDat, IssueM.SIT, Issued.Qty, Issued.Units FROM Issued "
                                            "INNER JOIN IssueM ON IssueM.IID = Issued.IID WHERE IssueM.IDat >= ? AND IssueM.IDat <= ?"),
                             {from, day, from, day}};
        const double bareMs = median3([&] { readAll(db, bare); });
        // The list and the report share one bare timing. After the report runs, rows holds the
        // report's loaded rows, so the pages printed below belong to it.
        printFigure(out, QString::fromLatin1(name) + QStringLiteral("_list"), median3([&] { rows = readAll(db, stock::StockFlowList(db, f)); }),
                    bareMs, rows);
        printFigure(out, QString::fromLatin1(name) + QStringLiteral("_report"),
                    median3([&] { shown("rptStockFlow", stock::StockFlowReport(db, f), pages); }), bareMs, rows);
        out << QStringLiteral("  pages: %1").arg(pages) << Qt::endl;
    }
    {
        stock::FlowFilter f;
        // With byDate off and byItem on, the filter covers S001 over the whole history. The bare
        // read likewise has no date bound.
        f.byDate = false;
        f.byItem = true;
        f.code = QStringLiteral("S001");
        printFigure(out, QStringLiteral("stock_flow_one_staple_year"), median3([&] { rows = readAll(db, stock::StockFlowList(db, f)); }),
                    median3([&] {
                        readAll(db, {QStringLiteral("SELECT Purchase.Code, PurchM.Dat, Purchase.Qty FROM Purchase INNER JOIN PurchM "
                                                    "ON PurchM.Crd = Purchase.Crd WHERE Purchase.Code = 'S001'"), {}});
                    }),
                    rows);
    }
    // Traces S001 from 90 days before day. The bare side only sums its purchases since then, and
    // the row count is fixed at 1.
    printFigure(out, QStringLiteral("trace_staple_90_days"), median3([&] { stock::TraceItem(db, QStringLiteral("S001"), day.addDays(-90)); }),
                median3([&] {
                    readAll(db, {QStringLiteral("SELECT SUM(Purchase.Qty), SUM(Purchase.Units) FROM Purchase INNER JOIN PurchM "
                                                "ON PurchM.Crd = Purchase.Crd WHERE Purchase.Code = 'S001' AND PurchM.Dat >= ?"),
                                 {day.addDays(-90)}});
                }),
                1);
    // One bare read of every stock card serves both stock value figures.
    const double bareStock = median3([&] { readAll(db, {QStringLiteral("SELECT Code, Name, Cost, Qty, Units FROM Stock"), {}}); });
    printFigure(out, QStringLiteral("stock_value_report"), median3([&] { shown("rptStock", stock::StockValueReport(db), pages); }), bareStock,
                rows);
    out << QStringLiteral("  pages: %1").arg(pages) << Qt::endl;
    // The recount and the report are timed together in each run.
    printFigure(out, QStringLiteral("stock_value_with_recount"), median3([&] {
                    RecountAllStock(db);
                    shown("rptStock", stock::StockValueReport(db), pages);
                }),
                bareStock, rows);
    // Section 2 alone, matching the bare read's filter SecID = 2.
    printFigure(out, QStringLiteral("section_present_stock"), median3([&] { shown("rptStockPoint", stock::SectionPresentStock(db, 2), pages); }),
                median3([&] { readAll(db, {QStringLiteral("SELECT Code, Qty, Units FROM StockBal WHERE SecID = 2"), {}}); }), rows);
    out << QStringLiteral("  pages: %1").arg(pages) << Qt::endl;
    // SectionIssued is given 0 as its section, and the bare read has no section filter.
    printFigure(out, QStringLiteral("section_issued_month_all"),
                median3([&] { shown("rptSecIssued", stock::SectionIssued(db, 0, monthStart, day), pages); }),
                median3([&] {
                    readAll(db, {QStringLiteral("SELECT IssueM.IDat, Issued.Code, Issued.Qty, Issued.Units FROM Issued INNER JOIN IssueM "
                                                "ON IssueM.IID = Issued.IID WHERE IssueM.IDat >= ? AND IssueM.IDat <= ?"),
                                 {monthStart, day}});
                }),
                rows);
    out << QStringLiteral("  pages: %1").arg(pages) << Qt::endl;
    // Consumption of section 2 over the month window; the bare read filters ConsM.SecID = 2 to
    // match.
    printFigure(out, QStringLiteral("section_consumed_month_kitchen"),
                median3([&] { shown("rptSecConsumed", stock::SectionConsumed(db, 2, 0, monthStart, day), pages); }),
                median3([&] {
                    readAll(db, {QStringLiteral("SELECT ConsM.CSDate, ConsumeDet.Code, ConsumeDet.Qty, ConsumeDet.Units FROM ConsumeDet "
                                                "INNER JOIN ConsM ON ConsM.CSNO = ConsumeDet.CSNO WHERE ConsM.CSDate >= ? AND "
                                                "ConsM.CSDate <= ? AND ConsM.SecID = 2"),
                                 {monthStart, day}});
                }),
                rows);
    out << QStringLiteral("  pages: %1").arg(pages) << Qt::endl;
    // Recipe use joins RecipeQty to invoices by InvNo, so these rows come from the sales history
    // added by addSales, not from the stock movements.
    printFigure(out, QStringLiteral("section_recipe_use_month_kitchen"),
                median3([&] { shown("rptSecRecCons", stock::SectionRecipeUse(db, 2, monthStart, day), pages); }),
                median3([&] {
                    readAll(db, {QStringLiteral("SELECT InvM.Dat, RecipeQty.Code, RecipeQty.Qty, RecipeQty.PerRec, RecipeQty.QtyPU "
                                                "FROM RecipeQty INNER JOIN InvM ON InvM.InvNo = RecipeQty.InvNo "
                                                "WHERE InvM.Dat >= ? AND InvM.Dat <= ?"),
                                 {monthStart, day}});
                }),
                rows);
    // pages here was left by the last shown call, the section recipe use report.
    out << QStringLiteral("  pages: %1").arg(pages) << Qt::endl;
}

} // namespace qm::bench
