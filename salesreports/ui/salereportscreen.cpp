/*
 * A three-tab sale report screen. General Sale filters invoices by a date range, shift, category,
 * order type and payment method, then lists them or opens a grouped report or one of two summary
 * reports. Single Item finds an item by code through a search popup under the code box and lists
 * that item's sales. Summary prints a period summary page straight to the printer. ClearAll(),
 * which open() gives to showChild, refills the choices, resets every date and enables buttons by
 * the report right; filter() reads a fresh snapshot of the General tab's boxes for each action.
 */
#include "salesreports/ui/salereportscreen.h"
#include "common/cafesettings.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/printing.h"
#include "common/ui/showreport.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "reports/layouts.h"
#include "salesreports/report/summarypage.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::salesreports {

namespace {

QPointer<SaleReportScreen> &theScreen()
{
    static QPointer<SaleReportScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }



// Sets the widths in order from column 0; columns past the end of the list keep their width.
// fitColumnsToContent() runs after them.
void setWidths(DataGrid *grid, const QList<int> &twips)
{
    for (int i = 0; i < twips.size(); ++i)
        grid->setColumnWidthTwips(i, twips[i]);
    grid->fitColumnsToContent();
}

// The stored id of the chosen entry as an integer. showList treats a method id of 0 as no method
// chosen.
qint64 entryId(const QComboBox *box) { return selectedId(box).toLongLong(); }

} // namespace

SaleReportScreen *SaleReportScreen::instance() { return theScreen(); }

SaleReportScreen *SaleReportScreen::open(ScreenHost *main)
{
    return showChild<SaleReportScreen>(main, theScreen(), [main] { return new SaleReportScreen(main); },
                            [](SaleReportScreen *s) { s->ClearAll(); });
}

// The three build functions create every member widget, and ClearAll() uses members from all three
// tabs, so all of them must be built first.
SaleReportScreen::SaleReportScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmSaleReport"));
    setWindowTitle(tr("Sale Report"));
    setStyleSheet(QStringLiteral("QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(tr("Sale Report"), this);
    heading->setObjectName(QStringLiteral("heading"));
    outer->addWidget(heading);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SST"));
    m_tabs->addTab(buildGeneral(), tr("General Sale"));
    m_tabs->addTab(buildSingleItem(), tr("Single Item"));
    m_tabs->addTab(buildSummary(), tr("Summary"));
    outer->addWidget(m_tabs, 1);
}

QWidget *SaleReportScreen::buildGeneral()
{
    auto *tab = new QWidget(this);
    auto *v = new QVBoxLayout(tab);
    auto *bar = new QHBoxLayout();
    bar->addWidget(new QLabel(tr("From:"), tab));
    m_from = makeDatePicker(tab, "Dt1");
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(tr("To:"), tab));
    m_to = makeDatePicker(tab, "Dt2");
    bar->addWidget(m_to);
    // Adds a caption and a fixed-choice combo to the filter row and returns it for the member.
    auto combo = [&](const char *name, const QString &caption) {
        bar->addSpacing(8);
        bar->addWidget(new QLabel(caption, tab));
        auto *c = new QComboBox(tab);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        c->setMinimumWidth(150);
        bar->addWidget(c);
        return c;
    };
    m_shift = combo("Combo1", tr("Shift"));
    m_category = combo("Combo2", tr("Category"));
    m_order = combo("Combo3", tr("Order Type"));
    m_method = combo("Combo4", tr("Paid by"));
    bar->addStretch(1);
    v->addLayout(bar);
    auto *buttons = new QHBoxLayout();
    m_list = makeButton(tab, "Command1", tr("Show List"));
    m_report = makeButton(tab, "Command2", tr("Report"));
    m_summary1 = makeButton(tab, "WanButton1", tr("Summary Report"));
    m_summary2 = makeButton(tab, "WanButton4", tr("Summary Report2"));
    auto *close = makeButton(tab, "Command3", tr("Close"));
    for (QPushButton *b : {m_list, m_report, m_summary1, m_summary2})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    v->addLayout(buttons);
    m_lines = new DataGrid(tab);
    m_lines->setObjectName(QStringLiteral("MSL"));
    v->addWidget(m_lines, 1);
    m_methodPaid = new QLabel(tab);
    m_methodPaid->setObjectName(QStringLiteral("Label9"));
    m_methodPaid->setStyleSheet(QStringLiteral("font-weight: 700; padding: 4px;"));
    v->addWidget(m_methodPaid);
    connect(m_list, &QPushButton::clicked, this, &SaleReportScreen::showList);
    connect(m_report, &QPushButton::clicked, this, &SaleReportScreen::showReport);
    // Summary Report opens rptSaleSummary over the by-category query; Summary Report2 opens
    // rptSaleSummary2 over the by-item query.
    connect(m_summary1, &QPushButton::clicked, this, [this] { showSummary(false); });
    connect(m_summary2, &QPushButton::clicked, this, [this] { showSummary(true); });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    return tab;
}

