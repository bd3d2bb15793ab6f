/*
 * Two read-only screens show saved cards one at a time: stock issued to a section, and stock a
 * section consumed or wasted. Each class keeps at most one live instance in a function-local
 * QPointer, which open() passes to showChild before calling load(). Each subclass supplies the
 * overrides CardViewScreen declares. Those give the next card number, fill the header, line grid
 * and total in fill(), clear its own labels in empty(), and pass a card on to the matching entry
 * screen or print routine. Both screens are shown only with the stock issue edit right.
 */
#include "stock/ui/sectioncardviews.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "stock/ui/cardprint.h"
#include "stock/ui/cardscreen.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "stock/ui/sectioncardscreens.h"
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace qm::stock {

namespace {
// Each query in this file uses whatever connection the session returns at the moment of the call.
QSqlDatabase conn() { return Session::instance().Conn(); }
// The QPointer goes null when the screen is destroyed, so showChild is never handed a dangling
// pointer to a closed view.
QPointer<IssueViewScreen> &theIssueView()
{
    static QPointer<IssueViewScreen> s;
    return s;
}
QPointer<ConsumptionViewScreen> &theConsumptionView()
{
    static QPointer<ConsumptionViewScreen> s;
    return s;
}
// Puts the caption in the given column and a bold, empty value label in the next column, both
// parented to the layout's widget; the caller keeps the returned label and fills it later.
QLabel *valueLabel(QGridLayout *g, const char *name, const QString &caption, int row, int column)
{
    g->addWidget(new QLabel(caption, g->parentWidget()), row, column);
    auto *l = new QLabel(g->parentWidget());
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("font-weight: 700;"));
    g->addWidget(l, row, column + 1);
    return l;
}
// Showing a saved card of stock issue needs its edit right.
bool mayEdit() { return Session::instance().rights(RightsSection::StockIssue).EDT; }
} // namespace

// --- Stock issue view ---

IssueViewScreen *IssueViewScreen::instance() { return theIssueView(); }

// load() runs on every open, whether showChild reused the existing view or built a new one.
IssueViewScreen *IssueViewScreen::open(ScreenHost *main)
{
    IssueViewScreen *v = showChild<IssueViewScreen>(main, theIssueView(), [main] { return new IssueViewScreen(main); });
    v->load();
    return v;
}

// Captions sit in columns 0, 2 and 4 with their values one column to the right, so stretching
// columns 1, 3 and 5 widens only the values; buildBody() runs after the head rows are in place.
IssueViewScreen::IssueViewScreen(ScreenHost *main)
    : CardViewScreen(main, RightsSection::StockIssue, QStringLiteral("frmIssuedVw"), tr("Stock Issue View"), tr("STOCK  ISSUED  VIEW"))
{
    addHeadBox("Text4", tr("Issue ID:"), 1, 0);
    addHeadBox("Text5", tr("Date:"), 1, 2);
    addHeadBox("Text7", tr("Time:"), 1, 4);
    m_sectionName = valueLabel(head(), "Label4", tr("To Section:"), 2, 0);
    addHeadBox("Text8", tr("Shift:"), 2, 4);
    head()->setColumnStretch(1, 1);
    head()->setColumnStretch(3, 1);
    head()->setColumnStretch(5, 1);
    buildBody();
}

// A view right is not consulted; the edit right of stock issue decides whether saved cards can be
// browsed.
bool IssueViewScreen::mayShow() const { return mayEdit(); }

qint64 IssueViewScreen::nextNumber() { return NextIssueNumber(conn()); }

void IssueViewScreen::empty()
{
    CardViewScreen::empty();
    m_sectionName->clear();
}

