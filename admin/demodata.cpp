/*
 * Fills a newly created café database with a small sample: settings, categories, order types,
 * twelve tables placed on a map, kitchen and bar stations with quick notes, shifts, waiters,
 * sections, units, stock items with their section balances, menu items, recipes and suppliers. The
 * constant tables kStock, kMenu and kRecipes drive the stock, menu and recipe inserts. Each recipe
 * line looks up its stock item by code to get the unit divisor and the cost. Prices written with
 * decimals become whole units through whole(). Everything runs in one Transaction, and
 * RecountAllStock runs last, before the commit.
 */
#include "admin/demodata.h"
#include "common/cafesettings.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <cmath>

namespace qm::demo {

namespace {

// One sample stock item: code, name, cost in decimal notation (passed through whole() before it is
// stored), unit id 1 to 5 (used to index unitDiv), opening quantity and the section holding part
// of it.
struct StockItem {
    const char *code, *name;
    double cost;  // per pack
    int unit;
    // Opening quantity in whole units of the item's unit. The item's MinQty is a quarter of it and
    // its section opening a fifth, both rounded up.
    double opQty;
    int section;  // where the opening section stock sits
};

// Units: 1 Kg of 1000 g, 2 Dozen of 12, 3 Piece, 4 Litre of 1000 ml, 5 Box of 24.
const StockItem kStock[] = {
    {"S001", "Potatoes", 1.20, 1, 40, 2},      {"S002", "Beef Mince", 9.50, 1, 12, 2},
    {"S003", "Chicken Breast", 7.80, 1, 15, 2}, {"S004", "Eggs", 3.60, 2, 20, 2},
    {"S005", "Burger Buns", 0.35, 3, 120, 2},  {"S006", "Cheddar Cheese", 11.00, 1, 6, 2},
    {"S007", "Lettuce", 0.90, 3, 30, 2},       {"S008", "Tomatoes", 2.40, 1, 10, 2},
    {"S009", "Pasta", 1.80, 1, 20, 2},         {"S010", "Cream", 4.20, 4, 10, 2},
    {"S011", "Flour", 0.95, 1, 25, 2},         {"S012", "Sugar", 1.10, 1, 15, 3},
    {"S013", "Butter", 8.40, 1, 8, 2},         {"S014", "Milk", 1.05, 4, 30, 3},
    {"S015", "Coffee Beans", 18.00, 1, 6, 3},  {"S016", "Tea Bags", 6.50, 5, 10, 3},
    {"S017", "Orange Juice", 2.60, 4, 20, 3},  {"S018", "Cola Cans", 9.60, 5, 10, 3},
    {"S019", "Lemons", 0.25, 3, 60, 3},        {"S020", "Mineral Water", 7.20, 5, 8, 3},
    {"S021", "Chocolate", 12.50, 1, 4, 2},
};

// One sample menu item: cost and price in decimal notation (both passed through whole()), category
// id 1 to 5 and section id 2 or 3.
struct Menu {
    const char *code, *name;
    double cost, price;
    int category, section;
};

// Categories: 1 Starters, 2 Main Course, 3 Desserts, 4 Hot Drinks, 5 Cold Drinks.
const Menu kMenu[] = {
    {"101", "Tomato Soup", 0.90, 4.50, 1, 2},        {"102", "Garlic Bread", 0.60, 3.50, 1, 2},
    {"103", "Chicken Wings", 2.10, 6.00, 1, 2},      {"104", "Garden Salad", 0.80, 4.00, 1, 2},
    {"105", "Cheese Omelette", 1.20, 5.50, 1, 2},    {"201", "Classic Burger", 3.10, 11.50, 2, 2},
    {"202", "Cheeseburger", 3.60, 12.50, 2, 2},      {"203", "Grilled Chicken", 3.40, 13.00, 2, 2},
    {"204", "Pasta Carbonara", 2.20, 10.50, 2, 2},   {"205", "Fish and Chips", 3.80, 12.00, 2, 2},
    {"206", "Chips", 0.40, 3.00, 2, 2},              {"207", "Café Crème Pasta", 2.00, 10.00, 2, 2},
    {"301", "Chocolate Cake", 1.30, 5.00, 3, 2},     {"302", "Pancakes", 0.90, 4.50, 3, 2},
    {"303", "Ice Cream", 0.80, 3.50, 3, 2},          {"304", "Apple Pie", 1.10, 4.80, 3, 2},
    {"401", "Espresso", 0.30, 2.20, 4, 3},           {"402", "Cappuccino", 0.45, 3.00, 4, 3},
    {"403", "Latte", 0.50, 3.20, 4, 3},              {"404", "Black Tea", 0.15, 2.00, 4, 3},
    {"405", "Hot Chocolate", 0.70, 3.40, 4, 3},      {"501", "Fresh Orange Juice", 0.90, 3.80, 5, 3},
    {"502", "Cola", 0.40, 2.50, 5, 3},               {"503", "Lemonade", 0.35, 3.00, 5, 3},
    {"504", "Mineral Water", 0.30, 1.80, 5, 3},      {"505", "Milkshake", 0.80, 4.20, 5, 3},
};

struct RecipeLine {
    const char *menu, *stock;
    double qtyPU, perRec;  // per portion: perRec / qtyPU loose units
};

// Rows for the same menu code sit next to each other, which fill relies on when it numbers a
// recipe's lines from 1. Every stock code used here is in kStock. Code 303 has no rows, so it gets
// no recipe.
const RecipeLine kRecipes[] = {
    {"101", "S008", 1, 250}, {"101", "S010", 1, 30},  {"102", "S011", 1, 80},  {"102", "S013", 1, 15},
    {"103", "S003", 1, 250}, {"104", "S007", 1, 1},   {"104", "S008", 1, 80},  {"105", "S004", 1, 3},
    {"105", "S006", 1, 40},  {"201", "S002", 1, 180}, {"201", "S005", 1, 1},   {"201", "S007", 4, 1},
    {"202", "S002", 1, 180}, {"202", "S005", 1, 1},   {"202", "S006", 1, 30},  {"203", "S003", 1, 220},
    {"203", "S001", 1, 200}, {"204", "S009", 1, 120}, {"204", "S010", 1, 80},  {"204", "S004", 1, 1},
    {"205", "S001", 1, 250}, {"205", "S011", 1, 60},  {"206", "S001", 1, 250}, {"301", "S021", 1, 40},
    {"301", "S011", 1, 50},  {"301", "S004", 1, 1},   {"302", "S011", 1, 80},  {"302", "S014", 1, 150},
    {"302", "S004", 1, 1},   {"304", "S011", 1, 70},  {"304", "S013", 1, 25},  {"401", "S015", 1, 9},
    {"402", "S015", 1, 9},   {"402", "S014", 1, 150}, {"403", "S015", 1, 9},   {"403", "S014", 1, 220},
    {"404", "S016", 1, 1},   {"404", "S012", 1, 5},   {"405", "S014", 1, 200}, {"405", "S012", 1, 10},
    {"501", "S017", 1, 250}, {"502", "S018", 1, 1},   {"503", "S019", 1, 1},   {"503", "S012", 1, 25},
    {"504", "S020", 1, 1},   {"505", "S014", 1, 250}, {"505", "S012", 1, 20},
};

// Loose units in one whole unit, by unit id: Kg and Litre 1000, Dozen 12, Piece 1, Box 24. Only
// ids 1 to 5 are passed in.
double unitDiv(int unit)
{
    static const double divs[] = {0, 1000, 12, 1, 1000, 24};
    return divs[unit];
}

// Linear search of kStock by code, giving nullptr when no item matches.
const StockItem *stockItem(const char *code)
{
    for (const StockItem &s : kStock)
        if (qstrcmp(s.code, code) == 0)
            return &s;
    return nullptr;
}

// The tables above read as prices with cents; the café counts in whole units
// of a currency without cents (rupees), as the screens and the totals do.
double whole(double price) { return std::round(price * 100.0); }

} // namespace

void fill(const QSqlDatabase &db)
{
    // All inserts share this unit of work. The commit at the end is reached only when every one of
    // them has succeeded.
    Transaction tx(db);
    const CafeSettings settings(db);
    // The café name is written through CafeSettings. CreateCafe later writes over it with the name
    // the user typed.
    settings.setCafeName(QStringLiteral("Quillmark Café"));
    settings.setAddress(QStringLiteral("14 Harbour Street, Old Town"));
    settings.setPhone(QStringLiteral("Tel 0300 555 0142"));

    const char *categories[] = {"Starters", "Main Course", "Desserts", "Hot Drinks", "Cold Drinks"};
    // Category ids 1 to 5 match the category field of kMenu and the station mapping below.
    for (int i = 0; i < 5; ++i)
        execute(db, QStringLiteral("INSERT INTO MCategory (\"CTID\", CategName, Remarks) VALUES (?, ?, '')"),
                {i + 1, QString::fromUtf8(categories[i])});

    // Three order types with ids 1 to 3. Only Dine In has STS set (with 16.0), and only Staff Meal
    // has a Disc (25.0).
    const QString order = QStringLiteral("INSERT INTO Orders (OrdID, OrderType, STS, STSValue, Disc) VALUES (?, ?, ?, ?, ?)");
    execute(db, order, {1, QStringLiteral("Dine In"), 1, 16.0, 0.0});
    execute(db, order, {2, QStringLiteral("Take Away"), 0, 0.0, 0.0});
    execute(db, order, {3, QStringLiteral("Staff Meal"), 0, 0.0, 25.0});

    // Tables 1 to 8 are in the Hall and 9 to 12 on the Terrace. Table 0 comes from createDatabase.
    for (int t = 1; t <= 12; ++t)
        execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (?, ?, ?)"),
                {t, QStringLiteral("Table %1").arg(t), t <= 8 ? QStringLiteral("Hall") : QStringLiteral("Terrace")});
    // The map: the hall in two rows of four with an aisle, the terrace in a row.
    execute(db, QStringLiteral("INSERT INTO TableArea (AreaID, AreaName, SNO) VALUES (1, 'Hall', 1), (2, 'Terrace', 2)"));
    for (int t = 1; t <= 12; ++t) {
        const bool hall = t <= 8;
        // i is the table's position within its area: 0 to 7 in the hall, 0 to 3 on the terrace.
        const int i = hall ? t - 1 : t - 9;
        // Hall columns skip 2, which leaves the aisle: i%4 of 0, 1, 2, 3 gives PosX 0, 1, 3, 4,
        // and the rows sit at PosY 0 or 2. Table 7: i=6, i%4=2, so PosX 3 and PosY 2. Terrace
        // tables sit at PosX 0 to 3, PosY 0.
        execute(db, QStringLiteral("INSERT INTO TablePlace (TNO, AreaID, PosX, PosY, ToClear) VALUES (?, ?, ?, ?, 0)"),
                {t, hall ? 1 : 2, hall ? (i % 4) + (i % 4 >= 2 ? 1 : 0) : i, hall ? (i / 4) * 2 : 0});
    }
    // Food is made in the kitchen, drinks at the bar, each ticket on the workstation's printer until one is chosen.
    execute(db, QStringLiteral("INSERT INTO Station (StID, StationName, Printer) VALUES (1, 'Kitchen', ''), (2, 'Bar', '')"));
    // Categories 1 to 3 (food) go to station 1 and categories 4 and 5 (drinks) to station 2.
    execute(db, QStringLiteral("INSERT INTO CategoryStation (\"CTID\", StID) VALUES (1, 1), (2, 1), (3, 1), (4, 2), (5, 2)"));
    const char *notes[][2] = {{"2", "well done"}, {"2", "no onions"}, {"4", "no sugar"}, {"4", "extra hot"},
                              {"4", "oat milk"}, {"5", "no ice"}, {"0", "take away"}, {"0", "allergy: nuts"}};
    // The category id is held as text and read with toInt. "0" gives 0, which is none of the five
    // categories made above.
    for (int n = 0; n < 8; ++n)
        execute(db, QStringLiteral("INSERT INTO QuickNote (NoteID, \"CTID\", NoteText) VALUES (?, ?, ?)"),
                {n + 1, QString::fromLatin1(notes[n][0]).toInt(), QString::fromLatin1(notes[n][1])});

