#include "sales/invoice.h"
#include "common/format.h"
#include "common/workstation.h"
#include "sales/audit.h"
#include "sales/payments.h"
#include "sales/refund.h"
#include "sales/tablemap.h"
#include "common/helpers.h"
#include "common/money.h"
#include "common/limits.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <QMap>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::sales {


Totals CalcTotals(const QList<LineAmount> &lines, bool sts, double stsRate, double discountPercent, double typedDiscount)
{
    Totals t;
    double total = 0, quantity = 0;
    for (const LineAmount &l : lines) {
        // The running sums are rounded after every line, halves to even: the
        // total to the currency's smallest unit, the quantity to whole.
        total = RoundMoneyUnitEven(total + l.total);
        quantity = std::nearbyint(quantity + l.quantity);
    }
    t.total = total;
    t.quantity = qint64(quantity);
    t.items = int(lines.size());
    t.sts = sts ? RoundMoney(total * stsRate / 100.0) : 0;
    t.net = RoundMoney(t.total + t.sts);
    t.discount = discountPercent > 0 ? RoundMoney(t.net * discountPercent / 100.0) : typedDiscount;
    t.due = RoundMoneyUnit(t.net - t.discount);
    return t;
}

Refusal CheckLine(const Line &l)
{
    if (!std::isfinite(l.quantity) || l.quantity < 1 || l.quantity > kMaxQuantity || l.quantity != std::floor(l.quantity))
        return Refusal{QStringLiteral("Enter a quantity from 1 to %1 please.").arg(kMaxQuantity), QStringLiteral("Qty?"),
                       QStringLiteral("quantity"), MsgIcon::Warning};
    // The rate and cost come from the menu item; a figure no café charges is refused before it reaches a total.
    for (const auto &[field, value] : {std::pair{QStringLiteral("Rate"), l.rate}, std::pair{QStringLiteral("Cost"), l.cost},
                                       std::pair{QStringLiteral("The line total"), l.rate * l.quantity}})
        if (const QString refusal = RangeRefusal(field, value, AmountRange); !refusal.isEmpty())
            return Refusal{refusal, QStringLiteral("Item"), QStringLiteral("code"), MsgIcon::Warning};
    return {};
}

Refusal CheckDiscount(const Totals &totals)
{
    // The order type's percentage never exceeds the bill; a typed amount may.
    if (!std::isfinite(totals.discount) || totals.discount < 0 || totals.discount > totals.net + 0.005)
        return Refusal{QStringLiteral("The discount cannot be more than the net total. Correct it please."),
                       QStringLiteral("Discount"), QStringLiteral("discount"), MsgIcon::Error};
    return {};
}

Refusal CancelledRefusal(const QString &what, const QString &title)
{
    return Refusal{QStringLiteral("This invoice has been cancelled. It cannot be %1.").arg(what), title, QString(), MsgIcon::Error};
}

QVariant NoteValue(const QString &note)
{
    return note.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(note);
}

bool QtNumberUsed(const QSqlDatabase &db, const QString &qt, qint64 own)
{
    return CountRecords(db, QStringLiteral("InvQtNo"), QStringLiteral("QtNo = ? AND InvNo <> ?"), {qt, own}) > 0;
}

namespace {

Refusal refuse(const char *message, const char *title, const char *field, MsgIcon icon = MsgIcon::Warning)
{
    return Refusal{QString::fromLatin1(message), QString::fromLatin1(title), QString::fromLatin1(field), icon};
}

const Refusal kTableTaken = refuse("Enter a valid table # Please.", "Table", "table", MsgIcon::Error);
const Refusal kQtUsed = refuse("The inserted QTNo is already used. Try another Number please.", "QT#", "ticket");

// The persons box takes four digits.
constexpr FigureRange kPersonsRange{0, 9999, 0};

// Within the ids both databases store (a 400-digit text reads as infinity).
bool fits(const QString &text)
{
    const double v = Val(text);
    return std::isfinite(v) && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}
// A number typed in a look-up box; 0 when it is out of range.
qint64 whole(const QString &text)
{
    return fits(text) ? qint64(Val(text)) : 0;
}

} // namespace

qint64 TypedNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    return fits(text) ? qint64(Val(text)) : kNoNumber;
}

qint64 TypedPersons(const QString &text)
{
    qint64 persons = 0;
    if (!text.trimmed().isEmpty() && !ParseWholeNumber(text, kPersonsRange, persons))
        return kNoNumber;
    return persons;
}

