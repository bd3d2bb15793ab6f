/*
 * Runs the program's main frame, where every screen opens as a maximised child of an MDI area.
 * Screens become reachable by registering an opener per Screen. The menus and toolbar are built
 * from the tables in topMenus, menuEntries and toolButtons, and every entry ends in run(), which
 * dispatches on its Command. refreshAvailability enables entries from the registered openers and
 * the session's rights, while setSignedIn gates the sign-in menus and the toolbar as a whole.
 * Exit, closing the frame and signOut all ask each open screen first, so one refusal keeps
 * everything open.
 */
#include "shell/ui/mainwindow.h"
#include "common/ui/keyfilters.h"
#include <QCloseEvent>
#include "shell/ui/changepassword.h"
#include "shell/ui/loginscreen.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/sqlerror.h"
#include "shell/startofday.h"
#include "shell/ui/dashboard.h"
#include "common/ui/icons.h"
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace qm {

namespace {
// Tooltip for menu entries and tool buttons whose screen has no opener, or for Clear Invoice
// before the invoice screen sets its action.
const char *const kNotYet = "Not available yet";
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMD"));
    setWindowTitle(tr("Quillmark System"));
    setWindowIcon(tileIcon(QStringLiteral("Q"), QColor(0x2f, 0x8f, 0x7f), 32));
    m_mdi->setObjectName(QStringLiteral("mdi"));
    m_mdi->setBackground(QColor(0x26, 0x32, 0x38));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // The default ends the event loop with code 0; the member is public, so other code can replace
    // it.
    exitProgram = [] { QApplication::exit(0); };
    PressButtonsOnEnter();
    SkipLockedBoxes();

    // The tab argument is ignored; showDashboard brings back an open dashboard instead of making a
    // second one.
    registerScreen(Screen::Dashboard, [this](int) { showDashboard(); });
    // The password dialog runs modally with exec() and is not added as an MDI child.
    registerScreen(Screen::ChangePassword, [this](int) {
        ChangePasswordDialog dialog(this);
        dialog.exec();
    });
    // The menus and toolbar must exist before setSignedIn, which dereferences m_toolBar;
    // refreshAvailability calls made by the registrations above find no actions yet and skip them.
    buildMenus();
    buildToolBar();
    statusBar()->setSizeGripEnabled(false);
    setSignedIn(false);
    // Example: an available area of 1920x1040 gives a window of 1728x936.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
}

void MainWindow::registerScreen(Screen screen, std::function<void(int)> opener)
{
    // QHash::insert replaces any earlier opener for the same screen; the refresh then enables its
    // entries.
    m_openers.insert(screen, std::move(opener));
    refreshAvailability();
}

void MainWindow::setClearInvoice(std::function<void()> clear)
{
    m_clearInvoice = std::move(clear);
    refreshAvailability();
}

void MainWindow::open(Screen screen, int tab)
{
    // A screen without an opener is ignored silently, since its entries are already disabled.
    const auto it = m_openers.constFind(screen);
    if (it == m_openers.constEnd())
        return;
    // Saved and restored around the opener so an opener that opens another screen leaves the outer
    // screen's value in place for its own addChild.
    const Screen outer = m_opening;
    m_opening = screen;
    (*it)(tab);
    m_opening = outer;
}

QMdiSubWindow *MainWindow::addChild(QWidget *screen)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(screen);
    // Stores the menu caption of the screen being opened; windowListName uses it to tell apart
    // windows with equal titles.
    sub->setProperty("qmMenuCaption", menuCaption(m_opening));
    sub->setWindowIcon(windowIcon());
    // Closing the frame deletes it and the screen, which is what nulls the QPointer members for
    // the dashboard and login.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

QAction *MainWindow::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void MainWindow::buildMenus()
{
    // Keyed by object name so each entry's menu field finds its top menu.
    QHash<QString, QMenu *> tops;
    for (const TopMenu &t : topMenus()) {
        QMenu *menu = menuBar()->addMenu(tr(t.caption));
        menu->setObjectName(QString::fromLatin1(t.objectName));
        menu->setToolTipsVisible(true);
        tops.insert(menu->objectName(), menu);
        // Only these menus are switched by setSignedIn; the other top menus stay enabled.
        if (t.needsSignIn)
            m_gatedMenus << menu;
    }
    QHash<QString, QMenu *> submenus;
    QHash<QString, QActionGroup *> groups;
    for (const MenuEntry &e : menuEntries()) {
        QMenu *top = tops.value(QString::fromLatin1(e.menu));
        QMenu *target = top;
        if (e.submenu) {
            // The key joins top menu and submenu, so submenus with the same caption under
            // different top menus stay separate.
            const QString key = QString::fromLatin1(e.menu) + QLatin1Char('/') + QString::fromLatin1(e.submenu);
            target = submenus.value(key);
            if (!target) {
                // The separator is only honoured for the entry that creates the submenu; on later
                // entries of an existing submenu it has no effect.
                if (e.separatorBefore)
                    top->addSeparator();
                target = top->addMenu(tr(e.submenu));
                // Spaces are dropped, so a submenu captioned "Stock Reports" is named
                // "mnuStockReports".
                target->setObjectName(QStringLiteral("mnu") + QString::fromLatin1(e.submenu).remove(QLatin1Char(' ')));
                target->setToolTipsVisible(true);
                submenus.insert(key, target);
                // One group per submenu; a QActionGroup is exclusive by default, so checking one
                // of its actions unchecks the others.
                groups.insert(key, new QActionGroup(target));
            }
        } else if (e.separatorBefore) {
            top->addSeparator();
        }
        QAction *a = target->addAction(tr(e.caption));
        a->setObjectName(QString::fromLatin1(e.objectName));
        if (e.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        const bool option = e.command == Command::PrinterLaser || e.command == Command::PrinterThermal
                            || e.command == Command::PrintDirect || e.command == Command::PrintView;
        if (option) {
            a->setCheckable(true);
            // The printer choices join their submenu's group, so only one of them in that submenu
            // stays checked.
            groups.value(QString::fromLatin1(e.menu) + QLatin1Char('/') + QString::fromLatin1(e.submenu))->addAction(a);
        }
        const MenuEntry entry = e;
        connect(a, &QAction::triggered, this, [this, entry] {
            // ActOnlyWith entries stay enabled and refuse silently at trigger time; Gate::Enable
            // entries are disabled instead in refreshAvailability.
            if (entry.gate == Gate::ActOnlyWith && !allows(Session::instance(), entry.right))
                return;
            run(entry.command, entry.screen, entry.tab);
        });
    }
    // The General menu also lists the open child windows.
    QMenu *general = tops.value(QStringLiteral("mnuGeneral"));
    // The window list is rebuilt on every show: entries marked with the property are removed
    // first, so stale windows never linger.
    connect(general, &QMenu::aboutToShow, this, [this, general] {
        for (QAction *a : general->actions())
            if (a->property("qmWindowEntry").toBool())
                general->removeAction(a), a->deleteLater();
        const auto windows = m_mdi->subWindowList();
        if (windows.isEmpty())
            return;
        QAction *sep = general->addSeparator();
        sep->setProperty("qmWindowEntry", true);
        int n = 0;
        for (QMdiSubWindow *w : windows) {
            // Numbered with a mnemonic, e.g. "&1 Stock Card"; from ten on, only the first digit
            // becomes the shortcut.
            QAction *a = general->addAction(QStringLiteral("&%1 %2").arg(++n).arg(windowListName(w, windows)));
            a->setProperty("qmWindowEntry", true);
            a->setCheckable(true);
            a->setChecked(w == m_mdi->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, w] { m_mdi->setActiveSubWindow(w); });
        }
    });
}

QString MainWindow::menuCaption(Screen screen)
{
    // Uses the first Open entry for the screen, with the ampersands stripped; a screen with no
    // menu entry gets an empty caption.
    for (const MenuEntry &e : menuEntries())
        if (e.command == Command::Open && e.screen == screen)
            return tr(e.caption).remove(QLatin1Char('&'));
    return QString();
}

QString MainWindow::windowListName(const QMdiSubWindow *window, const QList<QMdiSubWindow *> &all)
{
    // Two screens may carry the same caption (the cash sale and the sale
    // report): the list then adds the menu entry each was opened from.
    const QString title = window->windowTitle();
    const QString entry = window->property("qmMenuCaption").toString();
    // An empty caption or one equal to the trimmed title adds nothing, so the plain title is used.
    if (entry.isEmpty() || entry == title.trimmed())
        return title;
    // Example: two windows titled "Sale", one opened from "Sales Report", list as "Sale" and "Sale
    // (Sales Report)".
    for (const QMdiSubWindow *other : all)
        if (other != window && other->windowTitle() == title)
            return QStringLiteral("%1 (%2)").arg(title, entry);
    return title;
}

void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(30, 30));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolButton &b : toolButtons()) {
        const QString key = QString::fromLatin1(b.key);
        QAction *a = m_toolBar->addAction(iconFor(key), tr(b.caption));
        a->setObjectName(key);
        // Spare buttons are narrowed to 8 pixels and connected like the others, and run does
        // nothing for Command::Nothing.
        if (b.command == Command::Nothing) {
            // The two spare buttons: present, without caption, doing nothing.
            if (QWidget *w = m_toolBar->widgetForAction(a))
                w->setFixedWidth(8);
        }
        const ToolButton button = b;
        connect(a, &QAction::triggered, this, [this, button] { toolClicked(button); });
    }
}

