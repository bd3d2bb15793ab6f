#include "shell/shift.h"
#include "db/query.h"

namespace qm {

QString WorkOutCurrentShift(const QSqlDatabase &db, const QTime &now, const QString &current)
{
    QString shift = current;
    const QString hhmm = now.toString(QStringLiteral("HH:mm"));
    Query q(db);
    q.exec(QStringLiteral("SELECT SIT, ShiftName, Ftime, ToTime FROM Shifts ORDER BY SIT"));
    while (q.next()) {
        if (q.value(2).toString() < hhmm && q.value(3).toString() > hhmm)
            return QStringLiteral("%1      %2").arg(q.value(0).toString(), q.value(1).toString());
        shift = QStringLiteral("1    Morning");
    }
    return shift;
}

} // namespace qm
