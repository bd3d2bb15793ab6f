/*
 * Tests the sales invoice functions against one database filled with the small café's fixtures.
 * The covered ground is the totals arithmetic, header and line checks with their refusal messages
 * and focus fields, saving and receiving with recipe use taken from stock, the till screen's
 * look-ups and lists, and loading back, swapping and editing open invoices. Helpers build a Header
 * from typed order, table and waiter text with one burger line; sell() makes a take-away of given
 * menu codes on any connection. The later tests run two or three tills through RunTills, each on
 * its own connection and meeting before the contested call, and check that one competing save wins
 * and stored figures agree with a full recount.
 */
#include "common/helpers.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "sales/invoice.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <limits>

using namespace qm;
using namespace qm::sales;

// QTest runs only the slots below as tests, in the order they are declared, all on the one
// database made in initTestCase.
class TestInvoice : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Runs a query that returns one value and reads it as a 64-bit integer;
    // savingAndReceivingAtOnce also reads a Locked flag through it.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    // A line as the invoice holds it: its total is quantity x rate.
    static Line line(int sno, const QString &code, const QString &name, double cost, double rate, double quantity)
    {
        return Line{sno, code, name, cost, rate, quantity, quantity * rate};
    }
    // Rate 11.5 on the line, not the menu's 1150: a save keeps the line's rate, as saveAndReceive
    // reads back 2x11.5=23. Totals round each line half to even, so one burger bills 12.
    static Line burger(int sno = 1, double quantity = 1)
    {
        return line(sno, QStringLiteral("201"), QStringLiteral("Classic Burger"), 3.1, 11.5, quantity);
    }
    // Date and today are equal, so the system-date check passes. invNo 999 serves only as the
    // shown forecast. Order, table and waiter go in as typed text through TypedNumber, so tests
    // can feed empty, unknown or over-long entries.
    Header header(const QString &order, const QString &table, const QString &waiter, const QStringList &qts)
    {
        Header h;
        h.date = h.today = QDate(2024, 3, 5);
        h.time = QTime(12, 30);
        h.invNo = 999;
        h.orderType = TypedNumber(order);
        h.table = TypedNumber(table);
        h.waiter = TypedNumber(waiter);
        h.qtNumbers = qts;
        h.shift = 1;
        h.user = 1;
        h.lines = {burger()};
        return h;
    }

    // Stock balances keyed as code@section, as the milk check reads S014@3. They are compared
    // whole to show that a refused receive moved nothing.
    QMap<QString, double> stockFigures() { return StockFigures(db()); }
    // A take-away sale on connection `c`: the listed menu items, one each.
    SaveResult sell(const QSqlDatabase &c, int user, const QString &qt, const QStringList &items)
    {
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {qt});
        h.user = user;
        h.lines.clear();
        for (const QString &code : items)
            h.lines << line(int(h.lines.size()) + 1, code, code, 1, 3, 1);
        return SaveInvoice(c, h);
    }

