/*
 * Keeps each supplier's ledger (SuppAcc) and stored balance, from manual payments and adjustments
 * and from purchase cards posted to it. Each write runs in a Transaction that first locks the
 * supplier's row. RecalcSupplierBalance then walks the entries in SNO order, rewriting each
 * running balance and the Supplier total, before commit. Manual entries are taken with
 * LoadLedgerEntry and changed only while their stamp is unchanged. Entries carrying a card
 * reference or bill total are refused there and written only through PostPurchase. SNO is numbered
 * per supplier.
 */
#include "accounts/supplierledger.h"
#include "common/money.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "common/limits.h"
#include <cmath>
#include <tuple>

namespace qm::accounts {

namespace {

// The selected value is discarded; only the row lock it takes matters.
void lockSupplier(const QSqlDatabase &db, qint64 sid)
{
    scalar(db, QStringLiteral("SELECT SID FROM Supplier WHERE SID = ?") + Dialect::of(db).forUpdate(), {sid});
}

} // namespace

void RecalcSupplierBalance(const QSqlDatabase &db, qint64 sid)
{
    if (!IsWholeInRange(double(sid), NumberRange))
        return;  // no supplier has that number
    Transaction tx(db);
    lockSupplier(db, sid);
    struct Row {
        qint64 sno;
        double stored, owed, paid;
    };
    QList<Row> rows;
    {
        Query q(db);
        // All rows are read first, and the reading Query goes out of scope before any update runs
        // on the connection.
        q.exec(QStringLiteral("SELECT SNO, Balance, BillTot, Credit, Debit FROM SuppAcc WHERE SID = ? ORDER BY SNO"), {sid});
        while (q.next()) {
            const double bill = q.value(2).toDouble();
            // An entry with a bill total owes that total, and its Credit is not added. A cash
            // purchase stored as BillTot 300 and Debit 300 leaves the balance unchanged. A credit
            // purchase stored as BillTot 300 and Credit 300 raises it by 300, not 600.
            rows << Row{q.value(0).toLongLong(), q.value(1).toDouble(), bill > 0 ? bill : q.value(3).toDouble(),
                        q.value(4).toDouble()};
        }
    }
    double balance = 0;
    Query write(db);
    bool prepared = false;
    for (const Row &r : std::as_const(rows)) {
        // Rounded at each step so unchanged rows compare equal to their stored value. Owed 500,
        // then paid 200, then credit 50 give 500, 300 and 350.
        balance = RoundMoney(balance + r.owed - r.paid);
        if (balance == r.stored)
            continue;  // only rows whose balance moved are written
        // Prepared once, and only when a first row needs writing.
        if (!prepared)
            write.prepare(QStringLiteral("UPDATE SuppAcc SET Balance = ? WHERE SID = ? AND SNO = ?"));
        prepared = true;
        write.run({balance, sid, r.sno});
    }
    // The final running balance, or 0 with no entries, becomes Supplier.Balance.
    execute(db, QStringLiteral("UPDATE Supplier SET Balance = ? WHERE SID = ?"), {balance, sid});
    tx.commit();
}

QList<SupplierInfo> FindSuppliers(const QSqlDatabase &db, const QString &typed)
{
    const QString t = typed.trimmed();
    QList<SupplierInfo> found;
    Query q(db);
    // A case-insensitive prefix match on the name, or an exact SID. Any % or _ typed acts as a
    // LIKE wildcard. Empty text matches every supplier with a name. Text that is not a number
    // binds SID 0.
    q.exec(QStringLiteral("SELECT SID, Name, Address, Balance, Contact, Email, BankAcc FROM Supplier "
                          "WHERE LOWER(Name) LIKE LOWER(?) OR SID = ? ORDER BY SID"),
           {t + QLatin1Char('%'), SupplierNumber(t)});
    while (q.next())
        found << SupplierInfo{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(4).toString(),
                              q.value(5).toString(), q.value(6).toString(), q.value(3).toDouble()};
    return found;
}

qint64 SupplierNumber(const QString &typed)
{
    qint64 sid = 0;
    // Text such as "12a" or "" gives 0.
    return ParseWholeNumber(typed, NumberRange, sid) ? sid : 0;
}

bool SupplierExists(const QSqlDatabase &db, qint64 sid)
{
    // A number no supplier can have is not looked for (it would not bind).
    if (!IsWholeInRange(double(sid), NumberRange))
        return false;
    return CountRecords(db, QStringLiteral("Supplier"), QStringLiteral("SID = ?"), {sid}) > 0;
}

double SupplierBalance(const QSqlDatabase &db, qint64 sid)
{
    if (!IsWholeInRange(double(sid), NumberRange))
        return 0;
    // 0 both for a missing supplier and for a NULL Balance.
    return scalar(db, QStringLiteral("SELECT COALESCE(Balance, 0) FROM Supplier WHERE SID = ?"), {sid}).toDouble();
}

qint64 NextLedgerEntry(const QSqlDatabase &db, qint64 sid)
{
    // Counted within one supplier, so suppliers 3 and 7 can each have an SNO 1.
    return NextNumberWhere(db, QStringLiteral("SuppAcc"), QStringLiteral("SNO"), QStringLiteral("SID = ?"), {sid});
}

GridQuery LedgerGrid(qint64 sid)
{
    // Newest entries only: with the highest SNO at 450, the grid shows SNO 250 to 450, newest
    // first, or fewer rows where numbers are missing.
    return {QStringLiteral("SELECT SNO AS SNo, Dat, Details, BillTot, Credit, Debit, Balance FROM SuppAcc WHERE SID = ? "
                           "AND SNO >= (SELECT COALESCE(MAX(SNO), 0) - 200 FROM SuppAcc WHERE SID = ?) ORDER BY SNO DESC"),
            {sid, sid}};
}

GridQuery SupplierAccountReport(qint64 sid)
{
    return {QStringLiteral("SELECT Dat, RefNo, Details, BillTot, Credit, Debit, Balance FROM SuppAcc WHERE SID = ? "
                           "ORDER BY SNO, Dat, RefNo"),
            {sid}};
}

namespace {

// What an entry is, as far as a change of it goes (its balance follows the
// entries before it, so it is left out).
QByteArray entryStamp(const QSqlDatabase &db, qint64 sid, qint64 sno)
{
    return DocumentStamp(db, {{QStringLiteral("SELECT SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, USR FROM SuppAcc "
                                              "WHERE SID = ? AND SNO = ?"),
                               {sid, sno}}});
}

// True while every running balance of the supplier is one a café can owe.
bool balancesInRange(const QSqlDatabase &db, qint64 sid)
{
    // As for banks, ABS makes one bound cover overdrawn balances too.
    const double largest = scalar(db, QStringLiteral("SELECT COALESCE(MAX(ABS(Balance)), 0) FROM SuppAcc WHERE SID = ?"), {sid}).toDouble();
    return InRange(largest, FigureRange{0, MaxBalance, 2});
}

QString balanceRefusal()
{
    return RangeMessage(QStringLiteral("The supplier's balance"), FigureRange{-MaxBalance, MaxBalance, 2})
           + QStringLiteral(" Nothing was saved.");
}

// The ledger screen shows every refusal as an error.
Refusal refuse(const QString &message, const QString &title, const QString &field = {})
{
    return {message, title, field, MsgIcon::Error};
}

Refusal postingRefusal(qint64 sno, qint64 card)
{
    return refuse(QStringLiteral("Entry %1 is the posting of Purchase Card # %2; change it on its purchase card.").arg(sno).arg(card),
                  QStringLiteral("Supplier"));
}

} // namespace

LoadedLedgerEntry LoadLedgerEntry(const QSqlDatabase &db, qint64 sid, qint64 sno)
{
    LoadedLedgerEntry l;
    // Read and stamped under the row's lock: the stamp is of what is shown.
    Transaction tx(db);
    Query q(db);
    q.exec(QStringLiteral("SELECT RefNo, BillTot, Credit, Debit, Balance, Details FROM SuppAcc WHERE SID = ? AND SNO = ?")
               + Dialect::of(db).forUpdate(),
           {sid, sno});
    // The transaction is left uncommitted, and only the refusal is set.
    if (!q.next()) {
        l.refusal = refuse(QStringLiteral("Entry %1 of this supplier no longer exists.").arg(sno), QStringLiteral("Supplier"));
        return l;
    }
    // A reference or bill total marks a purchase card's posting; it is refused and not loaded.
    if (q.value(0).toLongLong() != 0 || q.value(1).toDouble() != 0) {
        l.refusal = postingRefusal(sno, q.value(0).toLongLong());
        return l;
    }
    l.sid = sid;
    l.sno = sno;
    l.credit = q.value(2).toDouble();
    // Debit holds the amount paid.
    l.paid = q.value(3).toDouble();
    l.balance = q.value(4).toDouble();
    l.remarks = q.value(5).toString();
    l.stamp = entryStamp(db, sid, sno);
    q.raw().finish();
    tx.commit();
    return l;
}

LedgerSaved SaveLedgerEntry(const QSqlDatabase &db, const LedgerEntry &e)
{
    LedgerSaved saved;
    if (e.sid <= 0 || !SupplierExists(db, e.sid)) {
        saved.refusal = refuse(QStringLiteral("Enter a valid Supplier code please."), QStringLiteral("Supplier"), QStringLiteral("supplier"));
        return saved;
    }
    // Both zero is refused; one zero is accepted.
    if (e.paid == 0 && e.credit == 0) {
        saved.refusal = refuse(QStringLiteral("Enter amount please."), QStringLiteral("Amount"), QStringLiteral("credit"));
        return saved;
    }
    // Paid is checked before Credit; the first one out of range is reported with its own box.
    for (const auto &[field, value, box] : {std::tuple{QStringLiteral("Paid Amount"), e.paid, QStringLiteral("paid")},
                                            std::tuple{QStringLiteral("Credit Amount"), e.credit, QStringLiteral("credit")}}) {
        const QString outside = RangeRefusal(field, value, AmountRange);
        if (!outside.isEmpty()) {
            saved.refusal = refuse(outside, QStringLiteral("Amount"), box);
            return saved;
        }
    }
    // Typed remarks are stored as typed. Without them, a payment reads "Amount paid " and anything
    // else "Amount Adjustment".
    const QString remarks = !e.remarks.trimmed().isEmpty() ? e.remarks
                            : e.paid > 0                  ? QStringLiteral("Amount paid ")
                                                          : QStringLiteral("Amount Adjustment");
    Transaction tx(db);
    lockSupplier(db, e.sid);
    // Only the entry Edit took of this very supplier is changed: an entry of
    // another supplier that shares its number is never written over.
    qint64 sno = e.changing.loaded() && e.changing.sid == e.sid ? e.changing.sno : 0;
    if (sno == 0) {
        // Numbered now, with the supplier locked: a payment or purchase saved
        // on another till meanwhile keeps its own entry.
        sno = NextLedgerEntry(db, e.sid);
        // RefNo 0 and BillTot 0 mark the entry as manual, so LoadLedgerEntry can take it later.
        // Balance is filled by the recalculation.
        execute(db, QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                                   "VALUES (?, ?, ?, 0, ?, 0, ?, ?, 0, ?)"),
                {e.sid, sno, e.today, remarks, e.credit, e.paid, e.user});
    } else {
        // Made under the supplier's lock; an entry changed or deleted since Edit took it is
        // refused.
        if (entryStamp(db, e.sid, sno) != e.changing.stamp) {
            saved.refusal = refuse(ChangedElsewhereMessage(QStringLiteral("Entry %1 of this supplier").arg(sno)), QStringLiteral("Supplier"));
            return saved;
        }
        Query posting(db);
        // Checked again under the lock before writing, so a card's posting is never overwritten
        // here.
        posting.exec(QStringLiteral("SELECT RefNo FROM SuppAcc WHERE SID = ? AND SNO = ? AND (RefNo <> 0 OR BillTot <> 0)"), {e.sid, sno});
        if (posting.next()) {
            saved.refusal = postingRefusal(sno, posting.value(0).toLongLong());
            return saved;
        }
        // Dat and RefNo are not set, so the entry keeps its date and stays manual.
        execute(db, QStringLiteral("UPDATE SuppAcc SET Details = ?, Credit = ?, Debit = ?, USR = ? WHERE SID = ? AND SNO = ?"),
                {remarks, e.credit, e.paid, e.user, e.sid, sno});
    }
    RecalcSupplierBalance(db, e.sid);
    // Returning before commit undoes the entry and the rebuilt balances.
    if (!balancesInRange(db, e.sid)) {
        saved.refusal = refuse(balanceRefusal(), QStringLiteral("Amount"), e.paid > 0 ? QStringLiteral("paid") : QStringLiteral("credit"));
        return saved;  // rolled back
    }
    // Read inside the transaction, so it is the balance just rebuilt.
    saved.balance = SupplierBalance(db, e.sid);
    tx.commit();
    saved.sno = sno;
    return saved;
}

