#pragma once
#include "common/helpers.h"
#include <QSqlDatabase>
#include <optional>

namespace qm::stock {

// Finding the way around the counts on the count screen.

// The item search panel's grid on a count: its items whose name starts with
// the text (code and name).
GridQuery CountItemSearch(qint64 number, const QString &typed);

// The count before `number` (older) or after it; from no count (0), older
// gives the newest. None when there is no such count.
std::optional<qint64> NeighbourCount(const QSqlDatabase &db, qint64 number, bool older);

} // namespace qm::stock
