/*
 * Restores a backup into an embedded SQLite file or a PostgreSQL database, and copies a whole café
 * from one open database into another. RestoreBackup first rejects a backup whose kind does not
 * fit the target. It then takes the embedded path (copy the file, check the copy, move the old
 * file aside, rename the copy into place, upgrade) or the server path (rename the old database
 * aside, create a new one, load the dump, upgrade). A failure while putting the backup in place or
 * upgrading it renames the set-aside database back. CopyDatabase moves rows table by table, each
 * table in its own unit of work with its indexes rebuilt after its rows, then compares row counts.
 */
#include "admin/transfer.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/tableload.h"
#include "db/transaction.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace qm::admin {

namespace {

// Connection names for the backup copy being checked, the target database and the server-level
// connection. Each Opened removes its name when it goes out of scope.
const QString kCheckConnection = QStringLiteral("restore_check");
const QString kTargetConnection = QStringLiteral("restore_target");
const QString kServerConnection = QStringLiteral("restore_server");

// Closes a connection opened for one step when the step ends, however it ends.
struct Opened {
    QString name;
    QSqlDatabase db;
    Opened(const DataSource &source, const RestoreRequest &r, const QString &connection, OpenFor purpose = OpenFor::Use)
        : name(connection)
    {
        // A restore and its upgrade may run long; waits for others stay limited.
        db = openDatabase(source, r.mode, r.client, name, purpose, ConnectionLimits{10000, 0, 0});
    }
    // The handle is cleared before closeDatabase, so no copy of the connection is still held when
    // it is removed.
    ~Opened()
    {
        db.close();
        db = QSqlDatabase();
        closeDatabase(name);
    }
};

// "the SQLite database ..." at the start of a sentence.
QString sentence(const QString &text)
{
    // Upper-cases only the first character; empty text comes back as it is.
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString stamp(const QDateTime &now)
{
    // Fifteen characters, date and time to the second, used in the name of a database set aside.
    return now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// The SQLite side files that belong to a database file while it is in use.
const QStringList kSideFiles{QStringLiteral("-wal"), QStringLiteral("-shm")};

bool moveWithSideFiles(const QString &from, const QString &to)
{
    // Only the main file's rename decides the result. Side files that are present follow it, and
    // their renames are not checked.
    if (!QFile::rename(from, to))
        return false;
    for (const QString &side : kSideFiles)
        if (QFile::exists(from + side))
            QFile::rename(from + side, to + side);
    return true;
}

RestoreResult restoreEmbedded(const RestoreRequest &r, const Progress &progress)
{
    // The path is made absolute so the side files, the .restoring copy and the kept name are all
    // built in the target's own folder.
    const QString target = QFileInfo(r.target.sqlitePath).absoluteFilePath();
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        throw FileError(QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(targetInfo.absolutePath())));

    // A database holding data stays unless it is to be replaced.
    reportStep(progress, QStringLiteral("Checking the database"), 0, 4);
    // Asked before this process opens it: a program that has it open would
    // go on writing into the file moved aside.
    if (sqliteFileInUse(target))
        throw FileError(QStringLiteral("%1 is in use by Quillmark or another program; nothing was restored. Close Quillmark on "
                                       "every workstation that uses it and try again.").arg(sentence(r.target.describe())));
    bool holdsData = false;
    // Opened in a block of its own, so the connection is closed before the file is moved or
    // replaced.
    if (QFile::exists(target)) {
        Opened present(r.target, r, kTargetConnection);
        holdsData = Dialect::of(present.db).holdsTables(present.db);
        // Everything written so far goes into the file itself, so the file
        // alone is the whole database once it is moved.
        execute(present.db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // A file with no tables, or no file at all, is replaced even without --replace.
    if (holdsData && !r.replace)
        throw FileError(QStringLiteral("%1 already holds data; nothing was restored. Give --replace to restore over it "
                                       "(it is kept aside under a new name).").arg(sentence(r.target.describe())));

    // The backup itself is never opened (opening would change it): a copy is
    // checked, and that copy becomes the database.
    reportStep(progress, QStringLiteral("Checking the backup"), 1, 4);
    const QString incoming = target + QStringLiteral(".restoring");
    // Clears a .restoring copy left from an earlier run, because QFile::copy does not overwrite an
    // existing file.
    removeSqliteFiles(incoming);
    if (!QFile::copy(r.backupFile, incoming))
        throw FileError(QStringLiteral("The backup %1 cannot be copied next to %2.")
                            .arg(QDir::toNativeSeparators(r.backupFile), QDir::toNativeSeparators(target)));
    // The copy gets owner read and write so that it can be opened and checked.
    QFile::setPermissions(incoming, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        DataSource copy = r.target;
        copy.kind = DataSource::Kind::SqliteFile;
        copy.sqlitePath = incoming;
        // Opened on the copy with the target's other settings. Any failure here, the schema check
        // included, deletes the copy before the error goes on.
        Opened check(copy, r, kCheckConnection);
        if (!schema::exists(check.db))
            throw FileError(QStringLiteral("The file %1 is not a Quillmark backup; nothing was restored.")
                                .arg(QDir::toNativeSeparators(r.backupFile)));
        // Folds the copy's write-ahead log into the file, so renaming the file alone carries every
        // change.
        execute(check.db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (...) {
        removeSqliteFiles(incoming);
        throw;
    }

    reportStep(progress, QStringLiteral("Putting the backup in place"), 2, 4);
    RestoreResult result;
    if (holdsData) {
        // The suffix stays last: cafe.db becomes cafe.replaced_<stamp>.db, and a file with no
        // suffix gets none.
        QString keptName = QStringLiteral("%1.replaced_%2").arg(targetInfo.completeBaseName(), stamp(r.now));
        if (!targetInfo.suffix().isEmpty())
            keptName += QLatin1Char('.') + targetInfo.suffix();
        const QString kept = QDir(targetInfo.absolutePath()).filePath(keptName);
        // An existing file under the kept name is never overwritten: the restore stops with the
        // copy removed and the target untouched.
        if (QFile::exists(kept) || !moveWithSideFiles(target, kept)) {
            removeSqliteFiles(incoming);
            throw FileError(QStringLiteral("%1 cannot be moved aside to %2; nothing was restored.")
                                .arg(sentence(r.target.describe()), QDir::toNativeSeparators(kept)));
        }
        result.keptAs = kept;
    } else {
        // The target held no tables, so it and its side files are simply deleted.
        removeSqliteFiles(target);  // an empty file, or none
    }
    // When the copy cannot take the target's name, the kept database is moved back and the copy is
    // deleted.
    if (!QFile::rename(incoming, target)) {
        if (!result.keptAs.isEmpty())
            moveWithSideFiles(result.keptAs, target);
        removeSqliteFiles(incoming);
        throw FileError(QStringLiteral("The restored database cannot be put in place at %1; nothing was restored.")
                            .arg(QDir::toNativeSeparators(target)));
    }

    reportStep(progress, QStringLiteral("Upgrading the restored database"), 3, 4);
    try {
        // The restored file is opened under its final name and upgraded to this program's schema.
        // On failure it is deleted and the kept database, if there is one, is moved back.
        Opened restored(r.target, r, kTargetConnection);
        schema::upgrade(restored.db);
    } catch (...) {
        // Put back what was there.
        removeSqliteFiles(target);
        if (!result.keptAs.isEmpty())
            moveWithSideFiles(result.keptAs, target);
        throw;
    }
    reportStep(progress, QStringLiteral("Restored"), 4, 4);
    return result;
}

RestoreResult restorePostgres(const RestoreRequest &r, const Progress &progress)
{
    const QString name = r.target.database;
    // Checked before any connection is made, since the name also forms the kept name.
    if (!ServerDatabases::isPlainName(name))
        throw SqlError(QStringLiteral("Use a database name of letters, digits and underscores (not \"%1\").").arg(name));

    reportStep(progress, QStringLiteral("Checking the database"), 0, 4);
    RestoreResult result;
    bool created = false;
    {
        ServerDatabases server(r.target, r.mode, r.client, kServerConnection);
        // Three cases. An existing database with tables is renamed aside and replaced by a new,
        // empty one. An existing empty database is restored into as it is. A missing one is
        // created.
        if (server.exists(name)) {
            bool holdsData = false;
            {
                Opened present(r.target, r, kTargetConnection);
                holdsData = Dialect::of(present.db).holdsTables(present.db);
            }
            if (holdsData && !r.replace)
                throw SqlError(QStringLiteral("%1 already holds data; nothing was restored. Give --replace to restore "
                                              "over it (it is kept aside under a new name).").arg(sentence(r.target.describe())));
            if (holdsData) {
                // The name is cut to 38 characters so that 38, plus 10 for "_replaced_", plus 15
                // for the stamp, stays within PostgreSQL's limit of 63.
                const QString kept = name.left(63 - 25) + QStringLiteral("_replaced_") + stamp(r.now);
                if (server.exists(kept))
                    throw SqlError(QStringLiteral("A database named %1 is already there; nothing was restored.").arg(kept));
                try {
                    server.rename(name, kept);
                } catch (const SqlError &e) {
                    throw SqlError(QStringLiteral("%1 cannot be moved aside while it is in use: close Quillmark on every "
                                                  "workstation that uses it and try again (%2).")
                                       .arg(sentence(r.target.describe()), e.message()));
                }
                result.keptAs = kept;
                reportStep(progress, QStringLiteral("The database that was there is now %1").arg(kept), 1, 4);
                server.create(name);
                created = true;
            }
        } else {
            server.create(name);
            created = true;
        }
        // Step 1 is reported here only when nothing was set aside, and it tells a newly made
        // database from an empty existing one.
        if (result.keptAs.isEmpty())
            reportStep(progress, created ? QStringLiteral("Made the database %1").arg(name)
                                         : QStringLiteral("The database %1 is empty: the backup goes into it").arg(name),
                       1, 4);
    }

    reportStep(progress, QStringLiteral("Restoring the backup"), 2, 4);
    try {
        Opened target(r.target, r, kTargetConnection);
        // The dump is loaded through the target's dialect. A file that loads without creating the
        // schema is still refused afterwards.
        Dialect::of(target.db).restoreDump(target.db, r.backupFile);
        if (!schema::exists(target.db))
            throw FileError(QStringLiteral("The file %1 is not a Quillmark backup; nothing was restored.")
                                .arg(QDir::toNativeSeparators(r.backupFile)));
        reportStep(progress, QStringLiteral("Upgrading the restored database"), 3, 4);
        schema::upgrade(target.db);
    } catch (...) {
        // Put back what was there.
        ServerDatabases server(r.target, r.mode, r.client, kServerConnection);
        // The target connection is already closed by now, so a fresh server connection does the
        // cleanup: a database made here is dropped and a kept one is renamed back.
        if (created)
            server.drop(name);
        if (!result.keptAs.isEmpty())
            server.rename(result.keptAs, name);
        throw;
    }
    reportStep(progress, QStringLiteral("Restored"), 4, 4);
    return result;
}

QString joinedColumns(const QStringList &columns)
{
    // The category id is written quoted (see Dialect); the rest are plain names.
    QStringList quoted;
    // The match ignores case, so CTID, ctid and Ctid all come out as "CTID".
    for (const QString &c : columns)
        quoted << (c.compare(QLatin1String("CTID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("\"CTID\"") : c);
    return quoted.join(QStringLiteral(", "));
}

qint64 rowCount(const QSqlDatabase &db, const QString &table)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// How many rows go between two lines of a table's running count: every
// 50,000, or a tenth of a table of more than half a million, so no table
// prints more than ten.
qint64 progressInterval(qint64 rows)
{
    constexpr qint64 step = 50000;
    // A tenth of the rows is rounded up to a multiple of 50,000. 730,000 rows give 73,000, rounded
    // to 100,000, so seven lines; 200,000 rows give 20,000, raised to the minimum of 50,000.
    return qMax(step, (rows / 10 + step - 1) / step * step);
}

} // namespace

BackupKind KindOfBackup(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return BackupKind::Unknown;
    // The SQLite header is exactly these 16 bytes, its closing zero byte included, and a pg_dump
    // archive starts with PGDMP. Anything else, or a file that cannot be opened, is Unknown.
    const QByteArray head = f.read(16);
    if (head == QByteArray("SQLite format 3\0", 16))
        return BackupKind::Embedded;
    if (head.startsWith("PGDMP"))
        return BackupKind::PostgresDump;
    return BackupKind::Unknown;
}

namespace {
// The refusals a backup file gets before anything is touched.
void checkBackupFile(const QString &file, bool embeddedTarget)
{
    // The checks run in this order: the file exists, its kind is recognised, and that kind fits
    // the target.
    if (!QFileInfo(file).isFile())
        throw FileError(QStringLiteral("The backup %1 is not there.").arg(QDir::toNativeSeparators(file)));
    const BackupKind kind = KindOfBackup(file);
    if (kind == BackupKind::Unknown)
        throw FileError(QStringLiteral("The file %1 is not a Quillmark backup (neither an embedded database nor a pg_dump "
                                       "file); nothing was restored.").arg(QDir::toNativeSeparators(file)));
    if (embeddedTarget && kind != BackupKind::Embedded)
        throw FileError(QStringLiteral("%1 is a PostgreSQL backup: restore it into a PostgreSQL database (then "
                                       "quillmark-admin copy moves it to an embedded one).")
                            .arg(QDir::toNativeSeparators(file)));
    if (!embeddedTarget && kind != BackupKind::PostgresDump)
        throw FileError(QStringLiteral("%1 is a backup of an embedded database: restore it into a SQLite file (then "
                                       "quillmark-admin copy moves it to PostgreSQL).")
                            .arg(QDir::toNativeSeparators(file)));
}
} // namespace

RestoreResult RestoreBackup(const RestoreRequest &request, const Progress &progress)
{
    checkBackupFile(request.backupFile, request.target.isSqlite());
    // The target's kind chooses the path; the file check has already run for both.
    return request.target.isSqlite() ? restoreEmbedded(request, progress) : restorePostgres(request, progress);
}

bool RestoresInProgram(const QSqlDatabase &db)
{
    // False for an invalid handle, so a program without an open connection gets the server
    // refusal.
    return db.isValid() && Dialect::of(db).isEmbedded();
}

void CheckRestoreInProgram(const QSqlDatabase &db, const QString &backupFile)
{
    if (!RestoresInProgram(db))
        throw FileError(QStringLiteral("This café's database is on a PostgreSQL server: restore it there with "
                                       "quillmark-admin restore, with every till signed out. Nothing was restored."));
    // Compared by name first: reading the database's own file through a
    // second descriptor would drop this program's locks on it.
    const QString wanted = QFileInfo(backupFile).canonicalFilePath();
    const QString database = QFileInfo(db.databaseName()).canonicalFilePath();
    for (const char *side : {"", "-wal", "-shm", "-journal"})
        if (!wanted.isEmpty() && wanted == QFileInfo(database + QLatin1String(side)).canonicalFilePath())
            throw FileError(QStringLiteral("%1 is the café's database in use, not a backup; nothing was restored.")
                                .arg(QDir::toNativeSeparators(backupFile)));
    checkBackupFile(backupFile, true);
}

RestoreResult RestoreInProgram(const QString &connectionName, const QString &backupFile, const QDateTime &now,
                               const Progress &progress)
{
    // The request targets the program's own file with replace set, so a database that holds data
    // is kept aside rather than refused. The path is taken from the open connection.
    RestoreRequest r;
    r.backupFile = backupFile;
    r.target.kind = DataSource::Kind::SqliteFile;
    r.mode = LoginMode::Server;
    r.replace = true;
    r.now = now;
    {
        // Fetched without opening it. The handle lives in this block, so it is released before the
        // connection is closed.
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        CheckRestoreInProgram(db, backupFile);
        r.target.sqlitePath = db.databaseName();
    }
    // The program's own connection is closed before the restore, so the in-use check and the move
    // find no handle of this process on the file.
    closeDatabase(connectionName);
    qCInfo(lcData).noquote() << "Restoring" << QDir::toNativeSeparators(backupFile) << "over"
                             << QDir::toNativeSeparators(r.target.sqlitePath);
    const RestoreResult result = RestoreBackup(r, progress);
    // keptAs is empty when the file held no tables, and the line then names no file.
    qCInfo(lcData).noquote() << "Restored; the database that was in use is kept as" << QDir::toNativeSeparators(result.keptAs);
    return result;
}

TableRows CopyDatabase(const QSqlDatabase &from, const QSqlDatabase &to, const Progress &progress)
{
    // The source must hold the schema at exactly this program's version, because columns are
    // listed by the source's names and must all exist in the target.
    if (!schema::exists(from))
        throw SqlError(QStringLiteral("The source holds no Quillmark database; nothing was copied."));
    const int version = schema::version(from);
    if (version != schema::CurrentVersion)
        throw SqlError(QStringLiteral("The source is at schema version %1, this program at %2: upgrade the source first "
                                      "(quillmark-admin upgrade); nothing was copied.")
                           .arg(version)
                           .arg(schema::CurrentVersion));
    const QStringList tables = schema::tableNames();
    const Dialect &target = Dialect::of(to);
    // An existing target schema is accepted only when every table it has is empty. It is then
    // upgraded rather than created.
    if (schema::exists(to)) {
        for (const QString &table : tables) {
            if (!target.tableExists(to, table))
                continue;
            const qint64 n = rowCount(to, table);
            if (n > 0)
                throw SqlError(QStringLiteral("The target already holds data (%1 rows in %2); nothing was copied. Copy "
                                              "into a new, empty database.").arg(n).arg(table));
        }
        schema::upgrade(to);
    } else {
        // With no schema, a target holding any tables is refused, so the café is never mixed into
        // another program's data.
        if (target.holdsTables(to))
            throw SqlError(QStringLiteral("The target holds tables of another program; nothing was copied. Copy into a "
                                          "new, empty database."));
        reportStep(progress, QStringLiteral("Creating the tables"), 0, int(tables.size()));
        schema::create(to);
    }

    // Rows go in without the indexes, which are made again after them.
    for (const QString &index : schema::indexNames())
        execute(to, QStringLiteral("DROP INDEX IF EXISTS %1").arg(index));

    // Each table's indexes are made in its own unit of work, after its rows:
    // the server then reads rows its own transaction wrote, without first
    // marking each of them committed.
    QHash<QString, QStringList> indexesOf;
    // Indexes are grouped under the lower-cased table name, so the lookup below matches whatever
    // case tableNames uses.
    for (const QString &index : schema::indexNames())
        indexesOf[schema::indexTable(index).toLower()] << index;

    // Tables with an identity column, for which reseedIdentity runs once their rows are in.
    QHash<QString, QString> identity;
    for (const auto &[table, column] : schema::identityColumns())
        identity.insert(table, column);

    TableRows copied;
    int done = 0;
    QString current;
    try {
        for (const QString &table : tables) {
            current = table;
            const QStringList columns = Dialect::of(from).columnNames(from, table);
            const QStringList present = target.columnNames(to, table);
            // Every source column must exist in the target, in any case of letters. Extra columns
            // in the target are not checked.
            for (const QString &c : columns)
                if (!present.contains(c, Qt::CaseInsensitive))
                    throw SqlError(QStringLiteral("The target's table %1 has no column %2; nothing more was copied.").arg(table, c));
            const QString list = joinedColumns(columns);
            const int n = int(columns.size());
            // For the running count only: the source is not in use meanwhile.
            const qint64 expected = rowCount(from, table);
            const qint64 every = progressInterval(expected);
            qint64 rows = 0;
            {
                Transaction tx(to);
                Query read(from);
                // Rows are read streamed, in the same column order as the list TableLoad inserts.
                read.streamed().exec(QStringLiteral("SELECT %1 FROM %2").arg(list, table));
                TableLoad load(to, table, columns);
                QVariantList row;
                row.reserve(n);
                while (read.next()) {
                    row.clear();
                    for (int c = 0; c < n; ++c)
                        row << read.value(c);
                    load.add(row);
                    // A progress line after every `every` rows, except once the count reaches the
                    // expected total. The finished table's line comes after the commit.
                    if (++rows % every == 0 && rows < expected)
                        reportStep(progress, QStringLiteral("%1: %2 of %3 rows").arg(table, QLocale().toString(rows),
                                                                                   QLocale().toString(expected)),
                                   done, int(tables.size()));
                }
                load.finish();
                for (const QString &index : indexesOf.value(table.toLower())) {
                    // An index that exists in the source must build here too, and a failure stops
                    // the copy.
                    if (Dialect::of(from).indexExists(from, index)) {
                        schema::createIndex(to, index);
                    } else {
                        // A key the source's rows do not allow yet (two open invoices on one
                        // table, say) waits, as it does there, until the rows allow it.
                        tryStep(to, [&] { schema::createIndex(to, index); });
                    }
                }
                // Reseeded inside the table's own unit of work, so the table and its next identity
                // value commit together.
                if (identity.contains(table))
                    target.reseedIdentity(to, table, identity.value(table));
                // Each table commits on its own, so a later failure leaves the earlier tables in
                // the target.
                tx.commit();
            }
            copied.append({table, rows});
            ++done;
            const QString step = rows == 1 ? QStringLiteral("%1: 1 row").arg(table)
                                           : QStringLiteral("%1: %2 rows").arg(table, QLocale().toString(rows));
            reportStep(progress, step, done, int(tables.size()));
        }

        current.clear();
        reportStep(progress, QStringLiteral("Checking the copy"), done, int(tables.size()));
        // Each table's count in the target must equal the rows read. current is already cleared,
        // so a mismatch names no table in the stop message.
        for (const auto &[table, rows] : copied) {
            const qint64 there = rowCount(to, table);
            if (there != rows)
                throw SqlError(QStringLiteral("The copy of %1 holds %2 rows instead of %3.").arg(table).arg(there).arg(rows));
        }
    } catch (const Error &e) {
        // The tables copied so far stay: say so, so the target is not taken for a whole café.
        // A lost or busy connection's own advice ("nothing was saved. Try
        // again.") does not hold here: part of the café was saved.
        QString why = e.message().trimmed().replace(QStringLiteral("; nothing was saved. Try again."), QStringLiteral("."));
        if (!why.endsWith(QLatin1Char('.')))
            why += QLatin1Char('.');
        // The advice names the file for an embedded target and the database for a server one.
        const QString remove = Dialect::of(to).isEmbedded()
            ? QStringLiteral("delete the file %1").arg(QDir::toNativeSeparators(to.databaseName()))
            : QStringLiteral("delete the database %1 on the server (dropdb %1)").arg(to.databaseName());
        throw SqlError(QStringLiteral("The copy stopped%1: %2 The target holds only part of the café: %3 before copying again.")
                           .arg(current.isEmpty() ? QString() : QStringLiteral(" at the table %1").arg(current), why, remove));
    }
    QStringList written;
    for (const auto &[table, rows] : copied)
        written << table;
    // Reached only after every table has been copied and its count has matched.
    target.refreshStatistics(to, written);
    return copied;
}

} // namespace qm::admin