namespace {

const Refusal kNoLines{QStringLiteral("This invoice has no items. Enter an item before saving please."),
                       QStringLiteral("Save"), QStringLiteral("code"), MsgIcon::Warning};

// What the save checks the header and the lines against, read in one statement.
struct Stored {
    OrderType order;
    bool table = false, shift = false, waiter = false;
    QStringList missing;  // codes of lines that are not on the menu
};

QStringList distinctCodes(const QList<Line> &lines)
{
    QStringList codes;
    for (const Line &l : lines)
        codes << l.code;
    codes.removeDuplicates();
    return codes;
}

QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

Stored readStored(const QSqlDatabase &db, const Header &h)
{
    const QStringList codes = distinctCodes(h.lines);
    QVariantList binds{h.table, h.shift, h.waiter};
    for (const QString &c : codes)
        binds << c;
    binds << h.orderType;
    Query q(db);
    q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM Tables WHERE TNO = ?), (SELECT COUNT(*) FROM Shifts WHERE SIT = ?), "
                          "(SELECT COUNT(*) FROM Waiters WHERE WID = ?), (SELECT COUNT(*) FROM MenuItem WHERE MCode IN (%1)), "
                          "o.OrdID, o.OrderType, o.STS, o.STSValue, o.Disc FROM (SELECT 1 AS one) x "
                          "LEFT JOIN Orders o ON o.OrdID = ?")
               .arg(codes.isEmpty() ? QStringLiteral("NULL") : marks(codes.size())),
           binds);
    Stored s;
    if (!q.next())
        return s;
    s.table = q.value(0).toLongLong() > 0;
    s.shift = q.value(1).toLongLong() > 0;
    s.waiter = q.value(2).toLongLong() > 0;
    if (!q.value(4).isNull())
        s.order = OrderType{true, q.value(4).toLongLong(), q.value(5).toString(), q.value(6).toInt() != 0, q.value(7).toDouble(),
                            q.value(8).toDouble()};
    if (q.value(3).toLongLong() < codes.size()) {
        // Rare: an item left the menu while the invoice was being entered. Say which.
        Query found(db);
        found.exec(QStringLiteral("SELECT MCode FROM MenuItem WHERE MCode IN (%1)").arg(marks(codes.size())),
                   QVariantList(codes.cbegin(), codes.cend()));
        QStringList on;
        while (found.next())
            on << found.value(0).toString();
        for (const QString &c : codes)
            if (!on.contains(c))
                s.missing << c;
    }
    return s;
}

// The header and the lines, checked against what is stored; `totals` are worked out from them.
Refusal checkHeader(const QSqlDatabase &db, const Header &h, const Stored &s, const Totals &totals, bool *tableHeld)
{
    *tableHeld = false;
    if (!h.editMode && h.lastInvDate.isValid() && h.today < h.lastInvDate)
        return Refusal{QStringLiteral("System Date is invalid. Last Invoice was saved after ")
                           + DateText(h.today),
                       QStringLiteral("System Date"), QString(), MsgIcon::Error};
    if (h.orderType <= 0 || !s.order.found)
        return refuse("Select a valid Order Type please.", "Order Type", "order");
    // The table, the shift and the figures: each one that exists, in a café's range.
    if (h.table < 0 || !s.table)
        return kTableTaken;
    // Shift 1 ("1    Morning") is the program's own when no shift covers the
    // time, or none is set up yet; any other comes from the shift table.
    if (h.shift != 1 && !s.shift)
        return refuse("Select a valid shift please.", "Shift", "shift");
    if (!IsWholeInRange(double(h.persons), kPersonsRange))
        return Refusal{RangeMessage(QStringLiteral("Persons"), kPersonsRange, true), QStringLiteral("Persons"),
                       QStringLiteral("persons"), MsgIcon::Warning};
    for (const Line &l : h.lines)
        if (const Refusal r = CheckLine(l); r.refused())
            return r;
    if (!s.missing.isEmpty())
        return Refusal{QStringLiteral("The item \"%1\" is not on the menu. Select an item please.").arg(s.missing.first()),
                       QStringLiteral("Item"), QStringLiteral("code"), MsgIcon::Warning};
    for (const auto &[field, value] : {std::pair{QStringLiteral("The invoice total"), totals.total},
                                       std::pair{QStringLiteral("STS"), totals.sts},
                                       std::pair{QStringLiteral("The net total"), totals.net}})
        if (const QString refusal = RangeRefusal(field, value, AmountRange); !refusal.isEmpty())
            return Refusal{refusal, QStringLiteral("Save"), QString(), MsgIcon::Error};
    if (const Refusal r = CheckDiscount(totals); r.refused())
        return r;
    if (h.orderType == DineIn) {
        // Another till saving the same table waits here until this one is done.
        scalar(db, QStringLiteral("SELECT TNO FROM Tables WHERE TNO = ?") + Dialect::of(db).forUpdate(), {h.table});
        Query q(db);
        // A bill split off this one, or the one this was split off (and its
        // other split-off bills), shares the table.
        // With them, the holds of the table map on it: another till's in force, and any at all.
        q.exec(QStringLiteral("SELECT COUNT(CASE WHEN o.InvNo <> ? AND COALESCE(o.SplitOf, -1) <> ? AND o.InvNo <> COALESCE(me.SplitOf, -1) "
                              "AND COALESCE(o.SplitOf, -1) <> COALESCE(me.SplitOf, -2) THEN 1 END), COUNT(*), "
                              "(SELECT COUNT(*) FROM TableHold WHERE TNO = ? AND CompN <> ? AND HeldAt >= ?), "
                              "(SELECT COUNT(*) FROM TableHold WHERE TNO = ?) "
                              "FROM InvM o LEFT JOIN InvM me ON me.InvNo = ? WHERE o.TNO = ? AND o.Locked = 1"),
               {h.invNo, h.invNo, h.table, h.till.isEmpty() ? workstation::computerName() : h.till,
                HoldCutoff(QDateTime::currentDateTime()), h.table, h.invNo, h.table});
        q.next();
        *tableHeld = q.value(3).toLongLong() > 0;
        if (q.value(0).toLongLong() > 0)
            return kTableTaken;
        // A new invoice's number is only a forecast: an open one of that number holds the table too.
        if (!h.editMode && q.value(1).toLongLong() > 0)
            return refuse("The selected table is already booked. Try another table please.", "Table", "table");
        // Another till took it from the table map and is ordering for it.
        if (q.value(2).toLongLong() > 0)
            return refuse("The selected table is already booked. Try another table please.", "Table", "table");
    }
    if (h.qtNumbers.isEmpty())
        return refuse("Enter a valid QTNo please.", "QT #", "ticket");
    if (h.waiter <= 0 || !s.waiter)
        return refuse("Select a valud waiter please.", "Waiter", "waiter");
    if (h.lines.isEmpty())
        return kNoLines;
    return {};
}

