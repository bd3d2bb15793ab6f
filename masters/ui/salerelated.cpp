/*
 * Runs one top-level window of master-table editors, one tab per table, reached through open() and
 * instance(). The build methods shown in full add a MasterForm tab and wire its Save, New, Delete
 * and Edit buttons to lambdas. Those lambdas share the tab's state through shared pointers: a
 * Taken record for most tabs, and a plain id for stations and quick notes. Reload lambdas refill
 * each grid through the session connection after every change. The constructor must build every
 * tab before fillCategoryLists and applyRights run, since both find widgets by object name.
 * Category edits reach the Menu Items, Stations and Quick Notes tabs through fillCategoryLists.
 */
#include "masters/ui/salerelated.h"
#include "common/limits.h"
#include "common/helpers.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/showreport.h"
#include "common/session.h"
#include "db/query.h"
#include "masters/ui/formtools.h"
#include "masters/ui/masterform.h"
#include "reports/layouts.h"
#include "common/ui/refusals.h"
#include "masters/kitchenmasters.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::masters {

namespace {

// A function-local static, so the pointer exists before first use. Being a QPointer, it turns null
// when the window is destroyed, which makes instance() return null and makes open() build a fresh
// window.
QPointer<SaleRelatedScreen> &theScreen()
{
    static QPointer<SaleRelatedScreen> s;
    return s;
}

// Fetched from the session on every call, so each query uses whatever connection the session holds
// at that moment.
QSqlDatabase conn() { return Session::instance().Conn(); }

// Searches all descendants by object name and type and yields null when none matches, so callers
// depend on the names given when the tabs were built.
template <class T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QString::fromLatin1(name)); }

// Swallows every typed key: the entry can only be picked from the list.
class PickOnly : public QObject {
public:
    using QObject::QObject;
    // Eats a key press only when its text begins with a printable character. Arrows, Tab, Enter
    // and Escape carry empty or non-printable text and still reach the combo, so its list can be
    // opened and browsed but not typed into.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        return !k->text().isEmpty() && k->text().at(0).isPrint();
    }
};

// Enter in `from` moves the focus to `to`.
class EnterTo : public QObject {
public:
    // Parented to `from`, so it is deleted with that widget and needs no other owner; it installs
    // itself when constructed.
    EnterTo(QWidget *from, QWidget *to) : QObject(from), m_to(to) { from->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_to->setFocus(Qt::TabFocusReason);
                // Consuming the key keeps `from` from also handling Enter itself.
                return true;
            }
        }
        return false;
    }

private:
    QWidget *m_to;
};

// Selects the whole text whenever the box gets the focus.
class SelectOnFocus : public QObject {
public:
    explicit SelectOnFocus(QLineEdit *box) : QObject(box) { box->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The selection is deferred to the event loop with the box as context, so it runs after
        // the focus change and after any click that places the cursor, and it is dropped if the
        // box is gone first. The cast holds because the filter is installed only on the box given
        // to the constructor.
        if (e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, static_cast<QLineEdit *>(o), &QLineEdit::selectAll);
        return false;
    }
};

// The categories a station may make, ticked as given.
void fillStationCategories(QListWidget *categories, const QList<qint64> &checked)
{
    // The list is rebuilt from empty on every call, so ticks survive only through `checked`.
    categories->clear();
    guarded([&] {
        const GridQuery list = ListOf(Master::Category);
        FillList(conn(), list.sql, list.binds, categories, true, false);
    });
    for (int i = 0; i < categories->count(); ++i) {
        QListWidgetItem *item = categories->item(i);
        // The check flag is added to whatever flags the fill gave. Each item is ticked when its
        // id, kept under Qt::UserRole, is in `checked`; ids with no matching item are simply
        // dropped.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(item->data(Qt::UserRole).toLongLong()) ? Qt::Checked : Qt::Unchecked);
    }
}

// The categories a quick note may be for, every category first.
void fillNoteCategories(QComboBox *category)
{
    // The current id is read before the refill so the choice survives it. When nothing was chosen,
    // or the chosen category is gone, findData returns -1 and std::max picks index 0, the
    // every-category entry: for example, a deleted category 7 leaves the box on that entry.
    const QVariant chosen = category->currentData();
    guarded([category] {
        const GridQuery list = ListOf(Master::Category);
        FillList(conn(), list.sql, list.binds, category, true, false);
    });
    // Inserted after the fill so it heads the list; its id 0 is what SaveQuickNote receives when a
    // note is for every category.
    category->insertItem(0, SaleRelatedScreen::tr("0   Every category"), qint64(0));
    category->setCurrentIndex(std::max(0, category->findData(chosen)));
}

} // namespace

SaleRelatedScreen *SaleRelatedScreen::instance() { return theScreen(); }

