#pragma once
#include "sales/invoice.h"
#include "sales/kitchen.h"
#include "sales/payments.h"
#include "sales/splitbill.h"
#include "sales/tablemap.h"
#include <QSqlDatabase>

namespace qm::sales {

// The sale invoice being built on one till, without widgets: its state, the
// invoice loaded back and its stamp, the header as numbers, the lines (held
// here until Save writes them), the line being entered and the totals. One method per
// user action; each leaves the draft in its new state and says what was
// refused. Database errors are thrown (SqlError) for the screen to show.
class InvoiceDraft {
public:
    enum class State {
        New,     // a new invoice: cleared, or with lines not saved yet
        Loaded,  // an invoice loaded back, not saved since
        Saved,   // saved (and perhaps received) from here
    };

    // `canChange`: the user may change the lines of an invoice loaded back.
    InvoiceDraft(const QSqlDatabase &db, int user, bool canChange);

    // A fresh new invoice: the lines go, the forecast
    // number. `forLoading`: an invoice is loaded next, so the default order
    // type is not looked up. Each step runs even when one before it failed.
    void clear(bool forLoading = false);
    // Loads an invoice back for change; false (the draft as it was) when there
    // is no such invoice. A header without lines stays a new invoice.
    bool load(qint64 invNo);
    // Why the last load left the draft as it was, when the invoice was there.
    const Refusal &loadRefusal() const { return m_loadRefusal; }

    // --- The table map ---
    // The workstation whose holds these are (this one unless set).
    void setTill(const QString &till) { m_till = till; }
    const QString &till() const { return m_till; }
    // A tile of the map: a table with an open bill loads that bill; a free
    // one starts a new dine-in invoice on it, held for this till. Refused
    // (the draft as it was) when another till holds it.
    TakenTable openTable(qint64 table);
    // The table this till holds for the new invoice (0: none).
    qint64 heldTable() const { return m_heldTable; }
    // Lets the held table go (clearing, loading and saving do it too).
    void releaseTable();

    // --- The header ---
    // The typed order type; empty takes the first one. An unknown one keeps
    // what the last known one charges (the save refuses it).
    void setOrderType(const QString &typed);
    // The user's right to change loaded lines, for what is loaded next.
    void setCanChange(bool canChange) { m_canChange = canChange; }
    // The typed number, as it stands without a look-up.
    void typeOrderType(const QString &typed) { m_orderType = TypedNumber(typed); }
    void typeTable(const QString &typed) { m_table = TypedNumber(typed); }
    void typeWaiter(const QString &typed) { m_waiter = TypedNumber(typed); }
    void setPersons(const QString &typed);
    // Look-ups: one match is taken (its name kept, in capitals for a table);
    // several are returned to pick from; none clears the name.
    QList<Pick> findTable(const QString &typed);
    QList<Pick> findWaiter(const QString &typed);
    void pickTable(const Pick &table);
    void pickWaiter(const Pick &waiter);
    // A kitchen ticket number: refused when another invoice holds it; one the
    // draft holds already is not added again (false).
    struct TicketResult {
        Refusal refusal;
        bool added = false;
    };
    TicketResult addTicket(const QString &typed);
    void removeTicket(int index);
    void setDiscount(const QString &typed);
    // Something of the header was typed: a draft with lines has changed.
    void touch() { markChanged(); }

    // --- The line being entered ---
    struct ItemResult {
        Refusal refusal;
        bool found = false;     // the code is a menu item: it is the line entered now
        qint64 matches = 0;     // else the menu items the text finds
    };
    ItemResult enterItem(const QString &code);
    // An item chosen from the search.
    Refusal chooseItem(const QString &code);
    // Takes the line entered (a new one, or the one taken for change) with
    // the typed quantity into the lines. `focusCode`: nothing said, but the code needs entering.
    struct LineResult {
        Refusal refusal;
        bool saved = false;
        bool focusCode = false;
    };
    LineResult saveLine(const QString &code, const QString &quantity);
    // A line may be taken for change or deleted: not once saved, and a
    // line loaded back only with the right to change it.
    bool mayChangeLine(int row) const;
    bool takeLine(int row);
    void deleteLine(int row);
    // The line's note to the kitchen (trimmed; empty for none). Refused when
    // it is too long, when another line already sells the item with that
    // note, and for a line that may not be changed.
    Refusal setNote(int row, const QString &note);
    // The line entered now (sno, code, name, rate, cost from the menu or the line taken for change).
    const Line &entered() const { return m_entered; }
    bool changingLine() const { return m_lineChange; }

