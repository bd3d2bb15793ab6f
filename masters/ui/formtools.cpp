/*
 * Shared steps of the master screens: building and placing the window, building plain id-and-text
 * tabs, and the Save, New, Delete and Edit actions on their grids. Each database step runs inside
 * guarded, so an error is shown and ends only that step. Edit (takeCurrent) reads the grid again
 * and records the row's key and stamp in a Taken that the tab shares with its Save. Save passes
 * that Taken to the master's save function and keeps the one it returns, and New empties it. A
 * refused save is shown through fieldBoxNames, which maps the refused field's name to the object
 * name of its box.
 */
#include "masters/ui/formtools.h"
#include <QApplication>
#include <QMainWindow>
#include "common/format.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/ui/refusals.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "db/sqlerror.h"
#include "masters/ui/masterform.h"
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace qm::masters {

namespace {

// The box of each field a master's save names, by the box's name on its tab.
const QHash<Master, QHash<QString, const char *>> &fieldBoxNames()
{
    // Built once on the first call as a function-local static and kept for the program's life. A
    // master that is not listed yields an empty map, so showRefusal then passes no boxes.
    static const QHash<Master, QHash<QString, const char *>> names{
        {Master::Category, {{"id", "Text1"}, {"name", "Text3"}}},
        {Master::OrderType, {{"name", "Text5"}, {"stsRate", "UpDown1"}, {"discount", "UpDown2"}}},
        {Master::Shift, {{"name", "Text8"}, {"from", "Text9"}, {"to", "Text19"}}},
        {Master::Table, {{"name", "Text11"}, {"location", "Text10"}}},
        {Master::Waiter, {{"name", "Text14"}, {"contact", "Text15"}}},
        {Master::MenuItem,
         {{"code", "Text17"}, {"name", "Text18"}, {"cost", "Text20"}, {"rate", "Text21"}, {"category", "Combo2"}, {"section", "Combo3"}}},
        {Master::Section, {{"id", "Text19"}, {"name", "Text18"}}},
        {Master::Supplier, {{"name", "Text5"}}},
        {Master::Unit, {{"name", "Text8"}, {"multiple", "Text9"}}},
        {Master::StockItem,
         {{"code", "Text15"}, {"name", "Text14"}, {"cost", "Text17"}, {"unit", "Combo1"}, {"minQty", "txtMinQty"},
          {"reorderQty", "txtReorderQty"}}},
        {Master::PayMethod, {{"name", "Text25"}, {"inDrawer", "Check2"}}},
    };
    return names;
}

} // namespace

void showRefusal(QWidget *screen, Master master, const Refusal &refusal)
{
    FieldBoxes boxes;
    // findChild searches the whole screen, not only the master's tab, so these box names must be
    // unique on one screen. A box that is not found is still inserted, as a null widget.
    const QHash<QString, const char *> names = fieldBoxNames().value(master);
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        boxes.insert(it.key(), screen->findChild<QWidget *>(QString::fromLatin1(it.value())));
    ShowRefusal(refusal, boxes);
}

void guarded(const std::function<void()> &action)
{
    Guarded(action);
}

bool deleteCurrent(DataGrid *grid, int column, Master master, const QString &question)
{
    // Row 0 is used when the grid has no current index. The value is only read after the empty
    // check below.
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    if (grid->rows() == 0)
        return false;
    const QVariant key = grid->value(row, column);
    bool deleted = false;
    // The lambda captures by reference and runs at once. deleted becomes true only when InUse, the
    // question and Delete all pass without an error; any thrown error leaves it false.
    guarded([&] {
        const QSqlDatabase db = Session::instance().Conn();
        // An entry in use ends the action with nothing asked and nothing deleted.
        if (InUse(db, master, key))
            return;
        if (!AskYesNo(question, QStringLiteral("Delete"), false, MsgIcon::Question))
            return;
        Delete(db, master, key);
        deleted = true;
    });
    return deleted;
}

void takeCurrent(DataGrid *grid, int keyColumn, Master master, const std::function<void()> &reload, Taken &taken,
                 const std::function<void(int)> &copy)
{
    if (grid->rows() == 0)
        return;
    // The key is read before the reload because the reload may move the row. The row is found
    // again by key, not by position.
    const QVariant key = grid->value(grid->currentIndex().isValid() ? grid->currentIndex().row() : 0, keyColumn);
    guarded([&] {
        const QSqlDatabase db = Session::instance().Conn();
        // The stamp holds for the rows read when it is the same before and after.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // If the stamp differs after reload, the rows just read may not match it, so the read
            // is tried again. After five failed tries Error is thrown and guarded shows
            // busyMessage.
            const QByteArray before = RowStamp(db, master, key);
            reload();
            if (RowStamp(db, master, key) != before)
                continue;
            // If the key is no longer in the grid, the loop ends and the final return leaves taken
            // as it was.
            for (int r = 0; r < grid->rows(); ++r)
                if (grid->value(r, keyColumn) == key) {
                    grid->setCurrentIndex(grid->model()->index(r, keyColumn));
                    copy(r);
                    // The stamp recorded is the one the copied values were read under, since it
                    // equals the stamp read after the reload.
                    taken = Taken{key, before};
                    return;
                }
            return;
        }
        throw Error(busyMessage());
    });
}

