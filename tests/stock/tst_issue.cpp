#include "db/connection.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "stock/issue.h"
#include "support/testdb.h"
#include <QtTest>
#include <barrier>
#include <thread>

using namespace qm;
using namespace qm::stock;

// Issuing stock to sections: the line checks, the save with its in-hand check
// against the stock as it is, a re-saved issue with a removed item and
// another section, and two tills issuing the last stock at once.
class TestIssue : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }
    static CardLine line(int sno, const QString &code, double packs, double units, double pack, double cost = 10)
    {
        CardLine l;
        l.sno = sno;
        l.code = code;
        l.name = code;
        l.present = QStringLiteral("0");
        l.cost = cost;
        l.packs = packs;
        l.units = units;
        l.pack = pack;
        return l;
    }
    static IssueHeader header(qint64 section, qint64 iid = 0, bool loaded = false)
    {
        IssueHeader h;
        h.iid = iid;
        h.loaded = loaded;
        h.section = section;
        h.date = QDate(2024, 3, 5);
        h.time = QTime(10, 0);
        h.shift = 1;
        h.user = 1;
        return h;
    }
    double main(const QString &code) const { return StockFigures(db()).value(code); }
    double section(const QString &code, int sec) const { return StockFigures(db()).value(QStringLiteral("%1@%2").arg(code).arg(sec)); }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark(true));
        QM_CHECK(RecountAllStock(db()));
    }
    void cleanupTestCase() { m_db.reset(); }

    void lineChecks_data()
    {
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("message");
        // A dozen a pack, 2 packs and 3 in hand (27).
        QTest::newRow("more packs than in hand") << 3.0 << 0.0 << "Inhand quantity is less that issue. Cannot proceed.";
        QTest::newRow("more units than in hand") << 2.0 << 5.0 << "Inhand quantity is less that issue. Cannot proceed.";
        QTest::newRow("a whole pack of units") << 0.0 << 12.0 << "Units should be less than 12";
        QTest::newRow("all there is") << 2.0 << 3.0 << "";
    }
    void lineChecks()
    {
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(QString, message);
        QCOMPARE(CheckIssueLine(line(1, QStringLiteral("S004"), packs, units, 12), 27).message, message);
    }

    void issueAndIssueAgain()
    {
        const QString key = QStringLiteral("issue-a");
        const double potatoes = main(QStringLiteral("S001")), beans = main(QStringLiteral("S015"));
        const double kitchenPotatoes = section(QStringLiteral("S001"), 2);
        QVERIFY(!StockFigures(db()).contains(QStringLiteral("S015@2")));  // coffee beans are kept in the bar
        QCOMPARE(SaveIssue(db(), header(0), key).refusal.message, QStringLiteral("Select a section for stock issue please."));
        QCOMPARE(SaveIssue(db(), header(2), key).refusal.message, QStringLiteral("Enter Issued items please."));
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("S001"), 2, 500, 1000)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(2, QStringLiteral("S015"), 1, 0, 1000)).refused());
        const IssueSaved first = SaveIssue(db(), header(2), key);
        QVERIFY2(!first.refusal.refused(), qPrintable(first.refusal.message));
        QCOMPARE(main(QStringLiteral("S001")), potatoes - 2500);
        QCOMPARE(section(QStringLiteral("S001"), 2), kitchenPotatoes + 2500);
        QCOMPARE(section(QStringLiteral("S015"), 2), 1000.0);  // its kitchen row made by the issue
        QCOMPARE(main(QStringLiteral("S015")), beans - 1000);

        // Loaded again: the beans taken off, the potatoes sent to the bar instead.
        const LoadedIssue loaded = LoadIssue(db(), first.iid, key);
        QVERIFY(loaded.found);
        QCOMPARE(loaded.section, 2);
        QCOMPARE(loaded.lines, 2);
        DeleteCardLine(db(), CardKind::Issue, key, 2);
        const IssueSaved again = SaveIssue(db(), header(3, first.iid, true), key);
        QVERIFY2(!again.refusal.refused(), qPrintable(again.refusal.message));
        QCOMPARE(count(QStringLiteral("SELECT SecID FROM IssueM WHERE IID = ?"), {first.iid}), 3);
        QCOMPARE(main(QStringLiteral("S015")), beans);
        QCOMPARE(section(QStringLiteral("S015"), 2), 0.0);
        QCOMPARE(section(QStringLiteral("S001"), 2), kitchenPotatoes);
        QCOMPARE(section(QStringLiteral("S001"), 3), 2500.0);
        QCOMPARE(main(QStringLiteral("S001")), potatoes - 2500);
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
        ClearCard(db(), CardKind::Issue, key);
    }

    void tooLittleAtSave()
    {
        // The screen let the line through, but the store holds less now.
        const QString key = QStringLiteral("issue-b");
        const double butter = main(QStringLiteral("S013"));
        const qint64 issues = count(QStringLiteral("SELECT COUNT(*) FROM IssueM"));
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, line(1, QStringLiteral("S013"), butter / 1000 + 1, 0, 1000)).refused());
        QCOMPARE(SaveIssue(db(), header(2), key).refusal.message, QStringLiteral("Inhand quantity is less that issue. Cannot proceed."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IssueM")), issues);
        QCOMPARE(main(QStringLiteral("S013")), butter);
        ClearCard(db(), CardKind::Issue, key);
    }

    void twoTillsIssueTheLastStock()
    {
        // Both tills issue two thirds of the cream in store at the same moment: one is refused.
        const double cream = main(QStringLiteral("S010"));
        const double packs = std::floor(cream / 1000 * 2 / 3);
        QVERIFY(packs >= 1 && 2 * packs * 1000 > cream);
        std::barrier start(2);
        QStringList errors;
        QMutex guard;
        int refused = 0, issued = 0;
        auto till = [&](int n) {
            const QString name = QStringLiteral("issuer%1").arg(n);
            const QString key = QStringLiteral("till%1").arg(n);
            try {
                const QSqlDatabase c = openDatabase(m_db->source(), LoginMode::Server, {}, name);
                AddCardLine(c, CardKind::Issue, key, line(1, QStringLiteral("S010"), packs, 0, 1000));
                start.arrive_and_wait();
                const IssueSaved s = SaveIssue(c, header(2), key);
                QMutexLocker lock(&guard);
                (s.refusal.refused() ? refused : issued) += 1;
                ClearCard(c, CardKind::Issue, key);
            } catch (const SqlError &e) {
                QMutexLocker lock(&guard);
                errors << e.details();
            }
            closeDatabase(name);
        };
        std::thread a(till, 1), b(till, 2);
        a.join();
        b.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(issued, 1);
        QCOMPARE(refused, 1);
        QCOMPARE(main(QStringLiteral("S010")), cream - packs * 1000);
        QVERIFY(main(QStringLiteral("S010")) >= 0);
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }
};

QTEST_GUILESS_MAIN(TestIssue)
#include "tst_issue.moc"
