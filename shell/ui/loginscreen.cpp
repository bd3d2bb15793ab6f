/*
 * The sign-in page: a white banner with a close label, and a dark panel with server, user and
 * password boxes, a clickable Server/Client mode label, an administration button and the Login
 * button. Construction also prepares the workstation: it sets the session's folder and computer
 * name, creates the settings folder, and fills the boxes and mode from PrepareWorkstationFiles.
 * eventFilter turns label clicks into actions, unlocks the read-only server box on a double-click
 * and locks it again when it is left, and moves Enter along the boxes. signIn and adminShortcut
 * both connect first and show errors instead of throwing.
 */
#include "shell/ui/loginscreen.h"
#include <QTimer>
#include "common/signin.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/workstation.h"
#include "db/sqlerror.h"
#include <QDir>
#include "common/ui/icons.h"
#include "shell/ui/mainwindow.h"
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {
// Shared style for the three boxes, appended to the panel's sheet; read-only boxes get a grey
// background.
const char *const kBoxStyle =
    "QLineEdit { background: white; border: 1px solid #9fb3bb; border-radius: 4px; padding: 5px 8px;"
    "  font-size: 15px; color: #1b2a30; }"
    "QLineEdit:focus { border: 2px solid #4fb3a2; }"
    "QLineEdit[readOnly=\"true\"] { background: #e9eef0; }";
}

