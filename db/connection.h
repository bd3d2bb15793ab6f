#pragma once
#include "db/datasource.h"
#include <QSqlDatabase>

namespace qm {

// Server mode signs in to PostgreSQL as the operating-system user without a
// password; client mode with the login of the workstation's quillmark.ini.
// SQLite ignores the mode.
enum class LoginMode { Server, Client };

struct Credentials {
    QString user;
    QString password;
};

enum class OpenFor { Use, Create };

// Opens the connection under `connectionName` and configures it. With
// OpenFor::Create a missing SQLite file or PostgreSQL database is created.
// Throws SqlError whose message names the source and never a password.
QSqlDatabase openDatabase(const DataSource &source, LoginMode mode, const Credentials &client,
                          const QString &connectionName, OpenFor purpose = OpenFor::Use);

void closeDatabase(const QString &connectionName);

// The operating-system user's name (the login of server mode).
QString systemUserName();

} // namespace qm
