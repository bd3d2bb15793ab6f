#pragma once
#include <QString>

namespace qm {

// Passwords are stored as Argon2id hashes. Older databases may still hold a
// password in plain text; verifyPassword() accepts it so the caller can
// replace it with a hash.
QString hashPassword(const QString &password);
bool isPasswordHash(const QString &stored);
bool verifyPassword(const QString &stored, const QString &typed);

} // namespace qm
