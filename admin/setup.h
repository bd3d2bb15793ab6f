#pragma once
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace qm::setup {

struct CreateOptions {
    QString userPassword;   // of the first user, "Admin"
    QString adminPassword;  // of the administration screen
    QString cafeName = QStringLiteral("My Cafe");
};

// Creates the schema and the first contents in one unit of work: Info rows 1
// to 6, the take-away table 0, section 1 "General", and the user "Admin" with
// every right. Passwords are stored as hashes. Throws SqlError, also when the
// database already holds a Quillmark schema (then nothing is changed).
void createDatabase(const QSqlDatabase &db, const CreateOptions &options);

// Schema version and the row count of every table.
struct Summary {
    QString product;
    int version = 0;
    QList<QPair<QString, qint64>> rows;
};
Summary summarize(const QSqlDatabase &db);

} // namespace qm::setup
