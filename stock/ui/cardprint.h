#pragma once
#include <QString>

namespace qm::stock {

// The printed stock cards, with the header texts the calling screen shows
// (the card screen and its view print alike). Throw SqlError.

struct CardHeaderTexts {
    QString card, supplierId, supplierName, address, date, time;
    QString supplierInvoice, invoiceDate;
};
// rptPurch
void ShowPurchaseCard(const CardHeaderTexts &header);

struct SectionCardTexts {
    QString card, date, section;
    QString timeOrKind;  // an issue's time; a consumption card's "Consumed" or "Waistage"
};
// rptIssued
void ShowIssueCard(const SectionCardTexts &header);
// rptConsumed
void ShowConsumptionCard(const SectionCardTexts &header);

} // namespace qm::stock
