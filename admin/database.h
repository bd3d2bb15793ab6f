#pragma once
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm::admin {

// The database as a whole: where backups go, a backup on demand, and the
// administrator's statement box.

// Row 6 of the settings made ready for the screen: only its empty columns
// get ".." (a chosen backup folder stays). Gives the backup folder.
QString PrepareBackupSettings(const QSqlDatabase &db);
// Stores the folder backups go to (with a closing separator).
QString SetBackupLocation(const QSqlDatabase &db, const QString &folder);

// How many of the newest backups the backup folder keeps after each day's backup.
int BackupsKept(const QSqlDatabase &db);
void SetBackupsKept(const QSqlDatabase &db, int count);

struct BackupResult {
    QString file;   // written
    QString error;  // why there is none
    bool ok() const { return error.isEmpty(); }
};
// Where a backup taken on the way to other work goes (before clearing, from
// the admin tool): the chosen backup folder when it exists, else the
// workstation folder's backups/, made when missing.
QString AutomaticBackupFolder(const QSqlDatabase &db);

// Why a backup on demand cannot be taken now ("Distination Folder does not
// exist."), empty when the chosen folder is there.
QString BackupFolderProblem(const QSqlDatabase &db);

// The folder must exist here; the file is named after the moment (a second
// backup in the same minute gets a name of its own).
BackupResult TakeBackup(const QSqlDatabase &db, const QDateTime &now);

struct StatementResult {
    QString error;         // the refusal or the database's error; nothing was changed then
    bool returnedRows = false;
    QStringList headers;
    QList<QVariantList> rows;
    int changed = 0;
};
// Runs one statement of the administrator's, after checking the administrator
// password, in a unit of work of its own (rolled back when it fails).
StatementResult RunAdminStatement(const QSqlDatabase &db, const QString &adminPassword, const QString &statement);

} // namespace qm::admin
