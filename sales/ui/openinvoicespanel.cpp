/*
 * Builds the right-hand panel of the invoice screen from three lists: open invoices, occupied
 * tables and all tables, with a swap button between the last two. Each load clears its lists
 * before filling them inside Guarded, and refresh fills all three from one call. The invoice
 * number rides on each open-list item under Qt::UserRole, and a click or an Up or Down key in that
 * list emits invoiceChosen with it. A swap reads the current table in each swap list, asks, swaps,
 * reloads the swap lists and then emits tablesSwapped.
 */
#include "sales/ui/openinvoicespanel.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/screenparts.h"
#include "sales/invoice.h"
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::sales {

namespace {
QSqlDatabase conn() { return Session::instance().Conn(); }
}

OpenInvoicesPanel::OpenInvoicesPanel(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *openRow = new QHBoxLayout();
    openRow->addWidget(new QLabel(tr("Open invoices"), this));
    m_all = new QCheckBox(tr("All "), this);
    m_all->setObjectName(QStringLiteral("Check1"));
    // Toggling All reloads only the open invoices; the swap lists do not depend on it.
    connect(m_all, &QCheckBox::toggled, this, &OpenInvoicesPanel::loadOpenInvoices);
    openRow->addWidget(m_all);
    v->addLayout(openRow);
    m_open = new QListWidget(this);
    m_open->setObjectName(QStringLiteral("List4"));
    m_open->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The filter below takes Up and Down from the list before the list can move its current row
    // itself.
    m_open->installEventFilter(this);
    // A click, or an arrow key moving the selection, chooses the invoice; the
    // list merely getting the focus does not.
    connect(m_open, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        emit invoiceChosen(item->data(Qt::UserRole).toLongLong());
    });
    v->addWidget(m_open, 1);
    v->addWidget(new QLabel(tr("Swap Tables"), this));
    auto *swapRow = new QHBoxLayout();
    m_occupied = new QListWidget(this);
    m_occupied->setObjectName(QStringLiteral("List2"));
    m_allTables = new QListWidget(this);
    m_allTables->setObjectName(QStringLiteral("List3"));
    QPushButton *swap = makeButton(this, "WB2", QStringLiteral("\u21C4"));
    swap->setToolTip(tr("Swap Tables"));
    connect(swap, &QPushButton::clicked, this, &OpenInvoicesPanel::swapTables);
    swapRow->addWidget(m_occupied);
    swapRow->addWidget(swap);
    swapRow->addWidget(m_allTables);
    v->addLayout(swapRow);
}

void OpenInvoicesPanel::showOpen(const QList<OpenInvoice> &open)
{
    for (const OpenInvoice &o : open) {
        // Fixed-width columns: table, then invoice number.
        auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(o.table, -6).arg(o.invNo, 8), m_open);
        // selectedInvoice and invoiceChosen read the number back from here, not from the text.
        item->setData(Qt::UserRole, o.invNo);
        item->setToolTip(tr("Invoice %1").arg(o.invNo));
    }
}

void OpenInvoicesPanel::showTables(const TableLists &lists)
{
    // Appends without clearing, so callers clear both lists first.
    for (qint64 t : lists.all)
        m_allTables->addItem(QString::number(t));
    for (qint64 t : lists.occupied)
        m_occupied->addItem(QString::number(t));
}

void OpenInvoicesPanel::loadOpenInvoices()
{
    m_open->clear();
    // Today's open invoices, or all of them when All is checked. The date is read again at each
    // load.
    Guarded([this] { showOpen(OpenInvoices(conn(), m_all->isChecked(), QDate::currentDate())); });
}

void OpenInvoicesPanel::loadSwapLists()
{
    m_occupied->clear();
    m_allTables->clear();
    Guarded([this] { showTables(SwapLists(conn())); });
}

void OpenInvoicesPanel::refresh()
{
    m_open->clear();
    m_occupied->clear();
    m_allTables->clear();
    Guarded([this] {
        const PanelLists lists = OpenAndSwapLists(conn(), m_all->isChecked(), QDate::currentDate());
        showOpen(lists.open);
        showTables(lists.tables);
    });
}

void OpenInvoicesPanel::enterList()
{
    m_open->setFocus(Qt::ShortcutFocusReason);
    // On an empty list only the focus moves.
    if (m_open->count() > 0)
        m_open->setCurrentRow(0);
}

qint64 OpenInvoicesPanel::selectedInvoice() const
{
    const QListWidgetItem *item = m_open->currentItem();
    // An item that is current but not selected counts as none, so this also gives 0 after the
    // selection is cleared.
    return item && item->isSelected() ? item->data(Qt::UserRole).toLongLong() : 0;
}

void OpenInvoicesPanel::swapTables()
{
    if (!m_occupied->currentItem() || !m_allTables->currentItem())
        return;
    const qint64 s = m_occupied->currentItem()->text().toLongLong();
    const qint64 t = m_allTables->currentItem()->text().toLongLong();
    // The target counts as occupied when it also appears in the occupied list, which picks the
    // exchange wording over the move wording.
    const bool bothOccupied = !m_occupied->findItems(QString::number(t), Qt::MatchExactly).isEmpty();
    const QString what = bothOccupied ? tr("Tables %1 and %2 exchange their invoices.").arg(s).arg(t)
                                      : tr("The invoice of table %1 moves to table %2.").arg(s).arg(t);
    // The same table on both sides returns without asking, and a No leaves everything as it was.
    if (s == t || !AskYesNo(tr("Do you want to swap these tables?") + QStringLiteral("\n\n") + what, tr("Swap")))
        return;
    Guarded([&] { SwapTables(conn(), s, t); });
    loadSwapLists();
    emit tablesSwapped(s, t);
}

bool OpenInvoicesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down in the open list choose the invoice they move to; browsing goes on in the list.
    if (watched == m_open && event->type() == QEvent::KeyPress && m_open->count() > 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Clamped to the ends: Up on row 0 stays on row 0 and still emits invoiceChosen for
            // that row.
            const int row = std::clamp(m_open->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, m_open->count() - 1);
            m_open->setCurrentRow(row);
            emit invoiceChosen(m_open->item(row)->data(Qt::UserRole).toLongLong());
            m_open->setFocus();
            // Consumed, so QListWidget does not move the row a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::sales
