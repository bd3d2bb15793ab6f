/*
 * Turns the one-line text naming a data source into a DataSource, back into text, and into a
 * readable description. parse tries four forms in order: empty text or this computer's name for
 * the embedded file in the workstation folder, a postgres URI, a path-like text for a SQLite file,
 * and otherwise a host with an optional port. toText writes a PostgreSQL source as a URI that
 * parse reads back, leaving out the password, and a SQLite source as its path.
 */
#include "db/datasource.h"
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace qm {

static const QString kDefaultDatabase = QStringLiteral("rovuri");

DataSource DataSource::parse(const QString &text, const QString &computerName,
                             const QString &workstationFolder)
{
    DataSource ds;
    const QString t = text.trimmed();
    // The computer name is matched without regard to case: text "TILL1" on computer "till1" means
    // the embedded database.
    if (t.isEmpty() || t.compare(computerName, Qt::CaseInsensitive) == 0) {
        ds.kind = Kind::Embedded;
        ds.sqlitePath = QDir(workstationFolder).filePath(QStringLiteral("ROVuri.sqlite"));
        return ds;
    }
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        ds.kind = Kind::Postgres;
        const QUrl url(t, QUrl::TolerantMode);
        ds.host = url.host();
        // A URI without a port gives -1, which the connection skips (it needs a port above 0).
        ds.port = url.port(-1);
        ds.user = url.userName(QUrl::FullyDecoded);
        ds.password = url.password(QUrl::FullyDecoded);
        QString path = url.path(QUrl::FullyDecoded);
        if (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        ds.database = path.isEmpty() ? kDefaultDatabase : path;
        QStringList extra;
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto &[key, value] : items) {
            if (key == QLatin1String("host"))
                ds.host = value;
            else if (key == QLatin1String("port"))
                ds.port = value.toInt();
            else if (key == QLatin1String("user"))
                ds.user = value;
            else if (key == QLatin1String("password"))
                ds.password = value;
            else if (key == QLatin1String("dbname"))
                ds.database = value;
            else
                extra << key + QLatin1Char('=') + value;
        }
        ds.options = extra.join(QLatin1Char(';'));
        return ds;
    }
    // Any slash or a .sqlite or .db ending means a file, made absolute against the current folder.
    if (t.contains(QLatin1Char('/')) || t.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive)
        || t.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) {
        ds.kind = Kind::SqliteFile;
        ds.sqlitePath = QFileInfo(t).absoluteFilePath();
        return ds;
    }
    ds.kind = Kind::Postgres;
    ds.database = kDefaultDatabase;
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    // "db1:5433" gives host db1 and port 5433; "db1:abc" or a leading colon keeps the whole text
    // as the host.
    const int port = colon > 0 ? t.mid(colon + 1).toInt(&numeric) : 0;
    if (numeric) {
        ds.host = t.left(colon);
        ds.port = port;
    } else {
        ds.host = t;
    }
    return ds;
}

QString DataSource::toText() const
{
    if (kind != Kind::Postgres)
        return sqlitePath;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    // A host starting with '/' is a socket folder; it cannot be a URI host, so it travels as a
    // host query item, which parse reads back.
    url.setHost(host.startsWith(QLatin1Char('/')) ? QString() : host);
    if (port > 0)
        url.setPort(port);
    if (!user.isEmpty())
        url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery q;
    if (host.startsWith(QLatin1Char('/')))
        q.addQueryItem(QStringLiteral("host"), host);
    // Further options (sslmode=require ...) travel with the source.
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        q.addQueryItem(option.section(QLatin1Char('='), 0, 0), option.section(QLatin1Char('='), 1));
    if (!q.isEmpty())
        url.setQuery(q);
    // Without a host QUrl leaves out the "//" that marks a URI for parse().
    QString text = url.toString();
    const QString scheme = QStringLiteral("postgresql:");
    if (!text.startsWith(scheme + QStringLiteral("//")))
        text.insert(scheme.size(), QStringLiteral("//"));
    return text;
}

QString DataSource::describe() const
{
    switch (kind) {
    case Kind::Embedded:
        return QStringLiteral("the embedded database %1").arg(QDir::toNativeSeparators(sqlitePath));
    case Kind::SqliteFile:
        return QStringLiteral("the SQLite database %1").arg(QDir::toNativeSeparators(sqlitePath));
    case Kind::Postgres:
        break;
    }
    // An empty host is described as the local server; neither user nor password appears.
    QString where = host.isEmpty() ? QStringLiteral("the local server") : host;
    if (port > 0)
        where += QLatin1Char(':') + QString::number(port);
    return QStringLiteral("the PostgreSQL database \"%1\" on %2").arg(database, where);
}

} // namespace qm
