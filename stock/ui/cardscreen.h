#pragma once
#include "common/ui/refusals.h"
#include "stock/carddraft.h"
#include <QHash>
#include <QLineEdit>
#include <QWidget>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

class ItemSearchPanel;

// A card's lines grid: the given column widths (twips), the item's name
// widened to the room there is, quantities right-aligned.
void ShapeCardGrid(DataGrid *grid, const QList<int> &widths);

// What the stock cards (purchase, issue, consumption) share on screen: a
// header, an entry row of an item with packs and loose units, the item search
// panel, the card's lines kept in this run's scratch lines, and Save, Report,
// Clear, Delete and Close. Each card says how it finds items, fills the entry
// row, checks a line and saves.
class CardScreen : public QWidget {
    Q_OBJECT
public:
    using State = CardDraft::State;
    State state() const { return m_draft.state(); }

    virtual void ClearAll();
    // Public for the tests and the buttons.
    void save();
    void report();
    void deleteLine();

protected:
    struct EntryField {
        const char *name, *caption;
        bool locked;
        int stretch = 1;
    };
    CardScreen(ScreenHost *main, CardKind kind, const QString &objectName, const QString &title, const QString &banner);

    // Built by the card's constructor: header boxes, then the rest.
    QGridLayout *head() const { return m_head; }
    QLineEdit *addHeadBox(const char *name, const QString &caption, int row, int column, bool locked, int span = 1);
    void addPanelBelowHead(QWidget *panel);
    // The entry row (boxes named by `fields`, hidden ones with no caption) and
    // the search panel, grid and buttons below it.
    void buildBody(const QList<EntryField> &fields, const QStringList &hidden);
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    QLineEdit *box(const char *name) const { return m_boxes.value(QString::fromLatin1(name)); }
    void addBox(QLineEdit *box) { m_boxes.insert(box->objectName(), box); }
    void startClock();
    void stopClock();

    // What the card does its own way.
    virtual QList<StockItemInfo> lookUp(const QString &typed) = 0;
    virtual GridQuery searchQuery(const QString &typed) const = 0;
    // Fills the card's own boxes for a chosen item (`fresh`: not a line being changed).
    virtual void showItem(const StockItemInfo &item, bool fresh) = 0;
    // Fills the card's own boxes from a line taken for change.
    virtual void showLine(const CardLine &line) = 0;
    // The card's own fields of the line in the entry row.
    virtual void readLine(CardLine &line) const = 0;
    // The screen's own checks of what was typed, before the card's.
    virtual Refusal checkLine(const CardLine &) const { return {}; }
    // Enter in packs: true when the packs may stand (else the focus stays).
    virtual bool packsAccepted() { return true; }
    virtual QList<int> gridWidths() const = 0;
    virtual QString totalText(const QList<CardLine> &lines) const;
    // Saves the card; false when refused (the refusal shown).
    virtual bool saveCard() = 0;
    virtual void printCard() = 0;
    virtual void applyRights() = 0;
    virtual QString alreadySaved() const = 0;
    // The card's own keys, before the shared ones.
    virtual bool cardKey(QObject *watched, QKeyEvent *event);
    // Where the focus goes once an item is chosen.
    virtual QLineEdit *afterItem() const { return box("txtQty"); }
    // After a line is written: the card empties its own boxes of the entry row.
    virtual void lineAccepted() = 0;
    // Where Clear leaves the focus.
    virtual QWidget *firstBox() const { return box("txtCode"); }

    // The boxes of the fields the logic's refusals name.
    virtual FieldBoxes fieldBoxes() const;
    // Shows a refusal and puts the focus on the box of its field.
    bool refuse(const Refusal &refusal) { return ShowRefusal(refusal, fieldBoxes()); }
    void refreshLines();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    ScreenHost *m_main;
    CardDraft m_draft;
    QPushButton *m_save = nullptr, *m_report = nullptr, *m_clear = nullptr, *m_delete = nullptr, *m_close = nullptr;
    DataGrid *m_lines = nullptr;
    QLabel *m_total = nullptr;
    bool m_lineChange = false;

private:
    void codeEntered();
    void takeItem(const StockItemInfo &item, bool fresh);
    void takeSearchRow(const QString &code);
    void packsEntered();
    void acceptLine();
    void editGridLine();
    bool leave(const QString &question);

    QHash<QString, QLineEdit *> m_boxes;
    QVBoxLayout *m_outer;
    QGridLayout *m_head;
    QHBoxLayout *m_buttonRow = nullptr;
    ItemSearchPanel *m_itemPanel = nullptr;
    QTimer *m_clock;
};

} // namespace qm::stock
