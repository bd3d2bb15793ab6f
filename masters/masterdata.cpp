/*
 * Validates, saves, deletes and lists the restaurant's master entries (categories, order types,
 * shifts, tables, waiters, menu and stock items, sections, suppliers, units, payment methods).
 * Each Save function checks the screen's texts in order, stopping at the first failure, and then
 * calls write, which updates the taken row or inserts a new one inside one transaction. The save
 * hands back a fresh Taken with its stamp so the next Save can detect changes made by other
 * workstations. Payment methods add a table lock and keep at least one cash-drawer method. The
 * grid, list and numbering queries are built here and run by the caller.
 */
#include "masters/masterdata.h"
#include "common/helpers.h"
#include "db/query.h"
#include "db/dialect.h"
#include "db/transaction.h"
#include "common/limits.h"
#include <QRegularExpression>

namespace qm::masters {

namespace {

// The master screens show every refusal as an error.
Saved fail(const QString &message, const QString &title, const QString &field)
{
    // The refusal carries no id and an empty Taken, so a refused save gives the screen nothing new
    // to show back.
    return Saved{Refusal{message, title, field, MsgIcon::Error}, {}, {}};
}

// Where each master lives: its table, the id column a new row is numbered
// in, the key a taken entry is found by, the columns its tab edits (what
// its stamp covers: a supplier's balance or an item's stock moves on
// without the tab) and how a refusal names it. Program constants.
struct Shape {
    // `what` is a format whose %1 is replaced by the key when a refusal names the entry; `id` and
    // `key` differ only for menu and stock items, whose serial SNO is numbered while the user's
    // code is the key.
    const char *table, *id, *key, *edited, *what;
};
Shape shapeOf(Master m)
{
    switch (m) {
    case Master::Category: return {"MCategory", "\"CTID\"", "\"CTID\"", "\"CTID\", CategName, Remarks", "Category %1"};
    case Master::OrderType: return {"Orders", "OrdID", "OrdID", "OrdID, OrderType, STS, STSValue, Disc", "Order type %1"};
    case Master::Shift: return {"Shifts", "SIT", "SIT", "SIT, ShiftName, Ftime, ToTime", "Shift %1"};
    case Master::Table: return {"Tables", "TNO", "TNO", "TNO, TableName, Location", "Table %1"};
    case Master::Waiter: return {"Waiters", "WID", "WID", "WID, WaiterName, ContactNo", "Waiter %1"};
    case Master::MenuItem: return {"MenuItem", "SNO", "MCode", "MCode, MName, Cost, SPrice, \"CTID\", SecID", "Menu item %1"};
    case Master::Section: return {"Sections", "SecID", "SecID", "SecID, SectionName", "Section %1"};
    case Master::Supplier: return {"Supplier", "SID", "SID", "SID, Name, Contact, Address, Email, BankAcc", "Supplier %1"};
    case Master::Unit: return {"Units", "UnID", "UnID", "UnID, UnitName, UnitDiv", "Unit %1"};
    case Master::StockItem: return {"Stock", "SNO", "Code", "Code, Name, Cost, UNID, MinQty, ReorderQty", "Stock item %1"};
    case Master::PayMethod: return {"PayMethod", "PMID", "PMID", "PMID, MethodName, InDrawer", "Payment method %1"};
    }
    // Reached only for a value outside the enumeration, since every Master enumerator has a case
    // above.
    return {"", "", "", "", ""};
}

// A rate in percent (sales tax on services, a discount).
constexpr FigureRange PercentRange{0, 100, 2};

// The id typed for a new category or section: a whole number an id can be.
bool readId(const QString &text, qint64 &id) { return ParseWholeNumber(text, NumberRange, id); }

// A number typed into a box, when it is one in the range.
bool readFigure(const QString &text, const FigureRange &range, double &value)
{
    // The range check alone decides: a text Val reads as some number is accepted whenever that
    // number lies inside the range.
    value = Val(text);
    return InRange(value, range);
}

// True when the row picked from a list still exists.
bool picked(const QSqlDatabase &db, const QString &table, const QString &column, const QVariant &id)
{
    // A QVariant that cannot convert leaves `whole` false, so a non-number is refused before any
    // query; the range check also keeps the bound value inside NumberRange.
    bool whole = false;
    const qint64 v = id.toLongLong(&whole);
    return whole && IsWholeInRange(double(v), NumberRange)
           && CountRecords(db, table, column + QStringLiteral(" = ?"), {v}) > 0;
}

QString duplicateCode(const QString &code)
{
    // Shared by the early checks in the save functions and by write's locked recheck, so both
    // refusals read the same.
    return QStringLiteral("Item with the code : %1 already exist. Try another code please.").arg(code);
}

// Writes an entry: the one taken is changed, when it is still as taken;
// otherwise a new one is added, numbered now with the table locked against
// other tills' new entries. `code` is the user's key of a menu or stock
// item; `shownId` the id a new category or section keeps while it is free.
// One unit of work.
Saved write(const QSqlDatabase &db, Master m, const Taken &taken, const QStringList &columns, const QVariantList &values,
            const QString &code = {}, const QVariant &shownId = {})
{
    // All table and column names come from shapeOf's constants, which is why they are pasted into
    // the SQL text while user values are always bound.
    const Shape s = shapeOf(m);
    const QString table = QLatin1String(s.table), idColumn = QLatin1String(s.id), keyColumn = QLatin1String(s.key);
    // Only menu and stock items pass a code; every other master is keyed by its numeric id.
    const bool byCode = !code.isEmpty();
    Transaction tx(db);
    QVariant key;
    // For a code-keyed item, a different code means a new entry even when one was taken: with
    // taken code "101" and typed "102", item 102 is added and 101 stays as it was.
    if (taken.loaded() && (!byCode || taken.key.toString() == code)) {
        key = taken.key;
        // The select carries the dialect's forUpdate suffix to hold the taken row, so the stamp
        // compared next and the update below see the same row.
        scalar(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(keyColumn, table) + Dialect::of(db).forUpdate(), {key});
        // A deleted row has a different stamp from the one taken, so deletion elsewhere is refused
        // here too.
        if (RowStamp(db, m, key) != taken.stamp)
            return fail(ChangedElsewhereMessage(QString::fromLatin1(s.what).arg(key.toString())), QStringLiteral("Save"), QString());
    } else {
        // Taken before the duplicate-code check and the free-number choice, so two tills adding at
        // once cannot both pass them.
        Dialect::of(db).lockForNumbering(db, table);
        if (byCode && CountRecords(db, table, keyColumn + QStringLiteral(" = ?"), {code}) > 0)
            return fail(duplicateCode(code), QStringLiteral("Duplicate"), QString());
        // The id shown was a forecast: another till may have saved under it meanwhile.
        QVariant id = shownId;
        // shownId is invalid for every master except category and section, so those others always
        // take NextNumber; a category shown as 7 stays 7 unless 7 now exists.
        if (!id.isValid() || CountRecords(db, table, idColumn + QStringLiteral(" = ?"), {id}) > 0)
            id = NextNumber(db, table, idColumn);
        // Columns not named take their defaults: balances and stock start at 0.
        if (byCode)
            execute(db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, idColumn, keyColumn), {id, code});
        else
            execute(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, idColumn), {id});
        // The key the UPDATE below finds the new row by: the code for items, otherwise the id just
        // inserted.
        key = byCode ? QVariant(code) : id;
    }
    // A new row is inserted with only its id (and code) and then filled by the same UPDATE as an
    // existing row, so both paths write the edited columns identically.
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    // `values` must follow `columns` position by position; the key is bound last for the WHERE
    // placeholder.
    QVariantList binds = values;
    binds << key;
    execute(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn), binds);
    Saved saved;
    // For items the returned id is the serial read back by code; for the rest the key already is
    // the id.
    saved.id = byCode ? scalar(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(idColumn, table, keyColumn), {key}) : key;
    // Stamped inside the transaction after the update, so a second Save of this entry compares
    // against exactly what this save wrote.
    saved.taken = {key, RowStamp(db, m, key)};
    // Every early return above leaves without commit, so a refusal writes nothing.
    tx.commit();
    return saved;
}

} // namespace

