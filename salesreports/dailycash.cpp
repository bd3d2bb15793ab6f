#include "salesreports/dailycash.h"
#include "common/helpers.h"
#include "db/query.h"
#include "db/transaction.h"
#include <cmath>

namespace qm {

namespace {

struct DaySums {
    bool any = false;
    qint64 invoices = 0;
    double total = 0, sch = 0, disc = 0, sts = 0, rec = 0, gross = 0;
};

DaySums sumsOf(const QSqlDatabase &db, const QDate &day)
{
    DaySums s;
    Query q(db);
    q.exec(QStringLiteral("SELECT COUNT(InvNo), SUM(NetT), SUM(ServiceCh), SUM(Disc), SUM(STax), SUM(Rec), SUM(GNet) "
                          "FROM QSaleSummary WHERE Dat = ?"), {day});
    if (q.next() && q.value(0).toLongLong() > 0) {
        s.any = true;
        s.invoices = q.value(0).toLongLong();
        s.total = q.value(1).toDouble();
        s.sch = q.value(2).toDouble();
        s.disc = q.value(3).toDouble();
        s.sts = q.value(4).toDouble();
        s.rec = q.value(5).toDouble();
        s.gross = q.value(6).toDouble();
    }
    return s;
}

// Whole numbers as the cash figures are kept: halves away from zero.
double whole(double v) { return std::round(v); }

const QString kInsert = QStringLiteral(
    "INSERT INTO DailyCash (SNO, Dat, ETime, InvNo, Total, STS, Disc, ServiceCh, Net, Rec, Difference, ByCashier) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

void writeDay(const QSqlDatabase &db, const QDate &day, const QTime &now, int userId)
{
    Transaction tx(db);
    const DaySums s = sumsOf(db, day);
    const bool exists = CountRecords(db, QStringLiteral("DailyCash"), QStringLiteral("Dat = ?"), {day}) > 0;
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    if (!s.any) {
        if (!exists)
            execute(db, kInsert, {NextNumber(db, QStringLiteral("DailyCash"), QStringLiteral("SNO")), day, time,
                                  0, 0, 0, 0, 0, 0, 0, 0, userId});
    } else if (!exists) {
        // The difference is taken between the two whole figures stored, as a
        // refresh does, so the row always adds up.
        const double gt = whole(s.gross), rc = whole(s.rec);
        execute(db, kInsert, {NextNumber(db, QStringLiteral("DailyCash"), QStringLiteral("SNO")), day, time,
                              s.invoices, s.total, s.sts, s.disc, s.sch, gt, rc, rc - gt, userId});
    } else {
        // The cash the cashier recorded stays; only the sums and the difference move.
        const double gt = whole(s.gross);
        execute(db, QStringLiteral("UPDATE DailyCash SET InvNo = ?, Total = ?, STS = ?, Disc = ?, ServiceCh = ?, Net = ?, "
                                   "Difference = COALESCE(Rec, 0) - ? WHERE Dat = ?"),
                {s.invoices, s.total, s.sts, s.disc, s.sch, gt, gt, day});
    }
    tx.commit();
}

// Another till may add the day's row at the same moment; the key on the day
// refuses the second, which then refreshes the row instead.
void writeDayOnce(const QSqlDatabase &db, const QDate &day, const QTime &now, int userId)
{
    if (!tryStep(db, [&] { writeDay(db, day, now, userId); }))
        writeDay(db, day, now, userId);
}

} // namespace

void RefreshDailyCash(const QSqlDatabase &db, const QDate &day, const QTime &now, int userId)
{
    writeDayOnce(db, day, now, userId);
}

void CloseYesterday(const QSqlDatabase &db, const QDate &today, const QTime &now, int userId)
{
    writeDayOnce(db, today.addDays(-1), now, userId);
}

} // namespace qm
