#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The kitchen order list on a 3-inch roll: MName, Qty. Printed without the
// café's header lines, so its name line is part of the layout.
Layout rptOrdP()
{
    return LayoutBuilder(QStringLiteral("rptOrdP"), QStringLiteral("Order List"), ThermalRoll, true)
        .cafeHeader(false, QStringLiteral("KITCHEN"))
        .heading(QStringLiteral("Order List"), {}, 12)
        .pairs({{QStringLiteral("S.No:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")},
                {QStringLiteral("Table#"), QStringLiteral("Label25")}, {QStringLiteral("Time:"), QStringLiteral("Label28")},
                {QStringLiteral("QT#"), QStringLiteral("Label7")}, {QStringLiteral("Waiter:"), QStringLiteral("Label6")}})
        .largeLines(11)
        .column(0, QStringLiteral("Item Description"), 150)
        .column(1, QStringLiteral("Qty"), 40, Right, QStringLiteral("#,##0"))
        .footerLabel(QStringLiteral("TOTAL ITEMS :"))
        .total(QStringLiteral("Qty"), 1, QStringLiteral("#,##0"))
        .numberedBy(QStringLiteral("Label24"))
        .build();
}

} // namespace qm::report