// Selects only the `edited` columns of the row whose key matches and hands that single query to
// DocumentStamp; no matching row yields the stamp of an empty result, which differs from any stamp
// taken earlier.
QByteArray RowStamp(const QSqlDatabase &db, Master master, const QVariant &key)
{
    const Shape s = shapeOf(master);
    return DocumentStamp(db, {{QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(QLatin1String(s.edited), QLatin1String(s.table), QLatin1String(s.key)),
                               {key}}});
}

// The id is checked for presence before its range so an empty box gets its own message; empty
// remarks are stored as "..".
Saved SaveCategory(const QSqlDatabase &db, const Taken &taken, const QString &id, const QString &name, const QString &remarks)
{
    if (id.isEmpty())
        return fail(QStringLiteral("Enter Category ID  please."), QStringLiteral("ID"), QStringLiteral("id"));
    qint64 shown = 0;
    if (!readId(id, shown))
        return fail(RangeMessage(QStringLiteral("Category ID"), NumberRange, true), QStringLiteral("ID"), QStringLiteral("id"));
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Category Name please."), QStringLiteral("Category"), QStringLiteral("name"));
    // The parsed id is passed as the forecast shownId, and write keeps it only while no row holds
    // it.
    return write(db, Master::Category, taken, {QStringLiteral("CategName"), QStringLiteral("Remarks")},
                 {name, remarks.isEmpty() ? QStringLiteral("..") : remarks}, {}, shown);
}

