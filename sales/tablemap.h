#pragma once
#include "common/refusal.h"
#include "sales/audit.h"
#include "sales/splitbill.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::sales {

// The table map: the café's tables as tiles on a grid, grouped by area, each
// with its state, and what a till does from it (take a table, move or merge
// bills, lay the tiles out). Every function is one unit of work.

// The grid every area is laid out on: this many cells a row (more rows as needed).
inline constexpr int kMapColumns = 6;
// A table taken from the map and left alone this long is free again for other tills.
inline constexpr int kHoldMinutes = 120;

struct MapArea {
    qint64 id = 0;      // 0: "All tables", when the café has no areas
    QString name;
};

enum class TileState {
    Free,
    Open,      // open bill(s)
    ToClear,   // paid, waiting to be cleared
    Held,      // taken by another till, ordering for it
};

struct MapTile {
    qint64 table = 0;
    QString name;
    qint64 area = 0;
    int x = 0, y = 0;       // grid cell: column, row
    bool placed = false;    // stored there (else laid out after the placed ones)
    TileState state = TileState::Free;
    qint64 invNo = 0;       // the table's first open bill
    int bills = 0;          // open bills (a split bill counts each)
    double amount = 0;      // what the open bills are due
    QString waiter;
    QDateTime opened;       // when the first open bill was opened
    bool ticketPrinted = false;
    bool toClear = false;   // paid and not cleared (the café clears tables)
    bool heldHere = false;  // taken by this till
    int minutes(const QDateTime &now) const { return opened.isValid() ? int(qMax<qint64>(0, opened.secsTo(now) / 60)) : 0; }
};

struct TableMap {
    QList<MapArea> areas;   // in their order; at least one
    QList<MapTile> tiles;   // every table but take-away, by area, row and column
    bool clearing = false;  // the café marks paid tables to clear
    QList<MapTile> tilesOf(qint64 area) const;
};

// The map as it is stored now; `till`: this workstation (its holds are its own).
TableMap ReadTableMap(const QSqlDatabase &db, const QString &till, const QDateTime &now = QDateTime::currentDateTime());

// A short text that changes whenever anything the map shows changes (bills,
// holds, tickets, places, areas, tables): one cheap read for the refresh.
QString TableMapVersion(const QSqlDatabase &db);

// --- Taking a table ---
struct TakenTable : Refusal {
    qint64 invNo = 0;       // the table's open bill, to load; 0: the table is held for this till
    QString tableName;
};
// A table with an open bill gives that bill; a free one is held for this
// till (a hold of its own, or one older than kHoldMinutes, is taken over),
// and this till's other holds go. Another till's hold refuses it.
TakenTable TakeTable(const QSqlDatabase &db, qint64 table, int user, const QString &till,
                     const QDateTime &now = QDateTime::currentDateTime());
// This till lets its held tables go.
void ReleaseHolds(const QSqlDatabase &db, const QString &till);
// The refusal of a table another till holds.
Refusal TableTakenRefusal(const QString &tableName);
// Whether another till than `till` holds the table now.
bool HeldElsewhere(const QSqlDatabase &db, qint64 table, const QString &till, const QDateTime &now = QDateTime::currentDateTime());
// The oldest hold time still in force at `now`, as stored (ISO text).
QString HoldCutoff(const QDateTime &now);

// --- Clearing ---
// A paid table is cleared: free again.
void ClearTable(const QSqlDatabase &db, qint64 table);
// Marks a table paid and waiting to be cleared, when the café clears tables
// (its receive calls this inside its own unit of work).
void MarkToClear(const QSqlDatabase &db, qint64 table);

// --- Moving bills by dragging one tile onto another ---
// The open bills of `from` go to `to`: to a free table they move; to a table
// with open bills they swap (SwapTables). Refused when `from` has no open
// bill or `to` is held by another till.
Refusal MoveTable(const QSqlDatabase &db, qint64 from, qint64 to, const QString &till);
// The first bill of `from` is merged into the first bill of `to` (MergeInvoices).
MergeResult MergeTables(const QSqlDatabase &db, qint64 from, qint64 to, const Actor &actor);

// --- Laying the map out (a manager) ---
struct AreaResult : Refusal {
    qint64 id = 0;
};
AreaResult AddArea(const QSqlDatabase &db, const QString &name);
Refusal RenameArea(const QSqlDatabase &db, qint64 id, const QString &name);
// The area goes; its tables go back to unplaced (shown after the placed ones of the first area).
void DeleteArea(const QSqlDatabase &db, qint64 id);

struct TilePlace {
    qint64 table = 0;
    qint64 area = 0;
    int x = 0, y = 0;
};
// Stores where the tiles stand. Refused, with nothing written, when two tiles
// share a cell or a cell is off the grid.
Refusal SaveTilePlaces(const QSqlDatabase &db, const QList<TilePlace> &places);

} // namespace qm::sales
