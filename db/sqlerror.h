#pragma once
#include <QString>
#include <QVariantList>
#include <stdexcept>

namespace qm {

// The one error type of the data layer. It carries the statement, the bound
// values and the calling function so a failure can be traced; what() and
// message() give only the database's description, fit to show a user.
class SqlError : public std::runtime_error {
public:
    SqlError(QString message, QString sql = {}, QVariantList binds = {}, QString caller = {})
        : std::runtime_error(message.toStdString()), m_message(std::move(message)),
          m_sql(std::move(sql)), m_binds(std::move(binds)), m_caller(std::move(caller)) {}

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
};

} // namespace qm
