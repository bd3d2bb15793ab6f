/*
 * Runs the purchase card screen, one instance kept in a file-local QPointer, built on CardScreen,
 * which supplies the item lines and the save flow while this class fills the supplier head, each
 * line's cost and net, and the supplier's own invoice. Enter in the supplier box runs
 * supplierLookup. It shows a single match at once, or lists the matches in m_suppliers, whose rows
 * follow m_found so that cardKey can map a picked row back to its supplier. saveCard resolves the
 * supplier, reads the invoice date and checks the header through m_draft. It asks when the
 * supplier's invoice is already on other cards, then saves and shows the stored number, balance,
 * date and time. EditPurchase loads a saved card into the same boxes.
 */
#include "stock/ui/purchasescreen.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/limits.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "accounts/ui/ledgerprint.h"
#include "stock/ui/cardprint.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include <QCloseEvent>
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

// The screen that open() shows and instance() returns. Being a QPointer, it reads null once the
// widget is destroyed, and the next open() then builds a new one.
QPointer<PurchaseScreen> &theScreen()
{
    static QPointer<PurchaseScreen> s;
    return s;
}

// The database calls in this file take the session's connection through this.
QSqlDatabase conn() { return Session::instance().Conn(); }

} // namespace

PurchaseScreen *PurchaseScreen::instance() { return theScreen(); }

PurchaseScreen *PurchaseScreen::open(ScreenHost *main)
{
    // showChild gets the holder, a factory for when no screen is held, and ClearAll to apply to
    // the screen it shows.
    return showChild<PurchaseScreen>(main, theScreen(), [main] { return new PurchaseScreen(main); },
                                     [](PurchaseScreen *s) { s->ClearAll(); });
}

