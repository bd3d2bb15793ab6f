/*
 * Keeps one process-wide Session, made on first use. Conn fetches the named connection without
 * opening it, and reset clears the sign-in state but keeps the connection name.
 */
#include "common/session.h"

namespace qm {

Session &Session::instance()
{
    static Session s;
    return s;
}

QSqlDatabase Session::Conn() const
{
    return QSqlDatabase::database(connectionName, false);
}

bool Session::isManager() const
{
    const SectionRight &r = rights(RightsSection::SaleMasters);
    return r.SV && r.EDT && r.DLT && r.RPT;
}

void Session::reset()
{
    const QString name = connectionName;
    *this = Session();
    connectionName = name;
}

} // namespace qm
