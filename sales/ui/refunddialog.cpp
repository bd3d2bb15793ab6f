/*
 * Shows a refundable invoice's lines and lets the cashier set a refund quantity per line, a reason
 * and the method the money goes back in. create loads the invoice and the payment methods, and
 * returns null when loading fails or the invoice carries a refusal. m_picked holds one quantity
 * per invoice line in the same order. Every change rebuilds the grid from it and recomputes the
 * amount through RefundAmount. accept builds a RefundRequest from the picked lines, checks it,
 * asks, refunds, prints a slip and emits refunded.
 */
#include "sales/ui/refunddialog.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/refusals.h"
#include "common/ui/screenparts.h"
#include "sales/ui/invoiceprint.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::sales {

namespace {

QSqlDatabase conn() { return Session::instance().Conn(); }

// Columns of the lines grid (0 is the serial number).
// The cursor stays on the item's name, so the grid never scrolls sideways.
enum LineColumn { ColName = 3 };

} // namespace

RefundDialog *RefundDialog::create(QWidget *parent, qint64 invNo)
{
    RefundableInvoice invoice;
    QList<PayMethod> methods;
    // Both loads share one Guarded call, so a failure in either returns null before any dialog is
    // built.
    if (!Guarded([&] {
            invoice = LoadRefundable(conn(), invNo);
            methods = PayMethods(conn());
        }))
        return nullptr;
    if (ShowRefusal(invoice.refusal))
        return nullptr;
    return new RefundDialog(parent, std::move(invoice), std::move(methods));
}

RefundDialog::RefundDialog(QWidget *parent, RefundableInvoice invoice, QList<PayMethod> methods)
    : QDialog(parent), m_invoice(std::move(invoice)), m_methods(std::move(methods))
{
    setObjectName(QStringLiteral("frmRefund"));
    setWindowTitle(tr("Refund of invoice %1").arg(m_invoice.invNo));
    // The dialog deletes itself when closed, so a pointer from create is not to be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    // One picked quantity per line, all zero at first.
    m_picked = QList<double>(m_invoice.lines.size(), 0.0);

    auto *l = new QVBoxLayout(this);
    auto *info = new QLabel(tr("Invoice %1 of %2: received %3, refunded before %4.")
                                .arg(m_invoice.invNo)
                                .arg(DateText(m_invoice.date), MoneyText(m_invoice.received), MoneyText(m_invoice.refunded)),
                            this);
    info->setObjectName(QStringLiteral("lblRefundInvoice"));
    l->addWidget(info);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grdRefundLines"));
    m_grid->declareColumn(QStringLiteral("Refunded"), tr("Refunded"), ColumnKind::Quantity);
    m_grid->declareColumn(QStringLiteral("LeftQty"), tr("Left"), ColumnKind::Quantity);
    m_grid->declareColumn(QStringLiteral("RefundQty"), tr("Refund qty"), ColumnKind::Quantity);
    m_grid->setMinimumHeight(180);
    l->addWidget(m_grid, 1);

    auto *form = new QGridLayout();
    auto *qtyCaption = new QLabel(tr("Refund &qty:"), this);
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("txtRefundQty"));
    m_quantity->setMaxLength(5);
    KeyFilter::install(m_quantity, KeyFilterKind::Digits);
    qtyCaption->setBuddy(m_quantity);
    auto *all = makeButton(this, "cmdRefundAll", tr("&All"));
    all->setAutoDefault(false);
    auto *reasonCaption = new QLabel(tr("&Reason:"), this);
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("txtRefundReason"));
    m_reason->setMaxLength(200);
    KeyFilter::install(m_reason, KeyFilterKind::Safe);
    reasonCaption->setBuddy(m_reason);
    auto *methodCaption = new QLabel(tr("Paid back &in:"), this);
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("cboRefundMethod"));
    for (const PayMethod &m : std::as_const(m_methods))
        m_method->addItem(m.name, m.id);
    // Money goes back in cash unless the cashier chooses otherwise.
    for (int i = 0; i < m_methods.size(); ++i)
        if (m_methods[i].inDrawer) {
            m_method->setCurrentIndex(i);
            break;
        }
    methodCaption->setBuddy(m_method);
    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("lblRefundAmount"));
    m_amount->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    form->addWidget(qtyCaption, 0, 0);
    form->addWidget(m_quantity, 0, 1);
    form->addWidget(all, 0, 2);
    form->addWidget(reasonCaption, 1, 0);
    form->addWidget(m_reason, 1, 1, 1, 2);
    form->addWidget(methodCaption, 2, 0);
    form->addWidget(m_method, 2, 1);
    form->addWidget(new QLabel(tr("Amount:"), this), 3, 0);
    form->addWidget(m_amount, 3, 1, 1, 2);
    form->setColumnStretch(1, 1);
    l->addLayout(form);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *ok = makeButton(this, "cmdRefundOK", tr("OK"));
    auto *cancel = makeButton(this, "cmdRefundCancel", tr("Cancel"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    l->addLayout(buttons);

    connect(all, &QPushButton::clicked, this, &RefundDialog::takeAll);
    connect(ok, &QPushButton::clicked, this, &RefundDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &RefundDialog::reject);
    connect(m_quantity, &QLineEdit::returnPressed, this, &RefundDialog::takeQuantity);
    connect(m_reason, &QLineEdit::returnPressed, m_method, [this] { m_method->setFocus(); });
    m_quantity->installEventFilter(this);
    m_method->installEventFilter(this);

    showLines();
    // Starts on the first line's name when there are lines; with none, the grid has no current
    // cell.
    if (m_grid->rows() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, ColName));
    // Connected only after the first current index is set, so showCurrent is called once by hand
    // below.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &RefundDialog::showCurrent);
    showCurrent();
    showAmount();
    resize(900, 460);
    m_quantity->setFocus();
}

