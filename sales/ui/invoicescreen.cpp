#include "sales/ui/invoicescreen.h"
#include "sales/ui/invoiceprint.h"
#include "common/ui/grid.h"
#include "common/helpers.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/log.h"
#include "common/ui/screenhost.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QFrame>
#include <QScrollBar>
#include <QResizeEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::sales {


namespace {

QPointer<InvoiceScreen> &theScreen()
{
    static QPointer<InvoiceScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }
int userId() { return Session::instance().CurrentUserID; }
QString money(double v) { return QString::number(v, 'f', 2); }
// The amount due, in whole units as the till's large figure shows it.
QString dueText(double v) { return QString::number(qint64(v)) + QStringLiteral(".00"); }
QString dateText(const QDate &d) { return QLocale::c().toString(d, QStringLiteral("dd - MMM - yyyy")); }

const QColor kFocus(255, 255, 128), kUsed(255, 192, 192), kFree(192, 255, 192);

void paint(QLineEdit *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

// While clearing, each step's error is passed over and the next step runs.
int quietSteps = 0;
struct Quiet {
    Quiet() { ++quietSteps; }
    ~Quiet() { --quietSteps; }
};

// Runs an action of the screen; a database error is shown and ends it.
void guarded(const std::function<void()> &action, const QString &title = QStringLiteral("Error"))
{
    try {
        action();
    } catch (const Error &e) {
        if (quietSteps == 0)
            ShowMessage(e.message(), MsgIcon::Error, title);
        else
            logPassedOver(lcProgram(), QStringLiteral("Clearing the invoice screen"), e);
    } catch (const std::exception &e) {
        ShowMessage(QString::fromLocal8Bit(e.what()), MsgIcon::Error, title);
    }
}

QLabel *caption(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

InvoiceScreen *InvoiceScreen::instance() { return theScreen(); }

InvoiceScreen *InvoiceScreen::open(ScreenHost *main)
{
    if (!theScreen()) {
        theScreen() = new InvoiceScreen(main);
        main->addChild(theScreen());
        theScreen()->ClearAll();
        theScreen()->LoadOpenInvoices();
    } else if (auto *frame = qobject_cast<QMdiSubWindow *>(theScreen()->parentWidget())) {
        frame->showMaximized();
        frame->raise();
    }
    theScreen()->activateWindow();
    return theScreen();
}

InvoiceScreen::InvoiceScreen(ScreenHost *main)
    : QWidget(main->hostWidget()), m_main(main), m_clock(new QTimer(this)), m_orderLookup(new QTimer(this))
{
    setObjectName(QStringLiteral("frmInv"));
    setWindowTitle(tr("Sale Invoice"));
    build();
    connect(m_clock, &QTimer::timeout, this, [this] {
        if (m_loadedNo == 0)
            m_time->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")));
    });
    m_clock->start(1000);
    // Leaving the order type box looks it up once the focus has settled.
    m_orderLookup->setSingleShot(true);
    m_orderLookup->setInterval(0);
    connect(m_orderLookup, &QTimer::timeout, this, [this] {
        if (!m_order->hasFocus())
            orderTypeLookup();
    });
}

Entry InvoiceScreen::entry() const
{
    return Entry{m_loadedNo != 0 ? Scratch::Edit : Scratch::New, m_loadedNo != 0 ? m_loadedNo : qint64(Val(m_invNo->text())), m_rndt,
                 userId()};
}

void InvoiceScreen::build()
{
    setStyleSheet(QStringLiteral(
        "#invHeader, #invTotals, #invSide { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
        "QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
        "QLabel#Label16 { font-size: 26px; font-weight: 800; color: #1b5e20; }"
        "QLabel.total { font-size: 15px; font-weight: 700; }"
        "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    auto *top = new QHBoxLayout();
    auto *heading = caption(tr("SALE INVOICE"), this, "heading");
    top->addWidget(heading);
    top->addStretch(1);
    m_login = caption(QString(), this, "LblLogin");
    m_login->setStyleSheet(QStringLiteral("font-weight: 700; color: #37474f;"));
    top->addWidget(m_login);
    outer->addLayout(top);
    outer->addWidget(buildHeader());
    auto *middle = new QHBoxLayout();
    outer->addLayout(middle, 1);
    middle->addLayout(buildLines(), 1);
    middle->addWidget(buildSidePanel());

    m_pick = new QListWidget(this);
    m_pick->setObjectName(QStringLiteral("List1"));
    m_pick->hide();
    m_pick->installEventFilter(this);

    connectBoxes();
    routeKeys();
}

// The header: order, table, kitchen tickets, waiter, persons, date, time, shift.
QWidget *InvoiceScreen::buildHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("invHeader"));
    auto *hg = new QGridLayout(header);
    hg->setContentsMargins(10, 8, 10, 8);
    auto box = [&](const char *name, const QString &cap, int col, int width = 70) {
        auto *e = new QLineEdit(header);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(width);
        hg->addWidget(caption(cap, header), 0, col);
        hg->addWidget(e, 1, col);
        e->installEventFilter(this);
        return e;
    };
    m_invNo = box("Text1", tr("SNO"), 0);
    m_invNo->setReadOnly(true);
    m_order = box("Text9", tr("Order"), 1);
    m_table = box("Text3", tr("Table"), 2);
    m_qt = box("Text4", tr("QT#"), 3);
    m_waiter = box("Text2", tr("Waiter"), 4);
    m_persons = box("Text5", tr("Persons"), 5, 60);
    m_persons->setMaxLength(4);
    for (QLineEdit *number : {m_order, m_waiter})
        number->setMaxLength(6);
    m_table->setMaxLength(30);  // a number or part of a name
    m_qt->setMaxLength(20);
    m_date = box("Text6", tr("Date:"), 6, 130);
    m_time = box("Text7", tr("Time:"), 7, 100);
    for (QLineEdit *locked : {m_date, m_time})
        locked->setReadOnly(true);
    m_shift = new QComboBox(header);
    m_shift->setObjectName(QStringLiteral("Combo4"));
    m_shift->setEnabled(false);
    m_shift->setMinimumWidth(130);
    hg->addWidget(caption(tr("Shift:"), header), 0, 8);
    hg->addWidget(m_shift, 1, 8);
    m_orderName = caption(tr("Dinning"), header, "LblOrd");
    m_tableName = caption(tr("Table:"), header, "LblTB");
    m_waiterName = caption(tr("Waiter"), header, "LblWN");
    hg->addWidget(m_orderName, 2, 1);
    hg->addWidget(m_tableName, 2, 2);
    hg->addWidget(m_waiterName, 2, 4);
    m_qtList = new QListWidget(header);
    m_qtList->setObjectName(QStringLiteral("List5"));
    m_qtList->setToolTip(tr("Double click to Expand or shrink"));
    m_qtList->setMaximumHeight(34);
    m_qtList->installEventFilter(this);
    hg->addWidget(m_qtList, 2, 3);
    KeyFilter::install(m_order, KeyFilterKind::Digits);
    KeyFilter::install(m_persons, KeyFilterKind::Digits);
    KeyFilter::install(m_qt, KeyFilterKind::Safe);
    KeyFilter::install(m_table, KeyFilterKind::Safe);
    KeyFilter::install(m_waiter, KeyFilterKind::Safe);
    return header;
}

// The entry row, the lines (or the item search over them) and the counts under them.
QLayout *InvoiceScreen::buildLines()
{
    auto *centre = new QVBoxLayout();
    // Entry row over the lines.
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    auto entryBox = [&](const char *name, int stretch, bool locked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(locked);
        if (locked)
            e->setFocusPolicy(Qt::NoFocus);
        e->installEventFilter(this);
        row->addWidget(e, stretch);
        return e;
    };
    m_sno = entryBox("txtSNO", 1, true);
    m_code = entryBox("txtCode", 2, false);
    m_name = entryBox("txtName", 8, true);
    m_qty = entryBox("txtQty", 1, false);
    m_qty->setMaxLength(4);  // up to kMaxQuantity
    m_rate = entryBox("txtRate", 2, true);
    m_total = entryBox("txtTotal", 2, true);
    m_cost = new QLineEdit(this);
    m_cost->setObjectName(QStringLiteral("txtCost"));
    m_cost->hide();
    KeyFilter::install(m_qty, KeyFilterKind::Digits);
    KeyFilter::install(m_code, KeyFilterKind::Safe);
    row->addStretch(1);
    centre->addLayout(row);
    // The caption strip: its words over the columns they name.
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("LabelStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#LabelStrip { background: #37474f; } QLabel { color: white; font-weight: 700; padding: 3px; }"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    for (const char *word : {"SNO", "CODE", "ITEM DESCRIPTION", "QTY", "SALE RATE", "TOTAL"}) {
        QLabel *l = caption(QString::fromLatin1(word), strip);
        stripRow->addWidget(l);
        m_stripWords << l;
    }
    stripRow->addStretch(1);
    centre->addWidget(strip);
    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("MSD"));
    m_lines->installEventFilter(this);
    connect(m_lines, &QAbstractItemView::doubleClicked, this, &InvoiceScreen::takeLine);
    m_search = new DataGrid(this);
    m_search->setObjectName(QStringLiteral("MSS"));
    m_search->installEventFilter(this);
    m_search->hide();
    connect(m_search, &QAbstractItemView::doubleClicked, this, &InvoiceScreen::searchChosen);
    centre->addWidget(m_lines, 1);
    centre->addWidget(m_search, 1);
    auto *under = new QHBoxLayout();
    m_items = caption(QString(), this, "Label13");
    m_rs = caption(QString(), this, "Label14");
    m_rs->setProperty("class", QStringLiteral("total"));
    under->addWidget(m_items, 1);
    under->addWidget(m_rs);
    centre->addLayout(under);
    auto *help = caption(tr("Short Cuts:   F8 : Load and Edit previous invoices   |   "
                            "Esc : When you load Menu Item Search and do not want to select any item and want to close the search pan.   |   "
                            "F12  : To Clear / Refresh invoice for new entries"), this, "helpPanel");
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #546e7a; font-size: 11px;"));
    centre->addWidget(help);

    return centre;
}

// Totals, buttons, open invoices and the table swap, on the right.
QWidget *InvoiceScreen::buildSidePanel()
{
    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("invSide"));
    side->setFixedWidth(330);
    auto *sv = new QVBoxLayout(side);
    auto *totals = new QGridLayout();
    auto value = [&](const char *name, int r) {
        auto *l = caption(QStringLiteral("0.00"), side, name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setProperty("class", QStringLiteral("total"));
        totals->addWidget(l, r, 1);
        return l;
    };
    totals->addWidget(caption(tr("Invoice Total:"), side), 0, 0);
    m_totalLabel = value("Label9", 0);
    m_stsCaption = caption(tr("STS: ( 0 % )"), side, "Label6");
    totals->addWidget(m_stsCaption, 1, 0);
    m_stsLabel = value("Label10", 1);
    totals->addWidget(caption(tr("Net Total:"), side), 2, 0);
    m_netLabel = value("Label12", 2);
    totals->addWidget(caption(tr("Discount:"), side), 3, 0);
    m_discount = new QLineEdit(QStringLiteral("0.00"), side);
    m_discount->setObjectName(QStringLiteral("Text10"));
    m_discount->setAlignment(Qt::AlignRight);
    m_discount->setMaxLength(10);
    m_discount->installEventFilter(this);
    KeyFilter::install(m_discount, KeyFilterKind::Decimal);
    totals->addWidget(m_discount, 3, 1);
    totals->addWidget(caption(tr("Due Amount:"), side), 4, 0);
    m_dueLabel = caption(QStringLiteral("0.00"), side, "Label16");
    m_dueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(m_dueLabel, 4, 1);
    sv->addLayout(totals);
    auto *buttons = new QGridLayout();
    auto button = [&](const char *name, const QString &text, int r, int c) {
        auto *b = new QPushButton(text, side);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b, r, c);
        return b;
    };
    m_save = button("WB1", tr("Save"), 0, 0);
    m_rcvd = button("WB5", tr("Rcvd"), 0, 1);
    m_print = button("WB3", tr("Print"), 1, 0);
    m_orderPrint = button("WB4", tr("Order Print"), 1, 1);
    m_clear = button("WanButton24", tr("Clear"), 2, 0);
    m_invView = button("WanButton1", tr("Inv View"), 2, 1);
    m_close = button("WanButton2", tr("Close"), 3, 0);
    sv->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &InvoiceScreen::save);
    connect(m_rcvd, &QPushButton::clicked, this, &InvoiceScreen::receive);
    connect(m_print, &QPushButton::clicked, this, &InvoiceScreen::print);
    connect(m_orderPrint, &QPushButton::clicked, this, &InvoiceScreen::orderPrint);
    connect(m_clear, &QPushButton::clicked, this, &InvoiceScreen::ClearF12);
    connect(m_invView, &QPushButton::clicked, this, [this] { m_main->open(Screen::InvoiceView); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });

    auto *openRow = new QHBoxLayout();
    openRow->addWidget(caption(tr("Open invoices"), side));
    m_all = new QCheckBox(tr("All "), side);
    m_all->setObjectName(QStringLiteral("Check1"));
    connect(m_all, &QCheckBox::toggled, this, &InvoiceScreen::LoadOpenInvoices);
    openRow->addWidget(m_all);
    sv->addLayout(openRow);
    m_open = new QListWidget(side);
    m_open->setObjectName(QStringLiteral("List4"));
    m_open->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_open->installEventFilter(this);
    // A click, or an arrow key moving the selection, loads the invoice; the
    // list merely getting the focus (F8) does not.
    connect(m_open, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        EditInvoice(item->data(Qt::UserRole).toLongLong());
    });
    sv->addWidget(m_open, 1);
    sv->addWidget(caption(tr("Swap Tables"), side));
    auto *swapRow = new QHBoxLayout();
    m_occupied = new QListWidget(side);
    m_occupied->setObjectName(QStringLiteral("List2"));
    m_allTables = new QListWidget(side);
    m_allTables->setObjectName(QStringLiteral("List3"));
    m_swap = new QPushButton(QStringLiteral("\u21C4"), side);
    m_swap->setObjectName(QStringLiteral("WB2"));
    m_swap->setToolTip(tr("Swap Tables"));
    connect(m_swap, &QPushButton::clicked, this, &InvoiceScreen::swapTables);
    swapRow->addWidget(m_occupied);
    swapRow->addWidget(m_swap);
    swapRow->addWidget(m_allTables);
    sv->addLayout(swapRow);
    return side;
}

