/*
 * Draws the café's tables as a grid of tiles, one tab per area, and turns keys, touches and drags
 * on them into actions. TableBoard only paints the tiles it is given and emits activated, dropped,
 * placed and areaStep. TableMapScreen reads the map from the database, passes the current area's
 * tiles to the board and answers those signals by opening the invoice screen or by clearing,
 * merging, swapping or moving bills. A four-second timer compares a version number and reloads
 * only when it changed. In edit mode the screen works on a copy, m_editTiles: drags rearrange the
 * copy, and it is written back only by Save or before an area change, while polling pauses.
 */
#include "sales/ui/tablemapscreen.h"
#include "common/cafesettings.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/refusals.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/workstation.h"
#include "db/log.h"
#include "sales/ui/invoicescreen.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::sales {

namespace {

// One map screen per process; the QPointer turns null when the screen is deleted, so open can tell
// whether one already exists.
QPointer<TableMapScreen> &theScreen()
{
    static QPointer<TableMapScreen> s;
    return s;
}

QSqlDatabase conn() { return Session::instance().Conn(); }

constexpr int kCellHeight = 128;   // a finger's tile at 1024x768, six to a row
// Tiles never get narrower than this; kGap is the space between tiles and along the board's edges.
constexpr int kMinCellWidth = 150;
constexpr int kGap = 7;

// label is untranslated source text, translated in the TableMap context when a tile is painted and
// through tr in the legend.
struct Look {
    QColor fill, edge, text;
    const char *label;
};

// The colour of each state; the legend shows the same.
Look lookOf(const MapTile &t)
{
    switch (t.state) {
    case TileState::Open:
        // An open table whose kitchen ticket is printed shows as Ordered; one without a ticket
        // shows as Open.
        return t.ticketPrinted ? Look{QColor(0xe3, 0xf2, 0xfd), QColor(0x1e, 0x88, 0xe5), QColor(0x0d, 0x47, 0xa1), "Ordered"}
                               : Look{QColor(0xff, 0xf3, 0xe0), QColor(0xfb, 0x8c, 0x00), QColor(0xbf, 0x36, 0x0c), "Open"};
    case TileState::ToClear:
        return {QColor(0xf3, 0xe5, 0xf5), QColor(0x8e, 0x24, 0xaa), QColor(0x6a, 0x1b, 0x9a), "Paid, to clear"};
    case TileState::Held:
        return t.heldHere ? Look{QColor(0xe0, 0xf2, 0xf1), QColor(0x00, 0x89, 0x7b), QColor(0x00, 0x4d, 0x40), "Ordering here"}
                          : Look{QColor(0xec, 0xef, 0xf1), QColor(0x90, 0xa4, 0xae), QColor(0x45, 0x5a, 0x64), "Taken by another till"};
    case TileState::Free:
        break;
    }
    // Free, and any state the switch does not return for, gets the green look.
    return {QColor(0xe8, 0xf5, 0xe9), QColor(0x66, 0xbb, 0x6a), QColor(0x1b, 0x5e, 0x20), "Free"};
}

} // namespace

// --- The board ---

TableBoard::TableBoard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mapBoard"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void TableBoard::setTiles(const QList<MapTile> &tiles, bool editing)
{
    m_tiles = tiles;
    m_editing = editing;
    // Keeps the current table if it is still among the new tiles; otherwise the first tile's
    // table, or 0 on an empty board.
    if (!tileOf(m_current))
        m_current = m_tiles.isEmpty() ? 0 : m_tiles.first().table;
    updateGeometry();
    // The minimum height makes the scroll area scroll down rather than squeeze rows.
    setMinimumHeight(rows() * kCellHeight + kGap);
    update();
}

void TableBoard::setNow(const QDateTime &now)
{
    m_now = now;
    update();
}

void TableBoard::setCurrent(qint64 table)
{
    // A table not on the board is ignored, so the current table is always a shown tile or 0.
    if (tileOf(table)) {
        m_current = table;
        update();
    }
}

// The width after one gap is shared by kMapColumns columns, but never below kMinCellWidth.
int TableBoard::cellWidth() const { return std::max(kMinCellWidth, (width() - kGap) / kMapColumns); }

