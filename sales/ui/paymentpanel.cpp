/*
 * Runs the payment dialog over a PaymentDraft owned by the caller, which holds the payments and
 * the shares. The panel changes the draft only through setShares, add and removeLast, and
 * showDraft redraws every figure from it after each change. One event filter on the shares and
 * amount boxes handles the keys. Enter goes to entered, which sets the shares, adds a payment, or
 * receives once the draft is covered; Up and Down in the amount box cycle the method. accept is
 * reached only through finish, which refuses while the draft is not covered. At a touch layout a
 * NumberPad follows the focus between the two boxes.
 */
#include "sales/ui/paymentpanel.h"
#include "common/format.h"
#include "common/money.h"
#include "common/workstation.h"
#include "common/ui/numberpad.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/refusals.h"
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::sales {

std::function<bool(QWidget *, qint64, PaymentDraft &)> PaymentPanel::take = &PaymentPanel::runPanel;

bool PaymentPanel::runPanel(QWidget *parent, qint64 invNo, PaymentDraft &draft)
{
    PaymentPanel panel(parent, invNo, draft);
    // Both the accepted result and a covered draft are needed for true. Cancel, Escape or the
    // close button give false, and the caller's draft keeps any payments added before that.
    return panel.exec() == QDialog::Accepted && draft.covered();
}

namespace {

// A bold, right-aligned figure label; colour is any style-sheet colour and is left unset when
// empty.
QLabel *figure(QWidget *parent, const char *name, int pointSize, const QString &colour = {})
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
    if (!colour.isEmpty())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return l;
}

} // namespace