PurchaseScreen::PurchaseScreen(ScreenHost *main)
    : CardScreen(main, CardKind::Purchase, QStringLiteral("frmPurchase"), tr("Purchase Stock"), tr("PURCHASE CARD"))
{
    QGridLayout *hg = head();
    // Of the first three rows, only the supplier box is typed; showSupplier, ClearAll and saveCard
    // fill the others. The filter lets cardKey turn Enter here into a lookup.
    addHeadBox("Text1", tr("Supplier:"), 1, 0, false)->installEventFilter(this);
    addHeadBox("Text2", QString(), 1, 2, true);
    addHeadBox("Text3", tr("Balance:"), 1, 4, true);
    addHeadBox("Text10", tr("Address:"), 2, 0, true, 3);
    addHeadBox("Text4", tr("Card No:"), 2, 4, true);
    addHeadBox("Text5", tr("Date:"), 3, 0, true);
    addHeadBox("Text7", tr("Time:"), 3, 2, true);
    addHeadBox("Text8", tr("Shift:"), 3, 4, true);
    // The supplier's own invoice, both optional: Enter goes supplier, its
    // invoice number, its date, then the first item.
    QLineEdit *invoice = addHeadBox("txtSupInv", tr("Supp. Inv #:"), 4, 0, false);
    // This is the same limit the purchase view uses for its invoice search box.
    invoice->setMaxLength(SupplierInvoiceLength);
    invoice->installEventFilter(this);
    QLineEdit *invoiceDate = addHeadBox("txtInvDat", tr("Inv. Date:"), 4, 2, false);
    invoiceDate->setPlaceholderText(tr("dd-mm-yyyy"));
    invoiceDate->setMaxLength(20);
    // A day is short: the box need not run the width of the supplier's name.
    invoiceDate->setMaximumWidth(invoiceDate->fontMetrics().horizontalAdvance(QStringLiteral("00-Mmm-00000")) + 24);
    invoiceDate->installEventFilter(this);
    QWidget *headFrame = hg->parentWidget();
    m_cash = new QRadioButton(tr("On Cash"), headFrame);
    m_cash->setObjectName(QStringLiteral("Option1"));
    m_credit = new QRadioButton(tr("On Credit"), headFrame);
    m_credit->setObjectName(QStringLiteral("Option2"));
    // R prints the supplier's account and A opens the supplier ledger. applyRights enables both
    // only with the section's account right.
    m_r = makeButton(headFrame, "WanButton1", tr("R"));
    m_r->setToolTip(tr("Account Report"));
    m_a = makeButton(headFrame, "WanButton2", tr("A"));
    m_a->setToolTip(tr("Account Section"));
    auto *terms = new QHBoxLayout();
    terms->addWidget(m_cash);
    terms->addWidget(m_credit);
    terms->addStretch(1);
    terms->addWidget(m_r);
    terms->addWidget(m_a);
    // The payment choice and the two account buttons share row 4, taking columns 4 and 5 beside
    // the invoice boxes.
    hg->addLayout(terms, 4, 4, 1, 2);
    // The stretches 1, 2 and 1 give column 3 half of any spare width and columns 1 and 5 a quarter
    // each.
    hg->setColumnStretch(1, 1);
    hg->setColumnStretch(3, 2);
    hg->setColumnStretch(5, 1);

    // This panel holds the supplier pick list and stays hidden until a lookup finds more than one
    // supplier. At most 180 pixels tall, it does not push the item grid far down.
    m_supplierPanel = new QFrame(this);
    m_supplierPanel->setObjectName(QStringLiteral("Frame2"));
    auto *sp = new QVBoxLayout(m_supplierPanel);
    sp->setContentsMargins(0, 0, 0, 0);
    m_suppliers = new DataGrid(m_supplierPanel);
    m_suppliers->setObjectName(QStringLiteral("DG"));
    // With this filter, cardKey sees Enter and Escape on the pick list.
    m_suppliers->installEventFilter(this);
    sp->addWidget(m_suppliers);
    m_supplierPanel->setMaximumHeight(180);
    m_supplierPanel->hide();
    addPanelBelowHead(m_supplierPanel);

    // Each entry gives a box name, caption, lock flag and optional stretch. txtPack is the pack
    // size that recomputeNet reads.
    buildBody({{"txtSNO", "S.No", true}, {"txtCode", "Code", false}, {"txtName", "Item Name", true, 4},
               {"txtPqty", "Pr.Qty", true}, {"txtCost", "Cost P", false}, {"txtQty", "Qty", false},
               {"txtUnits", "Units", false}, {"txtNet", "Net Amount", true}},
              {QStringLiteral("txtPack")});
    // Any edit to cost, quantity or units recomputes the line's net at once.
    for (const char *n : {"txtCost", "txtQty", "txtUnits"})
        connect(box(n), &QLineEdit::textChanged, this, &PurchaseScreen::recomputeNet);
    connect(m_r, &QPushButton::clicked, this, &PurchaseScreen::accountReport);
    connect(m_a, &QPushButton::clicked, this, &PurchaseScreen::accountSection);
}

void PurchaseScreen::applyRights()
{
    // Save and delete share the SV right; the report needs RPT.
    const SectionRight &r = Session::instance().rights(RightsSection::Purchase);
    m_save->setEnabled(r.SV);
    m_delete->setEnabled(r.SV);
    m_report->setEnabled(r.RPT);
    // The supplier's account is the ledger's, behind its account right.
    m_r->setEnabled(r.Acc1);
    m_a->setEnabled(r.Acc1);
}

QString PurchaseScreen::alreadySaved() const { return tr("Purchase Card is already saved."); }

void PurchaseScreen::ClearAll()
{
    CardScreen::ClearAll();
    box("Text3")->setText(QStringLiteral("0"));
    // This shows the next free number at the time of clearing. saveCard writes back the number the
    // card actually got, which can differ if another till saves first. When the read fails, the
    // box keeps whatever the base clear left in it.
    Guarded([this] { box("Text4")->setText(QString::number(NextCardNumber(conn()))); });
    m_cash->setChecked(true);
    m_supplierPanel->hide();
    box("Text8")->setText(Session::instance().CurrentShift);
    // The clock runs until saveCard or EditPurchase stops it to show a stored date and time.
    startClock();
}

