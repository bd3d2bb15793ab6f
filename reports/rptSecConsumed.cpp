/*
 * Builds the A4 report of stock consumed by sections: the date range, section and type as pairs,
 * an eight-column item table and a footer total of the amounts.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptSecConsumed()
{
    // The Type pair on Label11 is added here beyond the From, To and section pairs. The Total
    // footer sums index 7, the Amount column, while Qty and Units at indexes 5 and 6 show up to
    // three decimals.
    return LayoutBuilder(QStringLiteral("rptSecConsumed"), QStringLiteral("Consumed Section Wise"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK CONSUMED TO SECTIONS"), QStringLiteral("LbTitle"))
        .pairs({{QStringLiteral("From:"), QStringLiteral("Label27")}, {QStringLiteral("To:"), QStringLiteral("Label28")}, {QStringLiteral("bY Section:"), QStringLiteral("Label7")}, {QStringLiteral("Type:"), QStringLiteral("Label11")}})
        .column(0, QStringLiteral("Date"), 62, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Type"), 58, Left)
        .column(2, QStringLiteral("Section"), 70, Left)
        .column(3, QStringLiteral("Code"), 48, Left)
        .column(4, QStringLiteral("Item Description"), 150, Left)
        .column(5, QStringLiteral("Qty"), 40, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("Units"), 40, Right, QStringLiteral("#,##0.###"))
        .column(7, QStringLiteral("Amount"), 70, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Total"), 7)
        .build();
}

} // namespace qm::report