int TableBoard::rows() const
{
    // At least one row even with no tiles; otherwise one more than the highest y.
    int rows = 1;
    for (const MapTile &t : m_tiles)
        rows = std::max(rows, t.y + 1);
    // Room to drag a tile below the others.
    return m_editing ? rows + 1 : rows;
}

QSize TableBoard::sizeHint() const { return {kMapColumns * kMinCellWidth + kGap, rows() * kCellHeight + kGap}; }

QRect TableBoard::cellRect(int x, int y) const
{
    const int w = cellWidth();
    // Each cell starts one gap in and leaves a gap to its right and below; e.g. with w = 160, cell
    // x = 2 starts at 7 + 320 = 327 and is 153 wide.
    return {kGap + x * w, kGap + y * kCellHeight, w - kGap, kCellHeight - kGap};
}

QRect TableBoard::tileRect(qint64 table) const
{
    const MapTile *t = tileOf(table);
    return t ? cellRect(t->x, t->y) : QRect();
}

const MapTile *TableBoard::tileOf(qint64 table) const
{
    for (const MapTile &t : m_tiles)
        if (t.table == table)
            return &t;
    return nullptr;
}

// The first tile whose cell holds the point; a point in a gap gives null.
const MapTile *TableBoard::tileAt(const QPoint &pos) const
{
    for (const MapTile &t : m_tiles)
        if (cellRect(t.x, t.y).contains(pos))
            return &t;
    return nullptr;
}

void TableBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void TableBoard::paintTile(QPainter &p, const MapTile &t, const QRect &r, bool current) const
{
    const Look look = lookOf(t);
    QPainterPath path;
    // Inset by a pixel so the border pen is not cut off at the cell's edge.
    path.addRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(path, look.fill);
    // The current tile gets a 4-pixel border, drawn in the dark colour only while the board has
    // the focus.
    p.setPen(QPen(current && hasFocus() ? QColor(0x1d, 0x4e, 0x57) : look.edge, current ? 4 : 2));
    p.drawPath(path);
    // A band of the state's colour along the top.
    p.save();
    // Clipped to the rounded outline so the band follows the corners.
    p.setClipPath(path);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 6), look.edge);
    p.restore();

    const QRect inner = r.adjusted(12, 12, -12, -8);
    QFont f = font();
    f.setPixelSize(19);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x26, 0x32, 0x38));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, p.fontMetrics().elidedText(t.name, Qt::ElideRight, inner.width()));

    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    const int line = p.fontMetrics().height() + 2;
    // The detail lines start 30 pixels below the top, under the name.
    QRect row(inner.left(), inner.top() + 30, inner.width(), line);
    // Each call draws one line and moves down by the height of its own font, so the 18-pixel
    // amount takes more room than the 13-pixel lines.
    auto text = [&](const QString &s, const QColor &c, bool bold = false, int px = 13) {
        QFont g = f;
        g.setBold(bold);
        g.setPixelSize(px);
        p.setFont(g);
        p.setPen(c);
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(s, Qt::ElideRight, row.width()));
        row.translate(0, p.fontMetrics().height() + 2);
    };
    if (t.state == TileState::Open) {
        text(MoneyText(t.amount), look.text, true, 18);
        text(t.waiter, QColor(0x37, 0x47, 0x4f));
        // Minutes open, measured against the time of the last poll, or the present time before the
        // first setNow; %n picks the plural form.
        QString meta = QCoreApplication::translate("TableMap", "%n min", nullptr, t.minutes(m_now.isValid() ? m_now : QDateTime::currentDateTime()));
        if (t.bills > 1)
            meta += QStringLiteral("  \u00B7  ") + QCoreApplication::translate("TableMap", "%1 bills").arg(t.bills);
        text(meta, QColor(0x54, 0x6e, 0x7a));
    } else {
        QFont g = f;
        g.setBold(true);
        g.setPixelSize(15);
        p.setFont(g);
        p.setPen(look.text);
        // Tiles that are not open show their state's label, wrapped in the room left below the
        // name.
        p.drawText(QRect(row.left(), row.top(), row.width(), inner.bottom() - row.top()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QCoreApplication::translate("TableMap", look.label));
    }
    if (t.state == TileState::Open && t.ticketPrinted) {
        // The kitchen has the order: a small mark in the corner.
        QFont g = f;
        g.setPixelSize(11);
        g.setBold(true);
        p.setFont(g);
        const QString mark = QCoreApplication::translate("TableMap", "\u2713 KITCHEN");
        const int w = p.fontMetrics().horizontalAdvance(mark) + 12;
        // The badge sits 8 pixels in from the right and 28 up from the bottom, as wide as its text
        // plus 12.
        const QRect badge(r.right() - w - 8, r.bottom() - 28, w, 20);
        QPainterPath b;
        b.addRoundedRect(badge, 9, 9);
        p.fillPath(b, look.edge);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, mark);
    }
}

