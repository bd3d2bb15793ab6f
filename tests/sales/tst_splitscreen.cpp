/*
 * Drives the invoice screen by keyboard to split an open dine-in bill and then merge another bill
 * into it, checking the dialogs, messages, grid and database rows. Bills are saved straight
 * through InvoiceDraft, outside the UI. loadByKeys then brings one onto the screen the way a user
 * would. dialog and inside find the modal dialog and its cursor. ScriptedMessages records every
 * message shown and gives the answer set for the next question. Each step depends on the state the
 * previous one left.
 */
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "sales/ui/invoicescreen.h"
#include "support/screens.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace qm;
using namespace qm::sales;

// Splitting and merging bills on the invoice screen, by keys.
class TestSplitScreen : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return InvoiceScreen::instance(); }
    // Runs a single-value query and returns it as a number; it is used both for COUNT(*) and for
    // reading back an invoice number.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    // A saved open dine-in bill, its number.
    qint64 openBill(int table, const QList<QPair<QString, QString>> &items, const QString &ticket)
    {
        // Returns 0 when any item code is not found, a line does not save, or the save is refused,
        // so callers test for a value above 0. Items are (code, quantity) pairs passed as text.
        InvoiceDraft d(db(), Session::instance().CurrentUserID, true);
        d.setShift(1, QStringLiteral("1    Morning"));
        d.clear();
        d.setOrderType(QStringLiteral("1"));
        d.findTable(QString::number(table));
        d.addTicket(ticket);
        d.findWaiter(QStringLiteral("1"));
        for (const auto &[code, quantity] : items)
            if (!d.enterItem(code).found || !d.saveLine(code, quantity).saved)
                return 0;
        const SaveResult r = d.save();
        return r.refusal.refused() ? 0 : r.invNo;
    }
    // Loads the open invoice by keys: F8 to the list, Down until it is shown, Enter to the items.
    void loadByKeys(qint64 invNo)
    {
        // Clearing first makes the open-invoice list the only way the invoice reaches the screen.
        InvoiceScreen::instance()->ClearAll();
        QTest::keyClick(w<QLineEdit>("Text3"), Qt::Key_F8);
        auto *list = w<QListWidget>("List4");
        QCOMPARE(focused(), QStringLiteral("List4"));
        // Each Down shows the highlighted invoice in Text1. The loop is bounded by the list size,
        // so it stops even if the invoice never appears, and the next check then fails.
        for (int i = 0; i < list->count() && w<QLineEdit>("Text1")->text() != QString::number(invNo); ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(w<QLineEdit>("Text1")->text(), QString::number(invNo));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("txtCode"));
    }
    static QDialog *dialog(const char *name)
    {
        // Gives null when no modal dialog is active or when the active one has a different name.
        // This lets a check prove that a named dialog has closed.
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return d && d->objectName() == QLatin1String(name) ? d : nullptr;
    }
    // Where the cursor is in a dialog (its window need not be the active one here).
    static QString inside(QDialog *d) { return d->focusWidget() ? d->focusWidget()->objectName() : QString(); }
    // Renders the items grid as "codexquantity" pairs from columns 2 and 4, e.g. "201x2, 402x3",
    // so a whole bill can be compared in one string.
    QString gridLines()
    {
        auto *grid = w<DataGrid>("MSD");
        QStringList rows;
        for (int r = 0; r < grid->rows(); ++r)
            rows << grid->value(r, 2).toString() + QLatin1Char('x') + grid->value(r, 4).toString();
        return rows.join(QStringLiteral(", "));
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        // An empty error string means sign-in succeeded.
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        // The invoice screen is opened only once the main window is active, because key clicks
        // need a focused window.
        m_main = ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        InvoiceScreen::open(m_main.get());
    }
    void cleanupTestCase()
    {
        // The main window is released before signing out.
        m_main.reset();
        signOut();
    }

    void splitAndMergeByKeys()
    {
        // Until answer(true) is called, questions get a No, which the merge step relies on.
        ScriptedMessages messages;
        const qint64 a = openBill(4, {{QStringLiteral("201"), QStringLiteral("2")}, {QStringLiteral("402"), QStringLiteral("3")}},
                                  QStringLiteral("G1"));
        const qint64 b = openBill(5, {{QStringLiteral("101"), QStringLiteral("1")}}, QStringLiteral("G2"));
        QVERIFY(a > 0 && b > 0);
        InvoiceScreen *s = InvoiceScreen::instance();

        // Nothing loaded: F6 says what to do.
        s->ClearAll();
        QTest::keyClick(w<QLineEdit>("Text3"), Qt::Key_F6);
        QCOMPARE(messages.lastText(), QStringLiteral("Load an open invoice from the list (F8) first please."));
        QVERIFY(!dialog("frmSplit"));

        loadByKeys(a);
        QCOMPARE(gridLines(), QStringLiteral("201x2, 402x3"));
        QTest::keyClick(w<QLineEdit>("txtCode"), Qt::Key_F6);
        QDialog *split = dialog("frmSplit");
        QVERIFY(split);
                auto *move = w<QLineEdit>(split, "txtMove");
        QCOMPARE(inside(split), QStringLiteral("txtMove"));
        QCOMPARE(w<QLabel>(split, "lblLine")->text(), QStringLiteral("Line 1: CLASSIC BURGER x 2"));
        // Too many first: refused there, the dialog stays.
        QTest::keyClicks(move, QStringLiteral("3"));
        QTest::keyClick(move, Qt::Key_Return);
        QCOMPARE(w<QLabel>(split, "lblLine")->text(), QStringLiteral("Line 2: CAPPUCCINO x 3"));
        // Return on an empty last line moves the cursor to the OK button.
        QTest::keyClick(move, Qt::Key_Return);
        QCOMPARE(inside(split), QStringLiteral("cmdSplitOK"));
        QTest::keyClick(w<QPushButton>(split, "cmdSplitOK"), Qt::Key_Return);
        // The quantity is checked on OK, against the line's own count.
        QCOMPARE(messages.lastText(), QStringLiteral("Line 1 (CLASSIC BURGER) has 2: enter a quantity from 0 to 2 to move please."));
        QCOMPARE(dialog("frmSplit"), split);
        // Up to the burger: one of them, and two cappuccinos.
        QTest::keyClick(move, Qt::Key_Up);
        QCOMPARE(w<QLabel>(split, "lblLine")->text(), QStringLiteral("Line 1: CLASSIC BURGER x 2"));
        QCOMPARE(move->text(), QStringLiteral("3"));
        // The typed 1 replaces the 3; the grid's column 5 for row 0 then reads 1 after Return.
        QTest::keyClicks(move, QStringLiteral("1"));
        QTest::keyClick(move, Qt::Key_Return);
        QTest::keyClicks(move, QStringLiteral("2"));
        QCOMPARE(w<DataGrid>(split, "gridSplit")->text(0, 5), QStringLiteral("1"));
        maybeScreenshots(split, QStringLiteral("split-dialog"));
        QTest::keyClick(move, Qt::Key_Return);
        QTest::keyClick(w<QPushButton>(split, "cmdSplitOK"), Qt::Key_Return);
        QTRY_VERIFY(!dialog("frmSplit"));
        // The new invoice is found by its SplitOf link to a. It was saved after b, so its number
        // is higher.
        const qint64 c = count(QStringLiteral("SELECT InvNo FROM InvM WHERE SplitOf = ?"), {a});
        QVERIFY(c > b);
        // 1,150 + 600 and 16 % STS.
        QCOMPARE(w<QLabel>("statusLine")->text(),
                 QStringLiteral("Invoice %1 split: invoice %2 opened for the same table, 2,030.00 due.").arg(a).arg(c));
        QCOMPARE(w<QLineEdit>("Text1")->text(), QString::number(a));
        QCOMPARE(gridLines(), QStringLiteral("201x1, 402x1"));
        // What stays on a is one burger at 1,150 plus one cappuccino at 300: 1,450 plus 16 % gives
        // 1,682.00.
        QCOMPARE(w<QLabel>("Label16")->text(), QStringLiteral("1,682.00"));
        // The open-invoice list now holds a, b and the new c.
        QCOMPARE(w<QListWidget>("List4")->count(), 3);
        QCOMPARE(m_main->focusWidget()->objectName(), QStringLiteral("txtCode"));
        maybeScreenshots(m_main.get(), QStringLiteral("split-done"));

        // Merge table 5's bill into this one.
        QTest::keyClick(w<QLineEdit>("txtCode"), Qt::Key_F7);
        QDialog *merge = dialog("frmMerge");
        QVERIFY(merge);
                auto *others = w<QListWidget>(merge, "lstMerge");
        QCOMPARE(inside(merge), QStringLiteral("lstMerge"));
        // The list offers only the other open bills, not the loaded one.
        QCOMPARE(others->count(), 2);
        QCOMPARE(others->item(0)->text(), QStringLiteral("Invoice %1      Table 5      522.00").arg(b));
        QCOMPARE(others->item(1)->text(), QStringLiteral("Invoice %1      Table 4      2,030.00").arg(c));
        maybeScreenshots(merge, QStringLiteral("merge-dialog"));
        // Answered No first: nothing happens, the list stays.
        QTest::keyClick(others, Qt::Key_Return);
        // Enter asks first; with the default No nothing is merged and the dialog stays open.
        QCOMPARE(messages.shown.last().text, QStringLiteral("Merge invoice %1 (table 5) into invoice %2 (table 4)? Its items and QT numbers "
                                                            "move, and table 5 is free again.").arg(b).arg(a));
        QCOMPARE(dialog("frmMerge"), merge);
        messages.answer(true);
        QTest::keyClick(others, Qt::Key_Return);
        QTRY_VERIFY(!dialog("frmMerge"));
        // 1,682.00 on a plus 522.00 from b gives the 2,204.00 due.
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Invoice %1 (table 5) merged into invoice %2: 2,204.00 due.").arg(b).arg(a));
        QCOMPARE(gridLines(), QStringLiteral("201x1, 402x1, 101x1"));
        QCOMPARE(w<QListWidget>("List5")->count(), 2);  // G1 and G2
        // b is no longer open, so the list drops back to a and c.
        QCOMPARE(w<QListWidget>("List4")->count(), 2);
        // b stays in InvM and records a as the invoice it was merged into.
        QCOMPARE(count(QStringLiteral("SELECT MergedInto FROM InvM WHERE InvNo = ?"), {b}), a);

        // Escape closes the dialog without a split.
        QTest::keyClick(w<QLineEdit>("txtCode"), Qt::Key_F6);
        split = dialog("frmSplit");
        QVERIFY(split);
                QTest::keyClick(w<QLineEdit>(split, "txtMove"), Qt::Key_Escape);
        QTRY_VERIFY(!dialog("frmSplit"));
        // After the cancelled split, exactly two InvM rows still have Locked = 1.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE Locked = 1")), 2);
        // The screen is left empty for anything that runs afterwards.
        s->ClearAll();
    }
};

// Creates the QApplication and runs the private slots in order: initTestCase, the test, then
// cleanupTestCase.
QTEST_MAIN(TestSplitScreen)
#include "tst_splitscreen.moc"