QWidget *SaleReportScreen::buildSingleItem()
{
    auto *tab = new QWidget(this);
    auto *v = new QVBoxLayout(tab);
    auto *bar = new QGridLayout();
    bar->addWidget(new QLabel(tr("From:"), tab), 0, 0);
    m_itemFrom = makeDatePicker(tab, "DTP1");
    bar->addWidget(m_itemFrom, 0, 1);
    bar->addWidget(new QLabel(tr("To:"), tab), 0, 2);
    m_itemTo = makeDatePicker(tab, "DTP2");
    bar->addWidget(m_itemTo, 0, 3);
    bar->addWidget(new QLabel(tr("Item Code:"), tab), 1, 0);
    m_code = new QLineEdit(tab);
    m_code->setObjectName(QStringLiteral("Text1"));
    m_code->setMaxLength(40);
    bar->addWidget(m_code, 1, 1);
    bar->addWidget(new QLabel(tr("Item Name"), tab), 1, 2);
    m_name = new QLineEdit(tab);
    m_name->setObjectName(QStringLiteral("Text2"));
    // Read-only: chooseItem() is the only thing that fills it.
    m_name->setReadOnly(true);
    bar->addWidget(m_name, 1, 3, 1, 2);
    m_itemList = makeButton(tab, "WanButton2", tr("Show List"));
    auto *close = makeButton(tab, "WanButton3", tr("Close"));
    bar->addWidget(m_itemList, 1, 5);
    bar->addWidget(close, 1, 6);
    bar->setColumnStretch(7, 1);
    v->addLayout(bar);
    m_search = new DataGrid(tab);
    m_search->setObjectName(QStringLiteral("MSS"));
    // The search popup starts hidden and appears only when typed text finds a match.
    m_search->setMaximumHeight(220);
    m_search->hide();
    m_search->installEventFilter(this);
    v->addWidget(m_search);
    m_item = new DataGrid(tab);
    m_item->setObjectName(QStringLiteral("MST"));
    v->addWidget(m_item, 1);
    // Both the code box and the popup go through eventFilter for Enter, Escape and focus handling.
    m_code->installEventFilter(this);
    // textEdited fires only on user edits, not on setText, so filling the code from chooseItem()
    // does not start a new search.
    connect(m_code, &QLineEdit::textEdited, this, &SaleReportScreen::searchItem);
    connect(m_search, &QAbstractItemView::doubleClicked, this, &SaleReportScreen::chooseItem);
    connect(m_itemList, &QPushButton::clicked, this, &SaleReportScreen::showItem);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    return tab;
}

QWidget *SaleReportScreen::buildSummary()
{
    auto *tab = new QWidget(this);
    auto *v = new QVBoxLayout(tab);
    auto *bar = new QHBoxLayout();
    bar->addWidget(new QLabel(tr("From:"), tab));
    m_sumFrom = makeDatePicker(tab, "DDT1");
    bar->addWidget(m_sumFrom);
    bar->addWidget(new QLabel(tr("To:"), tab));
    m_sumTo = makeDatePicker(tab, "DDT2");
    bar->addWidget(m_sumTo);
    m_print = makeButton(tab, "WanButton6", tr("Print Report"));
    auto *close = makeButton(tab, "WanButton5", tr("Close"));
    bar->addWidget(m_print);
    bar->addWidget(close);
    bar->addStretch(1);
    v->addLayout(bar);
    auto *note = new QLabel(tr("The summary of the period (sales, voids, discounts, tax, receipts, expenses, orders, and the "
                               "sales by category and order type) goes straight to the printer."), tab);
    note->setWordWrap(true);
    v->addWidget(note);
    v->addStretch(1);
    connect(m_print, &QPushButton::clicked, this, &SaleReportScreen::printSummary);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    return tab;
}

