/*
 * Holds two screens, each kept in its own static QPointer. The purchase view browses saved cards
 * through CardViewScreen, which calls fill, nextNumber, editCard and printCard. This class adds a
 * search by supplier's invoice with a pick list, and the supplier account buttons. The purchase
 * and issue report lists lines between two dates from PurchaseIssueList and prints the same query
 * through the rptpurchRep layout, switched to its issue variant when issues are chosen.
 */
#include "stock/ui/purchaseviewscreens.h"
#include "common/format.h"
#include "accounts/supplierledger.h"
#include "common/limits.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "accounts/ui/ledgerprint.h"
#include "common/ui/showreport.h"
#include "reports/layouts.h"
#include "stock/ui/cardprint.h"
#include "stock/ui/cardscreen.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "stock/ui/purchasescreen.h"
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::stock {

namespace {
QSqlDatabase conn() { return Session::instance().Conn(); }
// Applied to the report screen. The selectors go by the object names its constructor sets, and
// read-only boxes get a grey background.
const QString kStyle = QStringLiteral("#viewHead { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                      "QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                      "QLabel#LblTotal { font-size: 18px; font-weight: 800; color: #1b5e20; }"
                                      "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                      "QPushButton { padding: 6px 14px; font-weight: 600; }");
QPointer<PurchaseViewScreen> &theView()
{
    static QPointer<PurchaseViewScreen> s;
    return s;
}
QPointer<PurchaseReportScreen> &theReport()
{
    static QPointer<PurchaseReportScreen> s;
    return s;
}
} // namespace

// --- Purchase view ---

PurchaseViewScreen *PurchaseViewScreen::instance() { return theView(); }

PurchaseViewScreen *PurchaseViewScreen::open(ScreenHost *main)
{
    // Each time it is brought up it starts again at the last card.
    PurchaseViewScreen *v = showChild<PurchaseViewScreen>(main, theView(), [main] { return new PurchaseViewScreen(main); });
    // load runs on every open, not only when the screen is built, so a reused view starts again at
    // the last card.
    v->load();
    return v;
}

PurchaseViewScreen::PurchaseViewScreen(ScreenHost *main)
    : CardViewScreen(main, RightsSection::Purchase, QStringLiteral("frmPurchVw"), tr("Purchase View"), tr("PURCHASE VIEW"))
{
    addHeadBox("Text4", tr("Card No:"), 1, 0);
    addHeadBox("Text1", tr("Supplier:"), 1, 2);
    addHeadBox("Text2", QString(), 1, 4);
    addHeadBox("Text10", tr("Address:"), 2, 0, 5);
    addHeadBox("Text5", tr("Date:"), 3, 0);
    addHeadBox("Text7", tr("Time:"), 3, 2);
    addHeadBox("Text8", tr("Shift:"), 3, 4);
    // The card's supplier invoice; typed over, Enter finds the card of a number.
    QLineEdit *invoice = addHeadBox("txtSupInv", tr("Supp. Inv #:"), 4, 0);
    // This box is made writable so an invoice number can be typed over the shown one to search.
    invoice->setReadOnly(false);
    invoice->setMaxLength(SupplierInvoiceLength);
    invoice->setToolTip(tr("Type a supplier's invoice number and press Enter to find its card"));
    invoice->installEventFilter(this);
    addHeadBox("txtInvDat", tr("Inv. Date:"), 4, 2);
    head()->setColumnStretch(1, 1);
    head()->setColumnStretch(3, 1);
    head()->setColumnStretch(5, 2);
    buildBody();
    // The found panel holds the list for an invoice found on several cards. It stays hidden until
    // then and is capped at 180 pixels.
    m_foundPanel = new QFrame(this);
    m_foundPanel->setObjectName(QStringLiteral("Frame3"));
    auto *fp = new QVBoxLayout(m_foundPanel);
    fp->setContentsMargins(0, 0, 0, 0);
    m_found = new DataGrid(m_foundPanel);
    m_found->setObjectName(QStringLiteral("DGinv"));
    m_found->installEventFilter(this);
    fp->addWidget(m_found);
    m_foundPanel->setMaximumHeight(180);
    m_foundPanel->hide();
    // Index 1 puts the panel second in the screen's vertical layout, directly under the head.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_foundPanel);
    m_r = makeButton(this, "WanButton1", tr("R"));
    m_r->setToolTip(tr("Account Report"));
    m_a = makeButton(this, "WanButton2", tr("A"));
    m_a->setToolTip(tr("Account Section"));
    // R and A go to positions 2 and 3 of the base's button row.
    buttonRow()->insertWidget(2, m_r);
    buttonRow()->insertWidget(3, m_a);
    connect(m_r, &QPushButton::clicked, this, &PurchaseViewScreen::accountReport);
    // The ledger opens only when A is enabled, a host exists and the supplier box parses as a
    // number within NumberRange.
    connect(m_a, &QPushButton::clicked, this, [this] {
        const QString sid = box("Text1")->text().trimmed();
        qint64 number = 0;
        if (m_main && m_a->isEnabled() && ParseWholeNumber(sid, NumberRange, number))
            m_main->open(Screen::SupplierLedger, int(number));
    });
}

void PurchaseViewScreen::applyRights()
{
    // The supplier's account is the ledger's, behind its account right.
    const bool account = Session::instance().rights(RightsSection::Purchase).Acc1;
    // Only the account buttons are set here, both from the account right.
    m_r->setEnabled(account);
    m_a->setEnabled(account);
}

// This uses the same NextCardNumber the purchase card shows for a new card.
qint64 PurchaseViewScreen::nextNumber() { return NextCardNumber(conn()); }

bool PurchaseViewScreen::fill(qint64 card)
{
    // With no card of that number, this returns false and leaves the boxes as they were.
    const LoadedPurchase h = PurchaseCardHeader(conn(), card);
    if (!h.found)
        return false;
    box("Text1")->setText(QString::number(h.sid));
    box("Text2")->setText(h.supplierName);
    box("Text10")->setText(h.address);
    box("Text5")->setText(DateText(h.date));
    box("Text7")->setText(h.time);
    box("Text8")->setText(QStringLiteral("%1     %2").arg(h.shift).arg(h.shiftName));
    // The card's stored invoice replaces any number typed into the box for a search.
    box("txtSupInv")->setText(h.supplierInvoice);
    box("txtInvDat")->setText(h.supplierInvoiceDate.isValid() ? DateText(h.supplierInvoiceDate) : QString());
    const GridQuery q = PurchaseViewLines(card);
    FillGrid(conn(), q.sql, q.binds, m_lines);
    ShapeCardGrid(m_lines, {0, 600, 810, 5400, 855, 735, 735, 1300});
    // The total is read from the database for the card, not summed from the grid.
    m_total->setText(MoneyText(PurchaseCardTotal(conn(), card)));
    return true;
}

void PurchaseViewScreen::editCard(qint64 card)
{
    // open brings up the purchase screen, or reuses it, and EditPurchase clears it before loading
    // the card.
    PurchaseScreen::open(m_main)->EditPurchase(card);
}

void PurchaseViewScreen::printCard()
{
    // The invoice box may hold a number typed to search for: the card's own is printed.
    const LoadedPurchase card = PurchaseCardHeader(conn(), shownCard());
    ShowPurchaseCard({box("Text4")->text(), box("Text1")->text(), box("Text2")->text(), box("Text10")->text(), box("Text5")->text(),
                      box("Text7")->text(), card.supplierInvoice,
                      card.supplierInvoiceDate.isValid() ? DateText(card.supplierInvoiceDate) : QString()});
}

void PurchaseViewScreen::findSupplierInvoice()
{
    const QString typed = box("txtSupInv")->text().trimmed();
    // An empty box does nothing. If the search fails, the list and the shown card stay as they
    // were.
    if (typed.isEmpty())
        return;
    QList<SupplierInvoiceCard> cards;
    if (!Guarded([&] { cards = FindSupplierInvoice(conn(), typed); }))
        return;
    // Any earlier list is closed before the new result is shown.
    closeFound();
    if (cards.isEmpty()) {
        ShowMessage(tr("No purchase card has the supplier's invoice %1.").arg(typed), MsgIcon::Information, tr("Supp. Inv #"));
        // With no match, the typed number is selected so it can be typed over.
        box("txtSupInv")->selectAll();
        return;
    }
    if (cards.size() == 1) {
        showCard(cards.first().card);
        return;
    }
    QList<QVariantList> rows;
    for (const SupplierInvoiceCard &c : std::as_const(cards))
        rows << QVariantList{c.card, c.date, c.sid, c.supplier, c.number,
                             c.invoiceDate.isValid() ? QVariant(c.invoiceDate) : QVariant(QMetaType::fromType<QDate>())};
    // These give the invoice columns their captions, and mark the date column as a date.
    m_found->declareColumn(QStringLiteral("SupInvNo"), tr("Supp. Inv #"), ColumnKind::Text);
    m_found->declareColumn(QStringLiteral("SupInvDat"), tr("Inv. Date"), ColumnKind::Date);
    m_found->gridModel()->setRows({QStringLiteral("Crd"), QStringLiteral("Dat"), QStringLiteral("SID"), QStringLiteral("Name"),
                                   QStringLiteral("SupInvNo"), QStringLiteral("SupInvDat")},
                                  rows);
    m_found->fitColumnsToContent();
    m_foundPanel->show();
    m_found->setFocus();
    m_found->setCurrentIndex(m_found->model()->index(0, 1));
}

void PurchaseViewScreen::closeFound()
{
    m_foundPanel->hide();
    // The model is emptied as well as hidden. A stale list then has no rows, and the Enter handler
    // reads card 0 from it.
    m_found->gridModel()->clear();
}

bool PurchaseViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == box("txtSupInv") && enter) {
            findSupplierInvoice();
            return true;
        }
        if (watched == m_found) {
            // The list's own arrows move in the list, not through the cards.
            if (enter) {
                const QModelIndex i = m_found->currentIndex();
                // Column 1 holds each row's first field, the card number. With no valid row or no
                // rows, card stays 0 and nothing is shown.
                const qint64 card = i.isValid() && m_found->rows() > 0 ? m_found->value(i.row(), 1).toLongLong() : 0;
                closeFound();
                if (card > 0)
                    showCard(card);
                box("txtSupInv")->setFocus();
                return true;
            }
            if (key == Qt::Key_Escape) {
                closeFound();
                box("txtSupInv")->setFocus();
                return true;
            }
            return QWidget::eventFilter(watched, event);
        }
    }
    return CardViewScreen::eventFilter(watched, event);
}

