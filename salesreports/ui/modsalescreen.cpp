/*
 * Shows one category's items ranked by net sale over the ticked months of a year, as a grid, a bar
 * chart and a printable report that carries a picture of the chart. open() hands a factory and
 * load() to showChild. load() fills the category and year boxes, then calls loadMonths(), which
 * lists the year's months all ticked and ends in refresh(). refresh() queries the items into
 * m_items, fills the grid and calls draw(), which rebuilds the chart from the same list. m_loading
 * keeps the combo and tick signals quiet while code fills them, so each fill runs the query once
 * instead of once per item.
 */
#include "salesreports/ui/modsalescreen.h"
#include "common/ui/grid.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/showreport.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "reports/layouts.h"
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace qm::salesreports {

namespace {

// Holds the single screen; QPointer turns null when the widget is destroyed, so instance() returns
// null once the screen is gone.
QPointer<ModSaleScreen> &theScreen()
{
    static QPointer<ModSaleScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }


} // namespace

ModSaleScreen *ModSaleScreen::instance() { return theScreen(); }

// The second callback given to showChild is load(), so the combos, month list, grid and chart are
// filled there and not in the constructor.
ModSaleScreen *ModSaleScreen::open(ScreenHost *main)
{
    return showChild<ModSaleScreen>(main, theScreen(), [main] { return new ModSaleScreen(main); },
                            [](ModSaleScreen *s) { s->load(); });
}

ModSaleScreen::ModSaleScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmModSale"));
    setWindowTitle(tr("Mod of sale"));
    setStyleSheet(QStringLiteral("#modBar { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("modBar"));
    auto *h = new QHBoxLayout(bar);
    auto *heading = new QLabel(tr("Mode of Sale"), bar);
    heading->setObjectName(QStringLiteral("heading"));
    h->addWidget(heading);
    h->addSpacing(16);
    auto *filters = new QVBoxLayout();
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(tr("Category"), bar));
    m_category = new QComboBox(bar);
    m_category->setObjectName(QStringLiteral("Combo1"));
    m_category->setMinimumWidth(180);
    row->addWidget(m_category);
    row->addSpacing(12);
    row->addWidget(new QLabel(tr("Year:"), bar));
    m_year = new QComboBox(bar);
    m_year->setObjectName(QStringLiteral("Combo2"));
    // eventFilter watches this box and drops typed characters, so a year can only be picked from
    // the list.
    m_year->installEventFilter(this);
    row->addWidget(m_year);
    row->addStretch(1);
    filters->addLayout(row);
    h->addLayout(filters);
    h->addWidget(new QLabel(tr("Month:"), bar), 0, Qt::AlignTop);
    m_months = new QListWidget(bar);
    m_months->setObjectName(QStringLiteral("List1"));
    // Months run top to bottom and wrap into further columns inside the fixed 360x96 box.
    m_months->setFlow(QListView::TopToBottom);
    m_months->setWrapping(true);
    m_months->setResizeMode(QListView::Adjust);
    m_months->setFixedSize(360, 96);
    h->addWidget(m_months);
    auto *buttons = new QGridLayout();
    m_show = makeButton(bar, "WB3", tr("Show"));
    m_flip = makeButton(bar, "WB1", tr("Rows <> Columns"));
    m_report = makeButton(bar, "WB2", tr("Report"));
    m_copy = makeButton(bar, "cmdCopyChart", tr("Copy Chart"));
    m_copy->setToolTip(tr("Copy the chart to the clipboard as a picture"));
    m_close = makeButton(bar, "WB4", tr("Close"));
    buttons->addWidget(m_show, 0, 0);
    buttons->addWidget(m_flip, 0, 1);
    buttons->addWidget(m_report, 1, 0);
    buttons->addWidget(m_copy, 1, 1);
    buttons->addWidget(m_close, 2, 1);
    h->addLayout(buttons);
    outer->addWidget(bar);

    auto *body = new QHBoxLayout();
    // The view gets a fresh QChart once; draw() empties and refills that same chart on every call.
    m_chart = new QChartView(new QChart(), this);
    m_chart->setObjectName(QStringLiteral("MSChart1"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    // Right-clicking shows the widget's own actions, which here is only Copy Chart.
    m_chart->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copyAction = new QAction(tr("Copy Chart"), m_chart);
    connect(copyAction, &QAction::triggered, this, &ModSaleScreen::copyChart);
    m_chart->addAction(copyAction);
    body->addWidget(m_chart, 3);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("MSHG"));
    body->addWidget(m_grid, 1);
    outer->addLayout(body, 1);

    // Each handler does nothing while m_loading is set. A category change queries again, a year
    // change reloads the months, which ends in refresh(), and ticking or unticking a month queries
    // again.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            refresh();
    });
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            loadMonths();
    });
    connect(m_months, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            refresh();
    });
    connect(m_show, &QPushButton::clicked, this, &ModSaleScreen::refresh);
    connect(m_flip, &QPushButton::clicked, this, &ModSaleScreen::flip);
    connect(m_report, &QPushButton::clicked, this, &ModSaleScreen::showReport);
    connect(m_copy, &QPushButton::clicked, this, &ModSaleScreen::copyChart);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

