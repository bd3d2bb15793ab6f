#pragma once
#include "common/files.h"
#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QTime>
#include <functional>

namespace qm {

// The database update run at every dashboard load: the schema's migrations,
// then the repairs of data an older program left behind (missing take-away
// table and "General" section, Null costs, sections and opening stock).
// Repeating it changes nothing. Gives a line for each repair that failed (the
// others are done all the same); throws SqlError when the migrations fail.
QStringList DatabaseUpdate(const QSqlDatabase &db);

// Re-creates the views. Throws SqlError.
void SqlViewsUpdate(const QSqlDatabase &db);
// Re-creates the views only when one of them is missing. Throws SqlError.
void EnsureViews(const QSqlDatabase &db);

// Unlocks invoices left locked without any line.
void UnlockEmptyInvoices(const QSqlDatabase &db);

struct StartOfDayResult {
    bool ran = false;          // false: another load already ran today's jobs
    QStringList failures;      // a line for each job that failed
    QString backupFile;        // written backup, empty when none
    QString backupError;       // why today's backup is not written, empty when it is (or was earlier)
    QStringList backupsDeleted; // older backups deleted beyond the number kept
    QString clockWarning;      // today is earlier than a day already started
};

// The jobs of the first dashboard load of a calendar day, for the whole
// installation: close yesterday's cash, open today's, record the day as done,
// recount every stock item, and back the database up: into the chosen backup
// folder, or the workstation's backups/ while none is chosen; then only the
// newest backups up to the number kept stay there. The decision to run is taken in the
// same transaction that records the day, so two workstations starting
// together run the jobs once. Each day runs once: a day recorded later than
// today (a clock that was ahead) does not stop today's jobs, and is reported
// once in clockWarning. A backup that failed is tried again by every later
// call of the same day until one is written. `progress` is told each job as
// it starts.
StartOfDayResult RunStartOfDay(const QSqlDatabase &db, const QDate &today, const QTime &now, int userId,
                               const std::function<void(const QString &)> &progress = {});

} // namespace qm
