#pragma once
#include "common/progress.h"
#include "db/connection.h"
#include "db/datasource.h"
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace qm::admin {

// Moving a whole café: a backup brought back, and every table copied into a
// database of the other kind when a café grows from one till to several.

// What a backup file holds, told by its first bytes.
enum class BackupKind { Unknown, Embedded, PostgresDump };
BackupKind KindOfBackup(const QString &file);

struct RestoreRequest {
    QString backupFile;
    DataSource target;
    LoginMode mode = LoginMode::Server;
    Credentials client;
    // Restore over a database that holds data; it is kept aside under a new
    // name, never deleted.
    bool replace = false;
    QDateTime now = QDateTime::currentDateTime();
};

struct RestoreResult {
    QString keptAs;  // where the replaced database now is (a file or a database name); empty when none was replaced
};

// Brings a backup written by the program (or start of day) back: an
// embedded backup into a SQLite file, a pg_dump backup into a PostgreSQL
// database, then upgrades it to this program's schema. A database holding
// data is refused unless `replace`. All or nothing: on failure the database
// that was there is back in its place. Throws Error (FileError, SqlError).
RestoreResult RestoreBackup(const RestoreRequest &request, const Progress &progress = {});

// Whether the database of this connection can be restored by the program
// that has it open: an embedded one. A server database is restored on the
// server (quillmark-admin restore), where other tills may be signed in.
bool RestoresInProgram(const QSqlDatabase &db);

// The refusals that need nothing closed: a server database, a file that is
// not there or not an embedded backup, the database in use itself. The file
// is only looked at, never opened, while it may be the database. Throws FileError.
void CheckRestoreInProgram(const QSqlDatabase &db, const QString &backupFile);

// The embedded database the program has open (connection `connectionName`)
// restored from a backup: after the checks above the connection is closed
// (it would go on writing into the file moved aside) and the backup is
// restored over the database, which is kept aside. Signing in again opens
// the restored database; on failure the one that was there is in place.
RestoreResult RestoreInProgram(const QString &connectionName, const QString &backupFile,
                               const QDateTime &now = QDateTime::currentDateTime(), const Progress &progress = {});

// Rows copied, per table in copying order.
using TableRows = QList<QPair<QString, qint64>>;

// Copies every table of one installation into another database (SQLite to
// PostgreSQL and back): the target must hold no rows (its schema is created
// when missing), the source must be at this program's schema version. Each
// table is copied in one unit of work, ids kept, and the numbering of the
// identity columns (invoice numbers) set to go on after the copied ones; the
// row counts are compared at the end. Throws Error.
TableRows CopyDatabase(const QSqlDatabase &from, const QSqlDatabase &to, const Progress &progress = {});

} // namespace qm::admin
