/*
 * Splits a dine-in bill by moving whole quantities of its lines onto a new invoice, and merges one
 * open dine-in bill into another, each inside one transaction. Both paths first lock the invoice
 * rows with lockBill and check them with checkBill against the stamp the screen read. They then
 * recompute totals through totalsOf, rewrite the lines with writeLines, carry the KitchenSent
 * quantities along with the items, and write an audit entry on each invoice involved.
 * MergeCandidates lists the bills a merge may take in, each with the stamp that MergeInvoices
 * later compares. A refusal is returned through the result's Refusal base, and tx.commit() is
 * reached only after every check has passed.
 */
#include "sales/splitbill.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/money.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include <QMap>
#include <algorithm>
#include <cmath>

namespace qm::sales {

namespace {

// A stored line of an invoice, in its order.
struct StoredLine {
    QString code, name;
    double cost = 0, rate = 0, quantity = 0;
    // Kept as a QVariant so that a null can be told apart; writeLines stores 0 in its place.
    QVariant recCal;
    QString note;
};

// The row of an invoice, read with it locked.
struct Bill {
    bool found = false;
    qint64 invNo = 0;
    qint64 orderType = 0, table = 0, persons = 0;
    bool open = false, cancelled = false;
    double rec = 0, discount = 0;
    QVariant mergedInto;
    QString qtText;
    qint64 payments = 0, splitOpen = 0;
    QList<StoredLine> lines;
};

// Must run inside a transaction, because the forUpdate clause holds the invoice row until the
// transaction ends. When the row is missing, found stays false and the counts and lines are not
// read. Lines come back in SNO order, so list index i is line i + 1 in MoveLines.
Bill lockBill(const QSqlDatabase &db, qint64 invNo)
{
    Bill b;
    b.invNo = invNo;
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT OrdID, TNO, COALESCE(Persons, 0), COALESCE(Locked, 0), COALESCE(Cancelled, 0), COALESCE(Rec, 0), "
                              "COALESCE(Disc, 0), MergedInto, COALESCE(QtNo, '') FROM InvM WHERE InvNo = ?")
                   + Dialect::of(db).forUpdate(),
               {invNo});
        if (!q.next())
            return b;
        b.found = true;
        b.orderType = q.value(0).toLongLong();
        b.table = q.value(1).toLongLong();
        b.persons = q.value(2).toLongLong();
        // A nonzero Locked is read as open: MergeCandidates selects Locked = 1, and a merged-away
        // bill is set to Locked = 0.
        b.open = q.value(3).toInt() != 0;
        b.cancelled = q.value(4).toInt() != 0;
        b.rec = q.value(5).toDouble();
        b.discount = q.value(6).toDouble();
        b.mergedInto = q.value(7);
        b.qtText = q.value(8).toString();
    }
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM Payment WHERE InvNo = ?), "
                              "(SELECT COUNT(*) FROM InvM WHERE SplitOf = ? AND Locked = 1 AND COALESCE(Cancelled, 0) = 0)"),
               {invNo, invNo});
        // An aggregate SELECT without GROUP BY always yields exactly one row, so next() is not
        // checked.
        q.next();
        b.payments = q.value(0).toLongLong();
        b.splitOpen = q.value(1).toLongLong();
    }
    Query q(db);
    q.exec(QStringLiteral("SELECT MCode, MName, Cost, STP, Qty, RecCal, COALESCE(Note, '') FROM Invoice WHERE InvNo = ? ORDER BY SNO"),
           {invNo});
    while (q.next())
        b.lines << StoredLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(),
                              q.value(4).toDouble(), q.value(5), q.value(6).toString()};
    return b;
}

Refusal refusal(const QString &message, const QString &title, const QString &field = {}, MsgIcon icon = MsgIcon::Warning)
{
    return Refusal{message, title, field, icon};
}

// What stops a bill from being split or merged, checked with its row locked.
Refusal checkBill(const QSqlDatabase &db, const Bill &b, const QByteArray &stamp, const QString &what, const QString &title)
{
    if (!b.found)
        return refusal(QStringLiteral("The invoice %1 no longer exists.").arg(b.invNo), title, {}, MsgIcon::Error);
    if (InvoiceStamp(db, b.invNo) != stamp)
        return refusal(ChangedElsewhereMessage(QStringLiteral("Invoice %1").arg(b.invNo)), title);
    if (b.cancelled)
        return CancelledRefusal(what, title);
    if (!b.mergedInto.isNull())
        return refusal(QStringLiteral("The invoice %1 was merged into invoice %2. It cannot be %3.")
                           .arg(b.invNo)
                           .arg(b.mergedInto.toLongLong())
                           .arg(what),
                       title, {}, MsgIcon::Error);
    if (b.orderType != DineIn)
        return refusal(QStringLiteral("The invoice %1 is not a dine-in bill. Only a table's bill can be %2.").arg(b.invNo).arg(what), title);
    if (!b.open || b.rec != 0 || b.payments > 0)
        return refusal(QStringLiteral("The invoice %1 has been received or paid in part. It cannot be %2.").arg(b.invNo).arg(what), title,
                       {}, MsgIcon::Error);
    return {};
}

