/*
 * Lists one day's invoices in a grid, with the lines of the current invoice beside it, and acts on
 * the chosen invoice: cancel, edit, refund, reprint the bill or the kitchen list. A lower frame,
 * shown only to managers, searches QTs by QT number, invoice number or date to cancel or reinstate
 * them, and reports cancelled QTs or an audit trail over a From–To range. A single screen is kept
 * through a QPointer, and open() re-applies the signed-in user's rights and reloads the log on
 * each call. Before acting, each invoice action re-reads the invoice from the database, because
 * the grid may be stale. After a change, InvSummary reloads the log and keeps the same invoice
 * chosen. Database work runs inside Guarded, and a false return from it ends the action.
 */
#include "sales/ui/invoiceviewscreen.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/refusals.h"
#include "common/messages.h"
#include "common/ui/showreport.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "reports/layouts.h"
#include "sales/ui/invoiceprint.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/refunddialog.h"
#include "sales/refund.h"
#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm::sales {

namespace {

// QPointer goes null when the widget is destroyed, so instance() then returns null rather than a
// dangling pointer.
QPointer<InvoiceViewScreen> &theScreen()
{
    static QPointer<InvoiceViewScreen> s;
    return s;
}

// Fetched on each call, so every query uses the session's current connection.
QSqlDatabase conn() { return Session::instance().Conn(); }


// Columns of the invoice grid (0 is the serial number).
enum InvoiceColumn { ColInvNo = 1, ColTotal = 7, ColCancelled = 13 };
// Columns of the QT grid.
enum QtColumn { ColQtInvNo = 2, ColQtNo = 3, ColQtCancelled = 4 };



// The columns' widths, widened where a heading or value needs more.
void setWidths(DataGrid *grid, const QList<int> &twips)
{
    // Entry i of the list sets grid column i + 1, because column 0 holds the serial number. For
    // example, {510, 1000} sets column 1 to 510 twips and column 2 to 1000 twips. Columns past the
    // end of the list keep their width.
    for (int i = 0; i < twips.size(); ++i)
        grid->setColumnWidthTwips(i + 1, twips[i]);
    grid->fitColumnsToContent();
}

} // namespace

InvoiceViewScreen *InvoiceViewScreen::instance() { return theScreen(); }

// showChild is given a factory for the screen and a lambda that runs ClearAll. Every call then
// re-applies rights and reloads the log, so a new sign-in sees its own rights and current
// invoices.
InvoiceViewScreen *InvoiceViewScreen::open(ScreenHost *main)
{
    InvoiceViewScreen *s = showChild<InvoiceViewScreen>(main, theScreen(), [main] { return new InvoiceViewScreen(main); },
                                                        [](InvoiceViewScreen *v) { v->ClearAll(); });
    // The rights of whoever is signed in now.
    s->applyRights();
    s->InvSummary();
    return s;
}

InvoiceViewScreen::InvoiceViewScreen(ScreenHost *main) : QWidget(main->hostWidget()), m_main(main)
{
    setObjectName(QStringLiteral("frmInvVw"));
    setWindowTitle(tr("Invoice View"));
    build();
}

