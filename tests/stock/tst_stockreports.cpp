/*
 * Exercises the stock reports against a throwaway database. initTestCase builds the small café
 * fixture, then adds three items of its own with purchases, issues and kitchen consumption on
 * fixed days, and recounts stock. Each slot runs a report's GridQuery through rows() and compares
 * its columns with figures worked out by hand from that fixture. Qt Test runs the slots in
 * declaration order on the one shared database. The slots that only read come first;
 * sectionFiguresAddUp adds a sale, and traceTakesInTheCounts posts a count that changes the eggs'
 * closing figure that trace() expects.
 */
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoice.h"
#include "stock/stockcount.h"
#include "stock/stockreports.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

namespace {
const QDate kDay1(2031, 1, 6), kDay2(2031, 1, 7);
}

// The stock flow with its filters, an item traced back to a past day, and the
// section reports on a fixture of issues, consumption, wastage and a received
// sale, whose figures must add up to the section's stock.
class TestStockReports : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }

    // Runs the query's SQL with its binds and copies every column of every row into a list, so a
    // test can index columns by position.
    QList<QVariantList> rows(const GridQuery &q) const
    {
        QList<QVariantList> all;
        Query r(db());
        r.exec(q.sql, q.binds);
        while (r.next()) {
            QVariantList row;
            for (int c = 0; c < r.record().count(); ++c)
                row << r.value(c);
            all << row;
        }
        return all;
    }
    // Loose units of the rows: packs in column `qty`, loose units after them.
    static double loose(const QList<QVariantList> &rows, int qty, double pack)
    {
        // Assumes one pack size for all rows: for example, 2 packs and 500 units of flour with a
        // pack of 1000 give 2500.
        double sum = 0;
        for (const QVariantList &r : rows)
            sum += r.at(qty).toDouble() * pack + r.at(qty + 1).toDouble();
        return sum;
    }
    // Records a purchase card whose number doubles as its reference, in the given shift, with one
    // line of the code. The line's Cost is 1, yet flowFigures expects values at the item's cost of
    // 10 or 6.
    void purchase(int crd, const QDate &day, int shift, const QString &code, double packs, double units)
    {
        execute(db(), QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID, RefNo, UID, Terms, SIT) VALUES (?, ?, 1, ?, 1, 1, ?)"),
                {crd, day, crd, shift});
        execute(db(), QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net) VALUES (?, 1, ?, ?, 1, ?, ?, 1, 1)"),
                {crd, code, code, packs, units});
    }
    // Records an issue card at 09:00 to a section in a shift, with one line at cost 10 and pack 1.
    // Packs and units are stored as given, not normalised.
    void issue(int iid, const QDate &day, int shift, int section, const QString &code, double packs, double units)
    {
        execute(db(), QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (?, ?, ?, 1, ?, ?)"),
                {iid, day, QTime(9, 0), shift, section});
        execute(db(), QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) "
                                     "VALUES (?, 1, ?, ?, 0, 10, 1, ?, ?, 1)"),
                {iid, code, code, packs, units});
    }
    // Records a consumption card, always in section 2. SectionConsumed's filter in
    // sectionFiguresAddUp shows kind 1 as use and kind 2 as wastage.
    void consume(int card, const QDate &day, int kind, const QString &code, double units)
    {
        execute(db(), QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, UID, SecID, Typ, CompN) VALUES (?, ?, 1, 2, ?, 'TILL')"),
                {card, day, kind});
        execute(db(), QStringLiteral("INSERT INTO ConsumeDet (CSNO, SNO, Code, Name, Qty, Units, Cost) VALUES (?, 1, ?, ?, 0, ?, 10)"),
                {card, code, code, units});
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(m_db->db()));
        // Items of their own, moved in 2031 only: flour by the Kg, two by the dozen.
        const QString item = QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units, MinQty) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0)");
        // Flour is counted at 1000 units to the pack, and the two dozen items at 12, as loose()
        // and trace() use them.
        execute(db(), item, {901, QStringLiteral("F01"), QStringLiteral("Fixture Flour"), 10, 1, 0, 0});
        execute(db(), item, {902, QStringLiteral("F02"), QStringLiteral("Fixture Rolls"), 6, 2, 0, 0});
        // The eggs open with 1 dozen and 11, which is 23 loose units, the base of trace()'s
        // figures.
        execute(db(), item, {903, QStringLiteral("F03"), QStringLiteral("Fixture Eggs"), 3, 2, 1, 11});
        // These balances give flour a place in section 2 and rolls one in section 3, the sections
        // that the section reports read.
        execute(db(), QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) VALUES (901, 'F01', 2, 0, 0, 0, 0)"));
        execute(db(), QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) VALUES (902, 'F02', 3, 0, 0, 0, 0)"));
        // The flow: bought and issued on two days, in two shifts.
        purchase(901, kDay1, 1, QStringLiteral("F01"), 2, 500);
        purchase(902, kDay1, 1, QStringLiteral("F02"), 1, 0);
        purchase(903, kDay1, 2, QStringLiteral("F01"), 1, 0);
        purchase(904, kDay2, 1, QStringLiteral("F02"), 2, 6);
        // Purchases and issues that share an item, day and shift make one flow row. These six
        // movements give five rows, and day 1's morning flour row holds both the 2.5 Kg bought and
        // the 2 Kg issued.
        issue(901, kDay1, 1, 2, QStringLiteral("F01"), 2, 0);
        issue(902, kDay2, 2, 3, QStringLiteral("F02"), 0, 6);
        // The kitchen uses 300 g, throws 100 g away.
        consume(901, kDay2, 1, QStringLiteral("F01"), 300);
        consume(902, kDay2, 2, QStringLiteral("F01"), 100);
        // The trace's eggs: a dozen long before, 2 dozen and 20 bought and a dozen and 4 issued since February.
        purchase(905, QDate(2030, 12, 1), 1, QStringLiteral("F03"), 1, 0);
        purchase(906, QDate(2031, 2, 2), 1, QStringLiteral("F03"), 2, 20);
        issue(903, QDate(2031, 2, 3), 1, 2, QStringLiteral("F03"), 1, 4);
        // The raw inserts above set no stock figure, so the recount makes the stored figures agree
        // with them before any report reads them.
        QM_CHECK(RecountAllStock(db()));
    }
    void cleanupTestCase() { m_db.reset(); }

    void packsAndUnits_data()
    {
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<double>("pack");
        QTest::addColumn<double>("wantPacks");
        QTest::addColumn<double>("wantUnits");
        // Units fold into packs by floor division of the loose total, keeping units in 0..11.
        // "borrowed": 4×12−13 = 35, which is 2 and 11. "below nothing": 24−25 = −1, which is −1
        // and 11.
        QTest::newRow("borrowed") << 4.0 << -13.0 << 12.0 << 2.0 << 11.0;
        QTest::newRow("below nothing") << 2.0 << -25.0 << 12.0 << -1.0 << 11.0;
        QTest::newRow("carried") << 0.0 << 30.0 << 12.0 << 2.0 << 6.0;
        QTest::newRow("as it is") << 5.0 << 3.0 << 12.0 << 5.0 << 3.0;
        QTest::newRow("negative packs") << -2.0 << 5.0 << 12.0 << -2.0 << 5.0;
        QTest::newRow("whole units") << 0.0 << -5.0 << 1.0 << -5.0 << 0.0;
        // With a pack size of 0, the units are added to the packs as they are: 1 + 3 = 4, with
        // units 0.
        QTest::newRow("no pack size") << 1.0 << 3.0 << 0.0 << 4.0 << 0.0;
    }
    void packsAndUnits()
    {
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(double, pack);
        NormalisePacks(packs, units, pack);
        QTEST(packs, "wantPacks");
        QTEST(units, "wantUnits");
    }

    void flowFilters_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("shift");  // 0: not filtered
        QTest::addColumn<QString>("code");  // empty: not filtered
        QTest::addColumn<int>("count");
        // There is one row per item, day and shift. Both days give 5. Day 1 gives 3: morning
        // flour, morning rolls and evening flour. Its morning gives 2. The evenings give 2: day
        // 1's flour and day 2's rolls.
        QTest::newRow("both days") << true << kDay1 << kDay2 << 0 << QString() << 5;
        QTest::newRow("first day") << true << kDay1 << kDay1 << 0 << QString() << 3;
        QTest::newRow("first day, morning") << true << kDay1 << kDay1 << 1 << QString() << 2;
        QTest::newRow("both days, evening") << true << kDay1 << kDay2 << 2 << QString() << 2;
        QTest::newRow("second day, rolls") << true << kDay2 << kDay2 << 0 << QStringLiteral("F02") << 2;
        // With byDate off, the dates are ignored. Flour has only its two day-1 rows, and the
        // rolls' single evening row is day 2's issue.
        QTest::newRow("flour, any day") << false << QDate() << QDate() << 0 << QStringLiteral("F01") << 2;
        QTest::newRow("rolls in the evening, any day") << false << QDate() << QDate() << 2 << QStringLiteral("F02") << 1;
        // Day 1's evening had only a flour purchase, so the rolls give no row then.
        QTest::newRow("nothing") << true << kDay1 << kDay1 << 2 << QStringLiteral("F02") << 0;
    }
    void flowFilters()
    {
        QFETCH(bool, byDate);
        QFETCH(int, shift);
        QFETCH(QString, code);
        FlowFilter f;
        f.byDate = byDate;
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        f.from = from;
        f.to = to;
        f.byShift = shift > 0;
        f.shift = shift;
        f.byItem = !code.isEmpty();
        f.code = code;
        const QList<QVariantList> list = rows(StockFlowList(db(), f));
        QTEST(int(list.size()), "count");
        // The printed report must hold the same number of rows as the list for every filter.
        QCOMPARE(rows(StockFlowReport(db(), f)).size(), list.size());
    }

    void flowFigures()
    {
        FlowFilter f;
        f.from = kDay1;
        f.to = kDay2;
        const QList<QVariantList> list = rows(StockFlowList(db(), f));
        double bought = 0, issued = 0;
        for (const QVariantList &r : list) {
            // Column 6 is the bought value and column 9 the issued value. Both are priced at the
            // item's cost (10 for flour, 6 for rolls), not at the Cost of 1 on the purchase lines.
            bought += r.at(6).toDouble();
            issued += r.at(9).toDouble();
        }
        // Flour 2.5 + 1 Kg at 10, rolls 1 + 2.5 dozen at 6; issued 2 Kg of flour and half a dozen rolls.
        QCOMPARE(bought, 56.0);
        QCOMPARE(issued, 23.0);
        const QVariantList first = list.first();  // the first day's morning: flour
        QCOMPARE(first.at(0).toString(), QStringLiteral("F01"));
        // Columns 4 and 5 are the packs and units bought, column 6 their value (2.5 × 10 = 25),
        // and column 7 the 2 packs issued that same morning.
        QCOMPARE(first.at(4).toDouble(), 2.0);
        QCOMPARE(first.at(5).toDouble(), 500.0);
        QCOMPARE(first.at(6).toDouble(), 25.0);
        QCOMPARE(first.at(7).toDouble(), 2.0);
    }

    void trace()
    {
        // Now 5 dozen and 3; since the first of February 2 dozen and 20 bought, a dozen and 4 issued.
        const ItemTrace t = TraceItem(db(), QStringLiteral("F03"), QDate(2031, 2, 1));
        // The closing of 63 loose units is 23 opening + 12 + 44 bought − 16 issued, which is 5
        // dozen and 3.
        QCOMPARE(t.pack, 12.0);
        QCOMPARE(t.closing.packs, 5.0);
        QCOMPARE(t.closing.units, 3.0);
        // The figures come back normalised: the 2 dozen and 20 bought show as 3 and 8.
        QCOMPARE(t.purchased.packs, 3.0);
        QCOMPARE(t.purchased.units, 8.0);
        QCOMPARE(t.issued.packs, 1.0);
        QCOMPARE(t.issued.units, 4.0);
        // The opening is worked back from the closing: 63 − 44 + 16 = 35, which is 2 dozen and 11.
        QCOMPARE(t.opening.packs, 2.0);
        QCOMPARE(t.opening.units, 11.0);
        // Nothing moved since: the opening is the closing.
        const ItemTrace quiet = TraceItem(db(), QStringLiteral("F03"), QDate(2031, 3, 1));
        QCOMPARE(quiet.opening.packs, 5.0);
        QCOMPARE(quiet.opening.units, 3.0);
        QCOMPARE(quiet.purchased.packs + quiet.purchased.units + quiet.issued.packs + quiet.issued.units, 0.0);
    }

    void sectionFiguresAddUp()
    {
        // Two portions of a bake of 250 g of flour each, sold and received in the kitchen.
        execute(db(), QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) VALUES (990, 'F90', 'Fixture Bake', 1, 5, 1, 2)"));
        execute(db(), QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) VALUES (1, 'F90', 'F01', 1, 250, 1000, 2.5)"));
        sales::Header h;
        h.lines = {sales::Line{1, QStringLiteral("F90"), QStringLiteral("Fixture Bake"), 1, 5, 2, 10}};
        h.date = h.today = kDay2;
        h.time = QTime(12, 0);
        h.invNo = 9001;
        h.orderType = 2;
        h.table = 0;
        h.waiter = 1;
        h.qtNumbers = {QStringLiteral("F1")};
        h.shift = 1;
        h.user = 1;
        const sales::SaveResult sold = sales::SaveInvoice(db(), h);
        QVERIFY(!sold.refusal.refused());
        QVERIFY(!sales::ReceiveInvoice(db(), sold.invNo).refused());
        // The figures kept while the sale was saved and received must equal those of a fresh
        // recount; the test wants no difference text.
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());

        const QList<QVariantList> issued = rows(SectionIssued(db(), 2, kDay1, kDay2));
        // Kind 1 returns the 300 used, kind 2 the 100 wasted, and kind 0 both rows.
        const QList<QVariantList> consumed = rows(SectionConsumed(db(), 2, 1, kDay1, kDay2));
        const QList<QVariantList> wasted = rows(SectionConsumed(db(), 2, 2, kDay1, kDay2));
        const QList<QVariantList> both = rows(SectionConsumed(db(), 2, 0, kDay1, kDay2));
        const QList<QVariantList> recipes = rows(SectionRecipeUse(db(), 2, kDay1, kDay2));
        QCOMPARE(issued.size(), 1);
        QCOMPARE(consumed.size(), 1);
        QCOMPARE(wasted.size(), 1);
        QCOMPARE(both.size(), 2);
        QCOMPARE(recipes.size(), 1);
        // Packs are read from column 5 and units from column 6, at flour's 1000 units to the pack.
        // The recipe use is 2 portions × 250 = 500.
        QCOMPARE(loose(issued, 5, 1000), 2000.0);
        QCOMPARE(loose(consumed, 5, 1000), 300.0);
        QCOMPARE(loose(wasted, 5, 1000), 100.0);
        QCOMPARE(loose(recipes, 5, 1000), 500.0);
        QCOMPARE(recipes.first().at(7).toDouble(), 5.0);  // half a Kg at 10
        QCOMPARE(issued.first().at(7).toDouble(), 20.0);
        // The kitchen's balance is issued less consumed, wasted and recipe use: 2000 − 400 − 500 =
        // 1100, keyed by code@section.
        QCOMPARE(loose(issued, 5, 1000) - loose(both, 5, 1000) - loose(recipes, 5, 1000), StockFigures(db()).value(QStringLiteral("F01@2")));
        // Every section: the bar's rolls too. The kitchen's stock now, and its value.
        QCOMPARE(rows(SectionIssued(db(), 0, kDay1, kDay2)).size(), 2);
        const QList<QVariantList> present = rows(SectionPresentStock(db(), 2));
        bool found = false;
        for (const QVariantList &r : present)
            if (r.at(0).toString() == QLatin1String("F01")) {
                found = true;
                // The 1100 units show as 1 pack and 100, valued at 1.1 × 10 = 11.
                QCOMPARE(r.at(4).toDouble(), 1.0);
                QCOMPARE(r.at(5).toDouble(), 100.0);
                QCOMPARE(r.at(6).toDouble(), 11.0);
            }
        QVERIFY(found);
        // The main store: bought 3.5 Kg, issued 2.
        for (const QVariantList &r : rows(StockValueReport(db())))
            if (r.at(0).toString() == QLatin1String("F01"))
                QCOMPARE(r.at(6).toDouble(), 15.0);
    }

    void traceTakesInTheCounts()
    {
        // Rolls counted in the main store on 15 February: 7 more than the
        // figure. Traced from the first: the count sits between the issues
        // and the closing, and the opening is what it was.
        const ItemTrace was = TraceItem(db(), QStringLiteral("F03"), QDate(2031, 2, 1));
        // The count is of place 0 on 15 February, after the eggs' February purchase and issue.
        const stock::CountStarted started = stock::StartStockCount(db(), 0, 1, 1, QStringLiteral("TILL-1"), QDateTime(QDate(2031, 2, 15), QTime(21, 0)));
        QVERIFY2(!started.refusal.refused(), qPrintable(started.refusal.message));
        // now is the closing in loose units, 63. The count enters 70 as floor(70/12) = 5 packs and
        // 70 − 60 = 10 units.
        const double now = was.closing.packs * 12 + was.closing.units;
        QVERIFY(!stock::EnterCounted(db(), started.number, QStringLiteral("F03"), std::floor((now + 7) / 12),
                                     now + 7 - std::floor((now + 7) / 12) * 12).refused());
        QVERIFY(!stock::PostStockCount(db(), started.number, 1, QDateTime(QDate(2031, 2, 15), QTime(21, 30))).refusal.refused());
        const ItemTrace t = TraceItem(db(), QStringLiteral("F03"), QDate(2031, 2, 1));
        // The counted figure is the count's difference from the stock figure, +7 loose.
        QCOMPARE(t.counted.packs * 12 + t.counted.units, 7.0);
        QCOMPARE(t.closing.packs * 12 + t.closing.units, now + 7);
        QCOMPARE(t.opening.packs * 12 + t.opening.units, was.opening.packs * 12 + was.opening.units);
        // Traced from 16 February, the count falls before the period, so nothing is counted.
        const ItemTrace after = TraceItem(db(), QStringLiteral("F03"), QDate(2031, 2, 16));
        QCOMPARE(after.counted.packs + after.counted.units, 0.0);
    }
};

// This suite needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestStockReports)
#include "tst_stockreports.moc"
