/*
 * Builds and runs the single purchase masters window with four tabs: sections, suppliers and units
 * through buildSimple, and stock items built here. open makes the window on first use and keeps it
 * in a QPointer, which Qt clears when the window deletes itself on close, so the next open builds
 * a fresh one. The constructor adds all tabs before applyRights, which finds buttons by object
 * name. The stock tab shares a Taken between its Edit, Save and New as buildSimple's tabs do. A
 * saved or deleted unit refreshes the unit list that the stock tab picks from.
 */
#include "masters/ui/purchaserelated.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/ui/showreport.h"
#include "common/session.h"
#include "masters/ui/formtools.h"
#include "masters/ui/masterform.h"
#include "reports/layouts.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::masters {

namespace {

QPointer<PurchaseRelatedScreen> &theScreen()
{
    // The QPointer resets to null when the window is destroyed.
    static QPointer<PurchaseRelatedScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }

// The result is null when no child has that name.
template <class T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QString::fromLatin1(name)); }

// A grid row's main-store stock as the cards show it: "5-3 Kg".
QString stockText(const DataGrid *grid, int row)
{
    // Columns 7 and 8 give the two quantities, each formatted by QuantityText, and column 6 gives
    // the unit, trimmed.
    return QStringLiteral("%1-%2 %3").arg(QuantityText(grid->value(row, 7).toDouble()), QuantityText(grid->value(row, 8).toDouble()),
                                         grid->value(row, 6).toString().trimmed());
}

} // namespace

PurchaseRelatedScreen *PurchaseRelatedScreen::instance() { return theScreen(); }

PurchaseRelatedScreen *PurchaseRelatedScreen::open(int tab)
{
    // This is null both before the first open and after the window was closed and deleted.
    if (!theScreen())
        theScreen() = new PurchaseRelatedScreen();
    PurchaseRelatedScreen *s = theScreen();
    showOnTab(s, s->m_tabs, tab);
    return s;
}

// m_tabs is made in the initializer so buildWindow can lay it out.
PurchaseRelatedScreen::PurchaseRelatedScreen() : QWidget(nullptr, kMasterWindow), m_tabs(new QTabWidget(this))
{
    buildWindow(this, m_tabs, "frmPurchRel", tr("Purchase Related Master Tables"));

    // The section save uses the id box's text. The supplier and unit saves ignore it.
    buildSimple(this, m_tabs,
                SimpleTab{"Sections", "Text19", "Sec.ID:", {{"Text18", "Sec. Name:", 0}}, "MSSc", "WB1", "WB2", "WB3", "WB4",
                          {1000, 6000},
                          Master::Section, "Do you want to delete this Section?"},
                [](const Taken &taken, const QString &id, const QStringList &v) { return SaveSection(conn(), taken, id, v[0]); });
    buildSimple(this, m_tabs,
                SimpleTab{"Suppliers", "Text6", "ID:",
                          {{"Text5", "Name:", 0}, {"Text4", "Contact #", 0}, {"Text10", "Address:", 0}, {"Text11", "Email:", 0},
                           {"Text12", "Bank Acc#", 0}, {"Text13", "Balance:", -1}},
                          "MST", "WanButton6", "WanButton8", "WanButton9", "WanButton16",
                          {500, 1500, 1350, 2370, 1620, 1305, 1035}, Master::Supplier,
                          "Do you want to delete this Supplier?"},
                [](const Taken &taken, const QString &, const QStringList &v) {
                    // v holds name, contact, address, email and bank account. The locked Balance
                    // is not among them.
                    return SaveSupplier(conn(), taken, v[0], v[1], v[2], v[3], v[4]);
                },
                [](const QStringList &v) {
                    auto orDots = [](const QString &t) { return t.isEmpty() ? QStringLiteral("..") : t; };
                    return QStringList{v[0], v[1].isEmpty() ? QStringLiteral("00") : v[1], orDots(v[2]), orDots(v[3]), orDots(v[4])};
                });
    // Text13 is the locked Balance box, and New also resets it to "0".
    child<QLineEdit>(this, "Text13")->setAlignment(Qt::AlignCenter);
    child<QLineEdit>(this, "Text13")->setText(QStringLiteral("0"));
    buildSimple(this, m_tabs,
                SimpleTab{"Units", "Text7", "ID:", {{"Text8", "Unit Name:", 0}, {"Text9", "Unit Div:", 10}}, "MSP", "WanButton7",
                          "WanButton10", "WanButton11", "WanButton17", {1000, 5000, 1500}, Master::Unit,
                          "Do yu want to delete this Detail?"},
                [this](const Taken &taken, const QString &, const QStringList &v) {
                    // The list is refilled only after an accepted save, so the stock tab's unit
                    // list includes the new unit.
                    const Saved s = SaveUnit(conn(), taken, v[0], v[1]);
                    if (!s.refusal.refused())
                        fillUnits();
                    return s;
                });
    // Unit Div accepts digits only.
    KeyFilter::install(child<QLineEdit>(this, "Text9"), KeyFilterKind::Digits);
    // Deleting a unit also refreshes the unit list.
    connect(child<QToolButton>(this, "WanButton11"), &QToolButton::clicked, this, &PurchaseRelatedScreen::fillUnits);
    // buildStockItems adds the fourth tab, index 3, which is then shown first. It must run before
    // applyRights, which reaches the stock tab's buttons.
    buildStockItems();
    applyRights();
    m_tabs->setCurrentIndex(3);
    placeWindow(this);
}