void PurchaseScreen::supplierLookup()
{
    // The shown name, address and balance are emptied first, so a failed, empty or ambiguous
    // lookup leaves no earlier supplier on the card.
    const QString typed = box("Text1")->text().trimmed();
    box("Text2")->clear();
    box("Text10")->clear();
    box("Text3")->setText(QStringLiteral("0"));
    m_found.clear();
    if (!Guarded([&] {
            qint64 number = 0;
            // A typed number within NumberRange that names an existing supplier has its balance
            // recalculated before the search, so the balance listed or shown is current.
            if (ParseWholeNumber(typed, NumberRange, number) && accounts::SupplierExists(conn(), number))
                accounts::RecalcSupplierBalance(conn(), number);
            // Nothing typed lists every supplier.
            m_found = accounts::FindSuppliers(conn(), typed);
        }))
        return;
    // No match is refused with the supplier box as the field to return to.
    if (m_found.isEmpty()) {
        ShowRefusal(NoSupplierFound(typed), {{QStringLiteral("supplier"), box("Text1")}});
    } else if (m_found.size() == 1 && !typed.isEmpty()) {
        showSupplier(m_found.first());
        box("txtSupInv")->setFocus();
    } else {
        QList<QVariantList> rows;
        // The rows keep m_found's order; cardKey relies on row i being m_found[i].
        for (const accounts::SupplierInfo &s : std::as_const(m_found))
            rows << QVariantList{s.sid, s.name, s.address, s.balance};
        m_suppliers->gridModel()->setRows({QStringLiteral("SID"), QStringLiteral("Name"), QStringLiteral("Address"),
                                           QStringLiteral("Balance")}, rows);
        m_suppliers->fitColumnsToContent();
        m_supplierPanel->show();
        m_suppliers->setFocus();
        // Selecting row 0, column 1, lands on the first listed field, the same column the view
        // screens read a row's first value from.
        m_suppliers->setCurrentIndex(m_suppliers->model()->index(0, 1));
    }
}

void PurchaseScreen::showSupplier(const accounts::SupplierInfo &s)
{
    // The supplier number goes back into Text1 even when a name was typed, because saveCard
    // resolves the supplier from this box.
    box("Text1")->setText(QString::number(s.sid));
    box("Text2")->setText(s.name);
    box("Text10")->setText(s.address);
    // If the balance read fails, Text3 keeps its previous text, which is "0" after a lookup.
    Guarded([&] { box("Text3")->setText(AmountBoxText(accounts::SupplierBalance(conn(), s.sid))); });
}

QList<StockItemInfo> PurchaseScreen::lookUp(const QString &typed) { return LookUpStockItems(conn(), typed); }

GridQuery PurchaseScreen::searchQuery(const QString &typed) const { return StockSearch(typed); }

void PurchaseScreen::showItem(const StockItemInfo &item, bool fresh)
{
    // Cost is refilled from the item each time. Net and present quantity are reset only when
    // fresh, otherwise those boxes keep the line's values.
    box("txtCost")->setText(MoneyBoxText(item.cost));
    if (fresh) {
        box("txtNet")->setText(QStringLiteral("0"));
        box("txtPqty")->setText(item.present());
    }
}

void PurchaseScreen::showLine(const CardLine &l)
{
    box("txtCost")->setText(MoneyBoxText(l.cost));
    box("txtPqty")->setText(l.present);
    box("txtNet")->setText(MoneyText(l.net));
}

void PurchaseScreen::readLine(CardLine &l) const
{
    // Only present quantity and cost are taken here; the line's other fields are left as the
    // caller set them.
    l.present = box("txtPqty")->text();
    l.cost = Val(box("txtCost")->text());
}

Refusal PurchaseScreen::checkLine(const CardLine &) const
{
    // Only an empty box is refused, so a cost typed as "0" passes.
    if (box("txtCost")->text().trimmed().isEmpty())
        return {tr("Enter cost price please."), tr("Cost"), QStringLiteral("cost"), MsgIcon::Error};
    return {};
}

FieldBoxes PurchaseScreen::fieldBoxes() const
{
    // These map the field names a Refusal can carry to boxes, so a refused save can send the focus
    // to the supplier or invoice boxes.
    FieldBoxes boxes = CardScreen::fieldBoxes();
    boxes.insert(QStringLiteral("supplier"), box("Text1"));
    boxes.insert(QStringLiteral("supplierInvoice"), box("txtSupInv"));
    boxes.insert(QStringLiteral("invoiceDate"), box("txtInvDat"));
    return boxes;
}

