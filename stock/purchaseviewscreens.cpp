/*
 * Holds two single-instance screens. PurchaseViewScreen shows one saved purchase card at a time,
 * read-only except for the card number box, and moves between cards through Enter on a typed
 * number or the Up and Down keys; Edit hands the shown number to PurchaseScreen::EditPurchase.
 * PurchaseReportScreen lists purchases or stock issues between two dates and prints the same query
 * through the rptpurchRep layout. Each screen's QPointer slot turns null when the screen is
 * destroyed, so instance() then returns null.
 */
#include "stock/purchaseviewscreens.h"
#include "accounts/supplierledger.h"
#include "common/grid.h"
#include "common/keyfilters.h"
#include "common/messages.h"
#include "accounts/ledgerprint.h"
#include "common/report/showreport.h"
#include "reports/layouts.h"
#include "stock/purchaseprint.h"
#include "common/screenhost.h"
#include "common/screenparts.h"
#include "common/session.h"
#include "stock/purchasescreen.h"
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::stock {

namespace {
QSqlDatabase conn() { return Session::instance().Conn(); }
// Day, short month name and year in the C locale, so month names do not follow the user's
// language.
QString printed(const QDate &d) { return QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")); }
// Shared by both screens; #viewHead styles the header frame each of them names.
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
    v->load();
    return v;
}

PurchaseViewScreen::PurchaseViewScreen(ScreenHost *main) : QWidget(main->hostWidget()), m_main(main)
{
    setObjectName(QStringLiteral("frmPurchVw"));
    setWindowTitle(tr("Purchase View"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("viewHead"));
    auto *g = new QGridLayout(head);
    auto *banner = new QLabel(tr("PURCHASE VIEW"), head);
    banner->setObjectName(QStringLiteral("banner"));
    g->addWidget(banner, 0, 0, 1, 4);
    struct Field {
        const char *name, *caption;
        int row, column;
    };
    // Each field puts its caption at column and its box at column + 1; Text2 has an empty caption
    // and sits right of the supplier number.
    const Field fields[] = {{"Text4", "Card No:", 1, 0}, {"Text1", "Supplier:", 1, 2}, {"Text2", "", 1, 4},
                            {"Text10", "Address:", 2, 0}, {"Text5", "Date:", 3, 0}, {"Text7", "Time:", 3, 2}, {"Text8", "Shift:", 3, 4}};
    for (const Field &f : fields) {
        auto *b = new QLineEdit(head);
        b->setObjectName(QString::fromLatin1(f.name));
        // Only the card number can be typed into; the other boxes show the loaded card.
        b->setReadOnly(QLatin1String(f.name) != QLatin1String("Text4"));
        if (*f.caption)
            g->addWidget(new QLabel(tr(f.caption), head), f.row, f.column);
        // The address box starts at column 1 and spans five columns, 1 to 5.
        g->addWidget(b, f.row, f.column + 1, 1, QLatin1String(f.name) == QLatin1String("Text10") ? 5 : 1);
        m_boxes.insert(b->objectName(), b);
    }
    // Digits only, and Enter here loads the typed card through eventFilter.
    KeyFilter::install(box("Text4"), KeyFilterKind::Digits);
    box("Text4")->installEventFilter(this);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 2);
    outer->addWidget(head);
    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("MSF"));
    outer->addWidget(m_lines, 1);
    auto *bottom = new QHBoxLayout();
    m_edit = makeButton(this, "Command1", tr("Edit"));
    m_edit->setToolTip(tr("Update the selected record"));
    m_report = makeButton(this, "Command3", tr("Report"));
    m_r = makeButton(this, "WanButton1", tr("R"));
    m_r->setToolTip(tr("Account Report"));
    m_a = makeButton(this, "WanButton2", tr("A"));
    m_a->setToolTip(tr("Account Section"));
    m_close = makeButton(this, "Command5", tr("Close"));
    for (QPushButton *b : {m_edit, m_report, m_r, m_a, m_close})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("T O T A L : "), this));
    m_total = new QLabel(QStringLiteral("0"), this);
    m_total->setObjectName(QStringLiteral("LblTotal"));
    bottom->addWidget(m_total);
    outer->addLayout(bottom);
    connect(m_edit, &QPushButton::clicked, this, &PurchaseViewScreen::edit);
    connect(m_report, &QPushButton::clicked, this, &PurchaseViewScreen::report);
    connect(m_r, &QPushButton::clicked, this, &PurchaseViewScreen::accountReport);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    // Arrows browse the cards wherever the focus is on the screen.
    m_lines->installEventFilter(this);
}

// Re-applies the Purchase rights and jumps to the last card: m_counter is NextCardNumber minus
// one, so 15 gives card 14.
void PurchaseViewScreen::load()
{
    const SectionRight &r = Session::instance().rights(RightsSection::Purchase);
    m_edit->setEnabled(r.EDT);
    m_report->setEnabled(r.RPT);
    m_r->setEnabled(r.Acc1);
    Guarded([this] { m_counter = NextCardNumber(conn()) - 1; });
    showCard(m_counter);
}

void PurchaseViewScreen::empty()
{
    for (QLineEdit *b : std::as_const(m_boxes))
        b->clear();
    m_lines->gridModel()->clear();
    m_total->setText(QStringLiteral("0"));
}

