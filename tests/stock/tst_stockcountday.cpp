/*
 * Runs a new café's first days end to end on a database with no stock. The main store (place 0)
 * and the kitchen (place 2) get opening counts, followed by a purchase, an issue to the kitchen,
 * an invoice whose recipes draw on kitchen stock, a wastage entry and closing counts. Each place's
 * figures and the variance report are then checked against numbers traced by hand. countOn drives
 * the count calls in their needed order (start, enter each item, post) and aborts the run on any
 * refusal. cardLine builds the card lines that purchases, issues and consumption are saved from;
 * quantities are loose units, grams of potatoes and single buns.
 */
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoice.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "stock/purchase.h"
#include "stock/stockcount.h"
#include "stock/variance.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// A new café from its first day: opening counts of the main store and the
// kitchen, a purchase, an issue, a day of sales through recipes and some
// wastage, then counts of both places. The variances, the stock and the
// variance report agree with what was worked out by hand.
class TestStockCountDay : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    const QDate day1{2025, 6, 2}, day2{2025, 6, 3}, day3{2025, 6, 4};

    // Used for every card kind; section 2 and kind Wasted are set on each line whichever card it
    // goes on.
    static CardLine cardLine(int sno, const QString &code, double cost, double packs, double units, double pack)
    {
        CardLine l;
        l.sno = sno;
        l.code = l.name = code;
        l.present = QStringLiteral("0");
        l.cost = cost;
        l.packs = packs;
        l.units = units;
        l.pack = pack;
        l.section = 2;
        l.kind = Wasted;
        return l;
    }
    // Counts the place on `day`: code -> {packs, units}; returns the count.
    qint64 countOn(qint64 place, const QDate &day, const QMap<QString, std::pair<double, double>> &counted)
    {
        // Started at 21:00 and posted at 21:30 of the given day, so the report's period sees the
        // count on that day.
        const CountStarted s = StartStockCount(db(), place, 1, 1, QStringLiteral("TILL-1"), QDateTime(day, QTime(21, 0)));
        if (s.refusal.refused())
            qFatal("count refused: %s", qPrintable(s.refusal.message));
        for (auto it = counted.cbegin(); it != counted.cend(); ++it)
            if (const Refusal r = EnterCounted(db(), s.number, it.key(), it->first, it->second); r.refused())
                qFatal("entry refused: %s", qPrintable(r.message));
        const CountPosted p = PostStockCount(db(), s.number, 1, QDateTime(day, QTime(21, 30)));
        if (p.refusal.refused())
            qFatal("posting refused: %s", qPrintable(p.refusal.message));
        return s.number;
    }
    double figure(const QString &key) const { return StockFigures(db()).value(key); }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        // What a café enters before its first day: no stock anywhere yet.
        for (const char *sql : {"INSERT INTO Units (UnID, UnitName, UnitDiv) VALUES (1, 'Kg', 1000), (2, 'Piece', 1)",
                                "INSERT INTO Sections (SecID, SectionName) VALUES (2, 'Kitchen')",
                                "INSERT INTO Shifts (SIT, ShiftName, Ftime, ToTime) VALUES (1, 'Day', '08:00', '23:00')",
                                "INSERT INTO Orders (OrdID, OrderType, STS, STSValue, Disc) VALUES (2, 'Take Away', 0, 0, 0)",
                                "INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (1, 'Ann', '1')",
                                "INSERT INTO MCategory (\"CTID\", CategName, Remarks) VALUES (1, 'Food', '')",
                                "INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance) "
                                "VALUES (1, 'Farm Gate', '00', '..', '..', '..', 0)",
                                "INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units, MinQty) "
                                "VALUES (1, 'POT', 'Potatoes', 100, 1, 0, 0, 0, 0, 0), (2, 'BUN', 'Buns', 5, 2, 0, 0, 0, 0, 0)",
                                "INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) "
                                "VALUES (1, 'CHIPS', 'Chips', 20, 300, 1, 2), (2, 'BURGER', 'Burger', 40, 900, 1, 2)",
                                // Chips: 200 g of potatoes; a burger: a bun and 150 g of potatoes.
                                "INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) "
                                "VALUES (1, 'CHIPS', 'POT', 1, 200, 1000, 20), (1, 'BURGER', 'BUN', 1, 1, 1, 5), "
                                "(2, 'BURGER', 'POT', 1, 150, 1000, 15)"})
            QM_CHECK(execute(db(), QLatin1String(sql)));
    }
    void cleanupTestCase() { m_db.reset(); }

    void aWeekOfAStoreKeeper()
    {
        // Day 1, opening stock: the store 20 Kg of potatoes and 50 buns, the
        // kitchen 2.5 Kg and 10 buns.
        QVERIFY(IsOpeningCount(db(), 0) && IsOpeningCount(db(), 2));
        const qint64 openStore = countOn(0, day1, {{QStringLiteral("POT"), {20, 0}}, {QStringLiteral("BUN"), {50, 0}}});
        // 2 packs and 500 units give 2500 g in the kitchen.
        const qint64 openKitchen = countOn(2, day1, {{QStringLiteral("POT"), {2, 500}}, {QStringLiteral("BUN"), {10, 0}}});
        QVERIFY(LoadStockCount(db(), openStore).header.opening && LoadStockCount(db(), openKitchen).header.opening);
        QCOMPARE(figure(QStringLiteral("POT")), 20000.0);
        QCOMPARE(figure(QStringLiteral("BUN@2")), 10.0);

        // Day 2: bought 10 Kg and 100 buns; issued 5 Kg and 40 buns to the
        // kitchen; sold 10 chips and 8 burgers (3.2 Kg, 8 buns); 300 g wasted.
        const QString key = QStringLiteral("day");
        // The purchase adds 10 packs of 1000 g and 100 buns to the main store.
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, cardLine(1, QStringLiteral("POT"), 100, 10, 0, 1000)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, cardLine(2, QStringLiteral("BUN"), 5, 100, 0, 1)).refused());
        PurchaseHeader bought;
        bought.supplier = QStringLiteral("1");
        bought.date = day2;
        bought.time = QTime(9, 0);
        bought.shift = 1;
        bought.user = 1;
        // An empty refusal message means saved; the card is cleared so the key starts empty for
        // the next card.
        QCOMPARE(SavePurchase(db(), bought, key).refusal.message, QString());
        ClearCard(db(), CardKind::Purchase, key);
        // The issue moves 5000 g and 40 buns from the store to section 2.
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, cardLine(1, QStringLiteral("POT"), 100, 5, 0, 1000)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, cardLine(2, QStringLiteral("BUN"), 5, 40, 0, 1)).refused());
        IssueHeader issued;
        issued.section = 2;
        issued.date = day2;
        issued.time = QTime(10, 0);
        issued.shift = 1;
        issued.user = 1;
        QCOMPARE(SaveIssue(db(), issued, key).refusal.message, QString());
        ClearCard(db(), CardKind::Issue, key);
        sales::Header sale;
        for (const auto &[code, quantity] : {std::pair{QStringLiteral("CHIPS"), 10.0}, std::pair{QStringLiteral("BURGER"), 8.0}}) {
            const sales::MenuItemInfo m = sales::MenuItemByCode(db(), code);
            // Each line is priced at the menu rate. 10 chips use 10 x 200 = 2000 g, and 8 burgers
            // use 8 x 150 = 1200 g and 8 buns, 3200 g in all from the kitchen, the section of both
            // menu items.
            sale.lines << sales::Line{int(sale.lines.size()) + 1, m.code, m.name, m.cost, m.rate, quantity, m.rate * quantity};
        }
        sale.date = sale.today = day2;
        sale.time = QTime(13, 0);
        // Order type 2 and waiter 1 are the rows inserted in initTestCase.
        sale.orderType = 2;
        sale.waiter = 1;
        sale.qtNumbers = {QStringLiteral("K1")};
        sale.shift = 1;
        sale.user = 1;
        const sales::SaveResult sold = sales::SaveInvoice(db(), sale);
        QCOMPARE(sold.refusal.message, QString());
        // The invoice is received as well as saved before any figure is checked.
        QCOMPARE(sales::ReceiveInvoice(db(), sold.invNo).message, QString());
        // 0 packs and 300 units: 300 g wasted off the kitchen's potatoes.
        QVERIFY(!AddCardLine(db(), CardKind::Consumption, key, cardLine(1, QStringLiteral("POT"), 0, 0, 300, 1000)).refused());
        ConsumptionHeader wasted;
        wasted.section = 2;
        wasted.kind = Wasted;
        wasted.date = day2;
        wasted.user = 1;
        wasted.computer = QStringLiteral("TILL-1");
        QCOMPARE(SaveConsumption(db(), wasted, key).refusal.message, QString());
        ClearCard(db(), CardKind::Consumption, key);
        // The store 25 Kg and 110 buns; the kitchen 7.5 - 3.2 - 0.3 = 4 Kg and 42 buns.
        QCOMPARE(figure(QStringLiteral("POT")), 25000.0);
        QCOMPARE(figure(QStringLiteral("BUN")), 110.0);
        QCOMPARE(figure(QStringLiteral("POT@2")), 4000.0);
        QCOMPARE(figure(QStringLiteral("BUN@2")), 42.0);

        // Day 3: the kitchen holds 3.7 Kg and 40 buns, the store 25 Kg and 108 buns.
        const qint64 kitchen = countOn(2, day3, {{QStringLiteral("POT"), {3, 700}}, {QStringLiteral("BUN"), {40, 0}}});
        const qint64 store = countOn(0, day3, {{QStringLiteral("POT"), {25, 0}}, {QStringLiteral("BUN"), {108, 0}}});
        // Day 1 already gave the kitchen its opening, so this count is not one.
        QVERIFY(!LoadStockCount(db(), kitchen).header.opening);
        QCOMPARE(figure(QStringLiteral("POT@2")), 3700.0);
        QCOMPARE(figure(QStringLiteral("BUN@2")), 40.0);
        QCOMPARE(figure(QStringLiteral("BUN")), 108.0);
        // The recount must keep what both posted counts set.
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());

        // The variance report of the three days leaves the opening counts out.
        // Kitchen potatoes -300 g (-30.00, -7.5 %), kitchen buns -2 (-10.00,
        // of 42), store buns -2 (-10.00, of 110), store potatoes none. Beside
        // the kitchen's: recipes used 3.2 Kg and 8 buns, 300 g wasted.
        const VarianceReport all = StockVariance(db(), VarianceFilter{std::nullopt, day1, day3});
        // Four lines, two items at two places from the day-3 counts; the day-1 openings are left
        // out.
        QCOMPARE(all.lines.size(), 4);
        // -30 - 10 - 10 + 0, with potatoes valued at 100 per Kg pack and buns at 5 each.
        QCOMPARE(all.totalValue, -50.0);
        const VarianceLine &first = all.lines.first();
        QCOMPARE(first.code, QStringLiteral("POT"));
        QCOMPARE(first.place, qint64(2));
        QCOMPARE(first.count, kitchen);
        QCOMPARE(first.posted, day3);
        QCOMPARE(first.expected, 4000.0);
        QCOMPARE(first.counted, 3700.0);
        QCOMPARE(first.variance, -300.0);
        QCOMPARE(first.value, -30.0);
        // -300 of the expected 4000 is -7.5 %.
        QCOMPARE(*first.percent, -7.5);
        QCOMPARE(*first.recipeUse, 3200.0);
        QCOMPARE(*first.consumed, 0.0);
        QCOMPARE(*first.wasted, 300.0);
        // The kitchen's potatoes come first and the store's last, with the two bun lines between
        // them.
        QCOMPARE(all.lines.last().code, QStringLiteral("POT"));
        QCOMPARE(all.lines.last().place, qint64(0));
        QCOMPARE(all.lines.last().count, store);
        QCOMPARE(all.lines.last().value, 0.0);
        // The main store line carries no recipe use.
        QVERIFY(!all.lines.last().recipeUse);
        for (const VarianceLine &l : all.lines.mid(1, 2)) {
            QCOMPARE(l.code, QStringLiteral("BUN"));
            QCOMPARE(l.variance, -2.0);
            QCOMPARE(l.value, -10.0);
            QCOMPARE(l.expected, l.place == 2 ? 42.0 : 110.0);
            if (l.place == 2)
                QCOMPARE(*l.recipeUse, 8.0);
        }
        // One place, and a period without counts.
        QCOMPARE(StockVariance(db(), VarianceFilter{qint64(0), day1, day3}).lines.size(), 2);
        QCOMPARE(StockVariance(db(), VarianceFilter{std::nullopt, day1, day2}).lines.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStockCountDay)
#include "tst_stockcountday.moc"
