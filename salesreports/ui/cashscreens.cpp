/*
 * Two report screens, cash sale and daily cash recovery, each kept as one instance per type:
 * single holds a guarded pointer per screen type, and showSingle reuses or builds the screen
 * through showChild and then calls ClearAll, so every opening starts from a reset state. Cash sale
 * lists and prints a period's sales with an optional payment method filter, its strip showing the
 * totals. Daily cash first refreshes today's record, then pages through the saved days by serial
 * number and lets only the newest one's received amount be edited and saved. Beside it, a
 * managers-only panel built from TakingsOf shows the day's methods that are not in the drawer and
 * the expected, counted and over or short cash; cashiers see the day and the received box only.
 */
#include "salesreports/ui/cashscreens.h"
#include "salesreports/ui/periodbar.h"
#include "common/format.h"
#include "common/money.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/showreport.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "reports/layouts.h"
#include "salesreports/dailycash.h"
#include "salesreports/takings.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::salesreports {

namespace {

// Every database call on these screens goes through the session's current connection.
QSqlDatabase conn() { return Session::instance().Conn(); }

template <class S> QPointer<S> &single()
{
    // One static per screen type; QPointer turns null when the widget is destroyed, so a closed
    // screen is built anew on its next opening.
    static QPointer<S> s;
    return s;
}

// Cleared each time it is brought up.
template <class S> S *showSingle(ScreenHost *main, const std::function<S *()> &make)
{
    // The pointer slot is passed by reference along with the factory; ClearAll afterwards resets
    // dates, grid and filters on every opening, a reused screen included.
    S *s = showChild<S>(main, single<S>(), make);
    s->ClearAll();
    return s;
}

} // namespace

// --- Cash sale ---

CashSaleScreen *CashSaleScreen::instance() { return single<CashSaleScreen>(); }

CashSaleScreen *CashSaleScreen::open(ScreenHost *main)
{
    return showSingle<CashSaleScreen>(main, [main] { return new CashSaleScreen(main); });
}

CashSaleScreen::CashSaleScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmCashSale"));
    setWindowTitle(tr("Sale Report"));
    setStyleSheet(ReportScreenStyle() + QStringLiteral("QLabel#Label4 { font-weight: 700; color: #1d3b45; padding: 4px; }"));
    auto *outer = new QVBoxLayout(this);
    // The period bar supplies the from and to date edits; the method box and buttons are appended
    // to its row.
    const PeriodBar period = MakePeriodBar(this, tr("Cash Sale"));
    QFrame *top = period.frame;
    QHBoxLayout *bar = period.layout;
    m_from = period.from;
    m_to = period.to;
    bar->addWidget(new QLabel(tr("Paid by:"), top));
    m_method = new QComboBox(top);
    m_method->setObjectName(QStringLiteral("Combo1"));
    m_method->setMinimumWidth(130);
    bar->addWidget(m_method);
    bar->addStretch(1);
    m_list = makeButton(top, "WB1", tr("Show List"));
    m_report = makeButton(top, "WB2", tr("Show Report"));
    m_close = makeButton(top, "WB5", tr("Close"));
    for (QPushButton *b : {m_list, m_report, m_close})
        bar->addWidget(b);
    outer->addWidget(top);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("MSM"));
    outer->addWidget(m_grid, 1);
    m_strip = new QLabel(this);
    m_strip->setObjectName(QStringLiteral("Label4"));
    m_strip->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(m_strip);
    connect(m_list, &QPushButton::clicked, this, &CashSaleScreen::showList);
    connect(m_report, &QPushButton::clicked, this, &CashSaleScreen::showReport);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void CashSaleScreen::ClearAll()
{
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    m_grid->gridModel()->clear();
    // A default CashStrip gives the strip its empty totals text until a list is shown.
    m_strip->setText(CashStrip{}.text());
    Guarded([this] {
        const GridQuery methods = PayMethodChoices();
        // The method list is refilled on every opening, then an "All" entry is put first and
        // selected.
        FillList(conn(), methods.sql, methods.binds, m_method, true, false);
        m_method->insertItem(0, tr("All"));
        m_method->setCurrentIndex(0);
    });
    // Both buttons need the Acc1 right of the sale invoice section.
    const bool allowed = Session::instance().rights(RightsSection::SaleInvoice).Acc1;
    m_list->setEnabled(allowed);
    m_report->setEnabled(allowed);
}

qint64 CashSaleScreen::method() const { return selectedId(m_method).toLongLong(); }

