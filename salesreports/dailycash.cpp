#include "salesreports/dailycash.h"
#include "common/money.h"
#include "common/helpers.h"
#include "db/query.h"
#include "db/transaction.h"
#include "salesreports/salereport.h"
#include <cmath>

namespace qm {

namespace {

// The day's figures, as every sale figure is defined (SaleFigures): a
// cancelled invoice adds nothing, and the net is what was sold, the sum of
// the invoices' whole bills.
salesreports::SaleFigures sumsOf(const QSqlDatabase &db, const QDate &day)
{
    return salesreports::SaleFiguresOf(db, day, day);
}

const QString kInsert = QStringLiteral(
    "INSERT INTO DailyCash (SNO, Dat, ETime, InvNo, Total, STS, Disc, ServiceCh, Net, Rec, Difference, ByCashier) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

void writeDay(const QSqlDatabase &db, const QDate &day, const QTime &now, int userId)
{
    Transaction tx(db);
    const salesreports::SaleFigures s = sumsOf(db, day);
    const bool exists = CountRecords(db, QStringLiteral("DailyCash"), QStringLiteral("Dat = ?"), {day}) > 0;
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    if (!exists) {
        // Received amounts are in the currency's smallest unit; the row keeps them so.
        const double received = RoundMoneyUnit(s.received);
        execute(db, kInsert, {NextNumber(db, QStringLiteral("DailyCash"), QStringLiteral("SNO")), day, time,
                              s.invoices, s.total, s.tax, s.discount, s.serviceCharge, s.sold, received,
                              received - s.sold, userId});
    } else {
        // The cash the cashier recorded stays; only the sums and the difference
        // move, down to zeros when every invoice of the day was cancelled.
        execute(db, QStringLiteral("UPDATE DailyCash SET InvNo = ?, Total = ?, STS = ?, Disc = ?, ServiceCh = ?, Net = ?, "
                                   "Difference = COALESCE(Rec, 0) - ? WHERE Dat = ?"),
                {s.invoices, s.total, s.tax, s.discount, s.serviceCharge, s.sold, s.sold, day});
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
