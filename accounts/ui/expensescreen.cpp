/*
 * Builds and drives the expenses window: one tab enters and edits expenses, one searches and
 * prints them, and one keeps the list of expense heads. Each database call here runs inside
 * Guarded on the session's connection, and a false result from Guarded stops the step that needed
 * the call. m_taken holds the expense Edit loaded, so Save passes it on as the expense to change
 * and Delete acts only on it; m_headTaken plays the same part for a head picked on the heads tab.
 * The head and user lists are refilled whenever the current tab changes, and the session's rights
 * for the Extra section decide at load which buttons are enabled.
 */
#include "accounts/ui/expensescreen.h"
#include "common/format.h"
#include "common/limits.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/refusals.h"
#include "common/ui/showreport.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "reports/layouts.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::accounts {

namespace {

// Each call asks the session for its connection rather than keeping one, so every query uses the
// connection the session holds at that moment.
QSqlDatabase conn() { return Session::instance().Conn(); }
// Every action on this screen falls under the Extra section; load reads these rights to enable or
// disable the buttons.
const SectionRight &rights() { return Session::instance().rights(RightsSection::Extra); }

// The one open expenses screen; QPointer turns null once the widget is destroyed, so instance()
// then returns null.
QPointer<ExpenseScreen> &theScreen()
{
    static QPointer<ExpenseScreen> s;
    return s;
}

// A drop-down held to its list entries by the ListOnly key filter, where Enter moves focus on to
// the next field.
QComboBox *pickList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(220);
    KeyFilter::install(c, KeyFilterKind::ListOnly);
    EnterMovesOn(c);
    return c;
}

// A large bold running-total label that shows 0.00 until a fill writes the real sum.
QLabel *total(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800; color: #1b5e20;"));
    return l;
}

// Sets each column's width in twips in column order, fits the columns to their content, then lets
// the column at index stretch take the spare width; with {0, 800, 3500} and stretch 2, the third
// column grows with the window.
void shape(DataGrid *grid, const QList<int> &twips, int stretch)
{
    for (int i = 0; i < twips.size(); ++i)
        grid->setColumnWidthTwips(i, twips[i]);
    grid->fitColumnsToContent();
    grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

} // namespace

ExpenseScreen *ExpenseScreen::instance() { return theScreen(); }

ExpenseScreen *ExpenseScreen::open(ScreenHost *main)
{
    // Hands showChild the single shared pointer, a way to build the screen, and load as the step
    // to run on the screen it shows.
    return showChild<ExpenseScreen>(main, theScreen(), [main] { return new ExpenseScreen(main); }, [](ExpenseScreen *s) { s->load(); });
}

