#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QTime>

namespace qm {

// The shift in force at `now`: "{SIT}      {ShiftName}" of the first shift (by
// SIT) whose start and end, compared as "HH:mm" texts, lie strictly around
// now; "1    Morning" when shifts exist but none matches; `current` unchanged
// when there are no shifts. Throws SqlError when they cannot be read.
QString WorkOutCurrentShift(const QSqlDatabase &db, const QTime &now, const QString &current);

} // namespace qm
