/*
 * Shared screen of the stock cards, built in two steps: the constructor makes the header frame and
 * banner, then the card's constructor adds its header boxes and calls buildBody for the entry row,
 * search panel, grid and buttons. Keys in the entry row go through eventFilter: Enter in the code
 * looks an item up (codeEntered, then takeItem or the search panel), and Enter in packs or units
 * leads to acceptLine, which writes the line into m_draft and redraws the grid and total.
 * m_lineChange marks an entry row holding a line taken from the grid. Boxes are found by object
 * name; box() gives null for a name the card never added.
 */
#include "stock/ui/cardscreen.h"
#include "stock/ui/itemsearch.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::stock {

namespace {
// The session's connection, on which the constructor builds m_draft.
QSqlDatabase conn() { return Session::instance().Conn(); }
QString now() { return TimeText(QTime::currentTime()); }
} // namespace

// Widths go to columns 0, 1, 2… in order. editGridLine and deleteLine read SNO from column 1, so
// the fields start one column in and Name, the third field, sits at column 3.
void ShapeCardGrid(DataGrid *grid, const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidthTwips(i, widths[i]);
    // The item's name (column 3) takes the room the screen has.
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

// Row 0 of the header grid holds the banner across four columns, so the card's header boxes go in
// the rows below it.
CardScreen::CardScreen(ScreenHost *main, CardKind kind, const QString &objectName, const QString &title, const QString &banner)
    : QWidget(main->hostWidget()), m_main(main), m_draft(conn(), kind), m_clock(new QTimer(this))
{
    setObjectName(objectName);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("#cardHead, #cardEntry { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLabel#LblTotal { font-size: 18px; font-weight: 800; color: #1b5e20; }"
                                 "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    m_outer = new QVBoxLayout(this);
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("cardHead"));
    m_head = new QGridLayout(head);
    auto *b = new QLabel(banner, head);
    b->setObjectName(QStringLiteral("banner"));
    m_head->addWidget(b, 0, 0, 1, 4);
    m_outer->addWidget(head);
    // Each tick writes the time only when the card added a Text7 box; the timer runs only between
    // startClock and stopClock.
    connect(m_clock, &QTimer::timeout, this, [this] {
        if (QLineEdit *t = box("Text7"))
            t->setText(now());
    });
}

// The caption goes at `column` and the box at `column + 1`, spanning `span` columns: row 1, column
// 2 puts the label at (1,2) and the box at (1,3). Registering the box lets box() and ClearAll
// reach it.
QLineEdit *CardScreen::addHeadBox(const char *name, const QString &caption, int row, int column, bool locked, int span)
{
    auto *b = new QLineEdit(m_head->parentWidget());
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(locked);
    if (!caption.isEmpty()) {
        auto *l = new QLabel(caption, m_head->parentWidget());
        l->setBuddy(b);
        m_head->addWidget(l, row, column);
    }
    m_head->addWidget(b, row, column + 1, 1, span);
    addBox(b);
    return b;
}

// Index 0 is the header frame, so the panel lands directly below it, even after buildBody has
// appended the entry row.
void CardScreen::addPanelBelowHead(QWidget *panel) { m_outer->insertWidget(1, panel); }

// Each field gets its caption in row 0 and its box in row 1 of its own column. Only the visible
// boxes get this screen's event filter. Hidden boxes are still registered, so ClearAll empties
// them and box() finds them.
void CardScreen::buildBody(const QList<EntryField> &fields, const QStringList &hidden)
{
    auto *entry = new QFrame(this);
    entry->setObjectName(QStringLiteral("cardEntry"));
    auto *eg = new QGridLayout(entry);
    for (int i = 0; i < fields.size(); ++i) {
        eg->addWidget(new QLabel(tr(fields[i].caption), entry), 0, i);
        auto *b = new QLineEdit(entry);
        b->setObjectName(QString::fromLatin1(fields[i].name));
        b->setReadOnly(fields[i].locked);
        eg->addWidget(b, 1, i);
        eg->setColumnStretch(i, fields[i].stretch);
        addBox(b);
        b->installEventFilter(this);
    }
    for (const QString &name : hidden) {
        auto *b = new QLineEdit(entry);
        b->setObjectName(name);
        b->hide();
        addBox(b);
    }
    // Only the boxes a card has get the key filter: cost takes money decimals, quantities plain
    // decimals.
    for (const char *n : {"txtCost", "txtQty", "txtUnits"})
        if (QLineEdit *b = box(n)) {
            KeyFilter::install(b, QLatin1String(n) == QLatin1String("txtCost") ? KeyFilterKind::MoneyDecimal : KeyFilterKind::Decimal);
            b->setAlignment(Qt::AlignRight);
        }
    for (const char *n : {"txtNet", "txtPQty", "txtPqty", "txtPack"})
        if (QLineEdit *b = box(n))
            b->setAlignment(Qt::AlignRight);
    // Every card must have a txtCode box; it is used without a null check here and throughout.
    box("txtCode")->setMaxLength(40);
    m_outer->addWidget(entry);

    // The panel asks the card for its query on the typed text. A pick comes back as an item code
    // to takeSearchRow.
    m_itemPanel = new ItemSearchPanel(this, [this](const QString &typed) { return searchQuery(typed); });
    m_outer->addWidget(m_itemPanel);
    connect(m_itemPanel, &ItemSearchPanel::picked, this, &CardScreen::takeSearchRow);
    connect(m_itemPanel, &ItemSearchPanel::cancelled, this, [this] { box("txtCode")->setFocus(); });

    // The grid is filtered too, so the Delete key reaches deleteLine. Stretch 1 gives the grid the
    // spare height.
    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("MSF"));
    m_lines->installEventFilter(this);
    m_outer->addWidget(m_lines, 1);
    connect(m_lines, &QAbstractItemView::doubleClicked, this, &CardScreen::editGridLine);

    m_buttonRow = new QHBoxLayout();
    m_save = makeButton(this, "Command1", tr("Save"));
    m_report = makeButton(this, "Command3", tr("Report"));
    m_clear = makeButton(this, "Command4", tr("Clear"));
    m_delete = makeButton(this, "Command2", tr("Delete"));
    m_close = makeButton(this, "Command5", tr("Close"));
    for (QPushButton *b : {m_save, m_report, m_clear, m_delete, m_close})
        m_buttonRow->addWidget(b);
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(new QLabel(tr("T O T A L : "), this));
    m_total = new QLabel(QStringLiteral("0"), this);
    m_total->setObjectName(QStringLiteral("LblTotal"));
    m_buttonRow->addWidget(m_total);
    m_outer->addLayout(m_buttonRow);

    connect(m_save, &QPushButton::clicked, this, &CardScreen::save);
    connect(m_report, &QPushButton::clicked, this, &CardScreen::report);
    connect(m_delete, &QPushButton::clicked, this, &CardScreen::deleteLine);
    // Clear asks first only while there are unsaved lines; see leave.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (leave(tr("The List is not saved. Do you want to refresh?"))) {
            ClearAll();
            firstBox()->setFocus();
        }
    });
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