    const QString shift = QStringLiteral("INSERT INTO Shifts (SIT, ShiftName, Ftime, ToTime) VALUES (?, ?, ?, ?)");
    execute(db, shift, {1, QStringLiteral("Morning"), QStringLiteral("08:00"), QStringLiteral("16:00")});
    execute(db, shift, {2, QStringLiteral("Evening"), QStringLiteral("16:00"), QStringLiteral("23:59")});

    const char *waiters[][2] = {{"Sarah Miller", "0300 555 0101"}, {"Tom Becker", "0300 555 0102"},
                                {"Aisha Khan", "0300 555 0103"}, {"José Ortega", "0300 555 0104"}};
    for (int w = 0; w < 4; ++w)
        execute(db, QStringLiteral("INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (?, ?, ?)"),
                {w + 1, QString::fromUtf8(waiters[w][0]), QString::fromUtf8(waiters[w][1])});

    // Ids 2 and 3 match the section field of kStock and kMenu. Section 1 is made by
    // createDatabase.
    execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (2, 'Kitchen')"));
    execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (3, 'Bar')"));

    const char *units[] = {"Kg", "Dozen", "Piece", "Litre", "Box"};
    // Unit ids 1 to 5 follow the order of units[], each with its divisor from unitDiv.
    for (int u = 1; u <= 5; ++u)
        execute(db, QStringLiteral("INSERT INTO Units (UnID, UnitName, UnitDiv) VALUES (?, ?, ?)"),
                {u, QString::fromLatin1(units[u - 1]), unitDiv(u)});

