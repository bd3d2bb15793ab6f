#include "shell/printoptions.h"
#include "common/helpers.h"
#include "db/query.h"

namespace qm {

PrintOptions LoadPrintOptions(const QSqlDatabase &db)
{
    execute(db, QStringLiteral("UPDATE Info SET Des2 = 'Inv Print Option', Valu2 = '1' WHERE NBR = 4 AND Valu2 IS NULL"));
    execute(db, QStringLiteral("UPDATE Info SET Des1 = 'Inv Print Direct', Valu1 = '1' WHERE NBR = 5 AND Valu1 IS NULL"));
    PrintOptions o;
    o.laser = LookupValue(db, QStringLiteral("Info"), QStringLiteral("Valu2"), QStringLiteral("NBR = 4")).toString().trimmed() == QLatin1String("1");
    o.viewOnScreen = LookupValue(db, QStringLiteral("Info"), QStringLiteral("Valu1"), QStringLiteral("NBR = 5")).toString().trimmed() == QLatin1String("1");
    return o;
}

void StorePrinter(const QSqlDatabase &db, bool laser)
{
    execute(db, QStringLiteral("UPDATE Info SET Valu2 = ? WHERE NBR = 4"), {laser ? QStringLiteral("1") : QStringLiteral("0")});
}

void StorePrintMode(const QSqlDatabase &db, bool viewOnScreen)
{
    execute(db, QStringLiteral("UPDATE Info SET Valu1 = ? WHERE NBR = 5"), {viewOnScreen ? QStringLiteral("1") : QStringLiteral("0")});
}

} // namespace qm
