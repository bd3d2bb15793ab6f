/*
 * Builds the A4 stock-issue layout: café header, title, the issue details as caption-and-value
 * pairs, a seven-column item table and a footer total of the net amounts.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptIssued()
{
    // The first column has no caption and is only 24 wide. Units is given index 6 and is declared
    // before Net Amount at index 5, so total("Net", 5) must keep the same index as Net Amount if
    // either changes.
    return LayoutBuilder(QStringLiteral("rptIssued"), QStringLiteral("Issued Stock"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK ISSUE"), QStringLiteral("LbTitle"))
        .pairs({{QStringLiteral("Issue ID:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")}, {QStringLiteral("To Section:"), QStringLiteral("Label7")}, {QStringLiteral("Time:"), QStringLiteral("Label28")}})
        .column(0, {}, 24, Right)
        .column(1, QStringLiteral("Code"), 50, Left)
        .column(2, QStringLiteral("Item Description"), 200, Left)
        .column(3, QStringLiteral("Cost"), 60, Right, QStringLiteral("#,##0.00"))
        .column(4, QStringLiteral("Qty"), 45, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("Units"), 45, Right, QStringLiteral("#,##0.###"))
        .column(5, QStringLiteral("Net Amount"), 75, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Net"), 5)
        .build();
}

} // namespace qm::report
