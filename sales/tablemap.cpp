/*
 * Reads the table map and carries out what a till does from it: taking and holding a table, moving
 * or merging bills between tables, marking and clearing paid tables, and laying tiles out in
 * areas. ReadTableMap builds a tile for each table from Tables joined to its place and hold, then
 * lays the open bills of InvM over them, so an open bill overrides a hold or a to-clear mark;
 * tiles with no usable cell then get free cells of their area. TableMapVersion folds the same
 * sources into one text, so a refresh can compare it before rereading the whole map. Writes that
 * touch several rows run in a Transaction, and table rows are locked in order of number before
 * bills or holds are read.
 */
#include "sales/tablemap.h"
#include "common/cafesettings.h"
#include "common/helpers.h"
#include "common/money.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/sqlerror.h"
#include "db/transaction.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace qm::sales {

namespace {

// The refusal TakeTable and MoveTable share for table 0 or a table with no row in Tables.
Refusal invalidTable()
{
    return Refusal{QStringLiteral("Enter a valid table # Please."), QStringLiteral("Table"), QStringLiteral("table"), MsgIcon::Error};
}

// Row-major position on the grid, used both to find two tiles on one cell and to order tiles; with
// 6 columns, column 2 of row 1 is 8.
int cellIndex(int x, int y) { return y * kMapColumns + x; }

// The table's first open bill: the original of a split bill, else the oldest.
QVariant firstBill(const QSqlDatabase &db, qint64 table)
{
    // Locked = 1 marks the open bills here, as in ReadTableMap. Originals (SplitOf NULL) sort
    // before split bills, then the lowest number: with bill 40 split off 35 on one table, 35 is
    // returned. Callers treat a null result as no open bill.
    return scalar(db, QStringLiteral("SELECT InvNo FROM InvM WHERE TNO = ? AND Locked = 1 ORDER BY CASE WHEN SplitOf IS NULL THEN 0 ELSE 1 END, "
                                     "InvNo LIMIT 1"),
                  {table});
}

// MoveTable treats an empty name as a table that is not there.
QString tableName(const QSqlDatabase &db, qint64 table)
{
    return LookupValue(db, QStringLiteral("Tables"), QStringLiteral("TableName"), QStringLiteral("TNO = ?"), {table}).toString();
}

// Locks the tables' rows in the order of their numbers, as SaveInvoice locks one.
void lockTables(const QSqlDatabase &db, QList<qint64> tables)
{
    // The list is a copy, so the caller's order does not matter; each SELECT carries the dialect's
    // row-lock clause, holding the row until the transaction ends, and two tills locking the same
    // pair take it in one order.
    std::sort(tables.begin(), tables.end());
    for (qint64 t : std::as_const(tables))
        scalar(db, QStringLiteral("SELECT TNO FROM Tables WHERE TNO = ?") + Dialect::of(db).forUpdate(), {t});
}

} // namespace

// The matching tiles keep the map's order, so they come out by row and column.
QList<MapTile> TableMap::tilesOf(qint64 area) const
{
    QList<MapTile> of;
    for (const MapTile &t : tiles)
        if (t.area == area)
            of << t;
    return of;
}

// Holds are stored as ISO text and compared as text against this cutoff; at 14:00 with 120 minutes
// the cutoff is 12:00, so a hold taken at 11:59 no longer counts.
QString HoldCutoff(const QDateTime &now) { return now.addSecs(-60LL * kHoldMinutes).toString(Qt::ISODate); }

Refusal TableTakenRefusal(const QString &name)
{
    // A name that already starts with "Table" (any case) is used as it is; "5" becomes "Table 5
    // was just taken by another till.".
    const QString table = name.startsWith(QStringLiteral("Table"), Qt::CaseInsensitive) ? name : QStringLiteral("Table ") + name;
    return Refusal{QStringLiteral("%1 was just taken by another till.").arg(table), QStringLiteral("Table"), QStringLiteral("table"),
                   MsgIcon::Warning};
}

