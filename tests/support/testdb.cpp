/*
 * Gives each test a throwaway database, on SQLite or on PostgreSQL as QM_TEST_BACKEND chooses, and
 * builds the suite bases on it. TestDb's constructor opens a named connection on a newly named
 * database in create mode; its destructor closes that connection and any other on the same
 * database, then on PostgreSQL drops the database through the maintenance database. SchemaSuite
 * and SignedInSuite point the workstation folder at a temporary directory before making their
 * TestDb. SignedInSuite then creates the schema and first contents, resets the Session and signs
 * Admin in with the "user-pw" password that createQuillmark set. The remaining helpers run the
 * admin tool as a child process and compare two readings of the stock figures.
 */
#include "support/testdb.h"
#include "support/fixtures.h"
#include <QProcess>
#include "admin/demodata.h"
#include "admin/setup.h"
#include "common/session.h"
#include "common/signin.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/schema.h"
#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

using namespace qm;

bool TestDb::isPostgres()
{
    // Only the exact value "pg" selects PostgreSQL; unset or any other value means SQLite.
    return qEnvironmentVariable("QM_TEST_BACKEND") == QLatin1String("pg");
}

bool TestDb::available(QString *why)
{
    // SQLite needs no server and is always available; `why` is written only on the failing path.
    if (isPostgres() && qEnvironmentVariable("QUILLMARK_TEST_PG").isEmpty()) {
        *why = QStringLiteral("QUILLMARK_TEST_PG is not set: no PostgreSQL server for this suite");
        return false;
    }
    return true;
}

DataSource TestDb::server()
{
    // libpq "key=value key=value" form.
    DataSource ds;
    ds.kind = DataSource::Kind::Postgres;
    // Parts are split at their first '=' only, so a value may itself contain '='; unknown keys are
    // ignored, and a port that is not a number becomes 0 through toInt.
    const QStringList parts = qEnvironmentVariable("QUILLMARK_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        const QString key = p.section(QLatin1Char('='), 0, 0);
        const QString value = p.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host")) ds.host = value;
        else if (key == QLatin1String("port")) ds.port = value.toInt();
        else if (key == QLatin1String("user")) ds.user = value;
        else if (key == QLatin1String("password")) ds.password = value;
        else if (key == QLatin1String("dbname")) ds.database = value;
    }
    return ds;
}

// Shared by every TestDb in the process and atomic, so TestDbs made on different threads still get
// distinct numbers.
static std::atomic<int> counter{0};

TestDb::TestDb(const QString &connectionName) : m_name(connectionName)
{
    if (isPostgres()) {
        m_source = server();
        // With process id 4242 and the third TestDb, the database is qmt_4242_3, so test processes
        // running at once on one server do not collide.
        m_source.database = QStringLiteral("qmt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        openDatabase(m_source, LoginMode::Server, {}, m_name, OpenFor::Create);
    } else {
        m_source.kind = DataSource::Kind::SqliteFile;
        // The file lives in this TestDb's own QTemporaryDir, which is removed together with the
        // object.
        m_source.sqlitePath = m_dir.filePath(QStringLiteral("test%1.sqlite").arg(++counter));
        openDatabase(m_source, LoginMode::Server, {}, m_name, OpenFor::Create);
    }
}

TestDb::~TestDb()
{
    closeDatabase(m_name);
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // Connections a test opened on the same database must go first.
        QSqlDatabase other = QSqlDatabase::database(name, false);
        // Matches on database name for PostgreSQL and on file path for SQLite, which catches
        // connections that tills or the session opened on this database.
        if (other.databaseName() == m_source.database || other.databaseName() == m_source.sqlitePath) {
            // Releases this loop's handle first, so it does not hold the connection in use while
            // closeDatabase closes it.
            other = QSqlDatabase();
            closeDatabase(name);
        }
    }
    if (isPostgres()) {
        DataSource maintenance = server();
        maintenance.database = QStringLiteral("postgres");
        try {
            // The drop runs from the "postgres" database because a database cannot be dropped over
            // a connection to itself; WITH (FORCE) ends any session still attached. Errors are
            // swallowed so the destructor never throws, and the "drop" connection is closed either
            // way.
            const QSqlDatabase admin = openDatabase(maintenance, LoginMode::Server, {}, QStringLiteral("drop"));
            execute(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_source.database));
        } catch (const SqlError &) {
        }
        closeDatabase(QStringLiteral("drop"));
    }
}

