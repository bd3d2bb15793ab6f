#pragma once
#include <QSqlDatabase>

namespace qm::demo {

// Fills a freshly created database with a small, believable café: menu,
// order types, tables, shifts, waiters, sections, units, stock with opening
// quantities, recipes and suppliers. One unit of work; throws SqlError.
void fill(const QSqlDatabase &db);

} // namespace qm::demo