// Shows the time at once rather than a second later at the first tick.
void CardScreen::startClock()
{
    if (QLineEdit *t = box("Text7"))
        t->setText(now());
    m_clock->start(1000);
}

void CardScreen::stopClock() { m_clock->stop(); }

void CardScreen::ClearAll()
{
    for (QLineEdit *b : std::as_const(m_boxes))
        b->clear();
    if (QLineEdit *d = box("Text5"))
        d->setText(DateText(QDate::currentDate()));
    box("txtSNO")->setText(QStringLiteral("1"));
    for (const char *n : {"txtCost", "txtQty", "txtUnits", "txtNet"})
        if (QLineEdit *b = box(n))
            b->setText(QStringLiteral("0"));
    box("txtPack")->setText(QStringLiteral("1"));
    Guarded([this] { m_draft.clear(); });
    m_lineChange = false;
    m_itemPanel->close();
    refreshLines();
    applyRights();
}

// Nothing is looked up on a saved card or for blank input. No match is refused. More than one
// match opens the search panel on the typed text. A single match is first checked by the draft
// against the lines already there, and only then taken.
void CardScreen::codeEntered()
{
    const QString typed = box("txtCode")->text().trimmed();
    if (state() == State::Saved || typed.isEmpty())
        return;
    QList<StockItemInfo> items;
    if (!Guarded([&] { items = lookUp(typed); }))
        return;
    if (items.isEmpty() && refuse(NoSuchStockItem()))
        return;
    if (items.size() > 1) {
        m_itemPanel->open(typed);
        return;
    }
    Refusal duplicate;
    if (Guarded([&] { duplicate = m_draft.takeItem(items.first().code, m_lineChange); }) && refuse(duplicate))
        return;
    // A line being changed keeps its typed quantity, so the item is not taken as fresh.
    takeItem(items.first(), !m_lineChange);
}

// An item with pack 1 or less counts as whole, so its loose units are zeroed and locked; with pack
// 12 the units box stays open.
void CardScreen::takeItem(const StockItemInfo &item, bool fresh)
{
    box("txtName")->setText(item.name);
    box("txtCode")->setText(item.code);
    box("txtPack")->setText(QuantityText(item.pack));
    if (fresh)
        box("txtQty")->setText(QStringLiteral("0"));
    showItem(item, fresh);
    const bool whole = item.pack <= 1;
    if (whole)
        box("txtUnits")->setText(QStringLiteral("0"));
    box("txtUnits")->setReadOnly(whole);
    afterItem()->setFocus();
}

