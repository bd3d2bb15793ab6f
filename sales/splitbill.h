#pragma once
#include "common/refusal.h"
#include "sales/audit.h"
#include "sales/invoice.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>

namespace qm::sales {

// Splitting a table's bill and merging the bills of tables that joined. Both
// work on open dine-in invoices only (not cancelled, not received or paid in
// part, not merged), loaded on a till with their stamp (LoadedInvoice::stamp):
// when another till changed, saved, received, split or merged one since, the
// action is refused and nothing is written. Each is one unit of work with the
// invoice rows locked first (in order of number), writes an audit entry for
// every invoice involved, and works the totals out as Save does (CalcTotals).
// Nothing has been received yet, so no recipe use moves: each bill's stock is
// taken once, when it is received.

// Part of a line to move: `line` numbered 1, 2, 3 ... as loaded, `quantity`
// a whole number up to the line's (the rest stays on the line).
struct LineMove {
    int line = 0;
    double quantity = 0;
};

struct SplitResult : Refusal {
    qint64 newInvNo = 0;  // the bill split off
    Totals original;      // as stored now
    Totals split;
};
// The chosen lines (or part of their quantity) go to a new open invoice at
// the same table: same order type, waiter, shift, date and time, SplitOf the
// table's first bill (the original, or the one it was split off), numbered by
// the database. Lines are renumbered 1, 2, 3 ... on
// both. The order type's percentage discount applies to each bill; a typed
// discount stays on the original (refused when it would exceed what stays).
// The original keeps its kitchen tickets (InvQtNo) and its persons; the new
// bill has no ticket of its own: its QT# text names the original's tickets
// the food was ordered on, and it counts no persons, so nothing is counted
// twice.
SplitResult MoveLines(const QSqlDatabase &db, qint64 invNo, const QByteArray &stamp, const QList<LineMove> &moves,
                      const Actor &actor, const QDateTime &now = QDateTime::currentDateTime());

// An open bill another can be merged with, as the till saw it.
struct MergeCandidate {
    qint64 invNo = 0;
    qint64 table = 0;
    QString tableName;
    double due = 0;
    QByteArray stamp;
};
// Open dine-in invoices other than `invNo`, by number.
QList<MergeCandidate> MergeCandidates(const QSqlDatabase &db, qint64 invNo);

struct MergeResult : Refusal {
    Totals totals;  // of `into`, as stored now
};
// The lines of `from` are added after those of `into` (renumbered), its
// kitchen tickets and QT# text go to `into`, and so do its persons and a
// typed discount; `into`'s totals are worked out again. `from` is left with
// no lines and no amounts, not open (its table is free) and MergedInto
// `into`, so it is in no report. An invoice with bills split off it still
// open is refused: those are merged into it first.
MergeResult MergeInvoices(const QSqlDatabase &db, qint64 into, const QByteArray &intoStamp, qint64 from,
                          const QByteArray &fromStamp, const Actor &actor,
                          const QDateTime &now = QDateTime::currentDateTime());

} // namespace qm::sales
