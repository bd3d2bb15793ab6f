/*
 * Checks how one connection keeps its prepared statements, and how that holds up under nested use,
 * failed transactions, a lost session, closing, and two tills at once. The suite shares one
 * connection opened with the schema, and init resets Waiters to five rows before each test. Each
 * SQL text carries a marker in an alias or literal, so that on Postgres preparedOnServer can count
 * its copies in pg_prepared_statements. connstate::keptStatements gives the count the connection
 * keeps on the client side. Warnings about freeing unknown statements or removing a connection
 * still in use fail the running test.
 */
#include "db/connection.h"
#include "db/connstate.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;

// Statements kept prepared per connection: each text is prepared once, a
// statement in use is never lent twice, and a connection's statements live
// and die with its session.
class TestStatements : public SchemaSuite {
    Q_OBJECT

    static QString kept(const QString &marker) { return QStringLiteral("%") + marker + QStringLiteral("%"); }

    // Prepared statements of this connection's session holding the marker.
    int preparedOnServer(const QSqlDatabase &db, const QString &marker)
    {
        // Returns -1 on the embedded backend, which has no such server view; callers either expect
        // -1 there or check only on Postgres.
        if (!TestDb::isPostgres())
            return -1;
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE ?"), {kept(marker)})
            .toInt();
    }

    // Uses the very same text as the outer query in oneTextInUseTwiceAtOnce, so the statement is
    // asked for again while it is still being walked.
    QList<int> waitersAbove(const QSqlDatabase &db, int above)
    {
        QList<int> ids;
        Query q(db);
        q.exec(QStringLiteral("SELECT WID AS nested_marker FROM Waiters WHERE WID > ? ORDER BY WID"), {above});
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        // The one connection opened here serves every test until cleanupTestCase drops it.
        const QString error = openWithSchema();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init()
    {
        // Freeing a statement the server no longer knows, or removing a
        // connection something still holds, would be a fault here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement|still in use")));
        // Waiters is reset to W1 to W5 before each test, so counts such as 5 - k hold whatever ran
        // earlier.
        execute(db(), QStringLiteral("DELETE FROM Waiters"));
        for (int i = 1; i <= 5; ++i)
            execute(db(), QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (?, ?)"), {i, QStringLiteral("W%1").arg(i)});
    }
    void cleanupTestCase() { m_db.reset(); }

    void aStatementRunAgainIsPreparedOnce()
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) AS repeat_marker FROM Waiters WHERE WID > ?");
        const int before = connstate::keptStatements(db().connectionName());
        for (int i = 0; i < 20; ++i) {
            // i % 5 cycles through 0 to 4, and WID > k leaves 5 - k of the five waiters; the
            // UPDATE always hits exactly one row, 1 + i % 5.
            QCOMPARE(scalar(db(), sql, {i % 5}).toInt(), 5 - i % 5);
            QCOMPARE(execute(db(), QStringLiteral("UPDATE Waiters SET WaiterName = ? WHERE WID = ? AND 'update_marker' <> ''"),
                             {QStringLiteral("N%1").arg(i), 1 + i % 5}),
                     1);
        }
        // Twenty runs of two texts add exactly two kept statements to the connection.
        QCOMPARE(connstate::keptStatements(db().connectionName()), before + 2);
        if (TestDb::isPostgres()) {
            QCOMPARE(preparedOnServer(db(), QStringLiteral("repeat_marker")), 1);
            QCOMPARE(preparedOnServer(db(), QStringLiteral("update_marker")), 1);
        }
    }

    void oneTextInUseTwiceAtOnce()
    {
        // Walking a result while the same text runs again, one level and recursively.
        QList<QPair<int, QList<int>>> seen;
        {
            Query outer(db());
            outer.exec(QStringLiteral("SELECT WID AS nested_marker FROM Waiters WHERE WID > ? ORDER BY WID"), {2});
            while (outer.next()) {
                const int id = outer.value(0).toInt();
                seen.append({id, waitersAbove(db(), id)});
            }
        }
        const QList<QPair<int, QList<int>>> expected{{3, {4, 5}}, {4, {5}}, {5, {}}};
        QCOMPARE(seen, expected);

        std::function<int(int)> depth = [&](int above) {
            Query q(db());
            q.exec(QStringLiteral("SELECT WID AS nested_marker FROM Waiters WHERE WID > ? ORDER BY WID"), {above});
            int n = 0;
            while (q.next())
                n += 1 + depth(q.value(0).toInt());
            return n;
        };
        // 5 waiters: every increasing chain of them is counted once.
        QCOMPARE(depth(0), 31);
        // Those lent at once are not all kept.
        if (TestDb::isPostgres())
            QVERIFY(preparedOnServer(db(), QStringLiteral("nested_marker")) <= 2);
    }

