/*
 * Builds the A4 supplier account statement: entries with card total, credit, cash and running
 * balance, the first three amounts totalled, and a closing balance row.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptSuppAcc()
{
    // Totals go by index: BillTot sums Card Total (3), Credit sums Credit (4) and Debit sums the
    // Cash column (5). The Balance column at index 6 has no total; the bold Label6 and Label7 pair
    // carries the closing balance instead. Label16 starts with the text Opening Bal = 0.00.
    return LayoutBuilder(QStringLiteral("rptSuppAcc"), QStringLiteral("Supplier Accounts Details"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("SUPPLIER ACCOUNT"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date :    %D"), Right, 8.5)
        .line(QStringLiteral("Label16"), QStringLiteral("Opening Bal =  0.00"), Left, 9)
        .line(QStringLiteral("Label11"), {}, Left, 9.5, true)
        .line(QStringLiteral("Label15"))
        .column(0, QStringLiteral("Date"), 64, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Entry"), 45, Right)
        .column(2, QStringLiteral("Detail"), 170, Left)
        .column(3, QStringLiteral("Card Total"), 65, Right, QStringLiteral("#,##0.00"))
        .column(4, QStringLiteral("Credit"), 60, Right, QStringLiteral("#,##0.00"))
        .column(5, QStringLiteral("Cash"), 60, Right, QStringLiteral("#,##0.00"))
        .column(6, QStringLiteral("Balance"), 70, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("BillTot"), 3)
        .total(QStringLiteral("Credit"), 4)
        .total(QStringLiteral("Debit"), 5)
        .footerPair(QStringLiteral("Label6"), QStringLiteral("Balance :"), QStringLiteral("Label7"), {}, true)
        .build();
}

} // namespace qm::report
