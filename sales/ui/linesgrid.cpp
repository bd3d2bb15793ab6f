#include "sales/ui/linesgrid.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace qm::sales {

namespace {
const QStringList kLineFields{QStringLiteral("SNO"), QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Qty"),
                              QStringLiteral("Rate"), QStringLiteral("Cost"), QStringLiteral("Total"), QStringLiteral("Note")};
constexpr int kNameColumn = 3, kNoteColumn = 8;

// The item's name, and its note to the kitchen after it in italics.
class NameWithNote : public QStyledItemDelegate {
public:
    NameWithNote(GridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString note = m_model->value(index.row(), kNoteColumn).toString();
        if (note.isEmpty())
            return;
        QFont italic = option.font;
        italic.setItalic(true);
        const int name = QFontMetrics(option.font).horizontalAdvance(index.data().toString());
        const QRect room = option.rect.adjusted(name + 18, 0, -4, 0);
        if (room.width() < 20)
            return;
        painter->save();
        painter->setFont(italic);
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color() : QColor(0x6a, 0x1b, 0x9a));
        painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(italic).elidedText(QStringLiteral("\u2013 ") + note, Qt::ElideRight, room.width()));
        painter->restore();
    }

private:
    GridModel *m_model;
};
}

LinesGrid::LinesGrid(QWidget *parent) : DataGrid(parent)
{
    setObjectName(QStringLiteral("MSD"));
    gridModel()->setRows(kLineFields, {});
    // The caption strip above names the columns; the item name alone takes the room left.
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    setItemDelegateForColumn(kNameColumn, new NameWithNote(gridModel(), this));
}

QWidget *LinesGrid::captionStrip(QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("LabelStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#LabelStrip { background: #37474f; } QLabel { color: white; font-weight: 700; padding: 3px; }"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const char *word : {"SNO", "CODE", "ITEM DESCRIPTION", "QTY", "SALE RATE", "TOTAL"}) {
        m_words << new QLabel(QString::fromLatin1(word), strip);
        row->addWidget(m_words.last(), m_words.size() == 3 ? 1 : 0);
    }
    row->addStretch(0);
    return strip;
}

void LinesGrid::showLines(const QList<Line> &lines)
{
    QList<QVariantList> rows;
    for (const Line &l : lines)
        rows << QVariantList{l.sno, l.code, l.name, l.quantity, l.rate, l.cost, l.total, l.note};
    gridModel()->setRows(kLineFields, rows);
    setColumnWidthTwips(0, 0);  // the serial column, hidden as in every grid
    setColumnHidden(kNoteColumn, true);  // shown with the name
    align();
}

bool LinesGrid::event(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // Before the grid resizes its viewport: work from the new size.
        const int scroll = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
        align(static_cast<QResizeEvent *>(event)->size().width() - 2 * frameWidth() - scroll);
    }
    if (event->type() == QEvent::Show)
        align();
    return DataGrid::event(event);
}

void LinesGrid::align(int available)
{
    if (m_words.size() != 6 || m_boxes.size() != 6)
        return;
    if (available < 0)
        available = viewport()->width();
    // The screen's own widths at least, the item name taking what is left.
    const int widths[] = {640, 740, 6175, 540, 705, 0, 825};
    static const char *const words[] = {"SNO", "CODE", "", "QTY", "SALE RATE", "", "TOTAL"};
    // Amounts need room for six figures and the cents, quantities for four
    // figures, and the strip's words room to show.
    const int amount = fontMetrics().horizontalAdvance(QStringLiteral("000,000.00")) + 12;
    const int quantity = fontMetrics().horizontalAdvance(QStringLiteral("9999")) + 12;
    QFont bold = m_words[4]->font();
    bold.setBold(true);
    const QFontMetrics strip(bold);
    QList<int> px;
    int fixed = 0;
    for (int i = 0; i < 7; ++i) {
        px << twipsToPixels(widths[i], this);
        if (i == 4 || i == 6)
            px[i] = std::max(px[i], amount);
        if (i == 3)
            px[i] = std::max(px[i], quantity);
        if (i != 2 && widths[i] > 0)
            px[i] = std::max(px[i], sizeHintForColumn(i + 1));
        if (*words[i])
            px[i] = std::max(px[i], strip.horizontalAdvance(QString::fromLatin1(words[i])) + 10);
        fixed += i != 2 ? px[i] : 0;
    }
    px[2] = std::max(px[2], available - fixed);
    for (int i = 0; i < 7; ++i) {
        setColumnHidden(i + 1, widths[i] == 0);
        setColumnWidth(i + 1, px[i]);
    }
    const int shown[] = {0, 1, 2, 3, 4, 6};
    for (int k = 0; k < 6; ++k) {
        // The first column also covers the grid's frame, so the edges meet.
        // The item name's may shrink, so the row never holds the window wider
        // while the grid is covered and misses a resize.
        const int w = px[shown[k]] + (k == 0 ? frameWidth() : 0);
        for (QWidget *part : {m_boxes[k], static_cast<QWidget *>(m_words[k])}) {
            part->setMaximumWidth(w);
            part->setMinimumWidth(k == 2 ? 0 : w);
        }
    }
}

} // namespace qm::sales