// What a till that loaded an invoice back saw: header, lines and tickets.
QList<GridQuery> invoiceDocument(qint64 invNo)
{
    return {{QStringLiteral("SELECT WID, QtNo, OrdID, TNO, Persons, NTotal, Stax, Disc, SIT, Locked, Cancelled, Rec "
                            "FROM InvM WHERE InvNo = ?"), {invNo}},
            {QStringLiteral("SELECT SNO, MCode, MName, Cost, STP, Qty, Net, COALESCE(Note, '') FROM Invoice WHERE InvNo = ? ORDER BY SNO"), {invNo}},
            {QStringLiteral("SELECT QtNo, Cancelled FROM InvQtNo WHERE InvNo = ? ORDER BY QtNo"), {invNo}}};
}

Refusal cancelledRefusal(const char *what, const char *title)
{
    return CancelledRefusal(QLatin1String(what), QLatin1String(title));
}

// What an invoice's lines sell, by menu item.
struct ItemSold {
    QString name;
    double quantity = 0;
    double net = 0;
};
QMap<QString, ItemSold> itemsSold(const QSqlDatabase &db, qint64 invNo)
{
    QMap<QString, ItemSold> items;
    Query q(db);
    q.exec(QStringLiteral("SELECT MCode, MAX(MName), SUM(COALESCE(Qty, 0)), SUM(COALESCE(Net, 0)) FROM Invoice "
                          "WHERE InvNo = ? GROUP BY MCode"), {invNo});
    while (q.next())
        items.insert(q.value(0).toString(), ItemSold{q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()});
    return items;
}

// A saved invoice changed to sell less: each item taken off goes to the audit trail.
void auditTakenOff(const QSqlDatabase &db, qint64 invNo, const QMap<QString, ItemSold> &before, const QList<Line> &after,
                   const Actor &actor)
{
    QMap<QString, double> left;
    for (const Line &l : after)
        left[l.code] += l.quantity;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const double now = left.value(it.key());
        const double off = it->quantity - now;
        if (off <= 1e-9)
            continue;
        AuditEntry e;
        e.action = now <= 1e-9 ? AuditAction::LineDeleted : AuditAction::QuantityReduced;
        e.invNo = invNo;
        e.details = QStringLiteral("%1 %2 x %3").arg(it.key(), it->name, QString::number(off));
        e.amount = it->quantity > 0 ? it->net * off / it->quantity : 0;
        WriteAudit(db, e, actor);
    }
}

