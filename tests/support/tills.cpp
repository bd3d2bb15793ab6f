/*
 * Runs tills side by side: RunTills starts one thread per till, and all of them share one TillsRun
 * whose std::barrier, sized to the number of tills, keeps them in step. Each thread opens its own
 * named connection. For every round it builds a Till whose meet arrives at the barrier, runs the
 * turn, meets if the turn did not, records the outcome under a mutex, then waits at the barrier
 * again. A till that throws leaves the barrier, so the rest go on without it.
 */
#include "support/tills.h"
#include "db/connection.h"
#include "db/sqlerror.h"
#include <QMutex>
#include <barrier>
#include <exception>
#include <thread>
#include <vector>

using namespace qm;

class TillsRun {
public:
    explicit TillsRun(int tills) : m_meeting(tills) {}

    void till(const DataSource &source, int n, int rounds, const std::function<TillOutcome(Till &)> &turn)
    {
        // One connection name per till number, so no two threads share a connection.
        const QString name = QStringLiteral("qm-till-%1").arg(n);
        try {
            const QSqlDatabase c = openDatabase(source, LoginMode::Server, {}, name);
            for (int round = 0; round < rounds; ++round) {
                Till t(c, n, round, [this] { m_meeting.arrive_and_wait(); });
                const TillOutcome o = turn(t);
                // Does nothing if the turn already met, so each till arrives exactly once
                // mid-round and the barrier phases stay aligned.
                t.meet();
                record(n, o);
                m_meeting.arrive_and_wait();  // no till starts the next round early
            }
        } catch (const SqlError &e) {
            drop(e.details());
        } catch (const std::exception &e) {
            drop(QString::fromLocal8Bit(e.what()));
        }
        closeDatabase(name);
    }

    TillsResult result;

private:
    void record(int n, const TillOutcome &o)
    {
        QMutexLocker lock(&m_guard);
        switch (o.kind) {
        case TillOutcome::Saved:
            ++result.saves;
            result.numbers[n] = o.number;
            break;
        case TillOutcome::Refused:
            result.refusals << o.text;
            break;
        case TillOutcome::Failed:
            result.errors << o.text;
            break;
        }
    }
    // The others go on without this till.
    void drop(const QString &error)
    {
        // The drop counts as this till's arrival in the current phase and lowers the count for
        // every later phase, so the others never wait for it, whether it threw before meeting or
        // after.
        m_meeting.arrive_and_drop();
        QMutexLocker lock(&m_guard);
        result.errors << error;
    }

    std::barrier<> m_meeting;
    QMutex m_guard;
};

void Till::meet()
{
    if (m_met)
        return;
    m_met = true;
    m_arrive();
}

TillsResult RunTills(const DataSource &source, int tills, int rounds, const std::function<TillOutcome(Till &)> &turn)
{
    TillsRun run(tills);
    std::vector<std::thread> threads;
    for (int n = 1; n <= tills; ++n)
        threads.emplace_back([&, n] { run.till(source, n, rounds, turn); });
    for (std::thread &t : threads)
        t.join();
    return run.result;
}
