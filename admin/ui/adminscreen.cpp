/*
 * Administrator screen: a password gate that, once passed, shows three tabs. The tabs add, edit
 * and delete users, change the administrator password, and set each user's rights per section. One
 * screen at a time is tracked through a guarded pointer that empties when the widget is destroyed.
 * Every database call uses the session's current connection inside Guarded, and a failed call
 * simply ends the action. Saves the data layer turns down come back as a Refusal, shown against
 * the matching box. The rights tab reloads its user list whenever it is selected, and picking a
 * user reloads its checkboxes.
 */
#include "admin/ui/adminscreen.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/ui/lists.h"
#include "common/messages.h"
#include "common/ui/refusals.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "common/signin.h"
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::admin {

namespace {

// Fetched on each call, so every action uses whatever connection the session holds at that moment.
QSqlDatabase conn() { return Session::instance().Conn(); }

QPointer<AdminScreen> &theScreen()
{
    // QPointer turns null when the screen is destroyed, so instance() gives null once the screen
    // is closed rather than a dangling pointer.
    static QPointer<AdminScreen> s;
    return s;
}

// Builds a named line edit; a secret one masks its text like a password box.
QLineEdit *box(QWidget *parent, const char *name, bool secret = false)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (secret)
        b->setEchoMode(QLineEdit::Password);
    return b;
}

// The sections in the order the grid shows them, with their captions.
const std::pair<int, const char *> kSections[] = {{1, "Purchase"},  {2, "Sale Counter/ Invoice"}, {3, "Stock Issue"},
                                                 {4, "Menu Items"}, {5, "Bank"},
                                                 {6, "Master Tables (Sale Related)"}, {9, "Master Tables (Purchase)"},
                                                 {7, "Employee"},   {8, "Extra"}, {10, "Stock Count"}};
// Object-name prefixes of the five rights columns, in the order Save, Delete, Reports, Edit,
// Account. The headings and the second index of m_checks use the same order; e.g. the Reports box
// of section 4 is named ChkR_4.
const char *const kColumns[] = {"ChkS", "ChkD", "ChkR", "ChkE", "ChkA"};

} // namespace

AdminScreen *AdminScreen::instance() { return theScreen(); }

AdminScreen *AdminScreen::open(ScreenHost *main)
{
    // showChild is handed the shared pointer and a factory that builds the screen on this host.
    return showChild<AdminScreen>(main, theScreen(), [main] { return new AdminScreen(main); });
}

