#include "sales/kitchen.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "sales/invoice.h"
#include <QMap>
#include <algorithm>

namespace qm::sales {

namespace {

Refusal refuse(const QString &message, const QString &title, const QString &field = {}, MsgIcon icon = MsgIcon::Warning)
{
    return Refusal{message, title, field, icon};
}

const QString kGeneralList = QStringLiteral("Order List");

} // namespace

QList<Station> Stations(const QSqlDatabase &db)
{
    QList<Station> list;
    QMap<qint64, int> at;
    Query q(db);
    q.exec(QStringLiteral("SELECT s.StID, s.StationName, COALESCE(s.Printer, ''), c.\"CTID\" FROM Station s "
                          "LEFT JOIN CategoryStation c ON c.StID = s.StID ORDER BY s.StID, c.\"CTID\""));
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (!at.contains(id)) {
            at.insert(id, int(list.size()));
            list << Station{id, q.value(1).toString(), q.value(2).toString(), {}};
        }
        if (!q.value(3).isNull())
            list[at.value(id)].categories << q.value(3).toLongLong();
    }
    return list;
}

GridQuery StationsGrid()
{
    return {QStringLiteral("SELECT s.StID AS \"ID\", s.StationName AS \"Station\", COALESCE(s.Printer, '') AS \"Printer\", "
                           "(SELECT COUNT(*) FROM CategoryStation c WHERE c.StID = s.StID) AS \"Categories\" "
                           "FROM Station s ORDER BY s.StID"),
            {}};
}

StationSaved SaveStation(const QSqlDatabase &db, qint64 id, const QString &typedName, const QString &typedPrinter,
                         const QList<qint64> &categories)
{
    const QString title = QStringLiteral("Station");
    const QString name = typedName.trimmed(), printer = typedPrinter.trimmed();
    StationSaved saved;
    if (name.isEmpty()) {
        saved.refusal = refuse(QStringLiteral("Enter the station's name please."), title, QStringLiteral("name"));
        return saved;
    }
    Transaction tx(db);
    Dialect::of(db).lockForNumbering(db, QStringLiteral("Station"));
    if (CountRecords(db, QStringLiteral("Station"), QStringLiteral("LOWER(TRIM(StationName)) = LOWER(?) AND StID <> ?"), {name, id}) > 0) {
        saved.refusal = refuse(QStringLiteral("There is a station named %1 already.").arg(name), QStringLiteral("Duplicate"),
                               QStringLiteral("name"), MsgIcon::Error);
        return saved;
    }
    if (id > 0) {
        if (execute(db, QStringLiteral("UPDATE Station SET StationName = ?, Printer = ? WHERE StID = ?"), {name, printer, id}) != 1) {
            saved.refusal = refuse(QStringLiteral("The station %1 was deleted on another workstation; it was not saved.").arg(name),
                                   title, {}, MsgIcon::Error);
            return saved;
        }
    } else {
        id = NextNumber(db, QStringLiteral("Station"), QStringLiteral("StID"));
        execute(db, QStringLiteral("INSERT INTO Station (StID, StationName, Printer) VALUES (?, ?, ?)"), {id, name, printer});
    }
    execute(db, QStringLiteral("DELETE FROM CategoryStation WHERE StID = ?"), {id});
    QList<qint64> sorted = categories;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (qint64 c : std::as_const(sorted)) {
        // A category is made at one station: this one takes it over.
        execute(db, QStringLiteral("DELETE FROM CategoryStation WHERE \"CTID\" = ?"), {c});
        execute(db, QStringLiteral("INSERT INTO CategoryStation (\"CTID\", StID) VALUES (?, ?)"), {c, id});
    }
    tx.commit();
    saved.id = id;
    return saved;
}

