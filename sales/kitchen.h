#pragma once
#include "common/helpers.h"
#include "common/refusal.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

namespace qm::sales {

// The kitchen side of a sale: the quick notes offered for a line and the
// tickets each station (kept on the sale-related masters) gets of an invoice.

// --- Quick notes (kept on the sale-related masters) ---
// The notes offered for an item: its category's, then the every-category ones.
QStringList QuickNotesForItem(const QSqlDatabase &db, const QString &code);

// --- Tickets ---
struct TicketLine {
    enum class Mark { None, Added, Changed };
    QString code, name, note;
    double quantity = 0;      // now (0: deleted since the last ticket)
    double previous = 0;      // on the station's tickets before
    Mark mark = Mark::None;
};
struct StationTicket {
    qint64 station = 0;       // 0: the general order list (items of a category without a station)
    QString name;             // the station's, or "Order List"
    QString printer;
    int batch = 0;            // 1: the order, then each addition; a copy repeats the last
    bool copy = false;
    QString mark;             // "", "ADDED", "CHANGED" or "COPY"
    QList<TicketLine> lines;
    double items() const;
};
struct KitchenTickets : Refusal {
    bool stations = false;    // the café sends its items to stations
    QList<StationTicket> tickets;
};
// Order Print of a saved invoice: one unit of work with the invoice row
// locked. Compares its lines (each item and note, grouped by the station of
// its category) with what each station has been sent: a station's first
// ticket is its whole order; later ones hold only the lines added or whose
// quantity changed (deleted ones at 0). When nothing is new for any
// station, each gets a copy of its whole order. What was sent and every
// ticket are recorded. Without stations everything goes on the general
// order list. Refused for an invoice that is not there.
KitchenTickets TakeTickets(const QSqlDatabase &db, qint64 invNo, int user, const QString &compName,
                           const QDateTime &now = QDateTime::currentDateTime());

} // namespace qm::sales
