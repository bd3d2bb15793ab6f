#pragma once
#include "common/report/pagemodel.h"
#include "salesreports/takings.h"
#include <QSqlDatabase>

namespace qm::salesreports {

// The lines of the printed period and shift: "Date: ..." or "From date: ... To date: ...", "Shift: ...".
QString TakingsPeriodText(const TakingsFilter &filter);
QString TakingsShiftText(const QString &shiftName);

// The day's takings as printed: on A4 (rptTakings) or on the 80 mm roll
// (rptTakingsT), with the café's header. Throws SqlError.
report::PageModel TakingsPages(const QSqlDatabase &db, const Takings &takings, const TakingsFilter &filter,
                               const QString &shiftName, bool roll);

} // namespace qm::salesreports
