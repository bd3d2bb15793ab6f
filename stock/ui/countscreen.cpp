/*
 * Runs the stock-count screen for one place, keeping a single shared instance that opening shows
 * again. The loaded StockCount in m_count drives the whole screen: showCount draws the grid and
 * totals from it, and applyRights enables the buttons and entry boxes from it and the section's
 * rights. Starting, storing a figure and posting all write to the database and then reload
 * m_count, while discarding clears it. Keys from the combo, the number box, the entry boxes and
 * the grid are routed through eventFilter. In the entry row, Enter on a code finds a line or opens
 * the search panel, takeLine copies a line in and records it in m_current, and Enter on the units
 * box stores the figures and moves to the next line.
 */
#include "stock/ui/countscreen.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/money.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/ui/showreport.h"
#include "common/workstation.h"
#include "reports/layouts.h"
#include "stock/countbrowse.h"
#include "stock/ui/itemsearch.h"
#include "stock/variance.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace qm::stock {

namespace {

// The connection is fetched from the session on every call rather than kept.
QSqlDatabase conn() { return Session::instance().Conn(); }

// As applyRights uses them, SV gates starting and entering, EDT posting, DLT discarding and RPT
// the count sheet.
const SectionRight &rights() { return Session::instance().rights(RightsSection::StockCount); }

// The QPointer becomes null when the screen is destroyed, so instance() then returns null.
QPointer<CountScreen> &theScreen()
{
    static QPointer<CountScreen> s;
    return s;
}

// The readOnly selector is why applyRights repolishes the entry boxes after changing the property.
const QString kStyle = QStringLiteral("QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                      "QLabel#lblOpening { font-size: 14px; font-weight: 700; color: #8a4b08; "
                                      "background: #fff4e0; border: 1px solid #f0c987; border-radius: 6px; padding: 6px 10px; }"
                                      "QLabel#lblTotal { font-size: 14px; font-weight: 700; color: #1d4e57; }"
                                      "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                      "QPushButton { padding: 6px 14px; font-weight: 600; }");

// Accepts both the main Return key and the keypad Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A figure typed into a box: none when the box is blank.
std::optional<double> typed(const QLineEdit *box)
{
    // A box holding only spaces counts as blank, so nothing is passed for it.
    if (box->text().trimmed().isEmpty())
        return std::nullopt;
    return Val(box->text());
}

} // namespace

CountScreen *CountScreen::instance() { return theScreen(); }

// In the callback, fillPlaces must run before placeChosen, because placeChosen reads the combo's
// current index.
CountScreen *CountScreen::open(ScreenHost *main)
{
    return showChild<CountScreen>(main, theScreen(), [main] { return new CountScreen(main); }, [](CountScreen *s) {
        s->fillPlaces();
        s->placeChosen();
    });
}

// The screen installs itself as event filter on the combo, the number box, every entry box and the
// grid, so eventFilter sees all their key presses.
CountScreen::CountScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmCount"));
    setWindowTitle(tr("Stock Count"));
    setStyleSheet(kStyle);
    auto *outer = new QVBoxLayout(this);
    auto *banner = new QLabel(tr("STOCK COUNT"), this);
    banner->setObjectName(QStringLiteral("banner"));
    outer->addWidget(banner);

