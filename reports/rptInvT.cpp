#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The thermal invoice on a 3-inch roll: MName, Qty, STP, Net.
Layout rptInvT()
{
    return LayoutBuilder(QStringLiteral("rptInvT"), QStringLiteral("Invoice"), ThermalRoll, true)
        .cafeHeader(true)
        .pairs({{QStringLiteral("S.No:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")},
                {QStringLiteral("Table#"), QStringLiteral("Label25")}, {QStringLiteral("Time:"), QStringLiteral("Label28")},
                {QStringLiteral("Type:"), QStringLiteral("Label26")}, {QStringLiteral("Shift:"), QStringLiteral("Label29")}})
        .column(0, QStringLiteral("Item Description"), 72)
        .column(1, QStringLiteral("Qty"), 20, Right, QStringLiteral("#,##0"))
        .column(2, QStringLiteral("Rate"), 44, Right, QStringLiteral("#,##0.00"))
        .column(3, QStringLiteral("Net"), 56, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Qty"), 1, QStringLiteral("#,##0"))
        .total(QStringLiteral("Net"), 3)
        .footerPair(QStringLiteral("Label2"), QStringLiteral("STS:"), QStringLiteral("Label7"))
        .footerPair(QStringLiteral("Label11"), QStringLiteral("Discount:"), QStringLiteral("Label12"))
        .footerPair(QStringLiteral("Label13"), QStringLiteral("Net  Payable:"), QStringLiteral("Label14"), {}, true)
        // How it was paid, when it was: up to four methods, what was handed over and the change.
        .footerPair(QStringLiteral("Label50"), {}, QStringLiteral("Label51"))
        .footerPair(QStringLiteral("Label52"), {}, QStringLiteral("Label53"))
        .footerPair(QStringLiteral("Label54"), {}, QStringLiteral("Label55"))
        .footerPair(QStringLiteral("Label56"), {}, QStringLiteral("Label57"))
        .footerPair(QStringLiteral("Label58"), {}, QStringLiteral("Label59"))
        .footerPair(QStringLiteral("Label60"), {}, QStringLiteral("Label61"), {}, true)
        .footerLine(QStringLiteral("Label4"), {}, Centre, 6.5)
        .footerLine(QStringLiteral("Label33"), QStringLiteral("Thanks you & visit us again."), Centre, 8)
        .numberedBy(QStringLiteral("Label24"))
        .build();
}

} // namespace qm::report
