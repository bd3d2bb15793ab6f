/*
 * Holds the sale invoice being built on the screen in memory: its header fields, kitchen tickets,
 * lines, the line being entered and the running totals, all kept over the sales logic functions.
 * Each screen action calls one method, which looks up what it needs, updates the draft and usually
 * recomputes the totals through calcTotals, while markChanged and m_changed track edits that are
 * not saved. A draft is New after clear, Loaded after load brings back an invoice with lines, and
 * Saved after save or a receive. savable, receivable, printable and billChangeable read that state
 * to refuse actions. Lines stay in memory until save hands them to SaveInvoice in a Header; split
 * and merge act on the stored invoice and then load it again.
 */
#include "sales/invoicedraft.h"
#include "common/money.h"
#include "common/workstation.h"
#include "db/sqlerror.h"
#include "db/log.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>

namespace qm::sales {

namespace {

// While clearing, a step's error is logged and the next step runs.
void passOver(const std::function<void()> &step)
{
    // Only an Error is caught, so any other exception still stops clear() at that step.
    try {
        step();
    } catch (const Error &e) {
        logPassedOver(lcProgram(), QStringLiteral("Clearing the invoice screen"), e);
    }
}

// Every caller in this file leaves the field empty, so the refusal points at no particular box.
Refusal duplicate(const QString &field = {})
{
    return Refusal{QStringLiteral("Selected Item is already entered."), QStringLiteral("Duplicate"), field, MsgIcon::Error};
}

} // namespace

// The till is this computer's name, used when tables are taken and released; resetEntered gives
// the entry line its line number before any line exists.
InvoiceDraft::InvoiceDraft(const QSqlDatabase &db, int user, bool canChange)
    : m_db(db), m_user(user), m_canChange(canChange), m_till(workstation::computerName())
{
    resetEntered();
}

void InvoiceDraft::releaseTable()
{
    // Nothing is done unless this draft holds a table.
    if (m_heldTable == 0)
        return;
    // Zeroed before the release, so a release that throws (passOver logs it) is not tried again by
    // the next clear or save.
    m_heldTable = 0;
    ReleaseHolds(m_db, m_till);
}

TakenTable InvoiceDraft::openTable(qint64 table)
{
    // A refused take is returned untouched and the draft stays as it was.
    const TakenTable r = TakeTable(m_db, table, m_user, m_till);
    if (r.refused())
        return r;
    if (r.invNo != 0) {
        m_heldTable = 0;  // taking an open bill let this till's holds go
        load(r.invNo);
        return r;
    }
    // Zeroed before clear, so clear's releaseTable does not drop the hold that TakeTable just
    // made.
    m_heldTable = 0;
    clear();
    setOrderType(QString::number(DineIn));
    pickTable(Pick{table, r.tableName});
    m_heldTable = table;
    // A fresh bill on a taken table counts as unchanged, so needsSaving stays false until lines
    // are entered.
    m_changed = false;
    return r;
}

void InvoiceDraft::clear(bool forLoading)
{
    passOver([this] { releaseTable(); });
    // While this is set, markChanged ignores the setOrderType call below.
    m_loading = true;
    m_order.discountPercent = 0;
    m_tickets.clear();
    m_orderType = m_table = m_waiter = m_persons = 0;
    m_tableName.clear();
    m_waiterName.clear();
    m_personsText.clear();
    NewInvoice next;
    // If the look-up fails, `next` keeps its defaults: forecast 1 and a null last invoice date.
    passOver([&] { next = NextInvoice(m_db); });
    m_lastInvDate = next.lastInvDate;
    m_number = next.forecast;
    m_date = QDate::currentDate();
    m_time = QTime::currentTime();
    m_nextSno = 1;
    m_discount = 0;
    m_lines.clear();
    // A load sets the order type itself, so the default type is skipped.
    if (!forLoading)
        passOver([this] { setOrderType(QString()); });  // the default order type, as on a fresh screen
    m_loadedNo = 0;
    m_stamp.clear();
    m_lineChange = false;
    resetEntered();
    calcTotals();
    m_changed = false;
    m_state = State::New;
    m_loading = false;
}

bool InvoiceDraft::load(qint64 invNo)
{
    // An invoice that is not there leaves the draft as it is.
    const LoadedInvoice l = LoadForEdit(m_db, invNo, m_canChange);
    // Kept from every call, including a not-found one, so the caller reads the last load's
    // refusal; a found invoice is still loaded when it carries one.
    m_loadRefusal = l.refusal;
    if (!l.found)
        return false;
    clear(true);
    m_number = invNo;
    m_waiter = l.waiter;
    m_waiterName = l.waiterName;
    m_table = l.table;
    m_tableName = l.tableName;
    m_orderType = l.orderType;
    // When the stored order type is not found, only its name is taken and the rest of m_order
    // stays as clear left it.
    if (l.order.found)
        m_order = l.order;
    m_order.name = l.orderTypeName;
    m_shift = l.shift;
    // The shift number and its name, joined by four spaces (shift 3 "Evening" gives "3
    // Evening"); shiftName strips the number back off.
    m_shiftText = QStringLiteral("%1    %2").arg(l.shift).arg(l.shiftName);
    m_personsText = l.persons;
    m_persons = TypedPersons(l.persons);
    m_date = l.date;
    m_time = l.time;
    m_discount = l.discount;
    m_tickets = l.qtNumbers;
    m_stamp = l.stamp;
    if (l.lines.isEmpty())
        return true;  // a header without lines: the draft stays a new invoice
    m_lines = l.lines;
    // Numbering continues after the loaded lines: three loaded lines make the next one 4.
    m_nextSno = int(m_lines.size()) + 1;
    m_loadedNo = invNo;
    m_state = State::Loaded;
    resetEntered();
    calcTotals();
    return true;
}

void InvoiceDraft::setShift(qint64 shift, const QString &text)
{
    m_shift = shift;
    m_shiftText = text;
}

QString InvoiceDraft::shiftName() const
{
    // Matches a leading number with the blanks around it: "  3    Evening" gives "Evening", and
    // text without a leading number is only trimmed.
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*"));
    return QString(m_shiftText).remove(number).trimmed();
}

void InvoiceDraft::setOrderType(const QString &typed)
{
    const double before = m_order.discountPercent;
    // Blank text takes the order type of the lowest id; anything else is read as a number, and out
    // of range that number is kNoNumber.
    const OrderType o = typed.trimmed().isEmpty() ? FirstOrderType(m_db) : OrderTypeInfo(m_db, TypedNumber(typed));
    // Set even when no order type is found, e.g. typing 7 with no type 7 stores 7 and leaves
    // m_order as it was.
    m_orderType = typed.trimmed().isEmpty() ? o.id : TypedNumber(typed);
    if (o.found)
        m_order = o;
    // The discount another order type gave goes with it.
    if (before > 0 && m_order.discountPercent <= 0)
        m_discount = 0;
    if (m_orderType == TakeAway) {
        m_table = 0;
        m_tableName = QStringLiteral("Take Away");
    }
    calcTotals();
    markChanged();
}

void InvoiceDraft::setPersons(const QString &typed)
{
    m_personsText = typed;
    m_persons = TypedPersons(typed);
    markChanged();
}

QList<Pick> InvoiceDraft::findTable(const QString &typed)
{
    // The typed number is kept even when no table matches; with several matches the name is left
    // as it was.
    m_table = TypedNumber(typed);
    // freeOnly holds for dine-in only, and this till's own holds do not hide a table.
    const QList<Pick> rows = FindTables(m_db, typed, m_orderType == DineIn, m_till);
    if (rows.isEmpty())
        m_tableName.clear();  // no free table of that number or name
    if (rows.size() == 1)
        pickTable(rows[0]);
    markChanged();
    return rows;
}

QList<Pick> InvoiceDraft::findWaiter(const QString &typed)
{
    m_waiter = TypedNumber(typed);
    const QList<Pick> rows = FindWaiters(m_db, typed);
    if (rows.isEmpty())
        m_waiterName.clear();
    if (rows.size() == 1) {
        // A single match takes its name as stored, whereas pickWaiter upper-cases it.
        m_waiter = rows[0].id;
        m_waiterName = rows[0].name;
    }
    markChanged();
    return rows;
}

void InvoiceDraft::pickTable(const Pick &table)
{
    m_table = table.id;
    m_tableName = table.name.toUpper();
}

void InvoiceDraft::pickWaiter(const Pick &waiter)
{
    m_waiter = waiter.id;
    m_waiterName = waiter.name.toUpper();
}

InvoiceDraft::TicketResult InvoiceDraft::addTicket(const QString &typed)
{
    const QString qt = typed.trimmed();
    if (qt.isEmpty())
        return {};
    // The stored invoices are checked first, excluding the loaded one (m_loadedNo is 0 for a new
    // invoice).
    if (QtNumberUsed(m_db, qt, m_loadedNo))
        return {Refusal{QStringLiteral("The inserted QTNo is already used. Try another Number please."), QStringLiteral("QT#"),
                        QStringLiteral("ticket"), MsgIcon::Warning}};
    // A number already on this draft is passed over silently, without a refusal.
    if (m_tickets.contains(qt))
        return {};
    m_tickets << qt;
    markChanged();
    // The second member is true only when the ticket was added.
    return {Refusal{}, true};
}

void InvoiceDraft::removeTicket(int index)
{
    if (index < 0 || index >= m_tickets.size())
        return;
    m_tickets.removeAt(index);
    markChanged();
}

void InvoiceDraft::setDiscount(const QString &typed)
{
    // When the order type gives a percentage, calcTotals replaces this value with the computed
    // discount.
    m_discount = Val(typed);
    calcTotals();
    markChanged();
}

bool InvoiceDraft::isDuplicate(const QString &code, const QString &note, int exceptRow) const
{
    // A new invoice takes each menu item once with each note; a loaded-back one may repeat it.
    if (editMode())
        return false;
    // A duplicate has the same code and the same note; exceptRow skips the line being checked
    // against itself.
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != exceptRow && m_lines[i].code == code && m_lines[i].note == note)
            return true;
    return false;
}