// Returns false before touching any box when the header lookup finds no card. Otherwise it fills
// the header, then the lines, then the total, each from its own query on the same id. For example,
// shift 2 named Morning shows as "2     Morning".
bool IssueViewScreen::fill(qint64 iid)
{
    const LoadedIssue h = IssueCardHeader(conn(), iid);
    if (!h.found)
        return false;
    m_sectionName->setText(h.sectionName);
    box("Text5")->setText(DateText(h.date));
    box("Text7")->setText(h.time);
    box("Text8")->setText(QStringLiteral("%1     %2").arg(h.shift).arg(h.shiftName));
    const GridQuery q = IssueViewLines(iid);
    FillGrid(conn(), q.sql, q.binds, m_lines);
    ShapeCardGrid(m_lines, {0, 675, 1000, 4400, 990, 1100, 990, 1300, 0, 0});
    // The issue total is a separate money query, while the consumption view shows a line count
    // instead.
    m_total->setText(MoneyText(IssueCardTotal(conn(), iid)));
    return true;
}

// Opens or brings up the issue entry screen and hands it this card number to load for change.
void IssueViewScreen::editCard(qint64 iid) { IssueScreen::open(m_main)->EditIssuedStock(iid); }

// The print reuses the head exactly as displayed: ID, date, section name and time, in that order.
void IssueViewScreen::printCard()
{
    ShowIssueCard({box("Text4")->text(), box("Text5")->text(), m_sectionName->text(), box("Text7")->text()});
}

// --- Consumption view ---

ConsumptionViewScreen *ConsumptionViewScreen::instance() { return theConsumptionView(); }

// Same pattern as the issue view: reuse or build the single instance, then reload it.
ConsumptionViewScreen *ConsumptionViewScreen::open(ScreenHost *main)
{
    ConsumptionViewScreen *v =
        showChild<ConsumptionViewScreen>(main, theConsumptionView(), [main] { return new ConsumptionViewScreen(main); });
    v->load();
    return v;
}

// Uses the stock issue rights section as well, so both views follow the same rights.
ConsumptionViewScreen::ConsumptionViewScreen(ScreenHost *main)
    : CardViewScreen(main, RightsSection::StockIssue, QStringLiteral("frmConsumedVw"), tr("Stock Consumed View"),
                     tr("STOCK  CONSUMED VIEW"))
{
    addHeadBox("Text4", tr("C.ID"), 1, 0);
    addHeadBox("Text5", tr("Date:"), 1, 2);
    m_sectionName = valueLabel(head(), "Label4", tr("Section:"), 2, 0);
    m_kind = valueLabel(head(), "Label7", tr("Type:"), 2, 2);
    head()->setColumnStretch(1, 1);
    head()->setColumnStretch(3, 1);
    buildBody();
}

bool ConsumptionViewScreen::mayShow() const { return mayEdit(); }

qint64 ConsumptionViewScreen::nextNumber() { return NextConsumptionNumber(conn()); }

void ConsumptionViewScreen::empty()
{
    CardViewScreen::empty();
    m_sectionName->clear();
    m_kind->clear();
}

// Returns false with nothing changed when no such card exists.
bool ConsumptionViewScreen::fill(qint64 card)
{
    const LoadedConsumption h = ConsumptionCardHeader(conn(), card);
    if (!h.found)
        return false;
    m_sectionName->setText(h.sectionName);
    box("Text5")->setText(DateText(h.date));
    // Any kind other than Consumed gets the wastage caption, not only one particular code.
    m_kind->setText(h.kind == Consumed ? tr("Consumed") : tr("Waistage"));
    const GridQuery q = ConsumptionCardLines(card);
    FillGrid(conn(), q.sql, q.binds, m_lines);
    ShapeCardGrid(m_lines, {0, 675, 1000, 6000, 1500, 1500});
    // The total is the number of lines the grid received, not a quantity or money sum.
    m_total->setText(QString::number(m_lines->rows()));
    return true;
}

// Opens the consumption entry screen and loads the card there for change.
void ConsumptionViewScreen::editCard(qint64 card) { ConsumptionScreen::open(m_main)->EditConsumedStock(card); }

void ConsumptionViewScreen::printCard()
{
    ShowConsumptionCard({box("Text4")->text(), box("Text5")->text(), m_sectionName->text(), m_kind->text()});
}

} // namespace qm::stock
