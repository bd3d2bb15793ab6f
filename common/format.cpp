#include "common/format.h"
#include <cmath>

namespace qm {

QString AmountBoxText(double amount)
{
    return QString::number(amount, 'f', amount == std::round(amount) ? 0 : 2);
}

QString QuantityText(double quantity)
{
    // Twelve significant digits cover every quantity a café can reach
    // without an exponent; adding 0.0 turns -0 into 0.
    return QString::number(quantity + 0.0, 'g', 12);
}

} // namespace qm
