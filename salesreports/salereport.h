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
    qint64 method = 0;  // only invoices paid (in part) by this payment method; 0 for all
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
GridQuery PayMethodChoices();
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

// --- What was sold and taken ---

// The money figures of the invoices of a period, defined here once for every
// screen and printed page that shows them (cash sale, daily cash, the period
// summary). A sale is an invoice that is not cancelled; a cancelled invoice
// counts only as a void.
struct SaleFigures {
    qint64 invoices = 0;          // sales
    qint64 invoicesWithLines = 0; // those the cash sale list shows
    qint64 receivedInvoices = 0;  // sales with money received
    double total = 0;             // the sales' totals (their lines, as billed)
    double tax = 0, serviceCharge = 0, discount = 0;
    double taxable = 0;           // totals of the sales that carry tax
    // Each sale's bill is total + tax + service charge - discount, whole
    // (halves away from zero): the due amount the invoice shows and the
    // amount receiving it stores. What was sold is the sum of the bills.
    double sold = 0;
    double received = 0;          // the amounts received
    qint64 cancelled = 0;         // cancelled invoices
    double voids = 0;             // their totals
    double netSale() const;       // total - discount
    double notReceived() const;   // sold - received
    double rounding() const;      // sold - (net sale + tax + service charge)
};
// `shift` 0: every shift.
// `method` not 0: only the invoices paid (in part) by that payment method.
SaleFigures SaleFiguresOf(const QSqlDatabase &db, const QDate &from, const QDate &to, qint64 shift = 0, qint64 method = 0);
// The condition, on a table or view with InvNo, that the invoice was paid
// (in part) by the method bound after it.
QString PaidByCondition(const QString &table);
// What the payments of the filter's invoices paid in its method (0 without one).
double MethodPaidOf(const QSqlDatabase &db, const SaleFilter &filter);
// The condition, on InvM, that makes an invoice a sale.
QString SaleCondition(const QString &invm = QStringLiteral("InvM"));

// --- The printed period summary ---
struct NamedAmount {
    QString name;
    double amount = 0;
    qint64 transactions = 0;  // order types: invoices of that type
};
struct PeriodSummary {
    SaleFigures sales;
    double expenses = 0;
    qint64 orders = 0, cancelledOrders = 0, ordersReceived = 0;
    QList<NamedAmount> categories, orderTypes;
    double grossSale() const { return sales.total + sales.voids; }
    double netSale() const { return sales.netSale(); }
    qint64 netOrders() const { return orders - cancelledOrders; }
    double netCollected() const;
    double averagePerOrder() const;
};
PeriodSummary SummaryFigures(const QSqlDatabase &db, const QDate &from, const QDate &to);

} // namespace qm::salesreports
