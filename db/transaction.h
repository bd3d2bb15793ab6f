#pragma once
#include <QSqlDatabase>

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

private:
    QSqlDatabase m_db;
    bool m_outermost = false;
    bool m_done = false;
};

} // namespace qm
