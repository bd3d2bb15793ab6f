#pragma once
#include <QSqlDatabase>
#include <QStringList>

namespace qm::schema {

// The layout version this program writes. A database records its own in
// SchemaInfo; upgrade() brings an older one up to this.
inline constexpr int CurrentVersion = 2;

// Tables and views of the business schema, in creation order.
QStringList tableNames();
QStringList viewNames();

// True when the database already holds a Quillmark schema.
bool exists(const QSqlDatabase &db);
// The recorded layout version; 0 when none is recorded.
int version(const QSqlDatabase &db);

// Creates every table, key, index and view and records the version, as one
// unit of work. Throws SqlError.
void create(const QSqlDatabase &db);

// Drops and re-creates every view (their definitions may change between
// versions). Throws SqlError.
void recreateViews(const QSqlDatabase &db);

// Runs the ordered migrations above the recorded version; repeating it
// changes nothing. Throws SqlError.
void upgrade(const QSqlDatabase &db);

} // namespace qm::schema
