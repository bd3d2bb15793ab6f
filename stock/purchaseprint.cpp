/*
 * Fills the rptPurch layout's five header labels with the card number, supplier name and number,
 * address, date and time, then shows the report of that card's lines, selected by the card number
 * parsed from its text.
 */
#include "stock/purchaseprint.h"
#include "common/report/showreport.h"
#include "reports/layouts.h"
#include "stock/purchase.h"

namespace qm::stock {

void ShowPurchaseCard(const CardHeaderTexts &h)
{
    report::Layout &l = report::layoutFor(QStringLiteral("rptPurch"));
    l.setLabel(QStringLiteral("Label24"), h.card);
    l.setLabel(QStringLiteral("Label25"), h.supplierName + QStringLiteral(" / ") + h.supplierId);
    l.setLabel(QStringLiteral("Label26"), h.address);
    l.setLabel(QStringLiteral("Label27"), h.date);
    l.setLabel(QStringLiteral("Label28"), h.time);
    const GridQuery q = PurchaseCardReport(qint64(Val(h.card)));
    report::ShowReport(l, q.sql, q.binds, true, true);
}

} // namespace qm::stock
