#include "admin/database.h"
#include "admin/setup.h"
#include "admin/transfer.h"
#include "common/cafesettings.h"
#include "common/signin.h"
#include "common/workstation.h"
#include "common/session.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/transaction.h"
#include "sales/invoice.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

namespace {

using Run = AdminRun;

// One value as text that reads the same from either database: numbers by
// value, dates and times as ISO text, bytes in hex.
QString canonical(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Short:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QStringLiteral("x") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

// Every row of every table, each table's rows sorted, keyed by table.
QMap<QString, QStringList> everyRow(const QSqlDatabase &db)
{
    QMap<QString, QStringList> all;
    for (const QString &table : schema::tableNames()) {
        QStringList columns;
        for (const QString &c : Dialect::of(db).columnNames(db, table))
            columns << (c.compare(QLatin1String("CTID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("\"CTID\"") : c.toLower());
        columns.sort();
        Query q(db);
        q.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < columns.size(); ++c)
                cells << canonical(q.value(c));
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        all.insert(table, rows);
    }
    return all;
}

// The first table whose rows differ, with the first differing row.
QString difference(const QMap<QString, QStringList> &a, const QMap<QString, QStringList> &b)
{
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QStringList other = b.value(it.key());
        if (it.value() == other)
            continue;
        for (int i = 0; i < qMax(it.value().size(), other.size()); ++i)
            if (it.value().value(i) != other.value(i))
                return QStringLiteral("%1 (%2 / %3 rows): %4  <>  %5")
                    .arg(it.key())
                    .arg(it.value().size())
                    .arg(other.size())
                    .arg(it.value().value(i), other.value(i));
    }
    return {};
}

qint64 sell(const QSqlDatabase &db, const QDate &day, int n, bool receive)
{
    static const char *items[][3] = {{"201", "Classic Burger", "11.50"}, {"101", "Tomato Soup", "4.50"},
                                     {"301", "Chocolate Cake", "5.00"}};
    sales::Header h;
    const int lines = 1 + n % 3;
    for (int l = 0; l < lines; ++l) {
        const auto *item = items[(n + l) % 3];
        const double rate = QString::fromLatin1(item[2]).toDouble(), quantity = 1 + (n + l) % 2;
        h.lines << sales::Line{l + 1, QString::fromLatin1(item[0]), QString::fromLatin1(item[1]), 1.25, rate, quantity, rate * quantity};
    }
    h.date = h.today = day;
    h.time = QTime(9 + n % 12, 15);
    h.orderType = 2;
    h.table = 0;
    h.waiter = 1;
    h.qtNumbers = {QStringLiteral("K%1-%2").arg(day.toString(QStringLiteral("MMdd"))).arg(n)};
    h.shift = 1;
    h.user = 1;
    const sales::SaveResult sold = sales::SaveInvoice(db, h);
    if (sold.refusal.refused())
        throw SqlError(sold.refusal.message);
    if (receive && sales::ReceiveInvoice(db, sold.invNo).refused())
        throw SqlError(QStringLiteral("not received"));
    return sold.invNo;
}

// The small test café with a week of sales and a little of everything else: a
// logo, a bank with entries, expenses, ledger lines, an audit line, and
// figures that are not round.
void fillCafe(const QSqlDatabase &db)
{
    setup::CreateOptions o;
    o.userPassword = QStringLiteral("user-pw");
    o.adminPassword = QStringLiteral("admin-pw");
    setup::createDatabase(db, o);
    FillSmallCafe(db);
    const QDate start = QDate::currentDate().addDays(-7);
    for (int d = 0; d < 7; ++d)
        for (int n = 0; n < 6; ++n)
            sell(db, start.addDays(d), d * 6 + n, !(d == 6 && n == 5));
    QByteArray logo("\x89PNG\r\n\x1a\n", 8);
    logo.append('\0').append("logo bytes", 10);
    execute(db, QStringLiteral("UPDATE Info SET Picture = ?, FileLength = ? WHERE NBR = 1"), {logo, QString::number(logo.size())});
    execute(db, QStringLiteral("UPDATE Stock SET Cost = ? WHERE SNO = 1"), {1.0 / 3.0});
    execute(db, QStringLiteral("INSERT INTO Bank (BSNO, Name, AccNo, AcTitle, Contact) VALUES (1, ?, ?, ?, ?)"),
            {QStringLiteral("City Bank"), QStringLiteral("00-1234"), QStringLiteral("Cafe"), QString()});
    for (int i = 1; i <= 3; ++i)
        execute(db, QStringLiteral("INSERT INTO BStat (NBR, BSNO, Dat, Detail, Deposite, Withdrawal, Bal, USR) "
                                   "VALUES (?, 1, ?, ?, ?, 0, ?, 1)"),
                {i, start.addDays(i), QStringLiteral("Deposit %1").arg(i), 1000.25 * i, 1000.25 * i * (i + 1) / 2});
    execute(db, QStringLiteral("INSERT INTO ExpHead (EHead, HName) VALUES (10, ?)"), {QStringLiteral("Rent")});
    execute(db, QStringLiteral("INSERT INTO Exp (SNO, Dat, EHead, HName, Details, Amount, USR) VALUES (1, ?, 10, ?, ?, ?, 1)"),
            {start, QStringLiteral("Rent"), QStringLiteral("December\tfirst half"), 45000.5});
    execute(db, QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                               "VALUES (1, 1, ?, 7, ?, 0, 0, 2500, -2500, 1)"),
            {start, QStringLiteral("Payment")});
    execute(db, QStringLiteral("INSERT INTO AuditLog (Dat, At, Action, InvNo, Details, Amount, UID, CompN, Reason) "
                               "VALUES (?, ?, ?, 3, ?, 1002, 1, ?, ?)"),
            {start, QStringLiteral("10:00:00"), QStringLiteral("Cancelled"), QStringLiteral("Invoice 3"),
             QStringLiteral("till-1"), QStringLiteral("Käse vergessen")});
}

} // namespace

