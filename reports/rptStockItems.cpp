/*
 * Builds the A4 list of stock items with code, name, cost and unit, and a footer count.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptStockItems()
{
    // count(1) counts on index 1, the Name column. No value total is declared.
    return LayoutBuilder(QStringLiteral("rptStockItems"), QStringLiteral("List of Stock Items"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK ITEMS"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date : %D"), Right, 8.5)
        .column(0, QStringLiteral("Code"), 60, Left)
        .column(1, QStringLiteral("Name"), 220, Left)
        .column(2, QStringLiteral("Cost"), 70, Right, QStringLiteral("#,##0.00"))
        .column(3, QStringLiteral("Unit"), 90, Left)
        .footerLabel(QStringLiteral("TOTAL :"))
        .count(1)
        .build();
}

} // namespace qm::report