ExpenseScreen::ExpenseScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmExp"));
    setWindowTitle(tr("Expenses Details"));
    setStyleSheet(QStringLiteral("QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *banner = new QLabel(tr("Expense Section"), this);
    banner->setObjectName(QStringLiteral("banner"));
    outer->addWidget(banner);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // The tab order matters: Report on the entry tab jumps to index 1, the search tab, and a save
    // refused for want of any head jumps to index 2, the heads tab.
    m_tabs->addTab(buildEntryTab(), tr("Add Expenses"));
    m_tabs->addTab(buildSearchTab(), tr("Search and Report"));
    m_tabs->addTab(buildHeadsTab(), tr("Expense Head"));
    outer->addWidget(m_tabs, 1);
    auto *bottom = new QHBoxLayout();
    auto *close = makeButton(this, "Command4", tr("Close"));
    bottom->addStretch(1);
    bottom->addWidget(close);
    outer->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    // Heads added on their tab appear in the lists once the tab is left.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ExpenseScreen::fillLists);
}

QWidget *ExpenseScreen::buildEntryTab()
{
    auto *page = new QWidget(m_tabs);
    auto *row = new QHBoxLayout(page);
    auto *form = new QGridLayout();
    m_serial = new QLineEdit(page);
    m_serial->setObjectName(QStringLiteral("Text1"));
    m_serial->setReadOnly(true);
    m_date = makeDatePicker(page, "DTP");
    m_head = pickList(page, "Combo3");
    m_details = new QPlainTextEdit(page);
    m_details->setObjectName(QStringLiteral("Text4"));
    m_details->setTabChangesFocus(true);
    m_details->setMaximumHeight(80);
    m_amount = new QLineEdit(page);
    m_amount->setObjectName(QStringLiteral("Text5"));
    m_amount->setAlignment(Qt::AlignRight);
    KeyFilter::install(m_amount, KeyFilterKind::Money);
    EnterMovesOn(m_amount);
    // Captions and editors in display order; each pair becomes one grid row, captions in column 0
    // and editors in column 1, so r ends one past the last field and the buttons and status line
    // follow it.
    const std::pair<const char *, QWidget *> rows[] = {{"SNO.", m_serial}, {"Date:", m_date}, {"Exp. Head:", m_head},
                                                       {"Details:", m_details}, {"Amount:", m_amount}};
    int r = 0;
    for (const auto &[caption, w] : rows) {
        form->addWidget(new QLabel(tr(caption), page), r, 0, Qt::AlignTop);
        form->addWidget(w, r++, 1);
    }
    auto *buttons = new QHBoxLayout();
    m_save = makeButton(page, "Command1", tr("Save"));
    m_clear = makeButton(page, "Command2", tr("Clear"));
    m_edit = makeButton(page, "Command5", tr("Edit"));
    m_edit->setToolTip(tr("Update the selected record"));
    m_delete = makeButton(page, "Command3", tr("Delete"));
    m_toReport = makeButton(page, "Command8", tr("Report"));
    for (QPushButton *b : {m_save, m_clear, m_edit, m_delete, m_toReport})
        buttons->addWidget(b);
    buttons->addStretch(1);
    form->addLayout(buttons, r++, 0, 1, 2);
    m_status = makeStatusLine(page);
    form->addWidget(m_status, r++, 0, 1, 2);
    form->setRowStretch(r, 1);
    form->setColumnStretch(1, 1);
    row->addLayout(form, 2);

    auto *list = new QVBoxLayout();
    auto *since = new QHBoxLayout();
    m_since = makeDatePicker(page, "DTS");
    since->addWidget(new QLabel(tr("From Date:"), page));
    since->addWidget(m_since);
    since->addStretch(1);
    list->addLayout(since);
    m_entries = new DataGrid(page);
    m_entries->setObjectName(QStringLiteral("AsGrd"));
    list->addWidget(m_entries, 1);
    auto *foot = new QHBoxLayout();
    foot->addWidget(new QLabel(tr("Double Click the Entry to edit or Delete."), page));
    foot->addStretch(1);
    m_entriesTotal = total(page, "Label3");
    foot->addWidget(m_entriesTotal);
    list->addLayout(foot);
    row->addLayout(list, 3);

    connect(m_save, &QPushButton::clicked, this, &ExpenseScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &ExpenseScreen::clear);
    connect(m_edit, &QPushButton::clicked, this, &ExpenseScreen::edit);
    connect(m_delete, &QPushButton::clicked, this, &ExpenseScreen::remove);
    connect(m_toReport, &QPushButton::clicked, this, [this] { m_tabs->setCurrentIndex(1); });
    // A double click on a row loads that expense for change, just as the Edit button does.
    connect(m_entries, &QAbstractItemView::doubleClicked, this, &ExpenseScreen::edit);
    // Moving the From Date reloads the list and its total from that date on.
    connect(m_since, &QDateEdit::dateChanged, this, &ExpenseScreen::fillEntries);
    return page;
}

QWidget *ExpenseScreen::buildSearchTab()
{
    auto *page = new QWidget(m_tabs);
    auto *l = new QVBoxLayout(page);
    auto *criteria = new QGridLayout();
    m_byDate = new QCheckBox(tr("Date"), page);
    m_byDate->setObjectName(QStringLiteral("Check1"));
    m_from = makeDatePicker(page, "DT1");
    m_to = makeDatePicker(page, "DT2");
    m_byHead = new QCheckBox(tr("Head"), page);
    m_byHead->setObjectName(QStringLiteral("Check2"));
    m_searchHead = pickList(page, "Combo1");
    m_byUser = new QCheckBox(tr("User"), page);
    m_byUser->setObjectName(QStringLiteral("Check3"));
    m_user = pickList(page, "Combo2");
    criteria->addWidget(m_byDate, 0, 0);
    criteria->addWidget(new QLabel(tr("From:"), page), 0, 1);
    criteria->addWidget(m_from, 0, 2);
    criteria->addWidget(new QLabel(tr("To:"), page), 0, 3);
    criteria->addWidget(m_to, 0, 4);
    criteria->addWidget(m_byHead, 1, 0);
    criteria->addWidget(m_searchHead, 1, 2, 1, 3);
    criteria->addWidget(m_byUser, 2, 0);
    criteria->addWidget(m_user, 2, 2, 1, 3);
    m_show = makeButton(page, "Command6", tr("Show List"));
    m_report = makeButton(page, "Command7", tr("Report"));
    criteria->addWidget(m_show, 0, 6);
    criteria->addWidget(m_report, 1, 6);
    criteria->setColumnStretch(5, 1);
    l->addLayout(criteria);
    m_found = new DataGrid(page);
    m_found->setObjectName(QStringLiteral("MSS"));
    l->addWidget(m_found, 1);
    auto *foot = new QHBoxLayout();
    foot->addStretch(1);
    m_foundTotal = total(page, "Label4");
    foot->addWidget(m_foundTotal);
    l->addLayout(foot);
    // Each criterion's editors start disabled and follow their check box, so an unchecked
    // criterion cannot be edited; filter() still reads their values alongside the checked flags.
    for (const auto &[box, widgets] : {std::pair<QCheckBox *, QList<QWidget *>>{m_byDate, {m_from, m_to}},
                                       {m_byHead, {m_searchHead}}, {m_byUser, {m_user}}})
        for (QWidget *w : widgets) {
            w->setEnabled(false);
            connect(box, &QCheckBox::toggled, w, &QWidget::setEnabled);
        }
    connect(m_show, &QPushButton::clicked, this, &ExpenseScreen::showList);
    connect(m_report, &QPushButton::clicked, this, &ExpenseScreen::report);
    return page;
}

QWidget *ExpenseScreen::buildHeadsTab()
{
    auto *page = new QWidget(m_tabs);
    auto *row = new QHBoxLayout(page);
    m_heads = new DataGrid(page);
    m_heads->setObjectName(QStringLiteral("DGEx"));
    row->addWidget(m_heads, 2);
    auto *form = new QGridLayout();
    m_headCode = new QLineEdit(page);
    m_headCode->setObjectName(QStringLiteral("txtHead"));
    KeyFilter::install(m_headCode, KeyFilterKind::Digits);
    EnterMovesOn(m_headCode);
    m_headName = new QLineEdit(page);
    m_headName->setObjectName(QStringLiteral("txtHeadName"));
    form->addWidget(new QLabel(tr("Code:"), page), 0, 0);
    form->addWidget(m_headCode, 0, 1);
    form->addWidget(new QLabel(tr("Name:"), page), 1, 0);
    form->addWidget(m_headName, 1, 1);
    m_addHead = makeButton(page, "cmdAddHead", tr("Add"));
    m_renameHead = makeButton(page, "cmdChangeHead", tr("Change"));
    m_deleteHead = makeButton(page, "cmdDeleteHead", tr("Delete"));
    auto *buttons = new QHBoxLayout();
    for (QPushButton *b : {m_addHead, m_renameHead, m_deleteHead})
        buttons->addWidget(b);
    form->addLayout(buttons, 2, 0, 1, 2);
    form->addWidget(new QLabel(tr("Pick a head in the list to change its name or delete it."), page), 3, 0, 1, 2);
    form->setRowStretch(4, 1);
    row->addLayout(form, 1);
    // Picking a row on the heads grid loads that head by the code in column 1 into the two boxes
    // and into m_headTaken, which Change passes on; an invalid index, a failed load or a head no
    // longer stored leaves the boxes as they were.
    connect(m_heads->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (!i.isValid())
            return;
        // Taken as it is stored now, not as the list showed it.
        ExpenseHeadTaken t;
        if (!Guarded([&] { t = LoadExpenseHead(conn(), m_heads->value(i.row(), 1).toLongLong()); }) || !t.found)
            return;
        m_headTaken = t;
        m_headCode->setText(QString::number(t.code));
        m_headName->setText(t.name);
    });
    connect(m_addHead, &QPushButton::clicked, this, &ExpenseScreen::addHead);
    connect(m_renameHead, &QPushButton::clicked, this, &ExpenseScreen::renameHead);
    connect(m_deleteHead, &QPushButton::clicked, this, &ExpenseScreen::deleteHead);
    return page;
}

