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
    bool purchases = false;  // purchase, issue and consumption cards, the suppliers' ledgers
    bool sales = false;      // invoices with their lines, tickets and recipe use, scratch lines, daily cash
    bool masters = false;    // shifts, waiters, order types, tables, units, stock items, menu items, sections, categories
    int user = 0;            // who clears: the user of the suppliers' opening entries
};
struct ClearResult {
    QString backupFile;  // the backup taken first
    QString error;       // nothing was cleared then
    QStringList kept;    // master rows kept because movements still refer to them
    bool ok() const { return error.isEmpty(); }
};
// Takes a backup first (into the backup folder, else the workstation folder's
// backups/), then clears the ticked groups as one unit of work, leaving what
// the café holds and owes as it was: sales fold their recipe use into the
// sections' opening stock and invoice numbers start again at 1; purchases,
// issues and consumption fold into the openings of the main store and the
// sections (whose stock rows stay), and each supplier's ledger becomes one
// opening entry, dated `now`, of the balance; master rows still referred to
// by movements that stay, and stock items holding stock, are kept and
// listed. Every item's stock is recounted.
ClearResult ClearDatabase(const QSqlDatabase &db, const ClearRequest &request, const QDateTime &now,
                          const Progress &progress = {});

} // namespace qm::admin