SaveResult saveOnce(const QSqlDatabase &db, const Header &h)
{
    SaveResult result;
    try {
        Transaction tx(db);
        const Stored stored = readStored(db, h);
        // The totals are the lines' and the stored order type's, never a screen's.
        QList<LineAmount> amounts;
        for (const Line &l : h.lines)
            amounts << LineAmount{l.quantity * l.rate, l.quantity};
        result.totals = CalcTotals(amounts, stored.order.sts, stored.order.stsRate, stored.order.discountPercent, h.discount);
        const Totals &totals = result.totals;
        bool tableHeld = false;
        result.refusal = checkHeader(db, h, stored, totals, &tableHeld);
        if (result.refusal.refused())
            return result;
        const QString qtText = h.qtNumbers.join(QStringLiteral(", "));
        qint64 invNo = h.invNo;
        QMap<QString, ItemSold> before;
        if (h.editMode) {
            if (!h.stamp.isEmpty()) {
                // The row is locked first, so the stamp read is the one saved over.
                scalar(db, QStringLiteral("SELECT InvNo FROM InvM WHERE InvNo = ?") + Dialect::of(db).forUpdate(), {invNo});
                if (DocumentStamp(db, invoiceDocument(invNo)) != h.stamp) {
                    result.refusal = Refusal{ChangedElsewhereMessage(QStringLiteral("Invoice %1").arg(invNo)),
                                             QStringLiteral("NOT Saved"), QString(), MsgIcon::Warning};
                    return result;
                }
            }
            // Money was paid back on it: changed now, its refund would no longer
            // match. Read under the row's lock, so a refund committing now is seen.
            scalar(db, QStringLiteral("SELECT InvNo FROM InvM WHERE InvNo = ?") + Dialect::of(db).forUpdate(), {invNo});
            if (HasRefunds(db, invNo)) {
                result.refusal = RefundedRefusal(invNo, QStringLiteral("saved"), QStringLiteral("Save"));
                return result;
            }
            // A cancelled invoice stays cancelled: another till's Save cannot bring it back.
            const int written = execute(db, QStringLiteral("UPDATE InvM SET WID = ?, QtNo = ?, OrdID = ?, TNO = ?, Persons = ?, NTotal = ?, "
                                                           "Stax = ?, ServiceCh = 0, Disc = ?, SIT = ?, UID = ?, Cancelled = 0, Locked = 1 "
                                                           "WHERE InvNo = ? AND COALESCE(Cancelled, 0) = 0"),
                                        {h.waiter, qtText, h.orderType, h.table, h.persons, totals.total, totals.sts,
                                         totals.discount, h.shift, h.user, invNo});
            if (written != 1) {
                if (InvoiceExists(db, invNo)) {
                    result.refusal = cancelledRefusal("saved", "Save");
                    return result;
                }
                throw SqlError(QStringLiteral("The invoice %1 no longer exists; it was not saved.").arg(invNo));
            }
            before = itemsSold(db, invNo);
            execute(db, QStringLiteral("DELETE FROM Invoice WHERE InvNo = ?"), {invNo});
            execute(db, QStringLiteral("DELETE FROM InvQtNo WHERE InvNo = ? AND Cancelled = 0"), {invNo});
        } else {
            invNo = scalar(db, QStringLiteral("INSERT INTO InvM (Dat, InvTime, WID, QtNo, OrdID, TNO, Persons, NTotal, Stax, ServiceCh, "
                                              "Disc, SIT, UID, Rec, Remarks, Locked, Cancelled) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0, '..', 1, 0) RETURNING InvNo"),
                           {h.date, h.time, h.waiter, qtText, h.orderType, h.table, h.persons, totals.total, totals.sts,
                            totals.discount, h.shift, h.user})
                        .toLongLong();
        }
        // All the lines in one statement, numbered 1, 2, 3 ... in their order.
        RowLoader lines(db, QStringLiteral("Invoice"),
                        {QStringLiteral("InvNo"), QStringLiteral("SNO"), QStringLiteral("MCode"), QStringLiteral("MName"),
                         QStringLiteral("Cost"), QStringLiteral("STP"), QStringLiteral("Qty"), QStringLiteral("Net"),
                         QStringLiteral("RecCal"), QStringLiteral("Note")});
        int sno = 0;
        for (const Line &l : h.lines)
            lines.add({invNo, ++sno, l.code, l.name.toUpper(), l.cost, l.rate, l.quantity, l.quantity * l.rate, 0, NoteValue(l.note)});
        lines.finish();
        // The bill holds the table now.
        if (tableHeld)
            execute(db, QStringLiteral("DELETE FROM TableHold WHERE TNO = ?"), {h.table});
        if (h.editMode)
            auditTakenOff(db, invNo, before, h.lines, Actor{h.user, workstation::computerName()});
        // In one order on every till, so two saves of the same numbers wait
        // for each other instead of deadlocking.
        QStringList qts;
        for (const QString &qt : h.qtNumbers)
            qts << qt.trimmed();
        qts.sort();
        qts.removeDuplicates();
        // One statement for all of them; one this invoice holds cancelled stays so.
        if (!qts.isEmpty()) {
            QStringList rows;
            QVariantList binds{invNo};
            for (const QString &qt : std::as_const(qts)) {
                rows << QStringLiteral("(?)");
                binds << qt;
            }
            binds << invNo;
            execute(db, QStringLiteral("INSERT INTO InvQtNo (InvNo, QtNo, Cancelled, Remarks) SELECT ?, t.column1, 0, '...' "
                                       "FROM (VALUES %1) AS t WHERE NOT EXISTS "
                                       "(SELECT 1 FROM InvQtNo WHERE InvQtNo.InvNo = ? AND InvQtNo.QtNo = t.column1)")
                        .arg(rows.join(QStringLiteral(", "))),
                    binds);
        }
        tx.commit();
        result.invNo = invNo;
        return result;
    } catch (const SqlError &err) {
        if (err.kind() == SqlErrorKind::Input || err.kind() == SqlErrorKind::Lost)
            throw;
        // Refused by a key: another till took the table or a ticket number
        // between the check and the write. Say which; anything else is an error.
        // A new invoice's number is only a forecast, so it excludes nothing.
        const qint64 own = h.editMode ? h.invNo : 0;
        if (h.orderType == DineIn
            && CountRecords(db, QStringLiteral("InvM"),
                            // The key holds the table's first bill only, not the one a split-off bill came from.
                            QStringLiteral("TNO = ? AND Locked = 1 AND InvNo <> ? AND SplitOf IS NULL "
                                           "AND InvNo <> COALESCE((SELECT s.SplitOf FROM InvM s WHERE s.InvNo = ?), -1)"),
                            {h.table, own, own}) > 0) {
            result.refusal = kTableTaken;
            return result;
        }
        for (const QString &qt : h.qtNumbers)
            if (QtNumberUsed(db, qt.trimmed(), own)) {
                result.refusal = kQtUsed;
                return result;
            }
        throw;
    }
}

