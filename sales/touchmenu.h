#pragma once
#include "sales/invoice.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qm::sales {

// What the touch till shows as buttons: read here, the screen only lays them out.

struct MenuCategory {
    qint64 id = 0;
    QString name;
};
// The menu categories that have items, in category order.
QList<MenuCategory> MenuCategories(const QSqlDatabase &db);

struct MenuButton {
    QString code, name;
    double price = 0;
};
// A category's items in menu order (SNO), with their sale price.
QList<MenuButton> CategoryItems(const QSqlDatabase &db, qint64 category);

// Every waiter and every order type, by number, for their buttons.
QList<Pick> AllWaiters(const QSqlDatabase &db);
QList<Pick> AllOrderTypes(const QSqlDatabase &db);

} // namespace qm::sales
