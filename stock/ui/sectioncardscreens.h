#pragma once
#include "stock/ui/cardscreen.h"

class QComboBox;
class QRadioButton;

namespace qm::stock {

// The cards of stock moving into or out of a section (issue, consumption):
// a section chosen from the list, the card number browsed with the arrow
// keys or typed after Edit, the rights of stock issue, and the item's stock
// in hand shown as packs/units beside its unit.
class SectionCardScreen : public CardScreen {
    Q_OBJECT
public:
    void ClearAll() override;
    // Loads a saved card for change; nothing without the edit right.
    void loadCard(qint64 number);

protected:
    SectionCardScreen(ScreenHost *main, CardKind kind, const QString &objectName, const QString &title, const QString &banner);
    // The number box, the section list (after a caption) and the Edit button.
    void addNumberBox(const QString &caption, int row, int column);
    void addSectionList(const QString &caption, int row, int column, int span);
    qint64 section() const;
    QString sectionName() const;
    void showSection(qint64 id, const QString &name);

    virtual qint64 nextNumber() = 0;
    // Loads the card's lines and header; false when there is no such card.
    virtual bool loadSaved(qint64 number) = 0;

    // The in-hand figure of the entry row (loose units) and its packs/units text.
    void showInHand(double units, double pack);
    void showUnitOf(const QString &code);
    bool packsAccepted() override;
    FieldBoxes fieldBoxes() const override;
    void showLine(const CardLine &line) override;
    void lineAccepted() override;
    void applyRights() override;
    QString alreadySaved() const override;
    bool cardKey(QObject *watched, QKeyEvent *event) override;
    QWidget *firstBox() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QComboBox *m_section = nullptr;
    QPushButton *m_edit = nullptr;
    qint64 m_counter = 0;
};

// frmIssue: stock handed from the main store to a section.
class IssueScreen : public SectionCardScreen {
    Q_OBJECT
public:
    static IssueScreen *open(ScreenHost *main);
    static IssueScreen *instance();
    void ClearAll() override;
    void EditIssuedStock(qint64 issue) { loadCard(issue); }

protected:
    QList<StockItemInfo> lookUp(const QString &typed) override;
    GridQuery searchQuery(const QString &typed) const override;
    void showItem(const StockItemInfo &item, bool fresh) override;
    void showLine(const CardLine &line) override;
    void readLine(CardLine &line) const override;
    QList<int> gridWidths() const override;
    bool saveCard() override;
    void printCard() override;
    qint64 nextNumber() override;
    bool loadSaved(qint64 number) override;

private:
    explicit IssueScreen(ScreenHost *main);
    void recomputeNet();
};

// frmConsumption: stock a section used outside the recipes, or wasted.
class ConsumptionScreen : public SectionCardScreen {
    Q_OBJECT
public:
    static ConsumptionScreen *open(ScreenHost *main);
    static ConsumptionScreen *instance();
    void ClearAll() override;
    void EditConsumedStock(qint64 card) { loadCard(card); }

protected:
    QList<StockItemInfo> lookUp(const QString &typed) override;
    GridQuery searchQuery(const QString &typed) const override;
    void showItem(const StockItemInfo &item, bool fresh) override;
    void readLine(CardLine &line) const override;
    QList<int> gridWidths() const override;
    QString totalText(const QList<CardLine> &lines) const override;
    void lineAccepted() override;
    bool saveCard() override;
    void printCard() override;
    qint64 nextNumber() override;
    bool loadSaved(qint64 number) override;
    FieldBoxes fieldBoxes() const override;

private:
    explicit ConsumptionScreen(ScreenHost *main);
    int kind() const;

    QRadioButton *m_consumed, *m_wasted;
};

} // namespace qm::stock