// Stock use, as movements of the sections preparing the items.
QList<StockMovement> movements(Query &q)
{
    QList<StockMovement> use;
    while (q.next())
        if (!q.value(1).isNull())
            use << StockMovement{q.value(0).toString(), q.value(1).toLongLong(), 0, -q.value(2).toDouble()};
    return use;
}

} // namespace

SaveResult SaveInvoice(const QSqlDatabase &db, const Header &h)
{
    try {
        return saveOnce(db, h);
    } catch (const SqlError &err) {
        // Chosen as the victim of a deadlock or a serialization clash: nothing
        // was written, so the save runs once more before the busy message.
        if (err.kind() != SqlErrorKind::Busy || Transaction::active(db))
            throw;
    }
    return saveOnce(db, h);
}

Received ReceiveInvoice(const QSqlDatabase &db, qint64 invNo)
{
    // The rest in the default method, read under the receive's own lock.
    return ReceiveInvoice(db, invNo, {}, kRestInDefault, Actor::current());
}

namespace {

Refusal receiveRefusal(const QString &message)
{
    return Refusal{message, QStringLiteral("Rcvd"), QString(), MsgIcon::Error};
}

// The payments' own checks, against the stored methods: what is left must be
// paid exactly; cash may be handed over beyond what it pays, any other method
// pays exactly what is handed over; money given back goes out of the drawer.
Refusal checkPayments(const QSqlDatabase &db, QList<PaymentEntry> &payments, double left)
{
    const QList<PayMethod> methods = PayMethods(db);
    const double unit = HalfMoneyUnit();
    double sum = 0;
    for (PaymentEntry &p : payments) {
        const auto method = std::find_if(methods.cbegin(), methods.cend(), [&](const PayMethod &m) { return m.id == p.method; });
        if (method == methods.cend())
            return receiveRefusal(QStringLiteral("The payment method %1 no longer exists.").arg(p.method));
        p.amount = RoundMoney(p.amount);
        p.tendered = RoundMoney(p.tendered);
        const bool givenBack = p.amount < 0;
        if (p.amount == 0 || (givenBack && (!method->inDrawer || p.tendered != 0))
            || (!givenBack && (method->inDrawer ? p.tendered < p.amount : p.tendered != p.amount)))
            return receiveRefusal(QStringLiteral("A payment of %1 in %2 with %3 handed over cannot be taken.")
                                      .arg(MoneyText(p.amount), method->name, MoneyText(p.tendered)));
        sum += p.amount;
    }
    if (std::abs(sum - left) > unit)
        return receiveRefusal(QStringLiteral("The payments (%1) do not pay what the invoice has left to pay (%2).")
                                  .arg(MoneyText(sum), MoneyText(left)));
    return {};
}

Received refusedReceive(const Refusal &refusal)
{
    Received r;
    static_cast<Refusal &>(r) = refusal;
    return r;
}

} // namespace

