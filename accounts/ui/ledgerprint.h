#pragma once
#include <QSqlDatabase>
#include <QString>

namespace qm::accounts {

// Shows a supplier's account (rptSuppAcc): every entry, oldest first, under
// the supplier's name and address, the balance as `balancePrefix` + the
// amount to the cent. Throws SqlError.
void ShowSupplierAccount(const QSqlDatabase &db, qint64 sid, const QString &name, const QString &address,
                         const QString &balancePrefix = {});

} // namespace qm::accounts
