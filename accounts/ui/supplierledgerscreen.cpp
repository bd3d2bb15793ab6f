/*
 * Runs the supplier ledger window: a supplier is looked up from what is typed in Text1, shown with
 * its balance and ledger grid, and a payment or credit is entered against it. A lookup fills
 * m_found; a single match is shown at once, while several open a search grid whose rows follow
 * m_found's order, and picking one looks the supplier up again by number. m_changing holds the
 * entry Edit loaded, so Save passes it on as the entry to change, and it is emptied by every
 * lookup, show and save. m_gridSid records whose ledger the grid shows, and Text11 is recomputed
 * from Text7, Text8 and Text9 whenever an amount changes.
 */
#include "accounts/ui/supplierledgerscreen.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/ui/refusals.h"
#include "accounts/ui/ledgerprint.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::accounts {

namespace {

// The one open ledger screen; QPointer turns null once the widget is destroyed.
QPointer<SupplierLedgerScreen> &theScreen()
{
    static QPointer<SupplierLedgerScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }

// Balances are kept to the cent: a whole one shows without decimals.
QString shownAmount(double v) { return AmountBoxText(RoundHalfAway(v, 2)); }

} // namespace

SupplierLedgerScreen *SupplierLedgerScreen::instance() { return theScreen(); }

SupplierLedgerScreen *SupplierLedgerScreen::open(ScreenHost *main)
{
    return showChild<SupplierLedgerScreen>(main, theScreen(), [main] { return new SupplierLedgerScreen(main); },
                                           [](SupplierLedgerScreen *s) { s->clear(); });
}

// Opens the screen and looks a supplier up by number, as if the number had been typed and Enter
// pressed.
SupplierLedgerScreen *SupplierLedgerScreen::openFor(ScreenHost *main, qint64 sid)
{
    SupplierLedgerScreen *s = open(main);
    s->box("Text1")->setText(QString::number(sid));
    s->lookUp();
    return s;
}

// A linear search by object name among the boxes the constructor made; a name not in the field
// table gives nullptr.
QLineEdit *SupplierLedgerScreen::box(const char *name) const
{
    for (QLineEdit *b : m_boxes)
        if (b->objectName() == QLatin1String(name))
            return b;
    return nullptr;
}

