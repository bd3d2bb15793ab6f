/*
 * Clears whole groups of records (purchases, sales, master tables) once the administrator password
 * has been checked. One dialog exists at a time: open creates it when none is alive, or raises the
 * existing one. The checkboxes and the Clear button start disabled, and login enables them only
 * after CheckAdminPassword succeeds. clearSelected asks for confirmation, runs ClearDatabase under
 * a progress display, and then reports the backup file and any lines of r.kept.
 */
#include "admin/ui/cleardatabasescreen.h"
#include "admin/clearing.h"
#include "admin/users.h"
#include "common/messages.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::admin {

namespace {
QSqlDatabase conn() { return Session::instance().Conn(); }
QPointer<ClearDatabaseDialog> &theDialog()
{
    static QPointer<ClearDatabaseDialog> d;
    return d;
}
} // namespace

ClearDatabaseDialog *ClearDatabaseDialog::instance() { return theDialog(); }

ClearDatabaseDialog *ClearDatabaseDialog::open(QWidget *parent)
{
    // WA_DeleteOnClose destroys the dialog on close and the QPointer then reads null, so the next
    // open builds a new, locked dialog with an empty password.
    if (!theDialog())
        theDialog() = new ClearDatabaseDialog(parent);
    theDialog()->show();
    theDialog()->raise();
    theDialog()->activateWindow();
    return theDialog();
}

ClearDatabaseDialog::ClearDatabaseDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataClear"));
    setWindowTitle(tr("Database Managment"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *l = new QVBoxLayout(this);
    auto *g = new QGridLayout();
    g->addWidget(new QLabel(tr("Enter Admin Password:"), this), 0, 0);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text1"));
    m_password->setEchoMode(QLineEdit::Password);
    g->addWidget(m_password, 0, 1);
    auto *loginButton = makeButton(this, "cmdLogin", tr("Login"));
    g->addWidget(loginButton, 0, 2);
    l->addLayout(g);
    m_purchases = new QCheckBox(tr("Delete  Purchase Record"), this);
    m_purchases->setObjectName(QStringLiteral("Check1"));
    m_sales = new QCheckBox(tr("Delete Sale Record"), this);
    m_sales->setObjectName(QStringLiteral("Check2"));
    m_masters = new QCheckBox(tr("Delete Data from Master Tables"), this);
    m_masters->setObjectName(QStringLiteral("Check3"));
    for (QCheckBox *b : {m_purchases, m_sales, m_masters})
        l->addWidget(b);
    auto *note = new QLabel(tr("A backup is taken before anything is cleared. The stock held and what each supplier is "
                               "owed carry over as opening figures. Master records that kept records still refer to, "
                               "and stock items holding stock, are kept."), this);
    note->setWordWrap(true);
    l->addWidget(note);
    m_clear = makeButton(this, "cmdClear", tr("Clear Selected Data"));
    auto *close = makeButton(this, "cmdClose", tr("Close"));
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(close);
    l->addLayout(buttons);
    setFixedWidth(480);
    // The dialog starts locked; only login can enable the choices.
    unlock(false);
    connect(loginButton, &QPushButton::clicked, this, &ClearDatabaseDialog::login);
    connect(m_password, &QLineEdit::returnPressed, this, &ClearDatabaseDialog::login);
    connect(m_clear, &QPushButton::clicked, this, &ClearDatabaseDialog::clearSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void ClearDatabaseDialog::unlock(bool on)
{
    // An explicit initializer_list is needed because the list mixes QCheckBox and QPushButton
    // pointers.
    for (QWidget *w : std::initializer_list<QWidget *>{m_purchases, m_sales, m_masters, m_clear})
        w->setEnabled(on);
}

void ClearDatabaseDialog::login()
{
    bool ok = false;
    // If the check itself fails, the current locked or unlocked state stays as it is.
    if (!Guarded([&] { ok = CheckAdminPassword(conn(), m_password->text()); }))
        return;
    // A wrong password locks the choices again, even after an earlier successful login.
    unlock(ok);
    if (!ok)
        ShowMessage(tr("Password is invalid. Cannot login."), MsgIcon::Error, tr("Login"));
}

void ClearDatabaseDialog::clearSelected()
{
    // clearSelected is public, so the disabled button stands in for the password check when it is
    // called directly.
    if (!m_clear->isEnabled())
        return;
    // The request also carries the signed-in user's ID from the session.
    const ClearRequest request{m_purchases->isChecked(), m_sales->isChecked(), m_masters->isChecked(),
                               Session::instance().CurrentUserID};
    if (!request.purchases && !request.sales && !request.masters) {
        ShowMessage(tr("Nothing is ticked: nothing was cleared."), MsgIcon::Information, tr("data"));
        return;
    }
    if (!AskYesNo(tr("The ticked records will be deleted for good (a backup is taken first). Do you want to go on?"), tr("data")))
        return;
    ClearResult r;
    {
        WorkProgress progress(this, tr("data"));
        if (!Guarded([&] { r = ClearDatabase(conn(), request, QDateTime::currentDateTime(), progress.progress()); }))
            return;
    }
    if (!r.ok()) {
        ShowMessage(r.error, MsgIcon::Error, tr("data"));
        return;
    }
    QString text = tr("Data cleared") + QStringLiteral("\n\n") + tr("Backup taken first: %1").arg(QDir::toNativeSeparators(r.backupFile));
    // Each line in r.kept is added below the backup path, separated by a blank line.
    if (!r.kept.isEmpty())
        text += QStringLiteral("\n\n") + r.kept.join(QLatin1Char('\n'));
    ShowMessage(text, MsgIcon::Information, tr("data"));
}

} // namespace qm::admin
