/*
 * Exercises sign-in against a scratch database: credential checks and the session they fill,
 * rights read per section, the wrong-password throttle, section 9 repair, password changes, the
 * workstation files that remember server, user and mode, connecting in client and server mode,
 * refusal of a newer schema, and the login screen driven by keys and mouse. initTestCase builds
 * the database once and seeds users 2 to 6; the tests expect user 1, Admin with password user-pw,
 * to come from createQuillmark. init resets the Session singleton before each test, while database
 * rows persist from one test to the next.
 */
#include "shell/ui/loginscreen.h"
#include "common/signin.h"
#include "common/messages.h"
#include "common/passwords.h"
#include "common/session.h"
#include "common/workstation.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/schema.h"
#include "shell/ui/dashboard.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

using namespace qm;

// Test object run by QTEST_MAIN; its private slots run in declaration order, and each data-driven
// one runs once per row of its _data table.
class TestSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Valid only after initTestCase has created m_db.
    QSqlDatabase db() const { return m_db->db(); }

    // Inserts a user plus one UsrRight row per section from 1 to sections, each with all five
    // flags set to flag. The password is stored through hashPassword unless hashed is false, which
    // leaves the plain text in PW, the case legacyPasswordIsRehashedOnce relies on. With the
    // defaults, sections 1 to 9 get every flag on, which credentials checks through rights(9).SV
    // and rights(1).Acc1.
    void addUser(int uid, const QString &name, const QString &pw, bool hashed = true, int sections = 9, int flag = 1)
    {
        execute(db(), QStringLiteral("INSERT INTO USR (UID, Name, PW) VALUES (?, ?, ?)"),
                {uid, name, hashed ? hashPassword(pw) : pw});
        for (int s = 1; s <= sections; ++s)
            execute(db(), QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {uid, s, flag, flag, flag, flag, flag});
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        addUser(2, QStringLiteral("Cashier"), QStringLiteral("pass word"));
        addUser(3, QStringLiteral("Legacy"), QStringLiteral("old-plain"), false);
        // Two users share a name and a password; the credentials row for them expects a refusal
        // rather than a pick of either.
        addUser(4, QStringLiteral("Twin"), QStringLiteral("same"));
        addUser(5, QStringLiteral("Twin"), QStringLiteral("same"));
        // Non-ASCII letters and an apostrophe, in both name and password.
        addUser(6, QStringLiteral("Ünal O'Neil"), QStringLiteral("çay"));
    }
    void cleanupTestCase() { m_db.reset(); }
    // Qt runs init before every test function and every data row, so each starts from a reset
    // session.
    void init() { Session::instance().reset(); }

    void credentials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("uid");  // 0: refused
        QTest::newRow("first user") << "Admin" << "user-pw" << 1;
        QTest::newRow("wrong password") << "Admin" << "admin-pw" << 0;
        QTest::newRow("case of the password matters") << "Admin" << "USER-PW" << 0;
        // Blanks around name and password are ignored: this row expects uid 2, and the session
        // name is compared with name.trimmed().
        QTest::newRow("spaces trimmed") << "  Cashier " << " pass word  " << 2;
        QTest::newRow("unknown user") << "Nobody" << "user-pw" << 0;
        QTest::newRow("same name and password twice") << "Twin" << "same" << 0;
        QTest::newRow("quotes and accents") << "Ünal O'Neil" << "çay" << 6;
        // Quote characters in the name and password must match no user.
        QTest::newRow("injection attempt") << "x' OR '1'='1" << "x' OR '1'='1" << 0;
    }
    void credentials()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, uid);
        Session &s = Session::instance();
        // Preset to a non-empty name so that a refused sign-in is seen to clear it rather than
        // keep the previous value.
        s.CurrentUserName = QStringLiteral("stale");
        const bool ok = CheckCredentials(db(), s, name, password);
        QCOMPARE(ok, uid != 0);
        if (ok) {
            QCOMPARE(s.CurrentUserID, uid);
            QCOMPARE(s.CurrentUserName, name.trimmed());
            // The session holds the stored hash, not the typed password.
            QVERIFY(isPasswordHash(s.CurrentUserPassword));
            QVERIFY(s.rights(9).SV && s.rights(1).Acc1);
        } else if (name != QLatin1String("Twin")) {
            QCOMPARE(s.CurrentUserName, QString());
        }
    }

    // User 3 holds a plain-text PW; signing in with it is expected to replace it with a hash of
    // the same password, and the second sign-in then has only that hash to check against.
    void legacyPasswordIsRehashedOnce()
    {
        Session &s = Session::instance();
        QVERIFY(CheckCredentials(db(), s, QStringLiteral("Legacy"), QStringLiteral("old-plain")));
        const QString stored = scalar(db(), QStringLiteral("SELECT PW FROM USR WHERE UID = 3")).toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(verifyPassword(stored, QStringLiteral("old-plain")));
        QVERIFY(CheckCredentials(db(), s, QStringLiteral("Legacy"), QStringLiteral("old-plain")));
        QVERIFY(!CheckCredentials(db(), s, QStringLiteral("Legacy"), stored));  // the hash is no password
    }

    void rightsBySection()
    {
        // Rows are read by their section number; a missing section and a Null flag are off.
        execute(db(), QStringLiteral("INSERT INTO USR (UID, Name, PW) VALUES (7, 'Partial', '')"));
        // Section 2 gets SV on and Acc1 Null; the columns not listed, RPT among them, are left
        // Null as well.
        execute(db(), QStringLiteral("INSERT INTO UsrRight (UID, Sect, SV, Acc1) VALUES (7, 2, 1, NULL)"));
        execute(db(), QStringLiteral("INSERT INTO UsrRight (UID, Sect, Rpt, Edt, Dlt, SV, Acc1, Emp) VALUES (7, 6, 1, 1, 1, 1, 0, 1)"));
        Session &s = Session::instance();
        // Reads user 7's rows into the session; sections 3 to 5 and 7 to 9 have no row at all.
        LoadRights(db(), s, 7);
        // The refund flag is read with its row: on for section 6 here, off (Null) for section 2.
        QVERIFY(s.rights(6).Refund && !s.rights(2).Refund);
        QVERIFY(!s.rights(1).SV && !s.rights(1).RPT);  // no row for section 1: nothing shifted onto it
        QVERIFY(s.rights(2).SV && !s.rights(2).Acc1 && !s.rights(2).RPT);
        QVERIFY(s.rights(6).RPT && s.rights(6).SV);
        // Expected true from the rights just loaded for user 7.
        QVERIFY(s.isManager());
        // No rows: the rights stay as they were.
        LoadRights(db(), s, 99);
        QVERIFY(s.rights(2).SV);
        // Removed because user 7 also has no section-9 row, like the user sectionNineRepaired
        // expects to be the only one reported.
        execute(db(), QStringLiteral("DELETE FROM UsrRight WHERE UID = 7"));
        execute(db(), QStringLiteral("DELETE FROM USR WHERE UID = 7"));
    }

    // For one name, failed() returns 0 for the first three failures; from the fourth the wait
    // doubles from 1000 and is held at 5000, so the eighth gives 5000 where doubling 4000 would
    // give 8000.
    void wrongPasswordsWaitLonger()
    {
        SignInThrottle throttle;
        QList<qint64> waits;
        for (int i = 0; i < 8; ++i)
            waits << throttle.failed(QStringLiteral("Cashier")).count();
        QCOMPARE(waits, (QList<qint64>{0, 0, 0, 1000, 2000, 4000, 5000, 5000}));
        // Names count apart, in any case and spacing; a success starts again.
        QCOMPARE(throttle.failed(QStringLiteral("Admin")).count(), 0);
        // Counted as the ninth failure of the same name once case and blanks are set aside, so it
        // is already at 5000.
        QCOMPARE(throttle.failed(QStringLiteral(" cashier ")).count(), 5000);
        throttle.succeeded(QStringLiteral("CASHIER"));
        QCOMPARE(throttle.failed(QStringLiteral("Cashier")).count(), 0);
    }

    // User 8 has rights rows for sections 1 to 8 only. RepairSection9 reports it as its id and
    // name joined by three spaces and leaves section 9 with no flag set; a second call finds
    // nothing to report. Signing in afterwards still works, with section 8 rights and no SV in
    // section 9.
    void sectionNineRepaired()
    {
        addUser(8, QStringLiteral("Eight"), QStringLiteral("eight"), true, 8);
        const QStringList repaired = RepairSection9(db());
        QCOMPARE(repaired, QStringList{QStringLiteral("8   Eight")});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Edt + Dlt + Rpt + SV + Acc1 + Emp FROM UsrRight WHERE UID = 8 AND Sect = 9")).toInt(), 0);
        QVERIFY(RepairSection9(db()).isEmpty());
        Session &s = Session::instance();
        QVERIFY(CheckCredentials(db(), s, QStringLiteral("Eight"), QStringLiteral("eight")));
        QVERIFY(s.rights(8).SV && !s.rights(9).SV);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("outcome");
        QTest::newRow("wrong previous") << "nope" << "n1" << "n1" << int(PasswordChange::PreviousInvalid);
        QTest::newRow("not confirmed") << "pass word" << "n1" << "n2" << int(PasswordChange::NotConfirmed);
        QTest::newRow("changed") << "pass word" << "new-one" << "new-one" << int(PasswordChange::Changed);
        // Read as sign-in reads them: blanks around the text do not count.
        QTest::newRow("blanks around") << " pass word " << " new pass " << "new pass" << int(PasswordChange::Changed);
        // "   " trims to the same empty text as the empty confirmation, and the expected outcome
        // is Empty.
        QTest::newRow("empty") << "pass word" << "   " << "" << int(PasswordChange::Empty);
    }
    // Each row signs Cashier in, tries the change, and then expects the old password to work
    // exactly when the change was refused. A changed row sets the password back to "pass word", so
    // the next row starts from the seeded password.
    void changePassword()
    {
        QFETCH(QString, previous);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(int, outcome);
        Session &s = Session::instance();
        QVERIFY(CheckCredentials(db(), s, QStringLiteral("Cashier"), QStringLiteral("pass word")));
        QCOMPARE(int(ChangePassword(db(), s, previous, fresh, confirm)), outcome);
        const bool changed = outcome == int(PasswordChange::Changed);
        QCOMPARE(CheckCredentials(db(), s, QStringLiteral("Cashier"), QStringLiteral("pass word")), !changed);
        if (changed) {
            QVERIFY(CheckCredentials(db(), s, QStringLiteral("Cashier"), fresh));
            // fresh is passed untrimmed as the previous password; for the "blanks around" row this
            // depends on the same trimming.
            QVERIFY(ChangePassword(db(), s, fresh, QStringLiteral("pass word"), QStringLiteral("pass word")) == PasswordChange::Changed);
        }
    }

    // With the three files deleted, PrepareWorkstationFiles is expected to return defaults, namely
    // this computer's name as server, Admin as user and Server as mode, and to write the server
    // name back to its file.
    void workstationFiles()
    {
        for (const QString &f : {workstation::serverNameFile(), workstation::lastUserFile(), workstation::modeFile()})
            QFile::remove(f);
        WorkstationStart first = PrepareWorkstationFiles();
        QCOMPARE(first.serverName, workstation::computerName());
        QCOMPARE(first.userName, QStringLiteral("Admin"));
        QCOMPARE(first.mode, QStringLiteral("Server"));
        QCOMPARE(workstation::readLine(workstation::serverNameFile()), workstation::computerName());
        // A server name made only of blanks is treated like a missing one and replaced by the
        // computer name.
        workstation::writeLine(workstation::serverNameFile(), QStringLiteral("    "));
        QCOMPARE(PrepareWorkstationFiles().serverName, workstation::computerName());
        // ToggleMode returns the other mode; after both calls the mode file is expected to read
        // Server again.
        QCOMPARE(ToggleMode(QStringLiteral("Server")), QStringLiteral("Client"));
        QCOMPARE(ToggleMode(QStringLiteral("Client")), QStringLiteral("Server"));
        QCOMPARE(workstation::readLine(workstation::modeFile()), QStringLiteral("Server"));
        // Lower-case "client" in the file is read back as "Client".
        workstation::writeLine(workstation::modeFile(), QStringLiteral("client"));
        QCOMPARE(PrepareWorkstationFiles().mode, QStringLiteral("Client"));
    }

    // On SQLite only the embedded-file connection and the last-user file are checked. On
    // PostgreSQL, client mode signs in with the user and password from the ini file, and server
    // mode signs in as the operating-system user over the server's socket, which the test skips
    // when QUILLMARK_TEST_PG_SOCKET is unset.
    void connectStepInBothModes()
    {
        Session &s = Session::instance();
        if (!TestDb::isPostgres()) {
            // SQLite ignores the mode.
            workstation::writeLine(workstation::lastUserFile(), QStringLiteral("Before"));
            // ConnectStep leaves the last-user file alone; RememberUser writes it, with the name
            // trimmed.
            ConnectStep(s, m_db->sourceText(), QStringLiteral(" Admin "), false);
            QVERIFY(s.Conn().isOpen());
            // The user name is kept only once the sign-in succeeds.
            QCOMPARE(workstation::readLine(workstation::lastUserFile()), QStringLiteral("Before"));
            RememberUser(QStringLiteral(" Admin "));
            QCOMPARE(workstation::readLine(workstation::lastUserFile()), QStringLiteral("Admin"));
            return;
        }
        const QString name = m_db->source().database;
        // Client mode: the login of quillmark.ini, checked by the server.
        execute(db(), QStringLiteral("DROP ROLE IF EXISTS qm_client"));
        execute(db(), QStringLiteral("CREATE ROLE qm_client LOGIN PASSWORD 'cl1ent-pw'"));
        QFile ini(workstation::iniFile());
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[client]\nuser=qm_client\npassword=cl1ent-pw\n");
        ini.close();
        // After a successful connection, this text is what the server-name file must hold.
        const QString server = QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(TestDb::server().port).arg(name);
        ConnectStep(s, server, QStringLiteral("Admin"), false);
        QCOMPARE(scalar(s.Conn(), QStringLiteral("SELECT current_user")).toString(), QStringLiteral("qm_client"));
        QCOMPARE(workstation::readLine(workstation::serverNameFile()), server);

        // A wrong password: refused, named without the password, the server file kept.
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[client]\nuser=qm_client\npassword=wr0ng-secret\n");
        ini.close();
        // A different URL from the one stored, so a refused connection is seen to leave the
        // earlier server name in the file.
        const QString other = QStringLiteral("postgresql://127.0.0.1:%1/%2?sslmode=disable").arg(TestDb::server().port).arg(name);
        try {
            ConnectStep(s, other, QStringLiteral("Admin"), false);
            QFAIL("a wrong password was accepted");
        } catch (const SqlError &e) {
            // The message must name the database but must not contain the password from the ini
            // file.
            QVERIFY2(!e.message().contains(QLatin1String("wr0ng-secret")), qPrintable(e.message()));
            QVERIFY(e.message().contains(name));
        }
        QCOMPARE(workstation::readLine(workstation::serverNameFile()), server);

        // Server mode: the operating-system user over the local socket, no password.
        const QString socket = qEnvironmentVariable("QUILLMARK_TEST_PG_SOCKET");
        if (socket.isEmpty())
            QSKIP("QUILLMARK_TEST_PG_SOCKET not set: server mode needs the server's socket");
        const QString me = systemUserName();
        // The operating-system user needs a login role of the same name; one is created only when
        // pg_roles has none.
        if (scalar(db(), QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {me}).toInt() == 0)
            execute(db(), QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(me));
        ConnectStep(s, QStringLiteral("postgresql:///%1?host=%2&port=%3").arg(name, socket).arg(TestDb::server().port),
                    QStringLiteral("Admin"), true);
        QCOMPARE(scalar(s.Conn(), QStringLiteral("SELECT current_user")).toString(), me);
        closeDatabase(s.connectionName);
    }

    // A database a newer program has upgraded is not opened by this one.
    void newerDatabaseRefused()
    {
        Session &s = Session::instance();
        // A SchemaInfo row one version past schema::CurrentVersion makes ConnectStep throw, with a
        // message naming both versions.
        execute(db(), QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (?)"), {schema::CurrentVersion + 1});
        try {
            ConnectStep(s, m_db->sourceText(), QStringLiteral("Admin"), true);
            QFAIL("a newer database was opened");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), QStringLiteral("This database is at version %1 of the data layout, newer than this program, "
                                                 "which knows versions up to %2. Install the newer Quillmark on this computer; "
                                                 "nothing was changed.").arg(schema::CurrentVersion + 1).arg(schema::CurrentVersion));
        }
        // After the refusal, no connection under the session's name stays registered.
        QVERIFY(!QSqlDatabase::contains(s.connectionName));
        // Removes the added row so that signInScreen can open the same database.
        execute(db(), QStringLiteral("DELETE FROM SchemaInfo WHERE Version > ?"), {schema::CurrentVersion});
    }

    // Drives the login screen with simulated keys and mouse. The server file points to a path that
    // does not exist, so the first Return fails to connect. Double-clicking the read-only server
    // box makes it editable, and Return then moves focus from server to user to password. A wrong
    // user brings the Login error and stores the server but not the failed name. The right user
    // and password open the dashboard, enable the General menu and leave user 1 signed in.
    void signInScreen()
    {
        workstation::writeLine(workstation::serverNameFile(), QStringLiteral("/no/such/place.sqlite"));
        workstation::writeLine(workstation::lastUserFile(), QStringLiteral("Admin"));
        workstation::writeLine(workstation::modeFile(), QStringLiteral("Server"));
        // Collects the messages the screens show; they are read below through shown and lastText.
        ScriptedMessages messages;
        MainWindow main;
        main.exitProgram = [] {};
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.showLogin();
        auto *login = main.findChild<LoginScreen *>(QStringLiteral("frmLogin"));
        QVERIFY(login);
        auto *server = login->findChild<QLineEdit *>(QStringLiteral("Text1"));
        auto *user = login->findChild<QLineEdit *>(QStringLiteral("Text2"));
        auto *password = login->findChild<QLineEdit *>(QStringLiteral("Text3"));
        QCOMPARE(server->text(), QStringLiteral("/no/such/place.sqlite"));
        QCOMPARE(user->text(), QStringLiteral("Admin"));
        QVERIFY(server->isReadOnly());
        QVERIFY(!main.findChild<QMenu *>(QStringLiteral("mnuGeneral"))->isEnabled());
        maybeScreenshots(&main, QStringLiteral("login"));

        // A server that cannot be reached: its description, nothing stored.
        QTest::keyClicks(password, QStringLiteral("user-pw"));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.lastText().contains(QLatin1String("/no/such/place.sqlite")));
        // A failed connection is reported with no icon, unlike the Error icon for wrong
        // credentials further down.
        QCOMPARE(messages.shown.last().icon, MsgIcon::None);
        QCOMPARE(workstation::readLine(workstation::serverNameFile()), QStringLiteral("/no/such/place.sqlite"));

        // Double-click unlocks the server box; typing the right source, then Enter through the fields.
        QTest::mouseDClick(server, Qt::LeftButton);
        QVERIFY(!server->isReadOnly());
        server->selectAll();
        QTest::keyClicks(server, m_db->sourceText());
        QTest::keyClick(server, Qt::Key_Return);
        QVERIFY(server->isReadOnly());
        QVERIFY(user->hasFocus());
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("Nobody"));
        QTest::keyClick(user, Qt::Key_Return);
        QVERIFY(password->hasFocus());
        password->selectAll();
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(messages.lastText(), QStringLiteral("User Name or Password is incorrect. Can not login."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Login"));
        QCOMPARE(messages.shown.last().icon, MsgIcon::Error);
        QCOMPARE(workstation::readLine(workstation::serverNameFile()), m_db->sourceText());
        QCOMPARE(workstation::readLine(workstation::lastUserFile()), QStringLiteral("Admin"));  // not the failed name
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("Admin"));

        password->selectAll();
        QTest::keyClicks(password, QStringLiteral("user-pw"));
        QTest::keyClick(password, Qt::Key_Return);
        // Retried until the dashboard appears, since it may be created only once the event loop
        // runs.
        QTRY_VERIFY(main.findChild<DashboardScreen *>(QStringLiteral("frmMain")));
        // The login screen may either be deleted or only hidden.
        QVERIFY(!main.findChild<LoginScreen *>(QStringLiteral("frmLogin")) ||
                !main.findChild<LoginScreen *>(QStringLiteral("frmLogin"))->isVisible());
        QCOMPARE(Session::instance().CurrentUserID, 1);
        QCOMPARE(workstation::readLine(workstation::lastUserFile()), QStringLiteral("Admin"));
        QVERIFY(main.findChild<QMenu *>(QStringLiteral("mnuGeneral"))->isEnabled());
        auto *dashboard = main.findChild<DashboardScreen *>(QStringLiteral("frmMain"));
        QCOMPARE(dashboard->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("My Cafe"));
        maybeScreenshots(&main, QStringLiteral("dashboard"));
        closeDatabase(Session::instance().connectionName);
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
