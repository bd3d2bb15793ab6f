/*
 * Reads and writes the kitchen's stations, the categories each station makes, and the quick notes
 * offered per category. Each save trims and checks its input before any unit of work opens. Then,
 * in one Transaction, it takes the dialect's numbering lock on the table, checks for duplicates,
 * and updates the row or inserts it under NextNumber. A refusal is returned as a value; returning
 * it leaves the guard without commit(), so whatever the unit did is rolled back. The grid
 * functions only return fixed queries with no parameters.
 */
#include "masters/kitchenmasters.h"
#include "common/limits.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include <algorithm>

namespace qm::masters {

namespace {

Refusal refuse(const QString &message, const QString &title, const QString &field = {}, MsgIcon icon = MsgIcon::Warning)
{
    return Refusal{message, title, field, icon};
}

} // namespace

QList<Station> Stations(const QSqlDatabase &db)
{
    QList<Station> list;
    // Index into list of each station's entry, so the rows of one station, one per category,
    // gather on a single entry.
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
        // A station without categories comes back once, with a null category from the LEFT JOIN,
        // and is listed with none. For example, station 2 making categories 4 and 7 gives two rows
        // and one entry holding {4, 7}.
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
    // Taken first, before the name check and NextNumber read the table.
    Dialect::of(db).lockForNumbering(db, QStringLiteral("Station"));
    // Names compare trimmed and case-blind, and the station's own row is left out of the
    // comparison.
    if (CountRecords(db, QStringLiteral("Station"), QStringLiteral("LOWER(TRIM(StationName)) = LOWER(?) AND StID <> ?"), {name, id}) > 0) {
        saved.refusal = refuse(QStringLiteral("There is a station named %1 already.").arg(name), QStringLiteral("Duplicate"),
                               QStringLiteral("name"), MsgIcon::Error);
        return saved;
    }
    if (id > 0) {
        // Zero rows changed means the station is gone; returning the refusal leaves the guard
        // without commit(), so nothing is written.
        if (execute(db, QStringLiteral("UPDATE Station SET StationName = ?, Printer = ? WHERE StID = ?"), {name, printer, id}) != 1) {
            saved.refusal = refuse(QStringLiteral("The station %1 was deleted on another workstation; it was not saved.").arg(name),
                                   title, {}, MsgIcon::Error);
            return saved;
        }
    } else {
        id = NextNumber(db, QStringLiteral("Station"), QStringLiteral("StID"));
        execute(db, QStringLiteral("INSERT INTO Station (StID, StationName, Printer) VALUES (?, ?, ?)"), {id, name, printer});
    }
    // The station's links are replaced wholesale: all the old ones go, and the chosen ones are
    // inserted below.
    execute(db, QStringLiteral("DELETE FROM CategoryStation WHERE StID = ?"), {id});
    // Duplicates are dropped so the same category is not inserted twice for the station; for
    // example, {7, 4, 7} becomes {4, 7}.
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
    // The name serves only the message. A station that is not there gives an empty name, counts no
    // links and deletes nothing, yet is not refused.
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
    // The LEFT JOIN keeps notes whose CTID matches no category, such as 0, and names them Every
    // category; the raw CTID comes last for the caller.
    return {QStringLiteral("SELECT n.NoteID AS \"ID\", COALESCE(c.CategName, 'Every category') AS \"Category\", "
                           "n.NoteText AS \"Note\", n.\"CTID\" FROM QuickNote n LEFT JOIN MCategory c ON c.\"CTID\" = n.\"CTID\" "
                           "ORDER BY n.\"CTID\", n.NoteText"),
            {}};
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
    if (text.size() > MaxNoteLength) {
        saved.refusal = refuse(QStringLiteral("A note takes at most %1 characters. Shorten it please.").arg(MaxNoteLength), title,
                               QStringLiteral("text"));
        return saved;
    }
    Transaction tx(db);
    Dialect::of(db).lockForNumbering(db, QStringLiteral("QuickNote"));
    // Category 0 stands for every category and is not looked up.
    if (category != 0 && CountRecords(db, QStringLiteral("MCategory"), QStringLiteral("\"CTID\" = ?"), {category}) == 0) {
        saved.refusal = refuse(QStringLiteral("Select a category (or every category) please."), title, QStringLiteral("category"));
        return saved;
    }
    // Unlike station names, the stored text is compared without trimming; the comparison is only
    // case-blind, within the same category.
    if (CountRecords(db, QStringLiteral("QuickNote"), QStringLiteral("\"CTID\" = ? AND LOWER(NoteText) = LOWER(?) AND NoteID <> ?"),
                     {category, text, id})
        > 0) {
        saved.refusal = refuse(QStringLiteral("The note \"%1\" is offered already.").arg(text), QStringLiteral("Duplicate"),
                               QStringLiteral("text"), MsgIcon::Error);
        return saved;
    }
    // When the update matches no row, the note was deleted elsewhere; it is inserted again under a
    // new number rather than refused, as a station would be.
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
    // Runs with no guard and no check; an id that is not there deletes nothing.
    execute(db, QStringLiteral("DELETE FROM QuickNote WHERE NoteID = ?"), {id});
}

} // namespace qm::masters
