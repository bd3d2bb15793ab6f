/*
 * Builds the landscape A4 layout of the cash sale report: the café header, a title, a
 * right-aligned reporting-date line, twelve columns bound to query fields 0 to 11, and a footer
 * labelled TOTAL that sums the five money columns.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptcashSale()
{
    // Each column's first argument is its field in the report query, and each total names a footer
    // cell and the column it sums. For example, total SrCh adds up field 9 (Srv Ch.), so moving a
    // field means changing both the column and its total.
    return LayoutBuilder(QStringLiteral("rptcashSale"), QStringLiteral("Cash Sale"), A4Landscape)
        .cafeHeader()
        .heading(QStringLiteral("SALE REPORT"), QStringLiteral("LbTitle"))
        .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date: %D"), Right, 8.5)
        .column(0, QStringLiteral("Inv#"), 34, Right)
        .column(1, QStringLiteral("Date"), 58, Left, QStringLiteral("dd-MMM-yyyy"))
        .column(2, QStringLiteral("Time"), 58, Left, QStringLiteral("hh:mm:ss AP"))
        .column(3, QStringLiteral("QT#"), 40, Left)
        .column(4, QStringLiteral("Type"), 56, Left)
        .column(5, QStringLiteral("Table"), 56, Left)
        .column(6, QStringLiteral("Waiter"), 76, Left)
        .column(7, QStringLiteral("Total"), 54, Right, QStringLiteral("#,##0.00"))
        .column(8, QStringLiteral("STS"), 46, Right, QStringLiteral("#,##0.00"))
        .column(9, QStringLiteral("Srv Ch."), 46, Right, QStringLiteral("#,##0.00"))
        .column(10, QStringLiteral("Disc"), 44, Right, QStringLiteral("#,##0.00"))
        .column(11, QStringLiteral("Received"), 56, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Total"), 7)
        .total(QStringLiteral("STS"), 8)
        .total(QStringLiteral("SrCh"), 9)
        .total(QStringLiteral("Disc"), 10)
        .total(QStringLiteral("Rec"), 11)
        .build();
}

} // namespace qm::report
