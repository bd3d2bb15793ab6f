#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// What the query helper knows of a connection, below the dialect, the unit of
// work and the connection set-up, which all use the query helper: the few
// driver facts it asks, the state of the unit of work it runs in, the way a
// dropped connection is opened again, and the statements it keeps prepared.
namespace qm::connstate {

// --- Driver facts -----------------------------------------------------------

// The embedded SQLite database (anything but a PostgreSQL server).
bool isEmbedded(const QSqlDatabase &db);

// Whether results may be streamed (read forward only). PostgreSQL's streaming
// mode drops a result as soon as another statement runs on the connection,
// and screens often run statements while walking a result, so there rows are
// fetched whole.
inline bool forwardOnlyCursors(const QSqlDatabase &db) { return isEmbedded(db); }

// A value as the database stores it (dates and times as ISO text on SQLite).
QVariant storedValue(bool embedded, const QVariant &value);

// --- The unit of work -------------------------------------------------------

// The unit of work open on a connection. A connection is used by one thread
// only, so the state is kept per thread, by connection name.
struct UnitOfWork {
    int depth = 0;        // guards alive
    int pending = 0;      // guards neither committed nor given up yet
    int steps = 0;        // open steps that undo themselves on failure
    bool doomed = false;  // the unit can no longer be committed
    bool aborted = false; // a statement failed since the last rollback
    QList<QSqlQuery> parked;
    // Once the transaction is over (or rolled back to a savepoint) the parked
    // statements can be freed on the server.
    void release();
};
UnitOfWork &unitOf(const QSqlDatabase &db);

// True while a unit of work is open on the connection.
bool inUnit(const QSqlDatabase &db);
// True while a failed statement has left the server's transaction unable to
// run anything until it is rolled back (to a savepoint or wholly).
bool unitAborted(const QSqlDatabase &db);
// A statement failed: inside a unit of work, outside a step that undoes
// itself, the unit can no longer be committed.
void noteFailure(const QSqlDatabase &db);
// Keeps a statement until the unit of work is rolled back: a PostgreSQL
// server refuses to free a prepared statement inside an aborted transaction,
// so it would stay on the server for the connection's life.
void park(const QSqlDatabase &db, const QSqlQuery &query);

// --- Opening a dropped connection again -------------------------------------

// The set-up layer gives the way a connection is opened again with its
// settings; false when that fails.
using Reopener = bool (*)(const QSqlDatabase &db);
void setReopener(Reopener reopen);
bool reopen(const QSqlDatabase &db);

// --- Statements kept prepared -----------------------------------------------

// Each statement text is prepared once per connection and then reused, so a
// statement run again costs the server one round trip instead of three
// (prepare, run, free). A statement is lent to one Query at a time: a second
// Query running the same text meanwhile gets one of its own.
struct Lease {
    QSqlQuery query;
    bool prepared = false;  // ready to run; otherwise new, to be prepared
    quint64 generation = 0; // the connection's life it belongs to
};
Lease borrowStatement(const QSqlDatabase &db, const QString &sql, bool forwardOnly);
// Takes a statement back once its rows are read; gives the statements that
// are not kept (the cache is full), for the caller to free.
QList<QSqlQuery> returnStatement(const QSqlDatabase &db, const QString &sql, bool forwardOnly,
                                 quint64 generation, QSqlQuery query);
// A schema change (CREATE, ALTER, DROP) may change what a kept statement
// reads, and PostgreSQL refuses to run one whose result would change shape:
// the kept statements are given up, for the caller to free.
QList<QSqlQuery> releaseStatements(const QSqlDatabase &db);
// The connection is being opened again: the statements prepared on the old
// session are put aside, freed only once the connection is removed.
void forgetStatements(const QSqlDatabase &db);
// The connection is closed and removed: call it before. Returns what was
// kept, to be destroyed after the removal (nothing is then sent to the server).
QList<QSqlQuery> takeStatements(const QString &connectionName);
// How many statements are kept for the connection.
int keptStatements(const QString &connectionName);

} // namespace qm::connstate
