#pragma once
#include "db/datasource.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTextStream>

namespace qm::bench {

struct HistoryOptions {
    int perDay = 250;   // invoices a day
    int runs = 40;      // measured saves
};

// A café's sales history, skewed as real use is (a few staples such as milk
// and sugar in most recipes, a few dishes in most orders), with a recipe row
// for every historical invoice line. Measures save + receive of a 10-line
// order on one year and then on three years of history, beside the same rows
// written by bare SQL statements, and prints the figures and their ratios.
// `db` must hold a new, empty schema. Throws SqlError.
void runHistoryBenchmark(const QSqlDatabase &db, QTextStream &out, const HistoryOptions &options);

struct Ingredient {
    QString code;
    double perRec;
    double qtyPU;
};
struct Cafe {
    QList<QString> menu;                       // menu item codes, most popular first
    QHash<QString, qint64> section;            // menu item -> preparing section
    QHash<QString, QList<Ingredient>> recipe;  // menu item -> its recipe lines
};
// The café: stock with a few staples, menu items with recipes, shifts, order types.
Cafe buildCafe(const QSqlDatabase &db);
// `days` days of sales ending the day before `last`, invoice numbers from
// `firstNo`, with their recipe use. Returns the number of invoices written.
qint64 addSales(const QSqlDatabase &db, const Cafe &cafe, const QDate &last, int days, qint64 firstNo, int perDay,
                quint32 seed);

// The sale reports over a busy year (`perDay` invoices a day): the lists,
// the grouped report, the summaries and the period summary, each beside the
// same rows read by a bare statement on the tables.
void runSaleReportBenchmark(const QSqlDatabase &db, QTextStream &out, int perDay);

// Stock cards on top of the café of buildCafe: items beyond its own up to
// `items`, and `lines` lines of purchases, issues, consumption and wastage
// over `days` days from `first`, a few items moved most.
void addStockCards(const QSqlDatabase &db, const QDate &first, int days, int lines, int items);

// Posting a count of the café's 300 items over three years of stock cards
// and sales, of the main store and of the kitchen, beside the same stock
// figures and variance rows written by bare statements.
void runStockCountBenchmark(const QSqlDatabase &db, QTextStream &out, int linesPerYear, int perDay);

// The stock reports over a busy year: 5,000 items (a few moved most),
// `lines` purchase, issue and consumption lines, a year of sales through
// recipes; the recount, the flow, the trace, the stock value and the section
// reports, each beside the same rows read by a bare statement on the tables.
void runStockReportBenchmark(const QSqlDatabase &db, QTextStream &out, int lines);

// The low-stock list and the dashboard's count on 5,000 items (200 of them
// low) and a year, then three years, of purchase cards (`perDay` cards of 20
// lines a day; the two older years numbered after the newer one), each
// beside a bare statement reading the low items and their highest card;
// with `showPlan`, the list's plan on this database.
void runLowStockBenchmark(const QSqlDatabase &db, QTextStream &out, int perDay, bool showPlan);

// Copying a café of `days` days of sales (`perDay` invoices a day) from `db`
// (at `source`) into the new database `target` and from there into a new
// database of the source's kind, each beside reading every row by a bare
// statement, with the rows a second and the peak memory; where one side is
// a PostgreSQL database, beside pg_dump -Fc and pg_restore of it, with the
// ratio of the copy into PostgreSQL to pg_restore.
void runCopyBenchmark(const QSqlDatabase &db, QTextStream &out, const DataSource &source, const DataSource &target, int days,
                      int perDay);

// The table map's read and its refresh poll on 40 tables with 12 open bills
// over one and three years of dine-in sales (`perDay` a day), beside bare
// statements reading the tables and the open bills.
void runTableMapBenchmark(const QSqlDatabase &db, QTextStream &out, int perDay);

struct RoundTripOptions {
    double delayMs = 2;  // added per round trip, half each way
    int runs = 5;        // measured orders (after one that warms up)
    int perDay = 250;    // invoices a day of the year of history
};
// The cashier's actions on the invoice screen (a line entered, Save, F8 load
// of the open invoice, Rcvd) for 10-line take-away orders, run through a relay
// in front of the PostgreSQL server of `source` that adds a delay and counts
// round trips: each action's round trips and time beside a bare SELECT 1, on
// no history and then on a year of sales. `db` (a direct connection to
// `source`) must hold a new, empty schema. Throws SqlError.
void runRoundTripBenchmark(const QSqlDatabase &db, QTextStream &out, const DataSource &source, const RoundTripOptions &options);

} // namespace qm::bench
