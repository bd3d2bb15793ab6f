#pragma once
#include <QSqlDatabase>

namespace qm {

// The invoice printing options kept for every workstation in Info rows 4 and 5.
struct PrintOptions {
    bool laser = false;       // Info 4 Valu2: 1 laser, else thermal
    bool viewOnScreen = false; // Info 5 Valu1: 1 view on screen, else print directly
};

// Fills missing values with laser and view-on-screen, then reads both.
// A missing row reads as thermal / print directly. Throws SqlError.
PrintOptions LoadPrintOptions(const QSqlDatabase &db);
void StorePrinter(const QSqlDatabase &db, bool laser);
void StorePrintMode(const QSqlDatabase &db, bool viewOnScreen);

} // namespace qm