    // Locked boxes are the display-only ones; applyRights later changes the lock only on code,
    // packs and units.
    auto lineBox = [this](const char *name, bool locked) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setReadOnly(locked);
        return b;
    };
    auto *head = new QGridLayout();
    m_place = new QComboBox(this);
    m_place->setObjectName(QStringLiteral("cboPlace"));
    KeyFilter::install(m_place, KeyFilterKind::ListOnly);
    // The key filter limits the combo to list entries, while this screen's filter handles Enter on
    // it.
    m_place->installEventFilter(this);
    m_start = makeButton(this, "cmdStart", tr("Start"));
    m_number = lineBox("txtCount", false);
    // Only digits can be typed; Enter loads the number and Up or Down step to a neighbouring count
    // in eventFilter.
    KeyFilter::install(m_number, KeyFilterKind::Digits);
    m_number->installEventFilter(this);
    m_number->setToolTip(tr("Type a count's number and press Enter; Up and Down step through the counts"));
    m_date = lineBox("txtDate", true);
    m_state = lineBox("txtState", true);
    auto caption = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    head->addWidget(caption(tr("Place:"), m_place), 0, 0);
    head->addWidget(m_place, 0, 1);
    head->addWidget(m_start, 0, 2);
    head->addWidget(caption(tr("Count No:"), m_number), 0, 3);
    head->addWidget(m_number, 0, 4);
    head->addWidget(caption(tr("Date:"), m_date), 0, 5);
    head->addWidget(m_date, 0, 6);
    head->addWidget(caption(tr("State:"), m_state), 0, 7);
    head->addWidget(m_state, 0, 8);
    head->setColumnStretch(1, 3);
    head->setColumnStretch(4, 1);
    head->setColumnStretch(6, 2);
    head->setColumnStretch(8, 4);
    outer->addLayout(head);

    m_opening = new QLabel(this);
    m_opening->setObjectName(QStringLiteral("lblOpening"));
    m_opening->hide();
    outer->addWidget(m_opening);

    // The entry row.
    auto *entry = new QGridLayout();
    m_code = lineBox("txtCode", false);
    KeyFilter::install(m_code, KeyFilterKind::Safe);
    m_name = lineBox("txtName", true);
    m_unit = lineBox("txtUnit", true);
    m_expected = lineBox("txtExpected", true);
    m_packs = lineBox("txtPacks", false);
    KeyFilter::install(m_packs, KeyFilterKind::Decimal);
    m_units = lineBox("txtUnits", false);
    KeyFilter::install(m_units, KeyFilterKind::Decimal);
    // This list and the stretch array below are matched by index, so both must keep six entries in
    // the same order.
    const QList<QPair<QString, QLineEdit *>> fields{{tr("Code"), m_code},         {tr("Item Name"), m_name},
                                                   {tr("Unit"), m_unit},         {tr("Expected"), m_expected},
                                                   {tr("Counted Packs"), m_packs}, {tr("Counted Units"), m_units}};
    const int stretch[] = {2, 6, 2, 2, 2, 2};
    for (int i = 0; i < fields.size(); ++i) {
        entry->addWidget(caption(fields[i].first, fields[i].second), 0, i);
        entry->addWidget(fields[i].second, 1, i);
        entry->setColumnStretch(i, stretch[i]);
        // Every entry box is watched, but eventFilter acts only on keys in the code, packs and
        // units boxes.
        fields[i].second->installEventFilter(this);
    }
    outer->addLayout(entry);

    // countNumber() is read at each search, so the panel searches whichever count is loaded, or
    // number 0 when none is.
    m_search = new ItemSearchPanel(this, [this](const QString &text) { return CountItemSearch(countNumber(), text); });
    outer->addWidget(m_search);
    // The panel is closed first. The line with the exact picked code is then taken, and if none
    // matches, the entry row is left as it was.
    connect(m_search, &ItemSearchPanel::picked, this, [this](const QString &code) {
        m_search->close();
        for (int i = 0; i < m_count.lines.size(); ++i)
            if (m_count.lines[i].code == code)
                takeLine(i);
    });
    connect(m_search, &ItemSearchPanel::cancelled, this, [this] { FocusBox(m_code); });

    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("grdCount"));
    m_lines->declareColumn(QStringLiteral("CntQty"), tr("Counted Packs"), ColumnKind::Quantity);
    m_lines->declareColumn(QStringLiteral("CntUnits"), tr("Counted Units"), ColumnKind::Quantity);
    m_lines->declareColumn(QStringLiteral("UnitName"), tr("Unit"), ColumnKind::Text);
    m_lines->installEventFilter(this);
    // A double click takes the row only while the loaded count is open and the SV right is held.
    connect(m_lines, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (canEnter())
            takeLine(i.row());
    });
    outer->addWidget(m_lines, 1);

    auto *bottom = new QHBoxLayout();
    m_status = makeStatusLine(this);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lblTotal"));
    m_post = makeButton(this, "cmdPost", tr("Post"));
    m_discard = makeButton(this, "cmdDiscard", tr("Discard"));
    m_sheet = makeButton(this, "cmdSheet", tr("Count Sheet"));
    m_close = makeButton(this, "cmdClose", tr("Close"));
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_total);
    bottom->addSpacing(16);
    for (QPushButton *b : {m_post, m_discard, m_sheet, m_close})
        bottom->addWidget(b);
    outer->addLayout(bottom);

    // fillPlaces and loadCount block this signal, so only a user's choice of place runs
    // placeChosen.
    connect(m_place, &QComboBox::currentIndexChanged, this, [this] { placeChosen(); });
    connect(m_start, &QPushButton::clicked, this, &CountScreen::start);
    connect(m_post, &QPushButton::clicked, this, &CountScreen::post);
    connect(m_discard, &QPushButton::clicked, this, &CountScreen::discard);
    connect(m_sheet, &QPushButton::clicked, this, &CountScreen::printSheet);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    // Tab runs place, Start, code, packs, units.
    setTabOrder(m_place, m_start);
    setTabOrder(m_start, m_code);
    setTabOrder(m_code, m_packs);
    setTabOrder(m_packs, m_units);
}

