#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <pwd.h>
#include <unistd.h>

namespace qm {

QString systemUserName()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

static QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

static QSqlDatabase addPostgres(const DataSource &src, LoginMode mode, const Credentials &client,
                                const QString &name, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(src.host);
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
    QString options = QStringLiteral("connect_timeout=15");
    if (!src.options.isEmpty())
        options += QLatin1Char(';') + src.options;
    db.setConnectOptions(options);
    return db;
}

QSqlDatabase openDatabase(const DataSource &source, LoginMode mode, const Credentials &client,
                          const QString &connectionName, OpenFor purpose)
{
    closeDatabase(connectionName);
    const QString where = source.describe();
    if (source.isSqlite()) {
        const QFileInfo file(source.sqlitePath);
        if (purpose == OpenFor::Use && !file.exists())
            throw SqlError(QStringLiteral("Cannot open %1: the file does not exist.").arg(where));
        if (purpose == OpenFor::Create && !QDir().mkpath(file.absolutePath()))
            throw SqlError(QStringLiteral("Cannot open %1: its folder cannot be created.").arg(where));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(source.sqlitePath);
        if (!db.open()) {
            const QString err = errorText(db.lastError());
            db = QSqlDatabase();
            closeDatabase(connectionName);
            throw SqlError(QStringLiteral("Cannot open %1: %2").arg(where, err));
        }
        Dialect::of(db).configure(db);
        return db;
    }

    QSqlDatabase db = addPostgres(source, mode, client, connectionName, source.database);
    if (!db.open()) {
        QString err = errorText(db.lastError());
        db = QSqlDatabase();
        closeDatabase(connectionName);
        const bool missing = err.contains(QLatin1String("does not exist"))
                             && err.contains(QLatin1String("database"));
        if (!(missing && purpose == OpenFor::Create))
            throw SqlError(QStringLiteral("Cannot open %1: %2").arg(where, err));
        // Create the database through the server's maintenance database.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        if (!plainName.match(source.database).hasMatch())
            throw SqlError(QStringLiteral("Cannot create %1: use a database name of letters, digits and underscores.").arg(where));
        const QString adminName = connectionName + QStringLiteral("_create");
        {
            QSqlDatabase admin = addPostgres(source, mode, client, adminName, QStringLiteral("postgres"));
            if (!admin.open()) {
                err = errorText(admin.lastError());
                admin = QSqlDatabase();
                closeDatabase(adminName);
                throw SqlError(QStringLiteral("Cannot create %1: %2").arg(where, err));
            }
            try {
                // The name was checked above: identifiers cannot be bound.
                execute(admin, QStringLiteral("CREATE DATABASE %1").arg(source.database.toLower()));
            } catch (const SqlError &e) {
                admin.close();
                admin = QSqlDatabase();
                closeDatabase(adminName);
                throw SqlError(QStringLiteral("Cannot create %1: %2").arg(where, e.message()));
            }
            admin.close();
        }
        closeDatabase(adminName);
        db = addPostgres(source, mode, client, connectionName, source.database.toLower());
        if (!db.open()) {
            err = errorText(db.lastError());
            db = QSqlDatabase();
            closeDatabase(connectionName);
            throw SqlError(QStringLiteral("Cannot open %1: %2").arg(where, err));
        }
    }
    Dialect::of(db).configure(db);
    return db;
}

void closeDatabase(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace qm
