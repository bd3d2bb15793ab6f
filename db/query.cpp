/*
 * Sends statements to the database through Query. Each statement with values is borrowed from the
 * connection's pool in connstate and handed back afterwards. Values are checked and converted for
 * the connected database before they are bound. Every failure is classified, logged and thrown as
 * SqlError. Calls go ensureOpen, then prepareKept (or a plain exec when there are no values), then
 * bindAndRun, with fail() on any error. Outside a unit of work, a SELECT or a prepare that hits a
 * lost connection is tried once more on a reopened connection; other statements are not.
 */
#include "db/query.h"
#include "db/connstate.h"
#include "db/log.h"
#include <QSqlError>
#include <QStringList>
#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

namespace qm {

// Unlike trace(), this lists the bound values: binds {5, null} give "values: [5, NULL]".
QString SqlError::details() const
{
    QStringList values;
    for (const QVariant &v : m_binds)
        values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return QStringLiteral("%1\n  in %2\n  SQL: %3\n  values: [%4]")
        .arg(message(), m_caller, m_sql, values.join(QStringLiteral(", ")));
}

QString SqlError::trace() const
{
    return QStringLiteral("%1 | in %2 | SQL: %3").arg(m_databaseText.isEmpty() ? message() : m_databaseText, m_caller, m_sql);
}

// Falls back from the database's text to Qt's text, then to a fixed message, so the result is
// never empty.
static QString describe(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    return text;
}

SqlErrorKind classifyError(const QSqlDatabase &db, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const QString text = (error.databaseText() + QLatin1Char(' ') + error.driverText()).toLower();
    // The embedded branch always returns here, so SQLite errors are never checked against
    // PostgreSQL codes.
    if (connstate::isEmbedded(db)) {
        // SQLITE_BUSY and SQLITE_LOCKED: another connection holds the file.
        if (code == QLatin1String("5") || code == QLatin1String("6") || text.contains(QLatin1String("database is locked"))
            || text.contains(QLatin1String("database table is locked")))
            return SqlErrorKind::Busy;
        // SQLITE_CONSTRAINT_UNIQUE and _PRIMARYKEY, or the text of an older library.
        if (code == QLatin1String("2067") || code == QLatin1String("1555") || text.contains(QLatin1String("unique constraint failed")))
            return SqlErrorKind::Duplicate;
        return SqlErrorKind::Other;
    }
    // Deadlock, serialization failure, lock timeout, statement timeout.
    static const QStringList busy{QStringLiteral("40P01"), QStringLiteral("40001"), QStringLiteral("55P03"),
                                  QStringLiteral("57014")};
    if (busy.contains(code))
        return SqlErrorKind::Busy;
    if (code == QLatin1String("23505"))
        return SqlErrorKind::Duplicate;
    // Connection exceptions, and the server shutting down or restarting.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return SqlErrorKind::Lost;
    // Matched against the lower-cased driver and database text, for failures that come without a
    // code.
    static const char *const lost[] = {"server closed the connection", "no connection to the server",
                                       "terminating connection", "could not send data to server",
                                       "could not receive data from server", "connection is bad",
                                       "connection not open", "connection to server"};
    for (const char *l : lost)
        if (text.contains(QLatin1String(l)))
            return SqlErrorKind::Lost;
    return SqlErrorKind::Other;
}

// For Busy, Lost and Duplicate the user sees a plain message, while setDatabaseText keeps the raw
// text for trace() and LogTrace.
SqlError makeSqlError(const QSqlDatabase &db, const QSqlError &error, const QString &sql, const QVariantList &binds,
                      const QString &caller)
{
    const SqlErrorKind kind = classifyError(db, error);
    const QString raw = describe(error);
    QString message = raw;
    if (kind == SqlErrorKind::Busy)
        message = busyMessage();
    else if (kind == SqlErrorKind::Lost)
        message = lostMessage();
    else if (kind == SqlErrorKind::Duplicate)
        message = duplicateMessage();
    SqlError e(message, sql, binds, caller, kind);
    e.setDatabaseText(raw);
    return e;
}

void checkBindable(const QVariant &value)
{
    if (value.isNull())
        return;
    // Thrown without statement or caller; run() throws it again with both.
    auto refuse = [&](const QString &message) {
        throw SqlError(message, {}, {value}, {}, SqlErrorKind::Input);
    };
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        // The range is signed 32-bit: 2147483647 passes and 2147483648 is refused. A ULongLong is
        // also compared as unsigned.
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()
            || (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint32>::max())))
            refuse(QStringLiteral("The number %1 is out of range.").arg(value.toString()));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Infinity and NaN are refused.
        if (!std::isfinite(value.toDouble()))
            refuse(QStringLiteral("A number is not valid: it is too large or not a number."));
        break;
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            refuse(QStringLiteral("The date is not valid."));
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime d = value.toDateTime();
        if (!d.isValid() || d.date().year() < 1 || d.date().year() > 9999)
            refuse(QStringLiteral("The date is not valid."));
        break;
    }
    case QMetaType::QTime:
        if (!value.toTime().isValid())
            refuse(QStringLiteral("The time is not valid."));
        break;
    default:
        break;
    }
}

