/*
 * Runs the stock issue and the consumption/wastage cards on a shared section-card layer over
 * CardScreen. That layer adds a locked card-number box that Edit unlocks, where Enter loads a card
 * and Up/Down browse from m_counter, plus the section list, the in-hand display and the rights.
 * Each concrete screen supplies its own numbering, item look-up, line reading and showing, and
 * save, load and print against the shared m_draft. Each screen is one instance held in a QPointer
 * and opened through showChild, which clears the card before showing it.
 */
#include "stock/ui/sectioncardscreens.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "common/workstation.h"
#include "stock/ui/cardprint.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

namespace qm::stock {

namespace {
// Every database call in these screens goes through the session's one connection.
QSqlDatabase conn() { return Session::instance().Conn(); }
} // namespace

// --- What the section cards share ---

SectionCardScreen::SectionCardScreen(ScreenHost *main, CardKind kind, const QString &objectName, const QString &title,
                                     const QString &banner)
    : CardScreen(main, kind, objectName, title, banner)
{
}

// The box starts read-only and takes digits only. Edit unlocks and focuses it, and the event
// filter locks it again on focus-out. m_edit is created here, so the constructors must call this
// before they insert m_edit into the button row.
void SectionCardScreen::addNumberBox(const QString &caption, int row, int column)
{
    QLineEdit *number = addHeadBox("Text4", caption, row, column, true);
    KeyFilter::install(number, KeyFilterKind::Digits);
    number->installEventFilter(this);
    m_edit = makeButton(this, "Command6", tr("Edit"));
    m_edit->setToolTip(tr("Update the selected record"));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        box("Text4")->setReadOnly(false);
        box("Text4")->setFocus();
    });
}

// Parented to the head frame like the other head boxes. The event filter is needed so cardKey can
// catch Enter on the list.
void SectionCardScreen::addSectionList(const QString &caption, int row, int column, int span)
{
    m_section = new QComboBox(head()->parentWidget());
    m_section->setObjectName(QStringLiteral("Combo1"));
    KeyFilter::install(m_section, KeyFilterKind::ListOnly);
    m_section->installEventFilter(this);  // Enter goes on to the item
    auto *l = new QLabel(caption, head()->parentWidget());
    l->setBuddy(m_section);
    head()->addWidget(l, row, column);
    head()->addWidget(m_section, row, column + 1, 1, span);
}

qint64 SectionCardScreen::section() const { return selectedId(m_section).toLongLong(); }

QString SectionCardScreen::sectionName() const { return selectedName(m_section); }

// On focus-in, selectAll is deferred by a zero timer so it runs after the focus change has
// finished; a mouse click could otherwise clear the selection. hasFocus covers focus leaving
// before the timer fires. Every event still passes on to CardScreen's filter.
bool SectionCardScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box("Text4")) {
        if (event->type() == QEvent::FocusOut) {
            box("Text4")->setReadOnly(true);
            box("Text4")->deselect();
        } else if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, box("Text4"), [b = box("Text4")] {
                if (b->hasFocus())
                    b->selectAll();
            });
        }
    }
    return CardScreen::eventFilter(watched, event);
}

// If the id is in the list it is just selected. Otherwise a saved card naming a removed section,
// say id 7 "Bar", gets an extra entry "7     Bar" with id 7 as its data, appended and selected.
void SectionCardScreen::showSection(qint64 id, const QString &name)
{
    const int at = m_section->findData(id);
    if (at >= 0) {
        m_section->setCurrentIndex(at);
        return;
    }
    // A section deleted since: shown all the same.
    m_section->addItem(QStringLiteral("%1     %2").arg(id).arg(name), id);
    m_section->setCurrentIndex(m_section->count() - 1);
}

QWidget *SectionCardScreen::firstBox() const { return m_section; }

