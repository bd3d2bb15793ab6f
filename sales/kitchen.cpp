/*
 * Builds the kitchen tickets for a saved invoice and records them, and lists the quick notes
 * offered for a menu item. TakeTickets works in one transaction after locking the invoice row. It
 * groups the invoice's lines per station by item code and note, reads from KitchenSent what each
 * station was sent before and from KitchenTicket its last batch number. The helpers wholeOrder and
 * changes then turn each StationState into ticket lines. When any station has something new,
 * KitchenSent is rewritten for those stations; otherwise every station with lines gets a copy.
 * Each ticket given back is logged in KitchenTicket.
 */
#include "sales/kitchen.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "sales/invoice.h"
#include <QMap>
#include <algorithm>

namespace qm::sales {

namespace {

// Warning icon unless the caller asks otherwise; unlike the refund helper, the title comes from
// the caller.
Refusal refuse(const QString &message, const QString &title, const QString &field = {}, MsgIcon icon = MsgIcon::Warning)
{
    return Refusal{message, title, field, icon};
}

// Used for station 0 and for any station whose name is empty.
const QString kGeneralList = QStringLiteral("Order List");

} // namespace

QStringList QuickNotesForItem(const QSqlDatabase &db, const QString &code)
{
    QStringList notes;
    Query q(db);
    // If the item code is not found, the subquery gives NULL, the comparison is never true, and
    // only the CTID 0 notes come back. The CASE sorts the category's notes (0) before the
    // every-category ones (1), each group by text.
    q.exec(QStringLiteral("SELECT n.NoteText FROM QuickNote n WHERE n.\"CTID\" = 0 OR n.\"CTID\" = "
                          "(SELECT m.\"CTID\" FROM MenuItem m WHERE m.MCode = ?) ORDER BY CASE WHEN n.\"CTID\" = 0 THEN 1 ELSE 0 END, "
                          "n.NoteText"),
           {code});
    // A text found in both groups is listed once, at its first place, which is among the
    // category's notes.
    while (q.next())
        if (!notes.contains(q.value(0).toString()))
            notes << q.value(0).toString();
    return notes;
}

double StationTicket::items() const
{
    // Deleted lines, carried at quantity 0, add nothing to the count.
    double n = 0;
    for (const TicketLine &l : lines)
        n += l.quantity;
    return n;
}

namespace {

// A line as a station knows it: the item and its note.
using LineKey = QPair<QString, QString>;

// Built per station by TakeTickets. order holds each (code, note) key once, in the order of its
// first invoice line. now and sent hold the quantities per key. batches is the highest batch
// printed before, or 0 when none was.
struct StationState {
    QString name, printer;
    QList<LineKey> order;                 // the invoice's lines, in their order
    QMap<LineKey, TicketLine> now;        // quantity now
    QMap<LineKey, TicketLine> sent;       // quantity sent
    int batches = 0;
};

QList<TicketLine> wholeOrder(const StationState &s)
{
    // Every line keeps previous 0 and Mark::None, as a first ticket or a copy shows it.
    QList<TicketLine> lines;
    for (const LineKey &k : s.order)
        lines << s.now.value(k);
    return lines;
}

// The lines added or changed since the station's last ticket, deleted ones at 0.
QList<TicketLine> changes(const StationState &s)
{
    QList<TicketLine> lines;
    for (const LineKey &k : s.order) {
        TicketLine l = s.now.value(k);
        // A key never sent gives 0, so it is marked Added; a sent quantity of 2 that is now 3
        // gives previous 2, marked Changed.
        l.previous = s.sent.value(k).quantity;
        if (l.quantity == l.previous)
            continue;
        l.mark = l.previous == 0 ? TicketLine::Mark::Added : TicketLine::Mark::Changed;
        lines << l;
    }
    // Keys that were sent but are no longer on the invoice come out at quantity 0, with the sent
    // quantity as previous.
    for (auto it = s.sent.cbegin(); it != s.sent.cend(); ++it)
        if (!s.now.contains(it.key()) && it->quantity != 0) {
            TicketLine l = *it;
            l.previous = l.quantity;
            l.quantity = 0;
            l.mark = TicketLine::Mark::Changed;
            lines << l;
        }
    return lines;
}

} // namespace

KitchenTickets TakeTickets(const QSqlDatabase &db, qint64 invNo, int user, const QString &compName, const QDateTime &now)
{
    KitchenTickets result;
    Transaction tx(db);
    // Two tills printing one invoice take turns here: the second sees what the first sent.
    if (scalar(db, QStringLiteral("SELECT InvNo FROM InvM WHERE InvNo = ?") + Dialect::of(db).forUpdate(), {invNo}).isNull()) {
        // Only the Refusal part of the result is filled; stations stays false and tickets stays
        // empty.
        static_cast<Refusal &>(result) = refuse(QStringLiteral("The invoice %1 no longer exists.").arg(invNo), QStringLiteral("Print"),
                                                {}, MsgIcon::Error);
        return result;
    }
    // True whenever the Station table has any row, whether or not this invoice's items map to one.
    result.stations = CountRecords(db, QStringLiteral("Station"), QStringLiteral("1 = 1"), {}) > 0;

    QMap<qint64, StationState> stations;
    {
        Query q(db);
        // The LEFT JOINs put an item with no menu row, no category station or no station row under
        // station 0 with an empty name and printer. COALESCE makes a NULL note and an empty note
        // the same key. Lines with the same key are summed, and MIN(SNO) keeps the invoice's
        // order.
        q.exec(QStringLiteral("SELECT COALESCE(s.StID, 0), COALESCE(s.StationName, ''), COALESCE(s.Printer, ''), i.MCode, MAX(i.MName), "
                              "COALESCE(i.Note, ''), SUM(i.Qty), MIN(i.SNO) FROM Invoice i "
                              "LEFT JOIN MenuItem m ON m.MCode = i.MCode LEFT JOIN CategoryStation c ON c.\"CTID\" = m.\"CTID\" "
                              "LEFT JOIN Station s ON s.StID = c.StID WHERE i.InvNo = ? "
                              "GROUP BY COALESCE(s.StID, 0), COALESCE(s.StationName, ''), COALESCE(s.Printer, ''), i.MCode, COALESCE(i.Note, '') "
                              "ORDER BY MIN(i.SNO)"),
               {invNo});
        while (q.next()) {
            StationState &s = stations[q.value(0).toLongLong()];
            s.name = q.value(1).toString();
            s.printer = q.value(2).toString();
            const LineKey key{q.value(3).toString(), q.value(5).toString()};
            s.order << key;
            s.now.insert(key, TicketLine{key.first, q.value(4).toString(), key.second, q.value(6).toDouble(), 0, TicketLine::Mark::None});
        }
    }
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT k.StID, k.MCode, k.MName, k.Note, k.Qty, COALESCE(s.StationName, ''), COALESCE(s.Printer, '') "
                              "FROM KitchenSent k LEFT JOIN Station s ON s.StID = k.StID WHERE k.InvNo = ? ORDER BY k.StID, k.MCode, k.Note"),
               {invNo});
        while (q.next()) {
            // A station with sent lines but none on the invoice now still gets a state, named from
            // Station, so its deleted lines can be reported.
            const bool known = stations.contains(q.value(0).toLongLong());
            StationState &s = stations[q.value(0).toLongLong()];
            if (!known) {
                s.name = q.value(5).toString();
                s.printer = q.value(6).toString();
            }
            const LineKey key{q.value(1).toString(), q.value(3).toString()};
            s.sent.insert(key, TicketLine{key.first, q.value(2).toString(), key.second, q.value(4).toDouble(), 0, TicketLine::Mark::None});
        }
    }
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT StID, MAX(Batch) FROM KitchenTicket WHERE InvNo = ? GROUP BY StID"), {invNo});
        // Batch numbers are kept only for stations already known from the lines or from
        // KitchenSent.
        while (q.next())
            if (stations.contains(q.value(0).toLongLong()))
                stations[q.value(0).toLongLong()].batches = q.value(1).toInt();
    }

    QList<StationTicket> fresh;
    for (auto it = stations.cbegin(); it != stations.cend(); ++it) {
        const StationState &s = it.value();
        // The next batch is one past the last; the mark stays empty for a first ticket.
        StationTicket t{it.key(), it.key() == 0 || s.name.isEmpty() ? kGeneralList : s.name, s.printer, s.batches + 1, false, {}, {}};
        // First ticket only when nothing was sent and nothing printed. Otherwise, e.g. sent {A:2}
        // and now {A:2, B:1} gives [B] marked ADDED, while now {A:3} gives [A 2→3] marked CHANGED.
        if (s.sent.isEmpty() && s.batches == 0) {
            t.lines = wholeOrder(s);
        } else {
            t.lines = changes(s);
            const bool changed = std::any_of(t.lines.cbegin(), t.lines.cend(),
                                             [](const TicketLine &l) { return l.mark == TicketLine::Mark::Changed; });
            t.mark = changed ? QStringLiteral("CHANGED") : QStringLiteral("ADDED");
        }
        // A station with no difference gets no ticket this time.
        if (!t.lines.isEmpty())
            fresh << t;
    }
    if (fresh.isEmpty()) {
        // Nothing new anywhere: a reprint of every station's order.
        for (auto it = stations.cbegin(); it != stations.cend(); ++it) {
            // Stations with nothing on the invoice now get no copy. The batch repeats the last
            // one, and is at least 1.
            if (it->now.isEmpty())
                continue;
            result.tickets << StationTicket{it.key(), it.key() == 0 || it->name.isEmpty() ? kGeneralList : it->name, it->printer,
                                            std::max(1, it->batches), true, QStringLiteral("COPY"), wholeOrder(*it)};
        }
    } else {
        result.tickets = fresh;
        for (const StationTicket &t : std::as_const(fresh)) {
            // The old rows go first, so lines removed since then are no longer counted as sent. A
            // station whose lines are all gone keeps no rows, so its next lines all come out as
            // Added.
            execute(db, QStringLiteral("DELETE FROM KitchenSent WHERE InvNo = ? AND StID = ?"), {invNo, t.station});
            const StationState &s = stations[t.station];
            if (s.now.isEmpty())
                continue;
            // One row per current key, at today's quantity, becomes the baseline for the next
            // call's changes.
            RowLoader rows(db, QStringLiteral("KitchenSent"),
                           {QStringLiteral("InvNo"), QStringLiteral("StID"), QStringLiteral("MCode"), QStringLiteral("MName"),
                            QStringLiteral("Note"), QStringLiteral("Qty")});
            for (const LineKey &k : s.order)
                rows.add({invNo, t.station, k.first, s.now.value(k).name, k.second, s.now.value(k).quantity});
            rows.finish();
        }
    }
    // Fresh tickets and copies alike are logged with their batch and copy flag; these rows give
    // the next call its batch numbers.
    for (const StationTicket &t : std::as_const(result.tickets))
        execute(db, QStringLiteral("INSERT INTO KitchenTicket (InvNo, StID, Batch, Copy, Dat, PTime, UID, CompN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {invNo, t.station, t.batch, t.copy ? 1 : 0, now.date(), now.time(), user, compName});
    tx.commit();
    return result;
}

} // namespace qm::sales
