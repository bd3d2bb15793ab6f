// Benchmarks of the data layer on a synthetic busy year. Not a test: it
// prints named timings. Usage:
//   quillmark-bench [--data-source SRC] [--items N] [--lines N] [--grid-rows N]
//                   [--invoices N] [--menu-items N]
//   quillmark-bench --history [--data-source SRC] [--per-day N] [--runs N]
//   quillmark-bench --sale-reports [--data-source SRC] [--report-per-day N]
//   quillmark-bench --stock-reports [--data-source SRC] [--lines N]
//   quillmark-bench --low-stock [--data-source SRC] [--cards-per-day N] [--plan]
//   quillmark-bench --table-map [--data-source SRC] [--per-day N]
//   quillmark-bench --copy [--data-source SRC] [--to DST] [--days N] [--per-day N]
//   quillmark-bench --round-trips --data-source postgresql://... [--delay-ms N] [--runs N] [--per-day N]
// --history measures save + receive on one and three years of a café's
// sales history against bare SQL (see bench/history.h); --sale-reports the
// sale reports over a busy year, 300,000 invoices by default; --stock-reports
// the stock flow, trace, value and section reports over 5,000 items and a
// year of 1,000,000 stock lines by default; --round-trips the round trips
// and time of each cashier action on the invoice screen through a relay that
// adds --delay-ms per round trip (2 by default), beside a bare SELECT 1;
// --low-stock the low-stock list and the dashboard's count on one and three
// years of purchase cards, 40 cards of 20 lines a day by default; --table-map
// the table map's read and refresh poll on one and three years of sales.
// SRC defaults to a new SQLite file in a temporary folder; a postgresql://
// URI names a database that must not exist yet.
#include "common/ui/grid.h"
#include "common/helpers.h"
#include "db/dialect.h"
#include "sales/invoice.h"
#include "common/report/engine.h"
#include "common/report/painter.h"
#include "reports/layouts.h"
#include "db/connection.h"
#include "db/datasource.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include "db/bulkinsert.h"
#include "bench/history.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

using namespace qm;
using qm::BulkInsert;