void MainWindow::toolClicked(const ToolButton &button)
{
    // Tool buttons are not disabled by rights; a click without the right is dropped silently.
    if (!allows(Session::instance(), button.right))
        return;
    run(button.command, button.screen, button.tab);
}

void MainWindow::run(Command command, Screen screen, int tab)
{
    // Fetched once for all cases, even those that never touch the database.
    const QSqlDatabase db = Session::instance().Conn();
    switch (command) {
    case Command::Open:
        open(screen, tab);
        break;
    case Command::Exit:
        if (mayClose())
            exitProgram();
        break;
    case Command::DatabaseUpdate:
    case Command::SqlViewsUpdate:
        try {
            QStringList failures;
            // Only the database update returns failures; the views update reports problems only by
            // throwing.
            if (command == Command::DatabaseUpdate)
                failures = DatabaseUpdate(db);
            else
                SqlViewsUpdate(db);
            if (!failures.isEmpty())
                ShowMessage(failures.join(QLatin1Char('\n')), MsgIcon::Error);
        } catch (const Error &e) {
            ShowMessage(e.message(), MsgIcon::Error);
        }
        break;
    case Command::ClearInvoice:
        if (m_clearInvoice)
            m_clearInvoice();
        break;
    case Command::PrinterLaser:
    case Command::PrinterThermal:
        try {
            StorePrinter(db, command == Command::PrinterLaser);
        } catch (const Error &e) {
            // Nothing stored: the check mark stays where it was.
            ShowMessage(e.message(), MsgIcon::Error);
            // Qt has already checked the clicked action before triggered fires, so the session's
            // values are pushed back onto both groups.
            showPrintOptions({Session::instance().LaserPrinter, !Session::instance().PrintDirect});
            break;
        }
        action(QString::fromLatin1(command == Command::PrinterLaser ? "mnuLaserPrinter" : "mnuThermalPrinter"))->setChecked(true);
        // The session changes only after the choice has been stored.
        Session::instance().LaserPrinter = command == Command::PrinterLaser;
        break;
    case Command::PrintDirect:
    case Command::PrintView:
        try {
            StorePrintMode(db, command == Command::PrintView);
        } catch (const Error &e) {
            ShowMessage(e.message(), MsgIcon::Error);
            showPrintOptions({Session::instance().LaserPrinter, !Session::instance().PrintDirect});
            break;
        }
        action(QString::fromLatin1(command == Command::PrintView ? "mnuPrintView" : "mnuPrintDirect"))->setChecked(true);
        // Direct sets PrintDirect to true; View sets it to false.
        Session::instance().PrintDirect = command == Command::PrintDirect;
        break;
    case Command::MakerWebsite:
        QDesktopServices::openUrl(QUrl(makerWebsite()));
        break;
    case Command::Nothing:
        break;
    }
}