TableMap ReadTableMap(const QSqlDatabase &db, const QString &till, const QDateTime &now)
{
    TableMap map;
    map.clearing = CafeSettings(db).clearTables();
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT AreaID, AreaName FROM TableArea ORDER BY SNO, AreaID"));
        while (q.next())
            map.areas << MapArea{q.value(0).toLongLong(), q.value(1).toString()};
    }
    // With no areas, one area numbered 0 stands in; tiles whose area is not found fall into it
    // below.
    if (map.areas.isEmpty())
        map.areas << MapArea{0, QStringLiteral("All tables")};
    // Position of each area in the list: used to tell a known area from a gone one and as the
    // first key of the final sort.
    QHash<qint64, int> areaOrder;
    for (int i = 0; i < map.areas.size(); ++i)
        areaOrder.insert(map.areas[i].id, i);

    const QString cutoff = HoldCutoff(now);
    QHash<qint64, int> byTable;
    {
        Query q(db);
        // The LEFT JOINs keep tables with no place or no hold; table 0 is left out of the map.
        q.exec(QStringLiteral("SELECT t.TNO, t.TableName, p.AreaID, p.PosX, p.PosY, COALESCE(p.ToClear, 0), h.CompN, h.HeldAt "
                              "FROM Tables t LEFT JOIN TablePlace p ON p.TNO = t.TNO LEFT JOIN TableHold h ON h.TNO = t.TNO "
                              "WHERE t.TNO <> 0 ORDER BY t.TNO"));
        while (q.next()) {
            MapTile t;
            t.table = q.value(0).toLongLong();
            t.name = q.value(1).toString();
            // A null AreaID reads as 0.
            const qint64 area = q.value(2).toLongLong();
            // An area that is not (or no longer) there: the first one, the cell kept.
            t.area = areaOrder.contains(area) ? area : map.areas.first().id;
            // Placed only with both coordinates stored; a column off the grid or a negative row is
            // laid out again like an unplaced tile.
            t.placed = !q.value(3).isNull() && !q.value(4).isNull();
            t.x = q.value(3).toInt();
            t.y = q.value(4).toInt();
            if (t.x < 0 || t.x >= kMapColumns || t.y < 0)
                t.placed = false;
            t.toClear = map.clearing && q.value(5).toInt() != 0;
            // A hold counts only while it is not older than the cutoff; an expired one leaves the
            // tile Free or ToClear. A live hold takes precedence over the to-clear mark, and an
            // open bill below overrides both.
            if (!q.value(6).isNull() && q.value(7).toString() >= cutoff) {
                t.heldHere = q.value(6).toString() == till;
                t.state = TileState::Held;
            } else if (t.toClear) {
                t.state = TileState::ToClear;
            }
            byTable.insert(t.table, int(map.tiles.size()));
            map.tiles << t;
        }
    }
    {
        // The open bills, through the index on Locked: a handful, whatever the history.
        Query q(db);
        // Each bill's due is NTotal + Stax - Disc. Rows come per table with the original first, as
        // in firstBill, so the first row of a table gives the bill the till loads.
        q.exec(QStringLiteral("SELECT i.TNO, i.InvNo, COALESCE(i.NTotal, 0) + COALESCE(i.Stax, 0) - COALESCE(i.Disc, 0), i.Dat, i.InvTime, "
                              "w.WaiterName, i.SplitOf, (SELECT COUNT(*) FROM KitchenTicket k WHERE k.InvNo = i.InvNo) "
                              "FROM InvM i LEFT JOIN Waiters w ON w.WID = i.WID WHERE i.Locked = 1 AND i.TNO <> 0 "
                              "ORDER BY i.TNO, CASE WHEN i.SplitOf IS NULL THEN 0 ELSE 1 END, i.InvNo"));
        while (q.next()) {
            const auto it = byTable.constFind(q.value(0).toLongLong());
            // A bill whose table is not on the map is skipped.
            if (it == byTable.cend())
                continue;
            MapTile &t = map.tiles[*it];
            // Only a table's first bill sets its number, waiter and opening time; every bill adds
            // to the count, amount and ticket flag.
            if (t.bills++ == 0) {
                t.invNo = q.value(1).toLongLong();
                t.waiter = q.value(5).toString();
                t.opened = QDateTime(q.value(3).toDate(), q.value(4).toTime());
            }
            // Each bill's due is rounded to the money unit before it is added, then the sum is
            // rounded again.
            t.amount = RoundMoney(t.amount + RoundMoneyUnit(q.value(2).toDouble()));
            t.ticketPrinted = t.ticketPrinted || q.value(7).toLongLong() > 0;
            // An open bill makes the tile Open whatever a hold or to-clear mark said, and heldHere
            // no longer applies.
            t.state = TileState::Open;
            t.heldHere = false;
        }
    }
    // The tiles without a cell go after the placed ones of their area, in the first free cells.
    for (const MapArea &a : std::as_const(map.areas)) {
        QSet<int> taken;
        int next = 0;
        for (MapTile &t : map.tiles) {
            if (t.area != a.id || !t.placed)
                continue;
            // Tiles are walked in table order, so the lower table keeps the cell and the other is
            // laid out as unplaced.
            if (taken.contains(cellIndex(t.x, t.y))) {
                t.placed = false;  // two on one cell: the second is laid out
                continue;
            }
            taken.insert(cellIndex(t.x, t.y));
            next = std::max(next, cellIndex(t.x, t.y) + 1);
        }
        for (MapTile &t : map.tiles) {
            if (t.area != a.id || t.placed)
                continue;
            while (taken.contains(next))
                ++next;
            t.x = next % kMapColumns;
            t.y = next / kMapColumns;
            taken.insert(next++);
        }
    }
    // Stable, so tiles keep their table order where area and cell match.
    std::stable_sort(map.tiles.begin(), map.tiles.end(), [&](const MapTile &l, const MapTile &r) {
        const int la = areaOrder.value(l.area), ra = areaOrder.value(r.area);
        return la != ra ? la < ra : cellIndex(l.x, l.y) < cellIndex(r.x, r.y);
    });
    return map;
}