// m_loading stays set through the fills and the default picks, so their index changes are ignored;
// loadMonths() is then called directly because the year change it would have answered was skipped.
void ModSaleScreen::load()
{
    m_loading = true;
    Guarded([this] {
        m_category->clear();
        for (const ListEntry &e : ModSaleCategoryEntries(conn()))
            m_category->addItem(e.text, e.id);
        const GridQuery y = ModSaleYears();
        FillList(conn(), y.sql, y.binds, m_year, false, false);
    });
    // The third category as the screen always opened on, or the first there is.
    m_category->setCurrentIndex(m_category->count() >= 3 ? 2 : 0);
    // If no listed year matches the current year, the current year is added, so the year box
    // always opens on it, even when it has no sales.
    const QString thisYear = QString::number(QDate::currentDate().year());
    if (m_year->findText(thisYear) < 0)
        m_year->addItem(thisYear);
    m_year->setCurrentIndex(m_year->findText(thisYear));
    m_loading = false;
    loadMonths();
}

// The id stored with the chosen category entry, read as an integer.
qint64 ModSaleScreen::category() const { return selectedId(m_category).toLongLong(); }
QString ModSaleScreen::year() const { return m_year->currentText().trimmed(); }

// Rebuilds the month list for the chosen year with every month ticked. m_loading stops each new
// item's tick from calling refresh(), and a single refresh() runs at the end.
void ModSaleScreen::loadMonths()
{
    m_loading = true;
    m_months->clear();
    Guarded([this] {
        for (const QString &m : ModSaleMonths(conn(), year())) {
            auto *item = new QListWidgetItem(m, m_months);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    });
    // A current row is set only when the year has at least one month.
    if (m_months->count() > 0)
        m_months->setCurrentRow(0);
    m_loading = false;
    refresh();
}

// The texts of the ticked months, in list order. With nothing ticked the list is empty, and that
// empty list is what the query and the report receive.
QStringList ModSaleScreen::tickedMonths() const
{
    QStringList months;
    for (int i = 0; i < m_months->count(); ++i)
        if (m_months->item(i)->checkState() == Qt::Checked)
            months << m_months->item(i)->text();
    return months;
}

// Queries items for the category, year and ticked months into m_items. The grid gets two named
// columns, item and net sale, and draw() works from the same m_items, so grid and chart always
// show the same result.
void ModSaleScreen::refresh()
{
    Guarded([this] {
        BusyPointer busy;
        m_items = ModSaleItems(conn(), category(), year(), tickedMonths());
    });
    QList<QVariantList> rows;
    for (const ItemSale &i : m_items)
        rows << QVariantList{i.item, i.netSale};
    m_grid->gridModel()->setRows({QStringLiteral("MName"), QStringLiteral("NetSale")}, rows);
    m_grid->setColumnWidthTwips(0, 0);
    m_grid->setColumnWidthTwips(1, 2000);
    m_grid->setColumnWidthTwips(2, 600);
    m_grid->fitColumnsToContent();
    draw();
}

// Only the chart's orientation changes; nothing is queried again.
void ModSaleScreen::flip()
{
    m_rowsAsSeries = !m_rowsAsSeries;
    draw();
}

// Every series and axis is removed first so a redraw never stacks on the last one. One QBarSeries
// is then built in the orientation that m_rowsAsSeries picks.
void ModSaleScreen::draw()
{
    QChart *chart = m_chart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    auto *series = new QBarSeries(chart);
    QStringList categories;
    double top = 0;
    if (m_rowsAsSeries) {
        // One bar series an item, side by side, named in the legend.
        for (const ItemSale &i : m_items) {
            auto *set = new QBarSet(i.item);
            *set << i.netSale;
            series->append(set);
            top = std::max(top, i.netSale);
        }
        categories << tr("Net Sale");
    } else {
        auto *set = new QBarSet(tr("Net Sale"));
        for (const ItemSale &i : m_items) {
            *set << i.netSale;
            categories << i.item;
            top = std::max(top, i.netSale);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis(chart);
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis(chart);
    // Leaves a tenth of headroom over the tallest bar: a top of 500 gives 0 to 550 before
    // applyNiceNumbers rounds the ends. With no items, or no sum above zero, the range is 0 to 1.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.2f"));
    y->setTitleText(tr("Net Sale"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    // The title is the category name and the year, for example "Drinks, 2024".
    chart->setTitle(QStringLiteral("%1, %2").arg(ModSaleCategoryName(m_category->currentText(), selectedId(m_category)), year()));
}

void ModSaleScreen::copyChart()
{
    // grab() takes the view's current pixels, so the copied picture is the chart as it is shown,
    // at its present size.
    QApplication::clipboard()->setImage(m_chart->grab().toImage());
}

// Sets the heading labels from the category, year and ticked months, and saves the chart as a PNG
// whose path goes to Image1. It then opens rptSaleMod over the report query for the same filters.
void ModSaleScreen::showReport()
{
    Guarded([this] {
        const QStringList months = tickedMonths();
        report::Layout &l = report::layoutFor(QStringLiteral("rptSaleMod"));
        const QString name = ModSaleCategoryName(m_category->currentText(), selectedId(m_category));
        l.setLabel(QStringLiteral("Label1"), QStringLiteral("Category : ") + name + QStringLiteral(",   Year : ") + year());
        l.setLabel(QStringLiteral("Label2"), ModSaleMonthsText(months));
        // The chart as drawn now, in a file of this screen's own.
        static int made = 0;
        // The counter is function-static, so it rises on each report whichever instance asks.
        // Every report therefore gets a new file name: chart1.png, then chart2.png. The files sit
        // in the m_pictures temporary directory.
        const QString picture = m_pictures.filePath(QStringLiteral("chart%1.png").arg(++made));
        // A fixed 1100x520 canvas filled white, so the saved picture does not depend on the window
        // size; the view is scaled into it.
        QImage image(QSize(1100, 520), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            m_chart->render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())), m_chart->rect());
        }
        image.save(picture, "PNG");
        l.setLabel(QStringLiteral("Image1"), picture);
        const GridQuery q = ModSaleReport(category(), year(), months);
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

bool ModSaleScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The year is picked, never typed.
    if (watched == m_year && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Only keys whose text begins with a printable character are swallowed. Arrows, Page Up
        // and Down and Enter still reach the combo, so the keyboard can still move between years.
        if (!k->text().isEmpty() && k->text().at(0).isPrint())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::salesreports