void MainWindow::setSignedIn(bool signedIn)
{
    // Enables whole menus and the toolbar only; each action's own enabled state is left as
    // refreshAvailability set it.
    for (QMenu *m : m_gatedMenus)
        m->setEnabled(signedIn);
    m_toolBar->setEnabled(signedIn);
}

void MainWindow::refreshAvailability()
{
    const Session &s = Session::instance();
    for (const MenuEntry &e : menuEntries()) {
        QAction *a = action(QString::fromLatin1(e.objectName));
        // Only Open and Clear Invoice entries depend on what is registered; other commands keep
        // their built state.
        if (!a || (e.command != Command::Open && e.command != Command::ClearInvoice))
            continue;
        const bool available = e.command == Command::ClearInvoice ? bool(m_clearInvoice) : canOpen(e.screen);
        a->setToolTip(available ? QString() : tr(kNotYet));
        // Unavailable entries get the "not yet" tooltip, and available Gate::Enable entries still
        // need the session's right.
        a->setEnabled(available && (e.gate != Gate::Enable || allows(s, e.right)));
    }
    for (const ToolButton &b : toolButtons()) {
        QAction *a = action(QString::fromLatin1(b.key));
        if (!a || b.command != Command::Open)
            continue;
        const bool available = canOpen(b.screen);
        a->setEnabled(available);
        // Tool buttons are enabled only by availability; rights are checked at click time in
        // toolClicked.
        a->setToolTip(available ? tr(b.caption) : tr(kNotYet));
    }
    // Null when the dashboard was never opened or its window has been deleted.
    if (m_dashboard)
        m_dashboard->applyRights(*this);
}