SaleRelatedScreen *SaleRelatedScreen::open(int tab)
{
    // A new window is made only when none is alive; otherwise the existing one is reused with its
    // tabs and their state.
    if (!theScreen())
        theScreen() = new SaleRelatedScreen();
    SaleRelatedScreen *s = theScreen();
    showOnTab(s, s->m_tabs, tab);
    return s;
}

// Parentless, so it is a top-level window with the kMasterWindow flags; m_tabs exists before
// buildWindow places it.
SaleRelatedScreen::SaleRelatedScreen() : QWidget(nullptr, kMasterWindow), m_tabs(new QTabWidget(this))
{
    buildWindow(this, m_tabs, "frmSaleRel", tr("Sale Related Master Tables"));

    // Runs before any tab is built, and so before the Menu Items tab fills its section list.
    guarded([] { EnsureGeneralSection(conn()); });
    buildCategory();
    buildOrderTypes();
    buildShifts();
    buildTables();
    buildWaiters();
    buildMenuItems();
    buildPayMethods();
    buildStations();
    buildQuickNotes();
    // These two must follow every build call: fillCategoryLists looks up Combo2, List6 and Combo5
    // by name, and applyRights looks up the buttons of every tab.
    fillCategoryLists();
    applyRights();
    m_tabs->setCurrentIndex(5);
    placeWindow(this);
}

void SaleRelatedScreen::applyRights()
{
    const SectionRight &r = Session::instance().rights(RightsSection::SaleMasters);
    // Each list takes one name from every tab, in tab order. The first follows r.SV, the second
    // r.DLT and the third r.EDT; in the tabs built in full here these are the Save, Delete and
    // Edit buttons. New buttons are not touched, and WanButton2 is the Menu Items Print button.
    for (const char *b : {"WanButton1", "WanButton6", "WanButton7", "WanButton12", "WanButton19", "WanButton23", "WanButton27",
                          "WanButton31", "WanButton35"})
        child<QToolButton>(this, b)->setEnabled(r.SV);
    for (const char *b : {"WanButton4", "WanButton9", "WanButton11", "WanButton14", "WanButton21", "WanButton25", "WanButton29",
                          "WanButton33", "WanButton37"})
        child<QToolButton>(this, b)->setEnabled(r.DLT);
    for (const char *b : {"WanButton15", "WanButton16", "WanButton17", "WanButton18", "WanButton22", "WanButton26", "WanButton30",
                          "WanButton34", "WanButton38"})
        child<QToolButton>(this, b)->setEnabled(r.EDT);
    child<QToolButton>(this, "WanButton2")->setEnabled(r.RPT);
}

void SaleRelatedScreen::buildCategory()
{
    auto *f = new MasterForm(this);
    m_tabs->addTab(f, tr("Category"));
    QLineEdit *id = f->text("Text1", tr("C.ID:"), 0, true);
    QLineEdit *name = f->text("Text3", tr("Name:"));
    QLineEdit *remarks = f->text("Text2", tr("Remarks:"));
    QToolButton *save = f->button("WanButton1", MasterForm::Button::Save);
    QToolButton *fresh = f->button("WanButton3", MasterForm::Button::New);
    QToolButton *del = f->button("WanButton4", MasterForm::Button::Delete);
    QToolButton *edit = f->button("WanButton15", MasterForm::Button::Edit);
    DataGrid *grid = f->grid("MSM");
    // Enter in Remarks moves to Name, and Enter in Name moves to Save, so Enter alone walks the
    // form.
    new EnterTo(remarks, name);
    new EnterTo(name, save);
    // Column widths are set again after every fill.
    auto reload = [grid] {
        guarded([grid] {
            const GridQuery rows = GridOf(Master::Category);
            FillGrid(conn(), rows.sql, rows.binds, grid);
            setWidths(grid, {1000, 2000, 5000});
        });
    };
    auto next = [id] { guarded([id] { id->setText(QString::number(NextId(conn(), Master::Category))); }); };
    // One record shared by the Save, New and Edit lambdas, each holding a copy of the pointer. New
    // empties it, Edit fills it through takeCurrent, and a successful Save replaces it with what
    // the save returned.
    auto taken = std::make_shared<Taken>();
    connect(save, &QToolButton::clicked, this, [=, this] {
        guarded([&] {
            const Saved s = SaveCategory(conn(), *taken, trimmed(id), trimmed(name), trimmed(remarks));
            // A refused save returns before `taken` or any box changes, so the user can correct
            // the entry and save again.
            if (s.refusal.refused())
                return showRefusal(this, Master::Category, s.refusal);
            *taken = s.taken;  // saved again, it changes this category
            id->setText(s.id.toString());
            if (trimmed(remarks).isEmpty())
                remarks->setText(QStringLiteral(".."));
            reload();
            // Categories also appear in the Menu Items, Stations and Quick Notes tabs, so those
            // are refreshed after each save and each delete.
            fillCategoryLists();
        });
    });
    connect(fresh, &QToolButton::clicked, this, [=] {
        *taken = {};
        next();
        name->clear();
        remarks->clear();
        name->setFocus();
    });
    connect(del, &QToolButton::clicked, this, [=, this] {
        // Column 1 is the id column that Edit copies into the C.ID box. The grid is reloaded only
        // when deleteCurrent reports a deletion.
        if (deleteCurrent(grid, 1, Master::Category, tr("Do you want to delete this Category?"))) {
            reload();
            fillCategoryLists();
        }
    });
    connect(edit, &QToolButton::clicked, this, [=] {
        // The filler copies columns 1 to 3 of the chosen row into the boxes; takeCurrent also
        // receives reload and the shared record.
        takeCurrent(grid, 1, Master::Category, reload, *taken, [=](int r) {
            id->setText(boxText(grid, r, 1));
            name->setText(boxText(grid, r, 2));
            remarks->setText(boxText(grid, r, 3));
        });
    });
    next();
    reload();
}

