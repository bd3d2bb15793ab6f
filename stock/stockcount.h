#pragma once
#include "common/helpers.h"
#include "common/refusal.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>

namespace qm::stock {

// Stock counts: what is really on the shelves of one place, the main store
// (place 0) or a section, compared with the figure the program keeps.
//
// Starting a count snapshots the expected figure of every stock item of the
// place. The store keeper enters what was counted, item by item (each entry
// is stored at once, so a long count survives a closed screen; an item left
// blank is not counted and keeps its figure). Posting writes, per counted
// item, the variance (counted less the figure at posting, under the row
// locks, so movements entered since the start are not lost) and moves the
// stock to the counted figure as a movement of its own kind, which the
// recount keeps. A posted count is never changed; a wrong one is corrected
// by another count. One open count a place.

// The place shown as the screens name it: "Main Store" or the section's name.
QString PlaceName(const QSqlDatabase &db, qint64 place);
// The places a count can be of: the main store (0) first, then the sections.
GridQuery CountPlaces();

struct CountHeader {
    qint64 number = 0;
    qint64 place = 0;
    QString placeName;
    QDate date;            // started
    QTime time;
    int shift = 0;
    QString shiftName;
    int user = 0;          // who started it
    QString userName;
    bool posted = false;
    QDate postDate;
    QTime postTime;
    int postUser = 0;
    QString postUserName;
    bool opening = false;  // the place's first count: its opening stock
};

struct CountLine {
    int sno = 0;           // item order (the stock items' serial order)
    QString code, name;
    QString unitName;
    double pack = 1;       // loose units in a pack
    double cost = 0;       // per pack, at the start (at posting once posted)
    double expectedPacks = 0, expectedUnits = 0;  // at the start
    bool counted = false;
    double countedPacks = 0, countedUnits = 0;
    // Once posted: the figure at posting and the variance (counted less it).
    double postedPacks = 0, postedUnits = 0;
    double variancePacks = 0, varianceUnits = 0;
    double expectedLoose() const { return expectedPacks * pack + expectedUnits; }
    double countedLoose() const { return countedPacks * pack + countedUnits; }
    double varianceLoose() const { return variancePacks * pack + varianceUnits; }
    double varianceValue() const;  // at cost, to the money unit
};

struct StockCount {
    bool found = false;
    CountHeader header;
    QList<CountLine> lines;
};

// The place's open count, if any.
std::optional<qint64> OpenCountOf(const QSqlDatabase &db, qint64 place);
// Whether a count of the place now would be its opening stock: no count of
// it was posted yet.
bool IsOpeningCount(const QSqlDatabase &db, qint64 place);

struct CountStarted {
    Refusal refusal;
    qint64 number = 0;
};
// Starts a count of the place, numbered as it is written, with a line for
// every stock item in serial order and its expected figure there now (0 in a
// section that holds no row of it). Refused: a section that does not exist,
// no stock items, an open count of the place already (its number said; two
// tills starting at once: one wins).
CountStarted StartStockCount(const QSqlDatabase &db, qint64 place, int shift, int user, const QString &workstation,
                             const QDateTime &now = QDateTime::currentDateTime());

StockCount LoadStockCount(const QSqlDatabase &db, qint64 number);

// The counted figure of one item, stored at once: whole packs and loose units
// (none: not counted). Refused: the count is posted or gone, the item is not
// on it, a negative figure, loose units of a whole pack or more. Refusal
// fields: "packs", "units".
Refusal EnterCounted(const QSqlDatabase &db, qint64 number, const QString &code, std::optional<double> packs,
                     std::optional<double> units);

struct CountPosted {
    Refusal refusal;
    int itemsCounted = 0;
    double varianceValue = 0;  // sum of the counted items' variance at cost
};
// Posts the count as one unit of work, under the locks of every stock row it
// moves: the variance of every counted item against the figure at posting,
// the stock moved to the counted figure (a section's first row of an item is
// made and counted from its history first). Refused, with nothing written: a
// user without the edit right of counts, a count posted already (two tills
// posting one count: one wins) or gone, no item counted.
CountPosted PostStockCount(const QSqlDatabase &db, qint64 number, int user, const QDateTime &now = QDateTime::currentDateTime());

// Throws away an open count (a count started by mistake). Refused: posted,
// gone, a user without the delete right of counts.
Refusal DiscardStockCount(const QSqlDatabase &db, qint64 number, int user);

// The counts of a place (all places: none given) started in a period, newest
// first: number, place, started, state, posted, items counted, variance value.
GridQuery CountList(const QDate &from, const QDate &to, std::optional<qint64> place = std::nullopt);

// The count sheet to count on paper: every line in item order with blank
// columns to write in (Code, Name, Unit, Packs, Units). What the program
// expects is not on it: the shelf is counted as it is.
GridQuery CountSheet(qint64 number);

} // namespace qm::stock
