#pragma once
#include <QSqlDatabase>
#include <QPair>
#include <QStringList>

namespace qm::schema {

// The layout version this program writes. A database records its own in
// SchemaInfo; upgrade() brings an older one up to this.
inline constexpr int CurrentVersion = 6;

// Tables and views of the business schema, in creation order.
QStringList tableNames();
QStringList viewNames();
// The indexes and unique keys made beside the tables (not those inside a
// table's definition), by name; and one of them made by name. A load of many
// rows drops them first and makes them again after: rows go into a table with
// indexes many times slower.
QStringList indexNames();
void createIndex(const QSqlDatabase &db, const QString &name);
// The table an index of indexNames() is on.
QString indexTable(const QString &name);
// The columns numbered by the database itself, as {table, column}.
QList<QPair<QString, QString>> identityColumns();

// True when the database already holds a Quillmark schema.
bool exists(const QSqlDatabase &db);
// The recorded layout version; 0 when none is recorded.
int version(const QSqlDatabase &db);

// Refuses a database whose recorded version is newer than this program's: an
// older program would write rows the newer layout does not expect. Throws
// SqlError naming both versions.
void refuseNewer(const QSqlDatabase &db);

// Whether the database is older than this program (migrations would run).
bool needsUpgrade(const QSqlDatabase &db);

// Creates every table, key, index and view and records the version, as one
// unit of work. Throws SqlError.
void create(const QSqlDatabase &db);

// Drops and re-creates every view (their definitions may change between
// versions), then gives the tills' role its rights again. Throws SqlError.
void recreateViews(const QSqlDatabase &db);

// The role whose members are the logins client-mode tills sign in with on a
// PostgreSQL server (quillmark-admin set-till-login makes them).
inline constexpr const char *kTillsRole = "quillmark_tills";
// Gives the tills' role reading and writing on every table, view and
// sequence of the café, when the role exists (PostgreSQL; nothing on SQLite).
// Run after create, copy, restore and upgrade, and wherever views are made
// again, so that a till never meets a table it may not use. A connection that
// may not grant (not the owner) leaves the rights as they are and logs why.
void grantTills(const QSqlDatabase &db);

// Runs the ordered migrations above the recorded version, as one unit of
// work, and re-creates the views when any ran; repeating it changes nothing.
// Gives the versions it applied, in order. Throws SqlError.
QList<int> upgrade(const QSqlDatabase &db);

// The keys that an older database may not have yet because its rows break
// them (two open invoices on one dine-in table): created once the rows allow,
// by the database update at each dashboard load. False while they cannot be.
bool ensureLateKeys(const QSqlDatabase &db);

// The stock flow of the view QStockFlowS, with conditions on its lines given
// inside: `purchaseWhere` on Purchase and PurchM, `issueWhere` on Issued and
// IssueM (each " WHERE ..." or empty), so a day's flow reads only that day.
QString StockFlowSql(const QString &purchaseWhere, const QString &issueWhere);

} // namespace qm::schema
