#pragma once
#include "db/datasource.h"
#include <QSqlDatabase>

namespace qm {

// Server mode signs in to PostgreSQL as the operating-system user without a
// password; client mode with the login of the workstation's quillmark.ini.
// SQLite ignores the mode.
enum class LoginMode { Server, Client };

struct Credentials {
    QString user;
    QString password;
};

enum class OpenFor { Use, Create };

// How long a statement may wait for rows another workstation holds, and how
// long it may run, in milliseconds (0: no limit). A till that hangs inside a
// unit of work loses it after the idle limit, so it cannot block the others.
struct ConnectionLimits {
    int lockTimeoutMs = 10000;
    int statementTimeoutMs = 120000;
    int idleInTransactionMs = 60000;
};

// Opens the connection under `connectionName` and configures it. With
// OpenFor::Create a missing SQLite file or PostgreSQL database is created.
// Throws SqlError whose message names the source and never a password.
QSqlDatabase openDatabase(const DataSource &source, LoginMode mode, const Credentials &client,
                          const QString &connectionName, OpenFor purpose = OpenFor::Use,
                          const ConnectionLimits &limits = {});

// Opens a connection that was lost (a server restart, a network break) once
// more with its settings. False when that fails too.
bool reopenDatabase(const QSqlDatabase &db);

void closeDatabase(const QString &connectionName);

// Deletes a SQLite database file with the -wal and -shm files that go with it.
void removeSqliteFiles(const QString &path);

// Whether another process has the SQLite database open: SQLite's own locks on
// the file and on its -shm, as the kernel reports them. It opens the files to
// ask, and closing them drops this process's locks on them, so it must not be
// asked while this process has the file open through SQLite.
bool sqliteFileInUse(const QString &path);

// The databases of a PostgreSQL server, reached through its maintenance
// database "postgres" with the source's login. Names cannot be bound, so only
// plain ones (letters, digits, underscores) are taken. Throws SqlError.
class ServerDatabases {
public:
    ServerDatabases(const DataSource &source, LoginMode mode, const Credentials &client, const QString &connectionName);
    ~ServerDatabases();
    ServerDatabases(const ServerDatabases &) = delete;
    ServerDatabases &operator=(const ServerDatabases &) = delete;

    bool exists(const QString &name) const;
    void create(const QString &name) const;
    // Fails while any connection is open on the database.
    void rename(const QString &from, const QString &to) const;
    void drop(const QString &name) const;

    static bool isPlainName(const QString &name);

private:
    QString quoted(const QString &name) const;
    QString m_name;
    QString m_where;
    QSqlDatabase m_db;
};

// The operating-system user's name (the login of server mode).
QString systemUserName();

} // namespace qm
