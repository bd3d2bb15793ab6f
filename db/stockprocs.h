#pragma once
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qm {

// Stock figures: Stock.Qty/Units (main store) and StockBal.Qty/Units (an item
// in a section) hold whole packs plus loose units, 0 <= Units < UnitDiv; a unit
// without a usable size (0 or none) counts as 1 loose unit per pack.
//
// How stock moves (several tills on one database):
// - Every movement (a received sale, a purchase, an issue, consumption or
//   wastage, a card saved again) changes the stock rows it touches by its own
//   amount, inside the saving unit of work: one atomic statement moves all
//   its main-store rows and one all its section rows (the new figure is
//   computed from the row's current figure in the UPDATE itself). Its cost
//   depends on the document, never on the history, and two tills moving the
//   same item cannot overwrite each other.
// - A document saved again moves the difference between its new and its old
//   lines, items taken off included (see StockDelta).
// - Rows are locked in a fixed order, main-store rows before section rows,
//   each sorted by key, before they are changed, so two tills cannot
//   deadlock on them.
// - Every movement also locks the main-store row of each item it touches
//   (shared when only a section moves), before any section row: a section's
//   first row of an item is made under that row's exclusive lock, so a sale
//   moving the section at that moment is never lost between the two.
// - The recomputations from the whole history (MainStockQty, IssuedStockQty,
//   RecountAllStock) are the reconciliation. They lock the rows they rewrite
//   before reading the history, so a movement either committed before (and
//   is counted) or waits and lands on top of the recounted figure.
// All functions run on the caller's connection, inside the caller's unit of
// work when there is one, and throw SqlError.

// Loose units in a pack, as an SQL expression over the item's unit row (the
// table or alias given): a unit without a usable size counts as 1.
QString PackSizeSql(const QString &units = QStringLiteral("Units"));

// One movement of one item: whole packs and loose units, positive in, negative
// out; in a section, or in the main store when no section is given.
struct StockMovement {
    QString code;
    std::optional<qint64> section;
    double packs = 0;
    double units = 0;
};

// Adds up movements of the same item and place; drops those that come to nothing.
// `before` are the lines a document held when it was last saved, `after` what it
// holds now: the result is what the save must move.
QList<StockMovement> StockDelta(const QList<StockMovement> &before, const QList<StockMovement> &after);

// Applies the movements, the rows locked in the fixed order; movements of
// the same row are added up first. A section without a row for the item is
// left without one (as IssuedStockQty does).
void ApplyStockMovements(const QSqlDatabase &db, QList<StockMovement> movements);

// A stock row that a movement out of it would take below zero: what it holds
// now, in loose units, and the item's pack size.
struct StockShortfall {
    QString code;
    std::optional<qint64> section;
    double left = 0;
    double pack = 1;
};
// Locks the stock rows the movements touch, in the fixed order, and returns
// the first one a movement out of it would take below zero (a row that is not
// there holds nothing). Movements in, and rows a movement leaves as they are,
// are never refused. Run it in the saving unit of work before
// ApplyStockMovements, so the figures checked are the ones moved.
std::optional<StockShortfall> LockAndCheckStock(const QSqlDatabase &db, QList<StockMovement> movements);

// For a stock count being posted: locks the main-store row of every item for
// update (so no sale or issue moves the place meanwhile) and, in a section,
// makes the rows the section lacks, counts them from the history and locks
// them. Gives what each item holds at the place now, in loose units, with its
// pack size. Run it inside the posting's unit of work.
struct PlaceFigure {
    double loose = 0;
    double pack = 1;
};
QMap<QString, PlaceFigure> LockPlaceFigures(const QSqlDatabase &db, std::optional<qint64> section, QStringList codes);

// MainStockQty: main-store stock of one item = opening (OpQty packs, OpUnits
// loose) + every purchase line - every issue line of the item, written to
// Stock.Qty and Stock.Units.
void MainStockQty(const QSqlDatabase &db, const QString &code);

// IssuedStockQty: stock of one item in one section = opening of its StockBal
// row + lines issued to the section - consumption and wastage lines of the
// section - what sales used through recipes (RecipeQty rows of menu items
// prepared by that section, each Qty x PerRec / QtyPU loose units) + what
// refunds of sales gave back (RefundQty rows, counted likewise), written
// to StockBal.Qty and StockBal.Units. Nothing happens when the section holds
// no row for the item.
void IssuedStockQty(const QSqlDatabase &db, const QString &code, qint64 secId);

// RecountAllStock: the two computations above for every item and every
// section row, one statement per table, with both tables locked against
// movements while it runs.
void RecountAllStock(const QSqlDatabase &db);

} // namespace qm
