#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QTime>

namespace qm {

// The shift in force at `now`: the first shift (by SIT) whose start and end,
// compared as "HH:mm" texts, lie strictly around now, shown as
// "{SIT}      {ShiftName}"; shift 1 shown as "1    Morning" when shifts exist
// but none matches; `current` unchanged when there are no shifts. Throws
// SqlError when they cannot be read.
struct ShiftInForce {
    int number = 0;  // 0: none worked out yet
    QString text;
};
ShiftInForce WorkOutCurrentShift(const QSqlDatabase &db, const QTime &now, const ShiftInForce &current);

} // namespace qm
