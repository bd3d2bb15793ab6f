/*
 * Two report screens on the stock tables, plus one stand-alone report. StockFlowScreen lists the
 * main store's purchases and issues in a grid filtered by date range, shift and item code, and
 * prints the same filter as a report. On its Item tab it traces one item's opening, purchased,
 * issued, counted and closing figures from a chosen day. StockPointScreen has four tabs, each with
 * a section list, dates where needed and a Report button, for present stock, issued, consumed and
 * recipe consumption per section. Each screen keeps one live instance in a QPointer; load()
 * refills lists and enables buttons from the purchase report right.
 */
#include "stock/ui/stockreportscreens.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/showreport.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "db/stockprocs.h"
#include "reports/layouts.h"
#include "stock/card.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::stock {

namespace {

// Each query here uses the connection the session returns at call time.
QSqlDatabase conn() { return Session::instance().Conn(); }

// The rules match by object name and by a dynamic property: the banner label, the traceFigures
// frame, and any QLabel inside it whose figure property is true, which the constructor sets on
// each figure label.
const QString kStyle = QStringLiteral("QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                      "QFrame#traceFigures { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                      "QFrame#traceFigures QLabel[figure=\"true\"] { font-size: 16px; font-weight: 700; }"
                                      "QPushButton { padding: 6px 14px; font-weight: 600; }");

// Null once the screen is destroyed, so showChild never sees a dangling pointer.
QPointer<StockFlowScreen> &theFlow()
{
    static QPointer<StockFlowScreen> s;
    return s;
}
QPointer<StockPointScreen> &thePoint()
{
    static QPointer<StockPointScreen> s;
    return s;
}

// The object name "banner" is what the QLabel#banner rule in kStyle matches.
QLabel *banner(QWidget *parent, const QString &text)
{
    auto *b = new QLabel(text, parent);
    b->setObjectName(QStringLiteral("banner"));
    return b;
}

// Both the section lists and the shift list are built here; the shift list then lowers its minimum
// width.
QComboBox *sectionList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(220);
    KeyFilter::install(c, KeyFilterKind::ListOnly);
    return c;
}

// The name part of the chosen entry; `blank` for the blank entry.
QString entryName(const QComboBox *box, const QString &blank)
{
    // An invalid id means the blank entry or no choice, and then the caller's text replaces the
    // name; issued() passes "All", so the blank entry prints as All.
    const QString name = selectedName(box);
    return selectedId(box).isValid() ? name : blank;
}

// Every button on both screens follows the purchase report right, read again on each call.
bool allowed() { return Session::instance().rights(RightsSection::Purchase).RPT; }

} // namespace

// --- Stock flow and trace ---

StockFlowScreen *StockFlowScreen::instance() { return theFlow(); }

// The setup callback passed to showChild calls load(); the tab index is applied on every open, so
// callers pick the page that comes up.
StockFlowScreen *StockFlowScreen::open(ScreenHost *main, int tab)
{
    StockFlowScreen *s = showChild<StockFlowScreen>(main, theFlow(), [main] { return new StockFlowScreen(main); },
                                                    [](StockFlowScreen *f) { f->load(); });
    s->m_tabs->setCurrentIndex(tab);
    return s;
}