void SaleRelatedScreen::buildOrderTypes()
{
    auto *f = new MasterForm(this);
    m_tabs->addTab(f, tr("Order Types"));
    QLineEdit *id = f->text("Text6", tr("ID:"), 0, true);
    QLineEdit *name = f->text("Text5", tr("Name:"));
    QCheckBox *sts = f->check("Check1", tr("STS Applied?"));
    // Builds one read-only number box with a 22-pixel spin box beside it. The spin's text is
    // painted transparent, so only its arrows show. Each change of the spin writes the value into
    // the box, and the box is what Save reads. The spin's range is 0 to `max`: 60 for the STS rate
    // and 100 for the discount.
    auto spinRow = [&](const char *boxName, const char *spinName, const QString &caption, int max) {
        auto *holder = new QWidget(f);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto *box = new QLineEdit(QStringLiteral("0"), holder);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        auto *spin = new QSpinBox(holder);
        spin->setObjectName(QString::fromLatin1(spinName));
        spin->setRange(0, max);
        spin->setFixedWidth(22);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
        connect(spin, &QSpinBox::valueChanged, box, [box](int v) { box->setText(QString::number(v)); });
        row->addWidget(box, 1);
        row->addWidget(spin);
        f->addRow(caption, holder);
        return std::make_pair(box, spin);
    };
    auto [rate, rateSpin] = spinRow("Text4", "UpDown1", tr("STS Rate:(%)"), 60);
    auto [disc, discSpin] = spinRow("Text22", "UpDown2", tr("Discount (%)"), 100);
    // The rate can only be set while STS is ticked; the handler below enables it on tick and
    // zeroes it on untick.
    rateSpin->setEnabled(false);
    connect(sts, &QCheckBox::toggled, this, [rate = rate, rateSpin = rateSpin](bool on) {
        rateSpin->setEnabled(on);
        if (!on) {
            // The box is also set directly because setValue emits valueChanged only on a change.
            // With the spin already at 0, the box could still hold a rate copied from the grid.
            rateSpin->setValue(0);
            rate->setText(QStringLiteral("0"));
        }
    });
    QToolButton *save = f->button("WanButton6", MasterForm::Button::Save);
    QToolButton *fresh = f->button("WanButton8", MasterForm::Button::New);
    QToolButton *del = f->button("WanButton9", MasterForm::Button::Delete);
    QToolButton *edit = f->button("WanButton16", MasterForm::Button::Edit);
    DataGrid *grid = f->grid("MST");
    // An order type's discount is a percentage and its STS a yes/no.
    grid->declareColumn(QStringLiteral("STS"), tr("STS Applied"), ColumnKind::YesBlank);
    grid->declareColumn(QStringLiteral("Disc"), tr("Discount (%)"), ColumnKind::Quantity);
    auto reload = [grid] {
        guarded([grid] {
            const GridQuery rows = GridOf(Master::OrderType);
            FillGrid(conn(), rows.sql, rows.binds, grid);
            setWidths(grid, {600, 5000, 1000, 1500, 1500});
        });
    };
    auto next = [id] { guarded([id] { id->setText(QString::number(NextId(conn(), Master::OrderType))); }); };
    auto taken = std::make_shared<Taken>();
    connect(save, &QToolButton::clicked, this, [=, this, rate = rate, disc = disc] {
        guarded([&] {
            const Saved s = SaveOrderType(conn(), *taken, trimmed(name), sts->isChecked(), trimmed(rate), trimmed(disc));
            if (s.refusal.refused())
                return showRefusal(this, Master::OrderType, s.refusal);
            *taken = s.taken;  // saved again, it changes this order type
            id->setText(s.id.toString());
            if (trimmed(disc).isEmpty())
                disc->setText(QStringLiteral("0"));
            reload();
        });
    });
    connect(fresh, &QToolButton::clicked, this, [=, rate = rate, rateSpin = rateSpin, discSpin = discSpin, disc = disc] {
        *taken = {};
        next();
        name->clear();
        sts->setChecked(false);
        // Spins and boxes are both reset, since setValue(0) on a spin already at 0 would leave its
        // box untouched.
        rateSpin->setValue(0);
        discSpin->setValue(0);
        rate->setText(QStringLiteral("0"));
        disc->setText(QStringLiteral("0"));
        name->setFocus();
    });
    connect(del, &QToolButton::clicked, this, [=] {
        if (deleteCurrent(grid, 1, Master::OrderType, tr("Do yu want to delete this Order Type?")))
            reload();
    });
    connect(edit, &QToolButton::clicked, this, [=, rate = rate, disc = disc, rateSpin = rateSpin, discSpin = discSpin] {
        takeCurrent(grid, 1, Master::OrderType, reload, *taken, [=](int r) {
            id->setText(boxText(grid, r, 1));
            name->setText(boxText(grid, r, 2));
            // The tick is set first because its toggled handler enables or zeroes the rate;
            // setting it after the rate would wipe a rate read from the grid. Only the text "True"
            // ticks the box.
            sts->setChecked(grid->value(r, 3).toString() == QLatin1String("True"));
            // Val's result is truncated and clamped to the spin's range, so the boxes are written
            // after the spins to show the grid's own text. For example, a rate of 12.5 sets the
            // spin to 12, whose signal writes "12", and then the box is overwritten with 12.5.
            rateSpin->setValue(int(Val(boxText(grid, r, 4))));
            discSpin->setValue(int(Val(boxText(grid, r, 5))));
            rate->setText(boxText(grid, r, 4));
            disc->setText(boxText(grid, r, 5));
        });
    });
    next();
    reload();
}

