/*
 * Tests the main window shell against a signed-in session: section rights enabling menu entries
 * and toolbar and dashboard buttons, which screen and tab a click opens, menus locked before
 * sign-in, printing options stored in the Info table, the backup warning, menu captions and the
 * change-password dialog. initTestCase signs in once, and every test gets a fresh MainWindow from
 * init. Each test writes rights into Session::instance() with setRights, installs recording
 * callbacks with registerAll where needed, then calls setSignedIn and showDashboard before
 * checking. The session and database persist across tests, so tests put back the Info values and
 * table names they change.
 */
#include "shell/ui/changepassword.h"
#include "common/signin.h"
#include "common/backups.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/connection.h"
#include "db/query.h"
#include "shell/ui/dashboard.h"
#include "shell/ui/mainwindow.h"
#include "shell/navigation.h"
#include "support/testdb.h"
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace qm;

// Rights as text: "2:SV,RPT 6:SV,EDT,DLT,RPT".
static void setRights(Session &s, const QString &wanted)
{
    // Cleared first so flags from an earlier test or row never leak in; an empty string splits
    // into no parts and leaves every section without rights, which the "" rows rely on.
    s.SectionRights = {};
    for (const QString &part : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The text numbers sections from 1 and the list from 0, so "2:SV,RPT" sets entry 1.
        SectionRight &r = s.SectionRights[part.section(QLatin1Char(':'), 0, 0).toInt() - 1];
        // Everything after the first colon is split on commas and matched exactly and
        // case-sensitively; an unknown flag simply sets nothing.
        const QStringList flags = part.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        r.Acc1 = flags.contains(QLatin1String("Acc1"));
        r.SV = flags.contains(QLatin1String("SV"));
        r.EDT = flags.contains(QLatin1String("EDT"));
        r.DLT = flags.contains(QLatin1String("DLT"));
        r.RPT = flags.contains(QLatin1String("RPT"));
    }
}

class TestShell : public SignedInSuite {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_main;
    // Each callback appends the screen and tab it was opened with; exitProgram appends
    // Screen::None with -99 so the exit can be told apart.
    QList<QPair<Screen, int>> m_opened;

