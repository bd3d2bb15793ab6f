/*
 * Shows a period's takings for one shift or all shifts in a grid, with a line of drawer cash,
 * amount paid and open invoices under it, and prints the same figures as A4 or roll pages. One
 * screen exists at a time behind a guarded pointer, and open always resets it through ClearAll.
 * Show and both prints each build a fresh TakingsFilter and query the database again, so printing
 * does not need the grid to be filled first.
 */
#include "salesreports/ui/takingsscreen.h"
#include "salesreports/ui/periodbar.h"
#include "common/format.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/ui/printing.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/ui/showreport.h"
#include "common/messages.h"
#include "reports/layouts.h"
#include "salesreports/report/takingspage.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::salesreports {

namespace {

QPointer<TakingsScreen> &theScreen()
{
    // A QPointer turns null when the screen is destroyed, so instance() then returns nullptr
    // rather than a dangling pointer.
    static QPointer<TakingsScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }

// Enter in `from` moves the focus to `to` (a date box's own editor would
// otherwise keep it).
class EnterTo : public QObject {
public:
    // Parented to `from`, so the filter is deleted together with that widget.
    EnterTo(QWidget *from, QWidget *to) : QObject(from), m_to(to) { from->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Only Return and Enter key presses are taken; every other event passes on to the widget
        // unchanged.
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_to->setFocus(Qt::TabFocusReason);
        // Returning true consumes the key, so the box that had focus never handles this press
        // itself.
        return true;
    }

private:
    QWidget *m_to;
};

} // namespace

TakingsScreen *TakingsScreen::instance() { return theScreen(); }

TakingsScreen *TakingsScreen::open(ScreenHost *main)
{
    TakingsScreen *s = showChild<TakingsScreen>(main, theScreen(), [main] { return new TakingsScreen(main); });
    // Runs on every open, so the dates go back to today, the shift list is reread and the grid and
    // drawer line are emptied.
    s->ClearAll();
    return s;
}

TakingsScreen::TakingsScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmTakings"));
    setWindowTitle(tr("Day's Takings"));
    setStyleSheet(ReportScreenStyle() + QStringLiteral("QLabel#Label4 { font-size: 15px; font-weight: 700; color: #1d3b45; padding: 4px; }"));
    auto *outer = new QVBoxLayout(this);
    const PeriodBar period = MakePeriodBar(this, tr("Day's Takings"));
    QFrame *top = period.frame;
    QHBoxLayout *bar = period.layout;
    m_from = period.from;
    m_to = period.to;
    bar->addWidget(new QLabel(tr("Shift:"), top));
    m_shift = new QComboBox(top);
    m_shift->setObjectName(QStringLiteral("Combo1"));
    m_shift->setMinimumWidth(150);
    bar->addWidget(m_shift);
    bar->addStretch(1);
    m_show = makeButton(top, "WB1", tr("Show"));
    m_a4 = makeButton(top, "WB2", tr("Print A4"));
    m_roll = makeButton(top, "WB3", tr("Print Roll"));
    m_close = makeButton(top, "WB5", tr("Close"));
    for (QPushButton *b : {m_show, m_a4, m_roll, m_close})
        bar->addWidget(b);
    outer->addWidget(top);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("MSM"));
    m_grid->declareColumn(QStringLiteral("Count"), tr("Count"), ColumnKind::Text);
    m_grid->declareColumn(QStringLiteral("Amount"), tr("Amount"), ColumnKind::Money);
    // A list read down, as printed: the amounts stay near their items.
    m_grid->setFixedWidth(820);
    outer->addWidget(m_grid, 1, Qt::AlignLeft);
    m_drawer = new QLabel(this);
    m_drawer->setObjectName(QStringLiteral("Label4"));
    outer->addWidget(m_drawer);
    // The keyboard's way: dates and shift, Enter moving on, to Show.
    new EnterTo(m_from, m_to);
    new EnterTo(m_to, m_shift);
    new EnterTo(m_shift, m_show);
    // The tab chain follows the Enter path and then goes on through the two print buttons to
    // Close.
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_shift);
    setTabOrder(m_shift, m_show);
    setTabOrder(m_show, m_a4);
    setTabOrder(m_a4, m_roll);
    setTabOrder(m_roll, m_close);
    connect(m_show, &QPushButton::clicked, this, &TakingsScreen::showTakings);
    connect(m_a4, &QPushButton::clicked, this, [this] { print(false); });
    connect(m_roll, &QPushButton::clicked, this, [this] { print(true); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void TakingsScreen::ClearAll()
{
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    Guarded([this] {
        const GridQuery shifts = TakingsShiftChoices();
        FillList(conn(), shifts.sql, shifts.binds, m_shift, true, false);
        // All is inserted at index 0 after the fill, ahead of the shift rows, and selected, so a
        // fresh screen starts on All.
        m_shift->insertItem(0, tr("All"));
        m_shift->setCurrentIndex(0);
    });
    m_grid->gridModel()->clear();
    m_drawer->clear();
    // Only the SaleInvoice report right enables Show and both prints; Close is not in the loop and
    // always works.
    const bool allowed = Session::instance().rights(RightsSection::SaleInvoice).RPT;
    for (QPushButton *b : {m_show, m_a4, m_roll})
        b->setEnabled(allowed);
    m_from->setFocus();
}

TakingsFilter TakingsScreen::filter() const
{
    return TakingsFilter{m_from->date(), m_to->date(), selectedId(m_shift).toLongLong()};
}

void TakingsScreen::showTakings()
{
    // The enabled state doubles as the rights check, so a direct call, as from a test, does
    // nothing without the right.
    if (!m_show->isEnabled())
        return;
    Guarded([this] {
        const Takings t = TakingsOf(conn(), filter());
        m_grid->gridModel()->setRows(kTakingsFields, TakingsLines(t));
        // The widths go to columns 1 to 4 (i + 1), leaving column 0 alone, and fitColumnsToContent
        // runs after them.
        const QList<int> widths{1400, 3600, 900, 1600};
        for (int i = 0; i < widths.size(); ++i)
            m_grid->setColumnWidthTwips(i + 1, widths[i]);
        m_grid->fitColumnsToContent();
        // The first arg call fills %1 and %2 together; the lowest markers left are then %3 and %4,
        // so the next call fills %3 with the invoice count and the last fills %4 with the open
        // amount.
        m_drawer->setText(tr("Cash expected in the drawer: %1      Total paid: %2      Open invoices left: %3 (%4)")
                              .arg(MoneyText(t.cashExpected), MoneyText(t.paid))
                              .arg(t.openInvoices)
                              .arg(MoneyText(t.openAmount)));
    });
}

void TakingsScreen::print(bool roll)
{
    // roll picks the button whose enabled state gates the call; the same flag goes to TakingsPages
    // and picks the layout.
    if (!(roll ? m_roll : m_a4)->isEnabled())
        return;
    Guarded([&] {
        const TakingsFilter f = filter();
        // The takings are read again for the current filter, and the shift's displayed name is
        // passed to the pages.
        const report::PageModel pages = TakingsPages(conn(), TakingsOf(conn(), f), f, selectedName(m_shift), roll);
        report::ShowPrepared(report::layoutFor(roll ? QStringLiteral("rptTakingsT") : QStringLiteral("rptTakings")), pages);
    }, tr("Printer Problem"));
}

} // namespace qm::salesreports
