/*
 * Builds the till's touch panel: a row of order-type buttons, a grid of category buttons, a
 * stacked area showing either the chosen category's items or the waiters, a bottom row of Waiter,
 * Note and Tables keys, and a separate quantity-and-pad part placed under the panel's parent.
 * loadMenu reads order types, categories and waiters from the session's database and rebuilds
 * their grids, then showCategory rebuilds the item grid. Touches leave the panel as signals. The
 * number pad follows the application's focus: a box registered through padInto becomes its target
 * with that box's caption, and any other focus in the window sends it back to the quantity box.
 */
#include "sales/ui/touchpanel.h"
#include "common/format.h"
#include "common/money.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/numberpad.h"
#include "common/ui/screenparts.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qm::sales {

namespace {

// Minimum heights in pixels: kKey for every plain key, kItem for item buttons, whose text takes
// two lines.
constexpr int kKey = 48;       // a finger's height
constexpr int kItem = 58;      // an item: its name and price
constexpr int kItemColumns = 2;
constexpr int kCategoryColumns = 3;

// Doubles each ampersand so a name such as Fish & Chips shows it as written instead of Qt taking
// the next letter as a shortcut; showCategory undoes this for its caption.
QString buttonText(const QString &text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

void emptyGrid(QGridLayout *grid)
{
    // Takes items from the front until the layout is empty, deleting each button and then its
    // layout item; for an item with no widget, deleting the null pointer does nothing.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QLabel *sectionCaption(const QString &text, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("font-weight: 700; color: #37474f;"));
    return l;
}

} // namespace

TouchPanel::TouchPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("touchPanel"));
    setStyleSheet(QStringLiteral(
        "#touchPanel { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
        "#touchPanel QPushButton { padding: 2px 4px; font-weight: 600; }"
        "#touchPanel QPushButton:checked { background: #1d4e57; color: white; border: 1px solid #1d4e57; border-radius: 4px; }"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    // Makes a named, margin-free grid holder parented to the panel; the items and waiters holders
    // are reparented afterwards to their scroll area and page.
    auto grid = [&](QWidget *&holder, QGridLayout *&g, const char *name) {
        holder = new QWidget(this);
        holder->setObjectName(QString::fromLatin1(name));
        g = new QGridLayout(holder);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(4);
    };
    grid(m_orders, m_orderGrid, "touchOrders");
    v->addWidget(m_orders);
    grid(m_categories, m_categoryGrid, "touchCategories");
    v->addWidget(m_categories);

    m_stack = new QStackedWidget(this);
    auto *itemsPage = new QWidget(m_stack);
    auto *iv = new QVBoxLayout(itemsPage);
    iv->setContentsMargins(0, 0, 0, 0);
    m_itemsCaption = sectionCaption(QString(), itemsPage, "touchItemsCaption");
    iv->addWidget(m_itemsCaption);
    auto *scroll = new QScrollArea(itemsPage);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Items scroll only vertically, and the scroll area takes no focus, so touching it leaves the
    // cursor in its box.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    grid(m_items, m_itemGrid, "touchItems");
    m_items->setParent(scroll);
    scroll->setWidget(m_items);
    iv->addWidget(scroll, 1);
    // The items page is index 0 of the stack; showCategory and a waiter's touch switch back to it,
    // and showWaiters switches to index 1.
    m_stack->addWidget(itemsPage);

    auto *waitersPage = new QWidget(m_stack);
    auto *wv = new QVBoxLayout(waitersPage);
    wv->setContentsMargins(0, 0, 0, 0);
    wv->addWidget(sectionCaption(tr("Waiter"), waitersPage, "touchWaitersCaption"));
    grid(m_waiters, m_waiterGrid, "touchWaiterList");
    m_waiters->setParent(waitersPage);
    wv->addWidget(m_waiters);
    wv->addStretch(1);
    m_stack->addWidget(waitersPage);
    v->addWidget(m_stack, 1);

    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(4);
    QPushButton *waiter = touchButton(this, QStringLiteral("touchWaiters"), tr("Waiter"), kKey);
    connect(waiter, &QPushButton::clicked, this, &TouchPanel::showWaiters);
    QPushButton *note = touchButton(this, QStringLiteral("touchNote"), tr("Note"), kKey);
    connect(note, &QPushButton::clicked, this, &TouchPanel::noteRequested);
    QPushButton *tables = touchButton(this, QStringLiteral("touchTables"), tr("Tables"), kKey);
    connect(tables, &QPushButton::clicked, this, &TouchPanel::mapRequested);
    for (QPushButton *b : {waiter, note, tables})
        bottom->addWidget(b);
    v->addLayout(bottom);
    buildPadPart();
    // Every focus change in the application reaches focusMoved, which decides the pad's target.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

QPushButton *TouchPanel::touchButton(QWidget *parent, const QString &name, const QString &text, int height)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Touching never moves the cursor out of the box it is in.
    b->setFocusPolicy(Qt::NoFocus);
    // With autoDefault off, Enter pressed in a dialog does not click this button.
    b->setAutoDefault(false);
    b->setProperty(kNoAltLetter, true);
    b->setMinimumHeight(height);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

void TouchPanel::buildPadPart()
{
    // Parented to the panel's parent rather than added to the panel's layout, so the parent places
    // the quantity and pad; this needs the panel to have a parent when it is built.
    m_padPart = new QWidget(parentWidget());
    m_padPart->setObjectName(QStringLiteral("touchPadPart"));
    auto *v = new QVBoxLayout(m_padPart);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(4);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(tr("Qty:"), m_padPart));
    m_quantity = new QLineEdit(m_padPart);
    m_quantity->setObjectName(QStringLiteral("txtTouchQty"));
    // The quantity box never takes focus and holds at most four characters; the pad reaches it as
    // a target, not through the cursor.
    m_quantity->setFocusPolicy(Qt::NoFocus);
    m_quantity->setMaxLength(4);
    m_quantity->setAlignment(Qt::AlignRight);
    m_quantity->setMinimumHeight(kKey - 8);
    m_quantity->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    row->addWidget(m_quantity, 1);
    QPushButton *minus = touchButton(m_padPart, QStringLiteral("touchMinus"), QStringLiteral("\u2212"), kKey);
    QPushButton *plus = touchButton(m_padPart, QStringLiteral("touchPlus"), QStringLiteral("+"), kKey);
    for (QPushButton *b : {minus, plus}) {
        b->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 800;"));
        b->setToolTip(tr("The selected line's quantity"));
        row->addWidget(b, 1);
    }
    // Minus and plus act on the selected invoice line through lineStepped with -1 or 1; they do
    // not change the quantity box.
    connect(minus, &QPushButton::clicked, this, [this] { emit lineStepped(-1); });
    connect(plus, &QPushButton::clicked, this, [this] { emit lineStepped(1); });
    v->addLayout(row);
    m_pad = new NumberPad(m_padPart, QStringLiteral("touchPad"), kKey);
    v->addWidget(m_pad);
    // Enter on the pad is passed on only for other boxes; Enter in the quantity box raises no
    // signal.
    connect(m_pad, &NumberPad::entered, this, [this](QLineEdit *box) {
        if (box != m_quantity)
            emit boxEntered(box);
    });
    // The pad already targets the quantity box when resetQuantity runs, so resetQuantity's check
    // passes and the target is given again after the 1 is shown.
    targetQuantity();
    resetQuantity();
}

void TouchPanel::loadMenu()
{
    QList<Pick> orders, waiters;
    QList<MenuCategory> categories;
    Guarded([&] {
        const QSqlDatabase db = Session::instance().Conn();
        orders = AllOrderTypes(db);
        categories = MenuCategories(db);
        waiters = AllWaiters(db);
    });
    emptyGrid(m_orderGrid);
    for (int i = 0; i < orders.size(); ++i) {
        const Pick o = orders[i];
        QPushButton *b = touchButton(m_orders, QStringLiteral("touchOrder%1").arg(o.id), buttonText(o.name), kKey);
        b->setCheckable(true);
        b->setProperty("orderType", o.id);
        connect(b, &QPushButton::clicked, this, [this, id = o.id] { emit orderTypeTouched(id); });
        // Order types fill a single row, one column each.
        m_orderGrid->addWidget(b, 0, i);
        b->show();  // at once, not when the layout gets round to it
    }
    emptyGrid(m_categoryGrid);
    for (int i = 0; i < categories.size(); ++i) {
        const MenuCategory c = categories[i];
        QPushButton *b = touchButton(m_categories, QStringLiteral("touchCat%1").arg(c.id), buttonText(c.name), kKey);
        b->setCheckable(true);
        b->setProperty("category", c.id);
        connect(b, &QPushButton::clicked, this, [this, id = c.id] { showCategory(id); });
        // Three categories to a row: the fifth category (i = 4) goes to row 1, column 1.
        m_categoryGrid->addWidget(b, i / kCategoryColumns, i % kCategoryColumns);
        b->show();  // at once, not when the layout gets round to it
    }
    emptyGrid(m_waiterGrid);
    for (int i = 0; i < waiters.size(); ++i) {
        const Pick w = waiters[i];
        QPushButton *b = touchButton(m_waiters, QStringLiteral("touchWaiter%1").arg(w.id), buttonText(w.name), kKey);
        // A waiter's touch returns the stack to the items page before signalling the waiter's id.
        connect(b, &QPushButton::clicked, this, [this, id = w.id] {
            m_stack->setCurrentIndex(0);
            emit waiterTouched(id);
        });
        m_waiterGrid->addWidget(b, i / 2, i % 2);
        b->show();  // at once, not when the layout gets round to it
    }
    // The category shown before a reload is kept if it still exists; otherwise the first category
    // is shown, or 0 when there are none, which leaves the item grid empty.
    const bool known = std::any_of(categories.cbegin(), categories.cend(), [this](const MenuCategory &c) { return c.id == m_category; });
    showCategory(known ? m_category : (categories.isEmpty() ? 0 : categories.first().id));
}

void TouchPanel::showCategory(qint64 category)
{
    m_category = category;
    m_stack->setCurrentIndex(0);
    QString name;
    // Category buttons are merely checkable, so only the touched one is kept checked here; the
    // caption takes its text with the ampersand doubling undone.
    for (QPushButton *b : m_categories->findChildren<QPushButton *>()) {
        b->setChecked(b->property("category").toLongLong() == category);
        if (b->isChecked())
            name = b->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    m_itemsCaption->setText(name);
    QList<MenuButton> items;
    // Category 0 means none: no query is made, and the grid below is emptied.
    if (category != 0)
        Guarded([&] { items = CategoryItems(Session::instance().Conn(), category); });
    emptyGrid(m_itemGrid);
    for (int i = 0; i < items.size(); ++i) {
        const MenuButton item = items[i];
        QPushButton *b = touchButton(m_items, QStringLiteral("touchItem%1").arg(item.code),
                                     buttonText(item.name) + QLatin1Char('\n') + MoneyText(item.price), kItem);
        b->setToolTip(item.code);
        b->setStyleSheet(QStringLiteral("text-align: center; padding: 2px 4px;"));
        connect(b, &QPushButton::clicked, this, [this, code = item.code] { emit itemTouched(code); });
        m_itemGrid->addWidget(b, i / kItemColumns, i % kItemColumns);
        b->show();  // at once, not when the layout gets round to it
    }
    // A stretch on the row after the last one keeps the item buttons packed at the top of the
    // scroll area.
    m_itemGrid->setRowStretch(m_itemGrid->rowCount(), 1);
}

void TouchPanel::showWaiters() { m_stack->setCurrentIndex(1); }

void TouchPanel::padInto(const QList<QPair<QLineEdit *, QString>> &boxes, QLineEdit *waiterBox, QLineEdit *amountBox)
{
    // A box given again has its caption replaced. The waiter and amount boxes only get their
    // special handling in focusMoved if they are also listed in boxes.
    for (const auto &[box, caption] : boxes)
        m_boxes.insert(box, caption);
    m_waiterBox = waiterBox;
    m_amountBox = amountBox;
}

int TouchPanel::quantity() const
{
    const int q = m_quantity->text().toInt();
    // Empty, non-numeric or zero text counts as 1; for example "abc" gives toInt 0 and so 1.
    return q > 0 ? q : 1;
}

// Any text other than exactly 1, even empty text, counts as typed.
bool TouchPanel::quantityTyped() const { return m_quantity->text() != QLatin1String("1"); }

void TouchPanel::resetQuantity()
{
    // The 1 shown is typed over by the first key (a target just given).
    m_quantity->setText(QStringLiteral("1"));
    if (m_pad->target() == m_quantity)
        targetQuantity();
}

void TouchPanel::markOrderType(qint64 id)
{
    // An id that no button carries leaves every order-type button unchecked.
    for (QPushButton *b : m_orders->findChildren<QPushButton *>())
        b->setChecked(b->property("orderType").toLongLong() == id);
}

void TouchPanel::targetQuantity()
{
    m_pad->setTarget(m_quantity, tr("Quantity of the next item"));
    // Quantities are whole numbers, so the pad offers no decimal point here.
    m_pad->setDecimal(false);
}

void TouchPanel::focusMoved(QWidget *now)
{
    // Another window (a message box) leaves the pad where it was; so does the
    // frame around the screen, which a touch on a button passes the focus
    // through on its way back to the box.
    if (!now || now->window() != window() || now->isAncestorOf(this))
        return;
    auto *box = qobject_cast<QLineEdit *>(now);
    const auto caption = m_boxes.constFind(now);
    // Focus on an unregistered widget sends the pad back to the quantity box. It is not targeted
    // again when already there, because a newly given target is typed over and a quantity being
    // entered would be lost.
    if (caption == m_boxes.cend()) {
        if (m_pad->target() != m_quantity)
            targetQuantity();
        return;
    }
    // Refocusing the current target keeps what has been typed so far instead of starting again.
    if (m_pad->target() == box)
        return;
    m_pad->setTarget(box, *caption);
    // Only an amount takes a point.
    m_pad->setDecimal(now == m_amountBox && MoneyPlaces() > 0);
    // Focusing the waiter box also brings up the waiter page, but only while the panel is visible.
    if (now == m_waiterBox && isVisible())
        showWaiters();
}

} // namespace qm::sales
