#pragma once
#include "sales/tablemap.h"
#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTimer;

namespace qm {
class ScreenHost;
}

namespace qm::sales {

// The tiles of one area on the grid: painted, driven by keys, clicks and drags.
class TableBoard : public QWidget {
    Q_OBJECT
public:
    explicit TableBoard(QWidget *parent);
    void setTiles(const QList<MapTile> &tiles, bool editing);
    void setNow(const QDateTime &now);
    qint64 currentTable() const { return m_current; }
    void setCurrent(qint64 table);
    // Where a table's tile is drawn (empty when it is not in this area).
    QRect tileRect(qint64 table) const;
    QRect cellRect(int x, int y) const;
    QSize sizeHint() const override;

signals:
    void activated(qint64 table);               // click, touch or Enter
    void dropped(qint64 from, qint64 to);       // one tile dragged onto another
    void placed(qint64 table, int x, int y);    // edit mode: a tile dragged to a cell
    void areaStep(int step);                    // Ctrl+Tab, PageUp, PageDown

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const MapTile *tileAt(const QPoint &pos) const;
    const MapTile *tileOf(qint64 table) const;
    void moveCurrent(int dx, int dy);
    void paintTile(QPainter &p, const MapTile &t, const QRect &r, bool current) const;
    int cellWidth() const;
    int rows() const;

    QList<MapTile> m_tiles;
    bool m_editing = false;
    QDateTime m_now;
    qint64 m_current = 0;
    qint64 m_pressed = 0;
    QPoint m_pressPos, m_dragPos;
    bool m_dragging = false;
};

// frmTableMap: the café's tables by area, each tile showing its state; a
// tile opens its table on the invoice screen, a tile dragged onto another
// moves or merges bills, and a manager lays the map out.
class TableMapScreen : public QWidget {
    Q_OBJECT
public:
    static TableMapScreen *open(ScreenHost *main);
    static TableMapScreen *instance();

    // Reads the map again (keeping the area shown), leaving edit mode's moves alone.
    void reload();
    bool editing() const { return m_editing; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    explicit TableMapScreen(ScreenHost *main);
    void build();
    QWidget *buildEditBar();
    QWidget *buildLegend();
    void showAreas();
    void showArea();
    qint64 areaId() const;
    const MapTile *tile(qint64 table) const;
    void poll();
    // The user's actions.
    void tileActivated(qint64 table);
    void tileDropped(qint64 from, qint64 to);
    void tilePlaced(qint64 table, int x, int y);
    void startEditing();
    void stopEditing(bool save);
    // An area added, renamed or deleted: stored at once, with the moves made so far.
    void changeArea(const std::function<Refusal()> &change);
    void moveToArea();
    QPoint freeCell(qint64 area) const;

    ScreenHost *m_main;
    TableMap m_map;
    QList<MapTile> m_editTiles;
    QString m_version;
    bool m_editing = false;
    qint64 m_shownArea = -1;

    QTabBar *m_tabs;
    TableBoard *m_board;
    QLabel *m_status;
    QPushButton *m_edit;
    QFrame *m_editBar;
    QLineEdit *m_areaName;
    QComboBox *m_moveArea;
    QCheckBox *m_clearTables;
    QTimer *m_poll;
};

} // namespace qm::sales
