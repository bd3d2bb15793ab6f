/*
 * Lays out a bank statement on A4 portrait with one row per entry. Label11 (bold) and Label15
 * start empty for the calling screen to fill, and Label6 shows "Opening Bal =  0.00" until it is
 * set.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// Dates print as dd-MMM-yyyy and the three money columns as #,##0.00. No total is declared, so the
// footer carries no figures.
Layout rptBankStat()
{
    return LayoutBuilder(QStringLiteral("rptBankStat"), QStringLiteral("Bank Statement"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("BANK ACCOUNT DETAILS"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date :    %D"), Right, 8.5)
        .line(QStringLiteral("Label11"), {}, Left, 9.5, true)
        .line(QStringLiteral("Label15"))
        .line(QStringLiteral("Label6"), QStringLiteral("Opening Bal =  0.00"))
        .column(0, QStringLiteral("NBR"), 40, Right)
        .column(1, QStringLiteral("Date"), 60, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(2, QStringLiteral("Details"), 150, Left)
        .column(3, QStringLiteral("Deposite"), 65, Right, QStringLiteral("#,##0.00"))
        .column(4, QStringLiteral("Withdrawal"), 65, Right, QStringLiteral("#,##0.00"))
        .column(5, QStringLiteral("Balance"), 70, Right, QStringLiteral("#,##0.00"))
        .column(6, QStringLiteral("User"), 65, Left)
        .build();
}

} // namespace qm::report
