#pragma once
#include "common/ui/grid.h"
#include "sales/invoice.h"

class QLabel;

namespace qm::sales {

// The invoice's lines ("MSD"): one set of columns for the entry row's boxes,
// the caption strip and the grid, kept over each other as the grid resizes.
class LinesGrid : public DataGrid {
    Q_OBJECT
public:
    explicit LinesGrid(QWidget *parent);
    // The caption strip over the columns, for the screen to place.
    QWidget *captionStrip(QWidget *parent);
    // The entry row's boxes, one for each shown column.
    void keepOver(const QList<QWidget *> &boxes) { m_boxes = boxes; }
    void showLines(const QList<Line> &lines);
    // Narrow (beside the touch panel): the item name gives up its width
    // first, so the quantity and the amounts stay in view.
    void setNarrow(bool on);
    // The current line's row; the first when none.
    int currentLine() const { return currentIndex().isValid() ? currentIndex().row() : 0; }

protected:
    bool event(QEvent *event) override;

private:
    // `available`: the width for the columns (-1: as it is now).
    void align(int available = -1);

    QList<QWidget *> m_boxes;
    QList<QLabel *> m_words;
    bool m_narrow = false;
};

} // namespace qm::sales
