#pragma once
#include <QSqlDatabase>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>

namespace qm {

// Everything that differs between the embedded SQLite database and a
// PostgreSQL server lives here; no other code asks which driver it talks to.
//
// One naming rule holds in every statement: the category id column is written
// "CTID", quoted and in capitals. PostgreSQL keeps a system column ctid in
// every table, so the unquoted name would reach that one instead. Every other
// table, column and view name is written unquoted, in any letter case.
class Dialect {
public:
    static const Dialect &of(const QSqlDatabase &db);
    static const Dialect &sqlite();
    static const Dialect &postgres();

    // Name of the product, for messages and `quillmark-admin info`.
    QString productName() const;
    bool isEmbedded() const { return m_embedded; }

    // Schema text with the portable type markers replaced:
    // %IDENTITY% %INT% %REAL% %TEXT% %DATE% %TIME% %BIT% %BLOB%.
    QString ddl(QString text) const;

    // A value as the database stores it (dates and times as ISO text on SQLite).
    QVariant bindValue(const QVariant &value) const;

    // SQL fragments for views and set-based statements.
    QString roundTo(const QString &expr, int digits) const;
    QString monthName(const QString &dateExpr) const;    // "January"
    QString monthNumber(const QString &dateExpr) const;  // 1..12
    QString yearText(const QString &dateExpr) const;     // "2024"

    // Whether results may be streamed. PostgreSQL's streaming mode drops a
    // result as soon as another statement runs on the connection, and screens
    // often run statements while walking a result, so there rows are fetched
    // whole.
    bool forwardOnlyCursors() const { return m_embedded; }  // as connstate::forwardOnlyCursors

    // " FOR UPDATE" where a read can lock the rows it reads until the unit
    // of work ends (SQLite's write lock already covers the whole file).
    QString forUpdate() const { return m_embedded ? QString() : QStringLiteral(" FOR UPDATE"); }
    // " FOR SHARE": the rows read cannot be changed by others until the unit
    // of work ends, while other readers may hold them too.
    QString forShare() const { return m_embedded ? QString() : QStringLiteral(" FOR SHARE"); }

    // Brings the planner's statistics up to date after a large load (and on
    // PostgreSQL clears the load's dead rows, so no background vacuum follows).
    void refreshStatistics(const QSqlDatabase &db) const;
    // The same for the tables given only, which a role that owns them but not
    // the whole database may do (no dead rows to clear after a COPY).
    void refreshStatistics(const QSqlDatabase &db, const QStringList &tables) const;

    // Locks the stock tables (Stock, then StockBal) against stock movements of
    // other connections until the unit of work ends; reads stay free. SQLite's
    // write lock already covers the whole file.
    void lockForMovements(const QSqlDatabase &db) const;

    // Lets one unit of work at a time add rows to the table until it ends,
    // so a document numbered "last + 1" cannot take another's number (reads
    // stay free; SQLite's write lock already covers the whole file).
    void lockForNumbering(const QSqlDatabase &db, const QString &table) const;

    // Connection set-up run right after opening: lock and statement time
    // limits in milliseconds (0: none).
    void configure(const QSqlDatabase &db, int lockTimeoutMs = 10000, int statementTimeoutMs = 0,
                   int idleInTransactionMs = 0) const;

    // Transactions; SQLite takes its write lock at the start so two writers
    // wait for each other instead of failing half-way.
    void begin(const QSqlDatabase &db) const;
    void commit(const QSqlDatabase &db) const;
    void rollback(const QSqlDatabase &db) const;

    // Makes the next generated value of an identity column one more than the
    // largest value present (1 on an empty table).
    void reseedIdentity(const QSqlDatabase &db, const QString &table, const QString &column) const;

    // Makes the table's rows permanent: changing or deleting one fails with
    // `message`. Can run again without harm.
    void refuseChanges(const QSqlDatabase &db, const QString &table, const QString &message) const;

    bool tableExists(const QSqlDatabase &db, const QString &name) const;
    bool viewExists(const QSqlDatabase &db, const QString &name) const;
    bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column) const;
    QStringList columnNames(const QSqlDatabase &db, const QString &tableOrView) const;
    bool indexExists(const QSqlDatabase &db, const QString &name) const;
    // Every index of the schema, by lower-case name, with its definition as
    // the database keeps it (keys the database makes itself left out).
    QMap<QString, QString> indexDefinitions(const QSqlDatabase &db) const;

    // Writes a full copy of the database to `file`. Throws FileError (or
    // SqlError when the database refuses).
    void backup(const QSqlDatabase &db, const QString &file) const;
    // Loads a backup written by backup() into the connected (empty)
    // PostgreSQL database, all or nothing. The embedded database is restored
    // by putting its file back instead. Throws FileError.
    void restoreDump(const QSqlDatabase &db, const QString &file) const;
    // Whether the database holds any table at all (ours or not).
    bool holdsTables(const QSqlDatabase &db) const;

private:
    explicit Dialect(bool embedded) : m_embedded(embedded) {}
    bool m_embedded;
};

// Adds many rows to one table, every value bound: on SQLite as rows of
// VALUES in one statement prepared once, on PostgreSQL as batches of rows in
// one JSON document the server unpacks (a long VALUES list spends its time
// in the server's parser there). `columns` are the table's own; each row
// holds a value for each. Throws SqlError.
class RowLoader {
public:
    RowLoader(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    ~RowLoader();
    RowLoader(const RowLoader &) = delete;
    RowLoader &operator=(const RowLoader &) = delete;

    void add(const QVariantList &row);
    // Writes the rows still held; call it before the unit of work ends.
    void finish();

private:
    void flushJson();
    QSqlDatabase m_db;
    QString m_table;
    QString m_list;
    QStringList m_keys;
    std::unique_ptr<class BulkInsert> m_values;
    QList<QVariantList> m_pending;
};

} // namespace qm