void PostPurchase(const QSqlDatabase &db, const PurchasePosting &p)
{
    Transaction tx(db);
    // Both suppliers, lower number first, as every till takes them.
    const qint64 other = p.storedSid > 0 && p.storedSid != p.sid ? p.storedSid : 0;
    // A card moved from supplier 7 to 3 locks 3, then 7. With no other supplier, both bounds are
    // p.sid, which is locked twice by the same transaction.
    for (qint64 sid : {std::min(p.sid, other ? other : p.sid), std::max(p.sid, other)})
        if (sid > 0)
            lockSupplier(db, sid);
    const QString details = QStringLiteral("Purchase Card # %1").arg(p.card);
    // Both kinds carry BillTot, which the recalculation counts as owed. A cash card also stores
    // the total as paid (Debit), so it nets to 0.
    const double credit = p.onCredit ? p.total : 0, debit = p.onCredit ? 0 : p.total;
    QVariant day = p.day;
    bool written = false;
    if (p.storedSid > 0) {
        // The card's own entry: the newest with its number (payments carry
        // none), as older cards of that number came before it.
        const qint64 own = scalar(db, QStringLiteral("SELECT COALESCE(MAX(SNO), 0) FROM SuppAcc WHERE SID = ? AND RefNo = ?"),
                                  {p.storedSid, p.card}).toLongLong();
        if (own > 0 && other) {
            // Moved to another supplier: the entry leaves the old ledger, keeping its date.
            day = scalar(db, QStringLiteral("SELECT Dat FROM SuppAcc WHERE SID = ? AND SNO = ?"), {other, own});
            execute(db, QStringLiteral("DELETE FROM SuppAcc WHERE SID = ? AND SNO = ?"), {other, own});
        } else if (own > 0) {
            // Here storedSid equals p.sid. written is true only when exactly one row changed; Dat
            // is left as it was.
            written = execute(db, QStringLiteral("UPDATE SuppAcc SET Details = ?, BillTot = ?, Credit = ?, Debit = ?, USR = ? "
                                                 "WHERE SID = ? AND SNO = ?"),
                              {details, p.total, credit, debit, p.user, p.sid, own}) == 1;
        }
    }
    // Inserted for a new card, a moved one, or one whose old entry was not found. It is numbered
    // after the locks, with p.day unless a moved entry's date was taken.
    if (!written)
        execute(db, QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                {p.sid, NextLedgerEntry(db, p.sid), day, p.card, details, p.total, credit, debit, p.user});
    // Both ledgers are rebuilt inside the same transaction before commit.
    RecalcSupplierBalance(db, p.sid);
    if (other)
        RecalcSupplierBalance(db, other);
    tx.commit();
}

} // namespace qm::accounts