    // --- Save, receive, print ---
    // Said before asking to save or receive: changes after this screen saved
    // the invoice are not saved; a new invoice cannot be received.
    Refusal changedAfterSaving() const;
    Refusal receivable() const;
    // Whether Save has anything to do (a saved or untouched new invoice has not).
    bool needsSaving() const;
    // Said before asking to save: what changedAfterSaving says, an invoice
    // without items, one saved already, a discount the bill cannot carry.
    Refusal savable() const;
    // The discount as it stands against the net total.
    Refusal discountRefusal() const { return CheckDiscount(m_totals); }
    SaveResult save(const QDate &today = QDate::currentDate(), const QTime &now = QTime::currentTime());
    struct ReceiveResult {
        Refusal refusal;
        double amount = 0;
        bool differs = false;   // the stored amount is not the one shown: changed on another till
        QList<PaymentEntry> payments;
    };
    // Receives the stored invoice, what it has left to pay in the default method.
    ReceiveResult receive();
    // The payment the stored invoice needs now: the café's methods and what
    // is left to pay; refused (before any payment is taken) for an invoice
    // cancelled or gone meanwhile.
    PaymentDraft payment(Refusal *refusal) const;
    // Receives it with the payments taken on the panel; refused when what is
    // left to pay is no longer what the panel started from.
    ReceiveResult receive(const PaymentDraft &payment);
    // Print needs the invoice saved: refused with unsaved changes, and for a
    // new invoice with nothing in it.
    Refusal printable() const;
    // Order Print: the kitchen tickets of the stored invoice (TakeTickets).
    KitchenTickets orderTickets();

    // --- Splitting and merging the bill loaded back ---
    // Said before a split or merge (`title`): only an invoice loaded back,
    // with nothing changed since.
    Refusal billChangeable(const QString &title) const;
    // Moves the lines to a new bill at the same table (MoveLines), then loads
    // this invoice again.
    SplitResult split(const QList<LineMove> &moves);
    // The open bills this one can take in.
    QList<MergeCandidate> mergeCandidates() const;
    // Takes `other` in (MergeInvoices), then loads this invoice again.
    MergeResult merge(const MergeCandidate &other);

    // --- What the draft holds ---
    State state() const { return m_state; }
    bool changed() const { return m_changed; }
    bool unsaved() const { return m_changed || m_state == State::Loaded || (m_state == State::New && !m_lines.isEmpty()); }
    bool editMode() const { return m_loadedNo != 0; }
    // The stamp of the invoice as loaded or last saved here.
    const QByteArray &stamp() const { return m_stamp; }
    qint64 number() const { return m_number; }    // the forecast, loaded or saved number
    qint64 orderType() const { return m_orderType; }
    const OrderType &order() const { return m_order; }
    qint64 table() const { return m_table; }
    QString tableName() const { return m_tableName; }
    qint64 waiter() const { return m_waiter; }
    QString waiterName() const { return m_waiterName; }
    qint64 persons() const { return m_persons; }
    QString personsText() const { return m_personsText; }
    const QStringList &tickets() const { return m_tickets; }
    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    // The shift in force, its number and its text as shown ("1    Morning").
    void setShift(qint64 shift, const QString &text);
    qint64 shift() const { return m_shift; }
    QString shiftText() const { return m_shiftText; }
    QString shiftName() const;
    double discount() const { return m_discount; }
    const QList<Line> &lines() const { return m_lines; }
    const Totals &totals() const { return m_totals; }
    int nextSno() const { return m_nextSno; }

private:
    ReceiveResult received(const Received &received);
    void calcTotals();
    void markChanged();
    bool isDuplicate(const QString &code, const QString &note = {}, int exceptRow = -1) const;
    void enter(const MenuItemInfo &item);
    void resetEntered();

    QSqlDatabase m_db;
    int m_user;
    bool m_canChange;
    State m_state = State::New;
    qint64 m_loadedNo = 0;
    QByteArray m_stamp;
    Refusal m_loadRefusal;
    qint64 m_number = 0;
    QDate m_lastInvDate;
    qint64 m_orderType = 0;
    OrderType m_order;
    qint64 m_table = 0;
    QString m_tableName;
    qint64 m_waiter = 0;
    QString m_waiterName;
    qint64 m_persons = 0;
    QString m_personsText;
    QStringList m_tickets;
    QDate m_date;
    QTime m_time;
    qint64 m_shift = 1;
    QString m_shiftText;
    double m_discount = 0;
    QList<Line> m_lines;
    Totals m_totals;
    Line m_entered;
    bool m_lineChange = false;
    bool m_changed = false;
    bool m_loading = false;
    int m_nextSno = 1;
    QString m_till;
    qint64 m_heldTable = 0;
};

} // namespace qm::sales