// Both percentages are parsed even when STS is off, so a discount or rate outside 0 to 100 is
// refused in either case.
Saved SaveOrderType(const QSqlDatabase &db, const Taken &taken, const QString &name, bool sts, const QString &stsRate,
                    const QString &discount)
{
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Order Type please."), QStringLiteral("Order Type"), QStringLiteral("name"));
    if (sts && stsRate.isEmpty())
        return fail(QStringLiteral("Enter STS Rate  please."), QStringLiteral("STS"), QStringLiteral("stsRate"));
    double rate = 0, disc = 0;
    if (!readFigure(stsRate, PercentRange, rate))
        return fail(RangeMessage(QStringLiteral("STS Rate"), PercentRange), QStringLiteral("STS"), QStringLiteral("stsRate"));
    if (!readFigure(discount, PercentRange, disc))
        return fail(RangeMessage(QStringLiteral("Discount"), PercentRange), QStringLiteral("Discount"), QStringLiteral("discount"));
    // STS is stored as 1 or 0 because GridOf compares STS = 1 to show True or False.
    return write(db, Master::OrderType, taken,
                 {QStringLiteral("OrderType"), QStringLiteral("STS"), QStringLiteral("STSValue"), QStringLiteral("Disc")},
                 {name, sts ? 1 : 0, rate, disc});
}

// The times are stored as the texts typed; no time format is checked here.
Saved SaveShift(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &from, const QString &to)
{
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Shift Name  please."), QStringLiteral("Shift"), QStringLiteral("name"));
    if (from.isEmpty())
        return fail(QStringLiteral("Enter Shift start Time  please."), QStringLiteral("Time"), QStringLiteral("from"));
    if (to.isEmpty())
        return fail(QStringLiteral("Enter Shift Ending  please."), QStringLiteral("Time"), QStringLiteral("to"));
    return write(db, Master::Shift, taken, {QStringLiteral("ShiftName"), QStringLiteral("Ftime"), QStringLiteral("ToTime")},
                 {name, from, to});
}

// Table name and location are both required; write supplies the TNO.
Saved SaveTable(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &location)
{
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Table Name please."), QStringLiteral("Table"), QStringLiteral("name"));
    if (location.isEmpty())
        return fail(QStringLiteral("Enter Table Location please."), QStringLiteral("Details"), QStringLiteral("location"));
    return write(db, Master::Table, taken, {QStringLiteral("TableName"), QStringLiteral("Location")}, {name, location});
}

// The contact is required for waiters, unlike suppliers, whose empty contact becomes "00".
Saved SaveWaiter(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &contact)
{
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Waiter Name please."), QStringLiteral("Waiter"), QStringLiteral("name"));
    if (contact.isEmpty())
        return fail(QStringLiteral("Enter Contact# please."), QStringLiteral("Contact"), QStringLiteral("contact"));
    return write(db, Master::Waiter, taken, {QStringLiteral("WaiterName"), QStringLiteral("ContactNo")}, {name, contact});
}

