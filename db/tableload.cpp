#include "db/tableload.h"
#include "db/bulkinsert.h"
#include "db/connstate.h"
#include "db/query.h"
#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

namespace qm {

namespace {

// Rows are handed to libpq in pieces of about this size.
constexpr qsizetype kCopyChunk = 256 * 1024;

// The server session under the connection: the PostgreSQL driver hands out
// its libpq handle (named by the typedef or by the struct, as Qt was built).
PGconn *sessionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const char *type = handle.typeName();
    if (!handle.isValid() || !type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// Text as COPY reads it: the four characters that would end a field or a
// row, or start an escape, are escaped; everything else goes as it is.
void appendEscaped(QByteArray &out, const QByteArray &text)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    const char *plain = p;
    for (; p != end; ++p) {
        char escaped;
        switch (*p) {
        case '\\': escaped = '\\'; break;
        case '\t': escaped = 't'; break;
        case '\n': escaped = 'n'; break;
        case '\r': escaped = 'r'; break;
        default: continue;
        }
        out.append(plain, p - plain);
        out.append('\\').append(escaped);
        plain = p + 1;
    }
    out.append(plain, end - plain);
}

// One value as a field of COPY's text format, with the same refusals and the
// same stored form as a bound value.
void appendField(QByteArray &out, const QVariant &value)
{
    if (value.isNull()) {
        out.append("\\N");
        return;
    }
    checkBindable(value);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double.
        out.append(QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        return;
    case QMetaType::Bool:
        out.append(value.toBool() ? '1' : '0');
        return;
    case QMetaType::QByteArray:
        // bytea's hex form; its backslash is escaped like any other.
        out.append("\\\\x").append(value.toByteArray().toHex());
        return;
    default:
        appendEscaped(out, connstate::storedValue(false, value).toString().toUtf8());
    }
}

// The server's words for a failed COPY, with the row and column it names.
SqlError copyError(const QSqlDatabase &db, PGconn *session, const PGresult *result, const QString &sql)
{
    connstate::noteFailure(db);
    QString text, code;
    if (result && PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
        text = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        if (const char *where = PQresultErrorField(result, PG_DIAG_CONTEXT))
            text += QStringLiteral(" (%1)").arg(QString::fromUtf8(where).trimmed());
    } else {
        text = QString::fromUtf8(PQerrorMessage(session)).trimmed();
    }
    return makeSqlError(db, QSqlError(QStringLiteral("COPY failed"), text, QSqlError::StatementError, code), sql);
}

// Names of the program's own schema, never a user's; the category id is quoted (see Dialect).
QString columnList(const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names << (c.compare(QLatin1String("CTID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("\"CTID\"") : c);
    return names.join(QStringLiteral(", "));
}

} // namespace

struct TableLoad::Copy {
    QSqlDatabase db;
    PGconn *session = nullptr;
    QString sql;
    QByteArray buffer;
    bool open = false;

    void start()
    {
        session = sessionOf(db);
        if (!session)
            throw SqlError(QStringLiteral("The connection gives no PostgreSQL session to copy rows into."), sql);
        PGresult *result = PQexec(session, sql.toUtf8().constData());
        const bool copying = PQresultStatus(result) == PGRES_COPY_IN;
        if (!copying) {
            const SqlError e = copyError(db, session, result, sql);
            PQclear(result);
            throw e;
        }
        PQclear(result);
        open = true;
        buffer.reserve(kCopyChunk + 64 * 1024);
    }
    void send()
    {
        if (buffer.isEmpty())
            return;
        if (PQputCopyData(session, buffer.constData(), int(buffer.size())) != 1)
            fail();
        buffer.clear();
    }
    // Ends the COPY; a message abandons the rows sent.
    void end(const char *abandon)
    {
        open = false;
        if (PQputCopyEnd(session, abandon) != 1)
            fail();
        PGresult *failed = nullptr;
        while (PGresult *result = PQgetResult(session)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK && !failed)
                failed = result;
            else
                PQclear(result);
        }
        if (failed && !abandon) {
            const SqlError e = copyError(db, session, failed, sql);
            PQclear(failed);
            throw e;
        }
        PQclear(failed);
    }
    [[noreturn]] void fail()
    {
        // The session is lost or broken: libpq says why.
        const SqlError e = copyError(db, session, nullptr, sql);
        if (open) {
            open = false;
            PQputCopyEnd(session, "the client stopped");
            while (PGresult *result = PQgetResult(session))
                PQclear(result);
        }
        throw e;
    }
};

// SQLite: rows of VALUES in one statement prepared once. Measured against one
// row a statement, this spends about a tenth less time in the driver.
struct TableLoad::Insert : BulkInsert {
    using BulkInsert::BulkInsert;
};

TableLoad::TableLoad(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    const QString list = columnList(columns);
    if (connstate::isEmbedded(db)) {
        const int n = int(columns.size());
        m_insert = std::make_unique<Insert>(db, QStringLiteral("INSERT INTO %1 (%2)").arg(table, list), n, qBound(1, 1000 / n, 200));
        return;
    }
    m_copy = std::make_unique<Copy>();
    m_copy->db = db;
    m_copy->sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, list);
    m_copy->start();
}

TableLoad::~TableLoad()
{
    if (m_copy && m_copy->open) {
        try {
            m_copy->end("the rows were abandoned");
        } catch (const SqlError &) {
            // The unit of work is rolled back anyway.
        }
        connstate::noteFailure(m_copy->db);
    }
}

void TableLoad::add(const QVariantList &row)
{
    if (m_insert) {
        m_insert->add(row);
        return;
    }
    QByteArray &out = m_copy->buffer;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            out.append('\t');
        appendField(out, row.at(i));
    }
    out.append('\n');
    if (out.size() >= kCopyChunk)
        m_copy->send();
}

void TableLoad::finish()
{
    if (m_insert)
        m_insert->finish();
    if (!m_copy || !m_copy->open)
        return;
    m_copy->send();
    m_copy->end(nullptr);
}

} // namespace qm
