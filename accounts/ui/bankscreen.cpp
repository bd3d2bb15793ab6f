/*
 * The bank ledger screen: a tab for adding, changing and deleting banks, a deposit tab and a
 * withdrawal tab built by the same code, and a reports tab that lists, prints or exports a bank
 * statement. The constructor builds every widget once, and open() hands the single screen kept by
 * theScreen() to showChild together with load(), which rebuilds all bank balances, fills the lists
 * and applies the user's rights to the buttons. A double click on a grid reloads the stored record
 * into the form and keeps it, stamp included, in m_bankTaken or the tab's taken, so the next Save
 * changes that record instead of adding one. Both entry tabs share m_current, the bank whose
 * entries they show, while m_listed keeps the criteria of the statement last listed, which the
 * export reuses. Each database call runs inside Guarded, and a refusal is shown against the box it
 * names.
 */
#include "accounts/ui/bankscreen.h"
#include "common/limits.h"
#include "common/ui/filedialogs.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/refusals.h"
#include "common/ui/showreport.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "common/spreadsheet.h"
#include "common/workstation.h"
#include "reports/layouts.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qm::accounts {

namespace {

// A code or entry number as typed; 0 (no bank, no entry) when it is not one
// a bank or entry can have.
qint64 wholeNumber(const QString &text)
{
    qint64 n = 0;
    // Any text ParseWholeNumber rejects, such as a name or a number outside NumberRange, gives 0,
    // whatever is left in n.
    return ParseWholeNumber(text, NumberRange, n) ? n : 0;
}

// The connection is asked of the session on every call rather than kept by the screen.
QSqlDatabase conn() { return Session::instance().Conn(); }

QPointer<BankScreen> &theScreen()
{
    // QPointer becomes null once the screen is destroyed, so instance() and open() never see a
    // deleted screen.
    static QPointer<BankScreen> s;
    return s;
}

QLineEdit *box(QWidget *parent, const char *name, bool locked = false)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    // Locked boxes hold numbers the program proposes (the bank code, an entry's number) and are
    // not typed into.
    b->setReadOnly(locked);
    return b;
}

QComboBox *bankList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(260);
    KeyFilter::install(c, KeyFilterKind::ListOnly);
    return c;
}

void fillList(QComboBox *list)
{
    const GridQuery q = BankNames();
    // Banks come from the BankNames query; the same function fills the entry tabs' lists and the
    // statement list.
    FillList(conn(), q.sql, q.binds, list, true, false);
}

void widths(DataGrid *grid, const QList<int> &twips, int stretch)
{
    // Widths are in twips and start at column 1, because column 0 is hidden at width 0 and column
    // 1 holds the key that the double-click handlers read.
    for (int i = 0; i < twips.size(); ++i)
        grid->setColumnWidthTwips(i + 1, twips[i]);
    grid->setColumnWidthTwips(0, 0);
    grid->fitColumnsToContent();
    // After the columns are fitted, one column takes the spare width, e.g. column 2 of the bank
    // grid.
    grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

// An amount as stored: whole, or with its two decimals.

const SectionRight &rights() { return Session::instance().rights(RightsSection::Bank); }

} // namespace

// Static and replaceable: the export calls whatever function is stored here, and an empty result
// means the user cancelled.
std::function<QString(QWidget *, const QString &)> BankScreen::chooseSpreadsheet = [](QWidget *parent, const QString &suggested) {
    return RunFileDialog(parent, FileDialogKind::Save, QObject::tr("Export to Excel"), suggested, QObject::tr("Spreadsheets (*.xlsx)"));
};

// Opens the written file with the desktop's handler; false makes the export say where the file was
// saved instead.
std::function<bool(const QString &)> BankScreen::openSpreadsheet = [](const QString &file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
};

// Null while no bank screen exists.
BankScreen *BankScreen::instance() { return theScreen(); }

BankScreen *BankScreen::open(ScreenHost *main)
{
    // A new screen is created only through the factory lambda, and load() is handed over so the
    // screen is filled once shown.
    return showChild<BankScreen>(main, theScreen(), [main] { return new BankScreen(main); }, [](BankScreen *s) { s->load(); });
}