Refusal InvoiceDraft::setNote(int row, const QString &typed)
{
    const QString note = typed.trimmed();
    const QString title = QStringLiteral("Note");
    // A row out of range is ignored without a refusal.
    if (row < 0 || row >= m_lines.size())
        return {};
    if (!mayChangeLine(row))
        return Refusal{QStringLiteral("This line cannot be changed."), title, QString(), MsgIcon::Warning};
    if (note.size() > kMaxNoteLength)
        return Refusal{QStringLiteral("A note takes at most %1 characters. Shorten it please.").arg(kMaxNoteLength), title,
                       QStringLiteral("note"), MsgIcon::Warning};
    if (note == m_lines[row].note)
        return {};
    if (isDuplicate(m_lines[row].code, note, row))
        return Refusal{QStringLiteral("%1 with this note is already entered. Change the quantity of that line instead please.")
                           .arg(m_lines[row].name),
                       QStringLiteral("Duplicate"), QStringLiteral("note"), MsgIcon::Error};
    m_lines[row].note = note;
    // saveLine copies m_entered over the line, so without this the old note would be written back.
    if (m_lineChange && m_entered.sno == m_lines[row].sno)
        m_entered.note = note;  // the line taken for change keeps it when saved
    // Set directly, since a row exists here and markChanged would add only the loading check.
    m_changed = true;
    return {};
}