private slots:
    // Builds the one database every test shares: a TestDb, its schema, then the small café's
    // masters. Later tests name those masters by number, such as order types 1 to 3, tables 1 to
    // 12, waiters and the menu codes 201, 206, 402, 403 and 404.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }
    // Only the four invoice tables are emptied after each test. Stock balances, masters and
    // ledgers carry over, which is why stock checks compare figures taken before and after within
    // a test.
    void cleanup()
    {
        for (const char *t : {"InvM", "Invoice", "InvQtNo", "RecipeQty"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Expected figures are joined as total|sts|net|discount|due. The first two rows show each line
    // rounded half to even before adding: 10.5 + 10.5 is 10 + 10 = 20, while 10.5 + 11.5 is 10 +
    // 12 = 22.
    void totals_data()
    {
        QTest::addColumn<QList<double>>("lines");
        QTest::addColumn<double>("rate");       // STS rate, 0 without STS
        QTest::addColumn<double>("percent");    // order type discount
        QTest::addColumn<double>("typed");      // discount typed in the box
        QTest::addColumn<QString>("shown");     // total|sts|net|discount|due
        QTest::newRow("halves to even per line") << QList<double>{10.5, 10.5} << 0.0 << 0.0 << 0.0 << "20|0|20|0|20";
        QTest::newRow("and up again") << QList<double>{10.5, 11.5} << 0.0 << 0.0 << 0.0 << "22|0|22|0|22";
        QTest::newRow("STS 16 %") << QList<double>{1000} << 16.0 << 0.0 << 0.0 << "1000|160|1160|0|1160";
        // The order-type discount is taken from the net after STS: 10 % of 1160 is 116, leaving
        // 1044.
        QTest::newRow("STS and 10 % discount") << QList<double>{1000} << 16.0 << 10.0 << 0.0 << "1000|160|1160|116|1044";
        // STS keeps its half, since 4.35 % of 1000 is 43.5, and only the due rounds, halves away
        // from zero, to 1044.
        QTest::newRow("due halves away from zero") << QList<double>{1000} << 4.35 << 0.0 << 0.0 << "1000|43.5|1043.5|0|1044";
        // A typed discount is kept to the cent at 7.25, while the due of 92.75 rounds to 93.
        QTest::newRow("typed discount kept") << QList<double>{100} << 0.0 << 0.0 << 7.25 << "100|0|100|7.25|93";
    }
    void totals()
    {
        QFETCH(QList<double>, lines);
        QFETCH(double, rate);
        QFETCH(double, percent);
        QFETCH(double, typed);
        QFETCH(QString, shown);
        QList<LineAmount> amounts;
        for (double l : lines)
            amounts << LineAmount{l, 1};
        // STS is switched on only when a rate is given, and items must equal the number of lines
        // passed.
        const Totals t = CalcTotals(amounts, rate > 0, rate, percent, typed);
        QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5").arg(t.total).arg(t.sts).arg(t.net).arg(t.discount).arg(t.due), shown);
        QCOMPARE(t.items, int(lines.size()));
    }

    void qtNumbers()
    {
        // Ticket 77 sits on invoice 5 and is cancelled.
        execute(db(), QStringLiteral("INSERT INTO InvQtNo VALUES (5, '77', 1, 'cancelled')"));
        QVERIFY(QtNumberUsed(db(), QStringLiteral("77")));  // cancelled ones count
        // Passing invoice 5 as the one being edited excludes its own ticket from the check.
        QVERIFY(!QtNumberUsed(db(), QStringLiteral("77"), 5));  // its own
        QVERIFY(!QtNumberUsed(db(), QStringLiteral("78")));
    }

    // Each expected refusal is message|title|focus field, and it is empty when the save must go
    // through. Order types or numbers of 400 digits or beyond 32 bits are expected to be refused
    // as invalid entries, like unknown ones, rather than accepted as some other number.
    void headerChecks_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<QStringList>("qts");
        QTest::addColumn<QString>("refusal");  // message|title|focus
        QTest::newRow("no order type") << "" << "3" << "1" << QStringList{"1"} << "Select a valid Order Type please.|Order Type|order";
        QTest::newRow("unknown order type") << "9" << "3" << "1" << QStringList{"1"} << "Select a valid Order Type please.|Order Type|order";
        QTest::newRow("dine-in on an occupied table") << "1" << "7" << "1" << QStringList{"1"} << "Enter a valid table # Please.|Table|table";
        QTest::newRow("no QT number") << "1" << "3" << "1" << QStringList{} << "Enter a valid QTNo please.|QT #|ticket";
        QTest::newRow("unknown waiter") << "1" << "3" << "42" << QStringList{"1"} << "Select a valud waiter please.|Waiter|waiter";
        QTest::newRow("no waiter") << "2" << "0" << "" << QStringList{"1"} << "Select a valud waiter please.|Waiter|waiter";
        QTest::newRow("order type of 400 digits") << QString(400, QLatin1Char('9')) << "3" << "1" << QStringList{"1"} << "Select a valid Order Type please.|Order Type|order";
        QTest::newRow("table beyond 32 bits") << "2" << "99999999999" << "1" << QStringList{"1"} << "Enter a valid table # Please.|Table|table";
        QTest::newRow("waiter beyond 32 bits") << "2" << "0" << "99999999999" << QStringList{"1"} << "Select a valud waiter please.|Waiter|waiter";
        // Table 7 is occupied, yet only a dine-in is refused for it.
        QTest::newRow("take-away is never refused for its table") << "2" << "7" << "1" << QStringList{"1"} << "";
        QTest::newRow("other order types neither") << "3" << "7" << "1" << QStringList{"1"} << "";
    }
    void headerChecks()
    {
        QFETCH(QString, order);
        QFETCH(QString, table);
        QFETCH(QString, waiter);
        QFETCH(QStringList, qts);
        QFETCH(QString, refusal);
        // An open (Locked 1) dine-in on table 7, dated the header's day, makes table 7 occupied
        // for this save.
        execute(db(), QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, Locked) VALUES ('2024-03-05', 7, 1, 1)"));
        const SaveResult r = SaveInvoice(db(), header(order, table, waiter, qts));
        QCOMPARE(r.refusal.refused() ? QStringLiteral("%1|%2|%3").arg(r.refusal.message, r.refusal.title, r.refusal.field)
                                     : QString(), refusal);
        // A passing save adds one InvM row beside the seeded one plus its single burger line; a
        // refused save writes neither.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), refusal.isEmpty() ? 2 : 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice")), refusal.isEmpty() ? 1 : 0);
    }

    void systemDateBeforeTheLastInvoice()
    {
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("1")});
        // The last invoice is dated a day after the header's date, so the save is refused with an
        // error icon, and the message quotes the header's date.
        h.lastInvDate = QDate(2024, 3, 6);
        const SaveResult r = SaveInvoice(db(), h);
        QCOMPARE(r.refusal.message, QStringLiteral("System Date is invalid. Last Invoice was saved after 05-Mar-2024"));
        QCOMPARE(r.refusal.title, QStringLiteral("System Date"));
        QCOMPARE(r.refusal.icon, MsgIcon::Error);
    }

    void saveAndReceive()
    {
        // An invoice shown under a forecast number takes the number the database gives.
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, OrdID, Locked) VALUES (4, '2024-03-04', 0, 2, 0)"));
        // Reseeds InvM's identity past the inserted invoice 4, so the database hands out a higher
        // number while the header still shows 4 as its forecast.
        Dialect::of(db()).reseedIdentity(db(), QStringLiteral("InvM"), QStringLiteral("InvNo"));
        Header h = header(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"), {QStringLiteral("11"), QStringLiteral("12")});
        h.invNo = 4;
        h.persons = 2;
        // Numbered as they stand, whatever numbers they came with.
        h.lines = {burger(7, 2), line(3, QStringLiteral("402"), QStringLiteral("Cappuccino"), 0.45, 3, 1)};
        // The lines arrive as SNO 7 and 3 and are stored as 1 and 2 in list order, with names
        // upper-cased.
        const SaveResult r = SaveInvoice(db(), h);
        QVERIFY2(!r.refusal.refused(), qPrintable(r.refusal.message));
        const qint64 n = r.invNo;
        QVERIFY(n > 4);
        // The dine-in on table 3 stays open (Locked 1) after saving, its tickets joined as "11,
        // 12", with NTotal 23 + 3 = 26.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT QtNo || '|' || CAST(TNO AS TEXT) || '|' || CAST(Locked AS TEXT) || '|' || "
                                             "CAST(CAST(NTotal AS INTEGER) AS TEXT) FROM InvM WHERE InvNo = ?"), {n}).toString(),
                 QStringLiteral("11, 12|3|1|26"));
        Query lines(db());
        lines.exec(QStringLiteral("SELECT SNO, MCode, MName, Qty, STP, Net FROM Invoice WHERE InvNo = ? ORDER BY SNO"), {n});
        QStringList stored;
        while (lines.next())
            stored << QStringLiteral("%1 %2 %3 %4x%5=%6").arg(lines.value(0).toInt()).arg(lines.value(1).toString(), lines.value(2).toString())
                          .arg(lines.value(3).toDouble()).arg(lines.value(4).toDouble()).arg(lines.value(5).toDouble());
        QCOMPARE(stored, (QStringList{QStringLiteral("1 201 CLASSIC BURGER 2x11.5=23"), QStringLiteral("2 402 CAPPUCCINO 1x3=3")}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvQtNo WHERE InvNo = ?"), {n}), 2);

        // Receiving deducts the burger's recipe from the kitchen: 2 x 180 g beef mince.
        const double before = scalar(db(), QStringLiteral("SELECT Qty * 1000 + Units FROM StockBal WHERE Code = 'S002' AND SecID = 2")).toDouble();
        // Receiving closes the invoice and records the due: 26 plus 16 % STS of 4.16 is 30.16,
        // rounded to 30.
        ReceiveInvoice(db(), n);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), 30.0);
        const double after = scalar(db(), QStringLiteral("SELECT Qty * 1000 + Units FROM StockBal WHERE Code = 'S002' AND SecID = 2")).toDouble();
        QCOMPARE(before - after, 360.0);
        const qint64 rows = count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ?"), {n});
        QCOMPARE(rows, 5);  // the burger's three ingredients, the cappuccino's two
        // A second receive replaces the rows instead of adding to them.
        ReceiveInvoice(db(), n);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ?"), {n}), rows);
        // The beef balance stays where the first receive left it, so the second receive takes no
        // stock twice.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Qty * 1000 + Units FROM StockBal WHERE Code = 'S002' AND SecID = 2")).toDouble(), after);
    }

    void receivingTakesTheStoredInvoice()
    {
        // A staff meal (25 % off) of one burger: 1150 less 287.50, due 863.
        Header h = header(QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("ST1")});
        h.lines = {line(1, QStringLiteral("201"), QStringLiteral("Classic Burger"), 310, 1150, 1)};
        const SaveResult r = SaveInvoice(db(), h);
        QVERIFY2(!r.refusal.refused(), qPrintable(r.refusal.message));
        // Loaded back, two portions of chips added but not saved.
        h.lines = LoadForEdit(db(), r.invNo, true).lines;
        // The chips line exists only in memory. ReceiveInvoice is given only the invoice number,
        // so it works from the stored lines.
        h.lines << line(2, QStringLiteral("206"), QStringLiteral("Chips"), 40, 300, 2);
        const auto rec = [&] { return scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {r.invNo}).toDouble(); };
        const auto chipsUsed = [&] {
            return count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ? AND MCode = '206'"), {r.invNo});
        };
        Received received = ReceiveInvoice(db(), r.invNo);
        QVERIFY(!received.refused());
        // 1150 less 25 % is 862.5, and the due rounds away from zero to 863. No chips row is
        // written because the chips were never saved.
        QCOMPARE(received.amount, 863.0);
        QCOMPARE(rec(), 863.0);
        QCOMPARE(chipsUsed(), 0);
        // Saved with the chips, then received again: the new stored figures.
        h.editMode = true;
        h.invNo = r.invNo;
        // Edit mode with the saved number rewrites the stored lines, now the burger plus 2 x 300
        // chips, 1750 in all.
        QVERIFY(!SaveInvoice(db(), h).refusal.refused());
        received = ReceiveInvoice(db(), r.invNo);
        QCOMPARE(received.amount, 1313.0);  // 1750 less 437.50, halves away from zero
        QCOMPARE(rec(), 1313.0);
        // Two portions of chips still give one RecipeQty row, one per recipe row of the item.
        QCOMPARE(chipsUsed(), 1);
    }

    void receivingAgainGivesBackWhatWasTakenOff()
    {
        auto potatoes = [&] {
            return scalar(db(), QStringLiteral("SELECT Qty * 1000 + Units FROM StockBal WHERE Code = 'S001' AND SecID = 2")).toDouble();
        };
        const double start = potatoes();
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("R1")});
        h.lines = {burger(), line(2, QStringLiteral("206"), QStringLiteral("Chips"), 0.4, 3, 2)};
        const SaveResult r = SaveInvoice(db(), h);
        QVERIFY(!r.refusal.refused());
        ReceiveInvoice(db(), r.invNo);
        // The second receive below brings potatoes back to the start once the chips are gone, so
        // the burger uses none. All 500 g come from the two chips portions, 250 g each.
        QCOMPARE(start - potatoes(), 500.0);
        // Re-saved without the chips, then received again.
        execute(db(), QStringLiteral("DELETE FROM Invoice WHERE InvNo = ? AND MCode = '206'"), {r.invNo});
        // The second receive gives back what the first took off and applies only the lines now
        // stored.
        ReceiveInvoice(db(), r.invNo);
        QCOMPARE(potatoes(), start);
    }

    void savingAnInvoiceDeletedMeanwhile()
    {
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("D1")});
        h.editMode = true;
        h.invNo = 4242;
        // Edit mode on invoice 4242, which was never stored: the save throws SqlError instead of
        // returning a refusal, and no lines are left under that number.
        QVERIFY_THROWS_EXCEPTION(SqlError, SaveInvoice(db(), h));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = 4242")), 0);
    }

    void lookUpsOfTheScreen()
    {
        // Order type 1 carries STS at 16 %, type 3 a 25 % discount, and 99 is unknown; the first
        // order type is 1.
        const OrderType dineIn = OrderTypeInfo(db(), 1);
        QVERIFY(dineIn.found && dineIn.sts);
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(dineIn.name).arg(dineIn.stsRate).arg(OrderTypeInfo(db(), 3).discountPercent),
                 QStringLiteral("Dine In|16|25"));
        QVERIFY(!OrderTypeInfo(db(), 99).found);
        QCOMPARE(FirstOrderType(db()).id, 1);
        QCOMPARE(FirstOrderType(db()).stsRate, 16.0);

        // The open dine-in on table 11 makes that table occupied. The reseed keeps generated
        // numbers above 4, so NextInvoice later forecasts 5.
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, OrdID, Locked) VALUES (4, '2024-03-04', 11, 1, 1)"));
        Dialect::of(db()).reseedIdentity(db(), QStringLiteral("InvM"), QStringLiteral("InvNo"));
        auto ids = [](const QList<Pick> &rows) {
            QList<qint64> l;
            for (const Pick &p : rows)
                l << p.id;
            return l;
        };
        // A name finds tables by name only; a dine-in is never offered Take Away's 0.
        QCOMPARE(ids(FindTables(db(), QStringLiteral("table 1"), false)), (QList<qint64>{1, 10, 11, 12}));
        QCOMPARE(ids(FindTables(db(), QStringLiteral("table 1"), true)), (QList<qint64>{1, 10, 12}));  // 11 is occupied
        QCOMPARE(ids(FindTables(db(), QStringLiteral("7"), true)), QList<qint64>{7});
        // Off dine-in, searching "0" lists Take Away's table 0 first. For a dine-in, neither "0"
        // nor "take" offers it.
        QCOMPARE(ids(FindTables(db(), QStringLiteral("0"), false)).value(0), 0);
        QVERIFY(!ids(FindTables(db(), QStringLiteral("0"), true)).contains(0));
        QVERIFY(FindTables(db(), QStringLiteral("take"), true).isEmpty());
        // Waiter search by "s" matches waiter 1 alone, while "3" finds waiter 3 by number.
        QCOMPARE(ids(FindWaiters(db(), QStringLiteral("s"))), QList<qint64>{1});
        QCOMPARE(FindWaiters(db(), QStringLiteral("3")).value(0).name, QStringLiteral("Aisha Khan"));

        const MenuItemInfo burger = MenuItemByCode(db(), QStringLiteral("201"));
        QVERIFY(burger.found);
        QCOMPARE(QStringLiteral("%1|%2").arg(burger.name).arg(burger.rate), QStringLiteral("Classic Burger|1150"));
        // Codes match whole, so "20" does not find 201.
        QVERIFY(!MenuItemByCode(db(), QStringLiteral("20")).found);
        QCOMPARE(CountMenuMatches(db(), QStringLiteral("cho")), 1);  // Chocolate Cake
        // MenuSearch only builds the SQL and its binds. Run here, it must return as many rows as
        // CountMenuMatches counts for the same text.
        const GridQuery search = MenuSearch(QStringLiteral("c"));
        Query q(db());
        q.exec(search.sql, search.binds);
        int rows = 0;
        while (q.next())
            ++rows;
        QCOMPARE(rows, int(CountMenuMatches(db(), QStringLiteral("c"))));

        execute(db(), QStringLiteral("INSERT INTO InvQtNo VALUES (4, '31', 1, 'cancelled')"));
        // Spaces around the number are trimmed before the check, and a cancelled ticket still
        // counts as taken.
        QVERIFY(QtNumberTaken(db(), QStringLiteral(" 31 ")));
        QVERIFY(!QtNumberTaken(db(), QStringLiteral("32")));
        const NewInvoice next = NextInvoice(db());
        QCOMPARE(next.forecast, 5);
        // lastInvDate is the date of the newest invoice, the seeded invoice 4.
        QCOMPARE(next.lastInvDate, QDate(2024, 3, 4));
        QVERIFY(InvoiceExists(db(), 4) && !InvoiceExists(db(), 5));
        // What the printed invoice and the kitchen list read, line by line.
        execute(db(), QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net) VALUES "
                                     "(4, 2, '402', 'CAPPUCCINO', 45, 300, 1, 300), (4, 1, '201', 'CLASSIC BURGER', 310, 1150, 2, 2300)"));
        // The lines are inserted with SNO 2 first, so CLASSIC BURGER on the first row shows that
        // each query orders by SNO. A five-column layout has the name in its second column; the
        // others have it in their first.
        for (const GridQuery &lines : {InvoicePrintLines(4, true), InvoicePrintLines(4, false), KitchenListLines(4)}) {
            Query l(db());
            l.exec(lines.sql, lines.binds);
            QVERIFY(l.next());
            QCOMPARE(l.value(l.columnCount() == 5 ? 1 : 0).toString(), QStringLiteral("CLASSIC BURGER"));
        }
        Query laser(db());
        // Bound by hand with the invoice number alone, the laser layout of InvoicePrintLines(4,
        // true) reads five columns.
        laser.exec(InvoicePrintLines(4, true).sql, {4});
        QCOMPARE(laser.columnCount(), 5);
    }

    void loadBackOpenInvoicesAndSwap()
    {
        // An open dine-in invoice on table 3 with two lines, one ticket kept and one cancelled.
        Header h = header(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"), {QStringLiteral("41")});
        h.lines = {burger(1, 2), line(2, QStringLiteral("402"), QStringLiteral("Cappuccino"), 0.45, 3, 1)};
        h.persons = 4;
        const SaveResult r = SaveInvoice(db(), h);
        QVERIFY(!r.refusal.refused());
        // Adds a cancelled ticket 40 to the same invoice; loading back must list only the live
        // ticket 41.
        execute(db(), QStringLiteral("INSERT INTO InvQtNo VALUES (?, '40', 1, 'cancelled')"), {r.invNo});

        // Loaded with false, the lines come back read-only, as the second line reports "stays";
        // loading with true below makes them editable.
        const LoadedInvoice l = LoadForEdit(db(), r.invNo, false);
        QVERIFY(l.found);
        // Waiter and table come back with their master names, and persons as saved.
        QCOMPARE(QStringLiteral("%1 %2|%3 %4|%5|%6").arg(l.waiter).arg(l.waiterName).arg(l.table).arg(l.tableName).arg(l.order.name, l.persons),
                 QStringLiteral("2 Tom Becker|3 Table 3|Dine In|4"));
        QCOMPARE(l.qtNumbers, QStringList{QStringLiteral("41")});
        QCOMPARE(l.lines.size(), 2);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(l.lines[1].sno).arg(l.lines[1].code).arg(l.lines[1].total)
                     .arg(l.lines[1].editable ? QStringLiteral("changes") : QStringLiteral("stays")),
                 QStringLiteral("2 402 3 stays"));
        QVERIFY(LoadForEdit(db(), r.invNo, true).lines[0].editable);
        // An unknown number loads as not found rather than throwing.
        QVERIFY(!LoadForEdit(db(), 987654, true).found);

        // Another open invoice on table 5, dated another day.
        execute(db(), QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, Locked) VALUES ('2024-03-01', 5, 1, 1)"));
        // With false, only open invoices dated the given day are listed; true lists every open
        // invoice, highest number first.
        QCOMPARE(OpenInvoices(db(), false, QDate(2024, 3, 5)).size(), 1);
        const QList<OpenInvoice> all = OpenInvoices(db(), true, QDate(2024, 3, 5));
        QCOMPARE(all.size(), 2);
        QVERIFY(all[0].invNo > all[1].invNo);
        // Tables 3 and 5 are occupied, and all twelve fixture tables are offered for a swap.
        QCOMPARE(SwapLists(db()).occupied, (QList<qint64>{3, 5}));
        QCOMPARE(SwapLists(db()).all.size(), 12);
        // The screen reads both in one statement: the same lists.
        const PanelLists both = OpenAndSwapLists(db(), true, QDate(2024, 3, 5));
        // The combined statement must give exactly what the separate calls give.
        QCOMPARE(both.tables.occupied, SwapLists(db()).occupied);
        QCOMPARE(both.tables.all, SwapLists(db()).all);
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(both.open.size()).arg(both.open[0].invNo).arg(both.open[1].table),
                 QStringLiteral("2 %1 %2").arg(all[0].invNo).arg(all[1].table));
        QCOMPARE(OpenAndSwapLists(db(), false, QDate(2024, 3, 5)).open.size(), 1);
        // The swap exchanges the open invoices of tables 3 and 5. This invoice moves to 5 and the
        // other comes to 3, which still holds one open invoice.
        SwapTables(db(), 3, 5);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT TNO FROM InvM WHERE InvNo = ?"), {r.invNo}).toInt(), 5);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 3 AND Locked = 1")), 1);
    }

    void linesTakeSensibleQuantities_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("taken");
        // Only whole quantities from 1 to kMaxQuantity are taken; zero, negatives, 1e20, infinity
        // and fractions such as 2.5 are refused.
        QTest::newRow("one") << 1.0 << true;
        QTest::newRow("the most") << kMaxQuantity << true;
        QTest::newRow("none") << 0.0 << false;
        QTest::newRow("below zero") << -1.0 << false;
        QTest::newRow("twenty digits") << 99999999999999999999.0 << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("a part") << 2.5 << false;
    }
    void linesTakeSensibleQuantities()
    {
        QFETCH(double, quantity);
        QFETCH(bool, taken);
        // CheckLine is tried on its own first, then the same quantity as the second line of a full
        // save.
        QCOMPARE(!CheckLine(burger(1, quantity)).refused(), taken);
        // The save checks every line too: one bad line and nothing is written.
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("Q1")});
        h.lines = {line(1, QStringLiteral("402"), QStringLiteral("Cappuccino"), 0.45, 3, 1), burger(2, quantity)};
        const SaveResult r = SaveInvoice(db(), h);
        // One refused line refuses the whole invoice, so the good cappuccino line before it is not
        // written either.
        QCOMPARE(r.refusal.message, taken ? QString() : QStringLiteral("Enter a quantity from 1 to 9999 please."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), taken ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice")), taken ? 2 : 0);
    }

    void lineFiguresOutOfRange_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("message");
        // Rate, cost and line total each have their own message, and all share the range 0.00 to
        // 999,999,999.99.
        const QString rate = QStringLiteral("Rate must be a number from 0.00 to 999,999,999.99.");
        QTest::newRow("rate of 1e300") << "201" << 3.1 << 1e300 << 1.0 << rate;
        QTest::newRow("rate below zero") << "201" << 3.1 << -11.5 << 1.0 << rate;
        QTest::newRow("rate not a number") << "201" << 3.1 << std::numeric_limits<double>::quiet_NaN() << 1.0 << rate;
        QTest::newRow("cost of 1e308") << "201" << 1e308 << 11.5 << 1.0 << "Cost must be a number from 0.00 to 999,999,999.99.";
        // 999,999,999 and 9999 are each within range, but their product, about 1e13, is not.
        QTest::newRow("line total past the range") << "201" << 3.1 << 999999999.0 << 9999.0
                                                   << "The line total must be a number from 0.00 to 999,999,999.99.";
        // An unknown menu code is refused with a message naming that code.
        QTest::newRow("an item not on the menu") << "ZZZ9" << 3.1 << 11.5 << 1.0
                                                 << "The item \"ZZZ9\" is not on the menu. Select an item please.";
    }
    void lineFiguresOutOfRange()
    {
        QFETCH(QString, code);
        QFETCH(double, cost);
        QFETCH(double, rate);
        QFETCH(double, quantity);
        QFETCH(QString, message);
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("F1")});
        h.lines = {burger(), line(2, code, QStringLiteral("x"), cost, rate, quantity)};
        const SaveResult r = SaveInvoice(db(), h);
        QCOMPARE(r.refusal.message, message);
        // Every case moves the focus to the code field of the bad line, and nothing is written.
        QCOMPARE(r.refusal.field, QStringLiteral("code"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice")), 0);
    }

    void headerFiguresOutOfRange_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("lines");        // lines of one item each at `rate`
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("stsRate");   // of the take-away order type
        QTest::addColumn<QString>("message");
        const QString persons = QStringLiteral("Persons must be a whole number from 0 to 9,999.");
        const QString table = QStringLiteral("Enter a valid table # Please.");
        const QString total = QStringLiteral("The invoice total must be a number from 0.00 to 999,999,999.99.");
        QTest::newRow("persons below zero") << "2" << "0" << "-7" << 1 << 1 << 11.5 << 0.0 << persons;
        QTest::newRow("persons of five digits") << "2" << "0" << "99999" << 1 << 1 << 11.5 << 0.0 << persons;
        QTest::newRow("persons typed 12-3") << "2" << "0" << "12-3" << 1 << 1 << 11.5 << 0.0 << persons;
        QTest::newRow("a table below zero") << "2" << "-3" << "1" << 1 << 1 << 11.5 << 0.0 << table;
        QTest::newRow("a dine-in table that does not exist") << "1" << "77" << "1" << 1 << 1 << 11.5 << 0.0 << table;
        QTest::newRow("a shift that does not exist") << "2" << "0" << "1" << 99 << 1 << 11.5 << 0.0 << "Select a valid shift please.";
        QTest::newRow("a line at 1e300") << "2" << "0" << "1" << 1 << 1 << 1e300 << 0.0
                                         << "Rate must be a number from 0.00 to 999,999,999.99.";
        // Two lines of 999,999,999 each pass the line checks but add up to 1,999,999,998, past the
        // invoice limit.
        QTest::newRow("lines adding up past the range") << "2" << "0" << "1" << 1 << 2 << 999999999.0 << 0.0 << total;
        // A negative STS rate on take-away, set for this row only, refuses the save on STS.
        QTest::newRow("STS below zero") << "2" << "0" << "1" << 1 << 1 << 11.5 << -50.0 << "STS must be a number from 0.00 to 999,999,999.99.";
    }
    // The totals are worked out from the lines, whatever wrote them.
    void headerFiguresOutOfRange()
    {
        QFETCH(QString, order);
        QFETCH(QString, table);
        QFETCH(QString, persons);
        QFETCH(int, shift);
        QFETCH(int, lines);
        QFETCH(double, rate);
        QFETCH(double, stsRate);
        QFETCH(QString, message);
        const OrderType takeAway = OrderTypeInfo(db(), TakeAway);
        // Restore writes back the take-away STS flag and rate read before the row runs. Its
        // destructor runs even when a failing QCOMPARE returns early, so later tests see the
        // fixture's order type.
        struct Restore {
            QSqlDatabase db;
            OrderType o;
            ~Restore() { execute(db, QStringLiteral("UPDATE Orders SET STS = ?, STSValue = ? WHERE OrdID = ?"), {o.sts ? 1 : 0, o.stsRate, o.id}); }
        } restore{db(), takeAway};
        // Rows with stsRate 0 leave the order type as the fixture has it.
        if (stsRate != 0)
            execute(db(), QStringLiteral("UPDATE Orders SET STS = 1, STSValue = ? WHERE OrdID = 2"), {stsRate});
        Header h = header(order, table, QStringLiteral("1"), {QStringLiteral("RG1")});
        // TypedPersons parses the typed persons text; entries such as "12-3" or five digits must
        // be refused by the save.
        h.persons = TypedPersons(persons);
        h.shift = shift;
        h.lines.clear();
        for (int sno = 1; sno <= lines; ++sno)
            h.lines << line(sno, QStringLiteral("201"), QStringLiteral("Classic Burger"), 3.1, rate, 1);
        const SaveResult r = SaveInvoice(db(), h);
        QCOMPARE(r.refusal.message, message);
        // Nothing written: no invoice, no line, no ticket.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvQtNo")), 0);
    }

    void slipsRefusedAtSave_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("discount above the bill") << 1 << 20.0 << "The discount cannot be more than the net total. Correct it please.";
        // One burger at 11.5 bills 12 after rounding, so a discount of 12 leaves a due of 0 and is
        // taken, while 20 is refused.
        QTest::newRow("discount equal to the bill") << 1 << 12.0 << "";
        // An invoice with no lines is refused and writes no InvM or ticket row.
        QTest::newRow("no lines") << 0 << 0.0 << "This invoice has no items. Enter an item before saving please.";
    }
    void slipsRefusedAtSave()
    {
        QFETCH(int, lines);
        QFETCH(double, discount);
        QFETCH(QString, refusal);
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("S1")});
        h.lines.clear();
        for (int i = 1; i <= lines; ++i)
            h.lines << burger(i);
        h.discount = discount;  // a bill of 12.00
        const SaveResult r = SaveInvoice(db(), h);
        QCOMPARE(r.refusal.message, refusal);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvQtNo")), refusal.isEmpty() ? 1 : 0);
    }

    void savedBeforeAnyShiftIsSetUp_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("refusal");
        // A new café has no shifts yet: the invoice carries the program's own "1    Morning".
        QTest::newRow("the program's own shift") << 1 << "";
        QTest::newRow("any other") << 2 << "Select a valid shift please.";
    }
    void savedBeforeAnyShiftIsSetUp()
    {
        QFETCH(int, shift);
        QFETCH(QString, refusal);
        Transaction tx(db());  // the shifts come back when the test ends
        // With Shifts empty, the save is checked against the program's own shift 1 alone.
        execute(db(), QStringLiteral("DELETE FROM Shifts"));
        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("N1")});
        h.shift = shift;
        const SaveResult r = SaveInvoice(db(), h);
        QCOMPARE(r.refusal.message, refusal);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), refusal.isEmpty() ? 1 : 0);
    }

    void aCancelledInvoiceIsNeitherSavedNorReceived()
    {
        // Sold at rate 3 and received, so Rec is 3 before another till cancels the invoice.
        const SaveResult r = sell(db(), 1, QStringLiteral("C1"), {QStringLiteral("201")});
        QVERIFY(!r.refusal.refused());
        QVERIFY(!ReceiveInvoice(db(), r.invNo).refused());
        const QMap<QString, double> stock = stockFigures();
        // Cancelled on another till (the invoice view).
        execute(db(), QStringLiteral("UPDATE InvM SET Cancelled = 1, Locked = 0 WHERE InvNo = ?"), {r.invNo});

        Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("C1")});
        h.editMode = true;
        h.invNo = r.invNo;
        // Quantity 2 here, so a stored quantity of 1 afterwards shows the refused save changed
        // nothing.
        h.lines = {burger(1, 2)};
        const SaveResult again = SaveInvoice(db(), h);
        QCOMPARE(again.refusal.message, QStringLiteral("This invoice has been cancelled. It cannot be saved."));
        const Refusal paid = ReceiveInvoice(db(), r.invNo);
        QCOMPARE(paid.message, QStringLiteral("This invoice has been cancelled. It cannot be received."));
        // Neither the refused save nor the refused receive touches the invoice: still cancelled,
        // closed, Rec 3, one line at quantity 1, and every stock balance unchanged.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CAST(Cancelled AS TEXT) || '|' || CAST(Locked AS TEXT) || '|' || "
                                             "CAST(CAST(Rec AS INTEGER) AS TEXT) FROM InvM WHERE InvNo = ?"), {r.invNo}).toString(),
                 QStringLiteral("1|0|3"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ? AND Qty = 1"), {r.invNo}), 1);
        QCOMPARE(stockFigures(), stock);
        // A number that was never stored gets a refusal naming it, not an exception.
        QCOMPARE(ReceiveInvoice(db(), 987654).message, QStringLiteral("The invoice 987654 no longer exists."));
    }

    void refusedSavesLeaveNoStatementOnTheServer()
    {
        // pg_prepared_statements lists the prepared statements of the current PostgreSQL session,
        // so the check can run only on that backend.
        if (!TestDb::isPostgres())
            QSKIP("prepared statements live on a PostgreSQL server only");
        QVERIFY(!sell(db(), 1, QStringLiteral("P1"), {QStringLiteral("201")}).refusal.refused());
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"));
        for (int i = 0; i < 20; ++i)  // the ticket number is taken: refused by its key
            QCOMPARE(sell(db(), 1, QStringLiteral("P1"), {QStringLiteral("201")}).refusal.title, QStringLiteral("QT#"));
        // Twenty refused saves leave the count where the first, accepted sale left it: a refused
        // save leaves no prepared statement behind.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")), before);
    }

    // A till saves an invoice it loaded back only over the invoice as it loaded it.
    void loadedBackInvoiceChangedElsewhere_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("saved with another line") << "save";
        QTest::newRow("received") << "receive";
        QTest::newRow("a ticket cancelled") << "ticket";
    }
    void loadedBackInvoiceChangedElsewhere()
    {
        QFETCH(QString, elsewhere);
        const SaveResult sold = sell(db(), 1, QStringLiteral("LB1"), {QStringLiteral("201")});
        QVERIFY(!sold.refusal.refused());
        const qint64 n = sold.invNo;
        // Builds an edit of invoice n from what was loaded: its stamp and lines plus one new line
        // of code at quantity 2 and rate 3, saved as user on connection c.
        auto edit = [&](const QSqlDatabase &c, int user, const LoadedInvoice &l, const QString &code) {
            Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("LB1")});
            h.editMode = true;
            h.invNo = n;
            h.user = user;
            h.stamp = l.stamp;
            h.lines = l.lines;
            h.lines << line(int(l.lines.size()) + 1, code, code, 1, 3, 2);
            return SaveInvoice(c, h);
        };
        const LoadedInvoice mine = LoadForEdit(db(), n, true);
        // A loaded invoice carries a stamp, and a save made with it is checked against what is
        // stored now.
        QVERIFY(mine.found && !mine.stamp.isEmpty());
        {
            // A second connection named "other" plays the other till. The handle ends with the
            // block, before closeDatabase removes the connection.
            const QSqlDatabase other = openDatabase(m_db->source(), LoginMode::Server, {}, QStringLiteral("other"));
            if (elsewhere == QLatin1String("save"))
                QVERIFY(!edit(other, 2, LoadForEdit(other, n, true), QStringLiteral("206")).refusal.refused());
            else if (elsewhere == QLatin1String("receive"))
                QVERIFY(!ReceiveInvoice(other, n).refused());
            else
                execute(other, QStringLiteral("UPDATE InvQtNo SET Cancelled = 1 WHERE InvNo = ?"), {n});
        }
        closeDatabase(QStringLiteral("other"));
        const auto stored = [&] {
            Query q(db());
            // Line count, net sum and highest code fingerprint the stored lines, so a refused save
            // can be shown to have changed nothing.
            q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Net), 0), MAX(MCode) FROM Invoice WHERE InvNo = ?"), {n});
            q.next();
            return QStringLiteral("%1|%2|%3").arg(q.value(0).toInt()).arg(q.value(1).toDouble()).arg(q.value(2).toString());
        };
        const QString before = stored();
        // Saves with the stamp loaded before the other till acted, so the save is refused in all
        // three cases.
        const SaveResult late = edit(db(), 1, mine, QStringLiteral("303"));
        QCOMPARE(late.refusal.message, ChangedElsewhereMessage(QStringLiteral("Invoice %1").arg(n)));
        QCOMPARE(stored(), before);
        // Loaded again, it saves once; what it loaded is then no longer what is stored.
        const LoadedInvoice again = LoadForEdit(db(), n, true);
        const SaveResult saved = edit(db(), 1, again, QStringLiteral("303"));
        QVERIFY2(!saved.refusal.refused(), qPrintable(saved.refusal.message));
        // The highest code is now 303, so the save made after reloading went through.
        QCOMPARE(stored().section(QLatin1Char('|'), 2), QStringLiteral("303"));
        // Reusing the same loaded stamp is refused: a save changes what the stamp describes, so
        // each load saves once.
        QCOMPARE(edit(db(), 1, again, QStringLiteral("303")).refusal.title, QStringLiteral("NOT Saved"));
    }

    // Two tills that loaded back one invoice save it at the same moment: one
    // saves, the other is refused, and the stored lines are the saver's whole.
    void twoTillsSaveOneLoadedInvoice()
    {
        const SaveResult sold = sell(db(), 1, QStringLiteral("TT1"), {QStringLiteral("201")});
        QVERIFY(!sold.refusal.refused());
        const qint64 n = sold.invNo;
        const int rounds = 6;
        // Two tills, six rounds. In each round both tills load the invoice, meet, then save with
        // their own line at quantity round + 1.
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const LoadedInvoice l = LoadForEdit(t.db, n, true);
            Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("TT1")});
            h.editMode = true;
            h.invNo = n;
            h.user = t.number;
            h.stamp = l.stamp;
            h.lines = l.lines;
            h.lines << line(int(l.lines.size()) + 1, t.number == 1 ? QStringLiteral("206") : QStringLiteral("303"), QStringLiteral("x"),
                            1, 3, double(t.round + 1));
            t.meet();
            const SaveResult s = SaveInvoice(t.db, h);
            return TillOutcome::of(s.refusal, n);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, rounds);
        // Each round gives exactly one refusal, the changed-elsewhere message, and no errors.
        QCOMPARE(r.refusals, QStringList(rounds, ChangedElsewhereMessage(QStringLiteral("Invoice %1").arg(n))));
        // Each round adds the saver's line to what the round before stored: none is lost, none twice.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 1 + rounds);
        // The sold burger line bills 3, and round r's saver adds 3 x (r + 1). Six rounds add 3 x
        // 21 = 63, for 66 in all.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Net) FROM Invoice WHERE InvNo = ?"), {n}).toDouble(),
                 3.0 + 3.0 * rounds * (rounds + 1) / 2);
    }

    void savingAndReceivingAtOnce()
    {
        // One till saves a loaded-back invoice with chips added while another
        // receives it. Whichever goes first, a received invoice holds the due
        // amount of its stored lines, and its recipe use is theirs.
        const int rounds = 8;
        QList<qint64> invoices;
        QList<QList<Line>> changed;
        for (int r = 0; r < rounds; ++r) {
            const SaveResult s = sell(db(), 1, QStringLiteral("SR%1").arg(r), {QStringLiteral("201")});
            QVERIFY(!s.refusal.refused());
            invoices << s.invNo;
            // Each changed list is the loaded burger plus two chips at 3, a due of 9, built before
            // the tills start.
            changed << (LoadForEdit(db(), s.invNo, true).lines << line(2, QStringLiteral("206"), QStringLiteral("206"), 1, 3, 2));
        }
        const TillsResult result = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const qint64 n = invoices[t.round];
            t.meet();
            // Till 2 receives while till 1 saves the same round's invoice in edit mode; no stamp
            // is set on this header.
            if (t.number == 2)
                return TillOutcome::of(ReceiveInvoice(t.db, n));
            Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), {QStringLiteral("SR%1").arg(t.round)});
            h.editMode = true;
            h.invNo = n;
            h.lines = changed[t.round];
            return TillOutcome::of(SaveInvoice(t.db, h).refusal);
        });
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errorText()));
        QVERIFY2(result.refusals.isEmpty(), qPrintable(result.refusalText()));
        for (qint64 n : std::as_const(invoices)) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 2);
            // count reads the single Locked value here, and 0 means the receive ran after the
            // save.
            const bool received = count(QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}) == 0;
            // Received before the save: open again, still holding the burger's amount.
            const double rec = scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble();
            // 9 is the burger's 3 plus the chips' 6. A 3 means the save came second and left the
            // invoice open with the earlier Rec.
            QCOMPARE(rec, received ? 9.0 : 3.0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ? AND MCode = '206'"), {n}), received ? 1 : 0);
        }
    }

    void twoTillsReceiveTheSameIngredients_data()
    {
        QTest::addColumn<bool>("recount");
        QTest::newRow("two tills") << false;
        QTest::newRow("two tills and a recount") << true;
    }
    void twoTillsReceiveTheSameIngredients()
    {
        // Burgers, chips, coffees: beef, potatoes, milk and coffee beans in both tills' sales.
        QFETCH(bool, recount);
        // Recounting first makes the start figures the recount's own, so they can be compared with
        // the final recount.
        QM_CHECK(RecountAllStock(db()));
        const QMap<QString, double> start = stockFigures();
        const QStringList order{QStringLiteral("201"), QStringLiteral("206"), QStringLiteral("402"), QStringLiteral("403")};
        const int rounds = 12;
        // A third till recounts the stock while the other two sell, every round.
        const TillsResult r = RunTills(m_db->source(), recount ? 3 : 2, rounds, [&](Till &t) {
            if (t.number == 3) {
                RecountAllStock(t.db);
                // A recounting third till also reports a save each round, hence saves = tills x
                // rounds.
                return TillOutcome::saved();
            }
            // The ticket R<till>-<round> is unique to each till and round, so no sale is refused
            // for its ticket.
            const SaveResult s = sell(t.db, t.number, QStringLiteral("R%1-%2").arg(t.number).arg(t.round), order);
            if (s.refusal.refused())
                return TillOutcome::of(s.refusal);
            // Every fourth sale is received twice: the second moves nothing.
            for (int times = t.round % 4 == 0 ? 2 : 1; times > 0; --times)
                if (const Received rec = ReceiveInvoice(t.db, s.invNo); rec.refused())
                    return TillOutcome::of(rec);
            return TillOutcome::saved(s.invNo);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        QCOMPARE(r.saves, (recount ? 3 : 2) * rounds);

        // Every sale once: 2 tills x rounds x 8 recipe lines.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty")), 2 * rounds * 8);
        // Milk per sale is 150 + 220 = 370 ml, so 2 x 12 x 370 = 8880 ml leaves section 3, double
        // receives included.
        const QMap<QString, double> stored = stockFigures();
        // Milk in the bar: 150 ml a cappuccino, 220 ml a latte.
        QCOMPARE(start.value(QStringLiteral("S014@3")) - stored.value(QStringLiteral("S014@3")), 2.0 * rounds * 370);
        // A final recount must match, key by key within 1e-6, the balances the receives kept,
        // including while recounts ran beside them.
        QM_CHECK(RecountAllStock(db()));
        const QMap<QString, double> recounted = stockFigures();
        QCOMPARE(stored.keys(), recounted.keys());
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            QVERIFY2(qAbs(it.value() - recounted.value(it.key())) < 1e-6,
                     qPrintable(QStringLiteral("%1: stored %2, recounted %3").arg(it.key()).arg(it.value()).arg(recounted.value(it.key()))));
    }

    void twoTillsTakeTicketNumbersInOppositeOrder()
    {
        const int rounds = 15;
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            // Round r's tickets are X<r> and Y<r>. Till 1 asks for them in that order, till 2 in
            // reverse.
            const QString x = QStringLiteral("X%1").arg(t.round), y = QStringLiteral("Y%1").arg(t.round);
            Header h = header(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"), t.number == 1 ? QStringList{x, y} : QStringList{y, x});
            h.user = t.number;
            h.lines = {line(1, QStringLiteral("404"), QStringLiteral("Black Tea"), 0.15, 2, 1)};
            t.meet();
            return TillOutcome::of(SaveInvoice(t.db, h).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // A round's two tills want the same two numbers: one saves, the other is refused.
        QCOMPARE(r.saves, rounds);
        // The losing till gets the ticket refusal rather than an error, and each saved invoice
        // holds both its tickets: 2 x 15 = 30 rows.
        QCOMPARE(r.refusals, QStringList(rounds, QStringLiteral("The inserted QTNo is already used. Try another Number please.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvQtNo")), 2 * rounds);
    }

    void twoTillsAtOnce_data()
    {
        QTest::addColumn<bool>("sameTable");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one free table") << true << "Enter a valid table # Please.";
        QTest::newRow("one QT number") << false << "The inserted QTNo is already used. Try another Number please.";
    }
    void twoTillsAtOnce()
    {
        QFETCH(bool, sameTable);
        QFETCH(QString, refusal);
        // Both tills were cleared at the same moment: the same forecast number.
        const qint64 forecast = NextNumber(db(), QStringLiteral("InvM"), QStringLiteral("InvNo"));
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            // Either both tills take table 9 with tickets 101 and 102, or they take tables 10 and
            // 11 while sharing ticket 500. Each case has exactly one conflict.
            Header h = header(QStringLiteral("1"), sameTable ? QStringLiteral("9") : QString::number(9 + t.number),
                              QStringLiteral("1"), {sameTable ? QString::number(100 + t.number) : QStringLiteral("500")});
            h.user = t.number;
            h.invNo = forecast;
            t.meet();
            return TillOutcome::of(SaveInvoice(t.db, h).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals, QStringList{refusal});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 1);
    }
};

// Runs the tests under a QCoreApplication with no GUI. The moc include follows because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestInvoice)
#include "tst_invoice.moc"
