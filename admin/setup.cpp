/*
 * Creates a café. createDatabase writes the schema and its first rows into an open connection.
 * CreateCafe opens a new connection, runs createDatabase and, when asked, demo::fill, and deletes
 * a half-made SQLite file if anything throws. CheckNewCafe validates the new-café form before
 * that, and MissingCafe tells whether this workstation's embedded database file has yet to be
 * made. summarize reports the database product, the schema version and each table's row count.
 */
#include "admin/setup.h"
#include "common/money.h"
#include "admin/demodata.h"
#include "common/backups.h"
#include "common/cafesettings.h"
#include "common/signin.h"
#include "common/workstation.h"
#include "db/connection.h"
#include <QDir>
#include <QFile>
#include "common/passwords.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/transaction.h"

namespace qm::setup {

void createDatabase(const QSqlDatabase &db, const CreateOptions &options)
{
    // Checked before anything is written, so a database that already holds the schema is left
    // untouched.
    if (schema::exists(db))
        throw SqlError(QStringLiteral("The database already holds a Quillmark database; nothing was changed."));

    // Hash before the transaction: it takes a moment and needs no lock.
    const QString userHash = hashPassword(options.userPassword);
    const QString adminHash = hashPassword(options.adminPassword);

    Transaction tx(db);
    schema::create(db);
    const QString info = QStringLiteral(
        "INSERT INTO Info (NBR, Des1, Des2, Valu1, Valu2, Valu3) VALUES (?, ?, ?, ?, ?, ?)");
    // A null QVariant, so each column it fills is stored as NULL rather than as empty text.
    const QVariant null;
    execute(db, info, {1, null, null, options.cafeName, null, null});
    execute(db, info, {2, null, null, QStringLiteral("1"), QStringLiteral("0"), null});
    execute(db, info, {3, null, null, null, null, null});
    // Row 4 carries the hash of the administrator password in Valu3.
    execute(db, info, {4, null, QStringLiteral("Inv Print Option"), null, QStringLiteral("1"), adminHash});
    execute(db, info, {5, QStringLiteral("Inv Print Direct"), null, QStringLiteral("1"), null, null});
    // Backups go to a folder of the workstation's own from the first day. A
    // server's café is shared by computers that have no path in common: each
    // backs up into its own backups/ until a folder is chosen.
    QString backups = QStringLiteral("..");
    // Only an embedded database gets the workstation's default backup folder, made here. On a
    // server, Valu3 starts as ".." like the other columns of row 6.
    if (Dialect::of(db).isEmbedded()) {
        backups = DefaultBackupFolder();
        QDir().mkpath(backups);
    }
    execute(db, info, {6, QStringLiteral("Data Bakup Location"), null, QStringLiteral(".."), QStringLiteral(".."), backups});
    // Zero decimals is the default and writes nothing. Any other count is stored through
    // CafeSettings inside this same unit of work.
    if (options.moneyDecimals != 0)
        CafeSettings(db).setMoneyDecimals(options.moneyDecimals);

    // Table 0 is the take-away table; the demo's tables are numbered from 1.
    execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (0, ?, ?)"),
            {QStringLiteral("Take Away"), QStringLiteral("Out")});
    // Section 1 is part of every new café; the demo adds sections 2 and 3.
    execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (1, ?)"), {QStringLiteral("General")});
    // How bills are paid: cash in the drawer, the first and default, and card.
    execute(db, QStringLiteral("INSERT INTO PayMethod (PMID, MethodName, InDrawer) VALUES (1, ?, 1), (2, ?, 0)"),
            {QStringLiteral("Cash"), QStringLiteral("Card")});

    // The hash of the user password goes into PW of user 1, named Admin.
    execute(db, QStringLiteral("INSERT INTO USR (UID, Name, PW, Details, Login) VALUES (1, ?, ?, ?, ?)"),
            {QStringLiteral("Admin"), userHash, QStringLiteral("Administrator"), QStringLiteral("Admin")});
    // One rights row for each rights section from 1 to kRightsSections, with every flag set to 1.
    for (int section = 1; section <= kRightsSections; ++section)
        execute(db, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) "
                                   "VALUES (1, ?, 1, 1, 1, 1, 1, 1)"), {section});
    tx.commit();
}

