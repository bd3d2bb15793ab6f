/*
 * Tests saving stock issues from the main store to sections, on one database made at start and
 * filled with a small cafe. Each test fills an issue card under a text key with AddCardLine,
 * ChangeCardLine or DeleteCardLine, saves it with SaveIssue, and reads store and section figures
 * through StockFigures. Most tests end by recounting all stock and requiring the running figures
 * to match. The tests run in order on the same stock, so each one reads the figures it needs
 * before changing them and checks the difference afterwards. The two-till cases run through
 * RunTills, and the tills meet just before saving so that the saves overlap.
 */
#include "db/connection.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoice.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include "db/transaction.h"
#include <QSemaphore>
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// Issuing stock to sections: the line checks, the save with its in-hand check
// against the stock as it is, a re-saved issue with a removed item and
// another section, and two tills issuing the last stock at once.
class TestIssue : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // The one connection used by every single-till step; the till callbacks use their own t.db.
    QSqlDatabase db() const { return m_db->db(); }
    // Returns the query's single value as an integer, so it also reads packed values such as SecID
    // * 100 + Qty, and not only COUNT(*).
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }
    // Builds a card line whose name is its code and whose in-hand text is "0". A line stands for
    // packs * pack + units units: packs 2, units 500 and pack 1000 mean 2500.
    static CardLine line(int sno, const QString &code, double packs, double units, double pack, double cost = 10)
    {
        CardLine l;
        l.sno = sno;
        l.code = code;
        l.name = code;
        l.present = QStringLiteral("0");
        l.cost = cost;
        l.packs = packs;
        l.units = units;
        l.pack = pack;
        return l;
    }
    // With iid 0 and loaded false the save makes a new issue. Re-saving an existing issue needs
    // its iid, loaded true and the stamp from LoadIssue or from the last save. The fixed date,
    // time, shift and user make every save in the file alike.
    static IssueHeader header(qint64 section, qint64 iid = 0, bool loaded = false, const QByteArray &stamp = {})
    {
        IssueHeader h;
        h.iid = iid;
        h.loaded = loaded;
        h.stamp = stamp;
        h.section = section;
        h.date = QDate(2024, 3, 5);
        h.time = QTime(10, 0);
        h.shift = 1;
        h.user = 1;
        return h;
    }
    // Reads the store figure, which is keyed by the bare item code.
    double main(const QString &code) const { return StockFigures(db()).value(code); }
    // Reads a section's figure, keyed as code@section: "S001@2" is the potatoes in section 2,
    // which the messages call the Kitchen; section 3 is the bar.
    double section(const QString &code, int sec) const { return StockFigures(db()).value(QStringLiteral("%1@%2").arg(code).arg(sec)); }
    // Builds the full refusal text SaveIssue gives when a save would take the store or a section
    // below zero. The left argument is the packs-and-units text, such as "1 pack and 0 units".
    static QString belowZero(const QString &item, const QString &place, const QString &left)
    {
        return QStringLiteral("Not enough %1 in %2: %3 left. Saving this card would take the stock below zero; nothing was saved.")
            .arg(item, place, left);
    }
    // Snapshots the running figures, rebuilds all stock from the records, and requires an empty
    // difference. A figure that a save moved wrongly shows up here even when the figure itself was
    // not checked.
    void checkRecount()
    {
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }

    // A new stock item of 10 packs of 1000 (weighed as potatoes are).
    void addItem(const QString &code, const QString &name, double cost = 80)
    {
        // The new row takes the next SNO after the highest and the unit of S001. Opening and
        // current quantity are both 10 packs with no loose units, so with a pack of 1000 the store
        // holds 10000 at once.
        execute(db(), QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units) "
                                     "SELECT MAX(SNO) + 1, ?, ?, ?, (SELECT UNID FROM Stock WHERE Code = 'S001'), 10, 0, 10, 0 "
                                     "FROM Stock"),
                {code, name, cost});
    }

