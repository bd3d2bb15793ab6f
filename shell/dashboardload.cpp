/*
 * Runs the non-visual part of loading the dashboard as an ordered series of named steps on one
 * database, updating the session's computer name and current shift along the way. Failures are
 * collected as text, and the load does not stop.
 */
#include "shell/dashboardload.h"
#include "common/signin.h"
#include "common/helpers.h"
#include "common/workstation.h"
#include "db/transaction.h"
#include "shell/shift.h"
#include "stock/reorder.h"

namespace qm {

DashboardLoadResult LoadDashboard(const QSqlDatabase &db, Session &session, const QDate &today, const QTime &now,
                                  const std::function<void(const QString &)> &progress)
{
    DashboardLoadResult r;
    // A step that fails through tryStep adds "name: error" to failures, and the next step still
    // runs.
    auto step = [&](const QString &what, const std::function<void()> &work) {
        QString error;
        if (!tryStep(db, work, &error))
            r.failures << QStringLiteral("%1: %2").arg(what, error);
    };
    step(QStringLiteral("Database update"), [&] { r.failures += DatabaseUpdate(db); });
    step(QStringLiteral("SQL views update"), [&] { EnsureViews(db); });
    LoadCafeGlobals(db, session);

    // Runs the day's jobs on the first load of a day, and the day's backup on
    // every load until one is written.
    step(QStringLiteral("Start of day"), [&] {
        r.startOfDay = RunStartOfDay(db, today, now, session.CurrentUserID, progress);
    });
    // Added even when the start-of-day step failed; startOfDay is then left as
    // default-constructed.
    r.failures += r.startOfDay.failures;
    session.ComputerName = workstation::computerName();
    step(QStringLiteral("Printing options"), [&] { r.print = LoadPrintOptions(db); });
    step(QStringLiteral("Unlocking invoices"), [&] { UnlockEmptyInvoices(db); });
    step(QStringLiteral("Current shift"), [&] {
        // The session's shift goes in as the one in force and is then overwritten with the result.
        const ShiftInForce shift = WorkOutCurrentShift(db, now, {session.CurrentShiftNo, session.CurrentShift});
        session.CurrentShiftNo = shift.number;
        session.CurrentShift = shift.text;
    });
    // lowStock keeps -1 if this step fails.
    step(QStringLiteral("Low stock"), [&] { r.lowStock = stock::LowStockCount(db); });
    return r;
}

} // namespace qm
