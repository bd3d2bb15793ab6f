/*
 * Lets the count screen search a count's items by name and step from one count to the next older
 * or newer one.
 */
#include "stock/countbrowse.h"
#include "db/query.h"

namespace qm::stock {

GridQuery CountItemSearch(qint64 number, const QString &typed)
{
    return {QStringLiteral("SELECT Code, Name FROM StockCountDet WHERE CntNo = ? AND LOWER(Name) LIKE LOWER(?) ORDER BY Name, SNO"),
            {number, typed.trimmed() + QLatin1Char('%')}};
}

std::optional<qint64> NeighbourCount(const QSqlDatabase &db, qint64 number, bool older)
{
    QVariant found;
    if (older && number <= 0)
        found = scalar(db, QStringLiteral("SELECT MAX(CntNo) FROM StockCount"));
    else if (older)
        found = scalar(db, QStringLiteral("SELECT MAX(CntNo) FROM StockCount WHERE CntNo < ?"), {number});
    else
        found = scalar(db, QStringLiteral("SELECT MIN(CntNo) FROM StockCount WHERE CntNo > ?"), {number});
    // MAX or MIN over no rows is null: with counts 3, 5 and 8, newer from 8 finds none and older
    // from 8 finds 5.
    if (!found.isValid() || found.isNull())
        return std::nullopt;
    return found.toLongLong();
}

} // namespace qm::stock
