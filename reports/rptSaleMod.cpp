/*
 * Builds the A4 sale layout by category and item, with a net-sale column and a chart image named
 * Image1.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptSaleMod()
{
    // Label1 is given empty bold text to be filled at run time. No footer total is declared for
    // this layout.
    return LayoutBuilder(QStringLiteral("rptSaleMod"), QStringLiteral("Sale Mod"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("SALE MOD"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date :    %D"), Right, 8.5)
        .line(QStringLiteral("Label1"), {}, Left, 9.5, true)
        .line(QStringLiteral("Label2"))
        .column(0, QStringLiteral("Category Name"), 120, Left)
        .column(1, QStringLiteral("Item Name"), 200, Left)
        .column(2, QStringLiteral("Net Sale"), 90, Right, QStringLiteral("#,##0.00"))
        .chart(QStringLiteral("Image1"))
        .build();
}

} // namespace qm::report
