#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace qm::stock {

// What the posted counts found against the figures the program kept: per
// counted item, the expected figure at posting, the counted one and the
// difference in loose units and at cost. For a section, beside them, what
// its recipes should have used in the period and what was recorded as
// consumed and wasted there, so a loss can be told from a missed card.

struct VarianceFilter {
    std::optional<qint64> place;  // none: every place; 0 the main store
    QDate from, to;               // posting dates
};

struct VarianceLine {
    QString code, name;
    qint64 place = 0;
    QString placeName;
    qint64 count = 0;
    QDate posted;
    double pack = 1;
    // Loose units.
    double expected = 0, counted = 0, variance = 0;
    double value = 0;                 // at cost, to the money unit
    std::optional<double> percent;    // of expected; none when expected is 0
    // A section's recipe use (sales less refunds), consumption and wastage in
    // the period, loose units; none for the main store.
    std::optional<double> recipeUse, consumed, wasted;
};

struct VarianceReport {
    QList<VarianceLine> lines;  // largest absolute value first
    double totalValue = 0;
};

VarianceReport StockVariance(const QSqlDatabase &db, const VarianceFilter &filter);

// A signed figure of loose units as packs and units of the pack, the sign in
// front: 13 short of packs of 12 is "-1/1".
QString SignedPacksUnits(double looseUnits, double pack);

// The report as a table for the grid, the printed page and the spreadsheet:
// fields (named for the grids' headings), the headings in words, and rows of
// code, name, place, count no., posted, expected, counted, variance (packs/
// units text), variance value, variance % (blank when none), recipe use,
// consumed, wasted (blank for the main store).
struct VarianceTable {
    QStringList fields, headings;
    QList<QVariantList> rows;
};
VarianceTable VarianceRows(const VarianceReport &report);

} // namespace qm::stock
