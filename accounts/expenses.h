#pragma once
#include "common/refusal.h"
#include "common/helpers.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qm::accounts {

// The café's expenses under expense heads (Exp, ExpHead).

struct Expense {
    qint64 sno = 0;       // the loaded expense, or the serial proposed for a new one
    bool loaded = false;  // an expense taken for change, or already saved from the screen
    QDate date;
    qint64 head = 0;      // 0: none chosen
    QString details;
    QString amount;       // as typed; empty is refused, 0 is not
    int user = 0;
    QByteArray stamp;     // of the expense taken, as it was stored then
};
qint64 NextExpenseSerial(const QSqlDatabase &db);
struct ExpenseSaved {
    Refusal refusal;
    qint64 sno = 0;
};
// Adds an expense (numbered as it is saved) or changes one LoadExpense took;
// the head's name is copied from the head as it is now. A taken expense that
// another workstation changed or deleted since is refused, nothing written.
ExpenseSaved SaveExpense(const QSqlDatabase &db, const Expense &expense);
// Deletes an expense LoadExpense took; refused as a save is. Nothing taken:
// nothing happens.
Refusal DeleteExpense(const QSqlDatabase &db, const Expense &taken);
// A saved expense, with its own date, for Edit.
struct LoadedExpense {
    bool found = false;
    Expense expense;
};
LoadedExpense LoadExpense(const QSqlDatabase &db, qint64 sno);

// The entry tab's list: every expense from the day on, and its total.
GridQuery ExpensesFrom(const QDate &from);
double ExpensesFromTotal(const QSqlDatabase &db, const QDate &from);

struct ExpenseFilter {
    bool byDate = false;
    QDate from, to;
    bool byHead = false;
    qint64 head = 0;
    bool byUser = false;
    qint64 user = 0;
};
// The search: SNO, Dated, HD, Name, Details, Amount, USR (the user's name), listed and printed; and its total.
GridQuery ExpenseSearch(const ExpenseFilter &filter);
double ExpenseSearchTotal(const QSqlDatabase &db, const ExpenseFilter &filter);

// The head and user lists ("id      name").
GridQuery ExpenseHeads();
GridQuery ExpenseUsers();

// The head editor: a new head under a code of its own, a head's name changed,
// a head taken away.
Refusal AddExpenseHead(const QSqlDatabase &db, qint64 code, const QString &name);
// A head picked for change or delete, as it is stored now (name and stamp).
struct ExpenseHeadTaken {
    bool found = false;
    qint64 code = 0;
    QString name;
    QByteArray stamp;
};
ExpenseHeadTaken LoadExpenseHead(const QSqlDatabase &db, qint64 code);
// Renames the head picked; refused when the code is not the one picked or
// another workstation changed or deleted it since.
Refusal RenameExpenseHead(const QSqlDatabase &db, const ExpenseHeadTaken &taken, qint64 code, const QString &name);
void DeleteExpenseHead(const QSqlDatabase &db, qint64 code);

} // namespace qm::accounts
