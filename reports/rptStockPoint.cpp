/*
 * Builds the A4 stock position for one section on one date, then overrides the date label after
 * build.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptStockPoint()
{
    // Label27, the Date pair's value, is set to %d on the built Layout, so that override must come
    // after build(). The footer total sums index 6, Net Amount.
    Layout l = LayoutBuilder(QStringLiteral("rptStockPoint"), QStringLiteral("Section Stock"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK POSITION"), QStringLiteral("LbTitle"))
        .pairs({{QStringLiteral("Date:"), QStringLiteral("Label27")}, {QStringLiteral("Section:"), QStringLiteral("Label7")}})
        .column(0, QStringLiteral("Code"), 55, Left)
        .column(1, QStringLiteral("Item Description"), 200, Left)
        .column(2, QStringLiteral("Cost"), 60, Right, QStringLiteral("#,##0.00"))
        .column(3, QStringLiteral("Pack"), 40, Right, QStringLiteral("#,##0.###"))
        .column(4, QStringLiteral("Qty"), 45, Right, QStringLiteral("#,##0.###"))
        .column(5, QStringLiteral("Units"), 45, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("Net Amount"), 75, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Net"), 6)
        .build();
    // The reporting date, unless the screen sets another.
    l.setLabel(QStringLiteral("Label27"), QStringLiteral("%d"));
    return l;
}

} // namespace qm::report