// Each line's amount is quantity x rate, so lines of 2 x 150 and 1 x 80 give 300 and 80. The order
// type's service tax flag and rate and its percentage discount go to CalcTotals along with the
// typed discount.
Totals totalsOf(const QList<StoredLine> &lines, const OrderType &order, double typedDiscount)
{
    QList<LineAmount> amounts;
    for (const StoredLine &l : lines)
        amounts << LineAmount{l.quantity * l.rate, l.quantity};
    return CalcTotals(amounts, order.sts, order.stsRate, order.discountPercent, typedDiscount);
}

// Replaces every line of the invoice: the old ones are deleted and the kept ones are inserted
// again with SNO renumbered from 1. Net is written as quantity x rate.
void writeLines(const QSqlDatabase &db, qint64 invNo, const QList<StoredLine> &lines)
{
    execute(db, QStringLiteral("DELETE FROM Invoice WHERE InvNo = ?"), {invNo});
    RowLoader rows(db, QStringLiteral("Invoice"),
                   {QStringLiteral("InvNo"), QStringLiteral("SNO"), QStringLiteral("MCode"), QStringLiteral("MName"),
                    QStringLiteral("Cost"), QStringLiteral("STP"), QStringLiteral("Qty"), QStringLiteral("Net"),
                    QStringLiteral("RecCal"), QStringLiteral("Note")});
    int sno = 0;
    for (const StoredLine &l : lines)
        rows.add({invNo, ++sno, l.code, l.name, l.cost, l.rate, l.quantity, l.quantity * l.rate,
                  l.recCal.isNull() ? QVariant(0) : l.recCal, NoteValue(l.note)});
    rows.finish();
}

// What the kitchen stations have been sent of an invoice, one row per station, item and note.
struct SentRow {
    qint64 station = 0;
    QString code, name, note;
    double quantity = 0;
};
QList<SentRow> sentRows(const QSqlDatabase &db, qint64 invNo)
{
    QList<SentRow> rows;
    Query q(db);
    q.exec(QStringLiteral("SELECT StID, MCode, MName, Note, Qty FROM KitchenSent WHERE InvNo = ? ORDER BY StID, MCode, Note"), {invNo});
    while (q.next())
        rows << SentRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toDouble()};
    return rows;
}

// Adds to what a station has been sent of an invoice.
void addSent(const QSqlDatabase &db, qint64 invNo, const SentRow &r)
{
    // execute's result is taken as the number of rows changed. Zero means this station has no row
    // yet for the item and note, so one is inserted with the name.
    if (execute(db, QStringLiteral("UPDATE KitchenSent SET Qty = Qty + ? WHERE InvNo = ? AND StID = ? AND MCode = ? AND Note = ?"),
                {r.quantity, invNo, r.station, r.code, r.note})
        == 0)
        execute(db, QStringLiteral("INSERT INTO KitchenSent (InvNo, StID, MCode, MName, Note, Qty) VALUES (?, ?, ?, ?, ?, ?)"),
                {invNo, r.station, r.code, r.name, r.note, r.quantity});
}

// What was sent of the moved items goes with them: of each item and note,
// as much as moves, up to what was sent.
void moveSent(const QSqlDatabase &db, qint64 from, qint64 to, const QList<StoredLine> &moved)
{
    // Keyed by code and note, summed over lines sharing them. For example, moving 2 and 1 from two
    // lines of item 201 with no note gives 3.
    QMap<QPair<QString, QString>, double> moving;
    for (const StoredLine &l : moved)
        moving[{l.code, l.note}] += l.quantity;
    // Rows arrive ordered by station, so lower stations are drained first. For example, moving 3
    // of item 201 with station 1 at 2 and station 2 at 2: station 1's row is deleted and 2 is
    // moved, then station 2 drops to 1 and 1 is moved. left goes 3, 1, 0. r is a copy, so its
    // quantity can be overwritten with take.
    for (SentRow r : sentRows(db, from)) {
        // operator[] inserts zero for an item and note that is not moving, so take is 0 and the
        // row is skipped.
        double &left = moving[{r.code, r.note}];
        const double take = std::min(left, r.quantity);
        if (take <= 0)
            continue;
        left -= take;
        // When the whole sent quantity moves, the row is deleted rather than left at zero.
        if (take >= r.quantity)
            execute(db, QStringLiteral("DELETE FROM KitchenSent WHERE InvNo = ? AND StID = ? AND MCode = ? AND Note = ?"),
                    {from, r.station, r.code, r.note});
        else
            execute(db, QStringLiteral("UPDATE KitchenSent SET Qty = Qty - ? WHERE InvNo = ? AND StID = ? AND MCode = ? AND Note = ?"),
                    {take, from, r.station, r.code, r.note});
        r.quantity = take;
        addSent(db, to, r);
    }
}