void PurchaseRelatedScreen::applyRights()
{
    const SectionRight &r = Session::instance().rights(RightsSection::PurchaseMasters);
    // WB1, WanButton6, WanButton7 and WanButton2 are the Save buttons of the four tabs, all set by
    // r.SV.
    for (const char *b : {"WB1", "WanButton6", "WanButton7", "WanButton2"})
        child<QToolButton>(this, b)->setEnabled(r.SV);
    for (const char *b : {"WB3", "WanButton9", "WanButton11", "WanButton13"})
        child<QToolButton>(this, b)->setEnabled(r.DLT);
    for (const char *b : {"WanButton16", "WanButton17", "WanButton14"})
        child<QToolButton>(this, b)->setEnabled(r.EDT);
    child<QToolButton>(this, "WB4")->setEnabled(r.RPT);
    child<QToolButton>(this, "WanButton18")->setEnabled(r.RPT);
}

void PurchaseRelatedScreen::fillUnits()
{
    guarded([this] {
        const GridQuery units = ListOf(Master::Unit);
        FillList(conn(), units.sql, units.binds, child<QComboBox>(this, "Combo1"), true, false);
    });
}

void PurchaseRelatedScreen::fillStockGrid(bool filtered)
{
    guarded([this, filtered] {
        // When not filtered an empty string is passed, listing every item. When filtered, the
        // search box's text is passed.
        const GridQuery rows = GridOf(Master::StockItem, filtered ? child<QLineEdit>(this, "Text1")->text() : QString());
        DataGrid *grid = child<DataGrid>(this, "MSStk");
        FillGrid(conn(), rows.sql, rows.binds, grid);
        // The name gives up room to the stock and minimum columns, so the
        // whole row shows without a scroll.
        setWidths(grid, {600, 800, 3000, 1000, 0, 1000, 700, 600, 900, 1050});
    });
}

