/*
 * A fixed-size dialog in which the signed-in user, shown by name, types the previous password and
 * then the new one twice. Each of the three boxes routes its events through the dialog's
 * eventFilter, which selects the box's text on focus. Save hands the three texts and the session
 * to ChangePassword and answers each outcome with a message, moving the focus to the box to
 * correct. Errors thrown on the way are shown, not passed on, and Close rejects the dialog.
 */
#include "shell/ui/changepassword.h"
#include "common/signin.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/sqlerror.h"
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace qm {

ChangePasswordDialog::ChangePasswordDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePW"));
    setWindowTitle(tr("Change Password"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout(this);
    form->setContentsMargins(24, 20, 24, 18);
    form->setVerticalSpacing(10);
    auto *user = new QLabel(Session::instance().CurrentUserName, this);
    user->setObjectName(QStringLiteral("lblUser"));
    user->setStyleSheet(QStringLiteral("font-weight: 700;"));
    form->addRow(tr("User Name:"), user);
    // Builds one password box with the given object name, filtered by this dialog, and adds it as
    // a form row under its caption.
    auto box = [&](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(220);
        e->installEventFilter(this);
        form->addRow(caption, e);
        return e;
    };
    m_previous = box("Text1", tr("Enter Previous Password"));
    m_new = box("Text2", tr("Enter New Password"));
    m_confirm = box("Text3", tr("Confirm New Password"));
    auto *row = new QHBoxLayout();
    auto *save = new QPushButton(tr("Save"), this);
    save->setObjectName(QStringLiteral("Command1"));
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("Command2"));
    // With autoDefault off on both buttons, Enter in a password box does not press Save or Close.
    save->setAutoDefault(false);
    close->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(close);
    form->addRow(row);
    connect(save, &QPushButton::clicked, this, &ChangePasswordDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed at the size hint once every row is in place, so the dialog cannot be resized.
    setFixedSize(sizeHint());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // Placed at a third of the free width and centred in height: with 1920 pixels free and a
        // dialog 420 wide, the left edge lands 500 pixels in.
        move(free.left() + (free.width() - width()) / 3, free.top() + (free.height() - height()) / 2);
    }
}

// Reacts only to focus-in on line edits; selectAll is queued to run after the event is handled, so
// the box's own focus handling finishes first. Every event is still passed on to QDialog.
bool ChangePasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Each box selects its whole text on getting the focus.
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void ChangePasswordDialog::save()
{
    Session &s = Session::instance();
    try {
        // The outcome decides which box gets the focus; only Changed leaves the focus and the
        // boxes as they are.
        switch (ChangePassword(s.Conn(), s, m_previous->text(), m_new->text(), m_confirm->text())) {
        case PasswordChange::PreviousInvalid:
            ShowMessage(tr("Previous Password Invalid. Retype it again please."), MsgIcon::Error, tr("Password"));
            m_previous->setFocus();
            break;
        case PasswordChange::NotConfirmed:
            ShowMessage(tr("New password did not confirme. Correct it please."), MsgIcon::Error, tr("Password"));
            m_confirm->setFocus();
            break;
        case PasswordChange::Empty:
            ShowMessage(tr("The new password cannot be empty. Type a password please."), MsgIcon::Error, tr("Password"));
            m_new->setFocus();
            break;
        case PasswordChange::Changed:
            ShowMessage(tr("Password changed successfully."), MsgIcon::Information, tr("Password"));
            break;
        }
    } catch (const Error &e) {
        ShowMessage(e.message(), MsgIcon::Error, tr("Password"));
    } catch (const std::exception &e) {
        ShowMessage(QString::fromLocal8Bit(e.what()), MsgIcon::Error, tr("Password"));
    }
}

} // namespace qm
