/*
 * The dashboard page: a translucent panel of large buttons built from the dashButtons table, each
 * calling MainWindow::run with its entry's command, screen and tab, plus a low-stock button that
 * opens the low-stock screen. applyRights pairs buttons with table entries by position, so
 * m_buttons must keep the table's order. load runs LoadDashboard under a progress dialog, then
 * shows the café's name, the low-stock count, rights, printing options and any failures or
 * warnings. refreshLowStock counts the low stock again on its own.
 */
#include "shell/ui/dashboard.h"
#include "common/messages.h"
#include "common/session.h"
#include "shell/dashboardload.h"
#include "stock/reorder.h"
#include "db/transaction.h"
#include "common/ui/icons.h"
#include "shell/ui/mainwindow.h"
#include <QApplication>
#include <QDateTime>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include "common/ui/screenparts.h"
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

DashboardScreen::DashboardScreen(MainWindow *main) : QWidget(main)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Main"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Frame1"));
    panel->setMaximumWidth(1100);
    // The sheet on the panel styles every tool button inside it, and the cmdLowStock rules
    // override them by object name.
    panel->setStyleSheet(QStringLiteral(
        "#Frame1 { background: rgba(255,255,255,235); border-radius: 18px; }"
        "QToolButton { background: #f7f9fa; border: 1px solid #d5dde2; border-radius: 12px;"
        "  color: #22313a; font-size: 15px; font-weight: 600; padding: 10px 16px; text-align: left; }"
        "QToolButton:hover { background: #e8f3f1; border-color: #5fa89c; }"
        "QToolButton:pressed { background: #d3ebe6; }"
        "QToolButton:focus { border: 2px solid #2f8f7f; }"
        "QToolButton:disabled { color: #9aa7ae; background: #f0f2f3; }"
        "QToolButton#cmdLowStock { background: #fff3dc; border: 1px solid #e3a13b; border-radius: 17px; color: #8a4b00;"
        "  font-size: 14px; padding: 6px 20px; text-align: center; }"
        "QToolButton#cmdLowStock:hover { background: #ffe8bd; }"
        "QToolButton#cmdLowStock:focus { border: 2px solid #c98316; }"
        "QToolButton#cmdLowStock:disabled { color: #b08a5a; background: #fbf3e6; }"));
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 90));
    panel->setGraphicsEffect(shadow);

    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(36, 28, 36, 28);
    box->setSpacing(6);
    m_title = new QLabel(panel);
    m_title->setObjectName(QStringLiteral("Label1"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: 700; color: #1d3b45;"));
    m_title->setWordWrap(true);
    m_version = new QLabel(tr("Verson : %1 . %2").arg(QM_VERSION_MAJOR).arg(QM_VERSION_MINOR), panel);
    m_version->setObjectName(QStringLiteral("Label2"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QStringLiteral("font-size: 12px; color: #6b7c85;"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_version->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->addWidget(m_title);
    box->addWidget(m_version);
    box->addSpacing(10);
    // Items at or under their minimum: shown only when there are some.
    m_lowStock = new QToolButton(panel);
    m_lowStock->setObjectName(QStringLiteral("cmdLowStock"));
    m_lowStock->setToolTip(tr("Items of the main store at or under their minimum quantity"));
    m_lowStock->setFocusPolicy(Qt::StrongFocus);
    m_lowStock->hide();
    connect(m_lowStock, &QToolButton::clicked, this, [main] { main->run(Command::Open, Screen::LowStock, 0); });
    auto *alert = new QHBoxLayout();
    alert->addStretch(1);
    alert->addWidget(m_lowStock);
    alert->addStretch(1);
    box->addLayout(alert);
    box->addSpacing(10);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    const QList<DashButton> &defs = dashButtons();
    for (int i = 0; i < defs.size(); ++i) {
        // Copied so the click lambda below keeps its own entry, independent of the list.
        const DashButton def = defs[i];
        auto *b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(def.objectName));
        b->setText(tr(def.caption));
        b->setIcon(iconFor(b->objectName()));
        b->setIconSize(QSize(38, 38));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setMinimumSize(230, 62);
        b->setMaximumHeight(96);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoRaise(false);
        connect(b, &QToolButton::clicked, this, [main, def] { main->run(def.command, def.screen, def.tab); });
        // Row is i % 5 and column is i / 5: the eighth button, i = 7, goes to row 2 of column 1,
        // and a sixteenth button would open a fourth column.
        grid->addWidget(b, i % 5, i / 5);  // three columns of five, top to bottom
        m_buttons << b;
    }
    box->addLayout(grid, 1);

    outer->addStretch(1);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    // The 1:6:1 stretch keeps the panel near the middle, up to its 1100-pixel maximum width.
    row->addWidget(panel, 6);
    row->addStretch(1);
    outer->addLayout(row, 8);
    outer->addStretch(1);
}

void DashboardScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1d, 0x4e, 0x57));
    g.setColorAt(0.55, QColor(0x2a, 0x6f, 0x73));
    g.setColorAt(1, QColor(0x3d, 0x8b, 0x7d));
    p.fillRect(rect(), g);
    // A quiet pattern of rings, like cups on a counter.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 18), 10));
    for (int i = 0; i < 6; ++i) {
        // Radii run from 120 to 470 in steps of 70, all centred 140 pixels in from the right edge
        // and 90 down.
        const int r = 120 + i * 70;
        p.drawEllipse(QPoint(width() - 140, 90), r, r);
    }
}