StockFlowScreen::StockFlowScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmStockFlow"));
    setWindowTitle(tr("Stock Flow"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(banner(this, tr("STOCK FLOW")));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    outer->addWidget(m_tabs, 1);

    // Purchase and issue
    auto *flow = new QWidget(m_tabs);
    auto *fl = new QVBoxLayout(flow);
    auto *filters = new QHBoxLayout();
    m_byDate = new QCheckBox(tr("Date"), flow);
    m_byDate->setObjectName(QStringLiteral("Check1"));
    auto *dates = new QFrame(flow);
    auto *dl = new QHBoxLayout(dates);
    dl->setContentsMargins(0, 0, 0, 0);
    m_from = makeDatePicker(dates, "Dt1");
    m_to = makeDatePicker(dates, "Dt2");
    dl->addWidget(new QLabel(tr("From:"), dates));
    dl->addWidget(m_from);
    dl->addWidget(new QLabel(tr("To:"), dates));
    dl->addWidget(m_to);
    // Only the enabled state follows the tick; the dates still feed filter(), which carries byDate
    // so the query can ignore them.
    connect(m_byDate, &QCheckBox::toggled, dates, &QWidget::setEnabled);
    m_byShift = new QCheckBox(tr("Shift"), flow);
    m_byShift->setObjectName(QStringLiteral("Check2"));
    m_shift = sectionList(flow, "Combo1");
    m_shift->setMinimumWidth(160);
    connect(m_byShift, &QCheckBox::toggled, m_shift, &QWidget::setEnabled);
    m_byItem = new QCheckBox(tr("Item"), flow);
    m_byItem->setObjectName(QStringLiteral("Check3"));
    auto *item = new QFrame(flow);
    auto *il = new QHBoxLayout(item);
    il->setContentsMargins(0, 0, 0, 0);
    m_code = new QLineEdit(item);
    m_code->setObjectName(QStringLiteral("Text1"));
    m_code->setMaximumWidth(110);
    KeyFilter::install(m_code, KeyFilterKind::Safe);
    m_name = new QLineEdit(item);
    m_name->setObjectName(QStringLiteral("Text2"));
    m_name->setReadOnly(true);
    il->addWidget(new QLabel(tr("Code:From:"), item));
    il->addWidget(m_code);
    il->addWidget(new QLabel(tr("Item Name:"), item));
    il->addWidget(m_name, 1);
    connect(m_byItem, &QCheckBox::toggled, item, &QWidget::setEnabled);
    // The name shows only when a found item's code equals the trimmed text exactly. Typing 10 when
    // items 10 and 105 are found shows the name of item 10, and typing 1 shows nothing. A lookup
    // failing inside Guarded leaves the name empty.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &typed) {
        QString name;
        Guarded([&] {
            for (const StockItemInfo &i : FindStockItems(conn(), typed.trimmed()))
                if (i.code == typed.trimmed())
                    name = i.name;
        });
        m_name->setText(name);
    });
    m_show = makeButton(flow, "Command1", tr("Show List"));
    m_report = makeButton(flow, "Command2", tr("Report"));
    // The filter widgets go in on one row, with the item frame taking the spare width ahead of the
    // two buttons.
    for (QWidget *w : std::initializer_list<QWidget *>{m_byDate, dates, m_byShift, m_shift, m_byItem})
        filters->addWidget(w);
    filters->addWidget(item, 1);
    filters->addWidget(m_show);
    filters->addWidget(m_report);
    fl->addLayout(filters);
    m_list = new DataGrid(flow);
    m_list->setObjectName(QStringLiteral("MSL"));
    fl->addWidget(m_list, 1);
    m_tabs->addTab(flow, tr("Purchase and Issue"));
    // Both buttons also re-check their own enabled state, so a call that does not come from a
    // click still respects the right.
    connect(m_show, &QPushButton::clicked, this, &StockFlowScreen::showList);
    connect(m_report, &QPushButton::clicked, this, &StockFlowScreen::report);

    // Item trace
    auto *tracePage = new QWidget(m_tabs);
    auto *tl = new QGridLayout(tracePage);
    auto *top = new QHBoxLayout();
    m_traceDay = makeDatePicker(tracePage, "DTP1");
    m_search = new QLineEdit(tracePage);
    m_search->setObjectName(QStringLiteral("Text4"));
    KeyFilter::install(m_search, KeyFilterKind::Safe);
    top->addWidget(new QLabel(tr("From Date:"), tracePage));
    top->addWidget(m_traceDay);
    top->addSpacing(24);
    top->addWidget(new QLabel(tr("Search by Item Name:"), tracePage));
    top->addWidget(m_search, 1);
    tl->addLayout(top, 0, 0, 1, 2);
    m_items = new DataGrid(tracePage);
    m_items->setObjectName(QStringLiteral("MSS"));
    tl->addWidget(m_items, 1, 0);
    auto *figures = new QFrame(tracePage);
    figures->setObjectName(QStringLiteral("traceFigures"));
    auto *fg = new QGridLayout(figures);
    m_traced = new QLabel(tr("Select an item"), figures);
    m_traced->setObjectName(QStringLiteral("tracedItem"));
    m_traced->setWordWrap(true);
    m_traced->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #1d4e57;"));
    fg->addWidget(m_traced, 0, 0, 1, 3);
    fg->addWidget(new QLabel(tr("Qty"), figures), 1, 1, Qt::AlignRight);
    fg->addWidget(new QLabel(tr("Units"), figures), 1, 2, Qt::AlignRight);
    // What counts corrected since the day sits above the closing figure.
    const struct {
        const char *caption;
        int qtyLabel, unitsLabel;
    } rows[] = {{"Opening:", 8, 12}, {"Purchased:", 9, 13}, {"Issued:", 10, 14}, {"Counted:", 17, 18}, {"Closing:", 11, 15}};
    for (int r = 0; r < 5; ++r) {
        fg->addWidget(new QLabel(tr(rows[r].caption), figures), r + 2, 0);
        for (int c = 0; c < 2; ++c) {
            auto *l = new QLabel(figures);
            // The label object names come from the table, so the Opening row gets Label8 for packs
            // and Label12 for units.
            l->setObjectName(QStringLiteral("Label%1").arg(c == 0 ? rows[r].qtyLabel : rows[r].unitsLabel));
            l->setProperty("figure", true);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setMinimumWidth(90);
            fg->addWidget(l, r + 2, c + 1);
            // Column 0 of m_figures holds packs and column 1 holds units; trace() fills them in
            // the same row order as this table.
            m_figures[r][c] = l;
        }
    }
    // Kept hidden but still set by trace() to the item's pack figure.
    m_pack = new QLabel(figures);
    m_pack->setObjectName(QStringLiteral("Label16"));
    m_pack->hide();
    fg->setRowStretch(7, 1);
    tl->addWidget(figures, 1, 1, Qt::AlignTop);
    tl->setColumnStretch(0, 3);
    tl->setColumnStretch(1, 1);
    m_tabs->addTab(tracePage, tr("Item"));
    // Each keystroke in the search box reruns the item query and refills the grid.
    connect(m_search, &QLineEdit::textChanged, this, &StockFlowScreen::fillItems);
    // The figures follow the current row, moved by a click or by the arrow keys.
    connect(m_items->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &StockFlowScreen::trace);
    // A new day is traced only while a row is current, so a cleared panel stays cleared.
    connect(m_traceDay, &QDateEdit::dateChanged, this, [this] {
        if (m_items->currentIndex().isValid())
            trace();
    });

    // An empty third page; open() can still select it by index.
    m_tabs->addTab(new QWidget(m_tabs), tr("Extra"));

    auto *bottom = new QHBoxLayout();
    auto *close = makeButton(this, "Command5", tr("Close"));
    bottom->addStretch(1);
    bottom->addWidget(close);
    outer->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

