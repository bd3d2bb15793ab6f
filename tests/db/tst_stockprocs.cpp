/*
 * Checks the stock procedures against small hand-counted cases. MainStockQty and IssuedStockQty
 * recount one item's main-store or section balance from its opening figures and the movement
 * tables, and RecountAllStock does every item at once. ApplyStockMovements adds pack and unit
 * amounts to stored balances, and StockDelta turns two versions of a document's lines into the
 * movements between them. The private helpers read balances back, or insert a header and one
 * detail line for each movement. All slots share one database filled in initTestCase, and later
 * slots rely on rows that earlier ones left, so their declaration order matters.
 */
#include "db/query.h"
#include "db/schema.h"
#include "db/stockprocs.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qm;

// Small worked examples of the main-store and section stock.
class TestStockProcs : public SchemaSuite {
    Q_OBJECT


    QPair<double, double> mainStock(const QString &code)
    {
        Query q(db());
        q.exec(QStringLiteral("SELECT Qty, Units FROM Stock WHERE Code = ?"), {code});
        // A missing row reads as (-99, -99), so an absent row cannot pass for an empty balance of
        // (0, 0).
        return q.next() ? qMakePair(q.value(0).toDouble(), q.value(1).toDouble()) : qMakePair(-99.0, -99.0);
    }
    QPair<double, double> sectionStock(const QString &code, int sec)
    {
        Query q(db());
        q.exec(QStringLiteral("SELECT Qty, Units FROM StockBal WHERE Code = ? AND SecID = ?"), {code, sec});
        return q.next() ? qMakePair(q.value(0).toDouble(), q.value(1).toDouble()) : qMakePair(-99.0, -99.0);
    }
    // Each purchase gets its own PurchM header keyed by crd and one detail line with SNO 1; issue
    // and consume follow the same pattern, with a header numbered by the caller and dated the same
    // day.
    void purchase(int crd, const QString &code, double qty, double units)
    {
        run(QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID, Terms, SIT) VALUES (?, ?, 1, 1, 1)"),
            {crd, QDate(2024, 3, 4)});
        run(QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Qty, Units) VALUES (?, 1, ?, ?, ?)"),
            {crd, code, qty, units});
    }
    void issue(int iid, int sec, const QString &code, double qty, double units)
    {
        // The section in the IssueM header is what ties the issued amount to that section's
        // StockBal balance, as the bar issue in section() shows.
        run(QStringLiteral("INSERT INTO IssueM (IID, IDat, SIT, SecID) VALUES (?, ?, 1, ?)"), {iid, QDate(2024, 3, 4), sec});
        run(QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Qty, Units) VALUES (?, 1, ?, ?, ?)"),
            {iid, code, qty, units});
    }
    void consume(int csno, int sec, int typ, const QString &code, double qty, double units)
    {
        // Typ is stored on the header; section() uses 1 for a consumption and 2 for waste, and
        // both lower the kitchen's balance.
        run(QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, SecID, Typ) VALUES (?, ?, ?, ?)"),
            {csno, QDate(2024, 3, 4), sec, typ});
        run(QStringLiteral("INSERT INTO ConsumeDet (CSNO, SNO, Code, Qty, Units) VALUES (?, 1, ?, ?, ?)"),
            {csno, code, qty, units});
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = openWithSchema();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Unit 1 holds 12 loose units a pack; unit 2 has size 0 for the zero pack size case in
        // mainStoreEdges.
        run(QStringLiteral("INSERT INTO Units VALUES (1, 'Dozen', 12)"));
        run(QStringLiteral("INSERT INTO Units VALUES (2, 'Broken', 0)"));
        run(QStringLiteral("INSERT INTO Sections VALUES (2, 'Kitchen')"));
        run(QStringLiteral("INSERT INTO Sections VALUES (3, 'Bar')"));
        // EGG opens at 2 packs 3 units, which is 27 loose units.
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits) VALUES (1, 'EGG', 'Eggs', 3.6, 1, 2, 3)"));
        // ODD opens at 4 packs of the size-0 unit.
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits) VALUES (2, 'ODD', 'Odd unit', 1, 2, 4, 0)"));
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits) VALUES (3, 'NEG', 'Short', 1, 1, 0, 0)"));
        // The doubled quote is the SQL escape, so the stored code is ÜMLAUT'S, the same one the
        // data row passes in.
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits) VALUES (4, 'ÜMLAUT''S', 'Crème', 1, 1, 1, 0)"));
    }
    // Resets the suite's m_db once every slot has run.
    void cleanupTestCase() { m_db.reset(); }

    void mainStore()
    {
        // Opening 2 packs 3 units + a purchase of 1 pack 10 units - an issue of 2 packs = 25 loose units.
        purchase(1, QStringLiteral("EGG"), 1, 10);
        issue(1, 2, QStringLiteral("EGG"), 2, 0);
        MainStockQty(db(), QStringLiteral("EGG"));
        // The 25 loose units split as 2 packs of 12 plus 1, giving (2, 1).
        QCOMPARE(mainStock(QStringLiteral("EGG")), qMakePair(2.0, 1.0));
        // Other items are left alone.
        QCOMPARE(mainStock(QStringLiteral("NEG")), qMakePair(0.0, 0.0));
    }

    void mainStoreEdges_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("issuedUnits");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("units");
        // Stock below zero still keeps 0 <= units < pack size.
        QTest::newRow("short by 5 units") << "NEG" << 5.0 << -1.0 << 7.0;
        // A unit without a size counts each loose unit as a pack instead of failing.
        QTest::newRow("pack size 0") << "ODD" << 3.0 << 1.0 << 0.0;
        // One pack of 12 less 1 unit leaves 11 units and no pack; the apostrophe and non-ASCII
        // letters must reach the procedure intact.
        QTest::newRow("quotes and accents") << "ÜMLAUT'S" << 1.0 << 0.0 << 11.0;
    }
    void mainStoreEdges()
    {
        QFETCH(QString, code);
        QFETCH(double, issuedUnits);
        QFETCH(double, qty);
        QFETCH(double, units);
        // Static, so each data row issues under a new IID (101, 102, 103) and the IssueM headers
        // stay distinct across rows.
        static int iid = 100;
        // The issues go to section 3 and carry loose units only; the main store loses them all the
        // same.
        issue(++iid, 3, code, 0, issuedUnits);
        MainStockQty(db(), code);
        // NEG: 0 less 5 units is -5 = -1 x 12 + 7, hence (-1, 7); ODD: its 4 opening packs less 3
        // loose units leave 1 pack.
        QCOMPARE(mainStock(code), qMakePair(qty, units));
    }

    void section()
    {
        // Kitchen holds YOLK: opening 1 pack (12), issued 2 packs (24), consumed 1 pack 5 (17),
        // wasted 2 units, and two portions sold of a dish using 3 eggs each (6): 11 units left.
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, UNID) VALUES (5, 'YOLK', 'Yolks', 1)"));
        // Both sections get a StockBal row up front, because the recount only updates rows that
        // exist, as the section 1 check at the end shows.
        run(QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits) VALUES (1, 'YOLK', 2, 1, 0)"));
        run(QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits) VALUES (2, 'YOLK', 3, 0, 0)"));
        issue(10, 2, QStringLiteral("YOLK"), 2, 0);
        issue(11, 3, QStringLiteral("YOLK"), 1, 0);  // to the bar: not the kitchen's
        consume(1, 2, 1, QStringLiteral("YOLK"), 1, 5);
        consume(2, 2, 2, QStringLiteral("YOLK"), 0, 2);
        // Sales reach a section through the menu item's SecID: OM is made in the kitchen, EN at
        // the bar.
        run(QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, SecID) VALUES (1, 'OM', 'Omelette', 2)"));
        run(QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, SecID) VALUES (2, 'EN', 'Egg nog', 3)"));
        const QString sale = QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal) "
                                            "VALUES (?, ?, ?, 'YOLK', ?, ?, 0)");
        // Invoice 1: 2 portions x 3 per recipe / 1 per unit = 6 units off the kitchen.
        run(sale, {1, QStringLiteral("OM"), 2, 3, 1});
        run(sale, {2, QStringLiteral("EN"), 1, 1, 1});   // made at the bar
        run(sale, {3, QStringLiteral("OM"), 1, 3, 0});   // a recipe without a measure size uses nothing
        // Recounts the kitchen row (section 2) only; the bar is recounted separately below.
        IssuedStockQty(db(), QStringLiteral("YOLK"), 2);
        QCOMPARE(sectionStock(QStringLiteral("YOLK"), 2), qMakePair(0.0, 11.0));
        // The bar's row was not touched by the kitchen's recount.
        QCOMPARE(sectionStock(QStringLiteral("YOLK"), 3), qMakePair(0.0, 0.0));
        IssuedStockQty(db(), QStringLiteral("YOLK"), 3);
        // Bar: the 12 units issued, less 1 x 1 / 1 for the egg nog, leave 11 units.
        QCOMPARE(sectionStock(QStringLiteral("YOLK"), 3), qMakePair(0.0, 11.0));
        // A section without a row for the item stays without one.
        IssuedStockQty(db(), QStringLiteral("YOLK"), 1);
        // The raw count is read because sectionStock would report a missing row as (-99, -99).
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM StockBal WHERE SecID = 1")).toInt(), 0);
    }

    // Relies on section() having added menu item OM in the kitchen; a RecipeQty row is tied to a
    // section only through its menu item.
    void fractionsOfAUnit()
    {
        // 150 g of a kilogram-counted item per portion, three portions: 0.45 loose units.
        run(QStringLiteral("INSERT INTO Units VALUES (3, 'Sack', 25)"));
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, UNID, OpQty) VALUES (9, 'RICE', 3, 0)"));
        run(QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits) VALUES (9, 'RICE', 2, 0, 1)"));
        // 3 portions x 150 / 1000 = 0.45 units; the opening 1 unit less that leaves 0.55.
        run(QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU) VALUES (4, 'OM', 3, 'RICE', 150, 1000)"));
        IssuedStockQty(db(), QStringLiteral("RICE"), 2);
        const auto [qty, units] = sectionStock(QStringLiteral("RICE"), 2);
        QCOMPARE(qty, 0.0);
        // QCOMPARE compares doubles fuzzily, so the floating result of 1 - 0.45 matches 0.55.
        QCOMPARE(units, 0.55);
    }

    void recountAllMatchesOneByOne()
    {
        // Spoil every stored figure, recount everything at once, and compare with
        // the item-by-item procedures.
        run(QStringLiteral("UPDATE Stock SET Qty = 999, Units = 999"));
        run(QStringLiteral("UPDATE StockBal SET Qty = 999, Units = 999"));
        // A value of 999 in every stored figure makes any row the recount skips stand out.
        RecountAllStock(db());
        QMap<QString, QPair<double, double>> together;
        Query q(db());
        // Main-store rows are keyed by code and section rows by code@section, e.g. YOLK@2, so both
        // tables fit one map.
        q.exec(QStringLiteral("SELECT Code, Qty, Units FROM Stock UNION ALL "
                              "SELECT Code || '@' || CAST(SecID AS TEXT), Qty, Units FROM StockBal"));
        while (q.next())
            together.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()});
        // A NULL code would concatenate to NULL and arrive here as an empty key.
        QVERIFY(!together.contains(QString()));
        // EGG is still (2, 1): mainStoreEdges touched only NEG, ODD and the quoted code.
        QVERIFY(together.value(QStringLiteral("EGG")) == qMakePair(2.0, 1.0));
        QVERIFY(together.value(QStringLiteral("YOLK@2")) == qMakePair(0.0, 11.0));

        // Spoiling the figures again makes the one-by-one pass compute them afresh instead of
        // inheriting the batch results.
        run(QStringLiteral("UPDATE Stock SET Qty = 999, Units = 999"));
        run(QStringLiteral("UPDATE StockBal SET Qty = 999, Units = 999"));
        Query items(db());
        items.exec(QStringLiteral("SELECT Code FROM Stock"));
        while (items.next())
            MainStockQty(db(), items.value(0).toString());
        Query rows(db());
        rows.exec(QStringLiteral("SELECT Code, SecID FROM StockBal"));
        while (rows.next())
            IssuedStockQty(db(), rows.value(0).toString(), rows.value(1).toLongLong());
        for (auto it = together.cbegin(); it != together.cend(); ++it) {
            const QStringList key = it.key().split(QLatin1Char('@'));
            // A key without '@' is a main-store code; otherwise the part after '@' is the section
            // id.
            const auto single = key.size() == 1 ? mainStock(key[0]) : sectionStock(key[0], key[1].toInt());
            QCOMPARE(single, it.value());
        }
    }

    void movementsByTheirOwnAmount_data()
    {
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("unitsLeft");
        // MOVE starts at 2 packs 3 units of a dozen.
        QTest::newRow("loose units carried into a pack") << 0.0 << 10.0 << 3.0 << 1.0;
        // The row above: 27 + 10 = 37 = 3 x 12 + 1. This row: 27 - 5 = 22 = 1 x 12 + 10.
        QTest::newRow("a pack broken open") << 0.0 << -5.0 << 1.0 << 10.0;
        // 27 + 12 + 1.5 = 40.5 = 3 x 12 + 4.5; fractional units stay loose.
        QTest::newRow("packs and units together") << 1.0 << 1.5 << 3.0 << 4.5;
        // 27 - 36 - 4 = -13 = -2 x 12 + 11.
        QTest::newRow("below zero keeps 0 <= units < 12") << -3.0 << -4.0 << -2.0 << 11.0;
    }
    void movementsByTheirOwnAmount()
    {
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(double, qty);
        QFETCH(double, unitsLeft);
        // Each data row starts MOVE afresh at 2 packs 3 units in the store and in the kitchen,
        // since all rows run against the same database.
        run(QStringLiteral("DELETE FROM Stock WHERE Code = 'MOVE'"));
        run(QStringLiteral("DELETE FROM StockBal WHERE Code = 'MOVE'"));
        run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, UNID, Qty, Units) VALUES (20, 'MOVE', 'Moved', 1, 2, 3)"));
        run(QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, Qty, Units) VALUES (20, 'MOVE', 2, 2, 3)"));
        // One list moves the main store (no section), the kitchen and the bar by the same amount.
        QM_CHECK(ApplyStockMovements(db(), {StockMovement{QStringLiteral("MOVE"), std::nullopt, packs, units},
                                            StockMovement{QStringLiteral("MOVE"), 2, packs, units},
                                            StockMovement{QStringLiteral("MOVE"), 3, packs, units}}));
        QCOMPARE(mainStock(QStringLiteral("MOVE")), qMakePair(qty, unitsLeft));
        QCOMPARE(sectionStock(QStringLiteral("MOVE"), 2), qMakePair(qty, unitsLeft));
        // The bar holds no row for the item and gets none.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM StockBal WHERE Code = 'MOVE' AND SecID = 3")).toInt(), 0);
    }

    void manyRowsMovedAtOnce()
    {
        // Three items by the dozen, each at 1 pack in the store, the kitchen and the bar.
        for (const char *table : {"Stock", "StockBal"})
            run(QStringLiteral("DELETE FROM %1 WHERE Code LIKE 'MANY%'").arg(QLatin1String(table)));
        // StockBal serials 30 + 2i + sec come to 34 to 39, apart from the store serials 31 to 33.
        for (int i = 1; i <= 3; ++i) {
            run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, UNID, Qty, Units) VALUES (?, ?, 'Many', 1, 1, 0)"),
                {30 + i, QStringLiteral("MANY%1").arg(i)});
            for (int sec : {2, 3})
                run(QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, Qty, Units) VALUES (?, ?, ?, 1, 0)"),
                    {30 + 2 * i + sec, QStringLiteral("MANY%1").arg(i), sec});
        }
        // Out of order, a row named twice, main store and sections together.
        QM_CHECK(ApplyStockMovements(db(), {StockMovement{QStringLiteral("MANY3"), 3, 0, -5},
                                            StockMovement{QStringLiteral("MANY1"), std::nullopt, 2, 0},
                                            StockMovement{QStringLiteral("MANY3"), 3, 0, -2},
                                            StockMovement{QStringLiteral("MANY2"), 2, 0, 13},
                                            StockMovement{QStringLiteral("MANY1"), 2, -1, 6},
                                            StockMovement{QStringLiteral("MANY1"), std::nullopt, 0, 1}}));
        // MANY1 in the store: 12 + 24 + 1 = 37 = (3, 1), so both of its store movements were
        // added.
        QCOMPARE(mainStock(QStringLiteral("MANY1")), qMakePair(3.0, 1.0));
        // MANY1 in the kitchen: 12 - 12 + 6 = 6.
        QCOMPARE(sectionStock(QStringLiteral("MANY1"), 2), qMakePair(0.0, 6.0));
        QCOMPARE(sectionStock(QStringLiteral("MANY1"), 3), qMakePair(1.0, 0.0));
        QCOMPARE(mainStock(QStringLiteral("MANY2")), qMakePair(1.0, 0.0));
        // MANY2 in the kitchen: 12 + 13 = 25 = (2, 1).
        QCOMPARE(sectionStock(QStringLiteral("MANY2"), 2), qMakePair(2.0, 1.0));
        // MANY3 at the bar: the two entries for the same row add up, 12 - 5 - 2 = 5.
        QCOMPARE(sectionStock(QStringLiteral("MANY3"), 3), qMakePair(0.0, 5.0));
        // Rows that no movement names keep their 1 pack.
        QCOMPARE(sectionStock(QStringLiteral("MANY3"), 2), qMakePair(1.0, 0.0));
    }

    void aDocumentSavedAgainMovesTheDifference()
    {
        // A card of 2 packs of eggs and 5 yolks in the kitchen, saved again with 3 packs of eggs only.
        const QList<StockMovement> before{{QStringLiteral("EGG"), std::nullopt, 2, 0}, {QStringLiteral("YOLK"), 2, 0, 5}};
        const QList<StockMovement> after{{QStringLiteral("EGG"), std::nullopt, 3, 0}, {QStringLiteral("EGG"), 2, 0, 0}};
        // EGG in the store went from 2 to 3 packs, YOLK in the kitchen was taken off, and EGG in
        // the kitchen was added with nothing.
        const QList<StockMovement> d = StockDelta(before, after);
        // Two movements, not three: the zero EGG line in the kitchen gives no movement, or it
        // would fall into the EGG branch and fail the section check.
        QCOMPARE(d.size(), 2);
        for (const StockMovement &m : d) {
            if (m.code == QLatin1String("EGG")) {
                QVERIFY(!m.section);
                QCOMPARE(m.packs, 1.0);
            } else {
                QCOMPARE(m.section, std::optional<qint64>(2));
                QCOMPARE(m.units, -5.0);  // the item taken off the card is given back
            }
        }
        // Identical lists give no movements.
        QVERIFY(StockDelta(after, after).isEmpty());
    }
};

// Runs without a GUI application; the stock procedures need only the database.
QTEST_GUILESS_MAIN(TestStockProcs)
#include "tst_stockprocs.moc"