BankScreen::BankScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmBank"));
    setWindowTitle(tr("Bank Ledger"));
    // The QLabel rules match the object names banner and today and the dynamic properties
    // bankBanner and balance that buildEntryTab sets on its labels.
    setStyleSheet(QStringLiteral("QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLabel#today { font-size: 14px; color: #1d4e57; }"
                                 "QLabel[bankBanner=\"true\"] { font-size: 16px; font-weight: 700; color: #1d4e57; }"
                                 "QLabel[balance=\"true\"] { font-size: 18px; font-weight: 800; color: #1b5e20; }"
                                 "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    auto *banner = new QLabel(tr("Bank Section"), this);
    banner->setObjectName(QStringLiteral("banner"));
    auto *today = new QLabel(DateText(QDate::currentDate(), DateStyle::MonthFirst), this);
    today->setObjectName(QStringLiteral("today"));
    top->addWidget(banner);
    top->addStretch(1);
    top->addWidget(today);
    outer->addLayout(top);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // The tab order fixes the indexes tabChanged tests: 0 banks, 1 deposits, 2 withdrawals, 3
    // reports.
    m_tabs->addTab(buildBanksTab(), tr("Add Remove Bank"));
    m_tabs->addTab(buildEntryTab(m_deposit, true), tr("Deposite"));
    m_tabs->addTab(buildEntryTab(m_withdrawal, false), tr("Withdrawal"));
    m_tabs->addTab(buildReportsTab(), tr("Reports"));
    outer->addWidget(m_tabs, 1);
    m_status = makeStatusLine(this);
    outer->addWidget(m_status);
    // Connected only after every tab is added, so adding the first tab, which makes it current,
    // does not run tabChanged on a screen still being built.
    connect(m_tabs, &QTabWidget::currentChanged, this, &BankScreen::tabChanged);
}

QWidget *BankScreen::buildBanksTab()
{
    auto *page = new QWidget(m_tabs);
    auto *l = new QVBoxLayout(page);
    auto *form = new QGridLayout();
    // The code is read-only: clear() proposes NextBankCode, and a double click shows the stored
    // bank's code.
    m_code = box(page, "Text1", true);
    m_name = box(page, "Text2");
    m_accNo = box(page, "Text3");
    m_title = box(page, "Text11");
    m_contact = box(page, "Text4");
    const std::pair<const char *, QLineEdit *> rows[] = {{"Code:", m_code}, {"Bank Name:", m_name}, {"Account No.", m_accNo},
                                                         {"Account Title:", m_title}, {"Contact #:", m_contact}};
    int r = 0;
    for (const auto &[caption, b] : rows) {
        form->addWidget(new QLabel(tr(caption), page), r, 0);
        form->addWidget(b, r++, 1);
        EnterMovesOn(b);
    }
    m_code->setMaximumWidth(120);
    form->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout();
    m_saveBank = makeButton(page, "Command1", tr("Save"));
    auto *clearBank = makeButton(page, "Command2", tr("Clear"));
    m_deleteBank = makeButton(page, "Command3", tr("Delete"));
    m_bankReport = makeButton(page, "Command4", tr("Report"));
    auto *close = makeButton(page, "Command5", tr("Close"));
    for (QPushButton *b : {m_saveBank, clearBank, m_deleteBank, m_bankReport, close})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *left = new QVBoxLayout();
    left->addLayout(form);
    left->addLayout(buttons);
    left->addStretch(1);
    auto *row = new QHBoxLayout();
    row->addLayout(left, 2);
    m_banks = new DataGrid(page);
    m_banks->setObjectName(QStringLiteral("GRDS"));
    row->addWidget(m_banks, 3);
    l->addLayout(row, 1);
    connect(m_saveBank, &QPushButton::clicked, this, &BankScreen::saveBank);
    connect(clearBank, &QPushButton::clicked, this, &BankScreen::clear);
    connect(m_deleteBank, &QPushButton::clicked, this, &BankScreen::deleteBank);
    connect(m_bankReport, &QPushButton::clicked, this, [this] {
        // The click does nothing when load() disabled the button for lack of report rights.
        if (!m_bankReport->isEnabled())
            return;
        Guarded([] {
            const GridQuery q = BankListReport();
            report::ShowReport(report::layoutFor(QStringLiteral("rptBank")), q.sql, q.binds, true, true);
        });
    });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
    connect(m_banks, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // Taken as it is stored now, not as the grid showed it.
        BankInfo b;
        // Column 1 of the bank grid holds the code used to reload the bank.
        if (!Guarded([&] { b = LoadBank(conn(), m_banks->value(i.row(), 1).toLongLong()); }))
            return;
        // The bank was deleted since the grid was filled, so the grid is refilled and the form is
        // left as it was.
        if (!b.loaded) {
            fillBanks();
            return;
        }
        m_code->setText(QString::number(b.code));
        m_name->setText(b.name);
        m_accNo->setText(b.accNo);
        m_title->setText(b.title);
        m_contact->setText(b.contact);
        // Keeping the loaded bank, stamp included, makes Save change this bank and lets SaveBank
        // tell whether it changed meanwhile.
        m_bankTaken = b;
    });
    return page;
}

