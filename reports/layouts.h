#pragma once
#include "common/report/layout.h"
#include <QStringList>

namespace qm::report {

// Every report layout of the program, each built by its own file.
Layout rptInvL();
Layout rptInvT();
Layout rptRefundT();
Layout rptOrdP();
// A station's kitchen ticket.
Layout rptKot();
Layout rptQtCancel();
Layout rptcashSale();
Layout rptSaleRep();
Layout rptSaleSummary();
Layout rptSaleSummary2();
Layout rptSaleMod();
Layout rptMenuItems();
Layout rptStockItems();
Layout rptPurch();
// Purchase lines with their supplier's invoice number; the same layout
// without it for issue lines.
Layout rptpurchRep();
Layout rptpurchRepOfIssues();
Layout rptIssued();
Layout rptConsumed();
Layout rptStock();
Layout rptStockFlow();
Layout rptStockPoint();
Layout rptSecIssued();
Layout rptSecConsumed();
Layout rptSecRecCons();
Layout rptSuppAcc();
Layout rptBank();
Layout rptBankStat();
Layout rptExp();
Layout rptTakings();
Layout rptTakingsT();
Layout rptLowStock();
Layout rptCountSheet();
Layout rptVariance();

// The layout of that name, freshly built; throws SqlError for an unknown name.
Layout makeLayout(const QString &name);
QStringList layoutNames();

// The program's one instance of a layout: callers set its labels, then show
// it; it keeps them until they are set again.
Layout &layoutFor(const QString &name);

} // namespace qm::report
