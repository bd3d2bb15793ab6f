/*
 * Drives the stock issue and consumption card screens through the main window, as a signed-in user
 * would, by menu actions, typed keys and clicks, and checks the stock figures that each save
 * leaves in the main store and in each section. The suite's main window and current screen are
 * shared, so each test first triggers its menu action and takes that screen's instance before
 * reaching its widgets by name. Stock is compared through StockFigures, keyed by item code for the
 * main store and by code@section for a section, in loose units. After each test that saves,
 * checkRecount proves that the figures kept by the saves match a full recount.
 */
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/messages.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "shell/ui/mainwindow.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "stock/ui/sectioncardscreens.h"
#include "stock/ui/sectioncardviews.h"
#include "support/screens.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// A store keeper issues eggs to the kitchen by keys, the kitchen records
// wastage, and both cards come back from their views to be changed; a user
// without the edit right loads nothing.
class TestSectionCardScreens : public ScreenSuite {
    Q_OBJECT
    void pickSection(const QString &name)
    {
        // Entries are matched by their ending, because an entry's text holds more than the
        // section's name.
        auto *c = w<QComboBox>("Combo1");
        const int at = c->findText(name, Qt::MatchEndsWith);
        QVERIFY(at >= 0);
        c->setCurrentIndex(at);
    }
    // A key that StockFigures lacks reads as 0, as QMap::value gives a default-constructed double.
    double figure(const QString &key) const { return StockFigures(db()).value(key); }
    void checkRecount()
    {
        // Snapshot the running figures first; after the recount, an empty difference means no save
        // drifted from what all the cards add up to.
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
        // Eggs in the main store: whole dozens and 3 eggs.
        const double eggs = figure(QStringLiteral("S004"));
        // Loose eggs past the last whole dozen. For example, 50 eggs gives floor(50/12) = 4 dozen,
        // so 2 are loose.
        const double loose = eggs - 12 * std::floor(eggs / 12);
        // Adding 3 - loose to the opening units leaves exactly 3 loose eggs: 50 + 1 = 51, which is
        // 4 dozen and 3. The issue test's messages and sums rely on this.
        execute(db(), QStringLiteral("UPDATE Stock SET OpUnits = COALESCE(OpUnits, 0) + ? WHERE Code = 'S004'"), {3 - loose});
        // The recount rebuilds the in-hand figures from the opening figures just changed.
        QM_CHECK(RecountAllStock(db()));
    }
    // Each test starts with the main window active, so its menu actions and key clicks reach it.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void issueByKeys()
    {
        ScriptedMessages messages;
        const double eggs = figure(QStringLiteral("S004")), kitchenEggs = figure(QStringLiteral("S004@2"));
        // With 3 loose eggs in the store, the in-hand field shows this many dozens, then "/3".
        const int dozens = int(eggs / 12);
        m_main->action(QStringLiteral("mnuStockIssue"))->trigger();
        m_screen = IssueScreen::instance();
        QVERIFY(m_screen);
        const QString number = w<QLineEdit>("Text4")->text();
        // The section is picked from the list; typed keys do nothing.
        auto *sections = w<QComboBox>("Combo1");
        sections->setFocus();
        const int first = sections->currentIndex();
        // The typed keys must not change the pick.
        QTest::keyClicks(sections, QStringLiteral("3B"));
        QCOMPARE(sections->currentIndex(), first);
        pickSection(QStringLiteral("Kitchen"));
        // Return on the section moves on to the item code.
        QTest::keyClick(sections, Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("txtCode"));

        type("txtCode", QStringLiteral("S004"));
        // In hand is shown as packs/units.
        QCOMPARE(w<QLineEdit>("txtPQty")->text(), QStringLiteral("%1/3").arg(dozens));
        QCOMPARE(w<QLineEdit>("Text1")->text(), QStringLiteral("Dozen"));
        QCOMPARE(focused(), QStringLiteral("txtQty"));
        // More dozens than the store holds, then more eggs, then a whole dozen of eggs.
        type("txtQty", QString::number(dozens + 1));
        QCOMPARE(messages.lastText(), QStringLiteral("Inhand quantity is less that issue. Cannot proceed."));
        QCOMPARE(focused(), QStringLiteral("txtQty"));
        type("txtQty", QString::number(dozens));
        QCOMPARE(focused(), QStringLiteral("txtUnits"));
        // Whole dozens plus 5 loose eggs exceeds the 3 loose eggs in hand, so focus goes back to
        // the pack quantity.
        type("txtUnits", QStringLiteral("5"));
        QCOMPARE(messages.lastText(), QStringLiteral("Inhand quantity is less that issue. Cannot proceed."));
        QCOMPARE(focused(), QStringLiteral("txtQty"));
        // Twelve loose units would make a whole pack, so the units field is refused on its own
        // rule.
        type("txtUnits", QStringLiteral("12"));
        QCOMPARE(messages.lastText(), QStringLiteral("Units should be less than 12"));
        // Two dozen and 3.
        type("txtQty", QStringLiteral("2"));
        type("txtUnits", QStringLiteral("3"));
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);
        // Butter, 1 Kg and a half.
        type("txtCode", QStringLiteral("S013"));
        type("txtQty", QStringLiteral("1"));
        type("txtUnits", QStringLiteral("500"));
        QCOMPARE(w<DataGrid>("MSF")->rows(), 2);
        const double cost = scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = 'S004'")).toDouble();
        const double butter = scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = 'S013'")).toDouble();
        // Each line is costed in packs and rounded to the cent, half away from zero, before the
        // lines are summed: eggs 2 + 3/12 = 2.25 dozen, butter 1 + 500/1000 = 1.5 Kg.
        QCOMPARE(w<QLabel>("LblTotal")->text(), MoneyText(RoundHalfAway(cost * 2.25, 2) + RoundHalfAway(butter * 1.5, 2)));
        maybeScreenshots(m_main.get(), QStringLiteral("stockissue"));
        // What the clock showed last is not what the issue is stored with.
        w<QLineEdit>("Text7")->setText(QStringLiteral("--:--:--"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Stock Issued ."));
        QCOMPARE(static_cast<IssueScreen *>(m_screen.data())->state(), CardScreen::State::Saved);
        // After saving, the number field still shows the saved card's number.
        QCOMPARE(w<QLineEdit>("Text4")->text(), number);
        // The issue shows, and prints, the time it was stored with.
        const QString stored = IssueCardHeader(db(), number.toLongLong()).time;
        // The stored time is on a 12-hour clock with seconds and AM/PM.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d [AP]M$")).match(stored).hasMatch(), qPrintable(stored));
        QCOMPARE(w<QLineEdit>("Text7")->text(), stored);
        // The 27 eggs leave the main store and reach the kitchen, section 2.
        QCOMPARE(figure(QStringLiteral("S004")), eggs - 27);
        QCOMPARE(figure(QStringLiteral("S004@2")), kitchenEggs + 27);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SecID FROM IssueM WHERE IID = ?"), {number}).toInt(), 2);
        QTest::mouseClick(w<QPushButton>("Command3"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptIssued"));
        QVERIFY(viewer);
        QVERIFY(viewer->model().allText().contains(QLatin1String("Kitchen")));
        maybeSavePdf(viewer->model(), QStringLiteral("rptIssued"));
        // The stored time must appear as a whole line of the printed report.
        QVERIFY(viewer->model().allText().split(QLatin1Char('\n')).contains(stored));
        viewer->hide();

        // From the view: the issue loaded, the butter taken off, sent to the bar.
        m_main->action(QStringLiteral("mnuStockIssueView"))->trigger();
        IssueViewScreen *v = IssueViewScreen::instance();
        QVERIFY(v);
        // The view opens on the card just saved.
        QCOMPARE(v->shownCard(), number.toLongLong());
        QCOMPARE(v->findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("Kitchen"));
        QCOMPARE(v->findChild<DataGrid *>(QStringLiteral("MSF"))->rows(), 2);
        maybeScreenshots(m_main.get(), QStringLiteral("stockissueview"));
        // Edit in the view loads the card back into the issue screen as unsaved.
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(static_cast<IssueScreen *>(m_screen.data())->state(), CardScreen::State::Unsaved);
        auto *lines = w<DataGrid>("MSF");
        QCOMPARE(lines->rows(), 2);
        // Lines are listed newest first, so row 0 is the butter.
        lines->setCurrentIndex(lines->model()->index(0, 2));  // newest first: the butter
        // The deletion is confirmed by the scripted answer.
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(lines->rows(), 1);
        // The card is saved again under its own number, now to the bar.
        pickSection(QStringLiteral("Bar"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Stock Issued ."));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SecID FROM IssueM WHERE IID = ?"), {number}).toInt(), 3);
        // The second save moves the eggs rather than issuing them twice: the kitchen is back to
        // its figure, the bar (section 3) holds the 27, and the main store is unchanged.
        QCOMPARE(figure(QStringLiteral("S004@2")), kitchenEggs);
        QCOMPARE(figure(QStringLiteral("S004@3")), 27.0);
        QCOMPARE(figure(QStringLiteral("S004")), eggs - 27);
        checkRecount();
    }

    void wastageByKeys()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuConsumption"))->trigger();
        m_screen = ConsumptionScreen::instance();
        QVERIFY(m_screen);
        pickSection(QStringLiteral("Kitchen"));
        // Coffee beans are kept in the bar only.
        type("txtCode", QStringLiteral("S015"));
        QCOMPARE(messages.lastText(), QStringLiteral("Item Not found. Please add the item in stock card first."));
        const double cheese = figure(QStringLiteral("S006@2"));
        type("txtCode", QStringLiteral("S006"));
        // Once the card has an item, its section is locked.
        QVERIFY(!w<QComboBox>("Combo1")->isEnabled());
        // In hand is the kitchen's cheese in grams.
        const double inHand = w<QLineEdit>("Text2")->text().toDouble();
        QCOMPARE(inHand, cheese);
        // One Kg more than the whole Kg in hand. For example, 3,400 g gives floor(3.4) + 1 = 4 Kg,
        // which is refused.
        type("txtQty", QString::number(std::floor(inHand / 1000) + 1));
        QCOMPARE(messages.lastText(), QStringLiteral("Inhand quantity is less that issue. Cannot proceed."));
        type("txtQty", QStringLiteral("0"));
        type("txtUnits", QStringLiteral("250"));
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);
        QCOMPARE(w<QLabel>("LblTotal")->text(), QStringLiteral("1"));
        // Option2 marks the card as wastage, stored as Typ 2 and printed with the label checked
        // below.
        QTest::mouseClick(w<QRadioButton>("Option2"), Qt::LeftButton);
        maybeScreenshots(m_main.get(), QStringLiteral("consumption"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Stock consumption saved ."));
        const qint64 card = w<QLineEdit>("Text4")->text().toLongLong();
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Typ FROM ConsM WHERE CSNO = ?"), {card}).toInt(), 2);
        QCOMPARE(figure(QStringLiteral("S006@2")), cheese - 250);
        QTest::mouseClick(w<QPushButton>("Command3"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptConsumed"));
        QVERIFY(viewer);
        QVERIFY(viewer->model().allText().contains(QLatin1String("Waistage")));
        maybeSavePdf(viewer->model(), QStringLiteral("rptConsumed"));
        viewer->hide();
        // Clear frees the section again.
        QTest::mouseClick(w<QPushButton>("Command4"), Qt::LeftButton);
        QVERIFY(w<QComboBox>("Combo1")->isEnabled());
        QCOMPARE(w<QLineEdit>("Text4")->text().toLongLong(), card + 1);
        // Up loads the card before the next number, again Up the one before it.
        ConsumptionHeader older;
        older.card = card + 1;
        older.section = 2;
        older.kind = Consumed;
        older.date = QDate::currentDate();
        older.user = 1;
        {
            const QString key = QStringLiteral("older-card");
            CardLine l;
            l.sno = 1;
            l.code = l.name = QStringLiteral("S006");
            l.units = 10;
            l.pack = 1000;
            l.section = 2;
            QVERIFY(!AddCardLine(db(), CardKind::Consumption, key, l).refused());
            QVERIFY(!SaveConsumption(db(), older, key).refusal.refused());
        }
        // Clear again, so the number field offers the one after card + 1.
        QTest::mouseClick(w<QPushButton>("Command4"), Qt::LeftButton);
        w<QLineEdit>("Text4")->setFocus();
        // Up from an unused number loads the card just before it.
        QTest::keyClick(w<QLineEdit>("Text4"), Qt::Key_Up);
        QCOMPARE(w<QLineEdit>("Text4")->text().toLongLong(), card + 1);
        QTest::keyClick(w<QLineEdit>("Text4"), Qt::Key_Up);
        QCOMPARE(w<QLineEdit>("Text4")->text().toLongLong(), card);
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);
        QTest::keyClick(w<QLineEdit>("Text4"), Qt::Key_Down);
        QCOMPARE(w<QLineEdit>("Text4")->text().toLongLong(), card + 1);
        // Down on the last card leaves the shown card where it is.
        QTest::keyClick(w<QLineEdit>("Text4"), Qt::Key_Down);  // the last card: nothing further
        QCOMPARE(w<QLineEdit>("Text4")->text().toLongLong(), card + 1);

        // The view shows it, and Edit brings it back as it was.
        m_main->action(QStringLiteral("mnuConsumptionView"))->trigger();
        ConsumptionViewScreen *v = ConsumptionViewScreen::instance();
        QVERIFY(v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Stock Consumed View"));
        QCOMPARE(v->findChild<QLabel *>(QStringLiteral("banner"))->text(), QStringLiteral("STOCK  CONSUMED VIEW"));
        // The view opens on the latest card. Up then shows the earlier card with its wastage
        // label.
        QCOMPARE(v->shownCard(), card + 1);
        QCOMPARE(v->findChild<QLabel *>(QStringLiteral("Label7"))->text(), QStringLiteral("Consumed"));
        QTest::keyClick(v->findChild<QLineEdit *>(QStringLiteral("Text4")), Qt::Key_Up);
        QCOMPARE(v->shownCard(), card);
        QCOMPARE(v->findChild<QLabel *>(QStringLiteral("Label7"))->text(), QStringLiteral("Waistage"));
        maybeScreenshots(m_main.get(), QStringLiteral("consumptionview"));
        // Edit restores the card as it was saved: wastage, kitchen and one line.
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(w<QRadioButton>("Option2")->isChecked());
        QCOMPARE(w<QComboBox>("Combo1")->currentText().endsWith(QLatin1String("Kitchen")), true);
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);
        checkRecount();
    }

    void aMillionGramsInHandCanBeIssued()
    {
        // 1,200 Kg of flour in grams: the in-hand figure is kept whole, not
        // as "1.2e+06", which read back as 1.2 g and refused every issue.
        ScriptedMessages messages;
        // The flour takes the unit of S001, which is counted in grams, so 1,200 packs in hand is
        // 1,200,000 loose units.
        execute(db(), QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units) "
                                     "SELECT MAX(SNO) + 1, 'T030', 'Flour', 60, (SELECT UNID FROM Stock WHERE Code = 'S001'), 1200, 0, 1200, 0 "
                                     "FROM Stock"));
        m_main->action(QStringLiteral("mnuStockIssue"))->trigger();
        m_screen = IssueScreen::instance();
        auto *screen = static_cast<CardScreen *>(m_screen.data());
        // Cleared first, so no lines left by earlier tests count toward the grid or the scratch
        // card.
        screen->ClearAll();
        pickSection(QStringLiteral("Kitchen"));
        type("txtCode", QStringLiteral("T030"));
        QCOMPARE(w<QLineEdit>("txtPQty")->text(), QStringLiteral("1200/0"));
        type("txtQty", QStringLiteral("2"));
        QCOMPARE(focused(), QStringLiteral("txtUnits"));
        type("txtUnits", QStringLiteral("500"));
        // No message means the issue of 2 Kg 500 g was accepted.
        QCOMPARE(messages.lastText(), QString());
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);
        // The in-hand figure kept on the scratch line is written in full digits.
        QCOMPARE(CardLines(db(), CardKind::Issue, ScratchKey()).first().present, QStringLiteral("1200000"));
        // Cleared again, so the flour line does not reach later tests.
        screen->ClearAll();
    }

