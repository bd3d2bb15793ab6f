#pragma once
#include "common/helpers.h"
#include "db/query.h"
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace qm::bench {

// The median of three runs, in milliseconds.
inline double median3(const std::function<void()> &run)
{
    QList<double> ms;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

// Reads every row of the statement, as a grid or report does.
inline qint64 readAll(const QSqlDatabase &db, const GridQuery &q)
{
    Query r(db);
    r.exec(q.sql, q.binds);
    qint64 n = 0;
    const int fields = r.record().count();
    while (r.next()) {
        for (int i = 0; i < fields; ++i)
            r.value(i);
        ++n;
    }
    return n;
}

// One figure beside its bare-SQL baseline; `rows` is read when printed, after both were measured.
inline void printFigure(QTextStream &out, const QString &name, double ours, double bare, const qint64 &rows)
{
    out << QStringLiteral("%1: %2 ms (bare SQL %3 ms, %4 rows)").arg(name, -34).arg(ours, 8, 'f', 1).arg(bare, 8, 'f', 1).arg(rows)
        << Qt::endl;
}

} // namespace qm::bench
