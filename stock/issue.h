#pragma once
#include "stock/card.h"
#include <QDate>
#include <QTime>

namespace qm::stock {

// The stock issue card (frmIssue), apart from its screen: stock handed from
// the main store to a section.

qint64 NextIssueNumber(const QSqlDatabase &db);

// The checks of an issue line beyond a card line's: loose units below a
// pack, and no more than `inHandUnits` (the main store's figure when the
// line was entered, in loose units).
Refusal CheckIssueLine(const CardLine &line, double inHandUnits);
// The whole packs alone, as they are entered: no more than in hand.
Refusal CheckIssuePacks(double packs, double pack, double inHandUnits);

struct IssueHeader {
    qint64 iid = 0;         // the loaded issue, or the number shown for a new one
    bool loaded = false;
    QByteArray stamp;       // of the loaded issue, as loaded (or as last saved here); none: a new issue
    qint64 section = 0;     // the receiving section; 0 when none is chosen
    QDate date;
    QTime time;
    int shift = 0;
    int user = 0;
};
struct IssueSaved {
    Refusal refusal;
    qint64 iid = 0;
    QByteArray stamp;       // of the issue as saved
    QDate date;             // as stored: a new issue's, or a loaded one's first date and time
    QString time;
};
// Saves the issue as one unit of work: the header (a new issue takes the
// next number then; a loaded one keeps its date, time and shift and gets the
// user and the section chosen now), the lines, a stock row in the section
// for every item (kept when another till made it first), and the stock moved
// by the difference between the issue's old and new lines, in the main store
// and in the sections. The stock rows it moves are locked and checked first:
// no row, in the main store or in a section, may go below zero (an issue
// changed to fewer, or to another section, takes stock back out of the
// section it went to). Refused, with nothing written: no section, no lines, a
// loaded issue that is no longer as it was loaded, too little in hand.
IssueSaved SaveIssue(const QSqlDatabase &db, const IssueHeader &header, const QString &key);

struct LoadedIssue {
    bool found = false;
    qint64 iid = 0, section = 0;
    QString sectionName, shiftName, time;
    QDate date;
    int shift = 0;
    int lines = 0;
    QByteArray stamp;       // of the issue as loaded; the save checks it
};
// Loads a saved issue for change: its lines replace this run's scratch lines.
// A number without an issue loads nothing: the screen then holds a new one.
LoadedIssue LoadIssue(const QSqlDatabase &db, qint64 iid, const QString &key);
// A saved issue's header, read without touching scratch lines.
LoadedIssue IssueCardHeader(const QSqlDatabase &db, qint64 iid);
// The saved lines of an issue, as rptIssued prints them, as the issue view
// shows them, and their value.
GridQuery IssueCardReport(qint64 iid);
GridQuery IssueViewLines(qint64 iid);
double IssueCardTotal(const QSqlDatabase &db, qint64 iid);

} // namespace qm::stock
