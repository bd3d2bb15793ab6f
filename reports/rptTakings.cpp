#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The day's takings on A4: the lines come as Section (the group), Item,
// Count and Amount, sections in the order the figures give them.
Layout rptTakings()
{
    return LayoutBuilder(QStringLiteral("rptTakings"), QStringLiteral("Day's Takings"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("DAY'S TAKINGS"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("Label1"))
        .line(QStringLiteral("Label2"))
        .groupHeader({{{}, 120}})
        .column(0, QStringLiteral("Item"), 220)
        .column(1, QStringLiteral("Count"), 60, Right)
        .column(2, QStringLiteral("Amount"), 100, Right, QStringLiteral("#,##0.00"))
        .pageFooterText(QStringLiteral("Label20"), QStringLiteral("Reporting Date:  %D"))
        .build();
}

// The same on an 80 mm roll, for the cashier at the till.
Layout rptTakingsT()
{
    return LayoutBuilder(QStringLiteral("rptTakingsT"), QStringLiteral("Day's Takings"), ThermalRoll, true)
        .cafeHeader(false)
        .heading(QStringLiteral("DAY'S TAKINGS"), QStringLiteral("LbTitle"), 10)
        .line(QStringLiteral("Label1"), {}, Centre, 7.5)
        .line(QStringLiteral("Label2"), {}, Centre, 7.5)
        .groupHeader({{{}, 100}})
        .column(0, QStringLiteral("Item"), 120)
        .column(1, QStringLiteral("No."), 22, Right)
        .column(2, QStringLiteral("Amount"), 54, Right, QStringLiteral("#,##0.00"))
        .footerLine(QStringLiteral("Label3"), QStringLiteral("Printed %D"), Centre, 7)
        .build();
}

} // namespace qm::report
