#include "admin/setup.h"
#include "common/passwords.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/transaction.h"

namespace qm::setup {

void createDatabase(const QSqlDatabase &db, const CreateOptions &options)
{
    if (schema::exists(db))
        throw SqlError(QStringLiteral("The database already holds a Quillmark database; nothing was changed."));

    // Hash before the transaction: it takes a moment and needs no lock.
    const QString userHash = hashPassword(options.userPassword);
    const QString adminHash = hashPassword(options.adminPassword);

    Transaction tx(db);
    schema::create(db);
    const QString info = QStringLiteral(
        "INSERT INTO Info (NBR, Des1, Des2, Valu1, Valu2, Valu3) VALUES (?, ?, ?, ?, ?, ?)");
    const QVariant null;
    execute(db, info, {1, null, null, options.cafeName, null, null});
    execute(db, info, {2, null, null, QStringLiteral("1"), QStringLiteral("0"), null});
    execute(db, info, {3, null, null, null, null, null});
    execute(db, info, {4, null, QStringLiteral("Inv Print Option"), null, QStringLiteral("1"), adminHash});
    execute(db, info, {5, QStringLiteral("Inv Print Direct"), null, QStringLiteral("1"), null, null});
    execute(db, info, {6, QStringLiteral("Data Bakup Location"), null, QStringLiteral(".."), QStringLiteral(".."),
                       QStringLiteral("..")});

    execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (0, ?, ?)"),
            {QStringLiteral("Take Away"), QStringLiteral("Out")});
    execute(db, QStringLiteral("INSERT INTO Sections (SecID, SectionName) VALUES (1, ?)"), {QStringLiteral("General")});

    execute(db, QStringLiteral("INSERT INTO USR (UID, Name, PW, Details, Login) VALUES (1, ?, ?, ?, ?)"),
            {QStringLiteral("Admin"), userHash, QStringLiteral("Administrator"), QStringLiteral("Admin")});
    for (int section = 1; section <= 9; ++section)
        execute(db, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) "
                                   "VALUES (1, ?, 1, 1, 1, 1, 1, 1)"), {section});
    tx.commit();
}

Summary summarize(const QSqlDatabase &db)
{
    Summary s;
    s.product = Dialect::of(db).productName();
    s.version = schema::version(db);
    for (const QString &table : schema::tableNames())
        s.rows.append({table, scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong()});
    return s;
}

} // namespace qm::setup