// Clears the item boxes and popup, then refills the shift, category and order type boxes in one
// loop with the same FillList flags. Payment methods use other flags and get "All" put first and
// selected.
void SaleReportScreen::ClearAll()
{
    m_code->clear();
    m_name->clear();
    hideSearch();
    Guarded([this] {
        for (const auto &[box, q] : {std::pair{m_shift, ShiftChoices()}, std::pair{m_category, CategoryChoices()},
                                     std::pair{m_order, OrderTypeChoices()}})
            FillList(conn(), q.sql, q.binds, box, true, true);
        const GridQuery methods = PayMethodChoices();
        FillList(conn(), methods.sql, methods.binds, m_method, true, false);
        m_method->insertItem(0, tr("All"));
        m_method->setCurrentIndex(0);
    });
    m_methodPaid->clear();
    const QDate today = QDate::currentDate();
    // The first day of the month: on the 17th, addDays(1 - 17) goes back 16 days to the 1st.
    const QDate first = today.addDays(1 - today.day());
    // General Sale opens on today alone, while Single Item and Summary open on the month so far.
    m_from->setDate(today);
    m_to->setDate(today);
    m_itemFrom->setDate(first);
    m_itemTo->setDate(today);
    m_sumFrom->setDate(first);
    m_sumTo->setDate(today);
    // Only Show List, Report and Print Report follow the report right; the summary buttons and the
    // item Show List are left as they are.
    const bool reports = Session::instance().rights(RightsSection::SaleInvoice).RPT;
    for (QPushButton *b : {m_list, m_report, m_print})
        b->setEnabled(reports);
}

SaleFilter SaleReportScreen::filter() const
{
    return SaleFilter{m_from->date(), m_to->date(), entryId(m_shift), entryId(m_category), entryId(m_order), entryId(m_method)};
}

// The enabled check also stops direct calls when the report right is missing.
void SaleReportScreen::showList()
{
    if (!m_list->isEnabled())
        return;
    Guarded([this] {
        const GridQuery q = SaleList(filter());
        FillGrid(conn(), q.sql, q.binds, m_lines);
        // One width for each of the fourteen list columns; columns given 0 twips are the ones kept
        // out of sight.
        setWidths(m_lines, {540, 1110, 0, 1005, 0, 1110, 645, 705, 5505, 705, 705, 750, 0, 1815});
        const SaleFilter f = filter();
        // The paid-by total appears only when a method is chosen; with "All" the label is emptied.
        m_methodPaid->setText(f.method ? tr("Paid by %1 : %2").arg(selectedName(m_method), MoneyText(MethodPaidOf(conn(), f)))
                                       : QString());
    });
}

void SaleReportScreen::showReport()
{
    if (!m_report->isEnabled())
        return;
    // The report labels carry the captions of the period, shift, category and order type, as
    // FilterCaptions renders them from the filter and the box texts.
    Guarded([this] {
        const SaleFilter f = filter();
        const FilterTexts t = FilterCaptions(f, selectedName(m_shift), selectedName(m_category), selectedName(m_order));
        report::Layout &l = report::layoutFor(QStringLiteral("rptSaleRep"));
        l.setLabel(QStringLiteral("Label22"), t.period);
        l.setLabel(QStringLiteral("Label1"), t.shift);
        l.setLabel(QStringLiteral("Label2"), t.category);
        l.setLabel(QStringLiteral("Label3"), t.orderType);
        const GridQuery q = SaleGroupedReport(f);
        report::ShowReport(l, q.sql, q.binds, false, false);
    }, tr("Printer Problem"));
}

