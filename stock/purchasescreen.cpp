/*
 * Runs the purchase card screen: the user picks a supplier, enters item lines one at a time into a
 * scratch card named by m_key, and saves them as one purchase. The keyboard flow lives in
 * eventFilter, which turns Enter in each box into the next step: supplier lookup, item code
 * lookup, cost, packs, units and line acceptance. Each line change goes through AddCardLine,
 * ChangeCardLine or DeleteCardLine and is then re-read by refreshLines, so the grid and total show
 * what the database holds for m_key. m_state moves from Empty to Unsaved on the first accepted
 * line and to Saved on save. ClearAll or EditPurchase start over.
 */
#include "stock/purchasescreen.h"
#include "accounts/supplierledgerscreen.h"
#include "common/grid.h"
#include "common/keyfilters.h"
#include "common/messages.h"
#include "accounts/ledgerprint.h"
#include "stock/purchaseprint.h"
#include "common/screenhost.h"
#include "common/screenparts.h"
#include "common/session.h"
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::stock {

namespace {

// One slot for the single screen; QPointer turns null when the widget is destroyed, so instance()
// returns null once the screen is gone.
QPointer<PurchaseScreen> &theScreen()
{
    static QPointer<PurchaseScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }
// Two decimals for every cost and net amount shown in the entry row, e.g. 12.5 becomes 12.50.
QString money(double v) { return QString::number(v, 'f', 2); }

} // namespace

PurchaseScreen *PurchaseScreen::instance() { return theScreen(); }

// Hands showChild the slot, a factory for a new screen and a callback that runs ClearAll on the
// screen.
PurchaseScreen *PurchaseScreen::open(ScreenHost *main)
{
    return showChild<PurchaseScreen>(main, theScreen(), [main] { return new PurchaseScreen(main); },
                                     [](PurchaseScreen *s) { s->ClearAll(); });
}

// Builds the header, the hidden supplier and item pick panels, the entry row, the lines grid and
// the button bar, registering each line edit in m_boxes under its object name so box() can find
// it. m_key is taken once here and names this screen's scratch card for its whole life.
PurchaseScreen::PurchaseScreen(ScreenHost *main)
    : QWidget(main->hostWidget()), m_main(main), m_clock(new QTimer(this)), m_key(ScratchKey())
{
    setObjectName(QStringLiteral("frmPurchase"));
    setWindowTitle(tr("Purchase Stock"));
    setStyleSheet(QStringLiteral("#cardHead, #cardEntry { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLabel#LblTotal { font-size: 18px; font-weight: 800; color: #1b5e20; }"
                                 "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("cardHead"));
    auto *hg = new QGridLayout(head);
    auto *banner = new QLabel(tr("PURCHASE CARD"), head);
    banner->setObjectName(QStringLiteral("banner"));
    hg->addWidget(banner, 0, 0, 1, 4);
    // Puts an optional caption at column and the box at column + 1, so each caption and box pair
    // takes two grid columns; the box is also registered in m_boxes by name, so names must not
    // repeat.
    auto add = [&](QGridLayout *g, const char *name, const QString &caption, int row, int column, bool locked, int span = 1) {
        auto *b = new QLineEdit(g->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        b->setReadOnly(locked);
        if (!caption.isEmpty()) {
            auto *l = new QLabel(caption, g->parentWidget());
            l->setBuddy(b);
            g->addWidget(l, row, column);
        }
        g->addWidget(b, row, column + 1, 1, span);
        m_boxes.insert(b->objectName(), b);
        return b;
    };
    add(hg, "Text1", tr("Supplier:"), 1, 0, false);
    // Text2 has no caption and sits in column 3, right of the supplier box, to show the supplier's
    // name.
    add(hg, "Text2", QString(), 1, 2, true, 1);
    add(hg, "Text3", tr("Balance:"), 1, 4, true);
    // The address box starts at column 1 and spans three columns, 1 to 3.
    add(hg, "Text10", tr("Address:"), 2, 0, true, 3);
    add(hg, "Text4", tr("Card No:"), 2, 4, true);
    add(hg, "Text5", tr("Date:"), 3, 0, true);
    add(hg, "Text7", tr("Time:"), 3, 2, true);
    add(hg, "Text8", tr("Shift:"), 3, 4, true);
    m_cash = new QRadioButton(tr("On Cash"), head);
    m_cash->setObjectName(QStringLiteral("Option1"));
    m_credit = new QRadioButton(tr("On Credit"), head);
    m_credit->setObjectName(QStringLiteral("Option2"));
    m_r = makeButton(head, "WanButton1", tr("R"));
    m_r->setToolTip(tr("Account Report"));
    m_a = makeButton(head, "WanButton2", tr("A"));
    m_a->setToolTip(tr("Account Section"));
    auto *terms = new QHBoxLayout();
    terms->addWidget(m_cash);
    terms->addWidget(m_credit);
    terms->addStretch(1);
    terms->addWidget(m_r);
    terms->addWidget(m_a);
    // The payment choice and the two account buttons share one row across all six columns.
    hg->addLayout(terms, 4, 0, 1, 6);
    hg->setColumnStretch(1, 1);
    hg->setColumnStretch(3, 2);
    hg->setColumnStretch(5, 1);
    outer->addWidget(head);

    m_supplierPanel = new QFrame(this);
    m_supplierPanel->setObjectName(QStringLiteral("Frame2"));
    auto *sp = new QVBoxLayout(m_supplierPanel);
    sp->setContentsMargins(0, 0, 0, 0);
    m_suppliers = new DataGrid(m_supplierPanel);
    m_suppliers->setObjectName(QStringLiteral("DG"));
    // Enter and Escape on this grid are handled in eventFilter.
    m_suppliers->installEventFilter(this);
    sp->addWidget(m_suppliers);
    m_supplierPanel->setMaximumHeight(180);
    m_supplierPanel->hide();
    outer->addWidget(m_supplierPanel);

    auto *entry = new QFrame(this);
    entry->setObjectName(QStringLiteral("cardEntry"));
    auto *eg = new QGridLayout(entry);
    // Names and captions are matched by index; their order is the column order of the entry row.
    const char *names[] = {"txtSNO", "txtCode", "txtName", "txtPqty", "txtCost", "txtQty", "txtUnits", "txtNet"};
    const char *captions[] = {"S.No", "Code", "Item Name", "Pr.Qty", "Cost P", "Qty", "Units", "Net Amount"};
    for (int i = 0; i < 8; ++i) {
        eg->addWidget(new QLabel(tr(captions[i]), entry), 0, i);
        auto *b = new QLineEdit(entry);
        b->setObjectName(QString::fromLatin1(names[i]));
        // S.No, Item Name, Pr.Qty and Net Amount (indexes 0, 2, 3, 7) are read-only and filled by
        // takeItem, editGridLine and acceptLine.
        b->setReadOnly(i == 0 || i == 2 || i == 3 || i == 7);
        eg->addWidget(b, 1, i);
        m_boxes.insert(b->objectName(), b);
        b->installEventFilter(this);
    }
    eg->setColumnStretch(2, 4);
    for (int i : {0, 1, 3, 4, 5, 6, 7})
        eg->setColumnStretch(i, 1);
    // txtPack is hidden; it holds the item's pack size for recomputeNet, acceptLine and the units
    // lock.
    auto *pack = new QLineEdit(entry);
    pack->setObjectName(QStringLiteral("txtPack"));
    pack->hide();
    m_boxes.insert(pack->objectName(), pack);
    // Cost, packs and units take decimals only, and any edit to one of them recomputes the net
    // amount at once.
    for (const char *n : {"txtCost", "txtQty", "txtUnits"}) {
        KeyFilter::install(box(n), KeyFilterKind::Decimal);
        box(n)->setAlignment(Qt::AlignRight);
        connect(box(n), &QLineEdit::textChanged, this, &PurchaseScreen::recomputeNet);
    }
    box("txtCode")->setMaxLength(40);
    box("txtNet")->setAlignment(Qt::AlignRight);
    outer->addWidget(entry);

    m_itemPanel = new QFrame(this);
    m_itemPanel->setObjectName(QStringLiteral("Frame4"));
    auto *ip = new QGridLayout(m_itemPanel);
    ip->setContentsMargins(0, 0, 0, 0);
    ip->addWidget(new QLabel(tr("Name:"), m_itemPanel), 0, 0);
    auto *search = new QLineEdit(m_itemPanel);
    search->setObjectName(QStringLiteral("Text6"));
    KeyFilter::install(search, KeyFilterKind::Safe);
    // Enter, Down and Escape here are routed by eventFilter, and each text change reruns the
    // search through the connection below.
    search->installEventFilter(this);
    m_boxes.insert(search->objectName(), search);
    ip->addWidget(search, 0, 1);
    m_items = new DataGrid(m_itemPanel);
    m_items->setObjectName(QStringLiteral("DGp2"));
    m_items->installEventFilter(this);
    ip->addWidget(m_items, 1, 0, 1, 2);
    m_itemPanel->setMaximumHeight(220);
    m_itemPanel->hide();
    outer->addWidget(m_itemPanel);
    connect(search, &QLineEdit::textChanged, this, &PurchaseScreen::searchItems);

    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("MSF"));
    outer->addWidget(m_lines, 1);
    // Double-clicking a line loads it back into the entry row so it can be changed.
    connect(m_lines, &QAbstractItemView::doubleClicked, this, &PurchaseScreen::editGridLine);

    auto *bottom = new QHBoxLayout();
    m_save = makeButton(this, "Command1", tr("Save"));
    m_report = makeButton(this, "Command3", tr("Report"));
    m_clear = makeButton(this, "Command4", tr("Clear"));
    m_delete = makeButton(this, "Command2", tr("Delete"));
    m_close = makeButton(this, "Command5", tr("Close"));
    for (QPushButton *b : {m_save, m_report, m_clear, m_delete, m_close})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("T O T A L : "), this));
    m_total = new QLabel(QStringLiteral("0"), this);
    m_total->setObjectName(QStringLiteral("LblTotal"));
    bottom->addWidget(m_total);
    outer->addLayout(bottom);

    // Enter on the supplier box starts supplierLookup through eventFilter.
    box("Text1")->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, &PurchaseScreen::save);
    connect(m_report, &QPushButton::clicked, this, &PurchaseScreen::report);
    connect(m_delete, &QPushButton::clicked, this, &PurchaseScreen::deleteLine);
    // Clear asks first only when lines are unsaved, through leave.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (leave(tr("The List is not saved. Do you want to refresh?"))) {
            ClearAll();
            box("Text1")->setFocus();
        }
    });
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    connect(m_r, &QPushButton::clicked, this, &PurchaseScreen::accountReport);
    connect(m_a, &QPushButton::clicked, this, &PurchaseScreen::accountSection);
    // The clock ticks once a second from ClearAll until save, or EditPurchase of a found card,
    // stops it, so a saved or loaded card keeps its own time.
    connect(m_clock, &QTimer::timeout, this, [this] {
        box("Text7")->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")));
    });
}

