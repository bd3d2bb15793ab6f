/*
 * Loads and stores the invoice printing options through CafeSettings on the given connection;
 * loading first applies the print defaults, then reads the laser-printer and view-on-screen flags.
 */
#include "shell/printoptions.h"
#include "common/cafesettings.h"
#include "db/query.h"

namespace qm {

PrintOptions LoadPrintOptions(const QSqlDatabase &db)
{
    const CafeSettings settings(db);
    settings.applyPrintDefaults();
    PrintOptions o;
    o.laser = settings.laserPrinter();
    o.viewOnScreen = settings.viewOnScreen();
    return o;
}

void StorePrinter(const QSqlDatabase &db, bool laser)
{
    CafeSettings(db).setLaserPrinter(laser);
}

void StorePrintMode(const QSqlDatabase &db, bool viewOnScreen)
{
    CafeSettings(db).setViewOnScreen(viewOnScreen);
}

} // namespace qm