    void aFailureInAUnitOfWorkLeavesTheStatementsUsable()
    {
        const QString read = QStringLiteral("SELECT WaiterName FROM Waiters WHERE WID = ?");
        const QString write = QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (?, ?)");
        QCOMPARE(scalar(db(), read, {1}).toString(), QStringLiteral("W1"));
        bool failed = false;
        try {
            Transaction tx(db());
            execute(db(), write, {6, QStringLiteral("Six")});
            QCOMPARE(scalar(db(), read, {6}).toString(), QStringLiteral("Six"));
            execute(db(), write, {1, QStringLiteral("Again")});  // the key is taken
            tx.commit();
        } catch (const SqlError &e) {
            // Only a Duplicate error counts as the expected failure; any other kind leaves failed
            // false.
            failed = e.kind() == SqlErrorKind::Duplicate;
        }
        QVERIFY(failed);
        // Rolled back, and both statements run again on the same connection.
        QCOMPARE(scalar(db(), read, {6}), QVariant());
        QM_CHECK({
            Transaction tx(db());
            execute(db(), write, {7, QStringLiteral("Seven")});
            tx.commit();
        });
        QCOMPARE(scalar(db(), read, {7}).toString(), QStringLiteral("Seven"));

        // A step that fails undoes itself only; the unit goes on with the same statements.
        QM_CHECK({
            Transaction tx(db());
            QVERIFY(!tryStep(db(), [&] { execute(db(), write, {1, QStringLiteral("Again")}); }));
            execute(db(), write, {8, QStringLiteral("Eight")});
            QCOMPARE(scalar(db(), read, {8}).toString(), QStringLiteral("Eight"));
            tx.commit();
        });
        QCOMPARE(scalar(db(), read, {8}).toString(), QStringLiteral("Eight"));
    }

    void aConnectionOpenedAgainPreparesAfresh()
    {
        const QString read = QStringLiteral("SELECT WaiterName AS reopen_marker FROM Waiters WHERE WID = ?");
        {
            const QSqlDatabase till = openDatabase(m_db->source(), LoginMode::Server, {}, QStringLiteral("till"));
            QCOMPARE(scalar(till, read, {2}).toString(), QStringLiteral("W2"));
            if (TestDb::isPostgres()) {
                // The server ends the session, as a restart does.
                const qint64 pid = scalar(till, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                QVERIFY(scalar(db(), QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
                QTRY_COMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt(), 0);
            } else {
                QSqlDatabase(till).close();
            }
            // The same handle still answers, and the server holds exactly one prepared copy of the
            // text, made by the new session.
            QCOMPARE(scalar(till, read, {3}).toString(), QStringLiteral("W3"));
            QCOMPARE(preparedOnServer(till, QStringLiteral("reopen_marker")), TestDb::isPostgres() ? 1 : -1);
            QM_CHECK({
                Transaction tx(till);
                execute(till, QStringLiteral("UPDATE Waiters SET WaiterName = ? WHERE WID = ?"), {QStringLiteral("Two"), 2});
                tx.commit();
            });
            QCOMPARE(scalar(till, read, {2}).toString(), QStringLiteral("Two"));
        }
        // The handle lived in the block above, so no copy of it is held when the name is removed;
        // init turns a "still in use" warning into a failure.
        closeDatabase(QStringLiteral("till"));
    }

    void closingAConnectionLeavesNothingBehind()
    {
        const QString read = QStringLiteral("SELECT WaiterName AS close_marker FROM Waiters WHERE WID = ?");
        for (int round = 0; round < 2; ++round) {
            {
                const QSqlDatabase till = openDatabase(m_db->source(), LoginMode::Server, {}, QStringLiteral("till"));
                // Each round opens the same name again and must start with no kept statements.
                QCOMPARE(connstate::keptStatements(QStringLiteral("till")), 0);
                for (int i = 1; i <= 5; ++i)
                    QCOMPARE(scalar(till, read, {i}).toString(), QStringLiteral("W%1").arg(i));
                QVERIFY(connstate::keptStatements(QStringLiteral("till")) >= 1);
            }
            closeDatabase(QStringLiteral("till"));
            // Closing removes every statement kept for the name.
            QCOMPARE(connstate::keptStatements(QStringLiteral("till")), 0);
        }
    }

    void twoTillsRunTheSameStatements()
    {
        // Each till its own connection and statements; the same texts at the same moments.
        const TillsResult r = RunTills(m_db->source(), 2, 20, [](Till &t) {
            // IDs of 100 * till + round keep the two tills' rows apart and clear of W1 to W5; 2
            // tills × 20 rounds give the 40 rows counted below.
            const int id = 100 * t.number + t.round;
            t.meet();
            execute(t.db, QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (?, ?)"),
                    {id, QStringLiteral("T%1").arg(id)});
            // Reading back a value other than the till's own would mean the tills shared
            // statements or rows.
            if (scalar(t.db, QStringLiteral("SELECT WaiterName FROM Waiters WHERE WID = ?"), {id}).toString()
                != QStringLiteral("T%1").arg(id))
                return TillOutcome::failed(QStringLiteral("read another till's row"));
            return TillOutcome::saved();
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 40);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters WHERE WID >= 100")).toInt(), 40);
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
