#include "common/messages.h"
#include "db/log.h"
#include "db/query.h"
#include "support/testdb.h"
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

// The log file: what a café's IT person reads when something went wrong.
class TestLog : public SchemaSuite {
    Q_OBJECT
    QTemporaryDir m_folder;

    void startLog(qint64 maxBytes = 1024 * 1024, int keep = 5)
    {
        logfile::start({m_folder.path(), QStringLiteral("quillmark"), QStringLiteral("TILL-7"), maxBytes, keep});
    }
    static QString read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        QVERIFY(m_folder.isValid());
        const QString error = openWithSchema();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanup()
    {
        logfile::stop();
        for (const QString &name : QDir(m_folder.path()).entryList(QDir::Files))
            QFile::remove(QDir(m_folder.path()).filePath(name));
    }
    void cleanupTestCase() { m_db.reset(); }

    // A failed statement and the message the user saw, each a line with time,
    // workstation, user, level and category; the statement and its caller
    // are there, its values and the database's detail lines are not.
    void anErrorTheUserSaw()
    {
        startLog();
        logfile::setUser(QStringLiteral("Sarah"));
        ScriptedMessages messages;
        QVERIFY(!Guarded([&] {
            scalar(db(), QStringLiteral("SELECT NoSuchColumn FROM Waiters WHERE WaiterName = ?"), {QStringLiteral("hunter2-secret")});
        }));
        run(QStringLiteral("INSERT INTO InvQtNo (InvNo, QtNo, Cancelled, Remarks) VALUES (1, 'KEY-VALUE-9', 0, '')"));
        QVERIFY(!Guarded([&] {
            execute(db(), QStringLiteral("INSERT INTO InvQtNo (InvNo, QtNo, Cancelled, Remarks) VALUES (?, ?, 0, '')"),
                    {2, QStringLiteral("KEY-VALUE-9")});
        }, QStringLiteral("QT#")));
        const QString log = read(logfile::path());
        QCOMPARE(logfile::path(), QDir(m_folder.path()).filePath(QStringLiteral("quillmark.log")));
        const QString stamp = QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} TILL-7 Sarah ");
        QVERIFY2(QRegularExpression(stamp + QStringLiteral("WARNING quillmark\\.data: Statement failed: .+ \\| in .*anErrorTheUserSaw.* \\| "
                                                           "SQL: SELECT NoSuchColumn FROM Waiters WHERE WaiterName = \\?$"),
                                    QRegularExpression::MultilineOption)
                     .match(log).hasMatch(),
                 qPrintable(log));
        QVERIFY2(QRegularExpression(stamp + QStringLiteral("ERROR quillmark\\.program: Shown to the user: \\[Error\\] "),
                                    QRegularExpression::MultilineOption)
                     .match(log).hasMatch(),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Shown to the user: [QT#]")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("hunter2-secret")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("KEY-VALUE-9")), qPrintable(log));
        // One line per message, nothing spilled over.
        for (const QString &line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(QRegularExpression(stamp).match(line).hasMatch(), qPrintable(line));
    }

    // Qt's own warnings reach the log instead of a terminal nobody reads.
    void qtWarningsToo()
    {
        startLog();
        qWarning("QSqlDatabasePrivate::removeDatabase: connection 'x' is still in use, all queries will cease to work.");
        QVERIFY(read(logfile::path()).contains(QStringLiteral(" - WARNING default: QSqlDatabasePrivate::removeDatabase")));
    }

    // Rotated by size: the newest lines in the file, a few older files kept.
    void rotatedBySize()
    {
        startLog(2000, 3);
        for (int i = 0; i < 200; ++i)
            qCWarning(lcProgram).noquote() << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
        const QDir dir(m_folder.path());
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("quillmark.log"), QStringLiteral("quillmark.log.1"), QStringLiteral("quillmark.log.2")}));
        for (const QString &name : dir.entryList(QDir::Files))
            QVERIFY(QFileInfo(dir.filePath(name)).size() <= 2000);
        QVERIFY(read(dir.filePath(QStringLiteral("quillmark.log"))).trimmed().endsWith(QStringLiteral("line 0199")));
        QVERIFY(read(dir.filePath(QStringLiteral("quillmark.log.1"))).contains(QStringLiteral("line 01")));
    }

    // A PostgreSQL session says which program on which till holds it.
    void sessionsCarryTheirProgramAndTill()
    {
        if (!TestDb::isPostgres())
            QSKIP("sessions are listed by a PostgreSQL server");
        QCOMPARE(scalar(db(), QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()")).toString(),
                 QStringLiteral("%1 on %2").arg(QCoreApplication::applicationName(), QSysInfo::machineHostName()).left(60));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
