/*
 * Builds file names and renames files in a folder: a kept temporary file, pictures renamed by a
 * text in their names, and a backup name from a day and time. No function shares state with
 * another.
 */
#include "common/files.h"
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace qm {

QString TempFileName()
{
    QTemporaryFile f(QDir::temp().filePath(QStringLiteral("perXXXXXX")));
    // The file stays on disk after f is destroyed, so the returned path still names it for the
    // caller.
    f.setAutoRemove(false);
    if (!f.open())
        return {};
    return f.fileName();
}

bool RenameFilesInFolder(const QString &folder, const QString &oldText, const QString &newText)
{
    QDir dir(folder);
    QFile::remove(dir.filePath(newText + QStringLiteral(".jpg")));
    if (oldText.isEmpty())
        return true;
    bool ok = true;
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString &name : names) {
        if (!name.contains(oldText, Qt::CaseSensitive))
            continue;
        QString renamed = name;
        renamed.replace(oldText, newText, Qt::CaseSensitive);
        if (renamed == name)
            continue;
        // Any file already holding the new name is removed first, because QFile::rename does not
        // overwrite.
        QFile::remove(dir.filePath(renamed));
        ok = QFile::rename(dir.filePath(name), dir.filePath(renamed)) && ok;
    }
    return ok;
}

QString BackupFileName(const QDate &day, const QTime &time)
{
    // The C locale keeps the month abbreviation in English whatever the workstation's language.
    const QLocale c = QLocale::c();
    return QStringLiteral("OrboDB_Backup(%1)%2_%3.bak")
        .arg(c.toString(day, QStringLiteral("dd_MMM_yyyy")))
        .arg(time.hour())
        .arg(time.minute());
}

} // namespace qm
