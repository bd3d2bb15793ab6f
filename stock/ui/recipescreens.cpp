/*
 * Holds two screens. Recipe setting edits the stock items, quantities and costs that make up one
 * menu item's recipe. Recipe view lists the recipes and the lines of the selected one, and its
 * Edit hands the chosen one to the setting screen. RecipeScreen keeps the lines in m_recipe and
 * the line under change in m_changing, which is -1 for a new line. m_menuCode holds the menu item
 * the lines belong to, and m_stamp holds the value TakeRecipe returned, which SaveRecipe gets
 * back. showLines redraws the grid, total and next line number from m_recipe. eventFilter drives
 * entry by keys: Enter moves from menu item to code, quantity per unit, quantity per recipe and
 * unit, then accepts the line; Left at a box's start steps back.
 */
#include "stock/ui/recipescreens.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "stock/card.h"
#include "stock/ui/cardscreen.h"
#include "stock/ui/itemsearch.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::stock {

namespace {

QSqlDatabase conn() { return Session::instance().Conn(); }

// The style sheet is shared by both screens. Code, name and quantity-per-recipe boxes turn light
// yellow while focused.
const QString kStyle = QStringLiteral(
    "#recipeHead, #recipeEntry, #viewHead { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
    "QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
    "QLabel#Label3 { font-size: 18px; font-weight: 800; color: #1b5e20; }"
    "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
    "QLineEdit#txtCode:focus, QLineEdit#txtName:focus, QLineEdit#txtQR:focus { background: #ffffe0; }"
    "QPushButton { padding: 6px 14px; font-weight: 600; }");

QPointer<RecipeScreen> &theRecipe()
{
    static QPointer<RecipeScreen> s;
    return s;
}
QPointer<RecipeViewScreen> &theRecipeView()
{
    static QPointer<RecipeViewScreen> s;
    return s;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// --- Recipe setting ---

RecipeScreen *RecipeScreen::instance() { return theRecipe(); }

RecipeScreen *RecipeScreen::open(ScreenHost *main)
{
    // The lambda empties the screen and puts the focus on the menu item box.
    return showChild<RecipeScreen>(main, theRecipe(), [main] { return new RecipeScreen(main); }, [](RecipeScreen *s) {
        s->ClearAll();
        s->box("Text1")->setFocus();
    });
}

// Every box is registered in m_boxes under its object name, which is how ClearAll reaches each
// one. Each also gets this screen as its event filter.
QLineEdit *RecipeScreen::addBox(QWidget *parent, const char *name, bool locked)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(locked);
    b->installEventFilter(this);
    m_boxes.insert(b->objectName(), b);
    return b;
}

RecipeScreen::RecipeScreen(ScreenHost *main) : QWidget(main->hostWidget()), m_main(main)
{
    setObjectName(QStringLiteral("frmRecipe"));
    setWindowTitle(tr("Recipe Setting"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);

    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("recipeHead"));
    auto *hg = new QGridLayout(head);
    auto *banner = new QLabel(tr("RECIPE SETTING"), head);
    banner->setObjectName(QStringLiteral("banner"));
    hg->addWidget(banner, 0, 0, 1, 3);
    // Shows "S" in green when the lines match what was last loaded or saved, and "N" in red after
    // a change.
    m_indicator = new QLabel(head);
    m_indicator->setObjectName(QStringLiteral("Label6"));
    m_indicator->setAlignment(Qt::AlignCenter);
    m_indicator->setMinimumWidth(36);
    hg->addWidget(m_indicator, 0, 5, Qt::AlignRight);
    hg->addWidget(new QLabel(tr("Select Recipe:"), head), 1, 0);
    hg->addWidget(addBox(head, "Text1", false), 1, 1);
    hg->addWidget(addBox(head, "Text2", true), 1, 2);
    hg->addWidget(new QLabel(tr("Date:"), head), 1, 3);
    hg->addWidget(addBox(head, "Text5", true), 1, 4, 1, 2);
    hg->setColumnStretch(1, 1);
    hg->setColumnStretch(2, 3);
    hg->setColumnStretch(4, 1);
    outer->addWidget(head);

    m_menuList = new DataGrid(this);
    m_menuList->setObjectName(QStringLiteral("MSTList"));
    m_menuList->installEventFilter(this);
    m_menuList->setMaximumHeight(200);
    m_menuList->hide();
    outer->addWidget(m_menuList);
    // The row index matches m_menuFound's order. The bound check guards against a click on a list
    // left from an older search.
    connect(m_menuList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.row() < m_menuFound.size())
            takeMenuItem(m_menuFound.at(i.row()));
    });

    auto *entry = new QFrame(this);
    entry->setObjectName(QStringLiteral("recipeEntry"));
    auto *eg = new QGridLayout(entry);
    struct Field {
        const char *name, *caption;
        bool locked;
        int stretch;
    };
    // Each entry gives a box name, caption, lock flag and column stretch; the item name takes five
    // shares of the width.
    const Field fields[] = {{"txtSno", "S.No", true, 1},      {"txtCode", "Code", false, 1},    {"txtName", "Item Name", true, 5},
                            {"TxtQU", "Qty/Unit", false, 1},  {"txtQR", "Qty/Recipe", false, 1}, {"txtUnit", "Unit", false, 1},
                            {"Text3", "Cost Amount", true, 1}};
    for (int i = 0; i < int(std::size(fields)); ++i) {
        eg->addWidget(new QLabel(tr(fields[i].caption), entry), 0, i);
        eg->addWidget(addBox(entry, fields[i].name, fields[i].locked), 1, i);
        eg->setColumnStretch(i, fields[i].stretch);
    }
    // Text4 is hidden and holds the item's unit cost, which recomputeCost values the line with.
    addBox(entry, "Text4", true)->hide();
    box("txtCode")->setToolTip(tr("Edit Item  Ctl+F,  Delete Item  Ctl+Del"));
    box("txtCode")->setMaxLength(40);
    KeyFilter::install(box("txtSno"), KeyFilterKind::Digits);
    KeyFilter::install(box("TxtQU"), KeyFilterKind::Decimal);
    KeyFilter::install(box("txtQR"), KeyFilterKind::Decimal);
    for (const char *n : {"TxtQU", "txtQR", "txtUnit", "Text3"})
        box(n)->setAlignment(Qt::AlignRight);
    connect(box("TxtQU"), &QLineEdit::textChanged, this, &RecipeScreen::recomputeCost);
    connect(box("txtQR"), &QLineEdit::textChanged, this, &RecipeScreen::recomputeCost);
    // This note is shown when another recipe already fixes the item's quantity per unit.
    m_locked = new QLabel(tr("Qty/Unit is fixed: other recipes already measure this item so."), entry);
    m_locked->setObjectName(QStringLiteral("LabelQU"));
    m_locked->setStyleSheet(QStringLiteral("color: #8a5a00;"));
    m_locked->hide();
    eg->addWidget(m_locked, 2, 2, 1, 5);
    outer->addWidget(entry);

    m_searchPanel = new ItemSearchPanel(this, [](const QString &typed) { return StockSearch(typed); });
    // Ctrl+F and Ctrl+Del on the list act on the recipe's line of that item.
    m_searchPanel->list()->installEventFilter(this);
    outer->addWidget(m_searchPanel);
    connect(m_searchPanel, &ItemSearchPanel::picked, this, &RecipeScreen::takeSearchRow);
    connect(m_searchPanel, &ItemSearchPanel::cancelled, this, [this] { box("txtCode")->setFocus(); });

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("MSF"));
    m_grid->setToolTip(tr("Edit Item (Double Click), Delete Item (Select Item and Delete)"));
    m_grid->installEventFilter(this);
    outer->addWidget(m_grid, 1);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // The S.No is read from column 1 rather than from the row index, because showLines lists
        // the newest line first. A row without a positive number sends the focus back to the code
        // box.
        const int sno = m_grid->value(i.row(), 1).toInt();
        if (sno <= 0) {
            box("txtCode")->setFocus();
            return;
        }
        box("txtSno")->setText(QString::number(sno));
        lineNumberEntered();
    });

    auto *bottom = new QHBoxLayout();
    m_save = makeButton(this, "Command2", tr("Save "));
    m_clear = makeButton(this, "Command5", tr("Clear"));
    m_close = makeButton(this, "Command1", tr("Close"));
    // The filter lets F4, F5 and F12 pressed while Clear has the focus reach fKey.
    m_clear->installEventFilter(this);
    for (QPushButton *b : {m_save, m_clear, m_close})
        bottom->addWidget(b);
    bottom->addSpacing(24);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label11"));
    bottom->addWidget(m_status);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("Total Cost:"), this));
    m_total = new QLabel(QStringLiteral("0"), this);
    m_total->setObjectName(QStringLiteral("Label3"));
    bottom->addWidget(m_total);
    outer->addLayout(bottom);
    connect(m_save, &QPushButton::clicked, this, &RecipeScreen::save);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        ClearAll();
        box("Text1")->setFocus();
    });
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void RecipeScreen::ClearAll()
{
    for (QLineEdit *b : std::as_const(m_boxes))
        b->clear();
    box("Text3")->setText(QStringLiteral("0"));
    // The date box shows today.
    box("Text5")->setText(DateText(QDate::currentDate()));
    box("TxtQU")->setReadOnly(false);
    box("txtUnit")->setReadOnly(false);
    // S.No stays locked until Left at the start of the code box unlocks it.
    box("txtSno")->setReadOnly(true);
    m_locked->hide();
    m_status->clear();
    m_menuList->hide();
    m_searchPanel->close();
    m_recipe.clear();
    m_menuCode.clear();
    // m_stamp is emptied with the lines, so a save after clearing passes no stamp from the
    // previous recipe.
    m_stamp.clear();
    m_changing = -1;
    showLines();
    markSaved(true);
    // Save is re-enabled here after a save disabled it, but only with the PurchaseMasters SV
    // right.
    m_save->setEnabled(Session::instance().rights(RightsSection::PurchaseMasters).SV);
}

