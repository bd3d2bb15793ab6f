#pragma once
#include <QSqlDatabase>

// A small café of the tests' own, so that the demo café can change without
// the tests: order types (1 Dine In with 16% tax, 2 Take Away, 3 Staff Meal
// with 25% off), tables 1-12 (9-12 on the terrace), shifts 1 Morning and
// 2 Evening, waiters 1 Sarah Miller to 4 José Ortega (2 is Tom Becker), the
// Kitchen (section 2) and the Bar (3), units 1 Kg, 2 Dozen, 3 Piece, 4 Litre,
// 5 Box; menu items with their recipes and stock:
//   101 Tomato Soup, 102 Garlic Bread (starters),
//   201 Classic Burger, 202 Cheeseburger, 204 Pasta Carbonara, 205 Fish and
//   Chips, 206 Chips (main course), 301 Chocolate Cake, 303 Ice Cream (no
//   recipe) (desserts), 402 Cappuccino, 403 Latte, 404 Black Tea (no recipe)
//   (hot drinks, bar);
// suppliers 1-3. Prices in whole units, as the screens count.
// Written on a database with the schema and first contents; throws qm::SqlError.
void FillSmallCafe(const QSqlDatabase &db);
