/*
 * Lays out the consumed-stock list on A4 portrait: four caption/value pairs in the header, two per
 * row and so two rows, then five columns per line.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The first column has no caption. Qty and Units use #,##0.###, so up to three decimals show
// (1234.5 prints as 1,234.5); this lets fractional quantities print.
Layout rptConsumed()
{
    return LayoutBuilder(QStringLiteral("rptConsumed"), QStringLiteral("Consumed Stock"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("STOCK Consumed "), QStringLiteral("LbTitle"))
        .pairs({{QStringLiteral("C.ID:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")}, {QStringLiteral("Section:"), QStringLiteral("Label7")}, {QStringLiteral("Type:"), QStringLiteral("Label28")}})
        .column(0, {}, 24, Right)
        .column(1, QStringLiteral("Code"), 60, Left)
        .column(2, QStringLiteral("Item Description"), 240, Left)
        .column(3, QStringLiteral("Qty"), 60, Right, QStringLiteral("#,##0.###"))
        .column(4, QStringLiteral("Units"), 60, Right, QStringLiteral("#,##0.###"))
        // Packs of different items (sugar, tea) do not add up: no total.
        .build();
}

} // namespace qm::report