void InvoiceDraft::enter(const MenuItemInfo &item)
{
    m_entered.code = item.code;
    m_entered.name = item.name.toUpper();
    m_entered.rate = item.rate;
    m_entered.cost = item.cost;
    // A new entry starts at quantity 1; a line taken for change keeps its own, so its total is
    // recomputed at the menu's rate, e.g. 3 x 150 = 450.
    if (!m_lineChange)
        m_entered.quantity = 1;
    m_entered.total = m_entered.quantity * m_entered.rate;
}

void InvoiceDraft::resetEntered()
{
    m_entered = Line{};
    m_entered.sno = m_nextSno;
}

InvoiceDraft::ItemResult InvoiceDraft::enterItem(const QString &typed)
{
    const QString code = typed.trimmed();
    ItemResult r;
    // Only an exact code counts as found; otherwise the count of partial matches lets the screen
    // decide whether to open the search.
    const MenuItemInfo item = MenuItemByCode(m_db, code);
    if (item.found) {
        // Duplicates are refused only for a new entry; a line taken for change may keep its own
        // code.
        if (!m_lineChange && isDuplicate(code)) {
            r.refusal = duplicate();
            return r;
        }
        enter(item);
        r.found = true;
        return r;
    }
    r.matches = CountMenuMatches(m_db, code);
    return r;
}

