/*
 * Builds the portrait layout shared by the purchase report and the issue report, which differ only
 * in the supplier invoice column. The builder is kept in a variable so that this column can be
 * added between the date and the code.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

namespace {
// Purchase lines carry their card's supplier invoice number (the query's
// last field), shown beside the date; issue lines have none.
Layout purchaseIssueReport(bool purchase)
{
    LayoutBuilder b(QStringLiteral("rptpurchRep"), QStringLiteral("Purchase /Issue Report"), A4Portrait);
    b.cafeHeader()
        .heading(QStringLiteral("REPORT"), QStringLiteral("Label15"))
        .line(QStringLiteral("Label22"))
        .column(0, QStringLiteral("Date"), 64, Left, QStringLiteral("dd-MMM-yyyy"));
    // Field 7 goes in right after the date. The issue layout leaves it out, so it has seven
    // columns instead of eight.
    if (purchase)
        b.column(7, QStringLiteral("Supp. Inv #"), 90, Left);
    // In either layout, the footer total sums field 6, the net amount.
    return b.column(1, QStringLiteral("Code"), 50, Left)
        .column(2, QStringLiteral("Item Name"), 200, Left)
        .column(3, QStringLiteral("Rate"), 60, Right, QStringLiteral("#,##0.00"))
        .column(4, QStringLiteral("Qty"), 45, Right, QStringLiteral("#,##0.###"))
        .column(5, QStringLiteral("Units"), 40, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("Net Amount"), 75, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("Total:"))
        .total(QStringLiteral("Net"), 6)
        .build();
}
} // namespace

Layout rptpurchRep() { return purchaseIssueReport(true); }

Layout rptpurchRepOfIssues() { return purchaseIssueReport(false); }

} // namespace qm::report