QString TableMapVersion(const QSqlDatabase &db)
{
    // Aggregates over the open bills (the index on Locked) and the small map
    // tables; a swap changes SUM(TNO * InvNo), a receive or merge the count.
    Query q(db);
    // Sixteen values: sums weighted by a table or invoice number change when bills trade tables,
    // although counts stay the same; NULL aggregates read as empty text.
    q.exec(QStringLiteral("SELECT (SELECT MAX(InvNo) FROM InvM), "
                          "(SELECT COUNT(*) FROM InvM WHERE Locked = 1), "
                          "(SELECT SUM(TNO * InvNo) FROM InvM WHERE Locked = 1), "
                          "(SELECT SUM(COALESCE(WID, 0) * InvNo) FROM InvM WHERE Locked = 1), "
                          "(SELECT SUM(COALESCE(NTotal, 0) + COALESCE(Stax, 0) - COALESCE(Disc, 0)) FROM InvM WHERE Locked = 1), "
                          "(SELECT COUNT(*) FROM TableHold), (SELECT MAX(HeldAt) FROM TableHold), "
                          "(SELECT SUM(TNO * LENGTH(CompN)) FROM TableHold), "
                          "(SELECT MAX(TicketID) FROM KitchenTicket), "
                          "(SELECT COUNT(*) FROM TablePlace), "
                          "(SELECT SUM(TNO * (COALESCE(AreaID, 0) * 1009 + COALESCE(PosX, 0) * 31 + COALESCE(PosY, 0) * 7 + ToClear)) FROM TablePlace), "
                          "(SELECT COUNT(*) FROM TableArea), (SELECT SUM(AreaID * (SNO + 7) * LENGTH(AreaName)) FROM TableArea), "
                          "(SELECT COUNT(*) FROM Tables), (SELECT SUM(TNO * LENGTH(TableName)) FROM Tables), "
                          "(SELECT Valu1 FROM Info WHERE NBR = 10)"));
    QStringList parts;
    // No row gives an empty text.
    if (q.next())
        for (int i = 0; i < 16; ++i)
            parts << q.value(i).toString();
    return parts.join(QLatin1Char('|'));
}

