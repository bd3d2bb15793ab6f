/*
 * Drives the stock count and variance screens through the main window as a user would, with menu
 * actions, key clicks and typed text, while ScriptedMessages answers the message boxes and records
 * them. The tests run in order on one signed-in cafe database. openingCountByKeys posts the
 * kitchen's opening count, discardAndBrowse browses back to it, and varianceListReportExport posts
 * one more kitchen count whose shortfall is the variance shown. Widgets are read by object name;
 * reports are read back as text from their viewer, and rights are set on the Session.
 */
#include "common/format.h"
#include "common/messages.h"
#include "common/money.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/viewer.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "shell/ui/mainwindow.h"
#include "stock/stockcount.h"
#include "stock/ui/countscreen.h"
#include "stock/ui/variancescreen.h"
#include "support/screens.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// A store keeper counts the kitchen's opening stock by keys, prints the count
// sheet, posts it; counts again and throws that away; browses the counts; a
// user without the rights cannot post or discard; another till's open count
// refuses a second one. The manager reads, prints and exports the variance.
class TestCountScreens : public ScreenSuite {
    Q_OBJECT
    CountScreen *countScreen() const { return CountScreen::instance(); }
    // Place entries carry a number before the name, as in "0      Main Store", so the place is
    // matched by the end of its text. A failed QVERIFY here returns from this helper only.
    void pickPlace(const QString &name)
    {
        auto *c = w<QComboBox>("cboPlace");
        QVERIFY(c);
        const int at = c->findText(name, Qt::MatchEndsWith);
        QVERIFY2(at >= 0, qPrintable(name));
        c->setCurrentIndex(at);
    }
    // Returns the text of the viewer open for a layout, or an empty string when none is open. It
    // then hides the viewer and reactivates the main window, so later keys go to the screen.
    QString printed(const QString &layout)
    {
        report::ReportViewer *v = report::ReportViewer::existing(layout);
        if (!v)
            return {};
        const QString text = v->model().allText();
        maybeSavePdf(v->model(), layout);
        v->hide();
        QApplication::setActiveWindow(m_main.get());
        return text;
    }
    // Text of the named column in one row of the count grid.
    QString cell(int row, const char *field) const
    {
        auto *g = w<DataGrid>("grdCount");
        return g->text(row, g->column(QString::fromLatin1(field)));
    }
    // Row whose column 1, the item code, equals the code, or -1 when the count has no such item.
    int rowOf(const QString &code) const
    {
        auto *g = w<DataGrid>("grdCount");
        for (int r = 0; r < g->rows(); ++r)
            if (g->text(r, 1) == code)
                return r;
        return -1;
    }
    // Fails if the button is missing or disabled, so every press also checks that rights and state
    // enable it. QTRY_COMPARE waits until clicked has fired once.
    void press(const char *button)
    {
        auto *b = w<QPushButton>(button);
        QVERIFY2(b, button);
        QVERIFY2(b->isEnabled(), button);
        // Enter on a focused button presses it as a click does, shown a moment first.
        QSignalSpy clicked(b, &QPushButton::clicked);
        QApplication::setActiveWindow(m_main.get());
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        QTRY_COMPARE(clicked.count(), 1);
    }

private slots:
    // Two money decimals, so MoneyText gives the figures the screens show. Then sign in to the
    // cafe, set shift 1, and require the main window to be active.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        SetMoneyDecimals(2);
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
    }
    // Each test starts with the main window active, as press and printed also leave it.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void openingCountByKeys()
    {
        ScriptedMessages messages;
        QVERIFY(m_main->action(QStringLiteral("mnuStockCount"))->isEnabled());
        m_main->action(QStringLiteral("mnuStockCount"))->trigger();
        m_screen = countScreen();
        QVERIFY(m_screen);
        // The count screen opens on the main store.
        QCOMPARE(w<QComboBox>("cboPlace")->currentText(), QStringLiteral("0      Main Store"));
        pickPlace(QStringLiteral("Kitchen"));
        // Nothing counted in the kitchen yet: its first count is its opening stock.
        QCOMPARE(w<QLabel>("lblOpening")->text(), QStringLiteral("This count is the opening stock of Kitchen."));
        QVERIFY(w<QLabel>("lblOpening")->isVisible());
        QCOMPARE(w<QLineEdit>("txtState")->text(), QStringLiteral("No open count: Start begins one"));
        QVERIFY(!w<QPushButton>("cmdPost")->isEnabled());
        maybeScreenshots(m_main.get(), QStringLiteral("stockcount-none"));
        // Enter on the place box moves the cursor to Start.
        w<QComboBox>("cboPlace")->setFocus();
        QTest::keyClick(w<QComboBox>("cboPlace"), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("cmdStart"));
        press("cmdStart");
        // Start returns a new count number, shown in txtCount with state Open; the cursor goes to
        // the item code, and the grid lists every line stored for the count.
        const qint64 number = countScreen()->countNumber();
        QVERIFY(number > 0);
        QCOMPARE(w<QLineEdit>("txtCount")->text(), QString::number(number));
        QCOMPARE(w<QLineEdit>("txtState")->text(), QStringLiteral("Open"));
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Count %1 of Kitchen started.").arg(number));
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        QVERIFY(w<QLabel>("lblOpening")->isVisible());
        const StockCount started = LoadStockCount(db(), number);
        QCOMPARE(w<DataGrid>("grdCount")->rows(), started.lines.size());

        // Eggs by code: 4 dozen, then 15 eggs (more than a dozen), then 3.
        type("txtCode", QStringLiteral("s004"));
        QCOMPARE(w<QLineEdit>("txtName")->text(), QStringLiteral("Eggs"));
        QCOMPARE(w<QLineEdit>("txtUnit")->text(), QStringLiteral("Dozen"));
        // Expected stock is written packs/units: 4 dozen and no loose eggs.
        QCOMPARE(w<QLineEdit>("txtExpected")->text(), QStringLiteral("4/0"));
        QCOMPARE(focused(), QStringLiteral("txtPacks"));
        type("txtPacks", QStringLiteral("4"));
        QCOMPARE(focused(), QStringLiteral("txtUnits"));
        // 15 loose units is more than a 12-egg pack: it is refused with a message, the cursor
        // stays, and the grid cell stays empty.
        type("txtUnits", QStringLiteral("15"));
        QCOMPARE(messages.lastText(), QStringLiteral("Loose units should be less than a pack (12)."));
        QCOMPARE(focused(), QStringLiteral("txtUnits"));
        QCOMPARE(cell(rowOf(QStringLiteral("S004")), "CntQty"), QString());
        type("txtUnits", QStringLiteral("3"));
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Eggs: 4 packs 3 units counted."));
        QCOMPARE(cell(rowOf(QStringLiteral("S004")), "CntQty"), QStringLiteral("4"));
        QCOMPARE(cell(rowOf(QStringLiteral("S004")), "CntUnits"), QStringLiteral("3"));
        // On to the next item of the count, its packs box ready.
        const int next = rowOf(QStringLiteral("S004")) + 1;
        QCOMPARE(w<QLineEdit>("txtCode")->text(), w<DataGrid>("grdCount")->text(next, 1));
        QCOMPARE(focused(), QStringLiteral("txtPacks"));
        // Esc leaves it; potatoes by the start of their name, from the search list.
        QTest::keyClick(w<QLineEdit>("txtPacks"), Qt::Key_Escape);
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        type("txtCode", QStringLiteral("Pot"));
        // "Pot" is no code, so the search box Text6 opens; Enter there goes to the list DGp2, and
        // Enter on the list picks potatoes.
        QCOMPARE(focused(), QStringLiteral("Text6"));
        QTest::keyClick(w<QLineEdit>("Text6"), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("DGp2"));
        QTest::keyClick(w<DataGrid>("DGp2"), Qt::Key_Return);
        QCOMPARE(w<QLineEdit>("txtName")->text(), QStringLiteral("Potatoes"));
        type("txtPacks", QStringLiteral("8"));
        // Empty units count as 0.
        type("txtUnits", QString());
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Potatoes: 8 packs 0 units counted."));
        QCOMPARE(w<QLabel>("lblTotal")->text(), QStringLiteral("2 of %1 items counted").arg(started.lines.size()));
        // The stored count must hold exactly these two counted lines with these figures.
        const StockCount stored = LoadStockCount(db(), number);
        int counted = 0;
        for (const CountLine &l : stored.lines)
            if (l.counted) {
                ++counted;
                QVERIFY2(l.code == QLatin1String("S004") ? l.countedPacks == 4 && l.countedUnits == 3
                                                         : l.code == QLatin1String("S001") && l.countedPacks == 8 && l.countedUnits == 0,
                         qPrintable(l.code));
            }
        QCOMPARE(counted, 2);
        // Enter on a line of the grid takes it back to the entry row, its count shown to correct.
        auto *grid = w<DataGrid>("grdCount");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(rowOf(QStringLiteral("S004")), 1));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(w<QLineEdit>("txtName")->text(), QStringLiteral("Eggs"));
        QCOMPARE(w<QLineEdit>("txtPacks")->text(), QStringLiteral("4"));
        QCOMPARE(w<QLineEdit>("txtUnits")->text(), QStringLiteral("3"));
        QCOMPARE(focused(), QStringLiteral("txtPacks"));
        maybeScreenshots(m_main.get(), QStringLiteral("stockcount"));

        // The count sheet, in item order, with the boxes to write in.
        press("cmdSheet");
        const QString sheet = printed(QStringLiteral("rptCountSheet"));
        // The sheet is titled and names the place, and potatoes (S001) come before eggs (S004).
        QVERIFY2(sheet.contains(QLatin1String("STOCK COUNT SHEET")) && sheet.contains(QLatin1String("Kitchen"))
                     && sheet.indexOf(QLatin1String("Potatoes")) < sheet.indexOf(QLatin1String("Eggs")),
                 qPrintable(sheet));

        // Posted after the question; shown read-only.
        messages.answer(false);
        press("cmdPost");
        QCOMPARE(messages.shown.last().text,
                 QStringLiteral("Post count %1 of Kitchen? The stock of every counted item becomes the figure counted, and the "
                                "count cannot be changed afterwards.")
                     .arg(number));
        QVERIFY(!LoadStockCount(db(), number).header.posted);
        messages.answer(true);
        press("cmdPost");
        QVERIFY(LoadStockCount(db(), number).header.posted);
        // Eggs counted 4/3 against 4/0 expected is 3 over, at 360 a dozen: 3 × 360 / 12 = 90. The
        // total is that alone, so the potatoes add no variance.
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Count %1 posted: 2 items counted, variance %2.")
                                                      .arg(number)
                                                      .arg(MoneyText(3 * 360.0 / 12)));
        QCOMPARE(w<QLineEdit>("txtState")->text(),
                 QStringLiteral("Posted %1 by Admin").arg(DateText(QDate::currentDate())));
        QCOMPARE(cell(rowOf(QStringLiteral("S004")), "Variance"), QStringLiteral("0/3"));
        QCOMPARE(cell(rowOf(QStringLiteral("S004")), "VarValue"), MoneyText(90));
        // Posting sets the stock to the count: 4 dozen and 3 is 51 eggs.
        QCOMPARE(figure(QStringLiteral("S004@2")), 51.0);
        QVERIFY(w<QLabel>("lblOpening")->isVisible());
        // A posted count is read-only: no post, no discard, no entry.
        for (const char *b : {"cmdPost", "cmdDiscard"})
            QVERIFY2(!w<QPushButton>(b)->isEnabled(), b);
        for (const char *b : {"txtCode", "txtPacks", "txtUnits"})
            QVERIFY2(w<QLineEdit>(b)->isReadOnly(), b);
        maybeScreenshots(m_main.get(), QStringLiteral("stockcount-posted"));
    }

    // A second count is no opening stock; thrown away after the question;
    // the counts are browsed by number.
    void discardAndBrowse()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuStockCount"))->trigger();
        m_screen = countScreen();
        // The screen opens on the newest count, the posted opening one.
        const qint64 opening = countScreen()->countNumber();
        press("cmdStart");
        const qint64 number = countScreen()->countNumber();
        QVERIFY(number > opening);
        // The kitchen already has a posted count, so this one is no opening stock.
        QVERIFY(!w<QLabel>("lblOpening")->isVisible());
        // Nothing counted yet: posting is refused and the cursor goes to the item code.
        messages.answer(true);
        press("cmdPost");
        QCOMPARE(messages.lastText(), QStringLiteral("No item is counted yet: enter what was counted before posting."));
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        QVERIFY(!LoadStockCount(db(), number).header.posted);
        type("txtCode", QStringLiteral("S004"));
        type("txtPacks", QStringLiteral("3"));
        type("txtUnits", QStringLiteral("0"));
        // A "no" keeps the count; the "yes" that follows deletes it and empties the grid.
        messages.answer(false);
        press("cmdDiscard");
        QCOMPARE(messages.shown.last().text, QStringLiteral("Discard count %1 of Kitchen? What was entered on it is lost.").arg(number));
        QVERIFY(LoadStockCount(db(), number).found);
        messages.answer(true);
        press("cmdDiscard");
        QVERIFY(!LoadStockCount(db(), number).found);
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Count %1 discarded.").arg(number));
        QCOMPARE(w<DataGrid>("grdCount")->rows(), 0);

        // Up: the newest count, the posted opening; a number without a count says so.
        auto *box = w<QLineEdit>("txtCount");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(countScreen()->countNumber(), opening);
        QCOMPARE(w<QLineEdit>("txtState")->text().left(6), QStringLiteral("Posted"));
        // A number with no count only says so; the screen stays on the opening count.
        type("txtCount", QString::number(number + 50));
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("There is no count %1.").arg(number + 50));
        QCOMPARE(countScreen()->countNumber(), opening);
        // Down from the newest count stays on it.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(countScreen()->countNumber(), opening);
    }

    // The rights of counts: enter without posting or discarding, no sheet without the report right.
    void rights()
    {
        ScriptedMessages messages;
        KeepRights keep;
        // Rights are indexed by section, counting from 1.
        SectionRight &r = Session::instance().SectionRights[int(RightsSection::StockCount) - 1];
        // With EDT, DLT and RPT off, a count can still be started and entered, but Post, Discard
        // and Sheet are disabled.
        r.EDT = r.DLT = r.RPT = false;
        m_main->action(QStringLiteral("mnuStockCount"))->trigger();
        m_screen = countScreen();
        pickPlace(QStringLiteral("Bar"));
        press("cmdStart");
        const qint64 number = countScreen()->countNumber();
        QVERIFY(number > 0);
        type("txtCode", QStringLiteral("S014"));
        type("txtPacks", QStringLiteral("2"));
        type("txtUnits", QStringLiteral("0"));
        for (const char *b : {"cmdPost", "cmdDiscard", "cmdSheet"})
            QVERIFY2(!w<QPushButton>(b)->isEnabled(), b);
        // Called all the same, post does nothing without the right.
        messages.answer(true);
        // Called directly without the right, post asks nothing and posts nothing.
        countScreen()->post();
        QVERIFY(!LoadStockCount(db(), number).header.posted);
        QVERIFY(messages.shown.isEmpty());
        // With the rights back on, picking another place and then Bar again reloads the open Bar
        // count and enables Post. Discarding it leaves Bar with no open count.
        r.EDT = r.DLT = r.RPT = true;
        pickPlace(QStringLiteral("Main Store"));
        pickPlace(QStringLiteral("Bar"));
        QCOMPARE(countScreen()->countNumber(), number);
        QVERIFY(w<QPushButton>("cmdPost")->isEnabled());
        messages.answer(true);
        press("cmdDiscard");
        QVERIFY(!LoadStockCount(db(), number).found);
    }

    // Another till starts the main store's count first: this one's Start is refused and nothing is written.
    void anotherTillsOpenCount()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuStockCount"))->trigger();
        m_screen = countScreen();
        pickPlace(QStringLiteral("Main Store"));
        QVERIFY(w<QPushButton>("cmdStart")->isEnabled());
        // Another computer starts the main store's count (place 0) directly through
        // StartStockCount.
        const CountStarted other = StartStockCount(db(), 0, 1, 1, QStringLiteral("OTHER-TILL"));
        QVERIFY(!other.refusal.refused());
        press("cmdStart");
        // One message names that open count; the open count of place 0 stays the other till's.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastText(), QStringLiteral("Count %1 of Main Store is still open. Post it or discard it before starting another.")
                                          .arg(other.number));
        QCOMPARE(OpenCountOf(db(), 0), std::optional<qint64>(other.number));
        // Picking the place again opens the count there is.
        pickPlace(QStringLiteral("Kitchen"));
        pickPlace(QStringLiteral("Main Store"));
        QCOMPARE(countScreen()->countNumber(), other.number);
        // Discarded so later tests find no open count in the main store.
        QVERIFY(!DiscardStockCount(db(), other.number, 1).refused());
    }

    void varianceListReportExport()
    {
        ScriptedMessages messages;
        // The kitchen counted again: 2 eggs short of the 51.
        const CountStarted c = StartStockCount(db(), 2, 1, 1, QStringLiteral("TILL"));
        QVERIFY(!c.refusal.refused());
        // 4 packs and 1 unit is 49 eggs against the 51 stored: 2 short, worth -2 × 360 / 12 = -60.
        QVERIFY(!EnterCounted(db(), c.number, QStringLiteral("S004"), 4, 1).refused());
        QVERIFY(!PostStockCount(db(), c.number, 1).refusal.refused());

        QVERIFY(m_main->action(QStringLiteral("mnuStockVariance"))->isEnabled());
        m_main->action(QStringLiteral("mnuStockVariance"))->trigger();
        m_screen = VarianceScreen::instance();
        QVERIFY(m_screen);
        // The variance screen opens on All Places.
        QCOMPARE(w<QComboBox>("cboPlace")->currentText(), QStringLiteral("All Places"));
        press("cmdShow");
        auto *g = w<DataGrid>("grdVariance");
        // A single row, the eggs' -0/2 from the count just posted.
        QCOMPARE(g->rows(), 1);
        QCOMPARE(g->model()->headerData(g->column(QStringLiteral("VarValue")), Qt::Horizontal).toString(), QStringLiteral("Variance Value"));
        QCOMPARE(g->text(0, g->column(QStringLiteral("Name"))), QStringLiteral("Eggs"));
        QCOMPARE(g->text(0, g->column(QStringLiteral("Variance"))), QStringLiteral("-0/2"));
        QCOMPARE(g->text(0, g->column(QStringLiteral("VarValue"))), MoneyText(-60));
        QCOMPARE(w<QLabel>("lblTotal")->text(), QStringLiteral("1 item   Total variance: %1").arg(MoneyText(-60)));
        maybeScreenshots(m_main.get(), QStringLiteral("stockvariance"));
        // The main store alone has none.
        w<QComboBox>("cboPlace")->setCurrentIndex(w<QComboBox>("cboPlace")->findText(QStringLiteral("Main Store"), Qt::MatchEndsWith));
        press("cmdShow");
        QCOMPARE(g->rows(), 0);

        // Index 0 is All Places again, for the report.
        w<QComboBox>("cboPlace")->setCurrentIndex(0);
        press("cmdReport");
        const QString page = printed(QStringLiteral("rptVariance"));
        QVERIFY2(page.contains(QLatin1String("STOCK VARIANCE")) && page.contains(QLatin1String("All Places"))
                     && page.contains(QLatin1String("-0/2")) && page.contains(MoneyText(-60)),
                 qPrintable(page));

        // Both hooks are replaced, so export writes into a temporary folder with no dialog and
        // records the file it would open.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("variance.xlsx"));
        QString opened;
        VarianceScreen::chooseSpreadsheet = [&](QWidget *, const QString &) { return file; };
        VarianceScreen::openSpreadsheet = [&](const QString &f) {
            opened = f;
            return true;
        };
        press("cmdExport");
        QCOMPARE(opened, file);
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(messages.shown.isEmpty());
        // Nothing to export says so.
        w<QDateEdit>("dtpFrom")->setDate(QDate::currentDate().addDays(1));
        w<QDateEdit>("dtpTo")->setDate(QDate::currentDate().addDays(1));
        press("cmdExport");
        QCOMPARE(messages.lastText(), QStringLiteral("Zero records to export"));
    }

private:
    // Stock figure under its "code@section" key, for example "S004@2".
    double figure(const QString &key) const { return StockFigures(db()).value(key); }
};

QTEST_MAIN(TestCountScreens)
#include "tst_countscreens.moc"