void writeTotals(const QSqlDatabase &db, qint64 invNo, const Totals &t)
{
    execute(db, QStringLiteral("UPDATE InvM SET NTotal = ?, Stax = ?, Disc = ? WHERE InvNo = ?"), {t.total, t.sts, t.discount, invNo});
}

// "201 CLASSIC BURGER x 2, 402 CAPPUCCINO x 1"
QString linesText(const QList<StoredLine> &lines)
{
    QStringList parts;
    for (const StoredLine &l : lines)
        parts << QStringLiteral("%1 %2 x %3").arg(l.code, l.name, QString::number(l.quantity));
    return parts.join(QStringLiteral(", "));
}

// Splits on commas, trims each token and drops blanks, so ticket lists can be joined without
// duplicates.
QStringList qtTokens(const QString &text)
{
    QStringList tokens;
    for (const QString &t : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty())
            tokens << t.trimmed();
    return tokens;
}

const QString kSplitTitle = QStringLiteral("Split");
const QString kMergeTitle = QStringLiteral("Merge");

} // namespace

// The moves are validated before anything is locked. Each quantity must be finite, not negative,
// whole and at most kMaxQuantity. Zero moves are ignored, and several moves of one line, numbered
// from 1, are added up.
SplitResult MoveLines(const QSqlDatabase &db, qint64 invNo, const QByteArray &stamp, const QList<LineMove> &moves,
                      const Actor &actor, const QDateTime &now)
{
    SplitResult result;
    auto refuse = [&](const Refusal &r) {
        static_cast<Refusal &>(result) = r;
        return result;
    };
    // What each line gives, the moves of one line added up.
    QMap<int, double> moving;
    for (const LineMove &m : moves) {
        if (!std::isfinite(m.quantity) || m.quantity < 0 || m.quantity != std::floor(m.quantity) || m.quantity > kMaxQuantity)
            return refuse(refusal(QStringLiteral("Enter a whole quantity to move please."), kSplitTitle, QStringLiteral("quantity")));
        if (m.quantity > 0)
            moving[m.line] += m.quantity;
    }
    if (moving.isEmpty())
        return refuse(refusal(QStringLiteral("Enter the quantity to move on at least one line please."), kSplitTitle,
                              QStringLiteral("quantity")));

    Transaction tx(db);
    const Bill b = lockBill(db, invNo);
    if (const Refusal r = checkBill(db, b, stamp, QStringLiteral("split"), kSplitTitle); r.refused())
        return refuse(r);
    QList<StoredLine> stays, moved;
    for (int i = 0; i < b.lines.size(); ++i) {
        const StoredLine &l = b.lines.at(i);
        // take() removes each matched entry, so whatever remains afterwards names a line number
        // the invoice does not have. A line with no move gets 0.
        const double q = moving.take(i + 1);
        // The check uses the summed moves: a line of 3 with moves of 2 and 2 asks for 4 and is
        // refused.
        if (q > l.quantity)
            return refuse(refusal(QStringLiteral("Line %1 (%2) has %3: enter a quantity from 0 to %3 to move please.")
                                      .arg(i + 1)
                                      .arg(l.name, QString::number(l.quantity)),
                                  kSplitTitle, QStringLiteral("quantity")));
        // A partly moved line lands in both lists. For a line of 3 with 1 moved, the new bill gets
        // 1 and the original keeps 2.
        if (q > 0) {
            moved << l;
            moved.last().quantity = q;
        }
        if (l.quantity - q > 0) {
            stays << l;
            stays.last().quantity = l.quantity - q;
        }
    }
    if (!moving.isEmpty())
        return refuse(refusal(QStringLiteral("The invoice %1 has no line %2.").arg(invNo).arg(moving.firstKey()), kSplitTitle,
                              QStringLiteral("quantity")));
    // At least one item must remain, so the original bill is never emptied by a split.
    if (stays.isEmpty())
        return refuse(refusal(QStringLiteral("Everything would move: leave at least one item on invoice %1 please.").arg(invNo),
                              kSplitTitle, QStringLiteral("quantity")));

    const OrderType order = OrderTypeInfo(db, b.orderType);
    // A typed discount stays with the original bill; a percentage applies to each.
    result.original = totalsOf(stays, order, b.discount);
    result.split = totalsOf(moved, order, 0);
    // Only the original is checked, since the split bill is given no typed discount.
    if (CheckDiscount(result.original).refused())
        return refuse(refusal(QStringLiteral("The discount of invoice %1 (%2) would be more than its net total (%3) once these items "
                                             "move. Lower the discount first please.")
                                  .arg(invNo)
                                  .arg(MoneyText(b.discount), MoneyText(result.original.net)),
                              kSplitTitle, QStringLiteral("discount"), MsgIcon::Error));

    // The new bill: no ticket of its own, no persons; the QT# text names the
    // original's tickets (the unique key keeps each ticket on one invoice).
    result.newInvNo = scalar(db, QStringLiteral("INSERT INTO InvM (Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Disc, Stax, "
                                                "ServiceCh, Rec, Remarks, UID, Locked, Cancelled, SplitOf) "
                                                "SELECT Dat, InvTime, TNO, OrdID, WID, SIT, 0, QtNo, ?, ?, ?, 0, 0, Remarks, ?, 1, 0, COALESCE(SplitOf, InvNo) "
                                                "FROM InvM WHERE InvNo = ? RETURNING InvNo"),
                             {result.split.total, result.split.discount, result.split.sts, actor.user, invNo})
                          .toLongLong();
    // The insert above copies the original's date, time, table, order type and remarks. The new
    // bill opens with Persons 0, Rec 0 and SplitOf set to the original's own SplitOf or else its
    // number, so a split of a split still points at the first bill. Its totals are the split's;
    // the original's are rewritten here.
    writeTotals(db, invNo, result.original);
    writeLines(db, invNo, stays);
    writeLines(db, result.newInvNo, moved);
    // Runs after the lines are written and uses the moved quantities, so the new bill shows as
    // sent what the kitchen already had of those items.
    moveSent(db, invNo, result.newInvNo, moved);

    const QString text = linesText(moved);
    // One entry is written on each invoice, both carrying the split bill's due amount and the same
    // list of moved items.
    WriteAudit(db,
               AuditEntry{AuditAction::BillSplit, invNo, b.qtText,
                          QStringLiteral("Moved to invoice %1: %2").arg(result.newInvNo).arg(text), result.split.due, {}},
               actor, now);
    WriteAudit(db,
               AuditEntry{AuditAction::BillSplit, result.newInvNo, b.qtText,
                          QStringLiteral("Split off invoice %1: %2").arg(invNo).arg(text), result.split.due, {}},
               actor, now);
    tx.commit();
    return result;
}

