/*
 * Screen on which a manager deletes old invoices below a number or before a date. The screen is
 * kept as one instance: open checks the manager right, shows or reuses it, then load resets the
 * date to the first of the current month and fills the number with the last invoice before it.
 * Proceed checks the right again, validates the number, asks PreviewClearInvoices what would go
 * and what is kept, and only after a yes calls ClearInvoices with the same request; describe words
 * both the preview and the question.
 */
#include "sales/ui/clearinvoicesscreen.h"
#include "common/helpers.h"
#include "common/ui/keyfilters.h"
#include "common/limits.h"
#include "common/messages.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "sales/invoiceview.h"
#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm::sales {

namespace {
// One screen at a time; the QPointer turns null once the screen is destroyed, so open builds a new
// one.
QPointer<ClearInvoicesScreen> &theScreen()
{
    static QPointer<ClearInvoicesScreen> s;
    return s;
}
QSqlDatabase conn() { return Session::instance().Conn(); }
} // namespace

ClearInvoicesScreen *ClearInvoicesScreen::instance() { return theScreen(); }

// Deleting sales history in bulk is a manager's job: the menu entry and the
// screen ask for the same four rights.
bool ClearInvoicesScreen::allowed() { return Session::instance().isManager(); }

// The right is checked before any widget is made; load runs on every open, so a reused screen
// starts again from the defaults.
ClearInvoicesScreen *ClearInvoicesScreen::open(ScreenHost *main)
{
    if (!allowed()) {
        ShowMessage(QObject::tr("Only a manager can clear invoices."), MsgIcon::Warning, QObject::tr("Clear Invoices"));
        return nullptr;
    }
    showChild<ClearInvoicesScreen>(main, theScreen(), [main] { return new ClearInvoicesScreen(main); });
    theScreen()->load();
    return theScreen();
}