void ExpenseScreen::load()
{
    // clear() runs first, so the serial box already shows the next proposed number before the
    // lists and grids are filled.
    clear();
    // The entry list starts on the first of the current month, and the search spans that day to
    // today.
    const QDate today = QDate::currentDate(), first(today.year(), today.month(), 1);
    m_since->setDate(first);
    m_date->setDate(today);
    m_from->setDate(first);
    m_to->setDate(today);
    fillLists();
    fillEntries();
    fillHeads();
    // Each button is enabled from one flag of these rights; the action methods check isEnabled
    // themselves, so a disabled button also blocks direct calls to the public methods.
    const SectionRight &r = rights();
    m_save->setEnabled(r.SV);
    m_addHead->setEnabled(r.SV);
    m_delete->setEnabled(r.DLT);
    m_deleteHead->setEnabled(r.DLT);
    m_edit->setEnabled(r.EDT);
    m_renameHead->setEnabled(r.EDT);
    m_show->setEnabled(r.RPT);
    m_report->setEnabled(r.RPT);
}

void ExpenseScreen::fillLists()
{
    // Refills the three drop-downs from the database; only m_head has its previous choice put
    // back.
    Guarded([this] {
        const GridQuery heads = ExpenseHeads();
        const QVariant chosen = selectedId(m_head);
        FillList(conn(), heads.sql, heads.binds, m_head, true, false);
        // findData returns -1 for a head no longer listed, so the choice is restored only when
        // that head is found.
        if (chosen.isValid() && m_head->findData(chosen) >= 0)
            m_head->setCurrentIndex(m_head->findData(chosen));
        FillList(conn(), heads.sql, heads.binds, m_searchHead, true, false);
        const GridQuery users = ExpenseUsers();
        FillList(conn(), users.sql, users.binds, m_user, true, false);
    });
}

