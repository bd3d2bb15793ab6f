#include "common/format.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/viewer.h"
#include "db/query.h"
#include "shell/ui/dashboard.h"
#include "shell/ui/mainwindow.h"
#include "stock/reorder.h"
#include "stock/ui/lowstockscreen.h"
#include "support/screens.h"
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// The store keeper sees on the dashboard how many items are low, opens the
// list from there, and prints it as an order to each supplier.
class TestLowStockScreen : public ScreenSuite {
    Q_OBJECT
    QToolButton *lowButton() const { return Child<QToolButton>(m_main.get(), "cmdLowStock"); }

    // Cheddar, eggs and tomatoes run low; coffee beans too, never bought.
    void runLow()
    {
        execute(db(), QStringLiteral("UPDATE Stock SET Qty = 2, Units = 0 WHERE Code = 'S008'"));
        execute(db(), QStringLiteral("UPDATE Stock SET Qty = 1, Units = 0 WHERE Code = 'S006'"));
        execute(db(), QStringLiteral("UPDATE Stock SET Qty = 4, Units = 6, ReorderQty = 0 WHERE Code = 'S004'"));
        execute(db(), QStringLiteral("UPDATE Stock SET Qty = 0, Units = 500, ReorderQty = 3 WHERE Code = 'S015'"));
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Eggs and tomatoes come from Fresh Fields, cheddar last from Harbour Meats.
        const QString card = QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID, RefNo, UID, Terms, SIT) VALUES (?, ?, ?, ?, 1, 1, 1)");
        const QString line = QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net) VALUES (?, 1, ?, ?, ?, 1, 0, 1, 1)");
        const QDate day = QDate::currentDate().addDays(-3);
        QM_CHECK(execute(db(), card, {701, day, 1, 701}));
        QM_CHECK(execute(db(), line, {701, QStringLiteral("S004"), QStringLiteral("Eggs"), 360}));
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net) "
                                              "VALUES (701, 2, 'S008', 'Tomatoes', 240, 1, 0, 1, 1)")));
        QM_CHECK(execute(db(), card, {702, day, 3, 702}));
        QM_CHECK(execute(db(), line, {702, QStringLiteral("S006"), QStringLiteral("Cheddar Cheese"), 1100}));
        QM_CHECK(execute(db(), card, {703, day.addDays(1), 2, 703}));
        QM_CHECK(execute(db(), line, {703, QStringLiteral("S006"), QStringLiteral("Cheddar Cheese"), 1100}));
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
    }
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    // None low: no button. Items run low: the dashboard brought back counts
    // them, and its button opens the list, by the keyboard.
    void dashboardOpensTheList()
    {
        m_main->showDashboard();
        QVERIFY(lowButton());
        QVERIFY(!lowButton()->isVisible());
        runLow();
        m_main->showDashboard();
        QVERIFY(lowButton()->isVisible());
        QVERIFY(lowButton()->isEnabled());
        QCOMPARE(lowButton()->text(), QStringLiteral("\u26A0  Low Stock: 4"));
        maybeScreenshots(m_main.get(), QStringLiteral("dashboard-lowstock"));
        lowButton()->setFocus();
        QTest::keyClick(lowButton(), Qt::Key_Space);
        LowStockScreen *s = LowStockScreen::instance();
        QVERIFY(s);
        m_screen = s;
        auto *grid = w<DataGrid>("MSLow");
        QCOMPARE(grid->rows(), 4);
        // Grouped by supplier, its name on its first line; the figures to order.
        QStringList shown;
        for (int r = 0; r < grid->rows(); ++r)
            shown << QStringList{grid->text(r, 2), grid->text(r, 5), grid->text(r, 8), grid->text(r, 9), grid->text(r, 10),
                                 grid->text(r, 12)}
                         .join(QLatin1Char('|'));
        QCOMPARE(shown, (QStringList{"Fresh Fields Produce|S004|4-6|5|1|" + MoneyText(360), "|S008|2-0|3|1|" + MoneyText(240),
                                     "Harbour Meats|S006|1-0|2|1|" + MoneyText(1100),
                                     "No supplier yet|S015|0-500|2|3|" + MoneyText(5400)}));
        QCOMPARE(w<QLabel>("lblSummary")->text(), QStringLiteral("4 items to order from 2 suppliers, value %1").arg(MoneyText(7100)));
        maybeScreenshots(m_main.get(), QStringLiteral("lowstock"));
    }

    // Report prints the order: each supplier with its address and contact,
    // the lines, a total per supplier and in all, and the day.
    void reportPrintsTheOrder()
    {
        runLow();
        m_main->action(QStringLiteral("mnuLowStock"))->trigger();
        m_screen = LowStockScreen::instance();
        QVERIFY(m_screen);
        auto *report = w<QPushButton>("cmdReport");
        report->setFocus();
        QTest::keyClick(report, Qt::Key_Return);  // pressed as a click is shown, a moment later
        QTRY_VERIFY(report::ReportViewer::existing(QStringLiteral("rptLowStock"))
                    && report::ReportViewer::existing(QStringLiteral("rptLowStock"))->isVisible());
        report::ReportViewer *v = report::ReportViewer::existing(QStringLiteral("rptLowStock"));
        const QString text = v->model().allText();
        maybeSavePdf(v->model(), QStringLiteral("rptLowStock"));
        v->hide();
        for (const QString &t : {QStringLiteral("STOCK ORDER"), QStringLiteral("Reporting Date : ") + DateText(QDate::currentDate()),
                                 QStringLiteral("Fresh Fields Produce"), QStringLiteral("Unit 4, Market Road"),
                                 QStringLiteral("0300 555 0201"), QStringLiteral("Harbour Meats"), QStringLiteral("No supplier yet"),
                                 QStringLiteral("Cheddar Cheese"), QStringLiteral("Order Qty"),
                                 QStringLiteral("Total for the supplier:\n") + MoneyText(600),
                                 QStringLiteral("Total for the supplier:\n") + MoneyText(1100), QStringLiteral("TOTAL :"),
                                 MoneyText(7100)})
            QVERIFY2(text.contains(t), qPrintable(t));
        QCOMPARE(text.count(QStringLiteral("To:")), 3);
    }

    // Nothing low: the list says so and Report prints nothing.
    void nothingLow()
    {
        execute(db(), QStringLiteral("UPDATE Stock SET Qty = 100"));
        m_main->action(QStringLiteral("mnuLowStock"))->trigger();
        m_screen = LowStockScreen::instance();
        ScriptedMessages messages;
        click("cmdRefresh");
        QCOMPARE(w<DataGrid>("MSLow")->rows(), 0);
        QCOMPARE(w<QLabel>("lblSummary")->text(), QStringLiteral("No item is at or under its minimum quantity."));
        click("cmdReport");
        QCOMPARE(messages.lastText(), QStringLiteral("No item is at or under its minimum quantity."));
        m_main->showDashboard();
        QVERIFY(!lowButton()->isVisible());
    }

    // The list needs the stock reports' right, from the menu and the dashboard.
    void rights()
    {
        KeepRights keep;
        Session::instance().SectionRights[int(RightsSection::Purchase) - 1].RPT = false;
        m_main->applyRights();
        QVERIFY(!m_main->action(QStringLiteral("mnuLowStock"))->isEnabled());
        QVERIFY(!lowButton()->isEnabled());
        Session::instance().SectionRights[int(RightsSection::Purchase) - 1].RPT = true;
        m_main->applyRights();
        QVERIFY(m_main->action(QStringLiteral("mnuLowStock"))->isEnabled());
        QVERIFY(lowButton()->isEnabled());
    }
};

QTEST_MAIN(TestLowStockScreen)
#include "tst_lowstockscreen.moc"
