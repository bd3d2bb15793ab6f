/*
 * Builds the A4 purchase layout: café header with a tax registration line, the supplier's invoice
 * details as seven caption-and-value pairs, the item table and a total of the net amounts.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptPurch()
{
    // The columns match the stock-issue layout's, with Units at index 6 declared before Net Amount
    // at index 5. total("Net", 5) must keep pointing at Net Amount's index, so any change to one
    // needs the same change in the other.
    return LayoutBuilder(QStringLiteral("rptPurch"), QStringLiteral("Purchase"), A4Portrait)
        .cafeHeader()
        .line(QStringLiteral("Label30"), {}, Centre, 7.5)  // the café's tax registration line
        .heading(QStringLiteral("PURCHASE "), QStringLiteral("LbTitle"))
        .pairs({{QStringLiteral("Crd:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")}, {QStringLiteral("Supp. Name:"), QStringLiteral("Label25")}, {QStringLiteral("Time:"), QStringLiteral("Label28")},
                {QStringLiteral("Supp. Inv #:"), QStringLiteral("Label31")}, {QStringLiteral("Inv. Date:"), QStringLiteral("Label32")}, {QStringLiteral("Address:"), QStringLiteral("Label26")}})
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
