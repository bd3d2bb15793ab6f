#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// A station's kitchen ticket on a 3-inch roll: the item (its note on the row
// under it), the quantity and, on a changed line, the quantity before.
Layout rptKot()
{
    return LayoutBuilder(QStringLiteral("rptKot"), QStringLiteral("Kitchen Ticket"), ThermalRoll, true)
        .heading(QStringLiteral("KITCHEN"), QStringLiteral("Label1"), 14)
        .pairs({{QStringLiteral("S.No:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")},
                {QStringLiteral("Table#"), QStringLiteral("Label25")}, {QStringLiteral("Time:"), QStringLiteral("Label28")},
                {QStringLiteral("QT#"), QStringLiteral("Label7")}, {QStringLiteral("Waiter:"), QStringLiteral("Label6")}})
        .heading(QString(), QStringLiteral("Label30"), 12)
        .largeLines(11)
        .column(0, QStringLiteral("Item Description"), 140)
        .column(1, QStringLiteral("Qty"), 30, Right)
        .column(2, QStringLiteral("Was"), 30, Right)
        .footerLabel(QStringLiteral("TOTAL ITEMS :"))
        .total(QStringLiteral("Items"), 1, QStringLiteral("#,##0"))
        .numberedBy(QStringLiteral("Label24"))
        .build();
}

} // namespace qm::report
