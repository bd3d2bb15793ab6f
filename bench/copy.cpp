#include "admin/transfer.h"
#include "bench/history.h"
#include "bench/measure.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qm::bench {

namespace {

// A figure of the process's memory in MiB: "VmHWM" the peak resident size
// (maxrss) since the last reset, "VmRSS" the present one.
double memoryMiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak over from the present size, so each copy gets its own
// figure; false when the kernel does not allow it (the peak is then the
// process's whole life).
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The floor of any copy: every row of every table read by a bare statement.
double readEveryRow(const QSqlDatabase &db, qint64 *rows)
{
    QElapsedTimer t;
    t.start();
    *rows = 0;
    for (const QString &table : schema::tableNames()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM %1").arg(table));
        const int fields = q.record().count();
        while (q.next()) {
            for (int i = 0; i < fields; ++i)
                q.value(i);
            ++*rows;
        }
    }
    return t.nsecsElapsed() / 1e6;
}

struct Copied {
    double ms = 0;
    qint64 rows = 0;
    double startMiB = 0;
    double peakMiB = 0;
    bool ownPeak = false;
};

// CopyDatabase from the open `from` into the new database `to`, as
// quillmark-admin copy runs it.
Copied copyInto(const QSqlDatabase &from, const DataSource &to)
{
    const QString name = QStringLiteral("bench_copy_target");
    Copied c;
    {
        const QSqlDatabase target = openDatabase(to, LoginMode::Server, {}, name, OpenFor::Create);
        if (schema::exists(target))
            throw SqlError(QStringLiteral("%1 is not empty; the copy needs a new database.").arg(to.describe()));
        c.ownPeak = resetPeakMemory();
        c.startMiB = memoryMiB("VmRSS");
        QElapsedTimer t;
        t.start();
        for (const auto &[table, n] : admin::CopyDatabase(from, target))
            c.rows += n;
        c.ms = t.nsecsElapsed() / 1e6;
        c.peakMiB = memoryMiB("VmHWM");
    }
    closeDatabase(name);
    return c;
}

QString kindOf(const QSqlDatabase &db)
{
    return Dialect::of(db).productName().toLower();
}

QString kindOf(const DataSource &source)
{
    return (source.isSqlite() ? Dialect::sqlite() : Dialect::postgres()).productName().toLower();
}

void printCopy(QTextStream &out, const QString &name, const Copied &c, double bare)
{
    printFigure(out, name, c.ms, bare, c.rows);
    out << QStringLiteral("  %1 rows a second; peak memory (maxrss) %2 MiB%3, %4 MiB when it began")
               .arg(qint64(c.rows / (c.ms / 1000.0)))
               .arg(c.peakMiB, 0, 'f', 0)
               .arg(c.ownPeak ? QString() : QStringLiteral(" over the whole run"))
               .arg(c.startMiB, 0, 'f', 0)
        << Qt::endl;
}

void printRead(QTextStream &out, const QString &name, double ms, qint64 rows)
{
    out << QStringLiteral("%1: %2 ms (%3 rows)").arg(name, -34).arg(ms, 8, 'f', 1).arg(rows) << Qt::endl;
}

// pg_dump -Fc of the server database `db` (at `at`) and pg_restore of that
// into a new database beside it, as the program's backup and restore run
// them; prints both and gives the restore's time.
double dumpAndRestore(const QSqlDatabase &db, const DataSource &at, QTextStream &out)
{
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("cafe.dump"));
    QElapsedTimer t;
    t.start();
    Dialect::of(db).backup(db, file);
    const double dumped = t.nsecsElapsed() / 1e6;
    DataSource fresh = at;
    fresh.database = at.database.left(54) + QStringLiteral("_restored");
    const QString name = QStringLiteral("bench_restored");
    double restored = 0;
    {
        const QSqlDatabase into = openDatabase(fresh, LoginMode::Server, {}, name, OpenFor::Create);
        t.restart();
        Dialect::of(into).restoreDump(into, file);
        restored = t.nsecsElapsed() / 1e6;
    }
    closeDatabase(name);
    ServerDatabases(fresh, LoginMode::Server, {}, QStringLiteral("bench_cleanup")).drop(fresh.database);
    out << QStringLiteral("%1: %2 ms (%3 bytes)").arg(QStringLiteral("pg_dump_custom"), -34).arg(dumped, 8, 'f', 1)
               .arg(QFileInfo(file).size())
        << Qt::endl;
    out << QStringLiteral("%1: %2 ms (dump and restore %3 ms)").arg(QStringLiteral("pg_restore"), -34).arg(restored, 8, 'f', 1)
               .arg(dumped + restored, 0, 'f', 1)
        << Qt::endl;
    return restored;
}

} // namespace