void PurchaseRelatedScreen::buildStockItems()
{
    auto *f = new MasterForm(this);
    m_tabs->addTab(f, tr("Stock Item"));
    // The S.No box is locked. It is filled by next, by a save's id or by Edit.
    QLineEdit *sno = f->text("Text16", tr("S.No:"), 0, true);
    QLineEdit *code = f->text("Text15", tr("Code:"));
    QLineEdit *name = f->text("Text14", tr("Name:"));
    QLineEdit *cost = f->text("Text17", tr("Cost Price:"));
    cost->setAlignment(Qt::AlignCenter);
    QComboBox *unit = f->combo("Combo1", tr("Unit:"), false);
    // The stock is shown, never edited: it moves by cards and counts.
    QLineEdit *stock = f->text("txtStock", tr("Stock:"), 0, true);
    stock->setAlignment(Qt::AlignCenter);
    stock->setToolTip(tr("Main-store stock, packs-units"));
    QLineEdit *minQty = f->text("txtMinQty", tr("Min. Qty:"), 10);
    QLineEdit *reorderQty = f->text("txtReorderQty", tr("Reorder Qty:"), 10);
    for (QLineEdit *e : {minQty, reorderQty}) {
        e->setAlignment(Qt::AlignCenter);
        KeyFilter::install(e, KeyFilterKind::Decimal);
    }
    minQty->setToolTip(tr("Whole packs; at or under it the item is low on stock"));
    reorderQty->setToolTip(tr("Whole packs to order; empty: enough to reach the minimum"));
    QLineEdit *search = f->text("Text1", tr("Search by Name:"));
    KeyFilter::install(cost, KeyFilterKind::MoneyDecimal);
    KeyFilter::install(code, KeyFilterKind::Safe);
    // Enter moves on from each of these boxes.
    for (QWidget *w : std::initializer_list<QWidget *>{code, name, cost, minQty, reorderQty})
        EnterMovesOn(w);
    // Enter moves on; the unit is picked from its list, never typed.
    EnterMovesOn(unit);
    KeyFilter::install(unit, KeyFilterKind::ListOnly);
    QToolButton *save = f->button("WanButton2", MasterForm::Button::Save);
    QToolButton *fresh = f->button("WanButton12", MasterForm::Button::New);
    QToolButton *del = f->button("WanButton13", MasterForm::Button::Delete);
    QToolButton *edit = f->button("WanButton14", MasterForm::Button::Edit);
    QToolButton *print = f->button("WanButton18", MasterForm::Button::Print);
    // Tab order runs code to reorder quantity and then Save, skipping locked boxes and the search
    // box.
    setTabOrder(code, name);
    setTabOrder(name, cost);
    setTabOrder(cost, unit);
    setTabOrder(unit, minQty);
    setTabOrder(minQty, reorderQty);
    setTabOrder(reorderQty, save);
    // The column is declared before any fill, so Qty is shown as a quantity.
    f->grid("MSStk")->declareColumn(QStringLiteral("Qty"), tr("Stock"), ColumnKind::Quantity);
    // Each change to the search text refills the grid, filtered.
    connect(search, &QLineEdit::textChanged, this, [this] { fillStockGrid(true); });
    auto next = [sno] {
        guarded([sno] { sno->setText(QString::number(NextId(conn(), Master::StockItem))); });
    };
    auto taken = std::make_shared<Taken>();
    connect(save, &QToolButton::clicked, this, [=, this] {
        guarded([&] {
            // The unit is passed as the id selected in the combo, not its text.
            const Saved s = SaveStockItem(conn(), *taken, trimmed(code), trimmed(name), trimmed(cost), selectedId(unit),
                                          trimmed(minQty), trimmed(reorderQty));
            if (s.refusal.refused())
                return showRefusal(this, Master::StockItem, s.refusal);
            *taken = s.taken;  // saved again, it changes this item
            sno->setText(s.id.toString());
            fillStockGrid(false);
            DataGrid *grid = child<DataGrid>(this, "MSStk");
            // The grid is refilled unfiltered first, so the saved item's row is present. It is
            // found by code in column 2, and the stock box is set from that row.
            for (int r = 0; r < grid->rows(); ++r)
                if (grid->value(r, 2).toString() == s.taken.key.toString())
                    stock->setText(stockText(grid, r));
        });
    });
    connect(fresh, &QToolButton::clicked, this, [=] {
        *taken = {};
        next();
        // New leaves the unit selection as it was.
        for (QLineEdit *e : {code, name, cost, stock, minQty, reorderQty})
            e->clear();
        code->setFocus();
    });
    connect(del, &QToolButton::clicked, this, [this] {
        // Stock items are keyed by column 2, unlike the simple tabs, which use column 1.
        if (deleteCurrent(child<DataGrid>(this, "MSStk"), 2, Master::StockItem, tr("Do you want to delete this Stock Item?")))
            fillStockGrid(false);
    });
    connect(edit, &QToolButton::clicked, this, [=, this] {
        DataGrid *grid = child<DataGrid>(this, "MSStk");
        // The reload is the filtered fill, so an item hidden by the search text is not found and
        // nothing is taken.
        takeCurrent(grid, 2, Master::StockItem, [this] { fillStockGrid(true); }, *taken, [=](int r) {
            sno->setText(boxText(grid, r, 1));
            code->setText(boxText(grid, r, 2));
            name->setText(boxText(grid, r, 3));
            cost->setText(boxText(grid, r, 4));
            // findData gives -1 when the stored unit is not in the list, which leaves the combo
            // with no selection.
            unit->setCurrentIndex(unit->findData(grid->value(r, 5)));
            stock->setText(stockText(grid, r));
            // No minimum shows as an empty box, as a new item starts.
            minQty->setText(grid->value(r, 9).toDouble() > 0 ? boxText(grid, r, 9) : QString());
            reorderQty->setText(grid->value(r, 10).toDouble() > 0 ? boxText(grid, r, 10) : QString());
        });
    });
    connect(print, &QToolButton::clicked, this, [] {
        guarded([] {
            const GridQuery list = PrintedList(Master::StockItem);
            report::ShowReport(report::layoutFor(QStringLiteral("rptStockItems")), list.sql, list.binds, true, true);
        });
    });
    // Units are filled first so Edit can select one. Then the next id is shown and the grid is
    // filled.
    fillUnits();
    next();
    fillStockGrid(false);
}

} // namespace qm::masters
