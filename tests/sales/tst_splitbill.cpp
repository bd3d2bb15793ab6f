/*
 * Tests splitting a table's open bill in two and merging the bills of different tables, against a
 * small-café database seeded once for the suite. Each test opens dine-in bills through
 * InvoiceDraft, takes the stamp that LoadForEdit returns, and passes it to MoveLines or
 * MergeInvoices, which refuse when the invoice has changed since that stamp. Results are read back
 * as text through linesOf, totalsOf, tickets, row and audit, so a whole bill compares in a single
 * QCOMPARE. init records the audit log's last ID. cleanup empties bills, lines, tickets, payments
 * and recipe use, and resets the dine-in percentage and the money decimals. The last tests race
 * two tills on separate connections through RunTills.
 */
#include "common/format.h"
#include "common/helpers.h"
#include "common/money.h"
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "sales/payments.h"
#include "sales/splitbill.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;

using Items = QList<QPair<QString, QString>>;
using Moves = QList<LineMove>;

// Splitting a table's bill and merging the bills of tables that joined.
class TestSplitBill : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // The highest audit ID before the current test. audit() and the tests' counts read only rows
    // above it.
    qint64 m_auditFrom = 0;
    QSqlDatabase db() const { return m_db->db(); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }
    // User 1 at terminal TILL<n>, which the audit rows show as CompN.
    static Actor till(int n = 1) { return Actor{1, QStringLiteral("TILL%1").arg(n)}; }

    // Returns a draft on connection c, set to shift 1 and cleared, ready for a new bill or for
    // load(). The caller owns it.
    static std::unique_ptr<InvoiceDraft> cleared(const QSqlDatabase &c)
    {
        auto d = std::make_unique<InvoiceDraft>(c, 1, true);
        d->setShift(1, QStringLiteral("1    Morning"));
        d->clear();
        return d;
    }
    // Stops at the first code not found or line not saved; lines entered before it stay on the
    // draft.
    static bool sell(InvoiceDraft &d, const Items &items)
    {
        for (const auto &[code, quantity] : items)
            if (!d.enterItem(code).found || !d.saveLine(code, quantity).saved)
                return false;
        return true;
    }
    // A saved open invoice (dine-in at `table`, or take-away for table 0), its number.
    qint64 open(int table, const Items &items, const QString &ticket, const QString &discount = {}, const QString &persons = {})
    {
        auto d = cleared(db());
        // Order type 1 is dine-in at a table and 2 is take-away. Only dine-in takes a table, and
        // the 16 % service tax shows up on the dine-in totals.
        d->setOrderType(table > 0 ? QStringLiteral("1") : QStringLiteral("2"));
        if (table > 0)
            d->findTable(QString::number(table));
        d->addTicket(ticket);
        // Waiter 2, whose WID a split-off bill must copy.
        d->findWaiter(QStringLiteral("2"));
        d->setPersons(persons);
        if (!sell(*d, items))
            return 0;
        d->setDiscount(discount);
        const SaveResult r = d->save();
        // 0 for a refused save, which splitBillsLiveOn uses to show that table 4 is taken.
        return r.refusal.refused() ? 0 : r.invNo;
    }
    static const Items &tableBill()
    {
        // 2 burgers 2,300 + 3 cappuccinos 900 + 1 soup 450: net 3,650, tax 584 at 16 %, 4,234 in
        // all.
        static const Items items{{QStringLiteral("201"), QStringLiteral("2")}, {QStringLiteral("402"), QStringLiteral("3")},
                                 {QStringLiteral("101"), QStringLiteral("1")}};
        return items;
    }
    // The stamp a till holds after loading the invoice. A stale stamp makes a split or a merge
    // refuse.
    QByteArray loaded(qint64 n) { return LoadForEdit(db(), n, true).stamp; }
    // "1:201x2, 2:402x3"
    QString linesOf(qint64 n)
    {
        Query q(db());
        // Each row reads SNO:code x quantity = Net, in line order. An invoice with no lines gives
        // an empty string.
        q.exec(QStringLiteral("SELECT SNO, MCode, Qty, Net FROM Invoice WHERE InvNo = ? ORDER BY SNO"), {n});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1:%2x%3=%4").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble()).arg(q.value(3).toDouble());
        return rows.join(QStringLiteral(", "));
    }
    // "NTotal/Stax/Disc"
    QString totalsOf(qint64 n)
    {
        Query q(db());
        q.exec(QStringLiteral("SELECT NTotal, Stax, Disc FROM InvM WHERE InvNo = ?"), {n});
        // Empty when the InvM row is gone. A bill merged away keeps its row and reads 0/0/0.
        return q.next() ? QStringLiteral("%1/%2/%3").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())
                        : QString();
    }
    QString row(qint64 n, const QString &columns)
    {
        // Reads one expression of InvM as text. `columns` goes into the SQL as it is, so tests can
        // pass expressions that join several columns into one string.
        return scalar(db(), QStringLiteral("SELECT %1 FROM InvM WHERE InvNo = ?").arg(columns), {n}).toString();
    }
    QString tickets(qint64 n)
    {
        Query q(db());
        // The tickets held in InvQtNo, which can differ from the InvM.QtNo text.
        q.exec(QStringLiteral("SELECT QtNo FROM InvQtNo WHERE InvNo = ? ORDER BY QtNo"), {n});
        QStringList t;
        while (q.next())
            t << q.value(0).toString();
        return t.join(QLatin1Char(' '));
    }
    QString audit(const QString &action)
    {
        Query q(db());
        // Rows of one action after m_auditFrom, in order, each as invoice, details, [amount] and
        // terminal.
        q.exec(QStringLiteral("SELECT InvNo, Details, Amount, CompN FROM AuditLog WHERE Action = ? AND ID > ? ORDER BY ID"), {action, m_auditFrom});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 [%3] %4").arg(q.value(0).toLongLong()).arg(q.value(1).toString()).arg(q.value(2).toDouble()).arg(q.value(3).toString());
        return rows.join(QLatin1Char('\n'));
    }
    // Stock each section used, by stock item: what the recipe use moved.
    QString recipeUse(const QList<qint64> &invoices)
    {
        QStringList numbers;
        for (qint64 n : invoices)
            numbers << QString::number(n);
        Query q(db());
        // One placeholder per invoice: three numbers give "?, ?, " + "?". Each code's use is
        // summed over all the listed invoices' RecipeQty rows.
        q.exec(QStringLiteral("SELECT Code, SUM(Qty * PerRec / QtyPU) FROM RecipeQty WHERE InvNo IN (%1) GROUP BY Code ORDER BY Code")
                   .arg(QStringLiteral("?, ").repeated(numbers.size() - 1) + QStringLiteral("?")),
               QVariantList(numbers.cbegin(), numbers.cend()));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2").arg(q.value(0).toString()).arg(q.value(1).toDouble());
        return rows.join(QStringLiteral(", "));
    }
    // Every section's stock in loose units, by item and section.
    QMap<QString, double> stockUnits()
    {
        Query q(db());
        // The whole quantity times the unit's divisor, plus the loose units, so each balance
        // compares as a single number keyed code/section.
        q.exec(QStringLiteral("SELECT StockBal.Code, StockBal.SecID, StockBal.Qty * Units.UnitDiv + StockBal.Units FROM StockBal "
                              "INNER JOIN Stock ON Stock.Code = StockBal.Code INNER JOIN Units ON Units.UnID = Stock.UNID"));
        QMap<QString, double> units;
        while (q.next())
            units.insert(QStringLiteral("%1/%2").arg(q.value(0).toString()).arg(q.value(1).toInt()), q.value(2).toDouble());
        return units;
    }
    static QMap<QString, double> change(const QMap<QString, double> &before, const QMap<QString, double> &after)
    {
        QMap<QString, double> moved;
        // Reports after minus before only for keys in `after` that differ by more than 1e-9. A key
        // found only in `before` is not reported.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (std::abs(it.value() - before.value(it.key())) > 1e-9)
                moved.insert(it.key(), it.value() - before.value(it.key()));
        return moved;
    }
    // What the sale summary counts for these invoices: net total, tax, discount, gross.
    QString sales(const QList<qint64> &invoices)
    {
        QStringList numbers;
        for (qint64 n : invoices)
            numbers << QString::number(n);
        Query q(db());
        // Counts only the invoices the sale summary shows: a bill merged away is left out, as
        // merge() checks. Money is formatted at the current decimals with thousands separators.
        q.exec(QStringLiteral("SELECT COUNT(*), SUM(NetT), SUM(STax), SUM(Disc), SUM(GNet), SUM(Rec) FROM QSaleSummary WHERE InvNo IN (%1)")
                   .arg(QStringLiteral("?, ").repeated(numbers.size() - 1) + QStringLiteral("?")),
               QVariantList(numbers.cbegin(), numbers.cend()));
        q.next();
        return QStringLiteral("%1 bills %2/%3/%4/%5 rec %6")
            .arg(q.value(0).toInt())
            .arg(MoneyText(q.value(1).toDouble()), MoneyText(q.value(2).toDouble()), MoneyText(q.value(3).toDouble()),
                 MoneyText(q.value(4).toDouble()), MoneyText(q.value(5).toDouble()));
    }
    // A message of the table with the invoices' numbers in it.
    static QString fill(QString text, qint64 a, qint64 b = 0)
    {
        // Replaces %1 and then %2 as plain text, so messages with neither pass through unchanged,
        // and %2 becomes 0 when b is not given.
        return text.replace(QLatin1String("%1"), QString::number(a)).replace(QLatin1String("%2"), QString::number(b));
    }
    // The stale-stamp refusal for Invoice n.
    static QString changed(qint64 n) { return ChangedElsewhereMessage(QStringLiteral("Invoice %1").arg(n)); }