// Both issue and consumption cards read the StockIssue rights. SV gates both Save and Delete, RPT
// the report, and EDT the Edit button.
void SectionCardScreen::applyRights()
{
    const SectionRight &r = Session::instance().rights(RightsSection::StockIssue);
    m_save->setEnabled(r.SV);
    m_delete->setEnabled(r.SV);
    m_report->setEnabled(r.RPT);
    m_edit->setEnabled(r.EDT);
}

QString SectionCardScreen::alreadySaved() const { return tr("Issue Card is already saved."); }

// The section refill and the next number run inside Guarded, so a database failure leaves those
// two as the base clear left them. The section is unlocked again because consumption locks it
// after its first item.
void SectionCardScreen::ClearAll()
{
    CardScreen::ClearAll();
    Guarded([this] {
        const GridQuery sections = SectionList();
        FillList(conn(), sections.sql, sections.binds, m_section, true, false);
        box("Text4")->setText(QString::number(nextNumber()));
    });
    m_section->setEnabled(true);
    box("Text4")->setReadOnly(true);
}

// Without the EDT right, typed numbers and arrow keys load nothing. m_counter is kept across
// ClearAll so browsing continues from the card just asked for. A failed load stops after the
// clear.
void SectionCardScreen::loadCard(qint64 number)
{
    if (!Session::instance().rights(RightsSection::StockIssue).EDT)
        return;
    // Loading clears the card but not the place the arrow keys browse from.
    const qint64 counter = m_counter;
    ClearAll();
    m_counter = counter;
    bool found = false;
    if (!Guarded([&] { found = loadSaved(number); }))
        return;
    // A number without a card leaves a new card: it takes its number when
    // saved, so it can never be saved over a card another till saves first.
    if (!found)
        return;
    // The next line number comes from the loaded draft, so new lines follow the saved ones.
    box("Text4")->setText(QString::number(number));
    m_lineChange = false;
    box("txtSNO")->setText(QString::number(m_draft.nextLine()));
    refreshLines();
}

// units goes to Text2 as a plain quantity and to txtPQty split by the pack size.
void SectionCardScreen::showInHand(double units, double pack)
{
    box("Text2")->setText(QuantityText(units));
    box("txtPQty")->setText(PacksUnitsText(units, pack));
}

// The look-up may match more than the exact code, so only an exact code sets the unit. With no
// match the unit stays blank.
void SectionCardScreen::showUnitOf(const QString &code)
{
    QList<StockItemInfo> items;
    Guarded([&] { items = FindStockItems(conn(), code); });
    box("Text1")->clear();
    for (const StockItemInfo &i : std::as_const(items))
        if (i.code == code)
            box("Text1")->setText(i.unitName);
}

// The draft checks the quantity against the pack and the amount in hand. Any refusal is shown by
// refuse and turns the answer false.
bool SectionCardScreen::packsAccepted()
{
    return !refuse(m_draft.enterPacks(Val(box("txtQty")->text()), Val(box("txtPack")->text()), Val(box("Text2")->text())));
}

FieldBoxes SectionCardScreen::fieldBoxes() const
{
    FieldBoxes boxes = CardScreen::fieldBoxes();
    boxes.insert(QStringLiteral("section"), m_section);
    return boxes;
}

void SectionCardScreen::showLine(const CardLine &l)
{
    showInHand(Val(l.present), l.pack);
    showUnitOf(l.code);
}

void SectionCardScreen::lineAccepted()
{
    for (const char *n : {"txtPQty", "Text1", "Text2"})
        box(n)->clear();
}

// Enter on the section list moves on to the item code. On the number box, Enter with blank text is
// swallowed without a load. Up and Down stay within 1..last, where last is the next number minus
// one. For example, with next number 12 and m_counter at 11, Down does nothing and Up loads 10. If
// the number query fails, last stays 0, so Down never moves.
bool SectionCardScreen::cardKey(QObject *watched, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_section && enter) {
        box("txtCode")->setFocus();
        return true;
    }
    if (watched != box("Text4"))
        return false;
    if (enter) {
        if (!box("Text4")->text().trimmed().isEmpty())
            loadCard(qint64(Val(box("Text4")->text())));
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        qint64 last = 0;
        Guarded([&] { last = nextNumber() - 1; });
        if (key == Qt::Key_Up && m_counter >= 2)
            loadCard(--m_counter);
        else if (key == Qt::Key_Down && m_counter < last)
            loadCard(++m_counter);
        return true;
    }
    return false;
}