void RecipeScreen::markSaved(bool saved)
{
    m_saved = saved;
    m_indicator->setText(saved ? QStringLiteral("S") : QStringLiteral("N"));
    m_indicator->setStyleSheet(saved ? QStringLiteral("font-size: 20px; font-weight: 800; color: #1b7f2a;")
                                     : QStringLiteral("font-size: 20px; font-weight: 800; color: #c62828;"));
}

void RecipeScreen::showLines()
{
    QList<QVariantList> rows;
    double total = 0;
    // The newest line on top.
    for (int i = m_recipe.size() - 1; i >= 0; --i) {
        const RecipeLine &l = m_recipe.at(i);
        rows << QVariantList{i + 1, l.code, l.name, l.qtyPU, l.perRec, l.unit, l.cost};
        total += l.cost;
    }
    m_grid->gridModel()->setRows({QStringLiteral("SNO"), QStringLiteral("Code"), QStringLiteral("Item Name"), QStringLiteral("QtyPU"),
                                  QStringLiteral("PerRec"), QStringLiteral("Unt"), QStringLiteral("Cost")},
                                 rows);
    ShapeCardGrid(m_grid, {0, 570, 1320, 5190, 1215, 1215, 1200, 1620});
    m_total->setText(MoneyText(total));
    // Only while no line is under change does the S.No box move on to the next new line's number.
    if (m_changing < 0)
        box("txtSno")->setText(QString::number(m_recipe.size() + 1));
}

