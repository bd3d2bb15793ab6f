/*
 * Builds the A4 report of stock issued to sections over a date range, with cost, quantity, units
 * and total amount per line and the amounts totalled.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptSecIssued()
{
    // Columns run from index 0 to 7 in order, and total("Total", 7) sums T.Amount. From and To use
    // Label27 and Label28, the same labels the other section reports use for their date range.
    return LayoutBuilder(QStringLiteral("rptSecIssued"), QStringLiteral("Issued Section Wise"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK ISSUE TO SECTIONS"), QStringLiteral("LbTitle"))
        .pairs({{QStringLiteral("From:"), QStringLiteral("Label27")}, {QStringLiteral("To:"), QStringLiteral("Label28")}, {QStringLiteral("To Section:"), QStringLiteral("Label7")}})
        .column(0, QStringLiteral("Date"), 62, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Section"), 70, Left)
        .column(2, QStringLiteral("Code"), 48, Left)
        .column(3, QStringLiteral("Item Description"), 160, Left)
        .column(4, QStringLiteral("Cost"), 55, Right, QStringLiteral("#,##0.00"))
        .column(5, QStringLiteral("Qty"), 40, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("Units"), 40, Right, QStringLiteral("#,##0.###"))
        .column(7, QStringLiteral("T.Amount"), 70, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Total"), 7)
        .build();
}

} // namespace qm::report
