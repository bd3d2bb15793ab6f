/*
 * Runs the sale invoice screen, a single instance held in a QPointer. It is built from a header
 * panel, an entry row, a lines grid with a menu search over it, a totals panel, buttons and an
 * open-invoices panel. Every figure and rule lives in an InvoiceDraft: the screen passes typed
 * text and keys to it, shows the refusals it returns, and redraws from it through showDraft,
 * showLines, showTotals and showEntered. KeyRoutes maps Enter in each box to its look-up, so entry
 * usually runs from table through order type, ticket, waiter and persons to code and quantity.
 * Database calls go through Guarded, and m_loading marks text the screen sets itself.
 */
#include "sales/ui/invoicescreen.h"
#include "sales/ui/entryrow.h"
#include "sales/ui/headerpanel.h"
#include "sales/ui/invoiceprint.h"
#include "sales/ui/paymentpanel.h"
#include "sales/ui/keyroutes.h"
#include "sales/ui/linesgrid.h"
#include "sales/ui/menusearchgrid.h"
#include "sales/ui/notedialog.h"
#include "sales/ui/openinvoicespanel.h"
#include "sales/ui/pickpopup.h"
#include "sales/ui/splitdialog.h"
#include "sales/ui/totalspanel.h"
#include "sales/ui/touchpanel.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace qm::sales {