void CashSaleScreen::showList()
{
    // The enabled state is checked again, so calling the slot while the button is off does
    // nothing.
    if (!m_list->isEnabled())
        return;
    Guarded([this] {
        const GridQuery q = CashSaleList(m_from->date(), m_to->date(), method());
        FillGrid(conn(), q.sql, q.binds, m_grid);
        // Widths are in twips and start at grid column 1; the last three columns get 0, and the
        // fit to content runs after them.
        const QList<int> widths{510, 1170, 1185, 855, 1095, 1635, 1200, 900, 1005, 900, 810, 810, 0, 0, 0};
        for (int i = 0; i < widths.size(); ++i)
            m_grid->setColumnWidthTwips(i + 1, widths[i]);
        m_grid->fitColumnsToContent();
        // The strip's totals use the same dates and method as the list above it.
        m_strip->setText(CashSaleTotals(conn(), m_from->date(), m_to->date(), method()).text());
    });
}

void CashSaleScreen::showReport()
{
    if (!m_report->isEnabled())
        return;
    Guarded([this] {
        const GridQuery q = CashSaleReport(m_from->date(), m_to->date(), method());
        // "Printer Problem" is the caption Guarded shows if building or showing the report fails.
        report::ShowReport(report::layoutFor(QStringLiteral("rptcashSale")), q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

// --- Daily cash ---

DailyCashScreen *DailyCashScreen::instance() { return single<DailyCashScreen>(); }

DailyCashScreen *DailyCashScreen::open(ScreenHost *main)
{
    return showSingle<DailyCashScreen>(main, [main] { return new DailyCashScreen(main); });
}

DailyCashScreen::DailyCashScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmDailyCash"));
    setWindowTitle(tr("Daily Cash Recovery"));
    setStyleSheet(ReportScreenStyle() + QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                               "QLineEdit#Text10 { font-size: 16px; font-weight: 700; }"
                                               "QLineEdit#Text11 { font-weight: 700; }"));
    auto *outer = new QVBoxLayout(this);
    auto *centre = new QHBoxLayout();
    centre->addStretch(1);
    m_frame = new QGroupBox(tr("Daily Cash"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setMinimumWidth(560);
    m_form = new QGridLayout(m_frame);
    m_form->setHorizontalSpacing(10);
    // Eleven captions in box order; boxes from index 3 on hold numbers and are right-aligned, and
    // box 9, the amount received, is the only editable one.
    const char *captions[] = {"SNO:", "Date:", "Time:", "Invoices:", "Total Amount", "STS:", "Discount:", "Service Charges",
                              "Net Amount:", "Received:", "Difference:"};
    for (int i = 0; i < 11; ++i) {
        auto *l = new QLabel(tr(captions[i]), m_frame);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto *b = new QLineEdit(m_frame);
        b->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        b->setAlignment(i >= 3 ? Qt::AlignRight : Qt::AlignLeft);
        b->setReadOnly(i != 9);
        l->setBuddy(b);
        m_captions << l;
        m_boxes << b;
    }
    // The received box takes money keys only, up to 10 characters.
    KeyFilter::install(m_boxes[9], KeyFilterKind::Money);
    m_boxes[9]->setMaxLength(10);
    auto *buttons = new QHBoxLayout();
    m_previous = new QToolButton(m_frame);
    m_previous->setObjectName(QStringLiteral("Command7"));
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setToolTip(tr("Add Image"));
    m_next = new QToolButton(m_frame);
    m_next->setObjectName(QStringLiteral("Command8"));
    m_next->setArrowType(Qt::RightArrow);
    m_next->setToolTip(tr("Add Image"));
    m_save = makeButton(m_frame, "Command1", tr("Save"));
    m_close = makeButton(m_frame, "Command5", tr("Close"));
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    // Row 20 keeps the buttons below every row applyLayout uses, which are rows 0 to 5.
    m_form->addLayout(buttons, 20, 0, 1, 4);
    centre->addWidget(m_frame);
    m_payFrame = new QGroupBox(tr("Payments of the day"), this);
    m_payFrame->setObjectName(QStringLiteral("Frame2"));
    m_payFrame->setMinimumWidth(300);
    m_payForm = new QGridLayout(m_payFrame);
    m_payForm->setHorizontalSpacing(14);
    m_expected = new QLabel(m_payFrame);
    m_expected->setObjectName(QStringLiteral("Label12"));
    m_counted = new QLabel(m_payFrame);
    m_counted->setObjectName(QStringLiteral("Label14"));
    m_counted->setToolTip(tr("What was received, less what card and the other methods took: the cash the drawer should hold."));
    m_overShort = new QLabel(m_payFrame);
    m_overShort->setObjectName(QStringLiteral("Label13"));
    for (QLabel *l : {m_expected, m_counted, m_overShort}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-weight: 700;"));
    }
    centre->addWidget(m_payFrame, 0, Qt::AlignTop);
    centre->addStretch(1);
    outer->addLayout(centre);
    m_history = new DataGrid(this);
    m_history->setObjectName(QStringLiteral("MSC"));
    outer->addWidget(m_history, 1);
    // Without the history (a cashier) the boxes keep their height at the top
    // instead of spreading over the window.
    outer->addStretch(0);

    // Typing in the received box recomputes the difference and the cash lines at once.
    connect(m_boxes[9], &QLineEdit::textChanged, this, &DailyCashScreen::receivedChanged);
    connect(m_save, &QPushButton::clicked, this, &DailyCashScreen::save);
    // Serial numbers run from 1 to m_last; the arrows stop at either end.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_shown > 1)
            showDay(m_shown - 1);
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_last > m_shown)
            showDay(m_shown + 1);
    });
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void DailyCashScreen::applyLayout()
{
    // Two columns of captioned boxes: the day on the left, its money on the
    // right, the cash received and the difference under them. A cashier sees
    // the day and the cash received only, the received box moved up to the
    // second line.
    const bool manager = Session::instance().isManager();
    struct Place {
        int row, column;  // column 0: left pair, 1: right pair
    };
    // Manager positions by box index: the day's four boxes on the left, the money on the right,
    // received at row 5 left and the difference at row 5 right.
    const Place managerPlaces[11] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {5, 1}};
    for (int i = 0; i < 11; ++i) {
        // Removing before re-adding lets the layout change when a different role opens the screen.
        m_form->removeWidget(m_captions[i]);
        m_form->removeWidget(m_boxes[i]);
        // A cashier keeps boxes 0 to 3 (serial, date, time, invoices) and box 9, the received one.
        const bool visible = manager || i <= 3 || i == 9;
        m_captions[i]->setVisible(visible);
        m_boxes[i]->setVisible(visible);
        if (!visible)
            continue;
        // For a cashier the received box sits at row 1 on the right, beside the date.
        const Place at = manager || i != 9 ? managerPlaces[i] : Place{1, 1};
        m_form->addWidget(m_captions[i], at.row, at.column * 2);
        m_form->addWidget(m_boxes[i], at.row, at.column * 2 + 1);
    }
    m_history->setVisible(manager);
    m_payFrame->setVisible(manager);
    // Placed at once, not when the event loop next runs.
    m_form->activate();
    layout()->activate();
}

void DailyCashScreen::ClearAll()
{
    // Boxes are emptied before the role's layout is applied and the newest day is loaded.
    for (QLineEdit *b : m_boxes)
        b->clear();
    applyLayout();
    Guarded([this] {
        const Session &s = Session::instance();
        // Today's record is refreshed with the current time and user before the newest serial is
        // read.
        RefreshDailyCash(conn(), QDate::currentDate(), QTime::currentTime(), s.CurrentUserID);
        // Read after the refresh: past midnight the screen opens on today.
        m_last = NewestDailyCash(conn());
        showDay(m_last);
        loadHistory();
    });
}

void DailyCashScreen::loadHistory()
{
    const GridQuery q = DailyCashHistory();
    FillGrid(conn(), q.sql, q.binds, m_history);
    const QList<int> widths{1000, 1200, 1200, 800, 1500, 800, 800};
    for (int i = 0; i < widths.size(); ++i)
        m_history->setColumnWidthTwips(i + 1, widths[i]);
    m_history->fitColumnsToContent();
}

void DailyCashScreen::showDay(qint64 sno)
{
    // Every box is set to "0" first, so an unknown serial leaves zeros rather than the previous
    // day's values.
    for (QLineEdit *b : m_boxes)
        b->setText(QStringLiteral("0"));
    DailyCashDay d;
    Guarded([&] { d = DailyCashRow(conn(), sno); });
    // If the row is not found, the screen keeps the serial it was showing.
    m_shown = d.found ? sno : m_shown;
    if (d.found) {
        m_net = d.net;
        m_boxes[0]->setText(QString::number(d.sno));
        m_boxes[1]->setText(DateText(d.day));
        // Only the first eight characters are parsed as an ISO time; text that does not parse is
        // shown as stored.
        const QTime at = QTime::fromString(d.time.trimmed().left(8), Qt::ISODate);
        m_boxes[2]->setText(at.isValid() ? TimeText(at) : d.time);
        m_boxes[3]->setText(QString::number(d.invoices));
        m_boxes[4]->setText(MoneyText(d.total));
        m_boxes[5]->setText(MoneyText(d.sts));
        m_boxes[6]->setText(MoneyText(d.discount));
        m_boxes[7]->setText(MoneyText(d.serviceCharge));
        m_boxes[8]->setText(WholeMoneyText(d.net));
        m_boxes[9]->setText(WholeMoneyText(d.received));
        m_boxes[10]->setText(WholeMoneyText(d.difference));
    }
    // With no day found, an invalid date gives an empty Takings, so the panel shows zeros.
    showPayments(d.found ? d.day : QDate());
    // Recomputes the difference and cash lines from the received amount just loaded.
    receivedChanged();
    m_next->setEnabled(m_last > m_shown);
    m_previous->setEnabled(m_shown > 1);
    // Only the newest day can be saved.
    m_save->setEnabled(d.found && !m_next->isEnabled());
}

void DailyCashScreen::showPayments(const QDate &day)
{
    // The caption and method labels are rebuilt each time; the three shared value labels are only
    // taken out of the layout and added again below.
    for (QWidget *w : m_payRows)
        delete w;
    m_payRows.clear();
    m_payForm->removeWidget(m_expected);
    m_payForm->removeWidget(m_counted);
    m_payForm->removeWidget(m_overShort);
    Takings t;
    if (day.isValid())
        Guarded([&] { t = TakingsOf(conn(), {day, day, 0}); });
    m_expectedCash = t.cashExpected;
    m_otherMethods = 0;
    int row = 0;
    auto addRow = [&](const QString &caption, QLabel *value) {
        auto *l = new QLabel(caption, m_payFrame);
        m_payRows << l;
        m_payForm->addWidget(l, row, 0);
        m_payForm->addWidget(value, row, 1);
        ++row;
    };
    // Drawer methods are skipped here; their money is already inside the cash expected.
    for (const MethodTakings &m : t.methods) {
        if (m.inDrawer)
            continue;
        auto *v = new QLabel(MoneyText(m.net()), m_payFrame);
        v->setObjectName(QStringLiteral("Method%1").arg(m.id));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_payRows << v;
        addRow(m.name + QLatin1Char(':'), v);
        // The non-drawer total is what receivedChanged takes off the received amount to get the
        // cash counted.
        m_otherMethods += m.net();
    }
    m_expected->setText(MoneyText(m_expectedCash));
    addRow(tr("Cash expected in the drawer:"), m_expected);
    addRow(tr("Cash counted:"), m_counted);
    addRow(tr("Cash over/short:"), m_overShort);
}

void DailyCashScreen::receivedChanged()
{
    // Received 1000 against a net of 1020 gives a difference of -20.
    const double difference = Val(m_boxes[9]->text()) - m_net;
    m_boxes[10]->setText(WholeMoneyText(difference));
    QPalette p = m_boxes[10]->palette();
    p.setColor(QPalette::Text, DifferenceAlarming(difference) ? QColor(Qt::red) : QColor(Qt::black));
    m_boxes[10]->setPalette(p);
    // The amount received counts every method; the drawer holds what is not card or the like.
    const double counted = RoundMoney(Val(m_boxes[9]->text()) - m_otherMethods);
    m_counted->setText(MoneyText(counted));
    const double overShort = CashOverShort(counted, m_expectedCash);
    m_overShort->setText(CashOverShortText(overShort));
    QPalette q = m_overShort->palette();
    // Only a shortage is shown in red; being over stays black.
    q.setColor(QPalette::WindowText, overShort < 0 ? QColor(Qt::red) : QColor(Qt::black));
    m_overShort->setPalette(q);
}

void DailyCashScreen::save()
{
    if (!m_save->isEnabled() || !AskYesNo(tr("Do you want to save?"), tr("Save")))
        return;
    // An empty received box is saved as zero.
    if (m_boxes[9]->text().trimmed().isEmpty())
        m_boxes[9]->setText(QStringLiteral("0"));
    const double received = Val(m_boxes[9]->text());
    DailyCashSaved saved;
    // If the call fails, Guarded returns false and nothing further happens.
    if (!Guarded([&] { saved = SaveDailyCash(conn(), m_shown, received, QTime::currentTime()); }))
        return;
    // A refused save shows its message and puts the cursor back in the received box.
    if (!saved.saved()) {
        ShowMessage(saved.message, MsgIcon::Error, tr("Save"));
        m_boxes[9]->setFocus();
        return;
    }
    Guarded([this] { loadHistory(); });
    // The same day is loaded again so the boxes show what was stored.
    showDay(m_shown);
}

} // namespace qm::salesreports