QSqlDatabase TestDb::db() const
{
    // false returns the existing connection without opening it again.
    return QSqlDatabase::database(m_name, false);
}

QString TestDb::sourceText() const
{
    if (!isPostgres())
        return m_source.sqlitePath;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(m_source.user);
    url.setPassword(m_source.password);
    url.setHost(m_source.host.startsWith(QLatin1Char('/')) ? QStringLiteral("localhost") : m_source.host);
    // A port of 0, whether absent or unparseable, leaves the port out of the URL.
    if (m_source.port > 0)
        url.setPort(m_source.port);
    url.setPath(QLatin1Char('/') + m_source.database);
    if (m_source.host.startsWith(QLatin1Char('/'))) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("host"), m_source.host);
        url.setQuery(q);
    }
    return url.toString();
}

void TestDb::createQuillmark(bool demo) const
{
    setup::CreateOptions o;
    // signIn checks exactly this user password.
    o.userPassword = QStringLiteral("user-pw");
    o.adminPassword = QStringLiteral("admin-pw");
    setup::createDatabase(db(), o);
    if (demo)
        demo::fill(db());
}

AdminRun RunAdminTool(const QStringList &args)
{
    QProcess p;
    // With stdin on the null device, any prompt reads end of input instead of waiting.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(QM_ADMIN_BINARY), args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void useTemporaryWorkstation()
{
    // Static: one folder for the whole process, made on the first call and reused afterwards.
    static QTemporaryDir dir;
    qputenv("QUILLMARK_HOME", dir.path().toLocal8Bit());
}

void SchemaSuite::run(const QString &sql, const QVariantList &binds) const
{
    execute(db(), sql, binds);
}

QString SchemaSuite::openWithSchema()
{
    useTemporaryWorkstation();
    try {
        // The new database is made before the old TestDb, if there is one, is destroyed and drops
        // its own.
        m_db = std::make_unique<TestDb>();
        schema::create(db());
    } catch (const SqlError &e) {
        return e.details();
    }
    return {};
}

QString SignedInSuite::signIn(bool demo)
{
    useTemporaryWorkstation();
    try {
        m_db = std::make_unique<TestDb>();
        m_db->createQuillmark(demo);
        Session &s = Session::instance();
        // Clears what an earlier test left in the session before the connect step opens the
        // session's connection from the source text.
        s.reset();
        ConnectStep(s, m_db->sourceText(), QStringLiteral("Admin"), true);
        if (!CheckCredentials(s.Conn(), s, QStringLiteral("Admin"), QStringLiteral("user-pw")))
            return QStringLiteral("Admin could not sign in");
    } catch (const SqlError &e) {
        return e.details();
    }
    return {};
}

QString SignedInSuite::signInToSmallCafe()
{
    // The small café is added on top of the plain first contents, without the demo.
    const QString error = signIn(false);
    if (!error.isEmpty())
        return error;
    try {
        FillSmallCafe(db());
    } catch (const SqlError &e) {
        return e.details();
    }
    return {};
}

void SignedInSuite::signOut()
{
    closeDatabase(Session::instance().connectionName);
    m_db.reset();
}

QMap<QString, double> StockFigures(const QSqlDatabase &db)
{
    QMap<QString, double> figures;
    qm::Query q(db);
    // Loose units are packs times UnitDiv plus loose units, with NULLs read as 0: Qty 2, UnitDiv
    // 12 and Units 5 give 29.
    q.exec(QStringLiteral("SELECT Code, COALESCE(Qty, 0) * UnitDiv + COALESCE(Units, 0) FROM QStock UNION ALL "
                          "SELECT Code || '@' || CAST(SecID AS TEXT), COALESCE(Qty, 0) * UnitDiv + COALESCE(Units, 0) FROM QStockBal"));
    while (q.next())
        figures.insert(q.value(0).toString(), q.value(1).toDouble());
    return figures;
}

QString StockDifference(const QMap<QString, double> &before, const QMap<QString, double> &after)
{
    // QMap keys come out sorted, so this detects items that were added or removed, whatever order
    // they were read in.
    if (before.keys() != after.keys())
        return QStringLiteral("different items");
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (qAbs(it.value() - after.value(it.key())) > 1e-6)
            return QStringLiteral("%1: %2 then %3").arg(it.key()).arg(it.value()).arg(after.value(it.key()));
    return {};
}
