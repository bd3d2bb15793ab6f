/*
 * Builds the A4 landscape stock-flow report, which sets purchase and issue movements side by side
 * per item and shift and totals both values.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptStockFlow()
{
    // The Purchase caption spans indexes 4 to 5 and Issued spans 7 to 8, so the Qty and Units
    // captions repeat under each. The value columns 6 and 9 sit outside the spans and carry the
    // two totals, PValue and IssueValue. Moving a column means changing its span and total indexes
    // with it.
    return LayoutBuilder(QStringLiteral("rptStockFlow"), QStringLiteral("Stock Flow"), A4Landscape)
        .cafeHeader()
        .heading(QStringLiteral("STOCK FLOW"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting date: %d"), Right, 8.5)
        .line(QStringLiteral("Label22"))
        .line(QStringLiteral("Label1"))
        .line(QStringLiteral("Label2"))
        .spanCaption(QStringLiteral("Purchase"), 4, 5)
        .spanCaption(QStringLiteral("Issued"), 7, 8)
        .column(0, QStringLiteral("Date"), 62, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Code"), 48, Left)
        .column(2, QStringLiteral("Item Name"), 150, Left)
        .column(3, QStringLiteral("Shift Name"), 62, Left)
        .column(4, QStringLiteral("Qty"), 38, Right, QStringLiteral("#,##0.###"))
        .column(5, QStringLiteral("Units"), 36, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("P.Value"), 60, Right, QStringLiteral("#,##0.00"))
        .column(7, QStringLiteral("Qty"), 38, Right, QStringLiteral("#,##0.###"))
        .column(8, QStringLiteral("Units"), 36, Right, QStringLiteral("#,##0.###"))
        .column(9, QStringLiteral("Iss.Value"), 60, Right, QStringLiteral("#,##0.00"))
        .column(10, QStringLiteral("Unit Name"), 60, Left)
        .footerLabel(QStringLiteral("Total:"))
        .total(QStringLiteral("PValue"), 6)
        .total(QStringLiteral("IssueValue"), 9)
        .build();
}

} // namespace qm::report
