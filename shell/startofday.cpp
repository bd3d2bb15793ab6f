/*
 * Runs the maintenance of each dashboard load: the schema upgrade and data repairs, re-creating
 * the views, unlocking empty invoices, and the once-a-day jobs with their backup. The DayRun
 * table, shared by all workstations, decides which load runs the day's jobs and records whether
 * the day's backup is written. The backup step runs after the jobs' transaction has committed, and
 * it reads and sets that flag on its own. Job failures are collected as text lines, not thrown.
 */
#include "shell/startofday.h"
#include "common/backups.h"
#include "common/cafesettings.h"
#include "common/helpers.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include "salesreports/dailycash.h"
#include <QDir>
#include <QFileInfo>
#include <QDateTime>
#include <QLocale>

namespace qm {

QStringList DatabaseUpdate(const QSqlDatabase &db)
{
    QStringList failures;
    // Each repair stands on its own: one that fails is reported and leaves the others done.
    auto repair = [&](const QString &what, const std::function<void()> &step) {
        QString error;
        if (!tryStep(db, step, &error)) {
            failures << QStringLiteral("%1: %2").arg(what, error);
            qCWarning(lcData).noquote() << "Database update:" << what << "failed:" << error;
        }
    };
    // The backup is taken before the transaction opens and before any migration touches the
    // schema.
    BackupBeforeUpgrade(db, QDateTime::currentDateTime());
    Transaction tx(db);
    // Called outside repair, so a failing migration throws out of this method before the commit,
    // and none of the repairs run.
    schema::upgrade(db);
    repair(QStringLiteral("the take-away table"), [&] {
        if (CountRecords(db, QStringLiteral("Tables"), QStringLiteral("TNO = 0")) == 0)
            execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (0, 'Take Away', 'Out')"));
    });
    repair(QStringLiteral("the General section"), [&] {
        if (CountRecords(db, QStringLiteral("Sections"), QStringLiteral("SecID = 1")) == 0)
            execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (1, 'General')"));
    });
    // The settings rows every screen expects.
    repair(QStringLiteral("the settings rows"), [&] { CafeSettings(db).ensureRows(); });
    // Each row pairs the label reported on failure with the statement it runs; every statement
    // only touches Null values, so running it again changes nothing.
    const char *const repairs[][2] = {
        {"consumption costs", "UPDATE ConsumeDet SET Cost = (SELECT Stock.Cost FROM Stock WHERE Stock.Code = ConsumeDet.Code) "
                              "WHERE Cost IS NULL AND Code IN (SELECT Code FROM Stock)"},
        {"recipe costs", "UPDATE Recipe SET Cost = 0 WHERE Cost IS NULL"},
        {"issue sections", "UPDATE IssueM SET SecID = 1 WHERE SecID IS NULL"},
        {"invoice lines", "UPDATE Invoice SET RecCal = 1 WHERE RecCal IS NULL"},
        {"opening packs", "UPDATE Stock SET OpQty = 0 WHERE OpQty IS NULL"},
        {"opening units", "UPDATE Stock SET OpUnits = 0 WHERE OpUnits IS NULL"},
    };
    for (const auto &r : repairs)
        repair(QString::fromLatin1(r[0]), [&] { execute(db, QString::fromLatin1(r[1])); });
    // Waits, without a failure, while two open invoices share a table.
    schema::ensureLateKeys(db);
    tx.commit();
    return failures;
}

void SqlViewsUpdate(const QSqlDatabase &db)
{
    schema::recreateViews(db);
}

void EnsureViews(const QSqlDatabase &db)
{
    // Re-creating a view locks it against every other till, so a load only
    // re-creates them when one is missing.
    const Dialect &d = Dialect::of(db);
    // Stops at the first missing view: one re-creation covers all of them.
    for (const QString &view : schema::viewNames())
        if (!d.viewExists(db, view)) {
            schema::recreateViews(db);
            return;
        }
}

void UnlockEmptyInvoices(const QSqlDatabase &db)
{
    // An invoice header stays locked while it has at least one line; only headers with no Invoice
    // row are released.
    execute(db, QStringLiteral("UPDATE InvM SET Locked = 0 WHERE Locked = 1 AND NOT EXISTS "
                               "(SELECT 1 FROM Invoice WHERE Invoice.InvNo = InvM.InvNo)"));
}

StartOfDayResult RunStartOfDay(const QSqlDatabase &db, const QDate &today, const QTime &now, int userId,
                               const std::function<void(const QString &)> &progress)
{
    StartOfDayResult result;
    // Reports each job to progress before it starts, then records "what: error" when tryStep
    // reports the job failed, and the remaining jobs still run.
    auto step = [&](const QString &what, const std::function<void()> &job) {
        if (progress)
            progress(what);
        QString error;
        if (!tryStep(db, job, &error))
            result.failures << QStringLiteral("%1: %2").arg(what, error);
    };
    {
        // Scoped so the claim and the jobs are committed before the backup step starts.
        Transaction tx(db);
        // Claiming the day: only the load whose row goes in runs the jobs; a
        // second workstation waits for the first and then finds the day taken.
        const int claimed = execute(db, QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, ?, 0) "
                                                       "ON CONFLICT (Dat) DO NOTHING"),
                                    {today, QDateTime(today, now).toString(Qt::ISODate)});
        // The insert affects a row only when no DayRun row existed for today; on a conflict it
        // affects none, and this load skips the jobs.
        if (claimed > 0) {
            result.ran = true;
            // Any DayRun row after today means a day was started with a clock set ahead; the
            // warning names the latest such day.
            const QDate later = scalar(db, QStringLiteral("SELECT MAX(Dat) FROM DayRun WHERE Dat > ?"), {today}).toDate();
            if (later.isValid()) {
                const QLocale c = QLocale::c();
                result.clockWarning = QStringLiteral("Today's date on this computer, %1, is earlier than a day already "
                                                     "started, %2. Check the date and time of the computers.")
                                          .arg(c.toString(today, QStringLiteral("dd-MMM-yyyy")),
                                               c.toString(later, QStringLiteral("dd-MMM-yyyy")));
            }
            // The last run date is stored before the jobs, so it is set even when some of them
            // fail.
            CafeSettings(db).setLastRunDate(today);
            step(QStringLiteral("Closing yesterday's cash"), [&] { CloseYesterday(db, today, now, userId); });
            step(QStringLiteral("Opening today's cash"), [&] { RefreshDailyCash(db, today, now, userId); });
            step(QStringLiteral("Recounting the stock"), [&] { RecountAllStock(db); });
        }
        tx.commit();
    }

    // The day's backup, until one has been written.
    if (scalar(db, QStringLiteral("SELECT BackedUp FROM DayRun WHERE Dat = ?"), {today}).toInt() != 0)
        return result;
    // The DayRun row for today exists by now, whether this call inserted it or found it, so the
    // check above reads today's own flag.
    QString why;
    const QString folder = DailyBackupFolder(db, &why);
    // An empty folder means none could be used; why holds the reason given by DailyBackupFolder.
    if (folder.isEmpty()) {
        result.backupError = QStringLiteral("Today's backup was not written. %1").arg(why);
        qCWarning(lcProgram).noquote() << result.backupError;
        return result;
    }
    if (progress)
        progress(QStringLiteral("Backing up the database"));
    try {
        const QString file = WriteBackup(db, folder, QDateTime(today, now));
        // Flagged only after WriteBackup returns, so a failed write leaves the day open for
        // another attempt.
        execute(db, QStringLiteral("UPDATE DayRun SET BackedUp = 1 WHERE Dat = ?"), {today});
        result.backupFile = file;
    } catch (const Error &e) {
        // Another workstation may have written it in the meantime.
        if (scalar(db, QStringLiteral("SELECT BackedUp FROM DayRun WHERE Dat = ?"), {today}).toInt() == 0) {
            // Reached only while the flag is still unset; if another workstation has set it
            // meanwhile, the error is dropped and backupError stays empty.
            result.backupError = QStringLiteral("Today's backup to %1 was not written: %2")
                                     .arg(QDir::toNativeSeparators(folder), e.message());
            qCWarning(lcProgram).noquote() << result.backupError;
        }
        return result;
    }
    try {
        // Pruning happens only after a backup is written; its failure is logged and does not count
        // as a backup error.
        result.backupsDeleted = PruneBackups(folder, CafeSettings(db).backupsKept());
    } catch (const Error &e) {
        logPassedOver(lcProgram(), QStringLiteral("Deleting old backups"), e);
    }
    return result;
}

} // namespace qm
