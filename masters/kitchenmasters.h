#pragma once
#include "common/helpers.h"
#include "common/refusal.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::masters {

// The kitchen's master data: stations (kitchen, bar, ...) with their printer
// and the menu categories each one makes, and the quick notes a café offers
// for the lines of a category (or of every one).

// --- Stations ---
struct Station {
    qint64 id = 0;
    QString name;
    QString printer;          // empty: the workstation's default printer
    QList<qint64> categories;
};
QList<Station> Stations(const QSqlDatabase &db);
// The stations' grid: id, name, printer, the categories they make.
GridQuery StationsGrid();
struct StationSaved {
    Refusal refusal;
    qint64 id = 0;
};
// Adds (id 0) or changes a station; the categories chosen are made here from
// now on (taken from any other station). Refused without a name, with the
// name of another station, or when the station was deleted meanwhile. One unit of work.
StationSaved SaveStation(const QSqlDatabase &db, qint64 id, const QString &name, const QString &printer,
                         const QList<qint64> &categories);
// Refused while categories are made at the station.
Refusal DeleteStation(const QSqlDatabase &db, qint64 id);

// --- Quick notes ---
struct QuickNote {
    qint64 id = 0;
    qint64 category = 0;      // 0: every category
    QString text;
};
// The quick notes' grid: id, category (or every one), text.
GridQuery QuickNotesGrid();
struct QuickNoteSaved {
    Refusal refusal;
    qint64 id = 0;
};
// Adds (id 0) or changes a quick note; refused without a text, with one
// longer than a line's note, for a category that is not there, and when the
// category already offers the same text.
QuickNoteSaved SaveQuickNote(const QSqlDatabase &db, qint64 id, qint64 category, const QString &text);
void DeleteQuickNote(const QSqlDatabase &db, qint64 id);

} // namespace qm::masters