Refusal InvoiceDraft::chooseItem(const QString &code)
{
    if (isDuplicate(code))
        return duplicate();
    const MenuItemInfo item = MenuItemByCode(m_db, code);
    // An unknown code gives no refusal and leaves the entry as it was.
    if (!item.found)
        return {};
    enter(item);
    return {};
}

InvoiceDraft::LineResult InvoiceDraft::saveLine(const QString &typedCode, const QString &quantity)
{
    const QString code = typedCode.trimmed();
    LineResult r;
    if (!m_lineChange && isDuplicate(code)) {
        r.refusal = duplicate();
        r.focusCode = true;
        return r;
    }
    Line line = m_entered;
    // A code typed over the one entered sells that item at the menu's price.
    if (code.isEmpty() || line.code != code) {
        const MenuItemInfo item = MenuItemByCode(m_db, code);
        if (!item.found) {
            r.focusCode = true;
            return r;
        }
        line.code = code;
        line.name = item.name.toUpper();
        line.rate = item.rate;
        line.cost = item.cost;
    }
    // Both zero and text that is not a number are refused here, before CheckLine checks the range.
    if (Val(quantity) == 0) {
        r.refusal = Refusal{QStringLiteral("Enter Quantity please."), QStringLiteral("Qty?"), QStringLiteral("quantity"), MsgIcon::Warning};
        return r;
    }
    line.quantity = Val(quantity);
    line.total = line.quantity * line.rate;
    r.refusal = CheckLine(line);
    if (r.refusal.refused())
        return r;
    // Held here until Save writes the invoice.
    const auto at = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line &l) { return l.sno == line.sno; });
    // A changed line replaces its original and keeps its number; otherwise the line is appended
    // with the next number.
    if (m_lineChange && at != m_lines.end()) {
        *at = line;
    } else {
        line.sno = m_nextSno++;
        line.editable = true;
        m_lines << line;
    }
    m_lineChange = false;
    resetEntered();
    calcTotals();
    m_changed = true;
    r.saved = true;
    return r;
}

bool InvoiceDraft::mayChangeLine(int row) const
{
    if (m_state == State::Saved || m_lines.isEmpty())
        return false;
    // A row out of range falls back to the first line; m_canChange overrides a line's own editable
    // flag.
    if (row < 0 || row >= m_lines.size())
        row = 0;
    return m_canChange || m_lines[row].editable;
}

bool InvoiceDraft::takeLine(int row)
{
    if (!mayChangeLine(row))
        return false;
    // Uses the same fallback as mayChangeLine: an out-of-range row takes the first line.
    m_entered = m_lines.value(row, m_lines.first());
    m_lineChange = true;
    return true;
}

void InvoiceDraft::deleteLine(int row)
{
    if (!mayChangeLine(row))
        return;
    if (row < 0 || row >= m_lines.size())
        row = 0;
    const int sno = m_lines[row].sno;
    m_lines.removeAt(row);
    // The rest are numbered 1, 2, 3 ... again.
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i].sno = i + 1;
    m_nextSno = int(m_lines.size()) + 1;
    if (m_lineChange && m_entered.sno == sno) {
        // The line taken for change is gone: the entry starts afresh.
        m_lineChange = false;
        resetEntered();
    } else if (m_lineChange) {
        if (m_entered.sno > sno)
            --m_entered.sno;  // follows its line's new number
    } else {
        // With no line taken for change, the entry takes the new next number.
        m_entered.sno = m_nextSno;
    }
    calcTotals();
    m_changed = true;
}


