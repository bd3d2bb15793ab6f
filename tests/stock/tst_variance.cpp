#include "common/money.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "stock/stockcount.h"
#include "stock/variance.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

namespace {
const QDate kDay1(2031, 3, 3), kDay2(2031, 3, 4), kDay3(2031, 3, 5);
constexpr qint64 kMain = 0, kKitchen = 2, kBar = 3;
}

// The variance report on a small café's week, worked out by hand: opening
// counts of the main store and the kitchen on day 1, sales, a refund,
// consumption and wastage in the kitchen on day 2, and second counts on day 3.
//   Kitchen eggs (dozens at 360): 48 - 3 sold + 1 refunded - 2 used - 1 wasted
//     = 43 expected, 40 counted: -3, -90.00, -7.0 %.
//   Kitchen potatoes (Kg at 120): 8000 g - 500 sold - 200 wasted = 7300,
//     7000 counted: -300, -36.00, -4.1 %.
//   Kitchen milk (litres at 105): none expected, 1 litre found: +1000, 105.00, no %.
//   Main store eggs: 240 expected, 19 dozen and 6 counted: -6, -180.00, -2.5 %.
class TestVariance : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }

    // Starts, enters and posts a count of the place; the figures are packs and units by code.
    void count(qint64 place, const QDate &day, const QList<std::tuple<QString, double, double>> &figures)
    {
        const CountStarted started = StartStockCount(db(), place, 1, 1, QStringLiteral("TILL"), QDateTime(day, QTime(8, 0)));
        QVERIFY2(!started.refusal.refused(), qPrintable(started.refusal.message));
        for (const auto &[code, packs, units] : figures) {
            const Refusal r = EnterCounted(db(), started.number, code, packs, units);
            QVERIFY2(!r.refused(), qPrintable(r.message));
        }
        const CountPosted posted = PostStockCount(db(), started.number, 1, QDateTime(day, QTime(18, 0)));
        QVERIFY2(!posted.refusal.refused(), qPrintable(posted.refusal.message));
    }
    void sale(int invNo, const QDate &day, const QString &menu, double portions, const QString &code, double perRec)
    {
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, UID, Locked, Cancelled) "
                                     "VALUES (?, ?, ?, 1, 1, 1, 1, 1, 1, 0, 0)"),
                {invNo, day, QTime(12, 0)});
        execute(db(), QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal) VALUES (?, ?, ?, ?, ?, 1, 1)"),
                {invNo, menu, portions, code, perRec});
    }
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
        SetMoneyDecimals(2);
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(m_db->db()));
        const QString eggs = QStringLiteral("S004"), potatoes = QStringLiteral("S001"), milk = QStringLiteral("S014");
        // Day 1: the opening stock, as the program has it.
        count(kMain, kDay1, {{eggs, 20, 0}});
        count(kKitchen, kDay1, {{eggs, 4, 0}, {potatoes, 8, 0}});
        // Day 2: pasta (an egg each) and fish and chips (250 g of potatoes each) sold, one pasta refunded.
        QM_CHECK(sale(9001, kDay2, QStringLiteral("204"), 3, eggs, 1));
        QM_CHECK(sale(9002, kDay2, QStringLiteral("205"), 2, potatoes, 250));
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO RefundM (RfNo, Dat, RTime, SIT, UID, InvNo, PMID, Amount, Reason, CompN) "
                                              "VALUES (1, ?, ?, 1, 1, 9001, 1, 0, 'cold', 'TILL')"),
                         {kDay2, QTime(13, 0)}));
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO RefundQty (RfNo, MCode, Qty, Code, PerRec, QtyPU) VALUES (1, '204', 1, ?, 1, 1)"),
                         {eggs}));
        QM_CHECK(consume(9001, kDay2, 1, eggs, 2));
        QM_CHECK(consume(9002, kDay2, 2, eggs, 1));
        QM_CHECK(consume(9003, kDay2, 2, potatoes, 200));
        QM_CHECK(RecountAllStock(db()));
        // Day 3: counted again; the bar's opening count too.
        count(kKitchen, kDay3, {{eggs, 3, 4}, {potatoes, 7, 0}, {milk, 1, 0}});
        count(kMain, kDay3, {{eggs, 19, 6}});
        count(kBar, kDay3, {{milk, 2, 0}});
    }
    void cleanupTestCase() { m_db.reset(); }

    // Every figure of the kitchen's and the main store's lines.
    void figures()
    {
        VarianceReport r;
        QM_CHECK(r = StockVariance(db(), {std::nullopt, kDay1, kDay3}));
        const VarianceTable t = VarianceRows(r);
        const QList<QVariantList> want{
            {"S004", "Eggs", "Main Store", 4, kDay3, "20/0", "19/6", "-0/6", -180.0, -2.5, "", "", ""},
            {"S014", "Milk", "Kitchen", 3, kDay3, "0/0", "1/0", "1/0", 105.0, "", "0/0", "0/0", "0/0"},
            {"S004", "Eggs", "Kitchen", 3, kDay3, "3/7", "3/4", "-0/3", -90.0, -7.0, "0/2", "0/2", "0/1"},
            {"S001", "Potatoes", "Kitchen", 3, kDay3, "7/300", "7/0", "-0/300", -36.0, -4.1, "0/500", "0/0", "0/200"},
        };
        QCOMPARE(t.rows.size(), want.size());
        for (int i = 0; i < want.size(); ++i)
            for (int c = 0; c < t.fields.size(); ++c) {
                const QVariant got = t.rows[i][c], expected = want[i][c];
                const bool same = expected.typeId() == QMetaType::Double || expected.typeId() == QMetaType::Int
                                      ? got.toDouble() == expected.toDouble() && got.toString() != QString()
                                      : got.toString() == expected.toString() || got.toDate() == expected.toDate();
                QVERIFY2(same, qPrintable(QStringLiteral("row %1, %2: %3, not %4").arg(i).arg(t.fields[c], got.toString(), expected.toString())));
            }
        QCOMPARE(r.totalValue, -201.0);
        QCOMPARE(t.headings, (QStringList{"Code", "Name", "Place", "Count No.", "Posted", "Expected", "Counted", "Variance",
                                          "Variance Value", "Variance %", "Recipe Use", "Consumed", "Wasted"}));
    }

    // Which lines a place and a period take: never an opening count.
    void filters_data()
    {
        QTest::addColumn<qint64>("place");  // -1: all
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("lines");  // code@place, in report order
        QTest::addColumn<double>("total");
        QTest::newRow("all, the week") << qint64(-1) << kDay1 << kDay3
                                       << QStringList{"S004@0", "S014@2", "S004@2", "S001@2"} << -201.0;
        QTest::newRow("kitchen") << kKitchen << kDay1 << kDay3 << QStringList{"S014@2", "S004@2", "S001@2"} << -21.0;
        QTest::newRow("main store") << kMain << kDay3 << kDay3 << QStringList{"S004@0"} << -180.0;
        QTest::newRow("bar: its opening count only") << kBar << kDay1 << kDay3 << QStringList{} << 0.0;
        QTest::newRow("opening day") << qint64(-1) << kDay1 << kDay2 << QStringList{} << 0.0;
        QTest::newRow("after the counts") << qint64(-1) << kDay3.addDays(1) << kDay3.addDays(9) << QStringList{} << 0.0;
    }
    void filters()
    {
        QFETCH(qint64, place);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        VarianceFilter f{place < 0 ? std::nullopt : std::optional<qint64>(place), from, to};
        VarianceReport r;
        QM_CHECK(r = StockVariance(db(), f));
        QStringList got;
        for (const VarianceLine &l : std::as_const(r.lines))
            got << QStringLiteral("%1@%2").arg(l.code).arg(l.place);
        QTEST(got, "lines");
        QTEST(r.totalValue, "total");
    }

    // The recipe use, consumption and wastage are the period's: counted on
    // day 3 alone, the kitchen's sales of day 2 are outside it.
    void sectionFiguresAreThePeriods()
    {
        VarianceReport r;
        QM_CHECK(r = StockVariance(db(), {kKitchen, kDay3, kDay3}));
        QCOMPARE(r.lines.size(), 3);
        for (const VarianceLine &l : std::as_const(r.lines)) {
            QCOMPARE(l.recipeUse, std::optional<double>(0));
            QCOMPARE(l.consumed, std::optional<double>(0));
            QCOMPARE(l.wasted, std::optional<double>(0));
        }
    }

    // Two store keepers count one place's shelves at once, each their own
    // items, on two tills: every entry is kept, none over another.
    void twoTillsEnterOneCount()
    {
        CountStarted c;
        QM_CHECK(c = StartStockCount(db(), kBar, 1, 1, QStringLiteral("TILL")));
        QVERIFY(!c.refusal.refused());
        const QStringList codes{QStringLiteral("S014"), QStringLiteral("S015")};
        const TillsResult r = RunTills(m_db->source(), 2, 3, [&](Till &t) {
            t.meet();
            return TillOutcome::of(EnterCounted(t.db, c.number, codes[t.number - 1], t.round + 1, t.number));
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 6);
        StockCount stored;
        QM_CHECK(stored = LoadStockCount(db(), c.number));
        int counted = 0;
        for (const CountLine &l : std::as_const(stored.lines))
            if (l.counted) {
                ++counted;
                QCOMPARE(l.countedPacks, 3.0);
                QCOMPARE(l.countedUnits, l.code == codes[0] ? 1.0 : 2.0);
            }
        QCOMPARE(counted, 2);
        QVERIFY(!DiscardStockCount(db(), c.number, 1).refused());
    }

    void signedPacksUnits_data()
    {
        QTest::addColumn<double>("loose");
        QTest::addColumn<double>("pack");
        QTest::addColumn<QString>("text");
        QTest::newRow("short of a pack") << -13.0 << 12.0 << QStringLiteral("-1/1");
        QTest::newRow("loose only") << -3.0 << 12.0 << QStringLiteral("-0/3");
        QTest::newRow("over") << 1250.0 << 1000.0 << QStringLiteral("1/250");
        QTest::newRow("nothing") << -0.0000001 << 12.0 << QStringLiteral("0/0");
        QTest::newRow("no pack size") << -4.0 << 0.0 << QStringLiteral("-4/0");
    }
    void signedPacksUnits()
    {
        QFETCH(double, loose);
        QFETCH(double, pack);
        QTEST(SignedPacksUnits(loose, pack), "text");
    }
};

QTEST_GUILESS_MAIN(TestVariance)
#include "tst_variance.moc"