QList<int> PurchaseScreen::gridWidths() const { return {0, 675, 825, 4965, 1020, 930, 1005, 1275, 0, 0}; }

void PurchaseScreen::recomputeNet()
{
    const double pack = Val(box("txtPack")->text());
    // Without a positive pack size, the net box is left as it was rather than recomputed.
    if (pack <= 0)
        return;
    box("txtNet")->setText(MoneyText(LineNet(Val(box("txtCost")->text()), Val(box("txtQty")->text()), Val(box("txtUnits")->text()), pack)));
}

void PurchaseScreen::invoiceDateEntered()
{
    QLineEdit *dateBox = box("txtInvDat");
    QDate day;
    // Today's date is passed as the reference for reading the typed date. A refusal keeps the
    // focus in the date box.
    if (refuse(ReadInvoiceDate(dateBox->text(), QDate::currentDate(), day)))
        return;
    // An accepted date is written back in DateText form. An invalid date empties the box, because
    // the invoice date is optional.
    dateBox->setText(day.isValid() ? DateText(day) : QString());
    box("txtCode")->setFocus();
}

bool PurchaseScreen::saveCard()
{
    CardHeader &h = m_draft.header();
    Refusal r;
    // SupplierOf resolves Text1 into h.place. A failed call and a refusal both end the save with
    // false before anything else is read.
    if (!Guarded([&] { r = SupplierOf(conn(), box("Text1")->text(), h.place); }) || refuse(r))
        return false;
    h.supplierInvoice = box("txtSupInv")->text().trimmed();
    QDate invoiceDate;
    if (refuse(ReadInvoiceDate(box("txtInvDat")->text(), QDate::currentDate(), invoiceDate)))
        return false;
    h.supplierInvoiceDate = invoiceDate;
    h.onCredit = m_credit->isChecked();
    // Date and time are taken at this moment, not from the clock boxes. The boxes are later
    // overwritten with what the save stored.
    h.date = QDate::currentDate();
    h.time = QTime::currentTime();
    h.shift = Session::instance().CurrentShiftNo;
    h.user = Session::instance().CurrentUserID;
    // The same invoice of the supplier on another card is most likely one
    // entered twice, but may be a second delivery on one invoice: asked, not refused.
    CardDraft::SameInvoice same;
    // The duplicate-invoice query runs only when checkHeader accepts the header, so a refused
    // header never raises the question.
    if (!Guarded([&] {
            r = m_draft.checkHeader();
            if (!r.refused())
                same = m_draft.sameSupplierInvoice();
        })
        || refuse(r))
        return false;
    if (!same.cards.isEmpty()) {
        QStringList cards;
        for (qint64 c : std::as_const(same.cards))
            cards << QString::number(c);
        // One other card, say 12, reads "card 12". Cards 12 and 15 read "cards 12, 15".
        const QString question = (cards.size() == 1 ? tr("Supplier invoice %1 of %2 is already on card %3. Save anyway?")
                                                    : tr("Supplier invoice %1 of %2 is already on cards %3. Save anyway?"))
                                     .arg(h.supplierInvoice, same.supplier, cards.join(QStringLiteral(", ")));
        if (!AskYesNo(question, tr("Supplier Invoice")))
            return false;
    }
    // Answering No to the question, or a refused or failed save, leaves the card unsaved and still
    // editable.
    if (!Guarded([&] { r = m_draft.save(); }) || refuse(r))
        return false;
    const CardStored &saved = m_draft.stored();
    // h.number is the number the save assigned, which replaces the one ClearAll showed.
    box("Text4")->setText(QString::number(h.number));
    box("Text3")->setText(AmountBoxText(saved.balance));
    box("txtSupInv")->setText(h.supplierInvoice);
    box("txtInvDat")->setText(invoiceDate.isValid() ? DateText(invoiceDate) : QString());
    // The card shows (and prints) the date and time it was stored with.
    stopClock();
    box("Text5")->setText(DateText(saved.date));
    box("Text7")->setText(saved.time);
    ShowMessage(tr("Invoice Saved."), MsgIcon::Information, tr("Save"));
    return true;
}