std::optional<DataSource> MissingCafe()
{
    const WorkstationStart start = PrepareWorkstationFiles();
    const DataSource source = DataSource::parse(start.serverName, workstation::computerName(), workstation::folder());
    // Only an embedded source whose file does not exist yet counts as missing. A server source or
    // an existing file gives nothing.
    if (!source.isSqlite() || QFile::exists(source.sqlitePath))
        return std::nullopt;
    return source;
}

Refusal CheckNewCafe(const CreateOptions &options, const QString &userRepeat, const QString &adminRepeat)
{
    // The checks run in a fixed order and return the first failure, naming the box to go back to.
    if (options.cafeName.trimmed().isEmpty())
        return {QStringLiteral("Type the name of the café."), QString(), QStringLiteral("cafeName")};
    if (!IsMoneyDecimals(options.moneyDecimals))
        return {QStringLiteral("The café's money has 0, 2 or 3 decimals."), QString(), QStringLiteral("moneyDecimals")};
    if (options.userPassword.trimmed().isEmpty())
        return {QStringLiteral("Type a password for the user Admin."), QString(), QStringLiteral("userPassword")};
    if (options.userPassword.trimmed() != userRepeat.trimmed())
        return {QStringLiteral("The two passwords of the user Admin differ. Type them again."), QString(), QStringLiteral("userPassword")};
    if (options.adminPassword.trimmed().isEmpty())
        return {QStringLiteral("Type the administrator password."), QString(), QStringLiteral("adminPassword")};
    if (options.adminPassword.trimmed() != adminRepeat.trimmed())
        return {QStringLiteral("The two administrator passwords differ. Type them again."), QString(), QStringLiteral("adminPassword")};
    return {};
}

void CreateCafe(const DataSource &source, const CreateOptions &options, bool demo, const Progress &progress)
{
    const QString connection = QStringLiteral("new_cafe");
    // Progress runs from 0 up to steps: two steps, or three when the demo is added.
    const int steps = demo ? 3 : 2;
    // An existing SQLite file is refused before the try block, so this refusal never reaches the
    // cleanup that deletes files.
    if (source.isSqlite() && QFile::exists(source.sqlitePath))
        throw FileError(QStringLiteral("%1 is already there; nothing was changed.").arg(source.describe()));
    try {
        reportStep(progress, QStringLiteral("Creating the database"), 0, steps);
        {
            // The handle lives only in this block, so it is released before closeDatabase removes
            // the connection.
            const QSqlDatabase db = openDatabase(source, LoginMode::Server, {}, connection, OpenFor::Create);
            if (schema::exists(db))
                throw SqlError(QStringLiteral("%1 already holds a café; nothing was changed.").arg(source.describe()));
            // The trimmed values are the ones stored and hashed, the same way CheckNewCafe
            // compared them.
            CreateOptions trimmed = options;
            trimmed.cafeName = options.cafeName.trimmed();
            trimmed.userPassword = options.userPassword.trimmed();
            trimmed.adminPassword = options.adminPassword.trimmed();
            createDatabase(db, trimmed);
            if (demo) {
                reportStep(progress, QStringLiteral("Adding the demo café"), 1, steps);
                demo::fill(db);
                CafeSettings(db).setCafeName(trimmed.cafeName);  // the demo's own name gives way to the one typed
            }
        }
        // Reached only on success. The catch below closes the connection too before it rethrows.
        closeDatabase(connection);
        reportStep(progress, QStringLiteral("Done"), steps, steps);
    } catch (...) {
        closeDatabase(connection);
        // A half-made café would be taken for a whole one at the next start
        // (the file was not there before).
        if (source.isSqlite())
            removeSqliteFiles(source.sqlitePath);
        throw;
    }
}

Summary summarize(const QSqlDatabase &db)
{
    Summary s;
    s.product = Dialect::of(db).productName();
    s.version = schema::version(db);
    // Counts every table listed by schema::tableNames, one query per table.
    for (const QString &table : schema::tableNames())
        s.rows.append({table, scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong()});
    return s;
}

} // namespace qm::setup
