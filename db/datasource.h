#pragma once
#include <QString>

namespace qm {

// Where the database lives, read from the server name box or --data-source:
//  - this computer's name (or nothing): the embedded file ROVuri.sqlite in the
//    workstation folder;
//  - a path (holds "/" or ends in .sqlite or .db): that SQLite file;
//  - a postgresql:// URI: that PostgreSQL database;
//  - anything else: a PostgreSQL host[:port], database "rovuri".
struct DataSource {
    enum class Kind { Embedded, SqliteFile, Postgres };

    Kind kind = Kind::Embedded;
    QString sqlitePath;
    QString host;      // empty: the local socket
    int port = -1;
    QString database;
    QString user;      // from the URI; empty: decided by the login mode
    QString password;  // from the URI; never shown
    QString options;   // further libpq options ("sslmode=require" ...)

    static DataSource parse(const QString &text, const QString &computerName,
                            const QString &workstationFolder);

    bool isSqlite() const { return kind != Kind::Postgres; }
    // A description fit for messages: never holds the password.
    QString describe() const;
    // The same source as text that parse() reads back (password left out).
    QString toText() const;
};

} // namespace qm