void RefundDialog::showLines()
{
    // Remembered before the rows are replaced, then put back on the name column if it is still in
    // range.
    const int row = currentRow();
    QList<QVariantList> rows;
    for (int i = 0; i < m_invoice.lines.size(); ++i) {
        const RefundableLine &line = m_invoice.lines[i];
        // The values must keep the order of the field names below. RefundQty shows the picked
        // quantity.
        rows << QVariantList{line.sno, line.code, line.name, line.rate, line.quantity, line.refunded, line.left(), m_picked[i]};
    }
    m_grid->gridModel()->setRows({QStringLiteral("SNO"), QStringLiteral("MCode"), QStringLiteral("MName"), QStringLiteral("STP"),
                                  QStringLiteral("Qty"), QStringLiteral("Refunded"), QStringLiteral("LeftQty"), QStringLiteral("RefundQty")},
                                 rows);
    // The serial and line numbers are the program's.
    m_grid->setColumnWidthTwips(0, 0);
    m_grid->setColumnWidthTwips(1, 0);
    m_grid->fitColumnsToContent();
    if (row >= 0 && row < m_grid->rows())
        m_grid->setCurrentIndex(m_grid->model()->index(row, ColName));
}

int RefundDialog::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RefundDialog::showCurrent()
{
    const int row = currentRow();
    // A line with nothing picked shows an empty box rather than 0, and the text is selected so
    // that typing replaces it.
    m_quantity->setText(row >= 0 && m_picked[row] > 0 ? QuantityText(m_picked[row]) : QString());
    m_quantity->selectAll();
}

QList<RefundPick> RefundDialog::picks() const
{
    QList<RefundPick> p;
    for (int i = 0; i < m_invoice.lines.size(); ++i)
        if (m_picked[i] > 0)
            p << RefundPick{m_invoice.lines[i].sno, m_picked[i]};
    return p;
}

void RefundDialog::showAmount()
{
    m_amount->setText(MoneyText(RefundAmount(m_invoice, picks())));
}

void RefundDialog::takeQuantity()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Stored as typed, with no limit applied here; the picks are checked only when OK runs
    // CheckRefundRequest.
    m_picked[row] = Val(m_quantity->text());
    showLines();
    showAmount();
    // The next line, or the reason after the last.
    if (row + 1 < m_grid->rows()) {
        // Moving the current row fires showCurrent, which loads the next line's quantity into the
        // box.
        m_grid->setCurrentIndex(m_grid->model()->index(row + 1, ColName));
        m_quantity->setFocus();
    } else {
        // On the last line the current row does not change, so showCurrent is called by hand to
        // show the quantity just taken.
        showCurrent();
        m_reason->setFocus();
    }
}

void RefundDialog::takeAll()
{
    for (int i = 0; i < m_invoice.lines.size(); ++i)
        m_picked[i] = m_invoice.lines[i].left();
    showLines();
    showCurrent();
    showAmount();
    m_reason->setFocus();
}

void RefundDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every column whole, without a scroll.
    resize(std::max(width(), m_grid->fittedWidth() + layout()->contentsMargins().left() + layout()->contentsMargins().right() + 4),
           height());
    // The cashier types the first line's quantity at once.
    activateWindow();
    m_quantity->setFocus();
}

bool RefundDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == m_quantity && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // Up and Down in the quantity box move the grid's current line and stop at the ends.
            // The key is consumed either way, so the box's own cursor does not move.
            const int row = currentRow() + (key == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < m_grid->rows())
                m_grid->setCurrentIndex(m_grid->model()->index(row, ColName));
            return true;
        }
        // Enter on the method is OK.
        if (watched == m_method && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RefundDialog::accept()
{
    RefundRequest r;
    r.invNo = m_invoice.invNo;
    r.lines = picks();
    r.reason = m_reason->text();
    r.method = m_method->currentData().toLongLong();
    // A session shift number of 0 or less is sent as shift 1.
    r.shift = Session::instance().CurrentShiftNo > 0 ? Session::instance().CurrentShiftNo : 1;
    // Computed before the checks, for the wording of the question.
    const double amount = RefundAmount(m_invoice, r.lines);
    const FieldBoxes boxes{{QStringLiteral("quantity"), m_quantity}, {QStringLiteral("reason"), m_reason},
                           {QStringLiteral("method"), m_method}};
    // What the request lacks is said before asking.
    if (ShowRefusal(CheckRefundRequest(m_invoice, r), boxes))
        return;
    if (!AskYesNo(tr("Pay back %1 in %2 on invoice %3?").arg(MoneyText(amount), m_method->currentText()).arg(m_invoice.invNo),
                  tr("Refund")))
        return;
    RefundDone done;
    // An error thrown during the refund returns here with the dialog still open. A refusal in the
    // result is shown on the matching box below.
    if (!Guarded([&] { done = RefundInvoice(conn(), r, Actor::current()); }))
        return;
    if (ShowRefusal(done, boxes))
        return;
    // A printing failure is reported under "Printer Problem" and neither undoes the refund nor
    // keeps the dialog open.
    Guarded([&] { PrintRefundSlip(conn(), done.rfNo); }, tr("Printer Problem"));
    emit refunded(done.rfNo, m_invoice.invNo, done.amount, m_method->currentText());
    // QDialog::accept rather than this override, so closing does not run the refund again.
    QDialog::accept();
}

} // namespace qm::sales
