/*
 * Prints a stock card: each function takes the layout by name, writes the header texts into its
 * labels, builds the card's line query from the card number and hands the layout, SQL and binds to
 * ShowReport. Issue and consumption cards share showSectionCard, since their headers carry the
 * same four texts.
 */
#include "stock/ui/cardprint.h"
#include "common/ui/showreport.h"
#include "reports/layouts.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "stock/purchase.h"

namespace qm::stock {

namespace {
void showSectionCard(const QString &layout, const SectionCardTexts &h, const GridQuery &q)
{
    report::Layout &l = report::layoutFor(layout);
    l.setLabel(QStringLiteral("Label24"), h.card);
    l.setLabel(QStringLiteral("Label27"), h.date);
    l.setLabel(QStringLiteral("Label28"), h.timeOrKind);
    l.setLabel(QStringLiteral("Label7"), h.section);
    report::ShowReport(l, q.sql, q.binds, true, true);
}
} // namespace

void ShowPurchaseCard(const CardHeaderTexts &h)
{
    report::Layout &l = report::layoutFor(QStringLiteral("rptPurch"));
    l.setLabel(QStringLiteral("Label24"), h.card);
    // Name and id share one label, joined by " / ", e.g. "Main Store / 12".
    l.setLabel(QStringLiteral("Label25"), h.supplierName + QStringLiteral(" / ") + h.supplierId);
    l.setLabel(QStringLiteral("Label26"), h.address);
    l.setLabel(QStringLiteral("Label27"), h.date);
    l.setLabel(QStringLiteral("Label28"), h.time);
    l.setLabel(QStringLiteral("Label31"), h.supplierInvoice);
    l.setLabel(QStringLiteral("Label32"), h.invoiceDate);
    // Val gives a double, so the cast drops any fraction: "57.9" prints card 57.
    const GridQuery q = PurchaseCardReport(qint64(Val(h.card)));
    report::ShowReport(l, q.sql, q.binds, true, true);
}

void ShowIssueCard(const SectionCardTexts &h)
{
    showSectionCard(QStringLiteral("rptIssued"), h, IssueCardReport(qint64(Val(h.card))));
}

void ShowConsumptionCard(const SectionCardTexts &h)
{
    showSectionCard(QStringLiteral("rptConsumed"), h, ConsumptionCardLines(qint64(Val(h.card))));
}

} // namespace qm::stock
