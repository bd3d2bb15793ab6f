/*
 * Tests the recipe functions against one temporary database filled with the small cafe fixtures.
 * The tests cover cost arithmetic, range checks on entered lines, saving, replacing and removing
 * recipes, stock deducted by a received sale, and refusals based on the stamp that TakeRecipe
 * returns. initTestCase builds the database once, and every slot then shares it. Later slots
 * therefore see earlier changes: savingAndReplacing leaves 201 with two lines and removes the
 * recipe of 206, which twoTillsSaveOneRecipe then saves again.
 */
#include "db/connection.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoice.h"
#include "stock/recipe.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// Recipes: costs, the one measure per unit, saving and replacing, and a sale
// received afterwards deducting the new recipe.
class TestRecipe : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Reads the first value a query returns as an integer; used for the COUNT and MAX checks
    // below.
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }

    // The stored lines of a recipe, in order.
    QString stored(const QString &menu) const
    {
        QStringList rows;
        // Each line becomes "code qtyPU perRec", for example "S002 1 150", so a whole recipe can
        // be compared before and after with one string comparison.
        for (const RecipeLine &l : LoadRecipe(db(), menu))
            rows << QStringLiteral("%1 %2 %3").arg(l.code).arg(l.qtyPU).arg(l.perRec);
        return rows.join(QLatin1Char(','));
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(m_db->db()));
        // Recounts stock once the fixtures are in, so later figures start from a consistent base
        // before a sale deducts anything.
        QM_CHECK(RecountAllStock(db()));
    }
    void cleanupTestCase() { m_db.reset(); }

    void costs_data()
    {
        QTest::addColumn<double>("stockCost");
        QTest::addColumn<double>("pack");
        QTest::addColumn<double>("qtyPU");
        QTest::addColumn<double>("perRec");
        QTest::addColumn<double>("unitCost");
        QTest::addColumn<double>("portion");
        // PortionCost is unit cost times perRec over qtyPU: 120 / 1 = 120 a pack, then 120 * 250 /
        // 1000 = 30.
        QTest::newRow("whole packs, measured in thousandths") << 120.0 << 1.0 << 1000.0 << 250.0 << 120.0 << 30.0;
        // 120 / 12 = 10 an item, then 10 * 2 / 1 = 20 a portion.
        QTest::newRow("a dozen a pack") << 120.0 << 12.0 << 1.0 << 2.0 << 10.0 << 20.0;
    }
    void costs()
    {
        QFETCH(double, stockCost);
        QFETCH(double, pack);
        QFETCH(double, qtyPU);
        QFETCH(double, perRec);
        QFETCH(double, unitCost);
        QFETCH(double, portion);
        QCOMPARE(UnitCost(stockCost, pack), unitCost);
        QCOMPARE(PortionCost(UnitCost(stockCost, pack), qtyPU, perRec), portion);
    }

    void figuresPastACafesRefused_data()
    {
        QTest::addColumn<double>("qtyPU");
        QTest::addColumn<double>("perRec");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("message");
        // Beef, measured 1 a gram elsewhere.
        QTest::newRow("per unit past a cafe's") << 1e300 << 150.0 << 1000.0 << 1.43 << "Qty/Unit must be a number from 0 to 999,999.";
        QTest::newRow("per recipe past a cafe's") << 1.0 << 1e300 << 1000.0 << 1.43 << "Qty/Recipe must be a number from 0 to 999,999.";
        // NaN gets the same refusal as a number that is too large.
        QTest::newRow("per recipe not a number") << 1.0 << qQNaN() << 1000.0 << 1.43 << "Qty/Recipe must be a number from 0 to 999,999.";
        QTest::newRow("pack size past a cafe's") << 1.0 << 150.0 << 1e300 << 1.43 << "Unit must be a number from 0 to 999,999.";
        QTest::newRow("cost past a cafe's") << 1.0 << 150.0 << 1000.0 << 1e300
                                            << "Cost Amount must be a number from 0.00 to 999,999,999.99.";
        // A negative cost is refused just like one past the upper bound.
        QTest::newRow("cost below none") << 1.0 << 150.0 << 1000.0 << -1.0
                                         << "Cost Amount must be a number from 0.00 to 999,999,999.99.";
    }
    void figuresPastACafesRefused()
    {
        QFETCH(double, qtyPU);
        QFETCH(double, perRec);
        QFETCH(double, unit);
        QFETCH(double, cost);
        QFETCH(QString, message);
        const QString before = stored(QStringLiteral("201"));
        // The stamp is current, so any refusal here comes from the range check and not from
        // staleness.
        const TakenRecipe taken = TakeRecipe(db(), QStringLiteral("201"));
        const RecipeLine entered{QStringLiteral("S002"), {}, qtyPU, perRec, unit, cost};
        // The single-line check and the full save must agree on the message, and the stored recipe
        // must not change.
        QCOMPARE(CheckRecipeLine(db(), entered, {}).message, message);
        QCOMPARE(SaveRecipe(db(), QStringLiteral("201"), {entered}, taken.stamp).message, message);
        QCOMPARE(stored(QStringLiteral("201")), before);
    }

    void savingAndReplacing()
    {
        // Refused, with nothing written.
        QCOMPARE(SaveRecipe(db(), QString(), {}, {}).message, QStringLiteral("Enter Recipe code please."));
        // An unknown menu code is refused before the lines are looked at.
        QCOMPARE(SaveRecipe(db(), QStringLiteral("999"), {}, {}).message, QStringLiteral("Menu Items with code : 999 does not exist."));
        const TakenRecipe before = TakeRecipe(db(), QStringLiteral("201"));
        QCOMPARE(before.lines.size(), 3);
        QList<RecipeLine> twice{{QStringLiteral("S002"), {}, 1, 150, 1000, 1.43}, {QStringLiteral("S002"), {}, 1, 20, 1000, 0.19}};
        // The same stock code twice in one recipe is refused.
        QCOMPARE(SaveRecipe(db(), QStringLiteral("201"), twice, before.stamp).message, QStringLiteral("This Item is already entered."));
        QList<RecipeLine> otherMeasure{{QStringLiteral("S002"), {}, 1000, 150, 1000, 1.43}};
        // A qtyPU of 1000 conflicts with the 1 that other recipes fix for S002.
        QVERIFY(SaveRecipe(db(), QStringLiteral("201"), otherMeasure, before.stamp).refused());  // beef is measured 1 a gram elsewhere
        // None of the refusals above wrote anything; 201 still has its three lines.
        QCOMPARE(LoadRecipe(db(), QStringLiteral("201")).size(), 3);
        // The item's measure per unit comes from the other recipes; none for an item no recipe uses.
        QCOMPARE(RecipeQtyPerUnit(db(), QStringLiteral("S002")).value_or(-1), 1.0);
        QVERIFY(!RecipeQtyPerUnit(db(), QStringLiteral("S099")).has_value());

        // A leaner burger: 150 g of beef and the bun, no lettuce.
        const QList<RecipeLine> lean{{QStringLiteral("S002"), {}, 1, 150, 1000, 1.43}, {QStringLiteral("S005"), {}, 1, 1, 1, 0.35}};
        // The stamp taken before the refusals still matches, because refused saves leave the
        // recipe as it was.
        QVERIFY(!SaveRecipe(db(), QStringLiteral("201"), lean, before.stamp).refused());
        const QList<RecipeLine> saved = LoadRecipe(db(), QStringLiteral("201"));
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.first().perRec, 150.0);
        // Lines are renumbered from 1, so the old third line leaves nothing behind.
        QCOMPARE(count(QStringLiteral("SELECT MAX(SNO) FROM Recipe WHERE MCode = '201'")), 2);
        const GridQuery detail = RecipeDetail(QStringLiteral("201"));
        // Everything before " ORDER BY " is wrapped as a subquery so that the detail grid's rows
        // can be counted with the same binds.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (") + detail.sql.section(QStringLiteral(" ORDER BY "), 0, 0) + QStringLiteral(") x"),
                       detail.binds), 2);

        // A burger sold and received now takes 150 g of beef from the kitchen.
        const QMap<QString, double> stock = StockFigures(db());
        sales::Header h;
        // Two burgers, so the new recipe should deduct 2 * 150 = 300 of beef.
        h.lines = {sales::Line{1, QStringLiteral("201"), QStringLiteral("Classic Burger"), 310, 1150, 2, 2300}};
        h.date = h.today = QDate(2024, 3, 5);
        h.time = QTime(12, 0);
        h.invNo = 999;
        h.orderType = 2;
        h.table = 0;
        h.waiter = 1;
        h.qtNumbers = {QStringLiteral("R1")};
        h.shift = 1;
        h.user = 1;
        const sales::SaveResult sold = sales::SaveInvoice(db(), h);
        QVERIFY(!sold.refusal.refused());
        QVERIFY(!sales::ReceiveInvoice(db(), sold.invNo).refused());
        const QMap<QString, double> after = StockFigures(db());
        // The drop for key "S002@2" is 2 burgers * 150 = 300.
        QCOMPARE(stock.value(QStringLiteral("S002@2")) - after.value(QStringLiteral("S002@2")), 300.0);
        QCOMPARE(stock.value(QStringLiteral("S007@2")), after.value(QStringLiteral("S007@2")));  // no lettuce now
        QM_CHECK(RecountAllStock(db()));
        // A full recount must match the figures the sale left; an empty difference means they
        // agree.
        QCOMPARE(StockDifference(after, StockFigures(db())), QString());

        // Saving no lines removes the recipe.
        QVERIFY(!SaveRecipe(db(), QStringLiteral("206"), {}, TakeRecipe(db(), QStringLiteral("206")).stamp).refused());
        QVERIFY(LoadRecipe(db(), QStringLiteral("206")).isEmpty());
    }

    void takenRecipeChangedElsewhere_data()
    {
        QTest::addColumn<QString>("meanwhile");  // what another till did to the recipe of 202 after it was taken
        // Each row simulates another till changing the recipe after it was taken.
        QTest::newRow("a line changed") << QStringLiteral("UPDATE Recipe SET PerRec = PerRec + 1 WHERE MCode = '202' AND SNO = 1");
        QTest::newRow("a line added") << QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) "
                                                        "VALUES (50, '202', 'S013', 1, 1, 1, 0.1)");
        QTest::newRow("removed") << QStringLiteral("DELETE FROM Recipe WHERE MCode = '202'");
    }
    void takenRecipeChangedElsewhere()
    {
        QFETCH(QString, meanwhile);
        // Clearing 202 first makes every row start from the same one-line recipe, whatever the
        // previous row left.
        execute(db(), QStringLiteral("DELETE FROM Recipe WHERE MCode = '202'"));
        const QList<RecipeLine> first{{QStringLiteral("S001"), {}, 1, 200, 1000, 0.24}};
        QVERIFY(!SaveRecipe(db(), QStringLiteral("202"), first, TakeRecipe(db(), QStringLiteral("202")).stamp).refused());
        // The stamp is taken after the first save, so it describes the one-line recipe that the
        // meanwhile statement then alters.
        const TakenRecipe taken = TakeRecipe(db(), QStringLiteral("202"));
        execute(db(), meanwhile);
        // The snapshot is taken after the other till's change, which is what must survive the
        // refused save.
        const QString before = stored(QStringLiteral("202"));
        const QList<RecipeLine> mine{{QStringLiteral("S001"), {}, 1, 180, 1000, 0.22}};
        QCOMPARE(SaveRecipe(db(), QStringLiteral("202"), mine, taken.stamp).message,
                 ChangedElsewhereMessage(QStringLiteral("The recipe of 202")));
        QCOMPARE(stored(QStringLiteral("202")), before);
        // Nothing taken: an item with a recipe is not written over either.
        if (!before.isEmpty())
            QVERIFY(SaveRecipe(db(), QStringLiteral("202"), mine, {}).refused());
        QCOMPARE(stored(QStringLiteral("202")), before);
    }

    void twoTillsSaveOneRecipe()
    {
        // Two managers took the recipe of the chips and save different ones
        // at the same moment, round after round: one is stored whole, the
        // other refused with nothing written.
        const QList<RecipeLine> a{{QStringLiteral("S001"), {}, 1, 250, 1000, 0.3}, {QStringLiteral("S013"), {}, 1, 10, 1000, 0.08}};
        const QList<RecipeLine> b{{QStringLiteral("S011"), {}, 1, 300, 1000, 0.29}};  // no item in common with a
        const int rounds = 10;
        // Two tills run the round; each takes the stamp, and meet() holds both until both have it,
        // so both saves carry the same stamp.
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const QByteArray taken = TakeRecipe(t.db, QStringLiteral("206")).stamp;
            t.meet();
            // Each save its own: the same lines saved twice would leave the stamp as it was.
            QList<RecipeLine> lines = t.number == 1 ? a : b;
            // The cost is unique per till and round, for example 203 for till 2 in round 3, so
            // every save changes the recipe and moves its stamp.
            lines.first().cost = t.number * 100 + t.round;
            return TillOutcome::of(SaveRecipe(t.db, QStringLiteral("206"), lines, taken));
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Two different recipes, two lines or one: a round where both were
        // stored would leave the loser's lines over the winner's.
        QCOMPARE(r.saves, rounds);
        QCOMPARE(r.refusals, QStringList(rounds, ChangedElsewhereMessage(QStringLiteral("The recipe of 206"))));
        const QList<RecipeLine> saved = LoadRecipe(db(), QStringLiteral("206"));
        QVERIFY2(saved.size() == a.size() || saved.size() == b.size(), qPrintable(QString::number(saved.size())));
        // The first line's perRec shows which till won the last round: 250 for a, 300 for b.
        QCOMPARE(saved.first().perRec, saved.size() == a.size() ? 250.0 : 300.0);
        // Distinct SNO values equal the line count, so no lines from the losing save were mixed
        // in.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT SNO) FROM Recipe WHERE MCode = '206'")), saved.size());
    }
};

QTEST_GUILESS_MAIN(TestRecipe)
#include "tst_recipe.moc"