// The menu item

void RecipeScreen::menuEntered()
{
    // An empty box does nothing. No match also does nothing, with no message. One match is taken
    // at once; several are listed with code and name.
    const QString typed = box("Text1")->text().trimmed();
    if (typed.isEmpty())
        return;
    if (!Guarded([&] { m_menuFound = FindRecipeMenuItems(conn(), typed); }))
        return;
    if (m_menuFound.size() == 1) {
        takeMenuItem(m_menuFound.first());
    } else if (m_menuFound.size() > 1) {
        QList<QVariantList> rows;
        for (const MenuPick &p : std::as_const(m_menuFound))
            rows << QVariantList{p.code, p.name};
        m_menuList->gridModel()->setRows({QStringLiteral("MCode"), QStringLiteral("MName")}, rows);
        // Column 0 gets zero width, so the code and name in columns 1 and 2 are what show.
        m_menuList->setColumnWidthTwips(0, 0);
        m_menuList->setColumnWidthTwips(1, 990);
        m_menuList->setColumnWidthTwips(2, 3565);
        m_menuList->show();
        m_menuList->setFocus();
        m_menuList->setCurrentIndex(m_menuList->model()->index(0, 1));
    }
}

void RecipeScreen::takeMenuItem(const MenuPick &item)
{
    m_menuList->hide();
    box("Text1")->setText(item.code);
    box("Text2")->setText(item.name);
    // m_menuCode is what save checks the menu box against. loadRecipe then replaces the lines on
    // screen with the stored ones for this item.
    m_menuCode = item.code;
    box("txtCode")->setFocus();
    loadRecipe();
}

