/*
 * Builds the A4 report of stock consumed through recipes by section, with pack, quantity and units
 * per item and the amount totalled.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptSecRecCons()
{
    // The footer total is named TCost instead of Total as in the other section reports, but it
    // still sums index 7, the Amount column. Pack, Qty and Units all show up to three decimals.
    return LayoutBuilder(QStringLiteral("rptSecRecCons"), QStringLiteral("Recipe Consumption Section Wise"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK CONSUMPTION BY SECTIONS"), QStringLiteral("LbTitle"))
        .pairs({{QStringLiteral("From:"), QStringLiteral("Label27")}, {QStringLiteral("To:"), QStringLiteral("Label28")}, {QStringLiteral("By Section:"), QStringLiteral("Label7")}})
        .column(0, QStringLiteral("Date"), 62, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Section"), 70, Left)
        .column(2, QStringLiteral("Code"), 48, Left)
        .column(3, QStringLiteral("Item Description"), 150, Left)
        .column(4, QStringLiteral("Pack"), 40, Right, QStringLiteral("#,##0.###"))
        .column(5, QStringLiteral("Qty"), 40, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("Units"), 45, Right, QStringLiteral("#,##0.###"))
        .column(7, QStringLiteral("Amount"), 70, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("TCost"), 7)
        .build();
}

} // namespace qm::report
