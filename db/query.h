#pragma once
#include "db/sqlerror.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <source_location>

namespace qm {

// The one way statements reach the database: always prepared, values always
// bound (positional "?"), every prepare and exec checked, failures raised as
// SqlError naming the statement, the values and the caller. A statement with
// values is prepared once per connection and kept for the next Query of the
// same text (see db/connstate.h).
class Query {
public:
    explicit Query(const QSqlDatabase &db,
                   std::source_location where = std::source_location::current());
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // Prepares and runs the statement with the given values; throws SqlError.
    Query &exec(const QString &sql, const QVariantList &binds = {});

    // For one statement run many times (the lines of a save, bulk loads):
    // prepare once, then run with each set of values. Throws SqlError.
    Query &prepare(const QString &sql);
    Query &run(const QVariantList &binds);

    // Reads the rows as they come instead of whole, for a result too large to
    // hold at once; nothing else may run on the connection until it is read.
    Query &streamed()
    {
        m_streamed = true;
        m_query.setForwardOnly(true);
        return *this;
    }

    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    QVariant value(const QString &field) const { return m_query.value(field); }
    QSqlRecord record() const { return m_query.record(); }
    int columnCount() const { return m_query.record().count(); }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery &raw() { return m_query; }

private:
    [[noreturn]] void fail(const QVariantList &binds);
    bool bindAndRun(const QVariantList &binds);
    void ensureOpen();
    bool forwardOnly() const;
    // Takes the connection's prepared statement for the text (preparing one
    // when none is free); false when preparing fails.
    bool prepareKept(const QString &sql);
    // Hands a kept statement back to the connection, rows read or not.
    void giveBack();
    // A new statement object for a plain run or after the connection was reopened.
    void fresh();
    QSqlDatabase m_db;
    QSqlQuery m_query;
    QString m_caller;
    QString m_sql;
    bool m_streamed = false;
    bool m_lent = false;
    QString m_lentSql;
    bool m_lentForwardOnly = false;
    quint64 m_generation = 0;
};

// Runs a statement that returns no rows; gives the number of rows it changed.
int execute(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {},
            std::source_location where = std::source_location::current());

// First column of the first row; an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {},
                std::source_location where = std::source_location::current());

// Values as the connected database stores them (dates as ISO text on SQLite).
QVariant bindable(const QSqlDatabase &db, const QVariant &value);

// Refuses a value no column of either database can hold the same way: a whole
// number outside 32 bits, a number that is not finite, an invalid date or one
// outside the years 1 to 9999. Throws SqlError of kind Input.
void checkBindable(const QVariant &value);

// Which kind of failure a driver error is (a lost connection, another
// connection holding the rows, anything else).
SqlErrorKind classifyError(const QSqlDatabase &db, const QSqlError &error);

// The error a failed driver call becomes: a plain message for the kinds a
// user can act on, the database's own text otherwise.
SqlError makeSqlError(const QSqlDatabase &db, const QSqlError &error, const QString &sql = {},
                      const QVariantList &binds = {}, const QString &caller = {});

} // namespace qm