void RecipeScreen::showRecipe(const QString &menuCode)
{
    box("Text1")->setText(menuCode);
    // This goes through menuEntered, so a code that matches several menu items opens the list
    // instead of loading.
    menuEntered();
}

void RecipeScreen::loadRecipe()
{
    TakenRecipe taken;
    if (!Guarded([&] { taken = TakeRecipe(conn(), m_menuCode); }))
        return;
    m_recipe = taken.lines;
    // The stamp returned with the lines is kept for SaveRecipe.
    m_stamp = taken.stamp;
    m_changing = -1;
    emptyEntry();
    showLines();
}

// The stock item

void RecipeScreen::codeEntered()
{
    // An empty code does nothing. A duplicate is refused here only for a new line; a changed line
    // is checked in acceptLine against the other lines. Several matching items open the search
    // panel.
    const QString typed = box("txtCode")->text().trimmed();
    if (typed.isEmpty())
        return;
    if (m_changing < 0 && codesBut(-1).contains(typed)) {
        ShowMessage(tr("This Item is already entered."), MsgIcon::Error, tr("Double"));
        box("txtCode")->selectAll();
        return;
    }
    QList<StockItemInfo> items;
    if (!Guarded([&] { items = FindStockItems(conn(), typed); }))
        return;
    if (items.isEmpty()) {
        ShowMessage(tr("Item Not found. Please add the item in stock card first."), MsgIcon::Error, tr("New Item"));
        return;
    }
    if (items.size() == 1) {
        takeItem(items.first());
        return;
    }
    m_searchPanel->open(typed);
}

void RecipeScreen::takeItem(const StockItemInfo &item)
{
    // Text4 gets UnitCost of the item's cost over its pack, and the unit box is locked to the pack
    // size.
    box("txtCode")->setText(item.code);
    box("txtName")->setText(item.name);
    box("Text4")->setText(MoneyBoxText(UnitCost(item.cost, item.pack)));
    box("txtUnit")->setText(QuantityText(item.pack));
    box("txtUnit")->setReadOnly(true);
    std::optional<double> perUnit;
    double net = 0;
    Guarded([&] {
        perUnit = RecipeQtyPerUnit(conn(), item.code);
        // If this read fails, perUnit stays empty and net stays 0, so the quantity per unit is
        // left editable and the status shows "Qty : 0".
        net = StockNetQty(conn(), item.code);
    });
    // An item keeps one measure per unit across all recipes.
    box("TxtQU")->setText(perUnit ? QuantityText(*perUnit) : QString());
    box("TxtQU")->setReadOnly(perUnit.has_value());
    box("TxtQU")->setToolTip(perUnit ? m_locked->text() : QString());
    m_locked->setVisible(perUnit.has_value());
    m_status->setText(tr("Qty : ") + QuantityText(net));
    recomputeCost();
    (perUnit ? box("txtQR") : box("TxtQU"))->setFocus();
}

void RecipeScreen::takeSearchRow(const QString &code)
{
    // This excludes the line under change, so that line may keep its own item.
    if (codesBut(m_changing).contains(code)) {
        ShowMessage(tr("This Item is already entered."), MsgIcon::Error, tr("Double"));
        m_searchPanel->list()->setFocus();
        return;
    }
    QList<StockItemInfo> found;
    Guarded([&] { found = FindStockItems(conn(), code); });
    // Only an exact code match is taken. If none is found, the panel stays open.
    for (const StockItemInfo &item : std::as_const(found))
        if (item.code == code) {
            m_searchPanel->close();
            takeItem(item);
            return;
        }
}

