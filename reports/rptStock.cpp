/*
 * Builds the A4 stock report listing each item's cost, quantity, units, unit name and net amount,
 * with the net amounts totalled.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptStock()
{
    // Unit Name at index 5 sits between the numeric columns and has no format. total("Net", 6)
    // sums Net Amount, the last column.
    return LayoutBuilder(QStringLiteral("rptStock"), QStringLiteral("Stock report"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK REPORT"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date: %D"), Right, 8.5)
        .column(0, QStringLiteral("Code"), 55, Left)
        .column(1, QStringLiteral("Item Description"), 190, Left)
        .column(2, QStringLiteral("Cost"), 60, Right, QStringLiteral("#,##0.00"))
        .column(3, QStringLiteral("Quantity"), 55, Right, QStringLiteral("#,##0.###"))
        .column(4, QStringLiteral("Units"), 40, Right, QStringLiteral("#,##0.###"))
        .column(5, QStringLiteral("Unit Name"), 70, Left)
        .column(6, QStringLiteral("Net Amount"), 80, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Net"), 6)
        .build();
}

} // namespace qm::report