void InvoiceDraft::calcTotals()
{
    QList<LineAmount> amounts;
    for (const Line &l : std::as_const(m_lines))
        amounts << LineAmount{l.total, l.quantity};
    m_totals = CalcTotals(amounts, m_order.sts, m_order.stsRate, m_order.discountPercent, m_discount);
    // With a percentage order type, the computed discount becomes the draft's discount, which is
    // what save sends and the box shows.
    if (m_order.discountPercent > 0)
        m_discount = m_totals.discount;
}

void InvoiceDraft::markChanged()
{
    // During clear and load, or while there are no lines, header edits do not count as changes.
    if (m_loading || m_lines.isEmpty())
        return;
    m_changed = true;
}

Refusal InvoiceDraft::changedAfterSaving() const
{
    // Saved from here, its lines are no longer in the entry to be saved again.
    if (m_state == State::Saved && m_changed)
        return Refusal{QStringLiteral("The changes made after this invoice was saved are not saved. Load it back from the open "
                                      "invoices to change it."),
                       QStringLiteral("NOT Saved"), QString(), MsgIcon::Error};
    return {};
}

Refusal InvoiceDraft::receivable() const
{
    if (m_state == State::New)
        return Refusal{QStringLiteral("This invoice is not saved. Save it and then try to receive the amount."),
                       QStringLiteral("NOT Saved"), QString(), MsgIcon::Error};
    return changedAfterSaving();
}

bool InvoiceDraft::needsSaving() const
{
    // One whose lines were all deleted is refused by the save with its message.
    return !(m_state == State::Saved || (m_state == State::New && m_lines.isEmpty() && !m_changed));
}

Refusal InvoiceDraft::savable() const
{
    if (const Refusal r = changedAfterSaving(); r.refused())
        return r;
    if (m_state == State::Saved)
        return Refusal{QStringLiteral("This invoice is saved already."), QStringLiteral("Save"), QString(), MsgIcon::Information};
    if (m_state == State::New && m_lines.isEmpty())
        return Refusal{QStringLiteral("This invoice has no items. Enter an item before saving please."), QStringLiteral("Save"),
                       QStringLiteral("code"), MsgIcon::Warning};
    return discountRefusal();
}

SaveResult InvoiceDraft::save(const QDate &today, const QTime &now)
{
    Header h;
    h.editMode = m_state == State::Loaded;
    h.invNo = h.editMode ? m_loadedNo : m_number;
    h.date = m_date;
    // The time is the moment of saving, while the date stays the draft's own.
    h.time = now;
    h.today = today;
    h.lastInvDate = m_lastInvDate;
    h.orderType = m_orderType;
    h.table = m_table;
    h.waiter = m_waiter;
    // Only the text is filled in; h.persons is already 0, since TypedPersons reads blank as 0.
    if (m_personsText.trimmed().isEmpty())
        m_personsText = QStringLiteral("0");
    h.persons = m_persons;
    for (const QString &qt : std::as_const(m_tickets))
        h.qtNumbers << qt.trimmed();
    h.discount = m_discount;
    h.lines = m_lines;
    h.shift = int(m_shift);
    h.user = m_user;
    // Only an edit sends the stamp read at load, so a new invoice sends none.
    if (h.editMode)
        h.stamp = m_stamp;
    h.till = m_till;
    const SaveResult r = SaveInvoice(m_db, h);
    // A refused save leaves the draft exactly as it was.
    if (r.refusal.refused())
        return r;
    // The bill holds its table now; a table held before another was typed goes too.
    passOver([this] { releaseTable(); });
    // A new invoice takes the number the database assigned in place of the forecast.
    m_number = r.invNo;
    m_totals = r.totals;
    m_state = State::Saved;
    m_changed = false;
    return r;
}

