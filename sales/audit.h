#pragma once
#include "common/helpers.h"
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace qm::sales {

// Who does an action: the signed-in user at a workstation.
struct Actor {
    int user = 0;
    QString workstation;
    // The signed-in user at this workstation.
    static Actor current();
};

// The voids and deletions a manager reviews: each is written in the unit of
// work of the action itself, and never changed afterwards.
enum class AuditAction {
    InvoiceCancelled, QtCancelled, QtReinstated, LineDeleted, QuantityReduced, InvoicesCleared, InvoiceRefunded, BillSplit, BillsMerged
};
QString auditActionText(AuditAction action);

struct AuditEntry {
    AuditAction action = AuditAction::InvoiceCancelled;
    qint64 invNo = 0;
    QString qtNo;
    QString details;   // the lines or what was cleared
    double amount = 0; // the money involved
    QString reason;
};
void WriteAudit(const QSqlDatabase &db, const AuditEntry &entry, const Actor &actor,
                const QDateTime &now = QDateTime::currentDateTime());

// The trail from `from` to `to`, oldest first, with the user's name.
GridQuery AuditTrail(const QDate &from, const QDate &to);

} // namespace qm::sales
