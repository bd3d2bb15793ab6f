#pragma once
#include "common/session.h"
#include "shell/startofday.h"
#include "shell/printoptions.h"
#include <QDate>
#include <QTime>

namespace qm {

struct DashboardLoadResult {
    QStringList failures;        // steps that failed (each step's error is kept apart)
    StartOfDayResult startOfDay;
    PrintOptions print;
};

// Everything the dashboard load does apart from the screen itself: database
// and view update, the café's globals, the start-of-day jobs on a new day,
// the printing options, unlocking line-less invoices and the current shift.
DashboardLoadResult LoadDashboard(const QSqlDatabase &db, Session &session, const QDate &today, const QTime &now,
                                  const std::function<void(const QString &)> &progress = {});

} // namespace qm
