/*
 * Drives the stock purchase screen, the purchase view and the purchase and issue report through
 * simulated keys and clicks, then checks both what the widgets show and what the database holds
 * afterwards. Each test opens a screen from a main window menu action and fills it with QTest key
 * and mouse events. A ScriptedMessages object records every message shown and gives the Yes
 * answers a test scripts; with no answer scripted, a question is answered No. Another till is
 * simulated by calling the card functions directly under a different scratch key, so a competing
 * save can be staged between two clicks. All tests share one signed-in session and database, and
 * several rely on cards saved by earlier slots, so the slot order matters.
 */
#include "accounts/ui/supplierledgerscreen.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/messages.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "db/query.h"
#include "shell/ui/mainwindow.h"
#include "stock/ui/purchasescreen.h"
#include "stock/ui/purchaseviewscreens.h"
#include "support/screens.h"
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// A store keeper's purchase by keys, reopened from the purchase view and
// changed, and the purchase and issue report.
class TestPurchaseScreens : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return PurchaseScreen::instance(); }
    // Returns an item's stock as Qty times UnitDiv plus Units, with a missing Qty or Units counted
    // as zero. With a UnitDiv of 1000, 2 and 500 read as 2500. The tests compare these totals
    // before and after a card, not absolute amounts.
    double stock(const QString &code)
    {
        return scalar(db(), QStringLiteral("SELECT COALESCE(Qty, 0) * UnitDiv + COALESCE(Units, 0) FROM QStock WHERE Code = ?"), {code})
            .toDouble();
    }

