/*
 * Drives the invoice screen through its widgets inside the signed-in main window, as a cashier
 * would: typed boxes, keys, button clicks and menu actions. ScriptedMessages answers the screen's
 * questions and records every message shown, with its title and default. All tests share one
 * sign-in, one main window and the single InvoiceScreen instance, so most begin with ClearAll().
 * Several set every InvM row to Locked = 0 so that only their own invoices are open. Results are
 * checked in the widgets' text and focus, in the rows written to InvM, Invoice, InvQtNo, RecipeQty
 * and StockBal, and in what RecordingPrintTarget or the report viewer captured.
 */
#include "common/format.h"
#include "common/signin.h"
#include "common/ui/grid.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/ui/printing.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "db/connection.h"
#include "db/query.h"
#include "sales/ui/invoicescreen.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QtTest>

using namespace qm;
using namespace qm::sales;

class TestInvoiceScreen : public ScreenSuite {
    Q_OBJECT
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }
    QWidget *screen() const override { return InvoiceScreen::instance(); }

private slots:
    // Signs in once for all tests and puts shift 1 into the session before any screen opens. It
    // then waits until the main window is active, so the key clicks that follow reach it.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        m_main = ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void wholeDineInOrderByKeyboard()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        // A whole dine-in order from the toolbar: two tickets, waiter Tom, two persons, two
        // burgers and a cappuccino found by search. The order is then finalized, printed to the
        // kitchen and received.
        m_main->action(QStringLiteral("M3"))->trigger();  // the toolbar's Invoice
        InvoiceScreen *s = InvoiceScreen::instance();
        QVERIFY(s);
        QCOMPARE(focused(), QStringLiteral("Text3"));
        // After the order type, focus comes back to the table box. From there Enter moves to the
        // tickets, Right arrow leaves the tickets for the waiter, and the path goes on to persons,
        // item code and quantity.
        type("Text9", QStringLiteral("1"));
        QCOMPARE(w<QLabel>("LblOrd")->text(), QStringLiteral("Dine In"));
        QCOMPARE(focused(), QStringLiteral("Text3"));
        type("Text3", QStringLiteral("4"));
        QCOMPARE(w<QLabel>("LblTB")->text(), QStringLiteral("TABLE 4"));
        QCOMPARE(focused(), QStringLiteral("Text4"));
        // Both tickets typed in turn are listed; Save stores them together as "31, 32".
        type("Text4", QStringLiteral("31"));
        type("Text4", QStringLiteral("32"));
        QCOMPARE(w<QListWidget>("List5")->count(), 2);
        QTest::keyClick(w<QLineEdit>("Text4"), Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("Text2"));
        type("Text2", QStringLiteral("Tom"));
        QCOMPARE(w<QLabel>("LblWN")->text(), QStringLiteral("Tom Becker"));
        QCOMPARE(focused(), QStringLiteral("Text5"));
        type("Text5", QStringLiteral("2"));
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        type("txtCode", QStringLiteral("201"));
        QCOMPARE(focused(), QStringLiteral("txtQty"));
        type("txtQty", QStringLiteral("2"));
        // The second item through the search grid: "cap" finds the cappuccino.
        type("txtCode", QStringLiteral("cap"));
        QCOMPARE(focused(), QStringLiteral("MSS"));
        // Return in the search grid takes the matching item into the entry and moves focus to the
        // quantity.
        QTest::keyClick(w<DataGrid>("MSS"), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("txtQty"));
        QTest::keyClick(w<QLineEdit>("txtQty"), Qt::Key_Return);
        auto *lines = w<DataGrid>("MSD");
        QCOMPARE(lines->rows(), 2);
        // The lines sit under the entry row's boxes: no serial column before them.
        QVERIFY(lines->isColumnHidden(0));
        QCOMPARE(lines->columnViewportPosition(1), 0);
        // Entering the burger again is refused on a new invoice.
        type("txtCode", QStringLiteral("201"));
        QCOMPARE(messages.lastText(), QStringLiteral("Selected Item is already entered."));
        // 2 × 1150 + 300 = 2600, 16 % STS 416, due 3016, each written with thousands separators.
        QCOMPARE(w<QLabel>("Label9")->text(), QStringLiteral("2,600.00"));
        QCOMPARE(w<QLabel>("Label10")->text(), QStringLiteral("416.00"));
        QCOMPARE(w<QLabel>("Label16")->text(), QStringLiteral("3,016.00"));
        maybeScreenshots(m_main.get(), QStringLiteral("invoice"));

        // Yes to the finalize question. The invoice is stored as open (Locked 1) on table 4, with
        // waiter 2 for Tom, 2 persons and both tickets.
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to finalize this invoice?"));
        QVERIFY(s->finalized());
        const qint64 n = w<QLineEdit>("Text1")->text().toLongLong();
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Invoice %1 saved.").arg(n));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT QtNo || '|' || CAST(TNO AS TEXT) || '|' || CAST(WID AS TEXT) || '|' || "
                                             "CAST(Persons AS TEXT) || '|' || CAST(Locked AS TEXT) FROM InvM WHERE InvNo = ?"), {n}).toString(),
                 QStringLiteral("31, 32|4|2|2|1"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvQtNo WHERE InvNo = ?"), {n}), 2);
        // The new invoice shows in the open list, and table 4 in the occupied tables.
        QCOMPARE(w<QListWidget>("List4")->count(), 1);
        QCOMPARE(w<QListWidget>("List2")->count(), 1);

        // Print goes to a preview; the kitchen list straight to the printer.
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        QCOMPARE(printer.printed.size(), 1);
        QVERIFY(printer.printed.last().allText().contains(QLatin1String("CLASSIC BURGER")));
        QVERIFY(printer.printed.last().allText().contains(QLatin1String("31, 32")));  // every ticket of the order
        maybeSavePdf(printer.printed.last(), QStringLiteral("kitchen-ticket"));

        // The stock of code S002 with SecID 2, read as Qty * 1000 + Units, is taken before
        // receiving so the drop can be measured.
        const double before = scalar(db(), QStringLiteral("SELECT Qty * 1000 + Units FROM StockBal WHERE Code = 'S002' AND SecID = 2")).toDouble();
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB5"), Qt::LeftButton);
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to save this invoice?"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 0);
        // Yes to the Rcvd question. The invoice is no longer open, and Rec holds the full due of
        // 3016.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), 3016.0);
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Invoice %1 received: %2.").arg(n).arg(MoneyText(3016.0)));
        maybeScreenshots(m_main.get(), QStringLiteral("invoice-received"));
        // Receiving writes five RecipeQty rows for the invoice and lowers that stock figure by
        // 360.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ?"), {n}), 5);
        QCOMPARE(before - scalar(db(), QStringLiteral("SELECT Qty * 1000 + Units FROM StockBal WHERE Code = 'S002' AND SecID = 2")).toDouble(), 360.0);
        QCOMPARE(w<QListWidget>("List4")->count(), 0);  // no longer open
        QCOMPARE(w<QListWidget>("List2")->count(), 0);  // table free again
    }

    void takeAwayAndTheOccupiedTable()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        // Take-away puts 0 in the table box, makes it read-only and skips it on the way to the
        // tickets.
        type("Text9", QStringLiteral("2"));
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("0"));
        QVERIFY(w<QLineEdit>("Text3")->isReadOnly());
        QCOMPARE(focused(), QStringLiteral("Text4"));
        // Ticket 39 is cancelled on invoice 9999 but still counts as used.
        execute(db(), QStringLiteral("INSERT INTO InvQtNo VALUES (9999, '39', 1, 'cancelled')"));
        type("Text4", QStringLiteral("39"));  // held by another invoice, cancelled or not
        QCOMPARE(messages.lastText(), QStringLiteral("The inserted QTNo is already used. Try another Number please."));
        type("Text4", QStringLiteral("40"));
        type("Text2", QStringLiteral("1"));
        type("txtCode", QStringLiteral("303"));
        type("txtQty", QStringLiteral("3"));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        QVERIFY(s->finalized());
        // The finalized take-away invoice stays open with table 0.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 0 AND Locked = 1")), 1);
        // A saved open invoice comes back from the open list with "All ".
        w<QCheckBox>("Check1")->setChecked(true);
        QVERIFY(w<QListWidget>("List4")->count() >= 1);
        // F8 only moves to the list; the Down key then loads the invoice.
        w<QLineEdit>("Text2")->setFocus();
        QTest::keyClick(w<QLineEdit>("Text2"), Qt::Key_F8);
        QCOMPARE(focused(), QStringLiteral("List4"));
        QVERIFY(!s->editMode());
        QTest::keyClick(w<QListWidget>("List4"), Qt::Key_Down);
        QVERIFY(s->editMode());
        QCOMPARE(w<DataGrid>("MSD")->rows(), 1);
        // Loading fills the lines grid and the ticket list from the stored invoice.
        QCOMPARE(w<QListWidget>("List5")->count(), 1);
        // Browsing goes on in the list; Enter goes to the item code.
        QCOMPARE(focused(), QStringLiteral("List4"));
        QTest::keyClick(w<QListWidget>("List4"), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        // Clearing a loaded invoice gives a fresh screen: the default order type, no names left.
        s->ClearAll();
        QVERIFY(!s->editMode());
        QCOMPARE(w<QLineEdit>("Text9")->text(), QStringLiteral("1"));
        QCOMPARE(w<QLabel>("LblTB")->text(), QString());
        QCOMPARE(w<QLabel>("LblWN")->text(), QString());
    }

    void printedInvoiceValues_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // A burger of 1150; dine-in adds 16 % STS (184), less a typed discount of 50.
        // Every amount, the net payable too, as money is written everywhere.
        QTest::newRow("dine-in, STS and a discount")
            << "1" << "50"
            << QStringList{"STS:\n" + MoneyText(184), "Discount:\n" + MoneyText(50), QStringLiteral("Net  Payable:\n1,284.00"),
                           "Note: As per KPRA instructions  16% STS charges are applied.", "Morning"}
            << QStringList{};
        // The first row's net is 1150 + 184 − 50 = 1284.00. Here take-away with a discount of 0.00
        // shows only the net of 1150 and the shift name, with no STS, discount or note line.
        QTest::newRow("take-away: no STS, no discount")
            << "2" << "0.00" << QStringList{"Net  Payable:\n" + MoneyText(1150), "Morning"} << QStringList{"STS:", "Discount:", "KPRA"};
    }
    void printedInvoiceValues()
    {
        QFETCH(QString, order);
        QFETCH(QString, discount);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        type("Text9", order);
        // Only dine-in asks for a table. The ticket is named after the order type, so the two rows
        // never share one.
        if (order == QLatin1String("1"))
            type("Text3", QStringLiteral("12"));
        type("Text4", QStringLiteral("P%1").arg(order));
        type("Text2", QStringLiteral("1"));
        type("txtCode", QStringLiteral("201"));
        type("txtQty", QStringLiteral("1"));
        type("Text10", discount, Qt::Key_unknown);
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        QVERIFY(s->finalized());
        // Print opens the report viewer named rptInvL; its whole text is searched for the shown
        // and hidden strings.
        QTest::mouseClick(w<QPushButton>("WB3"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptInvL"));
        QVERIFY(viewer);
        const QString text = viewer->model().allText();
        for (const QString &t : shown)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" missing from: ") + text));
        for (const QString &t : hidden)
            QVERIFY2(!text.contains(t), qPrintable(t + QStringLiteral(" shown in: ") + text));
        maybeSavePdf(viewer->model(), QStringLiteral("invoice-order-type-") + order);
        viewer->hide();
    }

    void deletingALineAndClosingAsk()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        // Two take-away lines: 404 first, 303 second.
        type("Text9", QStringLiteral("2"));
        type("txtCode", QStringLiteral("404"));
        type("txtQty", QStringLiteral("1"));
        type("txtCode", QStringLiteral("303"));
        type("txtQty", QStringLiteral("1"));
        auto *lines = w<DataGrid>("MSD");
        lines->setFocus();
        // Row 0, column 1, is made current, so Delete targets the 404 line.
        lines->setCurrentIndex(lines->model()->index(0, 1));
        QTest::keyClick(lines, Qt::Key_Delete);  // answered No
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to delete this item?"));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Delete"));
        // The delete question defaults to No, and the No answer kept both lines.
        QVERIFY(!messages.shown.last().defaultYes);
        QCOMPARE(lines->rows(), 2);
        messages.answer(true);
        QTest::keyClick(lines, Qt::Key_Delete);
        QCOMPARE(lines->rows(), 1);
        QCOMPARE(lines->text(0, 2), QStringLiteral("303"));
        // Closing with unsaved lines asks, No by default, and No keeps the screen.
        auto *frame = qobject_cast<QMdiSubWindow *>(s->parentWidget());
        QVERIFY(frame);
        frame->close();  // answered No
        QCOMPARE(messages.shown.last().text, QStringLiteral("Current Invoice is not save. Do you want to Close it?"));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Close"));
        QVERIFY(!messages.shown.last().defaultYes);
        QVERIFY(InvoiceScreen::instance() && InvoiceScreen::instance()->isVisible());
    }

    void pickListsAndTableNames()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        // Several tables match: the pick list opens, Esc closes it.
        type("Text3", QStringLiteral("Table 1"));
        QVERIFY(w<QListWidget>("List1")->isVisible());
        QTest::keyClick(w<QListWidget>("List1"), Qt::Key_Escape);
        QVERIFY(!w<QListWidget>("List1")->isVisible());
        QCOMPARE(focused(), QStringLiteral("Text3"));
        // Enter picks the current one: its number in the box, its name beside it.
        type("Text3", QStringLiteral("Table 1"));
        auto *pick = w<QListWidget>("List1");
        const QString first = pick->item(0)->text();
        QTest::keyClick(pick, Qt::Key_Return);
        QVERIFY(!pick->isVisible());
        QCOMPARE(focused(), QStringLiteral("Text4"));
        // The box gets the first word of the picked entry, and the label shows the rest.
        QCOMPARE(w<QLineEdit>("Text3")->text(), first.section(QLatin1Char(' '), 0, 0));
        QVERIFY2(first.endsWith(w<QLabel>("LblTB")->text(), Qt::CaseInsensitive), qPrintable(first));
        // A table that is not there leaves no name behind.
        type("Text3", QStringLiteral("5"));
        QCOMPARE(w<QLabel>("LblTB")->text(), QStringLiteral("TABLE 5"));
        type("Text3", QStringLiteral("99"));
        QCOMPARE(w<QLabel>("LblTB")->text(), QString());
        // Staff Meal's 25 % shows in the discount box; back on Dine In it goes.
        type("Text9", QStringLiteral("3"));
        type("txtCode", QStringLiteral("404"));
        type("txtQty", QStringLiteral("2"));
        // 2 × 200 = 400, at Staff Meal's 25 %, gives 100.00 in the discount box.
        QCOMPARE(w<QLineEdit>("Text10")->text(), QStringLiteral("100.00"));
        type("Text9", QStringLiteral("1"));
        QCOMPARE(w<QLineEdit>("Text10")->text(), QStringLiteral("0.00"));
        // Esc gives up the item search: the lines are back, the cursor in the code.
        // The search shows whole four-digit prices, and the lines four-digit quantities.
        type("txtCode", QStringLiteral("201"));
        type("txtQty", QStringLiteral("9999"));
        type("txtCode", QStringLiteral("c"));
        QCOMPARE(focused(), QStringLiteral("MSS"));
        const DataGrid *search = w<DataGrid>("MSS");
        // Every price in the search's Rate column must fit within the column's width.
        const int rate = search->column(QStringLiteral("Rate"));
        QCOMPARE(search->model()->headerData(rate, Qt::Horizontal).toString(), QStringLiteral("Rate"));
        for (int r = 0; r < search->rows(); ++r)
            QVERIFY2(search->columnWidth(rate) > search->fontMetrics().horizontalAdvance(search->text(r, rate)),
                     qPrintable(search->text(r, rate)));
        maybeScreenshots(m_main.get(), QStringLiteral("invoice-search"));
        QTest::keyClick(w<DataGrid>("MSS"), Qt::Key_Escape);
        const DataGrid *lines = w<DataGrid>("MSD");
        // Column 4 of the last row is the quantity.
        QCOMPARE(lines->text(lines->rows() - 1, 4), QStringLiteral("9999"));
        QVERIFY(lines->columnWidth(4) > lines->fontMetrics().horizontalAdvance(QStringLiteral("9999")));
        type("txtCode", QStringLiteral("cap"));
        QCOMPARE(focused(), QStringLiteral("MSS"));
        QTest::keyClick(w<DataGrid>("MSS"), Qt::Key_Escape);
        QVERIFY(!w<DataGrid>("MSS")->isVisible());
        QVERIFY(w<DataGrid>("MSD")->isVisible());
        QCOMPARE(focused(), QStringLiteral("txtCode"));
    }

    void closingTheProgramAsksForTheInvoice()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        type("Text9", QStringLiteral("2"));
        type("txtCode", QStringLiteral("301"));
        type("txtQty", QStringLiteral("1"));
        int exits = 0;
        // exitProgram is replaced by a counter so that a Yes does not end the test process. It is
        // set back to doing nothing at the end.
        m_main->exitProgram = [&] { ++exits; };
        m_main->action(QStringLiteral("mnuExit"))->trigger();  // answered No
        QCOMPARE(messages.lastText(), QStringLiteral("Current Invoice is not save. Do you want to Close it?"));
        QCOMPARE(exits, 0);
        // close() returns false when the question is answered No, and the window stays.
        QVERIFY(!m_main->close());  // the title bar's X, answered No
        QVERIFY(m_main->isVisible());
        messages.answer(true);
        m_main->action(QStringLiteral("mnuExit"))->trigger();
        QCOMPARE(exits, 1);
        m_main->exitProgram = [] {};
        s->ClearAll();
    }

    void printNeedsASavedInvoice()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        // An empty new screen says why it neither prints nor saves, and leaves the cursor in the item code.
        report::RecordingPrintTarget printer;
        // Print (WB3) and Order Print (WB4) give the same reason on an empty screen, and nothing
        // is printed.
        for (const char *button : {"WB3", "WB4"}) {
            QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton);
            QCOMPARE(messages.lastText(),
                     QStringLiteral("There is nothing to print: this invoice has no items yet. Enter them and save it first."));
        }
        QVERIFY(printer.printed.isEmpty());
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("This invoice has no items. Enter an item before saving please."));
        // The empty-invoice notice is a message, not a question, and it sends focus to the item
        // code.
        QVERIFY(!messages.shown.last().question);
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        type("Text9", QStringLiteral("2"));
        type("txtCode", QStringLiteral("301"));
        type("txtQty", QStringLiteral("1"));
        for (const char *button : {"WB3", "WB4"}) {
            QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton);
            // Once lines exist but are unsaved, both print buttons ask for a save, under the title
            // Print.
            QCOMPARE(messages.lastText(), QStringLiteral("Save the invoice and then try to print."));
            QCOMPARE(messages.shown.last().title, QStringLiteral("Print"));
        }
        // F12 of the main window clears the screen, asking first while lines are unsaved.
        m_main->setSignedIn(true);
        QVERIFY(m_main->action(QStringLiteral("mnuClearInvoice"))->isEnabled());
        m_main->action(QStringLiteral("mnuClearInvoice"))->trigger();  // answered No
        QCOMPARE(messages.lastText(), QStringLiteral("The Invoice is not saved. Do you want to cancel it?"));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Cancel"));
        // No keeps the line; a Yes afterwards empties the grid.
        QCOMPARE(w<DataGrid>("MSD")->rows(), 1);
        messages.answer(true);
        m_main->action(QStringLiteral("mnuClearInvoice"))->trigger();
        QCOMPARE(w<DataGrid>("MSD")->rows(), 0);
    }

    // A discount larger than the bill shows red as it is typed and is refused
    // by Enter or Tab in its box, and by Save before its question.
    void discountOverTheBillIsRefusedAtOnce()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        type("Text9", QStringLiteral("2"));
        type("txtCode", QStringLiteral("301"));
        type("txtQty", QStringLiteral("1"));
        auto *due = w<QLabel>("Label16");
        const QColor usual = due->palette().color(QPalette::WindowText);
        // 999999 against one line of 301 makes the due negative. The label turns to the warning
        // colour while no message has yet been shown.
        type("Text10", QStringLiteral("999999"), Qt::Key_unknown);
        QVERIFY2(Val(due->text()) < 0, qPrintable(due->text()));
        QCOMPARE(due->palette().color(QPalette::WindowText), QColor(0xc6, 0x28, 0x28));
        QVERIFY(messages.shown.isEmpty());
        const QString refused = QStringLiteral("The discount cannot be more than the net total. Correct it please.");
        // Enter and Tab each refuse and keep focus in the discount box, giving two messages.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            QTest::keyClick(w<QLineEdit>("Text10"), key);
            QCOMPARE(messages.lastText(), refused);
            QCOMPARE(focused(), QStringLiteral("Text10"));
        }
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        // Save shows a third message, the same refusal, instead of its finalize question, and
        // nothing with that discount is stored.
        QCOMPARE(messages.shown.size(), 3);
        QCOMPARE(messages.lastText(), refused);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE Disc = 999999")), 0);
        maybeScreenshots(m_main.get(), QStringLiteral("invoice-discount"));
        // A valid discount brings back the usual colour without a message.
        type("Text10", QStringLiteral("10"));
        QCOMPARE(messages.shown.size(), 3);
        QCOMPARE(due->palette().color(QPalette::WindowText), usual);
        s->ClearAll();
    }

    // From the table box, where every clear leaves the cursor, the keyboard
    // reaches the order type and the open invoices; a screen brought back
    // starts there again, never on a button.
    void keyboardPaths()
    {
        // Every invoice is closed first, so the open list holds just the two added here: tables 8
        // and 9, dated today.
        execute(db(), QStringLiteral("UPDATE InvM SET Locked = 0"));
        const QString add = QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, WID, Locked, Cancelled) VALUES (?, ?, 1, 1, 1, 0)");
        for (int table : {8, 9})
            execute(db(), add, {QDate::currentDate(), table});
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        auto *table = w<QLineEdit>("Text3");
        QCOMPARE(focused(), QStringLiteral("Text3"));
        // Tab from the table box goes to the order type.
        QTest::keyClick(table, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Text9"));
        // F8: the first open invoice selected; Down loads the second, Enter the one selected.
        auto *open = w<QListWidget>("List4");
        // Reads the invoice number that an open-list entry keeps under Qt::UserRole.
        const auto number = [&](int row) { return QString::number(open->item(row)->data(Qt::UserRole).toLongLong()); };
        table->setFocus();
        QTest::keyClick(table, Qt::Key_F8);
        QCOMPARE(focused(), QStringLiteral("List4"));
        QCOMPARE(open->count(), 2);
        // F8 only moves to the list and selects the first entry; nothing is loaded yet.
        QVERIFY(open->item(0)->isSelected());
        QVERIFY(!s->editMode());
        QTest::keyClick(open, Qt::Key_Down);
        // Down loads the second entry, as its number in Text1 shows.
        QCOMPARE(w<QLineEdit>("Text1")->text(), number(1));
        s->ClearAll();
        QTest::keyClick(table, Qt::Key_F8);
        QTest::keyClick(open, Qt::Key_Return);
        // Enter loads the selected first entry and moves to the item code.
        QCOMPARE(w<QLineEdit>("Text1")->text(), number(0));
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        // Shown again from the toolbar with the cursor on Order Print: a stray Enter prints nothing.
        s->ClearAll();
        // Focus is left on Order Print before the toolbar brings the screen back. Focus lands on
        // the table box, so the Return reaches no button and nothing is printed.
        w<QPushButton>("WB4")->setFocus();
        m_main->action(QStringLiteral("M3"))->trigger();
        QCOMPARE(focused(), QStringLiteral("Text3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(printer.printed.isEmpty());
        // A dine-in table looked up by name is never Take Away's 0.
        type("Text9", QStringLiteral("1"));
        type("Text3", QStringLiteral("Table"));
        auto *pick = w<QListWidget>("List1");
        QVERIFY(pick->isVisible() && pick->count() > 1);
        // No entry in the pick list starts with 0, the take-away table.
        for (int i = 0; i < pick->count(); ++i)
            QVERIFY2(!pick->item(i)->text().startsWith(QLatin1Char('0')), qPrintable(pick->item(i)->text()));
        QTest::keyClick(pick, Qt::Key_Escape);
        // The buttons answer their Alt letters.
        QCOMPARE(w<QPushButton>("WB3")->text(), QStringLiteral("&Print"));
        QTest::keyClick(table, Qt::Key_P, Qt::AltModifier);
        // The Alt+P click reaches Print, whose refusal on an empty screen is awaited with
        // QTRY_COMPARE.
        QTRY_COMPARE(messages.lastText(), QStringLiteral("There is nothing to print: this invoice has no items yet. Enter them and save it first."));
        s->ClearAll();
        // Closes the invoices added here, so later tests start with none open.
        execute(db(), QStringLiteral("UPDATE InvM SET Locked = 0"));
    }

    void swapTables_data()
    {
        QTest::addColumn<bool>("bothOccupied");
        QTest::addColumn<QString>("said");
        QTest::newRow("occupied with free") << false << QStringLiteral("The invoice of table 8 moves to table 9.");
        QTest::newRow("occupied with occupied") << true << QStringLiteral("Tables 8 and 9 exchange their invoices.");
    }
    void swapTables()
    {
        QFETCH(bool, bothOccupied);
        QFETCH(QString, said);
        // Only the invoices added here are open.
        execute(db(), QStringLiteral("UPDATE InvM SET Locked = 0"));
        const QString add = QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, WID, Locked, Cancelled) VALUES (?, ?, 1, 1, 1, 0) RETURNING InvNo");
        const qint64 a = scalar(db(), add, {QDate::currentDate(), 8}).toLongLong();
        // b stays 0 when table 9 is left free.
        const qint64 b = bothOccupied ? scalar(db(), add, {QDate::currentDate(), 9}).toLongLong() : 0;
        ScriptedMessages messages;
        messages.answer(true);
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        // Table 8 is chosen in List2 and table 9 in List3. After Yes, the invoice of 8 is on 9;
        // when 9 was occupied, its invoice is on 8, and otherwise table 8 is free.
        w<QListWidget>("List2")->setCurrentItem(w<QListWidget>("List2")->findItems(QStringLiteral("8"), Qt::MatchExactly).first());
        w<QListWidget>("List3")->setCurrentItem(w<QListWidget>("List3")->findItems(QStringLiteral("9"), Qt::MatchExactly).first());
        QTest::mouseClick(w<QPushButton>("WB2"), Qt::LeftButton);
        // The question carries a second sentence that depends on whether table 9 was occupied.
        QCOMPARE(messages.lastText(), QStringLiteral("Do you want to swap these tables?\n\n") + said);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT TNO FROM InvM WHERE InvNo = ?"), {a}).toInt(), 9);
        if (bothOccupied)
            QCOMPARE(scalar(db(), QStringLiteral("SELECT TNO FROM InvM WHERE InvNo = ?"), {b}).toInt(), 8);
        else
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 8 AND Locked = 1")), 0);
        execute(db(), QStringLiteral("UPDATE InvM SET Locked = 0"));
    }

    void openListTodayOrAll()
    {
        execute(db(), QStringLiteral("UPDATE InvM SET Locked = 0"));
        // An open invoice on table 11 dated yesterday.
        execute(db(), QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, WID, Locked, Cancelled) VALUES (?, 11, 1, 1, 1, 0)"),
                {QDate::currentDate().addDays(-1)});
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        w<QCheckBox>("Check1")->setChecked(false);
        s->ClearAll();
        // Unchecked, the open list shows today's invoices only, so it is empty. Checked,
        // yesterday's invoice appears.
        QCOMPARE(w<QListWidget>("List4")->count(), 0);
        w<QCheckBox>("Check1")->setChecked(true);
        QCOMPARE(w<QListWidget>("List4")->count(), 1);
        // Table and invoice number in fixed columns, whatever their lengths.
        const QString entry = w<QListWidget>("List4")->item(0)->text();
        // Table "11" is padded to eight characters, and the entry is sixteen characters in all.
        QVERIFY2(entry.startsWith(QLatin1String("11      ")) && entry.size() == 16, qPrintable(entry));
        w<QCheckBox>("Check1")->setChecked(false);
        execute(db(), QStringLiteral("UPDATE InvM SET Locked = 0"));
    }

    void linesOfALoadedInvoiceNeedTheEditRight()
    {
        ScriptedMessages messages;
        Session &session = Session::instance();
        const auto rights = session.SectionRights;
        struct Restore {
            Session &s;
            std::array<SectionRight, kRightsSections> r;
            ~Restore() { s.SectionRights = r; }
        } restore{session, rights};
        // EDT of SectionRights[1] is cleared for this test only.
        session.SectionRights[1].EDT = false;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        type("Text9", QStringLiteral("2"));
        type("Text4", QStringLiteral("90"));
        type("Text2", QStringLiteral("1"));
        type("txtCode", QStringLiteral("101"));
        type("txtQty", QStringLiteral("1"));
        // A line typed here may be changed without the right.
        auto *lines = w<DataGrid>("MSD");
        lines->setCurrentIndex(lines->model()->index(0, 1));
        // A double-click takes the line into the entry row, and Enter on the quantity stores it
        // back; the right is not needed for this line.
        emit lines->doubleClicked(lines->model()->index(0, 1));
        QCOMPARE(w<QLineEdit>("txtCode")->text(), QStringLiteral("101"));
        QTest::keyClick(w<QLineEdit>("txtQty"), Qt::Key_Return);
        messages.answer(true);
        s->save();
        const qint64 n = w<QLineEdit>("Text1")->text().toLongLong();
        // Loaded back, the same code may be entered again, but its saved line is locked.
        s->EditInvoice(n);
        QVERIFY(s->editMode());
        type("txtCode", QStringLiteral("101"));
        QCOMPARE(w<QLineEdit>("txtName")->text(), QStringLiteral("TOMATO SOUP"));
        w<QLineEdit>("txtCode")->clear();
        lines->setCurrentIndex(lines->model()->index(0, 1));
        emit lines->doubleClicked(lines->model()->index(0, 1));
        QVERIFY(w<QLineEdit>("txtCode")->text().isEmpty());
    }

    // A saved take-away invoice of one burger, the only open one; its number.
    // The entry row writes a large line total out in full, as every figure is.
    void largeLineTotalIsWrittenOut()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        type("txtCode", QStringLiteral("201"));
        type("txtQty", QStringLiteral("9999"), Qt::Key_unknown);
        QCOMPARE(w<QLineEdit>("txtRate")->text(), MoneyBoxText(1150));
        // 1150 × 9999 = 11,498,850, written out with separators and two decimals.
        QCOMPARE(w<QLineEdit>("txtTotal")->text(), QStringLiteral("11,498,850.00"));
        s->ClearAll();
    }

    // Closes every invoice first, so the one saved here is the only open invoice. Returns its
    // number, or 0 if Save did not finalize.
    qint64 saveOneBurger(const QString &qt)
    {
        execute(db(), QStringLiteral("UPDATE InvM SET Locked = 0"));
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        s->ClearAll();
        type("Text9", QStringLiteral("2"));
        type("Text4", qt);
        type("Text2", QStringLiteral("1"));
        type("txtCode", QStringLiteral("201"));
        type("txtQty", QStringLiteral("1"));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        return s->finalized() ? w<QLineEdit>("Text1")->text().toLongLong() : 0;
    }
    // The due as stored: NTotal + Stax − Disc, rounded half away from zero.
    double storedDue(qint64 n)
    {
        return RoundHalfAway(scalar(db(), QStringLiteral("SELECT NTotal + Stax - Disc FROM InvM WHERE InvNo = ?"), {n}).toDouble());
    }

    void receivingALoadedBackInvoiceSavesItFirst()
    {
        const qint64 n = saveOneBurger(QStringLiteral("RC1"));
        QVERIFY(n > 0);
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::instance();
        s->ClearAll();
        // F8 to the open invoices, Down loads it back.
        w<QLineEdit>("Text2")->setFocus();
        // F8 then Down loads the first open invoice, the only one saveOneBurger left.
        QTest::keyClick(w<QLineEdit>("Text2"), Qt::Key_F8);
        QTest::keyClick(w<QListWidget>("List4"), Qt::Key_Down);
        QVERIFY(s->editMode());
        // A line added, then Rcvd without Save.
        type("txtCode", QStringLiteral("206"));
        type("txtQty", QStringLiteral("2"));
        QCOMPARE(w<DataGrid>("MSD")->rows(), 2);
        // The due shown with the added line of item 206; commas are removed so Val reads the whole
        // number.
        const double shown = Val(w<QLabel>("Label16")->text().remove(QLatin1Char(',')));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB5"), Qt::LeftButton);
        // A single question: Rcvd saves the loaded invoice and then receives it without asking
        // again.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastText(), QStringLiteral("Do you want to save this invoice?"));
        // Saved with its new line first; the amount received is the stored invoice's.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 2);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), storedDue(n));
        // The received amount equals the stored due, which equals the due the screen showed.
        QCOMPARE(storedDue(n), shown);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ? AND MCode = '206'"), {n}) > 0);
        QVERIFY(s->finalized());

        // Loaded back again, a line added and the question answered No:
        // nothing is saved or received, the line stays and Close asks.
        s->EditInvoice(n);
        type("txtCode", QStringLiteral("301"));
        type("txtQty", QStringLiteral("1"));
        QTest::mouseClick(w<QPushButton>("WB5"), Qt::LeftButton);  // answered No
        // The No left the stored invoice at its two lines, while the screen keeps the third.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 2);
        QCOMPARE(w<DataGrid>("MSD")->rows(), 3);
        QVERIFY(!s->finalized());
        qobject_cast<QMdiSubWindow *>(s->parentWidget())->close();  // answered No
        QCOMPARE(messages.lastText(), QStringLiteral("Current Invoice is not save. Do you want to Close it?"));
        QVERIFY(InvoiceScreen::instance() && InvoiceScreen::instance()->isVisible());
        s->ClearAll();
    }

    // Loaded back here, received on another till meanwhile: Save refuses
    // rather than open the paid invoice again with this screen's lines.
    void loadedBackInvoiceReceivedElsewhere()
    {
        const qint64 n = saveOneBurger(QStringLiteral("RE1"));
        QVERIFY(n > 0);
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::instance();
        s->ClearAll();
        s->EditInvoice(n);
        QVERIFY(s->editMode());
        type("txtCode", QStringLiteral("206"));
        type("txtQty", QStringLiteral("1"));
        {
            // A second connection named till2 receives the invoice. Its handle goes out of scope
            // before closeDatabase removes the connection.
            const QSqlDatabase other = openDatabase(m_db->source(), LoginMode::Server, {}, QStringLiteral("till2"));
            QVERIFY(!sales::ReceiveInvoice(other, n).refused());
        }
        closeDatabase(QStringLiteral("till2"));
        const double received = scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble();
        messages.answer(true);  // "Do you want to finalize this invoice?"
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        // Save refuses with the changed-elsewhere message. The new line is not stored, the invoice
        // stays received and unlocked, and Rec is unchanged.
        QCOMPARE(messages.lastText(), ChangedElsewhereMessage(QStringLiteral("Invoice %1").arg(n)));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 1);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), received);
        s->ClearAll();
    }

    // Saved here, then changed on another till before Rcvd: the stored amount
    // is received, and the cashier is told it differs from the one shown.
    void receivedAmountChangedElsewhereIsTold()
    {
        const qint64 n = saveOneBurger(QStringLiteral("RA1"));
        QVERIFY(n > 0);
        // The due the screen showed right after saving.
        const double shown = Val(w<QLabel>("Label16")->text().remove(QLatin1Char(',')));
        {
            const QSqlDatabase other = openDatabase(m_db->source(), LoginMode::Server, {}, QStringLiteral("till2"));
            // Till2 raises NTotal by 300, so the stored due passes the one shown.
            execute(other, QStringLiteral("UPDATE InvM SET NTotal = NTotal + 300 WHERE InvNo = ?"), {n});
        }
        closeDatabase(QStringLiteral("till2"));
        ScriptedMessages messages;
        messages.answer(true);  // the Rcvd question
        QTest::mouseClick(w<QPushButton>("WB5"), Qt::LeftButton);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), storedDue(n));
        QVERIFY(storedDue(n) > shown);
        // The message opens with the stored due that was received.
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("The invoice as stored is due %1").arg(MoneyText(storedDue(n)))),
                 qPrintable(messages.lastText()));
        InvoiceScreen::instance()->ClearAll();
    }

    void changesAfterSavingAreNotLostOrReceived()
    {
        const qint64 n = saveOneBurger(QStringLiteral("RC2"));
        QVERIFY(n > 0);
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::instance();
        // A discount typed after Save: neither Rcvd nor Save may pass over it.
        type("Text10", QStringLiteral("50"), Qt::Key_unknown);
        const QString refusal = QStringLiteral("The changes made after this invoice was saved are not saved. "
                                               "Load it back from the open invoices to change it.");
        // Both Rcvd and Save refuse under the title NOT Saved. The stored invoice stays open, with
        // no amount received and no discount. The recorded messages are cleared each time, so each
        // button is checked on its own message.
        for (const char *button : {"WB5", "WB1"}) {
            QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton);
            QCOMPARE(messages.lastText(), refusal);
            QCOMPARE(messages.shown.last().title, QStringLiteral("NOT Saved"));
            QCOMPARE(scalar(db(), QStringLiteral("SELECT CAST(Locked AS TEXT) || '|' || CAST(CAST(Rec AS INTEGER) AS TEXT) || '|' || "
                                                 "CAST(CAST(Disc AS INTEGER) AS TEXT) FROM InvM WHERE InvNo = ?"), {n}).toString(),
                     QStringLiteral("1|0|0"));
            messages.shown.clear();
        }
        QVERIFY(!s->finalized());
        qobject_cast<QMdiSubWindow *>(s->parentWidget())->close();  // answered No
        QCOMPARE(messages.lastText(), QStringLiteral("Current Invoice is not save. Do you want to Close it?"));
        QVERIFY(InvoiceScreen::instance() && InvoiceScreen::instance()->isVisible());
        // Loaded back, the discount typed again is saved, then received.
        s->EditInvoice(n);
        // Loaded back, the discount is typed again. Rcvd saves it before receiving, so Disc is 50
        // and Rec is the stored due.
        type("Text10", QStringLiteral("50"), Qt::Key_unknown);
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB5"), Qt::LeftButton);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Disc FROM InvM WHERE InvNo = ?"), {n}).toDouble(), 50.0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), storedDue(n));
        QVERIFY(s->finalized());
        s->ClearAll();
    }
};

QTEST_MAIN(TestInvoiceScreen)
#include "tst_invoicescreen.moc"