void SaleRelatedScreen::buildShifts()
{
    // WanButton7, WanButton11 and WanButton17 appear in applyRights' first, second and third
    // lists. The save callback ignores its QString argument and passes the three entries of `v` to
    // SaveShift in order.
    buildSimple(this, m_tabs,
                SimpleTab{"Working Shifts", "Text7", "S.ID:", {{"Text8", "Shift Name:", 0}, {"Text9", "From Time:", 10}, {"Text19", "ToTime:", 10}},
                 "MSP", "WanButton7", "WanButton10", "WanButton11", "WanButton17", {1000, 5000, 1200, 1200}, Master::Shift,
                 "Do yu want to delete this Detail?", false},
                [](const Taken &taken, const QString &, const QStringList &v) { return SaveShift(conn(), taken, v[0], v[1], v[2]); });
}

void SaleRelatedScreen::buildTables()
{
    // Only the first two entries of `v` reach SaveTable; the unnamed QString argument is ignored
    // here too.
    buildSimple(this, m_tabs,
                SimpleTab{"Dinning Tables", "Text12", "S.No:", {{"Text11", "Table Name:", 0}, {"Text10", "Location:", 0}},
                 "MSA", "WanButton12", "WanButton13", "WanButton14", "WanButton18", {1000, 2500, 2500}, Master::Table,
                 "Do yu want to delete this Table?", true},
                [](const Taken &taken, const QString &, const QStringList &v) { return SaveTable(conn(), taken, v[0], v[1]); });
}

void SaleRelatedScreen::buildWaiters()
{
    buildSimple(this, m_tabs,
                SimpleTab{"Waiters", "Text13", "ID:", {{"Text14", "W. Name:", 0}, {"Text15", "Contact #", 0}},
                 "MSW", "WanButton19", "WanButton20", "WanButton21", "WanButton22", {1000, 5000, 3000}, Master::Waiter,
                 "Do yu want to delete this Waiter?", false},
                [](const Taken &taken, const QString &, const QStringList &v) { return SaveWaiter(conn(), taken, v[0], v[1]); });
}

void SaleRelatedScreen::fillCategoryLists()
{
    guarded([this] {
        const GridQuery categories = ListOf(Master::Category);
        FillList(conn(), categories.sql, categories.binds, child<QComboBox>(this, "Combo2"), true, false);
    });
    // The kitchen tabs offer the categories as they are now, keeping what they show.
    if (auto *makes = child<QListWidget>(this, "List6")) {
        // Ticks are collected by id before the list is rebuilt, so a station being edited keeps
        // its chosen categories.
        QList<qint64> ticked;
        for (int i = 0; i < makes->count(); ++i)
            if (makes->item(i)->checkState() == Qt::Checked)
                ticked << makes->item(i)->data(Qt::UserRole).toLongLong();
        fillStationCategories(makes, ticked);
    }
    // child returns null when no widget has the name, and each refill is then skipped; Combo5
    // keeps its choice through fillNoteCategories.
    if (auto *noteCategory = child<QComboBox>(this, "Combo5"))
        fillNoteCategories(noteCategory);
}

