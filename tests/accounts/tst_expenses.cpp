/*
 * Exercises saving, loading and deleting expenses, expense heads, the filtered search with its
 * total, and saves from two tills at once, all against one test database held in m_db for the
 * whole run. QtTest runs the slots in the order they are declared, and later slots rely on earlier
 * ones. Heads 10 and 20 from initTestCase are the two heads counted after each head test. search
 * seeds the five expenses that fromADay counts, and tests that add rows of their own delete them
 * again at the end. A taken copy from LoadExpense is refused on save or delete once its row has
 * changed or vanished.
 */
#include "accounts/expenses.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::accounts;

// Expenses under heads: add, change (the date kept as it is), delete, the
// search with its filters and total, the head editor, and two tills adding
// expenses at once.
class TestExpenses : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Builds a new expense with sno left as default-constructed, so SaveExpense adds a row for it;
    // user defaults to 1.
    static Expense expense(const QDate &day, qint64 head, const QString &details, const QString &amount, int user = 1)
    {
        Expense e;
        e.date = day;
        e.head = head;
        e.details = details;
        e.amount = amount;
        e.user = user;
        return e;
    }
    // Counts a grid query's rows by running its SQL with its binds and stepping through every row
    // returned.
    int count(const GridQuery &q) const
    {
        Query r(db());
        r.exec(q.sql, q.binds);
        int n = 0;
        while (r.next())
            ++n;
        return n;
    }

    // Takes a snapshot of one row's six stored columns joined by '|', used to show that a refused
    // save left the row exactly as it was; a row that no longer exists yields no fields at all.
    QString stored(qint64 sno) const
    {
        Query q(db());
        q.exec(QStringLiteral("SELECT Dat, EHead, HName, Details, Amount, USR FROM Exp WHERE SNO = ?"), {sno});
        QStringList row;
        while (q.next())
            for (int c = 0; c < 6; ++c)
                row << q.value(c).toString();
        return row.join(QLatin1Char('|'));
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark(false));
        execute(db(), QStringLiteral("INSERT INTO USR (UID, Name, PW, Details, Login) VALUES (2, 'Ben', '', '', '')"));  // and the administrator, user 1
        // Heads 10 and 20 stay for the whole run, and every later head count expects exactly these
        // two.
        QVERIFY(!AddExpenseHead(db(), 10, QStringLiteral("Rent")).refused());
        QVERIFY(!AddExpenseHead(db(), 20, QStringLiteral("Utilities")).refused());
    }
    void cleanupTestCase() { m_db.reset(); }

    void heads()
    {
        // A code already in use is refused, and the message names the head that holds it.
        QCOMPARE(AddExpenseHead(db(), 10, QStringLiteral("Repairs")).message, QStringLiteral("Head code 10 is already used by \"Rent\"."));
        // A name made of nothing but spaces is refused.
        QVERIFY(AddExpenseHead(db(), 30, QStringLiteral("  ")).refused());
        QVERIFY(!AddExpenseHead(db(), 30, QStringLiteral("Repairs")).refused());
        // Takes head 30 as an editor would, so later renames are checked against what was taken.
        const ExpenseHeadTaken repairs = LoadExpenseHead(db(), 30);
        // Renaming under a code other than the taken one (20 here) is refused rather than moving
        // the head.
        QCOMPARE(RenameExpenseHead(db(), repairs, 20, QStringLiteral("Repairs and upkeep")).message,
                 QStringLiteral("Pick the head in the list first, then change its name."));
        // This rename succeeds and changes the row, so the same taken copy is stale for the next
        // call.
        QVERIFY(!RenameExpenseHead(db(), repairs, 30, QStringLiteral("Repairs and upkeep")).refused());
        // Taken before that rename: refused, nothing written.
        QCOMPARE(RenameExpenseHead(db(), repairs, 30, QStringLiteral("Upkeep")).message,
                 ChangedElsewhereMessage(QStringLiteral("Head 30")));
        // The refused rename wrote nothing: the name is still the one from the successful rename.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT HName FROM ExpHead WHERE EHead = 30")).toString(), QStringLiteral("Repairs and upkeep"));
        // Removing head 30 brings the count back to the two heads from initTestCase.
        DeleteExpenseHead(db(), 30);
        QCOMPARE(count(ExpenseHeads()), 2);
    }

    void addChangeDelete()
    {
        // Each required field is refused with its own message: head 0 first, then blank details,
        // then an empty amount.
        QCOMPARE(SaveExpense(db(), expense(QDate(2025, 5, 2), 0, QStringLiteral("x"), QStringLiteral("5"))).refusal.message,
                 QStringLiteral("Enter expense head Please"));
        QCOMPARE(SaveExpense(db(), expense(QDate(2025, 5, 2), 10, QStringLiteral(" "), QStringLiteral("5"))).refusal.message,
                 QStringLiteral("Enter Details Please"));
        QCOMPARE(SaveExpense(db(), expense(QDate(2025, 5, 2), 10, QStringLiteral("May rent"), QString())).refusal.message,
                 QStringLiteral("Enter Amount Please"));
        const ExpenseSaved rent = SaveExpense(db(), expense(QDate(2025, 5, 2), 10, QStringLiteral("May rent"), QStringLiteral("1200")));
        // rent.sno is the serial of the new row; the edit and delete below work on it.
        QVERIFY(!rent.refusal.refused());
        // An amount of 0 is allowed.
        QVERIFY(!SaveExpense(db(), expense(QDate(2025, 5, 3), 20, QStringLiteral("Meter reading"), QStringLiteral("0"))).refusal.refused());
        // Edit: the expense comes back with its own date, and keeps it when saved.
        LoadedExpense l = LoadExpense(db(), rent.sno);
        QVERIFY(l.found);
        QCOMPARE(l.expense.date, QDate(2025, 5, 2));
        l.expense.amount = QStringLiteral("1250");
        l.expense.head = 20;  // booked under another head: its name goes with it
        const ExpenseSaved changed = SaveExpense(db(), l.expense);
        // Getting the same serial back means the taken expense was updated, not added as a new
        // row.
        QCOMPARE(changed.sno, rent.sno);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Dat FROM Exp WHERE SNO = ?"), {rent.sno}).toDate(), QDate(2025, 5, 2));
        // Exp keeps its own HName column, checked here against the name of head 20.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT HName FROM Exp WHERE SNO = ?"), {rent.sno}).toString(), QStringLiteral("Utilities"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Amount FROM Exp WHERE SNO = ?"), {rent.sno}).toDouble(), 1250.0);
        // Deleted as taken; an expense deleted meanwhile is refused.
        const LoadedExpense taken = LoadExpense(db(), rent.sno);
        QVERIFY(!DeleteExpense(db(), taken.expense).refused());
        // A second delete with the same taken copy is refused, since its row is already gone.
        QCOMPARE(DeleteExpense(db(), taken.expense).message, ChangedElsewhereMessage(QStringLiteral("Expense %1").arg(rent.sno)));
        QVERIFY(!LoadExpense(db(), rent.sno).found);
        QVERIFY(!DeleteExpense(db(), Expense{}).refused());  // nothing taken: nothing happens
    }

    // Amounts and heads out of their range are refused with the field's
    // message, nothing written.
    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<qint64>("head");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("taken");  // an expense taken for change, else a new one
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // One message covers every bad amount, whatever makes it bad.
        const QString amount = QStringLiteral("Amount must be a number from -999,999,999.99 to 999,999,999.99.");
        // 1e308 is a valid number far past the top of the range; the string of 400 nines is longer
        // still.
        QTest::newRow("1e308") << qint64(10) << "1e308" << false << amount << "amount";
        QTest::newRow("400 digits") << qint64(10) << QString(400, QLatin1Char('9')) << false << amount << "amount";
        // 1,000,000,000 is one cent past 999,999,999.99, and -1,000,000,000 is one cent past the
        // bottom. The negative one is tried on a taken expense so that the change path is covered
        // too.
        QTest::newRow("just over") << qint64(10) << "1000000000" << false << amount << "amount";
        QTest::newRow("just under") << qint64(10) << "-1000000000" << true << amount << "amount";
        // 12-3 starts like a number but is not one as a whole, so it is refused.
        QTest::newRow("not wholly a number") << qint64(10) << "12-3" << false << amount << "amount";
        QTest::newRow("letters") << qint64(10) << "abc" << true << amount << "amount";
        // A head code past any valid code gets the same message as no head at all.
        QTest::newRow("head beyond any number") << qint64(99'999'999'999) << "5" << false << "Enter expense head Please" << "head";
        // The test body deletes head 40 before the expense is taken, so the taken copy points at a
        // head that is gone.
        QTest::newRow("head deleted since the expense was taken")
            << qint64(40) << "5" << true << "The head of this expense no longer exists. Choose a head for it, please." << "head";
    }
    void outOfRangeIsRefused()
    {
        QFETCH(qint64, head);
        QFETCH(QString, amount);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Every data row adds head 40 again, since the row before deleted it.
        QVERIFY(!AddExpenseHead(db(), 40, QStringLiteral("Laundry")).refused());
        const ExpenseSaved first = SaveExpense(db(), expense(QDate(2025, 6, 1), 40, QStringLiteral("Aprons"), QStringLiteral("30")));
        QVERIFY(!first.refusal.refused());
        // Deleting the head leaves the expense itself in Exp; that expense is the one the taken
        // rows load.
        DeleteExpenseHead(db(), 40);
        // Snapshots of the row and of the row count show that the refused save changes neither.
        const QString before = stored(first.sno);
        const int rows = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt();
        // A taken copy keeps first.sno, so saving it changes that row; otherwise a new expense is
        // tried.
        Expense e = taken ? LoadExpense(db(), first.sno).expense : expense(QDate(2025, 6, 2), head, QStringLiteral("Cloths"), amount);
        // On both paths the head and amount come from the data row, overriding what LoadExpense
        // returned.
        e.head = head;
        e.amount = amount;
        ExpenseSaved saved;
        QM_CHECK(saved = SaveExpense(db(), e));
        QCOMPARE(saved.refusal.message, message);
        QCOMPARE(saved.refusal.field, field);
        QCOMPARE(stored(first.sno), before);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt(), rows);
        // Removes the row by hand so the next data row starts from the same count.
        execute(db(), QStringLiteral("DELETE FROM Exp WHERE SNO = ?"), {first.sno});
    }

    void headCodesOutOfRange_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::newRow("beyond any number") << qint64(99'999'999'999);
        // 0 and negative codes are refused with the same message as codes past 999,999,999.
        QTest::newRow("0") << qint64(0);
        QTest::newRow("negative") << qint64(-7);
    }
    void headCodesOutOfRange()
    {
        QFETCH(qint64, code);
        Refusal r;
        QM_CHECK(r = AddExpenseHead(db(), code, QStringLiteral("Sundries")));
        QCOMPARE(r.message, QStringLiteral("Head code must be a whole number from 1 to 999,999,999."));
        // No head was added; only the two from initTestCase remain.
        QCOMPARE(count(ExpenseHeads()), 2);
    }

    void search_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<qint64>("head");
        QTest::addColumn<qint64>("user");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("total");
        // The totals trace the five seeded expenses. Everything is 50 + 300 + 130 + 300 - 50 =
        // 730. The week keeps the first three, 480. Head 10 is the two rents of 300, 600. User 2
        // within the week is the one rent of 300.
        QTest::newRow("everything") << false << qint64(0) << qint64(0) << 5 << 730.0;
        QTest::newRow("the week") << true << qint64(0) << qint64(0) << 3 << 480.0;
        QTest::newRow("rent") << false << qint64(10) << qint64(0) << 2 << 600.0;
        QTest::newRow("the week, Ben") << true << qint64(0) << qint64(2) << 1 << 300.0;
        // No row matches head 10 for user 1 within the week, and the total of nothing is 0.
        QTest::newRow("the week, rent, Ann") << true << qint64(10) << qint64(1) << 0 << 0.0;
    }
    void search()
    {
        // The slot runs once per data row, so the static flag seeds the expenses only on the first
        // row, after clearing rows left by earlier tests.
        static bool made = false;
        if (!made) {
            made = true;
            execute(db(), QStringLiteral("DELETE FROM Exp"));
            SaveExpense(db(), expense(QDate(2025, 6, 1), 20, QStringLiteral("Water"), QStringLiteral("50")));
            SaveExpense(db(), expense(QDate(2025, 6, 2), 10, QStringLiteral("Store rent"), QStringLiteral("300"), 2));
            SaveExpense(db(), expense(QDate(2025, 6, 3), 20, QStringLiteral("Power"), QStringLiteral("130")));
            SaveExpense(db(), expense(QDate(2025, 6, 9), 10, QStringLiteral("Garage rent"), QStringLiteral("300"), 2));
            SaveExpense(db(), expense(QDate(2025, 6, 9), 20, QStringLiteral("Gas"), QStringLiteral("-50")));
        }
        QFETCH(bool, byDate);
        QFETCH(qint64, head);
        QFETCH(qint64, user);
        ExpenseFilter f;
        f.byDate = byDate;
        f.from = QDate(2025, 6, 1);
        f.to = QDate(2025, 6, 7);
        // A head or user of 0 in the data turns that filter off.
        f.byHead = head > 0;
        f.head = head;
        f.byUser = user > 0;
        f.user = user;
        QTEST(count(ExpenseSearch(f)), "rows");
        // The total is checked under the same filter as the row count.
        QTEST(ExpenseSearchTotal(db(), f), "total");
    }

    void fromADay()
    {
        // Every expense from the day on, later ones included.
        QCOMPARE(count(ExpensesFrom(QDate(2025, 6, 3))), 3);
        // From that day on, the total is 130 + 300 - 50 = 380, over the expenses that search
        // seeded.
        QCOMPARE(ExpensesFromTotal(db(), QDate(2025, 6, 3)), 380.0);
        // Users 1 and 2 are the only users created, and both have expenses here.
        QCOMPARE(count(ExpenseUsers()), 2);
    }

    void takenChangedElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");  // what another till did to the expense after it was taken
        // Raw SQL plays the other till's part; either statement leaves the taken copy stale.
        QTest::newRow("changed") << QStringLiteral("UPDATE Exp SET Amount = 2500 WHERE SNO = ?");
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM Exp WHERE SNO = ?");
    }
    void takenChangedElsewhereIsRefused()
    {
        QFETCH(QString, meanwhile);
        const ExpenseSaved saved = SaveExpense(db(), expense(QDate(2025, 8, 1), 20, QStringLiteral("Gas bill"), QStringLiteral("90")));
        LoadedExpense l = LoadExpense(db(), saved.sno);
        // This runs after the load, so the copy in l no longer matches the row.
        execute(db(), meanwhile, {saved.sno});
        const QString before = stored(saved.sno);
        l.expense.amount = QStringLiteral("95");
        QCOMPARE(SaveExpense(db(), l.expense).refusal.message, ChangedElsewhereMessage(QStringLiteral("Expense %1").arg(saved.sno)));
        // In the deleted case both snapshots are of a missing row.
        QCOMPARE(stored(saved.sno), before);
        execute(db(), QStringLiteral("DELETE FROM Exp WHERE SNO = ?"), {saved.sno});
    }

    void twoTillsSaveOneTakenExpense()
    {
        const ExpenseSaved saved = SaveExpense(db(), expense(QDate(2025, 8, 2), 20, QStringLiteral("Water"), QStringLiteral("40")));
        const int rounds = 10;
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            Expense e = LoadExpense(t.db, saved.sno).expense;
            // Each till and round gets a distinct amount, e.g. 2003 for till 2 in round 3.
            e.amount = QString::number(1000 * t.number + t.round);
            e.user = t.number;
            // Each till loads the row before t.meet() and saves after it.
            t.meet();
            return TillOutcome::of(SaveExpense(t.db, e).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // In each round one save wins and the other is refused as changed elsewhere, which gives
        // rounds saves and rounds refusals.
        QCOMPARE(r.saves, rounds);
        QCOMPARE(r.refusals, QStringList(rounds, ChangedElsewhereMessage(QStringLiteral("Expense %1").arg(saved.sno))));
        // Saves of a taken expense only update its row; no copy is added.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp WHERE SNO = ?"), {saved.sno}).toInt(), 1);
        execute(db(), QStringLiteral("DELETE FROM Exp WHERE SNO = ?"), {saved.sno});
    }

    void twoTillsAddExpenses()
    {
        const int before = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt();
        const TillsResult r = RunTills(m_db->source(), 2, 20, [&](Till &t) {
            Expense e = expense(QDate(2025, 7, 1), 20, QStringLiteral("Till %1 no. %2").arg(t.number).arg(t.round), QStringLiteral("7"),
                                t.number);
            e.sno = NextExpenseSerial(t.db);  // the same proposal on both tills
            t.meet();
            return TillOutcome::of(SaveExpense(t.db, e).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // The clashing serial proposals must not end in refusals: each of the 40 saves lands as
        // its own row.
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        QCOMPARE(r.saves, 40);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Exp")).toInt(), before + 40);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestExpenses)
#include "tst_expenses.moc"