namespace {

// Shared output stream for every timing line and count that the benchmark prints.
QTextStream out(stdout);

// Runs the work once and prints its name left-aligned in 34 columns, followed by the milliseconds
// with one decimal. Example: 1234567 ns prints as 1.2 ms. The value returned lets the caller
// compare two timings.
double timed(const char *name, const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    const double ms = t.nsecsElapsed() / 1e6;
    out << QStringLiteral("%1: %2 ms").arg(QLatin1String(name), -34).arg(ms, 0, 'f', 1) << Qt::endl;
    return ms;
}

void buildYear(const QSqlDatabase &db, int items, int lines)
{
    // A fixed seed makes every run build the same data, so timings from different runs can be
    // compared.
    QRandomGenerator rng(20240305);
    Transaction tx(db);
    // The fixed units, sections and shifts are inserted by column position. Units 1 to 4 and
    // sections 2 and 3 are the numbers that the rows below refer to.
    execute(db, QStringLiteral("INSERT INTO Units VALUES (1, 'Kg', 1000), (2, 'Dozen', 12), (3, 'Piece', 1), (4, 'Box', 24)"));
    execute(db, QStringLiteral("INSERT INTO Sections VALUES (1, 'General'), (2, 'Kitchen'), (3, 'Bar')"));
    execute(db, QStringLiteral("INSERT INTO Shifts VALUES (1, 'Morning', '08:00', '16:00'), (2, 'Evening', '16:00', '23:59')"));
    {
        // The last argument is the number of values in each row, so every add() below must supply
        // exactly 7 values here and 5 for StockBal.
        BulkInsert stock(db, QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits)"), 7);
        BulkInsert bal(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits)"), 5);
        for (int i = 1; i <= items; ++i) {
            // Codes are zero-padded to five digits, so item 42 becomes S00042, the code timed at
            // the end of main.
            const QString code = QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'));
            stock.add({i, code, QStringLiteral("Stock item %1").arg(i), 1.0 + i % 50, 1 + i % 4, 10 + i % 7, i % 5});
            // Each item gets one balance row for section 2 and one for section 3, so StockBal
            // holds twice as many rows as Stock.
            bal.add({i, code, 2, 1, 0});
            bal.add({i, code, 3, 0, 0});
        }
        // finish() is called before the transaction commits; the block scope ends both BulkInserts
        // after that.
        stock.finish();
        bal.finish();
    }
    const int perCard = 20;
    const int purchaseLines = lines / 2;
    // Lines are split in half between purchases and issues; with an odd count, issues take the
    // extra line.
    const int issueLines = lines - purchaseLines;
    const QDate first(2024, 1, 1);
    {
        BulkInsert head(db, QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID, RefNo, UID, Terms, SIT)"), 7);
        BulkInsert line(db, QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net)"), 9);
        // The number of cards is rounded up. Example: 1,000,000 lines give 500,000 purchase lines
        // and 25,000 cards of 20 lines; 45 lines would give 3 cards, the last holding 5.
        const int cards = (purchaseLines + perCard - 1) / perCard;
        for (int c = 1; c <= cards; ++c) {
            // Cards are spread evenly over the year: card c is dated c*366/cards days after 1
            // January 2024, so the last card falls on 1 January 2025.
            head.add({c, first.addDays(c * 366 / cards), 1, c, 1, 2, 1 + c % 2});
            // The second condition stops the last card once the purchase line total is reached.
            for (int l = 1; l <= perCard && (c - 1) * perCard + l <= purchaseLines; ++l) {
                // Item numbers are random in 1..items, so every line names an item that exists.
                const int item = 1 + int(rng.bounded(items));
                line.add({c, l, QStringLiteral("S%1").arg(item, 5, 10, QLatin1Char('0')), QStringLiteral("Stock item"),
                          2.5, int(rng.bounded(5)), int(rng.bounded(10)), 12, 10.0});
            }
        }
        head.finish();
        line.finish();
    }
    {
        BulkInsert head(db, QStringLiteral("INSERT INTO IssueM (IID, IDat, IBy, SIT, SecID)"), 5);
        BulkInsert line(db, QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, Cost, Pack, Qty, Units, Net)"), 9);
        const int cards = (issueLines + perCard - 1) / perCard;
        for (int c = 1; c <= cards; ++c) {
            // Issue cards alternate between sections 2 and 3, the sections that have balance rows.
            head.add({c, first.addDays(c * 366 / cards), 1, 1 + c % 2, 2 + c % 2});
            for (int l = 1; l <= perCard && (c - 1) * perCard + l <= issueLines; ++l) {
                const int item = 1 + int(rng.bounded(items));
                line.add({c, l, QStringLiteral("S%1").arg(item, 5, 10, QLatin1Char('0')), QStringLiteral("Stock item"),
                          2.5, 12, int(rng.bounded(3)), int(rng.bounded(10)), 5.0});
            }
        }
        head.finish();
        line.finish();
    }
    tx.commit();
    // ANALYZE runs after the commit, so the planner's statistics describe the full data before
    // anything is timed.
    execute(db, QStringLiteral("ANALYZE"));
}

// A synthetic year of sales: menu items with recipes and `invoices` invoices
// of three lines each.
void buildSales(const QSqlDatabase &db, int menuItems, int invoices, int stockItems)
{
    // A different fixed seed from buildYear, so the sales data is repeatable on its own terms.
    QRandomGenerator rng(424242);
    Transaction tx(db);
    execute(db, QStringLiteral("INSERT INTO MCategory (\"CTID\", CategName) VALUES (1, 'Food')"));
    // The order types, pay methods, table 0 and waiter 1 are the values that the invoices below
    // and the invoice save in main refer to.
    execute(db, QStringLiteral("INSERT INTO Orders (OrdID, OrderType, STS, STSValue, Disc) VALUES (1, 'Dine In', 1, 16, 0), (2, 'Take Away', 0, 0, 0)"));
    execute(db, QStringLiteral("INSERT INTO PayMethod (PMID, MethodName, InDrawer) VALUES (1, 'Cash', 1), (2, 'Card', 0)"));
    execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (0, 'Take Away', 'Out'), (1, 'Table 1', 'Hall')"));
    execute(db, QStringLiteral("INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (1, 'Ann', '1')"));
    {
        BulkInsert menu(db, QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID)"), 7);
        BulkInsert recipe(db, QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost)"), 7);
        for (int i = 1; i <= menuItems; ++i) {
            const QString code = QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'));
            // Names read "Dish", then a letter cycling A to Z, then the number, so that the name
            // prefixes typed in the item search in main match many rows.
            menu.add({i, code, QStringLiteral("Dish %1 %2").arg(QChar(QLatin1Char(char('A' + i % 26)))).arg(i), 2.0, 6.5, 1, 2});
            // Three recipe lines per menu item, each with a random stock code in 1..stockItems, so
            // the codes match items built by buildYear when the same count is passed.
            for (int r = 1; r <= 3; ++r)
                recipe.add({r, code, QStringLiteral("S%1").arg(1 + int(rng.bounded(stockItems)), 5, 10, QLatin1Char('0')), 1, 50, 1000, 0.1});
        }
        menu.finish();
        recipe.finish();
    }
    {
        BulkInsert head(db, QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Rec, UID, Locked, Cancelled)"), 14);
        BulkInsert lines(db, QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal)"), 9);
        const QDate first(2024, 1, 1);
        for (int n = 1; n <= invoices; ++n) {
            // Invoice dates are spread over 2024 as in buildYear. Each has three identical-priced
            // lines and fixed order, waiter, shift and user.
            head.add({n, first.addDays(n * 366 / invoices), QTime(12, 0), 0, 2, 1, 1, 1, QString(), 19.5, 19.5, 1, 0, 0});
            for (int l = 1; l <= 3; ++l)
                lines.add({n, l, QStringLiteral("M%1").arg(1 + int(rng.bounded(menuItems)), 5, 10, QLatin1Char('0')), QStringLiteral("Dish"), 2.0, 6.5, 1, 6.5, 1});
        }
        head.finish();
        lines.finish();
    }
    tx.commit();
    // Invoice numbers were inserted explicitly, so InvM's InvNo identity is reseeded before
    // SaveInvoice in main adds invoices of its own.
    Dialect::of(db).reseedIdentity(db, QStringLiteral("InvM"), QStringLiteral("InvNo"));
    execute(db, QStringLiteral("ANALYZE"));
}

// Takes its own copy to sort. For an even count it takes the upper middle: 30 runs give index 15,
// the 16th smallest. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is built, so offscreen is set first unless the
    // caller already named a platform. This lets the grid and PDF timings run without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QString sourceText;
    int items = 5000, lines = 1000000, gridRows = 100000, invoices = 300000, menuItems = 5000;
    QStringList args = app.arguments();
    // Flags without a value are removed from the argument list first, so that the pair loop below
    // sees only name-value pairs.
    const bool history = args.removeAll(QStringLiteral("--history")) > 0;
    const bool saleReports = args.removeAll(QStringLiteral("--sale-reports")) > 0;
    const bool stockReports = args.removeAll(QStringLiteral("--stock-reports")) > 0;
    const bool copy = args.removeAll(QStringLiteral("--copy")) > 0;
    const bool roundTrips = args.removeAll(QStringLiteral("--round-trips")) > 0;
    const bool stockCount = args.removeAll(QStringLiteral("--stock-count")) > 0;
    const bool lowStock = args.removeAll(QStringLiteral("--low-stock")) > 0;
    const bool tableMap = args.removeAll(QStringLiteral("--table-map")) > 0;
    const bool showPlan = args.removeAll(QStringLiteral("--plan")) > 0;
    int cardsPerDay = 40;
    bench::RoundTripOptions tripOptions;
    QString copyTarget;
    int copyDays = 730;
    // 822 invoices a day over 365 days gives about 300,000 invoices.
    int reportPerDay = 822;  // 300,000 invoices in a year
    bench::HistoryOptions historyOptions;
    // Arguments are read two at a time from index 1. An unknown name is skipped along with the
    // word after it, and a name at the very end with no value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--data-source")) sourceText = args[i + 1];
        else if (args[i] == QLatin1String("--items")) items = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--lines")) lines = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--grid-rows")) gridRows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--invoices")) invoices = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--menu-items")) menuItems = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--per-day")) historyOptions.perDay = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs")) historyOptions.runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--report-per-day")) reportPerDay = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--to")) copyTarget = args[i + 1];
        else if (args[i] == QLatin1String("--days")) copyDays = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--delay-ms")) tripOptions.delayMs = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--cards-per-day")) cardsPerDay = args[i + 1].toInt();
    }
    // The temporary folder holds the default SQLite file and the default copy target, and it is
    // removed when main returns.
    QTemporaryDir dir;
    if (sourceText.isEmpty())
        sourceText = dir.filePath(QStringLiteral("bench.sqlite"));
    try {
        const DataSource src = DataSource::parse(sourceText, QString(), dir.path());
        // Opened with the connection name "bench", the same name that closeDatabase releases at
        // the end.
        const QSqlDatabase db = openDatabase(src, LoginMode::Server, {}, QStringLiteral("bench"), OpenFor::Create);
        // An existing schema stops the run, so a benchmark never writes into a database that
        // already holds data.
        if (schema::exists(db))
            throw SqlError(QStringLiteral("%1 is not empty; the benchmark needs a new database.").arg(src.describe()));
        out << "database: " << src.describe() << Qt::endl;
        schema::create(db);
        // Only one mode runs, tested in this order. If several flags are given, the earlier one in
        // this chain wins.
        if (roundTrips) {
            tripOptions.perDay = historyOptions.perDay;
            // --runs replaces the round-trip default only when it was given; --per-day is always
            // copied over.
            if (args.contains(QStringLiteral("--runs")))
                tripOptions.runs = historyOptions.runs;
            bench::runRoundTripBenchmark(db, out, src, tripOptions);
        } else if (history) {
            bench::runHistoryBenchmark(db, out, historyOptions);
        } else if (saleReports) {
            bench::runSaleReportBenchmark(db, out, reportPerDay);
        } else if (stockCount) {
            // The stock count uses 100,000 lines unless --lines was given explicitly, rather than
            // the 1,000,000 default.
            bench::runStockCountBenchmark(db, out, args.contains(QStringLiteral("--lines")) ? lines : 100000, historyOptions.perDay);
        } else if (tableMap) {
            bench::runTableMapBenchmark(db, out, historyOptions.perDay);
        } else if (lowStock) {
            bench::runLowStockBenchmark(db, out, cardsPerDay, showPlan);
        } else if (stockReports) {
            bench::runStockReportBenchmark(db, out, lines);
        } else if (copy) {
            // Without --to, the copy goes to a new SQLite file in the same temporary folder.
            if (copyTarget.isEmpty())
                copyTarget = dir.filePath(QStringLiteral("copy.sqlite"));
            bench::runCopyBenchmark(db, out, src, DataSource::parse(copyTarget, QString(), dir.path()), copyDays,
                                    historyOptions.perDay);
        } else {
            out << QStringLiteral("size: %1 stock items, %2 purchase and issue lines").arg(items).arg(lines) << Qt::endl;
            timed("build_synthetic_year", [&] { buildYear(db, items, lines); });

            DataGrid grid;
            grid.resize(1200, 700);
            // Measures reading up to gridRows purchase lines into the grid, separately from
            // showing them.
            timed("fill_grid_rows", [&] {
                FillGrid(db, QStringLiteral("SELECT Crd, SNO, Code, Name, Qty, Units, Net FROM Purchase ORDER BY Crd, SNO LIMIT ?"),
                         {gridRows}, &grid);
            });
            out << "  rows in grid: " << grid.rows() << Qt::endl;
            // Showing the grid and scrolling to the end, each followed by processing events, times
            // the painting of the filled grid.
            timed("fill_grid_show", [&] {
                grid.show();
                QApplication::processEvents();
                grid.scrollToBottom();
                QApplication::processEvents();
            });

            // Both recounts run on the same data, so their ratio compares one set-based pass with
            // one call per stock code and per balance row.
            const double setBased = timed("recount_all_stock_set_based", [&] { RecountAllStock(db); });
            const double perItem = timed("recount_one_call_per_item", [&] {
                Transaction tx(db);
                QStringList codes;
                Query q(db);
                // All codes are read into a list first; the recount calls then run one by one
                // inside a single transaction.
                q.exec(QStringLiteral("SELECT Code FROM Stock"));
                while (q.next())
                    codes << q.value(0).toString();
                for (const QString &code : codes)
                    MainStockQty(db, code);
                Query rows(db);
                // Issued quantities are recounted once for each code and section pair that
                // StockBal holds, so twice per item here.
                rows.exec(QStringLiteral("SELECT Code, SecID FROM StockBal"));
                QList<QPair<QString, qint64>> pairs;
                while (rows.next())
                    pairs.append({rows.value(0).toString(), rows.value(1).toLongLong()});
                for (const auto &[code, sec] : pairs)
                    IssuedStockQty(db, code, sec);
                tx.commit();
            });
            out << QStringLiteral("recount ratio (one call per item / set-based): %1x").arg(perItem / setBased, 0, 'f', 1)
                << Qt::endl;
            {
                // A long report: 10,000 purchase lines through the layout engine into a PDF.
                QTemporaryDir pdfDir;
                report::Layout layout = report::makeLayout(QStringLiteral("rptpurchRep"));
                // The model is declared outside the timed lambda, so the PDF step below is timed
                // on its own, without the rendering.
                report::PageModel model;
                timed("report_10000_rows_render", [&] {
                    model = report::render(layout, report::load(db, QStringLiteral(
                        "SELECT PurchM.Dat, Purchase.Code, Purchase.Name, Purchase.Cost, Purchase.Qty, Purchase.Units, "
                        "Purchase.Net, PurchM.SupInvNo FROM Purchase INNER JOIN PurchM ON Purchase.Crd = PurchM.Crd "
                        "ORDER BY PurchM.Crd, Purchase.SNO LIMIT 10000")));
                });
                // The PDF is written into its own temporary folder, which is removed at the end of
                // this block.
                timed("report_10000_rows_pdf", [&] { report::writePdf(model, pdfDir.filePath(QStringLiteral("r.pdf"))); });
                out << QStringLiteral("  pages: %1").arg(model.pages.size()) << Qt::endl;
            }
            // items is passed as the stock count so that the recipe codes name stock built by
            // buildYear.
            timed("build_sales_year", [&] { buildSales(db, menuItems, invoices, items); });
            out << QStringLiteral("  %1 invoices, %2 menu items").arg(invoices).arg(menuItems) << Qt::endl;
            {
                // Save and receive a 10-line invoice, as the cashier does.
                QList<double> runs;
                for (int run = 0; run < 30; ++run) {
                    sales::Header h;
                    // Line l of run r uses menu code l*37+r. Example: run 0 gives M00037 to
                    // M00370, and run 29 reaches M00399, all inside the default 5,000 menu items.
                    for (int l = 1; l <= 10; ++l)
                        h.lines << sales::Line{l, QStringLiteral("M%1").arg(l * 37 + run, 5, 10, QLatin1Char('0')),
                                               QStringLiteral("Dish"), 2, 6.5, 1, 6.5};
                    // Dated 1 January 2025, after the synthetic year. Each run gets its own number
                    // B0 to B29 in qtNumbers.
                    h.date = h.today = QDate(2025, 1, 1);
                    h.time = QTime(12, 0);
                    h.orderType = 2;
                    h.table = 0;
                    h.waiter = 1;
                    h.qtNumbers = {QStringLiteral("B%1").arg(run)};
                    h.shift = 1;
                    h.user = 1;
                    QElapsedTimer t;
                    // The timer covers only the save and the receive, not building the header.
                    t.start();
                    const sales::SaveResult r = sales::SaveInvoice(db, h);
                    sales::ReceiveInvoice(db, r.invNo);
                    runs << t.nsecsElapsed() / 1e6;
                }
                out << QStringLiteral("%1: %2 ms").arg(QStringLiteral("invoice_save_and_receive_median"), -34).arg(median(runs), 0, 'f', 2) << Qt::endl;
            }
            {
                // The item search of the invoice screen, once per typed key.
                QList<double> runs;
                DataGrid search;
                // Ten successive texts, as if typed key by key: six prefixes of a dish name, then
                // four that look like codes.
                for (const QString &typed : {QStringLiteral("d"), QStringLiteral("di"), QStringLiteral("dis"), QStringLiteral("dish"),
                                             QStringLiteral("dish "), QStringLiteral("dish k"), QStringLiteral("M0"), QStringLiteral("M01"),
                                             QStringLiteral("M012"), QStringLiteral("M0123")}) {
                    QElapsedTimer t;
                    t.start();
                    // Each key does what the screen does: a count of the matches, then a fill of
                    // at most 200 rows. The name is matched case-insensitively as a prefix.
                    CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ? OR LOWER(MName) LIKE LOWER(?)"), {typed, typed + QLatin1Char('%')});
                    FillGrid(db, QStringLiteral("SELECT MenuItem.SNO, MenuItem.MCode AS \"Code\", MenuItem.MName AS \"Item Name\", "
                                                "MenuItem.SPrice AS \"Rate\", MenuItem.Cost, MCategory.CategName AS \"Category\" FROM MenuItem "
                                                "INNER JOIN MCategory ON MenuItem.\"CTID\" = MCategory.\"CTID\" "
                                                "INNER JOIN Sections ON MenuItem.SecID = Sections.SecID "
                                                "WHERE MCode = ? OR LOWER(MName) LIKE LOWER(?) ORDER BY MenuItem.SNO LIMIT 200"),
                             {typed, typed + QLatin1Char('%')}, &search);
                    runs << t.nsecsElapsed() / 1e6;
                }
                out << QStringLiteral("%1: %2 ms").arg(QStringLiteral("item_search_per_key_median"), -34).arg(median(runs), 0, 'f', 2) << Qt::endl;
            }
            // Single-item recounts of S00042, in the main store and in section 2, after both years
            // of data are in place.
            timed("main_stock_qty_one_item", [&] { MainStockQty(db, QStringLiteral("S00042")); });
            timed("issued_stock_qty_one_item", [&] { IssuedStockQty(db, QStringLiteral("S00042"), 2); });
        }
    } catch (const SqlError &e) {
        // Any SqlError ends the run with its details on stderr and exit status 1.
        QTextStream(stderr) << "quillmark-bench: " << e.details() << Qt::endl;
        return 1;
    }
    closeDatabase(QStringLiteral("bench"));
    return 0;
}