qint64 PurchaseViewScreen::shownCard() const { return qint64(Val(box("Text4")->text())); }

// Reads the header before clearing, so a failed read leaves the previous card on screen. A card
// that is not found shows only its number, with an empty grid and a total of 0. A found card fills
// the header, the lines and the total from separate queries.
void PurchaseViewScreen::showCard(qint64 card)
{
    Guarded([&] {
        const LoadedPurchase h = PurchaseCardHeader(conn(), card);
        empty();
        box("Text4")->setText(QString::number(card));
        if (!h.found)
            return;
        box("Text1")->setText(QString::number(h.sid));
        box("Text2")->setText(h.supplierName);
        box("Text10")->setText(h.address);
        box("Text5")->setText(printed(h.date));
        box("Text7")->setText(h.time);
        box("Text8")->setText(QStringLiteral("%1     %2").arg(h.shift).arg(h.shiftName));
        const GridQuery q = PurchaseViewLines(card);
        FillGrid(conn(), q.sql, q.binds, m_lines);
        const QList<int> widths{0, 600, 810, 5400, 855, 735, 735, 1300};
        for (int i = 0; i < widths.size(); ++i)
            m_lines->setColumnWidthTwips(i, widths[i]);
        // The total comes from PurchaseCardTotal, not from summing the grid.
        m_total->setText(QString::number(PurchaseCardTotal(conn(), card), 'f', 2));
    });
}

// Opens the purchase card and loads into it the number in the card box, which is the typed text
// even if Enter was not pressed.
void PurchaseViewScreen::edit()
{
    if (!m_edit->isEnabled())
        return;
    PurchaseScreen *card = PurchaseScreen::open(m_main);
    card->EditPurchase(shownCard());
}

// Sends the shown header texts in the order CardHeaderTexts declares them.
void PurchaseViewScreen::report()
{
    if (!m_report->isEnabled())
        return;
    Guarded([this] {
        ShowPurchaseCard({box("Text4")->text(), box("Text1")->text(), box("Text2")->text(), box("Text10")->text(),
                          box("Text5")->text(), box("Text7")->text()});
    }, tr("Printer Problem"));
}

// Skipped when no supplier number is shown or the account right has disabled the button.
void PurchaseViewScreen::accountReport()
{
    const QString sid = box("Text1")->text().trimmed();
    if (sid.isEmpty() || !m_r->isEnabled())
        return;
    Guarded([&] {
        accounts::ShowSupplierAccount(conn(), qint64(Val(sid)), box("Text2")->text(), box("Text10")->text(), QStringLiteral("Rs : "));
    }, tr("Printer Problem"));
}

// Watches the card box and the lines grid. Enter in the card box shows the typed card but leaves
// m_counter as it is, so the arrows continue from the last browsed card. Up stops at card 1
// because it needs m_counter to be 2 or more. Down rereads the last number on each press, so cards
// saved meanwhile become reachable, and it is consumed even at the end.
bool PurchaseViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == box("Text4"))
        QTimer::singleShot(0, box("Text4"), &QLineEdit::selectAll);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == box("Text4") && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            showCard(shownCard());
            return true;
        }
        if (key == Qt::Key_Up && m_counter >= 2) {
            showCard(--m_counter);
            return true;
        }
        if (key == Qt::Key_Down) {
            qint64 last = 0;
            Guarded([&] { last = NextCardNumber(conn()) - 1; });
            if (m_counter < last)
                showCard(++m_counter);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Purchase and issue report ---

PurchaseReportScreen *PurchaseReportScreen::instance() { return theReport(); }

PurchaseReportScreen *PurchaseReportScreen::open(ScreenHost *main)
{
    return showChild<PurchaseReportScreen>(main, theReport(), [main] { return new PurchaseReportScreen(main); });
}

// Purchase is the default mode; the radio pair picks the list that both showList and report use.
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

// Fills the grid for the chosen mode and date range. Widths go to columns 1 to 7, leaving column 0
// alone, before fitColumnsToContent runs.
void PurchaseReportScreen::showList()
{
    Guarded([this] {
        const GridQuery q = PurchaseIssueList(m_issued->isChecked(), m_from->date(), m_to->date());
        FillGrid(conn(), q.sql, q.binds, m_grid);
        const QList<int> widths{1180, 570, 9075, 795, 690, 675, 1500};
        for (int i = 0; i < widths.size(); ++i)
            m_grid->setColumnWidthTwips(i + 1, widths[i]);
        m_grid->fitColumnsToContent();
    });
}

// Sets the range and title labels on the layout first, then shows it over the same
// PurchaseIssueList query as showList, so the printout and the list agree for the same choices.
void PurchaseReportScreen::report()
{
    Guarded([this] {
        report::Layout &l = report::layoutFor(QStringLiteral("rptpurchRep"));
        l.setLabel(QStringLiteral("Label22"), QStringLiteral("From Date : %1   To : %2").arg(printed(m_from->date()), printed(m_to->date())));
        l.setLabel(QStringLiteral("Label15"), m_issued->isChecked() ? QStringLiteral("Issue Report") : QStringLiteral("Purchase Report"));
        const GridQuery q = PurchaseIssueList(m_issued->isChecked(), m_from->date(), m_to->date());
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

} // namespace qm::stock
