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
    int lowStock = -1;           // items at or under their minimum; -1: not known
};

// Everything the dashboard load does apart from the screen itself: database
// and view update, the café's globals, the start-of-day jobs on a new day,
// the printing options, unlocking line-less invoices, the current shift and
// how many items are low on stock.
DashboardLoadResult LoadDashboard(const QSqlDatabase &db, Session &session, const QDate &today, const QTime &now,
                                  const std::function<void(const QString &)> &progress = {});

} // namespace qm
