#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qm {

// Where the café's backups go and the files the program writes there.

// A new café's backup folder: backups/ in the workstation folder, absolute,
// with a closing separator.
QString DefaultBackupFolder();

// Whether a stored backup folder counts as chosen: an absolute path. An older
// café still holds ".." there, which means "not chosen yet".
bool IsChosenBackupFolder(const QString &folder);

// The folder the day's automatic backup goes to: the chosen one, or while
// none is chosen the workstation's backups/ (made when missing). Empty, with
// the reason in *why, when the chosen folder does not exist on this computer
// or backups/ cannot be made.
QString DailyBackupFolder(const QSqlDatabase &db, QString *why);

// Writes a backup of the database into `folder`, named after `now`
// ("OrboDB_Backup(05_Mar_2024)9_7.bak"); when that name is taken (a second
// backup in the same minute, here or by another workstation) the next free
// one of "...9_7-2.bak", "...9_7-3.bak". With `kind` ("BeforeClearing") the
// name starts "OrboDB_BeforeClearing(" instead, and deleting old daily backups
// never takes it. Gives the file. Throws Error.
QString WriteBackup(const QSqlDatabase &db, const QString &folder, const QDateTime &now, const QString &kind = {});

// Before the layout of an older database is upgraded: a backup into the
// backup folder (as the day's backup; backups/ when the chosen one is
// missing), named "OrboDB_BeforeUpgrade_v2(05_Mar_2024)9_7.bak" so that
// deleting old daily backups never takes it. Gives the file, or empty when
// no upgrade is due. Throws SqlError, naming both versions, when it cannot be
// written: then nothing is upgraded.
QString BackupBeforeUpgrade(const QSqlDatabase &db, const QDateTime &now);

// Whether a file name is one of the program's own daily or on-demand backups, and its moment.
bool IsBackupFileName(const QString &name, QDateTime *at = nullptr);

// Deletes the oldest of the program's own backups in `folder` so that `keep`
// remain (no other file is touched). Gives the files deleted.
QStringList PruneBackups(const QString &folder, int keep);

} // namespace qm