Received ReceiveInvoice(const QSqlDatabase &db, qint64 invNo, const QList<PaymentEntry> &payments, double expectedLeft,
                        const Actor &actor, const QDateTime &now)
{
    Transaction tx(db);
    // The invoice row is locked first: a second till receiving or saving the
    // same invoice waits here, and the amounts read are the ones stored now.
    Query q(db);
    q.exec(QStringLiteral("SELECT COALESCE(Cancelled, 0), COALESCE(NTotal, 0) + COALESCE(Stax, 0) - COALESCE(Disc, 0), MergedInto, "
                          "OrdID, TNO, (SELECT Valu1 FROM Info WHERE NBR = 10) "
                          "FROM InvM WHERE InvNo = ?") + Dialect::of(db).forUpdate(),
           {invNo});
    if (!q.next())
        return refusedReceive(receiveRefusal(QStringLiteral("The invoice %1 no longer exists.").arg(invNo)));
    if (q.value(0).toInt() != 0)
        return refusedReceive(cancelledRefusal("received", "Rcvd"));
    if (HasRefunds(db, invNo))
        return refusedReceive(RefundedRefusal(invNo, QStringLiteral("received again"), QStringLiteral("Rcvd")));
    if (!q.value(2).isNull())
        return refusedReceive(receiveRefusal(QStringLiteral("The invoice %1 was merged into invoice %2: receive that one.")
                                           .arg(invNo)
                                           .arg(q.value(2).toLongLong())));
    Received received;
    received.amount = RoundMoneyUnit(q.value(1).toDouble());
    // The table map's clearing (CafeSettings::clearTables), read in the same statement.
    const bool clearing = q.value(5).toString().trimmed() == QLatin1String("1");
    const qint64 dineInTable = q.value(3).toLongLong() == DineIn ? q.value(4).toLongLong() : 0;
    const double paid = RoundMoney(scalar(db, QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Payment WHERE InvNo = ?"), {invNo}).toDouble());
    const double left = RoundMoney(received.amount - paid);
    QList<PaymentEntry> taken = payments;
    if (expectedLeft == kRestInDefault) {
        const QList<PayMethod> methods = PayMethods(db);
        if (left != 0 && !methods.isEmpty()) {
            // Given back, cash goes out of the drawer: the first method in it.
            const auto drawer = std::find_if(methods.cbegin(), methods.cend(), [](const PayMethod &m) { return m.inDrawer; });
            const PayMethod &m = left < 0 && drawer != methods.cend() ? *drawer : methods.first();
            taken = {PaymentEntry{m.id, m.name, m.inDrawer, left, left < 0 ? 0 : left}};
        }
    } else if (std::abs(left - expectedLeft) > HalfMoneyUnit()) {
        return refusedReceive(receiveRefusal(QStringLiteral("The invoice %1 has %2 left to pay now, not %3: it was paid or changed on "
                                                      "another workstation. Nothing was received.")
                                           .arg(invNo)
                                           .arg(MoneyText(left), MoneyText(expectedLeft))));
    }
    if (const Refusal r = checkPayments(db, taken, left); r.refused())
        return refusedReceive(r);
    for (const PaymentEntry &p : taken)
        execute(db, QStringLiteral("INSERT INTO Payment (InvNo, PMID, Amount, Tendered, ChangeGiven, UID, CompN, Dat, PayTime) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {invNo, p.method, p.amount, p.tendered, RoundMoney(p.change()), actor.user, actor.workstation, now.date(),
                 now.time()});
    // Read after the lock, so a receive that went first is seen.
    const bool receivedBefore = scalar(db, QStringLiteral("UPDATE InvM SET Rec = ?, Locked = 0 WHERE InvNo = ? "
                                                          "RETURNING (SELECT COUNT(*) FROM RecipeQty WHERE RecipeQty.InvNo = InvM.InvNo)"),
                                       {received.amount, invNo})
                                    .toLongLong() > 0;
    // A paid dine-in table waits to be cleared, when the café clears tables by hand.
    if (clearing && dineInTable != 0)
        MarkToClear(db, dineInTable);
    // A second receive replaces the invoice's stock use and moves only the difference.
    const QString use = QStringLiteral("RecipeQty.Code, (SELECT MenuItem.SecID FROM MenuItem WHERE MenuItem.MCode = RecipeQty.MCode), "
                                       "COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)");
    QList<StockMovement> before;
    if (receivedBefore) {
        Query old(db);
        old.exec(QStringLiteral("DELETE FROM RecipeQty WHERE InvNo = ? RETURNING ") + use, {invNo});
        before = movements(old);
    }
    Query current(db);
    current.exec(QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal) "
                            "SELECT Invoice.InvNo, Invoice.MCode, Invoice.Qty, Recipe.Code, Recipe.PerRec, Recipe.QtyPU, 0 "
                            "FROM Invoice INNER JOIN Recipe ON Recipe.MCode = Invoice.MCode "
                            "INNER JOIN Stock ON Stock.Code = Recipe.Code WHERE Invoice.InvNo = ? RETURNING ") + use,
             {invNo});
    ApplyStockMovements(db, StockDelta(before, movements(current)));
    tx.commit();
    received.payments = taken;
    return received;
}

OrderType OrderTypeInfo(const QSqlDatabase &db, qint64 id)
{
    OrderType o;
    Query q(db);
    q.exec(QStringLiteral("SELECT OrdID, OrderType, STS, STSValue, Disc FROM Orders WHERE OrdID = ?"), {id});
    if (q.next())
        o = OrderType{true, q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() != 0, q.value(3).toDouble(),
                      q.value(4).toDouble()};
    return o;
}

OrderType FirstOrderType(const QSqlDatabase &db)
{
    OrderType o;
    Query q(db);
    q.exec(QStringLiteral("SELECT OrdID, OrderType, STS, STSValue, Disc FROM Orders ORDER BY OrdID LIMIT 1"));
    if (q.next())
        o = OrderType{true, q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() != 0, q.value(3).toDouble(),
                      q.value(4).toDouble()};
    return o;
}

namespace {
QList<Pick> picks(Query &q)
{
    QList<Pick> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    return rows;
}
} // namespace

QList<Pick> FindTables(const QSqlDatabase &db, const QString &typed, bool freeOnly, const QString &till)
{
    const QString text = typed.trimmed();
    // A name typed finds tables by name only: its number value (0) is Take Away's.
    const bool number = !text.isEmpty() && text.at(0).isDigit() && fits(text);
    QString sql = QStringLiteral("SELECT TNO, TableName FROM Tables WHERE (%1LOWER(TableName) LIKE LOWER(?))")
                      .arg(number ? QStringLiteral("TNO = ? OR ") : QString());
    // A dine-in is served at a table: never at Take Away's 0, nor at one with an open invoice.
    if (freeOnly)
        sql += QStringLiteral(" AND TNO <> 0 AND TNO NOT IN (SELECT TNO FROM InvM WHERE Locked = 1) "
                              "AND TNO NOT IN (SELECT TNO FROM TableHold WHERE CompN <> ? AND HeldAt >= ?)");
    QVariantList binds;
    if (number)
        binds << whole(text);
    binds << QLatin1Char('%') + text + QLatin1Char('%');
    if (freeOnly)
        binds << (till.isEmpty() ? workstation::computerName() : till) << HoldCutoff(QDateTime::currentDateTime());
    Query q(db);
    q.exec(sql + QStringLiteral(" ORDER BY TNO"), binds);
    return picks(q);
}

