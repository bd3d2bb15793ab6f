#pragma once
#include "common/session.h"
#include <QSqlDatabase>
#include <QStringList>

namespace qm {

// What the sign-in screen shows on opening: the three workstation files,
// created with their defaults when missing.
struct WorkstationStart {
    QString serverName;  // a blank file gives the computer's name
    QString userName;
    QString mode;        // "Server" or "Client"
};
WorkstationStart PrepareWorkstationFiles();

// Flips "Server"/"Client", stores it in the mode file and returns it.
QString ToggleMode(const QString &current);

// Opens the shared connection for the server name and mode, then stores the
// server name and the trimmed user name in their files (only after the
// connection opened). Throws SqlError naming the source, never a password.
void ConnectStep(Session &session, const QString &serverName, const QString &userName, bool isServer);

// Adds a section-9 rights row, all flags off, for every user without one.
// Returns "{UID}   {Name}" of each user repaired.
QStringList RepairSection9(const QSqlDatabase &db);

// Checks the trimmed name and password against USR. Exactly one user must
// match; a password still stored as plain text is replaced by its hash.
// On success fills the user's globals and rights. Throws SqlError.
bool CheckCredentials(const QSqlDatabase &db, Session &session, const QString &name, const QString &password);

// Rights rows in Sect order, given to sections 1, 2, 3 ... by position; a Null
// flag counts as off. With no rows the rights stay as they are.
void LoadRights(const QSqlDatabase &db, Session &session, qint64 userId);

// CafeName, CafeAddress, CafePhone from Info rows 1 to 3; AdminPassword from row 4.
void LoadCafeGlobals(const QSqlDatabase &db, Session &session);

enum class PasswordChange { Changed, PreviousInvalid, NotConfirmed };
// Stores the new password's hash for the signed-in user. Throws SqlError.
PasswordChange ChangePassword(const QSqlDatabase &db, Session &session, const QString &previous,
                              const QString &newPassword, const QString &confirm);

} // namespace qm