void TableBoard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xfa, 0xfb, 0xfc));
    if (m_editing) {
        // The grid a tile can be dragged to.
        p.setPen(QPen(QColor(0xb0, 0xbe, 0xc5), 1, Qt::DashLine));
        for (int y = 0; y < rows(); ++y)
            for (int x = 0; x < kMapColumns; ++x)
                p.drawRoundedRect(QRectF(cellRect(x, y)).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    }
    for (const MapTile &t : m_tiles) {
        // The dragged tile is drawn faint in its own cell; a full copy follows the pointer after
        // the loop, so it sits above every other tile.
        if (m_dragging && t.table == m_pressed) {
            p.setOpacity(0.35);
            paintTile(p, t, cellRect(t.x, t.y), false);
            p.setOpacity(1);
            continue;
        }
        paintTile(p, t, cellRect(t.x, t.y), t.table == m_current);
    }
    if (m_dragging) {
        if (const MapTile *t = tileOf(m_pressed)) {
            QRect r = cellRect(t->x, t->y);
            r.moveCenter(m_dragPos);
            p.setOpacity(0.9);
            paintTile(p, *t, r, true);
        }
    }
    if (m_tiles.isEmpty()) {
        p.setPen(QColor(0x78, 0x90, 0x9c));
        p.drawText(rect(), Qt::AlignCenter, QCoreApplication::translate("TableMap", "No tables in this area."));
    }
}

namespace {
bool isCtrlTab(QEvent *event)
{
    // ShortcutOverride is caught as well, so Ctrl+Tab is not taken as a shortcut and arrives as a
    // KeyPress.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (k->modifiers() & Qt::ControlModifier);
}
} // namespace

bool TableBoard::event(QEvent *event)
{
    if (isCtrlTab(event)) {
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Backtab or Shift steps back one area; anything else steps forward.
            emit areaStep(k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier) ? -1 : 1);
        }
        return true;
    }
    return QWidget::event(event);
}

// The window area takes Ctrl+Tab for itself before any widget sees it: while
// the board has the focus, it is the board's.
bool TableBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && isCtrlTab(event))
        return event->type() == QEvent::KeyPress ? TableBoard::event(event) : (event->accept(), true);
    return QWidget::eventFilter(watched, event);
}

void TableBoard::focusInEvent(QFocusEvent *event)
{
    // Filtering the whole application only while focused lets the board take Ctrl+Tab first;
    // focusOutEvent removes the filter so other widgets get the key back.
    qApp->installEventFilter(this);
    QWidget::focusInEvent(event);
    update();
}

void TableBoard::focusOutEvent(QFocusEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::focusOutEvent(event);
    update();
}

void TableBoard::moveCurrent(int dx, int dy)
{
    const MapTile *from = tileOf(m_current);
    if (!from) {
        // Without a current tile, the arrow only selects the first tile.
        setCurrent(m_tiles.isEmpty() ? 0 : m_tiles.first().table);
        return;
    }
    // The nearest tile that way: along the row (or column) first, then the closest across.
    const MapTile *best = nullptr;
    int bestScore = 0;
    for (const MapTile &t : m_tiles) {
        // along is how far a tile lies in the direction pressed; tiles behind or level with the
        // current one are skipped.
        const int along = dx != 0 ? (t.x - from->x) * dx : (t.y - from->y) * dy;
        const int across = dx != 0 ? std::abs(t.y - from->y) : std::abs(t.x - from->x);
        if (along <= 0)
            continue;
        // across weighs 100 times along, so with fewer than 100 columns a tile in the same row
        // always wins; e.g. pressing Right from (2,1), tile (5,1) scores 3 and tile (3,2) scores
        // 101.
        const int score = across * 100 + along;
        if (!best || score < bestScore) {
            best = &t;
            bestScore = score;
        }
    }
    // Nothing in that direction: the current tile stays.
    if (best)
        setCurrent(best->table);
}

