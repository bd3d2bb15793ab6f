#pragma once
#include "stock/card.h"
#include <QDate>
#include <QTime>

namespace qm::stock {

// The purchase card (frmPurchase), apart from its screen.

// The number a new card would get now (it takes its number when saved).
qint64 NextCardNumber(const QSqlDatabase &db);

// The supplier of the number typed; refused when none is typed or there is no such supplier.
Refusal SupplierOf(const QSqlDatabase &db, const QString &typed, qint64 &sid);
// Said when a look-up of the supplier box finds nobody: by the number or the
// start of the name typed, or, typed nothing, that there is no supplier yet.
Refusal NoSupplierFound(const QString &typed);

// The supplier's own invoice on a card: its number (free text, kept
// trimmed) and its date, both optional.
inline constexpr int SupplierInvoiceLength = 30;
// The invoice date box as typed: blank (no date, `day` made invalid) or a day,
// a month (number or name) and a year of two or four figures, separated by
// "-", "/", "." or spaces. Refused, `day` left alone, when it is no such day
// or CheckSupplierInvoice refuses it.
Refusal ReadInvoiceDate(const QString &typed, const QDate &today, QDate &day);
// Refused: a number longer than SupplierInvoiceLength, a date after `today`
// or more than ten years before it.
Refusal CheckSupplierInvoice(const QString &number, const QDate &date, const QDate &today);
// The cards of the supplier that carry that invoice number, letter case and
// surrounding spaces aside, lowest first; `self` (a card loaded for change,
// else 0) is left out. None for a blank number. Advice for the screen to ask
// about: a save never refuses a card for it.
QList<qint64> CardsWithSupplierInvoice(const QSqlDatabase &db, qint64 sid, const QString &number, qint64 self);

struct PurchaseHeader {
    qint64 card = 0;        // the loaded card, or the number shown for a new one
    bool loaded = false;    // a saved card loaded for change
    QByteArray stamp;       // of the loaded card, as loaded (or as last saved here); none: a new card
    QString supplier;       // the supplier box as typed
    bool onCredit = false;
    QDate date;
    QTime time;
    int shift = 0;
    int user = 0;
    QString supplierInvoice;
    QDate supplierInvoiceDate;
};
struct PurchaseSaved {
    Refusal refusal;
    qint64 card = 0;
    double total = 0;
    double balance = 0;     // the supplier's balance after the posting
    QByteArray stamp;       // of the card as saved, to save it again from the same screen
    QDate date;             // as stored: a new card's, or a loaded card's first date and time
    QString time;
};
// Saves the card as one unit of work: the header (a new card takes the next
// number then; a loaded one keeps its date, time and shift and gets the
// supplier, user and terms), the lines from the scratch table, the main-store
// stock moved by the difference between the card's old and new lines, the
// current cost of the items it holds or held (each item's latest purchase
// line) and the supplier's ledger (PostPurchase). Refused, with nothing written: no or an
// unknown supplier, a supplier's invoice CheckSupplierInvoice refuses, no lines, a loaded card that is no longer as it was
// loaded (another till changed, saved over or deleted it), a change that
// would take an item's main-store stock below zero.
PurchaseSaved SavePurchase(const QSqlDatabase &db, const PurchaseHeader &header, const QString &key);

struct LoadedPurchase {
    bool found = false;
    qint64 card = 0, sid = 0;
    QString supplierName, address, shiftName;
    QDate date;
    QString time;
    bool onCredit = false;
    int shift = 0;
    int lines = 0;
    QByteArray stamp;       // of the card as loaded; the save checks it
    QString supplierInvoice;
    QDate supplierInvoiceDate;
};
// Loads a saved card for change: its lines replace this run's scratch lines.
// A number without a card loads nothing (found false): the screen then holds
// a new card, numbered when it is saved.
LoadedPurchase LoadPurchase(const QSqlDatabase &db, qint64 card, const QString &key);

// The saved lines of a card, as rptPurch prints them.
GridQuery PurchaseCardReport(qint64 card);

// --- The purchase view and the purchase/issue report ---

// A saved card's header, read without touching any scratch lines.
LoadedPurchase PurchaseCardHeader(const QSqlDatabase &db, qint64 card);
GridQuery PurchaseViewLines(qint64 card);
double PurchaseCardTotal(const QSqlDatabase &db, qint64 card);
// The cards of any supplier with that supplier's invoice number (as
// CardsWithSupplierInvoice compares it), lowest card first.
struct SupplierInvoiceCard {
    qint64 card = 0, sid = 0;
    QString supplier, number;
    QDate date, invoiceDate;
};
QList<SupplierInvoiceCard> FindSupplierInvoice(const QSqlDatabase &db, const QString &number);
// Every purchase line (with its card's supplier invoice number last), or
// every issue line, of the days from `from` to `to`.
GridQuery PurchaseIssueList(bool issued, const QDate &from, const QDate &to);

} // namespace qm::stock
