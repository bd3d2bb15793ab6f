/*
 * Drives the table map screen through real key and mouse events on a signed-in main window, then
 * checks the invoice screen's fields, the prompts recorded by ScriptedMessages and the rows left
 * in the database. Bills are saved beforehand from a draft under the till name OTHER-TILL.
 * board(), tileRect and cellRect turn table numbers and cells into points for clicks and drags.
 * cleanup clears the invoice screen and empties the bill, hold and layout tables between slots,
 * and the last slot builds a map with tables in every state for screenshots.
 */
#include "common/cafesettings.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/workstation.h"
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "sales/tablemap.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/tablemapscreen.h"
#include "support/screens.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace qm;
using namespace qm::sales;

// The table map screen, by keys and by mouse.
class TestTableMapScreen : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return TableMapScreen::instance(); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    // A saved open dine-in bill, its number.
    qint64 openBill(int table, const QString &code, const QString &quantity, const QString &ticket, const QString &waiter = QStringLiteral("1"))
    {
        InvoiceDraft d(db(), Session::instance().CurrentUserID, true);
        // The bills are saved under a till name other than this workstation's.
        d.setTill(QStringLiteral("OTHER-TILL"));
        d.setShift(1, QStringLiteral("1    Morning"));
        d.clear();
        d.setOrderType(QStringLiteral("1"));
        d.findTable(QString::number(table));
        d.addTicket(ticket);
        d.findWaiter(waiter);
        if (!d.enterItem(code).found || !d.saveLine(code, quantity).saved)
            return 0;
        const SaveResult r = d.save();
        return r.refusal.refused() ? 0 : r.invNo;
    }
    TableBoard *board() const { return w<TableBoard>("mapBoard"); }
    TableMapScreen *showMap()
    {
        TableMapScreen *map = TableMapScreen::open(m_main.get());
        // Lets pending events run before the test reads the board.
        QTest::qWait(0);
        return map;
    }
    QPoint centre(qint64 table) const { return board()->tileRect(table).center(); }
    void clickTile(qint64 table) { QTest::mouseClick(board(), Qt::LeftButton, {}, centre(table)); }
    // The press, a move to the midpoint and a move to the target come before the release, so the
    // board sees movement between press and release.
    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(board(), Qt::LeftButton, {}, from);
        QTest::mouseMove(board(), (from + to) / 2);
        QTest::mouseMove(board(), to);
        QTest::mouseRelease(board(), Qt::LeftButton, {}, to);
    }
    QString invoiceBox(const char *name) const { return Child<QLineEdit>(InvoiceScreen::instance(), name)->text(); }
    QString tableOf(qint64 invNo) { return scalar(db(), QStringLiteral("SELECT TNO FROM InvM WHERE InvNo = ?"), {invNo}).toString(); }

