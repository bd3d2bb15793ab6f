/*
 * Fills the supplier account layout's header labels with the supplier's number and name, the
 * address, and the current balance after the caller's prefix, then shows the report over the rows
 * SupplierAccountReport selects for that supplier.
 */
#include "accounts/ui/ledgerprint.h"
#include "common/format.h"
#include "accounts/supplierledger.h"
#include "common/ui/showreport.h"
#include "reports/layouts.h"

namespace qm::accounts {

void ShowSupplierAccount(const QSqlDatabase &db, qint64 sid, const QString &name, const QString &address,
                         const QString &balancePrefix)
{
    report::Layout &l = report::layoutFor(QStringLiteral("rptSuppAcc"));
    l.setLabel(QStringLiteral("Label11"), QStringLiteral("Supplier : %1 / %2").arg(sid).arg(name));
    l.setLabel(QStringLiteral("Label15"), QStringLiteral("Address: ") + address);
    l.setLabel(QStringLiteral("Label7"), balancePrefix + MoneyText(SupplierBalance(db, sid)));
    const GridQuery q = SupplierAccountReport(sid);
    report::ShowReport(l, q.sql, q.binds, true, true);
}

} // namespace qm::accounts