void TableBoard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveCurrent(-1, 0); break;
    case Qt::Key_Right: moveCurrent(1, 0); break;
    case Qt::Key_Up: moveCurrent(0, -1); break;
    case Qt::Key_Down: moveCurrent(0, 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (tileOf(m_current))
            emit activated(m_current);
        break;
    case Qt::Key_PageUp: emit areaStep(-1); break;
    case Qt::Key_PageDown: emit areaStep(1); break;
    // Other keys go to QWidget and are not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TableBoard::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // Only a left press picks a tile; any other press sets m_pressed to 0, so its release does
    // nothing.
    const MapTile *t = event->button() == Qt::LeftButton ? tileAt(event->position().toPoint()) : nullptr;
    m_pressed = t ? t->table : 0;
    m_pressPos = m_dragPos = event->position().toPoint();
    m_dragging = false;
    if (t)
        setCurrent(t->table);
}

void TableBoard::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed == 0)
        return;
    m_dragPos = event->position().toPoint();
    // A drag begins once the pointer has moved the platform's drag distance.
    if (!m_dragging && (m_dragPos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    update();
}

void TableBoard::mouseReleaseEvent(QMouseEvent *event)
{
    const qint64 pressed = m_pressed;
    const QPoint at = event->position().toPoint();
    // Where it was let go decides, so a drag reads the same however the moves came.
    const bool drag = m_dragging || (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
    m_pressed = 0;
    m_dragging = false;
    update();
    // Nothing was pressed, or it was not the left button: no action.
    if (pressed == 0 || event->button() != Qt::LeftButton)
        return;
    // A short press without a drag opens the tile.
    if (!drag) {
        emit activated(pressed);
        return;
    }
    if (m_editing) {
        const int w = cellWidth();
        // The cell comes from the release point with half a gap taken off; e.g. with w = 160, x =
        // 330 gives (330 − 3) / 160 = 2. The check for negative points matters because integer
        // division would put them in column 0.
        const int x = (at.x() - kGap / 2) / w, y = (at.y() - kGap / 2) / kCellHeight;
        if (at.x() >= 0 && at.y() >= 0 && x < kMapColumns)
            emit placed(pressed, x, y);
        return;
    }
    // Outside edit mode only a drop on another table counts; a drop on a gap or on the same table
    // does nothing.
    if (const MapTile *onto = tileAt(at); onto && onto->table != pressed)
        emit dropped(pressed, onto->table);
}

// --- The screen ---

TableMapScreen *TableMapScreen::instance() { return theScreen(); }

TableMapScreen *TableMapScreen::open(ScreenHost *main)
{
    // Whether a screen existed before this call; an existing screen reloads here, except while
    // editing.
    const bool shown = theScreen();
    TableMapScreen *s = showChild<TableMapScreen>(main, theScreen(), [main] { return new TableMapScreen(main); },
                                                  [](TableMapScreen *m) { m->reload(); });
    if (shown && !s->m_editing)
        s->reload();
    s->m_board->setFocus();
    return s;
}

TableMapScreen::TableMapScreen(ScreenHost *main) : QWidget(main->hostWidget()), m_main(main), m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("frmTableMap"));
    setWindowTitle(tr("Table Map"));
    build();
    // Polling rather than LISTEN/NOTIFY: one way on both databases, no second
    // connection per till, and each poll is one read over the open bills'
    // index and the small map tables; the map is read again only when it changed.
    m_poll->setInterval(4000);
    // The timer runs only while the screen is shown; see showEvent and hideEvent.
    connect(m_poll, &QTimer::timeout, this, &TableMapScreen::poll);
}