// Order of steps: lock the table row, check it, hand back an open bill if there is one, else take
// or create the hold, then drop this till's other holds and the to-clear mark, all in one
// transaction.
TakenTable TakeTable(const QSqlDatabase &db, qint64 table, int user, const QString &till, const QDateTime &now)
{
    TakenTable r;
    try {
        Transaction tx(db);
        // The table's row is locked as SaveInvoice locks it: a save or another
        // till's take of this table waits here.
        Query q(db);
        q.exec(QStringLiteral("SELECT TableName FROM Tables WHERE TNO = ?") + Dialect::of(db).forUpdate(), {table});
        // Table 0 is refused even when it has a row.
        if (table == 0 || !q.next()) {
            static_cast<Refusal &>(r) = invalidTable();
            return r;
        }
        r.tableName = q.value(0).toString();
        // The till goes to the bill rather than holding this table, so any holds it had are
        // dropped.
        if (const QVariant open = firstBill(db, table); !open.isNull()) {
            ReleaseHolds(db, till);
            tx.commit();
            r.invNo = open.toLongLong();
            return r;
        }
        const QString at = now.toString(Qt::ISODate);
        // Takes the row over only when it is this till's own hold or older than the cutoff;
        // another till's hold from 11:00 with a cutoff of 12:00 is taken over.
        const int written = execute(db, QStringLiteral("UPDATE TableHold SET UID = ?, CompN = ?, HeldAt = ? "
                                                       "WHERE TNO = ? AND (CompN = ? OR HeldAt < ?)"),
                                    {user, till, at, table, till, HoldCutoff(now)});
        // No row written means either another till's live hold (refused) or no hold row at all
        // (inserted).
        if (written == 0) {
            if (CountRecords(db, QStringLiteral("TableHold"), QStringLiteral("TNO = ?"), {table}) > 0) {
                static_cast<Refusal &>(r) = TableTakenRefusal(r.tableName);
                return r;
            }
            execute(db, QStringLiteral("INSERT INTO TableHold (TNO, UID, CompN, HeldAt) VALUES (?, ?, ?, ?)"), {table, user, till, at});
        }
        // A till orders for one table at a time.
        execute(db, QStringLiteral("DELETE FROM TableHold WHERE CompN = ? AND TNO <> ?"), {till, table});
        // Guests seated at a table waiting to be cleared: it has been cleared.
        execute(db, QStringLiteral("UPDATE TablePlace SET ToClear = 0 WHERE TNO = ? AND ToClear <> 0"), {table});
        tx.commit();
        return r;
    } catch (const SqlError &e) {
        // The key on TableHold: another till inserted its hold first.
        if (e.kind() != SqlErrorKind::Duplicate || Transaction::active(db))
            throw;
    }
    // Reached only after the insert hit the key on TableHold with no transaction still active; the
    // table's name was read before that insert.
    static_cast<Refusal &>(r) = TableTakenRefusal(r.tableName);
    return r;
}

// Every hold of the till goes, whatever its age.
void ReleaseHolds(const QSqlDatabase &db, const QString &till)
{
    execute(db, QStringLiteral("DELETE FROM TableHold WHERE CompN = ?"), {till});
}

// This till's own holds and expired holds do not count.
bool HeldElsewhere(const QSqlDatabase &db, qint64 table, const QString &till, const QDateTime &now)
{
    return CountRecords(db, QStringLiteral("TableHold"), QStringLiteral("TNO = ? AND CompN <> ? AND HeldAt >= ?"),
                        {table, till, HoldCutoff(now)})
           > 0;
}

// Only the mark is reset; the tile keeps its area and cell.
void ClearTable(const QSqlDatabase &db, qint64 table)
{
    execute(db, QStringLiteral("UPDATE TablePlace SET ToClear = 0 WHERE TNO = ?"), {table});
}

// A table with no place row gets one in area 0 with no cell, so the map lays it out as unplaced;
// an existing row keeps its place.
void MarkToClear(const QSqlDatabase &db, qint64 table)
{
    execute(db, QStringLiteral("INSERT INTO TablePlace (TNO, AreaID, ToClear) VALUES (?, 0, 1) "
                               "ON CONFLICT (TNO) DO UPDATE SET ToClear = 1"),
            {table});
}

Refusal MoveTable(const QSqlDatabase &db, qint64 from, qint64 to, const QString &till)
{
    // The same table is success with nothing written.
    if (from == to)
        return {};
    Transaction tx(db);
    lockTables(db, {from, to});
    const QString fromName = tableName(db, from), toName = tableName(db, to);
    // Checked after both rows are locked; a refusal returns without committing.
    if (to == 0 || from == 0 || toName.isEmpty() || fromName.isEmpty())
        return invalidTable();
    if (firstBill(db, from).isNull())
        return Refusal{QStringLiteral("%1 has no open bill to move.").arg(fromName), QStringLiteral("Swap"), QString(), MsgIcon::Information};
    if (HeldElsewhere(db, to, till))
        return TableTakenRefusal(toName);
    // Live holds of another till were refused above; any hold left on `to`, this till's own or an
    // expired one, goes.
    execute(db, QStringLiteral("DELETE FROM TableHold WHERE TNO = ?"), {to});
    SwapTables(db, from, to);
    tx.commit();
    return {};
}

