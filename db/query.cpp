#include "db/query.h"
#include "db/dialect.h"
#include "db/transaction.h"
#include <QSqlError>
#include <QStringList>

namespace qm {

QString SqlError::details() const
{
    QStringList values;
    for (const QVariant &v : m_binds)
        values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return QStringLiteral("%1\n  in %2\n  SQL: %3\n  values: [%4]")
        .arg(m_message, m_caller, m_sql, values.join(QStringLiteral(", ")));
}

static QString describe(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    return text;
}

Query::Query(const QSqlDatabase &db, std::source_location where)
    : m_db(db), m_query(db), m_caller(QString::fromLatin1(where.function_name()))
{
    m_query.setForwardOnly(Dialect::of(db).forwardOnlyCursors());
}

QVariant bindable(const QSqlDatabase &db, const QVariant &value)
{
    return Dialect::of(db).bindValue(value);
}

Query &Query::exec(const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty()) {
        // Nothing to bind: sent as it is, which also lets statements through
        // that a server cannot prepare (CREATE, ALTER, DROP ...).
        m_sql = sql;
        if (!m_db.isOpen())
            throw SqlError(QStringLiteral("The database connection is not open."), sql, binds, m_caller);
        if (!m_query.exec(sql))
            fail(binds);
        return *this;
    }
    return prepare(sql).run(binds);
}

Query &Query::prepare(const QString &sql)
{
    m_sql = sql;
    if (!m_db.isOpen())
        throw SqlError(QStringLiteral("The database connection is not open."), sql, {}, m_caller);
    if (!m_query.prepare(sql))
        fail({});
    return *this;
}

Query &Query::run(const QVariantList &binds)
{
    const Dialect &dialect = Dialect::of(m_db);
    for (int i = 0; i < binds.size(); ++i)
        m_query.bindValue(i, dialect.bindValue(binds.at(i)));
    if (!m_query.exec())
        fail(binds);
    return *this;
}

void Query::fail(const QVariantList &binds)
{
    Transaction::noteFailure(m_db);
    throw SqlError(describe(m_query.lastError()), m_sql, binds, m_caller);
}

int execute(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
            std::source_location where)
{
    Query q(db, where);
    q.exec(sql, binds);
    return q.rowsAffected();
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                std::source_location where)
{
    Query q(db, where);
    q.exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace qm
