#pragma once
#include "common/refusal.h"
#include "common/helpers.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm::accounts {

// Bank accounts and their statements (Bank, BStat). A bank's running balance
// runs through its entries in date order (entries of one day in number
// order), so a statement of a period opens with the balance of the last entry
// dated before it. Every write to a bank's entries locks the bank's row and
// rebuilds its balances in the same unit of work.

struct BankInfo {
    qint64 code = 0;      // the bank's number; for a new bank, the one proposed
    bool loaded = false;  // an existing bank taken for change (or saved from the screen)
    QString name, accNo, title, contact;
    QByteArray stamp;     // of the bank taken, as it was stored then
};
qint64 NextBankCode(const QSqlDatabase &db);
// A bank taken for change, as it is stored now; not found: loaded stays false.
BankInfo LoadBank(const QSqlDatabase &db, qint64 code);
// Adds a bank (numbered as it is saved) or changes a loaded one. A loaded
// bank changed or deleted on another workstation since is refused, nothing
// written.
struct BankSaved {
    Refusal refusal;
    qint64 code = 0;
    QByteArray stamp;     // of the bank as saved: a second Save changes it
};
BankSaved SaveBank(const QSqlDatabase &db, const BankInfo &bank);
// Refused for a bank that does not exist or has entries.
Refusal DeleteBank(const QSqlDatabase &db, qint64 code);
bool BankExists(const QSqlDatabase &db, qint64 code);
// The banks with their balances (GRDS), and as rptBank prints them.
GridQuery BankGrid();
GridQuery BankListReport();
// The bank lists: "code      name".
GridQuery BankNames();

// Rebuilds the bank's running balances. Joins the caller's unit of work, or makes its own.
void RecalcBankBalances(const QSqlDatabase &db, qint64 bank);
// Every bank's, as the screen opens (an older program's balances ran in entry order).
void RecalcAllBankBalances(const QSqlDatabase &db);

struct BankEntry {
    qint64 nbr = 0;       // the loaded entry, or the number proposed for a new one
    bool loaded = false;  // an entry taken for change (its date stays)
    qint64 bank = 0;
    bool deposit = true;  // else a withdrawal
    QDate date;
    QString detail;
    double amount = 0;
    int user = 0;
    QByteArray stamp;     // of the entry taken, as it was stored then
};
struct EntrySaved {
    Refusal refusal;
    qint64 nbr = 0;
};
qint64 NextEntryNumber(const QSqlDatabase &db);
// An entry of the bank taken for change, as it is stored now; not found:
// loaded stays false.
BankEntry LoadBankEntry(const QSqlDatabase &db, qint64 bank, qint64 nbr);
// Saves a deposit or withdrawal: a new one takes its number as it is saved;
// only an entry taken by LoadBankEntry is changed, and it is refused, with
// nothing written, when another workstation changed or deleted it since.
EntrySaved SaveBankEntry(const QSqlDatabase &db, const BankEntry &entry);
// Deletes an entry taken by LoadBankEntry; refused as a save is.
Refusal DeleteBankEntry(const QSqlDatabase &db, const BankEntry &entry);

// The balance after the bank's last entry (0 without entries).
double CurrentBankBalance(const QSqlDatabase &db, qint64 bank);
// The bank's deposits or withdrawals (MSD, MSW).
GridQuery EntryGrid(qint64 bank, bool deposits);

enum class StatementKind { All, Deposits, Withdrawals };
// The statement of a period: SNO, Dated, Detail, Deposite, Withdrawal, Balance, USR (the user's name);
// listed, printed and exported alike.
GridQuery Statement(qint64 bank, const QDate &from, const QDate &to, StatementKind kind);
// The statement's rows as they are stored: numbers as numbers, dates as dates
// (for the spreadsheet export).
struct StatementTable {
    QStringList headers;
    QList<QVariantList> rows;
};
StatementTable StatementRows(const QSqlDatabase &db, qint64 bank, const QDate &from, const QDate &to, StatementKind kind);
// The balance after the last entry dated before `from` (0 when none).
double OpeningBalance(const QSqlDatabase &db, qint64 bank, const QDate &from);

} // namespace qm::accounts