void TableMapScreen::build()
{
    setStyleSheet(QStringLiteral(
        "QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
        "QTabBar::tab { min-width: 120px; min-height: 38px; padding: 4px 18px; font-size: 15px; font-weight: 600; }"
        "QTabBar::tab:selected { background: #1d4e57; color: white; border-radius: 6px; }"
        "#mapEditBar { background: #fff8e1; border: 1px solid #ffe082; border-radius: 8px; }"
        "QPushButton { padding: 8px 16px; font-weight: 600; min-height: 26px; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    auto *top = new QHBoxLayout();
    auto *heading = new QLabel(tr("TABLE MAP"), this);
    heading->setObjectName(QStringLiteral("heading"));
    top->addWidget(heading);
    top->addSpacing(16);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabAreas"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    top->addWidget(m_tabs, 1);
    m_edit = makeButton(this, "cmdEditMap", tr("Edit Map"));
    auto *invoice = makeButton(this, "cmdInvoice", tr("Invoice"));
    auto *close = makeButton(this, "cmdCloseMap", tr("Close"));
    top->addWidget(m_edit);
    top->addWidget(invoice);
    top->addWidget(close);
    outer->addLayout(top);
    // The edit bar stays hidden until startEditing.
    outer->addWidget(buildEditBar());

    m_board = new TableBoard(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("mapScroll"));
    scroll->setFocusPolicy(Qt::NoFocus);
    // The board follows the viewport's width, so cellWidth is worked out again on each resize.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_board);
    outer->addWidget(scroll, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(buildLegend());
    bottom->addStretch(1);
    outer->addLayout(bottom);
    m_status = makeStatusLine(this);
    outer->addWidget(m_status);
    auto *help = new QLabel(tr("Arrows: move between tables   |   Enter or a touch: open the table   |   "
                               "Ctrl+Tab, PageUp, PageDown: change area   |   Drag a table onto another: move, swap or merge bills"),
                            this);
    help->setObjectName(QStringLiteral("helpPanel"));
    help->setStyleSheet(QStringLiteral("color: #546e7a; font-size: 11px;"));
    outer->addWidget(help);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int) {
        showArea();
        m_board->setFocus();
    });
    connect(m_board, &TableBoard::areaStep, this, [this](int step) {
        // Wraps around: with 3 tabs at index 0, a step of −1 gives (0 − 1 + 3) % 3 = 2. With a
        // single tab there is nothing to change.
        if (m_tabs->count() > 1)
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + m_tabs->count()) % m_tabs->count());
    });
    connect(m_board, &TableBoard::activated, this, &TableMapScreen::tileActivated);
    connect(m_board, &TableBoard::dropped, this, &TableMapScreen::tileDropped);
    connect(m_board, &TableBoard::placed, this, &TableMapScreen::tilePlaced);
    connect(m_edit, &QPushButton::clicked, this, &TableMapScreen::startEditing);
    connect(invoice, &QPushButton::clicked, this, [this] { m_main->open(Screen::SaleInvoice); });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