void PurchaseScreen::EditPurchase(qint64 card)
{
    // ClearAll first, so nothing of the previous card stays in the boxes or the draft.
    ClearAll();
    bool found = false;
    Guarded([&] { found = m_draft.load(card); });
    // A number without a card leaves a new card: it takes its number when
    // saved, so it can never be saved over a card another till saves first.
    if (!found)
        return;
    const CardHeader &h = m_draft.header();
    box("Text4")->setText(QString::number(card));
    stopClock();
    box("Text1")->setText(QString::number(h.place));
    // This fills the name, address and balance as typing the number and pressing Enter would. It
    // also recalculates the balance when that supplier exists.
    supplierLookup();
    box("Text5")->setText(DateText(h.date));
    box("Text7")->setText(m_draft.names().time);
    box("txtSupInv")->setText(h.supplierInvoice);
    box("txtInvDat")->setText(h.supplierInvoiceDate.isValid() ? DateText(h.supplierInvoiceDate) : QString());
    (h.onCredit ? m_credit : m_cash)->setChecked(true);
    // The shift number and shift name are separated by five spaces, the same format the purchase
    // view uses.
    box("Text8")->setText(QStringLiteral("%1     %2").arg(h.shift).arg(m_draft.names().shift));
    // The line number box is set to the number the next added line will take on the loaded card.
    box("txtSNO")->setText(QString::number(m_draft.nextLine()));
    m_lineChange = false;
    refreshLines();
}

void PurchaseScreen::printCard()
{
    Guarded([this] {
        // The print is built from the boxes as shown. After a save these hold the stored number,
        // date and time.
        ShowPurchaseCard({box("Text4")->text(), box("Text1")->text(), box("Text2")->text(), box("Text10")->text(),
                          box("Text5")->text(), box("Text7")->text(), box("txtSupInv")->text().trimmed(), box("txtInvDat")->text()});
    }, tr("Printer Problem"));
}

void PurchaseScreen::accountReport()
{
    const QString sid = box("Text1")->text().trimmed();
    // With no supplier, or without the account right, this returns at once, so calls from outside
    // the button obey the rights too.
    if (sid.isEmpty() || !m_r->isEnabled())
        return;
    Guarded([&] {
        // Val converts the box text to the supplier number. "Rs : " is the amount prefix passed to
        // the account print.
        accounts::ShowSupplierAccount(conn(), qint64(Val(sid)), box("Text2")->text(), box("Text10")->text(), QStringLiteral("Rs : "));
    }, tr("Printer Problem"));
}

void PurchaseScreen::accountSection()
{
    const QString sid = box("Text1")->text().trimmed();
    if (sid.isEmpty() || !m_a->isEnabled())
        return;
    qint64 number = 0;
    // The ledger opens only with a host and a number that parses within NumberRange. The int cast
    // matches what open takes.
    if (m_main && ParseWholeNumber(sid, NumberRange, number))
        m_main->open(Screen::SupplierLedger, int(number));
}

// This returns true for the keys it handles; false leaves the event to CardScreen.
bool PurchaseScreen::cardKey(QObject *watched, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == box("Text1") && enter) {
        supplierLookup();
        return true;
    }
    // Enter on the pick list shows the current row's supplier when that row is valid. In every
    // case the list is then emptied and hidden and the focus moves to the invoice box.
    if (watched == m_suppliers && enter) {
        const QModelIndex i = m_suppliers->currentIndex();
        if (i.isValid() && i.row() < m_found.size())
            showSupplier(m_found.at(i.row()));
        m_suppliers->gridModel()->clear();
        m_supplierPanel->hide();
        box("txtSupInv")->setFocus();
        return true;
    }
    if (watched == box("txtSupInv") && enter) {
        box("txtInvDat")->setFocus();
        return true;
    }
    if (watched == box("txtInvDat") && enter) {
        invoiceDateEntered();
        return true;
    }
    // Escape only hides the list and returns to the supplier box. The lookup had already emptied
    // the shown supplier.
    if (watched == m_suppliers && key == Qt::Key_Escape) {
        m_supplierPanel->hide();
        box("Text1")->setFocus();
        return true;
    }
    return false;
}

} // namespace qm::stock
