#pragma once
#include <QSqlDatabase>
#include <QString>

namespace qm {

// The café's logo is kept in the shared database; each workstation prints
// from its own copy in the logo folder (Mono/). The copy follows the
// database: it is written when missing or when it differs from the stored
// logo, so a second till, or a till after a copy or restore, prints it too.
// Returns the file to print; empty when there is no logo anywhere. A copy the
// workstation holds without a stored logo is kept. Throws SqlError.
QString WorkstationLogo(const QSqlDatabase &db);

} // namespace qm
