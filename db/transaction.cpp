#include "db/transaction.h"
#include "db/dialect.h"
#include "db/sqlerror.h"
#include <QHash>

namespace qm {

namespace {
struct State {
    int depth = 0;
    bool doomed = false;
};
// All database work runs on the one user-interface thread.
QHash<QString, State> &states()
{
    static QHash<QString, State> s;
    return s;
}
} // namespace

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    State &st = states()[db.connectionName()];
    if (st.depth == 0) {
        Dialect::of(db).begin(db);
        st.doomed = false;
        m_outermost = true;
    }
    ++st.depth;
}

Transaction::~Transaction()
{
    State &st = states()[m_db.connectionName()];
    --st.depth;
    if (m_done)
        return;
    if (!m_outermost) {
        st.doomed = true;
        return;
    }
    try {
        Dialect::of(m_db).rollback(m_db);
    } catch (...) {
        // The connection may be gone; nothing more can be undone here.
    }
    st.doomed = false;
}

void Transaction::commit()
{
    if (m_done)
        return;
    State &st = states()[m_db.connectionName()];
    if (!m_outermost) {
        m_done = true;
        return;
    }
    if (st.doomed) {
        m_done = true;
        st.doomed = false;
        Dialect::of(m_db).rollback(m_db);
        throw SqlError(QStringLiteral("The changes were not saved because part of the work failed."));
    }
    Dialect::of(m_db).commit(m_db);
    m_done = true;
}

bool Transaction::active(const QSqlDatabase &db)
{
    return states().value(db.connectionName()).depth > 0;
}

} // namespace qm
