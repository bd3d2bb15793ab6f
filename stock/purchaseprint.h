#pragma once
#include <QString>

namespace qm::stock {

// Shows a purchase card's saved lines (rptPurch) under the header texts the
// calling screen shows. Throws SqlError.
struct CardHeaderTexts {
    QString card, supplierId, supplierName, address, date, time;
};
void ShowPurchaseCard(const CardHeaderTexts &header);

} // namespace qm::stock