namespace {

// Held weakly, so it reads null once the widget is deleted; instance() and open() both go through
// it.
QPointer<InvoiceScreen> &theScreen()
{
    static QPointer<InvoiceScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }
// The edit right decides whether lines may be changed. ClearAll, EditInvoice, openTable and the
// constructor each read it again, so a change of user takes effect at the next of these.
bool mayChangeLines() { return Session::instance().rights(RightsSection::SaleInvoice).EDT; }

QLabel *caption(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

InvoiceScreen *InvoiceScreen::instance() { return theScreen(); }

InvoiceScreen *InvoiceScreen::open(ScreenHost *main)
{
    // ClearAll is given to showChild as the step it runs on the screen it shows, so each open
    // starts from a fresh invoice.
    return showChild<InvoiceScreen>(main, theScreen(), [main] { return new InvoiceScreen(main); },
                                    [](InvoiceScreen *s) { s->ClearAll(); });
}

InvoiceScreen::InvoiceScreen(ScreenHost *main)
    : QWidget(main->hostWidget()), m_main(main),
      m_draft(std::make_unique<InvoiceDraft>(conn(), Session::instance().CurrentUserID, mayChangeLines())),
      m_clock(new QTimer(this)), m_orderLookup(new QTimer(this))
{
    setObjectName(QStringLiteral("frmInv"));
    setWindowTitle(tr("Sale Invoice"));
    build();
    // The time box ticks every second only for a new invoice; a loaded invoice keeps its stored
    // time.
    connect(m_clock, &QTimer::timeout, this, [this] {
        if (!m_draft->editMode())
            m_header->time->setText(TimeText(QTime::currentTime()));
    });
    m_clock->start(1000);
    // Leaving the order type box looks it up once the focus has settled.
    m_orderLookup->setSingleShot(true);
    m_orderLookup->setInterval(0);
    // Runs after the focus has settled. If the cursor is back in the order box by then, no look-up
    // is made.
    connect(m_orderLookup, &QTimer::timeout, this, [this] {
        if (!m_header->order->hasFocus())
            orderTypeLookup();
    });
}

void InvoiceScreen::build()
{
    // Label16 turns red whenever it carries the property negative set to true.
    setStyleSheet(QStringLiteral(
        "#invHeader, #invTotals, #invSide { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
        "QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
        "QLabel#Label16 { font-size: 26px; font-weight: 800; color: #1b5e20; }"
        "QLabel#Label16[negative=\"true\"] { color: #c62828; }"
        "QLabel.total { font-size: 15px; font-weight: 700; }"
        "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    auto *top = new QHBoxLayout();
    top->addWidget(caption(tr("SALE INVOICE"), this, "heading"));
    top->addStretch(1);
    m_login = caption(QString(), this, "LblLogin");
    m_login->setStyleSheet(QStringLiteral("font-weight: 700; color: #37474f;"));
    top->addWidget(m_login);
    outer->addLayout(top);
    m_header = new HeaderPanel(this);
    m_header->order->installEventFilter(this);
    // The cursor waits in the table box after every clear: Tab from there
    // reaches the order type, whose look-up then moves on as Enter does.
    setTabOrder(m_header->table, m_header->order);
    setTabOrder(m_header->order, m_header->qt);
    outer->addWidget(m_header);
    auto *middle = new QHBoxLayout();
    outer->addLayout(middle, 1);
    middle->addLayout(buildLines(), 1);
    middle->addWidget(buildSidePanel());
    // One popup serves both table and waiter look-ups. m_pickFor records which one opened it, so
    // picked and cancelled act on the right box.
    m_pick = new PickPopup(this);
    connect(m_pick, &PickPopup::picked, this, [this](const Pick &p) {
        if (m_pickFor == PickFor::Waiter)
            m_draft->pickWaiter(p);
        else
            m_draft->pickTable(p);
        showPicked(m_pickFor, true);
    });
    connect(m_pick, &PickPopup::cancelled, this, [this] {
        (m_pickFor == PickFor::Waiter ? m_header->waiter : m_header->table)->setFocus();
    });
    connectBoxes();
    routeKeys();
    buildTouch(top, middle);
}

// The entry row, the lines (or the item search over them) and the counts under them.
QLayout *InvoiceScreen::buildLines()
{
    auto *centre = new QVBoxLayout();
    m_entry = new EntryRow(this);
    centre->addWidget(m_entry);
    m_lines = new LinesGrid(this);
    m_lines->keepOver(m_entry->boxes());
    centre->addWidget(m_lines->captionStrip(this));
    connect(m_lines, &QAbstractItemView::doubleClicked, this, &InvoiceScreen::takeLine);
    m_search = new MenuSearchGrid(this, m_lines);
    connect(m_search, &MenuSearchGrid::chosen, this, &InvoiceScreen::searchChosen);
    // Cancelling the search puts the cursor back in the code box.
    connect(m_search, &MenuSearchGrid::cancelled, m_entry->code, qOverload<>(&QWidget::setFocus));
    centre->addWidget(m_lines, 1);
    centre->addWidget(m_search, 1);
    auto *under = new QHBoxLayout();
    m_items = caption(QString(), this, "Label13");
    m_rs = caption(QString(), this, "Label14");
    m_rs->setProperty("class", QStringLiteral("total"));
    under->addWidget(m_items, 1);
    under->addWidget(m_rs);
    centre->addLayout(under);
    auto *help = caption(tr("Short Cuts:   F8 : Load and Edit previous invoices   |   "
                            "Esc : When you load Menu Item Search and do not want to select any item and want to close the search pan.   |   "
                            "F12  : To Clear / Refresh invoice for new entries"), this, "helpPanel");
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #546e7a; font-size: 11px;"));
    centre->addWidget(help);
    return centre;
}

// Totals, buttons, open invoices and the table swap, on the right.
QWidget *InvoiceScreen::buildSidePanel()
{
    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("invSide"));
    side->setFixedWidth(330);
    auto *sv = new QVBoxLayout(side);
    m_totals = new TotalsPanel(side);
    sv->addWidget(m_totals);
    auto *buttons = new QGridLayout();
    auto button = [&](const char *name, const QString &text, int r, int c, const std::function<void()> &action) {
        QPushButton *b = makeButton(side, name, text);
        buttons->addWidget(b, r, c);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    m_save = button("WB1", tr("Save"), 0, 0, [this] { save(); });
    m_rcvd = button("WB5", tr("Rcvd"), 0, 1, [this] { receive(); });
    button("WB3", tr("Print"), 1, 0, [this] { print(); });
    button("WB4", tr("Order Print"), 1, 1, [this] { orderPrint(); });
    button("WanButton24", tr("Clear"), 2, 0, [this] { ClearF12(); });
    // Its enabled state is set again on every showDraft, from the manager check and the host.
    m_invView = button("WanButton1", tr("Inv View"), 2, 1, [this] { m_main->open(Screen::InvoiceView); });
    button("WanButton2", tr("Close"), 3, 0, [this] { closeScreen(this); });
    sv->addLayout(buttons);
    m_status = makeStatusLine(side);
    m_status->setWordWrap(true);
    sv->addWidget(m_status);
    m_panel = new OpenInvoicesPanel(side);
    connect(m_panel, &OpenInvoicesPanel::invoiceChosen, this, &InvoiceScreen::EditInvoice);
    connect(m_panel, &OpenInvoicesPanel::tablesSwapped, this, &InvoiceScreen::tablesSwapped);
    // Made after the panel, so the buttons before keep their Alt letters.
    button("cmdSplit", tr("Split F6"), 3, 1, [this] { splitBill(); });
    button("cmdMerge", tr("Merge F7"), 4, 0, [this] { mergeBills(); });
    button("cmdNote", tr("Note F5"), 4, 1, [this] { editLineNote(); });
    // Whether the host can open the table map is checked once, when the screen is built.
    button("cmdTableMap", tr("Table Map"), 5, 0, [this] { m_main->open(Screen::TableMap); })
        ->setEnabled(m_main->canOpen(Screen::TableMap));
    sv->addWidget(m_panel, 1);
    return side;
}

void InvoiceScreen::connectBoxes()
{
    // The QT# box is recoloured on every change, even while loading, by asking whether another
    // invoice holds that number. Only a change made outside loading marks the draft touched and
    // may enable Save.
    connect(m_header->qt, &QLineEdit::textChanged, this, [this](const QString &t) {
        Guarded([&] { m_header->markTicket(QtNumberTaken(conn(), t)); });
        if (m_loading)
            return;
        m_draft->touch();
        showChanged();
    });
    // What is typed is the draft's at once; a look-up (Enter) names it.
    connect(m_header->order, &QLineEdit::textEdited, this, [this](const QString &t) { m_draft->typeOrderType(t); });
    connect(m_header->table, &QLineEdit::textEdited, this, [this](const QString &t) { m_draft->typeTable(t); });
    connect(m_header->waiter, &QLineEdit::textEdited, this, [this](const QString &t) { m_draft->typeWaiter(t); });
    connect(m_header->persons, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_draft->setPersons(t);
        showChanged();
    });
    // When the typed code matches no menu item at all, an open search grid is closed rather than
    // left with stale rows.
    connect(m_entry->code, &QLineEdit::textEdited, this, [this] {
        Guarded([&] {
            if (CountMenuMatches(conn(), m_entry->code->text().trimmed()) == 0)
                m_search->dismiss();
        });
    });
    // Each keystroke in the discount box goes straight into the draft, and the totals are redrawn
    // right away.
    connect(m_totals->discount, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_draft->setDiscount(t);
        showTotals();
        showChanged();
    });
}

// Names each editable box for ShowRefusal, which is given this list with the refusals that concern
// a field.
FieldBoxes InvoiceScreen::fieldBoxes() const
{
    const HeaderPanel *h = m_header;
    return {{QStringLiteral("order"), h->order},     {QStringLiteral("table"), h->table},
            {QStringLiteral("ticket"), h->qt},       {QStringLiteral("waiter"), h->waiter},
            {QStringLiteral("persons"), h->persons}, {QStringLiteral("shift"), h->shift},
            {QStringLiteral("code"), m_entry->code}, {QStringLiteral("quantity"), m_entry->qty},
            {QStringLiteral("discount"), m_totals->discount}};
}

// Finalized here means only that the draft holds nothing unsaved.
bool InvoiceScreen::finalized() const { return !m_draft->unsaved(); }
bool InvoiceScreen::editMode() const { return m_draft->editMode(); }
const Totals &InvoiceScreen::totals() const { return m_draft->totals(); }

void InvoiceScreen::ClearAll()
{
    // A pending order-type look-up is cancelled, so it cannot run against the cleared draft.
    m_orderLookup->stop();
    const Session &session = Session::instance();
    m_draft->setCanChange(mayChangeLines());
    // Without a current shift in the session, shift 1 is used.
    if (session.CurrentShift.isEmpty())
        m_draft->setShift(1, QStringLiteral("1    Morning"));
    else
        m_draft->setShift(session.CurrentShiftNo, session.CurrentShift);
    m_draft->clear();
    showDraft(false);
    LoadOpenInvoices();
    m_login->setText(QStringLiteral("[%1]").arg(session.CurrentUserName));
    m_status->clear();
    // The cursor starts in the table box; the tab order set in build leads from there to the order
    // type.
    m_header->table->setFocus();
}

void InvoiceScreen::ClearF12()
{
    // The question is asked only when the draft has changes. Answering no keeps everything as it
    // is.
    if (m_draft->changed() && !AskYesNo(tr("The Invoice is not saved. Do you want to cancel it?"), tr("Cancel")))
        return;
    ClearAll();
}

void InvoiceScreen::EditInvoice(qint64 n)
{
    m_orderLookup->stop();
    bool loaded = false;
    m_draft->setCanChange(mayChangeLines());
    // A database error inside load leaves loaded false, and the screen is not redrawn.
    Guarded([&] { loaded = m_draft->load(n); });
    if (!loaded) {
        // Not there, or not to be changed: the screen stays as it is.
        if (m_draft->loadRefusal().refused())
            ShowRefusal(m_draft->loadRefusal());
        return;
    }
    showLoaded();
}

void InvoiceScreen::openTable(qint64 tno)
{
    if (m_draft->changed() && !AskYesNo(tr("The Invoice is not saved. Do you want to cancel it?"), tr("Cancel")))
        return;
    m_orderLookup->stop();
    m_draft->setCanChange(mayChangeLines());
    TakenTable taken;
    // A database error or a refusal both return here without redrawing the screen.
    if (!Guarded([&] { taken = m_draft->openTable(tno); }) || ShowRefusal(taken))
        return;
    // A non-zero invNo means the table already had an open invoice. That invoice is shown with the
    // cursor in the code box; otherwise a new draft for the table starts at the QT# box.
    if (taken.invNo != 0) {
        showLoaded();
        m_entry->code->setFocus();
        return;
    }
    showDraft(false);
    LoadOpenInvoices();
    m_header->table->setText(QString::number(m_draft->table()));
    m_status->clear();
    m_header->qt->setFocus();
}

void InvoiceScreen::showLoaded()
{
    showDraft(true);
    // For an edited invoice Rcvd is on and Save is off, until showChanged turns Save on after a
    // change.
    if (m_draft->editMode()) {
        m_rcvd->setEnabled(true);
        m_save->setEnabled(false);
    }
}

void InvoiceScreen::splitBill()
{
    // The draft refuses a split it cannot carry out, and the refusal is shown against the field
    // boxes before any dialog opens.
    if (ShowRefusal(m_draft->billChangeable(tr("Split")), fieldBoxes()))
        return;
    const qint64 invNo = m_draft->number();
    // The dialog calls back with the chosen moves. The callback splits the bill in the draft,
    // reports the new invoice and its due amount in the status line, and returns the refusal.
    auto *dialog = new SplitDialog(this, invNo, m_draft->table(), m_draft->lines(), [this, invNo](const QList<LineMove> &moves) {
        SplitResult r;
        if (!Guarded([&] { r = m_draft->split(moves); }))
            return Refusal{};  // shown already; the bill is loaded again below
        if (!r.refused())
            m_status->setText(tr("Invoice %1 split: invoice %2 opened for the same table, %3 due.")
                                  .arg(invNo)
                                  .arg(r.newInvNo)
                                  .arg(MoneyText(r.split.due)));
        return static_cast<Refusal>(r);
    });
    openBillDialog(dialog, invNo);
}

void InvoiceScreen::mergeBills()
{
    if (ShowRefusal(m_draft->billChangeable(tr("Merge")), fieldBoxes()))
        return;
    const qint64 invNo = m_draft->number();
    QList<MergeCandidate> others;
    if (!Guarded([&] { others = m_draft->mergeCandidates(); }))
        return;
    // With no other open dine-in bill, only a message is shown and no dialog opens.
    if (others.isEmpty()) {
        ShowMessage(tr("There is no other open dine-in bill to merge with this one."), MsgIcon::Information, tr("Merge"));
        return;
    }
    auto *dialog = new MergeDialog(this, invNo, m_draft->table(), others, [this, invNo](const MergeCandidate &other) {
        MergeResult r;
        if (!Guarded([&] { r = m_draft->merge(other); }))
            return Refusal{};
        if (!r.refused())
            m_status->setText(tr("Invoice %1 (table %2) merged into invoice %3: %4 due.")
                                  .arg(other.invNo)
                                  .arg(other.table)
                                  .arg(invNo)
                                  .arg(MoneyText(r.totals.due)));
        return static_cast<Refusal>(r);
    });
    openBillDialog(dialog, invNo);
}

void InvoiceScreen::openBillDialog(QDialog *dialog, qint64 invNo)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // On any close of the dialog, the bill is read back from the database, unless another invoice
    // is now shown or the draft has unsaved changes. The screen, the lists and the focus are then
    // refreshed.
    connect(dialog, &QDialog::finished, this, [this, invNo] {
        // The bill as it is stored now, whatever the dialog came to.
        if (m_draft->number() == invNo && !m_draft->changed())
            Guarded([&] { m_draft->load(invNo); });
        showLoaded();
        refreshLists();
        m_entry->code->setFocus();
    });
    // open() shows the dialog window-modal and returns at once; the work happens in the callback
    // and in finished.
    dialog->open();
    dialog->activateWindow();
}

void InvoiceScreen::closeEvent(QCloseEvent *event)
{
    // Only an unsaved draft asks. Answering no ignores the event, so the screen stays open.
    if (m_draft->unsaved() && !AskYesNo(tr("Current Invoice is not save. Do you want to Close it?"), tr("Close"))) {
        event->ignore();
        return;
    }
    // The draft's table is released on every close that goes ahead; a database error is shown by
    // Guarded and does not stop the close.
    Guarded([this] { m_draft->releaseTable(); });
    QWidget::closeEvent(event);
}

// Every box as the draft holds it, after it was cleared or `loaded`.
void InvoiceScreen::showDraft(bool loaded)
{
    // While m_loading is set, the QT# handler and the order box's focus-out do not treat the
    // refill as typing.
    m_loading = true;
    // Every line edit on the screen is emptied except the discount, which is set from the draft
    // next. HeaderPanel::showDraft relies on this to leave the boxes blank after a clear.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e != m_totals->discount)
            e->clear();
    m_header->showDraft(*m_draft, loaded);
    m_totals->discount->setText(MoneyBoxText(m_draft->discount()));
    showOrderType();
    showEntered();
    showLines();
    m_entry->code->setEnabled(true);
    m_entry->qty->setEnabled(true);
    // Save follows the save right and the discount box follows the edit right. Rcvd stays off
    // until showLoaded or a save turns it on.
    const SectionRight rights = Session::instance().rights(RightsSection::SaleInvoice);
    m_save->setEnabled(rights.SV);
    m_rcvd->setEnabled(false);
    m_totals->discount->setEnabled(rights.EDT);
    // Inv View needs both a manager and the host's permission to open that screen.
    m_invView->setEnabled(Session::instance().isManager() && m_main->canOpen(Screen::InvoiceView));
    LoadSwapLists();
    m_loading = false;
}

// Save is only ever turned on here, never off.
void InvoiceScreen::showChanged()
{
    if (m_draft->changed())
        m_save->setEnabled(true);
}

void InvoiceScreen::showOrderType()
{
    const OrderType &o = m_draft->order();
    // An empty name leaves the previous caption in place.
    if (!o.name.isEmpty())
        m_header->orderName->setText(o.name);
    m_totals->showStsRate(o.stsRate);
    // Take away sets the table to 0 with its caption and locks the table box, so Enter there goes
    // straight on to the QT# box.
    const bool takeAway = m_draft->orderType() == TakeAway;
    if (takeAway) {
        m_header->table->setText(QStringLiteral("0"));
        m_header->tableName->setText(tr("Take Away"));
    }
    m_header->table->setReadOnly(takeAway);
    if (m_touch)
        m_touch->markOrderType(m_draft->orderType());
    showTotals();
}

void InvoiceScreen::orderTypeLookup()
{
    Guarded([this] { m_draft->setOrderType(m_header->order->text()); });
    // When the box was left empty but the draft still holds an order type, that type's number is
    // written back into the box.
    if (m_header->order->text().trimmed().isEmpty() && m_draft->orderType() > 0)
        m_header->order->setText(QString::number(m_draft->orderType()));
    showOrderType();
    (m_draft->orderType() == TakeAway ? m_header->qt : m_header->table)->setFocus();
    showChanged();
}

void InvoiceScreen::lookUp(PickFor what)
{
    QLineEdit *box = what == PickFor::Table ? m_header->table : m_header->waiter;
    Guarded([&] {
        // No row leaves the name shown without moving on. One row fills the box and moves on.
        // Several rows open the popup, and its picked signal finishes the job.
        const QList<Pick> rows = what == PickFor::Table ? m_draft->findTable(box->text()) : m_draft->findWaiter(box->text());
        if (rows.size() > 1) {
            m_pickFor = what;
            m_pick->open(box, rows);
        } else {
            showPicked(what, rows.size() == 1);
        }
    });
    showChanged();
}

// The table or waiter the draft holds; `found` puts its number in the box and moves on.
void InvoiceScreen::showPicked(PickFor what, bool found)
{
    if (what == PickFor::Table) {
        m_header->tableName->setText(m_draft->tableName());
        if (found) {
            m_header->table->setText(QString::number(m_draft->table()));
            m_header->qt->setFocus();
        }
    } else {
        m_header->waiterName->setText(m_draft->waiterName());
        if (found) {
            m_header->waiter->setText(QString::number(m_draft->waiter()));
            m_header->persons->setFocus();
        }
    }
}

void InvoiceScreen::qtEntered()
{
    Guarded([&] {
        // A refusal is shown against the boxes. A ticket not added is left selected for retyping.
        // A ticket added is appended to the list, and the box is cleared for the next one.
        const InvoiceDraft::TicketResult r = m_draft->addTicket(m_header->qt->text());
        if (ShowRefusal(r.refusal, fieldBoxes()))
            return;
        if (!r.added) {
            m_header->qt->selectAll();
            return;
        }
        m_header->tickets->addItem(m_draft->tickets().last());
        m_header->qt->clear();
    });
}

// The entry row: the line being entered, as the draft holds it.
void InvoiceScreen::showEntered() { m_entry->showLine(m_draft->entered()); }

void InvoiceScreen::codeEntered()
{
    const QString code = m_entry->code->text().trimmed();
    Guarded([&] {
        const InvoiceDraft::ItemResult r = m_draft->enterItem(code);
        if (ShowRefusal(r.refusal, fieldBoxes()))
            return;
        // An exact item moves on to the quantity. No match closes the search. Several matches open
        // the search grid with the typed code.
        if (r.found) {
            showEntered();
            m_entry->qty->setFocus();
        } else if (r.matches == 0) {
            m_search->dismiss();
        } else {
            m_search->search(conn(), code);
        }
    });
}

void InvoiceScreen::searchChosen(const QString &code)
{
    bool chosen = false;
    // A refused choice shows its message and returns with the search still open.
    Guarded([&] { chosen = !ShowRefusal(m_draft->chooseItem(code), fieldBoxes()); });
    if (!chosen)
        return;  // the focus stays in the grid
    m_entry->code->setText(code);
    showEntered();
    m_search->dismiss();
    m_entry->qty->setFocus();
}

void InvoiceScreen::quantityEntered()
{
    Guarded([this] {
        // The draft reads the code and quantity as typed. The refusal is shown without field
        // boxes, and the focus goes to the code box after a save or when the draft asks for it,
        // otherwise back to the quantity.
        const InvoiceDraft::LineResult r = m_draft->saveLine(m_entry->code->text(), m_entry->qty->text());
        ShowRefusal(r.refusal);
        if (r.saved) {
            showLines();
            showEntered();
            showChanged();
        }
        if (r.saved || r.focusCode)
            m_entry->code->setFocus();
        else
            FocusBox(m_entry->qty);
    });
}

void InvoiceScreen::showLines()
{
    m_lines->showLines(m_draft->lines());
    showTotals();
}

void InvoiceScreen::showTotals()
{
    const Totals &t = m_draft->totals();
    m_totals->showTotals(t);
    // The order type's percentage, or none when the order type that gave one went.
    if (m_draft->order().discountPercent > 0 || Val(m_totals->discount->text()) != m_draft->discount())
        m_totals->discount->setText(MoneyBoxText(m_draft->discount()));
    m_rs->setText(QStringLiteral("Rs : ") + MoneyText(t.total));
    m_items->setText(QStringLiteral("  Items : %1        Qty : %2").arg(t.items).arg(t.quantity));
}

void InvoiceScreen::takeLine()
{
    // takeLine returns false for a row that may not be taken, and then nothing changes.
    if (!m_draft->takeLine(m_lines->currentLine()))
        return;
    m_entry->code->setText(m_draft->entered().code);
    showEntered();
    m_save->setEnabled(true);
    m_entry->qty->setFocus();
}

void InvoiceScreen::deleteLine()
{
    // The rights check on the line comes before the question, so a locked line is never offered
    // for deletion.
    if (!m_draft->mayChangeLine(m_lines->currentLine()) || !AskYesNo(tr("Do you want to delete this item?"), tr("Delete")))
        return;
    const bool changing = m_draft->changingLine();
    Guarded([&] { m_draft->deleteLine(m_lines->currentLine()); });
    // If the line being changed was the one deleted, the entry row is redrawn from the draft.
    if (changing && !m_draft->changingLine())
        showEntered();  // the line taken for change is gone
    showLines();
    m_save->setEnabled(true);
}

void InvoiceScreen::save()
{
    // A savable refusal is shown before the question, so no one is asked to finalize an invoice
    // that cannot be saved.
    if (ShowRefusal(m_draft->savable(), fieldBoxes()) || !AskYesNo(tr("Do you want to finalize this invoice?"), tr("Save")))
        return;
    if (saveNow())
        m_status->setText(tr("Invoice %1 saved.").arg(m_draft->number()));
}

bool InvoiceScreen::discountEntered() { return ShowRefusal(m_draft->discountRefusal(), fieldBoxes()); }

bool InvoiceScreen::saveNow()
{
    bool saved = false;
    Guarded([&] {
        const SaveResult r = m_draft->save();
        // The persons box is rewritten from the draft even when the save is refused.
        m_header->persons->setText(m_draft->personsText());
        if (ShowRefusal(r.refusal, fieldBoxes()))
            return;
        m_header->invNo->setText(QString::number(r.invNo));
        // After a save the invoice is closed to entry: Save, code and quantity are off, and Rcvd
        // is on.
        for (QWidget *w : QList<QWidget *>{m_save, m_entry->code, m_entry->qty})
            w->setEnabled(false);
        saved = true;
        refreshLists();
        m_rcvd->setEnabled(true);
    });
    return saved;
}

void InvoiceScreen::receive()
{
    // Checks run in order: receivable, then the discount when there are changes, then the
    // confirmation.
    if (ShowRefusal(m_draft->receivable()) || (m_draft->changed() && ShowRefusal(m_draft->discountRefusal(), fieldBoxes()))
        || !AskYesNo(tr("Do you want to save this invoice?"), tr("Save")))
        return;
    // What is received is the stored invoice: the changes of one loaded back
    // are saved first, and a refused save receives nothing.
    if (m_draft->changed() && !saveNow())
        return;
    Guarded([this] {
        // The payment taken on the panel, for what the stored invoice has left
        // to pay; a bill received before with nothing left is received again as it is.
        Refusal refused;
        PaymentDraft payment = m_draft->payment(&refused);
        if (ShowRefusal(refused))
            return;
        // Nothing left to pay skips the payment panel. When the panel takes no payment, only the
        // status line reports it.
        if (payment.left() != 0 && !PaymentPanel::take(this, m_draft->number(), payment)) {
            m_status->setText(tr("Invoice %1 was not received: no payment was taken.").arg(m_draft->number()));
            return;
        }
        const InvoiceDraft::ReceiveResult r = m_draft->receive(payment);
        if (ShowRefusal(r.refusal))
            return;
        refreshLists();
        double change = 0;
        // Change is summed over the payments, with any negative change counted as zero; for
        // example, 50 and −10 give 50.
        for (const PaymentEntry &p : r.payments)
            change += std::max(0.0, p.change());
        m_status->setText(change > 0 ? tr("Invoice %1 received: %2. Change given: %3.")
                                           .arg(m_draft->number())
                                           .arg(MoneyText(r.amount), MoneyText(change))
                                     : tr("Invoice %1 received: %2.").arg(m_draft->number()).arg(MoneyText(r.amount)));
        // The amount received was the stored one, so the due amount on screen is corrected to it.
        if (r.differs) {
            m_totals->showDue(r.amount);
            ShowMessage(tr("The invoice as stored is due %1, not the amount shown: it was changed on another workstation. "
                           "%1 was received.").arg(MoneyText(r.amount)),
                        MsgIcon::Warning, tr("Rcvd"));
        }
    }, tr("Respone Error"));
}

// Returns true when the draft raises no print refusal; a refusal is shown against the field boxes.
bool InvoiceScreen::printable() { return !ShowRefusal(m_draft->printable(), fieldBoxes()); }

void InvoiceScreen::print()
{
    if (!printable())
        return;
    Guarded([this] {
        // Table, order type and time are taken from the screen in capitals, the rest from the
        // draft.
        PrintInvoice(conn(), {.invNo = m_draft->number(), .orderId = m_draft->orderType(), .date = m_draft->date(),
                              .table = m_header->tableName->text().toUpper(), .orderType = m_header->orderName->text().toUpper(),
                              .time = m_header->time->text().toUpper(), .shift = m_draft->shiftName(), .noteBlanks = 2});
    }, tr("Printer Problem"));
}

void InvoiceScreen::orderPrint()
{
    if (!printable())
        return;
    Guarded([this] {
        const KitchenTickets tickets = m_draft->orderTickets();
        if (ShowRefusal(tickets, fieldBoxes()))
            return;
        // The kitchen sees the time of printing, not the invoice's time; tickets refused by the
        // draft stop here.
        PrintKitchenTickets(conn(), {.invNo = m_draft->number(), .date = m_draft->date(), .table = m_header->tableName->text().toUpper(),
                                     .time = TimeText(QTime::currentTime()), .waiter = m_header->waiterName->text().toUpper()},
                            tickets);
    }, tr("Printer Problem"));
}

void InvoiceScreen::editLineNote()
{
    const int row = m_lines->currentLine();
    // A row beyond the draft's lines, or a line that may not be changed, gets no note dialog.
    if (row >= m_draft->lines().size() || !m_draft->mayChangeLine(row))
        return;
    const Line line = m_draft->lines().at(row);
    QStringList quick;
    if (!Guarded([&] { quick = QuickNotesForItem(conn(), line.code); }))
        return;
    // The callback stores the note in the draft and, unless the draft refuses it, redraws the
    // lines and may enable Save.
    auto *dialog = new NoteDialog(this, line.name, line.note, quick, [this, row](const QString &note) {
        const Refusal r = m_draft->setNote(row, note);
        if (!r.refused()) {
            showLines();
            showChanged();
        }
        return r;
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Whatever the result, the same row is selected again and the focus goes back to the grid.
    connect(dialog, &QDialog::finished, this, [this, row] {
        m_lines->selectRow(row);
        m_lines->setFocus();
    });
    dialog->open();
    dialog->activateWindow();
}

void InvoiceScreen::LoadOpenInvoices()
{
    // m_loading is held while the panel loads, so the handlers that check it ignore changes made
    // in the meantime.
    m_loading = true;
    m_panel->loadOpenInvoices();
    m_loading = false;
}

void InvoiceScreen::LoadSwapLists() { m_panel->loadSwapLists(); }

void InvoiceScreen::refreshLists()
{
    m_loading = true;
    m_panel->refresh();
    m_loading = false;
}

void InvoiceScreen::tablesSwapped(qint64 from, qint64 to)
{
    // When the swap moved the table being shown, the new number is written into the box and looked
    // up to refresh its name.
    if (m_draft->table() == from) {
        m_header->table->setText(QString::number(to));
        lookUp(PickFor::Table);
    }
    // Only a new invoice reloads the open list; an edited one keeps its panel as it is.
    if (!m_draft->editMode())
        LoadOpenInvoices();
}

bool InvoiceScreen::eventFilter(QObject *w, QEvent *event)
{
    // The order type is looked up on leaving its box.
    if (event->type() == QEvent::FocusOut && w == m_header->order && !m_loading)
        m_orderLookup->start();
    return QWidget::eventFilter(w, event);
}

void InvoiceScreen::routeKeys()
{
    auto *keys = m_keys = new KeyRoutes(this);
    const auto enter = {int(Qt::Key_Return), int(Qt::Key_Enter)};
    const auto focus = &KeyRoutes::focus;
    const auto run = &KeyRoutes::run;
    HeaderPanel *h = m_header;
    QLineEdit *code = m_entry->code, *qty = m_entry->qty;
    // Right and Left walk the header boxes.
    struct Move {
        QWidget *from, *right, *left;
    };
    // Each Move gives Right and Left targets, and nullptr adds no route. Persons goes Right to
    // code, and quantity goes Left to code.
    for (const Move &m : {Move{h->invNo, h->order, code}, Move{h->order, h->table, h->invNo}, Move{h->qt, h->waiter, h->table},
                          Move{h->waiter, h->persons, h->qt}, Move{h->persons, code, h->waiter}, Move{qty, nullptr, code}}) {
        if (m.right)
            keys->on(m.from, {Qt::Key_Right}, focus(m.right));
        if (m.left)
            keys->on(m.from, {Qt::Key_Left}, focus(m.left));
    }
    // F8 goes to the open invoices from every box but the number, the first one selected.
    for (QWidget *from : std::initializer_list<QWidget *>{h->order, h->table, h->qt, h->waiter, h->persons, code, qty})
        keys->on(from, {Qt::Key_F8}, run([this] { m_panel->enterList(); }));
    // Split, merge and note also work from the lines grid.
    for (QWidget *from : std::initializer_list<QWidget *>{h->order, h->table, h->qt, h->waiter, h->persons, code, qty, m_lines}) {
        keys->on(from, {Qt::Key_F6}, run([this] { splitBill(); }));
        keys->on(from, {Qt::Key_F7}, run([this] { mergeBills(); }));
        keys->on(from, {Qt::Key_F5}, run([this] { editLineNote(); }));
    }
    // Enter in each box.
    keys->on(h->invNo, enter, focus(h->order));
    keys->on(h->order, enter, run([this] { orderTypeLookup(); }));
    keys->on(h->table, enter, run([this, h] {
        if (h->table->isReadOnly())
            h->qt->setFocus();
        else
            lookUp(PickFor::Table);
    }));
    keys->on(h->qt, enter, run([this] { qtEntered(); }));
    keys->on(h->waiter, enter, run([this] { lookUp(PickFor::Waiter); }));
    keys->on(h->persons, enter, focus(code));
    keys->on(code, enter, run([this] { codeEntered(); }));
    keys->on(qty, enter, run([this] { quantityEntered(); }));
    // The row is passed to the draft before the item is deleted, so both remove the same ticket.
    keys->on(h->tickets, {Qt::Key_Delete}, run([this, h] {
        m_draft->removeTicket(h->tickets->currentRow());
        delete h->tickets->currentItem();
        showChanged();
    }));
    keys->on(m_lines, {Qt::Key_Delete}, run([this] { deleteLine(); }));
    // A discount the bill cannot carry keeps the cursor in its box (a click
    // elsewhere is answered by Save and Rcvd, before their questions).
    keys->on(m_totals->discount, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab}, [this] { return discountEntered(); });
    // F8 from the grid is taken only when its current line may be changed.
    keys->on(m_lines, {Qt::Key_F8}, [this] {
        if (!m_draft->mayChangeLine(m_lines->currentLine()))
            return false;
        m_panel->enterList();
        return true;
    });
    // Enter takes the invoice selected there, when it is not the one shown, and goes on to the items.
    keys->on(m_panel->openList(), enter, run([this, code] {
        const qint64 chosen = m_panel->selectedInvoice();
        // A selection of 0 means no invoice is chosen. The invoice already being edited is not
        // loaded again, and the cursor goes to the code box either way.
        if (chosen != 0 && !(m_draft->editMode() && m_draft->number() == chosen))
            EditInvoice(chosen);
        code->setFocus();
    }));
}

} // namespace qm::sales
