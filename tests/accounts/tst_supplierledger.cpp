/*
 * Exercises the supplier ledger in SuppAcc. Each row there is an entry numbered SNO within its
 * supplier SID and carries the running Balance up to that entry, beside each supplier's own
 * Balance. Rows arrive in two ways. post() writes raw rows with Balance 0, so it is followed by
 * RecalcSupplierBalance. SaveLedgerEntry and PostPurchase number the entries and rebuild the
 * balances themselves. entry() builds what a payment or credit form would save, taking an existing
 * entry through LoadLedgerEntry when it is a change, and cleanup() empties SuppAcc so that each
 * test starts with no entries.
 */
#include "accounts/supplierledger.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::accounts;

// The supplier ledger: running balances, entries and their numbers, and two
// tills writing one supplier's ledger at once.
class TestSupplierLedger : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Reads the first column of the first row as an integer. That is a COUNT here, but also a
    // single Debit, BillTot or SNO, and any fractions are dropped.
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }
    void post(qint64 sid, qint64 sno, double bill, double credit, double debit)
    {
        // A raw insert with Balance 0 and no checks: no numbering or balance is applied, and a
        // duplicate SID and SNO throws SqlError.
        execute(db(), QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                                     "VALUES (?, ?, ?, 0, 'x', ?, ?, ?, 0, 1)"),
                {sid, sno, QDate(2024, 3, 5), bill, credit, debit});
    }
    // Returns the running balances of one supplier in entry order, as RecalcSupplierBalance and
    // saves store them.
    QList<double> balances(qint64 sid) const
    {
        QList<double> b;
        Query q(db());
        q.exec(QStringLiteral("SELECT Balance FROM SuppAcc WHERE SID = ? ORDER BY SNO"), {sid});
        while (q.next())
            b << q.value(0).toDouble();
        return b;
    }
    // A new entry, or a change of the entry `sno` of `changing` as Edit takes it now.
    LedgerEntry entry(qint64 sid, double paid, double credit, qint64 sno = 0, qint64 changing = 0)
    {
        // changing is loaded only for a change, from the supplier `changing` when one is given, so
        // a test can take one supplier's entry and save it for another. today is fixed so that
        // saves do not depend on the clock.
        LedgerEntry e;
        e.sid = sid;
        if (sno > 0)
            e.changing = LoadLedgerEntry(db(), changing ? changing : sid, sno);
        e.paid = paid;
        e.credit = credit;
        e.user = 1;
        e.today = QDate(2024, 3, 6);
        return e;
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        // FillSmallCafe supplies the suppliers 1 to 3 that these tests write to; code 77 is not
        // among them.
        QM_CHECK(FillSmallCafe(m_db->db()));
    }
    void cleanupTestCase() { m_db.reset(); }
    // Runs after every test function and every data row, so each begins with an empty ledger.
    void cleanup() { execute(db(), QStringLiteral("DELETE FROM SuppAcc")); }

    void runningBalances_data()
    {
        QTest::addColumn<QList<double>>("rows");  // bill, credit, debit for each entry
        // The worked example traces as 1500 owed on credit, 600 paid leaving 900, a cash purchase
        // of 400 billed and paid at once still leaving 900, then 250.6 on credit making 1150.6.
        QTest::addColumn<QList<double>>("expected");
        // A credit purchase, a payment, a cash purchase (counted once), a fractional credit purchase.
        // Kept to the cent: the printed sums and the balance agree.
        QTest::newRow("the worked example") << QList<double>{1500, 1500, 0, 0, 0, 600, 400, 0, 400, 250.6, 250.6, 0}
                                           << QList<double>{1500, 900, 900, 1150.6};
        // Credits of 0.1 and then 0.2 must come to 0.3, and a payment of 0.15 must leave 0.15.
        QTest::newRow("cents summed without drift") << QList<double>{0, 0.1, 0, 0, 0.2, 0, 0, 0, 0.15}
                                                    << QList<double>{0.1, 0.3, 0.15};
        // 1150.005 rounds to 1150.01, and paying 1151.01 then leaves exactly -1.
        QTest::newRow("halves of a cent away from zero") << QList<double>{0, 1150.005, 0, 0, 0, 1151.01}
                                                         << QList<double>{1150.01, -1};
        // 99,000,000,000.25 plus 999,999,999.74 reaches the top balance of 99,999,999,999.99, and
        // paying 0.01 gives 99,999,999,999.98.
        QTest::newRow("a large balance stays exact") << QList<double>{0, 99'000'000'000.25, 0, 0, 999'999'999.74, 0, 0, 0, 0.01}
                                                     << QList<double>{99'000'000'000.25, 99'999'999'999.99, 99'999'999'999.98};
        // With no entries the supplier's balance must still be reset, to 0.
        QTest::newRow("no entries") << QList<double>{} << QList<double>{};
    }
    void runningBalances()
    {
        QFETCH(QList<double>, rows);
        QFETCH(QList<double>, expected);
        // Each triplet becomes one entry numbered 1, 2, and so on (i = 3 gives SNO 2); a trailing
        // partial triplet is ignored.
        for (int i = 0; i + 2 < rows.size(); i += 3)
            post(2, i / 3 + 1, rows[i], rows[i + 1], rows[i + 2]);
        // A stale 99 shows that the recalculation overwrites the supplier's balance, even when
        // there are no entries.
        execute(db(), QStringLiteral("UPDATE Supplier SET Balance = 99 WHERE SID = 2"));
        QM_CHECK(RecalcSupplierBalance(db(), 2));
        QCOMPARE(balances(2), expected);
        QCOMPARE(SupplierBalance(db(), 2), expected.isEmpty() ? 0.0 : expected.last());
    }

    void savingEntries()
    {
        // Entry 1 is raw with Balance 0, yet the payment below gives 900, so the save works from
        // the entries and not from entry 1's stored Balance.
        post(1, 1, 1500, 1500, 0);
        // Refused, nothing written.
        QCOMPARE(SaveLedgerEntry(db(), entry(77, 100, 0)).refusal.message, QStringLiteral("Enter a valid Supplier code please."));
        // A form with nothing paid and nothing credited is refused, pointing at the credit field.
        const LedgerSaved none = SaveLedgerEntry(db(), entry(1, 0, 0));
        QCOMPARE(none.refusal.message, QStringLiteral("Enter amount please."));
        QCOMPARE(none.refusal.field, QStringLiteral("credit"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc")), 1);
        // A payment: the next number, its remark, the balance.
        LedgerSaved paid = SaveLedgerEntry(db(), entry(1, 600, 0));
        // The payment takes the next number, 2, and the remark "Amount paid " with its trailing
        // space.
        QCOMPARE(paid.sno, 2);
        QCOMPARE(paid.balance, 900.0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Details FROM SuppAcc WHERE SNO = 2")).toString(), QStringLiteral("Amount paid "));
        // Taken by Edit and saved: the same entry changes.
        paid = SaveLedgerEntry(db(), entry(1, 700, 0, paid.sno));
        // Saving the taken entry 2 with 700 rewrites it in place: 1500 - 700 = 800, still two
        // rows.
        QCOMPARE(paid.sno, 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc")), 2);
        QCOMPARE(paid.balance, 800.0);
        // A credit, then an old entry changed: every later balance follows.
        QCOMPARE(SaveLedgerEntry(db(), entry(1, 0, 50)).balance, 850.0);
        // A credit of 50 becomes entry 3 (800 + 50 = 850) with the adjustment remark.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Details FROM SuppAcc WHERE SNO = 3")).toString(), QStringLiteral("Amount Adjustment"));
        // Changing entry 2 to a payment of 100 recomputes entry 3 too: 1500, 1400, then 1400 + 50
        // = 1450.
        QCOMPARE(SaveLedgerEntry(db(), entry(1, 100, 0, 2)).balance, 1450.0);
        QCOMPARE(balances(1), (QList<double>{1500, 1400, 1450}));
        // Taking an entry that does not exist is refused, and the message gives its number.
        QCOMPARE(LoadLedgerEntry(db(), 1, 40).refusal.message, QStringLiteral("Entry 40 of this supplier no longer exists."));
        // One entry a number and supplier.
        QVERIFY_THROWS_EXCEPTION(SqlError, post(1, 3, 0, 10, 0));
        // The failed insert left entries 1 to 3, so the next number is 4.
        QCOMPARE(NextLedgerEntry(db(), 1), 4);
        const GridQuery grid = LedgerGrid(1);
        // The grid's SQL up to its ORDER BY is wrapped in a COUNT(*) so its rows can be counted:
        // supplier 1's three entries.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (") + grid.sql.section(QStringLiteral(" ORDER BY "), 0, 0)
                           + QStringLiteral(") x"), grid.binds), 3);
    }

    void purchasePostings()
    {
        // Card 12 for supplier 1, with a total of 1500 on credit.
        PurchasePosting card{12, 1, 0, 1500, true, 1, QDate(2024, 3, 5)};
        QM_CHECK(PostPurchase(db(), card));
        QCOMPARE(SupplierBalance(db(), 1), 1500.0);
        // A payment of 500 beside the posting gives 1500 - 500 = 1000.
        QCOMPARE(SaveLedgerEntry(db(), entry(1, 500, 0)).balance, 1000.0);
        // Saved again on cash with another total: its own entry changes, counted once.
        card.storedSid = 1;
        card.total = 1200;
        card.onCredit = false;
        QM_CHECK(PostPurchase(db(), card));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 1")), 2);
        QCOMPARE(SupplierBalance(db(), 1), -500.0);  // 1200 owed and paid with it; the 500 paid before
        // Moved to another supplier: the new one's next number, both balances rebuilt.
        post(2, 1, 300, 300, 0);
        // With supplier 2 and storedSid still 1, the posting leaves supplier 1 and becomes entry 2
        // of supplier 2, after its raw entry 1.
        card.sid = 2;
        QM_CHECK(PostPurchase(db(), card));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 1 AND RefNo = 12")), 0);
        // count() returns the SNO of the moved posting here, 2, not a number of rows.
        QCOMPARE(count(QStringLiteral("SELECT SNO FROM SuppAcc WHERE SID = 2 AND RefNo = 12")), 2);
        QCOMPARE(SupplierBalance(db(), 1), -500.0);
        // Supplier 2 has 300 from entry 1 while the cash card nets to nothing; supplier 1 keeps
        // only the 500 paid.
        QCOMPARE(SupplierBalance(db(), 2), 300.0);
        // Card numbers started again: a new card 12 adds its own entry beside the old one.
        QM_CHECK(PostPurchase(db(), PurchasePosting{12, 2, 0, 80, true, 1, QDate(2025, 1, 2)}));
        // There are now two postings of card 12 under supplier 2, and the new 80 on credit gives
        // 300 + 80 = 380.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 2 AND RefNo = 12")), 2);
        QCOMPARE(SupplierBalance(db(), 2), 380.0);
        // Loaded and saved again, the new card changes its own entry only.
        QM_CHECK(PostPurchase(db(), PurchasePosting{12, 2, 2, 100, true, 1, QDate(2025, 1, 2)}));
        // The earlier card's posting, entry 2, keeps its 1200 while the new card's entry 3 becomes
        // 100, giving 300 + 100 = 400.
        QCOMPARE(count(QStringLiteral("SELECT BillTot FROM SuppAcc WHERE SID = 2 AND SNO = 2")), 1200);
        QCOMPARE(count(QStringLiteral("SELECT BillTot FROM SuppAcc WHERE SID = 2 AND SNO = 3")), 100);
        QCOMPARE(SupplierBalance(db(), 2), 400.0);
    }

    void changedElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");  // what another till did to entry 2 after it was taken
        QTest::newRow("changed") << QStringLiteral("UPDATE SuppAcc SET Debit = 2500 WHERE SID = 1 AND SNO = 2");
        // A change to Details alone must also make the taken entry stale.
        QTest::newRow("remarks changed") << QStringLiteral("UPDATE SuppAcc SET Details = 'Cheque 7' WHERE SID = 1 AND SNO = 2");
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM SuppAcc WHERE SID = 1 AND SNO = 2");
    }
    void changedElsewhereIsRefused()
    {
        QFETCH(QString, meanwhile);
        post(1, 1, 1500, 1500, 0);
        post(1, 2, 0, 0, 600);
        // Balances are recomputed after the raw inserts: 1500, then 900.
        QM_CHECK(RecalcSupplierBalance(db(), 1));
        // Takes entry 2 for a change to a payment of 650 before the other till acts.
        const LedgerEntry change = entry(1, 650, 0, 2);
        QVERIFY(change.changing.loaded());
        execute(db(), meanwhile);
        // Recomputed again so that the snapshot reflects what the other till wrote.
        QM_CHECK(RecalcSupplierBalance(db(), 1));
        const QList<double> before = balances(1);
        // The sum of debits is a second check that no payment was written.
        const double debit = scalar(db(), QStringLiteral("SELECT COALESCE(SUM(Debit), 0) FROM SuppAcc WHERE SID = 1")).toDouble();
        const LedgerSaved saved = SaveLedgerEntry(db(), change);
        QCOMPARE(saved.refusal.message, ChangedElsewhereMessage(QStringLiteral("Entry 2 of this supplier")));
        QCOMPARE(balances(1), before);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COALESCE(SUM(Debit), 0) FROM SuppAcc WHERE SID = 1")).toDouble(), debit);
    }

    void laterEntriesLeaveATakenEntryFresh()
    {
        post(1, 1, 0, 1500, 0);
        // Entry 1 is taken for a change to a credit of 1400.
        const LedgerEntry change = entry(1, 0, 1400, 1);
        // Another till pays meanwhile: its entry is new, entry 1 is as taken.
        QVERIFY(!SaveLedgerEntry(db(), entry(1, 500, 0)).refusal.refused());
        // The save is accepted because the new payment added entry 2 but left entry 1 as taken;
        // balances come to 1400 and 1400 - 500 = 900.
        const LedgerSaved saved = SaveLedgerEntry(db(), change);
        QVERIFY2(!saved.refusal.refused(), qPrintable(saved.refusal.message));
        QCOMPARE(balances(1), (QList<double>{1400, 900}));
    }

    void onlyTheTakenSuppliersEntryChanges()
    {
        post(1, 1, 0, 0, 100);
        post(2, 1, 0, 0, 900);
        // Entry 1 of supplier 1 taken, saved for supplier 2: a new entry of 2.
        const LedgerSaved saved = SaveLedgerEntry(db(), entry(2, 45, 0, 1, 1));
        // The taken entry belongs to supplier 1, so saving for supplier 2 adds that supplier's
        // next entry, 2, and changes neither entry 1.
        QVERIFY(!saved.refusal.refused());
        QCOMPARE(saved.sno, 2);
        QCOMPARE(count(QStringLiteral("SELECT Debit FROM SuppAcc WHERE SID = 2 AND SNO = 1")), 900);
        QCOMPARE(count(QStringLiteral("SELECT Debit FROM SuppAcc WHERE SID = 1 AND SNO = 1")), 100);
        // Two raw entries plus the new one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc")), 3);
    }

    void purchasePostingChangesOnItsCard()
    {
        // The posting becomes entry 1 of supplier 1, with 250.6 on credit.
        QM_CHECK(PostPurchase(db(), PurchasePosting{12, 1, 0, 250.6, true, 1, QDate(2024, 3, 5)}));
        const QString refusal = QStringLiteral("Entry 1 is the posting of Purchase Card # 12; change it on its purchase card.");
        // A purchase posting cannot be taken by Edit; the refusal points to its card.
        QCOMPARE(LoadLedgerEntry(db(), 1, 1).refusal.message, refusal);
        // Even taken by hand, its save is refused and writes nothing.
        LedgerEntry e = entry(1, 250.6, 0);
        // The taken form is built by hand, with a stamp over the entry's columns, so
        // LoadLedgerEntry's refusal is bypassed.
        e.changing.sid = 1;
        e.changing.sno = 1;
        e.changing.stamp = DocumentStamp(db(), {{QStringLiteral("SELECT SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, USR "
                                                                "FROM SuppAcc WHERE SID = ? AND SNO = ?"),
                                                 {1, 1}}});
        // SaveLedgerEntry itself refuses a purchase posting with the same message, and the payment
        // is not written.
        QCOMPARE(SaveLedgerEntry(db(), e).refusal.message, refusal);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Debit FROM SuppAcc WHERE SID = 1 AND SNO = 1")).toDouble(), 0.0);
        QCOMPARE(SupplierBalance(db(), 1), 250.6);
        // An entry of fractions keeps them when taken.
        post(1, 2, 0, 120.35, 0);
        const LoadedLedgerEntry l = LoadLedgerEntry(db(), 1, 2);
        // The taken credit keeps its cents.
        QCOMPARE(l.credit, 120.35);
    }

    void twoTillsSaveOneTakenEntry()
    {
        // Both tills took entry 1 by Edit; both save a change at once: one
        // change is stored whole, the other is refused and writes nothing.
        post(3, 1, 0, 0, 100);
        // Supplier 3 starts with one raw payment of 100, with its balance recomputed.
        QM_CHECK(RecalcSupplierBalance(db(), 3));
        const int rounds = 10;
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            LedgerEntry e;
            e.sid = 3;
            // Each till and round pays a different amount, e.g. 1003 for till 1 in round 3.
            e.paid = 1000 * t.number + t.round;
            e.user = t.number;
            e.today = QDate(2024, 3, 6);
            // Each till takes entry 1 before t.meet() and saves after it.
            e.changing = LoadLedgerEntry(t.db, 3, 1);
            t.meet();
            return TillOutcome::of(SaveLedgerEntry(t.db, e).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, rounds);
        // In each round one save wins and the other is refused as changed elsewhere.
        QCOMPARE(r.refusals, QStringList(rounds, ChangedElsewhereMessage(QStringLiteral("Entry 1 of this supplier"))));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 3")), 1);
        const double paid = scalar(db(), QStringLiteral("SELECT Debit FROM SuppAcc WHERE SID = 3")).toDouble();
        // The single entry is a payment only, so the balance is minus its stored debit, whichever
        // till's change won.
        QCOMPARE(SupplierBalance(db(), 3), -paid);
    }

    void findingSuppliers()
    {
        // Lower-case text matches one supplier by name.
        QCOMPARE(FindSuppliers(db(), QStringLiteral("harb")).size(), 1);
        // Text that is a number finds the supplier with that code.
        QCOMPARE(FindSuppliers(db(), QStringLiteral("2")).first().name, QStringLiteral("Harbour Meats"));
        // Text with a quote and OR 1=1 matches no supplier rather than every one.
        QVERIFY(FindSuppliers(db(), QStringLiteral("zz' OR 1=1 --")).isEmpty());
        // A number no supplier can have finds nothing, and says nothing of ranges.
        for (const QString &typed : {QString(400, QLatin1Char('9')), QStringLiteral("99999999999"), QStringLiteral("-7")})
            QVERIFY2(FindSuppliers(db(), typed).isEmpty(), qPrintable(typed.left(20)));
        // Numbers past any code find nothing, and recalculating a supplier that cannot exist
        // completes with a balance of 0.
        QM_CHECK(RecalcSupplierBalance(db(), 99'999'999'999));
        QM_CHECK(QCOMPARE(SupplierBalance(db(), 99'999'999'999), 0.0));
    }

    // Figures out of their range are refused with the field's message and nothing is written.
    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<qint64>("sid");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString supplier = QStringLiteral("Enter a valid Supplier code please.");
        const QString paid = QStringLiteral("Paid Amount must be a number from 0.00 to 999,999,999.99.");
        const QString credit = QStringLiteral("Credit Amount must be a number from 0.00 to 999,999,999.99.");
        const double inf = std::numeric_limits<double>::infinity();
        // A supplier code past any valid code is refused as not valid.
        QTest::newRow("supplier beyond any number") << qint64(99'999'999'999) << 10.0 << 0.0 << supplier << "supplier";
        // 1e308, one cent past 999,999,999.99, and any negative payment are all refused on the
        // paid field.
        QTest::newRow("payment of 1e308") << qint64(1) << 1e308 << 0.0 << paid << "paid";
        QTest::newRow("payment just over") << qint64(1) << 1'000'000'000.0 << 0.0 << paid << "paid";
        QTest::newRow("negative payment") << qint64(1) << -50.0 << 0.0 << paid << "paid";
        // Infinity and NaN are refused as credits.
        QTest::newRow("credit of infinity") << qint64(1) << 0.0 << inf << credit << "credit";
        QTest::newRow("credit not a number") << qint64(1) << 0.0 << std::nan("") << credit << "credit";
        // 999,999,999.99 is a valid credit on its own. On top of the 99,500,000,000 the body
        // posts, it would make 100,499,999,999.99, past the largest balance, so it is refused on
        // the credit field.
        QTest::newRow("balance beyond its range") << qint64(1) << 0.0 << 999'999'999.99
                                                  << "The supplier's balance must be a number from -99,999,999,999.99 to "
                                                     "99,999,999,999.99. Nothing was saved." << "credit";
    }
    void outOfRangeIsRefused()
    {
        QFETCH(qint64, sid);
        QFETCH(double, paid);
        QFETCH(double, credit);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Supplier 1 owes 99,500,000,000 before the save, close enough to the limit for the last
        // data row.
        post(1, 1, 0, 99'500'000'000, 0);
        QM_CHECK(RecalcSupplierBalance(db(), 1));
        LedgerSaved saved;
        QM_CHECK(saved = SaveLedgerEntry(db(), entry(sid, paid, credit)));
        QCOMPARE(saved.refusal.message, message);
        QCOMPARE(saved.refusal.field, field);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc")), 1);
        // No entry was added, and neither stored balance moved.
        QCOMPARE(balances(1), QList<double>{99'500'000'000});
        QCOMPARE(SupplierBalance(db(), 1), 99'500'000'000.0);
    }

    void twoTillsFillTheBalanceToItsLimit()
    {
        // Room for nine credits of 100 below the largest balance: two tills
        // adding ten each at once save nine between them, never one more.
        post(3, 1, 0, 99'999'999'000, 0);
        // Supplier 3 starts at 99,999,999,000. With a top of 99,999,999,999.99, the 999.99 of room
        // holds nine credits of 100.
        QM_CHECK(RecalcSupplierBalance(db(), 3));
        const TillsResult r = RunTills(m_db->source(), 2, 10, [&](Till &t) {
            t.meet();
            return TillOutcome::of(SaveLedgerEntry(t.db, entry(3, 0, 100)).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Of twenty attempts nine are saved and eleven refused. With the raw entry that makes ten
        // rows, and 99,999,999,000 + 900 = 99,999,999,900.
        QCOMPARE(r.saves, 9);
        QCOMPARE(r.refusals.size(), 11);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 3")), 10);
        QCOMPARE(SupplierBalance(db(), 3), 99'999'999'900.0);
    }

    void twoTillsWriteOneLedger()
    {
        // A payment on one till, purchase postings on another, for one supplier at once.
        const int each = 15;
        const TillsResult r = RunTills(m_db->source(), 2, each, [&](Till &t) {
            // Till 1 pays 10 each round while till 2 credits 25.
            const bool paying = t.number == 1;
            t.meet();
            return TillOutcome::of(SaveLedgerEntry(t.db, paying ? entry(3, 10, 0) : entry(3, 0, 25)).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        QCOMPARE(r.saves, 2 * each);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE SID = 3")), 2 * each);
        // Thirty distinct numbers show that entries from the two tills never share a number.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT SNO) FROM SuppAcc WHERE SID = 3")), 2 * each);
        const QList<double> stored = balances(3);
        // 15 × (25 - 10) = 225.
        QCOMPARE(SupplierBalance(db(), 3), double(each * (25 - 10)));
        QM_CHECK(RecalcSupplierBalance(db(), 3));
        // Recomputing from scratch changes no stored balance, so every running balance saved while
        // both tills wrote was already right.
        QCOMPARE(balances(3), stored);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestSupplierLedger)
#include "tst_supplierledger.moc"