QWidget *TableMapScreen::buildEditBar()
{
    m_editBar = new QFrame(this);
    m_editBar->setObjectName(QStringLiteral("mapEditBar"));
    // Two rows, so the bar fits a 1024-pixel screen: the areas, then the tables and Save.
    auto *rows = new QVBoxLayout(m_editBar);
    rows->setContentsMargins(8, 6, 8, 6);
    rows->setSpacing(6);
    auto *row = new QHBoxLayout();
    rows->addLayout(row);
    auto *hint = new QLabel(tr("Drag tables to their places."), m_editBar);
    hint->setStyleSheet(QStringLiteral("font-weight: 700; color: #8d6e00;"));
    row->addWidget(hint);
    m_areaName = new QLineEdit(m_editBar);
    m_areaName->setObjectName(QStringLiteral("txtAreaName"));
    m_areaName->setPlaceholderText(tr("Area name"));
    m_areaName->setMaxLength(40);
    m_areaName->setMinimumWidth(130);
    row->addWidget(m_areaName);
    auto *add = makeButton(m_editBar, "cmdAddArea", tr("Add Area"));
    auto *rename = makeButton(m_editBar, "cmdRenameArea", tr("Rename"));
    auto *remove = makeButton(m_editBar, "cmdDeleteArea", tr("Delete Area"));
    row->addWidget(add);
    row->addWidget(rename);
    row->addWidget(remove);
    row->addStretch(1);
    row = new QHBoxLayout();
    rows->addLayout(row);
    row->addWidget(new QLabel(tr("Move the selected table to:"), m_editBar));
    m_moveArea = new QComboBox(m_editBar);
    m_moveArea->setObjectName(QStringLiteral("cboMoveArea"));
    m_moveArea->setMinimumWidth(120);
    auto *move = makeButton(m_editBar, "cmdMoveToArea", tr("Move Table"));
    row->addWidget(m_moveArea);
    row->addWidget(move);
    row->addSpacing(10);
    m_clearTables = new QCheckBox(tr("Clear paid tables"), m_editBar);
    m_clearTables->setObjectName(QStringLiteral("chkClearTables"));
    m_clearTables->setToolTip(tr("A paid table shows \"Paid, to clear\" until it is touched and marked cleared."));
    row->addWidget(m_clearTables);
    row->addStretch(1);
    auto *save = makeButton(m_editBar, "cmdSaveMap", tr("Save"));
    auto *cancel = makeButton(m_editBar, "cmdCancelMap", tr("Cancel"));
    row->addWidget(save);
    row->addWidget(cancel);
    m_editBar->hide();

    connect(add, &QPushButton::clicked, this, [this] {
        // AddArea's result is cast to a Refusal for changeArea.
        changeArea([this] { return static_cast<Refusal>(AddArea(conn(), m_areaName->text())); });
    });
    connect(rename, &QPushButton::clicked, this, [this] {
        if (areaId() == 0)
            return;
        // Renames the area of the current tab to the typed name.
        changeArea([this] { return RenameArea(conn(), areaId(), m_areaName->text()); });
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const qint64 id = areaId();
        if (id == 0 || !AskYesNo(tr("Do you want to delete the area %1? Its tables go to the first area.").arg(m_tabs->tabText(m_tabs->currentIndex())),
                                 tr("Delete")))
            return;
        // The id is taken when the question is asked; DeleteArea's result is not looked at.
        changeArea([id] {
            DeleteArea(conn(), id);
            return Refusal{};
        });
    });
    connect(move, &QPushButton::clicked, this, &TableMapScreen::moveToArea);
    connect(m_clearTables, &QCheckBox::toggled, this, [this](bool on) {
        // The setting is written at once, but only in edit mode; startEditing sets the box with
        // signals blocked, so loading it writes nothing.
        if (m_editing)
            Guarded([on] { CafeSettings(conn()).setClearTables(on); });
    });
    connect(save, &QPushButton::clicked, this, [this] { stopEditing(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { stopEditing(false); });
    return m_editBar;
}

QWidget *TableMapScreen::buildLegend()
{
    auto *legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("mapLegend"));
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    MapTile sample;
    // Each chip is coloured through lookOf from a sample tile, so the legend matches the tiles.
    auto chip = [&](TileState state, bool ticket, bool here) {
        sample.state = state;
        sample.ticketPrinted = ticket;
        sample.heldHere = here;
        const Look look = lookOf(sample);
        auto *l = new QLabel(tr(look.label), legend);
        l->setStyleSheet(QStringLiteral("background: %1; border: 2px solid %2; border-radius: 6px; padding: 3px 9px; color: %3; font-weight: 600;")
                             .arg(look.fill.name(), look.edge.name(), look.text.name()));
        row->addWidget(l);
    };
    chip(TileState::Free, false, false);
    chip(TileState::Open, false, false);
    chip(TileState::Open, true, false);
    chip(TileState::ToClear, false, false);
    chip(TileState::Held, false, true);
    chip(TileState::Held, false, false);
    return legend;
}

void TableMapScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Polling starts when the screen is shown and stops in hideEvent.
    m_poll->start();
}

void TableMapScreen::hideEvent(QHideEvent *event)
{
    m_poll->stop();
    QWidget::hideEvent(event);
}

void TableMapScreen::poll()
{
    // Behind another screen, or being laid out: nothing to refresh.
    if (m_editing || visibleRegion().isEmpty())
        return;
    // The clock moves at every poll, so the minutes on open tiles tick even without a reload.
    m_board->setNow(QDateTime::currentDateTime());
    try {
        // Only a changed version reloads the map.
        if (TableMapVersion(conn()) != m_version)
            reload();
    } catch (const Error &e) {
        // Tried again at the next poll; a message every few seconds helps nobody.
        logPassedOver(lcProgram(), QStringLiteral("Refreshing the table map"), e);
    }
}

