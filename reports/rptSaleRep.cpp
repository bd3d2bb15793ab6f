#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The sale report, grouped by day and shift: the query gives SIT, ShiftName
// and Dat for the group header, then Dat, OrderType, InvNo, MName, STP, Qty,
// Net and CategName for the lines, sorted by Dat and SIT.
Layout rptSaleRep()
{
    return LayoutBuilder(QStringLiteral("rptSaleRep"), QStringLiteral("Sale Report"), A4Landscape)
        .cafeHeader()
        .heading(QStringLiteral("SALE REPORT"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("Label22"))
        .line(QStringLiteral("Label1"))
        .line(QStringLiteral("Label2"))
        .line(QStringLiteral("Label3"))
        .groupHeader({{QStringLiteral("Shift:"), 20}, {{}, 80}, {QStringLiteral("Date:"), 70}}, 2)
        .column(0, QStringLiteral("Date"), 62, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Order Type"), 70)
        .column(2, QStringLiteral("Inv#"), 40, Right)
        .column(3, QStringLiteral("Item Name"), 190)
        .column(4, QStringLiteral("Rate"), 55, Right, QStringLiteral("#,##0.00"))
        .column(5, QStringLiteral("Qty"), 40, Right, QStringLiteral("#,##0"))
        .column(6, QStringLiteral("Net Amount"), 70, Right, QStringLiteral("#,##0.00"))
        .column(7, QStringLiteral("Category"), 90)
        .groupTotal(QStringLiteral("Total:"), QStringLiteral("Net"), 6)
        .footerLabel(QStringLiteral("Total:"))
        .total(QStringLiteral("Net"), 6)
        .pageFooterText(QStringLiteral("Label20"), QStringLiteral("Reporting Date:  %D"))
        .build();
}

} // namespace qm::report