namespace {
// Only text that starts with SELECT counts as a read, so a statement starting with WITH is never
// retried.
bool isRead(const QString &sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head == QLatin1String("SELECT");
}

// "ALTER " and "DROP I" both match on their prefix within the first six characters.
bool changesSchema(const QString &sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head == QLatin1String("CREATE") || head.startsWith(QLatin1String("ALTER")) || head.startsWith(QLatin1String("DROP"));
}

// Statements let go: a PostgreSQL server frees one only once an aborted
// transaction is rolled back, so until then they are kept aside.
void dispose(const QSqlDatabase &db, const QList<QSqlQuery> &statements)
{
    // On SQLite, or when the unit has not aborted, the statements are simply dropped.
    if (connstate::unitAborted(db) && !connstate::isEmbedded(db))
        for (const QSqlQuery &q : statements)
            connstate::park(db, q);
}
} // namespace

// The default source_location argument records the function that built the Query.
Query::Query(const QSqlDatabase &db, std::source_location where)
    : m_db(db), m_query(db), m_caller(QString::fromLatin1(where.function_name()))
{
    m_query.setForwardOnly(connstate::forwardOnlyCursors(db));
}

Query::~Query()
{
    // After giveBack, m_query is a fresh object or one that was never lent.
    giveBack();
    // A PostgreSQL server frees the statement only once the transaction is
    // rolled back; SQLite frees it at once.
    if (connstate::unitAborted(m_db) && !connstate::isEmbedded(m_db))
        connstate::park(m_db, m_query);
}

QVariant bindable(const QSqlDatabase &db, const QVariant &value)
{
    return connstate::storedValue(connstate::isEmbedded(db), value);
}

bool Query::forwardOnly() const
{
    // streamed() forces forward-only even where the dialect fetches rows whole.
    return m_streamed || connstate::forwardOnlyCursors(m_db);
}

void Query::giveBack()
{
    if (!m_lent)
        return;
    m_lent = false;
    // The lent statement is moved out and replaced, so this Query stays usable. connstate receives
    // it with the text, mode and generation it was lent under, and returns any statements it lets
    // go so they can be disposed of.
    QSqlQuery lent = std::move(m_query);
    m_query = QSqlQuery(m_db);
    dispose(m_db, connstate::returnStatement(m_db, m_lentSql, m_lentForwardOnly, m_generation, std::move(lent)));
}

void Query::fresh()
{
    giveBack();
    m_query = QSqlQuery(m_db);
    m_query.setForwardOnly(forwardOnly());
}

bool Query::prepareKept(const QString &sql)
{
    giveBack();
    connstate::Lease lease = connstate::borrowStatement(m_db, sql, forwardOnly());
    m_query = std::move(lease.query);
    // A statement already prepared is reused as it is; otherwise it is prepared now. On failure
    // m_lent stays false, so giveBack never returns it.
    if (!lease.prepared) {
        m_query.setForwardOnly(forwardOnly());
        if (!m_query.prepare(sql))
            return false;
    }
    m_lent = true;
    m_lentSql = sql;
    m_lentForwardOnly = forwardOnly();
    m_generation = lease.generation;
    return true;
}

