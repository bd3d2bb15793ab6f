/*
 * Prepares a workstation's start-up files, opens the shared connection and signs users in. The
 * mode, last-user and server-name files get defaults if absent and are read back. ConnectStep
 * opens the database and refuses a newer schema. CheckCredentials accepts exactly one user whose
 * stored password verifies, replaces a plain stored password with its hash, and loads that user's
 * rights into the Session. SignInThrottle counts failures per name to delay repeated tries.
 */
#include "common/signin.h"
#include "common/cafesettings.h"
#include "common/helpers.h"
#include "common/money.h"
#include "common/passwords.h"
#include "common/workstation.h"
#include "db/connection.h"
#include "db/datasource.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/transaction.h"
#include <QDir>
#include <QFile>
#include <optional>

namespace qm {

WorkstationStart PrepareWorkstationFiles()
{
    const QString computer = workstation::computerName();
    if (!QFile::exists(workstation::serverNameFile()))
        workstation::writeLine(workstation::serverNameFile(), computer);
    if (!QFile::exists(workstation::lastUserFile()))
        workstation::writeLine(workstation::lastUserFile(), QStringLiteral("Admin"));
    if (!QFile::exists(workstation::modeFile()))
        workstation::writeLine(workstation::modeFile(), QStringLiteral("Server"));
    WorkstationStart s;
    s.userName = workstation::readLine(workstation::lastUserFile());
    // Anything but Client, in any letter case or with surrounding spaces, reads as Server.
    s.mode = workstation::readLine(workstation::modeFile()).trimmed().compare(QLatin1String("Client"), Qt::CaseInsensitive) == 0
                 ? QStringLiteral("Client") : QStringLiteral("Server");
    s.serverName = workstation::readLine(workstation::serverNameFile());
    if (s.serverName.trimmed().isEmpty())
        s.serverName = computer;
    return s;
}

QString ToggleMode(const QString &current)
{
    // Any value other than exactly Server becomes Server, so only one of the two names is ever
    // written back.
    const QString next = current == QLatin1String("Server") ? QStringLiteral("Client") : QStringLiteral("Server");
    workstation::writeLine(workstation::modeFile(), next);
    return next;
}

void ConnectStep(Session &session, const QString &serverName, const QString &userName, bool isServer)
{
    session.IsServer = isServer;
    closeDatabase(session.connectionName);
    const DataSource src = DataSource::parse(serverName, workstation::computerName(), workstation::folder());
    const LoginMode mode = isServer ? LoginMode::Server : LoginMode::Client;
    std::optional<SqlError> refused;
    {
        const Credentials client = isServer ? Credentials{} : workstation::clientCredentials();
        QSqlDatabase db;
        try {
            db = openDatabase(src, mode, client, session.connectionName, OpenFor::Use, workstation::connectionLimits());
        } catch (const SqlError &e) {
            // Only a client-mode Postgres login with no user in the server name gets the
            // explanatory message; every other failure is rethrown unchanged.
            if (isServer || !src.user.isEmpty() || src.kind != DataSource::Kind::Postgres)
                throw;
            // Say where a refused client login comes from, and how it is changed.
            throw SqlError(QStringLiteral("%1\n\nClient mode signs in as \"%2\", the [client] user and password of %3; "
                                          "quillmark-admin set-till-login sets them.")
                               .arg(e.message(), client.user, QDir::toNativeSeparators(workstation::iniFile())));
        }
        try {
            schema::refuseNewer(db);
        } catch (const SqlError &e) {
            // The error is kept and rethrown after the block, once the local database handle is
            // out of scope, with the connection closed first.
            refused = e;
        }
    }
    if (refused) {
        closeDatabase(session.connectionName);
        throw *refused;
    }
    // A password typed into the server name is used, never stored.
    workstation::writeLine(workstation::serverNameFile(), src.password.isEmpty() ? serverName : src.toText());
    Q_UNUSED(userName);
}

void RememberUser(const QString &userName)
{
    workstation::writeLine(workstation::lastUserFile(), userName.trimmed());
}

// Gives each user without a section 9 rights row one with every flag off. All inserts share one
// transaction, and the users are read in full before any insert.
QStringList RepairSection9(const QSqlDatabase &db)
{
    QStringList repaired;
    Transaction tx(db);
    Query users(db);
    users.exec(QStringLiteral("SELECT UID, Name FROM USR WHERE NOT EXISTS "
                              "(SELECT 1 FROM UsrRight WHERE UsrRight.UID = USR.UID AND UsrRight.Sect = 9) ORDER BY UID"));
    QList<QPair<qint64, QString>> missing;
    while (users.next())
        missing.append({users.value(0).toLongLong(), users.value(1).toString()});
    for (const auto &[uid, name] : missing) {
        // Another till signing in at the same moment may add it first.
        if (tryStep(db, [&] {
                execute(db, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) "
                                           "VALUES (?, 9, 0, 0, 0, 0, 0, 0)"), {uid});
            }))
            repaired << QStringLiteral("%1   %2").arg(uid).arg(name);
    }
    tx.commit();
    return repaired;
}

