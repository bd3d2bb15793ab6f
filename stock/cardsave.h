#pragma once
#include "common/refusal.h"
#include "stock/card.h"
#include <QDate>
#include <QTime>
#include <functional>

namespace qm::stock {

// The header of any stock card, as numbers. A card uses the fields it has:
// the purchase its supplier and terms, the issue and consumption their
// section, the consumption its kind and workstation.
struct CardHeader {
    qint64 number = 0;      // the loaded card, or the number shown for a new one
    bool loaded = false;    // a saved card loaded for change (or saved from this screen)
    QByteArray stamp;       // of the loaded card, as loaded; none: a new card
    qint64 place = 0;       // the supplier (purchase) or the section (issue, consumption)
    bool onCredit = false;
    int kind = 1;           // consumption: 1 consumed, 2 wasted
    QDate date;
    QTime time;
    int shift = 0;
    int user = 0;
    QString computer;
    QString supplierInvoice;    // purchase: the supplier's own invoice number; empty: none
    QDate supplierInvoiceDate;  // purchase: its date; invalid: none
};

// What a save wrote.
struct CardStored {
    Refusal refusal;
    qint64 number = 0;
    QByteArray stamp;       // of the card as saved, to save it again from the same screen
    QDate date;             // as stored: a new card's, or a loaded card's first date and time
    QString time;
    double total = 0;       // purchase: the card's total
    double balance = 0;     // purchase: the supplier's balance after the posting
};

// Handed to a card's own step of the save, once the stock it moves is
// locked and checked.
struct CardSaving {
    const QSqlDatabase &db;
    const CardHeader &header;
    qint64 number = 0;
    bool existed = false;
    qint64 storedPlace = 0;   // the supplier or section the card had before this save
    QList<StockMovement> before, after;
    CardStored &stored;
};

// How one kind of card is kept and how its lines move stock.
struct CardRules {
    // Main store in (purchase); main store out and into the section (issue);
    // out of the section (consumption).
    enum class Moves { IntoStore, StoreToSection, OutOfSection };

    CardKind kind;
    QString document;       // "Purchase card", for the changed-elsewhere refusal
    QString header, number, place;   // header table, its number and supplier/section columns
    QString lines, lineNumber;       // lines table and its card column
    QString dateColumn, timeColumn;  // timeColumn empty: the card keeps no time
    QString insertHeader;            // values: created(number, header)
    QString updateHeader;            // values: changed(header), then the number
    QString copyLines;               // from the scratch table; binds the number and the key
    QString loadLines;               // into the scratch table; binds the key and the number
    QList<GridQuery> (*stampOf)(qint64 number);
    QVariantList (*created)(qint64 number, const CardHeader &header);
    QVariantList (*changed)(const CardHeader &header);
    Moves moves;
    bool lockEveryItem = false;      // lock each item held or taken off, moved or not
    Refusal noLines;
    // The card's own step after the stock check, before the stock moves
    // (the purchase's costs and supplier posting); a refusal rolls back.
    Refusal (*settle)(CardSaving &saving) = nullptr;
};

// The three cards.
const CardRules &CardRulesOf(CardKind kind);

// What a card's saved lines moved, with `place` the supplier or section.
QList<StockMovement> CardMovements(const QSqlDatabase &db, const CardRules &rules, qint64 number, qint64 place);

// The header's checks before a save: a supplier that exists and the
// supplier's invoice (purchase), a section chosen that exists (issue,
// consumption) and a kind of 1 or 2 (consumption).
Refusal CheckCardHeader(const QSqlDatabase &db, CardKind kind, const CardHeader &header);

// Saves a card as one unit of work: refused when this run has no lines;
// a loaded card is locked and saved only over what was loaded (its stamp);
// a new one takes the next number then, one at a time; its lines are
// written afresh from the scratch lines; the stock rows the difference
// between the old and new lines moves are locked in the fixed order and
// checked (none below zero); the card's own step; the stock moved.
// The header's own checks (supplier, section, kind) are the caller's.
CardStored SaveCard(const QSqlDatabase &db, const CardRules &rules, const CardHeader &header, const QString &key);

// Loads a saved card for change, as one unit of work: this run's scratch
// lines are cleared, the card is locked, `readHeader` reads its header
// (false: no such card, nothing loaded), its lines are copied to the scratch
// lines and its stamp taken. Returns the number of lines copied.
struct CardLoaded {
    bool found = false;
    int lines = 0;
    QByteArray stamp;
};
CardLoaded LoadCard(const QSqlDatabase &db, const CardRules &rules, qint64 number, const QString &key,
                    const std::function<bool()> &readHeader);

} // namespace qm::stock
