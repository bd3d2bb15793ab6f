/*
 * Times reading the table map and polling its version against bare reads of the tables and open
 * bills, first over one year of invoices and then over three. Forty tables are created once, half
 * of them placed on the map. After the first year's sales, twelve open bills are added. The second
 * pass then adds two more years before that year, so the same open bills sit over a larger
 * history.
 */
#include "bench/history.h"
#include "bench/measure.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "sales/tablemap.h"
#include <QElapsedTimer>

namespace qm::bench {

namespace {

constexpr int kTables = 40;
constexpr int kOpen = 12;

// Forty tables in two areas, half of them placed.
void addTables(const QSqlDatabase &db)
{
    Transaction tx(db);
    execute(db, QStringLiteral("INSERT INTO TableArea (AreaID, AreaName, SNO) VALUES (1, 'Hall', 1), (2, 'Terrace', 2)"));
    for (int t = 1; t <= kTables; ++t) {
        execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (?, ?, 'Hall')"), {t, QStringLiteral("Table %1").arg(t)});
        // Tables 1 to 20 are placed. Odd t goes to area 2 and even t to area 1, with column and
        // row taken from t by kMapColumns.
        if (t <= kTables / 2)
            execute(db, QStringLiteral("INSERT INTO TablePlace (TNO, AreaID, PosX, PosY, ToClear) VALUES (?, ?, ?, ?, 0)"),
                    {t, 1 + t % 2, t % sales::kMapColumns, t / sales::kMapColumns});
    }
    tx.commit();
}

// Open dine-in bills on the first tables, numbered from `first`.
void addOpenBills(const QSqlDatabase &db, qint64 first, const QDate &today)
{
    Transaction tx(db);
    // Bills get InvNo first + 1 to first + 12 on tables 1 to 12, timed 12:01 to 12:12. All have
    // Locked = 1, which the bare reads treat as open.
    for (int t = 1; t <= kOpen; ++t)
        execute(db, QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Stax, Disc, Rec, "
                                   "Remarks, UID, Locked, Cancelled) VALUES (?, ?, ?, ?, 1, 1, 1, 2, 'Q', 40, 6.4, 0, 0, '..', 1, 1, 0)"),
                {first + t, today, QTime(12, t), t});
    tx.commit();
}

} // namespace

void runTableMapBenchmark(const QSqlDatabase &db, QTextStream &out, int perDay)
{
    const QDate today = QDate::currentDate();
    const Cafe cafe = buildCafe(db);
    addTables(db);
    // What the map needs, read bare: the tables and the open bills.
    const GridQuery bareTables{QStringLiteral("SELECT TNO, TableName FROM Tables"), {}};
    const GridQuery bareOpen{QStringLiteral("SELECT TNO, InvNo, NTotal + Stax - Disc, WID FROM InvM WHERE Locked = 1"), {}};
    const GridQuery bareVersion{QStringLiteral("SELECT COUNT(*), SUM(TNO * InvNo) FROM InvM WHERE Locked = 1"), {}};
    qint64 next = 1;
    // The second pass writes 730 days ending a year before today, which extends the history to
    // three years.
    for (const auto &[years, days, last] : {std::tuple{1, 365, today}, std::tuple{3, 730, today.addDays(-365)}}) {
        QElapsedTimer built;
        built.start();
        // next is passed to addSales and then advanced by the count it returns, so the second
        // batch's numbers follow the first's.
        next += addSales(db, cafe, last, days, next, perDay, 2026 + years);
        // The history was served at the tables.
        execute(db, QStringLiteral("UPDATE InvM SET TNO = 1 + InvNo % ?, OrdID = 1 WHERE Locked = 0"), {kTables});
        if (years == 1) {
            addOpenBills(db, next, today);
            // The step is kOpen + 1 because bills start at next + 1. With next 1000 they take 1001
            // to 1012, and next becomes 1013.
            next += kOpen + 1;
        }
        Dialect::of(db).refreshStatistics(db);
        out << QStringLiteral("history: %1 year(s), %2 invoices, %3 open, built in %4 s")
                   .arg(years)
                   .arg(scalar(db, QStringLiteral("SELECT COUNT(*) FROM InvM")).toLongLong())
                   .arg(scalar(db, QStringLiteral("SELECT COUNT(*) FROM InvM WHERE Locked = 1")).toLongLong())
                   .arg(built.elapsed() / 1000.0, 0, 'f', 1)
            << Qt::endl;
        qint64 rows = 0;
        printFigure(out, QStringLiteral("table_map_read_%1y").arg(years),
                    median3([&] { rows = sales::ReadTableMap(db, QStringLiteral("BENCH")).tiles.size(); }),
                    median3([&] { readAll(db, bareTables); readAll(db, bareOpen); }), rows);
        // The poll's row count is 1 when the version is non-empty and 0 otherwise.
        printFigure(out, QStringLiteral("table_map_poll_%1y").arg(years), median3([&] { rows = sales::TableMapVersion(db).size() > 0; }),
                    median3([&] { readAll(db, bareVersion); }), rows);
    }
}

} // namespace qm::bench
