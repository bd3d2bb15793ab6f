/*
 * Shows the menu items found for typed text in place of the covered grid, which stays hidden while
 * the search grid is up and comes back on dismiss. search fills the grid and takes the focus.
 * Enter or a double click emits chosen with column 2 of the current row. Escape dismisses the grid
 * and then emits cancelled, and losing the focus to anything outside the grid dismisses it.
 */
#include "sales/ui/menusearchgrid.h"
#include "sales/invoice.h"
#include <QKeyEvent>
#include <QTimer>

namespace qm::sales {

MenuSearchGrid::MenuSearchGrid(QWidget *parent, QWidget *covers) : DataGrid(parent), m_covers(covers)
{
    setObjectName(QStringLiteral("MSS"));
    hide();
    connect(this, &QAbstractItemView::doubleClicked, this, &MenuSearchGrid::choose);
}

void MenuSearchGrid::search(const QSqlDatabase &db, const QString &typed)
{
    // The first 200 matches: typing one more letter narrows a longer list.
    const GridQuery search = MenuSearch(typed);
    FillGrid(db, search.sql, search.binds, this);
    // Widths in twips for columns 1 to 6. Column 0 keeps its width, and the 0 given to column 5
    // hides that column.
    const int widths[] = {600, 890, 4230, 840, 0, 1820};
    for (int i = 0; i < 6; ++i)
        setColumnWidthTwips(i + 1, widths[i]);
    m_covers->hide();
    show();
    setFocus();
    setCurrentIndex(model()->index(0, 1));
}

void MenuSearchGrid::dismiss()
{
    gridModel()->clear();
    hide();
    m_covers->show();
}

void MenuSearchGrid::choose()
{
    if (currentIndex().isValid())
        emit chosen(text(currentIndex().row(), 2));
}

void MenuSearchGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose();
    } else if (event->key() == Qt::Key_Escape) {
        dismiss();
        emit cancelled();
    } else {
        DataGrid::keyPressEvent(event);
    }
}

void MenuSearchGrid::focusOutEvent(QFocusEvent *event)
{
    if (isVisible())
        QTimer::singleShot(0, this, [this] {
            if (!hasFocus() && isVisible())
                dismiss();
        });
    DataGrid::focusOutEvent(event);
}

} // namespace qm::sales
