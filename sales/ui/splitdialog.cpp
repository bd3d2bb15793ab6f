/*
 * Two modal dialogs for a table's bill. SplitDialog takes a quantity to move to a new bill for
 * each bill line, and MergeDialog picks one other open bill to merge into this one. Neither dialog
 * writes anything itself: each passes the choice to the Submit callback given at construction and
 * shows the Refusal it returns, staying open when it is refused and accepting otherwise. In
 * SplitDialog the Move box is the only input. keepTyped must run before any row change or submit
 * so the typed text reaches m_move, which showLines then draws into the grid. All keyboard flow
 * goes through eventFilter on the box and the OK button.
 */
#include "sales/ui/splitdialog.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/refusals.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::sales {

namespace {

// Return on the main keyboard and Enter on the keypad both count.
bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QLabel *heading(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lblHeading"));
    l->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->setWordWrap(true);
    return l;
}

// Auto-default is off so Enter in the Move box does not press a button on its own; Enter is
// handled in eventFilter instead.
QPushButton *dialogButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// m_move starts with one zero per line and is indexed like m_lines; neither list changes size
// afterwards.
SplitDialog::SplitDialog(QWidget *parent, qint64 invNo, qint64 table, const QList<Line> &lines, Submit submit)
    : QDialog(parent), m_lines(lines), m_move(lines.size(), 0), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("frmSplit"));
    setWindowTitle(tr("Split the Bill"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->addWidget(heading(this, tr("Invoice %1, table %2: type how many of each item move to a new bill for the same table.")
                                      .arg(invNo)
                                      .arg(table)));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridSplit"));
    m_grid->declareColumn(QStringLiteral("Move"), tr("Move"), ColumnKind::Quantity);
    // The grid never takes the focus, so keys stay in the Move box and the selected row changes
    // only through goTo.
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    outer->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout();
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("lblLine"));
    row->addWidget(m_line, 1);
    auto *caption = new QLabel(tr("&Move:"), this);
    m_qty = new QLineEdit(this);
    m_qty->setObjectName(QStringLiteral("txtMove"));
    // With the Digits filter and four characters, a quantity is a whole number from 0 to 9999.
    m_qty->setMaxLength(4);
    m_qty->setFixedWidth(80);
    caption->setBuddy(m_qty);
    KeyFilter::install(m_qty, KeyFilterKind::Digits);
    // The dialog sees the box's keys first, so Enter, Up and Down walk the lines instead of
    // reaching the line edit.
    m_qty->installEventFilter(this);
    row->addWidget(caption);
    row->addWidget(m_qty);
    outer->addLayout(row);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_ok = dialogButton(this, "cmdSplitOK", tr("&Split"));
    m_cancel = dialogButton(this, "cmdSplitCancel", tr("Cancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &SplitDialog::split);
    m_ok->installEventFilter(this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 380);
    showLines();
    goTo(0);
}

void SplitDialog::keepTyped()
{
    // Stores the box's text, read through Val, as the current row's quantity; the bounds check
    // keeps a row outside m_move from being written.
    if (m_row >= 0 && m_row < m_move.size())
        m_move[m_row] = Val(m_qty->text());
}

void SplitDialog::goTo(int row)
{
    // Clamping keeps Up on the first line and Down on the last line in place, e.g. row -1 becomes
    // 0.
    m_row = std::clamp(row, 0, int(m_lines.size()) - 1);
    // Redrawn so a quantity kept by keepTyped just before shows in the Move column.
    showLines();
    m_grid->selectRow(m_row);
    const Line &l = m_lines.value(m_row);
    m_line->setText(tr("Line %1: %2 x %3").arg(m_row + 1).arg(l.name).arg(QuantityText(l.quantity)));
    const double q = m_move.value(m_row);
    // A zero quantity shows as an empty box, so "none" reads as empty as it does in the grid.
    m_qty->setText(q > 0 ? QString::number(q) : QString());
    // Selected so the next digit typed replaces the old quantity.
    m_qty->selectAll();
    m_qty->setFocus();
}

void SplitDialog::showLines()
{
    QList<QVariantList> rows;
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        // SNO is the 1-based line number; Move stays blank for lines with nothing to move.
        rows << QVariantList{i + 1, l.code, l.name, l.quantity, m_move.at(i) > 0 ? QVariant(m_move.at(i)) : QVariant(QString())};
    }
    m_grid->gridModel()->setRows({QStringLiteral("SNO"), QStringLiteral("MCode"), QStringLiteral("MName"), QStringLiteral("Qty"),
                                  QStringLiteral("Move")},
                                 rows);
    // Column 0 (SNO) is hidden by giving it no width.
    m_grid->setColumnWidthTwips(0, 0);
    m_grid->fitColumnsToContent();
    // The item's name takes the room, the figures stay by it.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

void SplitDialog::split()
{
    // Kept first so a quantity typed in the box but not yet confirmed with Enter still counts.
    keepTyped();
    showLines();
    QList<LineMove> moves;
    for (int i = 0; i < m_move.size(); ++i)
        if (m_move.at(i) > 0)
            moves << LineMove{i + 1, m_move.at(i)};
    const Refusal r = m_submit(moves);
    // On refusal the dialog stays open on the same line with every typed quantity kept.
    if (ShowRefusal(r)) {
        goTo(m_row);
        return;
    }
    accept();
}

bool SplitDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on Split splits at once, as the last Enter of the lines leads there.
    if (watched == m_ok && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        split();
        return true;
    }
    if (watched == m_qty && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (isEnter(k)) {
            keepTyped();
            // Enter does not wrap at the last line; it moves the focus to Split, so the next Enter
            // splits.
            if (m_row + 1 < m_lines.size()) {
                goTo(m_row + 1);
            } else {
                // goTo is not called here, so the grid is redrawn to show the last line's
                // quantity.
                showLines();
                m_grid->selectRow(m_row);
                m_ok->setFocus();
            }
            return true;
        }
        if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
            keepTyped();
            // Down steps +1 and Up −1; goTo clamps at either end.
            goTo(m_row + (k->key() == Qt::Key_Down ? 1 : -1));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

MergeDialog::MergeDialog(QWidget *parent, qint64 invNo, qint64 table, const QList<MergeCandidate> &others, Submit submit)
    : QDialog(parent), m_invNo(invNo), m_table(table), m_others(others), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("frmMerge"));
    setWindowTitle(tr("Merge Bills"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->addWidget(heading(this, tr("Invoice %1, table %2: choose the open bill to merge into it.").arg(invNo).arg(table)));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstMerge"));
    for (const MergeCandidate &c : others) {
        auto *item = new QListWidgetItem(tr("Invoice %1      %2      %3").arg(c.invNo).arg(c.tableName, MoneyText(c.due)), m_list);
        // The invoice number rides on the item, but merge picks by row in m_others, so the list
        // order must match m_others.
        item->setData(Qt::UserRole, c.invNo);
    }
    // The first bill is current from the start, so Enter merges it without a choice; with no bills
    // the row stays −1 and merge does nothing.
    m_list->setCurrentRow(0);
    m_list->installEventFilter(this);
    outer->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_ok = dialogButton(this, "cmdMergeOK", tr("&Merge"));
    m_cancel = dialogButton(this, "cmdMergeCancel", tr("Cancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &MergeDialog::merge);
    m_ok->installEventFilter(this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 320);
    m_list->setFocus();
}

void MergeDialog::merge()
{
    const int row = m_list->currentRow();
    // No current row, or one beyond the candidates: nothing to merge.
    if (row < 0 || row >= m_others.size())
        return;
    const MergeCandidate &c = m_others.at(row);
    if (!AskYesNo(tr("Merge invoice %1 (table %2) into invoice %3 (table %4)? Its items and QT numbers move, and table %2 is free again.")
                      .arg(c.invNo)
                      .arg(c.table)
                      .arg(m_invNo)
                      .arg(m_table),
                  tr("Merge")))
        return;
    // When the merge is refused, the dialog stays open with the list focused for another choice.
    if (ShowRefusal(m_submit(c))) {
        m_list->setFocus();
        return;
    }
    accept();
}

bool MergeDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the list and Enter on Merge both go straight to merge.
    if ((watched == m_list || watched == m_ok) && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        merge();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm::sales
