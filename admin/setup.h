#pragma once
#include "common/refusal.h"
#include "common/progress.h"
#include "db/datasource.h"
#include <QList>
#include <optional>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace qm::setup {

struct CreateOptions {
    QString userPassword;   // of the first user, "Admin"
    QString adminPassword;  // of the administration screen
    QString cafeName = QStringLiteral("My Cafe");
    int moneyDecimals = 0;  // of the café's currency: 0, 2 or 3
};

// Creates the schema and the first contents in one unit of work: Info rows 1
// to 6, the take-away table 0, section 1 "General", and the user "Admin" with
// every right. Passwords are stored as hashes. Throws SqlError, also when the
// database already holds a Quillmark schema (then nothing is changed).
void createDatabase(const QSqlDatabase &db, const CreateOptions &options);

// The embedded database this workstation is set to use, when the file is not
// there yet: a first start. Nothing when it uses a server or the file exists.
std::optional<DataSource> MissingCafe();

// What is wrong with the boxes of a new café (the box to go back to), if anything.
 // Passwords are compared as sign-in reads them (trimmed); each must be typed
// twice alike, and neither may be empty.
Refusal CheckNewCafe(const CreateOptions &options, const QString &userRepeat, const QString &adminRepeat);

// Creates a café at `source` (the demo café with `demo`): the database, its
// first contents and the demo data. On failure nothing is left behind.
// Throws Error.
void CreateCafe(const DataSource &source, const CreateOptions &options, bool demo, const Progress &progress = {});

// Schema version and the row count of every table.
struct Summary {
    QString product;
    int version = 0;
    QList<QPair<QString, qint64>> rows;
};
Summary summarize(const QSqlDatabase &db);

} // namespace qm::setup
