/*
 * Drives the bank and expense screens through the main window as a user would, by typing into and
 * clicking widgets found by object name, then checks both the widgets and the database.
 * ScriptedMessages captures each message box, so its text can be compared and confirmations
 * answered. The tests run in the order declared and build on each other: bankByKeys empties BStat
 * and Bank and creates the bank that later tests find as MIN(BSNO), and expensesByKeys empties Exp
 * and ExpHead and adds head 10, which expenseAfterExpense uses. printed fetches the text of a
 * report the screen has opened.
 */
#include "accounts/ui/bankscreen.h"
#include "accounts/ui/expensescreen.h"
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
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::accounts;

// A manager adds a bank, deposits and withdraws, lists, prints and exports
// the statement; then records expenses under a head of the café's own and
// prints them.
class TestBankScreens : public ScreenSuite {
    Q_OBJECT
    QString printed(const QString &layout)
    {
        // Empty when no viewer for the layout is open, so a later contains check fails instead of
        // dereferencing null.
        report::ReportViewer *v = report::ReportViewer::existing(layout);
        if (!v)
            return {};
        v->hide();
        maybeSavePdf(v->model(), layout);
        return v->model().allText();
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
        // Typed keys go to the focused widget, so the main window must be active.
        QVERIFY(m_main->isActiveWindow());
    }
    // Before each test, the main window is made active again, so typing and focus checks reach it.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void bankByKeys()
    {
        ScriptedMessages messages;
        // Entries are removed before banks, since a bank with entries cannot be deleted.
        execute(db(), QStringLiteral("DELETE FROM BStat"));
        execute(db(), QStringLiteral("DELETE FROM Bank"));
        m_main->action(QStringLiteral("mnuBank"))->trigger();
        m_screen = BankScreen::instance();
        QVERIFY(m_screen);
        type("Text2", QStringLiteral("Harbour Savings Bank"));
        // After the name is typed, focus has moved on to the account number box.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text3"));
        type("Text3", QStringLiteral("00417-22"));
        click("Command1");
        // The first save is refused: no title has been entered.
        QCOMPARE(messages.lastText(), QStringLiteral("Enter the Title please"));
        type("Text11", QStringLiteral("Quillmark Cafe"));
        type("Text4", QStringLiteral("0300 555 0100"));
        click("Command1");
        QCOMPARE(w<DataGrid>("GRDS")->rows(), 1);
        // The new bank's code is kept for the delete attempt at the end.
        const qint64 bank = w<QLineEdit>("Text1")->text().toLongLong();

        // Deposits and a withdrawal.
        auto *tabs = w<QTabWidget>("SSTab1");
        tabs->setCurrentIndex(1);
        QVERIFY(w<QLabel>("Label2")->text().endsWith(QLatin1String("Harbour Savings Bank")));
        // No entries yet, so the balance reads plain 0.
        QCOMPARE(w<QLabel>("Label10")->text(), QStringLiteral("0"));
        // For each deposit: start a new entry, fill detail and amount, then save.
        for (const auto &[detail, amount] : {std::pair{"Takings", "1500"}, std::pair{"Float", "200"}}) {
            click("Command8");
            w<QPlainTextEdit>("Text6")->setPlainText(QString::fromLatin1(detail));
            type("Text7", QString::fromLatin1(amount));
            click("Command6");
        }
        QCOMPARE(w<DataGrid>("MSD")->rows(), 2);
        // 1500 + 200 = 1,700.00.
        QCOMPARE(w<QLabel>("Label10")->text(), QStringLiteral("1,700.00"));
        tabs->setCurrentIndex(2);
        w<QPlainTextEdit>("Text9")->setPlainText(QStringLiteral("Rent"));
        type("Text8", QStringLiteral("650"));
        click("Command11");
        QCOMPARE(w<DataGrid>("MSW")->rows(), 1);
        // 1700 - 650 = 1,050.00.
        QCOMPARE(w<QLabel>("Label11")->text(), QStringLiteral("1,050.00"));
        maybeScreenshots(m_main.get(), QStringLiteral("bank"));

        // The statement, listed, printed and exported.
        tabs->setCurrentIndex(3);
        click("Command12");
        // Two deposits and the withdrawal, all dated today.
        QCOMPARE(w<DataGrid>("MSR")->rows(), 3);
        click("Command13");
        const QString statement = printed(QStringLiteral("rptBankStat"));
        QVERIFY(statement.contains(QLatin1String("Opening Balance :  0")));
        QVERIFY(statement.contains(QLatin1String("Rent")));
        // Each entry names who made it.
        QCOMPARE(statement.split(QLatin1Char('\n')).count(Session::instance().CurrentUserName), 3);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("statement.xlsx"));
        // Stands in for the file dialog: the temporary path is given only when the suggested name
        // has the .xlsx suffix, otherwise the export is cancelled.
        BankScreen::chooseSpreadsheet = [&](QWidget *, const QString &suggested) {
            return suggested.endsWith(QLatin1String(".xlsx")) ? file : QString();
        };
        // Returning false keeps the exported file from being opened in another program.
        BankScreen::openSpreadsheet = [](const QString &) { return false; };
        click("Command19");
        QVERIFY(QFile::exists(file));
        QVERIFY(messages.lastText().startsWith(QLatin1String("The statement was saved to")));
        // Nothing listed, nothing exported.
        w<QDateEdit>("DT1")->setDate(QDate(2001, 1, 1));
        w<QDateEdit>("DT2")->setDate(QDate(2001, 1, 2));
        click("Command12");
        click("Command19");
        QCOMPARE(messages.lastText(), QStringLiteral("Zero records to export"));

