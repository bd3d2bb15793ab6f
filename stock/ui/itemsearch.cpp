/*
 * Gives a search frame that stays hidden until open shows it. It then runs the owner's query on
 * the typed name and fills a grid with the results, and it searches again on each text change
 * while visible. Keys from the box and the grid pass through eventFilter, which moves focus into
 * the list, emits picked with the current row's code, or closes the panel and emits cancelled.
 */
#include "stock/ui/itemsearch.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/session.h"
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace qm::stock {

// The owner's callback turns the typed text into the SQL and binds used to fill the list.
ItemSearchPanel::ItemSearchPanel(QWidget *parent, std::function<GridQuery(const QString &)> query)
    : QFrame(parent), m_query(std::move(query))
{
    setObjectName(QStringLiteral("Frame4"));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Text6"));
    KeyFilter::install(m_search, KeyFilterKind::Safe);
    m_search->installEventFilter(this);
    g->addWidget(m_search, 0, 1);
    m_list = new DataGrid(this);
    m_list->setObjectName(QStringLiteral("DGp2"));
    m_list->installEventFilter(this);
    g->addWidget(m_list, 1, 0, 1, 2);
    setMaximumHeight(220);
    // Starting hidden makes search() return early until open shows the panel.
    hide();
    connect(m_search, &QLineEdit::textChanged, this, &ItemSearchPanel::search);
}

void ItemSearchPanel::open(const QString &typed)
{
    // The panel is shown before the text is set so the textChanged search runs. The explicit
    // search covers text that did not change.
    show();
    m_search->setText(typed);
    search();
    m_search->setFocus();
    // Puts the caret at the end of the typed text.
    m_search->end(false);
}

void ItemSearchPanel::close()
{
    hide();
    m_list->gridModel()->clear();
    // Clearing the text after hiding means the textChanged search returns at once.
    m_search->clear();
}

QString ItemSearchPanel::currentCode() const
{
    const QModelIndex i = m_list->currentIndex();
    // An invalid index or an empty list gives an empty code. Otherwise the text comes from column
    // 1 of the current row.
    return i.isValid() && m_list->rows() > 0 ? m_list->text(i.row(), 1) : QString();
}

void ItemSearchPanel::search()
{
    if (!isVisible())
        return;
    Guarded([this] {
        const GridQuery q = m_query(m_search->text());
        FillGrid(Session::instance().Conn(), q.sql, q.binds, m_list);
        m_list->fitColumnsToContent();
        // The first row is made current so that Enter picks it without moving.
        if (m_list->rows() > 0)
            m_list->setCurrentIndex(m_list->model()->index(0, 1));
    });
}

bool ItemSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_search) {
        // Down, or Enter with results, moves into the list. Enter with no results, or Escape,
        // closes the panel and cancels.
        if (key == Qt::Key_Down || (enter && m_list->rows() > 0)) {
            m_list->setFocus();
            return true;
        }
        if (enter || key == Qt::Key_Escape) {
            close();
            emit cancelled();
            return true;
        }
    }
    if (watched == m_list) {
        if (enter) {
            const QString code = currentCode();
            // Enter with no current code picks nothing, but the key is still consumed.
            if (!code.isEmpty())
                emit picked(code);
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            emit cancelled();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace qm::stock