QWidget *BankScreen::buildEntryTab(EntryTab &tab, bool deposit)
{
    auto *page = new QWidget(m_tabs);
    // The deposit flag is stored in the tab and also chooses its object names, "Combo1" for
    // deposits and "Combo2" for withdrawals, for example.
    tab.deposit = deposit;
    auto *l = new QVBoxLayout(page);
    auto *form = new QGridLayout();
    tab.bank = bankList(page, deposit ? "Combo1" : "Combo2");
    tab.number = box(page, deposit ? "Text5" : "Text10", true);
    tab.date = makeDatePicker(page, deposit ? "DTD" : "DTW");
    tab.details = new QPlainTextEdit(page);
    tab.details->setObjectName(QString::fromLatin1(deposit ? "Text6" : "Text9"));
    tab.details->setTabChangesFocus(true);
    tab.details->setMaximumHeight(70);
    tab.amount = box(page, deposit ? "Text7" : "Text8");
    tab.amount->setAlignment(Qt::AlignRight);
    KeyFilter::install(tab.number, KeyFilterKind::Digits);
    KeyFilter::install(tab.amount, KeyFilterKind::Money);
    for (QLineEdit *b : {tab.number, tab.amount})
        EnterMovesOn(b);
    tab.banner = new QLabel(page);
    tab.banner->setObjectName(QString::fromLatin1(deposit ? "Label2" : "Label3"));
    tab.banner->setProperty("bankBanner", true);
    tab.balance = new QLabel(QStringLiteral("0"), page);
    tab.balance->setObjectName(QString::fromLatin1(deposit ? "Label10" : "Label11"));
    tab.balance->setProperty("balance", true);
    form->addWidget(new QLabel(tr("Bank Name:"), page), 0, 0);
    form->addWidget(tab.bank, 0, 1);
    form->addWidget(new QLabel(tr("TSNO."), page), 1, 0);
    form->addWidget(tab.number, 1, 1);
    form->addWidget(new QLabel(tr("Date:"), page), 2, 0);
    form->addWidget(tab.date, 2, 1);
    form->addWidget(new QLabel(tr("Details:"), page), 3, 0, Qt::AlignTop);
    form->addWidget(tab.details, 3, 1);
    form->addWidget(new QLabel(tr("Amount:"), page), 4, 0);
    form->addWidget(tab.amount, 4, 1);
    form->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout();
    tab.save = makeButton(page, deposit ? "Command6" : "Command11", tr("Save"));
    tab.remove = makeButton(page, deposit ? "Command7" : "Command10", tr("Delete"));
    tab.clear = makeButton(page, deposit ? "Command8" : "Command9", tr("Clear"));
    for (QPushButton *b : {tab.save, tab.remove, tab.clear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *balance = new QHBoxLayout();
    auto *caption = new QLabel(tr("Current Balance:"), page);
    caption->setObjectName(QString::fromLatin1(deposit ? "Label9" : "Label12"));
    balance->addWidget(caption);
    balance->addWidget(tab.balance);
    balance->addStretch(1);
    auto *left = new QVBoxLayout();
    left->addWidget(tab.banner);
    left->addLayout(form);
    left->addLayout(buttons);
    left->addLayout(balance);
    left->addStretch(1);
    auto *row = new QHBoxLayout();
    row->addLayout(left, 2);
    tab.grid = new DataGrid(page);
    tab.grid->setObjectName(QString::fromLatin1(deposit ? "MSD" : "MSW"));
    row->addWidget(tab.grid, 3);
    l->addLayout(row, 1);
    // Picking a bank here makes it m_current, which both entry tabs then show.
    connect(tab.bank, &QComboBox::currentIndexChanged, this, [this, deposit] { showCurrentBank(entryTab(deposit)); });
    connect(tab.save, &QPushButton::clicked, this, [this, deposit] { saveEntry(deposit); });
    connect(tab.remove, &QPushButton::clicked, this, [this, deposit] { deleteEntry(deposit); });
    connect(tab.clear, &QPushButton::clicked, this, &BankScreen::clear);
    connect(tab.grid, &QAbstractItemView::doubleClicked, this, [this, deposit](const QModelIndex &i) {
        EntryTab &t = entryTab(deposit);
        // Taken as it is stored now, not as the grid showed it.
        BankEntry e;
        // The entry is looked up in the bank now shown, by the number in column 1 of the grid.
        if (!Guarded([&] { e = LoadBankEntry(conn(), m_current, t.grid->value(i.row(), 1).toLongLong()); }))
            return;
        // The entry is gone, so both grids and the balance are refreshed instead.
        if (!e.loaded) {
            refreshEntries();
            return;
        }
        t.number->setText(QString::number(e.nbr));
        t.details->setPlainText(e.detail);
        t.amount->setText(AmountBoxText(e.amount));
        // Keeping the loaded entry makes the next Save change it, under its own number and stamp.
        t.taken = e;
    });
    return page;
}

QWidget *BankScreen::buildReportsTab()
{
    auto *page = new QWidget(m_tabs);
    auto *l = new QVBoxLayout(page);
    auto *criteria = new QGridLayout();
    m_statementBank = bankList(page, "Combo3");
    m_from = makeDatePicker(page, "DT1");
    m_to = makeDatePicker(page, "DT2");
    m_all = new QRadioButton(tr("All"), page);
    m_all->setObjectName(QStringLiteral("Option1"));
    m_deposits = new QRadioButton(tr("Deposite"), page);
    m_deposits->setObjectName(QStringLiteral("Option2"));
    m_withdrawals = new QRadioButton(tr("Withdrawal"), page);
    m_withdrawals->setObjectName(QStringLiteral("Option3"));
    m_all->setChecked(true);
    criteria->addWidget(new QLabel(tr("Bank :"), page), 0, 0);
    criteria->addWidget(m_statementBank, 0, 1, 1, 3);
    criteria->addWidget(new QLabel(tr("From Date:"), page), 1, 0);
    criteria->addWidget(m_from, 1, 1);
    criteria->addWidget(new QLabel(tr("To Date:"), page), 1, 2);
    criteria->addWidget(m_to, 1, 3);
    auto *kinds = new QHBoxLayout();
    kinds->addWidget(new QLabel(tr("Transaction Type:"), page));
    for (QRadioButton *b : {m_all, m_deposits, m_withdrawals})
        kinds->addWidget(b);
    kinds->addStretch(1);
    criteria->addLayout(kinds, 2, 0, 1, 4);
    m_report = makeButton(page, "Command13", tr("Report"));
    m_show = makeButton(page, "Command12", tr("Show List"));
    m_export = makeButton(page, "Command19", tr("Export to Excel"));
    auto *buttons = new QHBoxLayout();
    for (QPushButton *b : {m_show, m_report, m_export})
        buttons->addWidget(b);
    buttons->addStretch(1);
    criteria->addLayout(buttons, 3, 0, 1, 4);
    criteria->setColumnStretch(4, 1);
    l->addLayout(criteria);
    m_statement = new DataGrid(page);
    m_statement->setObjectName(QStringLiteral("MSR"));
    l->addWidget(m_statement, 1);
    connect(m_show, &QPushButton::clicked, this, &BankScreen::showStatement);
    connect(m_report, &QPushButton::clicked, this, &BankScreen::printStatement);
    connect(m_export, &QPushButton::clicked, this, &BankScreen::exportStatement);
    // activated fires only when the user picks a bank, so refilling the list in tabChanged or
    // load() lists nothing by itself.
    connect(m_statementBank, &QComboBox::activated, this, &BankScreen::showStatement);
    return page;
}

void BankScreen::load()
{
    // Balances are rebuilt before anything on the screen shows them.
    Guarded([] { RecalcAllBankBalances(conn()); });
    clear();
    fillBanks();
    const QDate today = QDate::currentDate();
    // The statement defaults to this month so far, e.g. on the 17th, from the 1st to the 17th.
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    Guarded([this] { fillList(m_statementBank); });
    // Runs before the rights below are applied, while the Show button is still enabled.
    showStatement();
    const SectionRight &r = rights();
    // SV gates the three Save buttons, DLT the three Delete buttons, and RPT the bank list report,
    // Show List and Report; Export is not gated here.
    for (QPushButton *b : {m_saveBank, m_deposit.save, m_withdrawal.save})
        b->setEnabled(r.SV);
    for (QPushButton *b : {m_deleteBank, m_deposit.remove, m_withdrawal.remove})
        b->setEnabled(r.DLT);
    for (QPushButton *b : {m_bankReport, m_show, m_report})
        b->setEnabled(r.RPT);
}

void BankScreen::clear()
{
    // Line edits inside a date editor or a combo box are their own inner editors; clearing them
    // would blank the dates and the bank choices.
    for (QLineEdit *b : findChildren<QLineEdit *>())
        if (!qobject_cast<QDateEdit *>(b->parentWidget()) && !qobject_cast<QComboBox *>(b->parentWidget()))
            b->clear();
    for (EntryTab *t : {&m_deposit, &m_withdrawal}) {
        t->details->clear();
        t->date->setDate(QDate::currentDate());
        // Dropping the taken entries and bank makes the next Save on any tab add a new record.
        t->taken = {};
    }
    m_bankTaken = {};
    m_status->clear();
    Guarded([this] {
        // Deposits and withdrawals share one numbering, so both tabs show the same proposed
        // number.
        const QString next = QString::number(NextEntryNumber(conn()));
        m_deposit.number->setText(next);
        m_withdrawal.number->setText(next);
        m_code->setText(QString::number(NextBankCode(conn())));
    });
}

void BankScreen::tabChanged(int index)
{
    // Switching tabs drops whatever the form held before.
    clear();
    Guarded([&] {
        if (index == 1 || index == 2) {
            EntryTab &t = entryTab(index == 1);
            // The signal blocker keeps the refill from running showCurrentBank once per change of
            // index; it runs once afterwards for the bank left selected.
            const QSignalBlocker quiet(t.bank);
            fillList(t.bank);
            showCurrentBank(t);
        } else if (index == 3) {
            fillList(m_statementBank);
        }
    });
}

void BankScreen::fillBanks()
{
    Guarded([this] {
        const GridQuery q = BankGrid();
        FillGrid(conn(), q.sql, q.binds, m_banks);
        // Six widths for columns 1 to 6, with the bank name in column 2 stretched.
        widths(m_banks, {600, 2500, 1700, 2500, 1700, 1200}, 2);
    });
}

void BankScreen::showCurrentBank(EntryTab &tab)
{
    // A bank moved to another workstation's list or nothing selected shows whatever selectedId
    // gives; m_current takes that value as it is.
    const qint64 bank = selectedId(tab.bank).toLongLong();
    // An entry taken is one of the bank shown before: another bank's entries are new.
    if (bank != m_current)
        for (EntryTab *t : {&m_deposit, &m_withdrawal})
            if (t->taken.loaded)
                readyForNew(*t);
    m_current = bank;
    tab.banner->setText(tab.bank->currentText());
    refreshEntries();
}

void BankScreen::refreshEntries()
{
    Guarded([this] {
        for (EntryTab *t : {&m_deposit, &m_withdrawal}) {
            // Both tabs are refreshed, not just the visible one, since they share m_current.
            const GridQuery q = EntryGrid(m_current, t->deposit);
            FillGrid(conn(), q.sql, q.binds, t->grid);
            widths(t->grid, {800, 1200, 4500, 1500, 1500}, 3);
        }
        const double balance = CurrentBankBalance(conn(), m_current);
        // With no deposit and no withdrawal rows the balance shows a plain "0", not the stored
        // balance formatted as money.
        const bool any = m_deposit.grid->rows() + m_withdrawal.grid->rows() > 0;
        for (EntryTab *t : {&m_deposit, &m_withdrawal})
            t->balance->setText(any ? MoneyText(balance) : QStringLiteral("0"));
    });
}

FieldBoxes BankScreen::bankBoxes() const
{
    // Maps the field names a refusal can carry to the boxes ShowRefusal should point at.
    return {{QStringLiteral("name"), m_name}, {QStringLiteral("accountNo"), m_accNo},
            {QStringLiteral("accountTitle"), m_title}, {QStringLiteral("contact"), m_contact}};
}

void BankScreen::saveBank()
{
    if (!m_saveBank->isEnabled())
        return;
    // A code box that does not read as a number gives code 0, and the loaded flag and stamp come
    // from the bank last taken or saved.
    const BankInfo b{wholeNumber(m_code->text()), m_bankTaken.loaded, m_name->text(), m_accNo->text(), m_title->text(),
                     m_contact->text(), m_bankTaken.stamp};
    BankSaved saved;
    if (!Guarded([&] { saved = SaveBank(conn(), b); }))
        return;
    if (ShowRefusal(saved.refusal, bankBoxes()))
        return;
    // The code shown becomes the one SaveBank returned, which for a new bank may differ from the
    // one proposed.
    m_code->setText(QString::number(saved.code));
    // Saved again, it changes this bank as saved now.
    m_bankTaken = b;
    m_bankTaken.code = saved.code;
    m_bankTaken.loaded = true;
    m_bankTaken.stamp = saved.stamp;
    fillBanks();
    // Only the deposit list is refilled here; the withdrawal and statement lists are refilled by
    // tabChanged when their tab is opened.
    Guarded([this] { fillList(m_deposit.bank); });
    m_status->setText(tr("Bank %1 saved.").arg(saved.code));
}

void BankScreen::deleteBank()
{
    if (!m_deleteBank->isEnabled())
        return;
    Refusal r;
    // Deletes the bank whose code is in the box; a box that is not a number sends 0.
    if (!Guarded([&] { r = DeleteBank(conn(), wholeNumber(m_code->text())); }))
        return;
    if (ShowRefusal(r, bankBoxes()))
        return;
    clear();
    fillBanks();
}

void BankScreen::saveEntry(bool deposit)
{
    EntryTab &t = entryTab(deposit);
    if (!t.save->isEnabled())
        return;
    // An empty number is refused before anything is saved, and the box is unlocked so the user can
    // type one.
    if (t.number->text().trimmed().isEmpty()) {
        ShowMessage(tr("Fill the box Please"), MsgIcon::Error, tr("SNO"));
        t.number->setReadOnly(false);
        t.number->setFocus();
        return;
    }
    // Starting from the taken entry keeps its number and stamp; only a new entry takes its number
    // from the box.
    BankEntry e = t.taken;
    if (!e.loaded)
        e.nbr = wholeNumber(t.number->text());
    // The entry always goes to the bank currently shown, m_current, not to a bank kept with the
    // taken entry.
    e.bank = m_current;
    e.deposit = deposit;
    e.date = t.date->date();
    e.detail = t.details->toPlainText();
    e.amount = Val(t.amount->text());
    e.user = Session::instance().CurrentUserID;
    EntrySaved saved;
    if (!Guarded([&] { saved = SaveBankEntry(conn(), e); }))
        return;
    // A bank that is gone: back to the bank's name on the deposit tab, to the entry's number on the other.
    if (ShowRefusal(saved.refusal, {{QStringLiteral("details"), t.details},
                                    {QStringLiteral("amount"), t.amount},
                                    {QStringLiteral("bank"), deposit ? static_cast<QWidget *>(m_name) : t.number}}))
        return;
    // Reports the number the save returned, which is the one the entry got, not necessarily the
    // one typed.
    m_status->setText((deposit ? tr("Deposit %1 saved: %2.") : tr("Withdrawal %1 saved: %2.")).arg(saved.nbr).arg(MoneyText(e.amount)));
    readyForNew(t);
    refreshEntries();
}

// After a save (or when the bank changes) the tab writes a new entry: the
// one saved is in the grid, and only a double click takes it for change.
void BankScreen::readyForNew(EntryTab &t)
{
    t.taken = {};
    t.details->clear();
    t.amount->clear();
    // A fresh proposal from NextEntryNumber, since the old one may now be used by the entry just
    // saved.
    Guarded([&] { t.number->setText(QString::number(NextEntryNumber(conn()))); });
}

void BankScreen::deleteEntry(bool deposit)
{
    EntryTab &t = entryTab(deposit);
    // Only an entry taken from the grid: the number of a new one is a
    // proposal that another till's entry may have taken meanwhile.
    if (!t.remove->isEnabled() || !t.taken.loaded)
        return;
    // Nothing is deleted unless the user answers yes.
    if (!AskYesNo(tr("Are you sure to delete the Entry?"), tr("Delete")))
        return;
    Refusal r;
    // A refusal is shown only when the call itself ran and refused the delete.
    if (Guarded([&] { r = DeleteBankEntry(conn(), t.taken); }) && r.refused())
        ShowMessage(r.message, MsgIcon::Error, r.title);
    // The form and grids are reset whether the delete worked or not.
    clear();
    refreshEntries();
}

qint64 BankScreen::statementBank() const { return selectedId(m_statementBank).toLongLong(); }

StatementKind BankScreen::statementKind() const
{
    // The radio buttons are exclusive and All starts checked, so All is the case when neither
    // other button is.
    return m_deposits->isChecked() ? StatementKind::Deposits : m_withdrawals->isChecked() ? StatementKind::Withdrawals : StatementKind::All;
}

void BankScreen::showStatement()
{
    // Does nothing when load() disabled Show List for lack of report rights.
    if (!m_show->isEnabled())
        return;
    // The criteria are recorded before the query runs, so the export uses exactly what was last
    // listed, not what the widgets show later.
    m_listed = {statementBank(), selectedName(m_statementBank),
                m_from->date(), m_to->date(), statementKind()};
    Guarded([this] {
        const GridQuery q = Statement(m_listed.bank, m_listed.from, m_listed.to, m_listed.kind);
        FillGrid(conn(), q.sql, q.binds, m_statement);
        m_statement->fitColumnsToContent();
        // Column 3 of the statement takes the spare width.
        m_statement->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    });
}

void BankScreen::printStatement()
{
    if (!m_report->isEnabled())
        return;
    Guarded([this] {
        // The printed report reads the widgets now, unlike the export, which uses m_listed.
        const qint64 bank = statementBank();
        const StatementKind kind = statementKind();
        // The layout is taken by reference and its labels are set in place before the report is
        // shown.
        report::Layout &l = report::layoutFor(QStringLiteral("rptBankStat"));
        l.setLabel(QStringLiteral("Label11"), QStringLiteral("Bank : ") + m_statementBank->currentText());
        l.setLabel(QStringLiteral("Label15"), QStringLiteral("From : %1   To :%2,   Type : %3")
                                                  .arg(DateText(m_from->date(), DateStyle::Slashed), DateText(m_to->date(), DateStyle::Slashed),
                                                       kind == StatementKind::All        ? QStringLiteral("All Type Transactions")
                                                       : kind == StatementKind::Deposits ? QStringLiteral("Deposite")
                                                                                         : QStringLiteral("Withdrawal")));
        const double opening = OpeningBalance(conn(), bank, m_from->date());
        // A zero opening balance prints as a plain "0"; any other value goes through MoneyText.
        l.setLabel(QStringLiteral("Label6"), opening == 0 ? QStringLiteral("Opening Balance :  0")
                                                          : QStringLiteral("Opening Balance : ") + MoneyText(opening));
        const GridQuery q = Statement(bank, m_from->date(), m_to->date(), kind);
        report::ShowReport(l, q.sql, q.binds, true, true);
    }, tr("Error"));
}

void BankScreen::exportStatement()
{
    // An empty listing is refused before any dialog opens.
    if (m_statement->rows() == 0) {
        ShowMessage(tr("Zero records to export"), MsgIcon::Error, tr("Export to Excel"));
        return;
    }
    StatementTable table;
    // The rows are read again from the database with the last listing's criteria, so they reflect
    // the data as it is now.
    if (!Guarded([&] { table = StatementRows(conn(), m_listed.bank, m_listed.from, m_listed.to, m_listed.kind); }))
        return;
    const QString bankName = m_listed.bankName;
    const QString folder = QDir(workstation::folder()).filePath(QStringLiteral("exports"));
    // The exports folder under the workstation folder is created when it does not exist yet.
    QDir().mkpath(folder);
    const QString suggested = QDir(folder).filePath(
        QStringLiteral("%1 %2.xlsx").arg(SheetName(bankName), QDate::currentDate().toString(Qt::ISODate)));
    const QString file = chooseSpreadsheet(this, suggested);
    if (file.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        // The progress lives only in this block, so it is gone before any message below appears.
        WorkProgress progress(this, tr("Export to Excel"));
        written = WriteSpreadsheet(file, bankName, table.headers, table.rows, &error, progress.progress());
    }
    if (!written) {
        ShowMessage(error, MsgIcon::Error, tr("Export to Excel"));
        return;
    }
    // When no program opens the file, the user is told where it was saved.
    if (!openSpreadsheet(file))
        ShowMessage(tr("The statement was saved to %1.").arg(QDir::toNativeSeparators(file)), MsgIcon::Information, tr("Export to Excel"));
}

} // namespace qm::accounts
