#pragma once
#include "db/query.h"
#include <QStringList>

namespace qm {

// Inserts rows in batches of multi-row VALUES statements (loads of many rows:
// copies between databases, benchmark history). The rows of one batch go in one
// statement, so a batch is all or nothing.
class BulkInsert {
public:
    BulkInsert(const QSqlDatabase &db, QString head, int columns, int perStatement = 200)
        : m_db(db), m_head(std::move(head)), m_columns(columns), m_per(perStatement), m_query(db)
    {
        m_query.prepare(statement(m_per));
    }
    void add(const QVariantList &row)
    {
        m_pending += row;
        if (m_pending.size() == m_columns * m_per) {
            m_query.run(m_pending);
            m_pending.clear();
        }
    }
    void finish()
    {
        if (m_pending.isEmpty())
            return;
        Query last(m_db);
        last.exec(statement(int(m_pending.size() / m_columns)), m_pending);
        m_pending.clear();
    }

private:
    QString statement(int rows) const
    {
        QString one = QStringLiteral("(") + QStringLiteral("?, ").repeated(m_columns - 1) + QStringLiteral("?)");
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << one;
        return m_head + QStringLiteral(" VALUES ") + all.join(QStringLiteral(", "));
    }
    QSqlDatabase m_db;
    QString m_head;
    int m_columns, m_per;
    Query m_query;
    QVariantList m_pending;
};

} // namespace qm
