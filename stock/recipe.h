#pragma once
#include "common/helpers.h"
#include "common/refusal.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qm::stock {

// Recipes (frmRecipe), apart from the screen: what one portion of a menu item
// takes from stock. A sale received afterwards deducts what its recipe says.

struct RecipeLine {
    QString code, name;
    double qtyPU = 0;   // recipe measures in one loose unit of the stock item
    double perRec = 0;  // recipe measures in one portion
    double unit = 1;    // the item's pack size when entered
    double cost = 0;    // of one portion
};

// The cost of one loose unit (stock cost / pack size) and of one portion
// (that / qtyPU x perRec), each to the cent.
double UnitCost(double stockCost, double packSize);
double PortionCost(double unitCost, double qtyPU, double perRec);

// The measures per unit every recipe uses for the stock item, when one does:
// an item keeps one across all recipes.
std::optional<double> RecipeQtyPerUnit(const QSqlDatabase &db, const QString &code);

// A menu item's recipe, oldest line first.
QList<RecipeLine> LoadRecipe(const QSqlDatabase &db, const QString &menuCode);
// A recipe taken for change: its lines and the stamp of them as stored then.
struct TakenRecipe {
    QList<RecipeLine> lines;
    QByteArray stamp;
};
TakenRecipe TakeRecipe(const QSqlDatabase &db, const QString &menuCode);

// A line's checks as the screen asks them (`others`: the codes already on the recipe).
Refusal CheckRecipeLine(const QSqlDatabase &db, const RecipeLine &line, const QStringList &others);
// Replaces the menu item's recipe with the lines, numbered 1, 2, 3 ... in
// their order, as one unit of work. `taken` is the stamp TakeRecipe gave
// (empty when none was taken: the item must have no recipe yet). Refused,
// with nothing written: no or an unknown menu item, a recipe another
// workstation saved or removed since it was taken, a line that fails its
// checks, an item measured per unit otherwise than in the other recipes.
// `saved` gets the stamp of the recipe as saved, for the next save.
Refusal SaveRecipe(const QSqlDatabase &db, const QString &menuCode, const QList<RecipeLine> &lines,
                         const QByteArray &taken, QByteArray *saved = nullptr);

// Menu items whose code is typed, or whose name starts with the text, by name.
struct MenuPick {
    QString code, name;
};
QList<MenuPick> FindRecipeMenuItems(const QSqlDatabase &db, const QString &typed);
// What the main store holds of a stock item, in loose units.
double StockNetQty(const QSqlDatabase &db, const QString &code);

// The recipe view: menu items with a recipe, and one recipe's lines.
GridQuery RecipeList();
GridQuery RecipeDetail(const QString &menuCode);

} // namespace qm::stock