private slots:
    void initTestCase()
    {
        // Every step must succeed before any test runs: a backend, a temporary workstation, a new
        // database, its schema, then the café's items, recipes and stock.
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }
    // The audit trail is never changed: each test reads what it added.
    void init() { m_auditFrom = count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM AuditLog")); }
    void cleanup()
    {
        // Runs after every test: whole-unit money, no dine-in percentage, and no bills, lines,
        // tickets, payments or recipe use left. The audit log is kept, hence m_auditFrom.
        SetMoneyDecimals(0);
        execute(db(), QStringLiteral("UPDATE Orders SET Disc = 0 WHERE OrdID = 1"));
        for (const char *t : {"Payment", "InvM", "Invoice", "InvQtNo", "RecipeQty"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Which lines go where, and what each bill then totals (16 % STS on dine-in).
    void moveLines_data()
    {
        QTest::addColumn<Moves>("moves");
        QTest::addColumn<QString>("stays");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("totals");   // original | new: NTotal/Stax/Disc
        QTest::addColumn<QString>("refusal");  // %1: the invoice

        // The whole cappuccino line moves and the original renumbers to 1:201, 2:101. 2,750 × 16 %
        // = 440 and 900 × 16 % = 144.
        QTest::newRow("a whole line") << Moves{{2, 3}} << "1:201x2=2300, 2:101x1=450" << "1:402x3=900" << "2750/440/0 | 900/144/0" << "";
        QTest::newRow("part of a line") << Moves{{1, 1}} << "1:201x1=1150, 2:402x3=900, 3:101x1=450" << "1:201x1=1150"
                                        << "2500/400/0 | 1150/184/0" << "";
        QTest::newRow("parts and a whole line") << Moves{{1, 1}, {2, 2}, {3, 1}} << "1:201x1=1150, 2:402x1=300"
                                                << "1:201x1=1150, 2:402x2=600, 3:101x1=450" << "1450/232/0 | 2200/352/0" << "";
        QTest::newRow("one line twice adds up") << Moves{{2, 1}, {2, 1}, {1, 0}} << "1:201x2=2300, 2:402x1=300, 3:101x1=450"
                                                << "1:402x2=600" << "3050/488/0 | 600/96/0" << "";
        // Moving every unit is refused, because the original must keep something.
        QTest::newRow("everything") << Moves{{1, 2}, {2, 3}, {3, 1}} << "" << "" << ""
                                    << "Everything would move: leave at least one item on invoice %1 please.";
        // The allowed range is 0 to the line's quantity, 3 here.
        QTest::newRow("more than the line has") << Moves{{2, 4}} << "" << "" << ""
                                                << "Line 2 (CAPPUCCINO) has 3: enter a quantity from 0 to 3 to move please.";
        QTest::newRow("not whole") << Moves{{1, 0.5}} << "" << "" << "" << "Enter a whole quantity to move please.";
        // A negative quantity gets the same message as a fraction.
        QTest::newRow("below nothing") << Moves{{1, -1}} << "" << "" << "" << "Enter a whole quantity to move please.";
        QTest::newRow("nothing") << Moves{{1, 0}} << "" << "" << "" << "Enter the quantity to move on at least one line please.";
        QTest::newRow("no such line") << Moves{{4, 1}} << "" << "" << "" << "The invoice %1 has no line 4.";
    }
    void moveLines()
    {
        QFETCH(Moves, moves);
        QFETCH(QString, stays);
        QFETCH(QString, moved);
        QFETCH(QString, totals);
        QFETCH(QString, refusal);
        // Table 4, ticket S1, 4 persons.
        const qint64 n = open(4, tableBill(), QStringLiteral("S1"), {}, QStringLiteral("4"));
        QVERIFY(n > 0);
        const QString before = linesOf(n);
        // loaded(n) gives the current stamp, so only the moves themselves can be refused.
        const SplitResult r = MoveLines(db(), n, loaded(n), moves, till());
        QCOMPARE(r.message, fill(refusal, n));
        // A refusal leaves the lines, the number of bills and the audit log untouched.
        if (!refusal.isEmpty()) {
            QCOMPARE(linesOf(n), before);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE ID > ?"), {m_auditFrom}), 0);
            return;
        }
        const qint64 s = r.newInvNo;
        // The new bill is numbered above the original.
        QVERIFY(s > n);
        QCOMPARE(linesOf(n), stays);
        QCOMPARE(linesOf(s), moved);
        QCOMPARE(totalsOf(n) + QStringLiteral(" | ") + totalsOf(s), totals);
        // The two bills' net totals add back up to the unsplit 3,650.
        QCOMPARE(r.original.total + r.split.total, 3650.0);
        // Same table, order type, waiter, shift and date; the original keeps tickets and persons.
        QCOMPARE(row(s, QStringLiteral("CAST(TNO AS TEXT) || '|' || CAST(OrdID AS TEXT) || '|' || CAST(WID AS TEXT) || '|' || "
                                       "CAST(SIT AS TEXT) || '|' || CAST(Persons AS TEXT) || '|' || QtNo || '|' || "
                                       "CAST(Locked AS TEXT) || '|' || CAST(SplitOf AS TEXT)")),
                 QStringLiteral("4|1|2|1|0|S1|1|%1").arg(n));
        QCOMPARE(row(s, QStringLiteral("Dat")), row(n, QStringLiteral("Dat")));
        QCOMPARE(row(n, QStringLiteral("Persons")), QStringLiteral("4"));
        QCOMPARE(tickets(n), QStringLiteral("S1"));
        QCOMPARE(tickets(s), QString());
        // Both open at the table; nothing received.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 4 AND Locked = 1")), 2);
        // Splitting writes no recipe use: stock moves only when a bill is received.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty")), 0);
    }

    void splitIsAudited()
    {
        // Moving a burger and a soup writes two Bill split rows, one for each invoice. Each row
        // lists the moved lines with their amount including tax, (1,150 + 450) × 1.16 = 1,856, and
        // till(7)'s terminal.
        const qint64 n = open(4, tableBill(), QStringLiteral("A1"));
        const SplitResult r = MoveLines(db(), n, loaded(n), {{1, 1}, {3, 1}}, till(7));
        QVERIFY2(!r.refused(), qPrintable(r.message));
        QCOMPARE(audit(QStringLiteral("Bill split")),
                 QStringLiteral("%1 Moved to invoice %2: 201 CLASSIC BURGER x 1, 101 TOMATO SOUP x 1 [1856] TILL7\n"
                                "%2 Split off invoice %1: 201 CLASSIC BURGER x 1, 101 TOMATO SOUP x 1 [1856] TILL7")
                     .arg(n)
                     .arg(r.newInvNo));
    }

    // A typed discount stays on the original; the order type's percentage goes to each bill.
    void discounts_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Moves>("moves");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("refusal");
        // The burgers move. The original keeps 900 + 450 = 1,350 net, 216 tax and its typed 500.
        QTest::newRow("typed: stays") << 0.0 << "500" << Moves{{1, 2}} << "1350/216/500 | 2300/368/0" << "";
        // Only the soup stays: 450 + 72 tax = 522, so a discount of 522 just fits.
        QTest::newRow("typed: just fits") << 0.0 << "522" << Moves{{1, 2}, {2, 3}} << "450/72/522 | 3200/512/0" << "";
        // 600 is more than that 522, so the split is refused and the original keeps its 600.
        QTest::newRow("typed: more than what stays") << 0.0 << "600" << Moves{{1, 2}, {2, 3}} << ""
                                                     << "The discount of invoice %1 (600.00) would be more than its net total "
                                                        "(522.00) once these items move. Lower the discount first please.";
        // 10 % of 1,566 and of 2,668, each worked out on its own bill.
        QTest::newRow("percentage: each bill") << 10.0 << "" << Moves{{1, 2}} << "1350/216/156.6 | 2300/368/266.8" << "";
    }
    void discounts()
    {
        QFETCH(double, percent);
        QFETCH(QString, typed);
        QFETCH(Moves, moves);
        QFETCH(QString, totals);
        QFETCH(QString, refusal);
        // Sets the dine-in order type's percentage before the bill is opened; cleanup resets it.
        execute(db(), QStringLiteral("UPDATE Orders SET Disc = ? WHERE OrdID = 1"), {percent});
        const qint64 n = open(4, tableBill(), QStringLiteral("D1"), typed);
        QVERIFY(n > 0);
        const SplitResult r = MoveLines(db(), n, loaded(n), moves, till());
        QCOMPARE(r.message, fill(refusal, n));
        if (refusal.isEmpty())
            QCOMPARE(totalsOf(n) + QStringLiteral(" | ") + totalsOf(r.newInvNo), totals);
        else
            QCOMPARE(totalsOf(n), QStringLiteral("3650/584/600"));
    }

    // Bills that cannot be split, each refused with nothing written.
    void refusedBills_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("refusal");  // %1: the invoice
        QTest::newRow("take-away") << "take-away" << "The invoice %1 is not a dine-in bill. Only a table's bill can be split.";
        QTest::newRow("cancelled") << "cancelled" << "This invoice has been cancelled. It cannot be split.";
        QTest::newRow("received") << "received" << "The invoice %1 has been received or paid in part. It cannot be split.";
        QTest::newRow("paid in part") << "paid" << "The invoice %1 has been received or paid in part. It cannot be split.";
        // For the two "since" rows the test compares against changed(n) of the real invoice, not
        // this column.
        QTest::newRow("saved on another till since") << "saved since" << changed(0);
        QTest::newRow("received on another till since") << "received since" << changed(0);
        QTest::newRow("gone") << "gone" << "The invoice %1 no longer exists.";
    }
    void refusedBills()
    {
        QFETCH(QString, state);
        QFETCH(QString, refusal);
        // Take-away bills are opened with table 0.
        const qint64 n = open(state == QLatin1String("take-away") ? 0 : 4, tableBill(), QStringLiteral("R1"));
        QVERIFY(n > 0);
        if (state == QLatin1String("cancelled"))
            execute(db(), QStringLiteral("UPDATE InvM SET Cancelled = 1 WHERE InvNo = ?"), {n});
        if (state == QLatin1String("received"))
            QVERIFY(!ReceiveInvoice(db(), n).refused());
        if (state == QLatin1String("paid"))
            execute(db(), QStringLiteral("INSERT INTO Payment (InvNo, PMID, Amount, Tendered) VALUES (?, 2, 100, 100)"), {n});
        // The stamp is taken here, so the "since" steps below make it stale while every other
        // state keeps it current.
        const QByteArray stamp = loaded(n);
        if (state == QLatin1String("saved since")) {
            auto d = cleared(db());
            QVERIFY(d->load(n));
            // Another till's save adds a line of 404 after the stamp.
            QVERIFY(sell(*d, {{QStringLiteral("404"), QStringLiteral("1")}}));
            QVERIFY(!d->save().refusal.refused());
        }
        if (state == QLatin1String("received since"))
            QVERIFY(!ReceiveInvoice(db(), n).refused());
        if (state == QLatin1String("gone"))
            execute(db(), QStringLiteral("DELETE FROM InvM WHERE InvNo = ?"), {n});
        const QString lines = linesOf(n);
        const qint64 bills = count(QStringLiteral("SELECT COUNT(*) FROM InvM"));
        const SplitResult r = MoveLines(db(), n, stamp, {{1, 1}}, till());
        // Both "since" states report the stale stamp for this invoice.
        QCOMPARE(r.message, state.endsWith(QLatin1String("since")) ? changed(n) : fill(refusal, n));
        QCOMPARE(linesOf(n), lines);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), bills);
        // No refusal writes a Bill split audit row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE Action = 'Bill split' AND ID > ?"), {m_auditFrom}), 0);
    }

    // After a split the two bills share the table and are saved and received
    // like any other; no other invoice takes the table.
    void splitBillsLiveOn()
    {
        const qint64 n = open(4, tableBill(), QStringLiteral("L1"));
        const SplitResult r = MoveLines(db(), n, loaded(n), {{1, 1}}, till());
        QVERIFY2(!r.refused(), qPrintable(r.message));
        // Each bill is loaded, gets a 404 at 200 and is saved like any other bill, still at table
        // 4.
        for (qint64 bill : {r.newInvNo, n}) {
            auto d = cleared(db());
            QVERIFY(d->load(bill));
            QCOMPARE(d->table(), qint64(4));
            QVERIFY(sell(*d, {{QStringLiteral("404"), QStringLiteral("1")}}));
            // The split-off bill has no ticket of its own, so it needs one before the save.
            if (d->tickets().isEmpty())
                QVERIFY(!d->addTicket(QStringLiteral("L2")).refusal.refused());  // what was added goes on a ticket of its own
            const SaveResult saved = d->save();
            QVERIFY2(!saved.refusal.refused(), qPrintable(saved.refusal.message));
        }
        QCOMPARE(linesOf(r.newInvNo), QStringLiteral("1:201x1=1150, 2:404x1=200"));
        // InvM.QtNo now shows the new ticket L2.
        QCOMPARE(row(r.newInvNo, QStringLiteral("QtNo")), QStringLiteral("L2"));
        // Table 4 is not free for a new bill.
        QCOMPARE(open(4, {{QStringLiteral("101"), QStringLiteral("1")}}, QStringLiteral("L3")), 0);
        // FindTables with true is the list that merge() finds table 5 in once it is free; table 4
        // must not appear in it.
        for (const Pick &p : FindTables(db(), QStringLiteral("4"), true))
            QVERIFY(p.id != 4);
        // The split-off bill split again: still one family at the table.
        const SplitResult again = MoveLines(db(), r.newInvNo, loaded(r.newInvNo), {{2, 1}}, till());
        QVERIFY2(!again.refused(), qPrintable(again.message));
        // SplitOf names the first bill, not the bill this one was split from.
        QCOMPARE(row(again.newInvNo, QStringLiteral("SplitOf")), QString::number(n));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 4 AND Locked = 1")), 3);
        // Moved to another table, the three go together, and come back together.
        const qint64 other = open(6, {{QStringLiteral("101"), QStringLiteral("1")}}, QStringLiteral("L4"));
        QVERIFY(other > 0);
        // All three open bills of table 4 follow the swap to table 8.
        SwapTables(db(), 4, 8);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 8 AND Locked = 1")), 3);
        // Swapping with table 6, which holds `other`, sends `other` to 8 and the three bills to 6.
        SwapTables(db(), 8, 6);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 6 AND Locked = 1")), 3);
        QCOMPARE(row(other, QStringLiteral("TNO")), QStringLiteral("8"));
    }

    // Split, then both received: the stock moves once per portion sold and
    // the sales count what the unsplit bill would, to the cent.
    void stockAndSalesOnceEach()
    {
        SetMoneyDecimals(2);
        const QMap<QString, double> stockBefore = stockUnits();
        // An unsplit copy of the bill at table 7, received, gives the reference recipe use, stock
        // movement and sales.
        const qint64 whole = open(7, tableBill(), QStringLiteral("W1"));
        QVERIFY(!ReceiveInvoice(db(), whole).refused());
        const QString wholeUse = recipeUse({whole});
        const QMap<QString, double> stockWhole = stockUnits();
        const QMap<QString, double> wholeMoved = change(stockBefore, stockWhole);
        QVERIFY(!wholeMoved.isEmpty());
        QCOMPARE(sales({whole}), QStringLiteral("1 bills 3,650.00/584.00/0.00/4,234.00 rec 4,234.00"));

        const qint64 n = open(4, tableBill(), QStringLiteral("W2"));
        // One burger and two cappuccinos move, then both bills are received.
        const SplitResult r = MoveLines(db(), n, loaded(n), {{1, 1}, {2, 2}}, till());
        QVERIFY2(!r.refused(), qPrintable(r.message));
        QVERIFY(!ReceiveInvoice(db(), n).refused());
        QVERIFY(!ReceiveInvoice(db(), r.newInvNo).refused());
        // The recipe use summed over both bills equals the unsplit bill's use.
        QCOMPARE(recipeUse({n, r.newInvNo}), wholeUse);
        // The stock moves by exactly what the unsplit bill moved it.
        QCOMPARE(change(stockWhole, stockUnits()), wholeMoved);
        // Net, tax, discount and gross of the two bills together match the single bill: 3,650 /
        // 584 / 0 / 4,234.
        QCOMPARE(sales({n, r.newInvNo}), QStringLiteral("2 bills 3,650.00/584.00/0.00/4,234.00 rec 4,234.00"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Amount) FROM Payment WHERE InvNo IN (?, ?)"), {n, r.newInvNo}).toDouble(), 4234.0);
    }

    void merge()
    {
        // Table 4: one burger 1,150, a typed discount of 100, 2 persons.
        const qint64 a = open(4, {{QStringLiteral("201"), QStringLiteral("1")}}, QStringLiteral("M1"), QStringLiteral("100"),
                              QStringLiteral("2"));
        // Table 5: two cappuccinos and a soup, 1,050 net, a discount of 50, 3 persons.
        const qint64 b = open(5, {{QStringLiteral("402"), QStringLiteral("2")}, {QStringLiteral("101"), QStringLiteral("1")}},
                              QStringLiteral("M2"), QStringLiteral("50"), QStringLiteral("3"));
        QVERIFY(a > 0 && b > 0);
        // Only b is offered as a bill to merge into a.
        const QList<MergeCandidate> others = MergeCandidates(db(), a);
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.first().invNo, b);
        QCOMPARE(others.first().tableName, QStringLiteral("Table 5"));
        // Due is net plus 16 % tax less the discount: 1,050 + 168 - 50 = 1,168.
        QCOMPARE(others.first().due, 1050.0 + 168 - 50);
        // b's stamp comes from the candidate list and a's from loading.
        const MergeResult r = MergeInvoices(db(), a, loaded(a), b, others.first().stamp, till(3));
        QVERIFY2(!r.refused(), qPrintable(r.message));
        // b's lines are appended after a's and numbered on.
        QCOMPARE(linesOf(a), QStringLiteral("1:201x1=1150, 2:402x2=600, 3:101x1=450"));
        // Net 1,150 + 1,050 = 2,200, tax 16 % of that is 352, and the discounts add up: 100 + 50.
        QCOMPARE(totalsOf(a), QStringLiteral("2200/352/150"));
        QCOMPARE(row(a, QStringLiteral("QtNo")), QStringLiteral("M1, M2"));
        // Persons add up: 2 + 3. Both tickets are kept in InvM.QtNo and in InvQtNo.
        QCOMPARE(row(a, QStringLiteral("Persons")), QStringLiteral("5"));
        QCOMPARE(tickets(a), QStringLiteral("M1 M2"));
        QCOMPARE(linesOf(b), QString());
        QCOMPARE(totalsOf(b), QStringLiteral("0/0/0"));
        // b is closed and points at a; its row stays but holds no lines or totals.
        QCOMPARE(row(b, QStringLiteral("CAST(Locked AS TEXT) || '|' || CAST(MergedInto AS TEXT)")), QStringLiteral("0|%1").arg(a));
        // Table 5 is free; the merged bill is in no sales figure and cannot be received.
        const QList<Pick> free = FindTables(db(), QStringLiteral("5"), true);
        QVERIFY(std::any_of(free.cbegin(), free.cend(), [](const Pick &p) { return p.id == 5; }));
        // Only a is counted: 2,200 + 352 - 150 = 2,402 gross, with nothing received yet.
        QCOMPARE(sales({a, b}), QStringLiteral("1 bills 2,200.00/352.00/150.00/2,402.00 rec 0.00"));
        QCOMPARE(ReceiveInvoice(db(), b).message, QStringLiteral("The invoice %1 was merged into invoice %2: receive that one.").arg(b).arg(a));
        // The amount in both audit rows is b's due, 1,168.
        QCOMPARE(audit(QStringLiteral("Bills merged")),
                 QStringLiteral("%1 Invoice %2 (table 5) merged in: 402 CAPPUCCINO x 2, 101 TOMATO SOUP x 1 [1168] TILL3\n"
                                "%2 Merged into invoice %1 (table 4): 402 CAPPUCCINO x 2, 101 TOMATO SOUP x 1 [1168] TILL3")
                     .arg(a)
                     .arg(b));
        // Receiving a takes the whole merged amount, 2,402.
        QVERIFY(!ReceiveInvoice(db(), a).refused());
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {a}).toDouble(), 2402.0);
    }

    // A bill split off goes back into the one it came from.
    void mergeBack()
    {
        const qint64 n = open(4, tableBill(), QStringLiteral("B1"));
        const SplitResult s = MoveLines(db(), n, loaded(n), {{1, 1}}, till());
        QVERIFY(!s.refused());
        // Not the other way while the split-off bill is open.
        QCOMPARE(MergeInvoices(db(), s.newInvNo, loaded(s.newInvNo), n, loaded(n), till()).message,
                 QStringLiteral("Bills split off invoice %1 are still open: merge them into it first.").arg(n));
        const MergeResult r = MergeInvoices(db(), n, loaded(n), s.newInvNo, loaded(s.newInvNo), till());
        QVERIFY2(!r.refused(), qPrintable(r.message));
        QCOMPARE(linesOf(n), QStringLiteral("1:201x1=1150, 2:402x3=900, 3:101x1=450, 4:201x1=1150"));
        // The totals are back to the unsplit bill's.
        QCOMPARE(totalsOf(n), QStringLiteral("3650/584/0"));
        QCOMPARE(row(n, QStringLiteral("QtNo")), QStringLiteral("B1"));
        // Only the original stays open at table 4.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 4 AND Locked = 1")), 1);
    }

    void refusedMerges_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("refusal");  // %1: into, %2: from
        QTest::newRow("itself") << "itself" << "An invoice cannot be merged with itself. Choose another invoice please.";
        QTest::newRow("take-away") << "take-away" << "The invoice %2 is not a dine-in bill. Only a table's bill can be merged.";
        QTest::newRow("received") << "received" << "The invoice %2 has been received or paid in part. It cannot be merged.";
        QTest::newRow("cancelled") << "cancelled" << "This invoice has been cancelled. It cannot be merged.";
        // 999 is the MergedInto that the test writes for this state.
        QTest::newRow("merged already") << "merged" << "The invoice %2 was merged into invoice 999. It cannot be merged.";
        // Names Invoice %1, because it is `a` that changes after its stamp.
        QTest::newRow("changed since") << "changed" << ChangedElsewhereMessage(QStringLiteral("Invoice %1"));
        QTest::newRow("discount above the bill") << "discount" << "The discount cannot be more than the net total. Correct it please.";
    }
    void refusedMerges()
    {
        QFETCH(QString, state);
        QFETCH(QString, refusal);
        // a is at table 4 with one burger. b is at table 5 with one cappuccino, or take-away for
        // that row.
        const qint64 a = open(4, {{QStringLiteral("201"), QStringLiteral("1")}}, QStringLiteral("X1"));
        const qint64 b = open(state == QLatin1String("take-away") ? 0 : 5, {{QStringLiteral("402"), QStringLiteral("1")}},
                              QStringLiteral("X2"));
        QVERIFY(a > 0 && b > 0);
        if (state == QLatin1String("received"))
            QVERIFY(!ReceiveInvoice(db(), b).refused());
        if (state == QLatin1String("cancelled"))
            execute(db(), QStringLiteral("UPDATE InvM SET Cancelled = 1 WHERE InvNo = ?"), {b});
        if (state == QLatin1String("merged"))
            execute(db(), QStringLiteral("UPDATE InvM SET MergedInto = 999 WHERE InvNo = ?"), {b});
        if (state == QLatin1String("discount"))
            // Made impossible behind Save's back: the merge checks again.
            execute(db(), QStringLiteral("UPDATE InvM SET Disc = 5000 WHERE InvNo = ?"), {b});
        // Both stamps are taken after the state changes above, so only "changed" makes one of them
        // stale.
        const QByteArray intoStamp = loaded(a);
        const QByteArray fromStamp = loaded(b);
        if (state == QLatin1String("changed"))
            execute(db(), QStringLiteral("UPDATE InvM SET Persons = 9 WHERE InvNo = ?"), {a});
        // For the self-merge row, `from` is a itself.
        const qint64 from = state == QLatin1String("itself") ? a : b;
        const MergeResult r = MergeInvoices(db(), a, intoStamp, from, fromStamp, till());
        QCOMPARE(r.message, fill(refusal, a, b));
        // Every refusal leaves a's lines, a's tickets and the audit log as they were.
        QCOMPARE(linesOf(a), QStringLiteral("1:201x1=1150"));
        QCOMPARE(tickets(a), QStringLiteral("X1"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE ID > ?"), {m_auditFrom}), 0);
    }

    // --- Two tills at once, on their own connections ---

    void twoTillsSplitOneBill()
    {
        const qint64 n = open(4, tableBill(), QStringLiteral("T1"));
        const TillsResult r = RunTills(m_db->source(), 2, 1, [n](Till &t) {
            const QByteArray stamp = LoadForEdit(t.db, n, true).stamp;
            t.meet();
            const SplitResult s = MoveLines(t.db, n, stamp, {{t.number, 1}}, till(t.number));
            return TillOutcome::of(s, s.newInvNo);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // One split succeeds; the other till's stamp is stale by then.
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals, QStringList{changed(n)});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE SplitOf = ?"), {n}), 1);
        // Only the winning split's two audit rows are written.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE ID > ?"), {m_auditFrom}), 2);
        // Quantities are kept across both bills: 2 + 3 + 1 = 6.
        QCOMPARE(count(QStringLiteral("SELECT SUM(Qty) FROM Invoice")), 6);
        // The original keeps all three lines, because taking one unit from a line of 2 or 3 leaves
        // that line in place.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 3);
    }

    void splitWhileAnotherTillAddsALine()
    {
        const qint64 n = open(4, tableBill(), QStringLiteral("T2"));
        // Both tills load the bill. Till 1 splits the whole cappuccino line from its draft, and
        // till 2 adds a 404 and saves.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [n](Till &t) {
            auto d = cleared(t.db);
            if (!d->load(n))
                return TillOutcome::failed(QStringLiteral("not loaded"));
            if (t.number == 1) {
                t.meet();
                const SplitResult s = d->split({{2, 3}});
                return TillOutcome::of(s, s.newInvNo);
            }
            if (!sell(*d, {{QStringLiteral("404"), QStringLiteral("1")}}))
                return TillOutcome::failed(QStringLiteral("no line"));
            t.meet();
            return TillOutcome::of(d->save().refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals, QStringList{changed(n)});
        // Either till can win; the lines are checked against whichever one did.
        const bool split = count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE SplitOf = ?"), {n}) == 1;
        QCOMPARE(linesOf(n), split ? QStringLiteral("1:201x2=2300, 2:101x1=450")
                                   : QStringLiteral("1:201x2=2300, 2:402x3=900, 3:101x1=450, 4:404x1=200"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), split ? 2 : 1);
    }

    // A split-off bill and another bill saved with the same new ticket: the
    // loser is told the ticket is taken, not its table.
    void splitBillAndAnotherTakeOneTicket()
    {
        const qint64 n = open(4, tableBill(), QStringLiteral("T5"));
        const SplitResult s = MoveLines(db(), n, loaded(n), {{1, 1}}, till());
        QVERIFY(!s.refused());
        const qint64 split = s.newInvNo;
        // Till 1 adds to the split-off bill, which has no ticket; till 2 starts a take-away bill.
        // Both take ticket Z9.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [split](Till &t) {
            auto d = cleared(t.db);
            if (t.number == 1) {
                if (!d->load(split))
                    return TillOutcome::failed(QStringLiteral("not loaded"));
            } else {
                d->setOrderType(QStringLiteral("2"));
                d->findWaiter(QStringLiteral("1"));
            }
            if (!sell(*d, {{QStringLiteral("404"), QStringLiteral("1")}}) || d->addTicket(QStringLiteral("Z9")).refusal.refused())
                return TillOutcome::failed(QStringLiteral("not entered"));
            t.meet();
            return TillOutcome::of(d->save().refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        // The loser is told about the ticket, not about the table that the split bill shares.
        QCOMPARE(r.refusals, QStringList{QStringLiteral("The inserted QTNo is already used. Try another Number please.")});
        // Z9 is held once, by the winner.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvQtNo WHERE QtNo = 'Z9'")), 1);
    }

    void mergeWhileAnotherTillReceives()
    {
        const qint64 a = open(4, {{QStringLiteral("201"), QStringLiteral("1")}}, QStringLiteral("T3"));
        const qint64 b = open(5, {{QStringLiteral("402"), QStringLiteral("2")}}, QStringLiteral("T4"));
        // Till 1 merges b into a. Till 2 pays b's whole amount due as one payment entry and
        // receives it.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [a, b](Till &t) {
            if (t.number == 1) {
                const QByteArray into = LoadForEdit(t.db, a, true).stamp;
                const QByteArray from = LoadForEdit(t.db, b, true).stamp;
                t.meet();
                return TillOutcome::of(MergeInvoices(t.db, a, into, b, from, till(1)));
            }
            const AmountDue due = InvoiceAmountDue(t.db, b);
            PaymentDraft p(PayMethods(t.db), due.left);
            p.add(0, {});
            t.meet();
            return TillOutcome::of(ReceiveInvoice(t.db, b, p.entries(), due.left, till(2)));
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals.size(), 1);
        // Which till won decides every check that follows.
        const bool merged = count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE MergedInto = ?"), {a}) == 1;
        QCOMPARE(r.refusals.first(), merged ? QStringLiteral("The invoice %1 was merged into invoice %2: receive that one.").arg(b).arg(a)
                                            : changed(b));
        // If the merge came first, no payment is written; if the receipt came first, there is one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Payment")), merged ? 0 : 1);
        QCOMPARE(linesOf(a), merged ? QStringLiteral("1:201x1=1150, 2:402x2=600") : QStringLiteral("1:201x1=1150"));
        // b has recipe use only when its receipt won.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ?"), {b}) > 0, !merged);
    }
};

QTEST_MAIN(TestSplitBill)
#include "tst_splitbill.moc"