void SaleRelatedScreen::fillMenuGrid()
{
    guarded([this] {
        // The search box's text is passed to GridOf as the filter. textChanged calls this on every
        // keystroke, so the grid narrows as the user types.
        const GridQuery rows = GridOf(Master::MenuItem, child<QLineEdit>(this, "Text23")->text());
        DataGrid *grid = child<DataGrid>(this, "MSMI");
        FillGrid(conn(), rows.sql, rows.binds, grid);
        setWidths(grid, {1000, 800, 2500, 800, 800, 600, 1200, 200, 1200});
    });
}

void SaleRelatedScreen::buildMenuItems()
{
    auto *f = new MasterForm(this);
    m_tabs->addTab(f, tr("Menu Items"));
    QLineEdit *sno = f->text("Text16", tr("S.No:"), 0, true);
    QLineEdit *code = f->text("Text17", tr("Code:"), 10);
    QLineEdit *name = f->text("Text18", tr("Item Name:"));
    QLineEdit *cost = f->text("Text20", tr("Cost Pr."), 10);
    QLineEdit *rate = f->text("Text21", tr("Sale Rate:"), 10);
    QComboBox *category = f->combo("Combo2", tr("Category:"), false);
    QComboBox *section = f->combo("Combo3", tr("Section:"), true);
    QLineEdit *search = f->text("Text23", tr("Search by Name:"));
    // Both price boxes take the Money key filter and select their text on focus, so typing
    // replaces the "0" that New puts there.
    for (QLineEdit *money : {cost, rate}) {
        KeyFilter::install(money, KeyFilterKind::Money);
        new SelectOnFocus(money);
    }
    KeyFilter::install(code, KeyFilterKind::Safe);
    // Unlike EnterTo and SelectOnFocus, PickOnly does not install itself. Parented to the combo,
    // it lives as long as the combo does.
    category->installEventFilter(new PickOnly(category));
    QToolButton *save = f->button("WanButton23", MasterForm::Button::Save);
    QToolButton *fresh = f->button("WanButton24", MasterForm::Button::New);
    QToolButton *del = f->button("WanButton25", MasterForm::Button::Delete);
    QToolButton *edit = f->button("WanButton26", MasterForm::Button::Edit);
    QToolButton *print = f->button("WanButton2", MasterForm::Button::Print);
    // The grid is not kept in a variable; later code finds it by the name MSMI.
    f->grid("MSMI");
    connect(search, &QLineEdit::textChanged, this, &SaleRelatedScreen::fillMenuGrid);

    auto fillSections = [section] {
        guarded([section] {
            const GridQuery sections = ListOf(Master::Section);
            FillList(conn(), sections.sql, sections.binds, section, true, false);
        });
    };
    // At start, S.No and Code both get the next menu-item id, whereas New asks NextMenuCode for
    // the code.
    auto proposeSerial = [sno, code] {
        guarded([sno, code] {
            const QString next = QString::number(NextId(conn(), Master::MenuItem));
            sno->setText(next);
            code->setText(next);
        });
    };
    // The section entry's id: from the list, or typed at the start of the text.
    auto sectionId = [section]() -> QVariant {
        const QString text = section->currentText().trimmed();
        if (text.isEmpty())
            return {};
        // The untrimmed text is searched so it matches item texts exactly. An item found without
        // data, such as the No Reference entry that Save appends, falls through to the tests
        // below.
        const int i = section->findText(section->currentText());
        if (i >= 0 && section->itemData(i).isValid())
            return section->itemData(i);
        // "0   No Reference": the item has no section.
        if (text == QLatin1String("0") || text.startsWith(QLatin1String("0 ")))
            return {};
        // Typed: its number, which must be a section's; text that is no
        // section's number is passed on for the save to refuse.
        const double typed = Val(text);
        return IsWholeInRange(typed, NumberRange) ? QVariant(qint64(typed)) : QVariant(qint64(-1));
    };
    auto taken = std::make_shared<Taken>();
    connect(save, &QToolButton::clicked, this, [=, this] {
        guarded([&] {
            const QVariant cat = selectedId(category);
            const Saved s = SaveMenuItem(conn(), *taken, trimmed(code), trimmed(name), trimmed(cost), trimmed(rate),
                                         cat, sectionId());
            if (s.refusal.refused())
                return showRefusal(this, Master::MenuItem, s.refusal);
            *taken = s.taken;  // saved again, it changes this item
            // The appended item carries no data and its text starts with "0 ", so sectionId reads
            // it as no section on the next save.
            if (section->currentText().trimmed().isEmpty()) {
                // Saved without a section: the list says so.
                section->addItem(QStringLiteral("0   No Reference"));
                section->setCurrentIndex(section->count() - 1);
            }
            sno->setText(s.id.toString());
            fillMenuGrid();
        });
    });
    // Unlike the start-up proposal, the code comes from NextMenuCode. Clearing the search box
    // fires textChanged, which refills the grid unfiltered when the box held text. The section
    // choice is left as it was.
    connect(fresh, &QToolButton::clicked, this, [=] {
        *taken = {};
        guarded([&] {
            sno->setText(QString::number(NextId(conn(), Master::MenuItem)));
            code->setText(QString::number(NextMenuCode(conn())));
        });
        name->clear();
        search->clear();
        cost->setText(QStringLiteral("0"));
        rate->setText(QStringLiteral("0"));
        if (category->count() > 0)
            category->setCurrentIndex(0);
        code->setFocus();
    });
    connect(del, &QToolButton::clicked, this, [this] {
        // Keyed by column 2, the code column that Edit copies into Code, rather than by the S.No
        // in column 1.
        if (deleteCurrent(child<DataGrid>(this, "MSMI"), 2, Master::MenuItem, tr("Do yu want to delete this menu Item?")))
            fillMenuGrid();
    });
    connect(edit, &QToolButton::clicked, this, [=, this] {
        DataGrid *grid = child<DataGrid>(this, "MSMI");
        // The refill goes through fillMenuGrid, so the search filter still applies after editing.
        takeCurrent(grid, 2, Master::MenuItem, [this] { fillMenuGrid(); }, *taken, [=](int r) {
            sno->setText(boxText(grid, r, 1));
            code->setText(boxText(grid, r, 2));
            name->setText(boxText(grid, r, 3));
            cost->setText(boxText(grid, r, 4));
            rate->setText(boxText(grid, r, 5));
            // Column 6 holds the category id. When no item has it, findData gives -1 and the combo
            // is left with no selection.
            category->setCurrentIndex(category->findData(grid->value(r, 6)));
            // Column 8 holds the section id. A section not in the list is shown as "id   name"
            // built from columns 8 and 9, the shape sectionId reads as a typed number on save.
            const int s = section->findData(grid->value(r, 8));
            if (s >= 0)
                section->setCurrentIndex(s);
            else
                section->setEditText(QStringLiteral("%1   %2").arg(boxText(grid, r, 8), boxText(grid, r, 9)));
        });
    });
    connect(print, &QToolButton::clicked, this, [] {
        guarded([] {
            const GridQuery list = PrintedList(Master::MenuItem);
            // The printed list comes from PrintedList rather than from the grid, so the search
            // filter does not narrow it.
            report::ShowReport(report::layoutFor(QStringLiteral("rptMenuItems")), list.sql, list.binds, true, true);
        });
    });
    fillSections();
    proposeSerial();
    fillMenuGrid();
}

