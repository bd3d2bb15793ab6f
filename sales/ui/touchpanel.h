#pragma once
#include "sales/touchmenu.h"
#include <QFrame>
#include <QHash>
#include <QPair>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qm {
class NumberPad;
}

namespace qm::sales {

// Ordering by touch ("touchPanel"): order type buttons, the menu's categories
// and the items of the one chosen (name and price), the waiters when the
// waiter is to be chosen, Note and Tables. Its pad part ("touchPadPart") is
// placed by the screen: the quantity the next item takes, the number pad and
// +/- on the selected line. The pad types into the header box with the
// cursor, else into the quantity. Every touch is handed to the screen, which
// does what the keys would.
class TouchPanel : public QFrame {
    Q_OBJECT
public:
    explicit TouchPanel(QWidget *parent);

    // Reads the order types, categories and waiters again; the first category shown.
    void loadMenu();
    void showCategory(qint64 category);
    void showWaiters();
    // The header boxes the pad types into while they have the cursor, with
    // their captions; the waiter's also shows the waiters, the amount's takes a point.
    void padInto(const QList<QPair<QLineEdit *, QString>> &boxes, QLineEdit *waiterBox, QLineEdit *amountBox);
    // The quantity the next item touched takes (1 unless typed); back to 1 after it.
    int quantity() const;
    bool quantityTyped() const;
    void resetQuantity();
    // The order type in force, shown pressed.
    void markOrderType(qint64 id);

    QWidget *padPart() const { return m_padPart; }
    NumberPad *pad() const { return m_pad; }

signals:
    void itemTouched(const QString &code);
    void orderTypeTouched(qint64 id);
    void waiterTouched(qint64 id);
    // +1 or -1 on the selected line.
    void lineStepped(int delta);
    // The pad's Enter in a header box.
    void boxEntered(QLineEdit *box);
    void noteRequested();
    void mapRequested();

private:
    // The pad types into the header box given the cursor, else into the quantity.
    void focusMoved(QWidget *now);
    QPushButton *touchButton(QWidget *parent, const QString &name, const QString &text, int height);
    void buildPadPart();
    void targetQuantity();

    QHash<QObject *, QString> m_boxes;
    QObject *m_waiterBox = nullptr, *m_amountBox = nullptr;
    QWidget *m_orders, *m_categories, *m_items, *m_waiters;
    QGridLayout *m_orderGrid, *m_categoryGrid, *m_itemGrid, *m_waiterGrid;
    QStackedWidget *m_stack;
    QLabel *m_itemsCaption;
    QWidget *m_padPart;
    NumberPad *m_pad;
    QLineEdit *m_quantity;
    qint64 m_category = 0;
};

} // namespace qm::sales
