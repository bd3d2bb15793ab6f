#include "admin/transfer.h"
#include "bench/history.h"
#include "bench/measure.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"
#include <QElapsedTimer>
#include <QFile>

namespace qm::bench {

namespace {

// The process's peak resident memory so far, in MiB.
double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

void runCopyBenchmark(const QSqlDatabase &db, QTextStream &out, const DataSource &target, int days, int perDay)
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

    // The floor of any copy: every row of every table read by a bare statement.
    QElapsedTimer t;
    t.start();
    qint64 read = 0;
    for (const QString &table : schema::tableNames()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM %1").arg(table));
        const int fields = q.record().count();
        while (q.next()) {
            for (int i = 0; i < fields; ++i)
                q.value(i);
            ++read;
        }
    }
    const double bare = t.nsecsElapsed() / 1e6;
    const double memoryBefore = peakMemoryMiB();

    admin::TableRows copied;
    double ours = 0;
    {
        const QSqlDatabase to = openDatabase(target, LoginMode::Server, {}, QStringLiteral("bench_target"), OpenFor::Create);
        if (schema::exists(to))
            throw SqlError(QStringLiteral("%1 is not empty; the copy needs a new database.").arg(target.describe()));
        t.restart();
        copied = admin::CopyDatabase(db, to);
        ours = t.nsecsElapsed() / 1e6;
    }
    qint64 rows = 0;
    for (const auto &[table, n] : copied)
        rows += n;
    printFigure(out, QStringLiteral("copy_every_table"), ours, bare, rows);
    out << QStringLiteral("  %1 rows a second; peak memory %2 MiB (%3 MiB before the copy)")
               .arg(qint64(rows / (ours / 1000.0)))
               .arg(peakMemoryMiB(), 0, 'f', 0)
               .arg(memoryBefore, 0, 'f', 0)
        << Qt::endl;
    closeDatabase(QStringLiteral("bench_target"));
}

} // namespace qm::bench