LoginScreen::LoginScreen(MainWindow *main) : QWidget(main), m_main(main)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(tr("Login "));

    // Banner: white band, title, the two lines about the program, and the close label.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("banner"));
    // 118 pixels tall to match the white band and the strip that paintEvent draws at y = 118.
    banner->setFixedHeight(118);
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(40, 12, 20, 12);
    auto *titles = new QVBoxLayout();
    auto *title = new QLabel(tr("Quillmark"), banner);
    title->setObjectName(QStringLiteral("Label4"));
    title->setStyleSheet(QStringLiteral("font-size: 38px; font-weight: 800; color: #1d4e57;"));
    auto *line1 = new QLabel(tr("Restaurant and Café Management"), banner);
    line1->setObjectName(QStringLiteral("Label8"));
    line1->setStyleSheet(QStringLiteral("font-size: 16px; color: #3d6b72;"));
    auto *line2 = new QLabel(tr("Sales  \u00B7  Kitchen  \u00B7  Stock  \u00B7  Accounts"), banner);
    line2->setObjectName(QStringLiteral("Label9"));
    line2->setStyleSheet(QStringLiteral("font-size: 13px; color: #7a9297;"));
    titles->addWidget(title);
    titles->addWidget(line1);
    titles->addWidget(line2);
    bannerRow->addLayout(titles);
    bannerRow->addStretch(1);
    auto *close = new QLabel(QStringLiteral("X"), banner);
    close->setObjectName(QStringLiteral("Label7"));
    close->setToolTip(tr("Close"));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: #8a3b3b; padding: 4px 10px;"));
    // The X label is a plain QLabel; its clicks reach eventFilter, which exits the program.
    close->installEventFilter(this);
    bannerRow->addWidget(close, 0, Qt::AlignTop);
    outer->addWidget(banner);
    outer->addStretch(1);

    // Frame1: the dark panel with the fields.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFixedWidth(520);
    frame->setStyleSheet(QStringLiteral("#Frame1 { background: #22343b; border-radius: 14px; }"
                                        "QLabel { color: #dce8ea; font-size: 14px; }")
                         + QLatin1String(kBoxStyle));
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(34, 30, 34, 26);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    auto caption = [&](const char *name, const QString &text, int row) {
        auto *l = new QLabel(text, frame);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    caption("Label5", tr("Server Name:"), 0);
    caption("Label2", tr("User Name:"), 1);
    caption("Label3", tr("Password:"), 2);
    m_server = new QLineEdit(frame);
    m_server->setObjectName(QStringLiteral("Text1"));
    // Stays read-only until a double-click unlocks it in eventFilter.
    m_server->setReadOnly(true);
    m_server->setToolTip(tr("Double-click to change the server"));
    m_user = new QLineEdit(frame);
    m_user->setObjectName(QStringLiteral("Text2"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("Text3"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 61;"));  // "="
    grid->addWidget(m_server, 0, 1, 1, 2);
    grid->addWidget(m_user, 1, 1, 1, 2);
    grid->addWidget(m_password, 2, 1, 1, 2);

    auto *modeCaption = caption("Label11", tr("Login As:"), 3);
    Q_UNUSED(modeCaption);
    m_mode = new QLabel(frame);
    m_mode->setObjectName(QStringLiteral("Label10"));
    m_mode->setCursor(Qt::PointingHandCursor);
    m_mode->setToolTip(tr("Click to switch between Server and Client"));
    m_mode->setStyleSheet(QStringLiteral("color: #8fe3d3; font-weight: 700; text-decoration: underline;"));
    // Clicks on the mode label are handled in eventFilter, which toggles it.
    m_mode->installEventFilter(this);
    grid->addWidget(m_mode, 3, 1);

    auto *buttons = new QHBoxLayout();
    m_admin = new QToolButton(frame);
    m_admin->setObjectName(QStringLiteral("Image4"));
    m_admin->setIcon(tileIcon(QStringLiteral("\u2699"), QColor(0x55, 0x6b, 0x73), 28));
    m_admin->setIconSize(QSize(26, 26));
    m_admin->setAutoRaise(true);
    m_admin->setToolTip(tr("Administration"));
    m_admin->setEnabled(main->canOpen(Screen::AdminSection));
    connect(m_admin, &QToolButton::clicked, this, &LoginScreen::adminShortcut);
    m_login = new QPushButton(tr("&Login"), frame);
    m_login->setObjectName(QStringLiteral("Command1"));
    m_login->setMinimumSize(130, 38);
    m_login->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2f8f7f; color: white; font-size: 15px; font-weight: 700; border-radius: 6px; }"
        "QPushButton:hover { background: #3aa592; } QPushButton:focus { border: 2px solid #bff2e8; }"));
    connect(m_login, &QPushButton::clicked, this, &LoginScreen::signIn);
    buttons->addStretch(1);
    buttons->addWidget(m_admin);
    buttons->addWidget(m_login);
    grid->addLayout(buttons, 4, 0, 1, 3);

    auto *centre = new QHBoxLayout();
    centre->addStretch(1);
    centre->addWidget(frame);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(2);

    auto *version = new QLabel(tr("Version : %1.%2%3").arg(QM_VERSION_MAJOR).arg(QM_VERSION_MINOR).arg(QM_VERSION_PATCH), this);
    version->setObjectName(QStringLiteral("Label1"));
    version->setStyleSheet(QStringLiteral("color: #cfe0e3; padding: 8px 16px;"));
    outer->addWidget(version, 0, Qt::AlignRight);

    // Each box needs the filter for Enter to move on; the server box also needs it for
    // double-click and focus-out.
    for (QLineEdit *e : {m_server, m_user, m_password})
        e->installEventFilter(this);
    // Tab follows the same path as Enter: server, user, password, then Login.
    setTabOrder(m_server, m_user);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_login);

    // Start-up: the workstation files, then the fields.
    Session &session = Session::instance();
    session.SysFolder = workstation::folder() + QLatin1Char('/');
    session.ComputerName = workstation::computerName();
    // The settings folder is created before PrepareWorkstationFiles runs.
    QDir().mkpath(workstation::settingsFolder());
    const WorkstationStart start = PrepareWorkstationFiles();
    m_user->setText(start.userName);
    m_mode->setText(start.mode);
    // IsServer follows the mode text exactly; any text other than "Server" leaves it false.
    session.IsServer = start.mode == QLatin1String("Server");
    m_server->setText(start.serverName);
}

void LoginScreen::focusPassword()
{
    m_password->setFocus();
}

void LoginScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x2b, 0x3f, 0x46));
    // The picture strip under the banner.
    QLinearGradient strip(0, 118, width(), 118);
    strip.setColorAt(0, QColor(0x2f, 0x8f, 0x7f));
    strip.setColorAt(1, QColor(0xc0, 0x7a, 0x12));
    p.fillRect(QRect(0, 118, width(), 8), strip);
    // 100 / 15 is integer division giving 6, so the white band stops 6 pixels short of the right
    // edge; it is painted after the strip and covers the top 118 pixels.
    p.fillRect(QRect(0, 0, width() - 100 / 15, 118), Qt::white);
}