// Bringing a backup back, and moving a café between the embedded database and
// a PostgreSQL server, with the admin tool as a café runs it.
class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
    }

    // Client-mode tills sign in with a login of their own (not a superuser's)
    // and sell, on the café, on a copy of it, on a restore of its backup and
    // after an upgrade put back rights that were lost.
    void tillsSellWithTheirOwnLogin()
    {
        if (!TestDb::isPostgres())
            QSKIP("till logins are a PostgreSQL server's");
        TestDb t;
        QM_CHECK(fillCafe(t.db()));
        const QString login = QStringLiteral("qm_till_%1").arg(QCoreApplication::applicationPid());
        struct DropLogin {
            QString login;
            ~DropLogin()
            {
                const QSqlDatabase c = openDatabase(TestDb::server(), LoginMode::Server, {}, QStringLiteral("droplogin"));
                tryStep(c, [&] { execute(c, QStringLiteral("DROP OWNED BY %1").arg(login)); });
                tryStep(c, [&] { execute(c, QStringLiteral("DROP ROLE IF EXISTS %1").arg(login)); });
                closeDatabase(QStringLiteral("droplogin"));
            }
        } dropLogin{login};
        Run r = RunAdminTool({"set-till-login", "--data-source", t.sourceText(), "--user", login, "--password", "first pass"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = RunAdminTool({"set-till-login", "--data-source", t.sourceText(), "--user", login, "--password", "till's pass"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(RunAdminTool({"set-till-login", "--data-source", t.sourceText(), "--user", "postgres", "--password", "x"}).err,
                 QStringLiteral("quillmark-admin: postgres is not a till login: it is a superuser or the login running this.\n"));
        // Signs in as the till would (its login and password, over the network) and sells; empty when it could.
        static int serial = 500;
        auto tillSells = [&](DataSource where, const QString &password) {
            where.user = login;
            where.password = password;
            QString failed;
            try {
                const QSqlDatabase c = openDatabase(where, LoginMode::Server, {}, QStringLiteral("till"));
                sell(c, QDate::currentDate(), ++serial, true);
            } catch (const SqlError &e) {
                failed = e.message();
            }
            closeDatabase(QStringLiteral("till"));
            return failed;
        };
        QCOMPARE(tillSells(t.source(), QStringLiteral("till's pass")), QString());
        QVERIFY(!tillSells(t.source(), QStringLiteral("first pass")).isEmpty());

        DataSource copy = t.source(), restored = t.source();
        copy.database = t.source().database + QStringLiteral("_copy");
        restored.database = t.source().database + QStringLiteral("_restored");
        struct Drop {
            QStringList names;
            ~Drop()
            {
                ServerDatabases server(TestDb::server(), LoginMode::Server, {}, QStringLiteral("cleanup"));
                for (const QString &n : names)
                    if (server.exists(n))
                        server.drop(n);
            }
        } drop{{copy.database, restored.database}};
        r = RunAdminTool({"copy", "--from", t.sourceText(), "--to", copy.toText()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(tillSells(copy, QStringLiteral("till's pass")), QString());

        QTemporaryDir backups;
        CafeSettings(t.db()).setBackupFolder(backups.path() + QLatin1Char('/'));
        const admin::BackupResult backup = admin::TakeBackup(t.db(), QDateTime::currentDateTime());
        QVERIFY2(backup.ok(), qPrintable(backup.error));
        r = RunAdminTool({"restore", "--from", backup.file, "--data-source", restored.toText()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(tillSells(restored, QStringLiteral("till's pass")), QString());

        // Rights lost (tables made by hand, a restore elsewhere): the upgrade gives them back.
        execute(t.db(), QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(QLatin1String(schema::kTillsRole)));
        QVERIFY(tillSells(t.source(), QStringLiteral("till's pass")).contains(QLatin1String("permission denied")));
        r = RunAdminTool({"upgrade", "--data-source", t.sourceText()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(tillSells(t.source(), QStringLiteral("till's pass")), QString());

        // A till whose client login is wrong is told where the login comes from.
        QVERIFY(workstation::setClientCredentials({login, QStringLiteral("not the pass")}));
        DataSource server = t.source();
        server.user.clear();
        server.password.clear();
        QString said;
        try {
            ConnectStep(Session::instance(), server.toText(), QStringLiteral("Admin"), false);
        } catch (const SqlError &e) {
            said = e.message();
        }
        closeDatabase(Session::instance().connectionName);
        QVERIFY2(said.contains(QStringLiteral("Client mode signs in as \"%1\", the [client] user and password of %2")
                                   .arg(login, workstation::iniFile())),
                 qPrintable(said));
    }

    // A backup taken by the program comes back whole; a database holding data
    // is kept unless --replace, and then kept aside, not lost.
    void restoreRoundTrip()
    {
        TestDb t;
        QM_CHECK(fillCafe(t.db()));
        QTemporaryDir backups;
        CafeSettings(t.db()).setBackupFolder(backups.path() + QLatin1Char('/'));
        const auto atBackup = everyRow(t.db());
        const admin::BackupResult backup = admin::TakeBackup(t.db(), QDateTime::currentDateTime());
        QVERIFY2(backup.ok(), qPrintable(backup.error));

        // A sale after the backup: in the database that is replaced.
        QM_CHECK(sell(t.db(), QDate::currentDate(), 99, true));
        const auto later = everyRow(t.db());
        QVERIFY(later != atBackup);
        QSqlDatabase(t.db()).close();

        Run r = RunAdminTool({"restore", "--from", backup.file, "--data-source", t.sourceText()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("already holds data; nothing was restored. Give --replace")), qPrintable(r.err));
        QVERIFY(difference(everyRow(t.db()), later).isEmpty());
        QSqlDatabase(t.db()).close();

        r = RunAdminTool({"restore", "--from", backup.file, "--data-source", t.sourceText(), "--replace"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QLatin1String("[4/4] Restored")), qPrintable(r.out));
        {
            // Into an empty database: every step is told, none skipped.
            TestDb empty(QStringLiteral("empty"));
            const Run into = RunAdminTool({"restore", "--from", backup.file, "--data-source", empty.sourceText()});
            QVERIFY2(into.code == 0, qPrintable(into.err));
            for (int step = 0; step <= 4; ++step)
                QVERIFY2(into.out.contains(QStringLiteral("[%1/4] ").arg(step)), qPrintable(into.out));
        }
        const QString restoredDiff = difference(everyRow(t.db()), atBackup);
        QVERIFY2(restoredDiff.isEmpty(), qPrintable(restoredDiff));
        QCOMPARE(schema::version(t.db()), schema::CurrentVersion);

        // The replaced database, with the later sale, is kept under the name given.
        const QRegularExpressionMatch kept =
            QRegularExpression(QStringLiteral("kept as (.+)\\.\\n")).match(r.out);
        QVERIFY2(kept.hasMatch(), qPrintable(r.out));
        DataSource aside = t.source();
        if (TestDb::isPostgres())
            aside.database = kept.captured(1);
        else
            aside.sqlitePath = kept.captured(1);
        {
            const QSqlDatabase keptDb = openDatabase(aside, LoginMode::Server, {}, QStringLiteral("kept"));
            QVERIFY(difference(everyRow(keptDb), later).isEmpty());
        }
        closeDatabase(QStringLiteral("kept"));
        if (TestDb::isPostgres()) {
            ServerDatabases server(TestDb::server(), LoginMode::Server, {}, QStringLiteral("cleanup"));
            server.drop(aside.database);
        }
    }

    // A café file that a running program has open is never moved aside under it.
    void restoreRefusesAnOpenDatabase()
    {
        if (TestDb::isPostgres())
            QSKIP("a server database in use cannot be renamed; the server refuses that itself");
        TestDb t;
        QM_CHECK(fillCafe(t.db()));
        QTemporaryDir backups;
        CafeSettings(t.db()).setBackupFolder(backups.path() + QLatin1Char('/'));
        const admin::BackupResult backup = admin::TakeBackup(t.db(), QDateTime::currentDateTime());
        QVERIFY2(backup.ok(), qPrintable(backup.error));
        // The program goes on with the file open, as a till does all day.
        QM_CHECK(sell(t.db(), QDate::currentDate(), 99, true));
        const auto before = everyRow(t.db());

        const Run r = RunAdminTool({"restore", "--from", backup.file, "--data-source", t.sourceText(), "--replace"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("is in use by Quillmark or another program; nothing was restored")), qPrintable(r.err));
        QCOMPARE(QDir(QFileInfo(t.source().sqlitePath).absolutePath()).entryList({QStringLiteral("*replaced*")}, QDir::Files),
                 QStringList());
        // What the program writes next still reaches the café's own file.
        QM_CHECK(sell(t.db(), QDate::currentDate(), 98, true));
        const Run info = RunAdminTool({"info", "--data-source", t.sourceText()});
        QVERIFY2(info.out.contains(QStringLiteral("InvM: %1\n").arg(scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM InvM")).toInt())),
                 qPrintable(info.out + info.err));
        QVERIFY(everyRow(t.db()) != before);
    }

    void restoreRefusesWrongFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a backup") << QByteArray("Menu;Price\nTea;250\n") << QStringLiteral("is not a Quillmark backup");
        QTest::newRow("the other kind")
            << (TestDb::isPostgres() ? QByteArray("SQLite format 3\0 and more", 25) : QByteArray("PGDMP\x01\x0e\x00"))
            << (TestDb::isPostgres() ? QStringLiteral("is a backup of an embedded database")
                                     : QStringLiteral("is a PostgreSQL backup"));
    }
    void restoreRefusesWrongFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestDb t;
        QM_CHECK(t.createQuillmark());
        QM_CHECK(FillSmallCafe(t.db()));
        const auto before = everyRow(t.db());
        QSqlDatabase(t.db()).close();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("backup.bak"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const Run r = RunAdminTool({"restore", "--from", file, "--data-source", t.sourceText(), "--replace"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(difference(everyRow(t.db()), before).isEmpty());
    }

    // The program restores its own embedded database: refusals leave its
    // connection open; the restore closes it, and the database it had open is
    // kept aside with everything written after the backup.
    void restoreInProgram()
    {
        TestDb t;
        QM_CHECK(fillCafe(t.db()));
        QTemporaryDir backups;
        CafeSettings(t.db()).setBackupFolder(backups.path() + QLatin1Char('/'));
        const admin::BackupResult backup = admin::TakeBackup(t.db(), QDateTime::currentDateTime());
        QVERIFY2(backup.ok(), qPrintable(backup.error));
        const auto atBackup = everyRow(t.db());
        const QString till = QStringLiteral("till");
        auto tillOpen = [&] { return QSqlDatabase::database(till, false).isOpen(); };
        openDatabase(t.source(), LoginMode::Server, {}, till);
        const auto refusal = [&](const QString &file) {
            try {
                admin::RestoreInProgram(till, file);
            } catch (const FileError &e) {
                return e.message();
            }
            return QString();
        };
        if (TestDb::isPostgres()) {
            QVERIFY(!admin::RestoresInProgram(QSqlDatabase::database(till, false)));
            QVERIFY2(refusal(backup.file).contains(QLatin1String("on a PostgreSQL server: restore it there with quillmark-admin restore")),
                     qPrintable(refusal(backup.file)));
            QVERIFY(tillOpen());
            closeDatabase(till);
            return;
        }
        QM_CHECK(sell(QSqlDatabase::database(till, false), QDate::currentDate(), 99, true));
        const auto later = everyRow(t.db());
        QVERIFY(later != atBackup);
        QVERIFY(refusal(t.source().sqlitePath).endsWith(QStringLiteral("is the café's database in use, not a backup; nothing was restored.")));
        QVERIFY(refusal(t.source().sqlitePath + QStringLiteral("-wal")).contains(QStringLiteral("is the café's database in use")));
        QVERIFY(refusal(backups.filePath(QStringLiteral("gone.bak"))).contains(QLatin1String("is not there")));
        QVERIFY(tillOpen());
        QVERIFY(difference(everyRow(t.db()), later).isEmpty());

        QSqlDatabase(t.db()).close();  // the suite's own look at the file
        const admin::RestoreResult r = admin::RestoreInProgram(till, backup.file);
        QVERIFY(!QSqlDatabase::contains(till));
        const QString restoredDiff = difference(everyRow(t.db()), atBackup);
        QVERIFY2(restoredDiff.isEmpty(), qPrintable(restoredDiff));
        DataSource aside = t.source();
        aside.sqlitePath = r.keptAs;
        QVERIFY(QFileInfo(r.keptAs).fileName().contains(QLatin1String(".replaced_")));
        {
            const QSqlDatabase keptDb = openDatabase(aside, LoginMode::Server, {}, QStringLiteral("kept"));
            QVERIFY(difference(everyRow(keptDb), later).isEmpty());
        }
        closeDatabase(QStringLiteral("kept"));
    }

    // The café moves to a server and back: every row of every table equal,
    // invoice numbers going on after the copied ones, and a till signing in.
    void copyToServerAndBack()
    {
        if (!TestDb::isPostgres())
            QSKIP("copies to and from the PostgreSQL server of the _pg suite");
        QTemporaryDir dir;
        DataSource embedded;
        embedded.kind = DataSource::Kind::SqliteFile;
        embedded.sqlitePath = dir.filePath(QStringLiteral("cafe.sqlite"));
        QMap<QString, QStringList> original;
        {
            const QSqlDatabase db = openDatabase(embedded, LoginMode::Server, {}, QStringLiteral("embedded"), OpenFor::Create);
            QM_CHECK(fillCafe(db));
            original = everyRow(db);
        }
        closeDatabase(QStringLiteral("embedded"));
        QVERIFY(original.value(QStringLiteral("InvM")).size() == 42);

        TestDb server;
        QSqlDatabase(server.db()).close();
        Run r = RunAdminTool({"copy", "--from", embedded.sqlitePath, "--to", server.sourceText()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A progress line per table, in order.
        const QStringList tables = schema::tableNames();
        for (int i = 0; i < tables.size(); ++i) {
            const QString line = QStringLiteral("[%1/%2] %3: ").arg(i + 1, 2).arg(tables.size()).arg(tables.at(i));
            QVERIFY2(r.out.contains(line), qPrintable(line));
        }
        QVERIFY2(r.out.contains(QLatin1String("] InvM: 42 rows\n")), qPrintable(r.out));
        QString diff = difference(original, everyRow(server.db()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        // Nothing goes into a database that holds data.
        r = RunAdminTool({"copy", "--from", embedded.sqlitePath, "--to", server.sourceText()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("already holds data")), qPrintable(r.err));

        const QString back = dir.filePath(QStringLiteral("back.sqlite"));
        r = RunAdminTool({"copy", "--from", server.sourceText(), "--to", back});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        {
            DataSource again = embedded;
            again.sqlitePath = back;
            const QSqlDatabase db = openDatabase(again, LoginMode::Server, {}, QStringLiteral("back"));
            diff = difference(original, everyRow(db));
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            const qint64 last = scalar(db, QStringLiteral("SELECT MAX(InvNo) FROM InvM")).toLongLong();
            QCOMPARE(sell(db, QDate::currentDate(), 1, true), last + 1);
        }
        closeDatabase(QStringLiteral("back"));

        // On the server: the next invoice follows the copied ones, the copied
        // audit line stays as it was, and a second till signs in.
        const qint64 last = scalar(server.db(), QStringLiteral("SELECT MAX(InvNo) FROM InvM")).toLongLong();
        QCOMPARE(sell(server.db(), QDate::currentDate(), 2, true), last + 1);
        QVERIFY_THROWS_EXCEPTION(SqlError, execute(server.db(), QStringLiteral("DELETE FROM AuditLog")));
        Session till;
        till.connectionName = QStringLiteral("second_till");
        QM_CHECK(ConnectStep(till, server.sourceText(), QStringLiteral("Admin"), true));
        QVERIFY(CheckCredentials(till.Conn(), till, QStringLiteral("Admin"), QStringLiteral("user-pw")));
        QCOMPARE(till.CurrentUserID, 1);
        closeDatabase(till.connectionName);
    }

    // Texts COPY's text format has to escape, bytes, the days at either end
    // of the calendar and doubles that need all their digits come back the
    // same from the server and from the copy back, an empty text apart from
    // none at all.
    void copyKeepsAwkwardValues()
    {
        if (!TestDb::isPostgres())
            QSKIP("copies to and from the PostgreSQL server of the _pg suite");
        const QStringList texts{QStringLiteral("tab\there\t"), QStringLiteral("two\nlines\n"), QStringLiteral("carriage\r\nreturn\r"),
                                QStringLiteral("back\\slash \\t \\n"), QStringLiteral("\\N"), QStringLiteral("\\"),
                                QStringLiteral("\\."), QStringLiteral("quotes ' '' and \" \"\""), QStringLiteral("\\x41 \\\\x41"),
                                QStringLiteral("Crème brûlée, Käse, Ñandú, 寿司, 🍰"), QStringLiteral(""), QStringLiteral(" spaced "),
                                QStringLiteral("NULL"), QStringLiteral("semi;colon,comma|pipe\u00a0\u2028")};
        const QList<double> amounts{1.0 / 3.0, 0.1 + 0.2, 1e-300, 2.2250738585072014e-308, 4.9e-324, 1.7976931348623157e308,
                                    -123456789.12345679, 0.0};
        const QList<QDate> days{QDate(1, 1, 1), QDate(9999, 12, 31), QDate(2024, 2, 29), QDate(1969, 12, 31)};
        QTemporaryDir dir;
        DataSource embedded;
        embedded.kind = DataSource::Kind::SqliteFile;
        embedded.sqlitePath = dir.filePath(QStringLiteral("cafe.sqlite"));
        QMap<QString, QStringList> original;
        {
            const QSqlDatabase db = openDatabase(embedded, LoginMode::Server, {}, QStringLiteral("embedded"), OpenFor::Create);
            setup::CreateOptions o;
            o.userPassword = QStringLiteral("user-pw");
            o.adminPassword = QStringLiteral("admin-pw");
            QM_CHECK(setup::createDatabase(db, o));
            QM_CHECK(execute(db, QStringLiteral("INSERT INTO ExpHead (EHead, HName) VALUES (1, ?)"), {texts.at(0)}));
            for (int i = 0; i < texts.size(); ++i)
                QM_CHECK(execute(db, QStringLiteral("INSERT INTO Exp (SNO, Dat, EHead, HName, Details, Amount, USR) "
                                                    "VALUES (?, ?, 1, ?, ?, ?, ?)"),
                                 {i + 1, days.at(i % days.size()), texts.at((i + 1) % texts.size()), texts.at(i),
                                  amounts.at(i % amounts.size()), i % 2 ? QVariant(-i) : QVariant()}));
            QM_CHECK(execute(db, QStringLiteral("INSERT INTO Exp (SNO, Dat, EHead, HName, Details, Amount, USR) "
                                                "VALUES (?, NULL, NULL, NULL, NULL, NULL, NULL)"), {texts.size() + 1}));
            QByteArray everyByte;
            for (int b = 0; b < 256; ++b)
                everyByte.append(char(b));
            QCOMPARE(execute(db, QStringLiteral("UPDATE Info SET Picture = ?, Des1 = ? WHERE NBR = 1"),
                             {everyByte + QByteArray("\\\t\n\r"), texts.at(9)}), 1);
            QM_CHECK(execute(db, QStringLiteral("INSERT INTO AuditLog (Dat, At, Action, InvNo, Details, Amount, UID, CompN, Reason) "
                                                "VALUES (?, ?, ?, 1, ?, ?, 1, ?, ?)"),
                             {days.at(0), QStringLiteral("23:59:59"), texts.at(2), texts.at(3), amounts.at(0), texts.at(4), QString()}));
            original = everyRow(db);
        }
        closeDatabase(QStringLiteral("embedded"));
        QCOMPARE(original.value(QStringLiteral("Exp")).size(), texts.size() + 1);

        TestDb server;
        QSqlDatabase(server.db()).close();
        Run r = RunAdminTool({"copy", "--from", embedded.sqlitePath, "--to", server.sourceText()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QString diff = difference(original, everyRow(server.db()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Read back by the server itself, not only through the same driver.
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(scalar(server.db(), QStringLiteral("SELECT COUNT(*) FROM Exp WHERE SNO = ? AND Details = ? AND HName = ? "
                                                        "AND Amount = ? AND Dat = ?"),
                            {i + 1, texts.at(i), texts.at((i + 1) % texts.size()), amounts.at(i % amounts.size()),
                             days.at(i % days.size())}).toInt(), 1);
        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT COUNT(*) FROM Exp WHERE Details IS NULL")).toInt(), 1);
        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT COUNT(*) FROM Exp WHERE Details = ''")).toInt(), 1);
        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT length(Picture) FROM Info WHERE NBR = 1")).toInt(), 260);

        const QString back = dir.filePath(QStringLiteral("back.sqlite"));
        r = RunAdminTool({"copy", "--from", server.sourceText(), "--to", back});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        DataSource again = embedded;
        again.sqlitePath = back;
        {
            const QSqlDatabase db = openDatabase(again, LoginMode::Server, {}, QStringLiteral("back"));
            diff = difference(original, everyRow(db));
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Exp WHERE Details IS NULL")).toInt(), 1);
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Exp WHERE Details = ''")).toInt(), 1);
        }
        closeDatabase(QStringLiteral("back"));
    }

    // A café copied by a role that owns its new database and nothing else:
    // no warnings about tables the role may not touch, statistics made for
    // the tables written, and a table of many rows counted as it goes.
    void copyByAPlainRole()
    {
        if (!TestDb::isPostgres())
            QSKIP("copies to the PostgreSQL server of the _pg suite");
        const int many = 120000;
        QTemporaryDir dir;
        DataSource embedded;
        embedded.kind = DataSource::Kind::SqliteFile;
        embedded.sqlitePath = dir.filePath(QStringLiteral("cafe.sqlite"));
        double total = 0;
        {
            const QSqlDatabase db = openDatabase(embedded, LoginMode::Server, {}, QStringLiteral("embedded"), OpenFor::Create);
            QM_CHECK(fillCafe(db));
            QM_CHECK(execute(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                                "INSERT INTO Exp (SNO, Dat, EHead, HName, Details, Amount, USR) "
                                                "SELECT i, '2025-06-01', 10, 'Rent', 'Line ' || i, i / 7.0, 1 FROM n"),
                             {many}));
            total = scalar(db, QStringLiteral("SELECT SUM(Amount) FROM Exp")).toDouble();
        }
        closeDatabase(QStringLiteral("embedded"));

        TestDb server;
        const QString name = server.source().database;
        execute(server.db(), QStringLiteral("DROP ROLE IF EXISTS qm_copier"));
        execute(server.db(), QStringLiteral("CREATE ROLE qm_copier LOGIN PASSWORD 'c0pier-pw'"));
        execute(server.db(), QStringLiteral("ALTER DATABASE %1 OWNER TO qm_copier").arg(name));
        QSqlDatabase(server.db()).close();
        const QString target = QStringLiteral("postgresql://qm_copier:c0pier-pw@127.0.0.1:%1/%2").arg(TestDb::server().port).arg(name);
        const Run r = RunAdminTool({"copy", "--from", embedded.sqlitePath, "--to", target});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("WARNING")) && !r.err.contains(QLatin1String("superuser")), qPrintable(r.err));

        // Exp: a line at 50,000 and 100,000 rows, then its own line.
        const QStringList tables = schema::tableNames();
        const int at = int(tables.indexOf(QStringLiteral("Exp")));
        QVERIFY(at >= 0);
        const QLocale locale;
        for (int rows : {50000, 100000})
            QVERIFY2(r.out.contains(QStringLiteral("[%1/%2] Exp: %3 of %4 rows\n").arg(at, 2).arg(tables.size())
                                        .arg(locale.toString(rows), locale.toString(many))),
                     qPrintable(r.out));
        QCOMPARE(r.out.count(QStringLiteral("] Exp: ")), 3);
        QVERIFY2(r.out.contains(QStringLiteral("[%1/%2] Exp: %3 rows\n").arg(at + 1, 2).arg(tables.size()).arg(locale.toString(many))),
                 qPrintable(r.out));
        QCOMPARE(r.out.count(QLatin1String(" rows\n")) + r.out.count(QLatin1String(" row\n")), tables.size() + 2);

        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt(), many);
        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT SUM(Amount) FROM Exp")).toDouble(), total);
        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT COUNT(DISTINCT tablename) FROM pg_stats WHERE schemaname = current_schema() "
                                                    "AND tablename IN ('exp', 'invm', 'invoice', 'menuitem')")).toInt(), 4);
        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'exp'")).toString(),
                 QStringLiteral("qm_copier"));

        execute(server.db(), QStringLiteral("REASSIGN OWNED BY qm_copier TO CURRENT_USER"));
        execute(server.db(), QStringLiteral("DROP OWNED BY qm_copier"));
        execute(server.db(), QStringLiteral("DROP ROLE qm_copier"));
    }

    // Old rows a server cannot take (a date the embedded database kept as
    // any text) stop the copy with the table named and the target called
    // partial, not a copy taken for whole.
    void copyStopsClearly()
    {
        if (!TestDb::isPostgres())
            QSKIP("copies to the PostgreSQL server of the _pg suite");
        QTemporaryDir dir;
        DataSource embedded;
        embedded.kind = DataSource::Kind::SqliteFile;
        embedded.sqlitePath = dir.filePath(QStringLiteral("old.sqlite"));
        {
            const QSqlDatabase db = openDatabase(embedded, LoginMode::Server, {}, QStringLiteral("embedded"), OpenFor::Create);
            QM_CHECK(fillCafe(db));
            QM_CHECK(execute(db, QStringLiteral("UPDATE Exp SET Dat = 'the 3rd' WHERE SNO = 1")));
        }
        closeDatabase(QStringLiteral("embedded"));
        TestDb server;
        QSqlDatabase(server.db()).close();
        const Run r = RunAdminTool({"copy", "--from", embedded.sqlitePath, "--to", server.sourceText()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("The copy stopped at the table Exp: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("The target holds only part of the café: delete the database %1 on the server "
                                               "(dropdb %1) before copying again.").arg(server.source().database)),
                 qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("nothing was saved")), qPrintable(r.err));
        QVERIFY2(r.out.contains(QLatin1String("] ExpHead: 1 row\n")), qPrintable(r.out));
        QCOMPARE(scalar(server.db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt(), 0);  // that table's unit of work undone
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