void InvoiceScreen::connectBoxes()
{
    connect(m_qt, &QLineEdit::textChanged, this, [this](const QString &t) {
        guarded([&] {
            paint(m_qt, QtNumberTaken(conn(), t) ? kUsed : kFree);
        });
        markChanged();
    });
    connect(m_persons, &QLineEdit::textEdited, this, &InvoiceScreen::markChanged);
    connect(m_qty, &QLineEdit::textChanged, this, [this] {
        m_total->setText(QString::number(Val(m_qty->text()) * Val(m_rate->text())));
    });
    connect(m_code, &QLineEdit::textEdited, this, [this] {
        guarded([&] {
            if (CountMenuMatches(conn(), m_code->text().trimmed()) == 0)
                hideSearch();
        });
    });
    connect(m_discount, &QLineEdit::textEdited, this, [this] {
        calcTotals();
        markChanged();
    });
}

void InvoiceScreen::applyRights()
{
    const Session &s = Session::instance();
    m_save->setEnabled(s.rights(RightsSection::SaleInvoice).SV);
    m_rcvd->setEnabled(false);
    m_discount->setEnabled(s.rights(RightsSection::SaleInvoice).EDT);
    m_invView->setEnabled(s.isManager() && m_main->canOpen(Screen::InvoiceView));
}

