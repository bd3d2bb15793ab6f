#pragma once
#include "common/progress.h"
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qm::admin {

// Emptying whole groups of records, to start a new business year or a new
// installation, with nothing left referring to what went.

struct ClearRequest {
    bool purchases = false;  // purchase, issue and consumption cards, section stock, their supplier postings
    bool sales = false;      // invoices with their lines, tickets and recipe use, scratch lines, daily cash
    bool masters = false;    // shifts, waiters, order types, tables, units, stock items, menu items, sections, categories
};
struct ClearResult {
    QString backupFile;  // the backup taken first
    QString error;       // nothing was cleared then
    QStringList kept;    // master rows kept because movements still refer to them
    bool ok() const { return error.isEmpty(); }
};
// Takes a backup first (into the backup folder, else the workstation folder's
// backups/), then clears the ticked groups as one unit of work: sales fold
// their recipe use into the sections' opening stock (unless the stock goes
// too) and invoice numbers start again at 1; master rows still referred to by
// movements that stay are kept and listed. Every item's stock is recounted.
ClearResult ClearDatabase(const QSqlDatabase &db, const ClearRequest &request, const QDateTime &now,
                          const Progress &progress = {});

} // namespace qm::admin
