/*
 * Fills a freshly created database with a small, fixed café for the tests, all in one transaction
 * that commits only after every insert and the stock recount have run. Three static tables drive
 * most of the rows: stock items, menu items and recipe lines. Each recipe line looks up its stock
 * item through stockRow and the divisors in kUnitDiv to price the line. Settings and the small
 * lookup tables are written inline. RecountAllStock runs last, once all stock, balance and recipe
 * rows exist.
 */
#include "support/fixtures.h"
#include "common/cafesettings.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <cmath>

using namespace qm;

namespace {

// One stock item: cost is the price of a pack, unit is a Units id that also indexes kUnitDiv, and
// section is the SecID that gets an opening StockBal row.
struct StockRow {
    const char *code, *name;
    double cost;  // a pack
    int unit;
    double opQty;
    int section;
};

const StockRow kStock[] = {
    {"S001", "Potatoes", 120, 1, 40, 2},      {"S002", "Beef Mince", 950, 1, 12, 2}, {"S003", "Chicken Breast", 780, 1, 15, 2},
    {"S004", "Eggs", 360, 2, 20, 2},
    {"S005", "Burger Buns", 35, 3, 120, 2},   {"S006", "Cheddar Cheese", 1100, 1, 6, 2},
    {"S007", "Lettuce", 90, 3, 30, 2},        {"S008", "Tomatoes", 240, 1, 10, 2},   {"S009", "Pasta", 180, 1, 20, 2},
    {"S010", "Cream", 420, 4, 10, 2},
    {"S011", "Flour", 95, 1, 25, 2},          {"S013", "Butter", 840, 1, 8, 2},      {"S014", "Milk", 105, 4, 30, 3},
    {"S015", "Coffee Beans", 1800, 1, 6, 3},  {"S021", "Chocolate", 1250, 1, 4, 2},
};

// category is the MCategory CTID and section the SecID, so both must match rows inserted in
// FillSmallCafe.
struct MenuRow {
    const char *code, *name;
    double cost, price;
    int category, section;
};

const MenuRow kMenu[] = {
    {"101", "Tomato Soup", 90, 450, 1, 2},    {"102", "Garlic Bread", 60, 350, 1, 2},
    {"201", "Classic Burger", 310, 1150, 2, 2}, {"202", "Cheeseburger", 360, 1250, 2, 2},
    {"204", "Pasta Carbonara", 220, 1050, 2, 2}, {"205", "Fish and Chips", 380, 1200, 2, 2},
    {"206", "Chips", 40, 300, 2, 2},          {"301", "Chocolate Cake", 130, 500, 3, 2},
    {"303", "Ice Cream", 80, 350, 3, 2},
    {"402", "Cappuccino", 45, 300, 4, 3},     {"403", "Latte", 50, 320, 4, 3},
    {"404", "Black Tea", 15, 200, 4, 3},
};

struct RecipeRow {
    const char *menu, *stock;
    double qtyPU, perRec;  // a portion takes perRec / qtyPU loose units
};

// Rows of one menu item must sit together: line numbers restart at 1 whenever the menu code
// changes, so a code that came back later would repeat its numbers.
const RecipeRow kRecipes[] = {
    {"101", "S008", 1, 250}, {"101", "S010", 1, 30},  {"102", "S011", 1, 80},  {"102", "S013", 1, 15},
    {"201", "S002", 1, 180}, {"201", "S005", 1, 1},   {"201", "S007", 4, 1},   {"202", "S002", 1, 180},
    {"202", "S005", 1, 1},   {"202", "S006", 1, 30},  {"204", "S009", 1, 120}, {"204", "S010", 1, 80},
    {"204", "S004", 1, 1},   {"205", "S001", 1, 250}, {"205", "S011", 1, 60},  {"206", "S001", 1, 250}, {"301", "S021", 1, 40},
    {"301", "S011", 1, 50},  {"301", "S004", 1, 1},   {"402", "S015", 1, 9},   {"402", "S014", 1, 150},
    {"403", "S015", 1, 9},   {"403", "S014", 1, 220},
};

// Indexed by Units id, so entry 0 is never used; a pack cost divided by the entry gives the cost
// of one loose unit.
const double kUnitDiv[] = {0, 1000, 12, 1, 1000, 24};

const StockRow &stockRow(const char *code)
{
    // Linear search over kStock; an unknown code stops the run through qFatal, which does not
    // return.
    for (const StockRow &s : kStock)
        if (qstrcmp(s.code, code) == 0)
            return s;
    qFatal("no stock row %s in the small café", code);
}

} // namespace

