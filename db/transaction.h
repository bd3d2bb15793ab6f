#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace qm {

// One unit of work. Guards nest on a connection: only the outermost one
// begins and commits; leaving any guard without commit() (an exception or an
// early return) rolls the whole unit back.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Commits when outermost; throws SqlError when an inner guard already
    // abandoned the unit (it is then rolled back).
    void commit();

    // True while a guard is open on the connection.
    static bool active(const QSqlDatabase &db);
    // Called by the query helper when a statement fails.
    static void noteFailure(const QSqlDatabase &db);
    // True while a failed statement has left the server's transaction unable
    // to run anything until it is rolled back (to a savepoint or wholly).
    static bool aborted(const QSqlDatabase &db);
    // Keeps a statement until the unit of work is rolled back: a PostgreSQL
    // server refuses to free a prepared statement inside an aborted
    // transaction, so it would stay on the server for the connection's life.
    static void park(const QSqlDatabase &db, const QSqlQuery &query);

private:
    QSqlDatabase m_db;
    bool m_outermost = false;
    bool m_done = false;
};

// Runs one step of a larger unit of work so that its failure undoes only
// that step (PostgreSQL would otherwise refuse every later statement of the
// transaction). Returns false and gives the error's text when it failed.
bool tryStep(const QSqlDatabase &db, const std::function<void()> &step, QString *error = nullptr);

} // namespace qm
