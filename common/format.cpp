#include "common/format.h"
#include <cmath>

namespace qm {

QString AmountBoxText(double amount)
{
    return QString::number(amount, 'f', amount == std::round(amount) ? 0 : 2);
}

} // namespace qm