Refusal DeleteStation(const QSqlDatabase &db, qint64 id)
{
    Transaction tx(db);
    Dialect::of(db).lockForNumbering(db, QStringLiteral("Station"));
    const QString name = scalar(db, QStringLiteral("SELECT StationName FROM Station WHERE StID = ?"), {id}).toString();
    const qint64 used = CountRecords(db, QStringLiteral("CategoryStation"), QStringLiteral("StID = ?"), {id});
    if (used > 0)
        return refuse(QStringLiteral("The station %1 makes the items of %2 %3. Give them to another station first please.")
                          .arg(name)
                          .arg(used)
                          .arg(used == 1 ? QStringLiteral("category") : QStringLiteral("categories")),
                      QStringLiteral("Delete"), {}, MsgIcon::Error);
    execute(db, QStringLiteral("DELETE FROM Station WHERE StID = ?"), {id});
    tx.commit();
    return {};
}

GridQuery QuickNotesGrid()
{
    return {QStringLiteral("SELECT n.NoteID AS \"ID\", COALESCE(c.CategName, 'Every category') AS \"Category\", "
                           "n.NoteText AS \"Note\", n.\"CTID\" FROM QuickNote n LEFT JOIN MCategory c ON c.\"CTID\" = n.\"CTID\" "
                           "ORDER BY n.\"CTID\", n.NoteText"),
            {}};
}

QStringList QuickNotesForItem(const QSqlDatabase &db, const QString &code)
{
    QStringList notes;
    Query q(db);
    q.exec(QStringLiteral("SELECT n.NoteText FROM QuickNote n WHERE n.\"CTID\" = 0 OR n.\"CTID\" = "
                          "(SELECT m.\"CTID\" FROM MenuItem m WHERE m.MCode = ?) ORDER BY CASE WHEN n.\"CTID\" = 0 THEN 1 ELSE 0 END, "
                          "n.NoteText"),
           {code});
    while (q.next())
        if (!notes.contains(q.value(0).toString()))
            notes << q.value(0).toString();
    return notes;
}

QuickNoteSaved SaveQuickNote(const QSqlDatabase &db, qint64 id, qint64 category, const QString &typed)
{
    const QString title = QStringLiteral("Quick Note");
    const QString text = typed.trimmed();
    QuickNoteSaved saved;
    if (text.isEmpty()) {
        saved.refusal = refuse(QStringLiteral("Enter the note's text please."), title, QStringLiteral("text"));
        return saved;
    }
    if (text.size() > kMaxNoteLength) {
        saved.refusal = refuse(QStringLiteral("A note takes at most %1 characters. Shorten it please.").arg(kMaxNoteLength), title,
                               QStringLiteral("text"));
        return saved;
    }
    Transaction tx(db);
    Dialect::of(db).lockForNumbering(db, QStringLiteral("QuickNote"));
    if (category != 0 && CountRecords(db, QStringLiteral("MCategory"), QStringLiteral("\"CTID\" = ?"), {category}) == 0) {
        saved.refusal = refuse(QStringLiteral("Select a category (or every category) please."), title, QStringLiteral("category"));
        return saved;
    }
    if (CountRecords(db, QStringLiteral("QuickNote"), QStringLiteral("\"CTID\" = ? AND LOWER(NoteText) = LOWER(?) AND NoteID <> ?"),
                     {category, text, id})
        > 0) {
        saved.refusal = refuse(QStringLiteral("The note \"%1\" is offered already.").arg(text), QStringLiteral("Duplicate"),
                               QStringLiteral("text"), MsgIcon::Error);
        return saved;
    }
    if (id <= 0 || execute(db, QStringLiteral("UPDATE QuickNote SET \"CTID\" = ?, NoteText = ? WHERE NoteID = ?"), {category, text, id}) != 1) {
        id = NextNumber(db, QStringLiteral("QuickNote"), QStringLiteral("NoteID"));
        execute(db, QStringLiteral("INSERT INTO QuickNote (NoteID, \"CTID\", NoteText) VALUES (?, ?, ?)"), {id, category, text});
    }
    tx.commit();
    saved.id = id;
    return saved;
}

void DeleteQuickNote(const QSqlDatabase &db, qint64 id)
{
    execute(db, QStringLiteral("DELETE FROM QuickNote WHERE NoteID = ?"), {id});
}