PaymentPanel::PaymentPanel(QWidget *parent, qint64 invNo, PaymentDraft &draft) : QDialog(parent), m_draft(draft)
{
    setObjectName(QStringLiteral("frmPayment"));
    setWindowTitle(tr("Payment"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(10);

    // Fixed when the panel opens, from the draft's left() at that moment; m_left is the figure
    // that follows the payments.
    auto *heading = new QLabel(tr("Invoice %1: %2 to pay").arg(invNo).arg(MoneyText(draft.left())), this);
    heading->setObjectName(QStringLiteral("lblInvoice"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    outer->addWidget(heading);

    auto *form = new QGridLayout();
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    // Each caption gets its box as buddy, so the & shortcut in the caption moves the focus to that
    // box.
    auto caption = [&](const QString &text, int row, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        form->addWidget(l, row, 0);
    };
    m_left = figure(this, "lblLeft", 20);
    // This row gets no buddy, because the figure is not an input.
    form->addWidget(new QLabel(tr("Left to pay:"), this), 0, 0);
    form->addWidget(m_left, 0, 1, 1, 2);

    m_shares = new QLineEdit(QStringLiteral("1"), this);
    m_shares->setObjectName(QStringLiteral("txtShares"));
    // Two digits allow at most 99 shares.
    m_shares->setMaxLength(2);
    m_shares->setFixedWidth(60);
    m_shares->setToolTip(tr("Guests paying separately: the bill in equal shares, each paid on its own."));
    KeyFilter::install(m_shares, KeyFilterKind::Digits);
    caption(tr("&Shares:"), 1, m_shares);
    form->addWidget(m_shares, 1, 1, Qt::AlignLeft);
    m_share = new QLabel(this);
    m_share->setObjectName(QStringLiteral("lblShare"));
    form->addWidget(m_share, 1, 2);

    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("cboMethod"));
    for (const PayMethod &m : draft.methods())
        m_method->addItem(m.name, m.id);
    caption(tr("&Method:"), 2, m_method);
    form->addWidget(m_method, 2, 1, 1, 2);

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("txtTendered"));
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setPlaceholderText(tr("Enter: what is left"));
    KeyFilter::install(m_amount, KeyFilterKind::MoneyDecimal);
    caption(tr("&Amount:"), 3, m_amount);
    form->addWidget(m_amount, 3, 1, 1, 2);
    form->setColumnStretch(2, 1);
    outer->addLayout(form);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grdPayments"));
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setMinimumHeight(130);
    for (const char *field : {"Tendered", "ChangeGiven"})
        m_grid->gridModel()->declare(QString::fromLatin1(field),
                                     Column{QString::fromLatin1(field) == QLatin1String("Tendered") ? tr("Tendered") : tr("Change"),
                                            ColumnKind::Money});
    outer->addWidget(m_grid);

    auto *changeRow = new QHBoxLayout();
    m_changeCaption = new QLabel(tr("CHANGE"), this);
    m_changeCaption->setObjectName(QStringLiteral("lblChangeCaption"));
    m_changeCaption->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 700; color: #1f6f2a;"));
    m_change = figure(this, "lblChange", 30, QStringLiteral("#1f6f2a"));
    changeRow->addWidget(m_changeCaption);
    changeRow->addWidget(m_change, 1);
    outer->addLayout(changeRow);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->setWordWrap(true);
    outer->addWidget(m_hint);

    // The number pad is added only when the workstation's invoice layout setting, trimmed, is
    // "touch".
    if (workstation::iniValue(settings::InvoiceLayout).trimmed() == QLatin1String("touch")) {
        auto *pad = new NumberPad(this, QStringLiteral("payPad"));
        pad->setTarget(m_amount, tr("Amount"));
        // The pad shows a decimal key only when money is shown with places.
        pad->setDecimal(MoneyPlaces() > 0);
        connect(pad, &NumberPad::entered, this, [this](QLineEdit *box) { entered(box); });
        // The pad types into the box touched; the amount unless it is the shares.
        connect(qApp, &QApplication::focusChanged, pad, [this, pad](QWidget *, QWidget *now) {
            if (now == m_shares)
                pad->setTarget(m_shares, tr("Shares"));
            else if (now == m_amount)
                pad->setTarget(m_amount, tr("Amount"));
            // Focus moving to any other widget leaves the target as it was. The decimal key
            // follows whichever box is the target, so the shares box never gets one.
            pad->setDecimal(pad->target() == m_amount && MoneyPlaces() > 0);
        });
        outer->addWidget(pad);
    }

    auto *buttons = new QHBoxLayout();
    m_remove = new QPushButton(tr("&Undo Last"), this);
    m_remove->setObjectName(QStringLiteral("cmdRemove"));
    m_receive = new QPushButton(tr("&Receive"), this);
    m_receive->setObjectName(QStringLiteral("cmdReceive"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // No button is default or auto-default, so Enter never presses a button; in the two boxes the
    // event filter handles it.
    for (QPushButton *b : {m_remove, m_receive, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(m_receive);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);

    connect(m_remove, &QPushButton::clicked, this, &PaymentPanel::removeLast);
    connect(m_receive, &QPushButton::clicked, this, &PaymentPanel::finish);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_shares->installEventFilter(this);
    m_amount->installEventFilter(this);
    setTabOrder(m_shares, m_method);
    setTabOrder(m_method, m_amount);
    setTabOrder(m_amount, m_remove);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    setMinimumWidth(540);
    showDraft();
    m_amount->setFocus();
}

bool PaymentPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (watched == m_shares || watched == m_amount)) {
        // Consumed, so Enter goes no further than entered.
        entered(watched);
        return true;
    }
    if (watched == m_amount) {
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_method->count() > 0) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // Wraps both ways. With 3 methods and index 0 current, Up gives (0 - 1 + 3) % 3 = 2,
            // the last method.
            m_method->setCurrentIndex((m_method->currentIndex() + step + m_method->count()) % m_method->count());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PaymentPanel::entered(QObject *box)
{
    if (box == m_shares)
        setShares();
    // Paid in full: Enter receives; else it takes the payment typed.
    else if (m_draft.covered())
        finish();
    else
        addPayment();
}

void PaymentPanel::setShares()
{
    // A refused share count leaves the draft and the display as they were and shows the refusal on
    // the shares box.
    if (ShowRefusal(m_draft.setShares(m_shares->text().toInt()), {{QStringLiteral("amount"), m_shares}}))
        return;
    showDraft();
    m_amount->setFocus();
}

void PaymentPanel::addPayment()
{
    // The method goes to the draft by combo index, so the combo's order must stay that of
    // draft.methods(), which filled it. The text goes as typed, so an empty box reaches the draft
    // as empty.
    if (ShowRefusal(m_draft.add(m_method->currentIndex(), m_amount->text()), {{QStringLiteral("amount"), m_amount}}))
        return;
    // Cleared only on success; a refused amount stays in the box to be corrected.
    m_amount->clear();
    showDraft();
    // Exactly covered: nothing to hand back, so the bill is received at once.
    if (m_draft.covered() && m_draft.lastChange() <= 0)
        finish();
    else
        m_amount->setFocus();
}

void PaymentPanel::removeLast()
{
    // Undo Last is enabled only while there are entries (see showDraft).
    m_draft.removeLast();
    showDraft();
    m_amount->setFocus();
}

void PaymentPanel::finish()
{
    // Reached by Receive and by Enter once the draft is covered. The check still holds if the
    // button is pressed while showDraft has not yet disabled it.
    if (!m_draft.covered()) {
        ShowRefusal(Refusal{tr("%1 is still to pay.").arg(MoneyText(m_draft.remaining())), tr("Payment"), QStringLiteral("amount")},
                    {{QStringLiteral("amount"), m_amount}});
        return;
    }
    accept();
}

void PaymentPanel::showDraft()
{
    // Negative when more was received than the bill. It is then shown in red, and the hint says
    // how much goes back.
    const double remaining = m_draft.remaining();
    m_left->setText(MoneyText(remaining));
    m_left->setStyleSheet(remaining < 0 ? QStringLiteral("color: #b3261e;") : QString());
    const int share = m_draft.currentShare();
    // The share line shows only with more than one share while the current share is below their
    // count: with 3 shares and share 1 current it reads "Share 2 of 3".
    if (m_draft.shares() > 1 && share < m_draft.shares())
        m_share->setText(tr("Share %1 of %2: %3 left of %4")
                             .arg(share + 1)
                             .arg(m_draft.shares())
                             .arg(MoneyText(m_draft.shareRemaining()), MoneyText(m_draft.shareAmount(share))));
    else
        m_share->setText(m_draft.shares() > 1 ? tr("Every share paid.") : QString());
    // The share count can be changed only before any payment is taken.
    m_shares->setEnabled(m_draft.entries().isEmpty());

    QList<QVariantList> rows;
    for (const PaymentEntry &e : m_draft.entries())
        rows << QVariantList{e.methodName, e.amount, e.tendered, e.change()};
    m_grid->gridModel()->setRows({QStringLiteral("Method"), QStringLiteral("Amount"), QStringLiteral("Tendered"),
                                  QStringLiteral("ChangeGiven")},
                                 rows);
    m_grid->setColumnWidthTwips(0, 0);  // the serial says nothing here
    m_grid->fitColumnsToContent();

    // Change shows only once the draft is covered, and never below 0; before that it is 0 and
    // hidden.
    const double change = m_draft.covered() ? std::max(0.0, m_draft.lastChange()) : 0;
    m_change->setText(MoneyText(change));
    for (QWidget *w : QList<QWidget *>{m_change, m_changeCaption})
        w->setVisible(change > 0);
    if (remaining < 0)
        m_hint->setText(tr("The bill is less than was received: Enter gives %1 back in cash.").arg(MoneyText(-remaining)));
    else if (m_draft.covered())
        m_hint->setText(tr("Paid in full. Enter receives the bill."));
    else
        m_hint->setText(tr("Type what the guest hands over and press Enter; Enter alone takes %1 in the method shown. "
                           "Up and Down change the method.")
                            .arg(MoneyText(m_draft.shares() > 1 ? m_draft.shareRemaining() : remaining)));
    // Receive is usable only once the payments cover the bill.
    m_receive->setEnabled(m_draft.covered());
    m_remove->setEnabled(!m_draft.entries().isEmpty());
}

} // namespace qm::sales
