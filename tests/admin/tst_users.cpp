/*
 * Tests the admin module against a live database: the administrator password (including its older
 * base64 form), user saving and deleting, rights stored per section, and the admin screen driven
 * by keys and clicks. initTestCase signs in and opens the main window once, and every test reuses
 * it. QtTest runs the slots in declaration order, and they share one database:
 * changeAdministratorPassword ends with "admin-pw" again, which screenBehindThePassword types to
 * unlock the screen. Users created in one test stay for the later ones.
 */
#include "admin/ui/adminscreen.h"
#include "admin/users.h"
#include "app/screens.h"
#include "common/cafesettings.h"
#include "common/ui/grid.h"
#include "common/messages.h"
#include "common/passwords.h"
#include "common/session.h"
#include "common/signin.h"
#include "db/query.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace qm;
using namespace qm::admin;

// The administrator password (and the old program's form of it), users with
// hashed passwords, their rights written by section, and the screen behind
// the password.
class TestUsers : public ScreenSuite {
    Q_OBJECT
    int count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toInt(); }
    // Hands the admin screen singleton to ScreenSuite as the screen this suite works on.
    QWidget *screen() const override { return AdminScreen::instance(); }

private slots:
    void initTestCase()
    {
        // Checked before signing in, since every test reads and writes through db().
        QM_REQUIRE_BACKEND();
        // signIn reports failure as a message; an empty string means the session is open.
        const QString error = signIn(false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One main window serves the whole suite; the screen tests trigger its menu actions.
        m_main = ShowMainWindow();
    }
    // Runs before each test so that key clicks and focus checks land in the main window.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        // Torn down in the reverse order of initTestCase: the window goes, then the session.
        m_main.reset();
        signOut();
    }

    // The stored password starts in the old form; a failed check leaves it there, and a successful
    // one rewrites it as a hash.
    void oldAdministratorPassword()
    {
        // base64 of the UTF-16LE text and one zero byte.
        QCOMPARE(EncodeOldAdminPassword(QStringLiteral("abc")), QStringLiteral("YQBiAGMAAA=="));
        // Decoding round-trips the value encoded just above.
        QCOMPARE(DecodeOldAdminPassword(QStringLiteral("YQBiAGMAAA==")), QStringLiteral("abc"));
        const CafeSettings settings(db());
        // Kept so it can be put back at the end, leaving "admin-pw" for the later tests.
        const QString hash = settings.adminPassword();
        settings.setAdminPassword(EncodeOldAdminPassword(QStringLiteral("s3cret")));
        // A wrong password neither opens nor converts: the next check still finds no hash.
        QVERIFY(!CheckAdminPassword(db(), QStringLiteral("wrong")));
        QVERIFY(!isPasswordHash(settings.adminPassword()));
        // The padded entry matches, so the typed password is trimmed before comparing.
        QVERIFY(CheckAdminPassword(db(), QStringLiteral(" s3cret ")));
        QVERIFY(isPasswordHash(settings.adminPassword()));  // replaced once checked
        QVERIFY(CheckAdminPassword(db(), QStringLiteral("s3cret")));
        // With no stored password at all, only the empty entry is tried here.
        settings.setAdminPassword(QString());
        QVERIFY(CheckAdminPassword(db(), QString()));  // none set: an empty box opens
        // Restores the hash read at the start.
        settings.setAdminPassword(hash);
    }

    // Checks run in order: the old password first, then the confirmation; a refusal leaves the
    // stored value untouched.
    void changeAdministratorPassword()
    {
        const QString before = CafeSettings(db()).adminPassword();
        // The message is compared word for word as the code produces it.
        QCOMPARE(ChangeAdminPassword(db(), QStringLiteral("wrong"), QStringLiteral("n"), QStringLiteral("n")).message,
                 QStringLiteral("Administrator Password in incorrect. Re-try please."));
        QCOMPARE(CafeSettings(db()).adminPassword(), before);
        // The old password is right, so this refusal comes from "n1" and "n2" differing.
        QCOMPARE(ChangeAdminPassword(db(), QStringLiteral("admin-pw"), QStringLiteral("n1"), QStringLiteral("n2")).message,
                 QStringLiteral("Confirm password does not match. Retry it please"));
        QVERIFY(!ChangeAdminPassword(db(), QStringLiteral("admin-pw"), QStringLiteral("new-pw"), QStringLiteral("new-pw")).refused());
        QVERIFY(CheckAdminPassword(db(), QStringLiteral("new-pw")));
        // Switches back so the screen test can still unlock with "admin-pw".
        QVERIFY(!ChangeAdminPassword(db(), QStringLiteral("new-pw"), QStringLiteral("admin-pw"), QStringLiteral("admin-pw")).refused());
    }

    void users()
    {
        // A UID of 0 means a new user, and a name of spaces counts as no name.
        QCOMPARE(SaveUser(db(), UserInfo{0, false, QStringLiteral("  "), {}, {}, {}}).refusal.message, QStringLiteral("Enter User Name Please"));
        // A new user without a password would sign in with none.
        const qint64 users = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM USR")).toLongLong();
        // Both a null password and spaces alone are refused for a new user; the count check below
        // shows no row was written.
        for (const QString &empty : {QString(), QStringLiteral("   ")})
            QCOMPARE(SaveUser(db(), UserInfo{0, false, QStringLiteral("Nopass"), {}, {}, empty}).refusal.message,
                     QStringLiteral("Enter a password for the new user please."));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM USR")).toLongLong(), users);
        // The password is given with spaces around it and is stored trimmed, so "till-1" verifies
        // below.
        const UserSaved cashier = SaveUser(db(), UserInfo{0, false, QStringLiteral("Cara"), {}, {}, QStringLiteral(" till-1 ")});
        QVERIFY(!cashier.refusal.refused());
        // A new user gets one rights row per section, all off.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UsrRight WHERE UID = ?"), {cashier.uid}), kRightsSections);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UsrRight WHERE UID = ? AND (SV + Dlt + Rpt + Edt + Acc1) > 0"), {cashier.uid}), 0);
        // Blank details and login are stored as "ABC" and "00".
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Details || '/' || Login FROM USR WHERE UID = ?"), {cashier.uid}).toString(),
                 QStringLiteral("ABC/00"));
        const QString stored = scalar(db(), QStringLiteral("SELECT PW FROM USR WHERE UID = ?"), {cashier.uid}).toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(verifyPassword(stored, QStringLiteral("till-1")));
        // Changed with the password box left empty: the password stays.
        QVERIFY(!SaveUser(db(), UserInfo{cashier.uid, true, QStringLiteral("Cara Lee"), QStringLiteral("Cashier"), QStringLiteral("cara"), {}})
                     .refusal.refused());
        // The edited user keeps the hash saved at creation.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT PW FROM USR WHERE UID = ?"), {cashier.uid}).toString(), stored);
        // Only UID 1 and Cara exist, so the database started with the signed-in user alone.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USR")), 2);
        // The signed-in user and the last manager are kept; a cashier goes, with her rights.
        QVERIFY(DeleteUser(db(), 1, 1).refused());
        // The first UID is the user to delete and the second the one signed in; UID 1 stays as the
        // last manager even when another user asks.
        QVERIFY(DeleteUser(db(), 1, cashier.uid).message.startsWith(QLatin1String("This is the last user with the manager's rights")));
        QVERIFY(!DeleteUser(db(), cashier.uid, 1).refused());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UsrRight WHERE UID = ?"), {cashier.uid}), 0);
        // With no one signed in (0), UID 1 is still refused as the last manager.
        QVERIFY(DeleteUser(db(), 1, 0).refused());
    }

    void rightsBySection()
    {
        const UserSaved u = SaveUser(db(), UserInfo{0, false, QStringLiteral("Dan"), {}, {}, QStringLiteral("pw")});
        // Removing section 5's row shows that SaveUserRights writes back a row for a section that
        // is missing.
        execute(db(), QStringLiteral("DELETE FROM UsrRight WHERE UID = ? AND Sect = 5"), {u.uid});
        Rights rights{};
        // Rights index i is stored as Sect i + 1: index 4 becomes Sect 5 and index 8 becomes Sect
        // 9.
        rights[4].RPT = true;   // bank reports
        rights[8].SV = true;    // purchase masters saved
        rights[1].Acc1 = true;  // sale counter accounts
        SaveUserRights(db(), u.uid, rights);
        // All sections are present again, including the deleted one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UsrRight WHERE UID = ?"), {u.uid}), kRightsSections);
        QCOMPARE(count(QStringLiteral("SELECT Rpt FROM UsrRight WHERE UID = ? AND Sect = 5"), {u.uid}), 1);
        QCOMPARE(count(QStringLiteral("SELECT SV FROM UsrRight WHERE UID = ? AND Sect = 9"), {u.uid}), 1);
        // Exactly the three flags set above are on; nothing else was turned on.
        QCOMPARE(count(QStringLiteral("SELECT SUM(SV + Dlt + Rpt + Edt + Acc1) FROM UsrRight WHERE UID = ?"), {u.uid}), 3);
        const Rights back = UserRights(db(), u.uid);
        // Reading back gives the same flags at the same indexes.
        QVERIFY(back[4].RPT && back[8].SV && back[1].Acc1 && !back[5].SV);
    }

    void screenBehindThePassword()
    {
        ScriptedMessages messages;
        KeepRights keep;
        // The Admin menu opens the screen locked behind Text1.
        m_main->action(QStringLiteral("mnuAdmin"))->trigger();
        AdminScreen *s = AdminScreen::instance();
        QVERIFY(s);
        QVERIFY(!s->unlocked());
        QTest::keyClicks(w<QLineEdit>("Text1"), QStringLiteral("nope"));
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        // A wrong password shows this message and keeps the screen locked.
        QCOMPARE(messages.lastText(), QStringLiteral("Password Invalid. Can not login"));
        QVERIFY(!s->unlocked());
        w<QLineEdit>("Text1")->clear();
        QTest::keyClicks(w<QLineEdit>("Text1"), QStringLiteral("admin-pw"));
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        QVERIFY(s->unlocked());

        // A cashier by keys.
        QTest::keyClicks(w<QLineEdit>("Text3"), QStringLiteral("Eve"));
        // Return in the name box moves focus on to Text4, checked next.
        QTest::keyClick(w<QLineEdit>("Text3"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w<QLineEdit>("Text4"));
        w<QLineEdit>("Text6")->setText(QStringLiteral("eve-pw"));
        // Command3 saves the new user, and Text2 then shows the UID she was given.
        QTest::mouseClick(w<QPushButton>("Command3"), Qt::LeftButton);
        const qint64 eve = w<QLineEdit>("Text2")->text().toLongLong();
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Name FROM USR WHERE UID = ?"), {eve}).toString(), QStringLiteral("Eve"));
        // Screenshots are taken only when the suite is asked for them.
        maybeScreenshots(m_main.get(), QStringLiteral("admin"));

        // Her rights: every report, by the top row.
        const auto signedInRights = Session::instance().SectionRights;
        // The user combo's items carry UIDs as data, so Eve is picked by her UID.
        auto *tabs = w<QTabWidget>("SST");
        tabs->setCurrentIndex(2);
        auto *users = w<QComboBox>("Combo1");
        users->setCurrentIndex(users->findData(eve));
        // The top row's box (index 0) ticks the report box of every section, 1 to kRightsSections.
        QTest::mouseClick(w<QCheckBox>("ChkR_0"), Qt::LeftButton);
        for (int section = 1; section <= kRightsSections; ++section)
            QVERIFY(w<QCheckBox>(QStringLiteral("ChkR_%1").arg(section).toLatin1().constData())->isChecked());
        maybeScreenshots(m_main.get(), QStringLiteral("adminrights"));
        QTest::mouseClick(w<QPushButton>("Command8"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Record saved"));
        // After saving, every section has Rpt on and none has SV: the top row set reports only.
        QCOMPARE(count(QStringLiteral("SELECT SUM(Rpt) FROM UsrRight WHERE UID = ?"), {eve}), kRightsSections);
        QCOMPARE(count(QStringLiteral("SELECT SUM(SV) FROM UsrRight WHERE UID = ?"), {eve}), 0);
        // The refund flag is the sale invoice section's own: the top row leaves it, its box sets it.
        QVERIFY(!w<QCheckBox>("ChkRefund_2")->isChecked());
        // The refund flag is stored in the Emp column, and the top row left it off.
        QCOMPARE(count(QStringLiteral("SELECT SUM(Emp) FROM UsrRight WHERE UID = ?"), {eve}), 0);
        QTest::mouseClick(w<QCheckBox>("ChkRefund_2"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>("Command8"), Qt::LeftButton);
        QCOMPARE(count(QStringLiteral("SELECT SUM(Emp) FROM UsrRight WHERE UID = ?"), {eve}), 1);
        // The refund box sets Emp for Sect 2 only.
        QCOMPARE(count(QStringLiteral("SELECT Emp FROM UsrRight WHERE UID = ? AND Sect = 2"), {eve}), 1);
        // Switching users reloads the boxes from each user's saved rights: UID 1 shows refund on,
        // and Eve's saved refund shows again.
        users->setCurrentIndex(users->findData(1));
        QVERIFY(w<QCheckBox>("ChkRefund_2")->isChecked());
        users->setCurrentIndex(users->findData(eve));
        QVERIFY(w<QCheckBox>("ChkRefund_2")->isChecked());
        // Another user's rights leave the signed-in user's as they were.
        for (int i = 0; i < kRightsSections; ++i) {
            // Editing Eve must not change the signed-in session's rights snapshot taken before the
            // edit.
            const SectionRight &now = Session::instance().SectionRights[i], &was = signedInRights[i];
            QVERIFY(now.SV == was.SV && now.DLT == was.DLT && now.RPT == was.RPT && now.EDT == was.EDT && now.Acc1 == was.Acc1
                    && now.Refund == was.Refund);
        }
    }

    void cashierSeesOnlyHerRights()
    {
        // Added with the sale counter's rights only, she signs in and the bank stays shut to her.
        const UserSaved fay = SaveUser(db(), UserInfo{0, false, QStringLiteral("Fay"), {}, {}, QStringLiteral("fay-pw")});
        Rights rights{};
        rights[1] = SectionRight{true, true, false, false, true};  // account, save, reports of the sale counter
        // Fay has rights only in the sale counter's section (index 1, Sect 2).
        SaveUserRights(db(), fay.uid, rights);
        KeepRights keep;
        Session &s = Session::instance();
        const int admin = s.CurrentUserID;
        const QString adminName = s.CurrentUserName, adminPassword = s.CurrentUserPassword;
        // A successful sign-in puts Fay's identity and rights into the shared session.
        QVERIFY(CheckCredentials(db(), s, QStringLiteral("Fay"), QStringLiteral("fay-pw")));
        // Menu actions are enabled or disabled from the session's rights, so this has to follow
        // the sign-in.
        m_main->applyRights();
        QVERIFY(m_main->action(QStringLiteral("mnuSaleReport"))->isEnabled());
        QVERIFY(m_main->action(QStringLiteral("mnuCashSale"))->isEnabled());
        QVERIFY(!m_main->action(QStringLiteral("mnuBank"))->isEnabled());
        QVERIFY(!m_main->action(QStringLiteral("mnuStockPurchase"))->isEnabled());
        // The administrator's identity, saved before the sign-in replaced it, is put back by hand.
        s.CurrentUserID = admin;
        s.CurrentUserName = adminName;
        s.CurrentUserPassword = adminPassword;
    }
};

// QTEST_MAIN builds the test's main(); the moc include is needed because Q_OBJECT is declared in
// this .cpp.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
