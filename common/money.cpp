/*
 * Keeps the run's currency decimals in one atomic, storing 0 for anything but 0, 2 or 3. Amounts
 * are rounded either to the places kept, which is two for a café without cents, or to the
 * currency's own unit.
 */
#include "common/money.h"
#include "common/helpers.h"
#include <atomic>
#include <cmath>
#include <limits>

namespace qm {

namespace {
std::atomic<int> g_decimals{0};
}

bool IsMoneyDecimals(int decimals) { return decimals == 0 || decimals == 2 || decimals == 3; }

int MoneyDecimals() { return g_decimals.load(std::memory_order_relaxed); }

void SetMoneyDecimals(int decimals) { g_decimals.store(IsMoneyDecimals(decimals) ? decimals : 0, std::memory_order_relaxed); }

int MoneyPlaces()
{
    const int d = MoneyDecimals();
    return d == 0 ? 2 : d;
}

// Adding 0.0 turns a negative zero into plain zero, so -0.001 comes back as 0 rather than -0.
double RoundMoney(double amount) { return RoundHalfAway(amount, MoneyPlaces()) + 0.0; }

double RoundMoneyUnit(double amount) { return RoundHalfAway(amount, MoneyDecimals()) + 0.0; }

double RoundMoneyUnitEven(double amount)
{
    const int d = MoneyDecimals();
    if (d == 0)
        return std::nearbyint(amount) + 0.0;
    // Scaled to whole units of the smallest coin, with the same hair as
    // RoundHalfAway so 2.675 (stored as 2.67499...) counts as a half.
    const double scale = std::pow(10.0, d);
    const double scaled = amount * scale;
    const double nudged = scaled + scaled * 16 * std::numeric_limits<double>::epsilon();
    const double lower = std::floor(nudged);
    const double frac = nudged - lower;
    double units;
    // A tie goes to the even unit. At two decimals, 0.125 gives lower 12, which is even, so the
    // result is 0.12; 0.135 gives lower 13, which is odd, so it becomes 0.14.
    if (std::abs(frac - 0.5) < 1e-9)
        units = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    else
        units = std::round(scaled);
    return units / scale + 0.0;
}

double HalfMoneyUnit() { return std::pow(10.0, -MoneyPlaces()) / 2; }

} // namespace qm