void ExpenseScreen::fillEntries()
{
    Guarded([this] {
        // The grid and its total are read by two separate calls, both from m_since's date.
        const GridQuery q = ExpensesFrom(m_since->date());
        FillGrid(conn(), q.sql, q.binds, m_entries);
        // Seven widths, the first 0, with column 5 stretching to fill the grid.
        shape(m_entries, {0, 600, 1100, 500, 1500, 2500, 1000}, 5);
        m_entriesTotal->setText(MoneyText(ExpensesFromTotal(conn(), m_since->date())));
    });
}

void ExpenseScreen::fillHeads()
{
    Guarded([this] {
        const GridQuery q = ExpenseHeads();
        FillGrid(conn(), q.sql, q.binds, m_heads);
        shape(m_heads, {0, 800, 3500}, 2);
    });
}

void ExpenseScreen::clear()
{
    // A new expense is today's, whatever the last one edited was.
    m_date->setDate(QDate::currentDate());
    m_serial->clear();
    m_details->clear();
    m_amount->clear();
    m_taken = {};
    m_status->clear();
    // The proposed serial is fetched inside Guarded, so a failed query leaves the box empty rather
    // than stopping the clear.
    Guarded([this] { m_serial->setText(QString::number(NextExpenseSerial(conn()))); });
}