// byItem picks both the layout and the query, and the same captions go to that layout's own label
// names.
void SaleReportScreen::showSummary(bool byItem)
{
    Guarded([&] {
        const SaleFilter f = filter();
        const FilterTexts t = FilterCaptions(f, selectedName(m_shift), selectedName(m_category), selectedName(m_order));
        report::Layout &l = report::layoutFor(byItem ? QStringLiteral("rptSaleSummary2") : QStringLiteral("rptSaleSummary"));
        l.setLabel(QStringLiteral("Label7"), t.period);
        l.setLabel(QStringLiteral("Label10"), t.shift);
        l.setLabel(QStringLiteral("Label11"), t.category);
        l.setLabel(QStringLiteral("Label12"), t.orderType);
        const GridQuery q = byItem ? SaleSummaryByItem(f) : SaleSummaryByCategory(f);
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

// Clearing the model as well as hiding it leaves no stale rows for chooseItem() to pick.
void SaleReportScreen::hideSearch()
{
    m_search->gridModel()->clear();
    m_search->hide();
}

// Runs on each user edit of the code. Blank text hides the popup; text with no match leaves the
// popup as it was. A match fills and shows it and puts the current cell on row 0, column 1, the
// code column that chooseItem() reads.
void SaleReportScreen::searchItem()
{
    const QString typed = m_code->text().trimmed();
    if (typed.isEmpty()) {
        hideSearch();
        return;
    }
    Guarded([&] {
        // Nothing found: the list stays as it was.
        if (CountItemMatches(conn(), typed) == 0)
            return;
        const GridQuery q = ItemSearch(typed);
        FillGrid(conn(), q.sql, q.binds, m_search);
        setWidths(m_search, {0, 390, 4065, 1500});
        m_search->show();
        m_search->setCurrentIndex(m_search->model()->index(0, 1));
    });
}

// Called on a double-click or on Enter in the popup. Column 1 of the current row becomes the code
// and column 2 the name; the popup is always hidden and focus goes back to the code box.
void SaleReportScreen::chooseItem()
{
    const QModelIndex i = m_search->currentIndex();
    if (i.isValid() && m_search->rows() > 0) {
        m_code->setText(m_search->text(i.row(), 1));
        m_name->setText(m_search->text(i.row(), 2));
    }
    hideSearch();
    m_code->setFocus();
}

// An empty code or a disabled button returns silently. A code with no menu item shows an error and
// refocuses the code box, and the grid keeps its last result.
void SaleReportScreen::showItem()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty() || !m_itemList->isEnabled())
        return;
    Guarded([&] {
        if (!MenuItemExists(conn(), code)) {
            ShowMessage(tr("Item with code : ") + code + tr(" does not exist."), MsgIcon::Error, tr("Item??"));
            m_code->setFocus();
            return;
        }
        const GridQuery q = SingleItemSales(code, m_itemFrom->date(), m_itemTo->date());
        FillGrid(conn(), q.sql, q.binds, m_item);
        setWidths(m_item, {0, 1140, 7140, 1230, 990, 2115});
    });
}

// Gathers the period figures and the cafe's name and address, then sends a page stamped with the
// current time straight to the current print target, with no preview.
void SaleReportScreen::printSummary()
{
    if (!m_print->isEnabled())
        return;
    Guarded([this] {
        const PeriodSummary s = SummaryFigures(conn(), m_sumFrom->date(), m_sumTo->date());
        const CafeSettings cafe(conn());
        report::PrintTarget::current().print(
            SummaryPage(s, cafe.cafeName(), cafe.address(), m_sumFrom->date(), m_sumTo->date(), QDateTime::currentDateTime()));
    }, tr("Printer Problem"));
}

bool SaleReportScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter in the code box only moves focus into the popup while it is visible; otherwise the
        // key goes on to the box.
        if (watched == m_code && enter && m_search->isVisible()) {
            m_search->setFocus();
            return true;
        }
        if (watched == m_search && enter) {
            chooseItem();
            return true;
        }
        if (watched == m_search && key == Qt::Key_Escape) {
            hideSearch();
            m_code->setFocus();
            return true;
        }
    }
    // When focus leaves the popup for a widget outside it, hiding is queued. The queued check runs
    // after the focus change settles and hides only if the popup has not taken focus back.
    if (watched == m_search && event->type() == QEvent::FocusOut && m_search->isVisible() && !m_search->isAncestorOf(QApplication::focusWidget()))
        QMetaObject::invokeMethod(this, [this] {
            if (!m_search->hasFocus())
                hideSearch();
        }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::salesreports
