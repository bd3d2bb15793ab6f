#pragma once

namespace qm {

// The café's currency: how many decimals its money has. A café without cents
// (0) keeps whole amounts where the program rounds, and still shows tax and
// discounts to the cent; one with cents (2 or 3) rounds, stores and shows
// every amount to its smallest unit. One value for the whole run, taken from
// the café's settings when the database is opened for work.
int MoneyDecimals();
void SetMoneyDecimals(int decimals);  // 0, 2 or 3; anything else counts as 0
bool IsMoneyDecimals(int decimals);

// How many decimals amounts are kept, stored and shown with: the cents of a
// café without them, else the currency's own.
int MoneyPlaces();

// An amount to MoneyPlaces(), halves away from zero.
double RoundMoney(double amount);
// Half of the smallest amount kept (0.005 at two places): two amounts closer
// than this are the same money.
double HalfMoneyUnit();
// Where a café without cents rounds to whole amounts: to the currency's
// smallest unit, halves away from zero, or halves to even.
double RoundMoneyUnit(double amount);
double RoundMoneyUnitEven(double amount);

} // namespace qm