// Quantities and the line

void RecipeScreen::recomputeCost()
{
    // The cost is recalculated only once both quantities are filled, as PortionCost of the unit
    // cost in Text4 and the two quantities.
    const QString qu = box("TxtQU")->text().trimmed(), qr = box("txtQR")->text().trimmed();
    if (qu.isEmpty() || qr.isEmpty())
        return;
    box("Text3")->setText(MoneyBoxText(PortionCost(Val(box("Text4")->text()), Val(qu), Val(qr))));
}

bool RecipeScreen::perUnitEntered()
{
    // A quantity of zero or less is refused and the focus stays.
    if (Val(box("TxtQU")->text()) <= 0) {
        ShowMessage(tr("Enter per unit qty."), MsgIcon::Error, tr("Per Unit Qty"));
        return false;
    }
    box("txtQR")->setFocus();
    return true;
}

bool RecipeScreen::perRecipeEntered()
{
    // The line's cost is recomputed before moving on, so Text3 is current when the unit box's
    // Enter accepts the line.
    if (Val(box("txtQR")->text()) <= 0) {
        ShowMessage(tr("Enter Quantity Please"), MsgIcon::Error, tr("Quantity"));
        return false;
    }
    recomputeCost();
    box("txtUnit")->setFocus();
    return true;
}

QStringList RecipeScreen::codesBut(int index) const
{
    // With codes A, B and C, codesBut(1) gives A and C, and codesBut(-1) gives all three. With -1,
    // list positions equal m_recipe positions, so indexOf + 1 is the S.No and a missing code gives
    // 0, which deleteLine ignores.
    QStringList codes;
    for (int i = 0; i < m_recipe.size(); ++i)
        if (i != index)
            codes << m_recipe.at(i).code.trimmed();
    return codes;
}

FieldBoxes RecipeScreen::fieldBoxes() const
{
    // These map the field names a Refusal can carry to the boxes ShowRefusal can point at.
    return {{QStringLiteral("code"), box("txtCode")}, {QStringLiteral("per unit"), box("TxtQU")}, {QStringLiteral("per recipe"), box("txtQR")},
            {QStringLiteral("unit"), box("txtUnit")}, {QStringLiteral("menu item"), box("Text1")}};
}

void RecipeScreen::acceptLine()
{
    RecipeLine l;
    l.code = box("txtCode")->text().trimmed();
    l.name = box("txtName")->text();
    l.qtyPU = Val(box("TxtQU")->text());
    l.perRec = Val(box("txtQR")->text());
    l.unit = Val(box("txtUnit")->text());
    l.cost = Val(box("Text3")->text());
    Refusal r;
    // The line is checked against the other lines' codes only. A failed check or a refusal keeps
    // the entry boxes as typed.
    if (!Guarded([&] { r = CheckRecipeLine(conn(), l, codesBut(m_changing)); }) || ShowRefusal(r, fieldBoxes()))
        return;
    // The line under change is replaced in place; otherwise the line is appended as the newest.
    if (m_changing >= 0 && m_changing < m_recipe.size())
        m_recipe[m_changing] = l;
    else
        m_recipe << l;
    m_changing = -1;
    emptyEntry();
    showLines();
    // Any accepted line marks the recipe unsaved.
    markSaved(false);
    box("txtCode")->setFocus();
}

void RecipeScreen::emptyEntry()
{
    // S.No is left to showLines, which sets it whenever no line is under change.
    for (const char *n : {"txtCode", "txtName", "TxtQU", "txtQR", "txtUnit", "Text4"})
        box(n)->clear();
    box("Text3")->setText(QStringLiteral("0"));
    box("TxtQU")->setReadOnly(false);
    box("TxtQU")->setToolTip(QString());
    box("txtUnit")->setReadOnly(false);
    m_locked->hide();
}

