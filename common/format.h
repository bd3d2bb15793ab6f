#pragma once
#include <QDate>
#include <QTime>
#include <QString>

namespace qm {

// How figures are written for people to read and to type over, one rule for
// every screen.

// A stored amount as a box shows it for change: a whole amount without
// decimals, any other with the café's money places (250.60 stays 250.60, not
// 251), so saving it back unchanged keeps it to the cent.
QString AmountBoxText(double amount);

// A quantity (packs, loose units, a pack size, a recipe measure) as stored,
// written out in full: 1.5 stays 1.5, 1,200,000 grams is "1200000", never
// "1.2e+06" (which a box would read back as 1.2).
QString QuantityText(double quantity);

// An amount a box shows to be typed over or read back: the café's money
// places, no grouping ("1250.50").
QString MoneyBoxText(double amount);

// An amount of money as lists, strips and printed pages show it: thousands
// grouped ("1,250.50"), to the café's money places (common/money.h), halves
// away from zero, never "-0.00".
QString MoneyText(double amount);

// An amount kept in the currency's smallest unit (the daily cash), as a box
// shows it for typing over: whole for a café without cents, halves away from
// zero, never "-0".
QString WholeMoneyText(double amount);

// How a day is written: "05-Mar-2024" in lists, boxes and pages; the
// slashed "05/03/2024" of report headings; the invoice's "05 - Mar - 2024";
// the bank screen's "Mar 05,2024".
enum class DateStyle { Day, Slashed, Spaced, MonthFirst };
QString DateText(const QDate &day, DateStyle style = DateStyle::Day);

// A time as screens and pages show it: "02:05:09 PM".
QString TimeText(const QTime &time);

// Loose units as whole packs and the units left over, as the section cards
// show what is in hand: 13500 g in packs of 1000 is "13/500"; no pack size
// counts as 1.
QString PacksUnitsText(double looseUnits, double pack);

} // namespace qm
