#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QTime>

namespace qm {

// Creates or refreshes the DailyCash row of `day` from the day's invoices
// (QSaleSummary). A new row gets the time `now` and the cashier `userId`;
// an existing row keeps the cash received and gets the difference against
// the new net total. Throws SqlError.
void RefreshDailyCash(const QSqlDatabase &db, const QDate &day, const QTime &now, int userId);

// The same for yesterday's row when the day is closed at the start of the
// next one: a day without sales gets a row of zeros.
void CloseYesterday(const QSqlDatabase &db, const QDate &today, const QTime &now, int userId);

} // namespace qm