// --- Stock issue ---

namespace {
// Function-local statics hold the one open screen of each kind. A QPointer becomes null when its
// widget is destroyed, so instance() returns null once the screen is gone.
QPointer<IssueScreen> &theIssue()
{
    static QPointer<IssueScreen> s;
    return s;
}
QPointer<ConsumptionScreen> &theConsumption()
{
    static QPointer<ConsumptionScreen> s;
    return s;
}
} // namespace

IssueScreen *IssueScreen::instance() { return theIssue(); }

// Issue sets m_counter after ClearAll, to the next unused number, so the first Up loads the latest
// issue. Consumption sets it inside its own ClearAll instead.
IssueScreen *IssueScreen::open(ScreenHost *main)
{
    return showChild<IssueScreen>(main, theIssue(), [main] { return new IssueScreen(main); }, [](IssueScreen *s) {
        s->ClearAll();
        Guarded([s] { s->m_counter = s->nextNumber(); });
    });
}

IssueScreen::IssueScreen(ScreenHost *main)
    : SectionCardScreen(main, CardKind::Issue, QStringLiteral("frmIssue"), tr("Stock Issue"), tr("STOCK ISSUE"))
{
    addNumberBox(tr("Issue No:"), 1, 0);
    addHeadBox("Text5", tr("Date:"), 1, 2, true);
    addHeadBox("Text7", tr("Time:"), 1, 4, true);
    addSectionList(tr("To Section:"), 2, 0, 3);
    addHeadBox("Text8", tr("Shift:"), 2, 4, true);
    head()->setColumnStretch(1, 1);
    head()->setColumnStretch(3, 1);
    head()->setColumnStretch(5, 1);
    buildBody({{"txtSNO", "S.No", true}, {"txtCode", "Code", false}, {"txtName", "Item Name", true, 4},
               {"txtPQty", "PQty", true}, {"Text1", "Unit", true}, {"txtPack", "Pack", true}, {"txtCost", "Cost", true},
               {"txtQty", "Issue Qty", false}, {"txtUnits", "Issue Units", false}, {"txtNet", "Net Amount", true}},
              {QStringLiteral("Text2")});
    buttonRow()->insertWidget(2, m_edit);
    // The net amount follows any edit of cost, quantity or units at once.
    for (const char *n : {"txtCost", "txtQty", "txtUnits"})
        connect(box(n), &QLineEdit::textChanged, this, &IssueScreen::recomputeNet);
}

void IssueScreen::ClearAll()
{
    SectionCardScreen::ClearAll();
    box("Text8")->setText(Session::instance().CurrentShift);
    startClock();
}

qint64 IssueScreen::nextNumber() { return NextIssueNumber(conn()); }

QList<StockItemInfo> IssueScreen::lookUp(const QString &typed) { return LookUpStockItems(conn(), typed); }

GridQuery IssueScreen::searchQuery(const QString &typed) const { return StockSearch(typed); }

// Cost and unit are always refreshed. Only a freshly picked item resets units and net to 0 and
// shows the stock in hand in units; for example 3 packs of 12 plus 5 loose units shows 41.
void IssueScreen::showItem(const StockItemInfo &item, bool fresh)
{
    box("txtCost")->setText(MoneyBoxText(item.cost));
    box("Text1")->setText(item.unitName);
    if (fresh) {
        box("txtUnits")->setText(QStringLiteral("0"));
        box("txtNet")->setText(QStringLiteral("0"));
        showInHand(item.packs * item.pack + item.units, item.pack);
    }
}

void IssueScreen::showLine(const CardLine &l)
{
    SectionCardScreen::showLine(l);
    box("txtCost")->setText(MoneyBoxText(l.cost));
    box("txtNet")->setText(MoneyText(l.net));
}

