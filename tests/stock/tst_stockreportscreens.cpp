/*
 * Drives the stock report screens through the main window's menu actions on a signed-in small
 * café, clicking buttons and reading widgets by object name. initTestCase adds today's egg
 * purchases in both shifts and one issue to section 2, so the screens have current rows to show.
 * The expected figures come from calling the report functions, such as StockFlowList and
 * TraceItem, directly on the same database. A print is checked through printed(), which reads the
 * text of the report viewer left open for a layout. fractionalPacksPrintAsStored renders layouts
 * directly, without a screen.
 */
#include "app/screens.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/report/engine.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "db/query.h"
#include "reports/layouts.h"
#include "shell/ui/mainwindow.h"
#include "stock/stockreports.h"
#include "stock/ui/stockreportscreens.h"
#include "support/screens.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// A manager lists and prints the day's stock flow, traces an item, prints
// the stock value and the section reports, from the menus.
class TestStockReportScreens : public ScreenSuite {
    Q_OBJECT
    int count(const GridQuery &q)
    {
        // Counts the query's rows so that a grid's row count can be checked against it.
        int n = 0;
        Query r(db());
        r.exec(q.sql, q.binds);
        while (r.next())
            ++n;
        return n;
    }
    QString printed(const QString &layout)
    {
        // Returns an empty string when no viewer for the layout exists, so a print that opened
        // nothing fails the caller's contains check.
        report::ReportViewer *v = report::ReportViewer::existing(layout);
        if (!v)
            return {};
        const QString text = v->model().allText();
        maybeSavePdf(v->model(), layout);
        v->hide();
        return text;
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        // The sign-in returns an error text, which is empty on success.
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
        // Today's business: a purchase in each shift, an issue to the kitchen.
        for (int n : {1, 2}) {
            // Card 800+n is bought in shift n with n dozen and 6 eggs at 12 to the pack. That is
            // 1/6 in shift 1 and 2/6 in shift 2, or 3 dozen and 12 in all.
            execute(db(), QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID, RefNo, UID, Terms, SIT) VALUES (?, ?, 1, ?, 1, 1, ?)"),
                    {800 + n, QDate::currentDate(), n, n});
            execute(db(), QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net) "
                                         "VALUES (?, 1, 'S004', 'Eggs', 3.6, ?, 6, 12, 1)"),
                    {800 + n, n});
        }
        // Issue 801 sends one dozen eggs to section 2 in shift 1 today.
        execute(db(), QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (801, ?, ?, 1, 1, 2)"),
                {QDate::currentDate(), QTime(9, 0)});
        execute(db(), QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) "
                                     "VALUES (801, 1, 'S004', 'Eggs', 0, 3.6, 12, 1, 0, 3.6)"));
    }
    // Each slot starts with the main window active, so its menu actions and key clicks go there.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void flowAndTrace()
    {
        m_main->action(QStringLiteral("mnuStockItemFlow"))->trigger();
        StockFlowScreen *s = StockFlowScreen::instance();
        QVERIFY(s);
        // The flow screen opens on its first tab with Check1 ticked, so Command1 lists only today,
        // as a filter from today to today does.
        QCOMPARE(w<QTabWidget>(s, "SSTab1")->currentIndex(), 0);
        QVERIFY(w<QCheckBox>(s, "Check1")->isChecked());
        QTest::mouseClick(w<QPushButton>(s, "Command1"), Qt::LeftButton);
        FlowFilter today;
        today.from = today.to = QDate::currentDate();
        QCOMPARE(w<DataGrid>(s, "MSL")->rows(), count(StockFlowList(db(), today)));
        // Today's two purchases fall in different shifts, so they give at least two rows.
        QVERIFY(w<DataGrid>(s, "MSL")->rows() >= 2);
        // The item filter: the code's name shows as it is typed.
        QTest::mouseClick(w<QCheckBox>(s, "Check3"), Qt::LeftButton);
        // Typing the code fills Text2 with the item's name as the keys arrive.
        QTest::keyClicks(w<QLineEdit>(s, "Text1"), QStringLiteral("S004"));
        QCOMPARE(w<QLineEdit>(s, "Text2")->text(), QStringLiteral("Eggs"));
        QTest::mouseClick(w<QPushButton>(s, "Command1"), Qt::LeftButton);
        today.byItem = true;
        today.code = QStringLiteral("S004");
        QCOMPARE(w<DataGrid>(s, "MSL")->rows(), count(StockFlowList(db(), today)));
        maybeScreenshots(m_main.get(), QStringLiteral("stockflow"));
        QTest::mouseClick(w<QPushButton>(s, "Command2"), Qt::LeftButton);
        // Without Check2 the print's heading names all shifts; once it is ticked, the print names
        // shift 1.
        QVERIFY(printed(QStringLiteral("rptStockFlow")).contains(QLatin1String("Shifts: All Shifts")));
        QTest::mouseClick(w<QCheckBox>(s, "Check2"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>(s, "Command2"), Qt::LeftButton);
        QVERIFY(printed(QStringLiteral("rptStockFlow")).contains(QLatin1String("Shift : 1")));

        // The trace, from the menu's own entry.
        m_main->action(QStringLiteral("mnuStockItemTrace"))->trigger();
        // The trace menu entry reuses the same screen instance, on tab 1.
        QCOMPARE(w<QTabWidget>(s, "SSTab1")->currentIndex(), 1);
        // Searching by name narrows MSS to one row, and clicking its second column picks the item
        // to trace.
        QTest::keyClicks(w<QLineEdit>(s, "Text4"), QStringLiteral("Eggs"));
        auto *items = w<DataGrid>(s, "MSS");
        QCOMPARE(items->rows(), 1);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(0, 1)).center());
        const ItemTrace t = TraceItem(db(), QStringLiteral("S004"), QDate::currentDate());
        QCOMPARE(w<QLabel>(s, "Label11")->text(), QString::number(t.closing.packs));
        QCOMPARE(w<QLabel>(s, "Label15")->text(), QString::number(t.closing.units));
        // Bought today: 3 dozen and 12 eggs, shown as 4 dozen; issued a dozen.
        QCOMPARE(w<QLabel>(s, "Label9")->text(), QStringLiteral("4"));
        QCOMPARE(w<QLabel>(s, "Label13")->text(), QStringLiteral("0"));
        QCOMPARE(w<QLabel>(s, "Label10")->text(), QStringLiteral("1"));
        QCOMPARE(w<QLabel>(s, "Label8")->text(), QString::number(t.opening.packs));
        QCOMPARE(w<QLabel>(s, "tracedItem")->text(), QStringLiteral("S004  Eggs"));
        maybeScreenshots(m_main.get(), QStringLiteral("stocktrace"));
        // The arrow keys move the figures and the name with the row.
        w<QLineEdit>(s, "Text4")->clear();
        QVERIFY(items->rows() > 2);
        QCOMPARE(w<QLabel>(s, "tracedItem")->text(), QStringLiteral("Select an item"));
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(items->model()->index(0, 1)).center());
        // Moving down a row retraces the item without a click, and Label11 then shows the figure
        // in QuantityText's format.
        QTest::keyClick(items, Qt::Key_Down);
        const QString second = items->text(1, 1);
        QCOMPARE(w<QLabel>(s, "tracedItem")->text(), QStringLiteral("%1  %2").arg(second, items->text(1, 2)));
        QCOMPARE(w<QLabel>(s, "Label11")->text(), QuantityText(TraceItem(db(), second, QDate::currentDate()).closing.packs));
    }

    void fractionalPacksPrintAsStored_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("row");
        // One and a half packs of lentils and 250.5 loose units, as stored.
        const QDate day(2024, 3, 5);
        const QString lentils = QStringLiteral("Lentils");
        // Each layout gets one row holding the fields it reads, with 1.5 packs and 250.5 units.
        QTest::newRow("purchase card") << "rptPurch" << QStringList{"SNO", "Code", "Name", "Cost", "Qty", "Net", "Units"}
                                       << QVariantList{1, "T1", lentils, 80.0, 1.5, 140.04, 250.5};
        QTest::newRow("issue card") << "rptIssued" << QStringList{"SNO", "Code", "Name", "Cost", "Qty", "Net", "Units"}
                                    << QVariantList{1, "T1", lentils, 80.0, 1.5, 140.04, 250.5};
        QTest::newRow("purchase report") << "rptpurchRep" << QStringList{"Dat", "Code", "Name", "Cost", "Qty", "Units", "Net", "SupInvNo"}
                                         << QVariantList{day, "T1", lentils, 80.0, 1.5, 250.5, 140.04, "INV-9"};
        QTest::newRow("issue report") << "rptpurchRepOfIssues" << QStringList{"Dat", "Code", "Name", "Cost", "Qty", "Units", "Net"}
                                      << QVariantList{day, "T1", lentils, 80.0, 1.5, 250.5, 140.04};
        QTest::newRow("consumption card") << "rptConsumed" << QStringList{"SNO", "Code", "Name", "Qty", "Units"}
                                          << QVariantList{1, "T1", lentils, 1.5, 250.5};
        QTest::newRow("stock value") << "rptStock" << QStringList{"Code", "Name", "Cost", "Qty", "Units", "UnitName", "Net"}
                                     << QVariantList{"T1", lentils, 80.0, 1.5, 250.5, "Kg", 140.04};
        QTest::newRow("section stock") << "rptStockPoint" << QStringList{"Code", "Name", "Cost", "UnitDiv", "Qty", "Units", "Net"}
                                       << QVariantList{"T1", lentils, 80.0, 1000, 1.5, 250.5, 140.04};
        QTest::newRow("issued to sections") << "rptSecIssued"
                                            << QStringList{"IDat", "SectionName", "Code", "Name", "Cost", "Qty", "Units", "Total"}
                                            << QVariantList{day, "Kitchen", "T1", lentils, 80.0, 1.5, 250.5, 140.04};
        QTest::newRow("consumed in sections") << "rptSecConsumed"
                                              << QStringList{"CSDate", "CnsType", "SectionName", "Code", "Name", "Qty", "Units", "Total"}
                                              << QVariantList{day, "Consumed", "Kitchen", "T1", lentils, 1.5, 250.5, 140.04};
    }
    void fractionalPacksPrintAsStored()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, row);
        // rptpurchRepOfIssues has a builder of its own; every other layout is made from its name.
        const report::Layout l = layout == QLatin1String("rptpurchRepOfIssues") ? report::rptpurchRepOfIssues() : report::makeLayout(layout);
        const QStringList printed = report::render(l, report::Data{fields, {row}}, QDate(2024, 3, 5))
                                        .allText()
                                        .split(QLatin1Char('\n'));
        // Lines are compared whole, so each figure must print on a line of its own exactly as
        // stored. A line reading "2" would mean 1.5 had been rounded to whole packs.
        QVERIFY2(printed.contains(QStringLiteral("1.5")), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY2(printed.contains(QStringLiteral("250.5")), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY(!printed.contains(QStringLiteral("2")));
    }

    void stockValue()
    {
        // This menu entry prints rptStock straight away, without opening a screen.
        m_main->action(QStringLiteral("mnuStockQtyAmount"))->trigger();
        const QString text = printed(QStringLiteral("rptStock"));
        QVERIFY(text.contains(QLatin1String("STOCK REPORT")));
        QVERIFY(text.contains(QLatin1String("Eggs")));
    }

    void sectionReports()
    {
        m_main->action(QStringLiteral("mnuSectionStock"))->trigger();
        StockPointScreen *s = StockPointScreen::instance();
        QVERIFY(s);
        auto *every = w<QComboBox>(s, "Combo2");
        // The blank entry at index 0 means every section.
        QVERIFY(every->currentText().trimmed().isEmpty());  // every section
        w<QTabWidget>(s, "SSTab1")->setCurrentIndex(1);
        every->setFocus();
        // Typing "2K" leaves the blank entry selected.
        QTest::keyClicks(every, QStringLiteral("2K"));
        QCOMPARE(every->currentIndex(), 0);
        // The period starts on the first of the current month.
        QCOMPARE(w<QDateEdit>(s, "Dt1")->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        maybeScreenshots(m_main.get(), QStringLiteral("stockpoint"));
        w<QTabWidget>(s, "SSTab1")->setCurrentIndex(0);
        auto *present = w<QComboBox>(s, "Combo1");
        // The entry is matched by its ending, so text placed before "Kitchen" does not stop the
        // match.
        present->setCurrentIndex(present->findText(QStringLiteral("Kitchen"), Qt::MatchEndsWith));
        QTest::mouseClick(w<QPushButton>(s, "WanButton1"), Qt::LeftButton);
        const QString kitchen = printed(QStringLiteral("rptStockPoint"));
        QVERIFY(kitchen.contains(QLatin1String("Kitchen")));
        QVERIFY(kitchen.contains(QLatin1String("Eggs")));
        w<QTabWidget>(s, "SSTab1")->setCurrentIndex(1);
        QTest::mouseClick(w<QPushButton>(s, "WanButton2"), Qt::LeftButton);
        const QString issued = printed(QStringLiteral("rptSecIssued"));
        // With every section chosen, the issued print names "All".
        QVERIFY(issued.contains(QLatin1String("All")));
        QVERIFY(issued.contains(QLatin1String("Eggs")));
        w<QTabWidget>(s, "SSTab1")->setCurrentIndex(2);
        QTest::mouseClick(w<QRadioButton>(s, "Option3"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>(s, "WanButton3"), Qt::LeftButton);
        // With Option3 chosen, the consumed print carries the wastage heading as the layout spells
        // it.
        QVERIFY(printed(QStringLiteral("rptSecConsumed")).contains(QLatin1String("Waistage")));
        w<QTabWidget>(s, "SSTab1")->setCurrentIndex(3);
        QTest::mouseClick(w<QPushButton>(s, "WanButton4"), Qt::LeftButton);
        QVERIFY(printed(QStringLiteral("rptSecRecCons")).contains(QLatin1String("STOCK CONSUMPTION BY SECTIONS")));
        // The dashboard's button opens it on the consumed tab.
        m_main->open(Screen::SectionStock, 2);
        QCOMPARE(w<QTabWidget>(s, "SSTab1")->currentIndex(), 2);
    }
};

// These screens need widgets, so the suite runs with a full application.
QTEST_MAIN(TestStockReportScreens)
#include "tst_stockreportscreens.moc"