void CountScreen::fillPlaces()
{
    // The blocker stops placeChosen from firing for each item while the list fills; the opening
    // callback calls it once afterwards.
    const QSignalBlocker quiet(m_place);
    Guarded([this] {
        const GridQuery places = CountPlaces();
        FillList(conn(), places.sql, places.binds, m_place, true, false);
    });
}

// The place's id comes from the selected entry's data.
qint64 CountScreen::place() const { return selectedId(m_place).toLongLong(); }

FieldBoxes CountScreen::fieldBoxes() const
{
    return {{QStringLiteral("packs"), m_packs}, {QStringLiteral("units"), m_units}, {QStringLiteral("place"), m_place},
            {QStringLiteral("code"), m_code}};
}

// Figures can be entered only into a loaded count that is not yet posted, and only with the SV
// right.
bool CountScreen::canEnter() const { return m_count.found && !m_count.header.posted && rights().SV; }

void CountScreen::placeChosen()
{
    // With no place selected, the screen keeps what it shows.
    if (m_place->currentIndex() < 0)
        return;
    std::optional<qint64> open;
    // If the lookup fails, the screen is left unchanged. A place with an open count loads it,
    // otherwise the empty state is shown.
    if (!Guarded([&] { open = OpenCountOf(conn(), place()); }))
        return;
    if (open)
        loadCount(*open);
    else
        showNoCount();
}

void CountScreen::showOpeningLine(bool opening, const QString &placeName)
{
    // The text is set even while the line is hidden, so it is current whenever it is shown.
    m_opening->setText(tr("This count is the opening stock of %1.").arg(placeName));
    m_opening->setVisible(opening);
}

void CountScreen::showNoCount()
{
    m_count = {};
    m_current = -1;
    clearEntry();
    m_number->clear();
    m_date->clear();
    m_state->setText(tr("No open count: Start begins one"));
    bool opening = false;
    // If the check fails, opening stays false and the notice is hidden.
    Guarded([&] { opening = IsOpeningCount(conn(), place()); });
    showOpeningLine(opening, selectedName(m_place));
    showLines({});
    m_total->clear();
    applyRights();
}

// Used by the place choice, the number box, the arrow keys and the actions after they write.
void CountScreen::loadCount(qint64 number)
{
    StockCount loaded;
    if (!Guarded([&] { loaded = LoadStockCount(conn(), number); }))
        return;
    // For an unknown number, m_count is kept and the box is put back to the shown count's number,
    // or blanked when no count is shown.
    if (!loaded.found) {
        m_status->setText(tr("There is no count %1.").arg(number));
        m_number->setText(m_count.found ? QString::number(m_count.header.number) : QString());
        return;
    }
    m_count = loaded;
    m_current = -1;
    {
        // Selecting the count's place with signals blocked keeps placeChosen from loading that
        // place's open count instead. A place not in the list leaves the combo unchanged.
        const QSignalBlocker quiet(m_place);
        const int at = m_place->findData(m_count.header.place);
        if (at >= 0)
            m_place->setCurrentIndex(at);
    }
    clearEntry();
    showCount();
    applyRights();
}