void TableMapScreen::reload()
{
    Guarded([this] {
        // The version first: a change made between the two reads shows at the next poll.
        m_version = TableMapVersion(conn());
        m_map = ReadTableMap(conn(), workstation::computerName());
    });
    m_board->setNow(QDateTime::currentDateTime());
    // Edit Map is enabled only with the edit right on sale masters and only while not editing.
    const SectionRight masters = Session::instance().rights(RightsSection::SaleMasters);
    m_edit->setEnabled(masters.EDT && !m_editing);
    showAreas();
}

void TableMapScreen::showAreas()
{
    // The shown area is kept across the reload; blocking the tab bar keeps each removal and
    // insertion from calling showArea.
    const qint64 keep = m_shownArea;
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_moveArea->clear();
    int index = 0;
    for (int i = 0; i < m_map.areas.size(); ++i) {
        m_tabs->addTab(m_map.areas[i].name);
        m_tabs->setTabData(i, m_map.areas[i].id);
        m_moveArea->addItem(m_map.areas[i].name, m_map.areas[i].id);
        if (m_map.areas[i].id == keep)
            index = i;
    }
    // If the kept area is gone, the first tab is chosen; with no areas the index is −1 and areaId
    // gives 0.
    m_tabs->setCurrentIndex(index);
    showArea();
}

qint64 TableMapScreen::areaId() const
{
    const int i = m_tabs->currentIndex();
    return i >= 0 ? m_tabs->tabData(i).toLongLong() : 0;
}

void TableMapScreen::showArea()
{
    m_shownArea = areaId();
    QList<MapTile> tiles;
    // In edit mode the tiles come from the working copy, otherwise from the map read last.
    for (const MapTile &t : m_editing ? m_editTiles : m_map.tiles)
        if (t.area == m_shownArea)
            tiles << t;
    m_board->setTiles(tiles, m_editing);
}

const MapTile *TableMapScreen::tile(qint64 table) const
{
    for (const MapTile &t : m_editing ? m_editTiles : m_map.tiles)
        if (t.table == table)
            return &t;
    return nullptr;
}

void TableMapScreen::tileActivated(qint64 table)
{
    const MapTile *t = tile(table);
    // In edit mode a touch only rearranges, so nothing opens.
    if (m_editing || !t)
        return;
    if (t->state == TileState::ToClear) {
        // A paid table asks whether it was cleared; the reload then shows its new state.
        if (AskYesNo(tr("%1 was paid. Has it been cleared?").arg(t->name), tr("Cleared"), true)) {
            Guarded([table] { ClearTable(conn(), table); });
            reload();
        }
        return;
    }
    InvoiceScreen *invoice = InvoiceScreen::open(m_main);
    invoice->openTable(table);
}

void TableMapScreen::tileDropped(qint64 from, qint64 to)
{
    const MapTile *source = tile(from), *target = tile(to);
    if (!source || !target)
        return;
    const QString fromName = source->name, toName = target->name;
    Refusal refusal;
    bool done = false;
    // Both tables have bills: merging is offered first, and swapping only if the merge is
    // declined. The swap goes through MoveTable.
    if (source->bills > 0 && target->bills > 0) {
        if (AskYesNo(tr("Do you want to merge the bill of %1 into the bill of %2?").arg(fromName, toName), tr("Merge"))) {
            Guarded([&] {
                refusal = MergeTables(conn(), from, to, Actor::current());
                done = !refusal.refused();
            });
            if (done)
                m_status->setText(tr("The bill of %1 was merged into the bill of %2.").arg(fromName, toName));
        } else if (AskYesNo(tr("Do you want to swap the bills of %1 and %2?").arg(fromName, toName), tr("Swap"))) {
            Guarded([&] {
                refusal = MoveTable(conn(), from, to, workstation::computerName());
                done = !refusal.refused();
            });
            if (done)
                m_status->setText(tr("The bills of %1 and %2 were swapped.").arg(fromName, toName));
        }
    } else if (source->bills == 0
               || AskYesNo(tr("Do you want to move the bill of %1 to %2?").arg(fromName, toName), tr("Swap"))) {
        // A table without a bill is refused by the move itself, before it writes anything.
        Guarded([&] {
            refusal = MoveTable(conn(), from, to, workstation::computerName());
            done = !refusal.refused();
        });
        if (done)
            m_status->setText(tr("The bill of %1 moved to %2.").arg(fromName, toName));
    }
    // The refusal is shown whichever branch ran; if every question was declined, nothing was
    // submitted.
    ShowRefusal(refusal);
    reload();
    // The selection moves to the target table after the reload.
    m_board->setCurrent(to);
}

