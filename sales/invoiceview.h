#pragma once
#include "common/helpers.h"
#include "sales/audit.h"
#include "sales/invoice.h"
#include <QDate>
#include <QSqlDatabase>

namespace qm::sales {

// The logic of the invoice view (frmInvVw) and of clearing old invoices
// (frmClearInv), apart from their screens.

// The invoices of one day, newest first, as the invoice grid shows them.
GridQuery InvoiceLog(const QDate &day);
// The lines of one invoice.
GridQuery InvoiceLogLines(qint64 invNo);

// --- Cancelling an invoice ---

// Where an invoice stands for a cancellation.
enum class Standing {
    Open,       // neither received nor cancelled: it can be cancelled
    Cancelled,
    Received,   // money taken, or its recipe stock deducted (even for 0)
    Missing,
};
Standing InvoiceStanding(const QSqlDatabase &db, qint64 invNo);

// Cancels an open invoice and frees its table, as one unit of work with its
// audit entry. The conditions are checked on the invoice as it is now, not
// as a screen last showed it: another till may have received or cancelled it
// meanwhile. Gives Open when it was cancelled, else where it stands.
Standing CancelInvoice(const QSqlDatabase &db, qint64 invNo, const Actor &actor);

// --- Kitchen ticket (QT) numbers ---

enum class QtSearchBy { QtNo, InvNo, Date };
// The QT grid; an empty statement when there is nothing to search for.
GridQuery QtSearch(QtSearchBy by, const QString &text, const QDate &day);

// Cancels a ticket number of an invoice with the reason, or re-instates it;
// the invoice's QT text then lists its tickets that are not cancelled. One
// unit of work with its audit entry. Refused, with nothing written: no
// reason, a ticket that is not on the invoice or already in that state.
Refusal CancelQt(const QSqlDatabase &db, qint64 invNo, const QString &qt, const QString &remarks, const Actor &actor);
Refusal ReinstateQt(const QSqlDatabase &db, qint64 invNo, const QString &qt, const Actor &actor);

// The invoice's QT text: its ticket numbers that are not cancelled, in
// number order, joined with ", ".
QString QtHeaderText(const QSqlDatabase &db, qint64 invNo);

// The report of cancelled ticket numbers from `from` to `to`.
GridQuery CancelledQtReport(const QDate &from, const QDate &to);

// --- Reprinting ---

// An invoice's header as printed.
struct PrintedHeader {
    bool found = false;
    bool cancelled = false;
    qint64 invNo = 0;
    QDate date;
    QString time, table, orderType, shift, waiter, qtText;
    qint64 orderId = 0;
};
PrintedHeader InvoiceHeader(const QSqlDatabase &db, qint64 invNo);

// --- Clearing old invoices ---

// The highest invoice number dated before `day`; 0 when there is none.
qint64 LastInvoiceBefore(const QSqlDatabase &db, const QDate &day);

struct ClearRequest {
    bool byNumber = false;
    qint64 below = 0;   // by number: invoices numbered below this
    QDate before;       // by date: invoices dated before this day
};
// The invoices a clearing deletes, and those it keeps, as they stand now.
// Open invoices are kept, and so are the invoices of a day whose daily cash
// is not closed yet: a day's cash is closed once the start of a later day has
// run (today's never is), and deleting its invoices then changes no cash row.
struct ClearPreview {
    int invoices = 0;          // deleted
    QList<QDate> days;         // their days, oldest first
    int open = 0;              // asked for but open, kept
    int cashOpen = 0;          // asked for but of a day whose cash is not closed, kept
    QList<QDate> cashOpenDays;
};
ClearPreview PreviewClearInvoices(const QSqlDatabase &db, const ClearRequest &request);

// Deletes the invoices asked for, each whole (header, lines, QT numbers,
// kitchen tickets and recipe use), except those the preview keeps, as one unit of work with its
// audit entry. The stock their recipes took stays taken: it moves into the
// sections' opening figures, so a recount after the clearing gives the same
// stock. Gives the number of invoices deleted.
int ClearInvoices(const QSqlDatabase &db, const ClearRequest &request, const Actor &actor);

} // namespace qm::sales
