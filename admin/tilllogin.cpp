/*
 * Creates or updates the PostgreSQL login used by client-mode tills and makes it a member of the
 * tills' role. An embedded database throws, while a bad name or an empty password comes back as a
 * Refusal. Inside one transaction it refuses a superuser or the current login, passes the name and
 * password to a DO block through transaction-local settings, and has schema::grantTills give the
 * role its rights before the commit.
 */
#include "admin/tilllogin.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/transaction.h"

namespace qm::admin {

Refusal SetTillLogin(const QSqlDatabase &db, const QString &user, const QString &password)
{
    if (Dialect::of(db).isEmbedded())
        throw SqlError(QStringLiteral("Till logins are for a PostgreSQL server; the embedded database has none."));
    const QString name = user.trimmed();
    // The limit is counted in UTF-8 bytes, as PostgreSQL counts identifier length: 63 ASCII
    // letters pass, but 32 two-byte letters (64 bytes) are refused.
    if (name.isEmpty() || name.toUtf8().size() > 63)
        return Refusal{QStringLiteral("Give the till login a name of 1 to 63 characters."), QStringLiteral("Till login"),
                       QStringLiteral("user"), MsgIcon::Warning};
    if (password.isEmpty())
        return Refusal{QStringLiteral("Give the till login a password."), QStringLiteral("Till login"), QStringLiteral("password"),
                       MsgIcon::Warning};
    Transaction tx(db);
    Query q(db);
    q.exec(QStringLiteral("SELECT rolsuper, rolname = current_user FROM pg_roles WHERE rolname = ?"), {name});
    // A name that has no role yet returns no row and passes. An existing role is refused when it
    // is a superuser or the login of this connection.
    if (q.next() && (q.value(0).toBool() || q.value(1).toBool()))
        return Refusal{QStringLiteral("%1 is not a till login: it is a superuser or the login running this.").arg(name),
                       QStringLiteral("Till login"), QStringLiteral("user"), MsgIcon::Warning};
    // Utility statements take no parameters: the values reach the block as
    // settings of this unit of work, and format() quotes them.
    execute(db, QStringLiteral("SELECT set_config('quillmark.till_user', ?, true), set_config('quillmark.till_password', ?, true)"),
            {name, password});
    execute(db, QStringLiteral(
                    "DO $$ DECLARE u text := current_setting('quillmark.till_user'); p text := current_setting('quillmark.till_password'); "
                    "BEGIN "
                    "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN CREATE ROLE %1 NOLOGIN; END IF; "
                    "IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = u) THEN EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', u, p); "
                    "ELSE EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L', u, p); END IF; "
                    "EXECUTE format('GRANT %1 TO %I', u); "
                    "PERFORM set_config('quillmark.till_password', '', true); "
                    "END $$")
                    .arg(QLatin1String(schema::kTillsRole)));
    // Runs after the role exists and inside the same unit of work, so the grants and the login
    // commit together.
    schema::grantTills(db);
    tx.commit();
    return {};
}

} // namespace qm::admin