QList<Pick> FindWaiters(const QSqlDatabase &db, const QString &typed)
{
    const QString text = typed.trimmed();
    Query q(db);
    q.exec(QStringLiteral("SELECT WID, WaiterName FROM Waiters WHERE WID = ? OR LOWER(WaiterName) LIKE LOWER(?) ORDER BY WID"),
           {whole(text), text + QLatin1Char('%')});
    return picks(q);
}

MenuItemInfo MenuItemByCode(const QSqlDatabase &db, const QString &code)
{
    Query q(db);
    q.exec(QStringLiteral("SELECT MCode, MName, SPrice, Cost FROM MenuItem WHERE MCode = ?"), {code});
    if (!q.next())
        return {};
    const MenuItemInfo m{true, q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()};
    // A code two items share names neither.
    return q.next() ? MenuItemInfo{} : m;
}

qint64 CountMenuMatches(const QSqlDatabase &db, const QString &typed)
{
    return CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ? OR LOWER(MName) LIKE LOWER(?)"),
                        {typed, typed + QLatin1Char('%')});
}

GridQuery MenuSearch(const QString &typed)
{
    return {QStringLiteral("SELECT MenuItem.SNO, MenuItem.MCode AS \"Code\", MenuItem.MName AS \"Item Name\", "
                           "MenuItem.SPrice AS \"Rate\", MenuItem.Cost, MCategory.CategName AS \"Category\" FROM MenuItem "
                           "INNER JOIN MCategory ON MenuItem.\"CTID\" = MCategory.\"CTID\" "
                           "INNER JOIN Sections ON MenuItem.SecID = Sections.SecID "
                           "WHERE MCode = ? OR LOWER(MName) LIKE LOWER(?) ORDER BY MenuItem.SNO LIMIT 200"),
            {typed, typed + QLatin1Char('%')}};
}

bool QtNumberTaken(const QSqlDatabase &db, const QString &qt)
{
    return CountRecords(db, QStringLiteral("InvQtNo"), QStringLiteral("QtNo = ?"), {qt.trimmed()}) > 0;
}

NewInvoice NextInvoice(const QSqlDatabase &db)
{
    NewInvoice n;
    Query q(db);
    q.exec(QStringLiteral("SELECT InvNo, Dat FROM InvM ORDER BY InvNo DESC LIMIT 1"));
    if (q.next()) {
        n.forecast = q.value(0).toLongLong() + 1;
        n.lastInvDate = q.value(1).toDate();
    }
    return n;
}

PrintFigures InvoicePrintFigures(const QSqlDatabase &db, qint64 invNo, qint64 orderType)
{
    PrintFigures p;
    Query q(db);
    q.exec(QStringLiteral("SELECT Stax, Disc, NTotal FROM InvM WHERE InvNo = ?"), {invNo});
    if (!q.next())
        return p;
    p.found = true;
    p.stax = q.value(0).toDouble();
    p.disc = q.value(1).toDouble();
    p.total = q.value(2).toDouble();
    p.stsRate = LookupValue(db, QStringLiteral("Orders"), QStringLiteral("STSValue"), QStringLiteral("OrdID = ?"), {orderType}).toDouble();
    return p;
}

GridQuery InvoicePrintLines(qint64 invNo, bool laser)
{
    return {laser ? QStringLiteral("SELECT SNO, MName, Qty, STP, Net FROM Invoice WHERE InvNo = ? ORDER BY SNO")
                  : QStringLiteral("SELECT MName, Qty, STP, Net FROM Invoice WHERE InvNo = ? ORDER BY SNO"),
            {invNo}};
}

GridQuery KitchenListLines(qint64 invNo)
{
    // A line's note follows it on a row of its own, indented, with no quantity to add up.
    return {QStringLiteral("SELECT MName, Qty FROM (SELECT SNO, 0 AS Part, MName, Qty FROM Invoice WHERE InvNo = ? UNION ALL "
                           "SELECT SNO, 1, '    ' || Note, NULL FROM Invoice WHERE InvNo = ? AND COALESCE(Note, '') <> '') x "
                           "ORDER BY SNO, Part"),
            {invNo, invNo}};
}

bool InvoiceExists(const QSqlDatabase &db, qint64 invNo)
{
    return CountRecords(db, QStringLiteral("InvM"), QStringLiteral("InvNo = ?"), {invNo}) > 0;
}

