/*
 * Drives the sale report screens through the main window's menu actions, finding each widget by
 * object name with w<T>, on the signed-in small café. initTestCase adds two invoices today (2300
 * received, 900 open) and one of 450 yesterday, together with cash and card payments for them. The
 * slots then read the figures off grids, labels, report viewers and the database. ScriptedMessages
 * answers and records message boxes, and RecordingPrintTarget collects printed page models. Slots
 * run in declaration order and share the fixture; cashStripAsPrinted adds its own invoices on an
 * older day and deletes them at the end.
 */
#include "app/screens.h"
#include "common/ui/grid.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/report/painter.h"
#include "common/ui/printing.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "common/ui/screenparts.h"
#include "db/query.h"
#include "salesreports/ui/cashscreens.h"
#include "salesreports/ui/modsalescreen.h"
#include "salesreports/ui/salereportscreen.h"
#include "salesreports/ui/takingsscreen.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QAction>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest>

using namespace qm;
using namespace qm::salesreports;

// The cash sale, daily cash, sale report and mode-of-sale screens, driven
// as a manager and a cashier would, on a day of the small test café.
class TestSaleReportScreens : public ScreenSuite {
    Q_OBJECT

    void invoice(qint64 n, const QDate &day, double rec, const QString &code, double rate, int qty)
    {
        // Writes one line numbered SNO 1, then a take-away header (table 0, shift 1) with no
        // discount or tax. Locked is 1 only when nothing was received, and no invoice is
        // cancelled.
        execute(db(), QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) "
                                     "SELECT ?, 1, MCode, MName, Cost, ?, ?, ?, 0 FROM MenuItem WHERE MCode = ?"),
                {n, rate, qty, rate * qty, code});
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Disc, Stax, "
                                     "ServiceCh, Rec, UID, Locked, Cancelled) VALUES (?, ?, ?, 0, 2, 1, 1, 1, ?, ?, 0, 0, 0, ?, 1, ?, 0)"),
                {n, day, QTime(12, 0), QString::number(n), rate * qty, rec, rec > 0 ? 0 : 1});
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        // An empty error text means the sign-in succeeded.
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Later slots open each screen through this window's named actions.
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
        const QDate today = QDate::currentDate();
        // Today there are two burgers with 2300 received and three cappuccinos left open for 900.
        // Yesterday there is one soup with 450 received.
        invoice(1, today, 2300, QStringLiteral("201"), 1150, 2);
        invoice(2, today, 0, QStringLiteral("402"), 300, 3);
        invoice(3, today.addDays(-1), 450, QStringLiteral("101"), 450, 1);
        // How they were paid: 2000 cash (2500 handed over) and 300 by card; yesterday's in cash.
        const QString pay = QStringLiteral("INSERT INTO Payment (InvNo, PMID, Amount, Tendered, ChangeGiven, UID, CompN, Dat, PayTime) "
                                           "VALUES (?, ?, ?, ?, ?, 1, 'TILL1', ?, '12:30:00')");
        // The cash part has 2500 tendered and 500 given as change, so 2000 is recorded as the
        // amount.
        execute(db(), pay, {1, 1, 2000, 2500, 500, today});
        execute(db(), pay, {1, 2, 300, 300, 0, today});
        execute(db(), pay, {3, 1, 450, 450, 0, today.addDays(-1)});
    }
    // Runs before each slot and makes the main window active again, so keyboard and focus events
    // reach the screens.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void cashSale()
    {
        m_main->action(QStringLiteral("mnuCashSale"))->trigger();
        CashSaleScreen *s = CashSaleScreen::instance();
        QVERIFY(s);
        // The range from yesterday to today takes in all three invoices.
        w<QDateEdit>(s, "Dt1")->setDate(QDate::currentDate().addDays(-1));
        QTest::mouseClick(w<QPushButton>(s, "WB1"), Qt::LeftButton);
        QCOMPARE(w<DataGrid>(s, "MSM")->rows(), 3);
        const QString strip = w<QLabel>(s, "Label4")->text();
        // The total is 2300 + 900 + 450 = 3650, and net received is 2300 + 450 = 2750.
        QVERIFY2(strip.contains(QLatin1String("Records : 3")) && strip.contains(QLatin1String("TOTAL : 3,650.00"))
                     && strip.contains(QLatin1String("Net Received : 2,750.00")), qPrintable(strip));
        maybeScreenshots(m_main.get(), QStringLiteral("cashsale"));
        QTest::mouseClick(w<QPushButton>(s, "WB2"), Qt::LeftButton);
        // The viewer is looked up by the name of the layout it shows.
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptcashSale"));
        QVERIFY(viewer);
        QVERIFY(viewer->model().allText().contains(QLatin1String("SALE REPORT")));
        maybeSavePdf(viewer->model(), QStringLiteral("rptcashSale"));
        viewer->hide();
        // Narrowed to the card: the one invoice paid (in part) by card, and what the card paid.
        auto *method = w<QComboBox>(s, "Combo1");
        QCOMPARE(method->currentText(), QStringLiteral("All"));
        // Index 2 is the card. Only invoice 1 was paid partly by card, and its full 2300 still
        // shows as Net Received next to the card's 300.
        method->setCurrentIndex(2);
        QTest::mouseClick(w<QPushButton>(s, "WB1"), Qt::LeftButton);
        QCOMPARE(w<DataGrid>(s, "MSM")->rows(), 1);
        QVERIFY2(w<QLabel>(s, "Label4")->text().endsWith(QLatin1String("Net Received : 2,300.00        Paid by Card : 300.00")),
                 qPrintable(w<QLabel>(s, "Label4")->text()));
        // Resets the method to All so later slots start from the default.
        method->setCurrentIndex(0);
    }

    void dailyCash_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::newRow("manager") << true;
        QTest::newRow("cashier") << false;
    }
    void dailyCash()
    {
        QFETCH(bool, manager);
        ScriptedMessages messages;
        KeepRights keep;
        if (!manager)
            Session::instance().SectionRights[int(RightsSection::SaleMasters) - 1] = SectionRight{};
        m_main->action(QStringLiteral("mnuCashCrossCheck"))->trigger();
        DailyCashScreen *s = DailyCashScreen::instance();
        QVERIFY(s);
        // After ClearAll, the screen shows today's row, which it makes by a refresh.
        s->ClearAll();
        // Today's row, made by the screen's refresh: two invoices, 3200 net.
        QCOMPARE(w<QLineEdit>(s, "Text4")->text(), QStringLiteral("2"));
        // The date is written in the C locale as dd-MMM-yyyy.
        QCOMPARE(w<QLineEdit>(s, "Text2")->text(), QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy")));
        // The time as every screen writes one.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d [AP]M$")).match(w<QLineEdit>(s, "Text3")->text()).hasMatch(),
                 qPrintable(w<QLineEdit>(s, "Text3")->text()));
        // These boxes and the MSC grid are shown only to a manager.
        for (const char *box : {"Text5", "Text6", "Text7", "Text8", "Text9", "Text11"})
            QCOMPARE(w<QLineEdit>(s, box)->isVisible(), manager);
        QCOMPARE(w<DataGrid>(s, "MSC")->isVisible(), manager);
        // A cashier's received box sits on the second line, and the boxes
        // stay together however tall the window is.
        if (!manager) {
            const QRect received = w<QLineEdit>(s, "Text10")->geometry(), date = w<QLineEdit>(s, "Text2")->geometry();
            // The received box must overlap the vertical centre of the date box.
            QVERIFY(received.top() <= date.center().y() && date.center().y() <= received.bottom());
            const QSize before = m_main->size();
            // The window grows, and three passes of the event loop let the layouts settle. Each
            // gap between successive boxes must then stay smaller than one box height.
            m_main->resize(1920, 1080);
            for (int settle = 0; settle < 3; ++settle)
                QCoreApplication::processEvents();
            for (const auto &[upper, lower] : {std::pair{"Text1", "Text2"}, std::pair{"Text2", "Text3"}, std::pair{"Text3", "Text4"}}) {
                const QRect a = w<QLineEdit>(s, upper)->geometry(), b = w<QLineEdit>(s, lower)->geometry();
                QVERIFY2(b.top() - a.bottom() < a.height(), lower);
            }
            m_main->resize(before);
        }
        auto *received = w<QLineEdit>(s, "Text10");
        received->setFocus();
        received->selectAll();
        // 3190 against the net of 3200 gives −10, shown in red. At 3191 the difference is −9,
        // shown in black, which matches the DifferenceAlarming threshold.
        QTest::keyClicks(received, QStringLiteral("31x90"));  // the letter is refused
        QCOMPARE(received->text(), QStringLiteral("3190"));
        QCOMPARE(w<QLineEdit>(s, "Text11")->text(), QStringLiteral("-10"));
        QCOMPARE(w<QLineEdit>(s, "Text11")->palette().color(QPalette::Text), QColor(Qt::red));
        received->setText(QStringLiteral("3191"));
        QCOMPARE(w<QLineEdit>(s, "Text11")->palette().color(QPalette::Text), QColor(Qt::black));
        // Beside it, for a manager: the card's 300 and the 2000 cash expected; 3191 received less the
        // card's 300 leaves 2891 cash counted, 891 over.
        QCOMPARE(w<QGroupBox>(s, "Frame2")->isVisible(), manager);
        // The labels are checked for both roles, including the cashier, whose frame is hidden.
        QCOMPARE(w<QLabel>(s, "Method2")->text(), QStringLiteral("300.00"));
        QCOMPARE(w<QLabel>(s, "Label12")->text(), QStringLiteral("2,000.00"));
        QCOMPARE(w<QLabel>(s, "Label14")->text(), QStringLiteral("2,891.00"));
        QCOMPARE(w<QLabel>(s, "Label13")->text(), QStringLiteral("891.00 over"));
        // 2290 − 300 by card leaves 1990 of cash, 10 short of 2000. The difference is 2290 − 3200
        // = −910.
        received->setText(QStringLiteral("2290"));
        QCOMPARE(w<QLabel>(s, "Label14")->text(), QStringLiteral("1,990.00"));
        QCOMPARE(w<QLabel>(s, "Label13")->text(), QStringLiteral("10.00 short"));
        QCOMPARE(w<QLineEdit>(s, "Text11")->text(), QStringLiteral("-910"));
        received->setText(QStringLiteral("3191"));
        if (manager)
            maybeScreenshots(m_main.get(), QStringLiteral("dailycash"));
        else
            maybeScreenshots(m_main.get(), QStringLiteral("dailycash-cashier"));
        // Answers yes to the save confirmation that the click brings up.
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>(s, "Command1"), Qt::LeftButton);
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to save?"));
        // Rec and Difference are read joined by '|' and ".0" is removed, so a stored real such as
        // 3191.0 compares as 3191.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec || '|' || Difference FROM DailyCash WHERE SNO = ?"), {s->shownDay()}).toString()
                     .remove(QStringLiteral(".0")), QStringLiteral("3191|-9"));
        // An older day is shown, not saved.
        if (s->shownDay() > 1) {
            // Command7 steps back to an earlier day. There the save button is disabled and
            // Command8, the step forward, is enabled.
            QTest::mouseClick(w<QToolButton>(s, "Command7"), Qt::LeftButton);
            QVERIFY(!w<QPushButton>(s, "Command1")->isEnabled());
            QVERIFY(w<QToolButton>(s, "Command8")->isEnabled());
        }
    }

    void takings()
    {
        report::RecordingPrintTarget printer;
        m_main->action(QStringLiteral("mnuTakings"))->trigger();
        TakingsScreen *s = TakingsScreen::instance();
        QVERIFY(s);
        auto *shift = w<QComboBox>(s, "Combo1");
        // The combo holds All and two shifts.
        QCOMPARE(shift->count(), 3);
        QCOMPARE(shift->currentText(), QStringLiteral("All"));
        // By the keyboard: the dates, the shift, then Show.
        auto *from = w<QDateEdit>(s, "Dt1");
        from->setFocus();
        // Return moves focus from each field to the next one in this order.
        for (const char *next : {"Dt2", "Combo1", "WB1"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
        }
        // Enter presses the button as a click does, once the press is drawn.
        QSignalSpy shown(w<QPushButton>(s, "WB1"), &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(shown.count() == 1 || shown.wait());
        auto *grid = w<DataGrid>(s, "MSM");
        QVERIFY(grid->rows() > 10);
        // Cash expected is today's 2000 cash amount, not the 2500 tendered. Total paid is 2000 +
        // 300, and the one open invoice is invoice 2's 900. Yesterday's 450 does not appear.
        QCOMPARE(w<QLabel>(s, "Label4")->text(),
                 QStringLiteral("Cash expected in the drawer: 2,000.00      Total paid: 2,300.00      Open invoices left: 1 (900.00)"));
        QStringList card;
        // Collects the rows whose third column reads "Card", joining columns 1, 3 and 4.
        for (int r = 0; r < grid->rows(); ++r)
            if (grid->text(r, 2) == QLatin1String("Card"))
                card << grid->text(r, 1) + QLatin1Char('|') + grid->text(r, 3) + QLatin1Char('|') + grid->text(r, 4);
        QCOMPARE(card, QStringList{QStringLiteral("Payments|1|300.00")});
        maybeScreenshots(m_main.get(), QStringLiteral("takings"));
        // Both layouts must carry the title, the shift caption and the 2300 paid.
        for (const auto &[button, layout] : {std::pair{"WB2", "rptTakings"}, std::pair{"WB3", "rptTakingsT"}}) {
            QTest::mouseClick(w<QPushButton>(s, button), Qt::LeftButton);
            report::ReportViewer *viewer = report::ReportViewer::existing(QString::fromLatin1(layout));
            QVERIFY2(viewer, layout);
            const QString text = viewer->model().allText();
            QVERIFY2(text.contains(QLatin1String("DAY'S TAKINGS")) && text.contains(QLatin1String("Shift: All"))
                         && text.contains(QLatin1String("2,300.00")), qPrintable(text));
            maybeSavePdf(viewer->model(), QString::fromLatin1(layout));
            viewer->hide();
        }
        // The evening had none of it.
        shift->setCurrentIndex(2);
        QTest::mouseClick(w<QPushButton>(s, "WB1"), Qt::LeftButton);
        QCOMPARE(w<QLabel>(s, "Label4")->text(),
                 QStringLiteral("Cash expected in the drawer: 0.00      Total paid: 0.00      Open invoices left: 0 (0.00)"));
        closeScreen(s);
    }

    void saleReport()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        m_main->action(QStringLiteral("mnuSaleReport"))->trigger();
        SaleReportScreen *s = SaleReportScreen::instance();
        QVERIFY(s);
        s->ClearAll();
        // After ClearAll, the first filter combo is blank.
        QCOMPARE(w<QComboBox>(s, "Combo1")->currentText().trimmed(), QString());
        QTest::mouseClick(w<QPushButton>(s, "Command1"), Qt::LeftButton);
        QCOMPARE(w<DataGrid>(s, "MSL")->rows(), 2);
        QCOMPARE(w<QLabel>(s, "Label9")->text(), QString());
        // Index 2 of Combo4 narrows the list to the card payment: one row, with the card's 300 in
        // the label.
        w<QComboBox>(s, "Combo4")->setCurrentIndex(2);
        QTest::mouseClick(w<QPushButton>(s, "Command1"), Qt::LeftButton);
        QCOMPARE(w<DataGrid>(s, "MSL")->rows(), 1);
        QCOMPARE(w<QLabel>(s, "Label9")->text(), QStringLiteral("Paid by Card : 300.00"));
        w<QComboBox>(s, "Combo4")->setCurrentIndex(0);
        QTest::mouseClick(w<QPushButton>(s, "Command1"), Qt::LeftButton);
        QCOMPARE(w<DataGrid>(s, "MSL")->rows(), 2);
        maybeScreenshots(m_main.get(), QStringLiteral("salereport"));
        // Each button opens its layout's viewer, whose text must contain the caption for that
        // filter.
        for (const auto &[button, layout, text] : {std::tuple{"Command2", "rptSaleRep", "Shifts: All Shifts "},
                                                   std::tuple{"WanButton1", "rptSaleSummary", "Category : All "},
                                                   std::tuple{"WanButton4", "rptSaleSummary2", "Order Types : All  "}}) {
            QTest::mouseClick(w<QPushButton>(s, button), Qt::LeftButton);
            report::ReportViewer *viewer = report::ReportViewer::existing(QString::fromLatin1(layout));
            QVERIFY2(viewer, layout);
            QVERIFY2(viewer->model().allText().contains(QLatin1String(text)), layout);
            maybeSavePdf(viewer->model(), QString::fromLatin1(layout));
            viewer->hide();
        }
        // Single item: a code that is no menu item is refused; one that is lists its rates.
        QTabWidget *tabs = w<QTabWidget>(s, "SST");
        tabs->setCurrentIndex(1);
        auto *code = w<QLineEdit>(s, "Text1");
        code->setFocus();
        // Typing "cap" opens the MSS search grid. Return in the code field and then Return in the
        // grid pick the Cappuccino, fill the code and name, and hide the grid.
        QTest::keyClicks(code, QStringLiteral("cap"));
        QVERIFY(w<DataGrid>(s, "MSS")->isVisible());
        QTest::keyClick(code, Qt::Key_Return);
        QTest::keyClick(w<DataGrid>(s, "MSS"), Qt::Key_Return);
        QCOMPARE(code->text(), QStringLiteral("402"));
        QCOMPARE(w<QLineEdit>(s, "Text2")->text(), QStringLiteral("Cappuccino"));
        QVERIFY(!w<DataGrid>(s, "MSS")->isVisible());
        // The cappuccino was sold at one rate, 300, so one row is listed.
        QTest::mouseClick(w<QPushButton>(s, "WanButton2"), Qt::LeftButton);
        QCOMPARE(w<DataGrid>(s, "MST")->rows(), 1);
        code->setText(QStringLiteral("999"));
        QTest::mouseClick(w<QPushButton>(s, "WanButton2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Item with code : 999 does not exist."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Item??"));
        // The period summary goes to the printer.
        tabs->setCurrentIndex(2);
        // WanButton6 sends one page model to the printer. Its Total Not Received is invoice 2's
        // 900.
        QTest::mouseClick(w<QPushButton>(s, "WanButton6"), Qt::LeftButton);
        QCOMPARE(printer.printed.size(), 1);
        const QString summary = printer.printed.first().allText();
        maybeSavePdf(printer.printed.first(), QStringLiteral("period-summary"));
        QVERIFY(summary.contains(QLatin1String("SUMMARY REPORT")));
        QVERIFY2(summary.contains(QLatin1String("Total Not Received:\n900.00")), qPrintable(summary));
        // Returns to the first tab so the screen is left as it opened.
        tabs->setCurrentIndex(0);
    }

    void windowListTellsTheSaleReportsApart()
    {
        // Both keep the caption "Sale Report"; the General menu's window list names each.
        m_main->action(QStringLiteral("mnuCashSale"))->trigger();
        m_main->action(QStringLiteral("mnuSaleReport"))->trigger();
        QCOMPARE(CashSaleScreen::instance()->windowTitle(), QStringLiteral("Sale Report"));
        QCOMPARE(SaleReportScreen::instance()->windowTitle(), QStringLiteral("Sale Report"));
        // After aboutToShow is emitted, the menu's window entries are the actions marked with the
        // qmWindowEntry property.
        auto *general = m_main->findChild<QMenu *>(QStringLiteral("mnuGeneral"));
        emit general->aboutToShow();
        QStringList listed;
        for (QAction *a : general->actions())
            if (a->property("qmWindowEntry").toBool() && !a->isSeparator())
                listed << a->text().section(QLatin1Char(' '), 1);
        QVERIFY2(listed.contains(QStringLiteral("Sale Report (Cash Sale)")), qPrintable(listed.join(QLatin1String(" | "))));
        QVERIFY2(listed.contains(QStringLiteral("Sale Report")), qPrintable(listed.join(QLatin1String(" | "))));
        // No window name may be listed twice.
        QCOMPARE(listed.removeDuplicates(), 0);
    }

    void modeOfSale()
    {
        m_main->action(QStringLiteral("mnuModSale"))->trigger();
        ModSaleScreen *s = ModSaleScreen::instance();
        QVERIFY(s);
        // Main Course (the second category) of this year: one item.
        auto *category = w<QComboBox>(s, "Combo1");
        // Each entry: the category's name, six spaces, its id.
        for (int i = 0; i < category->count(); ++i) {
            // Each entry's data is its CTID, and its text must be the category name, six spaces
            // and that id.
            const QVariant id = category->itemData(i);
            const QString name = scalar(db(), QStringLiteral("SELECT CategName FROM MCategory WHERE \"CTID\" = ?"), {id}).toString();
            QCOMPARE(category->itemText(i), name + QStringLiteral("      ") + id.toString());
        }
        // Index 1 is Main Course, which must give one item, one grid row and one bar set.
        category->setCurrentIndex(1);
        QCOMPARE(s->items().size(), 1);
        QCOMPARE(w<DataGrid>(s, "MSHG")->rows(), 1);
        auto *bars = qobject_cast<QBarSeries *>(s->chartView()->chart()->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->count(), 1);
        // Unticking every month keeps the whole year.
        auto *months = w<QListWidget>(s, "List1");
        QVERIFY(months->count() >= 1);
        // With every month unticked, the whole year is kept, so the item stays.
        for (int i = 0; i < months->count(); ++i)
            months->item(i)->setCheckState(Qt::Unchecked);
        QCOMPARE(s->items().size(), 1);
        // Typing does not change the year.
        const QString year = w<QComboBox>(s, "Combo2")->currentText();
        // Typing into the year combo must leave its current text unchanged.
        QTest::keyClicks(w<QComboBox>(s, "Combo2"), QStringLiteral("19"));
        QCOMPARE(w<QComboBox>(s, "Combo2")->currentText(), year);
        QTest::mouseClick(w<QPushButton>(s, "WB1"), Qt::LeftButton);
        QVERIFY(!s->rowsAsSeries());
        maybeScreenshots(m_main.get(), QStringLiteral("modsale"));
        // The last page of rptSaleMod must carry an image item whose text names a file with
        // content.
        QTest::mouseClick(w<QPushButton>(s, "WB2"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptSaleMod"));
        QVERIFY(viewer);
        bool picture = false;
        for (const report::Item &i : viewer->model().pages.last().items)
            picture = picture || (i.type == report::Item::Image && QFileInfo(i.text).size() > 0);
        QVERIFY(picture);
        QVERIFY(viewer->model().allText().contains(QLatin1String("Months : ")));
        maybeSavePdf(viewer->model(), QStringLiteral("rptSaleMod"));
        viewer->hide();
    }

    void cashStripAsPrinted()
    {
        // A bill with 289.60 STS: the strip shows what the printed report totals.
        const QDate day = QDate::currentDate().addDays(-40);
        // Invoice 90 is received for 2099, with a 0.40 discount and 289.60 STS, and invoice 91 is
        // cancelled. Dating them 40 days back keeps the fixture's recent invoices out of the
        // range.
        execute(db(), QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) VALUES "
                                     "(90, 1, '201', 'Classic Burger', 310, 1810, 1, 1810, 0), (91, 1, '402', 'Cappuccino', 45, 300, 1, 300, 0)"));
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Disc, Stax, "
                                     "ServiceCh, Rec, UID, Locked, Cancelled) VALUES (90, ?, ?, 0, 2, 1, 1, 1, '90', 1810, 0.4, 289.60, 0, 2099, 1, 0, 0), "
                                     "(91, ?, ?, 0, 2, 1, 1, 1, '91', 300, 0, 0, 0, 0, 1, 0, 1)"),
                {day, QTime(12, 0), day, QTime(13, 0)});
        m_main->action(QStringLiteral("mnuCashSale"))->trigger();
        CashSaleScreen *s = CashSaleScreen::instance();
        QVERIFY(s);
        w<QDateEdit>(s, "Dt1")->setDate(day);
        w<QDateEdit>(s, "Dt2")->setDate(day);
        QTest::mouseClick(w<QPushButton>(s, "WB1"), Qt::LeftButton);
        QCOMPARE(w<DataGrid>(s, "MSM")->rows(), 1);  // the cancelled invoice is left out
        const QString strip = w<QLabel>(s, "Label4")->text();
        QTest::mouseClick(w<QPushButton>(s, "WB2"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptcashSale"));
        QVERIFY(viewer);
        const QString printed = viewer->model().allText();
        viewer->hide();
        // Each figure on the strip must also appear in the printed text, formatted by MoneyText.
        for (const auto &[shown, inPrint] : {std::pair{"TOTAL : 1,810.00 ", 1810.0}, std::pair{"STS : 289.60 ", 289.6},
                                             std::pair{"Discount : 0.40 ", 0.4}, std::pair{"Net Received : 2,099.00", 2099.0}}) {
            QVERIFY2(strip.contains(QLatin1String(shown)), qPrintable(strip));
            QVERIFY2(printed.contains(MoneyText(inPrint)), qPrintable(MoneyText(inPrint)));
        }
        // G.Total is the bill: 1810 + 289.60 - 0.40, whole.
        QVERIFY2(strip.contains(QLatin1String("G.Total : 2,099.00 ")), qPrintable(strip));
        // Removes invoices 90 and 91 so later slots see only the fixture.
        for (const char *table : {"Invoice", "InvM"})
            execute(db(), QStringLiteral("DELETE FROM %1 WHERE InvNo IN (90, 91)").arg(QLatin1String(table)));
    }

    void dailyCashSaveFailures_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("message");
        // "The day gone meanwhile" deletes the shown DailyCash row just before saving.
        QTest::newRow("fifteen digits") << "999999999999999" << false << "Received must be a number from 0.00 to 999,999,999.99.";
        QTest::newRow("the day gone meanwhile") << "3200" << true << "This day is no longer in the daily cash. Nothing was saved.";
    }
    void dailyCashSaveFailures()
    {
        QFETCH(QString, typed);
        QFETCH(bool, gone);
        QFETCH(QString, message);
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuCashCrossCheck"))->trigger();
        DailyCashScreen *s = DailyCashScreen::instance();
        QVERIFY(s);
        s->ClearAll();
        // The previous and next day arrows, as named.
        QCOMPARE(w<QToolButton>(s, "Command7")->toolTip(), QStringLiteral("Add Image"));
        QCOMPARE(w<QToolButton>(s, "Command8")->toolTip(), QStringLiteral("Add Image"));
        const qint64 day = s->shownDay();
        // Rec is kept as text so a refused save can be checked to have left it unchanged.
        const QString before = scalar(db(), QStringLiteral("SELECT CAST(Rec AS TEXT) FROM DailyCash WHERE SNO = ?"), {day}).toString();
        if (gone)
            execute(db(), QStringLiteral("DELETE FROM DailyCash WHERE SNO = ?"), {day});
        w<QLineEdit>(s, "Text10")->setText(typed);
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>(s, "Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), message);
        // Each refusal is shown with the error icon. When the row still exists, its Rec must equal
        // the value read before.
        QCOMPARE(messages.shown.last().icon, MsgIcon::Error);
        if (!gone)
            QCOMPARE(scalar(db(), QStringLiteral("SELECT CAST(Rec AS TEXT) FROM DailyCash WHERE SNO = ?"), {day}).toString(), before);
        // Clears the screen so the next data row starts from a fresh refresh.
        s->ClearAll();
    }
};

QTEST_MAIN(TestSaleReportScreens)
#include "tst_salereportscreens.moc"