bool CheckCredentials(const QSqlDatabase &db, Session &session, const QString &name, const QString &password)
{
    const QString user = name.trimmed();
    const QString typed = password.trimmed();
    struct Match {
        qint64 uid;
        QString name, stored;
    };
    QList<Match> matches;
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT UID, Name, PW FROM USR WHERE Name = ?"), {user});
        while (q.next()) {
            if (q.value(2).isNull())
                continue;  // a user without any password stored cannot sign in
            const QString stored = q.value(2).toString();
            if (verifyPassword(stored, typed))
                matches.append({q.value(0).toLongLong(), q.value(1).toString(), stored});
        }
    }
    // Zero matches clear the Session's user. Two or more users with the same name and password are
    // refused but leave the Session unchanged.
    if (matches.size() != 1) {
        if (matches.isEmpty()) {
            session.CurrentUserName.clear();
            session.CurrentUserPassword.clear();
        }
        return false;
    }
    Match m = matches.first();
    if (!isPasswordHash(m.stored)) {
        // An older database kept the password as typed: keep only its hash from now on.
        const QString hash = hashPassword(typed);
        // The update also matches the old plain value, so a change made elsewhere meanwhile is not
        // overwritten. The Session keeps the new hash either way.
        execute(db, QStringLiteral("UPDATE USR SET PW = ? WHERE UID = ? AND PW = ?"), {hash, m.uid, m.stored});
        m.stored = hash;
    }
    session.CurrentUserName = m.name;
    logfile::setUser(m.name);
    session.CurrentUserPassword = m.stored;
    // A user with no rights rows keeps the Session's earlier rights, because LoadRights replaces
    // them only when some row exists.
    LoadRights(db, session, m.uid);
    session.CurrentUserID = int(m.uid);
    return true;
}

std::array<SectionRight, kRightsSections> ReadRights(const QSqlDatabase &db, qint64 userId, bool *anyRow)
{
    Query q(db);
    q.exec(QStringLiteral("SELECT Sect, Acc1, SV, Edt, Dlt, Rpt, Emp FROM UsrRight WHERE UID = ? ORDER BY Sect"), {userId});
    // By section number: a missing row gives that section no rights, instead
    // of shifting the other sections' flags onto it.
    std::array<SectionRight, kRightsSections> rights{};
    bool any = false;
    while (q.next()) {
        any = true;
        const int section = q.value(0).toInt();
        if (section < 1 || section > kRightsSections)
            continue;
        auto on = [&](int c) { return !q.value(c).isNull() && q.value(c).toInt() != 0; };
        // A null or zero column is off and any other number is on. Columns map to Acc1, SV, EDT,
        // DLT, RPT and Refund in order, so Emp fills Refund. Out-of-range sections are skipped but
        // still count as a row.
        rights[section - 1] = SectionRight{on(1), on(2), on(3), on(4), on(5), on(6)};
    }
    if (anyRow)
        *anyRow = any;
    return rights;
}

void LoadRights(const QSqlDatabase &db, Session &session, qint64 userId)
{
    bool any = false;
    const std::array<SectionRight, kRightsSections> rights = ReadRights(db, userId, &any);
    if (any)
        session.SectionRights = rights;
}

void LoadCafeGlobals(const QSqlDatabase &db, Session &session)
{
    const CafeSettings settings(db);
    session.CafeName = settings.cafeName();
    session.CafeAddress = settings.address();
    session.CafePhone = settings.phone();
    session.AdminPassword = settings.adminPassword();
    SetMoneyDecimals(settings.moneyDecimals());
}

PasswordChange ChangePassword(const QSqlDatabase &db, Session &session, const QString &previous,
                              const QString &newPassword, const QString &confirm)
{
    // Trimmed as sign-in trims what is typed, so the new password signs in.
    if (!verifyPassword(session.CurrentUserPassword, previous.trimmed()))
        return PasswordChange::PreviousInvalid;
    if (newPassword.trimmed() != confirm.trimmed())
        return PasswordChange::NotConfirmed;
    if (newPassword.trimmed().isEmpty())
        return PasswordChange::Empty;
    const QString hash = hashPassword(newPassword.trimmed());
    // The update must match ID, name and the hash held since sign-in. If the password was changed
    // elsewhere meanwhile, nothing changes and PreviousInvalid is returned.
    const int changed = execute(db, QStringLiteral("UPDATE USR SET PW = ? WHERE UID = ? AND Name = ? AND PW = ?"),
                                {hash, session.CurrentUserID, session.CurrentUserName, session.CurrentUserPassword});
    if (changed != 1)
        return PasswordChange::PreviousInvalid;
    session.CurrentUserPassword = hash;
    return PasswordChange::Changed;
}

std::chrono::milliseconds SignInThrottle::failed(const QString &name)
{
    // Counts are kept per trimmed, lower-cased name, so "Admin " and "admin" share one, and a
    // count lasts until a success removes it.
    const int n = ++m_failures[name.trimmed().toLower()];
    // Three tries are free; then 1, 2, 4 seconds, never more than 5.
    if (n <= 3)
        return std::chrono::milliseconds(0);
    // For example, n=4 gives 1000 << 0, that is 1 s; 5 gives 2 s; 6 gives 4 s; 7 or more gives 8
    // s, held to 5 s.
    return std::chrono::milliseconds(std::min(5000, 1000 << std::min(n - 4, 3)));
}

void SignInThrottle::succeeded(const QString &name)
{
    m_failures.remove(name.trimmed().toLower());
}

} // namespace qm
