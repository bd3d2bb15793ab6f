/*
 * Builds the A4 sale summary by item name, with the quantity and net amount totalled in the
 * footer.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptSaleSummary2()
{
    // The header lines are the same as in the category summary, but with only three columns the Qt
    // and NT totals sit on indexes 1 and 2. Changing the column list means moving those indexes
    // too.
    return LayoutBuilder(QStringLiteral("rptSaleSummary2"), QStringLiteral("Sale Summary"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("SALE SUMMARY"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date : %D"), Right, 8.5)
        .line(QStringLiteral("Label7"))
        .line(QStringLiteral("Label10"))
        .line(QStringLiteral("Label11"))
        .line(QStringLiteral("Label12"))
        .column(0, QStringLiteral("Item Name"), 220, Left)
        .column(1, QStringLiteral("Qty"), 60, Right, QStringLiteral("#,##0"))
        .column(2, QStringLiteral("Net Amount"), 90, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Qt"), 1, QStringLiteral("#,##0"))
        .total(QStringLiteral("NT"), 2)
        .build();
}

} // namespace qm::report