SupplierLedgerScreen::SupplierLedgerScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmSuppAcc"));
    setWindowTitle(tr("Supplier Ledger"));
    setStyleSheet(QStringLiteral("#Frame11 { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                 "QLineEdit#Text11 { font-weight: 700; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame11"));
    auto *grid = new QGridLayout(frame);
    auto *banner = new QLabel(tr("SUPPLIER LEDGER"), frame);
    banner->setObjectName(QStringLiteral("banner"));
    grid->addWidget(banner, 0, 0, 1, 6);
    struct Field {
        const char *name, *caption;
        int row, column;
        bool locked;
    };
    // Each row gives the object name, caption, grid row and column, and whether the box is
    // read-only; the box sits one column right of its caption, and Text2, whose caption is empty,
    // gets no label.
    const Field fields[] = {
        {"Text1", "Supplier:", 1, 0, false}, {"Text2", "", 1, 2, false},          {"Text3", "Balance:", 1, 4, true},
        {"Text10", "Address:", 2, 0, false}, {"Text4", "Contact:", 2, 4, true},  {"Text5", "Email:", 3, 0, false},
        {"Text6", "Bank A/C:", 3, 4, true},  {"Text12", "S.No:", 4, 0, true},    {"Text7", "Current Balance:", 4, 2, true},
        {"Text9", "Paid Amount:", 5, 0, false}, {"Text8", "Credit Amount:", 5, 2, false}, {"Text11", "Net Balance:", 5, 4, true},
    };
    for (const Field &f : fields) {
        auto *b = new QLineEdit(frame);
        b->setObjectName(QString::fromLatin1(f.name));
        b->setReadOnly(f.locked);
        if (*f.caption) {
            auto *l = new QLabel(tr(f.caption), frame);
            l->setBuddy(b);
            grid->addWidget(l, f.row, f.column);
        }
        grid->addWidget(b, f.row, f.column + 1, 1, QLatin1String(f.name) == QLatin1String("Text2") ? 1 : 1);
        m_boxes << b;
    }
    box("Text1")->setMaxLength(40);
    // Text8, the credit, and Text9, the paid amount, are the only typed amounts; the event filter
    // selects their text on focus, and any change recomputes Text11.
    for (const char *amount : {"Text8", "Text9"}) {
        // Payments and credits are to the cent, like the balance they move.
        KeyFilter::install(box(amount), KeyFilterKind::MoneyDecimal);
        box(amount)->setMaxLength(12);
        box(amount)->setAlignment(Qt::AlignRight);
        box(amount)->installEventFilter(this);
        connect(box(amount), &QLineEdit::textChanged, this, &SupplierLedgerScreen::netChanged);
    }
    for (const char *figure : {"Text3", "Text7", "Text11"})
        box(figure)->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Remarks:"), frame), 6, 0, Qt::AlignTop);
    m_remarks = new QPlainTextEdit(frame);
    m_remarks->setObjectName(QStringLiteral("Text13"));
    m_remarks->setTabChangesFocus(true);
    m_remarks->setMaximumHeight(60);
    grid->addWidget(m_remarks, 6, 1, 1, 5);
    auto *buttons = new QHBoxLayout();
    m_save = makeButton(frame, "Command1", tr("Save"));
    m_clear = makeButton(frame, "Command4", tr("Clear"));
    m_report = makeButton(frame, "Command3", tr("Report"));
    m_edit = makeButton(frame, "Command2", tr("Edit"));
    m_edit->setToolTip(tr("Update the selected record"));
    m_close = makeButton(frame, "Command5", tr("Close"));
    for (QPushButton *b : {m_save, m_clear, m_report, m_edit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    grid->addLayout(buttons, 7, 0, 1, 6);
    m_status = makeStatusLine(frame);
    grid->addWidget(m_status, 8, 0, 1, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    auto *centre = new QHBoxLayout();
    centre->addStretch(1);
    centre->addWidget(frame, 6);
    centre->addStretch(1);
    outer->addLayout(centre);

    m_searchFrame = new QFrame(this);
    m_searchFrame->setObjectName(QStringLiteral("Frame2"));
    auto *sv = new QVBoxLayout(m_searchFrame);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->addWidget(new QLabel(tr("Search"), m_searchFrame));
    m_search = new DataGrid(m_searchFrame);
    m_search->setObjectName(QStringLiteral("DG"));
    // Filtered so Enter picks the current supplier and Escape closes the list.
    m_search->installEventFilter(this);
    sv->addWidget(m_search);
    m_searchFrame->setMaximumHeight(200);
    m_searchFrame->hide();
    outer->addWidget(m_searchFrame);

    m_ledger = new DataGrid(this);
    m_ledger->setObjectName(QStringLiteral("MSA"));
    outer->addWidget(m_ledger, 1);

    // Filtered so Enter in the supplier box runs the lookup.
    box("Text1")->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, &SupplierLedgerScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &SupplierLedgerScreen::clear);
    connect(m_report, &QPushButton::clicked, this, &SupplierLedgerScreen::report);
    connect(m_edit, &QPushButton::clicked, this, &SupplierLedgerScreen::edit);
    connect(m_search, &QAbstractItemView::doubleClicked, this, &SupplierLedgerScreen::pickSupplier);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void SupplierLedgerScreen::clear()
{
    for (QLineEdit *b : m_boxes)
        b->clear();
    m_remarks->clear();
    m_ledger->gridModel()->clear();
    // Zero means the grid shows no supplier's ledger.
    m_gridSid = 0;
    m_changing = {};
    m_status->clear();
    hideSearch();
    box("Text1")->setFocus();
}

void SupplierLedgerScreen::loadLedger(qint64 sid)
{
    const GridQuery q = LedgerGrid(sid);
    FillGrid(conn(), q.sql, q.binds, m_ledger);
    // Set only after the grid is filled, so a failed query leaves it naming the ledger shown
    // before.
    m_gridSid = sid;
    // Widths in twips from column 1 on; column 0 is not set here.
    const QList<int> widths{600, 1410, 5220, 1020, 1035, 975, 1155};
    for (int i = 0; i < widths.size(); ++i)
        m_ledger->setColumnWidthTwips(i + 1, widths[i]);
    m_ledger->fitColumnsToContent();
}

void SupplierLedgerScreen::lookUp()
{
    const QString typed = box("Text1")->text().trimmed();
    box("Text2")->clear();
    box("Text10")->clear();
    // The figures reset to 0 before the search, so an empty or unknown entry leaves no amounts
    // from the last supplier.
    box("Text3")->setText(QStringLiteral("0"));
    box("Text9")->setText(QStringLiteral("0"));
    box("Text8")->setText(QStringLiteral("0"));
    m_remarks->clear();
    m_changing = {};
    if (typed.isEmpty())
        return;
    Guarded([&] {
        // The typed text is also read as a supplier number; when that number exists its balance is
        // recalculated first, so the balance shown afterwards is the rebuilt one.
        const qint64 number = SupplierNumber(typed);
        const bool numbered = SupplierExists(conn(), number);
        if (numbered)
            RecalcSupplierBalance(conn(), number);
        m_found = FindSuppliers(conn(), typed);
        // Several found: the supplier of the number typed stays in view under the list.
        if (numbered && m_found.size() > 1) {
            box("Text12")->setText(QString::number(NextLedgerEntry(conn(), number)));
            loadLedger(number);
        }
        // A single match is shown at once with focus on the current balance; no match leaves the
        // cleared boxes and whatever ledger the grid already held.
        if (m_found.size() == 1) {
            show(m_found.first());
            box("Text7")->setFocus();
        } else if (m_found.size() > 1) {
            QList<QVariantList> rows;
            for (const SupplierInfo &s : std::as_const(m_found))
                rows << QVariantList{s.sid, s.name, s.address, s.balance, s.contact, s.email, s.bankAccount};
            m_search->gridModel()->setRows({QStringLiteral("SID"), QStringLiteral("Name"), QStringLiteral("Address"),
                                            QStringLiteral("balance"), QStringLiteral("Contact"), QStringLiteral("Email"),
                                            QStringLiteral("BankAcc")},
                                           rows);
            m_search->fitColumnsToContent();
            m_searchFrame->show();
            m_search->setFocus();
            // The cursor starts on the first row's name column, so Enter picks it at once.
            m_search->setCurrentIndex(m_search->model()->index(0, 1));
        }
    });
}

void SupplierLedgerScreen::show(const SupplierInfo &s)
{
    box("Text1")->setText(QString::number(s.sid));
    box("Text2")->setText(s.name);
    box("Text10")->setText(s.address);
    box("Text4")->setText(s.contact);
    box("Text5")->setText(s.email);
    box("Text6")->setText(s.bankAccount);
    Guarded([&] {
        // The balance as rebuilt just now.
        const double balance = SupplierBalance(conn(), s.sid);
        box("Text3")->setText(shownAmount(balance));
        box("Text7")->setText(shownAmount(balance));
        // Text12 proposes the number the next entry would get.
        box("Text12")->setText(QString::number(NextLedgerEntry(conn(), s.sid)));
        loadLedger(s.sid);
    });
    // Paid and credit restart at 0, so netChanged makes Text11 equal the balance just shown.
    box("Text9")->setText(QStringLiteral("0"));
    box("Text8")->setText(QStringLiteral("0"));
    m_changing = {};
    netChanged();
}

void SupplierLedgerScreen::pickSupplier()
{
    const QModelIndex i = m_search->currentIndex();
    // The row must lie within m_found, since the grid rows were built from it.
    if (!i.isValid() || i.row() >= m_found.size())
        return;
    // Copied before lookUp, which reassigns m_found.
    const SupplierInfo chosen = m_found.at(i.row());
    hideSearch();
    box("Text1")->setText(QString::number(chosen.sid));
    lookUp();
}

void SupplierLedgerScreen::hideSearch()
{
    m_search->gridModel()->clear();
    m_searchFrame->hide();
}

void SupplierLedgerScreen::netChanged()
{
    // Net is current plus credit minus paid, each read by Val: 1500 + 200 − 500 gives 1200,
    // rounded to the cent before it is shown.
    box("Text11")->setText(shownAmount(Val(box("Text7")->text()) + Val(box("Text8")->text()) - Val(box("Text9")->text())));
}

void SupplierLedgerScreen::save()
{
    LedgerEntry e;
    e.sid = SupplierNumber(box("Text1")->text());
    e.paid = Val(box("Text9")->text());
    e.credit = Val(box("Text8")->text());
    e.remarks = m_remarks->toPlainText();
    e.user = Session::instance().CurrentUserID;
    e.today = QDate::currentDate();
    e.changing = m_changing;
    LedgerSaved saved;
    if (!Guarded([&] { saved = SaveLedgerEntry(conn(), e); }))
        return;
    if (ShowRefusal(saved.refusal, {{QStringLiteral("supplier"), box("Text1")},
                                    {QStringLiteral("credit"), box("Text8")},
                                    {QStringLiteral("paid"), box("Text9")}}))
        return;
    // The status names the supplier by name, or by the typed number when no name is shown, with
    // the serial and balance the save returned.
    m_status->setText(tr("Entry %1 of %2 saved. Balance: %3.")
                          .arg(saved.sno)
                          .arg(box("Text2")->text().trimmed().isEmpty() ? box("Text1")->text().trimmed() : box("Text2")->text().trimmed(),
                               MoneyText(saved.balance)));
    readyForNext(e.sid, saved.balance);
}

// After a save the screen writes the supplier's next entry: the one saved
// is in the grid, and only Edit takes it again for change.
void SupplierLedgerScreen::readyForNext(qint64 sid, double balance)
{
    m_changing = {};
    box("Text3")->setText(shownAmount(balance));
    box("Text7")->setText(shownAmount(balance));
    box("Text9")->setText(QStringLiteral("0"));
    box("Text8")->setText(QStringLiteral("0"));
    m_remarks->clear();
    Guarded([&] {
        box("Text12")->setText(QString::number(NextLedgerEntry(conn(), sid)));
        loadLedger(sid);
    });
    netChanged();
}

void SupplierLedgerScreen::edit()
{
    const QModelIndex i = m_ledger->currentIndex();
    // Only a row with a serial in column 1 can be taken; a row where it is empty is left alone.
    if (!i.isValid() || m_ledger->rows() == 0 || m_ledger->text(i.row(), 1).isEmpty())
        return;
    // Taken as it is stored now, not as the grid showed it.
    LoadedLedgerEntry l;
    // Read from m_gridSid, the supplier whose ledger the grid shows, rather than from whatever
    // Text1 holds now.
    if (!Guarded([&] { l = LoadLedgerEntry(conn(), m_gridSid, m_ledger->value(i.row(), 1).toLongLong()); }))
        return;
    if (ShowRefusal(l.refusal))
        return;
    m_changing = l;
    box("Text12")->setText(QString::number(l.sno));
    box("Text9")->setText(AmountBoxText(l.paid));
    box("Text8")->setText(AmountBoxText(l.credit));
    m_remarks->setPlainText(l.remarks);
    // The balance before the entry.
    box("Text7")->setText(shownAmount(l.balance - l.credit + l.paid));
    // With a stored balance of 1200 after a credit of 200 and a payment of 500, Text7 shows 1200 −
    // 200 + 500 = 1500 and Text11 shows 1200.
    box("Text11")->setText(shownAmount(l.balance));
}

void SupplierLedgerScreen::report()
{
    const QString typed = box("Text1")->text().trimmed();
    if (typed.isEmpty())
        return;
    // The report uses the typed number with the name and address the boxes show and no balance
    // prefix, with Printer Problem passed to Guarded.
    Guarded([&] { ShowSupplierAccount(conn(), SupplierNumber(typed), box("Text2")->text(), box("Text10")->text()); },
            tr("Printer Problem"));
}

bool SupplierLedgerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Returning true consumes the key, so the box does not also act on Enter.
        if (watched == box("Text1") && enter) {
            lookUp();
            return true;
        }
        if (watched == m_search && enter) {
            pickSupplier();
            return true;
        }
        // Escape closes the list and returns to the supplier box without changing the fields.
        if (watched == m_search && key == Qt::Key_Escape) {
            hideSearch();
            box("Text1")->setFocus();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && (watched == box("Text8") || watched == box("Text9")))
        QTimer::singleShot(0, static_cast<QLineEdit *>(watched), &QLineEdit::selectAll);
    // Every other event gets the base handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::accounts
