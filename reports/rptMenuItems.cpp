/*
 * Builds the A4 list of menu items with a reporting-date line, five columns and a footer that
 * counts rows.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptMenuItems()
{
    // count(1) counts on index 1, the Name column. Category takes index 4 yet is declared before
    // S.Rate at index 3.
    return LayoutBuilder(QStringLiteral("rptMenuItems"), QStringLiteral("List of Menu Items"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("MENU ITEMS"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date : %D"), Right, 8.5)
        .column(0, QStringLiteral("Code"), 50, Left)
        .column(1, QStringLiteral("Name"), 180, Left)
        .column(2, QStringLiteral("Cost"), 60, Right, QStringLiteral("#,##0.00"))
        .column(4, QStringLiteral("Category"), 110, Left)
        .column(3, QStringLiteral("S.Rate"), 60, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .count(1)
        .build();
}

} // namespace qm::report
