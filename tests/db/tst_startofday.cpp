/*
 * Checks the start-of-day routine of a café database. It closes yesterday's cash row, refreshes
 * today's, resets stock to its opening quantities, writes and prunes the daily backup, and runs at
 * most once per date even across tills and skewed clocks. Each test gets a newly created database
 * from init, fills tables with plain SQL through run and invoice, and calls the routine with the
 * fixed date and time below instead of the clock. Results are read back through dailyRow or
 * single-value queries. Backup naming, backups before a schema upgrade, shift lookup and the
 * repairs made by the dashboard load are checked the same way.
 */
#include "common/backups.h"
#include "common/cafesettings.h"
#include "common/helpers.h"
#include "common/workstation.h"
#include "db/schema.h"
#include "db/connection.h"
#include "db/query.h"
#include "shell/startofday.h"
#include "salesreports/dailycash.h"
#include "shell/dashboardload.h"
#include "shell/shift.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;

// Each test works on its own database: init creates it with createQuillmark and cleanup drops it,
// so rows written by one test never reach the next.
class TestStartOfDay : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    void run(const QString &sql, const QVariantList &binds = {}) { execute(db(), sql, binds); }

    // A fixed date and time are passed to every call, so expected backup names and rows stay
    // stable; the seconds of now never reach a backup name, so 9:07:12 gives 9_7.
    const QDate today{2024, 3, 5};
    const QTime now{9, 7, 12};

    // An invoice of `day`: net total, STS, service charge, discount, received, cancelled.
    void invoice(const QDate &day, double net, double sts, double sch, double disc, double rec, int cancelled = 0)
    {
        // Every invoice goes to table 0 at noon, unlocked; only its date, amounts and cancelled
        // flag vary, and the daily totals below depend on exactly those.
        run(QStringLiteral("INSERT INTO InvM (Dat, InvTime, TNO, OrdID, NTotal, Stax, ServiceCh, Disc, Rec, Locked, Cancelled) "
                           "VALUES (?, ?, 0, 2, ?, ?, ?, ?, ?, 0, ?)"),
            {day, QTime(12, 0), net, sts, sch, disc, rec, cancelled});
    }
    // Returns the nine cash columns of the day's first DailyCash row as numbers joined by '|', or
    // "none" when the day has no row. QString::number drops trailing zeros, so a stored 46.0 reads
    // "46" and 6.4 reads "6.4".
    QString dailyRow(const QDate &day)
    {
        Query q(db());
        q.exec(QStringLiteral("SELECT InvNo, Total, STS, Disc, ServiceCh, Net, Rec, Difference, ByCashier FROM DailyCash WHERE Dat = ?"), {day});
        if (!q.next())
            return QStringLiteral("none");
        QStringList cells;
        for (int c = 0; c < 9; ++c)
            cells << QString::number(q.value(c).toDouble());
        return cells.join(QLatin1Char('|'));
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
    }
    void init()
    {
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
    }
    void cleanup() { m_db.reset(); }

    void backupFileName()
    {
        // The day has two digits, the month is its short English name, and hour and minute are
        // unpadded: 9:07 gives 9_7 and 23:45 gives 23_45.
        QCOMPARE(BackupFileName(QDate(2024, 3, 5), QTime(9, 7)), QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7.bak"));
        QCOMPARE(BackupFileName(QDate(2025, 12, 31), QTime(23, 45)), QStringLiteral("OrboDB_Backup(31_Dec_2025)23_45.bak"));
    }

    void closeYesterday_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<double>("received");  // -1: no row yet
        QTest::addColumn<QString>("row");
        // Invoices: 100 + 16 STS + 5 service - 10 discount = 111 (received 111.4) and 50.6 (received 50).
        QTest::newRow("no sales, no row: zeros by the user") << false << -1.0 << "0|0|0|0|0|0|0|0|7";
        // Both live invoices of yesterday are summed: 150.6 + 16 + 5 - 10 = 161.6 shows as Net
        // 162, received 111.4 + 50 = 161.4 shows as 161, and Difference is Rec - Net = -1.
        // ByCashier is 7, the user passed to CloseYesterday.
        QTest::newRow("sales, no row") << true << -1.0 << "2|150.6|16|10|5|162|161|-1|7";
        // An existing row keeps its counted cash of 170 and its cashier 3; the sales columns are
        // refilled and Difference is recomputed as 170 - 162 = 8.
        QTest::newRow("sales, cash already counted") << true << 170.0 << "2|150.6|16|10|5|162|170|8|3";
        // With no sales, the kept row's sales columns become zero and Difference becomes 20 - 0 =
        // 20.
        QTest::newRow("no sales, row kept") << false << 20.0 << "0|0|0|0|0|0|20|20|3";
    }
    void closeYesterday()
    {
        QFETCH(bool, sales);
        QFETCH(double, received);
        QFETCH(QString, row);
        const QDate yesterday = today.addDays(-1);
        if (sales) {
            invoice(yesterday, 100, 16, 5, 10, 111.4);
            invoice(yesterday, 50.6, 0, 0, 0, 50);
            invoice(yesterday, 999, 0, 0, 0, 999, 1);  // cancelled: left out
            invoice(today, 7, 0, 0, 0, 7);             // another day
        }
        // A negative received means yesterday has no DailyCash row before the call; otherwise a
        // row counted by user 3 already holds that received cash.
        if (received >= 0)
            run(QStringLiteral("INSERT INTO DailyCash VALUES (1, ?, '22:00:00', 0, 0, 0, 0, 0, 0, ?, ?, 3)"),
                {yesterday, received, received});
        CloseYesterday(db(), today, now, 7);
        QCOMPARE(dailyRow(yesterday), row);
        // Closing yesterday must not create a row for today, even though today has an invoice.
        QCOMPARE(dailyRow(today), QStringLiteral("none"));
    }

    void refreshDailyCash()
    {
        // On a day with no row, RefreshDailyCash creates a zero row owned by the user passed, 4.
        RefreshDailyCash(db(), today, now, 4);
        QCOMPARE(dailyRow(today), QStringLiteral("0|0|0|0|0|0|0|0|4"));
        invoice(today, 40, 6.4, 0, 0, 46.4);
        RefreshDailyCash(db(), today, now, 4);
        // Unlike CloseYesterday, a refresh does not take Rec from the invoices: the 46.4 received
        // leaves Rec at 0, Net 46.4 shows as 46, and Difference is 0 - 46 = -46.
        QCOMPARE(dailyRow(today), QStringLiteral("1|40|6.4|0|0|46|0|-46|4"));
        run(QStringLiteral("UPDATE DailyCash SET Rec = 50 WHERE Dat = ?"), {today});
        invoice(today, 10, 0, 0, 0, 10);
        // A refresh by user 9 keeps ByCashier 4 and the counted Rec of 50; Net 40 + 6.4 + 10 =
        // 56.4 shows as 56, and Difference is 50 - 56 = -6.
        RefreshDailyCash(db(), today, now, 9);
        QCOMPARE(dailyRow(today), QStringLiteral("2|50|6.4|0|0|56|50|-6|4"));
        // Repeated refreshes update the one row instead of adding rows.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM DailyCash")).toInt(), 1);
    }

    void startOfDayRunsOnce()
    {
        QTemporaryDir backups;
        // Info row 6 holds the backup folder, stored with its trailing slash.
        run(QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {backups.path() + QLatin1Char('/')});
        run(QStringLiteral("INSERT INTO Units VALUES (1, 'Dozen', 12)"));
        // Start of day sets Qty and Units back to OpQty and OpUnits, which the check below reads
        // as 2 * 100 + 3 = 203 instead of the 999s set here.
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, UNID, OpQty, OpUnits, Qty, Units) VALUES (1, 'EGG', 1, 2, 3, 999, 999)"));
        invoice(today.addDays(-1), 20, 0, 0, 0, 20);

        QStringList steps;
        // The callback receives one string per step as the day runs.
        const StartOfDayResult first = RunStartOfDay(db(), today, now, 1, [&](const QString &s) { steps << s; });
        QVERIFY(first.ran);
        QVERIFY2(first.failures.isEmpty(), qPrintable(first.failures.join(QLatin1Char('\n'))));
        QCOMPARE(steps.size(), 4);
        // Info row 3 records the date of the day last started, in ISO form.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Valu3 FROM Info WHERE NBR = 3")).toString(), QStringLiteral("2024-03-05"));
        // Yesterday is closed with its 20 received, giving Difference 0, and today opens with a
        // zero row; both carry ByCashier 1, the number passed.
        QCOMPARE(dailyRow(today.addDays(-1)), QStringLiteral("1|20|0|0|0|20|20|0|1"));
        QCOMPARE(dailyRow(today), QStringLiteral("0|0|0|0|0|0|0|0|1"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Qty * 100 + Units FROM Stock")).toInt(), 203);
        QCOMPARE(first.backupFile, QDir(backups.path()).filePath(QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7.bak")));
        QVERIFY(QFile::exists(first.backupFile));
        // On the embedded backend the backup is itself a database file, so it can be opened under
        // its own connection and must hold the six Info rows.
        if (!TestDb::isPostgres()) {
            DataSource copy;
            copy.kind = DataSource::Kind::SqliteFile;
            copy.sqlitePath = first.backupFile;
            QCOMPARE(scalar(openDatabase(copy, LoginMode::Server, {}, QStringLiteral("copy")),
                            QStringLiteral("SELECT COUNT(*) FROM Info")).toInt(), 6);
            closeDatabase(QStringLiteral("copy"));
        }

        // Later the same day: nothing runs, nothing is recounted or backed up.
        run(QStringLiteral("UPDATE Stock SET Qty = 999"));
        // Ten minutes later, the two DailyCash rows of the first run stay the only ones.
        const StartOfDayResult second = RunStartOfDay(db(), today, now.addSecs(600), 1);
        QVERIFY(!second.ran);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Qty FROM Stock")).toInt(), 999);
        QCOMPARE(QDir(backups.path()).entryList(QDir::Files).size(), 1);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM DailyCash")).toInt(), 2);
    }

    void failedBackupIsReportedAndTheDayGoesOn()
    {
        // The chosen folder is on a disk that is not plugged in.
        QTemporaryDir backups;
        // The folder lies inside the temporary directory but is not created.
        const QString folder = QDir(backups.path()).filePath(QStringLiteral("usb/"));
        run(QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {folder});
        const StartOfDayResult r = RunStartOfDay(db(), today, now, 1);
        // A failed backup does not stop the day: ran is true, today's row is made, and DayRun
        // keeps BackedUp 0 for the date, which lets a later load retry.
        QVERIFY(r.ran);
        QVERIFY(r.backupFile.isEmpty());
        QCOMPARE(r.backupError, QStringLiteral("Today's backup was not written. The backup folder %1 does not exist on this "
                                               "computer. Choose a folder under Database, Data Backup.").arg(folder));
        QCOMPARE(dailyRow(today), QStringLiteral("0|0|0|0|0|0|0|0|1"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT BackedUp FROM DayRun WHERE Dat = ?"), {today}).toInt(), 0);

        // The next load of the day tries again (the jobs themselves do not run twice) ...
        QVERIFY(QDir().mkpath(folder));
        const StartOfDayResult retry = RunStartOfDay(db(), today, now.addSecs(120), 1);
        QVERIFY(!retry.ran);
        // The retry names its file by its own time, 9:07:12 plus 120 s = 9:09:12, hence 9_9.
        QCOMPARE(retry.backupFile, QDir(folder).filePath(QStringLiteral("OrboDB_Backup(05_Mar_2024)9_9.bak")));
        QVERIFY(retry.backupError.isEmpty());
        // ... until one backup is written.
        const StartOfDayResult later = RunStartOfDay(db(), today, now.addSecs(600), 1);
        // Once DayRun marks the backup as done, a later load neither writes a file nor reports an
        // error.
        QVERIFY(!later.ran && later.backupFile.isEmpty() && later.backupError.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    void aClockAheadDoesNotBlockTheRealDay()
    {
        // A till whose clock ran a month ahead started "its" day first.
        const QDate ahead = today.addDays(31);
        QVERIFY(RunStartOfDay(db(), ahead, now, 1).ran);
        // The real date runs even though a later date started first, and its result carries a
        // warning naming both dates.
        const StartOfDayResult real = RunStartOfDay(db(), today, now, 1);
        QVERIFY(real.ran);
        QCOMPARE(real.clockWarning, QStringLiteral("Today's date on this computer, 05-Mar-2024, is earlier than a day already "
                                                   "started, 05-Apr-2024. Check the date and time of the computers."));
        // Said once; and neither day runs again, whichever clock loads next.
        const StartOfDayResult again = RunStartOfDay(db(), today, now.addSecs(60), 1);
        QVERIFY(!again.ran && again.clockWarning.isEmpty());
        QVERIFY(!RunStartOfDay(db(), ahead, now, 1).ran);
        QVERIFY(!RunStartOfDay(db(), today, now.addSecs(120), 1).ran);
        // One DayRun row per started date, in whichever order the clocks loaded.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM DayRun")).toInt(), 2);
    }

    // A café that never chose a folder (an older one still holds "..") is backed up all the same.
    void backupWithoutAChosenFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("not chosen yet") << "..";
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "backups";
    }
    void backupWithoutAChosenFolder()
    {
        QFETCH(QString, folder);
        // The default folder is removed first, so the backup must create it itself.
        QDir(DefaultBackupFolder()).removeRecursively();
        run(QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {folder});
        const StartOfDayResult r = RunStartOfDay(db(), today, now, 1);
        QVERIFY(r.ran);
        QVERIFY2(r.backupError.isEmpty(), qPrintable(r.backupError));
        // The values "..", "" and the relative "backups" all resolve to DefaultBackupFolder().
        QCOMPARE(r.backupFile, QDir(DefaultBackupFolder()).filePath(QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7.bak")));
        QVERIFY(QFile::exists(r.backupFile));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT BackedUp FROM DayRun WHERE Dat = ?"), {today}).toInt(), 1);
    }

    // After the day's backup only the newest backups stay; no other file is touched.
    void oldBackupsDeleted()
    {
        QTemporaryDir backups;
        const QDir dir(backups.path());
        run(QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {backups.path() + QLatin1Char('/')});
        CafeSettings(db()).setBackupsKept(3);
        // With 3 kept, today's new 9_7 file, 04 Mar 23_59 and 04 Mar 9_7-2 stay, while 04 Mar 9_7,
        // 28 Feb and 05 Mar 2023 go. Age comes from the date and time in the name, not from name
        // order, and the -2 copy counts as newer than the plain file of the same minute.
        const QStringList older{"OrboDB_Backup(04_Mar_2024)23_59.bak", "OrboDB_Backup(04_Mar_2024)9_7-2.bak",
                                "OrboDB_Backup(04_Mar_2024)9_7.bak", "OrboDB_Backup(28_Feb_2024)10_0.bak",
                                "OrboDB_Backup(05_Mar_2023)9_7.bak"};
        // Files that are not daily backups by name stay, whatever their age: other prefixes, an
        // extra extension, an unrelated file and an impossible date.
        const QStringList others{"OrboDB_BeforeUpgrade_v2(01_Jan_2024)9_0.bak", "OrboDB_BeforeClearing(01_Jan_2024)9_0.bak",
                                 "OrboDB_Backup(05_Mar_2024)9_7.bak.old",
                                 "notes.txt", "OrboDB_Backup(31_Feb_2024)9_7.bak"};
        for (const QString &name : older + others) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const StartOfDayResult r = RunStartOfDay(db(), today, now, 1);
        QVERIFY2(r.backupError.isEmpty(), qPrintable(r.backupError));
        QStringList expected = others + QStringList{"OrboDB_Backup(05_Mar_2024)9_7.bak", "OrboDB_Backup(04_Mar_2024)23_59.bak",
                                                    "OrboDB_Backup(04_Mar_2024)9_7-2.bak"};
        expected.sort();
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name), expected);
        QCOMPARE(r.backupsDeleted.size(), 3);
        QCOMPARE(CafeSettings(db()).backupsKept(), 3);
        CafeSettings(db()).setBackupsKept(0);  // not a number a folder can keep: at least one
        QCOMPARE(CafeSettings(db()).backupsKept(), 1);
    }

    void newCafeBacksUpIntoItsOwnFolder()
    {
        // Made by createQuillmark as every new café is made: an embedded café's
        // folder is the workstation's backups/; a server's is each computer's own.
        QCOMPARE(CafeSettings(db()).backupFolder(), TestDb::isPostgres() ? QStringLiteral("..") : DefaultBackupFolder());
        QVERIFY(QFileInfo(DefaultBackupFolder()).isAbsolute());
        QString why;
        // The daily backup goes to DefaultBackupFolder on either backend, even where the stored
        // setting is "..".
        QCOMPARE(DailyBackupFolder(db(), &why), DefaultBackupFolder());
        QCOMPARE(CafeSettings(db()).backupsKept(), CafeSettings::DefaultBackupsKept);
    }

    // Two backups in one minute (two tills, or the admin tool beside the program) are both kept.
    void twoBackupsInOneMinute()
    {
        QTemporaryDir backups;
        const QDateTime at(today, now);
        const QString first = WriteBackup(db(), backups.path(), at);
        // The same minute twice: the second call adds -2 instead of overwriting the first file.
        const QString second = WriteBackup(db(), backups.path(), at);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7.bak"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7-2.bak"));
        QVERIFY(QFileInfo(first).size() > 0 && QFileInfo(second).size() > 0);
    }

    // An older database is backed up before its layout is upgraded; a newer one is refused untouched.
    void upgradesBackUpFirstAndNewerIsRefused()
    {
        QTemporaryDir backups;
        run(QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {backups.path() + QLatin1Char('/')});
        run(QStringLiteral("DELETE FROM SchemaInfo"));
        // The database now claims a layout one version behind the current one.
        run(QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (?)"), {schema::CurrentVersion - 1});
        QVERIFY(schema::needsUpgrade(db()));
        // An empty result is what the test expects on success; the call also writes a
        // BeforeUpgrade copy named after the old version.
        QVERIFY(DatabaseUpdate(db()).isEmpty());
        QCOMPARE(schema::version(db()), schema::CurrentVersion);
        const QStringList written = QDir(backups.path()).entryList({QStringLiteral("OrboDB_BeforeUpgrade_v%1(*.bak").arg(schema::CurrentVersion - 1)}, QDir::Files);
        QCOMPARE(written.size(), 1);
        QVERIFY(!IsBackupFileName(written.first()));  // never deleted with the daily ones
        QVERIFY(DatabaseUpdate(db()).isEmpty());       // nothing to upgrade: no second backup
        QCOMPARE(QDir(backups.path()).entryList(QDir::Files).size(), 1);

        // A second SchemaInfo row now claims a version past the current one.
        run(QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (?)"), {schema::CurrentVersion + 1});
        const qint64 tables = CountRecords(db(), QStringLiteral("Tables"), QStringLiteral("1 = 1"));
        // Removing table 0 gives the update something it would repair, so the unchanged count
        // below shows that the refusal came before any write.
        run(QStringLiteral("DELETE FROM Tables WHERE TNO = 0"));
        try {
            DatabaseUpdate(db());
            QFAIL("a newer database was upgraded");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("version %1").arg(schema::CurrentVersion + 1)), qPrintable(e.message()));
        }
        QCOMPARE(CountRecords(db(), QStringLiteral("Tables"), QStringLiteral("1 = 1")), tables - 1);  // no repair written
    }

    void twoWorkstationsStartTogether()
    {
        invoice(today.addDays(-1), 20, 0, 0, 0, 20);
        // The till that finds the day already started runs nothing.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            t.meet();
            return RunStartOfDay(t.db, today, now, t.number).ran ? TillOutcome::saved() : TillOutcome::refused(QStringLiteral("not run"));
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        // Yesterday's and today's rows exist, each written once.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM DailyCash")).toInt(), 2);
    }

    void currentShift_data()
    {
        QTest::addColumn<bool>("shifts");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<int>("number");
        // Morning runs from 08:00 to 16:00 with its start excluded, so 08:00 matches no shift.
        // Unmatched times, here 08:00 and 23:00 where Night wraps midnight, give shift 1 with text
        // spaced differently from a real match.
        QTest::newRow("start is excluded") << true << QTime(8, 0) << "1    Morning" << 1;
        QTest::newRow("morning") << true << QTime(9, 30) << "1      Morning" << 1;
        QTest::newRow("evening") << true << QTime(18, 0) << "2      Evening" << 2;
        QTest::newRow("across midnight never matches") << true << QTime(23, 0) << "1    Morning" << 1;
        QTest::newRow("no shifts: unchanged") << false << QTime(9, 30) << "" << 0;
    }
    void currentShift()
    {
        QFETCH(bool, shifts);
        QFETCH(QTime, now);
        QFETCH(QString, shift);
        QFETCH(int, number);
        if (shifts) {
            run(QStringLiteral("INSERT INTO Shifts VALUES (1, 'Morning', '08:00', '16:00')"));
            run(QStringLiteral("INSERT INTO Shifts VALUES (2, 'Evening', '16:00', '22:30')"));
            run(QStringLiteral("INSERT INTO Shifts VALUES (3, 'Night', '22:00', '06:00')"));
        }
        const ShiftInForce found = WorkOutCurrentShift(db(), now, {});
        QCOMPARE(found.text, shift);
        QCOMPARE(found.number, number);
    }

    void dashboardLoadRepairsAndUnlocks()
    {
        // Each line sets up something for the dashboard load to repair or leave alone: the missing
        // Take Away table, a NULL recipe cost, a NULL Info value, and two locked invoices, the
        // second with a line.
        run(QStringLiteral("DELETE FROM Tables WHERE TNO = 0"));
        run(QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, Cost) VALUES (1, 'M', 'S', NULL)"));
        run(QStringLiteral("UPDATE Info SET Valu2 = NULL WHERE NBR = 4"));
        run(QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, Locked) VALUES (1, ?, 3, 1)"), {today});
        run(QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, Locked) VALUES (2, ?, 4, 1)"), {today});
        run(QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, Qty, Net) VALUES (2, 1, 'M', 1, 5)"));
        // Saved without a section: it stays so, out of the item search and of "General"'s stock.
        run(QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, SecID) VALUES (1, 'NOSEC', 'No section', NULL)"));
        Session s;
        s.CurrentUserID = 1;
        // Two loads: only the first starts the day, and the repairs must not add a second Take
        // Away row.
        for (int load = 0; load < 2; ++load) {
            const DashboardLoadResult r = LoadDashboard(db(), s, today, now);
            QVERIFY2(r.failures.isEmpty(), qPrintable(r.failures.join(QLatin1Char('\n'))));
            QCOMPARE(r.startOfDay.ran, load == 0);
            QVERIFY(r.print.laser && r.print.viewOnScreen);
        }
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Tables WHERE TNO = 0 AND TableName = 'Take Away'")).toInt(), 1);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Cost FROM Recipe")).toDouble(), 0.0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Valu2 FROM Info WHERE NBR = 4")).toString(), QStringLiteral("1"));
        // The locked invoice with no lines is unlocked; the one with a line stays locked.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = 1")).toInt(), 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = 2")).toInt(), 1);
        QVERIFY(scalar(db(), QStringLiteral("SELECT SecID FROM MenuItem WHERE MCode = 'NOSEC'")).isNull());
        // The load also fills the session: the café name of the new database, and an empty shift
        // with number 0 since no shifts exist.
        QCOMPARE(s.CafeName, QStringLiteral("My Cafe"));
        QCOMPARE(s.CurrentShift, QString());  // no shifts yet
        QCOMPARE(s.CurrentShiftNo, 0);
    }
};

QTEST_GUILESS_MAIN(TestStartOfDay)
#include "tst_startofday.moc"
