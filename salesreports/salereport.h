#pragma once
#include "common/helpers.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::salesreports {

// The logic of the sale report screen (frmSaleReport), apart from it.

// The General Sale filters: a period, and a shift, category and order type
// each 0 for all.
struct SaleFilter {
    QDate from, to;
    qint64 shift = 0, category = 0, orderType = 0;
};

// Every line sold in the period (cancelled invoices' too), by day and shift.
GridQuery SaleList(const SaleFilter &filter);
// The lines grouped by day and shift for rptSaleRep: the group fields SIT,
// ShiftName, Dat first. A group is a day and shift with invoices; the
// category filter narrows the lines inside it, not the groups.
GridQuery SaleGroupedReport(const SaleFilter &filter);
// rptSaleSummary: by category, shift and order type; rptSaleSummary2: by item.
GridQuery SaleSummaryByCategory(const SaleFilter &filter);
GridQuery SaleSummaryByItem(const SaleFilter &filter);

// The filter boxes' entries: id and name.
GridQuery ShiftChoices();
GridQuery CategoryChoices();
GridQuery OrderTypeChoices();

// The report header's filter lines, as the reports print them.
struct FilterTexts {
    QString period, shift, category, orderType;
};
FilterTexts FilterCaptions(const SaleFilter &filter, const QString &shiftName, const QString &categoryName,
                           const QString &orderTypeName);

// --- Single item ---
// Menu items whose code is typed or whose name starts with the text.
GridQuery ItemSearch(const QString &typed);
qint64 CountItemMatches(const QSqlDatabase &db, const QString &typed);
bool MenuItemExists(const QSqlDatabase &db, const QString &code);
// The item's sales in the period, one row per rate it sold at.
GridQuery SingleItemSales(const QString &code, const QDate &from, const QDate &to);

// --- The printed period summary ---
struct NamedAmount {
    QString name;
    double amount = 0;
    qint64 transactions = 0;  // order types: invoices of that type
};
struct PeriodSummary {
    double grossSale = 0, voids = 0, received = 0, discount = 0, taxable = 0, tax = 0, expenses = 0;
    double notReceived = 0;  // line totals of invoices neither cancelled nor received
    qint64 orders = 0, cancelledOrders = 0, ordersReceived = 0;
    QList<NamedAmount> categories, orderTypes;
    double netSale() const;
    qint64 netOrders() const { return orders - cancelledOrders; }
    double netCollected() const { return received - expenses; }
    double averagePerOrder() const { return ordersReceived > 0 ? netCollected() / ordersReceived : 0; }
};
PeriodSummary SummaryFigures(const QSqlDatabase &db, const QDate &from, const QDate &to);

} // namespace qm::salesreports
