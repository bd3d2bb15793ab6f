/*
 * Builds the first-run dialog and turns its Create press into a new café database. The constructor
 * lays out a choice of demo or empty café, the café name, the money decimals and two password
 * pairs, and ties Create to create() and Not Now to reject(). create() copies the boxes into
 * setup::CreateOptions, lets setup::CheckNewCafe refuse bad input, and only then runs
 * setup::CreateCafe under a progress window. The dialog is accepted only after the café was
 * created, so exec() returns Accepted only in that case.
 */
#include "admin/ui/firstrunscreen.h"
#include "admin/ui/moneydecimalsbox.h"
#include "admin/setup.h"
#include "common/messages.h"
#include "common/ui/refusals.h"
#include "common/ui/screenparts.h"
#include "db/sqlerror.h"
#include <QButtonGroup>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

// The DataSource is kept by value in m_source so that create() can hand it to setup::CreateCafe
// after the caller's copy is gone.
FirstRunDialog::FirstRunDialog(const DataSource &source, QWidget *parent) : QDialog(parent), m_source(source)
{
    // Each widget gets an object name so that it can be found by name instead of through the
    // private members.
    setObjectName(QStringLiteral("frmFirstRun"));
    setWindowTitle(tr("Quillmark - a new café"));
    // A fixed-size dialog with a title and a close button only; the close button rejects the
    // dialog, just as Not Now does.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);

    auto *heading = new QLabel(tr("Welcome to Quillmark"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 700;"));
    layout->addWidget(heading);
    // The database path is shown with the platform's separators and can be selected with the
    // mouse, so the user can copy where the café will live.
    auto *intro = new QLabel(tr("There is no café on this computer yet. Quillmark keeps it in\n%1\nCreate it now:")
                                 .arg(QDir::toNativeSeparators(source.sqlitePath)),
                             this);
    intro->setObjectName(QStringLiteral("lblWhere"));
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(intro);

    m_demo = new QRadioButton(tr("&Demo café: a menu, stock, recipes and suppliers to try the program with"), this);
    m_demo->setObjectName(QStringLiteral("optDemo"));
    m_empty = new QRadioButton(tr("&Empty café: only what you enter yourself"), this);
    m_empty->setObjectName(QStringLiteral("optEmpty"));
    // Demo is the preselected kind; the button group keeps exactly one of the two checked.
    m_demo->setChecked(true);
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_demo);
    kinds->addButton(m_empty);
    layout->addWidget(m_demo);
    layout->addWidget(m_empty);

    auto *form = new QFormLayout();
    form->setVerticalSpacing(8);
    // A helper that adds a named, captioned line edit to the form, masked when secret. It captures
    // form and this by reference, so it is only valid inside this constructor.
    auto box = [&](const char *name, const QString &caption, bool secret) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(260);
        form->addRow(caption, e);
        return e;
    };
    m_cafeName = box("txtCafeName", tr("Name of the café"), false);
    m_cafeName->setText(tr("Quillmark Café"));
    // Starts at 0 decimals, the item whose data is 0 in MakeMoneyDecimalsBox.
    m_decimals = admin::MakeMoneyDecimalsBox(this, 0);
    form->addRow(tr("Decimals of its money"), m_decimals);
    m_userPassword = box("txtUserPassword", tr("Password of the user Admin"), true);
    m_userRepeat = box("txtUserPassword2", tr("The same again"), true);
    m_adminPassword = box("txtAdminPassword", tr("Administrator password"), true);
    m_adminRepeat = box("txtAdminPassword2", tr("The same again"), true);
    layout->addLayout(form);

    auto *note = new QLabel(tr("You sign in as Admin with the first password. The administrator password opens the\n"
                               "administration section (users, rights, backups). Keep both safe: they cannot be shown\n"
                               "again. A till that shares a PostgreSQL server: choose Not Now and type the server's\n"
                               "name in the sign-in screen."),
                            this);
    note->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(note);

    auto *row = new QHBoxLayout();
    auto *create = new QPushButton(tr("&Create"), this);
    create->setObjectName(QStringLiteral("cmdCreate"));
    // Create is the default button, so Enter in any box presses it; Not Now is kept from becoming
    // the default when it takes focus.
    create->setDefault(true);
    auto *later = new QPushButton(tr("&Not Now"), this);
    later->setObjectName(QStringLiteral("cmdNotNow"));
    later->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(create);
    row->addWidget(later);
    layout->addLayout(row);
    connect(create, &QPushButton::clicked, this, &FirstRunDialog::create);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    // Focus goes to the first password because the café name already has a text.
    m_userPassword->setFocus();
    // Fixed to the size hint only after every widget is in place, so nothing is clipped.
    setFixedSize(sizeHint());
}

void FirstRunDialog::create()
{
    setup::CreateOptions options;
    options.cafeName = m_cafeName->text();
    options.moneyDecimals = admin::MoneyDecimalsOf(m_decimals);
    options.userPassword = m_userPassword->text();
    options.adminPassword = m_adminPassword->text();
    // The repeat boxes go only to the check; CreateOptions carries one copy of each password.
    Refusal refusal = setup::CheckNewCafe(options, m_userRepeat->text(), m_adminRepeat->text());
    refusal.title = windowTitle();
    // The keys name the fields that CheckNewCafe may blame, each mapped to the box that belongs to
    // it. A refusal stops here before anything is written.
    if (ShowRefusal(refusal, {{QStringLiteral("cafeName"), m_cafeName}, {QStringLiteral("userPassword"), m_userPassword},
                              {QStringLiteral("adminPassword"), m_adminPassword}}))
        return;
    bool created = false;
    {
        // The progress window is scoped to this block, so it closes before the success message
        // appears.
        WorkProgress progress(this, windowTitle());
        // Guarded's result decides whether the café was created; the demo choice is read at the
        // moment Create is pressed.
        created = Guarded([&] { setup::CreateCafe(m_source, options, m_demo->isChecked(), progress.progress()); },
                          windowTitle());
    }
    // On failure the dialog stays open, so the user can correct the input and press Create again.
    if (!created)
        return;
    ShowMessage(tr("The café is ready. Sign in as Admin with the password you chose."), MsgIcon::Information,
                windowTitle());
    // Accepting is reserved for this path, after a successful creation.
    accept();
}

} // namespace qm