InvoiceDraft::ReceiveResult InvoiceDraft::received(const Received &received)
{
    // The amount is 0 and the mismatch flag false.
    if (received.refused())
        return {received, 0, false, {}};
    m_state = State::Saved;
    // Another till changed the invoice after this draft last read it.
    return {{}, received.amount, std::abs(received.amount - RoundMoneyUnit(m_totals.due)) > 0.005, received.payments};
}

InvoiceDraft::ReceiveResult InvoiceDraft::receive() { return received(ReceiveInvoice(m_db, m_number)); }

PaymentDraft InvoiceDraft::payment(Refusal *refusal) const
{
    // The refusal pointer is written only when the invoice is missing or cancelled, so callers
    // pass a cleared Refusal and must not pass null; a PaymentDraft is returned in every case.
    const AmountDue due = InvoiceAmountDue(m_db, m_number);
    if (!due.found)
        *refusal = Refusal{QStringLiteral("The invoice %1 no longer exists.").arg(m_number), QStringLiteral("Rcvd"), QString(), MsgIcon::Error};
    else if (due.cancelled)
        *refusal = CancelledRefusal(QStringLiteral("received"), QStringLiteral("Rcvd"));
    return PaymentDraft(PayMethods(m_db), due.left);
}

InvoiceDraft::ReceiveResult InvoiceDraft::receive(const PaymentDraft &payment)
{
    return received(ReceiveInvoice(m_db, m_number, payment.entries(), payment.left(), Actor{m_user, Actor::current().workstation}));
}

Refusal InvoiceDraft::billChangeable(const QString &title) const
{
    // Split and merge act on the stored invoice with the stamp read at load, so the draft must be
    // a loaded one with no unsaved changes.
    if (m_state != State::Loaded || m_loadedNo == 0)
        return Refusal{QStringLiteral("Load an open invoice from the list (F8) first please."), title, QString(), MsgIcon::Information};
    if (m_changed)
        return Refusal{QStringLiteral("This invoice has changes that are not saved. Save it, load it again and try again please."),
                       title, QString(), MsgIcon::Warning};
    return {};
}

SplitResult InvoiceDraft::split(const QList<LineMove> &moves)
{
    SplitResult r;
    if (const Refusal no = billChangeable(QStringLiteral("Split")); no.refused()) {
        // Copies the refusal into the base part of the result, leaving the rest at its defaults.
        static_cast<Refusal &>(r) = no;
        return r;
    }
    const qint64 invNo = m_loadedNo;
    // The stamp read at load goes with the moves; on success the invoice is loaded again so the
    // draft shows what is stored, with the new stamp.
    r = MoveLines(m_db, invNo, m_stamp, moves, Actor{m_user, Actor::current().workstation});
    if (!r.refused())
        load(invNo);
    return r;
}

QList<MergeCandidate> InvoiceDraft::mergeCandidates() const { return MergeCandidates(m_db, m_loadedNo); }

MergeResult InvoiceDraft::merge(const MergeCandidate &other)
{
    MergeResult r;
    if (const Refusal no = billChangeable(QStringLiteral("Merge")); no.refused()) {
        static_cast<Refusal &>(r) = no;
        return r;
    }
    const qint64 invNo = m_loadedNo;
    r = MergeInvoices(m_db, invNo, m_stamp, other.invNo, other.stamp, Actor{m_user, Actor::current().workstation});
    if (!r.refused())
        load(invNo);
    return r;
}

KitchenTickets InvoiceDraft::orderTickets()
{
    // Uses m_number, so a new draft asks for the forecast number.
    return TakeTickets(m_db, m_number, m_user, Actor::current().workstation);
}

Refusal InvoiceDraft::printable() const
{
    // Any unsaved change blocks printing before the state is checked.
    if (m_changed)
        return Refusal{QStringLiteral("Save the invoice and then try to print."), QStringLiteral("Print"), QString(), MsgIcon::Error};
    if (m_state == State::New)
        return Refusal{QStringLiteral("There is nothing to print: this invoice has no items yet. Enter them and save it first."),
                       QStringLiteral("Print"), QStringLiteral("code"), MsgIcon::Information};
    return {};
}

} // namespace qm::sales