    // sno numbers the stock rows from 1 in kStock order and is reused for StockBal, so both rows
    // of an item carry the same number.
    int sno = 0;
    for (const StockItem &s : kStock) {
        ++sno;
        // Cost goes through whole(): Potatoes' 1.20 is stored as 120. Qty, Units and OpUnits start
        // at 0. MinQty is a quarter of the opening, rounded up, so Potatoes with 40 get 10. The
        // section row gets a fifth, rounded up: 40 gives 8, and Chocolate's 4 gives 1.
        execute(db, QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units, MinQty) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, ?)"),
                {sno, QString::fromLatin1(s.code), QString::fromUtf8(s.name), whole(s.cost), s.unit, s.opQty,
                 std::ceil(s.opQty / 4)});
        // A working stock already sits in the section that uses the item.
        execute(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) "
                                   "VALUES (?, ?, ?, ?, 0, 0, 0)"),
                {sno, QString::fromLatin1(s.code), s.section, std::ceil(s.opQty / 5)});
    }

    // sno starts again at 1 for menu items, in kMenu order. Cost and price go through whole(), so
    // Tomato Soup's 4.50 is stored as 450.
    sno = 0;
    for (const Menu &m : kMenu)
        execute(db, QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {++sno, QString::fromLatin1(m.code), QString::fromUtf8(m.name), whole(m.cost), whole(m.price), m.category,
                 m.section});

    // line counts the rows of the current menu code's recipe and goes back to 1 whenever the code
    // differs from the previous row's, so the three rows of 201 get 1, 2 and 3.
    QString lastMenu;
    int line = 0;
    for (const RecipeLine &r : kRecipes) {
        const QString menu = QString::fromLatin1(r.menu);
        line = menu == lastMenu ? line + 1 : 1;
        lastMenu = menu;
        // Every code in kRecipes is in kStock, so the lookup always finds an item here.
        const StockItem *s = stockItem(r.stock);
        const double div = unitDiv(s->unit);
        // Unt holds the divisor of the item's unit. Cost is the whole-unit price divided by the
        // divisor and by QtyPU, times PerRec, rounded. Tomatoes at 2.40 become 240, and soup 101's
        // 250 g cost round(240 / 1000 / 1 * 250) = 60. Burger 201's lettuce costs round(90 / 1 / 4
        // * 1) = 23.
        execute(db, QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {line, menu, QString::fromLatin1(r.stock), r.qtyPU, r.perRec, div,
                 std::round(whole(s->cost) / div / r.qtyPU * r.perRec)});
    }

    const char *suppliers[][5] = {
        {"Fresh Fields Produce", "0300 555 0201", "Unit 4, Market Road", "orders@freshfields.example", "GB12 3456 7890"},
        {"Harbour Meats", "0300 555 0202", "22 Quay Lane", "sales@harbourmeats.example", "GB98 7654 3210"},
        {"Bean & Leaf Traders", "0300 555 0203", "7 Mill Court", "hello@beanleaf.example", "GB55 1122 3344"}};
    // Three suppliers with ids 1 to 3, each starting at Balance 0.
    for (int s = 0; s < 3; ++s)
        execute(db, QStringLiteral("INSERT INTO Supplier (SID, Name, Contact, Address, Email, BankAcc, Balance) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                {s + 1, QString::fromUtf8(suppliers[s][0]), QString::fromUtf8(suppliers[s][1]),
                 QString::fromUtf8(suppliers[s][2]), QString::fromUtf8(suppliers[s][3]),
                 QString::fromUtf8(suppliers[s][4])});

    // Runs after every stock, section balance and recipe row is in, within the same unit of work,
    // so the recount sees all of them and commits with them.
    RecountAllStock(db);
    tx.commit();
}

} // namespace qm::demo