void InvoiceViewScreen::build()
{
    // The selectors match object names set below (invViewTop, Frame2, heading, Label3, Label4), so
    // renaming those widgets drops their styling.
    setStyleSheet(QStringLiteral(
        "#invViewTop, #Frame2 { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
        "QGroupBox { font-weight: 700; padding-top: 16px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 2px 4px; }"
        "QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
        "QLabel#Label3, QLabel#Label4 { font-size: 15px; font-weight: 700; }"
        "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("invViewTop"));
    auto *bar = new QHBoxLayout(top);
    auto *heading = new QLabel(tr("Invoice Log"), top);
    heading->setObjectName(QStringLiteral("heading"));
    bar->addWidget(heading);
    bar->addSpacing(24);
    m_dayCaption = new QLabel(tr("Invoices of"), top);
    m_dayCaption->setObjectName(QStringLiteral("Label1"));
    bar->addWidget(m_dayCaption);
    // Only managers see this picker (applyRights). Other users always get today's log through
    // listedDay().
    m_day = makeDatePicker(top, "DTP");
    m_dayCaption->setBuddy(m_day);
    bar->addWidget(m_day);
    bar->addSpacing(16);
    m_count = new QLabel(tr("Total Invoices:"), top);
    m_count->setObjectName(QStringLiteral("Label4"));
    bar->addWidget(m_count);
    bar->addStretch(1);
    m_refresh = makeButton(top, "WanButton1", tr("Refresh"));
    m_print = makeButton(top, "WB3", tr("Print"));
    m_cancel = makeButton(top, "WB2", tr("Cancel Invoice"));
    m_edit = makeButton(top, "WB1", tr("Edit Invoice"));
    m_edit->setToolTip(tr("Update the selected record"));
    m_refund = makeButton(top, "cmdRefund", tr("Refund"));
    m_refund->setToolTip(tr("Pay money back on the selected received invoice"));
    m_orderPrint = makeButton(top, "WB4", tr("Order Print "));
    m_close = makeButton(top, "WB5", tr("Close"));
    for (QPushButton *b : {m_refresh, m_print, m_cancel, m_edit, m_refund, m_orderPrint, m_close})
        bar->addWidget(b);
    outer->addWidget(top);
    // What the last action did.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    outer->addWidget(m_status);

    auto *grids = new QHBoxLayout();
    // ColInvNo, ColTotal and ColCancelled index this grid, so they depend on the column order that
    // InvoiceLog returns.
    m_invoices = new DataGrid(this);
    m_invoices->setObjectName(QStringLiteral("MSM"));
    // The log takes the width its lines' grid leaves (that one is as wide as its columns).
    grids->addWidget(m_invoices, 1);
    auto *right = new QVBoxLayout();
    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("MSD"));
    right->addWidget(m_lines, 1);
    m_total = new QLabel(tr("Total: 0.00"), this);
    m_total->setObjectName(QStringLiteral("Label3"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(m_total);
    // Stretch 0: this side is as wide as the minimum width that showLines gives it.
    grids->addLayout(right, 0);
    // The grids and the QT frame split the height 3 to 2.
    outer->addLayout(grids, 3);
    outer->addWidget(buildQtFrame(), 2);

    // ClearAll sets every date back to today, so Refresh also drops a manager's chosen day.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        ClearAll();
        InvSummary();
    });
    // editingFinished rather than dateChanged, so the log reloads once the date is confirmed or
    // left, not at every step of the spinner.
    connect(m_day, &QDateEdit::editingFinished, this, &InvoiceViewScreen::InvSummary);
    connect(m_print, &QPushButton::clicked, this, &InvoiceViewScreen::printInvoice);
    connect(m_cancel, &QPushButton::clicked, this, &InvoiceViewScreen::cancelInvoice);
    connect(m_edit, &QPushButton::clicked, this, &InvoiceViewScreen::editInvoice);
    connect(m_refund, &QPushButton::clicked, this, &InvoiceViewScreen::refundInvoice);
    connect(m_orderPrint, &QPushButton::clicked, this, &InvoiceViewScreen::orderPrint);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    // A click shows the lines even when the current cell does not move, a case that currentChanged
    // (connected in InvSummary) does not report.
    connect(m_invoices, &QAbstractItemView::clicked, this, &InvoiceViewScreen::showLines);
}

QWidget *InvoiceViewScreen::buildQtFrame()
{
    // Managers only; applyRights hides the whole frame from everyone else.
    m_qtFrame = new QGroupBox(tr("Cancellation of QT No."), this);
    m_qtFrame->setObjectName(QStringLiteral("Frame2"));
    auto *frame = new QHBoxLayout(m_qtFrame);

    auto *left = new QVBoxLayout();
    auto *search = new QHBoxLayout();
    search->addWidget(new QLabel(tr("Search QT No. by:"), m_qtFrame));
    m_byQt = new QRadioButton(tr("QT No."), m_qtFrame);
    m_byInv = new QRadioButton(tr("Inv No."), m_qtFrame);
    m_byDate = new QRadioButton(tr("Date:"), m_qtFrame);
    auto *options = new QButtonGroup(m_qtFrame);
    int id = 0;
    // Button ids 0, 1 and 2 go to QT No., Inv No. and Date, and the object names become Option1_0
    // to Option1_2.
    for (QRadioButton *r : {m_byQt, m_byInv, m_byDate}) {
        r->setObjectName(QStringLiteral("Option1_%1").arg(id));
        options->addButton(r, id++);
        search->addWidget(r);
    }
    m_qtText = new QLineEdit(m_qtFrame);
    m_qtText->setObjectName(QStringLiteral("Text1"));
    m_qtText->setMaxLength(20);
    m_qtDay = makeDatePicker(m_qtFrame, "DTQ");
    search->addWidget(m_qtText);
    search->addWidget(m_qtDay);
    search->addStretch(1);
    left->addLayout(search);
    m_qts = new DataGrid(m_qtFrame);
    m_qts->setObjectName(QStringLiteral("MSQ"));
    left->addWidget(m_qts, 1);
    auto *act = new QHBoxLayout();
    auto *remarksCaption = new QLabel(tr("Remarks:"), m_qtFrame);
    act->addWidget(remarksCaption);
    m_remarks = new QLineEdit(m_qtFrame);
    m_remarks->setObjectName(QStringLiteral("Text2"));
    m_remarks->setMaxLength(200);
    remarksCaption->setBuddy(m_remarks);
    act->addWidget(m_remarks, 1);
    // Both buttons are enabled only by qtRowChosen, from the chosen row's cancelled flag. Every
    // search disables them again.
    m_qtCancel = makeButton(m_qtFrame, "WanButton2", tr("Cancel"));
    m_qtReinstate = makeButton(m_qtFrame, "WanButton3", tr("Reinstate"));
    act->addWidget(m_qtCancel);
    act->addWidget(m_qtReinstate);
    left->addLayout(act);
    frame->addLayout(left, 1);

    auto *reporting = new QGroupBox(tr("Reporting"), m_qtFrame);
    reporting->setObjectName(QStringLiteral("Frame3"));
    auto *rg = new QGridLayout(reporting);
    rg->addWidget(new QLabel(tr("From:"), reporting), 0, 0);
    m_from = makeDatePicker(reporting, "DTQ1");
    rg->addWidget(m_from, 0, 1);
    rg->addWidget(new QLabel(tr("To:"), reporting), 1, 0);
    m_to = makeDatePicker(reporting, "DTQ2");
    rg->addWidget(m_to, 1, 1);
    m_report = makeButton(reporting, "WanButton4", tr("Report"));
    rg->addWidget(m_report, 2, 0, 1, 2);
    // Uses the same From and To dates as Report.
    m_trail = makeButton(reporting, "cmdAuditTrail", tr("Audit Trail"));
    m_trail->setToolTip(tr("Cancellations, re-instatements, deleted lines, refunds and cleared invoices of these days"));
    rg->addWidget(m_trail, 3, 0, 1, 2);
    rg->setRowStretch(4, 1);
    frame->addWidget(reporting);

    // Changing the kind of search swaps the text box for the date picker and searches at once.
    // Text typed for one kind stays in the box when another kind is chosen.
    connect(options, &QButtonGroup::idClicked, this, [this] {
        m_qtText->setVisible(!m_byDate->isChecked());
        m_qtDay->setVisible(m_byDate->isChecked());
        searchQt();
    });
    // Each keystroke runs the search again.
    connect(m_qtText, &QLineEdit::textChanged, this, &InvoiceViewScreen::searchQt);
    connect(m_qtDay, &QDateEdit::dateChanged, this, &InvoiceViewScreen::searchQt);
    connect(m_qts, &QAbstractItemView::clicked, this, &InvoiceViewScreen::qtRowChosen);
    connect(m_qtCancel, &QPushButton::clicked, this, &InvoiceViewScreen::cancelQt);
    connect(m_qtReinstate, &QPushButton::clicked, this, &InvoiceViewScreen::reinstateQt);
    connect(m_report, &QPushButton::clicked, this, &InvoiceViewScreen::qtReport);
    connect(m_trail, &QPushButton::clicked, this, &InvoiceViewScreen::showAuditTrail);
    return m_qtFrame;
}

// Managers get the day picker, the QT frame and Edit. Cancel and Refund follow the SaleInvoice
// rights' Acc1 and Refund flags, whatever the user's role. Runs from open() and from ClearAll.
void InvoiceViewScreen::applyRights()
{
    const Session &s = Session::instance();
    const bool manager = s.isManager();
    m_dayCaption->setVisible(manager);
    m_day->setVisible(manager);
    m_qtFrame->setVisible(manager);
    m_edit->setVisible(manager);
    m_cancel->setEnabled(s.rights(RightsSection::SaleInvoice).Acc1);
    m_refund->setEnabled(s.rights(RightsSection::SaleInvoice).Refund);
}

// Resets the filters but does not reload the invoice log; Refresh calls InvSummary straight after.
void InvoiceViewScreen::ClearAll()
{
    m_status->clear();
    m_qtText->clear();
    m_remarks->clear();
    for (QDateEdit *d : {m_day, m_qtDay, m_from, m_to})
        d->setDate(QDate::currentDate());
    // setChecked emits no idClicked, since that signal comes only from clicks. So the boxes are
    // swapped by hand here and searchQt is called directly below.
    m_byDate->setChecked(true);
    m_qtText->hide();
    m_qtDay->show();
    m_lines->gridModel()->clear();
    m_total->setText(tr("Total: 0.00"));
    searchQt();
    m_qtCancel->setEnabled(false);
    m_qtReinstate->setEnabled(false);
    applyRights();
}

// Non-managers always get today, whatever the hidden picker holds.
QDate InvoiceViewScreen::listedDay() const
{
    return Session::instance().isManager() ? m_day->date() : QDate::currentDate();
}

// The chosen invoice number is read before the grid is refilled and looked up again afterwards.
// For example, if 1042 sat on row 5 and now sits on row 6, row 6 becomes current. If 1042 is gone,
// or nothing was chosen (0), row 0 becomes current.
void InvoiceViewScreen::InvSummary()
{
    const qint64 selected = selectedInvoice();
    Guarded([&] {
        const GridQuery q = InvoiceLog(listedDay());
        FillGrid(conn(), q.sql, q.binds, m_invoices);
        setWidths(m_invoices, {510, 1000, 570, 1155, 855, 1400, 840, 675, 600, 570});
        // The day is the one chosen above the grid, the same on every row; the
        // order type's id is for the program. Hidden, the rest fits at 1366 wide.
        m_invoices->setColumnWidthTwips(m_invoices->column(QStringLiteral("Dated")), 0);
        m_invoices->setColumnWidthTwips(m_invoices->column(QStringLiteral("OrdID")), 0);
        m_count->setText(tr("Total Invoices: %1").arg(m_invoices->rows()));
        // Each move of the current cell shows that invoice's lines.
        connect(m_invoices->selectionModel(), &QItemSelectionModel::currentChanged, this, &InvoiceViewScreen::showLines,
                Qt::UniqueConnection);
        if (m_invoices->rows() > 0) {
            // The invoice chosen before stays chosen.
            int row = 0;
            for (int r = 0; r < m_invoices->rows(); ++r)
                if (m_invoices->value(r, ColInvNo).toLongLong() == selected)
                    row = r;
            m_invoices->setCurrentIndex(m_invoices->model()->index(row, ColInvNo));
        } else {
            // With no rows, nothing moves the current cell, so the lines grid and the total are
            // emptied here.
            m_lines->gridModel()->clear();
            m_total->setText(tr("Total: 0.00"));
        }
    });
}

// Returns 0 for "nothing chosen"; every caller treats 0 that way and stops.
qint64 InvoiceViewScreen::selectedInvoice() const
{
    const QModelIndex i = m_invoices->currentIndex();
    if (!i.isValid() || m_invoices->rows() == 0)
        return 0;
    return m_invoices->value(i.row(), ColInvNo).toLongLong();
}

// Reads the grid as last loaded, not the database. Only the text "True" counts as cancelled.
bool InvoiceViewScreen::selectedCancelled() const
{
    const QModelIndex i = m_invoices->currentIndex();
    return i.isValid() && m_invoices->value(i.row(), ColCancelled).toString() == QLatin1String("True");
}

// The total is read from the invoice row's ColTotal, not summed from the lines shown.
void InvoiceViewScreen::showLines()
{
    const qint64 n = selectedInvoice();
    if (n == 0)
        return;
    Guarded([&] {
        const GridQuery q = InvoiceLogLines(n);
        FillGrid(conn(), q.sql, q.binds, m_lines);
        setWidths(m_lines, {600, 600, 2000, 585, 510, 660});
        // Keeps the lines grid at least as wide as its columns, so the log grid (stretch 1)
        // absorbs any shortage.
        m_lines->setMinimumWidth(m_lines->fittedWidth());
        const double total = m_invoices->value(m_invoices->currentIndex().row(), ColTotal).toDouble();
        m_total->setText(tr("Total: %1").arg(MoneyText(total)));
    });
}

// Runs only while Cancel is enabled, that is, under the Acc1 right. The invoice's standing is
// re-read, the user is asked, and then CancelInvoice runs. CancelInvoice returns Open when the
// cancel went through, or else the standing that stopped it.
void InvoiceViewScreen::cancelInvoice()
{
    const qint64 n = selectedInvoice();
    if (n == 0 || !m_cancel->isEnabled())
        return;
    const QString title = tr("Cancel");
    const QString alreadyCancelled = tr("This invoice is already Cancelled. cannot Cancel it again.");
    const QString received = tr("This invoice is already received. cannot Cancel it.");
    const QString missing = tr("Invoice %1 no longer exists.").arg(n);
    // Maps a standing to its message; Open needs none.
    auto say = [&](Standing s) {
        switch (s) {
        case Standing::Cancelled: ShowMessage(alreadyCancelled, MsgIcon::Information, title); break;
        case Standing::Received: ShowMessage(received, MsgIcon::Information, title); break;
        case Standing::Missing: ShowMessage(missing, MsgIcon::Warning, title); break;
        case Standing::Open: break;
        }
    };
    // As the invoice is now, not as the grid last showed it.
    Standing now = Standing::Missing;
    if (!Guarded([&] { now = InvoiceStanding(conn(), n); }))
        return;
    if (now != Standing::Open) {
        say(now);
        // Reloads so the grid shows the state that was actually found.
        InvSummary();
        return;
    }
    if (!AskYesNo(tr("Do you want to cancel Invoice No:") + QString::number(n), title))
        return;
    Standing result = Standing::Missing;
    if (!Guarded([&] { result = CancelInvoice(conn(), n, Actor::current()); }))
        return;
    // Reloads before any message, so the grid already shows the result behind the dialog.
    InvSummary();
    if (result != Standing::Open) {
        say(result);
        return;
    }
    // The table it held is free again on the invoice screen.
    if (InvoiceScreen *inv = InvoiceScreen::instance()) {
        inv->LoadOpenInvoices();
        inv->LoadSwapLists();
    }
    ShowMessage(tr("Invoice Cancelled"), MsgIcon::Information, title);
}

// Managers only. A cancelled invoice (as the grid shows it) or a refunded one (as the database
// shows it) is refused before the invoice screen is opened and loaded with it.
void InvoiceViewScreen::editInvoice()
{
    const qint64 n = selectedInvoice();
    if (n == 0 || !Session::instance().isManager())
        return;
    if (selectedCancelled()) {
        ShowRefusal(CancelledRefusal(tr("edited"), tr("Edit Invoice")));
        return;
    }
    // Money was paid back on it: it stays as it was refunded.
    bool refunded = false;
    if (!Guarded([&] { refunded = HasRefunds(conn(), n); }))
        return;
    if (refunded) {
        ShowRefusal(RefundedRefusal(n, tr("changed"), tr("Edit Invoice")));
        return;
    }
    InvoiceScreen *inv = InvoiceScreen::open(m_main);
    inv->EditInvoice(n);
    // Raises the frame only when the invoice screen sits in an MDI sub-window.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(inv->parentWidget()))
        frame->raise();
}

// Returns the dialog, shown without blocking, or null when nothing is chosen, the Refund right is
// missing, or RefundDialog::create gives none. After a refund, the status line reports it and the
// log reloads.
QDialog *InvoiceViewScreen::refundInvoice()
{
    const qint64 n = selectedInvoice();
    if (n == 0 || !m_refund->isEnabled())
        return nullptr;
    RefundDialog *d = RefundDialog::create(this, n);
    if (!d)
        return nullptr;
    connect(d, &RefundDialog::refunded, this, [this](qint64 rfNo, qint64 invNo, double amount, const QString &method) {
        m_status->setText(tr("Refund %1 of invoice %2: %3 paid back in %4.").arg(rfNo).arg(invNo).arg(MoneyText(amount), method));
        InvSummary();
    });
    d->setWindowModality(Qt::WindowModal);
    d->show();
    return d;
}

// The grid check avoids a database read for an invoice already shown as cancelled. The header read
// then catches an invoice cancelled or removed since the grid loaded.
void InvoiceViewScreen::printInvoice()
{
    const qint64 n = selectedInvoice();
    if (n == 0)
        return;
    const Refusal cancelled = CancelledRefusal(tr("printed"), tr("Print"));
    if (selectedCancelled()) {
        ShowRefusal(cancelled);
        return;
    }
    Guarded([&] {
        // As the invoice is now: another till may have cancelled it meanwhile.
        const PrintedHeader h = InvoiceHeader(conn(), n);
        if (!h.found) {
            ShowMessage(tr("Invoice %1 no longer exists.").arg(n), MsgIcon::Warning, tr("Print"));
            return;
        }
        if (h.cancelled) {
            ShowRefusal(cancelled);
            return;
        }
        InvoicePrint p;
        p.invNo = n;
        p.orderId = h.orderId;
        p.date = h.date;
        p.table = h.table;
        p.orderType = h.orderType;
        p.time = h.time;
        p.shift = h.shift;
        p.noteBlanks = 1;
        PrintInvoice(conn(), p);
    }, tr("Printer Problem"));
}

// The same checks as printInvoice, but prints the kitchen list, which carries the waiter instead
// of the order type and shift.
void InvoiceViewScreen::orderPrint()
{
    const qint64 n = selectedInvoice();
    if (n == 0)
        return;
    const Refusal cancelled = CancelledRefusal(tr("printed"), tr("Order Print"));
    if (selectedCancelled()) {
        ShowRefusal(cancelled);
        return;
    }
    Guarded([&] {
        // As the invoice is now: another till may have cancelled it meanwhile.
        const PrintedHeader h = InvoiceHeader(conn(), n);
        if (!h.found) {
            ShowMessage(tr("Invoice %1 no longer exists.").arg(n), MsgIcon::Warning, tr("Order Print"));
            return;
        }
        if (h.cancelled) {
            ShowRefusal(cancelled);
            return;
        }
        KitchenPrint t;
        t.invNo = n;
        t.date = h.date;
        t.table = h.table;
        t.time = h.time;
        t.waiter = h.waiter;
        PrintKitchenList(conn(), t);
    }, tr("Printer Problem"));
}

// Both buttons are disabled before each search, because the chosen row may no longer be there. An
// empty query from QtSearch empties the grid without touching the database.
void InvoiceViewScreen::searchQt()
{
    // Date is the fallback when neither of the other two options is checked.
    const QtSearchBy by = m_byQt->isChecked() ? QtSearchBy::QtNo : m_byInv->isChecked() ? QtSearchBy::InvNo : QtSearchBy::Date;
    const GridQuery q = QtSearch(by, m_qtText->text(), m_qtDay->date());
    m_qtCancel->setEnabled(false);
    m_qtReinstate->setEnabled(false);
    if (q.sql.isEmpty()) {
        m_qts->gridModel()->clear();
        return;
    }
    Guarded([&] {
        FillGrid(conn(), q.sql, q.binds, m_qts);
        setWidths(m_qts, {960, 600, 645, 585, 3015});
    });
}

void InvoiceViewScreen::qtRowChosen()
{
    const QModelIndex i = m_qts->currentIndex();
    if (!i.isValid() || m_qts->rows() == 0)
        return;
    // Any nonzero value counts as cancelled. Cancel is then offered only for a live QT, and
    // Reinstate only for a cancelled one.
    const bool cancelled = m_qts->value(i.row(), ColQtCancelled).toInt() != 0;
    m_qtCancel->setEnabled(!cancelled);
    m_qtReinstate->setEnabled(cancelled);
}

void InvoiceViewScreen::cancelQt() { changeQt(true); }
void InvoiceViewScreen::reinstateQt() { changeQt(false); }

// cancel is true for Cancel and false for Reinstate. Only a cancel sends the remarks. The enabled
// check stops a press that no longer fits the chosen row.
void InvoiceViewScreen::changeQt(bool cancel)
{
    const QModelIndex i = m_qts->currentIndex();
    QPushButton *pressed = cancel ? m_qtCancel : m_qtReinstate;
    if (!i.isValid() || m_qts->rows() == 0 || !pressed->isEnabled())
        return;
    const int row = i.row();
    const qint64 n = m_qts->value(row, ColQtInvNo).toLongLong();
    const QString qt = m_qts->text(row, ColQtNo);
    const bool yes = cancel ? AskYesNo(tr("Do you want to cancel QT# ") + qt + QStringLiteral(" ?"), tr("Cancel"))
                            : AskYesNo(tr("Do you want to Re-instate QT# ") + qt + QStringLiteral(" ?"), tr("Re-Instate"));
    if (!yes)
        return;
    Refusal r;
    if (!Guarded([&] {
            r = cancel ? CancelQt(conn(), n, qt, m_remarks->text(), Actor::current()) : ReinstateQt(conn(), n, qt, Actor::current());
        }))
        return;
    // ShowRefusal returns true when r refuses, and the action then stops with the remarks kept.
    // The "remarks" key ties that refusal to the remarks box.
    if (ShowRefusal(r, {{QStringLiteral("remarks"), m_remarks}}))
        return;
    if (cancel)
        m_remarks->clear();
    searchQt();
    // Re-chooses the same row, clamped to the new list. For example, row 4 with 3 rows left
    // becomes row 2. With no rows, min gives -1, the index is invalid, and qtRowChosen returns
    // without enabling anything.
    m_qts->setCurrentIndex(m_qts->model()->index(std::min(row, m_qts->rows() - 1), ColQtNo));
    qtRowChosen();
    // A QT change may alter the invoice rows, so the log reloads too.
    InvSummary();
}

void InvoiceViewScreen::qtReport()
{
    Guarded([this] {
        // Fills the report's date labels from the From and To pickers and today's date, then runs
        // CancelledQtReport over the same range.
        report::Layout &l = report::layoutFor(QStringLiteral("rptQtCancel"));
        l.setLabel(QStringLiteral("Label7"), QStringLiteral("From Date : ") + DateText(m_from->date()) + QStringLiteral("  To  : ")
                                                  + DateText(m_to->date()));
        l.setLabel(QStringLiteral("Label3"), QStringLiteral("Reporting Date: ") + DateText(QDate::currentDate()));
        const GridQuery q = CancelledQtReport(m_from->date(), m_to->date());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

void InvoiceViewScreen::showAuditTrail()
{
    // A modal dialog on the stack, deleted when this method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgAuditTrail"));
    dialog.setWindowTitle(tr("Audit Trail %1 to %2").arg(DateText(m_from->date()), DateText(m_to->date())));
    auto *v = new QVBoxLayout(&dialog);
    auto *grid = new DataGrid(&dialog);
    grid->setObjectName(QStringLiteral("MSA"));
    v->addWidget(grid, 1);
    auto *close = makeButton(&dialog, "cmdClose", tr("Close"));
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(close);
    v->addLayout(row);
    // The grid is filled before the dialog is shown, so a failed read returns without showing an
    // empty dialog.
    if (!Guarded([&] {
            const GridQuery q = AuditTrail(m_from->date(), m_to->date());
            FillGrid(conn(), q.sql, q.binds, grid);
            grid->fitColumnsToContent();
        }))
        return;
    // The width is capped by the main window. For example, a window 1024 wide gives min(1100, 984)
    // = 984. The dialog is then centred on that window.
    dialog.resize(std::min(1100, window()->width() - 40), 480);
    if (QWidget *w = window())
        dialog.move(w->geometry().center() - dialog.rect().center());
    dialog.exec();
}

} // namespace qm::sales
