#pragma once
#include <QString>

namespace qm {

// The figures a café can reach. A value outside is a slip of the keyboard or
// a caller gone wrong: the logic refuses it with the field's message before
// anything is written, so neither database ever sees it (SQLite would store
// inf or 1e300, PostgreSQL would answer with its own overflow text).

// One amount of money: a price, a payment, a deposit, a bill.
inline constexpr double MaxAmount = 999'999'999.99;
// A running balance or a total of many amounts.
inline constexpr double MaxBalance = 99'999'999'999.99;
// A quantity on one line: packs, loose units, portions.
inline constexpr double MaxQuantity = 999'999;
// A number people give to a document or a record (invoice, card, supplier).
inline constexpr double MaxNumber = 999'999'999;
// The longest note to the kitchen a sold line (or a quick note) holds.
inline constexpr int MaxNoteLength = 60;

struct FigureRange {
    double low = 0, high = MaxAmount;
    int decimals = 2;  // how the bounds are written in the message
};
inline constexpr FigureRange AmountRange{0, MaxAmount, 2};
inline constexpr FigureRange SignedAmountRange{-MaxAmount, MaxAmount, 2};
inline constexpr FigureRange QuantityRange{0, MaxQuantity, 0};
inline constexpr FigureRange NumberRange{1, MaxNumber, 0};
// What a store holds of one item, counted in loose units (grams, pieces).
inline constexpr FigureRange StockUnitsRange{0, 999'999'999'999, 0};

// True for a finite value from low to high.
bool InRange(double value, const FigureRange &range);
// True for a whole number in the range (a card or supplier number).
bool IsWholeInRange(double value, const FigureRange &range);

// "<field> must be a number from 0 to 999,999,999.99." (whole numbers say
// "a whole number"). `field` starts the sentence as the screen names it.
QString RangeMessage(const QString &field, const FigureRange &range, bool whole = false);
// Empty when the value is in range, else RangeMessage.
QString RangeRefusal(const QString &field, double value, const FigureRange &range);
QString WholeRangeRefusal(const QString &field, double value, const FigureRange &range);

// A whole number typed as text (a supplier's or card's number), read without
// wrapping: a text of 400 digits is out of range, never a negative number.
// Returns false when the text is not a whole number in the range.
bool ParseWholeNumber(const QString &text, const FigureRange &range, qint64 &value);

} // namespace qm