void ExpenseScreen::save()
{
    if (!m_save->isEnabled())
        return;
    // A new expense is numbered by the save; the serial shown is a proposal.
    Expense e = m_taken;
    // Starting from m_taken keeps what Edit loaded; after Clear or a save it is empty, and
    // SaveExpense gets only the fields set below.
    e.date = m_date->date();
    e.head = selectedId(m_head).toLongLong();
    e.details = m_details->toPlainText();
    e.amount = m_amount->text();
    e.user = Session::instance().CurrentUserID;
    ExpenseSaved saved;
    if (!Guarded([&] { saved = SaveExpense(conn(), e); }))
        return;
    if (saved.refusal.refused()) {
        // With no heads at all, a head is added on the heads' tab.
        const bool noHeads = saved.refusal.field == QLatin1String("head") && m_head->count() == 0;
        // Each refusal is shown against its named field; head maps to no box when the list is
        // empty, since the heads tab, not the empty drop-down, is where a head can be added.
        ShowRefusal(saved.refusal, {{QStringLiteral("head"), noHeads ? nullptr : m_head},
                                    {QStringLiteral("details"), m_details},
                                    {QStringLiteral("amount"), m_amount}});
        if (noHeads)
            m_tabs->setCurrentIndex(2);
        return;
    }
    // The next Save writes a new expense (date and head stay for it); the one
    // saved is in the list, and only Edit takes it again for change.
    m_taken = {};
    m_details->clear();
    m_amount->clear();
    // The status uses the serial the save returned, not the proposal shown before, with the amount
    // read through Val.
    m_status->setText(tr("Expense %1 saved: %2.").arg(saved.sno).arg(MoneyText(Val(e.amount))));
    // A fresh proposal follows, because the saved serial is now taken.
    Guarded([this] { m_serial->setText(QString::number(NextExpenseSerial(conn()))); });
    fillEntries();
    m_clear->setFocus();
}

void ExpenseScreen::edit()
{
    const QModelIndex i = m_entries->currentIndex();
    // Nothing happens without the Edit right, a current cell, or rows in the grid.
    if (!m_edit->isEnabled() || !i.isValid() || m_entries->rows() == 0)
        return;
    LoadedExpense l;
    // The expense is read again by the serial in column 1, so the form shows what is stored now; a
    // failed read, or an expense no longer stored, leaves the form untouched.
    if (!Guarded([&] { l = LoadExpense(conn(), m_entries->value(i.row(), 1).toLongLong()); }) || !l.found)
        return;
    m_serial->setText(QString::number(l.expense.sno));
    m_date->setDate(l.expense.date);
    // A head deleted since is not in the list: none is chosen, rather than
    // the one the list showed last.
    m_head->setCurrentIndex(m_head->findData(l.expense.head));
    m_details->setPlainText(l.expense.details);
    m_amount->setText(l.expense.amount);
    m_taken = l.expense;
}

void ExpenseScreen::remove()
{
    // Only the expense Edit took: the serial of a new one is a proposal that
    // another till's expense may have taken meanwhile.
    if (!m_delete->isEnabled() || !m_taken.loaded)
        return;
    if (!AskYesNo(tr("Are you sure to delete this record?"), tr("Exp")))
        return;
    Refusal r;
    // A refusal is shown only when the delete ran without failing; after that, the form is cleared
    // and the list reloaded in every case.
    if (Guarded([&] { r = DeleteExpense(conn(), m_taken); }))
        ShowRefusal(r);
    clear();
    fillEntries();
}

