#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptpurchRep()
{
    return LayoutBuilder(QStringLiteral("rptpurchRep"), QStringLiteral("Purchase /Issue Report"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("REPORT"), QStringLiteral("Label15"))
        .line(QStringLiteral("Label22"))
        .column(0, QStringLiteral("Date"), 64, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Code"), 50, Left)
        .column(2, QStringLiteral("Item Name"), 200, Left)
        .column(3, QStringLiteral("Rate"), 60, Right, QStringLiteral("#,##0.00"))
        .column(4, QStringLiteral("Qty"), 45, Right, QStringLiteral("#,##0.###"))
        .column(5, QStringLiteral("Units"), 40, Right, QStringLiteral("#,##0.###"))
        .column(6, QStringLiteral("Net Amount"), 75, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("Total:"))
        .total(QStringLiteral("Net"), 6)
        .build();
}

} // namespace qm::report