// No lock or transaction here: MergeInvoices makes its own unit of work.
MergeResult MergeTables(const QSqlDatabase &db, qint64 from, qint64 to, const Actor &actor)
{
    const QVariant into = firstBill(db, to), taken = firstBill(db, from);
    // One table onto itself is refused like a table without a bill.
    if (into.isNull() || taken.isNull() || from == to) {
        MergeResult r;
        static_cast<Refusal &>(r) = Refusal{QStringLiteral("Both tables need an open bill to merge them."), QStringLiteral("Merge"),
                                            QString(), MsgIcon::Information};
        return r;
    }
    // As stored now: the map shows each bill as it is, not as a till loaded it.
    return MergeInvoices(db, into.toLongLong(), InvoiceStamp(db, into.toLongLong()), taken.toLongLong(),
                         InvoiceStamp(db, taken.toLongLong()), actor);
}

namespace {
// A blank or spaces-only name is refused; names are stored trimmed.
Refusal areaNameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return Refusal{QStringLiteral("Enter the area's name please."), QStringLiteral("Area"), QStringLiteral("area"), MsgIcon::Warning};
    return {};
}
} // namespace

AreaResult AddArea(const QSqlDatabase &db, const QString &name)
{
    AreaResult r;
    if (const Refusal no = areaNameRefusal(name); no.refused()) {
        static_cast<Refusal &>(r) = no;
        return r;
    }
    // A duplicate key is retried for attempts 0, 1 and 2; a fourth failure, any other error or one
    // with a transaction still active is thrown. SNO is one past the highest, so the new area
    // comes last.
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction tx(db);
            r.id = NextNumber(db, QStringLiteral("TableArea"), QStringLiteral("AreaID"));
            const qint64 sno = scalar(db, QStringLiteral("SELECT COALESCE(MAX(SNO), 0) + 1 FROM TableArea")).toLongLong();
            execute(db, QStringLiteral("INSERT INTO TableArea (AreaID, AreaName, SNO) VALUES (?, ?, ?)"), {r.id, name.trimmed(), sno});
            tx.commit();
            return r;
        } catch (const SqlError &e) {
            // Another till added an area under the same number: the next one.
            if (e.kind() != SqlErrorKind::Duplicate || attempt > 2 || Transaction::active(db))
                throw;
        }
    }
}

Refusal RenameArea(const QSqlDatabase &db, qint64 id, const QString &name)
{
    if (const Refusal no = areaNameRefusal(name); no.refused())
        return no;
    // An unknown id updates no row and still returns no refusal.
    execute(db, QStringLiteral("UPDATE TableArea SET AreaName = ? WHERE AreaID = ?"), {name.trimmed(), id});
    return {};
}

void DeleteArea(const QSqlDatabase &db, qint64 id)
{
    Transaction tx(db);
    // The area's tables lose it and their cell; ReadTableMap then puts them in the first area as
    // unplaced, unless an area 0 exists.
    execute(db, QStringLiteral("UPDATE TablePlace SET AreaID = 0, PosX = NULL, PosY = NULL WHERE AreaID = ?"), {id});
    execute(db, QStringLiteral("DELETE FROM TableArea WHERE AreaID = ?"), {id});
    tx.commit();
}

Refusal SaveTilePlaces(const QSqlDatabase &db, const QList<TilePlace> &places)
{
    QSet<QPair<qint64, int>> cells;
    for (const TilePlace &p : places) {
        // Every place is checked before anything is written: rows run 0 to 999, columns 0 to
        // kMapColumns - 1.
        if (p.x < 0 || p.x >= kMapColumns || p.y < 0 || p.y > 999)
            return Refusal{QStringLiteral("Table %1 is off the map.").arg(p.table), QStringLiteral("Table Map"), QString(), MsgIcon::Warning};
        // Cells are keyed by area, so the same cell in two areas is allowed.
        if (!cells.contains({p.area, cellIndex(p.x, p.y)}))
            cells.insert({p.area, cellIndex(p.x, p.y)});
        else
            return Refusal{QStringLiteral("Two tables stand on one place. Move one of them please."), QStringLiteral("Table Map"), QString(),
                           MsgIcon::Warning};
    }
    Transaction tx(db);
    // New rows start with ToClear 0; for rows already there only area and cell change, so a
    // to-clear mark stays.
    for (const TilePlace &p : places)
        execute(db, QStringLiteral("INSERT INTO TablePlace (TNO, AreaID, PosX, PosY, ToClear) VALUES (?, ?, ?, ?, 0) "
                                   "ON CONFLICT (TNO) DO UPDATE SET AreaID = excluded.AreaID, PosX = excluded.PosX, PosY = excluded.PosY"),
                {p.table, p.area, p.x, p.y});
    tx.commit();
    return {};
}

} // namespace qm::sales
