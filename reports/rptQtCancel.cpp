/*
 * Builds the A4 list of cancelled QT numbers, showing date, invoice, shift, QT number and reason,
 * with a footer count.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptQtCancel()
{
    // Label7 is added with no text, so it shows only what is set at run time. count(3) counts on
    // the QT # column.
    return LayoutBuilder(QStringLiteral("rptQtCancel"), QStringLiteral("QTNo Cancelled"), A4Portrait)
        .cafeHeader()
        .heading(QStringLiteral("QT No Cancelled"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("Label3"), QStringLiteral("Reporting Date "), Right, 8.5)
        .line(QStringLiteral("Label7"))
        .column(0, QStringLiteral("Date"), 70, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(1, QStringLiteral("Inv #"), 45, Right)
        .column(2, QStringLiteral("Shift Name"), 80, Left)
        .column(3, QStringLiteral("QT #"), 50, Left)
        .column(4, QStringLiteral("Reason"), 220, Left)
        .footerLabel(QStringLiteral("TOTAL :"))
        .count(3)
        .build();
}

} // namespace qm::report
