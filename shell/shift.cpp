/*
 * Works out which shift is in force at a given time by scanning the Shifts table in SIT order.
 */
#include "shell/shift.h"
#include "db/query.h"

namespace qm {

ShiftInForce WorkOutCurrentShift(const QSqlDatabase &db, const QTime &now, const ShiftInForce &current)
{
    ShiftInForce shift = current;
    const QString hhmm = now.toString(QStringLiteral("HH:mm"));
    Query q(db);
    q.exec(QStringLiteral("SELECT SIT, ShiftName, Ftime, ToTime FROM Shifts ORDER BY SIT"));
    while (q.next()) {
        // Both bounds are strict and compared as text, so a shift whose end equals now does not
        // match.
        if (q.value(2).toString() < hhmm && q.value(3).toString() > hhmm)
            return {q.value(0).toInt(), QStringLiteral("%1      %2").arg(q.value(0).toString(), q.value(1).toString())};
        shift = {1, QStringLiteral("1    Morning")};
    }
    return shift;
}

} // namespace qm