void Query::ensureOpen()
{
    if (m_db.isOpen())
        return;
    // A connection dropped earlier is opened again between units of work only.
    if (connstate::inUnit(m_db) || !connstate::reopen(m_db))
        throw SqlError(lostMessage(), m_sql, {}, m_caller, SqlErrorKind::Lost);
    // The old statement object belongs to the connection before the reopen, so a new one is made.
    fresh();
}

Query &Query::exec(const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty()) {
        // Nothing to bind: sent as it is, which also lets statements through
        // that a server cannot prepare (CREATE, ALTER, DROP ...).
        m_sql = sql;
        ensureOpen();
        // A plain exec on a borrowed prepared statement would change it, so a fresh object is
        // used.
        if (m_lent)
            fresh();
        // Before CREATE, ALTER or DROP, all kept statements are released, so none prepared before
        // the schema change is reused.
        if (changesSchema(sql))
            dispose(m_db, connstate::releaseStatements(m_db));
        if (m_query.exec(sql))
            return *this;
        if (!connstate::inUnit(m_db) && isRead(sql)
            && classifyError(m_db, m_query.lastError()) == SqlErrorKind::Lost && connstate::reopen(m_db)) {
            fresh();
            if (m_query.exec(sql))
                return *this;
        }
        fail(binds);
    }
    // With values, the statement is prepared (or borrowed) and then run.
    return prepare(sql).run(binds);
}

Query &Query::prepare(const QString &sql)
{
    m_sql = sql;
    ensureOpen();
    if (prepareKept(sql))
        return *this;
    // Preparing writes nothing: after a lost connection, open it again and retry.
    if (!connstate::inUnit(m_db) && classifyError(m_db, m_query.lastError()) == SqlErrorKind::Lost
        && connstate::reopen(m_db)) {
        // The earlier statement belonged to the dropped connection, so it is prepared again.
        if (prepareKept(sql))
            return *this;
    }
    fail({});
}

bool Query::bindAndRun(const QVariantList &binds)
{
    const bool embedded = connstate::isEmbedded(m_db);
    for (int i = 0; i < binds.size(); ++i)
        m_query.bindValue(i, connstate::storedValue(embedded, binds.at(i)));
    return m_query.exec();
}

Query &Query::run(const QVariantList &binds)
{
    // Every value is checked before anything runs. A refusal is thrown again with the statement,
    // all values and the caller.
    for (const QVariant &v : binds) {
        try {
            checkBindable(v);
        } catch (SqlError &e) {
            throw SqlError(e.message(), m_sql, binds, m_caller, SqlErrorKind::Input);
        }
    }
    if (bindAndRun(binds))
        return *this;
    // A read outside a unit of work changed nothing: after a lost connection it
    // runs again on a fresh one. Anything else reports the loss.
    if (!connstate::inUnit(m_db) && isRead(m_sql)
        && classifyError(m_db, m_query.lastError()) == SqlErrorKind::Lost && connstate::reopen(m_db)) {
        // Prepared again because the reopen made the kept statement unusable.
        if (prepareKept(m_sql) && bindAndRun(binds))
            return *this;
    }
    fail(binds);
}

void Query::fail(const QVariantList &binds)
{
    // Recorded on the connection before the error is built and thrown.
    connstate::noteFailure(m_db);
    const QSqlError error = m_query.lastError();
    SqlError e = makeSqlError(m_db, error, m_sql, binds, m_caller);
    // Each failed statement is in the log, whether or not its caller shows it.
    qCWarning(lcData).noquote() << "Statement failed:" << LogTrace(e);
    // Out of a unit of work, a lost connection is opened again now, so that
    // the next action finds it working.
    if (e.kind() == SqlErrorKind::Lost && !connstate::inUnit(m_db))
        connstate::reopen(m_db);
    throw e;
}

int execute(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
            std::source_location where)
{
    // Passing `where` on names the caller of execute, not execute, in errors.
    Query q(db, where);
    q.exec(sql, binds);
    return q.rowsAffected();
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                std::source_location where)
{
    Query q(db, where);
    q.exec(sql, binds);
    // No row gives an invalid QVariant; a NULL in the first column gives a null one.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace qm