QString boxText(const DataGrid *grid, int row, int column)
{
    const QVariant v = grid->value(row, column);
    // Money columns go through AmountBoxText, so the box gets an editable amount rather than the
    // grid's display text. Every other kind goes through cellText.
    return grid->gridModel()->kind(column) == ColumnKind::Money ? AmountBoxText(v.toDouble()) : cellText(v);
}

void setWidths(DataGrid *grid, const QList<int> &twips)
{
    // twips[0] sizes column 1, so column 0 is never sized here. For example, {1000, 6000} sets
    // columns 1 and 2.
    for (int i = 0; i < twips.size(); ++i)
        grid->setColumnWidthTwips(i + 1, twips[i]);
    grid->setColumnAlignment(2, Qt::AlignLeft);
    grid->setColumnAlignment(3, Qt::AlignLeft);
    // The widths above are the least; headings and values are never cut.
    grid->fitColumnsToContent();
}

void buildWindow(QWidget *screen, QTabWidget *tabs, const char *objectName, const QString &title)
{
    // The object names let other code find these widgets with findChild.
    screen->setObjectName(QString::fromLatin1(objectName));
    screen->setWindowTitle(title);
    // Closing deletes the screen, so callers holding it in a QPointer see null afterwards.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    tabs->setObjectName(QStringLiteral("SST"));
    auto *box = new QVBoxLayout(screen);
    box->addWidget(tabs);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    auto *close = new QPushButton(QObject::tr("Close"), screen);
    close->setObjectName(QStringLiteral("WanButton5"));
    QObject::connect(close, &QPushButton::clicked, screen, &QWidget::close);
    row->addWidget(close);
    box->addLayout(row);
}

void placeWindow(QWidget *screen)
{
    // The fixed size is set first because the centring below uses screen->rect().
    screen->setFixedSize(1180, 600);
    const QScreen *display = QGuiApplication::primaryScreen();
    if (!display)
        return;
    QRect area = display->availableGeometry();
    // The first visible main window with a central widget narrows the area to that widget's global
    // rectangle, clipped to the available screen. Without such a window the whole available screen
    // is used.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<QMainWindow *>(top); main && main->isVisible() && main->centralWidget()) {
            const QWidget *work = main->centralWidget();
            area = QRect(work->mapToGlobal(QPoint(0, 0)), work->size()).intersected(area);
            break;
        }
    // Example: for an area of QRect(0,100,1920,900) the centre is (959,549), and a 1180x600 rect's
    // centre is (589,299), so the corner is (370,250).
    QPoint corner = area.center() - screen->rect().center();
    // Never above the work area's top (the main window's toolbar) nor off the screen.
    corner.setY(std::max(corner.y(), area.top()));
    // x is clamped to the screen's left edge, not the area's, so the window may extend left of the
    // work area but never off the screen.
    corner.setX(std::max(corner.x(), display->availableGeometry().left()));
    screen->move(corner);
}

void focusFirstBox(QTabWidget *tabs)
{
    QWidget *page = tabs->currentWidget();
    if (!page)
        return;
    for (QLineEdit *box : page->findChildren<QLineEdit *>())
        if (box->isEnabled() && box->isVisibleTo(page) && !box->isReadOnly() && (box->focusPolicy() & Qt::TabFocus)) {
            box->setFocus(Qt::TabFocusReason);
            return;
        }
}

void showOnTab(QWidget *screen, QTabWidget *tabs, int tab)
{
    // Any out-of-range tab, -1 included, keeps the current tab.
    if (tab >= 0 && tab < tabs->count())
        tabs->setCurrentIndex(tab);
    // The focusesFirstBox property marks tabs already set up. GiveAltLetters and the
    // currentChanged connection therefore happen only on the first show, and a reopen does not add
    // another connection.
    if (!tabs->property("focusesFirstBox").toBool())
        GiveAltLetters(screen);
    screen->show();
    // raise and activateWindow bring an already open screen to the front.
    screen->raise();
    screen->activateWindow();
    focusFirstBox(tabs);
    if (!tabs->property("focusesFirstBox").toBool()) {
        tabs->setProperty("focusesFirstBox", true);
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs] { focusFirstBox(tabs); });
    }
}

