#pragma once
#include "common/refusal.h"
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace qm::admin {

// The café's identity as the printed pages show it, and the options.

struct CafeInfo {
    QString name, address, contact, taxLine;
    int moneyDecimals = 0;  // of the café's currency: 0, 2 or 3
};
// The stored texts ("..." for one never set); an address never set is
// stored as "1", as the old program did.
CafeInfo LoadCafeInfo(const QSqlDatabase &db);
 // Name, address and contact are required. The money's decimals may grow at
// any time; fewer are refused once sales are stored (they may hold the finer
// amounts). The new decimals count from here on for this workstation; the
// others take them at their next sign-in.
Refusal SaveCafeInfo(const QSqlDatabase &db, const CafeInfo &info);

// The logo: stored in the database (row 1) for every workstation, and copied
// to this workstation's logo folder as VodoVodu.jpg or .jpeg (the extension
// in lower case), the other one removed, where the printed pages find it.
// False with `error` set when the file cannot be read or copied.
bool StoreLogo(const QSqlDatabase &db, const QString &file, QString *error);
QByteArray StoredLogo(const QSqlDatabase &db);

// The "LINK SERVER" option (row 2 Valu2); reading it stores "off" where
// nothing is stored yet, as the options screen always did.
bool LinkServer(const QSqlDatabase &db);
void SetLinkServer(const QSqlDatabase &db, bool on);

} // namespace qm::admin
