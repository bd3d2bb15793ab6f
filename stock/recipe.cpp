/*
 * Keeps the recipes of menu items in the Recipe table: portion costing, loading, line checks,
 * saving, and the queries behind the pickers and the recipe view. Editing is guarded by a stamp of
 * the stored lines. TakeRecipe returns the lines together with that stamp. Inside one transaction,
 * SaveRecipe locks the menu item and its stock items, compares the stamp, deletes the old lines
 * and inserts the new ones numbered from 1. It then hands back the new stamp for the next save.
 */
#include "stock/recipe.h"
#include "common/money.h"
#include "common/limits.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include <cmath>

namespace qm::stock {

// A pack size of zero or less counts as 1, so there is no division by zero; for example, a cost of
// 12.00 with a pack of 6 gives 2.00.
double UnitCost(double stockCost, double packSize) { return RoundMoney(stockCost / (packSize > 0 ? packSize : 1)); }

// A qtyPU of zero or less gives 0 rather than dividing; for example, a unit cost of 2.00, a qtyPU
// of 4 and a perRec of 3 give 2/4×3 = 1.50.
double PortionCost(double unitCost, double qtyPU, double perRec) { return qtyPU > 0 ? RoundMoney(unitCost / qtyPU * perRec) : 0; }

std::optional<double> RecipeQtyPerUnit(const QSqlDatabase &db, const QString &code)
{
    // Any line of the item would do, because SaveRecipe refuses a measure that differs from the
    // stored one; the ORDER BY only makes the pick repeatable.
    const QVariant v = scalar(db, QStringLiteral("SELECT QtyPU FROM Recipe WHERE Code = ? ORDER BY MCode, SNO LIMIT 1"), {code.trimmed()});
    // No line for the item means no measure is fixed yet.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QList<RecipeLine> LoadRecipe(const QSqlDatabase &db, const QString &menuCode)
{
    QList<RecipeLine> lines;
    Query q(db);
    // The inner join leaves out any line whose stock code is no longer in Stock.
    q.exec(QStringLiteral("SELECT Recipe.Code, Stock.Name, Recipe.QtyPU, Recipe.PerRec, Recipe.Unt, Recipe.Cost FROM Recipe "
                          "INNER JOIN Stock ON Recipe.Code = Stock.Code WHERE Recipe.MCode = ? ORDER BY Recipe.SNO"),
           {menuCode.trimmed()});
    while (q.next())
        lines << RecipeLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(),
                            q.value(4).toDouble(), q.value(5).toDouble()};
    return lines;
}

namespace {

QByteArray recipeStamp(const QSqlDatabase &db, const QString &code)
{
    // Both takers and savers pass the code already trimmed, so their stamps cover the same rows.
    return DocumentStamp(db, {{QStringLiteral("SELECT SNO, Code, QtyPU, PerRec, Unt, Cost FROM Recipe WHERE MCode = ? ORDER BY SNO"),
                               {code}}});
}

} // namespace

TakenRecipe TakeRecipe(const QSqlDatabase &db, const QString &menuCode)
{
    // The stamp is of the lines read: read again when a save came in between.
    TakenRecipe t;
    for (;;) {
        const QByteArray before = recipeStamp(db, menuCode.trimmed());
        t.lines = LoadRecipe(db, menuCode);
        t.stamp = recipeStamp(db, menuCode.trimmed());
        // Equal stamps show that no save changed the rows while the lines were read, so the
        // returned stamp fits these lines.
        if (t.stamp == before)
            return t;
    }
}

Refusal CheckRecipeLine(const QSqlDatabase &db, const RecipeLine &l, const QStringList &others)
{
    // The code is compared trimmed, so `others` must hold trimmed codes, as SaveRecipe's `seen`
    // does.
    if (others.contains(l.code.trimmed()))
        return {QStringLiteral("This Item is already entered."), QStringLiteral("Double"), QStringLiteral("code"), MsgIcon::Error};
    // Zero or negative quantities get their own prompt before the range checks run.
    if (l.qtyPU <= 0)
        return {QStringLiteral("Enter Quantity per unit Please"), QStringLiteral("Quantity"), QStringLiteral("per unit"), MsgIcon::Error};
    if (l.perRec <= 0)
        return {QStringLiteral("Enter Quantity Please"), QStringLiteral("Quantity"), QStringLiteral("per recipe"), MsgIcon::Error};
    if (!InRange(l.qtyPU, QuantityRange))
        return {RangeMessage(QStringLiteral("Qty/Unit"), QuantityRange), QStringLiteral("Quantity"), QStringLiteral("per unit"), MsgIcon::Error};
    if (!InRange(l.perRec, QuantityRange))
        return {RangeMessage(QStringLiteral("Qty/Recipe"), QuantityRange), QStringLiteral("Quantity"), QStringLiteral("per recipe"), MsgIcon::Error};
    if (CountRecords(db, QStringLiteral("Stock"), QStringLiteral("Code = ?"), {l.code.trimmed()}) == 0)
        return {QStringLiteral("Item with code : %1 does not exist").arg(l.code.trimmed()), QStringLiteral("No Item found"),
                QStringLiteral("code"), MsgIcon::Error};
    // The pack size and the cost come with the item, yet are stored as given.
    if (!InRange(l.unit, QuantityRange))
        return {RangeMessage(QStringLiteral("Unit"), QuantityRange), QStringLiteral("Unit"), QStringLiteral("unit"), MsgIcon::Error};
    // Cost is checked against AmountRange, unlike the quantities.
    if (!InRange(l.cost, AmountRange))
        return {RangeMessage(QStringLiteral("Cost Amount"), AmountRange), QStringLiteral("Cost"), QStringLiteral("code"), MsgIcon::Error};
    // A default Refusal stands for acceptance.
    return {};
}

Refusal SaveRecipe(const QSqlDatabase &db, const QString &menuCode, const QList<RecipeLine> &lines,
                         const QByteArray &taken, QByteArray *saved)
{
    const QString code = menuCode.trimmed();
    // A blank code is refused before any transaction starts.
    if (code.isEmpty())
        return {QStringLiteral("Enter Recipe code please."), QStringLiteral("Code?"), QStringLiteral("menu item"), MsgIcon::Error};
    if (CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ?"), {code}) == 0)
        return {QStringLiteral("Menu Items with code : %1 does not exist.").arg(code), QStringLiteral("Test?"), QStringLiteral("menu item"), MsgIcon::Error};
    // A return after this point and before commit writes nothing, the DELETE included.
    Transaction tx(db);
    // Two tills saving recipes at once: the menu item one at a time (the
    // second then replaces the first's lines whole), its stock items one at
    // a time (each keeps one measure per unit), in key order.
    const QString lock = Dialect::of(db).forUpdate();
    // The result is ignored; the statement only takes the row lock.
    scalar(db, QStringLiteral("SELECT MCode FROM MenuItem WHERE MCode = ?") + lock, {code});
    // Only the recipe as it was taken is replaced: not one another till saved meanwhile.
    if (taken.isEmpty() && CountRecords(db, QStringLiteral("Recipe"), QStringLiteral("MCode = ?"), {code}) > 0)
        return {QStringLiteral("%1 has a recipe already; press Enter on its code to bring it up, then change it.").arg(code),
                QStringLiteral("Recipe"), QStringLiteral("menu item"), MsgIcon::Error};
    // A stamp that differs means another workstation changed or removed the recipe after it was
    // taken.
    if (!taken.isEmpty() && recipeStamp(db, code) != taken)
        return {ChangedElsewhereMessage(QStringLiteral("The recipe of %1").arg(code)), QStringLiteral("Recipe"), QStringLiteral("menu item"), MsgIcon::Error};
    QStringList items;
    for (const RecipeLine &l : lines)
        items << l.code.trimmed();
    items.sort();
    // Sorted and without repeats, each stock row is locked once and in the same order by every
    // till, so two saves never hold each other's rows.
    items.removeDuplicates();
    for (const QString &item : std::as_const(items))
        scalar(db, QStringLiteral("SELECT Code FROM Stock WHERE Code = ?") + lock, {item});
    // Once the old lines are gone, the measure check below compares only with other menu items and
    // with the lines of this save.
    execute(db, QStringLiteral("DELETE FROM Recipe WHERE MCode = ?"), {code});
    QStringList seen;
    int sno = 0;
    for (const RecipeLine &l : lines) {
        // `seen` holds the codes this save has already inserted, so a repeated item is refused.
        const Refusal r = CheckRecipeLine(db, l, seen);
        if (r.refused())
            return r;  // rolled back
        // One measure per unit for an item across all recipes.
        const std::optional<double> used = RecipeQtyPerUnit(db, l.code);
        // The 1e-9 margin absorbs floating-point noise; a stored 4 against a given 4.5 is refused.
        if (used && std::abs(*used - l.qtyPU) > 1e-9)
            return {QStringLiteral("Other recipes measure %1 at %2 a unit; use the same.").arg(l.code.trimmed()).arg(*used),
                    QStringLiteral("Per Unit Qty"), QStringLiteral("per unit"), MsgIcon::Error};
        seen << l.code.trimmed();
        execute(db, QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {++sno, code, l.code.trimmed(), l.qtyPU, l.perRec, l.unit, l.cost});
    }
    // The stamp is read before the commit, so it matches exactly what is committed.
    if (saved)
        *saved = recipeStamp(db, code);
    tx.commit();
    return {};
}

QList<MenuPick> FindRecipeMenuItems(const QSqlDatabase &db, const QString &typed)
{
    const QString t = typed.trimmed();
    QList<MenuPick> found;
    Query q(db);
    // Matches an exact code or a name prefix without regard to case; a % or _ that is typed acts
    // as a LIKE wildcard, and empty text matches every name.
    q.exec(QStringLiteral("SELECT MCode, MName FROM MenuItem WHERE MCode = ? OR LOWER(MName) LIKE LOWER(?) ORDER BY MName"),
           {t, t + QLatin1Char('%')});
    while (q.next())
        found << MenuPick{q.value(0).toString(), q.value(1).toString()};
    return found;
}

double StockNetQty(const QSqlDatabase &db, const QString &code)
{
    return scalar(db, QStringLiteral("SELECT NetQty FROM QryNetQty WHERE Code = ?"), {code.trimmed()}).toDouble();
}

GridQuery RecipeList()
{
    // GROUP BY gives one row per menu item with lines; a menu item without a matching section is
    // left out.
    return {QStringLiteral("SELECT Recipe.MCode, MenuItem.MName, Sections.SectionName FROM Recipe "
                           "INNER JOIN MenuItem ON Recipe.MCode = MenuItem.MCode INNER JOIN Sections ON MenuItem.SecID = Sections.SecID "
                           "GROUP BY Recipe.MCode, MenuItem.MName, Sections.SectionName ORDER BY MenuItem.MName"),
            {}};
}

GridQuery RecipeDetail(const QString &menuCode)
{
    return {QStringLiteral("SELECT Recipe.SNO, Stock.Code, Stock.Name, Recipe.QtyPU, Recipe.PerRec, Recipe.Unt FROM Recipe "
                           "INNER JOIN Stock ON Recipe.Code = Stock.Code WHERE Recipe.MCode = ? ORDER BY Recipe.SNO"),
            {menuCode.trimmed()}};
}

} // namespace qm::stock