void MainWindow::applyRights()
{
    refreshAvailability();
}

bool MainWindow::mayClose()
{
    // Each open screen is asked as its own Close asks (an unsaved invoice);
    // one answer of No keeps the program open.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (!sub->widget())
            continue;
        // A close event is accepted by default, so a screen that does not handle it agrees;
        // sending it to the widget itself closes nothing.
        QCloseEvent ask;
        QApplication::sendEvent(sub->widget(), &ask);
        if (!ask.isAccepted()) {
            // The refusing screen is brought to the front.
            m_mdi->setActiveSubWindow(sub);
            return false;
        }
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::showPrintOptions(const PrintOptions &o)
{
    // setChecked emits toggled but not triggered, so updating the checks does not call run or
    // store the choice again.
    Session::instance().LaserPrinter = o.laser;
    Session::instance().PrintDirect = !o.viewOnScreen;
    action(QString::fromLatin1(o.laser ? "mnuLaserPrinter" : "mnuThermalPrinter"))->setChecked(true);
    action(QString::fromLatin1(o.viewOnScreen ? "mnuPrintView" : "mnuPrintDirect"))->setChecked(true);
}

void MainWindow::showLogin()
{
    // The login's parent widget is the sub-window addChild made for it.
    if (m_login) {
        m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_login->parentWidget()));
        return;
    }
    m_login = new LoginScreen(this);
    addChild(m_login);
    setSignedIn(false);
    m_login->focusPassword();
}

bool MainWindow::signOut()
{
    // One by one, as the screens' own Close would: a No stops here with the rest open.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        // close() lets each screen refuse; windows closed before the refusal stay closed.
        if (!sub->close()) {
            m_mdi->setActiveSubWindow(sub);
            return false;
        }
    }
    m_dashboard = nullptr;  // closed, deleted when the event loop comes back
    // The session is reset only once every window has agreed to close.
    Session::instance().reset();
    showLogin();
    return true;
}

void MainWindow::showDashboard()
{
    if (m_dashboard) {
        // An open dashboard only refreshes its low-stock list; load runs only when it is first
        // created.
        m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_dashboard->parentWidget()));
        m_dashboard->refreshLowStock();
        return;
    }
    m_dashboard = new DashboardScreen(this);
    addChild(m_dashboard);
    m_dashboard->load(*this);
}

} // namespace qm