void CountScreen::showCount()
{
    const CountHeader &h = m_count.header;
    m_number->setText(QString::number(h.number));
    m_date->setText(DateText(h.date));
    m_state->setText(h.posted ? tr("Posted %1 by %2").arg(DateText(h.postDate), h.postUserName) : tr("Open"));
    showOpeningLine(h.opening, h.placeName);
    // Uncounted cells and cells without a variance get this empty text.
    const QVariant blank = QStringLiteral("");
    QList<QVariantList> rows;
    double total = 0;
    int counted = 0;
    for (const CountLine &l : std::as_const(m_count.lines)) {
        // Variance cells are filled only for counted lines of a posted count. For example, with
        // pack 12 and 2 packs 5 units at posting, 2*12+5 = 29 loose units are passed to
        // SignedPacksUnits.
        const bool shown = h.posted && l.counted;
        rows << QVariantList{l.code,
                             l.name,
                             l.unitName,
                             // Once posted, a counted item's variance is against its figure at posting.
                             SignedPacksUnits(shown ? l.postedPacks * l.pack + l.postedUnits : l.expectedLoose(), l.pack),
                             l.counted ? QVariant(l.countedPacks) : blank,
                             l.counted ? QVariant(l.countedUnits) : blank,
                             shown ? QVariant(SignedPacksUnits(l.varianceLoose(), l.pack)) : blank,
                             shown ? QVariant(l.varianceValue()) : blank};
        if (l.counted)
            ++counted;
        if (shown)
            total += l.varianceValue();
    }
    // The current row is read before the rows are replaced and is put back if it is still in
    // range, at column 1, the code.
    const int current = m_lines->currentIndex().row();
    showLines(rows);
    if (current >= 0 && current < m_lines->rows())
        m_lines->setCurrentIndex(m_lines->model()->index(current, 1));
    // The money variance appears only once the count is posted, summed from the shown lines and
    // rounded by RoundMoney.
    m_total->setText(h.posted ? tr("%1 of %2 items counted   Variance: %3").arg(counted).arg(m_count.lines.size()).arg(MoneyText(RoundMoney(total)))
                              : tr("%1 of %2 items counted").arg(counted).arg(m_count.lines.size()));
}

