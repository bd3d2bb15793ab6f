#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/testdb.h"
#include <QtTest>
#include <cmath>
#include <limits>

using namespace qm;

// What the data layer does with values no database holds the same way, with
// rows another workstation holds, and with a connection the server dropped.
class TestConnection : public SchemaSuite {
    Q_OBJECT

    SqlErrorKind kindOf(const std::function<void()> &f, QString *message = nullptr)
    {
        try {
            f();
        } catch (const SqlError &e) {
            if (message)
                *message = e.message();
            return e.kind();
        }
        return SqlErrorKind(-1);
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = openWithSchema();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_db.reset(); }

    void valuesNoColumnHolds_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("eleven digits") << QVariant(qint64(99999999999)) << "The number 99999999999 is out of range.";
        QTest::newRow("below 32 bits") << QVariant(qint64(-3000000000)) << "The number -3000000000 is out of range.";
        QTest::newRow("400 digits read as a number") << QVariant(std::numeric_limits<double>::infinity())
                                                   << "A number is not valid: it is too large or not a number.";
        QTest::newRow("not a number") << QVariant(std::nan("")) << "A number is not valid: it is too large or not a number.";
        QTest::newRow("year 10000") << QVariant(QDate(10000, 1, 1)) << "The date is not valid.";
        QTest::newRow("no date") << QVariant(QDate()) << "The date is not valid.";
    }
    void valuesNoColumnHolds()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QString shown;
        QCOMPARE(kindOf([&] { execute(db(), QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (1, ?)"), {value}); },
                        &shown),
                 SqlErrorKind::Input);
        QCOMPARE(shown, message);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters")).toInt(), 0);
        // The largest and smallest 32-bit numbers pass.
        execute(db(), QStringLiteral("INSERT INTO Waiters (WID) VALUES (?)"), {qint64(2147483647)});
        execute(db(), QStringLiteral("INSERT INTO Waiters (WID) VALUES (?)"), {qint64(-2147483647 - 1)});
        execute(db(), QStringLiteral("DELETE FROM Waiters"));
    }

    void aNulByteIsDroppedOnBoth()
    {
        execute(db(), QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (7, ?)"),
                {QString(QStringLiteral("Ann") + QChar(0) + QStringLiteral("a"))});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT WaiterName FROM Waiters WHERE WID = 7")).toString(), QStringLiteral("Anna"));
        execute(db(), QStringLiteral("DELETE FROM Waiters"));
    }

    void rowsHeldByAnotherWorkstation()
    {
        execute(db(), QStringLiteral("INSERT INTO Tables (TNO, TableName) VALUES (5, 'Five')"));
        ConnectionLimits quick;
        quick.lockTimeoutMs = 300;
        {
            const QSqlDatabase other = openDatabase(m_db->source(), LoginMode::Server, {}, QStringLiteral("other"), OpenFor::Use, quick);
            {
                // This workstation hangs with the row held.
                Transaction holding(db());
                execute(db(), QStringLiteral("UPDATE Tables SET TableName = 'Held' WHERE TNO = 5"));
                QString shown;
                QCOMPARE(kindOf([&] {
                             Transaction tx(other);
                             execute(other, QStringLiteral("UPDATE Tables SET TableName = 'Other' WHERE TNO = 5"));
                             tx.commit();
                         }, &shown),
                         SqlErrorKind::Busy);
                QCOMPARE(shown, QStringLiteral("Another workstation is busy with the same data; nothing was saved. Try again."));
            }
            // Once it lets go, the other one saves.
            QM_CHECK({
                Transaction tx(other);
                execute(other, QStringLiteral("UPDATE Tables SET TableName = 'Other' WHERE TNO = 5"));
                tx.commit();
            });
            QCOMPARE(scalar(db(), QStringLiteral("SELECT TableName FROM Tables WHERE TNO = 5")).toString(), QStringLiteral("Other"));
        }
        closeDatabase(QStringLiteral("other"));
    }

    void aConnectionTheServerDropped()
    {
        if (!TestDb::isPostgres())
            QSKIP("an embedded database has no server to lose");
        {
            const QSqlDatabase till = openDatabase(m_db->source(), LoginMode::Server, {}, QStringLiteral("till"));
            // What a server restart does to every connection: the server ends it.
            auto drop = [&] {
                const qint64 pid = scalar(till, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                QVERIFY(scalar(db(), QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
                QTRY_COMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt(), 0);
            };
            drop();
            // A read runs again on a new connection.
            QCOMPARE(scalar(till, QStringLiteral("SELECT COUNT(*) FROM Tables")).toInt(), 1);
            drop();
            // A unit of work begins on a new connection: nothing was written yet.
            QM_CHECK({
                Transaction tx(till);
                execute(till, QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (1, 'After restart')"));
                tx.commit();
            });
            // Lost in the middle of one: nothing saved, a plain message, and the next action works.
            QString shown;
            QCOMPARE(kindOf([&] {
                         Transaction tx(till);
                         execute(till, QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (2, 'Half way')"));
                         drop();
                         execute(till, QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (3, 'Half way')"));
                         tx.commit();
                     }, &shown),
                     SqlErrorKind::Lost);
            QCOMPARE(shown, QStringLiteral("The connection to the database was lost; nothing was saved. Try again."));
            QCOMPARE(scalar(till, QStringLiteral("SELECT COUNT(*) FROM Waiters")).toInt(), 1);
        }
        closeDatabase(QStringLiteral("till"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
