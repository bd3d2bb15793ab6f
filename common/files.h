#pragma once
#include <QDate>
#include <QString>
#include <QTime>

namespace qm {

// Creates a new empty file with a unique name starting "per" in the user's
// temporary folder and returns its path (empty when none can be created).
QString TempFileName();

// Deletes folder/newText.jpg when present, then renames every file of the
// folder whose name holds oldText (case-sensitive) to the name with each
// occurrence replaced by newText. Returns false when a rename failed.
bool RenameFilesInFolder(const QString &folder, const QString &oldText, const QString &newText);

// A backup's file name: "OrboDB_Backup(05_Mar_2024)9_7.bak", the day and
// hour_minute without leading zeros.
QString BackupFileName(const QDate &day, const QTime &time);

} // namespace qm