void CountScreen::showLines(const QList<QVariantList> &rows)
{
    // Grid column 0 is the hidden serial, so these eight fields fill columns 1 to 8. Column 1
    // holds the code and column 2 the name.
    m_lines->gridModel()->setRows({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("UnitName"),
                                   QStringLiteral("Expected"), QStringLiteral("CntQty"), QStringLiteral("CntUnits"),
                                   QStringLiteral("Variance"), QStringLiteral("VarValue")},
                                  rows);
    for (const char *f : {"Expected", "Variance"})
        m_lines->setColumnAlignment(m_lines->column(QString::fromLatin1(f)), Qt::AlignRight | Qt::AlignVCenter);
    m_lines->setColumnWidthTwips(0, 0);
    m_lines->setColumnWidthTwips(1, 1000);
    m_lines->setColumnWidthTwips(2, 3600);
    for (int c = 3; c <= 8; ++c)
        m_lines->setColumnWidthTwips(c, 1500);
    m_lines->horizontalHeader()->setStretchLastSection(false);
    // The name column takes the spare width instead of the last column.
    m_lines->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void CountScreen::applyRights()
{
    const SectionRight &r = rights();
    // An open count is one that is loaded and not posted. Post and Discard need it, and Start
    // needs its absence.
    const bool open = m_count.found && !m_count.header.posted;
    // A posted count on screen: the place may be counted again.
    m_start->setEnabled(r.SV && !open);
    m_post->setEnabled(r.EDT && open);
    m_discard->setEnabled(r.DLT && open);
    // The sheet prints any loaded count, posted or open.
    m_sheet->setEnabled(r.RPT && m_count.found);
    for (QLineEdit *b : {m_code, m_packs, m_units}) {
        b->setReadOnly(!canEnter());
        // The locked look follows the property.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

void CountScreen::clearEntry()
{
    // With m_current at -1, storeEntry does nothing until takeLine picks a line.
    m_current = -1;
    for (QLineEdit *b : {m_code, m_name, m_unit, m_expected, m_packs, m_units})
        b->clear();
    // Closing the panel also clears its results and its text.
    m_search->close();
}

void CountScreen::start()
{
    if (!rights().SV)
        return;
    CountStarted started;
    if (!Guarded([&] {
            // The new count records the place, the session's shift and user, and the workstation's
            // name.
            started = StartStockCount(conn(), place(), Session::instance().CurrentShiftNo, Session::instance().CurrentUserID,
                                      workstation::computerName());
        }))
        return;
    // A refusal is shown with the screen's field boxes and stops the start before anything is
    // loaded.
    if (ShowRefusal(started.refusal, fieldBoxes()))
        return;
    loadCount(started.number);
    // The place name is read from the header that loadCount has just loaded.
    m_status->setText(tr("Count %1 of %2 started.").arg(started.number).arg(m_count.header.placeName));
    FocusBox(m_code);
}

void CountScreen::codeEntered()
{
    const QString text = m_code->text().trimmed();
    if (text.isEmpty() || !canEnter())
        return;
    // An exact code match, ignoring case, takes the line directly; any other text opens the search
    // panel with that text.
    for (int i = 0; i < m_count.lines.size(); ++i)
        if (m_count.lines[i].code.compare(text, Qt::CaseInsensitive) == 0) {
            takeLine(i);
            return;
        }
    m_search->open(text);
}

void CountScreen::takeLine(int index)
{
    // Out-of-range indexes, such as the -1 row of an empty grid, are ignored.
    if (index < 0 || index >= m_count.lines.size())
        return;
    const CountLine &l = m_count.lines[index];
    m_current = index;
    m_code->setText(l.code);
    m_name->setText(l.name);
    m_unit->setText(l.unitName);
    m_expected->setText(SignedPacksUnits(l.expectedLoose(), l.pack));
    // An uncounted line leaves both figure boxes blank, so the user types from empty.
    m_packs->setText(l.counted ? QuantityText(l.countedPacks) : QString());
    m_units->setText(l.counted ? QuantityText(l.countedUnits) : QString());
    m_lines->setCurrentIndex(m_lines->model()->index(index, 1));
    FocusBox(m_packs);
}

// Stores the entry row's figures against the line in m_current through EnterCounted.
void CountScreen::storeEntry()
{
    if (m_current < 0 || !canEnter())
        return;
    // When both boxes are blank, both stay empty when passed, and the status reads "not counted".
    std::optional<double> packs = typed(m_packs), units = typed(m_units);
    // One of the two typed: the other is none of it.
    if (packs && !units)
        units = 0;
    if (units && !packs)
        packs = 0;
    // The code, and below the next index and name, are taken before the reload replaces m_count.
    const QString code = m_count.lines[m_current].code;
    Refusal r;
    if (!Guarded([&] { r = EnterCounted(conn(), m_count.header.number, code, packs, units); }))
        return;
    if (ShowRefusal(r, fieldBoxes()))
        return;
    const int next = m_current + 1;
    const QString name = m_count.lines[m_current].name;
    StockCount loaded;
    // If the reload fails, the old figures stay in m_count and are redrawn.
    if (Guarded([&] { loaded = LoadStockCount(conn(), m_count.header.number); }) && loaded.found)
        m_count = loaded;
    showCount();
    // Packs and units are both set or both empty here, so a set packs means units can be read.
    m_status->setText(packs ? tr("%1: %2 packs %3 units counted.").arg(name, QuantityText(*packs), QuantityText(*units))
                            : tr("%1: not counted.").arg(name));
    // Entry moves to the next line by index. After the last line, the row is cleared for a typed
    // code.
    if (next < m_count.lines.size()) {
        takeLine(next);
    } else {
        clearEntry();
        FocusBox(m_code);
    }
}

void CountScreen::post()
{
    if (!m_count.found || m_count.header.posted || !rights().EDT)
        return;
    // The header is copied because loadCount replaces m_count while h is still needed for the
    // message.
    const CountHeader h = m_count.header;
    if (!AskYesNo(tr("Post count %1 of %2? The stock of every counted item becomes the figure counted, and the count cannot be changed afterwards.")
                      .arg(h.number)
                      .arg(h.placeName),
                  tr("Post")))
        return;
    CountPosted posted;
    if (!Guarded([&] { posted = PostStockCount(conn(), h.number, Session::instance().CurrentUserID); }))
        return;
    if (ShowRefusal(posted.refusal, fieldBoxes()))
        return;
    // Reloading shows the count as posted, with the variance columns and entry locked.
    loadCount(h.number);
    m_status->setText(tr("Count %1 posted: %2 items counted, variance %3.")
                          .arg(h.number)
                          .arg(posted.itemsCounted)
                          .arg(MoneyText(posted.varianceValue)));
}

void CountScreen::discard()
{
    if (!m_count.found || m_count.header.posted || !rights().DLT)
        return;
    // Copied because showNoCount resets m_count before the message uses the number.
    const CountHeader h = m_count.header;
    if (!AskYesNo(tr("Discard count %1 of %2? What was entered on it is lost.").arg(h.number).arg(h.placeName), tr("Discard")))
        return;
    Refusal r;
    if (!Guarded([&] { r = DiscardStockCount(conn(), h.number, Session::instance().CurrentUserID); }))
        return;
    if (ShowRefusal(r, fieldBoxes()))
        return;
    // The screen is not reloaded. It goes to the empty state, where Start can begin a new count.
    showNoCount();
    m_status->setText(tr("Count %1 discarded.").arg(h.number));
}

void CountScreen::printSheet()
{
    if (!m_count.found || !rights().RPT)
        return;
    const CountHeader &h = m_count.header;
    // The second argument is the caption used if the report fails.
    Guarded([&] {
        report::Layout &l = report::layoutFor(QStringLiteral("rptCountSheet"));
        l.setLabel(QStringLiteral("lblCount"), QString::number(h.number));
        l.setLabel(QStringLiteral("lblPlace"), h.placeName);
        l.setLabel(QStringLiteral("lblDate"), DateText(h.date));
        l.setLabel(QStringLiteral("lblState"), h.posted ? tr("Posted %1").arg(DateText(h.postDate)) : tr("Open"));
        // The sheet's rows come from the CountSheet query for this count's number.
        const GridQuery q = CountSheet(h.number);
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Printer Problem"));
}

bool CountScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled; other events go to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == m_place && isEnter(key)) {
        if (canEnter())
            FocusBox(m_code);
        else
            m_start->setFocus();
        // Enter on the place goes to the code box when entry is allowed, and to Start otherwise.
        // The key is consumed either way.
        return true;
    }
    if (watched == m_number) {
        if (isEnter(key)) {
            // A blank number box is ignored, but the Enter is still consumed.
            if (!m_number->text().trimmed().isEmpty())
                loadCount(qint64(Val(m_number->text())));
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            std::optional<qint64> next;
            // The current number, 0 when no count is loaded, and the direction are passed. If
            // there is no neighbour, or the lookup fails, the screen stays as it is.
            Guarded([&] { next = NeighbourCount(conn(), countNumber(), key == Qt::Key_Up); });
            if (next)
                loadCount(*next);
            return true;
        }
        // Other keys reach the number box normally.
        return false;
    }
    if (watched == m_code && isEnter(key)) {
        codeEntered();
        return true;
    }
    if (watched == m_packs || watched == m_units) {
        // Escape drops the typed figures without storing them.
        if (key == Qt::Key_Escape) {
            clearEntry();
            FocusBox(m_code);
            return true;
        }
        // Enter in packs only moves to units; Enter in units stores both.
        if (isEnter(key)) {
            if (watched == m_packs)
                FocusBox(m_units);
            else
                storeEntry();
            return true;
        }
    }
    // Enter on the grid takes its current row, only while entry is allowed.
    if (watched == m_lines && isEnter(key) && canEnter()) {
        takeLine(m_lines->currentIndex().row());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::stock