void IssueScreen::readLine(CardLine &l) const
{
    l.present = box("Text2")->text();
    l.cost = Val(box("txtCost")->text());
}

QList<int> IssueScreen::gridWidths() const { return {0, 675, 1050, 4470, 990, 1125, 990, 1410, 0, 0}; }

void IssueScreen::recomputeNet()
{
    box("txtNet")->setText(MoneyText(LineNet(Val(box("txtCost")->text()), Val(box("txtQty")->text()), Val(box("txtUnits")->text()),
                                         Val(box("txtPack")->text()))));
}

// The header takes the current date, time, shift and user just before the save. On a refusal or a
// database failure it returns false with the number box unchanged. On success the draft supplies
// the final number in h.number.
bool IssueScreen::saveCard()
{
    CardHeader &h = m_draft.header();
    h.place = section();
    h.date = QDate::currentDate();
    h.time = QTime::currentTime();
    h.shift = Session::instance().CurrentShiftNo;
    h.user = Session::instance().CurrentUserID;
    Refusal r;
    if (!Guarded([&] { r = m_draft.save(); }) || refuse(r))
        return false;
    box("Text4")->setText(QString::number(h.number));
    // The issue shows (and prints) the date and time it was stored with.
    stopClock();
    box("Text5")->setText(DateText(m_draft.stored().date));
    box("Text7")->setText(m_draft.stored().time);
    ShowMessage(tr("Stock Issued ."), MsgIcon::Information, tr("Save"));
    return true;
}

// The clock is stopped so the loaded date and time stay in view. The shift shows as its number
// followed by its name.
bool IssueScreen::loadSaved(qint64 number)
{
    if (!m_draft.load(number))
        return false;
    const CardHeader &h = m_draft.header();
    stopClock();
    showSection(h.place, m_draft.names().place);
    box("Text5")->setText(DateText(h.date));
    box("Text7")->setText(m_draft.names().time);
    box("Text8")->setText(QStringLiteral("%1    %2").arg(h.shift).arg(m_draft.names().shift));
    return true;
}

// The print takes the boxes as shown, so a saved or loaded issue prints the date and time it was
// stored with.
void IssueScreen::printCard()
{
    Guarded([this] {
        ShowIssueCard({box("Text4")->text(), box("Text5")->text(), sectionName(), box("Text7")->text()});
    }, tr("Printer Problem"));
}

// --- Consumption and wastage ---

ConsumptionScreen *ConsumptionScreen::instance() { return theConsumption(); }

ConsumptionScreen *ConsumptionScreen::open(ScreenHost *main)
{
    return showChild<ConsumptionScreen>(main, theConsumption(), [main] { return new ConsumptionScreen(main); },
                                        [](ConsumptionScreen *s) { s->ClearAll(); });
}

ConsumptionScreen::ConsumptionScreen(ScreenHost *main)
    : SectionCardScreen(main, CardKind::Consumption, QStringLiteral("frmConsumption"), tr("Stock Consumption"),
                        tr("STOCK CONSUMPTION"))
{
    addNumberBox(tr("C.No:"), 1, 0);
    addHeadBox("Text5", tr("Date:"), 1, 2, true);
    addSectionList(tr("Section:"), 2, 0, 3);
    QWidget *headFrame = head()->parentWidget();
    m_consumed = new QRadioButton(tr("Consumption"), headFrame);
    m_consumed->setObjectName(QStringLiteral("Option1"));
    m_wasted = new QRadioButton(tr("Waistage"), headFrame);
    m_wasted->setObjectName(QStringLiteral("Option2"));
    auto *kinds = new QHBoxLayout();
    kinds->addWidget(m_consumed);
    kinds->addWidget(m_wasted);
    kinds->addStretch(1);
    head()->addLayout(kinds, 1, 4, 1, 2);
    head()->setColumnStretch(1, 1);
    head()->setColumnStretch(3, 1);
    head()->setColumnStretch(5, 1);
    buildBody({{"txtSNO", "S.No", true}, {"txtCode", "Code", false}, {"txtName", "Item Name", true, 4},
               {"txtPQty", "Present Qty", true}, {"Text1", "Unit", true}, {"txtPack", "Pack", true},
               {"txtQty", "Qty", false}, {"txtUnits", " Units", false}},
              {QStringLiteral("Text2")});
    buttonRow()->insertWidget(2, m_edit);
}

