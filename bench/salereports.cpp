/*
 * Times the sale lists and reports against a year of generated invoices and prints each figure
 * beside a hand-written query over the same rows. A café and its sales history are built once and
 * statistics refreshed. Each measurement then runs through median3 and goes to printFigure with a
 * bare comparison and a row count. Month figures are set against one shared bare read of a month's
 * invoice lines, and year figures against the same query over a year. Windows are counted back
 * from the current date, so the data measured depends on the day the benchmark runs.
 */
#include "bench/history.h"
#include "bench/measure.h"
#include "common/report/engine.h"
#include "db/dialect.h"
#include "db/query.h"
#include "reports/layouts.h"
#include "salesreports/cashsale.h"
#include "salesreports/dailycash.h"
#include "salesreports/modsale.h"
#include "salesreports/salereport.h"
#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace qm::bench {

void runSaleReportBenchmark(const QSqlDatabase &db, QTextStream &out, int perDay)
{
    const QDate today = QDate::currentDate();
    const Cafe cafe = buildCafe(db);
    QElapsedTimer built;
    built.start();
    // addSales returns the number of invoices written, which later serves as the row count of the
    // yearly period summary.
    const qint64 invoices = addSales(db, cafe, today, 365, 1, perDay, 2025);
    Dialect::of(db).refreshStatistics(db);
    out << QStringLiteral("history: %1 invoices over a year (%2 a day), %3 lines, built in %4 s")
               .arg(invoices).arg(perDay)
               .arg(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Invoice")).toLongLong())
               .arg(built.elapsed() / 1000.0, 0, 'f', 1)
        << Qt::endl;

    // The month window spans 31 days, since the >= and <= bounds below include both monthStart and
    // today.
    const QDate monthStart = today.addDays(-30), yearStart = today.addDays(-365);
    const salesreports::SaleFilter month{monthStart, today, 0, 0, 0};
    // rows is taken by reference so the body reads it only after every argument has been
    // evaluated, including the median3 that sets it. A by-value parameter could copy rows before
    // the timing lambda ran, because argument order is unspecified.
    auto line = [&](const QString &name, double ours, double bare, const qint64 &rows) { printFigure(out, name, ours, bare, rows); };
    // The same lines read straight from the tables, without the views.
    const GridQuery bareLines{QStringLiteral("SELECT InvM.Dat, InvM.OrdID, InvM.SIT, Invoice.InvNo, Invoice.MCode, Invoice.MName, "
                                             "Invoice.STP, Invoice.Qty, Invoice.Net FROM Invoice INNER JOIN InvM ON "
                                             "InvM.InvNo = Invoice.InvNo WHERE InvM.Dat >= ? AND InvM.Dat <= ?"),
                              {monthStart, today}};
    const double bareMonth = median3([&] { readAll(db, bareLines); });
    qint64 rows = 0;
    line(QStringLiteral("sale_list_month"), median3([&] { rows = readAll(db, salesreports::SaleList(month)); }), bareMonth, rows);
    line(QStringLiteral("cash_sale_list_month"),
         median3([&] { rows = readAll(db, salesreports::CashSaleList(monthStart, today)); }),
         median3([&] {
             readAll(db, {QStringLiteral("SELECT InvNo, Dat, NTotal, Stax, Disc, Rec FROM InvM WHERE Dat >= ? AND Dat <= ?"),
                          {monthStart, today}});
         }),
         rows);
    {
        // Loading and rendering both sit inside the timed lambda, so this figure covers laying out
        // every page, not just reading the rows.
        const GridQuery q = salesreports::SaleGroupedReport(month);
        report::Layout layout = report::makeLayout(QStringLiteral("rptSaleRep"));
        int pages = 0;
        line(QStringLiteral("grouped_report_month_all_pages"), median3([&] {
                 const report::Data data = report::load(db, q.sql, q.binds);
                 rows = data.rows.size();
                 pages = int(report::render(layout, data).pages.size());
             }),
             bareMonth, rows);
        out << QStringLiteral("  pages: %1").arg(pages) << Qt::endl;
    }
    line(QStringLiteral("summary_by_category_month"), median3([&] { rows = readAll(db, salesreports::SaleSummaryByCategory(month)); }),
         bareMonth, rows);
    line(QStringLiteral("summary_by_item_month"), median3([&] { rows = readAll(db, salesreports::SaleSummaryByItem(month)); }),
         bareMonth, rows);
    // Same SQL as bareLines, with only the window widened to 365 days back.
    const GridQuery bareYear{bareLines.sql, {yearStart, today}};
    const double bareYearMs = median3([&] { readAll(db, bareYear); });
    line(QStringLiteral("period_summary_year"), median3([&] { salesreports::SummaryFigures(db, yearStart, today); }), bareYearMs,
         invoices);
    // The month summary's result is not counted, so 0 goes in as its row count.
    line(QStringLiteral("period_summary_month"), median3([&] { salesreports::SummaryFigures(db, monthStart, today); }), bareMonth, 0);
    line(QStringLiteral("single_item_year"),
         median3([&] { rows = readAll(db, salesreports::SingleItemSales(cafe.menu.first(), yearStart, today)); }), bareYearMs, rows);
    line(QStringLiteral("mode_of_sale_year"), median3([&] {
             rows = salesreports::ModSaleItems(db, 1, QString::number(today.year()), {}).size();
         }),
         bareYearMs, rows);
    // Refreshes yesterday's daily cash at 23:00. Its bare counterpart only totals yesterday's
    // invoice heads, and the row count is fixed at 1.
    line(QStringLiteral("daily_cash_refresh"), median3([&] { RefreshDailyCash(db, today.addDays(-1), QTime(23, 0), 1); }),
         median3([&] {
             readAll(db, {QStringLiteral("SELECT COUNT(*), SUM(NTotal), SUM(Rec) FROM InvM WHERE Dat = ?"), {today.addDays(-1)}});
         }),
         1);
}

} // namespace qm::bench
