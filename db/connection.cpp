/*
 * Opens, configures, reopens and closes named Qt SQL connections to SQLite files or PostgreSQL
 * servers, and manages a server's databases through its maintenance database. openDatabase and the
 * ServerDatabases constructor each close any earlier connection of the same name, record its time
 * limits in a mutex-guarded table keyed by connection name, and register reopenDatabase with
 * connstate. ready then opens the connection and applies those limits through the dialect,
 * removing the connection again on failure. reopenDatabase reads the same table, so a lost session
 * comes back with its limits. Separate helpers delete SQLite files and ask the kernel whether
 * another process holds SQLite's locks.
 */
#include "db/connection.h"
#include "db/connstate.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSysInfo>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace qm {

// The effective user's passwd entry gives the name; USER from the environment is used only when
// there is no entry.
QString systemUserName()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Prefers the server's message over the driver's: a blank databaseText falls back to driverText,
// both trimmed.
static QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

// The login is chosen in order: a user named in the source (with its password), else client mode's
// credentials, else the operating-system user with no password.
static QSqlDatabase addPostgres(const DataSource &src, LoginMode mode, const Credentials &client,
                                const QString &name, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(src.host);
    // A port of 0 or less leaves the driver's default port.
    if (src.port > 0)
        db.setPort(src.port);
    db.setDatabaseName(database);
    if (!src.user.isEmpty()) {
        db.setUserName(src.user);
        db.setPassword(src.password);
    } else if (mode == LoginMode::Client) {
        db.setUserName(client.user);
        db.setPassword(client.password);
    } else {
        db.setUserName(systemUserName());
    }
    // pg_stat_activity shows which program on which till holds a session. The
    // driver turns ';' into spaces; quotes and backslashes are escaped.
    QString app = QStringLiteral("%1 on %2").arg(QCoreApplication::applicationName(), QSysInfo::machineHostName());
    // The semicolons go before the cut to 60 characters and the escaping after it, so escaping can
    // make the final text longer than 60.
    app = app.remove(QLatin1Char(';')).left(60).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // Source options are appended after a ';', following the fixed 15-second connect timeout and
    // the application name.
    QString options = QStringLiteral("connect_timeout=15;application_name='%1'").arg(app);
    if (!src.options.isEmpty())
        options += QLatin1Char(';') + src.options;
    db.setConnectOptions(options);
    return db;
}

namespace {
// The limits each open connection was given, to set again when it is reopened.
QMutex limitsGuard;
// Shared by every thread; read and written only under limitsGuard.
QHash<QString, ConnectionLimits> &limitsByName()
{
    static QHash<QString, ConnectionLimits> l;
    return l;
}
// A name never recorded gives a default ConnectionLimits: 10000, 120000 and 60000 ms.
ConnectionLimits limitsOf(const QString &name)
{
    QMutexLocker lock(&limitsGuard);
    return limitsByName().value(name);
}
// The dialect may throw SqlError here; ready and reopenDatabase each catch it.
void configure(const QSqlDatabase &db)
{
    const ConnectionLimits l = limitsOf(db.connectionName());
    Dialect::of(db).configure(db, l.lockTimeoutMs, l.statementTimeoutMs, l.idleInTransactionMs);
}
} // namespace

// Opens and configures; on any failure the connection is removed again.
static QSqlDatabase ready(QSqlDatabase db, const QString &name, const QString &where)
{
    // The error text is read before the handle is dropped, and the local handle is emptied before
    // closeDatabase so no copy of the connection is still alive when it is removed.
    if (!db.open()) {
        const QString err = errorText(db.lastError());
        db = QSqlDatabase();
        closeDatabase(name);
        throw SqlError(QStringLiteral("Cannot open %1: %2").arg(where, err));
    }
    try {
        configure(db);
    } catch (const SqlError &e) {
        db = QSqlDatabase();
        closeDatabase(name);
        throw SqlError(QStringLiteral("Cannot open %1: %2").arg(where, e.message()));
    }
    return db;
}

// Creates the PostgreSQL database through the server's maintenance database
// when it does not exist yet.
static void createPostgresDatabase(const DataSource &source, LoginMode mode, const Credentials &client,
                                   const QString &connectionName, const QString &where)
{
    try {
        // The "_create" suffix gives the maintenance connection a name of its own; it is removed
        // when server leaves scope, before the target database is opened.
        ServerDatabases server(source, mode, client, connectionName + QStringLiteral("_create"));
        if (!server.exists(source.database))
            server.create(source.database);
    } catch (const SqlError &e) {
        throw SqlError(QStringLiteral("Cannot create %1: %2").arg(where, e.message()));
    }
}

ServerDatabases::ServerDatabases(const DataSource &source, LoginMode mode, const Credentials &client,
                                 const QString &connectionName)
    : m_name(connectionName), m_where(source.describe())
{
    connstate::setReopener(&reopenDatabase);
    closeDatabase(connectionName);
    {
        QMutexLocker lock(&limitsGuard);
        // A 10-second lock wait, with no statement or idle limit (0 means none).
        limitsByName().insert(connectionName, ConnectionLimits{10000, 0, 0});
    }
    m_db = ready(addPostgres(source, mode, client, connectionName, QStringLiteral("postgres")), connectionName, m_where);
}

