/*
 * Lays out the bank list on A4 portrait: the café header, a title, a date line, one row per bank
 * in six columns, and a footer total of the balances.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// Columns go onto the paper in call order, so field 5 (Title) sits left of field 4 (Balance);
// Balance comes last, and the Bal total placed by total(..., 4) lands under it.
Layout rptBank()
{
    return LayoutBuilder(QStringLiteral("rptBank"), QStringLiteral("Bank List"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("BANK  LIST"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Date: %D"), Right, 8.5)
        .column(0, QStringLiteral("Code"), 36, Right)
        .column(1, QStringLiteral("Name"), 110, Left)
        .column(2, QStringLiteral("Account No."), 100, Left)
        .column(3, QStringLiteral("Contact"), 120, Left)
        .column(5, QStringLiteral("Title"), 130, Left)
        .column(4, QStringLiteral("Balance"), 65, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Bal"), 4)
        .build();
}

} // namespace qm::report