void ConsumptionScreen::ClearAll()
{
    SectionCardScreen::ClearAll();
    m_consumed->setChecked(true);
    Guarded([this] { m_counter = nextNumber(); });
}

// Anything but a checked Waistage button counts as consumption.
int ConsumptionScreen::kind() const { return m_wasted->isChecked() ? Wasted : Consumed; }

qint64 ConsumptionScreen::nextNumber() { return NextConsumptionNumber(conn()); }

// The look-up and search are limited to the selected section, which is why showItem locks the list
// once an item is chosen.
QList<StockItemInfo> ConsumptionScreen::lookUp(const QString &typed) { return LookUpSectionItems(conn(), typed, section()); }

GridQuery ConsumptionScreen::searchQuery(const QString &typed) const { return SectionStockSearch(typed, section()); }

void ConsumptionScreen::showItem(const StockItemInfo &item, bool fresh)
{
    box("Text1")->setText(item.unitName);
    // The section is fixed from the first item on.
    m_section->setEnabled(false);
    if (fresh) {
        box("txtUnits")->setText(QStringLiteral("0"));
        showInHand(item.packs * item.pack + item.units, item.pack);
    }
}

void ConsumptionScreen::readLine(CardLine &l) const
{
    l.present = box("Text2")->text();
    l.section = section();
    l.kind = kind();
}

FieldBoxes ConsumptionScreen::fieldBoxes() const
{
    FieldBoxes boxes = SectionCardScreen::fieldBoxes();
    boxes.insert(QStringLiteral("kind"), m_consumed);
    return boxes;
}

QList<int> ConsumptionScreen::gridWidths() const { return {0, 675, 945, 4770, 1260, 990, 1125, 945}; }

// The total shown for a consumption card is its number of lines, not an amount.
QString ConsumptionScreen::totalText(const QList<CardLine> &lines) const { return QString::number(lines.size()); }

void ConsumptionScreen::lineAccepted()
{
    SectionCardScreen::lineAccepted();
    m_section->setEnabled(false);
}

// Unlike the issue, this header records no time or shift but does record the computer name. The
// card number again comes back from the draft after the save.
bool ConsumptionScreen::saveCard()
{
    CardHeader &h = m_draft.header();
    h.place = section();
    h.kind = kind();
    h.date = QDate::currentDate();
    h.user = Session::instance().CurrentUserID;
    h.computer = workstation::computerName();
    Refusal r;
    if (!Guarded([&] { r = m_draft.save(); }) || refuse(r))
        return false;
    box("Text4")->setText(QString::number(h.number));
    ShowMessage(tr("Stock consumption saved ."), MsgIcon::Information, tr("Save"));
    return true;
}

// Any stored kind other than Consumed shows with the Waistage button checked.
bool ConsumptionScreen::loadSaved(qint64 number)
{
    if (!m_draft.load(number))
        return false;
    const CardHeader &h = m_draft.header();
    showSection(h.place, m_draft.names().place);
    box("Text5")->setText(DateText(h.date));
    (h.kind == Consumed ? m_consumed : m_wasted)->setChecked(true);
    return true;
}

// The kind printed follows the radio buttons as they stand, not the stored header.
void ConsumptionScreen::printCard()
{
    Guarded([this] {
        ShowConsumptionCard({box("Text4")->text(), box("Text5")->text(), sectionName(),
                             m_consumed->isChecked() ? tr("Consumed") : tr("Waistage")});
    }, tr("Printer Problem"));
}

} // namespace qm::stock
