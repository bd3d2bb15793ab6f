#pragma once
#include "common/helpers.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::salesreports {

// The logic of the cash sale list (frmCashSale) and the daily cash
// cross-check (frmDailyCash), apart from their screens.

// --- Cash sale ---

// The valid invoices of the days from `from` to `to` (not cancelled, with
// lines; open ones included), newest first, as the list shows them.
// `method` not 0 lists only those paid (in part) by that payment method.
GridQuery CashSaleList(const QDate &from, const QDate &to, qint64 method = 0);
// The same invoices in number order, for the printed SALE REPORT.
GridQuery CashSaleReport(const QDate &from, const QDate &to, qint64 method = 0);

// The strip under the list: the figures of the invoices listed, to the
// cent as the printed SALE REPORT totals them; G.Total is what was sold
// (the invoices' bills, SaleFigures).
struct CashStrip {
    qint64 records = 0;
    double total = 0, sts = 0, serviceCharge = 0, discount = 0, received = 0, sold = 0;
    // With a payment method chosen: its name and what the listed invoices paid in it.
    QString method;
    double methodPaid = 0;
    QString text() const;
};
CashStrip CashSaleTotals(const QSqlDatabase &db, const QDate &from, const QDate &to, qint64 method = 0);

// --- Daily cash ---

struct DailyCashDay {
    bool found = false;
    qint64 sno = 0;
    QDate day;
    QString time;
    qint64 invoices = 0;
    double total = 0, sts = 0, discount = 0, serviceCharge = 0, net = 0, received = 0, difference = 0;
};
// The newest day's number, 0 when there is none.
qint64 NewestDailyCash(const QSqlDatabase &db);
DailyCashDay DailyCashRow(const QSqlDatabase &db, qint64 sno);
// The 100 newest days, newest first.
GridQuery DailyCashHistory();
// A difference this far below zero shows in red.
inline bool DifferenceAlarming(double difference) { return difference <= -10; }
// Stores the cash received on day `sno` and the time; the difference is
// taken against the day's net total as stored now (another till may have
// refreshed it since the screen showed it). Refused, with nothing written,
// when the amount is out of range or the day is not there (any more).
struct DailyCashSaved {
    QString message;  // empty when saved
    bool saved() const { return message.isEmpty(); }
};
DailyCashSaved SaveDailyCash(const QSqlDatabase &db, qint64 sno, double received, const QTime &now);

} // namespace qm::salesreports