// Lists open, uncancelled dine-in bills not merged away, other than invNo, with NTotal + Stax -
// Disc rounded by RoundMoneyUnit. Nothing is locked here. Each stamp is read in the same
// transaction, after the query's scope closes, and MergeInvoices later compares it.
QList<MergeCandidate> MergeCandidates(const QSqlDatabase &db, qint64 invNo)
{
    QList<MergeCandidate> list;
    Transaction tx(db);
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT InvM.InvNo, InvM.TNO, COALESCE(Tables.TableName, ''), "
                              "COALESCE(InvM.NTotal, 0) + COALESCE(InvM.Stax, 0) - COALESCE(InvM.Disc, 0) FROM InvM "
                              "LEFT JOIN Tables ON Tables.TNO = InvM.TNO WHERE InvM.Locked = 1 AND InvM.OrdID = ? "
                              "AND COALESCE(InvM.Cancelled, 0) = 0 AND InvM.MergedInto IS NULL AND InvM.InvNo <> ? ORDER BY InvM.InvNo"),
               {qint64(DineIn), invNo});
        while (q.next())
            list << MergeCandidate{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                                   RoundMoneyUnit(q.value(3).toDouble()), {}};
    }
    for (MergeCandidate &c : list)
        c.stamp = InvoiceStamp(db, c.invNo);
    tx.commit();
    return list;
}