// The filters reset to Date ticked and Shift and Item unticked. The shift list and item frame are
// disabled directly, because setChecked(false) on a box already unticked emits no toggled signal.
void StockFlowScreen::load()
{
    // The main store's figures as they are, before they are shown or traced.
    Guarded([] {
        BusyPointer busy;
        RecountAllStock(conn());
    });
    m_byDate->setChecked(true);
    m_byShift->setChecked(false);
    m_byItem->setChecked(false);
    m_shift->setEnabled(false);
    // The code box's parent is the item frame, so this disables the code and name boxes together.
    m_code->parentWidget()->setEnabled(false);
    m_code->clear();
    m_search->clear();
    for (QDateEdit *d : {m_from, m_to, m_traceDay})
        d->setDate(QDate::currentDate());
    Guarded([this] {
        const GridQuery shifts = ShiftList();
        FillList(conn(), shifts.sql, shifts.binds, m_shift, true, false);
    });
    // fillItems() ends with trace(), which clears the figures when the new list has no current
    // row.
    fillItems();
    m_show->setEnabled(allowed());
    m_report->setEnabled(allowed());
}

// byShift holds only when the box is ticked and a real shift is chosen, so a ticked box on the
// blank entry counts as all shifts. The shift id is read either way, and an invalid id gives 0
// from toInt.
FlowFilter StockFlowScreen::filter() const
{
    FlowFilter f;
    f.byDate = m_byDate->isChecked();
    f.from = m_from->date();
    f.to = m_to->date();
    f.byShift = m_byShift->isChecked() && selectedId(m_shift).isValid();
    f.shift = selectedId(m_shift).toInt();
    f.byItem = m_byItem->isChecked();
    f.code = m_code->text().trimmed();
    return f;
}

