#pragma once
#include "common/report/pagemodel.h"
#include "salesreports/salereport.h"
#include <QDateTime>

namespace qm::salesreports {

// The period summary as the plain page that goes straight to the printer:
// captions on the left, figures right-aligned on one column, in the narrow
// report font.
report::PageModel SummaryPage(const PeriodSummary &summary, const QString &cafeName, const QString &address,
                              const QDate &from, const QDate &to, const QDateTime &printedAt);

} // namespace qm::salesreports
