#pragma once
#include "common/refusal.h"
#include <QSqlDatabase>
#include <QString>

namespace qm::admin {

// The login client-mode tills sign in with on a PostgreSQL server: made, or
// given a new password, as a member of the tills' role, which then gets its
// rights on the café's tables. The name and password travel as bound values,
// never in the statement's text. Refused: an empty name or password, a name
// the server would cut, a login that is a superuser or the one running this.
// Throws SqlError (a server that refuses, an embedded database).
Refusal SetTillLogin(const QSqlDatabase &db, const QString &user, const QString &password);

} // namespace qm::admin