ClearInvoicesScreen::ClearInvoicesScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmClearInv"));
    setWindowTitle(tr("Clear Invoices"));
    setStyleSheet(QStringLiteral(
        "#clearPanel { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
        "QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
        "QLabel#note { color: #546e7a; }"
        "QPushButton { padding: 6px 18px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto *centre = new QHBoxLayout();
    centre->addStretch(1);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("clearPanel"));
    panel->setMinimumWidth(520);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 18, 24, 18);
    grid->setVerticalSpacing(12);
    auto *heading = new QLabel(tr("Clear Invoices"), panel);
    heading->setObjectName(QStringLiteral("heading"));
    grid->addWidget(heading, 0, 0, 1, 2);
    m_byNumber = new QRadioButton(tr("Delete Invoices Less than  Number:"), panel);
    m_byNumber->setObjectName(QStringLiteral("Option1"));
    m_number = new QLineEdit(panel);
    m_number->setObjectName(QStringLiteral("Text1"));
    m_number->setMaxLength(12);
    KeyFilter::install(m_number, KeyFilterKind::Digits);
    m_byDate = new QRadioButton(tr("Delete Invoices before the Date:"), panel);
    m_byDate->setObjectName(QStringLiteral("Option2"));
    m_day = new QDateEdit(panel);
    m_day->setObjectName(QStringLiteral("DTP"));
    m_day->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    m_day->setCalendarPopup(true);
    grid->addWidget(m_byNumber, 1, 0);
    grid->addWidget(m_number, 1, 1);
    grid->addWidget(m_byDate, 2, 0);
    grid->addWidget(m_day, 2, 1);
    auto *note = new QLabel(tr("Open invoices are kept, and so are the invoices of a day whose daily cash is not closed yet (today's). "
                                "The stock the deleted invoices used stays used."), panel);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    grid->addWidget(note, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_proceed = new QPushButton(tr("Proceed"), panel);
    m_proceed->setObjectName(QStringLiteral("Command1"));
    m_close = new QPushButton(tr("Close"), panel);
    m_close->setObjectName(QStringLiteral("Command5"));
    for (QPushButton *b : {m_proceed, m_close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 4, 0, 1, 2);
    centre->addWidget(panel);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(2);

    connect(m_byNumber, &QRadioButton::toggled, this, &ClearInvoicesScreen::chooseOption);
    connect(m_proceed, &QPushButton::clicked, this, &ClearInvoicesScreen::proceed);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void ClearInvoicesScreen::load()
{
    const QDate today = QDate::currentDate();
    // The first of the current month: on the 17th, addDays(-16).
    m_day->setDate(today.addDays(1 - today.day()));
    m_byDate->setChecked(true);
    chooseOption();
    Guarded([this] {
        // No invoice before that date leaves the number blank.
        const qint64 last = LastInvoiceBefore(conn(), m_day->date());
        m_number->setText(last > 0 ? QString::number(last) : QString());
    });
}

void ClearInvoicesScreen::chooseOption()
{
    // Only m_byNumber is connected: the two radio buttons share a parent and are auto-exclusive,
    // so checking one unchecks the other and this fires either way. Only the chosen option's field
    // can be edited.
    m_number->setEnabled(m_byNumber->isChecked());
    m_day->setEnabled(!m_byNumber->isChecked());
}

void ClearInvoicesScreen::proceed()
{
    // Checked again here, at the moment of deleting, not only when the screen opened.
    if (!allowed()) {
        ShowMessage(tr("Only a manager can clear invoices."), MsgIcon::Warning, tr("Clear Invoices"));
        return;
    }
    ClearRequest request;
    request.byNumber = m_byNumber->isChecked();
    if (request.byNumber && m_number->text().trimmed().isEmpty()) {
        ShowMessage(tr("Enter Invoice Number please."), MsgIcon::Error, tr("Invoice"));
        m_number->setFocus();
        return;
    }
    // Read without wrapping: a long run of digits is out of range, not a negative number.
    static constexpr FigureRange kBelow{0, MaxNumber, 0};
    if (request.byNumber && !ParseWholeNumber(m_number->text(), kBelow, request.below)) {
        ShowMessage(RangeMessage(tr("Invoice number"), kBelow, true), MsgIcon::Error, tr("Invoice"));
        m_number->setFocus();
        return;
    }
    // The date goes with the request whichever option is chosen; byNumber tells which one applies.
    request.before = m_day->date();
    ClearPreview preview;
    // The preview runs on the same request as the delete below; proceed stops when Guarded returns
    // false.
    if (!Guarded([&] { preview = PreviewClearInvoices(conn(), request); }))
        return;
    // Nothing to delete is said at once, with why, rather than asked about.
    if (preview.invoices == 0) {
        ShowMessage(describe(preview), MsgIcon::Information, tr("Delete Invoices?"));
        return;
    }
    if (!AskYesNo(tr("Do you want to proceed?") + QStringLiteral("\n\n") + describe(preview), tr("Delete Invoices?")))
        return;
    int deleted = 0;
    const bool done = Guarded([&] {
        // The busy pointer lasts as long as this scope, that is, for the delete.
        BusyPointer busy;
        deleted = ClearInvoices(conn(), request, Actor::current());
    });
    if (!done)
        return;
    // Both results say what was kept.
    const QString kept = tr("Open invoices and those of days whose cash is not closed were kept.");
    if (deleted == 0)
        ShowMessage(tr("No invoice was deleted.") + QLatin1Char(' ') + kept, MsgIcon::Information, tr("Deleted"));
    else
        ShowMessage(tr("Invoices deleted.") + QStringLiteral("\n\n")
                        + (deleted == 1 ? tr("1 invoice was deleted.") : tr("%1 invoices were deleted.").arg(deleted))
                        + QLatin1Char(' ') + kept,
                    MsgIcon::Information, tr("Deleted"));
}

// Builds the preview text line by line: what will be deleted and of which days, then the invoices
// kept because their daily cash is open, then the open ones.
QString ClearInvoicesScreen::describe(const ClearPreview &p)
{
    // A few days by name, a long run by its first and last.
    const auto days = [](const QList<QDate> &list) {
        // The C locale keeps the month names in English, whatever the system's locale.
        const QLocale c = QLocale::c();
        const QString format = QStringLiteral("dd-MMM-yyyy");
        // Up to five days are named one by one; seven days read as first to last with "(7 days)".
        if (list.size() <= 5) {
            QStringList names;
            for (const QDate &d : list)
                names << c.toString(d, format);
            return names.join(QStringLiteral(", "));
        }
        return tr("%1 to %2 (%3 days)").arg(c.toString(list.first(), format), c.toString(list.last(), format)).arg(list.size());
    };
    QStringList lines;
    if (p.invoices == 0)
        lines << tr("No invoice will be deleted.");
    else
        lines << (p.invoices == 1 ? tr("1 invoice will be deleted, of %1.").arg(days(p.days))
                                  : tr("%1 invoices will be deleted, of %2.").arg(p.invoices).arg(days(p.days)));
    if (p.cashOpen > 0)
        lines << (p.cashOpen == 1 ? tr("1 invoice of %1 is kept: the daily cash of that day is not closed yet.").arg(days(p.cashOpenDays))
                                  : tr("%1 invoices of %2 are kept: the daily cash of those days is not closed yet.")
                                        .arg(p.cashOpen)
                                        .arg(days(p.cashOpenDays)));
    if (p.open > 0)
        lines << (p.open == 1 ? tr("1 open invoice is kept.") : tr("%1 open invoices are kept.").arg(p.open));
    return lines.join(QLatin1Char('\n'));
}

} // namespace qm::sales