QPoint TableMapScreen::freeCell(qint64 area) const
{
    // Cells are numbered row by row as y × kMapColumns + x; the first number not taken gives the
    // free cell.
    QSet<int> taken;
    for (const MapTile &t : m_editTiles)
        if (t.area == area)
            taken.insert(t.y * kMapColumns + t.x);
    int i = 0;
    while (taken.contains(i))
        ++i;
    return {i % kMapColumns, i / kMapColumns};
}

void TableMapScreen::tilePlaced(qint64 table, int x, int y)
{
    if (!m_editing)
        return;
    MapTile *moved = nullptr, *there = nullptr;
    // The moved tile is found by its table number in any area; only tiles in the shown area can
    // occupy the target cell.
    for (MapTile &t : m_editTiles) {
        if (t.table == table)
            moved = &t;
        else if (t.area == m_shownArea && t.x == x && t.y == y)
            there = &t;
    }
    if (!moved)
        return;
    // A tile dropped on another: the two change places.
    if (there) {
        // The tile already in the cell takes the moved tile's old place.
        there->x = moved->x;
        there->y = moved->y;
    }
    moved->x = x;
    moved->y = y;
    showArea();
    m_board->setCurrent(table);
}

void TableMapScreen::moveToArea()
{
    const qint64 table = m_board->currentTable();
    const qint64 area = m_moveArea->currentData().toLongLong();
    // A move to the area already shown does nothing.
    if (!m_editing || table == 0 || area == m_shownArea)
        return;
    const QPoint cell = freeCell(area);
    for (MapTile &t : m_editTiles)
        if (t.table == table) {
            t.area = area;
            t.x = cell.x();
            t.y = cell.y();
        }
    showArea();
}

void TableMapScreen::startEditing()
{
    if (!Session::instance().rights(RightsSection::SaleMasters).EDT)
        return;
    // The map is read again first, so the working copy starts from the database.
    reload();
    m_editing = true;
    m_editTiles = m_map.tiles;
    {
        // Signals are blocked so showing the stored setting does not write it back.
        const QSignalBlocker block(m_clearTables);
        m_clearTables->setChecked(m_map.clearing);
    }
    m_editBar->show();
    m_edit->setEnabled(false);
    m_status->setText(tr("Editing the map: drag tables to their places, then Save."));
    showArea();
    m_board->setFocus();
}

void TableMapScreen::stopEditing(bool save)
{
    if (save) {
        QList<TilePlace> places;
        for (const MapTile &t : std::as_const(m_editTiles))
            places << TilePlace{t.table, t.area, t.x, t.y};
        Refusal refusal;
        // When the save fails or is refused, edit mode stays on and the working copy is kept.
        if (!Guarded([&] { refusal = SaveTilePlaces(conn(), places); }) || ShowRefusal(refusal))
            return;
    }
    m_editing = false;
    m_editBar->hide();
    m_status->setText(save ? tr("The map was saved.") : QString());
    reload();
    m_board->setFocus();
}

// An area change goes to the database, so the places moved so far are saved first, and the change
// runs only if that save is not refused.
void TableMapScreen::changeArea(const std::function<Refusal()> &change)
{
    if (!m_editing)
        return;
    QList<TilePlace> places;
    for (const MapTile &t : std::as_const(m_editTiles))
        places << TilePlace{t.table, t.area, t.x, t.y};
    Refusal refusal;
    // The places moved so far are kept with the area's change.
    if (!Guarded([&] {
            refusal = SaveTilePlaces(conn(), places);
            if (!refusal.refused())
                refusal = change();
        })
        || ShowRefusal(refusal))
        return;
    m_areaName->clear();
    // Editing is off during the reload, so it rereads and shows the stored map; then the copy is
    // taken again from it, and Edit Map, which reload enabled, is disabled again.
    m_editing = false;
    reload();
    m_editing = true;
    m_editTiles = m_map.tiles;
    m_edit->setEnabled(false);
    showAreas();
}

} // namespace qm::sales