// Called on each ClearAll, so a change in the session's rights shows the next time the card is
// cleared.
void PurchaseScreen::applyRights()
{
    const SectionRight &r = Session::instance().rights(RightsSection::Purchase);
    m_save->setEnabled(r.SV);
    // Delete is bound to the same SV right as Save.
    m_delete->setEnabled(r.SV);
    m_report->setEnabled(r.RPT);
    // The supplier's account is the ledger's, behind its account right.
    m_r->setEnabled(r.Acc1);
    m_a->setEnabled(r.Acc1);
}

// Resets the screen to a new, empty card: every box cleared, a balance of 0, today's date, S.No 1,
// a new card number from NextCardNumber, and the scratch card under m_key emptied so refreshLines
// shows no lines. Cash is the default payment.
void PurchaseScreen::ClearAll()
{
    for (QLineEdit *b : std::as_const(m_boxes))
        b->clear();
    box("Text3")->setText(QStringLiteral("0"));
    box("Text5")->setText(QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy")));
    m_nextSno = 1;
    box("txtSNO")->setText(QStringLiteral("1"));
    Guarded([this] {
        box("Text4")->setText(QString::number(NextCardNumber(conn())));
        ClearCard(conn(), CardKind::Purchase, m_key);
    });
    m_cash->setChecked(true);
    m_state = State::Empty;
    // Both flags drop, so the next accepted line is added as new and the next save is not marked
    // as loaded.
    m_lineChange = m_loaded = false;
    m_supplierPanel->hide();
    m_itemPanel->hide();
    refreshLines();
    box("Text8")->setText(Session::instance().CurrentShift);
    applyRights();
    box("Text7")->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")));
    m_clock->start(1000);
}

// Clears the supplier's name, address and balance before searching, so typed text with no match
// leaves them blank. One match fills the header at once; several fill the pick grid, whose rows
// follow m_found's order so eventFilter can map a grid row straight to a supplier.
void PurchaseScreen::supplierLookup()
{
    const QString typed = box("Text1")->text().trimmed();
    box("Text2")->clear();
    box("Text10")->clear();
    box("Text3")->setText(QStringLiteral("0"));
    if (typed.isEmpty())
        return;
    Guarded([&] {
        // When the typed text is an existing supplier number, that supplier's balance is
        // recalculated before the search runs.
        const qint64 number = qint64(Val(typed));
        if (accounts::SupplierExists(conn(), number))
            accounts::RecalcSupplierBalance(conn(), number);
        m_found = accounts::FindSuppliers(conn(), typed);
    });
    if (m_found.size() == 1) {
        showSupplier(m_found.first());
        box("txtCode")->setFocus();
    } else if (m_found.size() > 1) {
        QList<QVariantList> rows;
        for (const accounts::SupplierInfo &s : std::as_const(m_found))
            rows << QVariantList{s.sid, s.name, s.address, s.balance};
        m_suppliers->gridModel()->setRows({QStringLiteral("SID"), QStringLiteral("Name"), QStringLiteral("Address"),
                                           QStringLiteral("Balance")}, rows);
        m_suppliers->fitColumnsToContent();
        m_supplierPanel->show();
        m_suppliers->setFocus();
        // Selects row 0, column 1 (Name), so pressing Enter right away takes the first match.
        m_suppliers->setCurrentIndex(m_suppliers->model()->index(0, 1));
    }
}

// Writes the supplier number back over whatever was typed, e.g. a name, and reads the balance
// separately, shown with no decimals.
void PurchaseScreen::showSupplier(const accounts::SupplierInfo &s)
{
    box("Text1")->setText(QString::number(s.sid));
    box("Text2")->setText(s.name);
    box("Text10")->setText(s.address);
    Guarded([&] { box("Text3")->setText(QString::number(accounts::SupplierBalance(conn(), s.sid), 'f', 0)); });
}

// Handles Enter on the item code and does nothing once the card is saved. No match shows an error;
// several matches open the item search with the typed text as its filter; exactly one is taken. A
// new line refuses a code already on the scratch card. When a line is being changed the check is
// skipped, because that line itself holds the code.
void PurchaseScreen::codeEntered()
{
    const QString typed = box("txtCode")->text().trimmed();
    if (m_state == State::Saved || typed.isEmpty())
        return;
    QList<StockItemInfo> items;
    if (!Guarded([&] { items = LookUpStockItems(conn(), typed); }))
        return;
    if (items.isEmpty()) {
        ShowMessage(tr("Item Not found. Please add the item in stock card first."), MsgIcon::Error, tr("New Item"));
        box("txtCode")->setFocus();
        return;
    }
    if (items.size() > 1) {
        box("Text6")->setText(typed);
        m_itemPanel->show();
        box("Text6")->setFocus();
        return;
    }
    if (!m_lineChange) {
        bool duplicate = false;
        Guarded([&] { duplicate = CardHasItem(conn(), CardKind::Purchase, m_key, typed); });
        if (duplicate) {
            ShowMessage(tr("This item is already entered."), MsgIcon::Warning, tr("Duplicate"));
            box("txtCode")->selectAll();
            return;
        }
    }
    // A changed line keeps its typed packs, units and net amount; only a new line resets them.
    takeItem(items.first(), !m_lineChange);
}

// Fills the entry row from the stock item and moves focus to cost. When fresh is true, packs and
// net are set to 0 and the item's present stock is shown; when false the row's quantities stay.
// Items with a pack of 1 or less are taken whole, so units are locked at 0: a pack of 12 allows
// loose units, a pack of 1 does not.
void PurchaseScreen::takeItem(const StockItemInfo &item, bool fresh)
{
    box("txtName")->setText(item.name);
    box("txtCode")->setText(item.code);
    box("txtPack")->setText(QString::number(item.pack));
    box("txtCost")->setText(money(item.cost));
    if (fresh) {
        box("txtQty")->setText(QStringLiteral("0"));
        box("txtNet")->setText(QStringLiteral("0"));
        box("txtPqty")->setText(item.present());
    }
    const bool whole = item.pack <= 1;
    if (whole)
        box("txtUnits")->setText(QStringLiteral("0"));
    box("txtUnits")->setReadOnly(whole);
    box("txtCost")->setFocus();
}

// Reruns StockSearch on each keystroke in Text6 and puts the current cell on row 0, column 1, the
// column takeSearchRow reads as the item code.
void PurchaseScreen::searchItems()
{
    const QString typed = box("Text6")->text();
    Guarded([&] {
        const GridQuery q = StockSearch(typed);
        FillGrid(conn(), q.sql, q.binds, m_items);
        m_items->fitColumnsToContent();
        if (m_items->rows() > 0)
            m_items->setCurrentIndex(m_items->model()->index(0, 1));
    });
}

// Takes the highlighted search row as a new line. The code from column 1 is refused if the scratch
// card already has it. FindStockItems may return several items, and only one whose code equals it
// exactly is taken; with no exact match the search stays open.
void PurchaseScreen::takeSearchRow()
{
    const QModelIndex i = m_items->currentIndex();
    if (!i.isValid() || m_items->rows() == 0)
        return;
    const QString code = m_items->text(i.row(), 1);
    bool duplicate = false;
    QList<StockItemInfo> found;
    Guarded([&] {
        duplicate = CardHasItem(conn(), CardKind::Purchase, m_key, code);
        found = FindStockItems(conn(), code);
    });
    if (duplicate) {
        ShowMessage(tr("This item is already entered."), MsgIcon::Warning, tr("Duplicate"));
        m_items->setFocus();
        return;
    }
    for (const StockItemInfo &item : std::as_const(found))
        if (item.code == code) {
            closeItemSearch();
            takeItem(item, true);
            return;
        }
}

// Empties the grid and the filter before hiding, so the next open shows only results for its new
// filter.
void PurchaseScreen::closeItemSearch()
{
    m_items->gridModel()->clear();
    box("Text6")->clear();
    m_itemPanel->hide();
}

// Runs on each change of cost, packs or units. With a pack size of 0 or less the net is left as it
// is; otherwise LineNet gets cost, packs, units and pack in that order, and the result is shown to
// two decimals.
void PurchaseScreen::recomputeNet()
{
    const double pack = Val(box("txtPack")->text());
    if (pack <= 0)
        return;
    box("txtNet")->setText(money(LineNet(Val(box("txtCost")->text()), Val(box("txtQty")->text()), Val(box("txtUnits")->text()), pack)));
}

// A packs value of 0 or below is shown as 0. Whole items, whose units are locked, accept the line
// at once; others move on to units.
void PurchaseScreen::packsEntered()
{
    if (Val(box("txtQty")->text()) <= 0)
        box("txtQty")->setText(QStringLiteral("0"));
    if (box("txtUnits")->isReadOnly())
        acceptLine();
    else
        box("txtUnits")->setFocus();
}

// Sends the entry row to the scratch card: AddCardLine for a new line with the next S.No,
// ChangeCardLine for a changed one with its own S.No. A refusal shows its message and focuses the
// box it names. On success the row resets to blanks and zeros, the grid is re-read and the card
// becomes Unsaved.
void PurchaseScreen::acceptLine()
{
    if (m_state == State::Saved)
        return;
    if (box("txtCost")->text().trimmed().isEmpty()) {
        ShowMessage(tr("Enter cost price please."), MsgIcon::Error, tr("Cost"));
        box("txtCost")->setFocus();
        return;
    }
    CardLine l;
    l.sno = m_lineChange ? int(Val(box("txtSNO")->text())) : m_nextSno;
    l.code = box("txtCode")->text().trimmed();
    l.name = box("txtName")->text();
    l.present = box("txtPqty")->text();
    l.cost = Val(box("txtCost")->text());
    l.packs = Val(box("txtQty")->text());
    l.units = Val(box("txtUnits")->text());
    // Pack size is raised to at least 1, e.g. 0 becomes 1.
    l.pack = std::max(1.0, Val(box("txtPack")->text()));
    CardRefusal r;
    if (!Guarded([&] {
            r = m_lineChange ? ChangeCardLine(conn(), CardKind::Purchase, m_key, l) : AddCardLine(conn(), CardKind::Purchase, m_key, l);
        }))
        return;
    if (r.refused()) {
        ShowMessage(r.message, MsgIcon::Error, r.title);
        // box returns null for a name it does not hold, so an unknown focus name leaves focus
        // where it is.
        if (QLineEdit *b = box(r.focus.toLatin1().constData()))
            b->setFocus();
        return;
    }
    if (!m_lineChange)
        ++m_nextSno;
    for (const char *n : {"txtCode", "txtName", "txtPqty"})
        box(n)->clear();
    for (const char *n : {"txtCost", "txtQty", "txtUnits", "txtPack", "txtNet"})
        box(n)->setText(QStringLiteral("0"));
    box("txtSNO")->setText(QString::number(m_nextSno));
    m_state = State::Unsaved;
    m_lineChange = false;
    refreshLines();
    box("txtCode")->setFocus();
}

// Re-reads the scratch card into the lines grid and sums column 7, the net amount, into the total,
// e.g. nets of 10.00 and 2.50 show 12.50.
void PurchaseScreen::refreshLines()
{
    Guarded([this] {
        const GridQuery q = CardGrid(CardKind::Purchase, m_key);
        FillGrid(conn(), q.sql, q.binds, m_lines);
        // Columns 0, 8 and 9 get width 0; editGridLine still reads present stock and pack size
        // from columns 8 and 9.
        const QList<int> widths{0, 675, 825, 4965, 1020, 930, 1005, 1275, 0, 0};
        for (int i = 0; i < widths.size(); ++i)
            m_lines->setColumnWidthTwips(i, widths[i]);
        double total = 0;
        for (int r = 0; r < m_lines->rows(); ++r)
            total += m_lines->value(r, 7).toDouble();
        m_total->setText(QString::number(total, 'f', 2));
    });
}

// Loads the current grid line back into the entry row, only while the card is Unsaved. Columns map
// as 1 S.No, 2 code, 3 name, 4 cost, 5 packs, 6 units, 7 net, 8 present stock, 9 pack. Setting
// m_lineChange makes the next acceptLine call ChangeCardLine with this S.No.
void PurchaseScreen::editGridLine()
{
    const QModelIndex i = m_lines->currentIndex();
    if (m_state != State::Unsaved || !i.isValid() || m_lines->rows() == 0)
        return;
    const int r = i.row();
    box("txtSNO")->setText(m_lines->text(r, 1));
    box("txtCode")->setText(m_lines->text(r, 2));
    box("txtName")->setText(m_lines->text(r, 3));
    box("txtCost")->setText(money(m_lines->value(r, 4).toDouble()));
    box("txtQty")->setText(m_lines->text(r, 5));
    box("txtUnits")->setText(m_lines->text(r, 6));
    box("txtPqty")->setText(m_lines->text(r, 8));
    box("txtPack")->setText(m_lines->text(r, 9));
    box("txtNet")->setText(money(m_lines->value(r, 7).toDouble()));
    box("txtUnits")->setReadOnly(Val(box("txtPack")->text()) <= 1);
    m_lineChange = true;
    box("txtCode")->setFocus();
}

// Checks its button's enabled state itself because the method is public and can be called without
// a click. The line is removed by its S.No from column 1, and m_nextSno is not lowered.
void PurchaseScreen::deleteLine()
{
    const QModelIndex i = m_lines->currentIndex();
    if (m_state != State::Unsaved || !m_delete->isEnabled() || !i.isValid() || m_lines->rows() == 0)
        return;
    if (!AskYesNo(tr("Do you want to delete this item?"), tr("Delete")))
        return;
    const int sno = m_lines->value(i.row(), 1).toInt();
    Guarded([&] { DeleteCardLine(conn(), CardKind::Purchase, m_key, sno); });
    refreshLines();
}

// Checks its own button for the same reason as deleteLine. An Empty card has no lines and returns
// without a message; a Saved one is refused with a message.
void PurchaseScreen::save()
{
    if (!m_save->isEnabled())
        return;
    if (m_state == State::Saved) {
        ShowMessage(tr("Purchase Card is already saved."), MsgIcon::Error, tr("Already Saved"));
        return;
    }
    if (m_state == State::Empty)
        return;
    PurchaseHeader h;
    h.card = qint64(Val(box("Text4")->text()));
    h.loaded = m_loaded;
    h.supplier = box("Text1")->text();
    h.onCredit = m_credit->isChecked();
    h.date = QDate::currentDate();
    h.time = QTime::currentTime();
    // The shift number is read from the first two characters of the session's shift text.
    h.shift = int(Val(Session::instance().CurrentShift.left(2)));
    h.user = Session::instance().CurrentUserID;
    PurchaseSaved saved;
    if (!Guarded([&] { saved = SavePurchase(conn(), h, m_key); }))
        return;
    if (saved.refusal.refused()) {
        // Refusals marked as information get the information icon instead of the error icon.
        ShowMessage(saved.refusal.message, saved.refusal.information ? MsgIcon::Information : MsgIcon::Error, saved.refusal.title);
        if (QLineEdit *b = box(saved.refusal.focus.toLatin1().constData()))
            b->setFocus();
        return;
    }
    m_clock->stop();
    // The shown card number and balance are replaced by the values SavePurchase returns.
    box("Text4")->setText(QString::number(saved.card));
    box("Text3")->setText(QString::number(saved.balance, 'f', 0));
    // Saved stops codeEntered, acceptLine, editGridLine and deleteLine from acting until ClearAll
    // or EditPurchase.
    m_state = State::Saved;
    // Saved again from here, the card changes as a loaded one does.
    m_loaded = true;
    ShowMessage(tr("Invoice Saved."), MsgIcon::Information, tr("Save"));
}

void PurchaseScreen::EditPurchase(qint64 card)
{
    ClearAll();
    LoadedPurchase l;
    Guarded([&] { l = LoadPurchase(conn(), card, m_key); });
    box("Text4")->setText(QString::number(card));
    if (!l.found) {
        // An empty card bearing the number: saved, it takes that number.
        m_loaded = true;
        return;
    }
    m_clock->stop();
    box("Text1")->setText(QString::number(l.sid));
    // Looking up the supplier number fills the name, address and balance and recalculates that
    // balance; if it matches several suppliers the pick panel opens.
    supplierLookup();
    box("Text5")->setText(QLocale::c().toString(l.date, QStringLiteral("dd-MMM-yyyy")));
    box("Text7")->setText(l.time);
    (l.onCredit ? m_credit : m_cash)->setChecked(true);
    box("Text8")->setText(QStringLiteral("%1     %2").arg(l.shift).arg(l.shiftName));
    m_nextSno = l.lines + 1;
    box("txtSNO")->setText(QString::number(m_nextSno));
    m_state = State::Unsaved;
    m_lineChange = false;
    m_loaded = true;
    refreshLines();
}

// There is nothing to print on an Empty card. Otherwise the header texts go to ShowPurchaseCard in
// the order CardHeaderTexts declares: card, supplier number, name, address, date, time.
void PurchaseScreen::report()
{
    if (m_state == State::Empty || !m_report->isEnabled())
        return;
    Guarded([this] {
        ShowPurchaseCard({box("Text4")->text(), box("Text1")->text(), box("Text2")->text(), box("Text10")->text(),
                          box("Text5")->text(), box("Text7")->text()});
    }, tr("Printer Problem"));
}

// Uses the supplier number in the box and is skipped when that box is blank or the account right
// has disabled the button.
void PurchaseScreen::accountReport()
{
    const QString sid = box("Text1")->text().trimmed();
    if (sid.isEmpty() || !m_r->isEnabled())
        return;
    Guarded([&] {
        accounts::ShowSupplierAccount(conn(), qint64(Val(sid)), box("Text2")->text(), box("Text10")->text(), QStringLiteral("Rs : "));
    }, tr("Printer Problem"));
}

void PurchaseScreen::accountSection()
{
    const QString sid = box("Text1")->text().trimmed();
    if (sid.isEmpty() || !m_a->isEnabled())
        return;
    accounts::SupplierLedgerScreen::openFor(m_main, qint64(Val(sid)));
}

// True when there is nothing unsaved to lose or the user agrees to go on; Empty and Saved cards
// never ask.
bool PurchaseScreen::leave(const QString &question)
{
    return m_state != State::Unsaved || AskYesNo(question, tr("Not Saved"));
}

// Refusing ignores the close so the screen stays open.
void PurchaseScreen::closeEvent(QCloseEvent *event)
{
    if (!leave(tr("The List is not saved. Do you want to close?"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Carries the keyboard flow. Focus entering code, cost, packs or units selects the box's text so
// typing replaces it. Key presses handled here return true; everything else falls through to
// QWidget.
bool PurchaseScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (const char *n : {"txtCode", "txtCost", "txtQty", "txtUnits"})
            if (watched == box(n))
                QTimer::singleShot(0, box(n), &QLineEdit::selectAll);
        // Returning false lets the focus event reach the box as usual.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == box("Text1") && enter) {
        supplierLookup();
        return true;
    }
    if (watched == m_suppliers && enter) {
        const QModelIndex i = m_suppliers->currentIndex();
        // Grid rows were built in m_found's order, so the row index picks the supplier; an
        // out-of-range row only closes the panel.
        if (i.isValid() && i.row() < m_found.size())
            showSupplier(m_found.at(i.row()));
        m_suppliers->gridModel()->clear();
        m_supplierPanel->hide();
        box("txtCode")->setFocus();
        return true;
    }
    // Escape hides the panel without taking a supplier and returns to the supplier box.
    if (watched == m_suppliers && key == Qt::Key_Escape) {
        m_supplierPanel->hide();
        box("Text1")->setFocus();
        return true;
    }
    if (watched == box("txtCode") && enter) {
        codeEntered();
        return true;
    }
    if (watched == box("txtCost") && enter) {
        box("txtQty")->setFocus();
        return true;
    }
    if (watched == box("txtQty") && enter) {
        packsEntered();
        return true;
    }
    if (watched == box("txtUnits") && enter) {
        acceptLine();
        return true;
    }
    // Left with the cursor at position 0 steps back a box: packs to cost, cost or name to code,
    // units to packs. Anywhere else in the text, Left moves the cursor as usual.
    if (key == Qt::Key_Left) {
        QLineEdit *back = watched == box("txtQty") ? box("txtCost") : watched == box("txtCost") || watched == box("txtName") ? box("txtCode")
                          : watched == box("txtUnits") ? box("txtQty") : nullptr;
        if (back && static_cast<QLineEdit *>(watched)->cursorPosition() == 0) {
            back->setFocus();
            return true;
        }
    }
    if (watched == box("Text6")) {
        // Down, or Enter when there are results, moves into the result grid; Enter with no
        // results, or Escape, closes the search and returns to the code box.
        if (key == Qt::Key_Down || (enter && m_items->rows() > 0)) {
            m_items->setFocus();
            return true;
        }
        if (enter || key == Qt::Key_Escape) {
            closeItemSearch();
            box("txtCode")->setFocus();
            return true;
        }
    }
    if (watched == m_items && enter) {
        takeSearchRow();
        return true;
    }
    if (watched == m_items && key == Qt::Key_Escape) {
        closeItemSearch();
        box("txtCode")->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::stock