AdminScreen::AdminScreen(ScreenHost *main) : QWidget(main->hostWidget())
{
    setObjectName(QStringLiteral("frmAdmin"));
    setWindowTitle(tr("Administrator"));
    setStyleSheet(QStringLiteral("#gate { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QHBoxLayout(this);
    auto *gate = new QFrame(this);
    gate->setObjectName(QStringLiteral("gate"));
    gate->setFixedWidth(260);
    auto *gl = new QVBoxLayout(gate);
    auto *banner = new QLabel(tr("Admin"), gate);
    banner->setObjectName(QStringLiteral("banner"));
    gl->addWidget(banner);
    gl->addWidget(new QLabel(tr("Enter Password:"), gate));
    m_gate = box(gate, "Text1", true);
    gl->addWidget(m_gate);
    auto *ok = makeButton(gate, "Command1", tr("&OK"));
    auto *exit = makeButton(gate, "Command2", tr("E&xit"));
    auto *gb = new QHBoxLayout();
    gb->addWidget(ok);
    gb->addWidget(exit);
    gl->addLayout(gb);
    gl->addStretch(1);
    outer->addWidget(gate);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SST"));
    m_tabs->addTab(buildUsersTab(), tr("Users"));
    m_tabs->addTab(buildPasswordTab(), tr("&Administrator Login"));
    m_tabs->addTab(buildRightsTab(), tr("User Rights"));
    // The tabs stay hidden until unlock() accepts the administrator password; unlocked() tests
    // exactly this.
    m_tabs->hide();
    outer->addWidget(m_tabs, 1);
    connect(ok, &QPushButton::clicked, this, &AdminScreen::unlock);
    connect(m_gate, &QLineEdit::returnPressed, this, &AdminScreen::unlock);
    connect(exit, &QPushButton::clicked, this, [this] { closeScreen(this); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 2 is the rights tab, the third one added above; reordering the tabs means changing
        // this test.
        if (index != 2)
            return;
        Guarded([this] {
            const GridQuery q = UserNames();
            // Signals are blocked while the list is refilled, so pickUser runs once below instead
            // of on each index change during the fill.
            const QSignalBlocker quiet(m_rightsUser);
            FillList(conn(), q.sql, q.binds, m_rightsUser, true, false);
        });
        pickUser();
    });
}

QWidget *AdminScreen::buildUsersTab()
{
    auto *page = new QWidget(m_tabs);
    auto *row = new QHBoxLayout(page);
    auto *form = new QGridLayout();
    m_uid = box(page, "Text2");
    m_uid->setReadOnly(true);
    m_name = box(page, "Text3");
    m_details = box(page, "Text4");
    m_login = box(page, "Text5");
    m_password = box(page, "Text6", true);
    m_password->setPlaceholderText(tr("unchanged"));
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"SNO:", m_uid}, {"Name:", m_name}, {"Details:", m_details}, {"Login ID:", m_login}, {"Password:", m_password}};
    int r = 0;
    form->addWidget(new QLabel(tr("Add /Edit Users"), page), r++, 0, 1, 2);
    for (const auto &[caption, b] : rows) {
        form->addWidget(new QLabel(tr(caption), page), r, 0);
        form->addWidget(b, r++, 1);
        EnterMovesOn(b);
    }
    // Shows what is being typed; a stored password is never shown (only its hash is kept).
    m_show = new QCheckBox(tr("Show Characters"), page);
    m_show->setObjectName(QStringLiteral("chkShow"));
    form->addWidget(m_show, r++, 1);
    auto *buttons = new QHBoxLayout();
    auto *save = makeButton(page, "Command3", tr("&Save"));
    auto *remove = makeButton(page, "Command5", tr("&Delete"));
    auto *clear = makeButton(page, "Command4", tr("&Clear"));
    for (QPushButton *b : {save, remove, clear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    form->addLayout(buttons, r++, 0, 1, 2);
    form->setRowStretch(r, 1);
    form->setColumnStretch(1, 1);
    row->addLayout(form, 2);
    m_users = new DataGrid(page);
    m_users->setObjectName(QStringLiteral("GRD"));
    row->addWidget(m_users, 3);
    connect(m_show, &QCheckBox::toggled, this,
            [this](bool shown) { m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(save, &QPushButton::clicked, this, &AdminScreen::saveUser);
    connect(remove, &QPushButton::clicked, this, &AdminScreen::deleteUser);
    connect(clear, &QPushButton::clicked, this, &AdminScreen::clearUser);
    // A double-click copies grid columns 1 to 4 into the SNO, name, details and login boxes;
    // column 0 is not copied. The form is marked as loaded, so the next save edits that user, and
    // the password box is emptied.
    connect(m_users, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        QLineEdit *boxes[] = {m_uid, m_name, m_details, m_login};
        for (int c = 0; c < 4; ++c)
            boxes[c]->setText(m_users->text(i.row(), c + 1));
        m_password->clear();
        m_loaded = true;
    });
    return page;
}

QWidget *AdminScreen::buildPasswordTab()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QGridLayout(page);
    m_old = box(page, "Text7", true);
    m_new = box(page, "Text8", true);
    m_confirm = box(page, "Text9", true);
    int r = 0;
    for (const auto &[caption, b] : {std::pair{"Old Password :", m_old}, std::pair{"New Password:", m_new},
                                     std::pair{"Confirm Password :", m_confirm}}) {
        form->addWidget(new QLabel(tr(caption), page), r, 0);
        form->addWidget(b, r++, 1);
        EnterMovesOn(b);
    }
    auto *buttons = new QHBoxLayout();
    auto *save = makeButton(page, "Command6", tr("Save"));
    auto *clear = makeButton(page, "Command7", tr("Clear"));
    buttons->addWidget(save);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    form->addLayout(buttons, r++, 1);
    form->setRowStretch(r, 1);
    form->setColumnStretch(2, 1);
    connect(save, &QPushButton::clicked, this, &AdminScreen::changeAdminPassword);
    connect(clear, &QPushButton::clicked, this, [this] {
        for (QLineEdit *b : {m_old, m_new, m_confirm})
            b->clear();
        m_old->setFocus();
    });
    return page;
}

QWidget *AdminScreen::buildRightsTab()
{
    auto *page = new QWidget(m_tabs);
    auto *l = new QVBoxLayout(page);
    auto *top = new QHBoxLayout();
    top->addWidget(new QLabel(tr("User Name:"), page));
    m_rightsUser = new QComboBox(page);
    m_rightsUser->setObjectName(QStringLiteral("Combo1"));
    m_rightsUser->setMinimumWidth(240);
    KeyFilter::install(m_rightsUser, KeyFilterKind::ListOnly);
    top->addWidget(m_rightsUser);
    top->addStretch(1);
    l->addLayout(top);
    auto *grid = new QGridLayout();
    const char *headings[] = {"Save", "Delete", "Reports", "Edit", "Account"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(tr(headings[c]), page), 0, c + 1, Qt::AlignCenter);
    // Row 0 is an all-sections row stored under section 0, and the rows after it follow kSections.
    // m_checks is indexed by section number, not by row: section 9 (array index 6) sits on grid
    // row 8, with boxes named ChkS_9 and so on.
    for (int row = 0; row <= kRightsSections; ++row) {
        const int section = row == 0 ? 0 : kSections[row - 1].first;
        if (row > 0)
            grid->addWidget(new QLabel(tr(kSections[row - 1].second), page), row + 1, 0);
        for (int c = 0; c < 5; ++c) {
            auto *box = new QCheckBox(page);
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kColumns[c])).arg(section));
            grid->addWidget(box, row + 1, c + 1, Qt::AlignCenter);
            m_checks[section][c] = box;
        }
    }
    // Refunds are a right of the sale invoice's section alone.
    grid->addWidget(new QLabel(tr("Refund"), page), 0, 6, Qt::AlignCenter);
    // The refund box goes on the grid row of the sale invoice section, which is its index in
    // kSections plus 2 (one for the heading row, one for the all row). If that section is number
    // 2, at index 1, this gives row 3.
    const int saleRow = int(std::find_if(std::begin(kSections), std::end(kSections),
                                         [](const auto &s) { return s.first == int(RightsSection::SaleInvoice); })
                            - std::begin(kSections)) + 2;
    m_refund = new QCheckBox(page);
    m_refund->setObjectName(QStringLiteral("ChkRefund_%1").arg(int(RightsSection::SaleInvoice)));
    grid->addWidget(m_refund, saleRow, 6, Qt::AlignCenter);
    // Clicking a box in the all row sets that column for every section; the all row itself is
    // never read when saving.
    for (int c = 0; c < 5; ++c)
        connect(m_checks[0][c], &QCheckBox::clicked, this, [this, c](bool on) {
            for (int s = 1; s <= kRightsSections; ++s)
                m_checks[s][c]->setChecked(on);
        });
    grid->setColumnStretch(7, 1);
    l->addLayout(grid);
    auto *save = makeButton(page, "Command8", tr("Save"));
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(save);
    buttons->addStretch(1);
    l->addLayout(buttons);
    l->addStretch(1);
    connect(m_rightsUser, &QComboBox::currentIndexChanged, this, &AdminScreen::pickUser);
    connect(save, &QPushButton::clicked, this, &AdminScreen::saveRights);
    return page;
}

