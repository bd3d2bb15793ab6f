#pragma once
#include "common/helpers.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qm::stock {

// Knowing when to reorder: the items of the main store at or under their
// minimum quantity (only items with a minimum), compared in loose units, and
// what to order of each from whom.

// How many items of the main store are at or under their minimum.
int LowStockCount(const QSqlDatabase &db);

struct LowStockItem {
    qint64 supplier = 0;  // of the item's latest purchase card; 0: never bought
    QString supplierName, address, contact;
    QString code, name, unit;
    double pack = 1;          // loose units to a pack
    double packs = 0, units = 0;  // in stock
    double minimum = 0;       // packs
    double reorder = 0;       // the item's own order quantity, packs; 0: none set
    double suggested = 0;     // packs to order
    double cost = 0;          // of a pack, as last bought
    double value = 0;         // suggested x cost, to the money places
    QString inStock() const;  // "packs-units", as the cards show stock
};

// The statement LowStockList reads first (for its plan): per item low on
// stock its figures, then the SID, Name, Address and Contact of the supplier
// of its latest card among the latest cards; an item on none of them is
// then looked up through its own purchase lines.
GridQuery LowStockQuery();

// The items at or under their minimum, by supplier (by name, those never
// bought last) and then by name. The usual supplier of an item is the one of
// its latest purchase card (latest date, then highest number). Throws SqlError.
QList<LowStockItem> LowStockList(const QSqlDatabase &db);

// What to order: the item's reorder quantity when it has one, else enough
// whole packs to bring the stock back up to the minimum, one pack at least.
double SuggestedPacks(double packs, double units, double pack, double minimum, double reorder);

// Said in place of a supplier for items never bought.
QString NoSupplierYet();

// The list as rows of fields, for a grid or the printed order: the supplier
// (SID, Supplier, Address, Contact) first, then Code, Name, UnitName,
// InStock, MinQty, Suggested, Cost, Value.
QStringList LowStockFields();
QList<QVariantList> LowStockRows(const QList<LowStockItem> &items);

} // namespace qm::stock