MergeResult MergeInvoices(const QSqlDatabase &db, qint64 into, const QByteArray &intoStamp, qint64 from,
                          const QByteArray &fromStamp, const Actor &actor, const QDateTime &now)
{
    MergeResult result;
    auto refuse = [&](const Refusal &r) {
        static_cast<Refusal &>(result) = r;
        return result;
    };
    // Refused before the transaction starts, since locking the same row twice would be pointless.
    if (into == from)
        return refuse(refusal(QStringLiteral("An invoice cannot be merged with itself. Choose another invoice please."), kMergeTitle));

    Transaction tx(db);
    // Locked in order of number, so two tills merging the same pair cannot deadlock.
    Bill bills[2];
    // For into 57 and from 42, intoFirst is false: row 42 is locked first into bills[1], then 57
    // into bills[0]. Index 0 is therefore always the receiving bill, whatever the lock order.
    const bool intoFirst = into < from;
    bills[intoFirst ? 0 : 1] = lockBill(db, std::min(into, from));
    bills[intoFirst ? 1 : 0] = lockBill(db, std::max(into, from));
    const Bill &a = bills[0];  // into
    const Bill &b = bills[1];  // from
    if (const Refusal r = checkBill(db, a, intoStamp, QStringLiteral("merged"), kMergeTitle); r.refused())
        return refuse(r);
    if (const Refusal r = checkBill(db, b, fromStamp, QStringLiteral("merged"), kMergeTitle); r.refused())
        return refuse(r);
    // Only the bill being merged away is checked for open splits; the receiving bill may still
    // have them.
    if (b.splitOpen > 0)
        return refuse(refusal(QStringLiteral("Bills split off invoice %1 are still open: merge them into it first.").arg(from),
                              kMergeTitle));

    // Both bills passed checkBill as dine-in, so the receiving bill's order type serves for the
    // combined lines.
    const OrderType order = OrderTypeInfo(db, a.orderType);
    QList<StoredLine> lines = a.lines;
    lines += b.lines;
    // Typed discounts add up, so 20 on one bill and 10 on the other leave 30 on the merged bill.
    // The result is refused if this exceeds its net total.
    result.totals = totalsOf(lines, order, a.discount + b.discount);
    if (const Refusal r = CheckDiscount(result.totals); r.refused())
        return refuse(refusal(r.message, kMergeTitle, {}, MsgIcon::Error));

    // The receiving bill's tickets come first, then new ones from the other: "12, 13" and "13, 15"
    // give "12, 13, 15".
    QStringList qts = qtTokens(a.qtText);
    for (const QString &t : qtTokens(b.qtText))
        if (!qts.contains(t))
            qts << t;
    execute(db, QStringLiteral("UPDATE InvM SET NTotal = ?, Stax = ?, Disc = ?, Persons = ?, QtNo = ? WHERE InvNo = ?"),
            {result.totals.total, result.totals.sts, result.totals.discount, a.persons + b.persons,
             qts.join(QStringLiteral(", ")), into});
    writeLines(db, into, lines);
    // The ticket rows move to the receiving invoice, so each ticket still belongs to exactly one
    // invoice.
    execute(db, QStringLiteral("UPDATE InvQtNo SET InvNo = ? WHERE InvNo = ?"), {into, from});
    execute(db, QStringLiteral("DELETE FROM Invoice WHERE InvNo = ?"), {from});
    // The kitchen has had the other bill's items: they count as sent for this one.
    for (const SentRow &r : sentRows(db, from))
        addSent(db, into, r);
    // Runs only after every sent row has been added to the receiving bill.
    execute(db, QStringLiteral("DELETE FROM KitchenSent WHERE InvNo = ?"), {from});
    // The merged-away row itself stays, emptied. Locked = 0 marks it closed, and MergedInto makes
    // checkBill refuse it and MergeCandidates leave it out.
    execute(db, QStringLiteral("UPDATE InvM SET NTotal = 0, Stax = 0, Disc = 0, Persons = 0, QtNo = '', Locked = 0, MergedInto = ? "
                               "WHERE InvNo = ?"),
            {into, from});

    // Totals of the moved bill alone, with its own discount, give the amount recorded in both
    // audit entries.
    const Totals moved = totalsOf(b.lines, order, b.discount);
    const QString text = linesText(b.lines);
    WriteAudit(db,
               AuditEntry{AuditAction::BillsMerged, into, qts.join(QStringLiteral(", ")),
                          QStringLiteral("Invoice %1 (table %2) merged in: %3").arg(from).arg(b.table).arg(text), moved.due, {}},
               actor, now);
    WriteAudit(db,
               AuditEntry{AuditAction::BillsMerged, from, b.qtText,
                          QStringLiteral("Merged into invoice %1 (table %2): %3").arg(into).arg(a.table).arg(text), moved.due, {}},
               actor, now);
    tx.commit();
    return result;
}

} // namespace qm::sales
