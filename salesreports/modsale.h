#pragma once
#include "common/helpers.h"
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

namespace qm::salesreports {

// The logic of the mode-of-sale screen (frmModSale), apart from it: how the
// items of one category sold in chosen months of a year.

// The categories (id and name) and the years with sales.
GridQuery ModSaleCategories();
// The category list's entries: the name, six spaces and the id, in id order,
// each with its id; and the name part of such an entry.
QList<ListEntry> ModSaleCategoryEntries(const QSqlDatabase &db);
QString ModSaleCategoryName(const QString &entry, const QVariant &id);
GridQuery ModSaleYears();
// The months of a year with sales, in calendar order, as the views name them.
QStringList ModSaleMonths(const QSqlDatabase &db, const QString &year);

struct ItemSale {
    QString item;
    double netSale = 0;
};
// Each item's net sale in the months given (none: the whole year). Read
// into memory: every workstation draws its own chart.
QList<ItemSale> ModSaleItems(const QSqlDatabase &db, qint64 category, const QString &year, const QStringList &months);
// The report's rows: category, item, net sale.
GridQuery ModSaleReport(qint64 category, const QString &year, const QStringList &months);
// "Months : " and the chosen months, as the report heads them.
QString ModSaleMonthsText(const QStringList &months);

} // namespace qm::salesreports
