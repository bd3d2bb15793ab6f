/*
 * Lists the main store's items at or under their minimum, grouped by supplier, in one shared
 * screen that opening always refreshes. refresh and report both read LowStockList and pass the
 * items through fill, which blanks repeated supplier names, hides and sizes columns, and writes a
 * summary of counts and value. Report is enabled by the Purchase section's RPT right and fetches
 * the list again before printing it.
 */
#include "stock/ui/lowstockscreen.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/report/prepare.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/ui/showreport.h"
#include "reports/layouts.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace qm::stock {

namespace {

QSqlDatabase conn() { return Session::instance().Conn(); }

QPointer<LowStockScreen> &theScreen()
{
    static QPointer<LowStockScreen> s;
    return s;
}

// The right is read once, in the constructor, to enable Report.
bool allowed() { return Session::instance().rights(RightsSection::Purchase).RPT; }

// Fields of LowStockFields() the grid does not show: the supplier's number,
// address and contact (the printed order has them).
const QList<int> kHidden{0, 2, 3};

} // namespace

LowStockScreen *LowStockScreen::instance() { return theScreen(); }

LowStockScreen *LowStockScreen::open(ScreenHost *main)
{
    // The list is fetched again on every open, including when an existing screen is shown again.
    LowStockScreen *s = showChild<LowStockScreen>(main, theScreen(), [main] { return new LowStockScreen(main); });
    s->refresh();
    return s;
}

LowStockScreen::LowStockScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmLowStock"));
    setWindowTitle(tr("Low Stock"));
    setStyleSheet(QStringLiteral("QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLabel#lblSummary { font-size: 14px; font-weight: 600; color: #22313a; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *banner = new QLabel(tr("LOW STOCK"), this);
    banner->setObjectName(QStringLiteral("banner"));
    outer->addWidget(banner);
    auto *about = new QLabel(tr("Items of the main store at or under their minimum quantity, by the supplier they were "
                                "last bought from, with the quantity to order."),
                             this);
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral("color: #4a5a63;"));
    outer->addWidget(about);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("MSLow"));
    m_grid->declareColumn(QStringLiteral("Supplier"), tr("Supplier"), ColumnKind::Text);
    m_grid->declareColumn(QStringLiteral("Name"), tr("Item"), ColumnKind::Text);
    m_grid->declareColumn(QStringLiteral("InStock"), tr("In Stock"), ColumnKind::Text);
    m_grid->declareColumn(QStringLiteral("Suggested"), tr("Order Qty"), ColumnKind::Quantity);
    m_grid->declareColumn(QStringLiteral("Cost"), tr("Last Cost"), ColumnKind::Money);
    m_grid->declareColumn(QStringLiteral("Value"), tr("Value"), ColumnKind::Money);
    // The item's name takes the room to spare, not the last figure.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    outer->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout();
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    bottom->addWidget(m_summary, 1);
    m_refresh = makeButton(this, "cmdRefresh", tr("Refresh"));
    m_report = makeButton(this, "cmdReport", tr("Report"));
    auto *close = makeButton(this, "cmdClose", tr("Close"));
    bottom->addWidget(m_refresh);
    bottom->addWidget(m_report);
    bottom->addWidget(close);
    outer->addLayout(bottom);
    connect(m_refresh, &QPushButton::clicked, this, &LowStockScreen::refresh);
    connect(m_report, &QPushButton::clicked, this, &LowStockScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    m_report->setEnabled(allowed());
}

void LowStockScreen::refresh()
{
    Guarded([this] { fill(LowStockList(conn())); });
}

void LowStockScreen::fill(const QList<LowStockItem> &items)
{
    // A supplier's name on the first of its lines only, so the groups stand out.
    QList<QVariantList> rows = LowStockRows(items);
    // Only consecutive items from the same supplier lose the name. For example, suppliers 7, 7, 9
    // keep the name on rows 0 and 2. The rows are assumed to match the items one to one, and field
    // 1 holds the supplier's name.
    for (int r = 1; r < rows.size(); ++r)
        if (items[r].supplier == items[r - 1].supplier)
            rows[r][1] = QString();
    m_grid->gridModel()->setRows(LowStockFields(), rows);
    m_grid->setColumnWidthTwips(0, 0);  // the serial, as every grid hides it
    for (int c : kHidden)
        m_grid->setColumnWidthTwips(c + 1, 0);
    // Column 2 is the supplier's name. Column 6 is the column set to stretch below, and column 8
    // is right-aligned.
    m_grid->setColumnWidthTwips(2, 2600);
    m_grid->setColumnWidthTwips(6, 3200);
    m_grid->setColumnAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
    m_grid->fitColumnsToContent();
    m_grid->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);

    QSet<qint64> suppliers;
    double total = 0;
    for (const LowStockItem &i : items) {
        // Items with supplier 0 or less add to the value but not to the supplier count.
        if (i.supplier > 0)
            suppliers.insert(i.supplier);
        total += i.value;
    }
    // For example, 1 gives "1 item" and 3 gives "3 items".
    auto counted = [](qsizetype n, const QString &one, const QString &many) {
        return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
    };
    m_summary->setText(items.isEmpty() ? tr("No item is at or under its minimum quantity.")
                                       : tr("%1 to order from %2, value %3")
                                             .arg(counted(items.size(), tr("item"), tr("items")),
                                                  counted(suppliers.size(), tr("supplier"), tr("suppliers")), MoneyText(total)));
}

void LowStockScreen::report()
{
    // A direct call does nothing unless the button is enabled, so it keeps the same right.
    if (!m_report->isEnabled())
        return;
    Guarded([this] {
        // The list is fetched fresh, and the grid is refilled so it matches what is printed.
        const QList<LowStockItem> items = LowStockList(conn());
        fill(items);
        // An empty list shows a message and prints nothing.
        if (items.isEmpty()) {
            ShowMessage(tr("No item is at or under its minimum quantity."), MsgIcon::Information, tr("Low Stock"));
            return;
        }
        report::Layout &layout = report::layoutFor(QStringLiteral("rptLowStock"));
        report::Data data;
        data.fields = LowStockFields();
        // The printed rows are built again from the items, so they keep every supplier name and
        // the fields the grid hides.
        data.rows = LowStockRows(items);
        report::ShowPrepared(layout, report::Prepare(layout, conn(), data, true, true));
    }, tr("Printer Problem"));
}

} // namespace qm::stock