void StockFlowScreen::showList()
{
    if (!m_show->isEnabled())
        return;
    Guarded([this] {
        BusyPointer busy;
        const GridQuery q = StockFlowList(conn(), filter());
        FillGrid(conn(), q.sql, q.binds, m_list);
        // Fixed widths go in first, then fitColumnsToContent adjusts them, and column 2 takes
        // whatever width is left.
        const QList<int> widths{0, 600, 2265, 1050, 1110, 1260, 1500, 1170, 930, 885, 1125, 1350};
        for (int i = 0; i < widths.size(); ++i)
            m_list->setColumnWidthTwips(i, widths[i]);
        m_list->fitColumnsToContent();
        m_list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    });
}

// The rows come from the same filter() as the on-screen list. The date label always shows the
// From/To range, and the category label is fixed to All.
void StockFlowScreen::report()
{
    if (!m_report->isEnabled())
        return;
    Guarded([this] {
        BusyPointer busy;
        report::Layout &l = report::layoutFor(QStringLiteral("rptStockFlow"));
        l.setLabel(QStringLiteral("Label22"), QStringLiteral("From date: %1  To Date : %2").arg(DateText(m_from->date()), DateText(m_to->date())));
        l.setLabel(QStringLiteral("Label1"), m_byShift->isChecked() ? QStringLiteral("Shift : ") + m_shift->currentText()
                                                                    : QStringLiteral("Shifts: All Shifts "));
        l.setLabel(QStringLiteral("Label2"), QStringLiteral("Category : All "));
        const GridQuery q = StockFlowReport(conn(), filter());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

// Refills the trace list from the search text, then calls trace() so the figures match the
// refilled list.
void StockFlowScreen::fillItems()
{
    Guarded([this] {
        const GridQuery q = TraceItems(m_search->text());
        FillGrid(conn(), q.sql, q.binds, m_items);
        const QList<int> widths{0, 600, 2000, 1000, 1000};
        for (int i = 0; i < widths.size(); ++i)
            m_items->setColumnWidthTwips(i, widths[i]);
        m_items->fitColumnsToContent();
        m_items->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    });
    trace();
}

// Reads the code from column 1 and the name from column 2 of the current row, queries the item's
// trace from the chosen day, and writes each figure's packs and units into its row. When the query
// fails, the function returns after the caption is already set.
void StockFlowScreen::trace()
{
    const QModelIndex i = m_items->currentIndex();
    // The row count is checked too, so an empty grid clears the figures even if an index is still
    // reported.
    if (!i.isValid() || m_items->rows() == 0) {
        // A new list: no figures until an item of it is chosen.
        m_traced->setText(tr("Select an item"));
        for (auto &row : m_figures)
            for (QLabel *l : row)
                l->clear();
        m_pack->clear();
        return;
    }
    const QString code = m_items->text(i.row(), 1);
    m_traced->setText(QStringLiteral("%1  %2").arg(code, m_items->text(i.row(), 2)));
    ItemTrace t;
    if (!Guarded([&] { t = TraceItem(conn(), code, m_traceDay->date()); }))
        return;
    // Must stay in the order of the rows table in the constructor: opening, purchased, issued,
    // counted, closing.
    const PacksUnits shown[5] = {t.opening, t.purchased, t.issued, t.counted, t.closing};
    for (int r = 0; r < 5; ++r) {
        m_figures[r][0]->setText(QuantityText(shown[r].packs));
        m_figures[r][1]->setText(QuantityText(shown[r].units));
    }
    m_pack->setText(QuantityText(t.pack));
}

// --- Section stock ---

StockPointScreen *StockPointScreen::instance() { return thePoint(); }

// Like the flow screen: the callback calls load(), and the requested tab is selected on every
// open.
StockPointScreen *StockPointScreen::open(ScreenHost *main, int tab)
{
    StockPointScreen *s = showChild<StockPointScreen>(main, thePoint(), [main] { return new StockPointScreen(main); },
                                                      [](StockPointScreen *p) { p->load(); });
    s->m_tabs->setCurrentIndex(tab);
    return s;
}

// The tab frame is capped at 720 pixels wide and centred between two stretches weighted 1 to its
// 3.
StockPointScreen::StockPointScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmStockPoint"));
    setWindowTitle(tr("Stock Point"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(banner(this, tr("SECTION STOCK")));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setMaximumWidth(720);
    auto *fl = new QVBoxLayout(frame);
    m_tabs = new QTabWidget(frame);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    fl->addWidget(m_tabs);
    auto *centre = new QHBoxLayout();
    centre->addStretch(1);
    centre->addWidget(frame, 3);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    // Per-tab object names. The froms and tos lists have three entries because tab 0, present
    // stock, has no dates, so tab t uses index t - 1.
    const char *lists[] = {"Combo1", "Combo2", "Combo3", "Combo4"};
    const char *buttons[] = {"WanButton1", "WanButton2", "WanButton3", "WanButton4"};
    const char *froms[] = {"Dt1", "DTS1", "DTC1"};
    const char *tos[] = {"DT2", "DTs2", "DTC2"};
    const char *titles[] = {"Present Stock", "Stock Issued", "Stock Consumed", "Consumed by Recipe"};
    for (int t = 0; t < 4; ++t) {
        auto *page = new QWidget(m_tabs);
        auto *g = new QGridLayout(page);
        int row = 0;
        // Only the Stock Consumed tab gets the kind radio buttons, placed above its section list.
        if (t == 2) {
            auto *kinds = new QHBoxLayout();
            m_all = new QRadioButton(tr("All"), page);
            m_all->setObjectName(QStringLiteral("Option1"));
            m_consumed = new QRadioButton(tr("Consumed"), page);
            m_consumed->setObjectName(QStringLiteral("Option2"));
            m_wasted = new QRadioButton(tr("Waistage"), page);
            m_wasted->setObjectName(QStringLiteral("Option3"));
            for (QRadioButton *b : {m_all, m_consumed, m_wasted})
                kinds->addWidget(b);
            kinds->addStretch(1);
            g->addWidget(new QLabel(tr("Type:"), page), row, 0);
            g->addLayout(kinds, row++, 1);
        }
        m_sections[t] = sectionList(page, lists[t]);
        g->addWidget(new QLabel(tr("Section:"), page), row, 0);
        g->addWidget(m_sections[t], row++, 1);
        // m_from and m_to index 0 is issued, 1 is consumed and 2 is recipe consumption.
        if (t > 0) {
            m_from[t - 1] = makeDatePicker(page, froms[t - 1]);
            m_to[t - 1] = makeDatePicker(page, tos[t - 1]);
            g->addWidget(new QLabel(tr("From Date:"), page), row, 0);
            g->addWidget(m_from[t - 1], row++, 1);
            g->addWidget(new QLabel(tr("To Date:"), page), row, 0);
            g->addWidget(m_to[t - 1], row++, 1);
        }
        m_reports[t] = makeButton(page, buttons[t], tr("Report"));
        g->addWidget(m_reports[t], row++, 1, Qt::AlignRight);
        // An empty stretch row below the button keeps the fields at the top of the page.
        g->setRowStretch(row, 1);
        g->setColumnStretch(1, 1);
        m_tabs->addTab(page, tr(titles[t]));
    }
    connect(m_reports[0], &QPushButton::clicked, this, &StockPointScreen::presentStock);
    connect(m_reports[1], &QPushButton::clicked, this, &StockPointScreen::issued);
    connect(m_reports[2], &QPushButton::clicked, this, &StockPointScreen::consumed);
    connect(m_reports[3], &QPushButton::clicked, this, &StockPointScreen::recipeUse);

    auto *bottom = new QHBoxLayout();
    auto *close = makeButton(this, "Command5", tr("Close"));
    bottom->addStretch(1);
    bottom->addWidget(close);
    outer->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

// One section query fills all four lists.
void StockPointScreen::load()
{
    Guarded([this] {
        const GridQuery sections = SectionList();
        // The issued and consumed reports may cover every section (the blank entry).
        for (int t = 0; t < 4; ++t)
            FillList(conn(), sections.sql, sections.binds, m_sections[t], true, t == 1 || t == 2);
    });
    const QDate today = QDate::currentDate();
    for (int t = 0; t < 3; ++t) {
        // Every date range defaults to day 1 of the current month through today.
        m_from[t]->setDate(QDate(today.year(), today.month(), 1));
        m_to[t]->setDate(today);
    }
    // The consumed report starts on All each time the screen is loaded.
    m_all->setChecked(true);
    for (QPushButton *b : m_reports)
        b->setEnabled(allowed());
}

// Needs a real section chosen; without one it returns silently. The id was checked, so the label
// always gets the section's name here.
void StockPointScreen::presentStock()
{
    if (!m_reports[0]->isEnabled() || !selectedId(m_sections[0]).isValid())
        return;
    Guarded([this] {
        report::Layout &l = report::layoutFor(QStringLiteral("rptStockPoint"));
        l.setLabel(QStringLiteral("Label7"), entryName(m_sections[0], QString()));
        const GridQuery q = SectionPresentStock(conn(), selectedId(m_sections[0]).toLongLong());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

// No section check here: the blank entry passes its invalid id, which toLongLong turns into 0, and
// the label reads All.
void StockPointScreen::issued()
{
    if (!m_reports[1]->isEnabled())
        return;
    Guarded([this] {
        report::Layout &l = report::layoutFor(QStringLiteral("rptSecIssued"));
        l.setLabel(QStringLiteral("Label7"), entryName(m_sections[1], QStringLiteral("All")));
        l.setLabel(QStringLiteral("Label27"), DateText(m_from[0]->date()));
        l.setLabel(QStringLiteral("Label28"), DateText(m_to[0]->date()));
        const GridQuery q = SectionIssued(conn(), selectedId(m_sections[1]).toLongLong(), m_from[0]->date(), m_to[0]->date());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

void StockPointScreen::consumed()
{
    if (!m_reports[2]->isEnabled())
        return;
    Guarded([this] {
        // Maps the radio buttons to 1 for consumed, 2 for wastage and 0 for all; with All chosen,
        // both checks fail and kind is 0.
        const int kind = m_consumed->isChecked() ? 1 : m_wasted->isChecked() ? 2 : 0;
        report::Layout &l = report::layoutFor(QStringLiteral("rptSecConsumed"));
        l.setLabel(QStringLiteral("Label7"), entryName(m_sections[2], QStringLiteral("All")));
        l.setLabel(QStringLiteral("Label11"), kind == 1 ? QStringLiteral("Consumed") : kind == 2 ? QStringLiteral("Waistage") : QStringLiteral("All"));
        l.setLabel(QStringLiteral("Label27"), DateText(m_from[1]->date()));
        l.setLabel(QStringLiteral("Label28"), DateText(m_to[1]->date()));
        const GridQuery q = SectionConsumed(conn(), selectedId(m_sections[2]).toLongLong(), kind, m_from[1]->date(), m_to[1]->date());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

// Like present stock, this needs a real section and returns silently without one.
void StockPointScreen::recipeUse()
{
    if (!m_reports[3]->isEnabled() || !selectedId(m_sections[3]).isValid())
        return;
    Guarded([this] {
        report::Layout &l = report::layoutFor(QStringLiteral("rptSecRecCons"));
        l.setLabel(QStringLiteral("Label7"), entryName(m_sections[3], QString()));
        l.setLabel(QStringLiteral("Label27"), DateText(m_from[2]->date()));
        l.setLabel(QStringLiteral("Label28"), DateText(m_to[2]->date()));
        const GridQuery q = SectionRecipeUse(conn(), selectedId(m_sections[3]).toLongLong(), m_from[2]->date(), m_to[2]->date());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

// --- Stock value ---

void ShowStockValue()
{
    // Recounts all stock under a busy pointer first, so the value report reads current figures.
    Guarded([] {
        BusyPointer busy;
        RecountAllStock(conn());
        const GridQuery q = StockValueReport(conn());
        report::ShowReport(report::layoutFor(QStringLiteral("rptStock")), q.sql, q.binds, true, true);
    }, QObject::tr("Printer Problem"));
}

} // namespace qm::stock
