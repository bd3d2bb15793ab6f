#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The refund slip on a 3-inch roll, as the thermal invoice: the lines paid
// back (MName, Qty, STP, Net), the amount, the method and the reason.
Layout rptRefundT()
{
    return LayoutBuilder(QStringLiteral("rptRefundT"), QStringLiteral("REFUND"), ThermalRoll, true)
        .cafeHeader(false)
        .heading(QStringLiteral("REFUND"), QStringLiteral("Label1"))
        .pairs({{QStringLiteral("Refund#"), QStringLiteral("Label24")}, {QStringLiteral("Date:"), QStringLiteral("Label27")},
                {QStringLiteral("Invoice#"), QStringLiteral("Label25")}, {QStringLiteral("Time:"), QStringLiteral("Label28")},
                {QStringLiteral("User:"), QStringLiteral("Label26")}, {QStringLiteral("Shift:"), QStringLiteral("Label29")}})
        .rollSaleLines()
        .footerPair(QStringLiteral("Label13"), QStringLiteral("Paid back:"), QStringLiteral("Label14"), {}, true)
        .footerPair(QStringLiteral("Label15"), QStringLiteral("Method:"), QStringLiteral("Label16"))
        .footerLine(QStringLiteral("Label17"), {}, Left, 8)
        .numberedBy(QStringLiteral("Label24"))
        .build();
}

} // namespace qm::report