// The draft's duplicate check comes first; the item is looked up only when the draft accepts it.
// The refusal is shown without field boxes, so the focus returns to the panel's list instead.
// lookUp may return several items, so the exact code is matched.
void CardScreen::takeSearchRow(const QString &code)
{
    Refusal duplicate;
    QList<StockItemInfo> found;
    Guarded([&] {
        duplicate = m_draft.takeItem(code, m_lineChange);
        if (!duplicate.refused())
            found = lookUp(code);
    });
    if (ShowRefusal(duplicate)) {
        m_itemPanel->list()->setFocus();
        return;
    }
    for (const StockItemInfo &item : std::as_const(found))
        if (item.code == code) {
            m_itemPanel->close();
            takeItem(item, true);
            return;
        }
}

// Zero or negative packs read as "0". When the card accepts the packs, whole items (units locked)
// are written at once; otherwise the focus moves to units.
void CardScreen::packsEntered()
{
    if (Val(box("txtQty")->text()) <= 0)
        box("txtQty")->setText(QStringLiteral("0"));
    if (!packsAccepted())
        return;
    if (box("txtUnits")->isReadOnly())
        acceptLine();
    else
        box("txtUnits")->setFocus();
}

// A changed line keeps the number in txtSNO; a new line takes the draft's next number. Pack is at
// least 1, so a blank pack box gives 1. The screen's own check runs first, and the draft's
// enterLine only when that passes. If Guarded fails, the method returns with the entry row
// unchanged.
void CardScreen::acceptLine()
{
    if (state() == State::Saved)
        return;
    CardLine l;
    l.sno = m_lineChange ? int(Val(box("txtSNO")->text())) : m_draft.nextLine();
    l.code = box("txtCode")->text().trimmed();
    l.name = box("txtName")->text();
    l.packs = Val(box("txtQty")->text());
    l.units = Val(box("txtUnits")->text());
    l.pack = std::max(1.0, Val(box("txtPack")->text()));
    readLine(l);
    Refusal r = checkLine(l);
    if (!r.refused() && !Guarded([&] { r = m_draft.enterLine(l); }))
        return;
    if (refuse(r))
        return;
    box("txtCode")->clear();
    box("txtName")->clear();
    for (const char *n : {"txtCost", "txtQty", "txtUnits", "txtNet"})
        if (QLineEdit *b = box(n))
            b->setText(QStringLiteral("0"));
    box("txtPack")->setText(QStringLiteral("1"));
    box("txtSNO")->setText(QString::number(m_draft.nextLine()));
    m_lineChange = false;
    refreshLines();
    lineAccepted();
    box("txtCode")->setFocus();
}

// The sum of every line's net, in money format.
QString CardScreen::totalText(const QList<CardLine> &lines) const
{
    double total = 0;
    for (const CardLine &l : lines)
        total += l.net;
    return MoneyText(total);
}

void CardScreen::refreshLines()
{
    // Newest line first; a consumption line has no cost or value.
    const bool consumption = m_draft.kind() == CardKind::Consumption;
    // The loop runs backwards so the newest line shows first. Consumption rows have seven fields
    // and the others nine, in the same order as the field names below.
    const QList<CardLine> &lines = m_draft.lines();
    QList<QVariantList> rows;
    for (auto l = lines.crbegin(); l != lines.crend(); ++l) {
        // Purchase shows the value as it was typed; the other cards show it as a number through
        // Val.
        const QVariant present = m_draft.kind() == CardKind::Purchase ? QVariant(l->present) : QVariant(Val(l->present));
        rows << (consumption ? QVariantList{l->sno, l->code, l->name, present, l->pack, l->packs, l->units}
                             : QVariantList{l->sno, l->code, l->name, l->cost, l->packs, l->units, l->net, present, l->pack});
    }
    const QStringList fields = consumption ? QStringList{QStringLiteral("SNO"), QStringLiteral("Code"), QStringLiteral("Name"),
                                                        QStringLiteral("PQty"), QStringLiteral("Pack"), QStringLiteral("Qty"),
                                                        QStringLiteral("Units")}
                                           : QStringList{QStringLiteral("SNO"), QStringLiteral("Code"), QStringLiteral("Name"),
                                                         QStringLiteral("CostP"), QStringLiteral("Qty"), QStringLiteral("Units"),
                                                         QStringLiteral("Net"), QStringLiteral("PQty"), QStringLiteral("Pack")};
    m_lines->gridModel()->setRows(fields, rows);
    // After every reload the card's widths are applied again and the total recalculated.
    ShapeCardGrid(m_lines, gridWidths());
    m_total->setText(totalText(lines));
}