private slots:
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
    void cleanup()
    {
        // ClearAll runs while a ScriptedMessages is alive; the tables are then emptied as in the
        // core test.
        ScriptedMessages quiet;
        if (InvoiceScreen::instance())
            InvoiceScreen::instance()->ClearAll();
        for (const char *t : {"Payment", "InvM", "Invoice", "InvQtNo", "RecipeQty", "TableHold", "TablePlace", "TableArea", "KitchenTicket"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Arrows and Enter open a free table: a new dine-in invoice on it, the cursor in QT#.
    void keyboardOpensFreeTable()
    {
        ScriptedMessages messages;
        showMap();
        QCOMPARE(focused(), QStringLiteral("mapBoard"));
        // The cursor starts on table 1 at 0,0 of the six-wide grid: Right, Right reach 3, Down
        // reaches 9 below it, then Left gives 8 and Up gives 2.
        QCOMPARE(board()->currentTable(), 1);
        QTest::keyClick(board(), Qt::Key_Right);
        QTest::keyClick(board(), Qt::Key_Right);
        QTest::keyClick(board(), Qt::Key_Down);
        QCOMPARE(board()->currentTable(), 9);
        QTest::keyClick(board(), Qt::Key_Left);
        QTest::keyClick(board(), Qt::Key_Up);
        QCOMPARE(board()->currentTable(), 2);
        QTest::keyClick(board(), Qt::Key_Return);
        QVERIFY(InvoiceScreen::instance());
        // Text9 holds the order type and Text3 the table; focus lands on Text4.
        QCOMPARE(invoiceBox("Text9"), QStringLiteral("1"));
        QCOMPARE(invoiceBox("Text3"), QStringLiteral("2"));
        QCOMPARE(Child<QLabel>(InvoiceScreen::instance(), "LblTB")->text(), QStringLiteral("TABLE 2"));
        QCOMPARE(focused(), QStringLiteral("Text4"));
        // The hold is stored under this workstation's computer name.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CompN FROM TableHold WHERE TNO = 2")).toString(), workstation::computerName());
        // Back on the map, the table shows as this till's.
        QTest::mouseClick(Child<QPushButton>(InvoiceScreen::instance(), "cmdTableMap"), Qt::LeftButton);
        QCOMPARE(TableMapScreen::instance()->isVisible(), true);
        // tiles[1] is table 2, because the tiles start at table 1.
        QCOMPARE(ReadTableMap(db(), workstation::computerName()).tiles[1].heldHere, true);
        // Cleared on the invoice screen: let go.
        InvoiceScreen::instance()->ClearAll();
        // Clearing the invoice releases the hold.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold")), 0);
        QVERIFY(messages.shown.isEmpty());
    }

    // A click on a table with a bill loads it; one another till took is refused.
    void clickOpensBill()
    {
        ScriptedMessages messages;
        const qint64 n = openBill(5, QStringLiteral("201"), QStringLiteral("2"), QStringLiteral("M1"));
        QVERIFY(n > 0);
        QVERIFY(!TakeTable(db(), 6, 2, QStringLiteral("OTHER-TILL")).refused());
        showMap();
        clickTile(5);
        // Text1 shows the loaded bill's number, and the screen is in edit mode.
        QCOMPARE(invoiceBox("Text1"), QString::number(n));
        QVERIFY(InvoiceScreen::instance()->editMode());
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        showMap();
        clickTile(6);
        // The refusal leaves the invoice screen on bill n.
        QCOMPARE(messages.lastText(), QStringLiteral("Table 6 was just taken by another till."));
        QCOMPARE(invoiceBox("Text1"), QString::number(n));
        // Changed and not saved: asked first; No keeps it.
        TypeInto(Child<QLineEdit>(InvoiceScreen::instance(), "Text5"), QStringLiteral("3"), Qt::Key_unknown);
        showMap();
        clickTile(2);
        // With no answer queued, the question is answered No, so bill n stays loaded and table 2
        // gets no hold.
        QCOMPARE(messages.lastText(), QStringLiteral("The Invoice is not saved. Do you want to cancel it?"));
        QCOMPARE(invoiceBox("Text1"), QString::number(n));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold WHERE TNO = 2")), 0);
        // The queued Yes drops the edit; table 2 then opens as a new invoice, not in edit mode.
        messages.answer(true);
        showMap();
        clickTile(2);
        QCOMPARE(invoiceBox("Text3"), QStringLiteral("2"));
        QVERIFY(!InvoiceScreen::instance()->editMode());
    }

    // A tile dragged onto another: the question names both tables.
    void dragMovesSwapsAndMerges()
    {
        ScriptedMessages messages;
        const qint64 a = openBill(3, QStringLiteral("201"), QStringLiteral("1"), QStringLiteral("D1"));
        const qint64 b = openBill(4, QStringLiteral("402"), QStringLiteral("2"), QStringLiteral("D2"));
        QVERIFY(a > 0 && b > 0);
        showMap();
        // Onto a free table, answered No: nothing moves.
        drag(centre(3), centre(8));
        QCOMPARE(messages.lastText(), QStringLiteral("Do you want to move the bill of Table 3 to Table 8?"));
        QCOMPARE(tableOf(a), QStringLiteral("3"));
        messages.answer(true);
        drag(centre(3), centre(8));
        QCOMPARE(tableOf(a), QStringLiteral("8"));
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("The bill of Table 3 moved to Table 8."));
        // Onto an open one: not merged, swapped.
        messages.answer(false);
        messages.answer(true);
        drag(centre(8), centre(4));
        QCOMPARE(messages.shown[messages.shown.size() - 2].text, QStringLiteral("Do you want to merge the bill of Table 8 into the bill of Table 4?"));
        QCOMPARE(messages.lastText(), QStringLiteral("Do you want to swap the bills of Table 8 and Table 4?"));
        QCOMPARE(tableOf(a), QStringLiteral("4"));
        QCOMPARE(tableOf(b), QStringLiteral("8"));
        // Merged.
        messages.answer(true);
        drag(centre(8), centre(4));
        QCOMPARE(messages.lastText(), QStringLiteral("Do you want to merge the bill of Table 8 into the bill of Table 4?"));
        // After the merge, one locked bill remains, and b's MergedInto names a.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE Locked = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT MergedInto FROM InvM WHERE InvNo = ?"), {b}), a);
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("The bill of Table 8 was merged into the bill of Table 4."));
    }

    // A manager lays the map out: areas, tiles dragged to cells, saved; Ctrl+Tab and PageDown change area.
    void editModeLaysOut()
    {
        ScriptedMessages messages;
        showMap();
        QVERIFY(w<QPushButton>("cmdEditMap")->isEnabled());
        click("cmdEditMap");
        QVERIFY(TableMapScreen::instance()->editing());
        type("txtAreaName", QStringLiteral("Hall"), Qt::Key_unknown);
        click("cmdAddArea");
        type("txtAreaName", QStringLiteral("Terrace"), Qt::Key_unknown);
        click("cmdAddArea");
        auto *tabs = w<QTabBar>("tabAreas");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Hall"));
        QCOMPARE(tabs->currentIndex(), 0);
        // Table 1 dragged to the last cell of the third row; table 12 to the terrace.
        drag(centre(1), board()->cellRect(kMapColumns - 1, 2).center());
        board()->setCurrent(12);
        // Index 1 is Terrace, the second area added.
        w<QComboBox>("cboMoveArea")->setCurrentIndex(1);
        click("cmdMoveToArea");
        click("cmdSaveMap");
        QVERIFY(!TableMapScreen::instance()->editing());
        // PosX * 10 + PosY packs x and y into one number for a single compare; this works while y
        // stays under 10.
        QCOMPARE(count(QStringLiteral("SELECT PosX * 10 + PosY FROM TablePlace WHERE TNO = 1")), (kMapColumns - 1) * 10 + 2);
        const qint64 terrace = count(QStringLiteral("SELECT AreaID FROM TableArea WHERE AreaName = 'Terrace'"));
        QCOMPARE(count(QStringLiteral("SELECT AreaID FROM TablePlace WHERE TNO = 12")), terrace);
        QCOMPARE(board()->tileRect(1), board()->cellRect(kMapColumns - 1, 2));
        // The areas by keys.
        board()->setFocus();
        QTest::keyClick(board(), Qt::Key_PageDown);
        QCOMPARE(tabs->currentIndex(), 1);
        // On the terrace tab, table 12 has a tile and table 1 has none.
        QVERIFY(!board()->tileRect(12).isEmpty());
        QVERIFY(board()->tileRect(1).isEmpty());
        QTest::keyClick(board(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        // PageUp from the first tab wraps to the last.
        QTest::keyClick(board(), Qt::Key_PageUp);
        QCOMPARE(tabs->currentIndex(), 1);
        // Cancel leaves the stored places as they were.
        click("cmdEditMap");
        drag(centre(12), board()->cellRect(3, 3).center());
        click("cmdCancelMap");
        // PosX of table 12 still reads 0, not the 3 of the cancelled drag.
        QCOMPARE(count(QStringLiteral("SELECT PosX FROM TablePlace WHERE TNO = 12")), 0);
        QVERIFY(messages.shown.isEmpty());
    }

    // Paid tables wait to be cleared when the café wants it; a touch clears them.
    void paidTableCleared()
    {
        ScriptedMessages messages;
        showMap();
        click("cmdEditMap");
        // The clear-tables setting is changed in edit mode and saved together with the map.
        w<QCheckBox>("chkClearTables")->setChecked(true);
        click("cmdSaveMap");
        const qint64 n = openBill(7, QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("P1"));
        QVERIFY(!ReceiveInvoice(db(), n).refused());
        TableMapScreen::instance()->reload();
        // Yes is queued before the touch, so the question is answered and the table cleared.
        messages.answer(true);
        clickTile(7);
        QCOMPARE(messages.lastText(), QStringLiteral("Table 7 was paid. Has it been cleared?"));
        QCOMPARE(count(QStringLiteral("SELECT ToClear FROM TablePlace WHERE TNO = 7")), 0);
        click("cmdEditMap");
        w<QCheckBox>("chkClearTables")->setChecked(false);
        click("cmdCancelMap");
    }

    // What the map looks like with tables in every state.
    void screenshots()
    {
        ScriptedMessages messages;
        QVERIFY(AddArea(db(), QStringLiteral("Hall")).id > 0);
        const qint64 terrace = AddArea(db(), QStringLiteral("Terrace")).id;
        QCOMPARE(SaveTilePlaces(db(), {{9, terrace, 0, 0}, {10, terrace, 1, 0}, {11, terrace, 0, 1}, {12, terrace, 1, 1}}).message, QString());
        const qint64 a = openBill(1, QStringLiteral("201"), QStringLiteral("2"), QStringLiteral("S1"), QStringLiteral("2"));
        openBill(3, QStringLiteral("204"), QStringLiteral("3"), QStringLiteral("S2"), QStringLiteral("3"));
        openBill(6, QStringLiteral("402"), QStringLiteral("4"), QStringLiteral("S3"), QStringLiteral("4"));
        execute(db(), QStringLiteral("INSERT INTO KitchenTicket (InvNo, StID, Batch) VALUES (?, 1, 1)"), {a});
        // Table 1's bill is moved to 23 minutes back, so its tile shows time passed.
        execute(db(), QStringLiteral("UPDATE InvM SET InvTime = ? WHERE InvNo = ?"), {QTime::currentTime().addSecs(-23 * 60), a});
        // Table 4 shows as held by another till.
        QVERIFY(!TakeTable(db(), 4, 2, QStringLiteral("OTHER-TILL")).refused());
        CafeSettings(db()).setClearTables(true);
        // Table 8 waits to be cleared without any bill.
        MarkToClear(db(), 8);
        TableMapScreen *map = showMap();
        board()->setCurrent(3);
        maybeScreenshots(m_main.get(), QStringLiteral("tablemap"));
        click("cmdEditMap");
        maybeScreenshots(m_main.get(), QStringLiteral("tablemap-edit"));
        click("cmdCancelMap");
        CafeSettings(db()).setClearTables(false);
        QVERIFY(map);
    }
};

QTEST_MAIN(TestTableMapScreen)
#include "tst_tablemapscreen.moc"
