#pragma once
#include "db/datasource.h"
#include "common/session.h"
#include "db/sqlerror.h"
#include <QMap>
#include <QSqlDatabase>
#include <QObject>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

// A fresh, empty database for one test: a SQLite file in a temporary folder,
// or a new database on the PostgreSQL server of QUILLMARK_TEST_PG when the
// suite runs as NAME_pg. Dropped again at the end.
class TestDb {
public:
    explicit TestDb(const QString &connectionName = QStringLiteral("test"));
    ~TestDb();

    QSqlDatabase db() const;
    const qm::DataSource &source() const { return m_source; }
    // The source as --data-source text (a path or a postgresql:// URI).
    QString sourceText() const;

    // Schema and first contents, with passwords "user-pw" and "admin-pw".
    void createQuillmark(bool demo = false) const;

    static bool isPostgres();
    // Skips the test when the PostgreSQL suite has no server (fails under CI).
    static bool available(QString *why);
    // The server of QUILLMARK_TEST_PG, database left empty.
    static qm::DataSource server();

private:
    QString m_name;
    QTemporaryDir m_dir;
    qm::DataSource m_source;
};

// Base of the suites that share one database with the schema for all their tests.
class SchemaSuite : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    void run(const QString &sql, const QVariantList &binds = {}) const;
    // Opens a fresh database and creates the schema; the error text on failure.
    QString openWithSchema();
};

// Base of the suites that work signed in: a new database with the schema and
// first contents (the demo café with `demo`), the session's connection opened
// on it by the sign-in's connect step and the user Admin signed in.
class SignedInSuite : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // The error text on failure, empty when signed in.
    QString signIn(bool demo);
    // Signed in on the tests' own small café (support/fixtures.h).
    QString signInToSmallCafe();
    // Closes the session's connection and drops the database.
    void signOut();
};

// Every stock figure in loose units: "code" for the main store,
// "code@section" for a section.
QMap<QString, double> StockFigures(const QSqlDatabase &db);
// The first figure that differs between two readings, empty when none does.
QString StockDifference(const QMap<QString, double> &before, const QMap<QString, double> &after);

// Puts the signed-in user's rights back as they were when it goes out of scope.
class KeepRights {
public:
    KeepRights() : m_saved(qm::Session::instance().SectionRights) {}
    ~KeepRights() { qm::Session::instance().SectionRights = m_saved; }

private:
    std::array<qm::SectionRight, qm::kRightsSections> m_saved;
};

// quillmark-admin run as a café runs it (no terminal to ask on): its exit
// code (-1 when it crashed or hung) and what it printed.
struct AdminRun {
    int code;
    QString out, err;
};
AdminRun RunAdminTool(const QStringList &args);

// Gives the test process its own workstation folder.
void useTemporaryWorkstation();

#define QM_REQUIRE_BACKEND()                                                                       \
    do {                                                                                           \
        QString why_;                                                                              \
        if (!TestDb::available(&why_)) {                                                           \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(qPrintable(why_));                                                           \
            QSKIP(qPrintable(why_));                                                               \
        }                                                                                          \
    } while (0)

// Runs a statement that may throw SqlError and fails the test with its details.
#define QM_CHECK(statement)                                                                        \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const qm::SqlError &e_) {                                                         \
            QFAIL(qPrintable(e_.details()));                                                       \
        }                                                                                          \
    } while (0)
