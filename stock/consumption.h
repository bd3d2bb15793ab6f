#pragma once
#include "stock/card.h"
#include <QDate>

namespace qm::stock {

// Consumption and wastage cards (frmConsumption), apart from the screen:
// stock a section used outside the recipes, or threw away.

enum ConsumptionKind { Consumed = 1, Wasted = 2 };

qint64 NextConsumptionNumber(const QSqlDatabase &db);

// Items the section holds whose code is typed, or whose name starts with the
// text, with the section's quantity (brought up to date first for a code typed).
QList<StockItemInfo> LookUpSectionItems(const QSqlDatabase &db, const QString &typed, qint64 section);
// The item search panel's grid: the section's items by name.
GridQuery SectionStockSearch(const QString &typed, qint64 section);

struct ConsumptionHeader {
    qint64 card = 0;     // the loaded card, or the number shown for a new one
    bool loaded = false;
    QByteArray stamp;    // of the loaded card, as loaded (or as last saved here); none: a new card
    qint64 section = 0;  // 0 when none is chosen
    int kind = Consumed;
    QDate date;
    int user = 0;
    QString computer;    // the workstation saving it
};
struct ConsumptionSaved {
    Refusal refusal;
    qint64 card = 0;
    QByteArray stamp;    // of the card as saved
};
// Saves the card as one unit of work: the header (a new card takes the next
// number then; a loaded one keeps its date and workstation and gets the user,
// section and kind chosen now), the lines valued at the items' cost of the
// moment, and the sections' stock moved by the difference between the card's
// old and new lines. The stock rows it moves are locked and checked first: no
// section row may go below zero. Refused, with nothing written: no section,
// no lines, a loaded card that is no longer as it was loaded, too little in
// hand.
ConsumptionSaved SaveConsumption(const QSqlDatabase &db, const ConsumptionHeader &header, const QString &key);

struct LoadedConsumption {
    bool found = false;
    qint64 card = 0, section = 0;
    QString sectionName;
    QDate date;
    int kind = Consumed;
    int lines = 0;
    QByteArray stamp;    // of the card as loaded; the save checks it
};
// Loads a saved card for change: its lines replace this run's scratch lines
// (with no in-hand figure, as a line entered afresh would have). A number
// without a card loads nothing: the screen then holds a new card.
LoadedConsumption LoadConsumption(const QSqlDatabase &db, qint64 card, const QString &key);
LoadedConsumption ConsumptionCardHeader(const QSqlDatabase &db, qint64 card);
// A saved card's lines, as the view shows them and the card prints them.
GridQuery ConsumptionCardLines(qint64 card);

} // namespace qm::stock
