#pragma once
#include "common/refusal.h"
#include "common/helpers.h"
#include "common/session.h"
#include <QSqlDatabase>
#include <QString>
#include <array>

namespace qm::admin {

// Users, their rights per section, and the administrator password that
// guards the administration screen. Passwords are stored as hashes only.

 
// The administrator password typed on the gate, against the stored one. An
// older database's base64 text is decoded and checked once, then replaced by
// a hash of the same password.
bool CheckAdminPassword(const QSqlDatabase &db, const QString &typed);
// The old password checked, the new one confirmed, then stored as a hash.
Refusal ChangeAdminPassword(const QSqlDatabase &db, const QString &old, const QString &newPassword, const QString &confirm);
// How the old program stored it: base64 of the UTF-16LE text and a zero byte.
QString DecodeOldAdminPassword(const QString &stored);
QString EncodeOldAdminPassword(const QString &password);

GridQuery UserGrid();
GridQuery UserNames();
qint64 NextUserNumber(const QSqlDatabase &db);

struct UserInfo {
    qint64 uid = 0;       // the loaded user, or the number proposed for a new one
    bool loaded = false;  // a user taken for change, or already saved from the screen
    QString name, details, login;
    QString password;     // as typed; on a loaded user an empty box keeps the stored one
};
struct UserSaved {
    Refusal refusal;
    qint64 uid = 0;
};
// Adds a user (numbered as saved, with a rights row of every section, all off) or changes
// a loaded one; the password is hashed as sign-in compares it (trimmed). A new
// user without a password is refused.
UserSaved SaveUser(const QSqlDatabase &db, const UserInfo &user);
// Refused for the signed-in user, the only user, and the last manager.
Refusal DeleteUser(const QSqlDatabase &db, qint64 uid, qint64 signedIn);

using Rights = std::array<SectionRight, kRightsSections>;
// A user's rights by section number (a missing row: none).
Rights UserRights(const QSqlDatabase &db, qint64 uid);
// Writes the rights by section number, adding missing section rows first,
// as one unit of work.
void SaveUserRights(const QSqlDatabase &db, qint64 uid, const Rights &rights);

} // namespace qm::admin
