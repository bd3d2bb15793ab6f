#include "accounts/supplierledgerscreen.h"
#include "app/screens.h"
#include "common/grid.h"
#include "common/messages.h"
#include "common/report/viewer.h"
#include "common/session.h"
#include "db/query.h"
#include "shell/mainwindow.h"
#include "support/testdb.h"
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace qm;
using namespace qm::accounts;

// The supplier ledger screen driven by keys: a supplier found by name, a
// payment typed and saved, changed, an old entry edited, the account printed.
class TestSupplierLedgerScreen : public SignedInSuite {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_main;
    template <class T> T *w(const char *name) { return SupplierLedgerScreen::instance()->findChild<T *>(QString::fromLatin1(name)); }
    void type(const char *box, const QString &text)
    {
        auto *e = w<QLineEdit>(box);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signIn(true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
        execute(db(), QStringLiteral("INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance) "
                                     "VALUES (4, 'Harbour Fish', '0300', 'Quay 2', 'fish@example', 'GB1', 0)"));
        execute(db(), QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                                     "VALUES (2, 1, ?, 7, 'Purchase Card # 7', 1500, 1500, 0, 0, 1)"), {QDate(2024, 3, 5)});
    }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void paymentByKeys()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuSupplierLedger"))->trigger();
        SupplierLedgerScreen *s = SupplierLedgerScreen::instance();
        QVERIFY(s);
        // "harbour" finds two: the list; Enter takes the first.
        type("Text1", QStringLiteral("harbour"));
        QTest::keyClick(w<QLineEdit>("Text1"), Qt::Key_Return);
        auto *search = w<DataGrid>("DG");
        QVERIFY(search->isVisible());
        QCOMPARE(search->rows(), 2);
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(!search->isVisible());
        QCOMPARE(w<QLineEdit>("Text2")->text(), QStringLiteral("Harbour Meats"));
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("1500"));
        QCOMPARE(w<QLineEdit>("Text12")->text(), QStringLiteral("2"));
        QCOMPARE(w<DataGrid>("MSA")->rows(), 1);
        // No amount: refused.
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Enter amount please."));
        QCOMPARE(QApplication::focusWidget(), w<QLineEdit>("Text8"));
        type("Text9", QStringLiteral("6x00"));
        QCOMPARE(w<QLineEdit>("Text9")->text(), QStringLiteral("600"));
        QCOMPARE(w<QLineEdit>("Text11")->text(), QStringLiteral("900"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 2")).toDouble(), 900.0);
        QCOMPARE(w<DataGrid>("MSA")->rows(), 2);
        // Saved again: the same entry changes.
        type("Text9", QStringLiteral("650"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 2")).toInt(), 2);
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("850"));
        maybeScreenshots(m_main.get(), QStringLiteral("supplierledger"));
        // Edit the purchase row: its payment moves the balance.
        auto *ledger = w<DataGrid>("MSA");
        ledger->setCurrentIndex(ledger->model()->index(1, 1));  // newest first: the purchase is the second row
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(s->entryNumber(), 1);
        QCOMPARE(w<QLineEdit>("Text7")->text(), QStringLiteral("0"));
        type("Text9", QStringLiteral("100"));
        QTest::mouseClick(w<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Balance FROM Supplier WHERE SID = 2")).toDouble(), 750.0);
        // The account printed.
        QTest::mouseClick(w<QPushButton>("Command3"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptSuppAcc"));
        QVERIFY(viewer);
        const QString text = viewer->model().allText();
        for (const char *t : {"SUPPLIER ACCOUNT", "Supplier : 2 / Harbour Meats", "750.00", "Purchase Card # 7"})
            QVERIFY2(text.contains(QLatin1String(t)), t);
        viewer->hide();
        // Clear empties the screen.
        QTest::mouseClick(w<QPushButton>("Command4"), Qt::LeftButton);
        QVERIFY(w<QLineEdit>("Text1")->text().isEmpty());
        QCOMPARE(w<DataGrid>("MSA")->rows(), 0);
    }
};

QTEST_MAIN(TestSupplierLedgerScreen)
#include "tst_supplierledgerscreen.moc"
