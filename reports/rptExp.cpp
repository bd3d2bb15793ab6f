/*
 * Lays out the expense report on A4 portrait: the café header, a title, a date line, three empty
 * lines (Label1–Label3) for the calling screen to fill, seven columns, and a footer total of the
 * amounts.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// total("Amount", 5) puts the sum under the column of field 5, the sixth column placed. The "TOTAL
// :" label sits left of it, as the builder puts labels left of the first total.
Layout rptExp()
{
    return LayoutBuilder(QStringLiteral("rptExp"), QStringLiteral("Expense Report"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("Expense Report"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date :    %D"), Right, 8.5)
        .line(QStringLiteral("Label1"))
        .line(QStringLiteral("Label2"))
        .line(QStringLiteral("Label3"))
        .column(0, QStringLiteral("SNO"), 35, Right)
        .column(1, QStringLiteral("Date"), 60, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(2, QStringLiteral("Head"), 35, Right)
        .column(3, QStringLiteral("Name"), 100, Left)
        .column(4, QStringLiteral("Details"), 150, Left)
        .column(5, QStringLiteral("Amount"), 70, Right, QStringLiteral("#,##0.00"))
        .column(6, QStringLiteral("User"), 65, Left)
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Amount"), 5)
        .build();
}

} // namespace qm::report