double StationTicket::items() const
{
    double n = 0;
    for (const TicketLine &l : lines)
        n += l.quantity;
    return n;
}

namespace {

// A line as a station knows it: the item and its note.
using LineKey = QPair<QString, QString>;

struct StationState {
    QString name, printer;
    QList<LineKey> order;                 // the invoice's lines, in their order
    QMap<LineKey, TicketLine> now;        // quantity now
    QMap<LineKey, TicketLine> sent;       // quantity sent
    int batches = 0;
};

QList<TicketLine> wholeOrder(const StationState &s)
{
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
        l.previous = s.sent.value(k).quantity;
        if (l.quantity == l.previous)
            continue;
        l.mark = l.previous == 0 ? TicketLine::Mark::Added : TicketLine::Mark::Changed;
        lines << l;
    }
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
        static_cast<Refusal &>(result) = refuse(QStringLiteral("The invoice %1 no longer exists.").arg(invNo), QStringLiteral("Print"),
                                                {}, MsgIcon::Error);
        return result;
    }
    result.stations = CountRecords(db, QStringLiteral("Station"), QStringLiteral("1 = 1"), {}) > 0;

    QMap<qint64, StationState> stations;
    {
        Query q(db);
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
        while (q.next())
            if (stations.contains(q.value(0).toLongLong()))
                stations[q.value(0).toLongLong()].batches = q.value(1).toInt();
    }

    QList<StationTicket> fresh;
    for (auto it = stations.cbegin(); it != stations.cend(); ++it) {
        const StationState &s = it.value();
        StationTicket t{it.key(), it.key() == 0 || s.name.isEmpty() ? kGeneralList : s.name, s.printer, s.batches + 1, false, {}, {}};
        if (s.sent.isEmpty() && s.batches == 0) {
            t.lines = wholeOrder(s);
        } else {
            t.lines = changes(s);
            const bool changed = std::any_of(t.lines.cbegin(), t.lines.cend(),
                                             [](const TicketLine &l) { return l.mark == TicketLine::Mark::Changed; });
            t.mark = changed ? QStringLiteral("CHANGED") : QStringLiteral("ADDED");
        }
        if (!t.lines.isEmpty())
            fresh << t;
    }
    if (fresh.isEmpty()) {
        // Nothing new anywhere: a reprint of every station's order.
        for (auto it = stations.cbegin(); it != stations.cend(); ++it) {
            if (it->now.isEmpty())
                continue;
            result.tickets << StationTicket{it.key(), it.key() == 0 || it->name.isEmpty() ? kGeneralList : it->name, it->printer,
                                            std::max(1, it->batches), true, QStringLiteral("COPY"), wholeOrder(*it)};
        }
    } else {
        result.tickets = fresh;
        for (const StationTicket &t : std::as_const(fresh)) {
            execute(db, QStringLiteral("DELETE FROM KitchenSent WHERE InvNo = ? AND StID = ?"), {invNo, t.station});
            const StationState &s = stations[t.station];
            if (s.now.isEmpty())
                continue;
            RowLoader rows(db, QStringLiteral("KitchenSent"),
                           {QStringLiteral("InvNo"), QStringLiteral("StID"), QStringLiteral("MCode"), QStringLiteral("MName"),
                            QStringLiteral("Note"), QStringLiteral("Qty")});
            for (const LineKey &k : s.order)
                rows.add({invNo, t.station, k.first, s.now.value(k).name, k.second, s.now.value(k).quantity});
            rows.finish();
        }
    }
    for (const StationTicket &t : std::as_const(result.tickets))
        execute(db, QStringLiteral("INSERT INTO KitchenTicket (InvNo, StID, Batch, Copy, Dat, PTime, UID, CompN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {invNo, t.station, t.batch, t.copy ? 1 : 0, now.date(), now.time(), user, compName});
    tx.commit();
    return result;
}

} // namespace qm::sales
