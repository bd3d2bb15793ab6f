/*
 * Records the café's expenses under expense heads, and manages the heads, with the queries the
 * expense screens list, search and total. A taken expense or head is changed or deleted only under
 * its row lock, inside a Transaction, and only if a stamp made when it was loaded equals one made
 * again. A new expense is numbered under the dialect's numbering lock. The head's current name is
 * copied into the expense row each time it is written. searchWhere builds the search conditions
 * for both the list and its total, so they select the same rows.
 */
#include "accounts/expenses.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "common/limits.h"

namespace qm::accounts {

namespace {

// The search's conditions; the same for the list and its total.
QString searchWhere(const ExpenseFilter &f, QVariantList &binds)
{
    // "1 = 1" lets every condition begin with AND. With byDate and byUser set, this gives " WHERE
    // 1 = 1 AND Dat >= ? AND Dat <= ? AND USR = ?" and binds from, to, user in that order.
    QString where = QStringLiteral(" WHERE 1 = 1");
    if (f.byDate) {
        where += QStringLiteral(" AND Dat >= ? AND Dat <= ?");
        binds << f.from << f.to;
    }
    if (f.byHead) {
        where += QStringLiteral(" AND EHead = ?");
        binds << f.head;
    }
    if (f.byUser) {
        where += QStringLiteral(" AND USR = ?");
        binds << f.user;
    }
    return where;
}

QByteArray expenseStamp(const QSqlDatabase &db, qint64 sno)
{
    // HName and USR are stamped too, so an expense saved again by another user, or with a newer
    // head name copied in, counts as changed.
    return DocumentStamp(db, {{QStringLiteral("SELECT SNO, Dat, EHead, HName, Details, Amount, USR FROM Exp WHERE SNO = ?"), {sno}}});
}

QByteArray headStamp(const QSqlDatabase &db, qint64 code)
{
    return DocumentStamp(db, {{QStringLiteral("SELECT EHead, HName FROM ExpHead WHERE EHead = ?"), {code}}});
}

// The expense screen shows every refusal as an error.
Refusal refuse(const QString &message, const QString &title, const QString &field = {})
{
    return {message, title, field, MsgIcon::Error};
}

Refusal changedElsewhere(const QString &what, const QString &title)
{
    return refuse(ChangedElsewhereMessage(what), title);
}

} // namespace

qint64 NextExpenseSerial(const QSqlDatabase &db) { return NextNumber(db, QStringLiteral("Exp"), QStringLiteral("SNO")); }

ExpenseSaved SaveExpense(const QSqlDatabase &db, const Expense &e)
{
    ExpenseSaved saved;
    const QString exp = QStringLiteral("Exp");
    // A head outside NumberRange is treated as not chosen, without a query.
    const bool headChosen = IsWholeInRange(double(e.head), NumberRange);
    // The message depends on loaded. For a taken expense, the head it had was removed; for a new
    // one, none was picked.
    const QString noHead = e.loaded ? QStringLiteral("The head of this expense no longer exists. Choose a head for it, please.")
                                    : QStringLiteral("Enter expense head Please");
    // This first lookup runs before the transaction. The head is read again under its lock below.
    if (!headChosen || !scalar(db, QStringLiteral("SELECT HName FROM ExpHead WHERE EHead = ?"), {e.head}).isValid()) {
        // An expense taken for change whose head was deleted is never moved
        // to another head silently: the user picks one.
        saved.refusal = refuse(noHead, exp, QStringLiteral("head"));
        return saved;
    }
    if (e.details.trimmed().isEmpty()) {
        saved.refusal = refuse(QStringLiteral("Enter Details Please"), exp, QStringLiteral("details"));
        return saved;
    }
    if (e.amount.trimmed().isEmpty()) {
        saved.refusal = refuse(QStringLiteral("Enter Amount Please"), exp, QStringLiteral("amount"));
        return saved;
    }
    // The whole text is the amount: "12-3" is not twelve. A refund may be
    // booked as a negative expense.
    bool number = false;
    // The parse's result is refused outside SignedAmountRange, and a failed parse is refused with
    // the same range message.
    const double amount = e.amount.trimmed().toDouble(&number);
    if (!number || !InRange(amount, SignedAmountRange)) {
        saved.refusal = refuse(RangeMessage(QStringLiteral("Amount"), SignedAmountRange), exp, QStringLiteral("amount"));
        return saved;
    }
    Transaction tx(db);
    // The head is held while the expense is written under it: one deleted
    // meanwhile is not written to.
    const QVariant headName = scalar(db, QStringLiteral("SELECT HName FROM ExpHead WHERE EHead = ?") + Dialect::of(db).forUpdate(), {e.head});
    // A head deleted between the first check and the lock gives the same refusal here.
    if (!headName.isValid()) {
        saved.refusal = refuse(noHead, exp, QStringLiteral("head"));
        return saved;
    }
    qint64 sno = e.sno;
    if (e.loaded) {
        // Only the expense as it was taken is changed.
        scalar(db, QStringLiteral("SELECT SNO FROM Exp WHERE SNO = ?") + Dialect::of(db).forUpdate(), {sno});
        if (expenseStamp(db, sno) != e.stamp) {
            saved.refusal = changedElsewhere(QStringLiteral("Expense %1").arg(sno), exp);
            return saved;
        }
        // headName is the head's name as stored now, so an expense whose head was renamed since it
        // was taken gets the new name.
        execute(db, QStringLiteral("UPDATE Exp SET Dat = ?, EHead = ?, HName = ?, Details = ?, Amount = ?, USR = ? WHERE SNO = ?"),
                {e.date, e.head, headName, e.details, amount, e.user, sno});
    } else {
        // Numbered now, one new expense at a time: the serial shown was only a proposal.
        Dialect::of(db).lockForNumbering(db, exp);
        // The proposed e.sno is not used.
        sno = NextExpenseSerial(db);
        execute(db, QStringLiteral("INSERT INTO Exp (SNO, Dat, EHead, HName, Details, Amount, USR) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {sno, e.date, e.head, headName, e.details, amount, e.user});
    }
    tx.commit();
    saved.sno = sno;
    return saved;
}

Refusal DeleteExpense(const QSqlDatabase &db, const Expense &taken)
{
    // An expense never loaded has nothing to delete; the empty Refusal reports nothing.
    if (!taken.loaded)
        return {};
    Transaction tx(db);
    // Locked and compared in the same way as SaveExpense, so a row changed or removed since it was
    // loaded is refused.
    scalar(db, QStringLiteral("SELECT SNO FROM Exp WHERE SNO = ?") + Dialect::of(db).forUpdate(), {taken.sno});
    if (expenseStamp(db, taken.sno) != taken.stamp)
        return changedElsewhere(QStringLiteral("Expense %1").arg(taken.sno), QStringLiteral("Exp"));
    execute(db, QStringLiteral("DELETE FROM Exp WHERE SNO = ?"), {taken.sno});
    tx.commit();
    return {};
}

LoadedExpense LoadExpense(const QSqlDatabase &db, qint64 sno)
{
    LoadedExpense l;
    // Read and stamped under the row's lock: the stamp is of what is shown.
    Transaction tx(db);
    Query q(db);
    q.exec(QStringLiteral("SELECT SNO, Dat, EHead, Details, Amount, USR FROM Exp WHERE SNO = ?") + Dialect::of(db).forUpdate(), {sno});
    if (!q.next())
        return l;
    l.found = true;
    l.expense.sno = q.value(0).toLongLong();
    l.expense.loaded = true;
    l.expense.date = q.value(1).toDate();
    l.expense.head = q.value(2).toLongLong();
    l.expense.details = q.value(3).toString();
    // Fifteen significant digits keep the stored amount intact. 1234567.89 returns as
    // "1234567.89", where QString::number's default precision of 6 would give "1.23457e+06".
    // SaveExpense parses this text again.
    l.expense.amount = QString::number(q.value(4).toDouble(), 'g', 15);
    l.expense.user = q.value(5).toInt();
    l.expense.stamp = expenseStamp(db, sno);
    q.raw().finish();
    tx.commit();
    return l;
}

GridQuery ExpensesFrom(const QDate &from)
{
    // Only the start date limits the rows; ExpensesFromTotal uses the same condition, so the total
    // matches the list.
    return {QStringLiteral("SELECT SNO, Dat AS Dated, EHead AS HD, HName AS Name, Details, Amount FROM Exp WHERE Dat >= ? ORDER BY SNO"),
            {from}};
}

double ExpensesFromTotal(const QSqlDatabase &db, const QDate &from)
{
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Exp WHERE Dat >= ?"), {from}).toDouble();
}

GridQuery ExpenseSearch(const ExpenseFilter &f)
{
    GridQuery q;
    // searchWhere fills q.binds as it appends each placeholder, so the SQL and its binds are built
    // together.
    q.sql = QStringLiteral("SELECT SNO, Dat AS Dated, EHead AS HD, HName AS Name, Details, Amount, %1 AS USR FROM Exp")
                .arg(UserNameOf(QStringLiteral("Exp.USR")))
            + searchWhere(f, q.binds) + QStringLiteral(" ORDER BY SNO");
    return q;
}


double ExpenseSearchTotal(const QSqlDatabase &db, const ExpenseFilter &f)
{
    QVariantList binds;
    const QString where = searchWhere(f, binds);
    // A fresh bind list for the same conditions, in the same order as in ExpenseSearch.
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM Exp") + where, binds).toDouble();
}

GridQuery ExpenseHeads() { return {QStringLiteral("SELECT EHead, HName FROM ExpHead ORDER BY EHead"), {}}; }

GridQuery ExpenseUsers()
{
    // The INNER JOIN lists only users who have at least one expense and a USR row; DISTINCT shows
    // each once.
    return {QStringLiteral("SELECT DISTINCT Exp.USR, USR.Name FROM Exp INNER JOIN USR ON Exp.USR = USR.UID ORDER BY Exp.USR"), {}};
}

Refusal AddExpenseHead(const QSqlDatabase &db, qint64 code, const QString &name)
{
    const QString title = QStringLiteral("Expense Head");
    if (!IsWholeInRange(double(code), NumberRange))
        return refuse(WholeRangeRefusal(QStringLiteral("Head code"), double(code), NumberRange), title);
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter the head's name."), title);
    Transaction tx(db);
    // The numbering lock puts head adds one after another, so two tills adding the same code
    // cannot both pass the check below.
    Dialect::of(db).lockForNumbering(db, QStringLiteral("ExpHead"));
    const QVariant taken = scalar(db, QStringLiteral("SELECT HName FROM ExpHead WHERE EHead = ?"), {code});
    // Returns before commit, naming the head that already holds the code.
    if (taken.isValid())
        return refuse(QStringLiteral("Head code %1 is already used by \"%2\".").arg(code).arg(taken.toString()), title);
    execute(db, QStringLiteral("INSERT INTO ExpHead (EHead, HName) VALUES (?, ?)"), {code, name.trimmed()});
    tx.commit();
    return {};
}

ExpenseHeadTaken LoadExpenseHead(const QSqlDatabase &db, qint64 code)
{
    ExpenseHeadTaken t;
    if (!IsWholeInRange(double(code), NumberRange))
        return t;
    Transaction tx(db);
    const QVariant name = scalar(db, QStringLiteral("SELECT HName FROM ExpHead WHERE EHead = ?") + Dialect::of(db).forUpdate(), {code});
    // An invalid value means no head has this code; found stays false.
    if (!name.isValid())
        return t;
    t.found = true;
    t.code = code;
    t.name = name.toString();
    t.stamp = headStamp(db, code);
    tx.commit();
    return t;
}

Refusal RenameExpenseHead(const QSqlDatabase &db, const ExpenseHeadTaken &taken, qint64 code, const QString &name)
{
    const QString title = QStringLiteral("Expense Head");
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("Enter the head's name."), title);
    // Refused unless LoadExpenseHead took this same code: a head picked as 4 and then typed as 5
    // is not renamed.
    if (!taken.found || taken.code != code)
        return refuse(QStringLiteral("Pick the head in the list first, then change its name."), title);
    Transaction tx(db);
    scalar(db, QStringLiteral("SELECT EHead FROM ExpHead WHERE EHead = ?") + Dialect::of(db).forUpdate(), {code});
    // A head renamed or deleted since it was picked gives a different stamp.
    if (headStamp(db, code) != taken.stamp)
        return changedElsewhere(QStringLiteral("Head %1").arg(code), title);
    // Only ExpHead changes. Saved expenses keep the HName copied into them until they are saved
    // again.
    execute(db, QStringLiteral("UPDATE ExpHead SET HName = ? WHERE EHead = ?"), {name.trimmed(), code});
    tx.commit();
    return {};
}

void DeleteExpenseHead(const QSqlDatabase &db, qint64 code)
{
    // An out-of-range code does nothing.
    if (!IsWholeInRange(double(code), NumberRange))
        return;
    // Expense rows are not touched. An expense still under the removed head is refused by
    // SaveExpense until another head is picked.
    execute(db, QStringLiteral("DELETE FROM ExpHead WHERE EHead = ?"), {code});
}

} // namespace qm::accounts
