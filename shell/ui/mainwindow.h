#pragma once
#include "common/ui/screenhost.h"
#include "shell/navigation.h"
#include "shell/ui/dashboard.h"
#include "shell/ui/loginscreen.h"
#include "shell/printoptions.h"
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace qm {


// frmMD: the frame every screen opens in, with the menus and the toolbar.
class MainWindow : public QMainWindow, public ScreenHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdi; }

    // How a screen opens (tab: the tab to select, 0 when it has none). Entries
    // whose screen has no opener stay disabled.
    void registerScreen(Screen screen, std::function<void(int tab)> opener);
    bool canOpen(Screen screen) const override { return m_openers.contains(screen); }
    // What "Clear Invoice" (F12) does; disabled until the invoice screen sets it.
    void setClearInvoice(std::function<void()> clear);
    void open(Screen screen, int tab = 0) override;

    // Shows a screen as a maximised child window; returns its frame.
    QMdiSubWindow *addChild(QWidget *screen) override;
    QWidget *hostWidget() override { return this; }

    // Before sign-in: the six top menus and the toolbar disabled.
    void setSignedIn(bool signedIn);
    // Enables menu entries and dashboard buttons from the session's rights.
    void applyRights();
    void showPrintOptions(const PrintOptions &options);

    void showLogin();
    bool signOut() override;
    // Opens the dashboard, loading it (and so the start-of-day work) when it is not open.
    void showDashboard();
    DashboardScreen *dashboard() const { return m_dashboard; }

    QAction *action(const QString &objectName) const;
    // Ends the program; replaced by tests.
    std::function<void()> exitProgram;
    // Runs a menu, toolbar or dashboard command.
    void run(Command command, Screen screen, int tab);

    // Asks every open screen whether it may close; false when one says No.
    bool mayClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void refreshAvailability();
    void toolClicked(const ToolButton &button);
    static QString menuCaption(Screen screen);
    // A child window as the General menu lists it: its caption, and where
    // another open window has the same caption, the menu entry it came from.
    static QString windowListName(const QMdiSubWindow *window, const QList<QMdiSubWindow *> &all);

    QMdiArea *m_mdi;
    QToolBar *m_toolBar = nullptr;
    QList<QMenu *> m_gatedMenus;
    QHash<Screen, std::function<void(int)>> m_openers;
    Screen m_opening = Screen::None;  // the screen being opened, for its child window
    std::function<void()> m_clearInvoice;
    QPointer<DashboardScreen> m_dashboard;
    QPointer<LoginScreen> m_login;
};

} // namespace qm