void runCopyBenchmark(const QSqlDatabase &db, QTextStream &out, const DataSource &source, const DataSource &target, int days,
                      int perDay)
{
    const QDate last(2026, 1, 1);
    QElapsedTimer built;
    built.start();
    const Cafe cafe = buildCafe(db);
    const qint64 invoices = addSales(db, cafe, last, days, 1, perDay, 2026);
    Dialect::of(db).refreshStatistics(db);
    qint64 total = 0;
    for (const QString &table : schema::tableNames())
        total += scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    out << QStringLiteral("history: %1 days, %2 invoices, %3 rows in all tables, built in %4 s")
               .arg(days).arg(invoices).arg(total).arg(built.elapsed() / 1000.0, 0, 'f', 1)
        << Qt::endl;

    qint64 read = 0;
    const double bareSource = readEveryRow(db, &read);
    printRead(out, QStringLiteral("read_every_row_") + kindOf(db), bareSource, read);

    // There, and back into a new database of the source's kind.
    const Copied there = copyInto(db, target);
    printCopy(out, QStringLiteral("copy_%1_to_%2").arg(kindOf(db), kindOf(target)), there, bareSource);

    QTemporaryDir scratch;
    DataSource back = source;
    if (source.isSqlite()) {
        back.kind = DataSource::Kind::SqliteFile;
        back.sqlitePath = scratch.filePath(QStringLiteral("back.sqlite"));
    } else {
        back.database = source.database.left(58) + QStringLiteral("_back");
    }
    const QString copiedName = QStringLiteral("bench_copied");
    Copied again;
    double restored = 0;
    {
        const QSqlDatabase copied = openDatabase(target, LoginMode::Server, {}, copiedName);
        const double bareTarget = readEveryRow(copied, &read);
        printRead(out, QStringLiteral("read_every_row_") + kindOf(copied), bareTarget, read);
        again = copyInto(copied, back);
        printCopy(out, QStringLiteral("copy_%1_to_%2").arg(kindOf(copied), kindOf(db)), again, bareTarget);

        // PostgreSQL's own way of moving a whole database, on the same rows.
        if (!target.isSqlite())
            restored = dumpAndRestore(copied, target, out);
        else if (!source.isSqlite())
            restored = dumpAndRestore(db, source, out);
    }
    closeDatabase(copiedName);
    if (!back.isSqlite())
        ServerDatabases(back, LoginMode::Server, {}, QStringLiteral("bench_cleanup")).drop(back.database);

    if (restored > 0) {
        const double into = target.isSqlite() ? again.ms : there.ms;
        const double outOf = target.isSqlite() ? there.ms : again.ms;
        out << QStringLiteral("ratio copy into PostgreSQL / pg_restore: %1 (target: at most 2); copy out of it / pg_restore: %2")
                   .arg(into / restored, 0, 'f', 2)
                   .arg(outOf / restored, 0, 'f', 2)
            << Qt::endl;
    } else {
        out << "pg_restore: not measured (neither --data-source nor --to is a PostgreSQL database)" << Qt::endl;
    }
}

} // namespace qm::bench
