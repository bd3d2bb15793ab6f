#pragma once
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace qm {

// Fills one table with many rows (a whole table copied from another
// database), every value passed as data, never as SQL text: on PostgreSQL by
// the COPY protocol on the connection's own session, so the rows belong to
// the unit of work open there; on SQLite by a prepared INSERT of many rows
// run again and again. A few rows cost less through RowLoader (COPY takes a
// second round trip). `columns` are the table's own; each row holds a value
// for each. Throws SqlError. Leaving without finish() is for failures: the
// rows are then incomplete and the unit of work is to be rolled back.
class TableLoad {
public:
    TableLoad(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    ~TableLoad();
    TableLoad(const TableLoad &) = delete;
    TableLoad &operator=(const TableLoad &) = delete;

    void add(const QVariantList &row);
    // Writes the rows still held and ends the load.
    void finish();

private:
    struct Copy;
    struct Insert;
    std::unique_ptr<Copy> m_copy;
    std::unique_ptr<Insert> m_insert;
};

} // namespace qm
