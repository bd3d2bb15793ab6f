/*
 * Builds the A4 landscape stock-variance report, which compares expected and counted stock per
 * item and place and shows the variance and the period's recipe use, consumption and waste beside
 * it.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptVariance()
{
    // Variance spans indexes 7 to 9 (Units, Value, %) and In the period spans 10 to 12. Only Value
    // at index 8 is totalled, while the % column shows one decimal and has no total. The place and
    // period filters go in lblPlace and lblPeriod.
    return LayoutBuilder(QStringLiteral("rptVariance"), QStringLiteral("Stock Variance"), A4Landscape)
        .cafeHeader()
        .heading(QStringLiteral("STOCK VARIANCE"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting date: %d"), Right, 8.5)
        .pairs({{QStringLiteral("Place:"), QStringLiteral("lblPlace")}, {QStringLiteral("Posted:"), QStringLiteral("lblPeriod")}})
        .spanCaption(QStringLiteral("Variance"), 7, 9)
        .spanCaption(QStringLiteral("In the period"), 10, 12)
        .column(0, QStringLiteral("Code"), 40, Left)
        .column(1, QStringLiteral("Item Name"), 120, Left)
        .column(2, QStringLiteral("Place"), 62, Left)
        .column(3, QStringLiteral("Count"), 34, Right)
        .column(4, QStringLiteral("Posted"), 58, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(5, QStringLiteral("Expected"), 50, Right)
        .column(6, QStringLiteral("Counted"), 50, Right)
        .column(7, QStringLiteral("Units"), 50, Right)
        .column(8, QStringLiteral("Value"), 62, Right, QStringLiteral("#,##0.00"))
        .column(9, QStringLiteral("%"), 36, Right, QStringLiteral("0.0"))
        .column(10, QStringLiteral("Recipe Use"), 54, Right)
        .column(11, QStringLiteral("Consumed"), 54, Right)
        .column(12, QStringLiteral("Wasted"), 50, Right)
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("VarValue"), 8)
        .build();
}

} // namespace qm::report