// The duplicate-code check runs first so the screen can point at the code box at once; write
// repeats it under the table lock for a new item.
Saved SaveMenuItem(const QSqlDatabase &db, const Taken &taken, const QString &code, const QString &name,
                   const QString &cost, const QString &rate, const QVariant &category, const QVariant &section)
{
    if (code.isEmpty())
        return fail(QStringLiteral("Enter Code please."), QStringLiteral("Code"), QStringLiteral("code"));
    // The code is the item's key: only the item taken may hold it already.
    if (!(taken.loaded() && taken.key.toString() == code)
        && CountRecords(db, QStringLiteral("MenuItem"), QStringLiteral("MCode = ?"), {code}) > 0)
        return fail(duplicateCode(code), QStringLiteral("Duplicate"), QStringLiteral("code"));
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Item Name please."), QStringLiteral("Name"), QStringLiteral("name"));
    // A zero or empty cost gets the "Enter" message before the range check, so typing 0 reads as
    // missing rather than out of range.
    if (cost.isEmpty() || Val(cost) == 0)
        return fail(QStringLiteral("Enter Cost Price please."), QStringLiteral("Cost"), QStringLiteral("cost"));
    double costPrice = 0, saleRate = 0;
    if (!readFigure(cost, AmountRange, costPrice))
        return fail(RangeMessage(QStringLiteral("Cost price"), AmountRange), QStringLiteral("Cost"), QStringLiteral("cost"));
    if (rate.isEmpty() || Val(rate) == 0)
        return fail(QStringLiteral("Enter Sale Rate please."), QStringLiteral("Sale Rate"), QStringLiteral("rate"));
    if (!readFigure(rate, AmountRange, saleRate))
        return fail(RangeMessage(QStringLiteral("Sale rate"), AmountRange), QStringLiteral("Sale Rate"), QStringLiteral("rate"));
    // Equal prices pass: cost 100 with sale 100 is saved, cost 120 with sale 100 is refused.
    if (costPrice > saleRate)
        return fail(QStringLiteral("Sale Price should not be less than cost price."), QStringLiteral("Sale Rate"),
                    QStringLiteral("rate"));
    // A category is required and must still exist; a section is optional and checked only when one
    // was given.
    if (!category.isValid() || category.isNull() || !picked(db, QStringLiteral("MCategory"), QStringLiteral("\"CTID\""), category))
        return fail(QStringLiteral("Select Category please."), QStringLiteral("Category"), QStringLiteral("category"));
    if (section.isValid() && !section.isNull() && !picked(db, QStringLiteral("Sections"), QStringLiteral("SecID"), section))
        return fail(QStringLiteral("Select Section please."), QStringLiteral("Section"), QStringLiteral("section"));
    // An invalid section becomes a typed null integer, so the column receives SQL NULL with the
    // right type.
    const QVariant sec = section.isValid() ? section : QVariant(QMetaType(QMetaType::LongLong));
    Saved s = write(db, Master::MenuItem, taken,
                    {QStringLiteral("MName"), QStringLiteral("Cost"), QStringLiteral("SPrice"), QStringLiteral("\"CTID\""),
                     QStringLiteral("SecID")},
                    {name, costPrice, saleRate, category, sec}, code);
    // write's own duplicate refusal names no field; it is pointed at the code box here, as the
    // early check does.
    if (s.refusal.refused() && s.refusal.title == QLatin1String("Duplicate"))
        s.refusal.field = QStringLiteral("code");
    return s;
}

// Same order as SaveCategory: presence of the id, its range, then the name.
Saved SaveSection(const QSqlDatabase &db, const Taken &taken, const QString &id, const QString &name)
{
    if (id.isEmpty())
        return fail(QStringLiteral("Enter Section ID  please."), QStringLiteral("ID"), QStringLiteral("id"));
    qint64 shown = 0;
    if (!readId(id, shown))
        return fail(RangeMessage(QStringLiteral("Section ID"), NumberRange, true), QStringLiteral("ID"), QStringLiteral("id"));
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Section Name  please."), QStringLiteral("Name"), QStringLiteral("name"));
    return write(db, Master::Section, taken, {QStringLiteral("SectionName")}, {name}, {}, shown);
}

// Only the name is required; the placeholders keep the other columns non-empty.
Saved SaveSupplier(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &contact,
                   const QString &address, const QString &email, const QString &bankAccount)
{
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Supplier Name."), QStringLiteral("Name"), QStringLiteral("name"));
    auto orDots = [](const QString &t) { return t.isEmpty() ? QStringLiteral("..") : t; };
    return write(db, Master::Supplier, taken,
                 {QStringLiteral("Name"), QStringLiteral("Contact"), QStringLiteral("Address"), QStringLiteral("Email"),
                  QStringLiteral("BankAcc")},
                 {name, contact.isEmpty() ? QStringLiteral("00") : contact, orDots(address), orDots(email), orDots(bankAccount)});
}

// The unit's name is required; the multiple must be positive, checked before its range.
Saved SaveUnit(const QSqlDatabase &db, const Taken &taken, const QString &name, const QString &div)
{
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Unit Name  please."), QStringLiteral("Unit"), QStringLiteral("name"));
    // A pack of 0 loose units would divide every stock value by zero.
    if (div.isEmpty() || Val(div) <= 0)
        return fail(QStringLiteral("Enter multiple please."), QStringLiteral("Multiple"), QStringLiteral("multiple"));
    // Example: with multiple 12, a pack holds twelve loose units; stored as a number for stock
    // arithmetic elsewhere.
    double multiple = 0;
    if (!readFigure(div, QuantityRange, multiple))
        return fail(RangeMessage(QStringLiteral("Multiple"), QuantityRange), QStringLiteral("Multiple"), QStringLiteral("multiple"));
    return write(db, Master::Unit, taken, {QStringLiteral("UnitName"), QStringLiteral("UnitDiv")}, {name, multiple});
}