void PurchaseViewScreen::accountReport()
{
    const QString sid = box("Text1")->text().trimmed();
    // With no supplier, or without the account right, nothing is printed.
    if (sid.isEmpty() || !m_r->isEnabled())
        return;
    Guarded([&] {
        accounts::ShowSupplierAccount(conn(), qint64(Val(sid)), box("Text2")->text(), box("Text10")->text(), QStringLiteral("Rs : "));
    }, tr("Printer Problem"));
}

// --- Purchase and issue report ---

PurchaseReportScreen *PurchaseReportScreen::instance() { return theReport(); }

PurchaseReportScreen *PurchaseReportScreen::open(ScreenHost *main)
{
    // Unlike the view, nothing is reloaded on reopening, so the list and dates stay as the user
    // left them.
    return showChild<PurchaseReportScreen>(main, theReport(), [main] { return new PurchaseReportScreen(main); });
}

PurchaseReportScreen::PurchaseReportScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmPurchRep"));
    setWindowTitle(tr("Purchase and Issue report"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("viewHead"));
    auto *bar = new QHBoxLayout(head);
    auto *banner = new QLabel(tr("Purchase and Issue Report"), head);
    banner->setObjectName(QStringLiteral("banner"));
    bar->addWidget(banner);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(tr("From:"), head));
    m_from = makeDatePicker(head, "Dt1");
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(tr("To:"), head));
    m_to = makeDatePicker(head, "Dt2");
    bar->addWidget(m_to);
    m_purchase = new QRadioButton(tr("Purchase"), head);
    m_purchase->setObjectName(QStringLiteral("Option1"));
    m_purchase->setChecked(true);
    m_issued = new QRadioButton(tr("Issued Stock"), head);
    m_issued->setObjectName(QStringLiteral("Option2"));
    bar->addWidget(m_purchase);
    bar->addWidget(m_issued);
    bar->addStretch(1);
    auto *list = makeButton(head, "Command1", tr("Show List"));
    auto *print = makeButton(head, "Command2", tr("Report"));
    auto *close = makeButton(head, "Command3", tr("Close"));
    for (QPushButton *b : {list, print, close})
        bar->addWidget(b);
    outer->addWidget(head);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("MSL"));
    outer->addWidget(m_grid, 1);
    connect(list, &QPushButton::clicked, this, &PurchaseReportScreen::showList);
    connect(print, &QPushButton::clicked, this, &PurchaseReportScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void PurchaseReportScreen::showList()
{
    Guarded([this] {
        // The Issued Stock choice selects issue lines instead of purchase lines, with both dates
        // passed to the query.
        const GridQuery q = PurchaseIssueList(m_issued->isChecked(), m_from->date(), m_to->date());
        m_grid->declareColumn(QStringLiteral("SupInvNo"), tr("Supp. Inv #"), ColumnKind::Text);
        FillGrid(conn(), q.sql, q.binds, m_grid);
        // The widths go to columns 1 to 7, so 1180 sets column 1. Column 0 is left as FillGrid
        // made it, and fitColumnsToContent then adjusts them.
        const QList<int> widths{1180, 570, 9075, 795, 690, 675, 1500};
        for (int i = 0; i < widths.size(); ++i)
            m_grid->setColumnWidthTwips(i + 1, widths[i]);
        m_grid->fitColumnsToContent();
    });
}

void PurchaseReportScreen::report()
{
    Guarded([this] {
        // layoutFor returns the layout registered as rptpurchRep by reference, and the whole
        // layout is replaced with the chosen variant.
        report::Layout &l = report::layoutFor(QStringLiteral("rptpurchRep"));
        // Issue lines have no supplier's invoice column.
        l = m_issued->isChecked() ? report::rptpurchRepOfIssues() : report::rptpurchRep();
        // The labels are set after the replacement; set before it, they would be lost with the old
        // layout.
        l.setLabel(QStringLiteral("Label22"), QStringLiteral("From Date : %1   To : %2").arg(DateText(m_from->date()), DateText(m_to->date())));
        l.setLabel(QStringLiteral("Label15"), m_issued->isChecked() ? QStringLiteral("Issue Report") : QStringLiteral("Purchase Report"));
        // This is the same query showList runs, so the print matches the list for the same dates
        // and choice.
        const GridQuery q = PurchaseIssueList(m_issued->isChecked(), m_from->date(), m_to->date());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

} // namespace qm::stock
