#pragma once
#include "common/session.h"
#include <QSqlDatabase>
#include <QHash>
#include <QStringList>
#include <chrono>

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
// server name in its file (only after the connection opened). Throws SqlError
// naming the source, never a password.
void ConnectStep(Session &session, const QString &serverName, const QString &userName, bool isServer);
// Stores the trimmed user name in the last-user file: after a successful sign-in only.
void RememberUser(const QString &userName);

// Adds a section-9 rights row, all flags off, for every user without one.
// Returns "{UID}   {Name}" of each user repaired.
QStringList RepairSection9(const QSqlDatabase &db);

// Checks the trimmed name and password against USR. Exactly one user must
// match; a password still stored as plain text is replaced by its hash.
// On success fills the user's globals and rights. Throws SqlError.
bool CheckCredentials(const QSqlDatabase &db, Session &session, const QString &name, const QString &password);

// Rights rows by their section number (1 to 9); a section without a row, and
// a Null flag, count as off. With no rows at all the rights stay as they are.
void LoadRights(const QSqlDatabase &db, Session &session, qint64 userId);
// A user's rights by section number: a missing row gives that section none.
// `anyRow` tells whether the user has a rights row at all.
std::array<SectionRight, kRightsSections> ReadRights(const QSqlDatabase &db, qint64 userId, bool *anyRow = nullptr);

// CafeName, CafeAddress, CafePhone from Info rows 1 to 3; AdminPassword from row 4.
void LoadCafeGlobals(const QSqlDatabase &db, Session &session);

enum class PasswordChange { Changed, PreviousInvalid, NotConfirmed, Empty };
// Stores the new password's hash for the signed-in user; the boxes are read
// trimmed, as sign-in reads them. Throws SqlError.
PasswordChange ChangePassword(const QSqlDatabase &db, Session &session, const QString &previous,
                              const QString &newPassword, const QString &confirm);

// Slows down guessing: after a few wrong passwords for one user name, each
// further failure asks the sign-in screen to wait a little longer (a few
// seconds at most, so a till is never locked out).
class SignInThrottle {
public:
    // Records a failed sign-in; gives how long the screen waits before the next.
    std::chrono::milliseconds failed(const QString &name);
    void succeeded(const QString &name);

private:
    QHash<QString, int> m_failures;
};

} // namespace qm
