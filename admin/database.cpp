/*
 * Keeps the backup settings in row 6 of the Info table, takes a backup on demand and runs the
 * administrator's own statements on an open connection. Settings are read and written through
 * CafeSettings, and each write runs in its own Transaction that takes effect only at commit.
 * TakeBackup checks the chosen folder with BackupFolderProblem, hands it to WriteBackup and turns
 * any Error thrown into the result's error text. RunAdminStatement checks the administrator
 * password, then runs the typed statement in a unit of work that commits only after every returned
 * row has been read.
 */
#include "admin/database.h"
#include "admin/users.h"
#include "common/backups.h"
#include "common/cafesettings.h"
#include "common/files.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/sqlerror.h"
#include "db/transaction.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::admin {

QString PrepareBackupSettings(const QSqlDatabase &db)
{
    const CafeSettings settings(db);
    {
        // The rows are made and their empty columns filled in a unit of work that commits before
        // the folder is read back, so the folder returned already reflects the ".." values.
        Transaction tx(db);
        settings.ensureRows();
        // Each column is changed only while it is NULL, so a folder already stored in Valu3 stays
        // as it was.
        for (const char *column : {"Valu1", "Valu2", "Valu3"})
            execute(db, QStringLiteral("UPDATE Info SET %1 = '..' WHERE NBR = 6 AND %1 IS NULL").arg(QLatin1String(column)));
        tx.commit();
    }
    return settings.backupFolder();
}

QString SetBackupLocation(const QSqlDatabase &db, const QString &folder)
{
    // cleanPath drops a trailing separator, so one is added back: "/srv/backups/" becomes
    // "/srv/backups" and is stored as "/srv/backups/".
    QString location = QDir::cleanPath(folder);
    if (!location.endsWith(QLatin1Char('/')))
        location += QLatin1Char('/');
    Transaction tx(db);
    // ensureRows runs first so that row 6 exists for the UPDATE to find; the label in Des1 is
    // rewritten along with the folder.
    CafeSettings(db).ensureRows();
    execute(db, QStringLiteral("UPDATE Info SET Des1 = 'Data Bakup Location', Valu3 = ? WHERE NBR = 6"), {location});
    tx.commit();
    return location;
}

QString AutomaticBackupFolder(const QSqlDatabase &db)
{
    const QString chosen = CafeSettings(db).backupFolder();
    // The chosen folder is used only when it passes IsChosenBackupFolder and exists as a
    // directory; otherwise the default folder is made and returned.
    if (IsChosenBackupFolder(chosen) && QFileInfo(chosen).isDir())
        return chosen;
    const QString folder = DefaultBackupFolder();
    QDir().mkpath(folder);  // when it cannot be made, the backup says so
    return folder;
}

int BackupsKept(const QSqlDatabase &db)
{
    return CafeSettings(db).backupsKept();
}

void SetBackupsKept(const QSqlDatabase &db, int count)
{
    Transaction tx(db);
    CafeSettings(db).setBackupsKept(count);
    tx.commit();
}

QString BackupFolderProblem(const QSqlDatabase &db)
{
    const QString folder = CafeSettings(db).backupFolder();
    if (!IsChosenBackupFolder(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("Distination Folder does not exist.");
    return {};
}

BackupResult TakeBackup(const QSqlDatabase &db, const QDateTime &now)
{
    BackupResult r;
    r.error = BackupFolderProblem(db);
    if (!r.error.isEmpty())
        return r;
    const QString folder = CafeSettings(db).backupFolder();
    try {
        // WriteBackup names the file from `now`. Any Error it throws becomes the result's text, so
        // a caller never gets an exception from here.
        r.file = WriteBackup(db, folder, now);
    } catch (const SqlError &e) {
        // The administrator's own statement: a key it breaks is named as the database names it.
        r.error = e.kind() == SqlErrorKind::Duplicate ? e.databaseText() : e.message();
    } catch (const Error &e) {
        r.error = e.message();
    }
    return r;
}

StatementResult RunAdminStatement(const QSqlDatabase &db, const QString &adminPassword, const QString &statement)
{
    StatementResult r;
    // The password is checked before the statement is looked at, so a wrong password is refused
    // even when the statement is empty.
    if (!CheckAdminPassword(db, adminPassword)) {
        r.error = QStringLiteral("Password Invalid. The statement was not run.");
        return r;
    }
    const QString sql = statement.trimmed();
    // A blank statement returns a result with no error, no rows and changed 0.
    if (sql.isEmpty())
        return r;
    try {
        Transaction tx(db);
        // Typed by the administrator to be run as it is: that is this box's job.
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw SqlError(q.lastError().text());
        r.returnedRows = q.isSelect();
        if (r.returnedRows) {
            const QSqlRecord rec = q.record();
            for (int c = 0; c < rec.count(); ++c)
                r.headers << rec.fieldName(c);
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < rec.count(); ++c)
                    row << q.value(c);
                r.rows << row;
            }
        } else {
            // QSqlQuery gives -1 here when the driver cannot tell, and that value is passed on as
            // it is.
            r.changed = q.numRowsAffected();
        }
        // finish releases the result set before the commit. The commit is reached only after every
        // row has been copied, so an error while reading leaves the unit of work uncommitted.
        q.finish();
        tx.commit();
    } catch (const Error &e) {
        r.error = e.message();
    }
    return r;
}

} // namespace qm::admin
