#pragma once
#include <QSqlDatabase>
#include <QString>

namespace qm {

// Stock procedures. Each runs set-based SQL on the caller's connection, inside
// the caller's transaction when there is one. Quantities are counted in loose
// units and written back as whole packs plus loose units, 0 <= Units < UnitDiv;
// a unit without a usable size (0 or none) counts as 1 loose unit per pack.
// All throw SqlError.

// MainStockQty: main-store stock of one item = opening (OpQty packs, OpUnits
// loose) + every purchase line - every issue line of the item, written to
// Stock.Qty and Stock.Units.
void MainStockQty(const QSqlDatabase &db, const QString &code);

// IssuedStockQty: stock of one item in one section = opening of its StockBal
// row + lines issued to the section - consumption and wastage lines of the
// section - what sales used through recipes (RecipeQty rows of menu items
// prepared by that section, each Qty x PerRec / QtyPU loose units), written
// to StockBal.Qty and StockBal.Units. Nothing happens when the section holds
// no row for the item.
void IssuedStockQty(const QSqlDatabase &db, const QString &code, qint64 secId);

// RecountAllStock: the two computations above for every item and every
// section row, one statement per table.
void RecountAllStock(const QSqlDatabase &db);

} // namespace qm
