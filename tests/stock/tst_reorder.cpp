#include "common/helpers.h"
#include "common/money.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include "masters/masterdata.h"
#include "stock/reorder.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// Which items are low on stock, whom to order them from and how much: on
// items of their own (units by the Kg, the dozen and the piece), bought from
// the three suppliers on cards whose dates and numbers disagree.
class TestReorder : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }

    // An item with its stock, minimum and reorder quantity; unit 1 Kg (1000), 2 Dozen (12), 3 Piece (1).
    void item(const QString &code, const QString &name, int unit, double packs, double units, double min, double reorder = 0,
              double cost = 1)
    {
        execute(db(), QStringLiteral("DELETE FROM Stock WHERE Code = ?"), {code});
        execute(db(), QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, Qty, Units, MinQty, ReorderQty) "
                                     "VALUES ((SELECT COALESCE(MAX(SNO), 0) + 1 FROM Stock), ?, ?, ?, ?, ?, ?, ?, ?)"),
                {code, name, cost, unit, packs, units, min, reorder});
    }
    void card(int crd, const QDate &day, int supplier, const QString &code)
    {
        execute(db(), QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID, RefNo, UID, Terms, SIT) VALUES (?, ?, ?, ?, 1, 1, 1)"),
                {crd, day, supplier, crd});
        if (!code.isEmpty())
            execute(db(), QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, Cost, Qty, Units, Pack, Net) "
                                         "VALUES (?, 1, ?, ?, 1, 1, 0, 1, 1)"),
                    {crd, code, code});
    }
    LowStockItem find(const QString &code)
    {
        for (const LowStockItem &i : LowStockList(db()))
            if (i.code == code)
                return i;
        return {};
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO Units (UnID, UnitName, UnitDiv) VALUES (1, 'Kg', 1000), (2, 'Dozen', 12), "
                                              "(3, 'Piece', 1)")));
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance) VALUES "
                                              "(1, 'Fresh Fields Produce', '0300 555 0201', 'Unit 4, Market Road', '..', '..', 0), "
                                              "(2, 'Harbour Meats', '00', '..', '..', '..', 0), "
                                              "(3, 'Bean & Leaf Traders', '0300 555 0203', '7 Mill Court', '..', '..', 0)")));
    }
    void init() { QM_CHECK(execute(db(), QStringLiteral("DELETE FROM Stock"))); }
    void cleanupTestCase() { m_db.reset(); }

    // At or under the minimum in loose units, and what to order then.
    void lowAndSuggested_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("reorder");
        QTest::addColumn<double>("suggested");  // 0: not low
        QTest::newRow("above by a pack") << 3 << 6.0 << 0.0 << 5.0 << 0.0 << 0.0;
        QTest::newRow("at the minimum: one pack") << 3 << 5.0 << 0.0 << 5.0 << 0.0 << 1.0;
        QTest::newRow("under: back up to it") << 3 << 2.0 << 0.0 << 5.0 << 0.0 << 3.0;
        QTest::newRow("nothing left") << 3 << 0.0 << 0.0 << 5.0 << 0.0 << 5.0;
        QTest::newRow("a loose egg above") << 2 << 2.0 << 1.0 << 2.0 << 0.0 << 0.0;
        QTest::newRow("an egg short of two dozen") << 2 << 1.0 << 11.0 << 2.0 << 0.0 << 1.0;
        QTest::newRow("half a dozen short: a whole one") << 2 << 2.0 << 6.0 << 3.0 << 0.0 << 1.0;
        QTest::newRow("a dozen and a half short: two") << 2 << 2.0 << 6.0 << 4.0 << 0.0 << 2.0;
        QTest::newRow("1.3 Kg short of 2.5 Kg: two") << 1 << 1.0 << 200.0 << 2.5 << 0.0 << 2.0;
        QTest::newRow("at 0.3 Kg, in grams") << 1 << 0.0 << 300.0 << 0.3 << 0.0 << 1.0;
        QTest::newRow("its own reorder quantity") << 3 << 2.0 << 0.0 << 5.0 << 12.0 << 12.0;
        QTest::newRow("reorder quantity when just at it") << 2 << 1.0 << 0.0 << 1.0 << 6.0 << 6.0;
        QTest::newRow("reorder quantity but above") << 3 << 9.0 << 0.0 << 5.0 << 12.0 << 0.0;
        QTest::newRow("no minimum, no stock") << 3 << 0.0 << 0.0 << 0.0 << 12.0 << 0.0;
    }
    void lowAndSuggested()
    {
        QFETCH(int, unit);
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(double, min);
        QFETCH(double, reorder);
        QFETCH(double, suggested);
        QM_CHECK(item(QStringLiteral("T01"), QStringLiteral("Test item"), unit, packs, units, min, reorder));
        QM_CHECK(item(QStringLiteral("T02"), QStringLiteral("Well stocked"), 3, 50, 0, 5));
        int count = -1;
        QList<LowStockItem> list;
        QM_CHECK(count = LowStockCount(db()));
        QM_CHECK(list = LowStockList(db()));
        QCOMPARE(count, suggested > 0 ? 1 : 0);
        QCOMPARE(list.size(), count);
        if (suggested > 0) {
            QCOMPARE(list[0].code, QStringLiteral("T01"));
            QCOMPARE(list[0].suggested, suggested);
            QCOMPARE(list[0].minimum, min);
        }
    }

    // The usual supplier is the one of the latest card holding the item: the
    // latest date, then the highest number; found also when that card lies
    // behind hundreds of later ones.
    void usualSupplier()
    {
        QM_CHECK(execute(db(), QStringLiteral("DELETE FROM Purchase")));
        QM_CHECK(execute(db(), QStringLiteral("DELETE FROM PurchM")));
        const QDate day(2031, 5, 1);
        item(QStringLiteral("A01"), QStringLiteral("Apples"), 1, 0, 0, 2);
        item(QStringLiteral("B01"), QStringLiteral("Beef"), 1, 1, 0, 2, 0, 7.5);
        item(QStringLiteral("C01"), QStringLiteral("Coffee Beans"), 1, 0, 500, 1);
        item(QStringLiteral("D01"), QStringLiteral("Dates"), 1, 0, 0, 1);
        item(QStringLiteral("E01"), QStringLiteral("Eggs"), 2, 0, 0, 3);
        // Apples: a higher number earlier, then two cards of one later day.
        card(30, day, 1, QStringLiteral("A01"));
        card(10, day.addDays(2), 3, QStringLiteral("A01"));
        card(12, day.addDays(2), 2, QStringLiteral("A01"));
        // Beef: the latest card is dated earlier than its number suggests.
        card(11, day.addDays(3), 2, QStringLiteral("B01"));
        card(40, day.addDays(1), 1, QStringLiteral("B01"));
        // Coffee: bought long ago. Dates and eggs: never bought.
        card(5, day.addDays(-400), 3, QStringLiteral("C01"));
        // Suppliers by name, items by name, those never bought last; the
        // same when every card holding them lies behind 600 later ones.
        const QStringList expected{"C01:3:Bean & Leaf Traders", "A01:2:Harbour Meats", "B01:2:Harbour Meats",
                                   "D01:0:No supplier yet", "E01:0:No supplier yet"};
        QList<LowStockItem> list;
        for (bool behind : {false, true}) {
            if (behind)
                QM_CHECK(execute(db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                                      "INSERT INTO PurchM (Crd, Dat, SID, RefNo, UID, Terms, SIT) "
                                                      "SELECT 1000 + i, ?, 1, 1, 1, 1, 1 FROM n"),
                                 {day.addDays(10)}));
            QM_CHECK(list = LowStockList(db()));
            QStringList got;
            for (const LowStockItem &i : list)
                got << QStringLiteral("%1:%2:%3").arg(i.code).arg(i.supplier).arg(i.supplierName);
            QCOMPARE(got, expected);
        }
        // What the order needs of each: the supplier's address and contact
        // (none given shows blank), the stock and the value.
        QCOMPARE(list[0].address, QStringLiteral("7 Mill Court"));
        QCOMPARE(list[0].contact, QStringLiteral("0300 555 0203"));
        QCOMPARE(list[1].address, QString());
        QCOMPARE(list[1].contact, QString());
        QCOMPARE(list[3].address, QString());
        QCOMPARE(list[0].inStock(), QStringLiteral("0-500"));
        QCOMPARE(list[0].unit, QStringLiteral("Kg"));
        QCOMPARE(list[2].suggested, 1.0);
        QCOMPARE(list[2].cost, 7.5);
        QCOMPARE(list[2].value, 7.5);
        QCOMPARE(list[4].suggested, 3.0);
        QCOMPARE(list[4].pack, 12.0);
        QCOMPARE(LowStockRows(list).at(0), (QVariantList{qint64(3), QStringLiteral("Bean & Leaf Traders"), QStringLiteral("7 Mill Court"),
                                                         QStringLiteral("0300 555 0203"), QStringLiteral("C01"),
                                                         QStringLiteral("Coffee Beans"), QStringLiteral("Kg"), QStringLiteral("0-500"),
                                                         1.0, 1.0, 1.0, 1.0}));
        QCOMPARE(LowStockFields().size(), LowStockRows(list).at(0).size());
    }

    // The value is money: the suggested packs at the last cost, to the cent.
    void valueToTheCent_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("value");
        QTest::newRow("cents") << 2 << 3.35 << 10.05;
        QTest::newRow("no cents") << 0 << 3.5 << 10.5;
    }
    void valueToTheCent()
    {
        QFETCH(int, places);
        QFETCH(double, cost);
        QFETCH(double, value);
        const int before = MoneyDecimals();
        SetMoneyDecimals(places);
        item(QStringLiteral("V01"), QStringLiteral("Vinegar"), 3, 0, 0, 3, 0, cost);
        const LowStockItem v = find(QStringLiteral("V01"));
        SetMoneyDecimals(before);
        QCOMPARE(v.suggested, 3.0);
        QCOMPARE(v.value, value);
    }

    // The minimum and reorder quantities saved with the item; negative ones refused.
    void savedWithTheItem_data()
    {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("reorder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("both") << "4" << "10" << "" << "" << "4|10";
        QTest::newRow("half packs") << "2.5" << "" << "" << "" << "2.5|0";
        QTest::newRow("none") << "" << "" << "" << "" << "0|0";
        QTest::newRow("negative minimum") << "-1" << "" << "Min. Qty must be a number from 0 to 999,999." << "minQty" << "3|6";
        QTest::newRow("negative reorder") << "1" << "-6" << "Reorder Qty must be a number from 0 to 999,999." << "reorderQty"
                                          << "3|6";
        QTest::newRow("beyond reach") << "1000000" << "" << "Min. Qty must be a number from 0 to 999,999." << "minQty" << "3|6";
    }
    void savedWithTheItem()
    {
        QFETCH(QString, min);
        QFETCH(QString, reorder);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        item(QStringLiteral("M01"), QStringLiteral("Milk"), 3, 7, 0, 3, 6);
        const masters::Taken taken{QStringLiteral("M01"), masters::RowStamp(db(), masters::Master::StockItem, QStringLiteral("M01"))};
        masters::Saved s;
        QM_CHECK(s = masters::SaveStockItem(db(), taken, QStringLiteral("M01"), QStringLiteral("Milk"), QStringLiteral("1"), 3, min,
                                            reorder));
        QCOMPARE(s.refusal.message, message);
        QCOMPARE(s.refusal.field, field);
        Query q(db());
        q.exec(QStringLiteral("SELECT MinQty, ReorderQty, Qty FROM Stock WHERE Code = 'M01'"));
        QVERIFY(q.next());
        QCOMPARE(QStringLiteral("%1|%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()), stored);
        QCOMPARE(q.value(2).toDouble(), 7.0);  // the stock is never written by the item's save
    }

    // Two tills change one item's minimum at once: one is saved, the other
    // refused with nothing written; a purchase posted meanwhile keeps its stock.
    void twoTillsSetTheMinimum()
    {
        item(QStringLiteral("M02"), QStringLiteral("Mustard"), 3, 4, 0, 2);
        const int rounds = 4;
        const TillsResult r = RunTills(m_db->source(), 3, rounds, [&](Till &t) {
            const QString code = QStringLiteral("M02");
            if (t.number == 3) {
                // A purchase of the item, moved as every card moves stock.
                Transaction tx(t.db);
                ApplyStockMovements(t.db, {StockMovement{code, std::nullopt, 1, 0}});
                t.meet();
                tx.commit();
                return TillOutcome::saved();
            }
            const masters::Taken taken{code, masters::RowStamp(t.db, masters::Master::StockItem, code)};
            t.meet();
            const masters::Saved s = masters::SaveStockItem(t.db, taken, code, QStringLiteral("Mustard"), QStringLiteral("1"), 3,
                                                            QString::number(10 * t.round + t.number), QStringLiteral("5"));
            return TillOutcome::of(s.refusal, s.refusal.refused() ? 0 : 10 * t.round + t.number);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Each round one of the two saves its minimum and the other is told.
        QCOMPARE(r.saves, rounds * 2);
        QCOMPARE(r.refusals.size(), rounds);
        for (const QString &refusal : r.refusals)
            QCOMPARE(refusal, ChangedElsewhereMessage(QStringLiteral("Stock item M02")));
        Query q(db());
        q.exec(QStringLiteral("SELECT MinQty, Qty FROM Stock WHERE Code = 'M02'"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() >= 10 * (rounds - 1) + 1);
        QCOMPARE(q.value(1).toDouble(), 4.0 + rounds);
    }
};

QTEST_GUILESS_MAIN(TestReorder)
#include "tst_reorder.moc"
