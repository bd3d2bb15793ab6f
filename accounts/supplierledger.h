#pragma once
#include "common/refusal.h"
#include "common/helpers.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::accounts {

// The supplier ledger (SuppAcc): purchase postings, payments and credits,
// each with the running balance owed after it.
//
// Every unit of work that writes a supplier's ledger locks the supplier's
// row first, so entries are numbered and balances rebuilt one till at a time.

// Rebuilds the supplier's running balances, oldest entry first: a row owes
// its bill total when it has one (a purchase, on cash or credit), else its
// credit, less what it paid; each balance is kept to the cent, halves away
// from zero. The supplier's balance becomes the last one (0 without entries).
// Joins the caller's unit of work, or makes its own.
void RecalcSupplierBalance(const QSqlDatabase &db, qint64 sid);

struct SupplierInfo {
    qint64 sid = 0;
    QString name, address, contact, email, bankAccount;
    double balance = 0;
};
// Suppliers whose number is typed or whose name starts with the text.
QList<SupplierInfo> FindSuppliers(const QSqlDatabase &db, const QString &typed);
// The supplier number typed, or 0 when the text is not a whole number a
// supplier can have (a name, or 400 digits).
qint64 SupplierNumber(const QString &typed);
bool SupplierExists(const QSqlDatabase &db, qint64 sid);
double SupplierBalance(const QSqlDatabase &db, qint64 sid);

// The number a new entry would get now (the number it gets is taken when it is saved).
qint64 NextLedgerEntry(const QSqlDatabase &db, qint64 sid);
// The supplier's last 201 entries, newest first.
GridQuery LedgerGrid(qint64 sid);
// Every entry, oldest first, for rptSuppAcc.
GridQuery SupplierAccountReport(qint64 sid);

// An entry taken for change by Edit: which one, its figures and the stamp of
// it as stored then. A purchase posting is not taken (it changes through its
// card); the refusal says so.
struct LoadedLedgerEntry {
    Refusal refusal;
    qint64 sid = 0, sno = 0;  // sno 0: nothing taken
    double paid = 0, credit = 0, balance = 0;
    QString remarks;
    QByteArray stamp;
    bool loaded() const { return sno > 0; }
};
LoadedLedgerEntry LoadLedgerEntry(const QSqlDatabase &db, qint64 sid, qint64 sno);

struct LedgerEntry {
    qint64 sid = 0;
    double paid = 0;      // stored as Debit
    double credit = 0;
    QString remarks;
    int user = 0;
    QDate today;
    // The entry Edit took; it is changed only when it is this supplier's.
    // Anything else adds a new entry.
    LoadedLedgerEntry changing;
};
struct LedgerSaved {
    Refusal refusal;
    qint64 sno = 0;       // the entry written
    double balance = 0;   // the supplier's balance after it
};
// Adds a new entry under the supplier's next number, or changes the entry
// Edit took of this supplier; then rebuilds the balances; one unit of work.
// Refused, with nothing written: a supplier that does not exist, an entry
// with no amount, an amount out of its range or one that would take the
// balance out of its range, a purchase posting, an entry changed or deleted
// on another workstation since it was taken.
LedgerSaved SaveLedgerEntry(const QSqlDatabase &db, const LedgerEntry &entry);

// A purchase card's entry in its supplier's ledger.
struct PurchasePosting {
    qint64 card = 0;
    qint64 sid = 0;
    qint64 storedSid = 0;  // the supplier the card was saved with before; 0 for a new card
    double total = 0;
    bool onCredit = false; // the bill is owed (Credit), else paid at once (Debit)
    int user = 0;
    QDate day;
};
// A new card adds its own entry under the supplier's next number (an old
// card of the same number, from before the cards were cleared, keeps its
// own); a card saved before changes its entry, found by card number and the
// supplier it was stored with; a card moved to another supplier takes that
// supplier's next number. Every supplier touched has its balances rebuilt.
// Joins the caller's unit of work.
void PostPurchase(const QSqlDatabase &db, const PurchasePosting &posting);

} // namespace qm::accounts