void RecipeScreen::takeLine(int sno)
{
    // A number out of range does nothing and leaves m_changing as it was.
    if (sno < 1 || sno > m_recipe.size())
        return;
    const RecipeLine &l = m_recipe.at(sno - 1);
    m_changing = sno - 1;
    // A changed quantity values the line at the item's cost of now, as entering it again would.
    QList<StockItemInfo> found;
    Guarded([&] { found = FindStockItems(conn(), l.code); });
    // If the item is no longer found, Text4 stays empty and the line's stored cost remains in
    // Text3.
    box("Text4")->clear();
    for (const StockItemInfo &item : std::as_const(found))
        if (item.code == l.code)
            box("Text4")->setText(MoneyBoxText(UnitCost(item.cost, item.pack)));
    box("txtSno")->setText(QString::number(sno));
    box("txtCode")->setText(l.code);
    box("txtName")->setText(l.name);
    box("TxtQU")->setText(QuantityText(l.qtyPU));
    box("txtQR")->setText(QuantityText(l.perRec));
    box("txtUnit")->setText(QuantityText(l.unit));
    box("Text3")->setText(MoneyBoxText(l.cost));
    box("txtCode")->setFocus();
}

void RecipeScreen::takeLineByCode(const QString &code)
{
    // Codes are compared trimmed on both sides, as codesBut stores them.
    for (int i = 0; i < m_recipe.size(); ++i)
        if (m_recipe.at(i).code.trimmed() == code.trimmed()) {
            m_searchPanel->close();
            takeLine(i + 1);
            return;
        }
}

void RecipeScreen::lineNumberEntered()
{
    const QString typed = box("txtSno")->text().trimmed();
    if (typed.isEmpty())
        return;
    const int sno = typed.toInt();
    if (sno == m_recipe.size() + 1) {
        m_changing = -1;
        box("txtCode")->setFocus();
        return;
    }
    takeLine(sno);
}

void RecipeScreen::deleteLine(int sno, bool fromCode)
{
    if (sno < 1 || sno > m_recipe.size())
        return;
    // Nothing is removed unless the user confirms.
    if (!AskYesNo(tr("Do you want to delete this item?"), tr("Delete")))
        return;
    m_recipe.removeAt(sno - 1);
    m_changing = -1;
    showLines();
    // When the delete came from a code, the entry boxes still hold that item, so they are emptied.
    if (fromCode) {
        m_searchPanel->close();
        emptyEntry();
        box("txtCode")->setFocus();
    }
}

void RecipeScreen::save()
{
    // Once a save has disabled the button, F4, F5 and the button do nothing until ClearAll
    // re-enables it.
    if (!m_save->isEnabled())
        return;
    // The lines belong to the menu item last looked up: a code typed over it
    // without Enter is not where they go.
    const QString typed = box("Text1")->text().trimmed();
    if (!m_menuCode.isEmpty() && typed != m_menuCode) {
        ShowMessage(tr("The recipe shown is that of %1. Press Enter on the menu item to bring up %2 first.").arg(m_menuCode, typed),
                    MsgIcon::Error, tr("Code?"));
        box("Text1")->setFocus();
        return;
    }
    // With no menu item looked up, the typed code is used as is.
    const QString code = m_menuCode.isEmpty() ? typed : m_menuCode;
    if (code.isEmpty()) {
        ShowMessage(tr("Enter Recipe code please."), MsgIcon::Error, tr("Code?"));
        box("Text1")->setFocus();
        return;
    }
    if (!AskYesNo(tr("Do you want to save these records?"), tr("Accounts"), true))
        return;
    Refusal r;
    QByteArray saved;
    // The stamp from the last load or save goes with the lines. A failure or a refusal leaves the
    // screen unsaved.
    if (!Guarded([&] { r = SaveRecipe(conn(), code, m_recipe, m_stamp, &saved); }) || ShowRefusal(r, fieldBoxes()))
        return;
    m_stamp = saved;  // saved again, it replaces the recipe as saved now
    // Save stays off until ClearAll, so the same lines are not saved twice.
    m_save->setEnabled(false);
    markSaved(true);
    ShowMessage(tr("Record Saved."), MsgIcon::Information, tr("Saved"));
}

bool RecipeScreen::fKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F4:
    case Qt::Key_F5:
        // True is returned even when the button is disabled, so the key is used up here either
        // way.
        if (m_save->isEnabled())
            save();
        return true;
    case Qt::Key_F12:
        if (m_clear->isEnabled())
            m_clear->click();
        return true;
    default:
        return false;
    }
}

