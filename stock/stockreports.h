#pragma once
#include "common/helpers.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qm::stock {

// The read-only views of stock: what was bought and issued day by day, an
// item traced back to a past day, the value of the main store, and what each
// section holds, received, used and wasted. Figures in whole packs and loose
// units (0 <= units < pack size), values to the cent.

// Packs and loose units brought to 0 <= units < pack for any sign
// (2 packs and -25 of 12 -> -1 pack and 11); a pack size below 1 counts as 1.
void NormalisePacks(double &packs, double &units, double pack);

struct FlowFilter {
    bool byDate = true;
    QDate from, to;
    bool byShift = false;
    int shift = 0;
    bool byItem = false;
    QString code;
};
// Purchases into and issues out of the main store per item, day and shift.
// The list: code, name, date, shift, packs and units bought, their value,
// packs and units issued, their value, unit name. The report: date first.
GridQuery StockFlowList(const QSqlDatabase &db, const FlowFilter &filter);
GridQuery StockFlowReport(const QSqlDatabase &db, const FlowFilter &filter);

// The trace's item grid: items whose name starts with the text.
GridQuery TraceItems(const QString &typed);

struct PacksUnits {
    double packs = 0, units = 0;
};
struct ItemTrace {
    PacksUnits opening, purchased, issued, closing;
    PacksUnits counted;  // what posted counts moved since (found more: above 0)
    double pack = 1;
};
// One item's main-store stock at the start of `day`, worked back from its
// stock now (closing, as stored) by what was bought and issued and what
// counts corrected since.
ItemTrace TraceItem(const QSqlDatabase &db, const QString &code, const QDate &day);

// Every item's main-store stock and its value (rptStock).
GridQuery StockValueReport(const QSqlDatabase &db);

// The section reports. `section` 0: every section (where the report allows).
GridQuery SectionPresentStock(const QSqlDatabase &db, qint64 section);
GridQuery SectionIssued(const QSqlDatabase &db, qint64 section, const QDate &from, const QDate &to);
// `kind`: 0 all, 1 consumed, 2 wasted.
GridQuery SectionConsumed(const QSqlDatabase &db, qint64 section, int kind, const QDate &from, const QDate &to);
// What the sales of the section's menu items used through their recipes.
GridQuery SectionRecipeUse(const QSqlDatabase &db, qint64 section, const QDate &from, const QDate &to);

} // namespace qm::stock
