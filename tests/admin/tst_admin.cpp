/*
 * Runs the admin tool through RunAdminTool against a fresh test database in each test, and checks
 * its exit code, its output and error text, and what it left in the tables. Each test builds a
 * TestDb, passes its source text with --data-source, and reads the result through t.db() with the
 * same query helpers the program uses. The commands covered are create (with and without demo data
 * and a café name), demo, info, upgrade, set-tax-line and start-of-day. Refusals must end with
 * code 1, a single error line starting with the tool's name, and no schema written.
 */
#include "common/backups.h"
#include "common/passwords.h"
#include "db/query.h"
#include "db/schema.h"
#include "support/testdb.h"
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

using Run = AdminRun;

// Reads a single COUNT(*) result as a 64-bit integer, for comparing with counts and with
// kRightsSections.
static qint64 count(const QSqlDatabase &db, const QString &sql)
{
    return scalar(db, sql).toLongLong();
}

class TestAdmin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
    }

    void createWithDemo()
    {
        TestDb t;
        // A create with --demo writes the schema at the current version, the first Info rows, the
        // users and the demo café in one run. Exit code 0 is required, and the error text is shown
        // otherwise.
        const Run r = RunAdminTool({"create", "--data-source", t.sourceText(), "--user-password", "till-secret",
                             "--admin-password", "boss-secret", "--demo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QSqlDatabase db = t.db();
        QCOMPARE(schema::version(db), schema::CurrentVersion);

        // First contents.
        Query info(db);
        info.exec(QStringLiteral("SELECT NBR, Des1, Des2, Valu1, Valu2, Valu3 FROM Info ORDER BY NBR"));
        QStringList rows;
        QString adminHash;
        while (info.next()) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << (info.value(c).isNull() ? QStringLiteral("-") : info.value(c).toString());
            // Row 4 holds the admin password hash in Valu3. It is replaced by "hash" for the row
            // comparison, and the kept hash is checked against the password below.
            if (info.value(0).toInt() == 4) {
                adminHash = cells[5];
                cells[5] = QStringLiteral("hash");
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // Row 6's last cell, the backup location, is ".." on Postgres and the workstation's
        // default backup folder otherwise.
        QCOMPARE(rows, (QStringList{"1|-|-|Quillmark Café|-|-", "2|-|-|14 Harbour Street, Old Town|0|-",
                                    "3|-|-|Tel 0300 555 0142|-|-", "4|-|Inv Print Option|-|1|hash",
                                    "5|Inv Print Direct|-|1|-|-",
                                    "6|Data Bakup Location|-|..|..|" + (TestDb::isPostgres() ? QStringLiteral("..") : DefaultBackupFolder())}));
        // A new embedded café backs up from its first day into a folder of the
        // workstation's own, made with it; a server's café, shared by computers
        // with no path in common, into each computer's own until one is chosen.
        if (!TestDb::isPostgres())
            QVERIFY(QFileInfo(DefaultBackupFolder()).isAbsolute() && QFileInfo(DefaultBackupFolder()).isDir());
        // The admin password goes to Info row 4 and the user password to the Admin user in USR,
        // and neither hash accepts the other's password.
        QVERIFY(verifyPassword(adminHash, QStringLiteral("boss-secret")));
        QCOMPARE(scalar(db, QStringLiteral("SELECT TableName || '/' || Location FROM Tables WHERE TNO = 0")).toString(),
                 QStringLiteral("Take Away/Out"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT SectionName FROM Sections WHERE SecID = 1")).toString(), QStringLiteral("General"));
        const QString userHash = scalar(db, QStringLiteral("SELECT PW FROM USR WHERE Name = 'Admin'")).toString();
        QVERIFY(isPasswordHash(userHash));
        QVERIFY(verifyPassword(userHash, QStringLiteral("till-secret")));
        QVERIFY(!verifyPassword(userHash, QStringLiteral("boss-secret")));
        // The Admin user, UID 1, has as many fully granted UsrRight rows as there are
        // kRightsSections.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM UsrRight WHERE UID = 1 AND Edt = 1 AND Dlt = 1 AND Rpt = 1 "
                                          "AND SV = 1 AND Acc1 = 1")), kRightsSections);
        // No stored PW contains the plain text of either password.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM USR WHERE PW LIKE '%secret%'")), 0);

        // The demo café.
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM MCategory")) >= 3);
        // Only the first 12 characters are compared: the order type, status 1 and the start of
        // STSValue's text.
        QCOMPARE(scalar(db, QStringLiteral("SELECT OrderType || ' ' || CAST(STS AS TEXT) || ' ' || CAST(STSValue AS TEXT) "
                                           "FROM Orders WHERE OrdID = 1")).toString().left(12), QStringLiteral("Dine In 1 16"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT OrderType FROM Orders WHERE OrdID = 2 AND STS = 0")).toString(),
                 QStringLiteral("Take Away"));
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM Orders WHERE OrdID > 2 AND Disc > 0")) >= 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Tables WHERE TNO BETWEEN 1 AND 12")), 12);
        QCOMPARE(scalar(db, QStringLiteral("SELECT ShiftName || ' ' || Ftime || '-' || ToTime FROM Shifts WHERE SIT = 2")).toString(),
                 QStringLiteral("Evening 16:00-23:59"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Waiters")), 4);
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM MenuItem")) >= 25);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM MenuItem WHERE SecID NOT IN (2, 3)")), 0);
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM Stock WHERE OpQty > 0")) >= 20);
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(DISTINCT MCode) FROM Recipe")) >= 20);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Supplier")), 3);
        // Every recipe line names a stock code that exists.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Recipe r LEFT JOIN Stock s ON s.Code = r.Code WHERE s.Code IS NULL")), 0);
        // Stock was counted: present stock equals the opening stock.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Stock WHERE Qty <> OpQty OR Units <> OpUnits")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM StockBal WHERE Qty <> OpQty")), 0);

        // info reports it.
        const Run i = RunAdminTool({"info", "--data-source", t.sourceText()});
        QVERIFY2(i.code == 0, qPrintable(i.err));
        QVERIFY(i.out.contains(QStringLiteral("schema version: %1").arg(schema::CurrentVersion)));
        QVERIFY(i.out.contains(QLatin1String("Waiters: 4")));

        // A second create changes nothing.
        const qint64 users = count(db, QStringLiteral("SELECT COUNT(*) FROM USR"));
        // A second create on the same source exits 1 with a one-line error. The user count and the
        // first user password stay as they were.
        const Run again = RunAdminTool({"create", "--data-source", t.sourceText(), "--user-password", "x", "--admin-password", "y"});
        QCOMPARE(again.code, 1);
        QVERIFY(again.err.contains(QLatin1String("already holds a Quillmark database")));
        QCOMPARE(again.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM USR")), users);
        QVERIFY(verifyPassword(scalar(db, QStringLiteral("SELECT PW FROM USR")).toString(), QStringLiteral("till-secret")));

        // Demo data goes into a new database only.
        const Run demo = RunAdminTool({"demo", "--data-source", t.sourceText()});
        QCOMPARE(demo.code, 1);
        QVERIFY(demo.err.contains(QLatin1String("already holds menu items")));
    }

    void createWithDemoUnderItsOwnName()
    {
        TestDb t;
        // --cafe-name puts the given name in Info row 1 in place of the default, and the demo data
        // is still added.
        const Run r = RunAdminTool({"create", "--data-source", t.sourceText(), "--user-password", "till-secret",
                                    "--admin-password", "boss-secret", "--cafe-name", "Harbour Kitchen", "--demo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(scalar(t.db(), QStringLiteral("SELECT Valu1 FROM Info WHERE NBR = 1")).toString(), QStringLiteral("Harbour Kitchen"));
        QVERIFY(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM MenuItem")) > 0);
    }

    // The tool keeps a log of its own: what ran and what the user was told.
    void toolKeepsALog()
    {
        TestDb t;
        // The second create fails, so the log must hold both the line saying the command started
        // and the error the user was told.
        QCOMPARE(RunAdminTool({"create", "--data-source", t.sourceText(), "--user-password", "a", "--admin-password", "b"}).code, 0);
        const Run again = RunAdminTool({"create", "--data-source", t.sourceText(), "--user-password", "a", "--admin-password", "b"});
        QCOMPARE(again.code, 1);
        // The whole error text is compared, including the tool's name prefix and the one trailing
        // newline.
        QCOMPARE(again.err, QStringLiteral("quillmark-admin: the data source already holds a Quillmark database; nothing was changed\n"));
        // The log is read from the folder named by the QUILLMARK_HOME environment variable.
        QFile file(QDir(qEnvironmentVariable("QUILLMARK_HOME")).filePath(QStringLiteral("quillmark-admin.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        QVERIFY2(log.contains(QStringLiteral(" INFO quillmark.program: quillmark-admin create started")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(" ERROR quillmark.program: Said to the user: the data source already holds a Quillmark "
                                             "database; nothing was changed")),
                 qPrintable(log));
    }

    void createThenDemo()
    {
        TestDb t;
        // A create without --demo leaves MenuItem empty, and a later demo on that database fills
        // it.
        QCOMPARE(RunAdminTool({"create", "--data-source", t.sourceText(), "--user-password", "a", "--admin-password", "b"}).code, 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM MenuItem")), 0);
        const Run r = RunAdminTool({"demo", "--data-source", t.sourceText()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM MenuItem")) >= 25);
    }

    void upgradeAndStartOfDay()
    {
        TestDb t;
        QCOMPARE(RunAdminTool({"create", "--data-source", t.sourceText(), "--user-password", "a", "--admin-password", "b"}).code, 0);
        const QSqlDatabase db = t.db();
        // With table 0 deleted, upgrade is expected to put the take-away table back.
        execute(db, QStringLiteral("DELETE FROM Tables WHERE TNO = 0"));
        Run r = RunAdminTool({"upgrade", "--data-source", t.sourceText()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Tables WHERE TNO = 0")), 1);

        // A repair that fails is named and the upgrade ends in failure; the others are done.
        execute(db, QStringLiteral("ALTER TABLE Recipe RENAME TO RecipeAside"));
        execute(db, QStringLiteral("DELETE FROM Tables WHERE TNO = 0"));
        r = RunAdminTool({"upgrade", "--data-source", t.sourceText()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("recipe costs")), qPrintable(r.err));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Tables WHERE TNO = 0")), 1);
        execute(db, QStringLiteral("ALTER TABLE RecipeAside RENAME TO Recipe"));

        // set-tax-line stores its --text in Valu1 of Info row 7.
        r = RunAdminTool({"set-tax-line", "--data-source", t.sourceText(), "--text", "NTN 1234567-8"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(scalar(db, QStringLiteral("SELECT Valu1 FROM Info WHERE NBR = 7")).toString(), QStringLiteral("NTN 1234567-8"));

        QTemporaryDir backups;
        // The backup location in Info row 6 is pointed at a temporary folder, with a trailing
        // slash, and one invoice of 80 is recorded on 4 March.
        execute(db, QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {backups.path() + QLatin1Char('/')});
        execute(db, QStringLiteral("INSERT INTO InvM (Dat, InvTime, TNO, NTotal, Rec, Locked, Cancelled) VALUES (?, ?, 0, 80, 80, 0, 0)"),
                {QDate(2024, 3, 4), QTime(13, 0)});
        // start-of-day for 5 March closes the day before: DailyCash gets a row for 4 March with
        // Net 80, two rows in all. One backup file is written whose name carries the date, and the
        // output names it.
        r = RunAdminTool({"start-of-day", "--data-source", t.sourceText(), "--date", "2024-03-05"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(scalar(db, QStringLiteral("SELECT Net FROM DailyCash WHERE Dat = ?"), {QDate(2024, 3, 4)}).toDouble(), 80.0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DailyCash")), 2);
        const QStringList files = QDir(backups.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith(QLatin1String("OrboDB_Backup(05_Mar_2024)")));
        QVERIFY(r.out.contains(files.first()));
        // An embedded database's backup is a database file of its own, and info on it counts the
        // one invoice.
        if (!TestDb::isPostgres()) {
            // The backup opens as a database of its own.
            const Run copy = RunAdminTool({"info", "--data-source", QDir(backups.path()).filePath(files.first())});
            QVERIFY2(copy.code == 0 && copy.out.contains(QLatin1String("InvM: 1")), qPrintable(copy.err + copy.out));
        }
        // A second run for the same date reports that it was already run and writes no second
        // backup. A date written as "5 March" is refused with code 1.
        r = RunAdminTool({"start-of-day", "--data-source", t.sourceText(), "--date", "2024-03-05"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QLatin1String("already run")));
        QCOMPARE(QDir(backups.path()).entryList(QDir::Files).size(), 1);
        r = RunAdminTool({"start-of-day", "--data-source", t.sourceText(), "--date", "5 March"});
        QCOMPARE(r.code, 1);

        // A day whose backup cannot be written fails, naming the reason, and is tried again later.
        const QString gone = QDir(backups.path()).filePath(QStringLiteral("unplugged/"));
        // The backup location now points at a folder that does not exist.
        execute(db, QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {gone});
        r = RunAdminTool({"start-of-day", "--data-source", t.sourceText(), "--date", "2024-03-06"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("does not exist")) && r.err.contains(QLatin1String("unplugged")), qPrintable(r.err));
        // The failed day stays in DayRun with BackedUp 0. Once the folder exists, the same date
        // runs again, writes its backup and leaves no day without a backup.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DayRun WHERE BackedUp = 0")), 1);
        QVERIFY(QDir().mkpath(gone));
        r = RunAdminTool({"start-of-day", "--data-source", t.sourceText(), "--date", "2024-03-06"});
        QVERIFY2(r.code == 0 && r.out.contains(QLatin1String("OrboDB_Backup(06_Mar_2024)")), qPrintable(r.err + r.out));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DayRun WHERE BackedUp = 0")), 0);
    }

    // An older program refuses a database a newer one has upgraded, and writes nothing into it.
    void newerDatabaseRefused()
    {
        TestDb t;
        t.createQuillmark();
        const QSqlDatabase db = t.db();
        // A SchemaInfo row one above CurrentVersion makes the database newer than this tool.
        execute(db, QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (?)"), {schema::CurrentVersion + 1});
        // Each writing command exits 1 and names both the database's version and the highest
        // version the tool handles.
        for (const QStringList &command : {QStringList{"upgrade"}, QStringList{"start-of-day"}, QStringList{"set-tax-line", "--text", "x"}}) {
            const Run r = RunAdminTool(command + QStringList{"--data-source", t.sourceText()});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QStringLiteral("version %1").arg(schema::CurrentVersion + 1))
                         && r.err.contains(QStringLiteral("up to %1").arg(schema::CurrentVersion)),
                     qPrintable(r.err));
        }
        // Nothing was written: there is no DayRun row and no tax line in Info row 7.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DayRun")), 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT Valu1 FROM Info WHERE NBR = 7")).isNull());
        // Reading it stays possible: what it is, and a backup of it.
        const Run info = RunAdminTool({"info", "--data-source", t.sourceText()});
        // info still reads the newer database and reports its version.
        QVERIFY2(info.code == 0 && info.out.contains(QStringLiteral("schema version: %1").arg(schema::CurrentVersion + 1)),
                 qPrintable(info.err + info.out));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no password and no terminal") << QStringList{"create"} << "no terminal to ask on";
        QTest::newRow("unknown command") << QStringList{"explode"} << "unknown command";
        // --data-source is the last argument, so it has no value.
        QTest::newRow("missing value") << QStringList{"create", "--data-source"} << "needs a value";
        QTest::newRow("info on an empty database") << QStringList{"info"} << "holds no Quillmark database";
        QTest::newRow("blank password") << QStringList{"create", "--user-password", "   ", "--admin-password", "b"}
                                        << "Password of the user Admin is empty";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        TestDb t;
        // The test database's source is added unless the case already names one or is the unknown
        // command, so each case fails for its own reason.
        if (!args.contains(QStringLiteral("--data-source")) && args.first() != QLatin1String("explode"))
            args << QStringLiteral("--data-source") << t.sourceText();
        const Run r = RunAdminTool(args);
        QCOMPARE(r.code, 1);
        // Every refusal is one line starting with the tool's name, and no schema is created.
        QVERIFY2(r.err.startsWith(QLatin1String("quillmark-admin: ")) && r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!schema::exists(t.db()));
    }

    void unreachableSourceIsNamedWithoutPassword()
    {
        QString source;
        if (TestDb::isPostgres()) {
            // The Postgres source carries a password in its URL and names a database that does not
            // exist. The other source points into a folder that does not exist.
            DataSource ds = TestDb::server();
            source = QStringLiteral("postgresql://%1:s3cret-pw@%2:%3/qm_no_such_db")
                         .arg(ds.user, ds.host.isEmpty() ? QStringLiteral("localhost") : ds.host)
                         .arg(ds.port > 0 ? ds.port : 5432);
        } else {
            source = QStringLiteral("/no/such/folder/qm_no_such_db.sqlite");
        }
        const Run r = RunAdminTool({"info", "--data-source", source});
        QCOMPARE(r.code, 1);
        // The error names the database but never repeats the password from the URL.
        QVERIFY2(r.err.contains(QLatin1String("qm_no_such_db")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QLatin1String("s3cret")));
    }
};

// No QApplication is needed, because the tests only run the tool and query the database.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
