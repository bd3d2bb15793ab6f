#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include "common/report/pagemodel.h"
#include "sales/kitchen.h"

namespace qm::sales {

// Printing a saved invoice and its kitchen order list, the same from the
// invoice screen and the invoice view.

// The header values as the caller shows them (the invoice screen prints
// them in capitals, the invoice view as stored).
struct InvoicePrint {
    qint64 invNo = 0;
    qint64 orderId = 0;   // gives the STS rate of the note
    QDate date;
    QString table, orderType, time, shift;
    int noteBlanks = 2;   // blanks after "instructions" in the STS note
};
// The laser or thermal invoice, as the main window's printer choice says,
// with its totals read from the saved invoice. Nothing when it is not there.
// Throws SqlError.
void PrintInvoice(const QSqlDatabase &db, const InvoicePrint &invoice);

struct KitchenPrint {
    qint64 invNo = 0;
    QDate date;
    QString table, time, waiter;
};
// The kitchen order list, printed at once, with every ticket number of the
// invoice that is not cancelled. Nothing when the invoice is not there.
// Throws SqlError.
void PrintKitchenList(const QSqlDatabase &db, const KitchenPrint &ticket);

// Order Print: the tickets TakeTickets took, each on its station's printer
// (rptKot). A café without stations gets its order list as always.
// Throws SqlError.
void PrintKitchenTickets(const QSqlDatabase &db, const KitchenPrint &header, const KitchenTickets &tickets);
// One station's ticket as it prints.
report::PageModel KitchenTicketPages(const QSqlDatabase &db, const KitchenPrint &header, const StationTicket &ticket);

// The refund slip on the roll, printed at once: the café, "REFUND", its
// number, the invoice, the lines paid back, the amount, the method, the
// reason and who refunded it. Nothing when the refund is not there. Throws
// SqlError.
void PrintRefundSlip(const QSqlDatabase &db, qint64 rfNo);

} // namespace qm::sales