void SaleRelatedScreen::buildPayMethods()
{
    auto *f = new MasterForm(this);
    m_tabs->addTab(f, tr("Payment Methods"));
    QLineEdit *id = f->text("Text24", tr("ID:"), 0, true);
    QLineEdit *name = f->text("Text25", tr("Name:"), 40);
    QCheckBox *inDrawer = f->check("Check2", tr("Cash in the drawer"));
    QToolButton *save = f->button("WanButton27", MasterForm::Button::Save);
    QToolButton *fresh = f->button("WanButton28", MasterForm::Button::New);
    QToolButton *del = f->button("WanButton29", MasterForm::Button::Delete);
    QToolButton *edit = f->button("WanButton30", MasterForm::Button::Edit);
    DataGrid *grid = f->grid("MSPM");
    grid->declareColumn(QStringLiteral("PMID"), tr("ID"), ColumnKind::Text);
    grid->declareColumn(QStringLiteral("MethodName"), tr("Method"), ColumnKind::Text);
    grid->declareColumn(QStringLiteral("InDrawer"), tr("Cash in the drawer"), ColumnKind::YesBlank);
    // Enter walks from Name to the check box and then to Save.
    new EnterTo(name, inDrawer);
    new EnterTo(inDrawer, save);
    auto reload = [grid] {
        guarded([grid] {
            const GridQuery rows = GridOf(Master::PayMethod);
            FillGrid(conn(), rows.sql, rows.binds, grid);
            setWidths(grid, {600, 3000, 1800});
        });
    };
    auto next = [id] { guarded([id] { id->setText(QString::number(NextId(conn(), Master::PayMethod))); }); };
    auto taken = std::make_shared<Taken>();
    connect(save, &QToolButton::clicked, this, [=, this] {
        guarded([&] {
            const Saved s = SavePayMethod(conn(), *taken, trimmed(name), inDrawer->isChecked());
            if (s.refusal.refused())
                return showRefusal(this, Master::PayMethod, s.refusal);
            *taken = s.taken;  // saved again, it changes this method
            id->setText(s.id.toString());
            reload();
        });
    });
    connect(fresh, &QToolButton::clicked, this, [=] {
        *taken = {};
        next();
        name->clear();
        inDrawer->setChecked(false);
        name->setFocus();
    });
    connect(del, &QToolButton::clicked, this, [=, this] {
        if (grid->rows() == 0)
            return;
        // The row is the current one, or row 0 when none is current; column 1 holds the id.
        const QVariant key = grid->value(grid->currentIndex().isValid() ? grid->currentIndex().row() : 0, 1);
        guarded([&] {
            // The refusal is checked before asking, so the user is never asked to confirm a delete
            // that would be refused. A refusal from the delete itself is shown the same way.
            // Answering No returns before the reload; every other path reloads.
            Refusal r = PayMethodDeleteRefusal(conn(), key);
            if (!r.refused()) {
                if (!AskYesNo(tr("Do you want to delete this Payment Method?"), tr("Delete"), false, MsgIcon::Question))
                    return;
                r = DeletePayMethod(conn(), key);
            }
            if (r.refused())
                showRefusal(this, Master::PayMethod, r);
            reload();
        });
    });
    connect(edit, &QToolButton::clicked, this, [=] {
        takeCurrent(grid, 1, Master::PayMethod, reload, *taken, [=](int r) {
            id->setText(boxText(grid, r, 1));
            name->setText(boxText(grid, r, 2));
            inDrawer->setChecked(grid->value(r, 3).toString() == QLatin1String("True"));
        });
    });
    next();
    reload();
}