bool AdminScreen::unlocked() const { return !m_tabs->isHidden(); }

void AdminScreen::unlock()
{
    bool ok = false;
    // If the check itself fails, return with no message of our own, and the gate stays shown.
    if (!Guarded([&] { ok = CheckAdminPassword(conn(), m_gate->text()); }))
        return;
    if (!ok) {
        ShowMessage(tr("Password Invalid. Can not login"), MsgIcon::Error, tr("Login"));
        m_gate->setFocus();
        return;
    }
    // Clearing the box keeps the typed password from lingering; clearUser then proposes the next
    // user number for a new user.
    m_gate->clear();
    m_tabs->show();
    clearUser();
    fillUsers();
}

void AdminScreen::fillUsers()
{
    Guarded([this] {
        const GridQuery q = UserGrid();
        FillGrid(conn(), q.sql, q.binds, m_users);
        // Columns 2 and 3 get fixed widths before the columns are fitted to content, and column 3
        // then takes any spare width.
        m_users->setColumnWidthTwips(2, 2000);
        m_users->setColumnWidthTwips(3, 2000);
        m_users->fitColumnsToContent();
        m_users->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    });
}

void AdminScreen::clearUser()
{
    for (QLineEdit *b : {m_uid, m_name, m_details, m_login, m_password})
        b->clear();
    // Not loaded means the next save adds a user; if NextUserNumber fails, the SNO box stays
    // empty.
    m_loaded = false;
    Guarded([this] { m_uid->setText(QString::number(NextUserNumber(conn()))); });
}