    void numberWithNoCardOpensANewCard_data()
    {
        QTest::addColumn<bool>("issue");
        QTest::newRow("stock issue") << true;
        QTest::newRow("consumption") << false;
    }
    void numberWithNoCardOpensANewCard()
    {
        // A number typed after Edit that has no card opens a new card. Another
        // till then saves a card, which takes that number: this card is saved
        // under the next one, and the other till's card stays as it saved it.
        QFETCH(bool, issue);
        ScriptedMessages messages;
        m_main->action(issue ? QStringLiteral("mnuStockIssue") : QStringLiteral("mnuConsumption"))->trigger();
        m_screen = issue ? static_cast<QWidget *>(IssueScreen::instance()) : ConsumptionScreen::instance();
        auto *screen = static_cast<CardScreen *>(m_screen.data());
        screen->ClearAll();
        // The number that the next saved card would take.
        const qint64 number = issue ? NextIssueNumber(db()) : NextConsumptionNumber(db());
        // Edit, then a number with no card, leaves the screen empty: a new card that holds that
        // number for now.
        QTest::mouseClick(w<QPushButton>("Command6"), Qt::LeftButton);
        type("Text4", QString::number(number));
        QCOMPARE(screen->state(), CardScreen::State::Empty);
        pickSection(QStringLiteral("Kitchen"));
        type("txtCode", QStringLiteral("S001"));
        type("txtQty", QStringLiteral("0"));
        type("txtUnits", QStringLiteral("100"));
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);