void DashboardScreen::applyRights(const MainWindow &main)
{
    const Session &s = Session::instance();
    const QList<DashButton> &defs = dashButtons();
    // Stops at the shorter of the two lists, since buttons and entries are matched by index.
    for (int i = 0; i < defs.size() && i < m_buttons.size(); ++i) {
        const DashButton &d = defs[i];
        // Only Open entries depend on whether the main window can open their screen; entries with
        // other commands count as available.
        const bool available = d.command != Command::Open || main.canOpen(d.screen);
        m_buttons[i]->setEnabled(available && allows(s, d.right));
        // The tooltip explains only the unavailable case; a button disabled by rights alone gets
        // no tooltip.
        m_buttons[i]->setToolTip(available ? QString() : tr("Not available yet"));
    }
    // The low-stock button needs its screen to be openable and the purchase section's RPT right.
    m_lowStock->setEnabled(main.canOpen(Screen::LowStock) && allows(s, Right{int(RightsSection::Purchase), Right::RPT}));
}

void DashboardScreen::showLowStock(int count)
{
    m_lowStock->setText(tr("\u26A0  Low Stock: %1").arg(count));
    // Any count of zero or below hides the button, including the -1 that refreshLowStock keeps
    // when counting fails.
    m_lowStock->setVisible(count > 0);
}

void DashboardScreen::refreshLowStock()
{
    // Like every step of the dashboard load, a failure only leaves the count out.
    const QSqlDatabase db = Session::instance().Conn();
    int count = -1;
    tryStep(db, [&] { count = stock::LowStockCount(db); });
    showLowStock(count);
}

void DashboardScreen::load(MainWindow &main)
{
    Session &s = Session::instance();
    const QDateTime now = QDateTime::currentDateTime();
    DashboardLoadResult r;
    {
        // The block ends the progress dialog before any message box below is shown.
        WorkProgress progress(&main, tr("Start of day"));
        r = LoadDashboard(s.Conn(), s, now.date(), now.time(), progress.steps());
    }

    m_title->setText(s.CafeName);
    showLowStock(r.lowStock);
    main.applyRights();
    main.showPrintOptions(r.print);
    // The failures stay on the status bar for 15 seconds, joined with semicolons.
    if (!r.failures.isEmpty())
        main.statusBar()->showMessage(r.failures.join(QStringLiteral("; ")), 15000);
    if (!r.startOfDay.clockWarning.isEmpty())
        ShowMessage(r.startOfDay.clockWarning, MsgIcon::Warning, tr("System Date"));
    if (!r.startOfDay.backupError.isEmpty())
        ShowMessage(r.startOfDay.backupError, MsgIcon::Warning, tr("Automatic backup"));
    // Focus goes to the first button so the keyboard can start from it.
    if (!m_buttons.isEmpty())
        m_buttons.first()->setFocus();
}

} // namespace qm
