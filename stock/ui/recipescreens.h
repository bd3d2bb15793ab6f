#pragma once
#include "common/ui/refusals.h"
#include "stock/card.h"
#include "stock/recipe.h"
#include <QHash>
#include <QLineEdit>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

class ItemSearchPanel;

// frmRecipe: the recipe of one menu item at a time. The lines live in the
// grid until Save replaces the menu item's whole recipe.
class RecipeScreen : public QWidget {
    Q_OBJECT
public:
    static RecipeScreen *open(ScreenHost *main);
    static RecipeScreen *instance();

    void ClearAll();
    // Looks a menu item up as Enter in its box does, and loads its recipe.
    void showRecipe(const QString &menuCode);
    // Public for the tests and the buttons.
    void save();
    QList<RecipeLine> lines() const { return m_recipe; }
    bool saved() const { return m_saved; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit RecipeScreen(ScreenHost *main);
    QLineEdit *box(const char *name) const { return m_boxes.value(QString::fromLatin1(name)); }
    // The boxes of the fields the recipe's refusals name.
    FieldBoxes fieldBoxes() const;
    QLineEdit *addBox(QWidget *parent, const char *name, bool locked);
    void menuEntered();
    void takeMenuItem(const MenuPick &item);
    void loadRecipe();
    void codeEntered();
    void takeItem(const StockItemInfo &item);
    void takeSearchRow(const QString &code);
    void recomputeCost();
    bool perUnitEntered();
    bool perRecipeEntered();
    void acceptLine();
    void takeLine(int sno);
    void takeLineByCode(const QString &code);
    void deleteLine(int sno, bool fromCode);
    void lineNumberEntered();
    void emptyEntry();
    void showLines();
    void markSaved(bool saved);
    QStringList codesBut(int index) const;
    bool fKey(QKeyEvent *event);

    ScreenHost *m_main;
    QHash<QString, QLineEdit *> m_boxes;
    DataGrid *m_menuList, *m_grid;
    ItemSearchPanel *m_searchPanel;
    QLabel *m_indicator, *m_total, *m_status, *m_locked;
    QPushButton *m_save, *m_clear, *m_close;
    QList<RecipeLine> m_recipe;  // oldest first; line n is m_recipe[n - 1]
    QList<MenuPick> m_menuFound;
    QString m_menuCode;          // the menu item of the last look-up
    QByteArray m_stamp;          // of its recipe as taken (or saved from here)
    int m_changing = -1;         // index of the line taken for change
    bool m_saved = true;
};

// frmRecipeVw: the menu items that have a recipe, and a recipe's lines.
class RecipeViewScreen : public QWidget {
    Q_OBJECT
public:
    static RecipeViewScreen *open(ScreenHost *main);
    static RecipeViewScreen *instance();
    void showDetail();
    void edit();

private:
    explicit RecipeViewScreen(ScreenHost *main);
    void load();

    ScreenHost *m_main;
    DataGrid *m_menus, *m_detail;
    QLabel *m_count;
    QPushButton *m_edit;
};

} // namespace qm::stock
