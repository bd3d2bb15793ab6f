#pragma once
#include <QString>
#include <QVariantList>
#include <stdexcept>

namespace qm {

// What went wrong, as far as the user is concerned.
enum class SqlErrorKind {
    Other,
    Busy,    // another connection holds the rows (lock or statement timeout, deadlock, serialization)
    Lost,    // the connection to the database went away
    Input,   // a value no database column can hold (out of range, not finite, an invalid date)
};

// The one error type of the data layer. It carries the statement, the bound
// values and the calling function so a failure can be traced; what() and
// message() give only the database's description, fit to show a user.
class SqlError : public std::runtime_error {
public:
    SqlError(QString message, QString sql = {}, QVariantList binds = {}, QString caller = {},
             SqlErrorKind kind = SqlErrorKind::Other)
        : std::runtime_error(message.toStdString()), m_message(std::move(message)),
          m_sql(std::move(sql)), m_binds(std::move(binds)), m_caller(std::move(caller)), m_kind(kind) {}

    SqlErrorKind kind() const { return m_kind; }
    // The database's own text, kept for the trace when the message is a plain one.
    const QString &databaseText() const { return m_databaseText; }
    void setDatabaseText(const QString &text) { m_databaseText = text; }

    const QString &message() const { return m_message; }
    const QString &sql() const { return m_sql; }
    const QVariantList &binds() const { return m_binds; }
    const QString &caller() const { return m_caller; }
    // Statement, values and caller, for a developer's trace.
    QString details() const;

private:
    QString m_message, m_sql;
    QVariantList m_binds;
    QString m_caller;
    SqlErrorKind m_kind;
    QString m_databaseText;
};

// The plain messages of the kinds a user can do something about.
inline QString busyMessage()
{
    return QStringLiteral("Another workstation is busy with the same data; nothing was saved. Try again.");
}
inline QString lostMessage()
{
    return QStringLiteral("The connection to the database was lost; nothing was saved. Try again.");
}

} // namespace qm
