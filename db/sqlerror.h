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
    Duplicate, // a unique key refused the row: another workstation saved the same number first
};

// The base of the program's errors: a message fit to show a user. Screens
// catch it (and std::exception) around every action.
class Error : public std::runtime_error {
public:
    explicit Error(QString message) : std::runtime_error(message.toStdString()), m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A report that cannot be built (a layout missing, a query that does not fit it).
class ReportError : public Error {
public:
    using Error::Error;
};

// A file that cannot be written or read (a backup, a PDF, a picture).
class FileError : public Error {
public:
    using Error::Error;
};

// The error of the data layer. It carries the statement, the bound values and
// the calling function so a failure can be traced; what() and message() give
// only the database's description (or a plain text), fit to show a user.
class SqlError : public Error {
public:
    SqlError(QString message, QString sql = {}, QVariantList binds = {}, QString caller = {},
             SqlErrorKind kind = SqlErrorKind::Other)
        : Error(std::move(message)),
          m_sql(std::move(sql)), m_binds(std::move(binds)), m_caller(std::move(caller)), m_kind(kind) {}

    SqlErrorKind kind() const { return m_kind; }
    // The database's own text, kept for the trace when the message is a plain one.
    const QString &databaseText() const { return m_databaseText; }
    void setDatabaseText(const QString &text) { m_databaseText = text; }

    const QString &sql() const { return m_sql; }
    const QVariantList &binds() const { return m_binds; }
    const QString &caller() const { return m_caller; }
    // Statement, values and caller, for a developer's trace.
    QString details() const;
    // Statement and caller without the values (which may hold a password
    // hash): what a log line may carry.
    QString trace() const;

private:
    QString m_sql;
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
inline QString duplicateMessage()
{
    return QStringLiteral("Another workstation has just saved a record with the same number or name; nothing was saved. "
                          "Look at the record again, then try again.");
}

} // namespace qm
