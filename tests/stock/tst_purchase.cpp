/*
 * Exercises purchase cards from the first typed line to the saved card, its stock, its cost and
 * the supplier's ledger. Lines are kept in a scratch card under a string key through AddCardLine,
 * ChangeCardLine, DeleteCardLine and ClearCard. SavePurchase turns a key's lines and a
 * PurchaseHeader into a card, and LoadPurchase copies a saved card back under a key with a stamp;
 * a later save must hand that stamp back or it is refused as changed elsewhere. Every test shares
 * the one database that initTestCase fills, and nothing resets it between tests, so tests read
 * figures first and check how they moved. RunTills runs several tills at once, each on its own
 * connection, and meet() lines them up before they act.
 */
#include "accounts/supplierledger.h"
#include "common/format.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "stock/issue.h"
#include "stock/purchase.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// The purchase card's lines and its save: card, lines, main-store stock,
// current cost and the supplier's ledger, saved again with changes, and two
// tills buying from one supplier at once.
class TestPurchase : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // The shared test database; it exists only between initTestCase and cleanupTestCase, which
    // resets m_db.
    QSqlDatabase db() const { return m_db->db(); }
    // Reads one value as a whole number. Besides COUNT it also reads SUM(Qty), and single columns
    // such as Terms and SID, so those checks compare codes as integers.
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }
    // Main-store stock of an item in its smallest unit: packs times the pack's UnitDiv plus loose
    // units, with a missing figure taken as 0. Potatoes in Kg of 1000 g with 2 packs and 500 units
    // read 2500.
    double stock(const QString &code) const
    {
        return scalar(db(), QStringLiteral("SELECT COALESCE(Qty, 0) * UnitDiv + COALESCE(Units, 0) FROM QStock WHERE Code = ?"), {code})
            .toDouble();
    }
    // Builds a scratch-card line. The name is only the code, and present is "0-0", the packs-units
    // form a purchase line holds for the store's figure; an issue line sets it to a plain number
    // instead.
    static CardLine line(int sno, const QString &code, double cost, double packs, double units, double pack)
    {
        CardLine l;
        l.sno = sno;
        l.code = code;
        l.name = code;
        l.present = QStringLiteral("0-0");
        l.cost = cost;
        l.packs = packs;
        l.units = units;
        l.pack = pack;
        return l;
    }
    // Builds a card header on a fixed day, 05-Mar-2024 at 9:30, shift 1 and user 1. With card 0
    // and loaded false it is a new card. To save a card again, pass its number, loaded true, and
    // the stamp that LoadPurchase or the last SavePurchase returned.
    PurchaseHeader header(const QString &supplier, bool credit, qint64 card = 0, bool loaded = false, const QByteArray &stamp = {}) const
    {
        PurchaseHeader h;
        h.card = card;
        h.loaded = loaded;
        h.stamp = stamp;
        h.supplier = supplier;
        h.onCredit = credit;
        h.date = QDate(2024, 3, 5);
        h.time = QTime(9, 30);
        h.shift = 1;
        h.user = 1;
        return h;
    }

    // A stock item with nothing in store, kept in Kg like the potatoes.
    void newItem(const QString &code, const QString &name) const
    {
        // The new item takes the next SNO after the highest and borrows S001's unit, so it is
        // counted in Kg of 1000 g like the potatoes. Its cost is 100 and its opening and current
        // stock are zero.
        execute(db(), QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units) "
                                     "SELECT MAX(SNO) + 1, ?, ?, 100, (SELECT UNID FROM Stock WHERE Code = 'S001'), 0, 0, 0, 0 FROM Stock"),
                {code, name});
    }
    // Snapshots the stored figures, rebuilds every item's stock from its history, and requires no
    // item to differ. An empty StockDifference text means the saves kept stock and history in
    // step.
    void checkRecount()
    {
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }

