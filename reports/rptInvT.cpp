/*
 * Builds the invoice layout for the 3-inch thermal roll in one LayoutBuilder chain: the café
 * header, six caption-and-value pairs, the roll's sale lines, then totals, payment rows and a
 * closing thanks line in the footer.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The thermal invoice on a 3-inch roll: MName, Qty, STP, Net.
Layout rptInvT()
{
    // The footer pairs from Label50 to Label61 carry no caption, so they show only what is put
    // into them at run time. Label24 is both the S.No value and the label passed to numberedBy, so
    // renaming it in one place means renaming it in the other.
    return LayoutBuilder(QStringLiteral("rptInvT"), QStringLiteral("Invoice"), ThermalRoll, true)
        .cafeHeader(true)
        .pairs({{QStringLiteral("S.No:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")},
                {QStringLiteral("Table#"), QStringLiteral("Label25")}, {QStringLiteral("Time:"), QStringLiteral("Label28")},
                {QStringLiteral("Type:"), QStringLiteral("Label26")}, {QStringLiteral("Shift:"), QStringLiteral("Label29")}})
        .rollSaleLines()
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
