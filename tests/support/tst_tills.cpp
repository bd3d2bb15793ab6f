/*
 * Checks RunTills against a real database on the chosen backend, all tests sharing one TestDb that
 * has a Tally table. One test checks that turns run on separate threads and connections, in
 * lock-step, with every insert landing. Others check how saves, refusals and failures are tallied,
 * that a throwing till drops out before or after meeting without stalling the rest, and that tills
 * which cannot connect are reported as errors.
 */
#include "db/query.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QDir>
#include <QMutex>
#include <QSet>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace qm;

// The harness the two-till tests stand on: if it ran the tills one after the
// other, on one connection, or let a failure slip by, those tests would pass
// without checking what they say.
class TestTills : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;

private slots:
    void initTestCase()
    {
        // Skips, or fails under CI, before any database is made.
        QM_REQUIRE_BACKEND();
        m_db = std::make_unique<TestDb>();
        QM_CHECK(execute(m_db->db(), QStringLiteral("CREATE TABLE Tally (Till INTEGER, Round INTEGER)")));
    }
    void cleanupTestCase() { m_db.reset(); }

    void eachTillItsOwnThreadAndConnectionInLockStep()
    {
        const int tills = 3, rounds = 6;
        QMutex guard;
        QSet<std::thread::id> threads;
        QSet<QString> connections;
        // Per-round counters that the till threads update concurrently.
        std::atomic<int> started[rounds] = {}, finished[rounds] = {};
        const TillsResult r = RunTills(m_db->source(), tills, rounds, [&](Till &t) {
            // Starting round r before every till has finished round r-1 would mean the
            // end-of-round barrier let this till through early.
            if (t.round > 0 && finished[t.round - 1] != tills)
                return TillOutcome::failed(QStringLiteral("till %1 began round %2 early").arg(t.number).arg(t.round));
            {
                QMutexLocker lock(&guard);
                threads << std::this_thread::get_id();
                connections << t.db.connectionName();
            }
            ++started[t.round];
            // Till 3 leaves its arrival to the harness's meet after the turn, so tills 1 and 2 get
            // past their meet only once till 3 has finished its whole turn.
            if (t.number != 3)  // the third leaves the meeting to the harness
                t.meet();
            // Past the meeting, all three tills must have started this round; a meeting that did
            // not wait would leave started below 3.
            if (t.number != 3 && started[t.round] != tills)
                return TillOutcome::failed(QStringLiteral("till %1 met alone in round %2").arg(t.number).arg(t.round));
            execute(t.db, QStringLiteral("INSERT INTO Tally (Till, Round) VALUES (?, ?)"), {t.number, t.round});
            ++finished[t.round];
            // Returning the round as the number makes each till's last number rounds - 1, which is
            // 5.
            return TillOutcome::saved(t.round);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, tills * rounds);
        QCOMPARE(r.numbers, (QMap<int, qint64>{{1, rounds - 1}, {2, rounds - 1}, {3, rounds - 1}}));
        QCOMPARE(threads.size(), tills);
        QVERIFY(!threads.contains(std::this_thread::get_id()));
        QCOMPARE(connections.size(), tills);
        QVERIFY(!connections.contains(m_db->db().connectionName()));
        for (const QString &name : std::as_const(connections))
            QVERIFY2(!QSqlDatabase::contains(name), qPrintable(name));
        // Till * 100 + Round is distinct for every pair while rounds stay below 100, so 18
        // distinct rows show that every turn's insert landed.
        QCOMPARE(scalar(m_db->db(), QStringLiteral("SELECT COUNT(DISTINCT Till * 100 + Round) FROM Tally")).toInt(), tills * rounds);
    }

    void outcomesCounted()
    {
        const TillsResult r = RunTills(m_db->source(), 2, 4, [&](Till &t) {
            t.meet();
            if (t.number == 1)
                return TillOutcome::saved(10 + t.round);
            // Only till 2 is refused or fails, and it records its rounds in order, so the lists
            // follow round order; till 1 saves four times, and its last number is 10 + 3 = 13.
            return t.round % 2 ? TillOutcome::failed(QStringLiteral("odd %1").arg(t.round))
                               : TillOutcome::refused(QStringLiteral("even %1").arg(t.round));
        });
        QCOMPARE(r.saves, 4);
        QCOMPARE(r.numbers, (QMap<int, qint64>{{1, 13}}));
        QCOMPARE(r.refusals, (QStringList{QStringLiteral("even 0"), QStringLiteral("even 2")}));
        QCOMPARE(r.errors, (QStringList{QStringLiteral("odd 1"), QStringLiteral("odd 3")}));
    }

    void aTillThatThrowsDropsOut_data()
    {
        QTest::addColumn<bool>("afterMeeting");
        QTest::newRow("before meeting") << false;
        QTest::newRow("after meeting") << true;
    }
    void aTillThatThrowsDropsOut()
    {
        // The others finish every round; nothing waits for the lost till.
        QFETCH(bool, afterMeeting);
        const TillsResult r = RunTills(m_db->source(), 3, 5, [&](Till &t) {
            if (afterMeeting)
                t.meet();
            if (t.number == 2 && t.round == 1)
                throw SqlError(QStringLiteral("lost till"), QStringLiteral("SELECT 1"));
            return TillOutcome::saved();
        });
        // Till 2 saves round 0 and throws in round 1, while the other two save all 5 rounds: 2 * 5
        // + 1 = 11.
        QCOMPARE(r.saves, 2 * 5 + 1);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors.first().startsWith(QLatin1String("lost till")) && r.errors.first().contains(QLatin1String("SELECT 1")),
                 qPrintable(r.errors.first()));
    }

    void aTillThatCannotConnect()
    {
        DataSource nowhere = m_db->source();
        // Neither the database nor the folder exists, so each till's openDatabase throws before
        // its first round.
        if (TestDb::isPostgres())
            nowhere.database = QStringLiteral("qm_no_such_database");
        else
            nowhere.sqlitePath = QDir::temp().filePath(QStringLiteral("qm-no-such-folder/none.qmdb"));
        const TillsResult r = RunTills(nowhere, 2, 3, [&](Till &) { return TillOutcome::saved(); });
        QCOMPARE(r.saves, 0);
        // One error per till and no saves; the call returns because each failing till drops out of
        // the barrier.
        QCOMPARE(r.errors.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTills)
#include "tst_tills.moc"