LoadedInvoice LoadForEdit(const QSqlDatabase &db, qint64 invNo, bool canChange)
{
    LoadedInvoice l;
    Transaction tx(db);
    // Held until everything is read, so what is stamped is what is loaded.
    scalar(db, QStringLiteral("SELECT InvNo FROM InvM WHERE InvNo = ?") + Dialect::of(db).forUpdate(), {invNo});
    if (HasRefunds(db, invNo)) {
        l.refusal = RefundedRefusal(invNo, QStringLiteral("changed"), QStringLiteral("Edit Invoice"));
        return l;
    }
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT v.WID, v.WaiterName, v.TNO, v.Tablename, v.OrdID, v.OrderType, v.SIT, v.ShiftName, v.Persons, "
                              "v.Dat, v.InvTime, v.Disc, o.OrdID, o.OrderType, o.STS, o.STSValue, o.Disc "
                              "FROM QSaleInvM v LEFT JOIN Orders o ON o.OrdID = v.OrdID WHERE v.InvNo = ?"), {invNo});
        if (!q.next())
            return l;
        l.found = true;
        l.waiter = q.value(0).toLongLong();
        l.waiterName = q.value(1).toString();
        l.table = q.value(2).toLongLong();
        l.tableName = q.value(3).toString();
        l.orderType = q.value(4).toLongLong();
        l.orderTypeName = q.value(5).toString();
        l.shift = q.value(6).toLongLong();
        l.shiftName = q.value(7).toString();
        l.persons = q.value(8).toString();
        l.date = q.value(9).toDate();
        l.time = q.value(10).toTime();
        l.discount = q.value(11).toDouble();
        if (!q.value(12).isNull())
            l.order = OrderType{true, q.value(12).toLongLong(), q.value(13).toString(), q.value(14).toInt() != 0,
                                q.value(15).toDouble(), q.value(16).toDouble()};
    }
    {
        Query qts(db);
        qts.exec(QStringLiteral("SELECT QtNo FROM InvQtNo WHERE InvNo = ? AND Cancelled = 0"), {invNo});
        while (qts.next())
            l.qtNumbers << qts.value(0).toString();
    }
    {
        // Numbered 1, 2, 3 ... so new ones never share a number.
        Query q(db);
        q.exec(QStringLiteral("SELECT MCode, MName, Cost, STP, Qty, Net, COALESCE(Note, '') FROM Invoice WHERE InvNo = ? ORDER BY SNO"),
               {invNo});
        while (q.next())
            l.lines << Line{int(l.lines.size()) + 1, q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                            q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble(), canChange, q.value(6).toString()};
    }
    l.stamp = DocumentStamp(db, invoiceDocument(invNo));
    tx.commit();
    return l;
}

QByteArray InvoiceStamp(const QSqlDatabase &db, qint64 invNo)
{
    return DocumentStamp(db, invoiceDocument(invNo));
}

QList<OpenInvoice> OpenInvoices(const QSqlDatabase &db, bool all, const QDate &day)
{
    QList<OpenInvoice> open;
    Query q(db);
    if (all)
        q.exec(QStringLiteral("SELECT InvNo, TNO FROM InvM WHERE Locked = 1 ORDER BY InvNo DESC"));
    else
        q.exec(QStringLiteral("SELECT InvNo, TNO FROM InvM WHERE Locked = 1 AND Dat = ? ORDER BY InvNo DESC"), {day});
    while (q.next())
        open.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return open;
}

TableLists SwapLists(const QSqlDatabase &db)
{
    TableLists l;
    Query q(db);
    q.exec(QStringLiteral("SELECT TNO, 0 FROM Tables WHERE TNO <> 0 UNION ALL "
                          "SELECT TNO, 1 FROM InvM WHERE TNO <> 0 AND Locked = 1 ORDER BY 2, 1"));
    while (q.next())
        (q.value(1).toInt() == 0 ? l.all : l.occupied) << q.value(0).toLongLong();
    return l;
}

PanelLists OpenAndSwapLists(const QSqlDatabase &db, bool all, const QDate &day)
{
    PanelLists l;
    Query q(db);
    q.exec(QStringLiteral("SELECT 0, TNO, 0 FROM Tables WHERE TNO <> 0 UNION ALL "
                          "SELECT 1, TNO, 0 FROM InvM WHERE TNO <> 0 AND Locked = 1 UNION ALL "
                          "SELECT 2, TNO, InvNo FROM InvM WHERE Locked = 1 AND (? = 1 OR Dat = ?) ORDER BY 1, 3 DESC, 2"),
           {all ? 1 : 0, day});
    while (q.next()) {
        const qint64 table = q.value(1).toLongLong();
        switch (q.value(0).toInt()) {
        case 0: l.tables.all << table; break;
        case 1: l.tables.occupied << table; break;
        default: l.open.append({q.value(2).toLongLong(), table});
        }
    }
    return l;
}

void SwapTables(const QSqlDatabase &db, qint64 from, qint64 to)
{
    Transaction tx(db);
    // The invoices of `to` step aside first, so a table never holds two open
    // dine-in invoices on the way.
    const QVariant k = LookupValue(db, QStringLiteral("InvM"), QStringLiteral("InvNo"), QStringLiteral("TNO = ? AND Locked = 1"), {from});
    execute(db, QStringLiteral("UPDATE InvM SET TNO = ? WHERE TNO = ? AND Locked = 1"), {-to, to});
    // Bills split off a table's bill go with it.
    execute(db, QStringLiteral("UPDATE InvM SET TNO = ? WHERE InvNo = ? OR (TNO = ? AND Locked = 1 AND COALESCE(SplitOf, InvNo) = "
                               "(SELECT COALESCE(k.SplitOf, k.InvNo) FROM InvM k WHERE k.InvNo = ?))"),
            {to, k, from, k});
    execute(db, QStringLiteral("UPDATE InvM SET TNO = ? WHERE TNO = ? AND Locked = 1"), {from, -to});
    tx.commit();
}

} // namespace qm::sales