// The checks mirror SaveMenuItem's: code presence and uniqueness, name, nonzero cost, then a unit
// that still exists.
Saved SaveStockItem(const QSqlDatabase &db, const Taken &taken, const QString &code, const QString &name,
                    const QString &cost, const QVariant &unit, const QString &minQty, const QString &reorderQty)
{
    if (code.isEmpty())
        return fail(QStringLiteral("Enter Code please."), QStringLiteral("Code"), QStringLiteral("code"));
    if (!(taken.loaded() && taken.key.toString() == code)
        && CountRecords(db, QStringLiteral("Stock"), QStringLiteral("Code = ?"), {code}) > 0)
        return fail(duplicateCode(code), QStringLiteral("Duplicate"), QStringLiteral("code"));
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Item Name please."), QStringLiteral("Name"), QStringLiteral("name"));
    if (cost.isEmpty() || Val(cost) == 0)
        return fail(QStringLiteral("Enter Cost Price please."), QStringLiteral("Cost"), QStringLiteral("cost"));
    double costPrice = 0;
    if (!readFigure(cost, AmountRange, costPrice))
        return fail(RangeMessage(QStringLiteral("Cost price"), AmountRange), QStringLiteral("Cost"), QStringLiteral("cost"));
    // Unlike a menu item's section, the unit is required and must still exist in Units.
    if (!unit.isValid() || unit.isNull() || !picked(db, QStringLiteral("Units"), QStringLiteral("UnID"), unit))
        return fail(QStringLiteral("Select a valid unit please."), QStringLiteral("Unit"), QStringLiteral("unit"));
    // In whole packs; left empty, none.
    double minimum = 0, reorder = 0;
    if (!readFigure(minQty, QuantityRange, minimum))
        return fail(RangeMessage(QStringLiteral("Min. Qty"), QuantityRange), QStringLiteral("Min. Qty"), QStringLiteral("minQty"));
    if (!readFigure(reorderQty, QuantityRange, reorder))
        return fail(RangeMessage(QStringLiteral("Reorder Qty"), QuantityRange), QStringLiteral("Reorder Qty"),
                    QStringLiteral("reorderQty"));
    // Qty, Units and the supplier-style running figures are not in the column list, so stock on
    // hand is never touched by a save.
    Saved s = write(db, Master::StockItem, taken,
                    {QStringLiteral("Name"), QStringLiteral("Cost"), QStringLiteral("UNID"), QStringLiteral("MinQty"),
                     QStringLiteral("ReorderQty")},
                    {name, costPrice, unit, minimum, reorder}, code);
    if (s.refusal.refused() && s.refusal.title == QLatin1String("Duplicate"))
        s.refusal.field = QStringLiteral("code");
    return s;
}

namespace {

// Cash methods other than `key` (every one when `key` is invalid).
qint64 otherCashMethods(const QSqlDatabase &db, const QVariant &key)
{
    // Binding -1 for an invalid key makes `PMID <> ?` keep every cash method; binding a null would
    // make the comparison unknown and count none.
    return CountRecords(db, QStringLiteral("PayMethod"), QStringLiteral("InDrawer = 1 AND PMID <> ?"),
                        {key.isValid() ? key : QVariant(qint64(-1))});
}

QString methodName(const QSqlDatabase &db, const QVariant &key)
{
    // Trimmed because the stored name is compared and shown trimmed.
    return scalar(db, QStringLiteral("SELECT MethodName FROM PayMethod WHERE PMID = ?"), {key}).toString().trimmed();
}

bool isCashMethod(const QSqlDatabase &db, const QVariant &key)
{
    return CountRecords(db, QStringLiteral("PayMethod"), QStringLiteral("PMID = ? AND InDrawer = 1"), {key}) > 0;
}

QString lastCashMessage(const QString &name)
{
    // The name is read from the table rather than the box, so the message names the method as
    // stored.
    return QStringLiteral("%1 is the only method paid into the cash drawer; the daily cash needs one.").arg(name);
}

} // namespace