void buildSimple(QWidget *screen, QTabWidget *tabs, const SimpleTab &t,
                 const std::function<Saved(const Taken &, const QString &, const QStringList &)> &save,
                 const std::function<QStringList(const QStringList &)> &shown)
{
    // The connection is fetched on each call, so every action uses the session's current
    // connection.
    auto conn = [] { return Session::instance().Conn(); };
    auto *f = new MasterForm(screen);
    tabs->addTab(f, QObject::tr(t.caption));
    QLineEdit *id = f->text(t.idBox, QObject::tr(t.idCaption), 0, true);
    QList<QLineEdit *> boxes;
    QList<bool> saved;
    for (const auto &[name, caption, max] : t.fields) {
        // A negative max makes a locked box with no length limit that is not saved. A max of 0
        // also means no limit, since text() limits only above 0.
        boxes << f->text(name, QObject::tr(caption), std::max(max, 0), max < 0);
        saved << (max >= 0);
    }
    QToolButton *saveButton = f->button(t.save, MasterForm::Button::Save);
    QToolButton *fresh = f->button(t.fresh, MasterForm::Button::New);
    QToolButton *del = f->button(t.del, MasterForm::Button::Delete);
    QToolButton *edit = f->button(t.edit, MasterForm::Button::Edit);
    DataGrid *grid = f->grid(t.grid);
    // These are copied out of t so the lambdas below carry only these values.
    const QList<int> widths = t.widths;
    const Master master = t.master;
    auto reload = [=] {
        guarded([=] {
            const GridQuery rows = GridOf(master);
            FillGrid(conn(), rows.sql, rows.binds, grid);
            setWidths(grid, widths);
        });
    };
    auto next = [=] { guarded([=] { id->setText(QString::number(NextId(conn(), master))); }); };
    // Save, New and Edit share one Taken through this pointer, and it lives as long as their
    // connections.
    auto taken = std::make_shared<Taken>();
    QObject::connect(saveButton, &QToolButton::clicked, screen, [=] {
        guarded([&] {
            QStringList values;
            // Only saved boxes go into values, in field order. For example, the suppliers' locked
            // Balance is left out, leaving five values.
            for (int i = 0; i < boxes.size(); ++i)
                if (saved[i])
                    values << trimmed(boxes[i]);
            const Saved s = save(*taken, trimmed(id), values);
            // On a refusal, taken, the id box and the grid are all left unchanged.
            if (s.refusal.refused())
                return showRefusal(screen, master, s.refusal);
            *taken = s.taken;  // saved again, it changes this entry
            id->setText(s.id.toString());
            // shown returns texts for the saved boxes only, so v walks it apart from i and skips
            // locked boxes. A short list sets the extra boxes to empty text.
            if (shown) {
                const QStringList stored = shown(values);
                for (int i = 0, v = 0; i < boxes.size(); ++i)
                    if (saved[i])
                        boxes[i]->setText(stored.value(v++));
            }
            reload();
        });
    });
    const bool keepLast = t.keepLast;
    QObject::connect(fresh, &QToolButton::clicked, screen, [=] {
        *taken = {};
        next();
        for (int i = 0; i < boxes.size(); ++i) {
            // Locked boxes reset to "0" rather than empty. With keepLast, the last box keeps its
            // text for the next entry.
            if (!saved[i])
                boxes[i]->setText(QStringLiteral("0"));
            else if (!(keepLast && i == boxes.size() - 1))
                boxes[i]->clear();
        }
        // This needs at least one field in t.fields.
        boxes.first()->setFocus();
    });
    const QString question = QObject::tr(t.question);
    QObject::connect(del, &QToolButton::clicked, screen, [=] {
        // The key is grid column 1 on every simple tab.
        if (deleteCurrent(grid, 1, master, question))
            reload();
    });
    QObject::connect(edit, &QToolButton::clicked, screen, [=] {
        takeCurrent(grid, 1, master, reload, *taken, [=](int r) {
            // The grid must list the id in column 1 and field i in column i+2, locked fields
            // included, in the order of t.fields.
            id->setText(boxText(grid, r, 1));
            for (int i = 0; i < boxes.size(); ++i)
                boxes[i]->setText(boxText(grid, r, i + 2));
        });
    });
    // Before the tab is first shown, the id box holds the next id and the grid is filled.
    next();
    reload();
}

} // namespace qm::masters
