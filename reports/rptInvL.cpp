/*
 * Lays out the laser invoice: a centred café header, a tax line, the heading, six order details
 * two per row, and five columns. The footer holds quantity and money totals, then the tax,
 * discount and payable rows. After them come six payment rows whose captions and values the
 * calling screen fills, and two fixed notes.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The laser invoice, 4 x 8.5 inches: SNO, MName, Qty, STP, Net.
Layout rptInvL()
{
    // The first footerPair places the pending "TOTAL :" row, with Qty in #,##0 and Net in the
    // default #,##0.00, before the rows that follow it. The payment rows have empty captions, so a
    // row shows nothing until the screen sets it. numberedBy only stores the label, so its place
    // in the chain does not matter; later pages repeat Label24's text with "continued".
    return LayoutBuilder(QStringLiteral("rptInvL"), QStringLiteral("Invoice"), Laser4x85)
        .cafeHeader()
        .line(QStringLiteral("Label30"), {}, Centre, 7.5)  // the café's tax registration line
        .heading(QStringLiteral("INVOICE"), {}, 12)
        .pairs({{QStringLiteral("S.No:"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")},
                {QStringLiteral("Table#"), QStringLiteral("Label25")}, {QStringLiteral("Time:"), QStringLiteral("Label28")},
                {QStringLiteral("Ord. Type:"), QStringLiteral("Label26")}, {QStringLiteral("Shift:"), QStringLiteral("Label29")}})
        .column(0, {}, 18, Right)
        .column(1, QStringLiteral("Item Description"), 110)
        .column(2, QStringLiteral("Qty"), 30, Right, QStringLiteral("#,##0"))
        .column(3, QStringLiteral("Rate"), 45, Right, QStringLiteral("#,##0.00"))
        .column(4, QStringLiteral("Net Amount"), 60, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Qty"), 2, QStringLiteral("#,##0"))
        .total(QStringLiteral("Net"), 4)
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
        .footerLine(QStringLiteral("Label32"), QStringLiteral("Note: As per KPRA instructions 15% STS charges are applied."), Centre, 7)
        .footerLine(QStringLiteral("Label33"), QStringLiteral("Thanks you & visit us again."), Centre, 8.5)
        .numberedBy(QStringLiteral("Label24"))
        .build();
}

} // namespace qm::report
