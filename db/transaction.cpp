/*
 * Keeps one unit of work per connection in the shared connstate record and lets guards nest on it.
 * Every guard raises depth (guards alive) and pending (guards not yet finished), and only the
 * first guard begins the unit. An inner guard's commit() only lowers pending; the outermost
 * commits only when no inner guard is pending and none was left early. An inner guard left without
 * commit() dooms the unit, so the outermost commit rolls back and throws. tryStep wraps one step
 * in a savepoint so its failure undoes that step alone.
 */
#include "db/transaction.h"
#include "db/connection.h"
#include "db/connstate.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/sqlerror.h"
#include <QHash>

namespace qm {

using State = connstate::UnitOfWork;

namespace {
State &states(const QSqlDatabase &db)
{
    return connstate::unitOf(db);
}
} // namespace

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    State &st = states(db);
    if (st.depth == 0) {
        // Nothing is written yet: a connection lost since the last unit of
        // work is opened again and the unit begins on the fresh one.
        if (!db.isOpen() && !reopenDatabase(db))
            throw SqlError(lostMessage(), QStringLiteral("BEGIN"), {}, {}, SqlErrorKind::Lost);
        // When BEGIN itself finds the connection lost, the connection is reopened and BEGIN is
        // tried once more; any other failure, or a failed reopen, goes to the caller.
        try {
            Dialect::of(db).begin(db);
        } catch (const SqlError &e) {
            if (e.kind() != SqlErrorKind::Lost || !reopenDatabase(db))
                throw;
            Dialect::of(db).begin(db);
        }
        // A new unit starts free of any earlier inner failure.
        st.doomed = false;
        m_outermost = true;
    }
    ++st.depth;
    ++st.pending;
}

Transaction::~Transaction()
{
    State &st = states(m_db);
    --st.depth;
    if (m_done)
        return;
    --st.pending;
    // An inner guard cannot roll back on its own: it only dooms the unit, and the outermost
    // commit() then rolls back and throws.
    if (!m_outermost) {
        st.doomed = true;
        return;
    }
    try {
        Dialect::of(m_db).rollback(m_db);
    } catch (const SqlError &e) {
        // The connection may be gone; nothing more can be undone here.
        logPassedOver(lcData(), QStringLiteral("Rolling back"), e);
    }
    st.doomed = false;
    st.release();
}

void Transaction::commit()
{
    if (m_done)
        return;
    State &st = states(m_db);
    if (!m_outermost) {
        m_done = true;
        --st.pending;
        return;
    }
    if (st.pending > 1) {
        // An inner unit is still open: committing now would lose its outcome.
        st.doomed = true;
        throw SqlError(QStringLiteral("The changes were not saved: part of the work was still in progress."));
    }
    if (st.doomed) {
        m_done = true;
        --st.pending;
        st.doomed = false;
        Dialect::of(m_db).rollback(m_db);
        st.release();
        throw SqlError(QStringLiteral("The changes were not saved because part of the work failed."));
    }
    // A failed COMMIT leaves m_done unset: the destructor rolls back.
    Dialect::of(m_db).commit(m_db);
    m_done = true;
    --st.pending;
    st.release();
}

bool Transaction::active(const QSqlDatabase &db)
{
    return connstate::inUnit(db);
}

void Transaction::noteFailure(const QSqlDatabase &db)
{
    connstate::noteFailure(db);
}

bool Transaction::aborted(const QSqlDatabase &db)
{
    return connstate::unitAborted(db);
}

void Transaction::park(const QSqlDatabase &db, const QSqlQuery &query)
{
    connstate::park(db, query);
}

bool tryStep(const QSqlDatabase &db, const std::function<void()> &step, QString *error)
{
    const bool guarded = Transaction::active(db);
    State *st = guarded ? &states(db) : nullptr;
    // The mark is kept so a failed step can restore it: an inner guard the step left early dooms
    // the unit, but the savepoint also undoes that guard's work.
    const bool doomedBefore = st && st->doomed;
    try {
        if (guarded) {
            execute(db, QStringLiteral("SAVEPOINT qm_step"));
            ++st->steps;
        }
        // Lowers steps again however the block is left, the step's exception included.
        struct Leave {
            State *st;
            ~Leave() { if (st) --st->steps; }
        } leave{st};
        step();
        if (guarded)
            execute(db, QStringLiteral("RELEASE SAVEPOINT qm_step"));
        return true;
    } catch (const SqlError &e) {
        if (error)
            *error = e.message();
        if (guarded) {
            try {
                execute(db, QStringLiteral("ROLLBACK TO SAVEPOINT qm_step"));
                execute(db, QStringLiteral("RELEASE SAVEPOINT qm_step"));
                // The step's own guards gave up; the savepoint undid all of it.
                st->doomed = doomedBefore;
                if (!doomedBefore)
                    st->release();
            } catch (const SqlError &e) {
                logPassedOver(lcData(), QStringLiteral("Undoing a failed step"), e);
                // When the savepoint cannot be undone, the unit's state is unknown, so the whole
                // unit is doomed.
                st->doomed = true;
            }
        }
        return false;
    }
}

} // namespace qm