private slots:
    // The database is made once here and shared by every test, so stock changed by one test is
    // still there for the tests that follow.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    // Drops the test database after the last test.
    void cleanupTestCase() { m_db.reset(); }

    // Each row gives packs and units to issue of S004, a dozen to a pack, against 27 in hand (2 *
    // 12 + 3).
    void lineChecks_data()
    {
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("message");
        // A dozen a pack, 2 packs and 3 in hand (27).
        QTest::newRow("more packs than in hand") << 3.0 << 0.0 << "Inhand quantity is less that issue. Cannot proceed.";
        // 2 packs and 5 units is 29, two more than the 27 in hand.
        QTest::newRow("more units than in hand") << 2.0 << 5.0 << "Inhand quantity is less that issue. Cannot proceed.";
        // Loose units must stay below the pack size; 12 is a whole pack, so the line is refused
        // whatever is in hand.
        QTest::newRow("a whole pack of units") << 0.0 << 12.0 << "Units should be less than 12";
        // Exactly 27 is accepted, so the check refuses only more than is in hand and an empty
        // message means the line passes.
        QTest::newRow("all there is") << 2.0 << 3.0 << "";
    }
    void lineChecks()
    {
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(QString, message);
        // The in-hand figure is passed in directly, so this tests the line check alone and reads
        // nothing from the database.
        QCOMPARE(CheckIssueLine(line(1, QStringLiteral("S004"), packs, units, 12), 27).message, message);
    }

    // Every row uses the same card key, so each row clears its card at the end; otherwise the next
    // row would still see this row's line.
    void badInputRefused_data()
    {
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("inHand");
        QTest::addColumn<qint64>("toSection");
        QTest::addColumn<QString>("message");
        const QString packs = QStringLiteral("Packs must be a number from 0 to 999,999.");
        const QString inHand = QStringLiteral("In-hand units must be a number from 0 to 999,999,999,999.");
        // Potatoes in Kg of 1000 g, to the kitchen.
        QTest::newRow("packs below none, loose units above") << -1000.0 << 7.0 << "0" << qint64(2) << packs;
        // 1e300 packs is far past the 999,999 limit and must be refused rather than multiplied
        // out.
        QTest::newRow("packs past a cafe's") << 1e300 << 0.0 << "0" << qint64(2) << packs;
        QTest::newRow("loose units past a cafe's") << 0.0 << 1e300 << "0" << qint64(2)
                                                   << "Units must be a number from 0 to 999,999.";
        // The in-hand value is text and must be a plain number; a packs-units form like "12-3" is
        // refused.
        QTest::newRow("in hand as packs-units text") << 1.0 << 0.0 << "12-3" << qint64(2) << inHand;
        QTest::newRow("in hand past a store's") << 1.0 << 0.0 << "1e300" << qint64(2) << inHand;
        QTest::newRow("in hand below none") << 1.0 << 0.0 << "-5" << qint64(2) << inHand;
        QTest::newRow("a section that does not exist") << 1.0 << 0.0 << "0" << qint64(99)
                                                       << "Section with ID : 99 does not exist.";
    }
    void badInputRefused()
    {
        // Refused with the field's message, the line or the issue, before
        // anything is written, alike on both databases.
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(QString, inHand);
        QFETCH(qint64, toSection);
        QFETCH(QString, message);
        const QString key = QStringLiteral("issue-bad");
        const double potatoes = main(QStringLiteral("S001"));
        const qint64 issues = count(QStringLiteral("SELECT COUNT(*) FROM IssueM"));
        CardLine l = line(1, QStringLiteral("S001"), packs, units, 1000);
        l.present = inHand;
        // Bad packs, units or in-hand text stop the line here. Only when the line is accepted does
        // the row's fault lie in the section, so the save must name the field "section".
        Refusal r = AddCardLine(db(), CardKind::Issue, key, l);
        if (!r.refused()) {
            r = SaveIssue(db(), header(toSection), key).refusal;
            QCOMPARE(r.field, QStringLiteral("section"));
        }
        QCOMPARE(r.message, message);
        // Nothing is written on a refusal: the issue count is the same, no balance row appeared
        // for section 99 and the store figure is unchanged.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IssueM")), issues);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockBal WHERE SecID = 99")), 0);
        QCOMPARE(main(QStringLiteral("S001")), potatoes);
        ClearCard(db(), CardKind::Issue, key);
    }

    void firstIssueCountsEarlierSales()
    {
        // Lentil soup sold in the kitchen before the kitchen had lentils
        // (2 portions of 250 g). The first issue of 3 Kg leaves the kitchen
        // 2.5 Kg at once, as a recount says.
        const QString key = QStringLiteral("issue-first");
        // Lentils start at 10 packs of 1000, which is 10000 in the store.
        addItem(QStringLiteral("T020"), QStringLiteral("Lentils"));
        // A menu item of section 2 whose recipe line below uses lentils.
        execute(db(), QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, SecID) SELECT MAX(SNO) + 1, 'LSOUP', 'Lentil soup', 2 "
                                     "FROM MenuItem"));
        // Invoice 9001 counts 2 portions of 250 g, so 500 g of lentils has been used in section 2
        // before any lentils were issued there.
        execute(db(), QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal) "
                                     "VALUES (9001, 'LSOUP', 2, 'T020', 250, 1, 1)"));
        // The section has no lentil figure yet; the issue must make it.
        QVERIFY(!StockFigures(db()).contains(QStringLiteral("T020@2")));
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("T020"), 3, 0, 1000)).refused());
        const IssueSaved issued = SaveIssue(db(), header(2), key);
        QVERIFY2(!issued.refusal.refused(), qPrintable(issued.refusal.message));
        // 3000 issued less 500 already used leaves 2500, and the store drops from 10000 to 7000.
        QCOMPARE(section(QStringLiteral("T020"), 2), 2500.0);
        QCOMPARE(main(QStringLiteral("T020")), 7000.0);
        checkRecount();
        ClearCard(db(), CardKind::Issue, key);
    }

    void twoTillsIssueAnItemFirst()
    {
        // Both tills make the kitchen's first issue of chickpeas at the same
        // moment, after a sale used 500 g there: the row is made once and
        // holds both issues less the sale.
        addItem(QStringLiteral("T021"), QStringLiteral("Chickpeas"));
        // The recipe below uses 500 g of chickpeas in one portion sold in section 2.
        execute(db(), QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, SecID) SELECT MAX(SNO) + 1, 'HUMUS', 'Hummus', 2 "
                                     "FROM MenuItem"));
        execute(db(), QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal) "
                                     "VALUES (9003, 'HUMUS', 1, 'T021', 500, 1, 1)"));
        // Two tills, one round. Each till issues one pack and waits at meet() for the other, so
        // both saves find no section row.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            const QString key = QStringLiteral("first-till%1").arg(t.number);
            AddCardLine(t.db, CardKind::Issue, key, line(1, QStringLiteral("T021"), 1, 0, 1000));
            t.meet();
            const IssueSaved s = SaveIssue(t.db, header(2), key);
            ClearCard(t.db, CardKind::Issue, key);
            return TillOutcome::of(s.refusal, s.iid);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 2);
        // Only one balance row exists for T021, so the two first issues did not each insert one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockBal WHERE Code = 'T021'")), 1);
        // Two packs of 1000 less the 500 g sale gives 1500; the store drops from 10000 to 8000.
        QCOMPARE(section(QStringLiteral("T021"), 2), 1500.0);
        QCOMPARE(main(QStringLiteral("T021")), 8000.0);
        checkRecount();
    }

    // A new item for the bar, a menu item of the bar whose recipe uses 30 of
    // it, and an invoice of two of them not yet received; returns the invoice.
    // Three more new items ride on the same issue card.
    qint64 barItemSoldBeforeItsFirstIssue(const QString &code, const QString &menu)
    {
        // Makes the item and three more with a, b and c added to its code, each holding 10000 in
        // the store.
        for (const QString &c : {code, code + QStringLiteral("a"), code + QStringLiteral("b"), code + QStringLiteral("c")})
            addItem(c, QStringLiteral("Syrup"));
        execute(db(), QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, SecID) SELECT MAX(SNO) + 1, ?, 'Iced tea', 3 FROM MenuItem"),
                {menu});
        // Each iced tea uses 30 of the item.
        execute(db(), QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) VALUES (1, ?, ?, 1, 30, 1, 1)"),
                {menu, code});
        // The invoice is made through RETURNING so its number is known. RecCal 0 on its line below
        // marks the 2 sold as not yet received, so receiving it later takes 2 * 30 = 60.
        const qint64 invNo = scalar(db(), QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, WID, Locked, Cancelled, NTotal) "
                                                         "VALUES ('2024-03-05', 0, 2, 1, 1, 0, 20) RETURNING InvNo")).toLongLong();
        execute(db(), QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) "
                                     "VALUES (?, 1, ?, 'Iced tea', 1, 10, 2, 20, 0)"),
                {invNo, menu});
        return invNo;
    }
    // Puts one pack of each of the four items on the card in the order a, b, the sold item, c,
    // numbered 1 to 4, saves the card to the bar, and clears the card whatever the outcome.
    IssueSaved issueToTheBar(const QSqlDatabase &c, const QString &code, const QString &key)
    {
        int sno = 0;
        for (const QString &item : {code + QStringLiteral("a"), code + QStringLiteral("b"), code, code + QStringLiteral("c")})
            AddCardLine(c, CardKind::Issue, key, line(++sno, item, 1, 0, 1000));
        const IssueSaved s = SaveIssue(c, header(3), key);
        ClearCard(c, CardKind::Issue, key);
        return s;
    }

    void twoTillsIssueFirstWhileASaleIsReceived()
    {
        // One till makes the bar's first issue of an item while the other
        // receives a sale whose recipe uses it there: whichever commits
        // first, the sale is counted once in the new row. First the receive
        // is under way (not committed) when the issue is saved, then both
        // at once, round after round.
        const int rounds = 30;
        QList<qint64> invoices;
        // The first invoice, for RW, belongs to the held case; each round r then gets its own
        // items and invoice, R000/RM000 and so on, so round r uses invoice r + 1.
        QM_CHECK(invoices << barItemSoldBeforeItsFirstIssue(QStringLiteral("RW"), QStringLiteral("RMW")));
        for (int r = 0; r < rounds; ++r)
            QM_CHECK(invoices << barItemSoldBeforeItsFirstIssue(QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0')),
                                                                 QStringLiteral("RM%1").arg(r, 3, 10, QLatin1Char('0'))));
        QSemaphore issued;
        // Till 2 receives the sale inside an open transaction and holds it after the meeting. It
        // waits up to a second for till 1 to signal that its issue returned, then commits.
        const TillsResult held = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            if (t.number == 2) {
                Transaction tx(t.db);
                const sales::Received received = sales::ReceiveInvoice(t.db, invoices.first());
                t.meet();
                // The issue either waits for this sale or is saved before it
                // is committed; a second is ample for it to get that far.
                issued.tryAcquire(1, 1000);
                tx.commit();
                return TillOutcome::of(received);
            }
            t.meet();
            const IssueSaved s = issueToTheBar(t.db, QStringLiteral("RW"), QStringLiteral("bar-first-held"));
            // Released after the issue is saved, letting the held receive commit straight away
            // instead of waiting out the second.
            issued.release();
            return TillOutcome::of(s.refusal, s.iid);
        });
        QVERIFY2(held.errors.isEmpty(), qPrintable(held.errorText()));
        QCOMPARE(held.saves, 2);
        // One pack of 1000 issued less the 60 of the sale leaves 940, whichever committed first.
        QCOMPARE(section(QStringLiteral("RW"), 3), 1000.0 - 60);

        // Here neither till holds back: each round the receive and the issue of that round's item
        // start together.
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const QString code = QStringLiteral("R%1").arg(t.round, 3, 10, QLatin1Char('0'));
            if (t.number == 2) {
                t.meet();
                return TillOutcome::of(sales::ReceiveInvoice(t.db, invoices.at(t.round + 1)));
            }
            t.meet();
            const IssueSaved s = issueToTheBar(t.db, code, QStringLiteral("bar-first-%1").arg(t.round));
            return TillOutcome::of(s.refusal, s.iid);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // A received invoice and a saved issue each count as a save, so every round must give two.
        QCOMPARE(r.saves, 2 * rounds);
        for (int round = 0; round < rounds; ++round)
            QCOMPARE(section(QStringLiteral("R%1").arg(round, 3, 10, QLatin1Char('0')), 3), 1000.0 - 60);
        checkRecount();
    }

    void issueAndIssueAgain()
    {
        const QString key = QStringLiteral("issue-a");
        const double potatoes = main(QStringLiteral("S001")), beans = main(QStringLiteral("S015"));
        const double kitchenPotatoes = section(QStringLiteral("S001"), 2);
        QVERIFY(!StockFigures(db()).contains(QStringLiteral("S015@2")));  // coffee beans are kept in the bar
        // Section 0 means no section was chosen, and the save is refused before the empty card is
        // looked at.
        QCOMPARE(SaveIssue(db(), header(0), key).refusal.message, QStringLiteral("Select a section for stock issue please."));
        QCOMPARE(SaveIssue(db(), header(2), key).refusal.message, QStringLiteral("Enter Issued items please."));
        // 2 packs and 500 of potatoes is 2500; 1 pack of beans is 1000.
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("S001"), 2, 500, 1000)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(2, QStringLiteral("S015"), 1, 0, 1000)).refused());
        const IssueSaved first = SaveIssue(db(), header(2), key);
        QVERIFY2(!first.refusal.refused(), qPrintable(first.refusal.message));
        QCOMPARE(main(QStringLiteral("S001")), potatoes - 2500);
        QCOMPARE(section(QStringLiteral("S001"), 2), kitchenPotatoes + 2500);
        QCOMPARE(section(QStringLiteral("S015"), 2), 1000.0);  // its kitchen row made by the issue
        QCOMPARE(main(QStringLiteral("S015")), beans - 1000);

        // Loaded again: the beans taken off, the potatoes sent to the bar instead.
        const LoadedIssue loaded = LoadIssue(db(), first.iid, key);
        QVERIFY(loaded.found);
        QCOMPARE(loaded.section, 2);
        QCOMPARE(loaded.lines, 2);
        DeleteCardLine(db(), CardKind::Issue, key, 2);
        const IssueSaved again = SaveIssue(db(), header(3, first.iid, true, loaded.stamp), key);
        QVERIFY2(!again.refusal.refused(), qPrintable(again.refusal.message));
        // The issue itself now belongs to section 3.
        QCOMPARE(count(QStringLiteral("SELECT SecID FROM IssueM WHERE IID = ?"), {first.iid}), 3);
        QCOMPARE(main(QStringLiteral("S015")), beans);
        // The beans' kitchen figure stays as a row at 0 once the issue no longer sends them there.
        QCOMPARE(section(QStringLiteral("S015"), 2), 0.0);
        // Moving the issue takes its 2500 of potatoes out of the kitchen and puts it in the bar;
        // the store figure is unchanged because the amount is the same.
        QCOMPARE(section(QStringLiteral("S001"), 2), kitchenPotatoes);
        QCOMPARE(section(QStringLiteral("S001"), 3), 2500.0);
        QCOMPARE(main(QStringLiteral("S001")), potatoes - 2500);
        // Same check as checkRecount, written out in full here.
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
        ClearCard(db(), CardKind::Issue, key);
    }

    void tooLittleAtSave()
    {
        // The screen let the line through, but the store holds less now.
        const QString key = QStringLiteral("issue-b");
        const double butter = main(QStringLiteral("S013"));
        const qint64 issues = count(QStringLiteral("SELECT COUNT(*) FROM IssueM"));
        // One pack more than the store holds. Packs can be fractional here, since butter / 1000
        // need not be whole.
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("S013"), butter / 1000 + 1, 0, 1000)).refused());
        // The refusal names the item and what the store holds.
        const double packs = std::floor(butter / 1000);
        QCOMPARE(SaveIssue(db(), header(2), key).refusal.message,
                 belowZero(QStringLiteral("Butter (S013)"), QStringLiteral("the main store"),
                           QStringLiteral("%1 %2 and %3 units").arg(packs).arg(packs == 1 ? "pack" : "packs").arg(butter - packs * 1000)));
        // Refused at save, so no issue was written and the butter is untouched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IssueM")), issues);
        QCOMPARE(main(QStringLiteral("S013")), butter);
        ClearCard(db(), CardKind::Issue, key);
    }

    void changeTakingSectionStockBelowZero()
    {
        // 5 Kg of nutmeg issued to the kitchen, 4 Kg used there since: the
        // issue cannot come down to 2 Kg, nor go to the bar instead; it can
        // come down to 4 Kg.
        const QString key = QStringLiteral("issue-c");
        // Nutmeg starts at 10 packs of 1000 in the store.
        addItem(QStringLiteral("T002"), QStringLiteral("Nutmeg"), 100);
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("T002"), 5, 0, 1000)).refused());
        const IssueSaved issued = SaveIssue(db(), header(2), key);
        QVERIFY2(!issued.refusal.refused(), qPrintable(issued.refusal.message));
        // A consumption line of 4 packs used in section 2, saved below as its own card under the
        // same key.
        CardLine used = line(1, QStringLiteral("T002"), 4, 0, 1000);
        used.section = 2;
        QVERIFY(!AddCardLine(db(), CardKind::Consumption, key, used).refused());
        ConsumptionHeader consumption;
        consumption.section = 2;
        consumption.date = QDate(2024, 3, 5);
        consumption.user = 1;
        QVERIFY(!SaveConsumption(db(), consumption, key).refusal.refused());
        // 5000 issued less 4000 used leaves 1000 in the kitchen.
        QCOMPARE(section(QStringLiteral("T002"), 2), 1000.0);

        const LoadedIssue loaded = LoadIssue(db(), issued.iid, key);
        // Lowering the issue to 2 packs would leave the kitchen 2000 - 4000, and moving it to the
        // bar would leave 0 - 4000; both are refused with the kitchen's present 1000.
        const QString refused = belowZero(QStringLiteral("Nutmeg (T002)"), QStringLiteral("the Kitchen section"),
                                          QStringLiteral("1 pack and 0 units"));
        QVERIFY(!ChangeCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("T002"), 2, 0, 1000)).refused());
        QCOMPARE(SaveIssue(db(), header(2, issued.iid, true, loaded.stamp), key).refusal.message, refused);
        QVERIFY(!ChangeCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("T002"), 5, 0, 1000)).refused());
        // The same loaded stamp is still good, because the refused save before it wrote nothing.
        QCOMPARE(SaveIssue(db(), header(3, issued.iid, true, loaded.stamp), key).refusal.message, refused);
        // Nothing written.
        QCOMPARE(section(QStringLiteral("T002"), 2), 1000.0);
        QCOMPARE(main(QStringLiteral("T002")), 5000.0);
        // 205 is section 2 with Qty 5: the issue is as it was first saved.
        QCOMPARE(count(QStringLiteral("SELECT SecID * 100 + Qty FROM IssueM INNER JOIN Issued ON Issued.IID = IssueM.IID "
                                      "WHERE IssueM.IID = ?"), {issued.iid}), 205);

        QVERIFY(!ChangeCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("T002"), 4, 0, 1000)).refused());
        // 4 packs exactly covers what was used: the kitchen drops to 0 and the store gets back
        // 1000, going from 5000 to 6000.
        const IssueSaved fewer = SaveIssue(db(), header(2, issued.iid, true, loaded.stamp), key);
        QVERIFY2(!fewer.refusal.refused(), qPrintable(fewer.refusal.message));
        QCOMPARE(section(QStringLiteral("T002"), 2), 0.0);
        QCOMPARE(main(QStringLiteral("T002")), 6000.0);
        checkRecount();
        ClearCard(db(), CardKind::Issue, key);
        ClearCard(db(), CardKind::Consumption, key);
    }

    void savedOnlyOverTheIssueLoaded()
    {
        // Two tills open one issue; the second saves first. The first is
        // refused and writes nothing; the second saves again.
        const QString a = QStringLiteral("open-a"), b = QStringLiteral("open-b");
        QVERIFY(!AddCardLine(db(), CardKind::Issue, a, line(1, QStringLiteral("S001"), 1, 0, 1000)).refused());
        const IssueSaved issued = SaveIssue(db(), header(2), a);
        QVERIFY(!issued.refusal.refused());
        const double kitchen = section(QStringLiteral("S001"), 2);
        // Both cards load the same saved issue and so hold the same stamp.
        const LoadedIssue atA = LoadIssue(db(), issued.iid, a), atB = LoadIssue(db(), issued.iid, b);
        QVERIFY(!ChangeCardLine(db(), CardKind::Issue, b, line(1, QStringLiteral("S001"), 2, 0, 1000)).refused());
        const IssueSaved byB = SaveIssue(db(), header(2, issued.iid, true, atB.stamp), b);
        QVERIFY2(!byB.refusal.refused(), qPrintable(byB.refusal.message));
        QVERIFY(!ChangeCardLine(db(), CardKind::Issue, a, line(1, QStringLiteral("S001"), 3, 0, 1000)).refused());
        // A's stamp is older than B's save, so A is refused even though it also moves the issue to
        // the bar.
        QCOMPARE(SaveIssue(db(), header(3, issued.iid, true, atA.stamp), a).refusal.message,
                 ChangedElsewhereMessage(QStringLiteral("Stock issue %1").arg(issued.iid)));
        // 202 is section 2 with Qty 2: B's save stands and A wrote nothing.
        QCOMPARE(count(QStringLiteral("SELECT SecID * 100 + Qty FROM IssueM INNER JOIN Issued ON Issued.IID = IssueM.IID "
                                      "WHERE IssueM.IID = ?"), {issued.iid}), 202);
        // B raised the issue from 1 to 2 packs, adding 1000 to the kitchen.
        QCOMPARE(section(QStringLiteral("S001"), 2), kitchen + 1000);
        // B's card still holds its lines after the save, and the stamp its own save returned lets
        // it save again.
        const IssueSaved twice = SaveIssue(db(), header(2, issued.iid, true, byB.stamp), b);
        QVERIFY2(!twice.refusal.refused(), qPrintable(twice.refusal.message));
        checkRecount();
        ClearCard(db(), CardKind::Issue, a);
        ClearCard(db(), CardKind::Issue, b);
    }

    void twoTillsSaveOneNumber_data()
    {
        QTest::addColumn<int>("opened");
        QTest::newRow("new issue") << 0;
        // A number taken from NextIssueNumber but never saved, then saved by both tills as though
        // it had been loaded (loaded true, with the stamp LoadIssue gave).
        QTest::newRow("number without an issue") << 1;
        QTest::newRow("the same saved issue") << 2;
    }
    // With opened 0 both tills save a new issue under the same number; with 1 and 2 they save over
    // the given number.
    void twoTillsSaveOneNumber()
    {
        // Both tills save at the same moment: nothing of either is lost or
        // written over, and no database error reaches them.
        QFETCH(int, opened);
        qint64 number = NextIssueNumber(db());
        // Saves a 100-unit issue first, so both tills load and change a real issue.
        if (opened == 2) {
            const QString key = QStringLiteral("one-number");
            QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("S001"), 0, 100, 1000)).refused());
            const IssueSaved s = SaveIssue(db(), header(2), key);
            QVERIFY(!s.refusal.refused());
            number = s.iid;
            ClearCard(db(), CardKind::Issue, key);
        }
        // The issue count before the tills run, compared after they finish.
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM IssueM"));
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            const QString key = QStringLiteral("same-till%1").arg(t.number);
            const LoadedIssue l = LoadIssue(t.db, number, key);
            // Till 1 issues 300 g of potatoes, till 2 issues 400 g.
            if (l.found)
                ChangeCardLine(t.db, CardKind::Issue, key, line(1, QStringLiteral("S001"), 0, 100 * (2 + t.number), 1000));
            else
                AddCardLine(t.db, CardKind::Issue, key, line(1, QStringLiteral("S001"), 0, 100 * (2 + t.number), 1000));
            const IssueHeader h = header(2, number, opened != 0, l.stamp);
            t.meet();
            const IssueSaved s = SaveIssue(t.db, h, key);
            ClearCard(t.db, CardKind::Issue, key);
            return TillOutcome::of(s.refusal, s.iid);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Over a saved issue only one till saves. The other gets the changed-elsewhere refusal,
        // and the issue holds the winner's units, 300 for till 1 or 400 for till 2.
        if (opened == 2) {
            QCOMPARE(r.numbers.size(), 1);
            QCOMPARE(r.refusals, QStringList{ChangedElsewhereMessage(QStringLiteral("Stock issue %1").arg(number))});
            QCOMPARE(r.numbers.first(), number);
            QCOMPARE(count(QStringLiteral("SELECT SUM(Units) FROM Issued WHERE IID = ?"), {number}), 100 * (2 + r.numbers.firstKey()));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IssueM")), before);
        } else {
            QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
            QCOMPARE(r.numbers.size(), 2);
            QVERIFY(r.numbers[1] != r.numbers[2]);
            for (int n : {1, 2})
                QCOMPARE(count(QStringLiteral("SELECT SUM(Units) FROM Issued WHERE IID = ?"), {r.numbers[n]}), 100 * (2 + n));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IssueM")), before + 2);
        }
        checkRecount();
    }

    void twoTillsIssueTheLastStock()
    {
        // Both tills issue two thirds of the cream in store at the same moment: one is refused.
        const double cream = main(QStringLiteral("S010"));
        // Two thirds of the store in whole packs: with 4500 in store packs is 3, and two issues of
        // 3000 would need 6000.
        const double packs = std::floor(cream / 1000 * 2 / 3);
        // Guards the data: each issue alone fits, both together do not.
        QVERIFY(packs >= 1 && 2 * packs * 1000 > cream);
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            const QString key = QStringLiteral("till%1").arg(t.number);
            AddCardLine(t.db, CardKind::Issue, key, line(1, QStringLiteral("S010"), packs, 0, 1000));
            t.meet();
            const IssueSaved s = SaveIssue(t.db, header(2), key);
            ClearCard(t.db, CardKind::Issue, key);
            // Only the refusal is passed, as these issues are not looked up by number.
            return TillOutcome::of(s.refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals.size(), 1);
        // The store drops by exactly one issue and never goes below zero.
        QCOMPARE(main(QStringLiteral("S010")), cream - packs * 1000);
        QVERIFY(main(QStringLiteral("S010")) >= 0);
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIssue)
#include "tst_issue.moc"
