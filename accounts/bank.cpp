/*
 * Keeps bank accounts (Bank) and their dated deposit and withdrawal entries (BStat), and builds
 * the queries the bank screens list, print and export. Every write runs in one Transaction that
 * locks the bank's row first. Entry writes then rebuild all of that bank's running balances before
 * commit, so a balance outside the allowed range undoes the whole write. A bank or entry taken for
 * change is written only if a stamp of its row, made when it was loaded, still equals one made
 * again under the lock. New banks and entries get their numbers inside the transaction, after the
 * dialect's numbering lock.
 */
#include "accounts/bank.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "common/columns.h"
#include "common/limits.h"

namespace qm::accounts {

namespace {

// The bank screen shows every refusal as an error.
Refusal missing(const QString &message, const QString &title, const QString &field) { return {message, title, field, MsgIcon::Error}; }

// Locks the bank's row: one till at a time writes its entries. A code no
// bank can have finds none.
bool lockBank(const QSqlDatabase &db, qint64 bank)
{
    // A code outside NumberRange returns false without a query, the same answer as a bank that is
    // not stored.
    if (!IsWholeInRange(double(bank), NumberRange))
        return false;
    // The dialect's forUpdate() suffix makes this read take the row lock, which lasts until the
    // caller's transaction ends.
    const QVariant v = scalar(db, QStringLiteral("SELECT BSNO FROM Bank WHERE BSNO = ?") + Dialect::of(db).forUpdate(), {bank});
    // No row, or a null BSNO, reads as false.
    return v.isValid() && !v.isNull();
}

QByteArray bankStamp(const QSqlDatabase &db, qint64 code)
{
    // The stamp covers every column the bank screen edits, so a later change to any of them, or
    // the row's removal, makes a new stamp differ from the one kept in BankInfo.
    return DocumentStamp(db, {{QStringLiteral("SELECT BSNO, Name, AccNo, AcTitle, Contact FROM Bank WHERE BSNO = ?"), {code}}});
}

// An entry as far as a change of it goes (its balance follows the entries before it).
QByteArray entryStamp(const QSqlDatabase &db, qint64 bank, qint64 nbr)
{
    return DocumentStamp(db, {{QStringLiteral("SELECT NBR, BSNO, Dat, Detail, Deposite, Withdrawal, USR FROM BStat "
                                              "WHERE BSNO = ? AND NBR = ?"),
                               {bank, nbr}}});
}

// True while every running balance of the bank is one a café can hold.
bool balancesInRange(const QSqlDatabase &db, qint64 bank)
{
    // ABS counts overdrawn balances too. With running balances -700, 20 and 300 the largest is
    // 700, so one bound checks both ends. COALESCE gives 0 for a bank with no entries.
    const double largest = scalar(db, QStringLiteral("SELECT COALESCE(MAX(ABS(Bal)), 0) FROM BStat WHERE BSNO = ?"), {bank}).toDouble();
    return InRange(largest, FigureRange{0, MaxBalance, 2});
}

Refusal changedElsewhere(const QString &what)
{
    return missing(ChangedElsewhereMessage(what), QStringLiteral("Bank"), QString());
}

// Each balance is summed from the entries, not read from BStat.Bal. The LEFT JOIN keeps banks
// without entries; their SUM is NULL and the outer COALESCE turns it into 0.
const QString kBalances = QStringLiteral(
    "SELECT Bank.BSNO, Bank.Name, Bank.AccNo, Bank.AcTitle, Bank.Contact, "
    "COALESCE(SUM(COALESCE(BStat.Deposite, 0) - COALESCE(BStat.Withdrawal, 0)), 0) AS Bal FROM Bank "
    "LEFT JOIN BStat ON BStat.BSNO = Bank.BSNO GROUP BY Bank.BSNO, Bank.Name, Bank.AccNo, Bank.AcTitle, Bank.Contact");

} // namespace

// Only a proposal for the screen: SaveBank numbers a new bank again under the numbering lock.
qint64 NextBankCode(const QSqlDatabase &db) { return NextNumber(db, QStringLiteral("Bank"), QStringLiteral("BSNO")); }

bool BankExists(const QSqlDatabase &db, qint64 code)
{
    if (!IsWholeInRange(double(code), NumberRange))
        return false;
    return CountRecords(db, QStringLiteral("Bank"), QStringLiteral("BSNO = ?"), {code}) > 0;
}

BankSaved SaveBank(const QSqlDatabase &db, const BankInfo &b)
{
    BankSaved saved;
    // Boxes are checked in this order and only the first empty one is reported; the third argument
    // names the box at fault.
    if (b.name.trimmed().isEmpty())
        saved.refusal = missing(QStringLiteral("Enter the Box please"), QStringLiteral("Name"), QStringLiteral("name"));
    else if (b.accNo.trimmed().isEmpty())
        saved.refusal = missing(QStringLiteral("Enter the Box please"), QStringLiteral("Ac/No"), QStringLiteral("accountNo"));
    else if (b.title.trimmed().isEmpty())
        saved.refusal = missing(QStringLiteral("Enter the Title please"), QStringLiteral("Ac Title"), QStringLiteral("accountTitle"));
    else if (b.contact.trimmed().isEmpty())
        saved.refusal = missing(QStringLiteral("Enter the Box please"), QStringLiteral("Contact"), QStringLiteral("contact"));
    if (saved.refusal.refused())
        return saved;
    // Each early return below leaves the transaction uncommitted.
    Transaction tx(db);
    qint64 code = b.code;
    if (b.loaded) {
        // Only the bank as it was taken is changed: not one another till
        // changed or deleted meanwhile.
        lockBank(db, code);
        // lockBank's result is not tested here; a bank deleted meanwhile is caught because its
        // stamp no longer matches.
        if (bankStamp(db, code) != b.stamp) {
            saved.refusal = changedElsewhere(QStringLiteral("Bank %1").arg(code));
            return saved;
        }
        execute(db, QStringLiteral("UPDATE Bank SET Name = ?, AccNo = ?, AcTitle = ?, Contact = ? WHERE BSNO = ?"),
                {b.name.trimmed(), b.accNo.trimmed(), b.title.trimmed(), b.contact.trimmed(), code});
    } else {
        // The numbering lock is taken before the next code is read, so two tills adding banks at
        // once cannot read the same highest BSNO. The proposed b.code is not used.
        Dialect::of(db).lockForNumbering(db, QStringLiteral("Bank"));
        code = NextBankCode(db);
        execute(db, QStringLiteral("INSERT INTO Bank (BSNO, Name, AccNo, AcTitle, Contact) VALUES (?, ?, ?, ?, ?)"),
                {code, b.name.trimmed(), b.accNo.trimmed(), b.title.trimmed(), b.contact.trimmed()});
    }
    // Made after the write and before commit, so it matches what is stored; the screen keeps it,
    // and a second Save of the same bank passes the comparison above.
    saved.stamp = bankStamp(db, code);
    tx.commit();
    // Set only after commit, so a refused save returns code 0.
    saved.code = code;
    return saved;
}

BankInfo LoadBank(const QSqlDatabase &db, qint64 code)
{
    BankInfo b;
    // Read and stamped under the row's lock: the stamp is of what is shown.
    if (!IsWholeInRange(double(code), NumberRange))
        return b;
    Transaction tx(db);
    Query q(db);
    q.exec(QStringLiteral("SELECT BSNO, Name, AccNo, AcTitle, Contact FROM Bank WHERE BSNO = ?") + Dialect::of(db).forUpdate(), {code});
    // No such bank: the transaction is left uncommitted and loaded stays false.
    if (!q.next())
        return b;
    b.code = q.value(0).toLongLong();
    b.loaded = true;
    b.name = q.value(1).toString();
    b.accNo = q.value(2).toString();
    b.title = q.value(3).toString();
    b.contact = q.value(4).toString();
    b.stamp = bankStamp(db, code);
    // Ends the open result set before the transaction is committed while q is still alive.
    q.raw().finish();
    tx.commit();
    return b;
}

Refusal DeleteBank(const QSqlDatabase &db, qint64 code)
{
    Transaction tx(db);
    // lockBank both proves the bank exists and holds its row. SaveBankEntry locks the same row
    // before writing, so no entry can appear between the count below and the delete.
    if (!lockBank(db, code))
        return missing(QStringLiteral("Enter a valid Bank  please"), QStringLiteral("Bank"), QStringLiteral("name"));
    if (CountRecords(db, QStringLiteral("BStat"), QStringLiteral("BSNO = ?"), {code}) > 0)
        return missing(QStringLiteral("Bank Can not be deleted. Some records are attached to the Bank."), QStringLiteral("Bank"), QString());
    execute(db, QStringLiteral("DELETE FROM Bank WHERE BSNO = ?"), {code});
    tx.commit();
    return {};
}

GridQuery BankGrid() { return {kBalances + QStringLiteral(" ORDER BY Bank.BSNO"), {}}; }

GridQuery BankListReport()
{
    // Wraps the balance query as a derived table only to put its columns in the report's order,
    // Balance before AcTitle.
    return {QStringLiteral("SELECT BSNO, Name, AccNo, Contact, Bal, AcTitle FROM (") + kBalances + QStringLiteral(") b ORDER BY BSNO"), {}};
}

GridQuery BankNames() { return {QStringLiteral("SELECT BSNO, Name FROM Bank ORDER BY BSNO"), {}}; }

void RecalcBankBalances(const QSqlDatabase &db, qint64 bank)
{
    Transaction tx(db);
    lockBank(db, bank);
    // A running sum in Dat, then NBR, order. Day 1 #3 deposit 100, day 1 #5 withdrawal 30 and day
    // 2 #4 deposit 50 get 100, 70 and 120; #4 comes after #5 because the date comes first. The
    // bank is bound twice, once for the subquery and once for the outer match.
    execute(db, QStringLiteral("UPDATE BStat SET Bal = x.B FROM (SELECT NBR, SUM(COALESCE(Deposite, 0) - COALESCE(Withdrawal, 0)) "
                               "OVER (ORDER BY Dat, NBR ROWS UNBOUNDED PRECEDING) AS B FROM BStat WHERE BSNO = ?) x "
                               "WHERE BStat.BSNO = ? AND BStat.NBR = x.NBR"),
            {bank, bank});
    tx.commit();
}

void RecalcAllBankBalances(const QSqlDatabase &db)
{
    Transaction tx(db);
    // The count is discarded. The query runs only to lock every Bank row, in BSNO order, before
    // any balance is rewritten.
    scalar(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT BSNO FROM Bank ORDER BY BSNO") + Dialect::of(db).forUpdate()
                   + QStringLiteral(") b"));
    // The same running sum as RecalcBankBalances, partitioned by BSNO so each bank starts from
    // zero. Rows are matched on both NBR and BSNO.
    execute(db, QStringLiteral("UPDATE BStat SET Bal = x.B FROM (SELECT NBR, BSNO, SUM(COALESCE(Deposite, 0) - COALESCE(Withdrawal, 0)) "
                               "OVER (PARTITION BY BSNO ORDER BY Dat, NBR ROWS UNBOUNDED PRECEDING) AS B FROM BStat) x "
                               "WHERE BStat.NBR = x.NBR AND BStat.BSNO = x.BSNO"));
    tx.commit();
}

// NBR is counted over all of BStat, not per bank.
qint64 NextEntryNumber(const QSqlDatabase &db) { return NextNumber(db, QStringLiteral("BStat"), QStringLiteral("NBR")); }

EntrySaved SaveBankEntry(const QSqlDatabase &db, const BankEntry &e)
{
    EntrySaved saved;
    if (e.detail.trimmed().isEmpty()) {
        saved.refusal = missing(QStringLiteral("Fill the box Please"), QStringLiteral("Details"), QStringLiteral("details"));
        return saved;
    }
    // Zero and negative amounts are refused: a withdrawal is a positive amount with deposit false.
    if (e.amount <= 0) {
        saved.refusal = missing(QStringLiteral("Enter the Amount, please"), QStringLiteral("Null Value"), QStringLiteral("amount"));
        return saved;
    }
    if (const QString outside = RangeRefusal(QStringLiteral("Amount"), e.amount, AmountRange); !outside.isEmpty()) {
        saved.refusal = missing(outside, QStringLiteral("Amount"), QStringLiteral("amount"));
        return saved;
    }
    Transaction tx(db);
    // Checked inside the transaction with the row held, so the bank cannot be deleted before the
    // entry is written.
    if (!lockBank(db, e.bank)) {
        saved.refusal = missing(QStringLiteral("Bank does not exist. Enter the Bank Name, please"), QStringLiteral("Bank ?"),
                                QStringLiteral("bank"));
        return saved;
    }
    // Exactly one column carries the amount: a withdrawal of 40 stores Deposite 0 and Withdrawal
    // 40.
    const double deposit = e.deposit ? e.amount : 0, withdrawal = e.deposit ? 0 : e.amount;
    qint64 nbr = e.nbr;
    // A loaded number outside NumberRange cannot match a stored entry, so it is refused as changed
    // elsewhere.
    if (e.loaded && !IsWholeInRange(double(nbr), NumberRange)) {
        saved.refusal = changedElsewhere(QStringLiteral("Entry %1 of this bank").arg(nbr));
        return saved;
    }
    if (e.loaded) {
        // Only the entry as it was taken is changed.
        if (entryStamp(db, e.bank, nbr) != e.stamp) {
            saved.refusal = changedElsewhere(QStringLiteral("Entry %1 of this bank").arg(nbr));
            return saved;
        }
        // Dat is not set, so a changed entry keeps its date and its place in the running order.
        execute(db, QStringLiteral("UPDATE BStat SET Detail = ?, Deposite = ?, Withdrawal = ?, USR = ? WHERE NBR = ? AND BSNO = ?"),
                {e.detail, deposit, withdrawal, e.user, nbr, e.bank});
    } else {
        // Numbered now, one new entry at a time: the number shown was only a proposal.
        Dialect::of(db).lockForNumbering(db, QStringLiteral("BStat"));
        nbr = NextEntryNumber(db);
        // Bal is stored as 0 and filled in by the recalculation below.
        execute(db, QStringLiteral("INSERT INTO BStat (NBR, BSNO, Dat, Detail, Deposite, Withdrawal, Bal, USR) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                {nbr, e.bank, e.date, e.detail, deposit, withdrawal, e.user});
    }
    // Rebuilt inside this transaction, after the write, so the range check sees the new balances.
    RecalcBankBalances(db, e.bank);
    // Returning before commit undoes both the entry's write and the rebuilt balances.
    if (!balancesInRange(db, e.bank)) {
        saved.refusal = missing(RangeMessage(QStringLiteral("The bank's balance"), FigureRange{-MaxBalance, MaxBalance, 2})
                                    + QStringLiteral(" Nothing was saved."),
                                QStringLiteral("Amount"), QStringLiteral("amount"));
        return saved;  // rolled back
    }
    tx.commit();
    saved.nbr = nbr;
    return saved;
}

BankEntry LoadBankEntry(const QSqlDatabase &db, qint64 bank, qint64 nbr)
{
    BankEntry e;
    if (!IsWholeInRange(double(bank), NumberRange) || !IsWholeInRange(double(nbr), NumberRange))
        return e;
    // Read and stamped under the row's lock: the stamp is of what is shown.
    Transaction tx(db);
    Query q(db);
    q.exec(QStringLiteral("SELECT NBR, BSNO, Dat, Detail, Deposite, Withdrawal, USR FROM BStat WHERE BSNO = ? AND NBR = ?")
               + Dialect::of(db).forUpdate(),
           {bank, nbr});
    if (!q.next())
        return e;
    // nbr and bank are taken from the arguments the WHERE matched.
    e.nbr = nbr;
    e.loaded = true;
    e.bank = bank;
    e.date = q.value(2).toDate();
    e.detail = q.value(3).toString();
    const double deposit = q.value(4).toDouble(), withdrawal = q.value(5).toDouble();
    // Only a positive withdrawal makes a withdrawal. Deposite 0 and Withdrawal 40 load as a
    // withdrawal of 40. Both 0 load as a deposit of 0. When both are positive, it loads as a
    // deposit of the Deposite amount.
    e.deposit = deposit > 0 || withdrawal <= 0;
    e.amount = e.deposit ? deposit : withdrawal;
    e.user = q.value(6).toInt();
    e.stamp = entryStamp(db, bank, nbr);
    q.raw().finish();
    tx.commit();
    return e;
}

Refusal DeleteBankEntry(const QSqlDatabase &db, const BankEntry &e)
{
    Transaction tx(db);
    // lockBank runs first and takes the lock even when a later test fails. An entry never loaded,
    // out of range, or whose stamp changed gets the same refusal.
    if (!lockBank(db, e.bank) || !e.loaded || !IsWholeInRange(double(e.nbr), NumberRange) || entryStamp(db, e.bank, e.nbr) != e.stamp)
        return changedElsewhere(QStringLiteral("Entry %1 of this bank").arg(e.nbr));
    execute(db, QStringLiteral("DELETE FROM BStat WHERE BSNO = ? AND NBR = ?"), {e.bank, e.nbr});
    // Every later entry's balance depends on this one, so all are rebuilt before commit.
    RecalcBankBalances(db, e.bank);
    tx.commit();
    return {};
}

double CurrentBankBalance(const QSqlDatabase &db, qint64 bank)
{
    // Same Dat, NBR order as the recalculation, newest first, so the row picked carries the final
    // running balance; no entries reads as 0.
    return scalar(db, QStringLiteral("SELECT Bal FROM BStat WHERE BSNO = ? ORDER BY Dat DESC, NBR DESC LIMIT 1"), {bank}).toDouble();
}

GridQuery EntryGrid(qint64 bank, bool deposits)
{
    return {deposits ? QStringLiteral("SELECT NBR, Dat AS Dated, Detail, Deposite, Bal AS Balance FROM BStat "
                                      "WHERE BSNO = ? AND Deposite > 0 ORDER BY Dat, NBR")
                     : QStringLiteral("SELECT NBR, Dat AS Dated, Detail, Withdrawal, Bal AS Balance FROM BStat "
                                      "WHERE BSNO = ? AND Withdrawal > 0 ORDER BY Dat, NBR"),
            {bank}};
}

GridQuery Statement(qint64 bank, const QDate &from, const QDate &to, StatementKind kind)
{
    // Both dates are inclusive. UserNameOf supplies the expression placed at %1 that shows the
    // user's name.
    QString sql = QStringLiteral("SELECT NBR AS SNO, Dat AS Dated, Detail, Deposite, Withdrawal, Bal AS Balance, %1 AS USR FROM BStat "
                                 "WHERE BSNO = ? AND Dat >= ? AND Dat <= ?").arg(UserNameOf(QStringLiteral("BStat.USR")));
    // StatementKind::All adds no filter.
    if (kind == StatementKind::Deposits)
        sql += QStringLiteral(" AND Deposite > 0");
    else if (kind == StatementKind::Withdrawals)
        sql += QStringLiteral(" AND Withdrawal > 0");
    return {sql + QStringLiteral(" ORDER BY Dat, NBR"), {bank, from, to}};
}

StatementTable StatementRows(const QSqlDatabase &db, qint64 bank, const QDate &from, const QDate &to, StatementKind kind)
{
    StatementTable t;
    const GridQuery s = Statement(bank, from, to, kind);
    Query q(db);
    q.exec(s.sql, s.binds);
    // The headings the listed grid shows.
    for (const char *field : {"SNO", "Dated", "Detail", "Deposite", "Withdrawal", "Balance", "USR"})
        t.headers << ColumnOf(QString::fromLatin1(field)).heading;
    // Values are converted in the SELECT's column order: number, date, text, three doubles, then
    // the user's name, matching the headers above.
    while (q.next())
        t.rows << QVariantList{q.value(0).toLongLong(), q.value(1).toDate(), q.value(2).toString(), q.value(3).toDouble(),
                               q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toString()};
    return t;
}

double OpeningBalance(const QSqlDatabase &db, qint64 bank, const QDate &from)
{
    // Strictly before from, so entries dated on from itself are in the statement, not in its
    // opening balance; 0 when there is none.
    return scalar(db, QStringLiteral("SELECT Bal FROM BStat WHERE BSNO = ? AND Dat < ? ORDER BY Dat DESC, NBR DESC LIMIT 1"),
                  {bank, from}).toDouble();
}

} // namespace qm::accounts
