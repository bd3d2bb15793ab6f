#include "db/connstate.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QTime>
#include <atomic>

namespace qm::connstate {

bool isEmbedded(const QSqlDatabase &db)
{
    return db.driverName() != QLatin1String("QPSQL");
}

QVariant storedValue(bool embedded, const QVariant &value)
{
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return embedded ? QVariant(value.toDate().toString(Qt::ISODate)) : value;
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QString: {
        // A NUL byte ends a text early in the PostgreSQL driver and is kept by
        // SQLite: dropped on both, so both store the same text.
        const QString text = value.toString();
        if (!text.contains(QChar(0)))
            return value;
        return QString(text).remove(QChar(0));
    }
    case QMetaType::QDateTime:
        // Local time as text on both: the PostgreSQL driver would send UTC.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value;
    }
}

void UnitOfWork::release()
{
    aborted = false;
    QList<QSqlQuery> gone;
    gone.swap(parked);
}

namespace {
QHash<QString, UnitOfWork> &units()
{
    thread_local QHash<QString, UnitOfWork> u;
    return u;
}
} // namespace

UnitOfWork &unitOf(const QSqlDatabase &db)
{
    return units()[db.connectionName()];
}

bool inUnit(const QSqlDatabase &db)
{
    auto it = units().constFind(db.connectionName());
    return it != units().cend() && it->depth > 0;
}

bool unitAborted(const QSqlDatabase &db)
{
    auto it = units().constFind(db.connectionName());
    return it != units().cend() && it->depth > 0 && it->aborted;
}

void noteFailure(const QSqlDatabase &db)
{
    // PostgreSQL would turn the COMMIT of a unit with a failed statement into
    // a silent ROLLBACK, so the failure is kept and the commit reports it.
    auto it = units().find(db.connectionName());
    if (it == units().end() || it->depth == 0)
        return;
    it->aborted = true;
    if (it->steps == 0)
        it->doomed = true;
}

void park(const QSqlDatabase &db, const QSqlQuery &query)
{
    unitOf(db).parked.append(query);
}

namespace {
std::atomic<Reopener> reopener{nullptr};
} // namespace

void setReopener(Reopener r)
{
    reopener.store(r);
}

bool reopen(const QSqlDatabase &db)
{
    const Reopener r = reopener.load();
    if (r)
        return r(db);
    forgetStatements(db);
    QSqlDatabase handle = db;
    handle.close();
    return handle.open();
}

namespace {

// Enough for every statement of a busy screen; beyond it the statement used
// longest ago is freed.
constexpr int kKeptPerConnection = 256;
// Two of one text cover a statement run while another of its kind is read.
constexpr int kKeptPerText = 2;

struct Kept {
    QList<QSqlQuery> idle;
    quint64 lastUse = 0;
};
struct Cache {
    quint64 generation = 0;
    quintptr handle = 0;  // the driver's session the statements were prepared on
    QHash<QString, Kept> byText;
    int count = 0;
    quint64 clock = 0;
    QList<QSqlQuery> putAside;  // from an earlier session: freed with the connection
};

QMutex cacheGuard;
quint64 lastGeneration = 0;  // under the lock; never reused, so a stale lease is known
QHash<QString, Cache> &caches()
{
    static QHash<QString, Cache> c;
    return c;
}

QString keyOf(const QString &sql, bool forwardOnly)
{
    return forwardOnly ? QStringLiteral("F:") + sql : QStringLiteral("S:") + sql;
}

quintptr sessionOf(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return 0;
    const QVariant h = driver->handle();
    if (!h.isValid() || !h.constData() || h.metaType().sizeOf() != int(sizeof(void *)))
        return 0;
    return reinterpret_cast<quintptr>(*static_cast<void *const *>(h.constData()));
}

// Under the lock: the statements of an ended session go aside.
void putAside(Cache &c)
{
    for (Kept &k : c.byText)
        c.putAside.append(k.idle);
    c.byText.clear();
    c.count = 0;
    c.generation = ++lastGeneration;
}

} // namespace

Lease borrowStatement(const QSqlDatabase &db, const QString &sql, bool forwardOnly)
{
    const QString name = db.connectionName();
    const quintptr session = sessionOf(db);
    QMutexLocker lock(&cacheGuard);
    Cache &c = caches()[name];
    if (c.generation == 0)
        c.generation = ++lastGeneration;
    if (c.handle != session) {
        // Opened again since (outside reopen): nothing prepared before is valid.
        if (c.count > 0)
            putAside(c);
        c.handle = session;
    }
    Lease lease;
    lease.generation = c.generation;
    auto it = c.byText.find(keyOf(sql, forwardOnly));
    if (it != c.byText.end() && !it->idle.isEmpty()) {
        lease.query = it->idle.takeLast();
        lease.prepared = true;
        it->lastUse = ++c.clock;
        --c.count;
        return lease;
    }
    lock.unlock();
    lease.query = QSqlQuery(db);
    return lease;
}

QList<QSqlQuery> returnStatement(const QSqlDatabase &db, const QString &sql, bool forwardOnly, quint64 generation,
                                 QSqlQuery query)
{
    // Its rows and locks let go now; the statement stays prepared.
    query.finish();
    QList<QSqlQuery> unkept;
    QMutexLocker lock(&cacheGuard);
    auto cit = caches().find(db.connectionName());
    if (cit == caches().end()) {
        unkept << query;
        return unkept;
    }
    Cache &c = *cit;
    if (generation != c.generation) {
        c.putAside << query;
        return unkept;
    }
    Kept &k = c.byText[keyOf(sql, forwardOnly)];
    k.lastUse = ++c.clock;
    if (k.idle.size() >= kKeptPerText) {
        unkept << query;
        return unkept;
    }
    k.idle << query;
    ++c.count;
    while (c.count > kKeptPerConnection) {
        auto oldest = c.byText.end();
        for (auto it = c.byText.begin(); it != c.byText.end(); ++it)
            if (!it->idle.isEmpty() && (oldest == c.byText.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        c.count -= int(oldest->idle.size());
        unkept << oldest->idle;
        c.byText.erase(oldest);
    }
    return unkept;
}

QList<QSqlQuery> releaseStatements(const QSqlDatabase &db)
{
    QList<QSqlQuery> all;
    QMutexLocker lock(&cacheGuard);
    auto it = caches().find(db.connectionName());
    if (it == caches().end())
        return all;
    for (Kept &k : it->byText)
        all.append(k.idle);
    it->byText.clear();
    it->count = 0;
    // Those lent now are not taken back either.
    it->generation = ++lastGeneration;
    return all;
}

void forgetStatements(const QSqlDatabase &db)
{
    QMutexLocker lock(&cacheGuard);
    auto it = caches().find(db.connectionName());
    if (it != caches().end()) {
        putAside(*it);
        it->handle = 0;
    }
}

QList<QSqlQuery> takeStatements(const QString &connectionName)
{
    QList<QSqlQuery> all;
    QMutexLocker lock(&cacheGuard);
    auto it = caches().find(connectionName);
    if (it == caches().end())
        return all;
    for (Kept &k : it->byText)
        all.append(k.idle);
    all.append(it->putAside);
    caches().erase(it);
    return all;
}

int keptStatements(const QString &connectionName)
{
    QMutexLocker lock(&cacheGuard);
    return caches().value(connectionName).count;
}

} // namespace qm::connstate
