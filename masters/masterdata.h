#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include "common/helpers.h"
#include "common/refusal.h"

namespace qm::masters {

enum class Master { Category, OrderType, Shift, Table, Waiter, MenuItem, Section, Supplier, Unit, StockItem, PayMethod };

// An entry a tab took for change (by Edit, or saved from the tab): its key
// (the id; for menu and stock items the code) and the stamp of what the tab
// edits of it, as stored then. No key: the tab writes a new entry.
struct Taken {
    QVariant key;
    QByteArray stamp;
    bool loaded() const { return key.isValid(); }
};
// The stamp of the entry as it is stored now (of no row when there is none).
QByteArray RowStamp(const QSqlDatabase &db, Master master, const QVariant &key);

// What a save did: the failed check, or the id of the row written (which the
// screen shows back, since a new row takes the next free number) and the
// entry as saved, which a second Save changes.
struct Saved {
    Refusal refusal;   // the first check the save failed; empty when it passed
    QVariant id;
    Taken taken;
};

// Each save checks in the screen's order, then, as one unit of work, changes
// the entry taken (refused, nothing written, when another workstation
// changed or deleted it since) or adds a new one: the id shown is only a
// forecast, so a new entry takes the next free number when it is saved (a
// category or section keeps the id shown while it is free); a new menu or
// stock item whose code is taken is refused. Texts come trimmed by the
// caller. Throws SqlError on a database error.
Saved SaveCategory(const QSqlDatabase &db, const Taken &taken, const QString &id, const QString &name, const QString &remarks);
Saved SaveOrderType(const QSqlDatabase &db, const Taken &taken, const QString &name, bool sts, const QString &stsRate,
                    const QString &discount);
Saved SaveShift(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &from, const QString &to);
Saved SaveTable(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &location);
Saved SaveWaiter(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &contact);
// A menu item is keyed by its code: with another code than the item taken it
// is a new item; `section` invalid stores no section.
Saved SaveMenuItem(const QSqlDatabase &db, const Taken &taken, const QString &code, const QString &name,
                   const QString &cost, const QString &rate, const QVariant &category, const QVariant &section);
Saved SaveSection(const QSqlDatabase &db, const Taken &taken, const QString &id, const QString &name);
// Empty contact becomes "00", empty address, email and bank account "..".
Saved SaveSupplier(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &contact,
                   const QString &address, const QString &email, const QString &bankAccount);
Saved SaveUnit(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &div);
// The minimum and reorder quantities are whole packs (empty: none); the
// item's stock is never written here.
Saved SaveStockItem(const QSqlDatabase &db, const Taken &taken, const QString &code, const QString &name,
                    const QString &cost, const QVariant &unit, const QString &minQty = {}, const QString &reorderQty = {});

// A way of paying a bill. The name is unique (any letter case); at least
// one method stays "cash in the drawer", so the daily cash has one to count.
Saved SavePayMethod(const QSqlDatabase &db, const Taken &taken, const QString &name, bool inDrawer);
// Why the method cannot be deleted (payments or refunds use it, or it is the
// last cash method); empty when it can.
Refusal PayMethodDeleteRefusal(const QSqlDatabase &db, const QVariant &key);
// Deletes the method when it still can be, checked again with the methods
// locked; otherwise writes nothing and says why.
Refusal DeletePayMethod(const QSqlDatabase &db, const QVariant &key);

// True when other rows still refer to the entry (then it is not deleted, silently).
bool InUse(const QSqlDatabase &db, Master master, const QVariant &key);
// Deletes the entry in one unit of work; stock items are then numbered 1, 2, 3 ... again.
void Delete(const QSqlDatabase &db, Master master, const QVariant &key);

// What a master's grid shows, for FillGrid; menu and stock items can be
// narrowed to names beginning with `search` (any letter case).
GridQuery GridOf(Master master, const QString &search = {});
// The id-and-name lists of the boxes (categories, sections, units), for FillList.
GridQuery ListOf(Master master);
// The printed list of menu items or stock items.
GridQuery PrintedList(Master master);
// The id (for menu and stock items the serial) a new entry proposes.
qint64 NextId(const QSqlDatabase &db, Master master);
// The code a new menu item proposes.
qint64 NextMenuCode(const QSqlDatabase &db);
// Adds section 1 "General", which every menu item can fall back to, when missing.
void EnsureGeneralSection(const QSqlDatabase &db);


} // namespace qm::masters