void SaleRelatedScreen::buildStations()
{
    auto *f = new MasterForm(this);
    m_tabs->addTab(f, tr("Stations"));
    QLineEdit *id = f->text("Text26", tr("ID:"), 0, true);
    QLineEdit *name = f->text("Text27", tr("Station:"), 40);
    QComboBox *printer = f->combo("Combo4", tr("Printer:"), false);
    auto *categories = new QListWidget(f);
    categories->setObjectName(QStringLiteral("List6"));
    categories->setMinimumHeight(120);
    f->addRow(tr("Makes:"), categories);
    QToolButton *save = f->button("WanButton31", MasterForm::Button::Save);
    QToolButton *fresh = f->button("WanButton32", MasterForm::Button::New);
    QToolButton *del = f->button("WanButton33", MasterForm::Button::Delete);
    QToolButton *edit = f->button("WanButton34", MasterForm::Button::Edit);
    DataGrid *grid = f->grid("MSST");
    new EnterTo(name, printer);
    // 0 means the boxes hold a new station. Save passes this value to SaveStation and stores the
    // id it returns, and Edit sets it from the chosen station.
    auto station = std::make_shared<qint64>(0);
    // The printers of this workstation; empty is its default one. A station's
    // printer that is not installed here is kept, so saving does not lose it.
    auto fillPrinters = [printer](const QString &chosen) {
        printer->clear();
        printer->addItem(tr("(default printer)"), QString());
        for (const QString &p : QPrinterInfo::availablePrinterNames())
            printer->addItem(p, p);
        if (!chosen.isEmpty() && printer->findData(chosen) < 0)
            printer->addItem(chosen, chosen);
        // Item 0 carries an empty string, so an empty `chosen` lands on the default printer.
        printer->setCurrentIndex(std::max(0, printer->findData(chosen)));
    };
    auto fillCategories = [categories](const QList<qint64> &checked) { fillStationCategories(categories, checked); };
    auto reload = [grid] {
        guarded([grid] {
            const GridQuery rows = StationsGrid();
            FillGrid(conn(), rows.sql, rows.binds, grid);
            setWidths(grid, {600, 2500, 2500, 1200});
        });
    };
    // Resets to a new station with the default printer and no categories ticked. It is used by
    // New, at start-up, and after the shown station is deleted.
    auto clearBoxes = [=] {
        *station = 0;
        id->clear();
        name->clear();
        fillPrinters(QString());
        fillCategories({});
        name->setFocus();
    };
    connect(save, &QToolButton::clicked, this, [=, this] {
        // Ticked categories are gathered by their UserRole ids.
        QList<qint64> chosen;
        for (int i = 0; i < categories->count(); ++i)
            if (categories->item(i)->checkState() == Qt::Checked)
                chosen << categories->item(i)->data(Qt::UserRole).toLongLong();
        guarded([&] {
            const StationSaved s = SaveStation(conn(), *station, name->text(), printer->currentData().toString(), chosen);
            if (s.refusal.refused()) {
                ShowRefusal(s.refusal, {{QStringLiteral("name"), name}});
                return;
            }
            *station = s.id;
            id->setText(QString::number(s.id));
            reload();
        });
    });
    connect(fresh, &QToolButton::clicked, this, clearBoxes);
    connect(del, &QToolButton::clicked, this, [=, this] {
        if (grid->rows() == 0)
            return;
        const qint64 key = grid->value(grid->currentIndex().isValid() ? grid->currentIndex().row() : 0, 1).toLongLong();
        if (!AskYesNo(tr("Do you want to delete this Station?"), tr("Delete"), false, MsgIcon::Question))
            return;
        guarded([&] {
            // Clearing when the deleted station is the one in the boxes resets `station` to 0, so
            // a later Save makes a new station instead of naming the removed id.
            if (const Refusal r = DeleteStation(conn(), key); r.refused())
                ShowRefusal(r);
            else if (key == *station)
                clearBoxes();
            reload();
        });
    });
    connect(edit, &QToolButton::clicked, this, [=] {
        if (grid->rows() == 0)
            return;
        const qint64 key = grid->value(grid->currentIndex().isValid() ? grid->currentIndex().row() : 0, 1).toLongLong();
        guarded([&] {
            // The full record, with printer and ticked categories, comes from Stations() matched
            // by id rather than from the grid. When no station has the id, the boxes are left as
            // they were.
            for (const Station &s : Stations(conn()))
                if (s.id == key) {
                    *station = s.id;
                    id->setText(QString::number(s.id));
                    name->setText(s.name);
                    fillPrinters(s.printer);
                    fillCategories(s.categories);
                    name->setFocus();
                }
        });
    });
    clearBoxes();
    reload();
}

