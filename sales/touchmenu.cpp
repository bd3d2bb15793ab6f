/*
 * Reads what the touch till shows as buttons: the menu categories that have items, a category's
 * items with their sale prices, and every waiter and order type. Each function runs one query and
 * copies the rows in the query's order, so the screen only lays them out.
 */
#include "sales/touchmenu.h"
#include "db/query.h"

namespace qm::sales {

namespace {

// Column 0 is read as the number and column 1 as the name, so each query here selects them in that
// order.
QList<Pick> idNames(const QSqlDatabase &db, const QString &sql)
{
    Query q(db);
    q.exec(sql);
    QList<Pick> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    return rows;
}

} // namespace

QList<MenuCategory> MenuCategories(const QSqlDatabase &db)
{
    // An empty category would only be a button that shows nothing.
    QList<MenuCategory> rows;
    // EXISTS keeps only categories with at least one item.
    for (const Pick &p : idNames(db, QStringLiteral("SELECT \"CTID\", CategName FROM MCategory WHERE EXISTS "
                                                    "(SELECT 1 FROM MenuItem WHERE MenuItem.\"CTID\" = MCategory.\"CTID\") "
                                                    "ORDER BY \"CTID\"")))
        rows.append({p.id, p.name});
    return rows;
}

QList<MenuButton> CategoryItems(const QSqlDatabase &db, qint64 category)
{
    Query q(db);
    // Items are in SNO order, with their code breaking ties.
    q.exec(QStringLiteral("SELECT MCode, MName, SPrice FROM MenuItem WHERE \"CTID\" = ? ORDER BY SNO, MCode"), {category});
    QList<MenuButton> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
    return rows;
}

QList<Pick> AllWaiters(const QSqlDatabase &db)
{
    return idNames(db, QStringLiteral("SELECT WID, WaiterName FROM Waiters ORDER BY WID"));
}

QList<Pick> AllOrderTypes(const QSqlDatabase &db)
{
    return idNames(db, QStringLiteral("SELECT OrdID, OrderType FROM Orders ORDER BY OrdID"));
}

} // namespace qm::sales
