#pragma once
#include <QString>

namespace qm {

// How figures are written for people to read and to type over, one rule for
// every screen.

// A stored amount as a box shows it for change: a whole amount without
// decimals, any other with its two (250.60 stays 250.60, not 251), so saving
// it back unchanged keeps it to the cent.
QString AmountBoxText(double amount);

} // namespace qm