void SaleRelatedScreen::buildQuickNotes()
{
    auto *f = new MasterForm(this);
    m_tabs->addTab(f, tr("Quick Notes"));
    QLineEdit *id = f->text("Text28", tr("ID:"), 0, true);
    QComboBox *category = f->combo("Combo5", tr("Category:"), false);
    QLineEdit *text = f->text("Text29", tr("Note:"), MaxNoteLength);
    QToolButton *save = f->button("WanButton35", MasterForm::Button::Save);
    QToolButton *fresh = f->button("WanButton36", MasterForm::Button::New);
    QToolButton *del = f->button("WanButton37", MasterForm::Button::Delete);
    QToolButton *edit = f->button("WanButton38", MasterForm::Button::Edit);
    DataGrid *grid = f->grid("MSQN");
    new EnterTo(text, save);
    // 0 means a new note. Save passes this value to SaveQuickNote and keeps the id it returns.
    auto note = std::make_shared<qint64>(0);
    auto fillCategories = [category] {
        // Clearing the selection first makes fillNoteCategories remember no id. currentData is
        // then invalid, findData returns -1, and the box lands on index 0, the every-category
        // entry.
        category->setCurrentIndex(-1);
        fillNoteCategories(category);
    };
    auto reload = [grid] {
        guarded([grid] {
            const GridQuery rows = QuickNotesGrid();
            FillGrid(conn(), rows.sql, rows.binds, grid);
            setWidths(grid, {600, 2000, 4000, 0});
        });
    };
    connect(save, &QToolButton::clicked, this, [=, this] {
        guarded([&] {
            // currentData is 0 for the every-category entry.
            const QuickNoteSaved s = SaveQuickNote(conn(), *note, category->currentData().toLongLong(), text->text());
            if (s.refusal.refused()) {
                ShowRefusal(s.refusal, {{QStringLiteral("text"), text}, {QStringLiteral("category"), category}});
                return;
            }
            *note = s.id;
            id->setText(QString::number(s.id));
            reload();
        });
    });
    connect(fresh, &QToolButton::clicked, this, [=] {
        *note = 0;
        id->clear();
        text->clear();
        fillCategories();
        category->setFocus();
    });
    connect(del, &QToolButton::clicked, this, [=, this] {
        if (grid->rows() == 0)
            return;
        const qint64 key = grid->value(grid->currentIndex().isValid() ? grid->currentIndex().row() : 0, 1).toLongLong();
        if (!AskYesNo(tr("Do you want to delete this Note?"), tr("Delete"), false, MsgIcon::Question))
            return;
        // No refusal is checked before this delete, and the grid is reloaded whatever the delete
        // does.
        guarded([&] { DeleteQuickNote(conn(), key); });
        reload();
    });
    connect(edit, &QToolButton::clicked, this, [=] {
        if (grid->rows() == 0)
            return;
        // The editor is filled straight from the grid: column 1 gives the id, 3 the text and 4 the
        // category id. A category not in the list falls back to the every-category entry.
        const int r = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
        *note = grid->value(r, 1).toLongLong();
        id->setText(QString::number(*note));
        category->setCurrentIndex(std::max(0, category->findData(grid->value(r, 4).toLongLong())));
        text->setText(grid->value(r, 3).toString());
        text->setFocus();
    });
    fillCategories();
    reload();
}

} // namespace qm::masters
