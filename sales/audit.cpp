/*
 * Turns each audit action into fixed wording and writes one AuditLog row per action with that
 * wording, the actor and the time. It also reads back the rows of a date range for a grid.
 */
#include "sales/audit.h"
#include "common/session.h"
#include "common/workstation.h"
#include "db/query.h"

namespace qm::sales {

Actor Actor::current()
{
    return Actor{Session::instance().CurrentUserID, workstation::computerName()};
}

QString auditActionText(AuditAction action)
{
    // AuditLog stores this text rather than the enum value, so changed wording reaches only rows
    // written afterwards.
    switch (action) {
    case AuditAction::InvoiceCancelled: return QStringLiteral("Invoice cancelled");
    case AuditAction::QtCancelled: return QStringLiteral("QT# cancelled");
    case AuditAction::QtReinstated: return QStringLiteral("QT# re-instated");
    case AuditAction::LineDeleted: return QStringLiteral("Line deleted");
    case AuditAction::QuantityReduced: return QStringLiteral("Quantity reduced");
    case AuditAction::InvoicesCleared: return QStringLiteral("Invoices cleared");
    case AuditAction::InvoiceRefunded: return QStringLiteral("Invoice refunded");
    case AuditAction::BillSplit: return QStringLiteral("Bill split");
    case AuditAction::BillsMerged: return QStringLiteral("Bills merged");
    }
    // Reached only by a value outside the enumerators, which is then written as empty text.
    return {};
}

void WriteAudit(const QSqlDatabase &db, const AuditEntry &e, const Actor &actor, const QDateTime &now)
{
    // Runs on the caller's connection, so inside the caller's transaction the row commits or rolls
    // back with the action. Dat holds the date alone for AuditTrail's day filter, and At holds the
    // full time as text.
    execute(db, QStringLiteral("INSERT INTO AuditLog (Dat, At, Action, InvNo, QtNo, Details, Amount, UID, CompN, Reason) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {now.date(), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), auditActionText(e.action), e.invNo, e.qtNo, e.details, e.amount,
             actor.user, actor.workstation, e.reason});
}

// Both bounds are inclusive days, so equal from and to give that one day. The LEFT JOIN keeps rows
// whose user is gone, showing a blank name.
GridQuery AuditTrail(const QDate &from, const QDate &to)
{
    // Blank texts stay blank (the grid shows a missing value as 0).
    return {QStringLiteral("SELECT AuditLog.At AS Dated, AuditLog.Action, AuditLog.InvNo, COALESCE(AuditLog.QtNo, '') AS QTNo, "
                           "COALESCE(AuditLog.Details, '') AS Details, AuditLog.Amount, COALESCE(USR.Name, '') AS UserName, "
                           "COALESCE(AuditLog.CompN, '') AS Workstation, COALESCE(AuditLog.Reason, '') AS Reason "
                           "FROM AuditLog LEFT JOIN USR ON USR.UID = AuditLog.UID "
                           "WHERE AuditLog.Dat >= ? AND AuditLog.Dat <= ? ORDER BY AuditLog.ID"),
            {from, to}};
}

} // namespace qm::sales
