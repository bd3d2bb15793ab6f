/*
 * Checks the menu queries that feed the touch till's buttons: categories, items per category with
 * prices, waiters and order types. Each query runs against a private TestDb loaded with the small
 * café data and a few extra rows. The extra rows are added in initTestCase: a category numbered 0,
 * an item with a late SNO, and an item with SNO 0, both with cent prices.
 * buttonPriceIsTheLinesRate turns money decimals to 2 and then feeds every button's code through
 * an InvoiceDraft. cleanup sets the decimals back to 0 after each test function, so the other
 * tests read prices without cents.
 */
#include "common/money.h"
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "sales/touchmenu.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;

// What the touch till's buttons offer, read from the menu.
class TestTouchMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }

    // Renders each pick as "id name" and joins them with '|'.
    static QString joined(const QList<Pick> &picks)
    {
        QStringList out;
        for (const Pick &p : picks)
            out << QStringLiteral("%1 %2").arg(p.id).arg(p.name);
        return out.join(QLatin1Char('|'));
    }

private slots:
    // Each QM_CHECK must succeed before the next step runs: the schema needs the database, and the
    // café data needs the schema.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
        // A category made later but numbered first, an item listed before the
        // others of its category, and prices with cents.
        execute(db(), QStringLiteral("INSERT INTO MCategory (\"CTID\", CategName, Remarks) VALUES (0, 'Specials', '')"));
        const QString item = QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // This item has SNO 50 and a cent price in category 0, so the Specials category has
        // exactly one item.
        execute(db(), item, {50, QStringLiteral("900"), QStringLiteral("Soup of the Day"), 1.2, 4.75, 0, 2});
        // With SNO 0, this item is expected to sort ahead of the other main-course items.
        execute(db(), item, {0, QStringLiteral("200"), QStringLiteral("Mac & Cheese"), 1.05, 9.5, 2, 2});
    }
    void cleanupTestCase() { m_db.reset(); }
    // Resets the decimals after every test function, so a test that turns on cents cannot change
    // the prices seen by the tests after it.
    void cleanup() { SetMoneyDecimals(0); }

    // Categories are expected in id order, including the later-added category 0, and only when
    // they hold at least one item.
    void categoriesInOrderOnlyWithItems()
    {
        QStringList names;
        for (const MenuCategory &c : MenuCategories(db()))
            names << QStringLiteral("%1 %2").arg(c.id).arg(c.name);
        // Cold Drinks has no items: no button.
        QCOMPARE(names.join(QLatin1Char('|')), QStringLiteral("0 Specials|1 Starters|2 Main Course|3 Desserts|4 Hot Drinks"));
    }

    // QString::arg(double) prints the raw price without money formatting, so 9.5 and 4.75 appear
    // as given and whole prices such as 1150 have no separators.
    void itemsOfACategory_data()
    {
        QTest::addColumn<qint64>("category");
        QTest::addColumn<QString>("items");  // code name price, in menu order
        QTest::newRow("specials, cents") << qint64(0) << "900 Soup of the Day 4.75";
        QTest::newRow("main course, SNO 0 first") << qint64(2)
                                                  << "200 Mac & Cheese 9.5|201 Classic Burger 1150|202 Cheeseburger 1250|"
                                                     "204 Pasta Carbonara 1050|205 Fish and Chips 1200|206 Chips 300";
        QTest::newRow("hot drinks") << qint64(4) << "402 Cappuccino 300|403 Latte 320|404 Black Tea 200";
        // A category with no items and an id with no category are both expected to give an empty
        // list.
        QTest::newRow("no items") << qint64(5) << "";
        QTest::newRow("no such category") << qint64(77) << "";
    }
    void itemsOfACategory()
    {
        QFETCH(qint64, category);
        QFETCH(QString, items);
        QStringList out;
        for (const MenuButton &b : CategoryItems(db(), category))
            out << QStringLiteral("%1 %2 %3").arg(b.code, b.name).arg(b.price);
        QCOMPARE(out.join(QLatin1Char('|')), items);
    }

    // With cents on, the price on a button is what its line charges when it is touched.
    void buttonPriceIsTheLinesRate()
    {
        SetMoneyDecimals(2);
        InvoiceDraft d(db(), 1, true);
        d.setShift(1, QStringLiteral("1    Morning"));
        // The draft is cleared after its shift is set, so the loop starts from no lines.
        d.clear();
        for (qint64 category : {0, 2}) {
            for (const MenuButton &b : CategoryItems(db(), category)) {
                QVERIFY2(d.enterItem(b.code).found, qPrintable(b.code));
                QCOMPARE(d.entered().rate, b.price);
                QVERIFY(d.saveLine(b.code, QStringLiteral("2")).saved);
                QCOMPARE(d.lines().last().total, 2 * b.price);
            }
        }
        QCOMPARE(d.lines().size(), 7);
        QCOMPARE(d.lines().first().rate, 4.75);
    }

    // Waiters and order types are expected in number order.
    void waitersAndOrderTypesByNumber()
    {
        QCOMPARE(joined(AllWaiters(db())), QStringLiteral("1 Sarah Miller|2 Tom Becker|3 Aisha Khan|4 José Ortega"));
        QCOMPARE(joined(AllOrderTypes(db())), QStringLiteral("1 Dine In|2 Take Away|3 Staff Meal"));
    }
};

// QTEST_GUILESS_MAIN runs without a QApplication, because only queries and a draft are exercised.
QTEST_GUILESS_MAIN(TestTouchMenu)
#include "tst_touchmenu.moc"