void InvoiceScreen::ClearAll()
{
    clear(false);
}

void InvoiceScreen::clear(bool forLoading)
{
    const Quiet quiet;
    m_orderLookup->stop();
    m_loading = true;
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e != m_discount)
            e->clear();
    for (QLabel *name : {m_tableName, m_waiterName})
        name->clear();
    m_discPercent = 0;
    // Only this screen's lines: another till signed in with the same name keeps its own.
    guarded([this] { ClearEntry(conn(), entry()); });
    m_qtList->clear();
    NewInvoice next;
    guarded([&] { next = NextInvoice(conn()); });
    m_lastInvDate = next.lastInvDate;
    m_invNo->setText(QString::number(next.forecast));
    m_date->setText(dateText(QDate::currentDate()));
    m_time->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")));
    m_nextSno = 1;
    m_sno->setText(QStringLiteral("1"));
    m_discount->setText(QStringLiteral("0.00"));
    m_rndt.clear();
    if (!forLoading)
        orderTypeLookup();  // the default order type, as on a fresh screen
    guarded([this] { m_rndt = NewRNDT(conn(), userId()); });
    m_loadedNo = 0;
    m_loadedStamp.clear();
    loadLines();
    m_lineEdit = false;
    m_code->setEnabled(true);
    m_qty->setEnabled(true);
    LoadSwapLists();
    if (!forLoading)
        LoadOpenInvoices();  // left alone while it is being walked
    m_changed = false;
    m_login->setText(QStringLiteral("[%1]").arg(Session::instance().CurrentUserName));
    m_shift->clear();
    if (Session::instance().CurrentShift.isEmpty())
        m_shift->addItem(QStringLiteral("1    Morning"), 1);
    else
        m_shift->addItem(Session::instance().CurrentShift, Session::instance().CurrentShiftNo);
    m_state = InvoiceState::New;
    applyRights();
    m_loading = false;
    m_table->setFocus();
}