bool LoginScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mode && event->type() == QEvent::MouseButtonRelease) {
        m_mode->setText(ToggleMode(m_mode->text()));
        Session::instance().IsServer = m_mode->text() == QLatin1String("Server");
        // Consumed: returning true keeps the label from seeing the release.
        return true;
    }
    // Found by object name, so this matches the banner's X label.
    if (watched->objectName() == QLatin1String("Label7") && event->type() == QEvent::MouseButtonRelease) {
        m_main->exitProgram();
        return true;
    }
    if (watched == m_server && event->type() == QEvent::MouseButtonDblClick) {
        m_server->setReadOnly(false);
        m_server->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(192, 255, 192); }"));
        // Not consumed, so the box still receives the double-click itself.
        return false;
    }
    if (watched == m_server && event->type() == QEvent::FocusOut) {
        // Leaving the server box locks it again and clears the green unlocked look.
        lockServerBox();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter moves from server to user to password and signs in from the password box; on any
        // other watched object it is passed on unhandled.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_server)
                m_user->setFocus();
            else if (watched == m_user)
                m_password->setFocus();
            else if (watched == m_password)
                signIn();
            else
                return false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::lockServerBox()
{
    m_server->setReadOnly(true);
    m_server->setStyleSheet(QString());
}

SignInThrottle &LoginScreen::signInThrottle()
{
    // A function-local static, built on first use and shared by every LoginScreen, so its state
    // survives closing and reopening the screen.
    static SignInThrottle throttle;  // for the program's whole run, whichever screen asks
    return throttle;
}

void LoginScreen::signIn()
{
    // Needed because Enter in the password box calls signIn directly, bypassing the disabled Login
    // button.
    if (!m_login->isEnabled())
        return;  // waiting after wrong passwords
    Session &session = Session::instance();
    try {
        // Connects with the typed server and user, taking the server flag from the mode text;
        // failures arrive as exceptions caught below.
        ConnectStep(session, m_server->text(), m_user->text(), m_mode->text() == QLatin1String("Server"));
        const QSqlDatabase db = session.Conn();
        LoadCafeGlobals(db, session);
        // Each line returned by RepairSection9 is shown as its own message before the credentials
        // are checked.
        for (const QString &user : RepairSection9(db))
            ShowMessage(user);
        if (!CheckCredentials(db, session, m_user->text(), m_password->text())) {
            ShowMessage(tr("User Name or Password is incorrect. Can not login."), MsgIcon::Error, tr("Login"));
            m_password->setFocus();
            m_password->selectAll();
            // After a few wrong tries the next one waits a little.
            const auto wait = signInThrottle().failed(m_user->text());
            // A zero wait leaves Login enabled; otherwise the button is re-enabled when the wait
            // ends.
            if (wait.count() > 0) {
                m_login->setEnabled(false);
                // The timer has this screen as its context, so it is dropped if the screen is
                // destroyed first.
                QTimer::singleShot(wait, this, [this] { m_login->setEnabled(true); });
            }
            return;
        }
        signInThrottle().succeeded(m_user->text());
        RememberUser(m_user->text());
        LoadCafeGlobals(db, session);
        m_main->setSignedIn(true);
        m_main->showDashboard();
        // Inside an MDI frame, the frame is closed rather than just this widget.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    } catch (const Error &e) {
        ShowMessage(e.message());
    } catch (const std::exception &e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    }
}

void LoginScreen::adminShortcut()
{
    Session &session = Session::instance();
    try {
        // Stored as sign-in stores them: once connected, without a password.
        ConnectStep(session, m_server->text(), m_user->text(), m_mode->text() == QLatin1String("Server"));
        m_main->open(Screen::AdminSection);
    } catch (const Error &e) {
        // A failed connection keeps the screen open and shows the error.
        ShowMessage(e.message(), MsgIcon::Error, tr("Error loging to SQL server"));
    } catch (const std::exception &e) {
        ShowMessage(QString::fromLocal8Bit(e.what()), MsgIcon::Error, tr("Error loging to SQL server"));
    }
}

} // namespace qm
