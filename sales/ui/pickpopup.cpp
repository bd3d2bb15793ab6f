/*
 * Shows a look-up's matches under a box and keeps the Pick values in m_picks, row for row with the
 * list. open fills both, places the list and takes the focus. Enter or a click emits picked with
 * the current row's Pick, then clears and hides the list. Escape hides it and emits cancelled.
 */
#include "sales/ui/pickpopup.h"
#include <QKeyEvent>

namespace qm::sales {

PickPopup::PickPopup(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("List1"));
    hide();
    // A touch picks as Enter does.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        setCurrentItem(item);
        pickCurrent();
    });
}

void PickPopup::pickCurrent()
{
    const int row = currentRow();
    // No current row, or a row past the stored picks, does nothing.
    if (row < 0 || row >= m_picks.size())
        return;
    // Picked before it hides, so the focus goes where the pick sends it.
    emit picked(m_picks[row]);
    clear();
    hide();
}

void PickPopup::open(QWidget *under, const QList<Pick> &rows)
{
    m_picks = rows;
    clear();
    for (const Pick &p : rows)
        addItem(QStringLiteral("%1    %2").arg(p.id).arg(p.name));
    // Placed at the box's bottom-left corner, mapped into the parent's coordinates; under must be
    // a descendant of the parent widget.
    move(under->mapTo(parentWidget(), QPoint(0, under->height())));
    resize(260, 180);
    show();
    raise();
    setCurrentRow(0);
    setFocus();
}

void PickPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pickCurrent();
    } else if (event->key() == Qt::Key_Escape) {
        hide();
        emit cancelled();
    } else {
        QListWidget::keyPressEvent(event);
    }
}

} // namespace qm::sales
