/*
 * Formats the takings period and shift captions and prints the takings through the A4 or the roll
 * layout. The layout's two labels are set before Prepare fills it from TakingsLines.
 */
#include "salesreports/report/takingspage.h"
#include "common/format.h"
#include "common/report/prepare.h"
#include "reports/layouts.h"

namespace qm::salesreports {

QString TakingsPeriodText(const TakingsFilter &f)
{
    // A single day prints as one date instead of a range.
    if (f.from == f.to)
        return QStringLiteral("Date: ") + DateText(f.from);
    return QStringLiteral("From date: %1  To date: %2").arg(DateText(f.from), DateText(f.to));
}

QString TakingsShiftText(const QString &shiftName)
{
    // An empty shift name means the takings of all shifts.
    return QStringLiteral("Shift: ") + (shiftName.isEmpty() ? QStringLiteral("All") : shiftName);
}

report::PageModel TakingsPages(const QSqlDatabase &db, const Takings &takings, const TakingsFilter &filter,
                               const QString &shiftName, bool roll)
{
    report::Layout &l = report::layoutFor(roll ? QStringLiteral("rptTakingsT") : QStringLiteral("rptTakings"));
    l.setLabel(QStringLiteral("Label1"), TakingsPeriodText(filter));
    l.setLabel(QStringLiteral("Label2"), TakingsShiftText(shiftName));
    // The layout is held by reference, so the labels set above are the ones Prepare reads. The
    // last flag is true for A4 and false for the roll.
    return report::Prepare(l, db, report::Data{kTakingsFields, TakingsLines(takings)}, true, !roll);
}

} // namespace qm::salesreports
