#pragma once
#include "common/helpers.h"
#include "common/refusal.h"
#include "db/stockprocs.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::stock {

// What the purchase and issue cards share: lines of stock items in whole
// packs and loose units, held in a scratch table until the card is saved.

// The scratch table of a card: TempStock, TempIssue, TempCons. A
// consumption line has no cost or value; it carries its section and kind.
enum class CardKind { Purchase, Issue, Consumption };

// The key of this run's scratch lines: the workstation's name and a token of
// the running program, so two copies of the program on one computer (or two
// tills cloned with one host name) keep their lines apart.
QString ScratchKey();

struct CardLine {
    int sno = 0;
    QString code, name;
    QString present;     // the main-store quantity when entered, "packs-units"
    double cost = 0;     // per pack
    double packs = 0;
    double units = 0;
    double pack = 1;     // loose units in a pack
    double net = 0;
    qint64 section = 0;  // consumption: the section whose stock is used
    int kind = 1;        // consumption: 1 consumed, 2 wasted
};
// Cost x (packs + units / pack), to the cent; a pack size of 0 counts as 1.
double LineNet(double cost, double packs, double units, double pack);

// The refusal of a save that would take a stock row below zero, naming the
// item, the place and what it holds now.
Refusal StockBelowZero(const QSqlDatabase &db, const StockShortfall &shortfall);
// Locks the rows the movements touch and refuses when one would go below zero
// (an empty refusal when none would).
Refusal CheckStockMovements(const QSqlDatabase &db, const QList<StockMovement> &movements);

// A line's checks, in the order the screen asks them (a consumption line has no
// cost): an item that exists, figures a café can reach (whole packs and loose
// units each from zero), an in-hand figure that is a number, and for a
// consumption line a section that exists and a kind of 1 or 2.
Refusal CheckLine(const QSqlDatabase &db, CardKind kind, const CardLine &line);
// The refusal of an item code that finds no stock item.
Refusal NoSuchStockItem();
// The refusals of a section or a kind that is not there.
Refusal SectionMissing(qint64 section);
Refusal KindMissing();
// Writes a checked line (its net worked out again): a new one, or the line of
// its number. Refused, with nothing written, as CheckLine.
Refusal AddCardLine(const QSqlDatabase &db, CardKind kind, const QString &key, CardLine line);
Refusal ChangeCardLine(const QSqlDatabase &db, CardKind kind, const QString &key, CardLine line);
// Deletes line `sno` and numbers the rest 1, 2, 3 ... again, as one unit of
// work. Returns the number of lines left, or -1 when there was no such line.
int DeleteCardLine(const QSqlDatabase &db, CardKind kind, const QString &key, int sno);
QList<CardLine> CardLines(const QSqlDatabase &db, CardKind kind, const QString &key);
bool CardHasItem(const QSqlDatabase &db, CardKind kind, const QString &key, const QString &code);
// Removes this run's lines; and the lines of runs that ended (the program
// closed or crashed) on any workstation: a run's key is stamped each time it
// writes its lines, and lines whose key was not stamped for a day go.
void ClearCard(const QSqlDatabase &db, CardKind kind, const QString &key, const QDateTime &now = QDateTime::currentDateTime());

// A stored card time as the card's clock shows it ("02:05:09 PM"), whichever
// database it comes from.
QString CardTime(const QVariant &stored);

struct StockItemInfo {
    QString code, name, unitName;
    double cost = 0, packs = 0, units = 0, pack = 1;
    QString present() const;  // "packs-units"
};
// Items whose code is typed, or whose name starts with the text.
QList<StockItemInfo> FindStockItems(const QSqlDatabase &db, const QString &typed);
// The code box's look-up: the item of the code typed has its main-store
// stock brought up to date first, so the present quantity shown is current.
QList<StockItemInfo> LookUpStockItems(const QSqlDatabase &db, const QString &typed);
// The item search panel's grid.
GridQuery StockSearch(const QString &typed);

} // namespace qm::stock
