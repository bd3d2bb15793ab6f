#include "admin/setup.h"
#include "admin/users.h"
#include "common/cafesettings.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/signin.h"
#include "common/workstation.h"
#include "db/connection.h"
#include "db/query.h"
#include "admin/ui/firstrunscreen.h"
#include "support/screens.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QtTest>

using namespace qm;

// The first start of a workstation without its café: the offer, the checks
// of the typed passwords, and the café it makes.
class TestFirstRun : public QObject {
    Q_OBJECT

    QString cafeFile() const { return QDir(workstation::folder()).filePath(QStringLiteral("ROVuri.sqlite")); }

    void type(FirstRunDialog &d, const char *box, const QString &text)
    {
        auto *e = d.findChild<QLineEdit *>(QString::fromLatin1(box));
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

    DataSource missing()
    {
        const auto m = setup::MissingCafe();
        return m ? *m : DataSource{};
    }

private slots:
    void initTestCase() { useTemporaryWorkstation(); }
    void init()
    {
        removeSqliteFiles(cafeFile());
        QFile::remove(workstation::serverNameFile());
    }

    void offeredOnlyWithoutTheEmbeddedFile()
    {
        const auto first = setup::MissingCafe();
        QVERIFY(first.has_value());
        QCOMPARE(first->sqlitePath, cafeFile());
        // A till set to a server is not offered a café of its own.
        workstation::writeLine(workstation::serverNameFile(), QStringLiteral("cafe-server:5432"));
        QVERIFY(!setup::MissingCafe().has_value());
        workstation::writeLine(workstation::serverNameFile(), workstation::computerName());
        QVERIFY(setup::MissingCafe().has_value());
        QFile(cafeFile()).open(QIODevice::WriteOnly);
        QVERIFY(!setup::MissingCafe().has_value());
    }

    void refusesUntilTheBoxesAreRight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("userAgain");
        QTest::addColumn<QString>("admin");
        QTest::addColumn<QString>("adminAgain");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << "  " << "till1" << "till1" << "boss" << "boss" << "Type the name of the café." << "txtCafeName";
        QTest::newRow("no user password") << "Corner" << "   " << "" << "boss" << "boss"
                                          << "Type a password for the user Admin." << "txtUserPassword";
        QTest::newRow("user passwords differ") << "Corner" << "till1" << "till2" << "boss" << "boss"
                                               << "The two passwords of the user Admin differ. Type them again."
                                               << "txtUserPassword";
        QTest::newRow("no admin password") << "Corner" << "till1" << "till1" << "" << ""
                                           << "Type the administrator password." << "txtAdminPassword";
        QTest::newRow("admin passwords differ") << "Corner" << "till1" << "till1" << "boss" << "bos"
                                                << "The two administrator passwords differ. Type them again."
                                                << "txtAdminPassword";
    }
    void refusesUntilTheBoxesAreRight()
    {
        QFETCH(QString, name);
        QFETCH(QString, user);
        QFETCH(QString, userAgain);
        QFETCH(QString, admin);
        QFETCH(QString, adminAgain);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedMessages messages;
        FirstRunDialog d(missing());
        d.show();
        QApplication::setActiveWindow(&d);
        type(d, "txtCafeName", name);
        type(d, "txtUserPassword", user);
        type(d, "txtUserPassword2", userAgain);
        type(d, "txtAdminPassword", admin);
        type(d, "txtAdminPassword2", adminAgain);
        QTest::keyClick(&d, Qt::Key_Return);
        QCOMPARE(messages.lastText(), message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(d.isVisible());
        QVERIFY(!QFile::exists(cafeFile()));
    }

    void createsTheCafe_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("demo") << true;
        QTest::newRow("empty") << false;
    }
    void createsTheCafe()
    {
        QFETCH(bool, demo);
        ScriptedMessages messages;
        FirstRunDialog d(missing());
        d.show();
        QApplication::setActiveWindow(&d);
        maybeScreenshots(&d, QStringLiteral("firstrun"));
        if (!demo)
            QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optEmpty")), Qt::LeftButton);
        type(d, "txtCafeName", QStringLiteral("Corner Coffee"));
        type(d, "txtUserPassword", QStringLiteral("till-secret "));
        type(d, "txtUserPassword2", QStringLiteral("till-secret"));
        type(d, "txtAdminPassword", QStringLiteral("boss-secret"));
        type(d, "txtAdminPassword2", QStringLiteral("boss-secret"));
        if (!demo) {
            // A currency with cents, picked by keys.
            auto *decimals = d.findChild<QComboBox *>(QStringLiteral("cboMoneyDecimals"));
            decimals->setFocus();
            QTest::keyClick(decimals, Qt::Key_Down);
        }
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdCreate")), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("The café is ready. Sign in as Admin with the password you chose."));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!setup::MissingCafe().has_value());

        // Signed in as the sign-in screen does, with the password typed.
        Session s;
        s.connectionName = QStringLiteral("first");
        QM_CHECK(ConnectStep(s, workstation::computerName(), QStringLiteral("Admin"), true));
        QVERIFY(CheckCredentials(s.Conn(), s, QStringLiteral("Admin"), QStringLiteral("till-secret")));
        QVERIFY(admin::CheckAdminPassword(s.Conn(), QStringLiteral("boss-secret")));
        QCOMPARE(CafeSettings(s.Conn()).cafeName(), QStringLiteral("Corner Coffee"));
        QCOMPARE(CafeSettings(s.Conn()).moneyDecimals(), demo ? 0 : 2);
        const qint64 menu = scalar(s.Conn(), QStringLiteral("SELECT COUNT(*) FROM MenuItem")).toLongLong();
        QVERIFY(demo ? menu > 0 : menu == 0);
        closeDatabase(s.connectionName);
    }

    // A café already there is never touched, and a failure leaves no half-made file.
    void neverOverwrites()
    {
        QFile f(cafeFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the cafe of yesterday");
        f.close();
        DataSource there;
        there.kind = DataSource::Kind::Embedded;
        there.sqlitePath = cafeFile();
        setup::CreateOptions o;
        o.userPassword = o.adminPassword = QStringLiteral("x");
        QVERIFY_THROWS_EXCEPTION(Error, setup::CreateCafe(there, o, true));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the cafe of yesterday"));
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