// The checks and the write run under one outer transaction and a PayMethod table lock; only a
// successful write is committed, a refusal returns without commit.
Saved SavePayMethod(const QSqlDatabase &db, const Taken &taken, const QString &name, bool inDrawer)
{
    if (name.isEmpty())
        return fail(QStringLiteral("Enter Method Name please."), QStringLiteral("Payment Method"), QStringLiteral("name"));
    // One method saved at a time: the checks below hold until it is written.
    Transaction tx(db);
    Dialect::of(db).lockForNumbering(db, QStringLiteral("PayMethod"));
    // A new method excludes -1, so its name is checked against every existing method; an edited
    // one skips only its own row.
    const QVariant other = taken.loaded() ? taken.key : QVariant(qint64(-1));
    // Compared case-insensitively and trimmed on the stored side: "cash" is refused while "Cash "
    // exists.
    if (CountRecords(db, QStringLiteral("PayMethod"), QStringLiteral("LOWER(TRIM(MethodName)) = LOWER(?) AND PMID <> ?"),
                     {name, other}) > 0)
        return fail(QStringLiteral("There is a payment method named %1 already.").arg(name), QStringLiteral("Duplicate"),
                    QStringLiteral("name"));
    // Refused only when an existing cash method is being unticked and no other cash method
    // remains; a new method may be saved unticked, and any method may be ticked.
    if (!inDrawer && taken.loaded() && isCashMethod(db, taken.key) && otherCashMethods(db, taken.key) == 0)
        return fail(lastCashMessage(methodName(db, taken.key)), QStringLiteral("Payment Method"), QStringLiteral("inDrawer"));
    Saved s = write(db, Master::PayMethod, taken, {QStringLiteral("MethodName"), QStringLiteral("InDrawer")},
                    {name, inDrawer ? 1 : 0});
    if (!s.refusal.refused())
        tx.commit();
    return s;
}

// The in-use check comes first, so a used method gets that message even when it is also the last
// cash method.
Refusal PayMethodDeleteRefusal(const QSqlDatabase &db, const QVariant &key)
{
    const QString name = methodName(db, key);
    if (InUse(db, Master::PayMethod, key))
        return Refusal{QStringLiteral("%1 is used by payments or refunds; it cannot be deleted.").arg(name),
                       QStringLiteral("Delete"), {}, MsgIcon::Error};
    if (isCashMethod(db, key) && otherCashMethods(db, key) == 0)
        return Refusal{lastCashMessage(name), QStringLiteral("Delete"), {}, MsgIcon::Error};
    return {};
}

// Re-runs PayMethodDeleteRefusal after locking, so a check passed earlier on the screen is
// repeated against the current rows.
Refusal DeletePayMethod(const QSqlDatabase &db, const QVariant &key)
{
    Transaction tx(db);
    // The table lock holds off another till adding or changing methods between the last-cash check
    // and the delete.
    Dialect::of(db).lockForNumbering(db, QStringLiteral("PayMethod"));
    // A payment taken meanwhile in this method is locked out by its own row.
    scalar(db, QStringLiteral("SELECT PMID FROM PayMethod WHERE PMID = ?") + Dialect::of(db).forUpdate(), {key});
    // A refusal returns without commit, leaving the method in place.
    const Refusal r = PayMethodDeleteRefusal(db, key);
    if (r.refused())
        return r;
    execute(db, QStringLiteral("DELETE FROM PayMethod WHERE PMID = ?"), {key});
    tx.commit();
    return {};
}

namespace {
// Delete rule of a master: its table, the column an entry is deleted by, and the tables and
// columns whose rows keep it in use.
struct Rule {
    const char *table;
    const char *key;
    QList<QPair<const char *, const char *>> references;  // table, column
};

// Built once on first call; every Master enumerator has an entry, so the dereferenced find always
// hits.
const Rule &rule(Master m)
{
    static const QHash<int, Rule> rules{
        {int(Master::Category), {"MCategory", "\"CTID\"", {{"MenuItem", "\"CTID\""}}}},
        {int(Master::OrderType), {"Orders", "OrdID", {{"InvM", "OrdID"}}}},
        {int(Master::Shift), {"Shifts", "SIT", {{"InvM", "SIT"}}}},
        {int(Master::Table), {"Tables", "TNO", {{"InvM", "TNO"}}}},
        {int(Master::Waiter), {"Waiters", "WID", {{"InvM", "WID"}}}},
        {int(Master::MenuItem), {"MenuItem", "MCode", {{"Invoice", "MCode"}}}},
        // Menu items of a section are kept too: the key would otherwise delete them with it.
        {int(Master::Section), {"Sections", "SecID", {{"StockBal", "SecID"}, {"IssueM", "SecID"}, {"MenuItem", "SecID"}}}},
        {int(Master::Supplier), {"Supplier", "SID", {{"PurchM", "SID"}}}},
        {int(Master::Unit), {"Units", "UnID", {{"Purchase", "UNID"}}}},
        {int(Master::StockItem), {"Stock", "Code", {{"Purchase", "Code"}}}},
        {int(Master::PayMethod), {"PayMethod", "PMID", {{"Payment", "PMID"}, {"RefundM", "PMID"}}}},
    };
    // For menu and stock items the delete key is the code (MCode, Code), not the SNO serial.
    return *rules.constFind(int(m));
}
} // namespace