private slots:
    // Builds and fills the one database every test here shares. QtTest runs the slots in the order
    // they are declared, so later tests see whatever earlier ones saved.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }

    // One row per check AddCardLine makes on a single line. The expected message is compared
    // exactly, and an empty one means the line is taken.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown item") << "S999" << 1.0 << 1.0 << 0.0 << "Item with code : S999 does not exist.";
        QTest::newRow("no cost") << "S004" << 0.0 << 1.0 << 0.0 << "Cost price should be greater than zero.";
        QTest::newRow("no quantity") << "S004" << 360.0 << 0.0 << 0.0 << "Enter Quantity  please.";
        // Six loose units and no packs count as a quantity, so the line is accepted.
        QTest::newRow("fine") << "S004" << 360.0 << 0.0 << 6.0 << "";
    }
    void lineChecks()
    {
        QFETCH(QString, code);
        QFETCH(double, cost);
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(QString, message);
        const QString key = QStringLiteral("checks");
        // A refused line is not stored, so the card under the key holds one line only when the
        // message is empty.
        QCOMPARE(AddCardLine(db(), CardKind::Purchase, key, line(1, code, cost, packs, units, 12)).message, message);
        QCOMPARE(CardLines(db(), CardKind::Purchase, key).size(), message.isEmpty() ? 1 : 0);
        // The rows share one key, so each row clears its card to leave it empty for the next. By
        // the pack rule LineNet gives 120 × 2 + 120 × 6 / 12 = 240 + 60 = 300.
        ClearCard(db(), CardKind::Purchase, key);
        // 2 packs and 6 units of a dozen at 120.00 the pack.
        QCOMPARE(LineNet(120, 2, 6, 12), 300.0);
    }

    // Bounds of each line field. Each row breaks one bound, or in the last row none, and names the
    // message expected.
    void lineRanges_data()
    {
        QTest::addColumn<int>("sno");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<double>("pack");
        QTest::addColumn<QString>("message");
        // The messages for the packs, units and cost bounds, shared by several rows.
        const QString packs = QStringLiteral("Packs must be a number from 0 to 999,999.");
        const QString units = QStringLiteral("Units must be a number from 0 to 999,999.");
        const QString cost = QStringLiteral("Cost price must be a number from 0.00 to 999,999,999.99.");
        // Potatoes in Kg of 1000 g.
        QTest::newRow("packs below none, loose units above") << 1 << 120.0 << -1000.0 << 7.0 << 1000.0 << packs;
        QTest::newRow("packs past a cafe's") << 1 << 120.0 << 1e300 << 0.0 << 1000.0 << packs;
        QTest::newRow("loose units past a cafe's") << 1 << 120.0 << 0.0 << 1e300 << 1000.0 << units;
        QTest::newRow("loose units below none") << 1 << 120.0 << 2.0 << -500.0 << 1000.0 << units;
        QTest::newRow("packs not a number") << 1 << 120.0 << qQNaN() << 1.0 << 1000.0 << packs;
        QTest::newRow("cost past a cafe's") << 1 << 1e300 << 1.0 << 0.0 << 1000.0 << cost;
        QTest::newRow("cost not a number") << 1 << qQNaN() << 1.0 << 0.0 << 1000.0 << cost;
        QTest::newRow("pack size past a cafe's") << 1 << 120.0 << 1.0 << 0.0 << 1e300
                                                 << QStringLiteral("Pack size must be a number from 0 to 999,999.");
        // Line numbers must be whole numbers from 1 to 999,999,999, so -7 is refused before the
        // cost or quantity is looked at.
        QTest::newRow("a line numbered -7") << -7 << 120.0 << 1.0 << 0.0 << 1000.0
                                            << QStringLiteral("Line number must be a whole number from 1 to 999,999,999.");
        // Each field is in range, but 999,999,999 × 999,999 packs is far past the largest amount a
        // bill can hold, so the net amount is refused.
        QTest::newRow("value past a bill's") << 1 << 999'999'999.0 << 999'999.0 << 0.0 << 1000.0
                                             << QStringLiteral("Net Amount must be a number from 0.00 to 999,999,999.99.");
        // At the pack rule this is 999.99 × 999,999 + 999.99 × 999 / 1000 ≈ 999,989,000.01 +
        // 998.99 ≈ 999,989,999.00, just under the net bound, so it is accepted.
        QTest::newRow("the most a line takes") << 1 << 999.99 << 999'999.0 << 999.0 << 1000.0 << QString();
    }
    void lineRanges()
    {
        // Refused with the field's message before anything is written; the
        // card saved from what is left buys nothing it should not.
        QFETCH(int, sno);
        QFETCH(double, cost);
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(double, pack);
        QFETCH(QString, message);
        const QString key = QStringLiteral("ranges");
        // Potatoes are read first so the last check shows that neither adding nor changing a
        // scratch line touches main-store stock.
        const double potatoes = stock(QStringLiteral("S001"));
        QCOMPARE(AddCardLine(db(), CardKind::Purchase, key, line(sno, QStringLiteral("S001"), cost, packs, units, pack)).message, message);
        QCOMPARE(CardLines(db(), CardKind::Purchase, key).size(), message.isEmpty() ? 1 : 0);
        // Changing a good line to the same figures is refused alike.
        ClearCard(db(), CardKind::Purchase, key);
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("S001"), 120, 1, 0, 1000)).refused());
        QCOMPARE(ChangeCardLine(db(), CardKind::Purchase, key, line(sno, QStringLiteral("S001"), cost, packs, units, pack)).message,
                 message);
        const QList<CardLine> lines = CardLines(db(), CardKind::Purchase, key);
        QCOMPARE(lines.size(), 1);
        // A refused change leaves the stored line as it was: 1 pack at 120. An accepted change is
        // only counted, not compared.
        if (!message.isEmpty()) {
            QCOMPARE(lines.first().packs, 1.0);
            QCOMPARE(lines.first().cost, 120.0);
        }
        QCOMPARE(stock(QStringLiteral("S001")), potatoes);
        ClearCard(db(), CardKind::Purchase, key);
    }

    void scratchLinesOfEndedRunsGo()
    {
        // A run that ended a week ago, a run from before runs were stamped,
        // and a till still running whose last line is an hour old: clearing
        // a card removes the first two's lines from every card's scratch
        // table and keeps the running till's.
        const QDateTime now = QDateTime::currentDateTime();
        // The text form in which EntryToken's Issued times are written.
        const QString stamp = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
        // Two runs get tokens with user -1: one issued a week ago, one an hour ago. "unstamped"
        // gets no token, which stands for a run from before runs were stamped.
        execute(db(), QStringLiteral("INSERT INTO EntryToken (RNDT, Usr, Issued) VALUES ('crashed#1', -1, ?), ('running#2', -1, ?)"),
                {now.addDays(-7).toString(stamp), now.addSecs(-3600).toString(stamp)});
        // Each run key gets one line in each of the three scratch tables, so the sweep is checked
        // table by table.
        for (const char *run : {"crashed#1", "unstamped", "running#2"}) {
            const QString k = QString::fromLatin1(run);
            execute(db(), QStringLiteral("INSERT INTO TempStock (SNO, Code, Name, PQty, CostP, Qty, Net, CompN, Units, Pack) "
                                         "VALUES (1, 'S001', 'Potatoes', '0-0', 120, 1, 120, ?, 0, 1000)"), {k});
            execute(db(), QStringLiteral("INSERT INTO TempIssue (SNO, Code, Name, CostP, Qty, Units, PQty, Pack, Net, CompN) "
                                         "VALUES (1, 'S001', 'Potatoes', 120, 1, 0, 0, 1000, 120, ?)"), {k});
            execute(db(), QStringLiteral("INSERT INTO TempCons (SNO, Code, Name, Qty, Units, PQty, Pack, CompN, SecID, Typ) "
                                         "VALUES (1, 'S001', 'Potatoes', 1, 0, 0, 1000, ?, 2, 1)"), {k});
        }
        // The sweep runs as a side effect of clearing another key, with "now" passed in so the
        // ages of the tokens are fixed.
        ClearCard(db(), CardKind::Issue, QStringLiteral("clearing#3"), now);
        for (const char *table : {"TempStock", "TempIssue", "TempCons"}) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CompN IN ('crashed#1', 'unstamped')").arg(QLatin1String(table))), 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CompN = 'running#2'").arg(QLatin1String(table))), 1);
        }
        // The ended run's token goes with its lines. The running till's token is left for the next
        // check.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EntryToken WHERE RNDT = 'crashed#1'")), 0);
        // A day on, the running till wrote nothing more: its run counts as ended.
        ClearCard(db(), CardKind::Issue, QStringLiteral("clearing#3"), now.addDays(1));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TempStock WHERE CompN = 'running#2'")), 0);
        ClearCard(db(), CardKind::Issue, QStringLiteral("clearing#3"));
    }

    void twoTillsClearWhileTheOtherEnters()
    {
        // One till enters a card line after line while the other clears its
        // own card at the same moments: no line of the running till goes.
        const TillsResult r = RunTills(m_db->source(), 2, 6, [&](Till &t) {
            const QString key = QStringLiteral("entering#%1").arg(t.number);
            if (t.number == 1) {
                t.meet();
                const Refusal added = AddCardLine(t.db, CardKind::Purchase, key,
                                                      line(t.round + 1, QStringLiteral("S00%1").arg(t.round + 1), 10, 1, 0, 1000));
                const int lines = int(CardLines(t.db, CardKind::Purchase, key).size());
                // After every add, the line count must be exactly the round's number. A clear that
                // reached key entering#1 would show up here as a failure.
                if (lines != t.round + 1)
                    return TillOutcome::failed(QStringLiteral("%1 lines after %2 entered").arg(lines).arg(t.round + 1));
                return TillOutcome::of(added);
            }
            t.meet();
            ClearCard(t.db, CardKind::Purchase, key);
            return TillOutcome::saved();
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        // All six of till 1's lines survive the six clears by till 2.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TempStock WHERE CompN = 'entering#1'")), 6);
        ClearCard(db(), CardKind::Purchase, QStringLiteral("entering#1"));
    }

    void deletingRenumbers()
    {
        const QString key = QStringLiteral("renumber");
        // Three lines, S001 to S003, numbered 1 to 3.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(i, QStringLiteral("S00%1").arg(i), 10, 1, 0, 1000)).refused());
        DeleteCardLine(db(), CardKind::Purchase, key, 2);
        const QList<CardLine> lines = CardLines(db(), CardKind::Purchase, key);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].sno, 2);
        QCOMPARE(lines[1].code, QStringLiteral("S003"));
        // The code is found even with spaces around it.
        QVERIFY(CardHasItem(db(), CardKind::Purchase, key, QStringLiteral(" S003 ")));
        ClearCard(db(), CardKind::Purchase, key);
    }

    void buyAndBuyAgain()
    {
        // A fresh scratch key for this run, in the run#number form that the scratch sweep reads.
        const QString key = ScratchKey();
        QVERIFY(key.contains(QLatin1Char('#')));
        const double potatoes = stock(QStringLiteral("S001")), eggs = stock(QStringLiteral("S004"));
        // Refused first: no supplier, an unknown one, no lines.
        QCOMPARE(SavePurchase(db(), header(QString(), true), key).refusal.message, QStringLiteral("Enter a supplier Name Please."));
        QCOMPARE(SavePurchase(db(), header(QStringLiteral("77"), true), key).refusal.message,
                 QStringLiteral("Supplier with ID : 77 does not exist."));
        QCOMPARE(SavePurchase(db(), header(QStringLiteral("1"), true), key).refusal.message, QStringLiteral("Enter purchased items please."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchM")), 0);

        // 2.5 Kg of potatoes at 120 the Kg, 3 dozen and 6 eggs at 360 the dozen, on credit.
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("S001"), 120, 2, 500, 1000)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(2, QStringLiteral("S004"), 360, 3, 6, 12)).refused());
        const PurchaseSaved first = SavePurchase(db(), header(QStringLiteral("1"), true), key);
        QVERIFY2(!first.refusal.refused(), qPrintable(first.refusal.message));
        QCOMPARE(first.total, 300.0 + 1260.0);
        QCOMPARE(first.balance, 1560.0);
        // Terms is 2 for a card on credit and 1 for cash, as the saving again below shows.
        QCOMPARE(count(QStringLiteral("SELECT Terms FROM PurchM WHERE Crd = ?"), {first.card}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Purchase WHERE Crd = ?"), {first.card}), 2);
        QCOMPARE(stock(QStringLiteral("S001")), potatoes + 2500);
        QCOMPARE(stock(QStringLiteral("S004")), eggs + 42);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = 'S001'")).toDouble(), 120.0);
        // The credit card leaves one ledger entry for supplier 1, crediting the whole 1560 against
        // the card's number.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 1 AND RefNo = ? AND Credit = 1560"), {first.card}), 1);

        // Loaded again: the eggs taken off, another supplier, paid in cash.
        const LoadedPurchase loaded = LoadPurchase(db(), first.card, key);
        QVERIFY(loaded.found);
        QCOMPARE(loaded.lines, 2);
        QVERIFY(loaded.onCredit);
        DeleteCardLine(db(), CardKind::Purchase, key, 2);
        // Saved again as the same card, the card moves to supplier 2, is paid in cash, and loses
        // the eggs.
        const PurchaseSaved again = SavePurchase(db(), header(QStringLiteral("2"), false, first.card, true, loaded.stamp), key);
        QVERIFY2(!again.refusal.refused(), qPrintable(again.refusal.message));
        QCOMPARE(again.card, first.card);
        // The eggs' 42 go back out of stock, while the potatoes keep their 2500.
        QCOMPARE(stock(QStringLiteral("S004")), eggs);
        QCOMPARE(stock(QStringLiteral("S001")), potatoes + 2500);
        QCOMPARE(count(QStringLiteral("SELECT Terms FROM PurchM WHERE Crd = ?"), {first.card}), 1);
        QCOMPARE(count(QStringLiteral("SELECT SID FROM PurchM WHERE Crd = ?"), {first.card}), 2);
        // Supplier 1's credit entry is gone and the cash card is settled with its bill, so both
        // balances are back to nothing and only one ledger entry names the card.
        QCOMPARE(accounts::SupplierBalance(db(), 1), 0.0);
        QCOMPARE(accounts::SupplierBalance(db(), 2), 0.0);  // paid with the bill
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE RefNo = ?"), {first.card}), 1);
        // The stored stock is what the history says.
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());

        // A later card's cost stays the item's cost when the older card is saved again.
        ClearCard(db(), CardKind::Purchase, key);
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("S001"), 130, 1, 0, 1000)).refused());
        QVERIFY(!SavePurchase(db(), header(QStringLiteral("1"), true), key).refusal.refused());
        const LoadedPurchase older = LoadPurchase(db(), first.card, key);
        // The older card at 120 is saved again after the newer one, yet the item's cost stays 130
        // because the newer card's price wins.
        QVERIFY(!SavePurchase(db(), header(QStringLiteral("2"), false, first.card, true, older.stamp), key).refusal.refused());
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = 'S001'")).toDouble(), 130.0);
        ClearCard(db(), CardKind::Purchase, key);
    }

    void deletedLineLeavesTheCostOfThePurchaseBefore()
    {
        // Rice bought at 90 the Kg, then at 95 with milk: the second card
        // loses its rice line, so rice costs 90 again; a line taken off the
        // only card that bought an item leaves its cost as it was.
        const QString key = QStringLiteral("cost-after-delete");
        newItem(QStringLiteral("T010"), QStringLiteral("Basmati"));
        newItem(QStringLiteral("T011"), QStringLiteral("Jasmine"));
        // Reads an item's current cost.
        const auto cost = [&](const char *code) {
            return scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = ?"), {QString::fromLatin1(code)}).toDouble();
        };
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("T010"), 90, 5, 0, 1000)).refused());
        QVERIFY(!SavePurchase(db(), header(QStringLiteral("1"), true), key).refusal.refused());
        ClearCard(db(), CardKind::Purchase, key);
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("T010"), 95, 5, 0, 1000)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(2, QStringLiteral("S014"), 105, 1, 0, 1000)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(3, QStringLiteral("T011"), 70, 1, 0, 1000)).refused());
        const PurchaseSaved second = SavePurchase(db(), header(QStringLiteral("1"), true), key);
        QVERIFY2(!second.refusal.refused(), qPrintable(second.refusal.message));
        QCOMPARE(cost("T010"), 95.0);
        QCOMPARE(cost("T011"), 70.0);

        const LoadedPurchase loaded = LoadPurchase(db(), second.card, key);
        // DeleteCardLine returns how many lines are left: 3 lines less one leaves 2, then 1. A
        // line number not on the card gives -1.
        QCOMPARE(DeleteCardLine(db(), CardKind::Purchase, key, 3), 2);
        QCOMPARE(DeleteCardLine(db(), CardKind::Purchase, key, 1), 1);
        QCOMPARE(DeleteCardLine(db(), CardKind::Purchase, key, 7), -1);
        const PurchaseSaved again = SavePurchase(db(), header(QStringLiteral("1"), true, second.card, true, loaded.stamp), key);
        QVERIFY2(!again.refusal.refused(), qPrintable(again.refusal.message));
        QCOMPARE(cost("T010"), 90.0);
        QCOMPARE(cost("T011"), 70.0);
        checkRecount();
        ClearCard(db(), CardKind::Purchase, key);
    }

    void savedOnlyOverTheCardLoaded()
    {
        // Two tills open one card. The second saves a change; the first's
        // save, of the card as it was, is refused and writes nothing. Saved
        // again from the second, it goes through.
        const QString a = QStringLiteral("open-a"), b = QStringLiteral("open-b");
        // The key is cleared in case an earlier run left lines under it.
        ClearCard(db(), CardKind::Purchase, a);
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, a, line(1, QStringLiteral("S014"), 105, 1, 0, 1000)).refused());
        const PurchaseSaved bought = SavePurchase(db(), header(QStringLiteral("1"), true), a);
        QVERIFY2(!bought.refusal.refused(), qPrintable(bought.refusal.message));
        const double milk = stock(QStringLiteral("S014"));
        // The same card is loaded under two keys, as two tills would. Both get the same stamp
        // because nothing changed between the loads.
        const LoadedPurchase atA = LoadPurchase(db(), bought.card, a), atB = LoadPurchase(db(), bought.card, b);
        QVERIFY(atA.found && atB.found);
        QCOMPARE(atA.stamp, atB.stamp);

        // Till b raises its line from 1 pack to 2 and saves with its stamp, which succeeds and
        // leaves till a's stamp out of date.
        QVERIFY(!ChangeCardLine(db(), CardKind::Purchase, b, line(1, QStringLiteral("S014"), 105, 2, 0, 1000)).refused());
        const PurchaseSaved byB = SavePurchase(db(), header(QStringLiteral("1"), true, bought.card, true, atB.stamp), b);
        QVERIFY2(!byB.refusal.refused(), qPrintable(byB.refusal.message));
        // The balance after b's save, which a's refused save must not move.
        const double balance = accounts::SupplierBalance(db(), 1);

        QVERIFY(!ChangeCardLine(db(), CardKind::Purchase, a, line(1, QStringLiteral("S014"), 105, 5, 0, 1000)).refused());
        // Till a still holds the old stamp, so its save of 5 packs, supplier 2 and cash is refused
        // whole.
        const PurchaseSaved byA = SavePurchase(db(), header(QStringLiteral("2"), false, bought.card, true, atA.stamp), a);
        QCOMPARE(byA.refusal.message, ChangedElsewhereMessage(QStringLiteral("Purchase card %1").arg(bought.card)));
        // The card keeps b's 2 packs and supplier 1. Milk stands 1000 g above its level after the
        // first buy of 1 pack, that is b's extra pack.
        QCOMPARE(count(QStringLiteral("SELECT SUM(Qty) FROM Purchase WHERE Crd = ?"), {bought.card}), 2);
        QCOMPARE(count(QStringLiteral("SELECT SID FROM PurchM WHERE Crd = ?"), {bought.card}), 1);
        QCOMPARE(stock(QStringLiteral("S014")), milk + 1000);
        QCOMPARE(accounts::SupplierBalance(db(), 1), balance);

        QVERIFY(!ChangeCardLine(db(), CardKind::Purchase, b, line(1, QStringLiteral("S014"), 105, 3, 0, 1000)).refused());
        // A later save from b uses the stamp its own last save returned, so a till can keep saving
        // a card it keeps open. At 3 packs, milk is 2000 g above the first level.
        const PurchaseSaved twice = SavePurchase(db(), header(QStringLiteral("1"), true, bought.card, true, byB.stamp), b);
        QVERIFY2(!twice.refusal.refused(), qPrintable(twice.refusal.message));
        QCOMPARE(twice.card, bought.card);
        QCOMPARE(stock(QStringLiteral("S014")), milk + 2000);
        checkRecount();

        // A card gone since it was loaded is not made again.
        const LoadedPurchase gone = LoadPurchase(db(), bought.card, a);
        execute(db(), QStringLiteral("DELETE FROM Purchase WHERE Crd = ?"), {bought.card});
        execute(db(), QStringLiteral("DELETE FROM PurchM WHERE Crd = ?"), {bought.card});
        // The card no longer exists, so the save is refused with the same changed-elsewhere
        // message and no card is made again under that number.
        QCOMPARE(SavePurchase(db(), header(QStringLiteral("1"), true, bought.card, true, gone.stamp), a).refusal.message,
                 ChangedElsewhereMessage(QStringLiteral("Purchase card %1").arg(bought.card)));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchM WHERE Crd = ?"), {bought.card}), 0);
        // The stored stock is recounted from the history after the plain-SQL deletes, so later
        // tests start from figures that agree with the history.
        QM_CHECK(RecountAllStock(db()));
        ClearCard(db(), CardKind::Purchase, a);
        ClearCard(db(), CardKind::Purchase, b);
    }

    void changeTakingStockBelowZero()
    {
        // 10 Kg of saffron bought and 8 Kg issued to the kitchen since: the
        // card cannot come down to 5 Kg, and can to 8.
        const QString key = QStringLiteral("below-zero");
        // Saffron starts with no stock, so the figures here are only this test's: 10 packs of 1000
        // g at 100, on credit.
        newItem(QStringLiteral("T001"), QStringLiteral("Saffron"));
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("T001"), 100, 10, 0, 1000)).refused());
        const PurchaseSaved bought = SavePurchase(db(), header(QStringLiteral("1"), true), key);
        QVERIFY2(!bought.refusal.refused(), qPrintable(bought.refusal.message));
        CardLine issued = line(1, QStringLiteral("T001"), 100, 8, 0, 1000);
        // Issued to section 2, 8 packs leave 2000 g in the main store.
        issued.present = QStringLiteral("0");  // an issue line holds the store's figure as a number
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, issued).refused());
        IssueHeader issue;
        issue.section = 2;
        issue.date = QDate(2024, 3, 5);
        issue.time = QTime(11, 0);
        issue.user = 1;
        QVERIFY(!SaveIssue(db(), issue, key).refusal.refused());
        QCOMPARE(stock(QStringLiteral("T001")), 2000.0);
        const double balance = accounts::SupplierBalance(db(), 1);

        const LoadedPurchase loaded = LoadPurchase(db(), bought.card, key);
        QVERIFY(!ChangeCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("T001"), 100, 5, 0, 1000)).refused());
        // Bringing the card down to 5 packs would take 5000 g out of 2000 g, so the whole save is
        // refused and stock, the card's 10 packs and the balance stay as they were.
        const PurchaseSaved fewer = SavePurchase(db(), header(QStringLiteral("1"), true, bought.card, true, loaded.stamp), key);
        QCOMPARE(fewer.refusal.message, QStringLiteral("Not enough Saffron (T001) in the main store: 2 packs and 0 units left. "
                                                       "Saving this card would take the stock below zero; nothing was saved."));
        QCOMPARE(stock(QStringLiteral("T001")), 2000.0);
        QCOMPARE(count(QStringLiteral("SELECT SUM(Qty) FROM Purchase WHERE Crd = ?"), {bought.card}), 10);
        QCOMPARE(accounts::SupplierBalance(db(), 1), balance);

        QVERIFY(!ChangeCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("T001"), 100, 8, 0, 1000)).refused());
        // The refused save left the loaded stamp valid, so it is reused. Coming down to 8 packs
        // takes exactly the 2000 g left, and 2 packs at 100 come off the supplier's balance.
        const PurchaseSaved all = SavePurchase(db(), header(QStringLiteral("1"), true, bought.card, true, loaded.stamp), key);
        QVERIFY2(!all.refusal.refused(), qPrintable(all.refusal.message));
        QCOMPARE(stock(QStringLiteral("T001")), 0.0);
        QCOMPARE(accounts::SupplierBalance(db(), 1), balance - 200);
        checkRecount();
        ClearCard(db(), CardKind::Purchase, key);
        ClearCard(db(), CardKind::Issue, key);
    }

    // Typed invoice dates read against a fixed today of 05-Mar-2024. A row with an empty message
    // is accepted with the given day; a blank entry is accepted as no date at all.
    void invoiceDateTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("message");
        const QString form = QStringLiteral("\"%1\" is not a day. Type the invoice date as day-month-year, for example 05-03-2024 or 05-Mar-2024.");
        // Today is 05-Mar-2024 here.
        QTest::newRow("blank: no date") << " " << QDate() << "";
        QTest::newRow("figures") << "4-3-2024" << QDate(2024, 3, 4) << "";
        QTest::newRow("two-figure year, slashes") << "04/03/24" << QDate(2024, 3, 4) << "";
        QTest::newRow("as the card shows it") << "29-Feb-2024" << QDate(2024, 2, 29) << "";
        QTest::newRow("month name, spaces") << "1 january 2024" << QDate(2024, 1, 1) << "";
        QTest::newRow("today") << "5.3.2024" << QDate(2024, 3, 5) << "";
        // Exactly ten years back is accepted, while one day earlier, in the last row, is refused.
        QTest::newRow("ten years back") << "5-3-2014" << QDate(2014, 3, 5) << "";
        QTest::newRow("no such day") << "30-02-2024" << QDate() << form.arg(QStringLiteral("30-02-2024"));
        QTest::newRow("no year") << "4-3" << QDate() << form.arg(QStringLiteral("4-3"));
        QTest::newRow("three-figure year") << "4-3-224" << QDate() << form.arg(QStringLiteral("4-3-224"));
        QTest::newRow("words") << "last week" << QDate() << form.arg(QStringLiteral("last week"));
        QTest::newRow("tomorrow") << "6-3-2024" << QDate() << "The supplier's invoice date 06-Mar-2024 is after today.";
        QTest::newRow("over ten years back") << "4-3-2014" << QDate()
                                             << "The supplier's invoice date 04-Mar-2014 is more than ten years ago.";
    }
    void invoiceDateTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, day);
        QFETCH(QString, message);
        // The output starts at 01-Jan-1999, so a refused read can be seen to leave it untouched
        // and an accepted blank can be seen to write a null date.
        const QDate untouched(1999, 1, 1);
        QDate read = untouched;
        QCOMPARE(ReadInvoiceDate(typed, QDate(2024, 3, 5), read).message, message);
        QCOMPARE(read, message.isEmpty() ? day : untouched);
    }

    void supplierInvoiceKeptWithTheCard()
    {
        // Stored trimmed with the card, loaded with it, kept when it is saved
        // again, emptied to nothing; a number too long or a date after today
        // is refused with nothing written.
        const QString key = QStringLiteral("supplier-invoice");
        // Reads the card's invoice number and date as "number|date". A NULL column is shown as
        // NULL, and a missing card gives "none".
        const auto stored = [&](qint64 card) {
            Query q(db());
            q.exec(QStringLiteral("SELECT SupInvNo, SupInvDat FROM PurchM WHERE Crd = ?"), {card});
            return q.next() ? QStringLiteral("%1|%2").arg(q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString(),
                                                          q.value(1).isNull() ? QStringLiteral("NULL") : DateText(q.value(1).toDate()))
                            : QStringLiteral("none");
        };
        const QDate invoiced = QDate::currentDate().addDays(-2);
        ClearCard(db(), CardKind::Purchase, key);
        QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("S014"), 105, 1, 0, 1000)).refused());
        const qint64 cards = count(QStringLiteral("SELECT COUNT(*) FROM PurchM"));
        PurchaseHeader h = header(QStringLiteral("1"), true);
        // One character over SupplierInvoiceLength, which the message gives as 30.
        h.supplierInvoice = QString(SupplierInvoiceLength + 1, QLatin1Char('7'));
        QCOMPARE(SavePurchase(db(), h, key).refusal.message, QStringLiteral("A supplier's invoice number has at most 30 characters."));
        h.supplierInvoice = QStringLiteral("  ff-0042 ");
        // The padded number is within length, so the future date alone is refused. Neither refused
        // save adds a card.
        h.supplierInvoiceDate = QDate::currentDate().addDays(1);
        QCOMPARE(SavePurchase(db(), h, key).refusal.message,
                 QStringLiteral("The supplier's invoice date %1 is after today.").arg(DateText(h.supplierInvoiceDate)));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchM")), cards);

        h.supplierInvoiceDate = invoiced;
        const PurchaseSaved saved = SavePurchase(db(), h, key);
        QVERIFY2(!saved.refusal.refused(), qPrintable(saved.refusal.message));
        // The number is stored trimmed, with its case kept, and the date with it.
        QCOMPARE(stored(saved.card), QStringLiteral("ff-0042|%1").arg(DateText(invoiced)));
        LoadedPurchase loaded = LoadPurchase(db(), saved.card, key);
        QCOMPARE(loaded.supplierInvoice, QStringLiteral("ff-0042"));
        QCOMPARE(loaded.supplierInvoiceDate, invoiced);
        QCOMPARE(PurchaseCardHeader(db(), saved.card).supplierInvoice, QStringLiteral("ff-0042"));

        PurchaseHeader again = header(QStringLiteral("1"), true, saved.card, true, loaded.stamp);
        again.supplierInvoice = loaded.supplierInvoice;
        again.supplierInvoiceDate = loaded.supplierInvoiceDate;
        const PurchaseSaved kept = SavePurchase(db(), again, key);
        QVERIFY2(!kept.refusal.refused(), qPrintable(kept.refusal.message));
        QCOMPARE(stored(saved.card), QStringLiteral("ff-0042|%1").arg(DateText(invoiced)));

        // Another till gives the card an invoice number meanwhile: a save
        // of the card as loaded before is refused.
        loaded = LoadPurchase(db(), saved.card, key);
        execute(db(), QStringLiteral("UPDATE PurchM SET SupInvNo = 'FF-0043' WHERE Crd = ?"), {saved.card});
        again.stamp = loaded.stamp;
        QCOMPARE(SavePurchase(db(), again, key).refusal.message,
                 ChangedElsewhereMessage(QStringLiteral("Purchase card %1").arg(saved.card)));

        loaded = LoadPurchase(db(), saved.card, key);
        again.stamp = loaded.stamp;
        // A number of spaces only, with a null date, stores NULL in both columns.
        again.supplierInvoice = QStringLiteral("   ");
        again.supplierInvoiceDate = QDate();
        QVERIFY(!SavePurchase(db(), again, key).refusal.refused());
        QCOMPARE(stored(saved.card), QStringLiteral("NULL|NULL"));
        ClearCard(db(), CardKind::Purchase, key);
    }

    void sameSupplierInvoiceFound()
    {
        // Supplier 1's invoice "SI-100" on two cards, supplier 2's on one.
        const QString key = QStringLiteral("same-invoice");
        // Saves a one-line cash card for the supplier with that invoice number and returns the
        // card's number, leaving the key empty.
        const auto buy = [&](const char *supplier, const QString &invoice) {
            ClearCard(db(), CardKind::Purchase, key);
            AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("S014"), 105, 1, 0, 1000));
            PurchaseHeader h = header(QString::fromLatin1(supplier), false);
            h.supplierInvoice = invoice;
            const PurchaseSaved s = SavePurchase(db(), h, key);
            ClearCard(db(), CardKind::Purchase, key);
            return s.card;
        };
        const qint64 a = buy("1", QStringLiteral("SI-100")), b = buy("1", QStringLiteral(" si-100")), c = buy("2", QStringLiteral("SI-100"));
        // Card numbers rise in the order of saving, which the search results below rely on.
        QVERIFY(a > 0 && b > a && c > b);
        const QList<qint64> both{a, b};
        // The match ignores case and surrounding spaces and keeps to one supplier. The last
        // argument names a card to leave out, and 0 leaves none out.
        QCOMPARE(CardsWithSupplierInvoice(db(), 1, QStringLiteral("Si-100 "), 0), both);
        QCOMPARE(CardsWithSupplierInvoice(db(), 1, QStringLiteral("SI-100"), a), QList<qint64>{b});  // a card loaded is not its own twin
        QCOMPARE(CardsWithSupplierInvoice(db(), 2, QStringLiteral("SI-100"), 0), QList<qint64>{c});
        QCOMPARE(CardsWithSupplierInvoice(db(), 3, QStringLiteral("SI-100"), 0), QList<qint64>{});
        // Only the whole number matches, so a prefix finds nothing, and a blank number finds
        // nothing either.
        QCOMPARE(CardsWithSupplierInvoice(db(), 1, QStringLiteral("SI-10"), 0), QList<qint64>{});
        QCOMPARE(CardsWithSupplierInvoice(db(), 1, QStringLiteral(" "), 0), QList<qint64>{});
        // The view's search, any supplier.
        QStringList found;
        // Searches across all suppliers, listed in card order as card/supplier.
        for (const SupplierInvoiceCard &f : FindSupplierInvoice(db(), QStringLiteral("si-100")))
            found << QStringLiteral("%1/%2").arg(f.card).arg(f.sid);
        QCOMPARE(found.join(QLatin1Char(' ')), QStringLiteral("%1/1 %2/1 %3/2").arg(a).arg(b).arg(c));
        QVERIFY(FindSupplierInvoice(db(), QStringLiteral("SI-999")).isEmpty());
    }

    void twoTillsSaveOneSupplierInvoice()
    {
        // Two tills enter the same invoice of supplier 2 at once. The
        // question is advice, not a lock: both cards are saved, each with its
        // own number and lines, and either is found as the other's twin.
        const QString invoice = QStringLiteral("TWIN-%1").arg(NextCardNumber(db()));
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            const QString key = QStringLiteral("twin-till%1").arg(t.number);
            ClearCard(t.db, CardKind::Purchase, key);
            AddCardLine(t.db, CardKind::Purchase, key, line(1, QStringLiteral("S014"), 105, t.number, 0, 1000));
            PurchaseHeader h = header(QStringLiteral("2"), true);
            h.supplierInvoice = invoice;
            // Checked before the tills meet, while neither has saved, so finding a twin here would
            // mean one came from outside this test.
            if (!CardsWithSupplierInvoice(t.db, 2, invoice, 0).isEmpty())
                return TillOutcome::failed(QStringLiteral("a twin before either saved"));
            t.meet();
            const PurchaseSaved s = SavePurchase(t.db, h, key);
            ClearCard(t.db, CardKind::Purchase, key);
            // Each till reports its card number, which RunTills gathers in numbers keyed by the
            // till's number.
            return TillOutcome::of(s.refusal, s.card);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        QCOMPARE(r.numbers.size(), 2);
        for (int n : {1, 2}) {
            // Till n bought n packs, and each card lists only the other till's card as its twin (3
            // - n).
            QCOMPARE(count(QStringLiteral("SELECT SUM(Qty) FROM Purchase WHERE Crd = ?"), {r.numbers[n]}), n);
            QCOMPARE(CardsWithSupplierInvoice(db(), 2, invoice, r.numbers[n]), QList<qint64>{r.numbers[3 - n]});
        }
        checkRecount();
    }

    void twoTillsSaveOneNumber_data()
    {
        // 0 saves a new card under the number shown, 1 opens a number no card has yet, and 2 opens
        // a card that is already saved.
        QTest::addColumn<int>("opened");
        // A new card with the number shown; a number without a card, typed
        // and opened (as the purchase view's Edit does); one saved card.
        QTest::newRow("new card") << 0;
        QTest::newRow("number without a card") << 1;
        QTest::newRow("the same saved card") << 2;
    }
    void twoTillsSaveOneNumber()
    {
        // Both tills save at the same moment: nothing of either is lost or
        // written over, and no database error reaches them.
        QFETCH(int, opened);
        // Both tills use this number. For row 2 it becomes the number of a card saved just now.
        qint64 number = NextCardNumber(db());
        if (opened == 2) {
            const QString key = QStringLiteral("one-number");
            ClearCard(db(), CardKind::Purchase, key);
            QVERIFY(!AddCardLine(db(), CardKind::Purchase, key, line(1, QStringLiteral("S014"), 105, 1, 0, 1000)).refused());
            const PurchaseSaved s = SavePurchase(db(), header(QStringLiteral("2"), true), key);
            QVERIFY(!s.refusal.refused());
            number = s.card;
            ClearCard(db(), CardKind::Purchase, key);
        }
        const qint64 cardsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PurchM"));
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            const QString key = QStringLiteral("same-till%1").arg(t.number);
            // For rows 0 and 1 nothing is found, so the stamp is empty and the line is added
            // fresh. For row 2 both tills load the saved card's line and change it.
            const LoadedPurchase l = LoadPurchase(t.db, number, key);
            // Till 1 buys 3 packs of milk, till 2 buys 4.
            if (l.found)
                ChangeCardLine(t.db, CardKind::Purchase, key, line(1, QStringLiteral("S014"), 105, 2 + t.number, 0, 1000));
            else
                AddCardLine(t.db, CardKind::Purchase, key, line(1, QStringLiteral("S014"), 105, 2 + t.number, 0, 1000));
            // The loaded flag is true for rows 1 and 2, so row 1 saves a number that has no card
            // as if it had been opened.
            PurchaseHeader h = header(QStringLiteral("2"), true, number, opened != 0, l.stamp);
            t.meet();
            const PurchaseSaved s = SavePurchase(t.db, h, key);
            ClearCard(t.db, CardKind::Purchase, key);
            return TillOutcome::of(s.refusal, s.card);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        if (opened == 2) {
            // One saved, the other told the card changed under it.
            QCOMPARE(r.numbers.size(), 1);
            QCOMPARE(r.refusals, QStringList{ChangedElsewhereMessage(QStringLiteral("Purchase card %1").arg(number))});
            QCOMPARE(r.numbers.first(), number);
            // The card holds the winning till's quantity, 2 plus its till number, and no card is
            // added.
            QCOMPARE(count(QStringLiteral("SELECT SUM(Qty) FROM Purchase WHERE Crd = ?"), {number}), 2 + r.numbers.firstKey());
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchM")), cardsBefore);
        } else {
            // Two cards, each with its own number and lines.
            QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
            QCOMPARE(r.numbers.size(), 2);
            // Neither save is lost: the two tills end with different numbers, each card with its
            // own 3 or 4 packs.
            QVERIFY(r.numbers[1] != r.numbers[2]);
            for (int n : {1, 2})
                QCOMPARE(count(QStringLiteral("SELECT SUM(Qty) FROM Purchase WHERE Crd = ?"), {r.numbers[n]}), 2 + n);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchM")), cardsBefore + 2);
        }
        // Whichever cards were saved, each has exactly one ledger entry for supplier 2.
        for (qint64 card : std::as_const(r.numbers))
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 2 AND RefNo = ?"), {card}), 1);
        checkRecount();
    }

    void twoTillsBuyFromOneSupplier()
    {
        // Two tills save new cards for supplier 3 while a third pays it: every
        // card its own number and entry, the balances equal a recompute.
        const int rounds = 8;
        const qint64 cardsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PurchM"));
        const double beans = stock(QStringLiteral("S015"));
        // Tills 1 and 2 buy, till 3 pays.
        const TillsResult r = RunTills(m_db->source(), 3, rounds, [&](Till &t) {
            if (t.number == 3) {
                // Till 3 pays supplier 3 100 each round through the ledger.
                accounts::LedgerEntry e;
                e.sid = 3;
                e.paid = 100;
                e.user = 1;
                e.today = QDate(2024, 3, 5);
                t.meet();
                return TillOutcome::of(accounts::SaveLedgerEntry(t.db, e).refusal);
            }
            const QString key = QStringLiteral("till%1").arg(t.number);
            ClearCard(t.db, CardKind::Purchase, key);
            // One pack of beans at 1800 on each buying till's card.
            AddCardLine(t.db, CardKind::Purchase, key, line(1, QStringLiteral("S015"), 1800, 1, 0, 1000));
            // Milk at 105 from till 1, at 110 from till 2.
            AddCardLine(t.db, CardKind::Purchase, key, line(2, QStringLiteral("S014"), 100 + 5 * t.number, 2, 0, 1000));
            t.meet();
            return TillOutcome::of(SavePurchase(t.db, header(QStringLiteral("3"), true), key).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        // The count of saves includes till 3's payments, so it is 3 × rounds.
        QCOMPARE(r.saves, 3 * rounds);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchM")), cardsBefore + 2 * rounds);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 3")), 3 * rounds);
        // Each round adds 1800 + 2 × 105 from till 1 and 1800 + 2 × 110 from till 2, less the 100
        // paid: 8 × 4030 − 800 = 31440. Supplier 3's balance is expected to start from nothing.
        const double owed = rounds * (1800 + 210 + 1800 + 220) - rounds * 100;
        QCOMPARE(accounts::SupplierBalance(db(), 3), owed);
        QCOMPARE(stock(QStringLiteral("S015")), beans + 2 * rounds * 1000);
        // Recomputing the balance from the ledger entries must give the same figure the concurrent
        // saves left.
        QM_CHECK(accounts::RecalcSupplierBalance(db(), 3));
        QCOMPARE(accounts::SupplierBalance(db(), 3), owed);
        // Milk costs what the last card saved paid for it.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = 'S014'")).toDouble(),
                 scalar(db(), QStringLiteral("SELECT Cost FROM Purchase WHERE Code = 'S014' ORDER BY Crd DESC LIMIT 1")).toDouble());
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }
};

QTEST_GUILESS_MAIN(TestPurchase)
#include "tst_purchase.moc"