// Only unsaved cards can be changed. The line is found by its SNO in grid column 1 and copied into
// the entry row. m_lineChange tells acceptLine to keep that number instead of adding a line.
void CardScreen::editGridLine()
{
    const QModelIndex i = m_lines->currentIndex();
    if (state() != State::Unsaved || !i.isValid() || m_lines->rows() == 0)
        return;
    const int sno = m_lines->value(i.row(), 1).toInt();
    for (const CardLine &l : m_draft.lines())
        if (l.sno == sno) {
            box("txtSNO")->setText(QString::number(l.sno));
            box("txtCode")->setText(l.code);
            box("txtName")->setText(l.name);
            box("txtQty")->setText(QuantityText(l.packs));
            box("txtUnits")->setText(QuantityText(l.units));
            box("txtPack")->setText(QuantityText(l.pack));
            box("txtUnits")->setReadOnly(l.pack <= 1);
            showLine(l);
            m_lineChange = true;
            box("txtCode")->setFocus();
            return;
        }
}

void CardScreen::deleteLine()
{
    const QModelIndex i = m_lines->currentIndex();
    // The button's enabled state is checked here too, so the Delete key obeys the same rights as
    // the button.
    if (state() != State::Unsaved || !m_delete->isEnabled() || !i.isValid() || m_lines->rows() == 0)
        return;
    if (!AskYesNo(tr("Do you want to delete this item?"), tr("Delete")))
        return;
    const int sno = m_lines->value(i.row(), 1).toInt();
    bool deleted = false;
    // The rest are numbered again: a line taken for change may have moved, so
    // the entry row starts afresh. After a failed delete the lines keep their numbers.
    if (Guarded([&] { deleted = m_draft.deleteLine(sno); }) && deleted) {
        m_lineChange = false;
        box("txtSNO")->setText(QString::number(m_draft.nextLine()));
    }
    refreshLines();
}

// A disabled button does nothing, a saved card gets a message and an empty card nothing. The clock
// stops only after a successful save, so the shown time stays put.
void CardScreen::save()
{
    if (!m_save->isEnabled())
        return;
    if (state() == State::Saved) {
        ShowMessage(alreadySaved(), MsgIcon::Error, tr("Already Saved"));
        return;
    }
    if (state() == State::Empty)
        return;
    if (saveCard())
        stopClock();
}

void CardScreen::report()
{
    if (state() == State::Empty || !m_report->isEnabled())
        return;
    printCard();
}

// Links the field names used in refusals to their boxes; a card without cost gives a null cost
// box.
FieldBoxes CardScreen::fieldBoxes() const
{
    return {{QStringLiteral("line"), box("txtSNO")}, {QStringLiteral("code"), box("txtCode")}, {QStringLiteral("cost"), box("txtCost")},
            {QStringLiteral("packs"), box("txtQty")}, {QStringLiteral("units"), box("txtUnits")}};
}

// True without asking unless the card has unsaved lines.
bool CardScreen::leave(const QString &question)
{
    return state() != State::Unsaved || AskYesNo(question, tr("Not Saved"));
}

void CardScreen::closeEvent(QCloseEvent *event)
{
    if (!leave(tr("The List is not saved. Do you want to close?"))) {
        // Ignoring the event keeps the screen open.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// By default a card handles no keys of its own.
bool CardScreen::cardKey(QObject *, QKeyEvent *) { return false; }

// The selection is made on the next event-loop pass, and only if the box still has focus, so the
// line edit's own handling of the focus change (such as a click placing the cursor) does not clear
// it at once. Returning false lets the box take focus normally.
bool CardScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (const char *n : {"txtCode", "txtCost", "txtQty", "txtUnits"})
            if (QLineEdit *b = box(n); b && watched == b) {
                if (event->type() == QEvent::FocusIn)
                    QTimer::singleShot(0, b, [b] {
                        if (b->hasFocus())
                            b->selectAll();
                    });
                else
                    b->deselect();
            }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // The card's keys go first; returning true stops the shared handling.
    if (cardKey(watched, keyEvent))
        return true;
    const int key = keyEvent->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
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
    if (watched == m_lines && key == Qt::Key_Delete) {
        deleteLine();
        return true;
    }
    // Left at cursor position 0 steps back one box: from packs to cost when cost is editable, else
    // to the code; from cost or name to the code; from units to packs. With cost locked, Left at
    // the start of txtQty goes to txtCode.
    if (key == Qt::Key_Left) {
        QLineEdit *cost = box("txtCost");
        const bool costTyped = cost && !cost->isReadOnly();
        QLineEdit *back = watched == box("txtQty") ? (costTyped ? cost : box("txtCode"))
                          : (cost && watched == cost) || watched == box("txtName") ? box("txtCode")
                          : watched == box("txtUnits") ? box("txtQty")
                                                       : nullptr;
        // back is non-null only when watched is one of those line edits, so the cast applies to a
        // QLineEdit.
        if (back && static_cast<QLineEdit *>(watched)->cursorPosition() == 0) {
            back->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::stock