        const QString other = QStringLiteral("other-till");
        CardLine l;
        l.sno = 1;
        l.code = l.name = QStringLiteral("S001");
        l.cost = 1.2;
        l.units = 200;
        l.pack = 1000;
        l.section = 2;
        // A second till's card: 200 g of the same item on its own scratch key.
        QVERIFY(!AddCardLine(db(), issue ? CardKind::Issue : CardKind::Consumption, other, l).refused());
        qint64 theirs = 0;
        if (issue) {
            IssueHeader h;
            h.section = 2;
            h.date = QDate::currentDate();
            h.time = QTime(12, 0);
            h.user = 1;
            // The other till saves first and takes the number this screen is showing.
            theirs = SaveIssue(db(), h, other).iid;
        } else {
            ConsumptionHeader h;
            h.section = 2;
            h.date = QDate::currentDate();
            h.user = 1;
            theirs = SaveConsumption(db(), h, other).card;
        }
        QCOMPARE(theirs, number);
        // The other till's scratch lines are cleared now that its card is saved.
        ClearCard(db(), issue ? CardKind::Issue : CardKind::Consumption, other);

        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), issue ? QStringLiteral("Stock Issued .") : QStringLiteral("Stock consumption saved ."));
        // This screen's card is saved under the next number.
        QCOMPARE(w<QLineEdit>("Text4")->text().toLongLong(), number + 1);
        const QString units = issue ? QStringLiteral("SELECT SUM(Units) FROM Issued WHERE IID = ?")
                                    : QStringLiteral("SELECT SUM(Units) FROM ConsumeDet WHERE CSNO = ?");
        // The other till's card keeps its own 200 units, and this card's 100 units go under number
        // + 1.
        QCOMPARE(scalar(db(), units, {number}).toInt(), 200);
        QCOMPARE(scalar(db(), units, {number + 1}).toInt(), 100);
        checkRecount();
    }

    void nothingLoadedWithoutTheEditRight()
    {
        KeepRights keep;
        // Section rights are indexed from 0, so the enum value is shifted down by one.
        Session::instance().SectionRights[int(RightsSection::StockIssue) - 1].EDT = false;
        m_main->action(QStringLiteral("mnuStockIssue"))->trigger();
        m_screen = IssueScreen::instance();
        auto *screen = static_cast<IssueScreen *>(m_screen.data());
        screen->ClearAll();
        // Without the edit right, the Edit button is disabled.
        QVERIFY(!w<QPushButton>("Command6")->isEnabled());
        // Even called directly, the edit loads nothing into the screen.
        screen->EditIssuedStock(1);
        QCOMPARE(screen->state(), CardScreen::State::Empty);
        m_main->action(QStringLiteral("mnuStockIssueView"))->trigger();
        IssueViewScreen *v = IssueViewScreen::instance();
        v->showCard(1);
        // The view likewise shows no lines without the right.
        QVERIFY(v->findChild<DataGrid *>(QStringLiteral("MSF"))->rows() == 0);
    }
};

// Uses the full application main rather than the GUI-less one, because the suite opens widgets and
// windows.
QTEST_MAIN(TestSectionCardScreens)
#include "tst_sectioncardscreens.moc"
