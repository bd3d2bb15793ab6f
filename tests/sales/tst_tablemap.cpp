/*
 * Drives the table-map sales code directly against a test database filled by FillSmallCafe.
 * Helpers open saved dine-in bills through InvoiceDraft, read a single tile through ReadTableMap,
 * and flatten a tile or an area's layout into text for QCOMPARE. Each slot exercises one part
 * (tile states, area layout, the map version string, or taking, moving and merging tables) and
 * checks both the returned results and the rows left behind. cleanup resets money decimals and the
 * clear-tables setting and empties the bill, hold and layout tables, so every slot starts with the
 * fixture's twelve tables and no bills. The last two slots run two tills at once through RunTills
 * to check that races leave at most one bill or hold per table.
 */
#include "common/cafesettings.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/money.h"
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "sales/splitbill.h"
#include "sales/tablemap.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;

// The table map: what each tile shows, taking tables, moving and merging
// bills, and the layout a manager sets.
class TestTableMap : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Reads the first column of the first row as a number; it serves for counts and also for
    // single values such as a table number or an id.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }
    static QString till(int n) { return QStringLiteral("TILL%1").arg(n); }

    // The draft is cleared after its till and shift are set, so it starts as a fresh invoice on
    // that till.
    std::unique_ptr<InvoiceDraft> draft(int tillNo = 1)
    {
        auto d = std::make_unique<InvoiceDraft>(db(), 1, true);
        d->setTill(till(tillNo));
        d->setShift(1, QStringLiteral("1    Morning"));
        d->clear();
        return d;
    }
    // A saved open dine-in bill at `table` of burgers (the waiter Tom Becker), its number.
    qint64 openBill(qint64 table, const QString &burgers = QStringLiteral("2"), int tillNo = 1)
    {
        auto d = draft(tillNo);
        d->setOrderType(QStringLiteral("1"));
        d->findTable(QString::number(table));
        // The ticket name includes the current InvM row count, so several bills on one table still
        // get distinct tickets, e.g. K4-0 and then K4-1.
        d->addTicket(QStringLiteral("K%1-%2").arg(table).arg(count(QStringLiteral("SELECT COUNT(*) FROM InvM"))));
        d->findWaiter(QStringLiteral("2"));
        // Any failed step returns 0, which callers catch with QVERIFY(n > 0).
        if (!d->enterItem(QStringLiteral("201")).found || !d->saveLine(QStringLiteral("201"), burgers).saved)
            return 0;
        const SaveResult r = d->save();
        return r.refusal.refused() ? 0 : r.invNo;
    }
    MapTile tile(qint64 table, const QString &tillName = till(1), const QDateTime &now = QDateTime::currentDateTime())
    {
        // The whole map is read for the given till and time, and one tile is picked from it.
        for (const MapTile &t : ReadTableMap(db(), tillName, now).tiles)
            if (t.table == table)
                return t;
        // A table that is missing from the map gives a default-built tile.
        return {};
    }
    static QString describe(const MapTile &t)
    {
        // The array is indexed by int(t.state), so its order must follow the TileState values; the
        // bill count, amount and waiter are added only when the tile has at least one bill.
        static const char *states[] = {"free", "open", "to clear", "held"};
        QString s = QString::fromLatin1(states[int(t.state)]);
        if (t.heldHere)
            s += QStringLiteral(" here");
        if (t.bills > 0)
            s += QStringLiteral(" %1 bill(s) %2 %3").arg(t.bills).arg(MoneyText(t.amount), t.waiter);
        if (t.ticketPrinted)
            s += QStringLiteral(" ticket");
        return s;
    }
    // "table@area:x,y ..." of one area.
    static QString layout(const TableMap &map, qint64 area)
    {
        QStringList cells;
        // Tiles come in the order tilesOf returns them, which the expected strings show as
        // ascending table number.
        for (const MapTile &t : map.tilesOf(area))
            cells << QStringLiteral("%1:%2,%3").arg(t.table).arg(t.x).arg(t.y);
        return cells.join(QLatin1Char(' '));
    }
    void hold(qint64 table, const QString &by, const QDateTime &at)
    {
        // The hold row is written directly with any HeldAt, so a stale hold can be set up without
        // going through TakeTable.
        execute(db(), QStringLiteral("INSERT INTO TableHold (TNO, UID, CompN, HeldAt) VALUES (?, 1, ?, ?)"),
                {table, by, at.toString(Qt::ISODate)});
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }
    void cleanup()
    {
        // Undoes the settings that slots change, then empties the payment, bill, hold, layout and
        // ticket tables so the next slot sees only the fixture.
        SetMoneyDecimals(0);
        CafeSettings(db()).setClearTables(false);
        for (const char *t : {"Payment", "InvM", "Invoice", "InvQtNo", "RecipeQty", "TableHold", "TablePlace", "TableArea", "KitchenTicket"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // What a tile shows for each state of its table.
    void tileStates_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<bool>("cents");
        QTest::addColumn<QString>("expected");
        // 201 Classic Burger at 1,150 with 16 % STS: two are 2,300 + 368.
        QTest::newRow("free") << "" << false << false << "free";
        QTest::newRow("open") << "open" << false << false << "open 1 bill(s) 2,668.00 Tom Becker";
        // With two money decimals the tile text is the same as with none.
        QTest::newRow("open, cents") << "open" << false << true << "open 1 bill(s) 2,668.00 Tom Becker";
        // Splitting keeps the table's total: the tile sums both bills to 2,668.00.
        QTest::newRow("split into two bills") << "split" << false << false << "open 2 bill(s) 2,668.00 Tom Becker";
        QTest::newRow("kitchen ticket printed") << "ticket" << false << false << "open 1 bill(s) 2,668.00 Tom Becker ticket";
        QTest::newRow("taken by another till") << "held" << false << false << "held";
        QTest::newRow("taken by this till") << "held here" << false << false << "held here";
        // A hold written three hours back no longer counts, so the tile shows free.
        QTest::newRow("taken three hours ago") << "stale hold" << false << false << "free";
        QTest::newRow("paid, café clears tables") << "paid" << true << false << "to clear";
        QTest::newRow("paid, café does not clear") << "paid" << false << false << "free";
        QTest::newRow("paid and cleared") << "cleared" << true << false << "free";
    }
    void tileStates()
    {
        QFETCH(QString, situation);
        QFETCH(bool, clearing);
        QFETCH(bool, cents);
        QFETCH(QString, expected);
        SetMoneyDecimals(cents ? 2 : 0);
        CafeSettings(db()).setClearTables(clearing);
        const QDateTime now = QDateTime::currentDateTime();
        if (situation == QLatin1String("held"))
            QVERIFY(!TakeTable(db(), 4, 2, till(2)).refused());
        if (situation == QLatin1String("held here"))
            QVERIFY(!TakeTable(db(), 4, 1, till(1)).refused());
        if (situation == QLatin1String("stale hold"))
            hold(4, till(2), now.addSecs(-3 * 3600));
        // n stays 0 when the situation has no bill, which skips the bill checks below.
        qint64 n = 0;
        if (situation == QLatin1String("open") || situation == QLatin1String("split") || situation == QLatin1String("ticket")
            || situation.startsWith(QLatin1String("paid")) || situation == QLatin1String("cleared")) {
            n = openBill(4);
            QVERIFY(n > 0);
        }
        if (situation == QLatin1String("split")) {
            // MoveLines needs the bill's current stamp from LoadForEdit; afterwards table 4
            // carries two bills.
            const SplitResult s = MoveLines(db(), n, LoadForEdit(db(), n, true).stamp, {{1, 1}}, Actor{1, till(1)});
            QVERIFY2(!s.refused(), qPrintable(s.message));
        }
        if (situation == QLatin1String("ticket"))
            execute(db(), QStringLiteral("INSERT INTO KitchenTicket (InvNo, StID, Batch) VALUES (?, 1, 1)"), {n});
        if (situation == QLatin1String("paid") || situation == QLatin1String("cleared"))
            QVERIFY(!ReceiveInvoice(db(), n).refused());
        // With clearing on, receiving the bill leaves the table to clear until ClearTable frees
        // it.
        if (situation == QLatin1String("cleared"))
            ClearTable(db(), 4);
        // The tile is read at the same now the holds were made against, so hold ages are exact.
        const MapTile t = tile(4, till(1), now);
        QCOMPARE(describe(t), expected);
        if (n > 0 && t.state == TileState::Open) {
            QCOMPARE(t.invNo, n);
            // InvM keeps the date and the time in separate columns; the tile's opened time must
            // equal the two joined.
            const QDateTime opened(scalar(db(), QStringLiteral("SELECT Dat FROM InvM WHERE InvNo = ?"), {n}).toDate(),
                                   scalar(db(), QStringLiteral("SELECT InvTime FROM InvM WHERE InvNo = ?"), {n}).toTime());
            QCOMPARE(t.opened, opened);
            // Elapsed minutes drop the seconds: 17 min 30 s gives 17.
            QCOMPARE(t.minutes(opened.addSecs(17 * 60 + 30)), 17);
        }
        // Take-away's 0 is no tile; every other table is.
        const TableMap map = ReadTableMap(db(), till(1));
        // Whatever state table 4 is in, the map has twelve tiles and starts at table 1.
        QCOMPARE(map.tiles.size(), 12);
        QCOMPARE(map.tiles.first().table, 1);
    }

    // Areas in their order; placed tiles in their cells, the others after them.
    void layout()
    {
        TableMap map = ReadTableMap(db(), till(1));
        QCOMPARE(map.areas.size(), 1);
        QCOMPARE(map.areas.first().name, QStringLiteral("All tables"));
        // With no areas stored, one default area with id 0 holds every table, six to a row: table
        // 7 starts row 1 at 0,1.
        QCOMPARE(layout(map, 0), QStringLiteral("1:0,0 2:1,0 3:2,0 4:3,0 5:4,0 6:5,0 7:0,1 8:1,1 9:2,1 10:3,1 11:4,1 12:5,1"));

        // The spaces are trimmed, as the stored name "Hall" below shows.
        const AreaResult hall = AddArea(db(), QStringLiteral(" Hall "));
        const AreaResult terrace = AddArea(db(), QStringLiteral("Terrace"));
        QVERIFY(!hall.refused() && !terrace.refused());
        QCOMPARE(AddArea(db(), QStringLiteral("  ")).message, QStringLiteral("Enter the area's name please."));
        // Each place is table, area, x and y; an empty message means the places were saved.
        QCOMPARE(SaveTilePlaces(db(), {{1, hall.id, 2, 0}, {9, terrace.id, 0, 1}, {10, terrace.id, 1, 1}}).message, QString());
        map = ReadTableMap(db(), till(1));
        QCOMPARE(map.areas.size(), 2);
        QCOMPARE(map.areas[0].name, QStringLiteral("Hall"));
        // Hall is now the first area, and unplaced tables flow into the cells after the placed
        // one: table 1 sits at 2,0, so 2 takes 3,0 and 5 wraps to 0,1; 9 and 10 are on the terrace
        // and are skipped.
        QCOMPARE(layout(map, hall.id), QStringLiteral("1:2,0 2:3,0 3:4,0 4:5,0 5:0,1 6:1,1 7:2,1 8:3,1 11:4,1 12:5,1"));
        QCOMPARE(layout(map, terrace.id), QStringLiteral("9:0,1 10:1,1"));

        // Both refused saves leave the stored places untouched, which is why three rows are
        // counted below.
        QCOMPARE(SaveTilePlaces(db(), {{2, hall.id, 0, 0}, {3, hall.id, 0, 0}}).message,
                 QStringLiteral("Two tables stand on one place. Move one of them please."));
        // x must stay below kMapColumns.
        QCOMPARE(SaveTilePlaces(db(), {{2, hall.id, kMapColumns, 0}}).message, QStringLiteral("Table 2 is off the map."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TablePlace")), 3);

        QCOMPARE(RenameArea(db(), terrace.id, QStringLiteral("Garden")).message, QString());
        QCOMPARE(RenameArea(db(), terrace.id, QString()).message, QStringLiteral("Enter the area's name please."));
        QCOMPARE(ReadTableMap(db(), till(1)).areas[1].name, QStringLiteral("Garden"));
        // An area deleted: its tables go back to unplaced, after the placed ones of the first area.
        DeleteArea(db(), terrace.id);
        map = ReadTableMap(db(), till(1));
        QCOMPARE(map.areas.size(), 1);
        // Tables 9 and 10 rejoin the flow after 8, which pushes 11 and 12 to row 2.
        QCOMPARE(layout(map, hall.id), QStringLiteral("1:2,0 2:3,0 3:4,0 4:5,0 5:0,1 6:1,1 7:2,1 8:3,1 9:4,1 10:5,1 11:0,2 12:1,2"));
    }

    // The refresh's cheap read changes with whatever the map shows, and only then.
    void versionFollowsChanges_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *c : {"new bill", "swap", "receive", "resave", "hold", "place", "area", "ticket", "clear"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void versionFollowsChanges()
    {
        QFETCH(QString, change);
        const qint64 a = openBill(3), b = openBill(5);
        // Clearing is on, so receiving b below leaves table 5 to clear, and the "clear" row then
        // changes that.
        CafeSettings(db()).setClearTables(true);
        if (change == QLatin1String("clear"))
            QVERIFY(!ReceiveInvoice(db(), b).refused());
        // Reading twice with nothing in between must give the same version, so only the change
        // below can move it.
        const QString before = TableMapVersion(db());
        QCOMPARE(TableMapVersion(db()), before);
        if (change == QLatin1String("new bill"))
            QVERIFY(openBill(7) > 0);
        else if (change == QLatin1String("swap"))
            SwapTables(db(), 3, 5);
        else if (change == QLatin1String("receive"))
            QVERIFY(!ReceiveInvoice(db(), a).refused());
        else if (change == QLatin1String("resave"))
            execute(db(), QStringLiteral("UPDATE InvM SET Disc = 1 WHERE InvNo = ?"), {a});
        else if (change == QLatin1String("hold"))
            QVERIFY(!TakeTable(db(), 8, 1, till(2)).refused());
        else if (change == QLatin1String("place"))
            QCOMPARE(SaveTilePlaces(db(), {{2, 0, 4, 3}}).message, QString());
        else if (change == QLatin1String("area"))
            QVERIFY(!AddArea(db(), QStringLiteral("Bar")).refused());
        else if (change == QLatin1String("ticket"))
            execute(db(), QStringLiteral("INSERT INTO KitchenTicket (InvNo, StID) VALUES (?, 1)"), {a});
        else if (change == QLatin1String("clear"))
            ClearTable(db(), 5);
        QVERIFY(TableMapVersion(db()) != before);
    }

    // Taking a table from the map.
    void takeTable()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 n = openBill(2);
        // Table 2 already has a bill: the take returns that bill and writes no hold, because the
        // bill itself holds the table.
        TakenTable r = TakeTable(db(), 2, 1, till(1), now);
        QVERIFY(!r.refused());
        QCOMPARE(r.invNo, n);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold")), 0);

        // A free table gets a hold row for till 1 and no invoice.
        r = TakeTable(db(), 6, 1, till(1), now);
        QVERIFY(!r.refused());
        QCOMPARE(r.invNo, 0);
        QCOMPARE(r.tableName, QStringLiteral("Table 6"));
        // Another till: refused, and the hold stays this till's.
        r = TakeTable(db(), 6, 2, till(2), now.addSecs(60));
        QCOMPARE(r.message, QStringLiteral("Table 6 was just taken by another till."));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CompN FROM TableHold WHERE TNO = 6")).toString(), till(1));
        // This till again, later: still its own.
        QVERIFY(!TakeTable(db(), 6, 1, till(1), now.addSecs(120)).refused());
        // Left for longer than the limit: another till takes it over.
        r = TakeTable(db(), 6, 2, till(2), now.addSecs(120 + 60 * kHoldMinutes + 1));
        QVERIFY2(!r.refused(), qPrintable(r.message));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CompN FROM TableHold WHERE TNO = 6")).toString(), till(2));
        // A till takes one table at a time: its earlier hold goes.
        QVERIFY(!TakeTable(db(), 7, 2, till(2), now.addSecs(120 + 60 * kHoldMinutes + 2)).refused());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold")), 1);
        // count returns the scalar here, so this reads the number of the one held table.
        QCOMPARE(count(QStringLiteral("SELECT TNO FROM TableHold")), 7);
        // Table 0 (take-away) and an unknown table both get the invalid-table message.
        QCOMPARE(TakeTable(db(), 0, 1, till(1)).message, QStringLiteral("Enter a valid table # Please."));
        QCOMPARE(TakeTable(db(), 99, 1, till(1)).message, QStringLiteral("Enter a valid table # Please."));
        // Guests seated at a paid table waiting to be cleared: it is cleared.
        CafeSettings(db()).setClearTables(true);
        QVERIFY(!ReceiveInvoice(db(), n).refused());
        QCOMPARE(tile(2).state, TileState::ToClear);
        QVERIFY(!TakeTable(db(), 2, 1, till(1)).refused());
        // Taking the table resets its ToClear flag.
        QCOMPARE(count(QStringLiteral("SELECT ToClear FROM TablePlace WHERE TNO = 2")), 0);
    }

    // A table another till took from the map is not offered nor saved on by the keyboard.
    void heldTableRefusedToOthers()
    {
        QVERIFY(!TakeTable(db(), 6, 2, till(2)).refused());
        // Collects the ids of the tables FindTables offers a given till for "Table".
        auto names = [&](const QString &tillName) {
            QStringList found;
            for (const Pick &p : FindTables(db(), QStringLiteral("Table"), true, tillName))
                found << QString::number(p.id);
            return found.join(QLatin1Char(' '));
        };
        // Till 1 is not offered table 6, which till 2 holds; till 2 itself is offered it.
        QCOMPARE(names(till(1)), QStringLiteral("1 2 3 4 5 7 8 9 10 11 12"));
        QCOMPARE(names(till(2)), QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12"));
        QCOMPARE(FindTables(db(), QStringLiteral("6"), false, till(1)).size(), 1);

        auto d = draft(1);
        d->setOrderType(QStringLiteral("1"));
        d->typeTable(QStringLiteral("6"));
        d->addTicket(QStringLiteral("H1"));
        d->findWaiter(QStringLiteral("2"));
        QVERIFY(d->enterItem(QStringLiteral("201")).found && d->saveLine(QStringLiteral("201"), QStringLiteral("1")).saved);
        // The line is accepted, but the save is refused and writes no InvM row.
        QCOMPARE(d->save().refusal.message, QStringLiteral("The selected table is already booked. Try another table please."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 0);
        // The holding till saves on it; its hold is gone, the bill holds the table.
        QVERIFY(openBill(6, QStringLiteral("1"), 2) > 0);
        // Saving from till 2 removes that till's hold.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold")), 0);
        // A hold left three hours ago holds nothing.
        hold(8, till(2), QDateTime::currentDateTime().addSecs(-3 * 3600));
        // Till 1 saves on table 8 despite till 2's three-hour-old hold.
        QVERIFY(openBill(8) > 0);
    }

    // The draft starts a new dine-in invoice on a held table and lets it go.
    void draftOnTable()
    {
        const qint64 n = openBill(3);
        auto d = draft(1);
        // On a free table, openTable takes the table and sets the draft up as dine-in on it, with
        // nothing unsaved yet.
        TakenTable r = d->openTable(5);
        QVERIFY(!r.refused());
        QCOMPARE(d->orderType(), qint64(DineIn));
        QCOMPARE(d->table(), qint64(5));
        QCOMPARE(d->tableName(), QStringLiteral("TABLE 5"));
        QCOMPARE(d->heldTable(), qint64(5));
        QVERIFY(!d->unsaved());
        // Seen from till 2, the same tile shows plain Held.
        QCOMPARE(tile(5, till(2)).state, TileState::Held);
        // Cleared: let go.
        d->clear();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold")), 0);
        // A table with a bill loads it.
        QVERIFY(!d->openTable(5).refused());
        // Opening table 3, which has a bill, loads that bill and drops the hold on table 5 taken
        // just above, so no hold rows remain.
        r = d->openTable(3);
        QCOMPARE(r.invNo, n);
        QCOMPARE(d->state(), InvoiceDraft::State::Loaded);
        QCOMPARE(d->number(), n);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold")), 0);
        // Refused: the draft stays as it was.
        QVERIFY(!TakeTable(db(), 9, 2, till(2)).refused());
        // Till 2 holds table 9; the refusal leaves bill n loaded in the draft.
        QCOMPARE(d->openTable(9).message, QStringLiteral("Table 9 was just taken by another till."));
        QCOMPARE(d->number(), n);
        // Saved on its table: the hold goes with the save.
        QVERIFY(!d->openTable(10).refused());
        d->addTicket(QStringLiteral("D1"));
        d->findWaiter(QStringLiteral("1"));
        QVERIFY(d->enterItem(QStringLiteral("402")).found && d->saveLine(QStringLiteral("402"), QStringLiteral("1")).saved);
        const SaveResult s = d->save();
        QVERIFY2(!s.refusal.refused(), qPrintable(s.refusal.message));
        // Only till 1's holds are counted: the save releases the hold on table 10, and the tile
        // now shows the new bill.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TableHold WHERE CompN = ?"), {till(1)}), 0);
        QCOMPARE(tile(10).invNo, s.invNo);
    }

    // Dragging one tile onto another.
    void moveAndMerge()
    {
        // a has one burger (1,150 + 184 tax = 1,334.00); b has two (2,668.00).
        const qint64 a = openBill(1, QStringLiteral("1")), b = openBill(2, QStringLiteral("2"));
        // Onto a free table: the bill moves.
        QCOMPARE(MoveTable(db(), 1, 4, till(1)).message, QString());
        QCOMPARE(tile(4).invNo, a);
        QCOMPARE(tile(1).state, TileState::Free);
        // Onto an open one: the two swap.
        QCOMPARE(MoveTable(db(), 4, 2, till(1)).message, QString());
        QCOMPARE(tile(2).invNo, a);
        QCOMPARE(tile(4).invNo, b);
        // A free table has nothing to move; one another till holds is refused.
        QCOMPARE(MoveTable(db(), 7, 2, till(1)).message, QStringLiteral("Table 7 has no open bill to move."));
        QVERIFY(!TakeTable(db(), 8, 2, till(2)).refused());
        // The refused move leaves a on table 2.
        QCOMPARE(MoveTable(db(), 2, 8, till(1)).message, QStringLiteral("Table 8 was just taken by another till."));
        QCOMPARE(tile(2).invNo, a);
        // Merged: the bill of table 4 joins the one of table 2, table 4 is free.
        const MergeResult m = MergeTables(db(), 4, 2, Actor{1, till(1)});
        QVERIFY2(!m.refused(), qPrintable(m.message));
        // The merged total is 1,334 + 2,668 = 4,002, still as one bill on table 2.
        QCOMPARE(describe(tile(2)), QStringLiteral("open 1 bill(s) 4,002.00 Tom Becker"));
        QCOMPARE(tile(4).state, TileState::Free);
        // Table 4 is free now, so a second merge is refused.
        QCOMPARE(MergeTables(db(), 4, 2, Actor{1, till(1)}).message, QStringLiteral("Both tables need an open bill to merge them."));
    }

    // Two tills take one free table at the same moment: one gets it, the other is told.
    void twoTillsTakeOneTable()
    {
        const int rounds = 6;
        // Each round, both tills go for table round + 1 and call meet right before TakeTable, so
        // that the two takes line up.
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const qint64 table = t.round + 1;
            t.meet();
            return TillOutcome::of(TakeTable(t.db, table, t.number, till(t.number)));
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Exactly one take per round succeeds.
        QCOMPARE(r.saves, rounds);
        QStringList expected;
        for (int round = 0; round < rounds; ++round)
            expected << QStringLiteral("Table %1 was just taken by another till.").arg(round + 1);
        // Which till loses a round varies, so both lists are sorted before they are compared.
        QStringList refusals = r.refusals;
        refusals.sort();
        expected.sort();
        QCOMPARE(refusals, expected);
    }

    // A till taking a table from the map while another saves a bill on it by the keyboard.
    void takeWhileSaving()
    {
        const int rounds = 6;
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const qint64 table = t.round + 1;
            // Till 1 only takes the table; till 2 builds a keyboard bill first and meets only
            // before save, so the take races the save itself.
            if (t.number == 1) {
                t.meet();
                return TillOutcome::of(TakeTable(t.db, table, 1, till(1)));
            }
            InvoiceDraft d(t.db, 2, true);
            d.setTill(till(2));
            d.setShift(1, QStringLiteral("1    Morning"));
            d.clear();
            d.setOrderType(QStringLiteral("1"));
            d.typeTable(QString::number(table));
            d.addTicket(QStringLiteral("W%1").arg(t.round));
            d.findWaiter(QStringLiteral("2"));
            d.enterItem(QStringLiteral("201"));
            d.saveLine(QStringLiteral("201"), QStringLiteral("1"));
            t.meet();
            return TillOutcome::of(d.save().refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Either the save went first (the take gives its bill) or the take (the save is refused).
        for (int round = 0; round < rounds; ++round) {
            const qint64 table = round + 1;
            const qint64 bills = count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = ? AND Locked = 1"), {table});
            const qint64 holds = count(QStringLiteral("SELECT COUNT(*) FROM TableHold WHERE TNO = ?"), {table});
            // For each table, a saved open bill and a hold never both exist.
            QVERIFY2(bills + holds <= 1, qPrintable(QStringLiteral("table %1: %2 bill(s), %3 hold(s)").arg(table).arg(bills).arg(holds)));
        }
        // Only saves are refused; a take that comes second returns the bill instead of failing.
        for (const QString &refusal : r.refusals)
            QCOMPARE(refusal, QStringLiteral("The selected table is already booked. Try another table please."));
        // Every take and every save ends as either a success or a refusal, which makes two
        // outcomes per round.
        QCOMPARE(r.saves + r.refusals.size(), 2 * rounds);
        // Takes write no InvM rows, so the number of bills is the rounds minus the refused saves.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), rounds - r.refusals.size());
    }
};

QTEST_GUILESS_MAIN(TestTableMap)
#include "tst_tablemap.moc"