void AdminScreen::refuse(const Refusal &r)
{
    // Maps the field keys a Refusal may carry to the boxes it can point at; the confirm box has no
    // key here.
    ShowRefusal(r, {{QStringLiteral("name"), m_name}, {QStringLiteral("password"), m_password},
                    {QStringLiteral("oldPassword"), m_old}, {QStringLiteral("newPassword"), m_new}});
}

void AdminScreen::saveUser()
{
    // m_loaded tells SaveUser whether the SNO names a user being edited or a new one; the SNO text
    // is turned into the id through Val.
    const UserInfo u{qint64(Val(m_uid->text())), m_loaded, m_name->text(), m_details->text(), m_login->text(), m_password->text()};
    UserSaved saved;
    if (!Guarded([&] { saved = SaveUser(conn(), u); }))
        return;
    if (saved.refusal.refused()) {
        refuse(saved.refusal);
        return;
    }
    // The SNO box takes the id SaveUser returns, so later saves and deletes use that id.
    m_uid->setText(QString::number(saved.uid));
    m_password->clear();
    m_loaded = true;  // saved again, it changes this user
    fillUsers();
}

void AdminScreen::deleteUser()
{
    const qint64 uid = qint64(Val(m_uid->text()));
    if (!AskYesNo(tr("Are you sure to delete this user?")))
        return;
    Refusal r;
    // DeleteUser is given the signed-in user's id as well as the one to delete, and any refusal it
    // returns is shown against the form.
    if (!Guarded([&] { r = DeleteUser(conn(), uid, Session::instance().CurrentUserID); }))
        return;
    if (r.refused()) {
        refuse(r);
        return;
    }
    clearUser();
    fillUsers();
}

void AdminScreen::changeAdminPassword()
{
    Refusal r;
    if (!Guarded([&] { r = ChangeAdminPassword(conn(), m_old->text(), m_new->text(), m_confirm->text()); }))
        return;
    if (r.refused()) {
        refuse(r);
        return;
    }
    // After a successful change, the café-wide values are loaded into the session again so it
    // holds what was just saved.
    Guarded([] { LoadCafeGlobals(conn(), Session::instance()); });
    for (QLineEdit *b : {m_old, m_new, m_confirm})
        b->clear();
    ShowMessage(tr("Login Changed"), MsgIcon::Information, tr("Login"));
}

void AdminScreen::pickUser()
{
    // Id of the chosen entry; a value that does not convert gives 0, which saveRights treats as no
    // user chosen.
    m_rightsUid = selectedId(m_rightsUser).toLongLong();
    // The all row is never stored, so it starts cleared for each user.
    for (QCheckBox *b : m_checks[0])
        b->setChecked(false);
    // Value-initialised, so a failed read leaves every box unticked.
    Rights rights{};
    Guarded([&] { rights = UserRights(conn(), m_rightsUid); });
    for (int s = 1; s <= kRightsSections; ++s) {
        // Section s is held at index s-1, and the flags are listed in the same column order as
        // kColumns.
        const SectionRight &r = rights[s - 1];
        const bool flags[] = {r.SV, r.DLT, r.RPT, r.EDT, r.Acc1};
        for (int c = 0; c < 5; ++c)
            m_checks[s][c]->setChecked(flags[c]);
    }
    m_refund->setChecked(rights[int(RightsSection::SaleInvoice) - 1].Refund);
}

void AdminScreen::saveRights()
{
    // No user chosen, so nothing is saved.
    if (m_rightsUid <= 0)
        return;
    Rights rights{};
    for (int s = 1; s <= kRightsSections; ++s)
        rights[s - 1] = SectionRight{m_checks[s][4]->isChecked(), m_checks[s][0]->isChecked(), m_checks[s][3]->isChecked(),
                                     m_checks[s][1]->isChecked(), m_checks[s][2]->isChecked()};
    rights[int(RightsSection::SaleInvoice) - 1].Refund = m_refund->isChecked();
    if (!Guarded([&] { SaveUserRights(conn(), m_rightsUid, rights); }))
        return;
    // The signed-in user's own rights change at once; another user's when they sign in.
    Session &session = Session::instance();
    if (m_rightsUid == session.CurrentUserID)
        session.SectionRights = rights;
    ShowMessage(tr("Record saved"), MsgIcon::Information, tr("Save"));
}

} // namespace qm::admin
