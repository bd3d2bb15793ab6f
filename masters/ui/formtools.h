#pragma once
#include "common/ui/grid.h"
#include "masters/masterdata.h"
#include <QString>
#include <functional>

class QTabWidget;
class QWidget;

namespace qm::masters {

// Shared steps of the master screens.

// Shows what a save of `master` refused and puts the cursor in its field's box.
void showRefusal(QWidget *screen, Master master, const Refusal &refusal);

// Runs an action; a database error is shown and ends it.
void guarded(const std::function<void()> &action);

// Deletes the grid's current entry: nothing when the grid is empty or the
// entry is in use; otherwise asks `question` (No the default) and deletes.
// `column` holds the key. Returns true when deleted.
bool deleteCurrent(DataGrid *grid, int column, Master master, const QString &question);

// Takes the grid's current entry for change (Edit): the grid is read again
// by `reload`, so `copy` puts the entry into the boxes as it is stored now,
// and `taken` gets its key (in `keyColumn`) and stamp. Nothing when the grid
// is empty or the entry is gone.
void takeCurrent(DataGrid *grid, int keyColumn, Master master, const std::function<void()> &reload, Taken &taken,
                 const std::function<void(int row)> &copy);

// A cell as a box takes it for change: the stored text, money as money boxes
// write it (the grid shows figures and placeholders for reading only).
QString boxText(const DataGrid *grid, int row, int column);

// Sizes the grid's columns 1, 2, ... in twips; columns 2 and 3 left-aligned.
void setWidths(DataGrid *grid, const QList<int> &twips);

// The frame of a master screen: tabs over a Close button (WanButton5).
void buildWindow(QWidget *screen, QTabWidget *tabs, const char *objectName, const QString &title);
// Fixed size, centred over the main window's work area (below its toolbar).
void placeWindow(QWidget *screen);
// Brings the screen up on `tab` (-1 keeps the one it shows), the tab's first
// box focused so typing goes there at once.
void showOnTab(QWidget *screen, QTabWidget *tabs, int tab);
// Window flags of a fixed-size master screen.
inline constexpr Qt::WindowFlags kMasterWindow = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// A tab with an id box and plain text fields.
struct SimpleTab {
    const char *caption;
    const char *idBox;
    const char *idCaption;
    // name, caption, max length (-1: a locked box that is shown, not saved)
    QList<std::tuple<const char *, const char *, int>> fields;
    const char *grid, *save, *fresh, *del, *edit;
    QList<int> widths;
    Master master;
    const char *question;
    bool keepLast = false;  // New keeps the last field
};

// Builds such a tab into `tabs`. `save` gets the entry the tab took (none
// after New), the id box and the fields' texts, trimmed; the boxes then show
// what was stored (`shown`, when given).
void buildSimple(QWidget *screen, QTabWidget *tabs, const SimpleTab &tab,
                 const std::function<Saved(const Taken &, const QString &, const QStringList &)> &save,
                 const std::function<QStringList(const QStringList &)> &shown = {});

} // namespace qm::masters