        tabs->setCurrentIndex(0);
        w<QLineEdit>("Text1")->setText(QString::number(bank));
        click("Command3");
        // The bank has entries, so it cannot be deleted.
        QCOMPARE(messages.lastText(), QStringLiteral("Bank Can not be deleted. Some records are attached to the Bank."));
        click("Command4");
        QVERIFY(printed(QStringLiteral("rptBank")).contains(QLatin1String("Harbour Savings Bank")));
    }

    void depositAfterDeposit()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuBank"))->trigger();
        m_screen = BankScreen::instance();
        auto *tabs = w<QTabWidget>("SSTab1");
        // Switching away and back reloads the deposit tab from the database.
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        const qint64 bank = scalar(db(), QStringLiteral("SELECT MIN(BSNO) FROM Bank")).toLongLong();
        const int before = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt();
        // One deposit saved, the next typed over it and saved: two entries.
        w<QPlainTextEdit>("Text6")->setPlainText(QStringLiteral("Cheque 2500"));
        type("Text7", QStringLiteral("2500"));
        click("Command6");
        // The status line gives the saved entry's number and the amount as MoneyText formats it.
        QCOMPARE(w<QLabel>("statusLine")->text(),
                 QStringLiteral("Deposit %1 saved: %2.")
                     .arg(scalar(db(), QStringLiteral("SELECT NBR FROM BStat WHERE Detail = 'Cheque 2500'")).toLongLong())
                     .arg(MoneyText(2500)));
        w<QPlainTextEdit>("Text6")->setPlainText(QStringLiteral("Cheque 1500"));
        type("Text7", QStringLiteral("1500"));
        click("Command6");
        // Typing the second deposit over the first after it was saved makes a new entry, and the
        // first keeps its 2500.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt(), before + 2);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Deposite FROM BStat WHERE Detail = 'Cheque 2500'")).toDouble(), 2500.0);
        // An entry of fractions taken by a double click keeps them.
        execute(db(), QStringLiteral("INSERT INTO BStat (NBR, BSNO, Dat, Detail, Deposite, Withdrawal, Bal, USR) "
                                     "VALUES (900, ?, ?, 'Interest', 250.6, 0, 0, 1)"),
                {bank, QDate::currentDate()});
        tabs->setCurrentIndex(0);
        // Switching tabs again reloads the list so the new entry appears.
        tabs->setCurrentIndex(1);
        auto *grid = w<DataGrid>("MSD");
        int row = -1;
        // Column 1 holds the entry number.
        for (int r = 0; r < grid->rows(); ++r)
            if (grid->text(r, 1) == QLatin1String("900"))
                row = r;
        QVERIFY(row >= 0);
        const QModelIndex at = grid->model()->index(row, 2);
        grid->scrollTo(at);
        // A click, then the double click on the same cell (a lone synthetic double click is not one to the view).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        QCOMPARE(w<QLineEdit>("Text5")->text(), QStringLiteral("900"));
        // The loaded amount shows both decimals, 250.60.
        QCOMPARE(w<QLineEdit>("Text7")->text(), QStringLiteral("250.60"));
        click("Command6");
        // Saved unchanged, the fraction is kept rather than rounded.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Deposite FROM BStat WHERE NBR = 900")).toDouble(), 250.6);
        execute(db(), QStringLiteral("DELETE FROM BStat WHERE NBR = 900 OR Detail LIKE 'Cheque %'"));
    }

    void deleteLeavesAnotherTillsEntry()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuBank"))->trigger();
        m_screen = BankScreen::instance();
        auto *tabs = w<QTabWidget>("SSTab1");
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        const qint64 bank = scalar(db(), QStringLiteral("SELECT MIN(BSNO) FROM Bank")).toLongLong();
        // The number proposed here is taken by another till's deposit.
        const qint64 proposed = w<QLineEdit>("Text5")->text().toLongLong();
        execute(db(), QStringLiteral("INSERT INTO BStat (NBR, BSNO, Dat, Detail, Deposite, Withdrawal, Bal, USR) "
                                     "VALUES (?, ?, ?, 'Other till', 75, 0, 0, 2)"),
                {proposed, bank, QDate::currentDate()});
        // Answers yes to the delete confirmation.
        messages.answer(true);
        click("Command7");
        // The other till's entry under that number is still there after the delete.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BStat WHERE NBR = ?"), {proposed}).toInt(), 1);
        execute(db(), QStringLiteral("DELETE FROM BStat WHERE NBR = ?"), {proposed});
    }

    void expensesByKeys()
    {
        ScriptedMessages messages;
        // Expenses are removed before their heads.
        execute(db(), QStringLiteral("DELETE FROM Exp"));
        execute(db(), QStringLiteral("DELETE FROM ExpHead"));
        m_main->action(QStringLiteral("mnuExpenses"))->trigger();
        m_screen = ExpenseScreen::instance();
        QVERIFY(m_screen);
        auto *tabs = w<QTabWidget>("SSTab1");
        w<QPlainTextEdit>("Text4")->setPlainText(QStringLiteral("June rent"));
        type("Text5", QStringLiteral("1200"));
        click("Command1");
        QCOMPARE(messages.lastText(), QStringLiteral("Enter expense head Please"));
        // Saving with no head leaves the expense unsaved and switches to the heads tab.
        QCOMPARE(tabs->currentIndex(), 2);
        type("txtHead", QStringLiteral("10"));
        w<QLineEdit>("txtHeadName")->setText(QStringLiteral("Rent"));
        click("cmdAddHead");
        w<QLineEdit>("txtHead")->setText(QStringLiteral("10"));
        w<QLineEdit>("txtHeadName")->setText(QStringLiteral("Repairs"));
        click("cmdAddHead");
        // A second head under code 10 is refused with the name of the head that holds it; the grid
        // keeps one head.
        QCOMPARE(messages.lastText(), QStringLiteral("Head code 10 is already used by \"Rent\"."));
        QCOMPARE(w<DataGrid>("DGEx")->rows(), 1);
        tabs->setCurrentIndex(0);
        QVERIFY(w<QComboBox>("Combo3")->currentText().endsWith(QLatin1String("Rent")));
        w<QDateEdit>("DTS")->setDate(QDate::currentDate().addDays(-7));
        // The expense is dated yesterday.
        w<QDateEdit>("DTP")->setDate(QDate::currentDate().addDays(-1));
        click("Command1");
        QCOMPARE(w<DataGrid>("AsGrd")->rows(), 1);
        QCOMPARE(w<QLabel>("Label3")->text(), QStringLiteral("1,200.00"));
        // Edit brings the expense back with its own date.
        click("Command2");
        w<QDateEdit>("DTP")->setDate(QDate::currentDate());
        auto *grid = w<DataGrid>("AsGrd");
        grid->setCurrentIndex(grid->model()->index(0, 1));
        click("Command5");
        QCOMPARE(w<QDateEdit>("DTP")->date(), QDate::currentDate().addDays(-1));
        // The amount comes back as typed, without decimals.
        QCOMPARE(w<QLineEdit>("Text5")->text(), QStringLiteral("1200"));
        maybeScreenshots(m_main.get(), QStringLiteral("expenses"));

        tabs->setCurrentIndex(1);
        click("Command6");
        QCOMPARE(w<DataGrid>("MSS")->rows(), 1);
        QCOMPARE(w<QLabel>("Label4")->text(), QStringLiteral("1,200.00"));
        click("Command7");
        const QString text = printed(QStringLiteral("rptExp"));
        // The printed header shows 'All' for both date and head.
        QVERIFY(text.contains(QLatin1String("Date  : All")));
        QVERIFY(text.contains(QLatin1String("Exp. Head  : All")));
        QVERIFY(text.contains(QLatin1String("June rent")));
        // The user's name stands on a line of its own in the print.
        QVERIFY(text.split(QLatin1Char('\n')).contains(Session::instance().CurrentUserName));
    }

    void expenseAfterExpense()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuExpenses"))->trigger();
        m_screen = ExpenseScreen::instance();
        auto *tabs = w<QTabWidget>("SSTab1");
        tabs->setCurrentIndex(0);
        click("Command2");
        const int before = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt();
        w<QPlainTextEdit>("Text4")->setPlainText(QStringLiteral("Window cleaner"));
        type("Text5", QStringLiteral("60"));
        click("Command1");
        // The status line gives the new expense's serial and its amount.
        QCOMPARE(w<QLabel>("statusLine")->text(),
                 QStringLiteral("Expense %1 saved: %2.")
                     .arg(scalar(db(), QStringLiteral("SELECT SNO FROM Exp WHERE Details = 'Window cleaner'")).toLongLong())
                     .arg(MoneyText(60)));
        w<QPlainTextEdit>("Text4")->setPlainText(QStringLiteral("Light bulbs"));
        type("Text5", QStringLiteral("25"));
        click("Command1");
        // The second expense is saved as a new one, and the first keeps its 60.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt(), before + 2);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Amount FROM Exp WHERE Details = 'Window cleaner'")).toDouble(), 60.0);
        // The serial proposed now is taken by another till's expense: Delete leaves it.
        const qint64 proposed = w<QLineEdit>("Text1")->text().toLongLong();
        // Another till's expense under the serial the form proposes, in head 10, added by
        // expensesByKeys.
        execute(db(), QStringLiteral("INSERT INTO Exp (SNO, Dat, EHead, HName, Details, Amount, USR) VALUES (?, ?, 10, 'Rent', 'Other till', 5, 2)"),
                {proposed, QDate::currentDate()});
        messages.answer(true);
        click("Command3");
        // Deleting the unsaved form leaves the other till's expense in place.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp WHERE SNO = ?"), {proposed}).toInt(), 1);
    }

    // An expense whose head was deleted is not moved to another head by
    // Edit and Save; Clear then starts a new expense dated today.
    void editWithItsHeadDeleted()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuExpenses"))->trigger();
        m_screen = ExpenseScreen::instance();
        auto *tabs = w<QTabWidget>("SSTab1");
        tabs->setCurrentIndex(2);
        type("txtHead", QStringLiteral("30"));
        w<QLineEdit>("txtHeadName")->setText(QStringLiteral("Laundry"));
        click("cmdAddHead");
        tabs->setCurrentIndex(0);
        auto *heads = w<QComboBox>("Combo3");
        // The head is chosen by its code, held as the item's data.
        heads->setCurrentIndex(heads->findData(30));
        QVERIFY(heads->currentText().endsWith(QLatin1String("Laundry")));
        w<QDateEdit>("DTS")->setDate(QDate::currentDate().addDays(-30));
        w<QDateEdit>("DTP")->setDate(QDate::currentDate().addDays(-3));
        w<QPlainTextEdit>("Text4")->setPlainText(QStringLiteral("Aprons"));
        type("Text5", QStringLiteral("45"));
        click("Command1");
        const qint64 sno = scalar(db(), QStringLiteral("SELECT SNO FROM Exp WHERE Details = 'Aprons'")).toLongLong();
        QVERIFY(sno > 0);
        // The head is deleted directly, while its expense remains.
        execute(db(), QStringLiteral("DELETE FROM ExpHead WHERE EHead = 30"));
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);  // the lists refilled without the head
        auto *grid = w<DataGrid>("AsGrd");
        int row = 0;
        // Column 1 holds the serial; the search stops at the Aprons expense.
        while (row < grid->rows() && grid->value(row, 1).toLongLong() != sno)
            ++row;
        QVERIFY(row < grid->rows());
        grid->setCurrentIndex(grid->model()->index(row, 1));
        click("Command5");
        type("Text5", QStringLiteral("50"));
        click("Command1");
        QCOMPARE(messages.lastText(), QStringLiteral("The head of this expense no longer exists. Choose a head for it, please."));
        // The save was refused: the expense keeps head 30 and its amount of 45, not the 50 typed.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT EHead FROM Exp WHERE SNO = ?"), {sno}).toInt(), 30);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Amount FROM Exp WHERE SNO = ?"), {sno}).toDouble(), 45.0);
        QCOMPARE(tabs->currentIndex(), 0);
        // Clear: a new expense, today's.
        QCOMPARE(w<QDateEdit>("DTP")->date(), QDate::currentDate().addDays(-3));
        click("Command2");
        QCOMPARE(w<QDateEdit>("DTP")->date(), QDate::currentDate());
    }
};

// Widgets are shown, so the test needs a full QApplication.
QTEST_MAIN(TestBankScreens)
#include "tst_bankscreens.moc"
