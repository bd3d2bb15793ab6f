/*
 * Drives the supplier ledger screen through its widgets as a user would, then checks the fields,
 * the status line, the printed report and the rows stored in SuppAcc and Supplier. initTestCase
 * signs in, opens the main window and seeds suppliers 4 to 7 and a purchase posting for supplier
 * 2. The test functions then share that data in order, each one after the first reopening and
 * clearing the single screen instance. Helpers type a supplier number and press Return, take a
 * ledger row for Edit, and list a supplier's stored entries so a test can compare them before and
 * after a save. anotherSuppliersEntryKept and paymentToTheCent delete the entries they added, so
 * later tests see the seeded rows.
 */
#include "accounts/ui/supplierledgerscreen.h"
#include "app/screens.h"
#include "common/ui/grid.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "db/query.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace qm;
using namespace qm::accounts;

// The supplier ledger screen driven by keys: a supplier found by name,
// payments typed and saved one after another, a purchase posting left to its
// card, an entry edited with its decimals, another supplier's entry of the
// same number left alone, the account printed.
class TestSupplierLedgerScreen : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return SupplierLedgerScreen::instance(); }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        // Sign-in returns an error text that is empty on success, and that text becomes the
        // failure message.
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
        // The focus check in paymentByKeys asks QApplication for its focus widget, which depends
        // on the main window being the active one.
        QVERIFY(m_main->isActiveWindow());
        // Supplier 4 starts with balance 0, so paymentAfterPayment can trace its two payments down
        // to -4000.
        execute(db(), QStringLiteral("INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance) "
                                     "VALUES (4, 'Harbour Fish', '0300', 'Quay 2', 'fish@example', 'GB1', 0)"));
        // A purchase posting for supplier 2: a credit of 1500 whose Details names purchase card 7.
        // paymentByKeys expects Edit to refuse this row.
        execute(db(), QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                                     "VALUES (2, 1, ?, 7, 'Purchase Card # 7', 1500, 1500, 0, 0, 1)"), {QDate(2024, 3, 5)});
        // Two suppliers whose entries share numbers, and one owed a fraction.
        for (int sid : {5, 6, 7})
            execute(db(), QStringLiteral("INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance) "
                                         "VALUES (?, ?, '0', '..', '..', '..', 0)"),
                    {sid, QStringLiteral("Dairy %1").arg(sid)});
        // Each row is sid, sno, debit, credit, details; the insert below binds e[3] to Credit and
        // e[2] to Debit. Suppliers 5 and 6 both have an entry 1, so an entry must be told apart by
        // supplier as well as by number. Supplier 7 is credited 250.6 to test decimals.
        const QList<QVariantList> entries{{5, 1, 0, 400, "Opening"}, {6, 1, 0, 900, "Opening"}, {6, 2, 70, 0, "Cheque 118"},
                                          {7, 1, 0, 250.6, "Adjusted"}};
        for (const QVariantList &e : entries)
            execute(db(), QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                                         "VALUES (?, ?, ?, 0, ?, 0, ?, ?, 0, 1)"),
                    {e[0], e[1], QDate(2024, 3, 5), e[4], e[3], e[2]});
    }
    // The stored entries of a supplier: "sno debit credit details" each.
    QStringList entries(int sid)
    {
        QStringList rows;
        Query q(db());
        q.exec(QStringLiteral("SELECT SNO, Debit, Credit, Details FROM SuppAcc WHERE SID = ? ORDER BY SNO"), {sid});
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), QString::number(q.value(1).toDouble()),
                                                      QString::number(q.value(2).toDouble()), q.value(3).toString());
        return rows;
    }
    void lookUp(int sid)
    {
        // Return is sent on its own after typing, so the lookup runs as Enter would run it. A bare
        // number is expected to load that supplier without a search list.
        type("Text1", QString::number(sid), Qt::Key_unknown);
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
    }
    void editRow(int row)
    {
        // Column 1 of the row becomes the current cell, and Command2 then takes that row's entry
        // into the fields for editing.
        auto *ledger = w<DataGrid>("MSA");
        ledger->setCurrentIndex(ledger->model()->index(row, 1));
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
    }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void paymentByKeys()
    {
        ScriptedMessages messages;
        // The screen is opened through the main menu action, the path a user takes, rather than
        // through SupplierLedgerScreen::open.
        m_main->action(QStringLiteral("mnuSupplierLedger"))->trigger();
        SupplierLedgerScreen *s = SupplierLedgerScreen::instance();
        QVERIFY(s);
        // "harbour" finds two: the list; Enter takes the first.
        type("Text1", QStringLiteral("harbour"), Qt::Key_unknown);
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        auto *search = w<DataGrid>("DG");
        QVERIFY(search->isVisible());
        // Two suppliers match the name, so the search grid stays open until Enter picks its first
        // row.
        QCOMPARE(search->rows(), 2);
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(!search->isVisible());
        // After the pick, the fields show supplier 2's name, its balance of 1500 and next entry
        // number 2, and the ledger holds its one row, the purchase posting.
        QCOMPARE(w<QLineEdit>("Text2")->text(), QStringLiteral("Harbour Meats"));
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("1500"));
        QCOMPARE(w<QLineEdit>("Text12")->text(), QStringLiteral("2"));
        QCOMPARE(w<DataGrid>("MSA")->rows(), 1);
        // No amount: refused.
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Enter amount please."));
        QCOMPARE(QApplication::focusWidget(), w<QLineEdit>("Text8"));
        // The amount box drops the letter, so "6x00" ends as "600". Text11 then shows what would
        // remain owed: 1500 - 600 = 900.
        type("Text9", QStringLiteral("6x00"), Qt::Key_unknown);
        QCOMPARE(w<QLineEdit>("Text9")->text(), QStringLiteral("600"));
        QCOMPARE(w<QLineEdit>("Text11")->text(), QStringLiteral("900"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        // The save writes the new balance to Supplier and reports the entry number with the
        // balance formatted by MoneyText.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 2")).toDouble(), 900.0);
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Entry 2 of Harbour Meats saved. Balance: %1.").arg(MoneyText(900)));
        QCOMPARE(w<DataGrid>("MSA")->rows(), 2);
        // The next payment typed and saved: an entry of its own beside the first.
        QCOMPARE(w<QLineEdit>("Text9")->text(), QStringLiteral("0"));
        QCOMPARE(w<QLineEdit>("Text12")->text(), QStringLiteral("3"));
        type("Text9", QStringLiteral("650"), Qt::Key_unknown);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        // There are now three entries: the purchase, 600 and 650. The balance shown drops to 900 -
        // 650 = 250.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 2")).toInt(), 3);
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("250"));
        maybeScreenshots(m_main.get(), QStringLiteral("supplierledger"));
        // The purchase row is not taken: it changes on its card.
        auto *ledger = w<DataGrid>("MSA");
        ledger->setCurrentIndex(ledger->model()->index(2, 1));  // newest first: the purchase is the last row
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        // Edit of the posting is refused with a message naming its card, and entryNumber stays 0,
        // meaning no entry is taken for editing.
        QCOMPARE(messages.lastText(), QStringLiteral("Entry 1 is the posting of Purchase Card # 7; change it on its purchase card."));
        QCOMPARE(s->entryNumber(), 0);
        // With no entry taken, this save of 100 adds a new payment. The purchase row's debit stays
        // 0 and the balance goes from 250 to 150.
        type("Text9", QStringLiteral("100"), Qt::Key_unknown);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Debit FROM SuppAcc WHERE SID = 2 AND SNO = 1")).toDouble(), 0.0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 2")).toDouble(), 150.0);
        // The account printed.
        QTest::mouseClick(w<QPushButton>("Command3"), Qt::LeftButton);
        // Command3 prints into a viewer found by the report name. Its text must hold the title,
        // the supplier line, the balance 150.00 and the purchase row.
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptSuppAcc"));
        QVERIFY(viewer);
        const QString text = viewer->model().allText();
        for (const char *t : {"SUPPLIER ACCOUNT", "Supplier : 2 / Harbour Meats", "150.00", "Purchase Card # 7"})
            QVERIFY2(text.contains(QLatin1String(t)), t);
        maybeSavePdf(viewer->model(), QStringLiteral("rptSuppAcc"));
        viewer->hide();
        // Clear empties the screen.
        QTest::mouseClick(w<QPushButton>("Command4"), Qt::LeftButton);
        QVERIFY(w<QLineEdit>("Text1")->text().isEmpty());
        QCOMPARE(w<DataGrid>("MSA")->rows(), 0);
    }

    void paymentAfterPayment()
    {
        ScriptedMessages messages;
        // The one screen instance is reopened and cleared, so no supplier or entry from the
        // previous test is still loaded.
        SupplierLedgerScreen::open(m_main.get())->clear();
        lookUp(4);
        // Supplier 4 starts at 0. Payments of 2500 and then 1500 give entries 1 and 2 and a
        // balance of 0 - 2500 - 1500 = -4000, with entry 3 next. A payment's stored Details is
        // "Amount paid " with a trailing space.
        type("Text9", QStringLiteral("2500"), Qt::Key_unknown);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        type("Text9", QStringLiteral("1500"), Qt::Key_unknown);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(entries(4), (QStringList{QStringLiteral("1 2500 0 Amount paid "), QStringLiteral("2 1500 0 Amount paid ")}));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 4")).toDouble(), -4000.0);
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("-4000"));
        QCOMPARE(w<QLineEdit>("Text12")->text(), QStringLiteral("3"));
    }

    // The check runs twice: once after a saved payment to supplier 5, and once after only taking
    // supplier 5's entry 1 for Edit.
    void anotherSuppliersEntryKept_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("after a payment to the first") << false;
        QTest::newRow("after an Edit of the first's entry") << true;
    }
    void anotherSuppliersEntryKept()
    {
        QFETCH(bool, edited);
        ScriptedMessages messages;
        SupplierLedgerScreen::open(m_main.get())->clear();
        // Both suppliers' entries are kept from before any change, to be compared after the save
        // for supplier 6.
        const QStringList first = entries(5), second = entries(6);
        lookUp(5);
        if (edited) {
            // This takes entry 1 of supplier 5. Supplier 6 also has an entry 1, which the later
            // save must not overwrite.
            editRow(0);
            QCOMPARE(w<QLineEdit>("Text12")->text(), QStringLiteral("1"));
        } else {
            type("Text9", QStringLiteral("30"), Qt::Key_unknown);
            QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        }
        const QStringList firstNow = entries(5);
        // The box changed to the other supplier, without Enter, and saved.
        type("Text1", QStringLiteral("6"), Qt::Key_unknown);
        type("Text9", QStringLiteral("45"), Qt::Key_unknown);
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        // Supplier 5's rows are as they were before the save for 6, and supplier 6's old rows are
        // unchanged. One new row follows them: entry 3, a debit of 45.
        QCOMPARE(entries(5), firstNow);
        QCOMPARE(entries(6).mid(0, second.size()), second);
        QCOMPARE(entries(6).size(), second.size() + 1);
        QVERIFY(entries(6).last().startsWith(QStringLiteral("3 45 ")));
        // In the Edit case nothing was saved for supplier 5, so its rows still equal the seeded
        // ones.
        if (edited)
            QCOMPARE(firstNow, first);
        // AND binds before OR, so this removes supplier 5's entries above 1 and supplier 6's
        // entries above 2. That leaves the seeded rows for the second data row and for later
        // tests.
        execute(db(), QStringLiteral("DELETE FROM SuppAcc WHERE SNO > 1 AND SID = 5 OR SNO > 2 AND SID = 6"));
    }

    void editKeepsDecimals()
    {
        ScriptedMessages messages;
        SupplierLedgerScreen::open(m_main.get())->clear();
        lookUp(7);
        editRow(0);
        // The taken entry shows its credit with two decimals, 250.60, not rounded to a whole
        // number.
        QCOMPARE(w<QLineEdit>("Text8")->text(), QStringLiteral("250.60"));
        auto *remarks = w<QPlainTextEdit>("Text13");
        remarks->setFocus();
        remarks->moveCursor(QTextCursor::End);
        // The text is appended at the end of the remarks, so the saved Details becomes "Adjusted,
        // checked".
        QTest::keyClicks(remarks, QStringLiteral(", checked"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        // The save keeps entry number 1 and the credit of 250.6. The supplier's balance, inserted
        // as 0, becomes 250.6.
        QCOMPARE(entries(7), QStringList{QStringLiteral("1 0 250.6 Adjusted, checked")});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 7")).toDouble(), 250.6);
    }

    // Payments are typed to the cent and the balance follows to the cent,
    // on the screen and on the printed account.
    void paymentToTheCent()
    {
        ScriptedMessages messages;
        SupplierLedgerScreen::open(m_main.get())->clear();
        lookUp(7);
        // Supplier 7's balance left by editKeepsDecimals, 250.6, is shown with two decimals.
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("250.60"));
        // 250.60 - 100.25 leaves 150.35, which is shown before the save and stored after it.
        type("Text9", QStringLiteral("100.25"), Qt::Key_unknown);
        QCOMPARE(w<QLineEdit>("Text9")->text(), QStringLiteral("100.25"));
        QCOMPARE(w<QLineEdit>("Text11")->text(), QStringLiteral("150.35"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        // No message at all is shown, so the cents are accepted.
        QCOMPARE(messages.shown.size(), 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 7")).toDouble(), 150.35);
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("150.35"));
        QTest::mouseClick(w<QPushButton>("Command3"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptSuppAcc"));
        QVERIFY(viewer);
        // The report text is read after the viewer is hidden, because only its model is needed.
        viewer->hide();
        QVERIFY(viewer->model().allText().contains(QLatin1String("150.35")));
        // This removes the payment, so supplier 7 keeps only its seeded entry.
        execute(db(), QStringLiteral("DELETE FROM SuppAcc WHERE SID = 7 AND SNO > 1"));
    }

    // A number no supplier can have finds nothing and is no supplier to save for.
    void supplierNumberBeyondAnyNumber()
    {
        ScriptedMessages messages;
        SupplierLedgerScreen::open(m_main.get())->clear();
        // Forty nines is a number beyond any supplier code, and the lookup must show no message
        // for it.
        type("Text1", QString(40, QLatin1Char('9')), Qt::Key_unknown);
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        QCOMPARE(messages.shown.size(), 0);
        type("Text9", QStringLiteral("10"), Qt::Key_unknown);
        // Saving with that code is refused as no valid supplier.
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Enter a valid Supplier code please."));
    }
};

// QTEST_MAIN builds a QApplication, which the widgets under test need.
QTEST_MAIN(TestSupplierLedgerScreen)
#include "tst_supplierledgerscreen.moc"
