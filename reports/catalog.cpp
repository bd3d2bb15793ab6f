/*
 * Maps report names to the functions that build their layouts, and builds or hands out layouts by
 * name. makeLayout searches the catalog list, ignoring case, and calls the builder it finds.
 * layoutFor keeps whatever makeLayout returns under the lowercased name, so every later call for
 * that name returns the same object, with the labels callers set on it. layoutNames lists the
 * names in catalog order.
 */
#include "db/sqlerror.h"
#include "reports/layouts.h"
#include <QMap>

namespace qm::report {

namespace {
// The list is a function-local static, built on the first call and then shared by makeLayout and
// layoutNames.
const QList<QPair<QString, Layout (*)()>> &catalog()
{
    static const QList<QPair<QString, Layout (*)()>> all{
        {QStringLiteral("rptInvL"), &rptInvL},
        {QStringLiteral("rptInvT"), &rptInvT},
        {QStringLiteral("rptRefundT"), &rptRefundT},
        {QStringLiteral("rptOrdP"), &rptOrdP},
        {QStringLiteral("rptKot"), &rptKot},
        {QStringLiteral("rptQtCancel"), &rptQtCancel},
        {QStringLiteral("rptcashSale"), &rptcashSale},
        {QStringLiteral("rptTakings"), &rptTakings},
        {QStringLiteral("rptTakingsT"), &rptTakingsT},
        {QStringLiteral("rptSaleRep"), &rptSaleRep},
        {QStringLiteral("rptSaleSummary"), &rptSaleSummary},
        {QStringLiteral("rptSaleSummary2"), &rptSaleSummary2},
        {QStringLiteral("rptSaleMod"), &rptSaleMod},
        {QStringLiteral("rptMenuItems"), &rptMenuItems},
        {QStringLiteral("rptStockItems"), &rptStockItems},
        {QStringLiteral("rptPurch"), &rptPurch},
        {QStringLiteral("rptpurchRep"), &rptpurchRep},
        {QStringLiteral("rptIssued"), &rptIssued},
        {QStringLiteral("rptConsumed"), &rptConsumed},
        {QStringLiteral("rptStock"), &rptStock},
        {QStringLiteral("rptStockFlow"), &rptStockFlow},
        {QStringLiteral("rptStockPoint"), &rptStockPoint},
        {QStringLiteral("rptSecIssued"), &rptSecIssued},
        {QStringLiteral("rptSecConsumed"), &rptSecConsumed},
        {QStringLiteral("rptSecRecCons"), &rptSecRecCons},
        {QStringLiteral("rptSuppAcc"), &rptSuppAcc},
        {QStringLiteral("rptBank"), &rptBank},
        {QStringLiteral("rptBankStat"), &rptBankStat},
        {QStringLiteral("rptExp"), &rptExp},
        {QStringLiteral("rptLowStock"), &rptLowStock},
        {QStringLiteral("rptCountSheet"), &rptCountSheet},
        {QStringLiteral("rptVariance"), &rptVariance},
    };
    return all;
}
} // namespace

Layout makeLayout(const QString &name)
{
    // This is a linear search in catalog order, and the first match wins; for example "RPTBANK"
    // matches "rptBank" and builds a fresh layout from rptBank.
    for (const auto &[n, make] : catalog())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return make();
    // A name with no entry ends here as a ReportError that carries the name asked for.
    throw ReportError(QStringLiteral("There is no report layout %1.").arg(name));
}

Layout &layoutFor(const QString &name)
{
    // Keys are lowercase, so "rptInvL" and "rptinvl" share one instance.
    static QMap<QString, Layout> instances;
    const QString key = name.toLower();
    auto it = instances.find(key);
    // The first request for a name builds its layout; if makeLayout throws, nothing is inserted
    // and the exception reaches the caller.
    if (it == instances.end())
        it = instances.insert(key, makeLayout(name));
    return *it;
}

QStringList layoutNames()
{
    QStringList names;
    // The names come back with the casing written in the catalog, not lowercased.
    for (const auto &entry : catalog())
        names << entry.first;
    return names;
}

} // namespace qm::report
