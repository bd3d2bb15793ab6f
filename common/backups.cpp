/*
 * Chooses the folder for the café's backups, writes backup files named after the moment, and
 * deletes old ones. DailyBackupFolder reads the stored folder through CafeSettings and otherwise
 * uses the workstation's backups/. WriteBackup hands each file to the database dialect and moves
 * to a numbered name while a name is taken. BackupBeforeUpgrade combines the two for a layout
 * upgrade. PruneBackups deletes only names that IsBackupFileName accepts, and that pattern only
 * matches the daily form, so backups written with a kind are never deleted.
 */
#include "common/backups.h"
#include "common/cafesettings.h"
#include "common/files.h"
#include "common/workstation.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/schema.h"
#include "db/sqlerror.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace qm {

QString DefaultBackupFolder()
{
    // cleanPath drops any trailing separator, so the '/' is added back after it.
    return QDir::cleanPath(QDir(workstation::folder()).absoluteFilePath(QStringLiteral("backups"))) + QLatin1Char('/');
}

bool IsChosenBackupFolder(const QString &folder)
{
    // Both checks use the trimmed text, so blank text or a relative value such as ".." counts as
    // not chosen.
    return !folder.trimmed().isEmpty() && QFileInfo(folder.trimmed()).isAbsolute();
}

QString DailyBackupFolder(const QSqlDatabase &db, QString *why)
{
    const QString chosen = CafeSettings(db).backupFolder();
    // A chosen folder is used only when it exists. mkpath is tried only when it is the same
    // directory as the default, so a missing folder anywhere else is reported instead of created.
    if (IsChosenBackupFolder(chosen)) {
        // The workstation's own backups/ is made again when it was removed.
        if (QFileInfo(chosen).isDir() || (QDir(chosen) == QDir(DefaultBackupFolder()) && QDir().mkpath(chosen)))
            return chosen;
        *why = QStringLiteral("The backup folder %1 does not exist on this computer. Choose a folder under "
                              "Database, Data Backup.").arg(QDir::toNativeSeparators(chosen));
        return {};
    }
    const QString folder = DefaultBackupFolder();
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("The backup folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return folder;
}

QString WriteBackup(const QSqlDatabase &db, const QString &folder, const QDateTime &now, const QString &kind)
{
    QString base = BackupFileName(now.date(), now.time());
    if (!kind.isEmpty())
        base.replace(QStringLiteral("OrboDB_Backup"), QStringLiteral("OrboDB_") + kind);
    // Example: "OrboDB_Backup(05_Mar_2024)9_7.bak" gives the stem "OrboDB_Backup(05_Mar_2024)9_7",
    // so the second try is "...9_7-2.bak".
    const QString stem = base.chopped(4);  // without ".bak"
    // Names that already exist are skipped with no upper bound; the limit of 100 applies only to
    // retries after a failed write.
    for (int n = 1;; ++n) {
        const QString file = QDir(folder).filePath(n == 1 ? base : QStringLiteral("%1-%2.bak").arg(stem).arg(n));
        if (QFile::exists(file))
            continue;
        try {
            Dialect::of(db).backup(db, file);
            return file;
        } catch (const FileError &) {
            // Taken in the meantime by another workstation's backup: the next name.
            if (n < 100 && QFile::exists(file))
                continue;
            // Any other failure, or a clash at the hundredth name or later, goes to the caller.
            throw;
        }
    }
}

QString BackupBeforeUpgrade(const QSqlDatabase &db, const QDateTime &now)
{
    if (!schema::needsUpgrade(db))
        return {};
    // Read before the backup, so the file name and the error both give the version the data had.
    const int from = schema::version(db);
    QString why;
    QString folder = DailyBackupFolder(db, &why);
    // When the chosen folder is missing, the upgrade still gets its backup in backups/. The result
    // of mkpath is not checked; if it fails, the write below fails.
    if (folder.isEmpty()) {
        folder = DefaultBackupFolder();
        QDir().mkpath(folder);
    }
    try {
        return WriteBackup(db, folder, now, QStringLiteral("BeforeUpgrade_v%1").arg(from));
    } catch (const Error &e) {
        throw SqlError(QStringLiteral("The database must be upgraded from version %1 to version %2 of the data layout, and the "
                                      "backup taken first could not be written (%3); nothing was upgraded.")
                           .arg(from)
                           .arg(schema::CurrentVersion)
                           .arg(e.message()));
    }
}

bool IsBackupFileName(const QString &name, QDateTime *at)
{
    // The pattern only accepts the "Backup" form. QLocale::c() parses English month abbreviations
    // whatever the system locale is.
    static const QRegularExpression pattern(
        QStringLiteral("^OrboDB_Backup\\((\\d{2}_[A-Za-z]{3}_\\d{4})\\)(\\d{1,2})_(\\d{1,2})(?:-(\\d+))?\\.bak$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return false;
    const QDate day = QLocale::c().toDate(m.captured(1), QStringLiteral("dd_MMM_yyyy"));
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid() || !time.isValid())
        return false;
    // The "-N" suffix becomes N milliseconds: "...9_7-3.bak" gives 09:07:00.003. No suffix gives
    // 0, so numbered files sort after the first file of their minute.
    if (at)
        *at = QDateTime(day, time).addMSecs(m.captured(4).toInt());  // "-2" after the first of its minute
    return true;
}

QStringList PruneBackups(const QString &folder, int keep)
{
    struct Found {
        QDateTime at;
        QString file;
    };
    QList<Found> found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QDateTime at;
        if (IsBackupFileName(name, &at))
            found.append({at, dir.filePath(name)});
    }
    // Newest first, so every entry from index keep onward is older than the ones kept.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.at > b.at; });
    QStringList deleted;
    // keep is raised to at least 1, so the newest backup always stays. With 30 kept and 32 found,
    // indexes 30 and 31 are deleted.
    for (int i = std::max(keep, 1); i < found.size(); ++i) {
        // A file that cannot be removed is logged and is left out of the returned list.
        if (QFile::remove(found[i].file))
            deleted << found[i].file;
        else
            qCWarning(lcProgram).noquote() << "An old backup could not be deleted:" << found[i].file;
    }
    return deleted;
}

} // namespace qm