// Stops at the first referencing table that has a row holding the key; with no references found it
// is free.
bool InUse(const QSqlDatabase &db, Master master, const QVariant &key)
{
    for (const auto &[table, column] : rule(master).references)
        if (CountRecords(db, QString::fromLatin1(table), QStringLiteral("%1 = ?").arg(QLatin1String(column)), {key}) > 0)
            return true;
    return false;
}

// Delete performs no InUse check; the referencing-row test must be made before calling it.
void Delete(const QSqlDatabase &db, Master master, const QVariant &key)
{
    const Rule &r = rule(master);
    Transaction tx(db);
    // The key must be the rule's column: the id for most masters, the code for menu and stock
    // items.
    execute(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(r.table), QLatin1String(r.key)), {key});
    // What hangs on the row goes with it, or a new row given the same number would inherit it.
    if (master == Master::Category)
        for (const char *table : {"CategoryStation", "QuickNote"})
            execute(db, QStringLiteral("DELETE FROM %1 WHERE \"CTID\" = ?").arg(QLatin1String(table)), {key});
    // Seating and hold rows of the table are removed with it.
    if (master == Master::Table)
        for (const char *table : {"TablePlace", "TableHold"})
            execute(db, QStringLiteral("DELETE FROM %1 WHERE TNO = ?").arg(QLatin1String(table)), {key});
    // Example: remaining serials 2, 5, 9 become -1, -2, -3 and then 1, 2, 3; writing the positives
    // directly could collide with a row still holding that serial.
    if (master == Master::StockItem) {
        // Serials stay dense: 1, 2, 3 ... in their old order. Negative first,
        // so no two rows share a serial on the way.
        QStringList codes;
        // Codes are read in current SNO order first, so the new serials keep the old order.
        Query q(db);
        q.exec(QStringLiteral("SELECT Code FROM Stock ORDER BY SNO"));
        while (q.next())
            codes << q.value(0).toString();
        Query renumber(db);
        renumber.prepare(QStringLiteral("UPDATE Stock SET SNO = ? WHERE Code = ?"));
        for (int i = 0; i < codes.size(); ++i)
            renumber.run({-(i + 1), codes[i]});
        // One statement flips every negated serial back to positive.
        execute(db, QStringLiteral("UPDATE Stock SET SNO = -SNO WHERE SNO < 0"));
    }
    // The delete, its dependent rows and the renumbering are committed together.
    tx.commit();
}

namespace {
// Table and id column of each master; program constants, never user text.
QPair<const char *, const char *> keyOf(Master m)
{
    // Same id columns as shapeOf's `id`, used only to propose numbers.
    switch (m) {
    case Master::Category: return {"MCategory", "\"CTID\""};
    case Master::OrderType: return {"Orders", "OrdID"};
    case Master::Shift: return {"Shifts", "SIT"};
    case Master::Table: return {"Tables", "TNO"};
    case Master::Waiter: return {"Waiters", "WID"};
    case Master::MenuItem: return {"MenuItem", "SNO"};
    case Master::Section: return {"Sections", "SecID"};
    case Master::Supplier: return {"Supplier", "SID"};
    case Master::Unit: return {"Units", "UnID"};
    case Master::StockItem: return {"Stock", "SNO"};
    case Master::PayMethod: return {"PayMethod", "PMID"};
    }
    return {"", ""};
}
} // namespace