void FillSmallCafe(const QSqlDatabase &db)
{
    Transaction tx(db);
    const CafeSettings settings(db);
    settings.setCafeName(QStringLiteral("Quillmark Café"));
    settings.setAddress(QStringLiteral("14 Harbour Street, Old Town"));
    settings.setPhone(QStringLiteral("Tel 0300 555 0142"));

    const char *categories[] = {"Starters", "Main Course", "Desserts", "Hot Drinks", "Cold Drinks"};
    // CTIDs run 1 to 5 in array order, matching the category numbers in kMenu.
    for (int i = 0; i < 5; ++i)
        execute(db, QStringLiteral("INSERT INTO MCategory (\"CTID\", CategName, Remarks) VALUES (?, ?, '')"),
                {i + 1, QString::fromLatin1(categories[i])});
    const QString order = QStringLiteral("INSERT INTO Orders (OrdID, OrderType, STS, STSValue, Disc) VALUES (?, ?, ?, ?, ?)");
    execute(db, order, {1, QStringLiteral("Dine In"), 1, 16.0, 0.0});
    execute(db, order, {2, QStringLiteral("Take Away"), 0, 0.0, 0.0});
    execute(db, order, {3, QStringLiteral("Staff Meal"), 0, 0.0, 25.0});
    for (int t = 1; t <= 12; ++t)
        execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (?, ?, ?)"),
                {t, QStringLiteral("Table %1").arg(t), t <= 8 ? QStringLiteral("Hall") : QStringLiteral("Terrace")});
    const QString shift = QStringLiteral("INSERT INTO Shifts (SIT, ShiftName, Ftime, ToTime) VALUES (?, ?, ?, ?)");
    execute(db, shift, {1, QStringLiteral("Morning"), QStringLiteral("08:00"), QStringLiteral("16:00")});
    execute(db, shift, {2, QStringLiteral("Evening"), QStringLiteral("16:00"), QStringLiteral("23:59")});
    const char *waiters[][2] = {{"Sarah Miller", "0300 555 0101"}, {"Tom Becker", "0300 555 0102"},
                                {"Aisha Khan", "0300 555 0103"}, {"José Ortega", "0300 555 0104"}};
    // Names are read as UTF-8 because one holds a non-ASCII letter.
    for (int w = 0; w < 4; ++w)
        execute(db, QStringLiteral("INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (?, ?, ?)"),
                {w + 1, QString::fromUtf8(waiters[w][0]), QString::fromLatin1(waiters[w][1])});
    execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (2, 'Kitchen')"));
    execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (3, 'Bar')"));
    const char *units[] = {"Kg", "Dozen", "Piece", "Litre", "Box"};
    // Unit u takes its name from units[u - 1] but its divisor from kUnitDiv[u], since kUnitDiv
    // keeps a slot for id 0.
    for (int u = 1; u <= 5; ++u)
        execute(db, QStringLiteral("INSERT INTO Units (UnID, UnitName, UnitDiv) VALUES (?, ?, ?)"),
                {u, QString::fromLatin1(units[u - 1]), kUnitDiv[u]});

    int sno = 0;
    // Each item gets SNO from 1 in kStock order. It also gets a Stock row with Qty and Units at 0
    // and MinQty a quarter of the opening quantity rounded up, and a StockBal row opening with a
    // fifth rounded up. For 6 packs of cheese that is ceil(1.5) = 2 and ceil(1.2) = 2.
    for (const StockRow &s : kStock) {
        ++sno;
        execute(db, QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units, MinQty) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, ?)"),
                {sno, QString::fromLatin1(s.code), QString::fromLatin1(s.name), s.cost, s.unit, s.opQty, std::ceil(s.opQty / 4)});
        // Some of it already sits in the section that uses it.
        execute(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) VALUES (?, ?, ?, ?, 0, 0, 0)"),
                {sno, QString::fromLatin1(s.code), s.section, std::ceil(s.opQty / 5)});
    }
    sno = 0;
    for (const MenuRow &m : kMenu)
        execute(db, QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {++sno, QString::fromLatin1(m.code), QString::fromLatin1(m.name), m.cost, m.price, m.category, m.section});
    QString lastMenu;
    int line = 0;
    for (const RecipeRow &r : kRecipes) {
        const QString menu = QString::fromLatin1(r.menu);
        line = menu == lastMenu ? line + 1 : 1;
        lastMenu = menu;
        const StockRow &s = stockRow(r.stock);
        const double div = kUnitDiv[s.unit];
        // Cost is pack cost / divisor / qtyPU * perRec, rounded to whole units. Beef mince at 950
        // a Kg for 180 gives 950 / 1000 * 180 = 171. Lettuce at 90 a piece with qtyPU 4 gives
        // 22.5, which std::round takes to 23.
        execute(db, QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {line, menu, QString::fromLatin1(r.stock), r.qtyPU, r.perRec, div, std::round(s.cost / div / r.qtyPU * r.perRec)});
    }
    const char *suppliers[][5] = {
        {"Fresh Fields Produce", "0300 555 0201", "Unit 4, Market Road", "orders@freshfields.example", "GB12 3456 7890"},
        {"Harbour Meats", "0300 555 0202", "22 Quay Lane", "sales@harbourmeats.example", "GB98 7654 3210"},
        {"Bean & Leaf Traders", "0300 555 0203", "7 Mill Court", "hello@beanleaf.example", "GB55 1122 3344"}};
    for (int s = 0; s < 3; ++s)
        execute(db, QStringLiteral("INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance) VALUES (?, ?, ?, ?, ?, ?, 0)"),
                {s + 1, QString::fromLatin1(suppliers[s][0]), QString::fromLatin1(suppliers[s][1]),
                 QString::fromLatin1(suppliers[s][2]), QString::fromLatin1(suppliers[s][3]), QString::fromLatin1(suppliers[s][4])});
    // Runs inside the same transaction; an exception from it or any earlier statement skips the
    // commit.
    RecountAllStock(db);
    tx.commit();
}