    // Walks the enum from CafeInformation to TableMap inclusive, so it relies on those values
    // being contiguous; s is captured by value so each callback records its own screen.
    // ChangePassword is not registered here.
    void registerAll()
    {
        // Every screen as if the later parts were there, recording what opens.
        for (int s = int(Screen::CafeInformation); s <= int(Screen::TableMap); ++s)
            if (Screen(s) != Screen::ChangePassword)
                m_main->registerScreen(Screen(s), [this, s](int tab) { m_opened.append({Screen(s), tab}); });
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        // signIn returns an error text, empty on success; the whole suite then shares this
        // session.
        const QString error = signIn(false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase()
    {
        signOut();
    }
    void init()
    {
        m_opened.clear();
        // A new window per test keeps enablement worked out under one test's rights from reaching
        // the next.
        m_main = std::make_unique<MainWindow>();
        // Replaced so triggering mnuExit records -99 instead of ending the test process.
        m_main->exitProgram = [this] { m_opened.append({Screen::None, -99}); };
        m_main->show();
    }
    void cleanup() { m_main.reset(); }

    void rightsEnableEntries_data()
    {
        // name is either a QToolButton's object name (the WB ones) or an action name; rows with
        // empty rights check entries that stay enabled without any right.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        // Sale Invoice needs SV, EDT and RPT of section 2; the toolbar and dashboard buttons only SV.
        QTest::newRow("sale invoice without EDT") << "2:SV,RPT" << "mnuSaleInv" << false;
        QTest::newRow("sale invoice with all three") << "2:SV,EDT,RPT" << "mnuSaleInv" << true;
        QTest::newRow("dashboard invoice without EDT") << "2:SV,RPT" << "WB1" << true;
        QTest::newRow("cash sale needs S2.Acc1, not the manager") << "6:SV,EDT,DLT,RPT" << "mnuCashSale" << false;
        QTest::newRow("sale related by S6.RPT") << "6:RPT" << "mnuCategory" << true;
        QTest::newRow("purchase related by S9.SV") << "9:EDT" << "mnuAddSections" << false;
        QTest::newRow("dashboard purchase particulars") << "9:SV" << "WB7" << true;
        QTest::newRow("bank by S5.RPT") << "5:Acc1" << "mnuBank" << false;
        QTest::newRow("stock purchase by S1.RPT") << "1:RPT" << "mnuStockPurchase" << true;
        QTest::newRow("stock count by S10.RPT") << "10:RPT" << "mnuStockCount" << true;
        QTest::newRow("stock count not by S3.RPT") << "3:SV,EDT,DLT,RPT" << "mnuStockCount" << false;
        QTest::newRow("stock variance by S10.RPT") << "10:SV,EDT" << "mnuStockVariance" << false;
        QTest::newRow("dashboard sale report by S2.Acc1") << "2:RPT" << "WB14" << false;
        QTest::newRow("ledger stays enabled without S1.Acc1") << "" << "mnuSupplierLedger" << true;
        QTest::newRow("always: recipe setting") << "" << "mnuRecipeSetting" << true;
        QTest::newRow("always: dashboard close") << "" << "WB15" << true;
    }
    void rightsEnableEntries()
    {
        QFETCH(QString, rights);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        // Rights go in before registerAll and setSignedIn, since enablement is read when the
        // window signs in and shows the dashboard.
        setRights(Session::instance(), rights);
        registerAll();
        m_main->setSignedIn(true);
        m_main->showDashboard();
        QWidget *button = m_main->findChild<QToolButton *>(name);
        // A tool button with that name is looked for first, and the action of that name is used
        // only when none exists.
        const bool actual = button ? button->isEnabled() : m_main->action(name)->isEnabled();
        QCOMPARE(actual, enabled);
    }

    void clicksFollowRights()
    {
        // Section 2 gets SV and RPT but no EDT, and section 1 gets RPT without Acc1, so the ledger
        // entries have nothing to open.
        setRights(Session::instance(), QStringLiteral("2:SV,RPT 1:RPT"));
        registerAll();
        m_main->setSignedIn(true);
        m_main->showDashboard();
        // The toolbar's Invoice opens the invoice screen although the menu entry is off.
        m_main->action(QStringLiteral("M3"))->trigger();
        // Without S1.Acc1 the ledger does nothing, from the menu and the toolbar.
        m_main->action(QStringLiteral("mnuSupplierLedger"))->trigger();
        m_main->action(QStringLiteral("M10"))->trigger();
        // M10 stays enabled although its trigger records nothing.
        QVERIFY(m_main->action(QStringLiteral("M10"))->isEnabled());
        // Suppliers opens the purchase-related screen on tab 1 without any right.
        m_main->action(QStringLiteral("M8"))->trigger();
        QTest::mouseClick(m_main->findChild<QToolButton *>(QStringLiteral("WB1")), Qt::LeftButton);
        QTest::mouseClick(m_main->findChild<QToolButton *>(QStringLiteral("WB10")), Qt::LeftButton);
        m_main->action(QStringLiteral("sd"))->trigger();
        m_main->action(QStringLiteral("mnuStockItemTrace"))->trigger();
        // Eight triggers give these five entries in this order: the two ledger triggers add none,
        // and one more of them adds none either, so an extra or missing callback changes the list.
        QCOMPARE(m_opened, (QList<QPair<Screen, int>>{{Screen::SaleInvoice, 0}, {Screen::PurchaseRelated, 1},
                                                      {Screen::SaleInvoice, 0}, {Screen::SectionStock, 2},
                                                      {Screen::StockFlow, 1}}));
        m_main->action(QStringLiteral("mnuExit"))->trigger();
        QCOMPARE(m_opened.last().second, -99);
    }

    void screensNotBuiltYetAreDisabled()
    {
        // No registerAll here, so even every section-2 right leaves the invoice entries disabled
        // with the "Not available yet" tooltip.
        setRights(Session::instance(), QStringLiteral("2:Acc1,SV,EDT,DLT,RPT"));
        m_main->setSignedIn(true);
        m_main->showDashboard();
        QAction *invoice = m_main->action(QStringLiteral("mnuSaleInv"));
        QVERIFY(!invoice->isEnabled());
        QCOMPARE(invoice->toolTip(), QStringLiteral("Not available yet"));
        QVERIFY(!m_main->action(QStringLiteral("mnuClearInvoice"))->isEnabled());
        QVERIFY(!m_main->findChild<QToolButton *>(QStringLiteral("WB1"))->isEnabled());
        QVERIFY(m_main->action(QStringLiteral("mnuChangeLogin"))->isEnabled());
        int cleared = 0;
        // Installing a handler is what enables mnuClearInvoice and gives it F12; the counter shows
        // a trigger calls it once.
        m_main->setClearInvoice([&] { ++cleared; });
        QCOMPARE(m_main->action(QStringLiteral("mnuClearInvoice"))->shortcut(), QKeySequence(Qt::Key_F12));
        QVERIFY(m_main->action(QStringLiteral("mnuClearInvoice"))->isEnabled());
        m_main->action(QStringLiteral("mnuClearInvoice"))->trigger();
        QCOMPARE(cleared, 1);
    }

    void menusWaitForSignIn()
    {
        m_main->setSignedIn(false);
        for (const char *menu : {"mnuGeneral", "mnuMaster", "mnuStock", "mnuReports", "mnuSale", "mnuDatabase"})
            QVERIFY(!m_main->findChild<QMenu *>(QString::fromLatin1(menu))->isEnabled());
        // The mnuTolvexSoft menu is the only one checked to stay usable while signed out.
        QVERIFY(m_main->findChild<QMenu *>(QStringLiteral("mnuTolvexSoft"))->isEnabled());
        QVERIFY(!m_main->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->isEnabled());
    }

    void printingOptions()
    {
        const QSqlDatabase db = Session::instance().Conn();
        // A NULL Valu2 on row 4 shows as the laser printer and is written back as "1"; Valu1 "0"
        // on row 5 shows as printing direct.
        execute(db, QStringLiteral("UPDATE Info SET Valu2 = NULL WHERE NBR = 4"));
        execute(db, QStringLiteral("UPDATE Info SET Valu1 = '0' WHERE NBR = 5"));
        m_main->setSignedIn(true);
        m_main->showDashboard();
        QVERIFY(m_main->action(QStringLiteral("mnuLaserPrinter"))->isChecked());
        QVERIFY(!m_main->action(QStringLiteral("mnuThermalPrinter"))->isChecked());
        QVERIFY(m_main->action(QStringLiteral("mnuPrintDirect"))->isChecked());
        QCOMPARE(scalar(db, QStringLiteral("SELECT Valu2 FROM Info WHERE NBR = 4")).toString(), QStringLiteral("1"));
        m_main->action(QStringLiteral("mnuThermalPrinter"))->trigger();
        m_main->action(QStringLiteral("mnuPrintView"))->trigger();
        QVERIFY(!m_main->action(QStringLiteral("mnuLaserPrinter"))->isChecked());
        QVERIFY(!m_main->action(QStringLiteral("mnuPrintDirect"))->isChecked());
        // The thermal and view choices are stored as Valu2 "0" on row 4 and Valu1 "1" on row 5.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Valu2 FROM Info WHERE NBR = 4")).toString(), QStringLiteral("0"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT Valu1 FROM Info WHERE NBR = 5")).toString(), QStringLiteral("1"));

        // A choice that cannot be stored is said, and the check mark stays put.
        execute(db, QStringLiteral("ALTER TABLE Info RENAME TO InfoAside"));
        // Collects the shown messages in shown, so the count and texts can be checked without a
        // dialog waiting.
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuLaserPrinter"))->trigger();
        m_main->action(QStringLiteral("mnuPrintDirect"))->trigger();
        execute(db, QStringLiteral("ALTER TABLE InfoAside RENAME TO Info"));
        QCOMPARE(messages.shown.size(), 2);
        QVERIFY(m_main->action(QStringLiteral("mnuThermalPrinter"))->isChecked());
        QVERIFY(m_main->action(QStringLiteral("mnuPrintView"))->isChecked());
        // The session flags keep the thermal and view values too, not only the check marks.
        QVERIFY(!Session::instance().LaserPrinter && !Session::instance().PrintDirect);
    }

    // A day whose backup could not be written says so when the dashboard loads, naming the reason.
    void backupNotWrittenIsShown()
    {
        const QSqlDatabase db = Session::instance().Conn();
        // DayRun is emptied and the backup folder on row 6 points at a path that does not exist,
        // so loading the dashboard is expected to give exactly one warning naming that path.
        execute(db, QStringLiteral("DELETE FROM DayRun"));
        const QString unplugged = QStringLiteral("/media/usb-disk-not-there/");
        execute(db, QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {unplugged});
        ScriptedMessages messages;
        m_main->setSignedIn(true);
        m_main->showDashboard();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().title, QStringLiteral("Automatic backup"));
        QCOMPARE(messages.shown.first().icon, MsgIcon::Warning);
        QVERIFY2(messages.lastText().contains(unplugged + QStringLiteral(" does not exist on this computer")), qPrintable(messages.lastText()));
        // Put back so later tests do not see the missing folder.
        execute(db, QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {DefaultBackupFolder()});
    }

    void menuTree()
    {
        // Captions, accelerators and separators as the café knows them.
        auto texts = [&](const char *menu) {
            QStringList out;
            for (QAction *a : m_main->findChild<QMenu *>(QString::fromLatin1(menu))->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return out;
        };
        // Captions are compared character for character, spelling and trailing spaces included, so
        // any caption edit must be matched here.
        QCOMPARE(texts("mnuGeneral"), (QStringList{"&Cafe Information", "&Admin Section", "&Change User Login", "-",
                                                   "&Options", "-", "&Exit"}));
        QCOMPARE(texts("mnuStock"), (QStringList{"Stock Purchase", "Purchase View", "-", "Stock Issue", "Stock Issue View", "-",
                                                 "Consumption/Waistage", "Consuption view", "-", "Recipe Setting", "Recipe View", "-", "Stock Count", "Stock Variance"}));
        QCOMPARE(texts("mnuReports"), (QStringList{"Supplier Ledger", "Stock Item Flow", "Stock Item Trace ", "-",
                                                   "Stock Qty Amount", "Low Stock", "-", "Cash Sale", "Sale Report",
                                                   "Mod of Sale category wise", "Day's Takings", "-", "Purchase / Issue Report",
                                                   "Section Wise Stock"}));
        QCOMPARE(texts("mnuSale"), (QStringList{"Sale Invoice", "Table Map", "Invoice View", "-", "Cash Cross Check", "-",
                                                "Print Invoice on", "Invoice Printing"}));
        QCOMPARE(texts("mnuMaster"), (QStringList{"Purchase Related", "Sale Related", "-", "Bank", "Expenses"}));
        QCOMPARE(texts("mnuDatabase"), (QStringList{"Clear Database", "Database Update", "SQL Views Update", "Data Backup",
                                                    "Clear Invoice", "Manage Invoice"}));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Quillmark System"));
        QStringList tools;
        for (const ToolButton &b : toolButtons())
            tools << QString::fromLatin1(b.key);
        // Counts the keys from toolButtons() rather than buttons found in the window.
        QCOMPARE(tools.size(), 18);
    }

    void changePasswordDialog()
    {
        Session &s = Session::instance();
        // Confirms the starting password first, so a failure later points at the dialog and not at
        // the fixture.
        QVERIFY(CheckCredentials(s.Conn(), s, QStringLiteral("Admin"), QStringLiteral("user-pw")));
        ScriptedMessages messages;
        ChangePasswordDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Password"));
        auto *previous = dialog.findChild<QLineEdit *>(QStringLiteral("Text1"));
        auto *fresh = dialog.findChild<QLineEdit *>(QStringLiteral("Text2"));
        auto *confirm = dialog.findChild<QLineEdit *>(QStringLiteral("Text3"));
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("Command1"));
        QTest::keyClicks(previous, QStringLiteral("wrong"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Previous Password Invalid. Retype it again please."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Password"));
        QCOMPARE(messages.shown.last().icon, MsgIcon::Error);
        // keyClicks appends to what is already in the field, so it is cleared before retyping.
        previous->clear();
        QTest::keyClicks(previous, QStringLiteral("user-pw"));
        QTest::keyClicks(fresh, QStringLiteral("n3w"));
        QTest::keyClicks(confirm, QStringLiteral("n3x"));
        // The right previous password with a mismatched confirmation is refused with its own
        // message.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("New password did not confirme. Correct it please."));
        // Only the confirmation is cleared; the previous and new fields keep their text for the
        // next click.
        confirm->clear();
        QTest::keyClicks(confirm, QStringLiteral("n3w"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Password changed successfully."));
        QCOMPARE(messages.shown.last().icon, MsgIcon::Information);
        // From here Admin's password is "n3w"; no test slot follows, so none depends on the old
        // one.
        QVERIFY(CheckCredentials(s.Conn(), s, QStringLiteral("Admin"), QStringLiteral("n3w")));
        QVERIFY(!CheckCredentials(s.Conn(), s, QStringLiteral("Admin"), QStringLiteral("user-pw")));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