void InvoiceScreen::ClearF12()
{
    if (m_changed && !AskYesNo(tr("The Invoice is not saved. Do you want to cancel it?"), tr("Cancel")))
        return;
    ClearAll();
}

void InvoiceScreen::closeEvent(QCloseEvent *event)
{
    if (unsaved() && !AskYesNo(tr("Current Invoice is not save. Do you want to Close it?"), tr("Close"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void InvoiceScreen::markChanged()
{
    if (m_loading || m_lines->rows() == 0)
        return;
    m_changed = true;
    m_save->setEnabled(true);
}

void InvoiceScreen::orderTypeLookup()
{
    guarded([this] {
        if (m_order->text().trimmed().isEmpty()) {
            const qint64 first = FirstOrderType(conn());
            m_order->setText(first > 0 ? QString::number(first) : QString());
        }
        const double before = m_discPercent;
        showOrderType(OrderTypeInfo(conn(), qint64(Val(m_order->text()))));
        // The discount another order type gave goes with it.
        if (before > 0 && m_discPercent <= 0)
            m_discount->setText(QStringLiteral("0.00"));
    });
    if (qint64(Val(m_order->text())) == TakeAway) {
        m_table->setText(QStringLiteral("0"));
        m_table->setReadOnly(true);
        m_tableName->setText(tr("Take Away"));
        m_qt->setFocus();
    } else {
        m_table->setReadOnly(false);
        m_table->setFocus();
    }
    calcTotals();
    markChanged();
}

void InvoiceScreen::tableLookup()
{
    guarded([this] {
        const QList<Pick> rows = FindTables(conn(), m_table->text(), qint64(Val(m_order->text())) == DineIn);
        if (rows.isEmpty())
            m_tableName->clear();  // no free table of that number or name
        if (rows.size() == 1) {
            m_table->setText(QString::number(rows[0].id));
            m_tableName->setText(rows[0].name.toUpper());
            m_qt->setFocus();
        } else if (rows.size() > 1) {
            showPick(PickFor::Table, m_table, rows);
        }
    });
    markChanged();
}

void InvoiceScreen::waiterLookup()
{
    guarded([this] {
        const QList<Pick> rows = FindWaiters(conn(), m_waiter->text());
        if (rows.isEmpty())
            m_waiterName->clear();
        if (rows.size() == 1) {
            m_waiter->setText(QString::number(rows[0].id));
            m_waiterName->setText(rows[0].name);
            m_persons->setFocus();
        } else if (rows.size() > 1) {
            showPick(PickFor::Waiter, m_waiter, rows);
        }
    });
    markChanged();
}

void InvoiceScreen::showPick(PickFor what, QLineEdit *under, const QList<Pick> &rows)
{
    m_pickFor = what;
    m_pick->clear();
    for (const Pick &p : rows) {
        auto *item = new QListWidgetItem(QStringLiteral("%1    %2").arg(p.id).arg(p.name), m_pick);
        item->setData(Qt::UserRole, p.id);
    }
    m_pick->move(under->mapTo(this, QPoint(0, under->height())));
    m_pick->resize(260, 180);
    m_pick->show();
    m_pick->raise();
    m_pick->setCurrentRow(0);
    m_pick->setFocus();
}

void InvoiceScreen::pickEntered()
{
    QListWidgetItem *item = m_pick->currentItem();
    if (!item)
        return;
    const QString id = item->data(Qt::UserRole).toString();
    const QString name = item->text().mid(id.size()).trimmed().toUpper();
    if (m_pickFor == PickFor::Waiter) {
        m_waiter->setText(id);
        m_waiterName->setText(name);
        m_persons->setFocus();
    } else {
        m_table->setText(id);
        m_tableName->setText(name);
        m_qt->setFocus();
    }
    m_pick->clear();
    m_pick->hide();
}

void InvoiceScreen::qtEntered()
{
    const QString qt = m_qt->text().trimmed();
    if (qt.isEmpty())
        return;
    guarded([&] {
        if (QtNumberUsed(conn(), qt, entry())) {
            ShowMessage(tr("The inserted QTNo is already used. Try another Number please."), MsgIcon::Warning, tr("QT#"));
            m_qt->selectAll();
            m_qt->setFocus();
            return;
        }
        if (!m_qtList->findItems(qt, Qt::MatchExactly).isEmpty()) {
            m_qt->selectAll();
            return;
        }
        m_qtList->addItem(qt);
        m_qt->clear();
    });
}

bool InvoiceScreen::isDuplicate(const QString &code)
{
    bool dup = false;
    guarded([&] { dup = IsDuplicateItem(conn(), entry(), code); });
    if (dup)
        ShowMessage(tr("Selected Item is already entered."), MsgIcon::Error, tr("Duplicate"));
    return dup;
}

void InvoiceScreen::codeEntered()
{
    const QString code = m_code->text().trimmed();
    guarded([&] {
        const MenuItemInfo item = MenuItemByCode(conn(), code);
        if (item.found) {
            if (!m_lineEdit && isDuplicate(code))
                return;
            m_name->setText(item.name.toUpper());
            m_rate->setText(QString::number(item.rate));
            m_cost->setText(QString::number(item.cost));
            m_qty->setEnabled(true);
            if (!m_lineEdit)
                m_qty->setText(QStringLiteral("1"));
            m_total->setText(QString::number(Val(m_qty->text()) * Val(m_rate->text())));
            m_qty->setFocus();
            return;
        }
        if (CountMenuMatches(conn(), code) == 0) {
            hideSearch();
            return;
        }
        // The first 200 matches: typing one more letter narrows a longer list.
        const GridQuery search = MenuSearch(code);
        FillGrid(conn(), search.sql, search.binds, m_search);
        const int widths[] = {600, 890, 4230, 840, 0, 1820};
        for (int i = 0; i < 6; ++i)
            m_search->setColumnWidthTwips(i + 1, widths[i]);
        m_lines->hide();
        m_search->show();
        m_search->setFocus();
        m_search->setCurrentIndex(m_search->model()->index(0, 1));
    });
}

void InvoiceScreen::hideSearch()
{
    m_search->gridModel()->clear();
    m_search->hide();
    m_lines->show();
}

void InvoiceScreen::searchChosen()
{
    const int r = m_search->currentIndex().isValid() ? m_search->currentIndex().row() : -1;
    if (r < 0)
        return;
    const QString code = m_search->text(r, 2);
    if (isDuplicate(code))
        return;  // the focus stays in the grid
    m_code->setText(code);
    m_name->setText(m_search->text(r, 3).toUpper());
    m_rate->setText(m_search->text(r, 4));
    m_cost->setText(m_search->text(r, 5));
    hideSearch();
    m_qty->setEnabled(true);
    if (!m_lineEdit)
        m_qty->setText(QStringLiteral("1"));
    m_qty->setFocus();
}

void InvoiceScreen::quantityEntered()
{
    const QString code = m_code->text().trimmed();
    if (!m_lineEdit && isDuplicate(code)) {
        m_code->setFocus();
        return;
    }
    bool known = false;
    guarded([&] { known = MenuItemByCode(conn(), code).found; });
    if (!known) {
        m_code->setFocus();
        return;
    }
    if (Val(m_qty->text()) == 0) {
        ShowMessage(tr("Enter Quantity please."), MsgIcon::Warning, tr("Qty?"));
        return;
    }
    saveLine();
}

void InvoiceScreen::saveLine()
{
    guarded([this] {
        const Line line{int(Val(m_sno->text())), m_code->text().trimmed(), m_name->text().trimmed(), Val(m_cost->text()),
                        Val(m_rate->text()), Val(m_qty->text())};
        const Refusal refused = m_lineEdit ? ChangeLine(conn(), entry(), line) : AddLine(conn(), entry(), line);
        if (refused.refused()) {
            ShowMessage(refused.message, MsgIcon::Warning, refused.title);
            m_qty->setFocus();
            m_qty->selectAll();
            return;
        }
        if (!m_lineEdit)
            ++m_nextSno;
        m_lineEdit = false;
        m_sno->setText(QString::number(m_nextSno));
        for (QLineEdit *e : {m_code, m_name, m_rate, m_cost, m_total})
            e->clear();
        m_qty->setText(QStringLiteral("0"));
        m_code->setFocus();
        loadLines();
        m_changed = true;
        m_save->setEnabled(true);
    });
}

void InvoiceScreen::loadLines()
{
    guarded([this] {
        const GridQuery lines = LinesGrid(entry());
        FillGrid(conn(), lines.sql, lines.binds, m_lines);
        m_lines->setColumnAlignment(3, Qt::AlignLeft);
    });
    alignColumns();
    calcTotals();
}

void InvoiceScreen::alignColumns(int available)
{
    if (available < 0)
        available = m_lines->viewport()->width();
    // One set of columns for the entry row, the caption strip and the grid:
    // the screen's own widths at least, the item name taking what is left.
    const int widths[] = {640, 740, 6175, 540, 705, 0, 825, 0};
    // Amounts need room for six figures and the cents, and the strip's words room to show.
    const int amount = m_lines->fontMetrics().horizontalAdvance(QStringLiteral("000000.00")) + 12;
    QFont bold = m_stripWords.value(4) ? m_stripWords[4]->font() : font();
    bold.setBold(true);
    const QFontMetrics strip(bold);
    QList<int> px;
    int fixed = 0;
    for (int i = 0; i < 8; ++i) {
        px << twipsToPixels(widths[i], m_lines);
        if (i == 4 || i == 6)
            px[i] = std::max(px[i], amount);
        static const char *const words[] = {"SNO", "CODE", "", "QTY", "SALE RATE", "", "TOTAL", ""};
        if (*words[i])
            px[i] = std::max(px[i], strip.horizontalAdvance(QString::fromLatin1(words[i])) + 10);
        if (i != 2)
            fixed += px[i];
    }
    const int frame = m_lines->frameWidth();
    px[2] = std::max(px[2], available - fixed);
    for (int i = 0; i < 8; ++i) {
        if (widths[i] == 0)
            m_lines->setColumnHidden(i + 1, true);
        else
            m_lines->setColumnWidth(i + 1, px[i]);
    }
    const int shown[] = {0, 1, 2, 3, 4, 6};
    QList<QWidget *> boxes{m_sno, m_code, m_name, m_qty, m_rate, m_total};
    for (int k = 0; k < 6; ++k) {
        // The first column also covers the grid's frame, so the edges meet.
        const int w = px[shown[k]] + (k == 0 ? frame : 0);
        boxes[k]->setFixedWidth(w);
        m_stripWords[k]->setFixedWidth(w);
    }
}

void InvoiceScreen::calcTotals()
{
    QList<LineAmount> lines;
    for (int r = 0; r < m_lines->rows(); ++r)
        lines << LineAmount{m_lines->value(r, 7).toDouble(), m_lines->value(r, 4).toDouble()};
    m_totals = CalcTotals(lines, m_sts, m_stsRate, m_discPercent, Val(m_discount->text()));
    m_totalLabel->setText(money(m_totals.total));
    m_stsLabel->setText(money(m_totals.sts));
    m_netLabel->setText(money(m_totals.net));
    if (m_discPercent > 0)
        m_discount->setText(money(m_totals.discount));
    m_dueLabel->setText(dueText(m_totals.due));
    m_rs->setText(QStringLiteral("Rs : ") + money(m_totals.total));
    m_items->setText(QStringLiteral("  Items : %1        Qty : %2").arg(m_totals.items).arg(m_totals.quantity));
}

bool InvoiceScreen::hasLines() const
{
    return m_lines->rows() > 0;
}

bool InvoiceScreen::lineGuard() const
{
    if (m_state == InvoiceState::Saved || m_lines->rows() == 0)
        return false;
    const int r = m_lines->currentIndex().isValid() ? m_lines->currentIndex().row() : 0;
    return Session::instance().rights(RightsSection::SaleInvoice).EDT || m_lines->text(r, 8) != QLatin1String("False");
}

void InvoiceScreen::takeLine()
{
    if (!lineGuard())
        return;
    const int r = m_lines->currentIndex().isValid() ? m_lines->currentIndex().row() : 0;
    m_sno->setText(m_lines->text(r, 1));
    m_code->setText(m_lines->text(r, 2));
    m_name->setText(m_lines->text(r, 3));
    m_qty->setText(m_lines->text(r, 4));
    m_rate->setText(m_lines->text(r, 5));
    m_cost->setText(m_lines->text(r, 6));
    m_total->setText(m_lines->text(r, 7));
    m_lineEdit = true;
    m_save->setEnabled(true);
    m_qty->setFocus();
}

void InvoiceScreen::deleteLine()
{
    if (!lineGuard())
        return;
    const int r = m_lines->currentIndex().isValid() ? m_lines->currentIndex().row() : 0;
    if (!AskYesNo(tr("Do you want to delete this item?"), tr("Delete")))
        return;
    const int sno = int(Val(m_lines->text(r, 1)));
    guarded([&] { DeleteLine(conn(), entry(), sno); });
    if (m_lineEdit && int(Val(m_sno->text())) == sno) {
        // The line taken for change is gone: the entry row starts afresh.
        m_lineEdit = false;
        for (QLineEdit *e : {m_code, m_name, m_rate, m_cost, m_total})
            e->clear();
        m_qty->setText(QStringLiteral("0"));
        m_sno->setText(QString::number(m_nextSno));
    }
    loadLines();
    m_changed = true;
    m_save->setEnabled(true);
}

void InvoiceScreen::refuseChangesAfterSaving()
{
    ShowMessage(tr("The changes made after this invoice was saved are not saved. Load it back from the open invoices to change it."),
                MsgIcon::Error, tr("NOT Saved"));
}

void InvoiceScreen::save()
{
    // Saved from here, its lines are no longer on the screen to be saved again.
    if (m_state == InvoiceState::Saved && m_changed) {
        refuseChangesAfterSaving();
        return;
    }
    // A saved invoice, or a fresh one, has nothing to save; one whose lines were
    // all deleted is refused by the save with its message.
    if (m_state == InvoiceState::Saved || (m_state == InvoiceState::New && m_lines->rows() == 0 && !m_changed))
        return;
    if (!AskYesNo(tr("Do you want to finalize this invoice?"), tr("Save")))
        return;
    saveNow();
}

bool InvoiceScreen::saveNow()
{
    Header h;
    h.editMode = m_state == InvoiceState::Loaded;
    h.invNo = h.editMode ? m_loadedNo : qint64(Val(m_invNo->text()));
    h.date = QLocale::c().toDate(m_date->text(), QStringLiteral("dd - MMM - yyyy"));
    h.time = QTime::currentTime();
    h.today = QDate::currentDate();
    h.lastInvDate = m_lastInvDate;
    h.orderType = m_order->text();
    h.table = m_table->text();
    h.waiter = m_waiter->text();
    if (m_persons->text().trimmed().isEmpty())
        m_persons->setText(QStringLiteral("0"));
    h.persons = m_persons->text();
    for (int i = 0; i < m_qtList->count(); ++i)
        h.qtNumbers << m_qtList->item(i)->text().trimmed();
    h.totals = m_totals;
    h.shift = m_shift->currentData().toInt();
    h.user = userId();
    if (h.editMode)
        h.stamp = m_loadedStamp;
    bool saved = false;
    guarded([&] {
        const SaveResult r = SaveInvoice(conn(), h, entry());
        if (r.refusal.refused()) {
            ShowMessage(r.refusal.message, r.refusal.warning ? MsgIcon::Warning : MsgIcon::Error, r.refusal.title);
            if (QWidget *w = findChild<QWidget *>(r.refusal.focus))
                w->setFocus();
            return;
        }
        m_invNo->setText(QString::number(r.invNo));
        m_loadedStamp = r.stamp;
        m_save->setEnabled(false);
        m_code->setEnabled(false);
        m_qty->setEnabled(false);
        m_state = InvoiceState::Saved;
        m_changed = false;
        saved = true;
        LoadSwapLists();
        LoadOpenInvoices();
        m_rcvd->setEnabled(true);
    });
    return saved;
}

void InvoiceScreen::receive()
{
    if (m_state == InvoiceState::New) {
        ShowMessage(tr("This invoice is not saved. Save it and then try to receive the amount."), MsgIcon::Error, tr("NOT Saved"));
        return;
    }
    if (m_state == InvoiceState::Saved && m_changed) {
        refuseChangesAfterSaving();
        return;
    }
    if (!AskYesNo(tr("Do you want to save this invoice?"), tr("Save")))
        return;
    // What is received is the stored invoice: the changes of one loaded back
    // are saved first, and a refused save receives nothing.
    if (m_changed && !saveNow())
        return;
    guarded([this] {
        const Received received = ReceiveInvoice(conn(), qint64(Val(m_invNo->text())));
        if (received.refused()) {
            ShowMessage(received.message, received.warning ? MsgIcon::Warning : MsgIcon::Error, received.title);
            return;
        }
        m_state = InvoiceState::Saved;
        LoadSwapLists();
        LoadOpenInvoices();
        // Another till changed the invoice after this screen last showed it:
        // the cashier is told what was taken as received.
        if (qAbs(received.amount - RoundHalfAway(m_totals.due)) > 0.005) {
            m_dueLabel->setText(dueText(received.amount));
            ShowMessage(tr("The invoice as stored is due %1, not the amount shown: it was changed on another workstation. "
                           "%1 was received.").arg(money(received.amount)),
                        MsgIcon::Warning, tr("Rcvd"));
        }
    }, tr("Respone Error"));
}

bool InvoiceScreen::printable()
{
    if (m_changed) {
        ShowMessage(tr("Save the invoice and then try to print."), MsgIcon::Error, tr("Print"));
        return false;
    }
    return m_state != InvoiceState::New;
}

void InvoiceScreen::print()
{
    if (!printable())
        return;
    guarded([this] {
        InvoicePrint p;
        p.invNo = qint64(Val(m_invNo->text()));
        p.orderId = qint64(Val(m_order->text()));
        p.date = shownDate();
        p.table = m_tableName->text().toUpper();
        p.orderType = m_orderName->text().toUpper();
        p.time = m_time->text().toUpper();
        p.shift = m_shift->currentText().mid(3).trimmed();
        p.noteBlanks = 2;
        PrintInvoice(conn(), p);
    }, tr("Printer Problem"));
}

void InvoiceScreen::orderPrint()
{
    if (!printable())
        return;
    guarded([this] {
        KitchenPrint t;
        t.invNo = qint64(Val(m_invNo->text()));
        t.date = shownDate();
        t.table = m_tableName->text().toUpper();
        t.time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP"));
        t.waiter = m_waiterName->text().toUpper();
        t.qt = m_qtList->count() > 0 ? m_qtList->item(0)->text().toUpper() : QString();
        PrintKitchenList(conn(), t);
    }, tr("Printer Problem"));
}

QDate InvoiceScreen::shownDate() const
{
    return QLocale::c().toDate(m_date->text(), QStringLiteral("dd - MMM - yyyy"));
}

void InvoiceScreen::EditInvoice(qint64 n)
{
    // The header first: an invoice that is not there leaves the screen as it is.
    bool exists = false;
    guarded([&] { exists = InvoiceExists(conn(), n); });
    if (!exists)
        return;
    m_orderLookup->stop();
    clear(true);
    LoadedInvoice l;
    guarded([&] { l = LoadForEdit(conn(), n, userId(), Session::instance().rights(RightsSection::SaleInvoice).EDT); });
    if (!l.found)
        return;
    m_loading = true;
    m_invNo->setText(QString::number(n));
    m_waiter->setText(QString::number(l.waiter));
    m_waiterName->setText(l.waiterName);
    m_table->setText(QString::number(l.table));
    m_tableName->setText(l.tableName);
    m_order->setText(QString::number(l.orderType));
    m_orderName->setText(l.orderTypeName);
    m_shift->clear();
    m_shift->addItem(QStringLiteral("%1    %2").arg(l.shift).arg(l.shiftName), int(l.shift));
    m_qt->clear();
    m_persons->setText(l.persons);
    m_date->setText(dateText(l.date));
    m_time->setText(l.time.toString(QStringLiteral("hh:mm:ss AP")));
    m_discount->setText(money(l.discount));
    showOrderType(l.order);
    m_qtList->addItems(l.qtNumbers);
    m_rndt = l.rndt;
    m_loadedStamp = l.stamp;
    m_loading = false;
    if (l.lines == 0)
        return;  // a header without lines: the screen stays a new invoice
    m_nextSno = l.lines + 1;
    m_loadedNo = n;
    m_state = InvoiceState::Loaded;
    m_qty->setEnabled(true);
    loadLines();
    m_sno->setText(QString::number(m_nextSno));
    m_rcvd->setEnabled(true);
    m_save->setEnabled(false);
}

void InvoiceScreen::showOrderType(const OrderType &o)
{
    if (!o.found)
        return;
    m_sts = o.sts;
    m_stsRate = o.stsRate;
    m_orderName->setText(o.name);
    m_discPercent = o.discountPercent;
    m_stsCaption->setText(QStringLiteral("STS: ( %1 % )").arg(m_stsRate));
}

void InvoiceScreen::LoadOpenInvoices()
{
    m_loading = true;
    m_open->clear();
    guarded([this] {
        for (const OpenInvoice &o : OpenInvoices(conn(), m_all->isChecked(), QDate::currentDate())) {
            // Fixed-width columns: table, then invoice number.
            auto *item = new QListWidgetItem(QStringLiteral("%1  %2").arg(o.table, -6).arg(o.invNo, 8), m_open);
            item->setData(Qt::UserRole, o.invNo);
            item->setToolTip(tr("Invoice %1").arg(o.invNo));
        }
    });
    m_loading = false;
}

void InvoiceScreen::LoadSwapLists()
{
    m_occupied->clear();
    m_allTables->clear();
    guarded([this] {
        const TableLists lists = SwapLists(conn());
        for (qint64 t : lists.all)
            m_allTables->addItem(QString::number(t));
        for (qint64 t : lists.occupied)
            m_occupied->addItem(QString::number(t));
    });
}

void InvoiceScreen::swapTables()
{
    if (!m_occupied->currentItem() || !m_allTables->currentItem())
        return;
    const qint64 s = m_occupied->currentItem()->text().toLongLong();
    const qint64 t = m_allTables->currentItem()->text().toLongLong();
    if (s == t || !AskYesNo(tr("Do you want to swap these tables?"), tr("Swap")))
        return;
    guarded([&] { SwapTables(conn(), s, t); });
    if (qint64(Val(m_table->text())) == s) {
        m_table->setText(QString::number(t));
        tableLookup();
    }
    LoadSwapLists();
    if (m_loadedNo == 0)
        LoadOpenInvoices();
}

bool InvoiceScreen::eventFilter(QObject *w, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(w);
    const bool headerBox = box && (box == m_invNo || box == m_order || box == m_table || box == m_qt || box == m_waiter || box == m_persons);
    if (event->type() == QEvent::FocusIn) {
        if (headerBox)
            paint(box, kFocus);
        if (box == m_code || box == m_qty || box == m_discount)
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // The SNO box turns white only while the QT# box is light green.
        if (headerBox && (box != m_invNo || m_qt->palette().color(QPalette::Base) == kFree))
            paint(box, Qt::white);
        if (box == m_order && !m_loading)
            m_orderLookup->start();
        if (box == m_persons && m_persons->text().trimmed().isEmpty())
            m_persons->setText(QStringLiteral("0"));
        if (w == m_qtList)
            m_qtList->setMaximumHeight(34);
        if (w == m_search && m_search->isVisible() && !m_search->hasFocus())
            QTimer::singleShot(0, this, [this] {
                if (!m_search->hasFocus() && m_search->isVisible())
                    hideSearch();
            });
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && w == m_qtList) {
        m_qtList->setMaximumHeight(m_qtList->maximumHeight() > 40 ? 34 : 277);
        return false;
    }
    if (w == m_lines && event->type() == QEvent::Resize) {
        // Seen before the grid resizes its viewport: work from the new size.
        const int scroll = m_lines->verticalScrollBar()->isVisible() ? m_lines->verticalScrollBar()->width() : 0;
        alignColumns(static_cast<QResizeEvent *>(event)->size().width() - 2 * m_lines->frameWidth() - scroll);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto routes = m_keys.constFind(w);
        if (routes != m_keys.cend()) {
            const auto action = routes->constFind(static_cast<QKeyEvent *>(event)->key());
            if (action != routes->cend() && (*action)())
                return true;  // handled; otherwise the box handles the key itself
        }
    }
    return QWidget::eventFilter(w, event);
}

void InvoiceScreen::onKeys(QObject *box, std::initializer_list<int> keys, const std::function<bool()> &action)
{
    for (int key : keys)
        m_keys[box].insert(key, action);
}

void InvoiceScreen::routeKeys()
{
    const auto enter = {int(Qt::Key_Return), int(Qt::Key_Enter)};
    auto focus = [](QWidget *to) {
        return [to] {
            to->setFocus();
            return true;
        };
    };
    auto run = [](const std::function<void()> &f) {
        return [f] {
            f();
            return true;
        };
    };
    // Right and Left walk the header boxes; F8 goes to the open invoices.
    struct Move {
        QObject *from;
        QWidget *right, *left;
    };
    for (const Move &m : {Move{m_invNo, m_order, m_code}, Move{m_order, m_table, m_invNo}, Move{m_qt, m_waiter, m_table},
                          Move{m_waiter, m_persons, m_qt}, Move{m_persons, m_code, m_waiter}, Move{m_code, nullptr, nullptr},
                          Move{m_qty, nullptr, m_code}}) {
        if (m.right)
            onKeys(m.from, {Qt::Key_Right}, focus(m.right));
        if (m.left)
            onKeys(m.from, {Qt::Key_Left}, focus(m.left));
        if (m.from != m_invNo)
            onKeys(m.from, {Qt::Key_F8}, focus(m_open));
    }
    // Enter in each box.
    onKeys(m_invNo, enter, focus(m_order));
    onKeys(m_order, enter, run([this] { orderTypeLookup(); }));
    onKeys(m_table, enter, run([this] {
        if (m_table->isReadOnly())
            m_qt->setFocus();
        else
            tableLookup();
    }));
    onKeys(m_qt, enter, run([this] { qtEntered(); }));
    onKeys(m_waiter, enter, run([this] { waiterLookup(); }));
    onKeys(m_persons, enter, focus(m_code));
    onKeys(m_code, enter, run([this] { codeEntered(); }));
    onKeys(m_qty, enter, run([this] { quantityEntered(); }));
    onKeys(m_pick, enter, run([this] { pickEntered(); }));
    onKeys(m_pick, {Qt::Key_Escape}, run([this] {
        m_pick->hide();
        (m_pickFor == PickFor::Waiter ? m_waiter : m_table)->setFocus();
    }));
    onKeys(m_qtList, {Qt::Key_Delete}, run([this] {
        delete m_qtList->currentItem();
        markChanged();
    }));
    onKeys(m_search, enter, run([this] { searchChosen(); }));
    onKeys(m_search, {Qt::Key_Escape}, run([this] {
        hideSearch();
        m_code->setFocus();
    }));
    onKeys(m_lines, {Qt::Key_Delete}, run([this] { deleteLine(); }));
    onKeys(m_lines, {Qt::Key_F8}, [this] {
        if (!lineGuard())
            return false;
        m_open->setFocus();
        return true;
    });
    onKeys(m_open, enter, focus(m_code));
    // Up and Down in the open list load the invoice they move to.
    for (const int key : {int(Qt::Key_Up), int(Qt::Key_Down)})
        onKeys(m_open, {key}, [this, key] {
            if (m_open->count() == 0)
                return false;
            const int row = std::clamp(m_open->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, m_open->count() - 1);
            m_open->setCurrentRow(row);
            EditInvoice(m_open->item(row)->data(Qt::UserRole).toLongLong());
            m_open->setFocus();  // browsing goes on in the list
            return true;
        });
}

} // namespace qm::sales