ServerDatabases::~ServerDatabases()
{
    // Close, drop this handle, then remove, so removal meets no live copy held here.
    m_db.close();
    m_db = QSqlDatabase();
    closeDatabase(m_name);
}

bool ServerDatabases::isPlainName(const QString &name)
{
    // A letter or underscore, then up to 62 more: at most 63 characters. "shop_2" passes, "2shop"
    // and "my-shop" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

QString ServerDatabases::quoted(const QString &name) const
{
    if (!isPlainName(name))
        throw SqlError(QStringLiteral("use a database name of letters, digits and underscores (not \"%1\")").arg(name));
    // Inside double quotes PostgreSQL keeps the case, so "Shop" names a different database than
    // shop.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool ServerDatabases::exists(const QString &name) const
{
    return scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
}

void ServerDatabases::create(const QString &name) const
{
    // A database name cannot be bound, so quoted checks it and throws before any SQL is sent.
    execute(m_db, QStringLiteral("CREATE DATABASE %1").arg(quoted(name)));
}

void ServerDatabases::rename(const QString &from, const QString &to) const
{
    execute(m_db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(from), quoted(to)));
}

void ServerDatabases::drop(const QString &name) const
{
    // IF EXISTS makes dropping a missing database succeed.
    execute(m_db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(name)));
}

QSqlDatabase openDatabase(const DataSource &source, LoginMode mode, const Credentials &client,
                          const QString &connectionName, OpenFor purpose, const ConnectionLimits &limits)
{
    connstate::setReopener(&reopenDatabase);
    closeDatabase(connectionName);
    {
        QMutexLocker lock(&limitsGuard);
        limitsByName().insert(connectionName, limits);
    }
    const QString where = source.describe();
    if (source.isSqlite()) {
        const QFileInfo file(source.sqlitePath);
        // Checked before opening, since opening creates a missing file.
        const bool isNew = !file.exists();
        if (purpose == OpenFor::Use && isNew)
            throw SqlError(QStringLiteral("Cannot open %1: the file does not exist.").arg(where));
        if (purpose == OpenFor::Create && !QDir().mkpath(file.absolutePath()))
            throw SqlError(QStringLiteral("Cannot open %1: its folder cannot be created.").arg(where));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(source.sqlitePath);
        db = ready(db, connectionName, where);
        // An existing file keeps its permissions; only a file created here is limited to its
        // owner.
        if (isNew)  // it holds the users' password hashes
            QFile::setPermissions(source.sqlitePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return db;
    }
    if (purpose == OpenFor::Create)
        createPostgresDatabase(source, mode, client, connectionName, where);
    return ready(addPostgres(source, mode, client, connectionName, source.database), connectionName, where);
}

bool reopenDatabase(const QSqlDatabase &db)
{
    // Statements prepared on the old session mean nothing on the new one.
    connstate::forgetStatements(db);
    // A copy of the handle is closed and opened, which reopens the shared connection under the
    // same name.
    QSqlDatabase handle = db;
    handle.close();
    if (!handle.open())
        return false;
    try {
        configure(handle);
    } catch (const SqlError &e) {
        // A failed set-up is logged, not thrown; the connection is closed so it is not left open
        // without its limits.
        logPassedOver(lcData(), QStringLiteral("Setting up a reopened connection"), e);
        handle.close();
        return false;
    }
    return true;
}

void removeSqliteFiles(const QString &path)
{
    // A missing file is passed over, since QFile::remove just returns false.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

namespace {
// Whether another process holds a lock that a write lock on [start, start + length) would meet.
bool lockedElsewhere(const QString &file, off_t start, off_t length)
{
    // A file that cannot be opened counts as not locked.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    // POSIX record locks belong to a process, so F_GETLK reports only a conflicting lock held by
    // another process; F_UNLCK means none.
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}
} // namespace

bool sqliteFileInUse(const QString &path)
{
    // SQLite's lock bytes: the pending, reserved and shared range of the
    // database file (held through a transaction) and the -shm's dead-man
    // byte, which every connection in WAL mode holds for as long as it is open.
    constexpr off_t pendingByte = 0x40000000;
    constexpr off_t sharedSize = 510;
    constexpr off_t shmDeadMan = 128;
    // The range starts at the pending byte and is 2 + 510 = 512 bytes long, covering the pending,
    // reserved and shared bytes.
    if (QFile::exists(path) && lockedElsewhere(path, pendingByte, 2 + sharedSize))
        return true;
    const QString shm = path + QStringLiteral("-shm");
    return QFile::exists(shm) && lockedElsewhere(shm, shmDeadMan, 1);
}

void closeDatabase(const QString &connectionName)
{
    // An unknown name is a no-op.
    if (!QSqlDatabase::contains(connectionName))
        return;
    // The kept statements go with the connection: destroyed once its driver
    // is gone, they send nothing to a server that ends the session anyway.
    const QList<QSqlQuery> kept = connstate::takeStatements(connectionName);
    {
        // The inner scope ends this handle before removeDatabase; false keeps the call from
        // opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace qm
