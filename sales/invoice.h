#pragma once
#include "common/helpers.h"
#include "common/limits.h"
#include "common/refusal.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QTime>
#include <QVariantList>

namespace qm::sales {

// The logic of the sale invoice, apart from its screen.
//
// The pattern every screen follows: one logic function per user action or
// look-up, over the data layer and without widgets, returning what the screen
// shows or a Refusal (message, title, the field it is about). The invoice
// being built is an InvoiceDraft (invoicedraft.h) over these functions; the
// screen calls the draft and shows what it holds. Each function is tested on
// both databases.

// The totals panel.
struct Totals {
    double total = 0;     // lines, the running sum rounded to whole numbers (halves to even)
    qint64 quantity = 0;  // likewise
    int items = 0;
    double sts = 0;
    double net = 0;       // total + STS
    double discount = 0;
    double due = 0;       // net - discount, whole (halves away from zero)
};
struct LineAmount {
    double total;
    double quantity;
};
// `typedDiscount` is kept unless the order type gives a discount percentage.
Totals CalcTotals(const QList<LineAmount> &lines, bool sts, double stsRate, double discountPercent, double typedDiscount);

// A line of the invoice: a menu item at the price the menu had when it was
// entered. The invoice being built holds its lines until Save writes them.
struct Line {
    int sno = 0;
    QString code;
    QString name;
    double cost = 0;
    double rate = 0;
    double quantity = 0;
    double total = 0;         // quantity x rate
    bool editable = true;     // a line loaded back without the right to change it is not
    QString note;             // to the kitchen; empty for none
};
// The longest note a line takes.
inline constexpr int kMaxNoteLength = MaxNoteLength;
// The largest quantity a line takes.
inline constexpr double kMaxQuantity = 9999;
// A quantity that is not a whole number from 1 to kMaxQuantity, or a rate,
// cost or line total out of a café's range, is refused.
Refusal CheckLine(const Line &line);
// A line's note as stored: NULL for none.
QVariant NoteValue(const QString &note);
// A discount the bill cannot carry: below 0, or more than the net total.
Refusal CheckDiscount(const Totals &totals);
// What an invoice that was cancelled cannot be (`what`: "printed", "edited").
Refusal CancelledRefusal(const QString &what, const QString &title);
// A kitchen ticket number is used when any invoice other than `own` (0 for a
// new invoice) holds it, cancelled or not.
bool QtNumberUsed(const QSqlDatabase &db, const QString &qt, qint64 own = 0);

// A typed number (order type, table, waiter) as a whole number both databases
// can store: 0 for no number, kNoNumber for one out of range.
inline constexpr qint64 kNoNumber = -1;
qint64 TypedNumber(const QString &text);
// The persons box: empty is 0; kNoNumber when it is not a whole number from 0 to 9999.
qint64 TypedPersons(const QString &text);

// What Save writes.
struct Header {
    bool editMode = false;
    qint64 invNo = 0;         // the loaded invoice (or the forecast number of a new one)
    QDate date;
    QTime time;
    QDate today;
    QDate lastInvDate;        // of the newest saved invoice, when the screen was cleared
    qint64 orderType = 0;
    qint64 table = 0;
    qint64 waiter = 0;
    qint64 persons = 0;
    QStringList qtNumbers;
    double discount = 0;      // as typed; an order type's percentage replaces it
    QList<Line> lines;        // numbered 1, 2, 3 ... in their order
    int shift = 0;
    int user = 0;
    QByteArray stamp;         // of the invoice loaded back (LoadedInvoice::stamp, or the last save's)
    QString till;             // the workstation saving (empty: this one); its own hold on the table is no clash
};
struct SaveResult {
    Refusal refusal;
    qint64 invNo = 0;         // the number the invoice was saved under
    Totals totals;            // as saved
};
// Checks the header and the lines (each an item of the menu, each checked by
// CheckLine), works the totals out from the lines and the stored order type
// (a discount above the net total is refused), then writes header, lines and
// QT numbers as one unit of work, in a few statements whatever the number of
// lines. A new invoice takes the number the database assigns. Two tills
// taking the same table or ticket number at once: one saves, the other is
// refused. Refused, with nothing written: an invoice without lines, one
// loaded back that has been cancelled meanwhile, and one loaded back (with
// its stamp) that another till has changed, received, moved or saved since:
// it is loaded again to be changed. A clash with another till's unit of work
// (deadlock, serialization) is tried once more before it is reported.
// A dine-in table another till took from the table map is refused; saved,
// the invoice holds the table and any hold on it goes.
SaveResult SaveInvoice(const QSqlDatabase &db, const Header &header);

// How a bill is paid. The café's methods are a master list (cash and card to
// start with); a method "in the drawer" is cash: what is handed over may be
// more than the bill and the change goes back from the drawer. Any other
// method takes exactly the amount it pays.
struct PayMethod {
    qint64 id = 0;
    QString name;
    bool inDrawer = false;
};
// Every method, by number; the first is the default one.
QList<PayMethod> PayMethods(const QSqlDatabase &db);

// One payment of an invoice: the amount it pays of the bill and, for cash,
// what was handed over (the change is the difference). An invoice's payments
// add up to its received amount (InvM.Rec). A negative amount is money given
// back in cash, when a received invoice was lowered and received again.
struct PaymentEntry {
    qint64 method = 0;
    QString methodName;
    bool inDrawer = false;
    double amount = 0;
    double tendered = 0;
    double change() const { return tendered - amount; }
};

// Stores the amount received, frees the table and moves the stock of the
// sections preparing the items by the invoice's recipe use (StockDelta of its
// earlier and its new RecipeQty rows, so receiving again moves only the
// difference). The amount is the stored invoice's due amount (its total, STS
// and discount as saved, net of the discount, whole with halves away from
// zero), never what a screen shows: changes not saved yet are not received.
// One unit of work; refused, with nothing written, for an invoice that is
// cancelled, merged into another or no longer exists. This form pays what
// is left in the default method (payments.h takes it in several).
struct Received : Refusal {
    double amount = 0;                // stored as Rec
    QList<PaymentEntry> payments;     // taken by this receive
};
Received ReceiveInvoice(const QSqlDatabase &db, qint64 invNo);
// For the payments' form: take what is left in the default method.
inline constexpr double kRestInDefault = -1e300;

// The two order types the program knows by number.
enum OrderKind : qint64 { DineIn = 1, TakeAway = 2 };

// --- Look-ups of the screen ---

struct OrderType {
    bool found = false;
    qint64 id = 0;
    QString name;
    bool sts = false;            // charges STS
    double stsRate = 0;
    double discountPercent = 0;
};
OrderType OrderTypeInfo(const QSqlDatabase &db, qint64 id);
// The order type of the lowest id (the default of a new invoice); not found when there is none.
OrderType FirstOrderType(const QSqlDatabase &db);

struct Pick {
    qint64 id = 0;
    QString name;
};
// Tables whose number is typed or whose name holds the text; for dine-in only
// real tables (not Take Away's 0) without an open invoice, and not taken from
// the table map by another till than `till` (empty: this workstation).
QList<Pick> FindTables(const QSqlDatabase &db, const QString &typed, bool freeOnly, const QString &till = {});
// Waiters whose number is typed or whose name starts with the text.
QList<Pick> FindWaiters(const QSqlDatabase &db, const QString &typed);

struct MenuItemInfo {
    bool found = false;
    QString code, name;
    double rate = 0, cost = 0;
};
// The menu item of exactly this code.
MenuItemInfo MenuItemByCode(const QSqlDatabase &db, const QString &code);
// Menu items whose code is typed or whose name starts with the text.
qint64 CountMenuMatches(const QSqlDatabase &db, const QString &typed);

// The item search under the code box: the first 200 matches.
GridQuery MenuSearch(const QString &typed);

// True when any invoice holds the kitchen ticket number (the QT box's colour).
bool QtNumberTaken(const QSqlDatabase &db, const QString &qt);

// What a cleared screen proposes: the forecast number and the date of the
// newest invoice (the system date check of Save).
struct NewInvoice {
    qint64 forecast = 1;
    QDate lastInvDate;
};
NewInvoice NextInvoice(const QSqlDatabase &db);

// --- Printing ---
struct PrintFigures {
    bool found = false;
    double stax = 0, disc = 0, total = 0;
    double stsRate = 0;   // of the order type, for the STS note
};
PrintFigures InvoicePrintFigures(const QSqlDatabase &db, qint64 invNo, qint64 orderType);
bool InvoiceExists(const QSqlDatabase &db, qint64 invNo);
// The printed invoice's lines (laser: with the line number) and the kitchen
// list's (each note on the row under its line).
GridQuery InvoicePrintLines(qint64 invNo, bool laser);
GridQuery KitchenListLines(qint64 invNo);

// --- Loading back, open invoices, swapping tables ---

// An invoice loaded back for change: its header with its order type, its
// kitchen tickets (not cancelled ones) and its lines numbered 1, 2, 3 ...,
// read as one unit of work with the stamp of what was read.
struct LoadedInvoice {
    bool found = false;
    qint64 waiter = 0, table = 0, orderType = 0, shift = 0;
    QString waiterName, tableName, orderTypeName, shiftName;
    QString persons;
    QDate date;
    QTime time;
    double discount = 0;
    OrderType order;
    QStringList qtNumbers;
    QList<Line> lines;
    QByteArray stamp;         // of the invoice as loaded; its save checks it
    Refusal refusal;          // found, but it cannot be loaded back (refunded)
};
// `canChange`: the user may change or delete the loaded lines.
LoadedInvoice LoadForEdit(const QSqlDatabase &db, qint64 invNo, bool canChange);
// The stamp LoadForEdit gives the invoice as it is stored now (read it with
// the invoice row locked to compare it with a till's).
QByteArray InvoiceStamp(const QSqlDatabase &db, qint64 invNo);

struct OpenInvoice {
    qint64 invNo = 0;
    qint64 table = 0;
};
// Open invoices, newest first: of `day` only, or all of them.
QList<OpenInvoice> OpenInvoices(const QSqlDatabase &db, bool all, const QDate &day);

struct TableLists {
    QList<qint64> occupied;  // dine-in tables with an open invoice
    QList<qint64> all;       // every table but take-away
};
TableLists SwapLists(const QSqlDatabase &db);

// Both of the above in one statement, for the screen after a save or receive.
struct PanelLists {
    QList<OpenInvoice> open;
    TableLists tables;
};
PanelLists OpenAndSwapLists(const QSqlDatabase &db, bool all, const QDate &day);

// One open invoice of table `from` goes to `to`, and every open invoice of
// `to` to `from`, as one unit of work.
void SwapTables(const QSqlDatabase &db, qint64 from, qint64 to);

} // namespace qm::sales