private slots:
    // Signs in once for the whole suite and sets the session's shift before the main window is
    // shown. Every later slot works inside this one session.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        // An empty error string means the sign-in succeeded; otherwise the text is printed as the
        // failure reason.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
    }
    // Makes the main window active again before each test, because an earlier test may have left a
    // report viewer or the ledger in front.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        // The main window is destroyed before signing out, so no screen outlives the session it
        // was opened in.
        m_main.reset();
        signOut();
    }

    // Enters a two-line credit purchase by keyboard alone, then saves and prints it. It reopens
    // the card from the purchase view, removes one line and saves again, checking stock, the
    // supplier's balance and the stored header at each step.
    void wholeCardByKeys()
    {
        ScriptedMessages messages;
        // Stock is read first so the later checks are differences, whatever earlier data the
        // database holds.
        const double potatoes = stock(QStringLiteral("S001")), chicken = stock(QStringLiteral("S003"));
        m_main->action(QStringLiteral("mnuStockPurchase"))->trigger();
        PurchaseScreen *s = PurchaseScreen::instance();
        QVERIFY(s);
        // The supplier by the start of its name.
        type("Text1", QStringLiteral("fresh"));
        // The lowercase start of the name is enough for the box to fill in the supplier's full
        // name.
        QCOMPARE(w<QLineEdit>("Text2")->text(), QStringLiteral("Fresh Fields Produce"));
        // Enter goes on through the supplier's invoice number and date to the first item.
        QCOMPARE(focused(), QStringLiteral("txtSupInv"));
        const QDate invoiced = QDate::currentDate().addDays(-1);
        // The spaces are typed on purpose: the header is later expected to hold "FF-2211" with no
        // spaces.
        QTest::keyClicks(w<QLineEdit>("txtSupInv"), QStringLiteral(" FF-2211 "));
        QTest::keyClick(w<QLineEdit>("txtSupInv"), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("txtInvDat"));
        // The date is typed in the short d/M/yy form, and after Enter the box is expected to show
        // it in DateText's form.
        QTest::keyClicks(w<QLineEdit>("txtInvDat"), invoiced.toString(QStringLiteral("d/M/yy")));
        QTest::keyClick(w<QLineEdit>("txtInvDat"), Qt::Key_Return);
        QCOMPARE(w<QLineEdit>("txtInvDat")->text(), DateText(invoiced));
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        // Potatoes: 2 Kg and 500 g at 120 the Kg.
        type("txtCode", QStringLiteral("S001"));
        QCOMPARE(w<QLineEdit>("txtName")->text(), QStringLiteral("Potatoes"));
        QCOMPARE(focused(), QStringLiteral("txtCost"));
        type("txtCost", QStringLiteral("120"));
        type("txtQty", QStringLiteral("2"));
        QCOMPARE(focused(), QStringLiteral("txtUnits"));
        type("txtUnits", QStringLiteral("500"));
        // Enter in the units box commits the line to the grid and sends the cursor back to the
        // item code for the next line.
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        // The same item again is refused.
        type("txtCode", QStringLiteral("S001"));
        // A code already on the card is refused with a message, not added as a second line.
        QCOMPARE(messages.lastText(), QStringLiteral("This item is already entered."));
        // Chicken through the search panel: 3 Kg and 600 g at 780 the Kg.
        type("txtCode", QStringLiteral("c"));
        QVERIFY(w<QLineEdit>("Text6")->isVisible());
        QTest::keyClicks(w<QLineEdit>("Text6"), QStringLiteral("hi"));
        QTest::keyClick(w<QLineEdit>("Text6"), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("DGp2"));
        QTest::keyClick(w<DataGrid>("DGp2"), Qt::Key_Return);
        QCOMPARE(w<QLineEdit>("txtCode")->text(), QStringLiteral("S003"));
        QCOMPARE(focused(), QStringLiteral("txtCost"));
        type("txtCost", QStringLiteral("780"));
        type("txtQty", QStringLiteral("3"));
        type("txtUnits", QStringLiteral("600"));
        // Worked total: 120 × 2.5 = 300 for the potatoes plus 780 × 3.6 = 2808 for the chicken
        // gives 3108.
        QCOMPARE(w<QLabel>("LblTotal")->text(), QStringLiteral("3,108.00"));
        // On credit, saved.
        QTest::mouseClick(w<QRadioButton>("Option2"), Qt::LeftButton);
        maybeScreenshots(m_main.get(), QStringLiteral("purchase"));
        // What the clock showed last is not what the card is stored with.
        w<QLineEdit>("Text7")->setText(QStringLiteral("--:--:--"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Invoice Saved."));
        QCOMPARE(s->state(), PurchaseScreen::State::Saved);
        const qint64 card = w<QLineEdit>("Text4")->text().toLongLong();
        // The card shows, and prints, the time it was stored with.
        const QString stored = PurchaseCardHeader(db(), card).time;
        // The stored time must be in 12-hour form with AM or PM; on a mismatch the stored text is
        // printed.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d [AP]M$")).match(stored).hasMatch(), qPrintable(stored));
        QCOMPARE(w<QLineEdit>("Text7")->text(), stored);
        // Supplier and terms are packed into one number for a single comparison: supplier 1 with
        // terms 2 gives 12, and the card was saved with Option2 (credit) chosen.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SID * 10 + Terms FROM PurchM WHERE Crd = ?"), {card}).toInt(), 12);
        QCOMPARE(PurchaseCardHeader(db(), card).supplierInvoice, QStringLiteral("FF-2211"));
        QCOMPARE(PurchaseCardHeader(db(), card).supplierInvoiceDate, invoiced);
        // 2 Kg 500 g adds 2500 and 3 Kg 600 g adds 3600 to the stock totals.
        QCOMPARE(stock(QStringLiteral("S001")), potatoes + 2500);
        QCOMPARE(stock(QStringLiteral("S003")), chicken + 3600);
        // After the save this box reads 3108, the card's total.
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("3108"));
        // A second Save on a card already saved is refused with a message.
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Purchase Card is already saved."));
        // The card printed.
        QTest::mouseClick(w<QPushButton>("Command3"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptPurch"));
        QVERIFY(viewer);
        QVERIFY(viewer->model().allText().contains(QLatin1String("Fresh Fields Produce / 1")));
        // The stored time must appear as a whole line of the printout, not just inside another
        // line.
        QVERIFY(viewer->model().allText().split(QLatin1Char('\n')).contains(stored));
        // The invoice number and date are printed on consecutive lines, each after its label.
        QVERIFY(viewer->model().allText().contains(QStringLiteral("Supp. Inv #:\nFF-2211\nInv. Date:\n%1").arg(DateText(invoiced))));
        maybeSavePdf(viewer->model(), QStringLiteral("rptPurch"));
        viewer->hide();

        // Reopened from the purchase view, the chicken taken off, saved again.
        m_main->action(QStringLiteral("mnuPurchaseView"))->trigger();
        PurchaseViewScreen *v = PurchaseViewScreen::instance();
        QVERIFY(v);
        // The view opens on the card just saved, and its header boxes carry the supplier invoice
        // and date.
        QCOMPARE(v->shownCard(), card);
        QCOMPARE(v->findChild<QLineEdit *>(QStringLiteral("txtSupInv"))->text(), QStringLiteral("FF-2211"));
        QCOMPARE(v->findChild<QLineEdit *>(QStringLiteral("txtInvDat"))->text(), DateText(invoiced));
        maybeScreenshots(m_main.get(), QStringLiteral("purchaseview"));
        // The view's Command1 hands the shown card to the purchase screen, which holds it as
        // Unsaved until it is saved again.
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(s->state(), PurchaseScreen::State::Unsaved);
        QCOMPARE(w<QLineEdit>("txtSupInv")->text(), QStringLiteral("FF-2211"));
        QCOMPARE(w<QLineEdit>("txtInvDat")->text(), DateText(invoiced));
        // Counts the messages shown so far, so the loop below inspects only those that come after
        // the reopening.
        const int asked = int(messages.shown.size());
        QCOMPARE(w<DataGrid>("MSF")->rows(), 2);
        auto *lines = w<DataGrid>("MSF");
        lines->setCurrentIndex(lines->model()->index(0, 2));  // newest first: the chicken
        // Answers Yes to the delete confirmation that Command2 asks.
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(lines->rows(), 1);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Invoice Saved."));
        // The chicken's stock returns to its starting value, while the potatoes keep their 2500.
        QCOMPARE(stock(QStringLiteral("S003")), chicken);
        QCOMPARE(stock(QStringLiteral("S001")), potatoes + 2500);
        // The balance falls from the 3108 shown after the first save to 300, the potatoes' 120 ×
        // 2.5. The resave replaced the card's earlier amount rather than adding to it.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 1")).toDouble(), 300.0);
        // One line remains on the stored card: the lines were replaced, not appended.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Purchase WHERE Crd = ?"), {card}).toInt(), 1);
        // Saved again, the card is not its own twin, and keeps its invoice.
        for (qsizetype i = asked; i < messages.shown.size(); ++i)
            QVERIFY2(!messages.shown[i].question || messages.shown[i].title == QLatin1String("Delete"), qPrintable(messages.shown[i].text));
        QCOMPARE(PurchaseCardHeader(db(), card).supplierInvoice, QStringLiteral("FF-2211"));
        QCOMPARE(PurchaseCardHeader(db(), card).supplierInvoiceDate, invoiced);
    }

    // Enter in the supplier box never does nothing: nothing typed lists every
    // supplier, a name or number that finds none says so.
    void supplierBoxSaysWhatEnterFound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing typed: the list") << QString() << QString();
        QTest::newRow("unknown name") << QStringLiteral("zzz") << QStringLiteral("No supplier's name starts with \"zzz\".");
        QTest::newRow("unknown number") << QStringLiteral("999") << QStringLiteral("Supplier with ID : 999 does not exist.");
    }
    // Types into the supplier box and presses Enter. Either the full list opens or the expected
    // message is shown with the list hidden; in both cases the cursor ends in the supplier box.
    void supplierBoxSaysWhatEnterFound()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuStockPurchase"))->trigger();
        // Cleared first, because the screen may still hold a supplier from an earlier test.
        w<QLineEdit>("Text1")->clear();
        type("Text1", typed);
        auto *list = w<DataGrid>("DG");
        if (said.isEmpty()) {
            QVERIFY(messages.shown.isEmpty());
            QVERIFY(list->isVisible());
            // The list holds one row for each supplier in the table.
            QCOMPARE(list->rows(), scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Supplier")).toInt());
            QCOMPARE(focused(), QStringLiteral("DG"));
            // Escape closes the list; the check at the end confirms the cursor returns to the
            // supplier box.
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            QCOMPARE(messages.lastText(), said);
            QVERIFY(!list->isVisible());
        }
        QCOMPARE(focused(), QStringLiteral("Text1"));
    }

    // Saves a second card with the supplier typed by number and browses cards from the view with
    // Up and Down. It then runs the purchase and the issue report for today, for tomorrow, and
    // prints one.
    void browsingAndTheReport()
    {
        // A second card, then Up goes back to the first and Down forward again.
        PurchaseScreen *s = PurchaseScreen::open(m_main.get());
        // Clears whatever an earlier test left on the screen before entering the new card.
        s->ClearAll();
        ScriptedMessages messages;
        type("Text1", QStringLiteral("2"));
        type("txtCode", QStringLiteral("S002"));
        type("txtCost", QStringLiteral("950"));
        type("txtQty", QStringLiteral("4"));
        // Zero loose units still commits the line.
        type("txtUnits", QStringLiteral("0"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Invoice Saved."));
        const qint64 second = w<QLineEdit>("Text4")->text().toLongLong();
        PurchaseViewScreen *v = PurchaseViewScreen::open(m_main.get());
        auto *number = v->findChild<QLineEdit *>(QStringLiteral("Text4"));
        number->setFocus();
        // Up goes to second − 1, so cards are browsed by consecutive number.
        v->showCard(second);
        QTest::keyClick(number, Qt::Key_Up);
        QCOMPARE(v->shownCard(), second - 1);
        QTest::keyClick(number, Qt::Key_Down);
        QCOMPARE(v->shownCard(), second);
        QTest::keyClick(number, Qt::Key_Down);  // the last card: nothing further
        QCOMPARE(v->shownCard(), second);

        // The purchase and issue report between two days.
        execute(db(), QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (1, ?, ?, 1, 1, 2)"),
                {QDate::currentDate(), QTime(10, 0)});
        execute(db(), QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) "
                                     "VALUES (1, 1, 'S001', 'Potatoes', 40, 120, 1000, 1, 0, 120)"));
        m_main->action(QStringLiteral("mnuPurchIssueReport"))->trigger();
        PurchaseReportScreen *r = PurchaseReportScreen::instance();
        QVERIFY(r);
        // Run with the default option, the purchase report lists today's purchase lines.
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(r->findChild<DataGrid *>(QStringLiteral("MSL"))->rows(), 2);  // potatoes and beef
        // Option2 switches to the issue report, which lists only the issue inserted above.
        QTest::mouseClick(r->findChild<QRadioButton *>(QStringLiteral("Option2")), Qt::LeftButton);
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(r->findChild<DataGrid *>(QStringLiteral("MSL"))->rows(), 1);
        // A range of tomorrow only holds no purchases or issues, so the grid is empty.
        r->findChild<QDateEdit *>(QStringLiteral("Dt1"))->setDate(QDate::currentDate().addDays(1));
        r->findChild<QDateEdit *>(QStringLiteral("Dt2"))->setDate(QDate::currentDate().addDays(1));
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(r->findChild<DataGrid *>(QStringLiteral("MSL"))->rows(), 0);
        r->findChild<QDateEdit *>(QStringLiteral("Dt1"))->setDate(QDate::currentDate());
        r->findChild<QDateEdit *>(QStringLiteral("Dt2"))->setDate(QDate::currentDate());
        // Command2 prints with Option2 still selected, hence the "Issue Report" title checked
        // below.
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptpurchRep"));
        QVERIFY(viewer);
        QVERIFY(viewer->model().allText().contains(QLatin1String("Issue Report")));
        maybeSavePdf(viewer->model(), QStringLiteral("rptpurchRep"));
        viewer->hide();
    }

    void numberWithNoCardOpensANewCard()
    {
        // A number without a card, typed in the purchase view and opened with
        // Edit, is a new card. Another till then saves a card, which takes
        // that number: this card is saved under the next one, and the other
        // till's card stays as it saved it.
        ScriptedMessages messages;
        // The number the next new card would take, typed into the view before any card holds it.
        const qint64 number = NextCardNumber(db());
        PurchaseViewScreen *v = PurchaseViewScreen::open(m_main.get());
        auto *box = v->findChild<QLineEdit *>(QStringLiteral("Text4"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(number));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        PurchaseScreen *s = PurchaseScreen::instance();
        // Edit on a number with no card opens an empty purchase screen instead of loading
        // anything.
        QCOMPARE(s->state(), PurchaseScreen::State::Empty);
        type("Text1", QStringLiteral("2"));
        type("txtCode", QStringLiteral("S002"));
        type("txtCost", QStringLiteral("950"));
        type("txtQty", QStringLiteral("1"));
        type("txtUnits", QStringLiteral("0"));
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);

        const QString other = QStringLiteral("other-till");
        // The other till adds one line of 7 packs of 1000 under its own scratch key, then saves.
        // The save takes the number this screen was given.
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, other, [] {
                     CardLine l;
                     l.sno = 1; l.code = l.name = QStringLiteral("S001"); l.cost = 120; l.packs = 7; l.pack = 1000;
                     return l;
                 }()).refused());
        PurchaseHeader theirs;
        theirs.supplier = QStringLiteral("1");
        theirs.date = QDate::currentDate();
        theirs.time = QTime(12, 0);
        theirs.user = 1;
        QCOMPARE(SavePurchase(db(), theirs, other).card, number);
        // The other till's scratch lines are removed once its card is saved.
        ClearCard(db(), CardKind::Purchase, other);

        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Invoice Saved."));
        // This screen's card is saved under the next number instead of overwriting the other
        // till's card.
        QCOMPARE(w<QLineEdit>("Text4")->text().toLongLong(), number + 1);
        // Packs each card's supplier and total line quantity into one number: supplier × 100 plus
        // the summed Qty.
        const QString card = QStringLiteral("SELECT PurchM.SID * 100 + SUM(Purchase.Qty) FROM PurchM INNER JOIN Purchase "
                                            "ON Purchase.Crd = PurchM.Crd WHERE PurchM.Crd = ? GROUP BY PurchM.SID");
        // The other till's card is intact: supplier 1 × 100 + 7 packs = 107.
        QCOMPARE(scalar(db(), card, {number}).toInt(), 107);
        // This screen's card: supplier 2 × 100 + 1 pack = 201.
        QCOMPARE(scalar(db(), card, {number + 1}).toInt(), 201);
    }

    void balanceShownToTheCent()
    {
        // A supplier owed 250.60 shows 250.60, not 251; a whole balance shows whole.
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuStockPurchase"))->trigger();
        PurchaseScreen::instance()->ClearAll();
        const QString name = scalar(db(), QStringLiteral("SELECT Name FROM Supplier WHERE SID = 2")).toString();
        // The real balance is kept and written back at the end, so later tests see supplier 2
        // unchanged.
        const double balance = scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 2")).toDouble();
        execute(db(), QStringLiteral("UPDATE Supplier SET Balance = 250.6 WHERE SID = 2"));
        type("Text1", name);
        QCOMPARE(w<QLineEdit>("Text2")->text(), name);
        // 250.6 is shown with two decimals as 250.60, not rounded to a whole number.
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("250.60"));
        execute(db(), QStringLiteral("UPDATE Supplier SET Balance = ? WHERE SID = 2"), {balance});
        PurchaseScreen::instance()->ClearAll();
    }

    void accountButtonOpensTheSupplierLedger()
    {
        // "A" opens the ledger at the card's supplier, through the main window.
        ScriptedMessages messages;
        // Opens the purchase screen from the menu and clears it, then types supplier 2 by number
        // so the button has a supplier to open the ledger at.
        m_main->action(QStringLiteral("mnuStockPurchase"))->trigger();
        PurchaseScreen::instance()->ClearAll();
        const QString name = scalar(db(), QStringLiteral("SELECT Name FROM Supplier WHERE SID = 2")).toString();
        type("Text1", QStringLiteral("2"));
        QTest::mouseClick(w<QPushButton>("WanButton2"), Qt::LeftButton);
        accounts::SupplierLedgerScreen *ledger = accounts::SupplierLedgerScreen::instance();
        QVERIFY(ledger && ledger->isVisible());
        // The ledger opens at supplier 2, with both its number and name filled in.
        QCOMPARE(ledger->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QStringLiteral("2"));
        QCOMPARE(ledger->findChild<QLineEdit *>(QStringLiteral("Text2"))->text(), name);
        // Closed and the purchase screen cleared so neither carries into the next test.
        ledger->close();
        PurchaseScreen::instance()->ClearAll();
    }

    void failedDeleteKeepsTheLineNumbers()
    {
        // A delete the database refuses leaves the lines and the next
        // number as they were: the next line never takes a number in use.
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuStockPurchase"))->trigger();
        PurchaseScreen *s = PurchaseScreen::instance();
        s->ClearAll();
        QCOMPARE(s->state(), PurchaseScreen::State::Empty);
        type("Text1", QStringLiteral("1"));
        // Three lines are numbered 1 to 3, which leaves 4 as the next line number.
        for (const char *code : {"S001", "S003", "S013"}) {
            type("txtCode", QString::fromLatin1(code));
            type("txtCost", QStringLiteral("100"));
            type("txtQty", QStringLiteral("1"));
            type("txtUnits", QStringLiteral("0"));
        }
        auto *lines = w<DataGrid>("MSF");
        QCOMPARE(lines->rows(), 3);
        QCOMPARE(w<QLineEdit>("txtSNO")->text(), QStringLiteral("4"));
        // With the scratch table renamed away, the delete below fails in the database. The table
        // is renamed back straight after, before anything else uses it.
        execute(db(), QStringLiteral("ALTER TABLE TempStock RENAME TO TempStockAway"));
        lines->setCurrentIndex(lines->model()->index(1, 2));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        execute(db(), QStringLiteral("ALTER TABLE TempStockAway RENAME TO TempStock"));
        // The refused delete leaves the next number at 4 and all three lines in place.
        QCOMPARE(w<QLineEdit>("txtSNO")->text(), QStringLiteral("4"));
        type("txtCode", QStringLiteral("S004"));
        type("txtCost", QStringLiteral("360"));
        type("txtQty", QStringLiteral("1"));
        type("txtUnits", QStringLiteral("0"));
        QStringList numbers;
        // The lines stored under this screen's scratch key are numbered 1, 2, 3, 4, with no number
        // used twice.
        for (const CardLine &l : CardLines(db(), CardKind::Purchase, ScratchKey()))
            numbers << QString::number(l.sno);
        QCOMPARE(numbers.join(QLatin1Char(',')), QStringLiteral("1,2,3,4"));
        // A delete that happens moves the number down with the lines.
        lines->setCurrentIndex(lines->model()->index(1, 2));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        // After the fourth line the next number was 5. Deleting one of the four lines leaves 3
        // rows and brings the next number down to 4.
        QCOMPARE(lines->rows(), 3);
        QCOMPARE(w<QLineEdit>("txtSNO")->text(), QStringLiteral("4"));
        s->ClearAll();
    }

    void cardChangedElsewhereIsNotSavedOver()
    {
        // A card opened from the view and changed by another till meanwhile:
        // Save says so and writes nothing.
        ScriptedMessages messages;
        // The most recently saved card, opened in the view and handed to the purchase screen for
        // editing.
        const qint64 number = NextCardNumber(db()) - 1;
        PurchaseViewScreen *v = PurchaseViewScreen::open(m_main.get());
        v->showCard(number);
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        PurchaseScreen *s = PurchaseScreen::instance();
        QCOMPARE(s->state(), PurchaseScreen::State::Unsaved);
        const QString sum = QStringLiteral("SELECT SUM(Qty) FROM Purchase WHERE Crd = ?");
        // The card's total quantity before the other till touches it.
        const int before = scalar(db(), sum, {number}).toInt();

        const QString other = QStringLiteral("other-till");
        // The other till loads the same card under its own key, which gives it the card's current
        // stamp.
        const LoadedPurchase theirs = LoadPurchase(db(), number, other);
        CardLine l = CardLines(db(), CardKind::Purchase, other).first();
        l.packs += 5;
        // Adds 5 packs to the other till's first line and saves it, with the card and stamp from
        // the load, as an edit of the loaded card.
        QVERIFY(!ChangeCardLine(db(), CardKind::Purchase, other, l).refused());
        PurchaseHeader h;
        h.card = number;
        h.loaded = true;
        h.stamp = theirs.stamp;
        h.supplier = QString::number(theirs.sid);
        h.date = QDate::currentDate();
        h.time = QTime(12, 0);
        h.user = 1;
        // The other till's save succeeds, so the card in the database no longer matches what this
        // screen loaded.
        QVERIFY(!SavePurchase(db(), h, other).refusal.refused());
        ClearCard(db(), CardKind::Purchase, other);

        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        // This screen's save is refused with the changed-elsewhere message naming the card, and
        // the screen stays Unsaved.
        QCOMPARE(messages.lastText(), ChangedElsewhereMessage(QStringLiteral("Purchase card %1").arg(number)));
        QCOMPARE(s->state(), PurchaseScreen::State::Unsaved);
        // The total still shows the other till's +5, so nothing from this screen was written over
        // it.
        QCOMPARE(scalar(db(), sum, {number}).toInt(), before + 5);
    }

    void sameSupplierInvoiceAsksFirst()
    {
        // Another till saved supplier 1's invoice SI-500 on a card. This card
        // carries it too: Save asks first; No saves nothing, Yes saves.
        ScriptedMessages messages;
        const QString other = QStringLiteral("other-till");
        // Clears any lines the other till's key still holds from earlier tests.
        ClearCard(db(), CardKind::Purchase, other);
        CardLine l;
        l.sno = 1; l.code = l.name = QStringLiteral("S001"); l.cost = 120; l.packs = 1; l.pack = 1000;
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, other, l).refused());
        PurchaseHeader theirs;
        theirs.supplier = QStringLiteral("1");
        theirs.supplierInvoice = QStringLiteral("SI-500");
        theirs.date = QDate::currentDate();
        theirs.time = QTime(12, 0);
        theirs.user = 1;
        // The other till's card carrying SI-500 for supplier 1; a positive number means it was
        // saved.
        const qint64 first = SavePurchase(db(), theirs, other).card;
        ClearCard(db(), CardKind::Purchase, other);
        QVERIFY(first > 0);

        m_main->action(QStringLiteral("mnuStockPurchase"))->trigger();
        PurchaseScreen *s = PurchaseScreen::instance();
        s->ClearAll();
        type("Text1", QStringLiteral("1"));
        // Lowercase with a trailing space still matches SI-500. The question quotes the invoice as
        // "si-500", without the space.
        type("txtSupInv", QStringLiteral("si-500 "));
        // An empty invoice date is accepted, and Enter moves on to the item code.
        type("txtInvDat", QString());
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        type("txtCode", QStringLiteral("S002"));
        type("txtCost", QStringLiteral("950"));
        type("txtQty", QStringLiteral("1"));
        type("txtUnits", QStringLiteral("0"));
        const QString cards = QStringLiteral("SELECT COUNT(*) FROM PurchM");
        const int before = scalar(db(), cards).toInt();
        const QString question = QStringLiteral("Supplier invoice si-500 of Fresh Fields Produce is already on card %1. Save anyway?").arg(first);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);  // no answer scripted: No
        QCOMPARE(messages.lastText(), question);
        // The question defaults to No, so an unthinking Enter does not save a duplicate.
        QVERIFY(messages.shown.last().question && !messages.shown.last().defaultYes);
        QCOMPARE(s->state(), PurchaseScreen::State::Unsaved);
        QCOMPARE(scalar(db(), cards).toInt(), before);
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        // The second-to-last message is the same question, this time answered Yes, and the last is
        // the saved notice.
        QCOMPARE(messages.shown.at(messages.shown.size() - 2).text, question);
        QCOMPARE(messages.lastText(), QStringLiteral("Invoice Saved."));
        QCOMPARE(scalar(db(), cards).toInt(), before + 1);
        const qint64 second = w<QLineEdit>("Text4")->text().toLongLong();
        // Both cards now carry the invoice for supplier 1, listed first then second.
        QCOMPARE(CardsWithSupplierInvoice(db(), 1, QStringLiteral("SI-500"), 0), (QList<qint64>{first, second}));
        s->ClearAll();
    }

    void invoiceDateRefusedByKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QDate tomorrow = QDate::currentDate().addDays(1);
        // April has 30 days, so the 31st is refused as not a day.
        QTest::newRow("no such day") << "31-04-2024"
                                     << "\"31-04-2024\" is not a day. Type the invoice date as day-month-year, for example 05-03-2024 or 05-Mar-2024.";
        QTest::newRow("after today") << DateText(tomorrow)
                                     << QStringLiteral("The supplier's invoice date %1 is after today.").arg(DateText(tomorrow));
    }
    // Refuses each bad date twice: at Enter in the date box, and again at Save after a valid line
    // is added. Exactly one message is shown at Save, the cursor returns to the date box, and no
    // card is written.
    void invoiceDateRefusedByKeys()
    {
        // Said at Enter, the cursor kept in the box; and again at Save, with nothing saved.
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuStockPurchase"))->trigger();
        PurchaseScreen *s = PurchaseScreen::instance();
        s->ClearAll();
        type("Text1", QStringLiteral("2"));
        type("txtInvDat", typed);
        QCOMPARE(messages.lastText(), message);
        QCOMPARE(focused(), QStringLiteral("txtInvDat"));
        type("txtCode", QStringLiteral("S002"));
        type("txtCost", QStringLiteral("950"));
        type("txtQty", QStringLiteral("1"));
        type("txtUnits", QStringLiteral("0"));
        const int before = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM PurchM")).toInt();
        // Cleared so the size check below counts only the messages Save shows.
        messages.shown.clear();
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), message);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(focused(), QStringLiteral("txtInvDat"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM PurchM")).toInt(), before);
        QCOMPARE(s->state(), PurchaseScreen::State::Unsaved);
        s->ClearAll();
    }

    void viewFindsTheCardsOfAnInvoice()
    {
        // Enter in the view's "Supp. Inv #:" box: one card shown, several
        // listed to pick from (any supplier), none said.
        ScriptedMessages messages;
        const QString key = QStringLiteral("view-search");
        // Saves a one-line card under the view-search key with the given supplier and invoice, and
        // returns its number. The key's lines are cleared before and after, so every card starts
        // empty.
        const auto buy = [&](const char *supplier, const char *invoice) {
            ClearCard(db(), CardKind::Purchase, key);
            CardLine l;
            l.sno = 1; l.code = l.name = QStringLiteral("S001"); l.cost = 120; l.packs = 1; l.pack = 1000;
            AddCardLine(db(), CardKind::Purchase, key, l);
            PurchaseHeader h;
            h.supplier = QString::fromLatin1(supplier);
            h.supplierInvoice = QString::fromLatin1(invoice);
            h.supplierInvoiceDate = QDate::currentDate();
            h.date = QDate::currentDate();
            h.time = QTime(12, 0);
            h.user = 1;
            const qint64 card = SavePurchase(db(), h, key).card;
            ClearCard(db(), CardKind::Purchase, key);
            return card;
        };
        // twinA and twinB carry the same invoice in different letter case and belong to different
        // suppliers.
        const qint64 one = buy("1", "VW-1"), twinA = buy("1", "VW-2"), twinB = buy("2", "vw-2");
        QVERIFY(one > 0 && twinA > one && twinB > twinA);
        PurchaseViewScreen *v = PurchaseViewScreen::open(m_main.get());
        auto *search = v->findChild<QLineEdit *>(QStringLiteral("txtSupInv"));
        auto *found = v->findChild<DataGrid *>(QStringLiteral("DGinv"));
        // A lowercase search finds VW-1 directly, and the box then shows the invoice as stored.
        TypeInto(search, QStringLiteral("vw-1"));
        QCOMPARE(v->shownCard(), one);
        QCOMPARE(search->text(), QStringLiteral("VW-1"));
        QVERIFY(!found->isVisible());

        TypeInto(search, QStringLiteral("VW-2"));
        QVERIFY(found->isVisible());
        // Both twins are listed: the search ignores letter case and supplier. The cursor moves
        // into the list.
        QCOMPARE(found->rows(), 2);
        QCOMPARE(focused(), QStringLiteral("DGinv"));
        maybeScreenshots(m_main.get(), QStringLiteral("purchaseview-invoices"));
        // Down then Return picks the second row, twinB, whose supplier box then reads 2. The list
        // closes and the cursor goes back to the search box.
        QTest::keyClick(found, Qt::Key_Down);
        QTest::keyClick(found, Qt::Key_Return);
        QCOMPARE(v->shownCard(), twinB);
        QCOMPARE(v->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QStringLiteral("2"));
        QVERIFY(!found->isVisible());
        QCOMPARE(focused(), QStringLiteral("txtSupInv"));
        TypeInto(search, QStringLiteral("VW-2"));
        // Escape closes the list without changing the card shown.
        QTest::keyClick(found, Qt::Key_Escape);
        QVERIFY(!found->isVisible());
        QCOMPARE(v->shownCard(), twinB);

        TypeInto(search, QStringLiteral("VW-404"));
        // With no card found, a message says so and the card already shown stays.
        QCOMPARE(messages.lastText(), QStringLiteral("No purchase card has the supplier's invoice VW-404."));
        QCOMPARE(v->shownCard(), twinB);
        // Printed, the card carries its own invoice, not the number searched for.
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("Command3")), Qt::LeftButton);
        report::ReportViewer *card = report::ReportViewer::existing(QStringLiteral("rptPurch"));
        QVERIFY(card);
        // The printout carries twinB's own stored "vw-2", not the last text searched for.
        QVERIFY(card->model().allText().contains(QStringLiteral("Supp. Inv #:\nvw-2\nInv. Date:\n%1").arg(DateText(QDate::currentDate()))));
        QVERIFY(!card->model().allText().contains(QLatin1String("VW-404")));
        card->hide();

        // The purchase report lists the lines with their card's invoice number.
        m_main->action(QStringLiteral("mnuPurchIssueReport"))->trigger();
        PurchaseReportScreen *r = PurchaseReportScreen::instance();
        r->findChild<QDateEdit *>(QStringLiteral("Dt1"))->setDate(QDate::currentDate());
        r->findChild<QDateEdit *>(QStringLiteral("Dt2"))->setDate(QDate::currentDate());
        QTest::mouseClick(r->findChild<QRadioButton *>(QStringLiteral("Option1")), Qt::LeftButton);
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        auto *list = r->findChild<DataGrid *>(QStringLiteral("MSL"));
        // The invoice column is looked up by name; its index must be above zero.
        const int column = list->column(QStringLiteral("SupInvNo"));
        QVERIFY(column > 0);
        QCOMPARE(list->gridModel()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("Supp. Inv #"));
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptpurchRep"));
        QVERIFY(viewer);
        const QString printed = viewer->model().allText();
        QVERIFY(printed.contains(QLatin1String("Purchase Report")));
        QVERIFY(printed.contains(QLatin1String("Supp. Inv #")));
        // VW-1 appears as a whole line of the purchase printout.
        QVERIFY(printed.split(QLatin1Char('\n')).contains(QStringLiteral("VW-1")));
        maybeSavePdf(viewer->model(), QStringLiteral("rptpurchRep-purchase"));
        // The issue report has no such column.
        QTest::mouseClick(r->findChild<QRadioButton *>(QStringLiteral("Option2")), Qt::LeftButton);
        QTest::mouseClick(r->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
        // Option2 reprints into the same viewer as the issue report, which has no invoice column.
        QVERIFY(viewer->model().allText().contains(QLatin1String("Issue Report")));
        QVERIFY(!viewer->model().allText().contains(QLatin1String("Supp. Inv #")));
        viewer->hide();
        // Option1 is selected again, leaving the report on purchases afterwards.
        QTest::mouseClick(r->findChild<QRadioButton *>(QStringLiteral("Option1")), Qt::LeftButton);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order, with
// init before each test.
QTEST_MAIN(TestPurchaseScreens)
#include "tst_purchasescreens.moc"
