/*
 * Builds the A4 sale summary by category, shift and order type, with the quantity and net amount
 * totalled in the footer.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptSaleSummary()
{
    // The four untexted lines from Label7 to Label12 take their text at run time. The Qt total on
    // index 3 uses the same #,##0 format as the Qty column, while the NT total on index 4 passes
    // no format.
    return LayoutBuilder(QStringLiteral("rptSaleSummary"), QStringLiteral("Sale Summary"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("SALE SUMMARY"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date : %D"), Right, 8.5)
        .line(QStringLiteral("Label7"))
        .line(QStringLiteral("Label10"))
        .line(QStringLiteral("Label11"))
        .line(QStringLiteral("Label12"))
        .column(0, QStringLiteral("Category"), 120, Left)
        .column(1, QStringLiteral("Shift name"), 90, Left)
        .column(2, QStringLiteral("Order Type"), 90, Left)
        .column(3, QStringLiteral("Qty"), 50, Right, QStringLiteral("#,##0"))
        .column(4, QStringLiteral("Net Amount"), 80, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Qt"), 3, QStringLiteral("#,##0"))
        .total(QStringLiteral("NT"), 4)
        .build();
}

} // namespace qm::report