// Menu and stock items are filtered by a name prefix when a search is given; every other master
// ignores the search.
GridQuery GridOf(Master master, const QString &search)
{
    // A prefix pattern: search " chi " becomes "chi%", matching "Chicken" in any case through the
    // LOWER on both sides.
    const QString begins = search.trimmed() + QLatin1Char('%');
    switch (master) {
    case Master::Category:
        return {QStringLiteral("SELECT \"CTID\", CategName, Remarks FROM MCategory ORDER BY \"CTID\""), {}};
    case Master::OrderType:
        return {QStringLiteral("SELECT OrdID, OrderType, CASE WHEN STS = 1 THEN 'True' ELSE 'False' END AS STS, "
                               "STSValue, Disc FROM Orders ORDER BY OrdID"), {}};
    case Master::Shift:
        // The shift and section grids come from ShiftList and SectionList, shared with other
        // callers.
        return ShiftList();
    case Master::Table:
        return {QStringLiteral("SELECT TNO, TableName, Location FROM Tables ORDER BY TNO"), {}};
    case Master::Waiter:
        return {QStringLiteral("SELECT WID, WaiterName, ContactNo FROM Waiters ORDER BY WID"), {}};
    case Master::Section:
        return SectionList();
    case Master::Supplier:
        return {QStringLiteral("SELECT SID, Name, Contact, Address, Email, BankAcc, Balance FROM Supplier ORDER BY SID"), {}};
    case Master::Unit:
        return {QStringLiteral("SELECT UnID, UnitName, UnitDiv FROM Units ORDER BY UnID"), {}};
    case Master::MenuItem: {
        // Inner joins show only items whose category and section rows both exist.
        QString sql = QStringLiteral(
            "SELECT MenuItem.SNO, MenuItem.MCode, MenuItem.MName, MenuItem.Cost, MenuItem.SPrice, MCategory.\"CTID\", "
            "MCategory.CategName, Sections.SecID, Sections.SectionName FROM MenuItem "
            "INNER JOIN MCategory ON MenuItem.\"CTID\" = MCategory.\"CTID\" INNER JOIN Sections ON MenuItem.SecID = Sections.SecID");
        if (search.trimmed().isEmpty())
            return {sql + QStringLiteral(" ORDER BY MenuItem.SNO"), {}};
        return {sql + QStringLiteral(" WHERE LOWER(MenuItem.MName) LIKE LOWER(?) ORDER BY MenuItem.SNO"), {begins}};
    }
    case Master::PayMethod:
        return {QStringLiteral("SELECT PMID, MethodName, CASE WHEN InDrawer = 1 THEN 'True' ELSE 'False' END AS InDrawer "
                               "FROM PayMethod ORDER BY PMID"), {}};
    case Master::StockItem: {
        // Qty and Units are shown here although the stock item tab never writes them.
        const QString sql = QStringLiteral("SELECT Stock.SNO, Stock.Code, Stock.Name, Stock.Cost, Units.UnID, Units.UnitName, "
                                           "Stock.Qty, Stock.Units, Stock.MinQty, Stock.ReorderQty "
                                           "FROM Stock INNER JOIN Units ON Stock.UNID = Units.UnID");
        if (search.trimmed().isEmpty())
            return {sql + QStringLiteral(" ORDER BY SNO"), {}};
        return {sql + QStringLiteral(" WHERE LOWER(Stock.Name) LIKE LOWER(?) ORDER BY SNO"), {begins}};
    }
    }
    // Reached only for a value outside the enumeration.
    return {};
}

GridQuery ListOf(Master master)
{
    // Only masters chosen from boxes have a list; any other master gets an empty query.
    switch (master) {
    case Master::Category:
        return {QStringLiteral("SELECT \"CTID\", CategName FROM MCategory ORDER BY \"CTID\""), {}};
    case Master::Section:
        return {QStringLiteral("SELECT SecID, SectionName FROM Sections ORDER BY SecID"), {}};
    case Master::Shift:
        return {QStringLiteral("SELECT SIT, ShiftName FROM Shifts ORDER BY SIT"), {}};
    case Master::Unit:
        return {QStringLiteral("SELECT UnID, UnitName FROM Units ORDER BY UnID"), {}};
    default:
        return {};
    }
}

// Any master other than StockItem gets the menu-item list.
GridQuery PrintedList(Master master)
{
    if (master == Master::StockItem)
        return {QStringLiteral("SELECT Stock.Code, Stock.Name, Stock.Cost, Units.UnitName FROM Stock "
                               "INNER JOIN Units ON Stock.UNID = Units.UnID ORDER BY SNO"), {}};
    return {QStringLiteral("SELECT MenuItem.MCode, MenuItem.MName, MenuItem.Cost, MenuItem.SPrice, "
                           "MCategory.CategName FROM MenuItem INNER JOIN MCategory "
                           "ON MenuItem.\"CTID\" = MCategory.\"CTID\" ORDER BY SNO"), {}};
}

// For menu and stock items this proposes the SNO serial; the id is only a forecast, and write
// numbers the row again at save time.
qint64 NextId(const QSqlDatabase &db, Master master)
{
    const auto [table, column] = keyOf(master);
    return NextNumber(db, QLatin1String(table), QLatin1String(column));
}

// The proposed code is numeric, although the code is stored and compared as text.
qint64 NextMenuCode(const QSqlDatabase &db)
{
    return NextNumber(db, QStringLiteral("MenuItem"), QStringLiteral("MCode"));
}

// SecID 1 is fixed so menu items can refer to it.
void EnsureGeneralSection(const QSqlDatabase &db)
{
    // Two tills opening the screen at once add it once.
    execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (1, 'General') ON CONFLICT (SecID) DO NOTHING"));
}

} // namespace qm::masters