// Reads every criterion whether checked or not; showList and report both build their query from
// this one filter through ExpenseSearch.
ExpenseFilter ExpenseScreen::filter() const
{
    ExpenseFilter f;
    f.byDate = m_byDate->isChecked();
    f.from = m_from->date();
    f.to = m_to->date();
    f.byHead = m_byHead->isChecked();
    f.head = selectedId(m_searchHead).toLongLong();
    f.byUser = m_byUser->isChecked();
    f.user = selectedId(m_user).toLongLong();
    return f;
}

void ExpenseScreen::showList()
{
    if (!m_show->isEnabled())
        return;
    Guarded([this] {
        const ExpenseFilter f = filter();
        const GridQuery q = ExpenseSearch(f);
        FillGrid(conn(), q.sql, q.binds, m_found);
        // Eight widths for the search rows, with column 5 stretching.
        shape(m_found, {0, 600, 1200, 600, 1500, 2000, 800, 1200}, 5);
        m_foundTotal->setText(MoneyText(ExpenseSearchTotal(conn(), f)));
    });
}

void ExpenseScreen::report()
{
    if (!m_report->isEnabled())
        return;
    Guarded([this] {
        const ExpenseFilter f = filter();
        report::Layout &l = report::layoutFor(QStringLiteral("rptExp"));
        // Each header label names the criterion in force, or All when its box is unchecked; head
        // and user print the drop-downs' visible text, not their ids.
        l.setLabel(QStringLiteral("Label1"), QStringLiteral("Date  : ") + (f.byDate ? QStringLiteral("From : %1   To : %2").arg(DateText(f.from, DateStyle::Slashed), DateText(f.to, DateStyle::Slashed))
                                                                                     : QStringLiteral("All")));
        l.setLabel(QStringLiteral("Label2"), QStringLiteral("Exp. Head  : ") + (f.byHead ? m_searchHead->currentText() : QStringLiteral("All")));
        l.setLabel(QStringLiteral("Label3"), QStringLiteral("User Name : ") + (f.byUser ? m_user->currentText() : QStringLiteral("All")));
        const GridQuery q = ExpenseSearch(f);
        // The printout runs the same ExpenseSearch query as Show List, built from the same filter.
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Error"));
}

// The head code typed; 0 when it is no whole number a head can have.
qint64 ExpenseScreen::headCode() const
{
    qint64 code = 0;
    // When ParseWholeNumber fails for the typed text within NumberRange, the code is 0, and Add,
    // Change and Delete pass that 0 on as it is.
    return ParseWholeNumber(m_headCode->text(), NumberRange, code) ? code : 0;
}

void ExpenseScreen::addHead()
{
    if (!m_addHead->isEnabled())
        return;
    Refusal r;
    // A failed call or a refusal ends here with the grid as it was; only a success refills the
    // heads grid.
    if (!Guarded([&] { r = AddExpenseHead(conn(), headCode(), m_headName->text()); }))
        return;
    if (ShowRefusal(r))
        return;
    fillHeads();
}

void ExpenseScreen::renameHead()
{
    if (!m_renameHead->isEnabled())
        return;
    Refusal r;
    // m_headTaken, the head last picked in the list, is passed along with the typed code and name.
    if (!Guarded([&] { r = RenameExpenseHead(conn(), m_headTaken, headCode(), m_headName->text()); }))
        return;
    if (ShowRefusal(r))
        return;
    // Changed again, it is the head as renamed now.
    Guarded([this] { m_headTaken = LoadExpenseHead(conn(), m_headTaken.code); });
    fillHeads();
}

void ExpenseScreen::deleteHead()
{
    // Delete works from the typed code, not a picked head; an empty code box stops it before the
    // question is asked.
    if (!m_deleteHead->isEnabled() || m_headCode->text().trimmed().isEmpty())
        return;
    if (!AskYesNo(tr("Do you want to delete this head?"), tr("Expense Head")))
        return;
    // The boxes are emptied and the grid refilled after the call, so the grid shows whatever heads
    // remain stored.
    Guarded([this] { DeleteExpenseHead(conn(), headCode()); });
    m_headCode->clear();
    m_headName->clear();
    fillHeads();
}

} // namespace qm::accounts