bool RecipeScreen::eventFilter(QObject *watched, QEvent *event)
{
    const bool fKeys = watched == box("txtCode") || watched == m_clear;
    // Accepting the override makes Qt deliver the key as a KeyPress, which fKey handles further
    // down.
    if (event->type() == QEvent::ShortcutOverride && fKeys) {
        // These keys are the screen's here, not the main window's (F12 there clears invoices).
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F4 || key == Qt::Key_F5 || key == Qt::Key_F12) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // The selection is deferred to run after the box's own focus-in handling. It checks the
        // focus again in case the focus has already moved on.
        for (const char *n : {"txtCode", "TxtQU", "txtQR", "txtUnit", "txtSno"})
            if (watched == box(n))
                QTimer::singleShot(0, box(n), [b = box(n)] {
                    if (b->hasFocus())
                        b->selectAll();
                });
        // Returning false lets the box still take its focus-in.
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == box("txtSno")) {
            // S.No locks again when left, and a blank is refilled with the next new line's number.
            box("txtSno")->setReadOnly(true);
            if (box("txtSno")->text().trimmed().isEmpty())
                box("txtSno")->setText(QString::number(m_recipe.size() + 1));
        } else if (watched == box("txtCode") && !m_searchPanel->isVisible()) {
            QString name;
            const QString code = box("txtCode")->text().trimmed();
            Guarded([&] {
                for (const StockItemInfo &i : FindStockItems(conn(), code))
                    if (i.code == code)
                        name = i.name;
            });
            box("txtName")->setText(name);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const int key = k->key();
    const bool enter = isEnter(key);
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    if (fKeys && fKey(k))
        return true;
    auto *line = qobject_cast<QLineEdit *>(watched);
    // Left steps back to the previous box only with the cursor at position 0; elsewhere it moves
    // the cursor.
    const bool atStart = line && line->cursorPosition() == 0;
    if (watched == box("Text1") && enter) {
        menuEntered();
        return true;
    }
    if (watched == m_menuList) {
        if (enter) {
            const int row = m_menuList->currentIndex().row();
            if (row >= 0 && row < m_menuFound.size())
                takeMenuItem(m_menuFound.at(row));
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_menuList->gridModel()->clear();
            m_menuList->hide();
            box("Text1")->setFocus();
            return true;
        }
    }
    if (watched == box("txtCode")) {
        if (enter) {
            codeEntered();
            return true;
        }
        if (ctrl && key == Qt::Key_F) {
            if (!box("txtCode")->text().trimmed().isEmpty())
                takeLineByCode(box("txtCode")->text());
            return true;
        }
        if (ctrl && key == Qt::Key_Delete) {
            const QStringList codes = codesBut(-1);
            // The trimmed code's position plus one is its S.No, and 0 when it is not on the
            // recipe.
            deleteLine(codes.indexOf(box("txtCode")->text().trimmed()) + 1, true);
            return true;
        }
        if (key == Qt::Key_Left && atStart) {
            // S.No is unlocked only for this typed jump; focus-out locks it again.
            box("txtSno")->setReadOnly(false);
            box("txtSno")->setFocus();
            return true;
        }
    }
    if (watched == box("txtSno") && enter) {
        lineNumberEntered();
        return true;
    }
    if (watched == box("TxtQU")) {
        if (enter) {
            perUnitEntered();
            return true;
        }
        if (key == Qt::Key_Left && atStart) {
            box("txtCode")->setFocus();
            return true;
        }
    }
    if (watched == box("txtQR")) {
        if (enter) {
            perRecipeEntered();
            return true;
        }
        if (key == Qt::Key_Left && atStart) {
            box("TxtQU")->setFocus();
            return true;
        }
    }
    if (watched == box("txtUnit")) {
        if (enter) {
            acceptLine();
            return true;
        }
        if (key == Qt::Key_Left && atStart) {
            box("txtQR")->setFocus();
            return true;
        }
    }
    if (watched == m_grid && key == Qt::Key_Delete) {
        const QModelIndex i = m_grid->currentIndex();
        if (i.isValid())
            deleteLine(m_grid->value(i.row(), 1).toInt(), false);
        return true;
    }
    if (watched == m_searchPanel->list() && ctrl) {
        const QString code = m_searchPanel->currentCode();
        if (key == Qt::Key_F) {
            takeLineByCode(code);
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteLine(codesBut(-1).indexOf(code) + 1, true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Recipe view ---

RecipeViewScreen *RecipeViewScreen::instance() { return theRecipeView(); }

RecipeViewScreen *RecipeViewScreen::open(ScreenHost *main)
{
    RecipeViewScreen *v = showChild<RecipeViewScreen>(main, theRecipeView(), [main] { return new RecipeViewScreen(main); });
    // load runs on every open, so a reused view shows the current recipes.
    v->load();
    return v;
}

RecipeViewScreen::RecipeViewScreen(ScreenHost *main) : QWidget(main->hostWidget()), m_main(main)
{
    setObjectName(QStringLiteral("frmRecipeVw"));
    setWindowTitle(tr("Recipe View"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("viewHead"));
    auto *hl = new QHBoxLayout(head);
    auto *banner = new QLabel(tr("RECIPE VIEW"), head);
    banner->setObjectName(QStringLiteral("banner"));
    hl->addWidget(banner);
    outer->addWidget(head);
    auto *grids = new QHBoxLayout();
    m_menus = new DataGrid(this);
    m_menus->setObjectName(QStringLiteral("MSFm"));
    m_detail = new DataGrid(this);
    m_detail->setObjectName(QStringLiteral("MSFDet"));
    grids->addWidget(m_menus, 2);
    grids->addWidget(m_detail, 3);
    outer->addLayout(grids, 1);
    auto *bottom = new QHBoxLayout();
    m_edit = makeButton(this, "Command2", tr("Edit"));
    m_edit->setToolTip(tr("Update the selected record"));
    auto *close = makeButton(this, "Command1", tr("Close"));
    bottom->addWidget(m_edit);
    bottom->addWidget(close);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("Total Items:"), this));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("Label3"));
    bottom->addWidget(m_count);
    outer->addLayout(bottom);
    // Every change of the current menu row refills the detail grid.
    connect(m_menus->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &RecipeViewScreen::showDetail);
    connect(m_edit, &QPushButton::clicked, this, &RecipeViewScreen::edit);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void RecipeViewScreen::load()
{
    // Edit needs the PurchaseMasters EDT right.
    m_edit->setEnabled(Session::instance().rights(RightsSection::PurchaseMasters).EDT);
    Guarded([this] {
        const GridQuery q = RecipeList();
        FillGrid(conn(), q.sql, q.binds, m_menus);
        const QList<int> widths{0, 600, 2130, 1005};
        for (int i = 0; i < widths.size(); ++i)
            m_menus->setColumnWidthTwips(i, widths[i]);
        m_menus->fitColumnsToContent();
        // Column 2 takes the remaining width.
        m_menus->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    });
    // Detail and count are reset before a row is selected, so they are empty when there are no
    // recipes.
    m_detail->gridModel()->clear();
    m_count->setText(QStringLiteral("0"));
    if (m_menus->rows() > 0)
        m_menus->setCurrentIndex(m_menus->model()->index(0, 1));
}

void RecipeViewScreen::showDetail()
{
    const QModelIndex i = m_menus->currentIndex();
    if (!i.isValid())
        return;
    Guarded([&] {
        // Column 1 of the menu row holds the recipe's code.
        const GridQuery q = RecipeDetail(m_menus->text(i.row(), 1));
        FillGrid(conn(), q.sql, q.binds, m_detail);
        ShapeCardGrid(m_detail, {0, 600, 660, 4000, 670, 750, 1500});
        m_detail->fitColumnsToContent();
        m_count->setText(QString::number(m_detail->rows()));
    });
}

void RecipeViewScreen::edit()
{
    const QModelIndex i = m_menus->currentIndex();
    if (!m_edit->isEnabled() || !i.isValid())
        return;
    RecipeScreen *r = RecipeScreen::open(m_main);
    // Lines typed but not saved on the setting screen are cleared before the chosen recipe is
    // brought up.
    r->ClearAll();
    r->showRecipe(m_menus->text(i.row(), 1));
}

} // namespace qm::stock
