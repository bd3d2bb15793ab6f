/*
 * Exercises stock counts on a database filled by a small-café fixture, where place 0 is the main
 * store, 2 the kitchen and 3 the bar. Starting a count snapshots every item's figure for the
 * place. Packs and loose units are then entered per item, and posting sets the place's figures to
 * the counted ones while each line keeps its figure at posting and its variance. Figures are read
 * through StockFigures, keyed by the bare code for the main store and code@place elsewhere. QtTest
 * runs the slots in declaration order on one shared database, so most tests first discard any
 * count a previous test left open on their place. The concurrent tests use RunTills, with meet()
 * lining the tills up before they race.
 */
#include "common/money.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "stock/issue.h"
#include "stock/stockcount.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// Stock counts: the snapshot at the start, the entries and their checks, the
// posting against the figure at posting (movements since the start kept),
// the recount keeping the posted variance, and two tills starting, entering,
// posting and moving stock at once.
class TestStockCount : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }
    // QMap::value gives 0 for a key with no row, so a place that never held the item reads as 0,
    // as the bar's eggs do.
    double figure(const QString &key) const { return StockFigures(db()).value(key); }
    // Snapshots the stored figures, rebuilds them all with RecountAllStock and expects
    // StockDifference to report nothing: what a posted count set must survive the rebuild.
    void checkRecount()
    {
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }
    qint64 start(qint64 place)
    {
        // Every count started here uses user 1, shift 1, till TILL-1 and the same fixed start
        // time.
        const CountStarted s = StartStockCount(db(), place, 1, 1, QStringLiteral("TILL-1"), QDateTime(QDate(2024, 3, 5), QTime(7, 0)));
        // A refusal is only logged here; callers such as startSnapshotsThePlace check the returned
        // number themselves.
        if (s.refusal.refused())
            qWarning("start refused: %s", qPrintable(s.refusal.message));
        return s.number;
    }
    static CountLine lineOf(const StockCount &c, const QString &code)
    {
        // Linear search by code; a code not on the count yields a default CountLine, which the
        // not-on-the-count row of entryChecks relies on.
        for (const CountLine &l : c.lines)
            if (l.code == code)
                return l;
        return {};
    }
    // Issues `packs` whole packs of 1000 loose units to a section through a one-line issue card
    // under `key`; packs 2 moves 2000 loose units.
    void issue(const QSqlDatabase &on, const QString &key, const QString &code, double packs, qint64 section)
    {
        CardLine l;
        l.sno = 1;
        l.code = l.name = code;
        l.present = QStringLiteral("0");
        l.cost = 10;
        l.packs = packs;
        l.pack = 1000;
        AddCardLine(on, CardKind::Issue, key, l);
        IssueHeader h;
        h.section = section;
        h.date = QDate(2024, 3, 5);
        h.time = QTime(10, 0);
        h.shift = 1;
        h.user = 1;
        const IssueSaved s = SaveIssue(on, h, key);
        // The card is cleared before the refusal check, so even a refused save leaves no lines
        // under the key for its next use.
        ClearCard(on, CardKind::Issue, key);
        // A refusal becomes an SqlError, which QM_CHECK and the tills treat as a failure rather
        // than a quiet refusal.
        if (s.refusal.refused())
            throw SqlError(s.refusal.message);
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
        // A store keeper who may count but not post or discard.
        execute(db(), QStringLiteral("INSERT INTO USR (UID, Name, PW, Details, Login) VALUES (5, 'Sam', '', 'Store', 'sam')"));
        // Rights rows for every section with Edt and Dlt off; user 5 is the one the post and
        // discard refusals are checked with.
        for (int section = 1; section <= kRightsSections; ++section)
            execute(db(), QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) VALUES (5, ?, 0, 0, 1, 1, 0, 0)"),
                    {section});
    }
    void cleanupTestCase() { m_db.reset(); }

    void startSnapshotsThePlace_data()
    {
        QTest::addColumn<qint64>("place");
        QTest::addColumn<QString>("name");
        // Place 3 holds no eggs, so its expected eggs read as 0 through figure().
        QTest::newRow("main store") << qint64(0) << "Main Store";
        QTest::newRow("the bar, which has no eggs") << qint64(3) << "Bar";
    }
    void startSnapshotsThePlace()
    {
        // Every item in serial order with what the place holds; the first
        // count of a place is its opening stock; one open count a place.
        QFETCH(qint64, place);
        QFETCH(QString, name);
        QVERIFY(IsOpeningCount(db(), place));
        const qint64 n = start(place);
        QVERIFY(n > 0);
        const StockCount c = LoadStockCount(db(), n);
        QVERIFY(c.found);
        QCOMPARE(c.header.placeName, name);
        QVERIFY(c.header.opening);
        QVERIFY(!c.header.posted);
        // One line per Stock row, even for items the place never held.
        QCOMPARE(c.lines.size(), int(count(QStringLiteral("SELECT COUNT(*) FROM Stock"))));
        QCOMPARE(c.lines.first().code, QStringLiteral("S001"));
        // Main store figures are keyed by the bare code, other places by code@place.
        const QString key = place == 0 ? QStringLiteral("S004") : QStringLiteral("S004@3");
        const CountLine eggs = lineOf(c, QStringLiteral("S004"));
        QCOMPARE(eggs.pack, 12.0);
        QCOMPARE(eggs.expectedLoose(), figure(key));
        QVERIFY(!eggs.counted);
        QCOMPARE(OpenCountOf(db(), place), std::optional<qint64>(n));
        // Refused even from another till: the rule is one open count per place.
        const CountStarted again = StartStockCount(db(), place, 1, 1, QStringLiteral("TILL-2"));
        QCOMPARE(again.refusal.message,
                 QStringLiteral("Count %1 of %2 is still open. Post it or discard it before starting another.").arg(n).arg(name));
        // Thrown away, the place may be counted again.
        QCOMPARE(DiscardStockCount(db(), n, 5).message, QStringLiteral("You have no right to discard a stock count."));
        QVERIFY(!DiscardStockCount(db(), n, 1).refused());
        // Discarding removes the count's lines, and the place stays due its opening count.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockCountDet WHERE CntNo = ?"), {n}), 0);
        QVERIFY(!OpenCountOf(db(), place));
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("packs");
        QTest::addColumn<QVariant>("units");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QVariant none;
        // All rows share one open main store count, so order matters: the whole-dozen row runs
        // after the cleared row and is checked against that uncounted line. An empty message and
        // field mean the entry is accepted.
        QTest::newRow("eggs: a dozen and 11") << "S004" << QVariant(1.0) << QVariant(11.0) << "" << "";
        QTest::newRow("eggs: units only") << "S004" << none << QVariant(7.0) << "" << "";
        QTest::newRow("eggs: cleared") << "S004" << none << none << "" << "";
        // 12 loose eggs with a pack of 12 must be entered as another pack.
        QTest::newRow("eggs: a whole dozen of units") << "S004" << QVariant(1.0) << QVariant(12.0)
                                                       << "Loose units should be less than a pack (12)." << "units";
        QTest::newRow("buns: whole only") << "S005" << QVariant(3.0) << QVariant(1.0) << "This item is counted in whole packs only."
                                           << "units";
        QTest::newRow("negative packs") << "S001" << QVariant(-1.0) << QVariant(0.0) << "Enter the whole packs counted, 0 or more."
                                        << "packs";
        QTest::newRow("negative units") << "S001" << QVariant(0.0) << QVariant(-5.0) << "Enter the loose units counted, 0 or more."
                                        << "units";
        QTest::newRow("not on the count") << "NOPE" << QVariant(1.0) << none << "Item NOPE is not on this count." << "code";
    }
    void entryChecks()
    {
        QFETCH(QString, code);
        QFETCH(QVariant, packs);
        QFETCH(QVariant, units);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Reuses the main store count an earlier row left open, so only the first row starts one.
        // A count number of 0 is treated as no open count.
        const qint64 n = OpenCountOf(db(), 0).value_or(0) ? *OpenCountOf(db(), 0) : start(0);
        // An invalid QVariant marks a blank field and becomes std::nullopt.
        auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt; };
        const CountLine before = lineOf(LoadStockCount(db(), n), code);
        const Refusal r = EnterCounted(db(), n, code, opt(packs), opt(units));
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        const CountLine after = lineOf(LoadStockCount(db(), n), code);
        // A refusal must leave the line exactly as it was.
        if (r.refused()) {
            QCOMPARE(after.counted, before.counted);
            QCOMPARE(after.countedLoose(), before.countedLoose());
        } else {
            // The line is counted when either field was given. countedLoose is packs times pack
            // plus units, with a blank reading 0: eggs 1 and 11 give 1 * 12 + 11 = 23, and
            // clearing both gives 0, uncounted.
            QCOMPARE(after.counted, packs.isValid() || units.isValid());
            QCOMPARE(after.countedLoose(), packs.toDouble() * after.pack + units.toDouble());
        }
    }

    void postMovesTheStockToTheCount()
    {
        // The kitchen is counted; 2 Kg of potatoes are issued to it after the
        // start. Counted: potatoes 9.250 Kg, milk (the kitchen has no row of
        // it yet, sales used none there) 1.5 L; eggs not counted.
        if (const auto open = OpenCountOf(db(), 2))
            QVERIFY(!DiscardStockCount(db(), *open, 1).refused());
        // Eggs are not counted, so posting must leave their kitchen figure at this value.
        const double eggs = figure(QStringLiteral("S004@2"));
        const qint64 n = start(2);
        const double atStart = lineOf(LoadStockCount(db(), n), QStringLiteral("S001")).expectedLoose();
        QCOMPARE(atStart, figure(QStringLiteral("S001@2")));
        // Issued after the start, so the snapshot and the figure at posting differ by 2000.
        QM_CHECK(issue(db(), QStringLiteral("count-issue"), QStringLiteral("S001"), 2, 2));
        const double atPosting = figure(QStringLiteral("S001@2"));
        QCOMPARE(atPosting, atStart + 2000);
        // 9 packs of 1000 and 250 units give 9250.
        QVERIFY(!EnterCounted(db(), n, QStringLiteral("S001"), 9, 250).refused());
        QVERIFY(!EnterCounted(db(), n, QStringLiteral("S014"), 1, 500).refused());
        // Milk has no kitchen row before posting; posting creates it.
        QVERIFY(!StockFigures(db()).contains(QStringLiteral("S014@2")));

        // User 5 lacks the right, and the refusal leaves the count open for user 1.
        QCOMPARE(PostStockCount(db(), n, 5).refusal.message, QStringLiteral("You have no right to post a stock count."));
        const CountPosted p = PostStockCount(db(), n, 1, QDateTime(QDate(2024, 3, 5), QTime(22, 0)));
        QVERIFY2(!p.refusal.refused(), qPrintable(p.refusal.message));
        QCOMPARE(p.itemsCounted, 2);
        // The counted quantity replaces the figure, so the issue made after the start is absorbed
        // rather than added on top.
        QCOMPARE(figure(QStringLiteral("S001@2")), 9250.0);
        QCOMPARE(figure(QStringLiteral("S014@2")), 1500.0);
        QCOMPARE(figure(QStringLiteral("S004@2")), eggs);

        const StockCount c = LoadStockCount(db(), n);
        QVERIFY(c.header.posted);
        QCOMPARE(c.header.postDate, QDate(2024, 3, 5));
        const CountLine potatoes = lineOf(c, QStringLiteral("S001"));
        // Posted packs and units record the figure at posting, not at the start.
        QCOMPARE(potatoes.postedPacks * 1000 + potatoes.postedUnits, atPosting);
        QCOMPARE(potatoes.varianceLoose(), 9250 - atPosting);
        // The variance is valued at 120 per pack of 1000 loose units and rounded; a variance of
        // -750 would give RoundMoney(120 * -750 / 1000) = -90.
        QCOMPARE(potatoes.varianceValue(), RoundMoney(120 * (9250 - atPosting) / 1000));
        QCOMPARE(lineOf(c, QStringLiteral("S014")).varianceLoose(), 1500.0);
        // The count's total is the sum of its line values, with milk's 1500 units valued at 105
        // per 1000.
        QCOMPARE(p.varianceValue, RoundMoney(potatoes.varianceValue() + 105 * 1.5));
        // The recount, of all and of one item, keeps what the count set.
        checkRecount();
        // IssuedStockQty recounts one item at one place, and it too must keep 9250.
        QM_CHECK(IssuedStockQty(db(), QStringLiteral("S001"), 2));
        QCOMPARE(figure(QStringLiteral("S001@2")), 9250.0);

        // Posted is final.
        const QString posted = QStringLiteral("Count %1 is posted: it cannot be changed. Correct it with another count.").arg(n);
        QCOMPARE(EnterCounted(db(), n, QStringLiteral("S001"), 1, 0).message, posted);
        QCOMPARE(PostStockCount(db(), n, 1).refusal.message, posted);
        QCOMPARE(DiscardStockCount(db(), n, 1).message, posted);
        QCOMPARE(figure(QStringLiteral("S001@2")), 9250.0);
        // The next count of the kitchen is not its opening; a count with
        // nothing counted cannot be posted.
        QVERIFY(!IsOpeningCount(db(), 2));
        const qint64 next = start(2);
        QVERIFY(!LoadStockCount(db(), next).header.opening);
        QCOMPARE(PostStockCount(db(), next, 1).refusal.message,
                 QStringLiteral("No item is counted yet: enter what was counted before posting."));
        // Discarded so the kitchen is left with no open count.
        QVERIFY(!DiscardStockCount(db(), next, 1).refused());
    }

    void mainStoreCountAndItsOwnRecount()
    {
        // The main store's count of butter: 3.2 Kg where the store holds its
        // figure; the one-item recount (run at item entry) keeps it.
        if (const auto open = OpenCountOf(db(), 0))
            QVERIFY(!DiscardStockCount(db(), *open, 1).refused());
        const qint64 n = start(0);
        QVERIFY(!EnterCounted(db(), n, QStringLiteral("S013"), 3, 200).refused());
        QVERIFY(!PostStockCount(db(), n, 1).refusal.refused());
        // The main store key has no @ suffix.
        QCOMPARE(figure(QStringLiteral("S013")), 3200.0);
        QM_CHECK(MainStockQty(db(), QStringLiteral("S013")));
        QCOMPARE(figure(QStringLiteral("S013")), 3200.0);
        checkRecount();
    }

    void twoTillsStartOneCount()
    {
        if (const auto open = OpenCountOf(db(), 3))
            QVERIFY(!DiscardStockCount(db(), *open, 1).refused());
        // Two tills for one round; both meet, then start a bar count at the same moment.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            t.meet();
            const CountStarted s = StartStockCount(t.db, 3, 1, 1, QStringLiteral("TILL-%1").arg(t.number));
            return TillOutcome::of(s.refusal, s.number);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals.size(), 1);
        // Only the suffix is compared, because the message carries the winning count's number,
        // which is unknown here.
        QVERIFY2(r.refusals.first().endsWith(QStringLiteral("of Bar is still open. Post it or discard it before starting another.")),
                 qPrintable(r.refusalText()));
        // Exactly one unposted bar count, so the refused start wrote nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM StockCount WHERE SecID = 3 AND Posted = 0")), 1);
    }

    void twoTillsPostOneCount()
    {
        // Both post the bar's count at once: it is posted once, the coffee
        // moved once, the other till told.
        const qint64 n = OpenCountOf(db(), 3).value_or(0) ? *OpenCountOf(db(), 3) : start(3);
        // 2 packs give 2000 loose units at the bar once posted, and the count is no longer empty.
        QVERIFY(!EnterCounted(db(), n, QStringLiteral("S015"), 2, 0).refused());
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            t.meet();
            return TillOutcome::of(PostStockCount(t.db, n, 1).refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        // The losing till gets the posted-is-final refusal instead of a second posting.
        QCOMPARE(r.refusals,
                 QStringList{QStringLiteral("Count %1 is posted: it cannot be changed. Correct it with another count.").arg(n)});
        QCOMPARE(figure(QStringLiteral("S015@3")), 2000.0);
        checkRecount();
    }

    void postingWhileAnotherTillMovesTheItem()
    {
        // Till 1 posts the main store's count of potatoes (30 Kg) while till 2
        // issues 1 Kg to the kitchen, four times over: every issue lands
        // either before the posting (and is in its figure) or on top of the
        // counted figure. Nothing is lost: the recount agrees.
        if (const auto open = OpenCountOf(db(), 0))
            QVERIFY(!DiscardStockCount(db(), *open, 1).refused());
        QList<qint64> counts;
        // Two tills over four rounds. Till 1 starts, enters and posts a main store count each
        // round, which works only if its previous round's count was posted. Till 2 issues 1 Kg of
        // potatoes to the kitchen.
        const TillsResult r = RunTills(m_db->source(), 2, 4, [&](Till &t) {
            if (t.number == 1) {
                const CountStarted s = StartStockCount(t.db, 0, 1, 1, QStringLiteral("TILL-1"));
                if (s.refusal.refused())
                    return TillOutcome::refused(s.refusal.message);
                counts << s.number;
                // Entered before meet(), so only the posting races the issue.
                EnterCounted(t.db, s.number, QStringLiteral("S001"), 30, 0);
                t.meet();
                return TillOutcome::of(PostStockCount(t.db, s.number, 1).refusal, s.number);
            }
            t.meet();
            // A key per round keeps each round's issue card apart.
            issue(t.db, QStringLiteral("move-%1").arg(t.round), QStringLiteral("S001"), 1, 2);
            return TillOutcome::saved();
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        // 8 saves: both tills in all four rounds.
        QCOMPARE(r.saves, 8);
        for (qint64 n : std::as_const(counts)) {
            const CountLine potatoes = lineOf(LoadStockCount(db(), n), QStringLiteral("S001"));
            // Posted figure plus variance is the counted 30000, whichever side of the posting the
            // issue fell.
            QCOMPARE(potatoes.postedPacks * 1000 + potatoes.postedUnits + potatoes.varianceLoose(), 30000.0);
        }
        const double main = figure(QStringLiteral("S001"));
        // Only the last round's issue can follow the final posting. If it came before, the count
        // absorbed it and the figure is 30000; if after, it comes off the counted figure, giving
        // 29000.
        QVERIFY2(main == 30000.0 || main == 29000.0, qPrintable(QString::number(main)));
        checkRecount();
    }

    void entryWhileAnotherTillPosts()
    {
        // An entry either lands before the posting, and is posted, or is told
        // the count is posted; never stored unposted on a posted count.
        if (const auto open = OpenCountOf(db(), 0))
            QVERIFY(!DiscardStockCount(db(), *open, 1).refused());
        QList<qint64> counts;
        for (int round = 0; round < 4; ++round) {
            // start(0) is never refused here, because each round's posting closed the previous
            // count.
            const qint64 n = start(0);
            counts << n;
            // Potatoes are entered first, so the posting never meets an empty count, whenever the
            // pasta entry lands.
            QVERIFY(!EnterCounted(db(), n, QStringLiteral("S001"), 25, 0).refused());
            const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
                t.meet();
                if (t.number == 1)
                    return TillOutcome::of(PostStockCount(t.db, n, 1).refusal);
                return TillOutcome::of(EnterCounted(t.db, n, QStringLiteral("S009"), 7, 0));
            });
            QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
            const CountLine pasta = lineOf(LoadStockCount(db(), n), QStringLiteral("S009"));
            // Both saved: the entry landed first and was posted, 7 packs giving 7000 at the main
            // store.
            if (r.saves == 2) {
                QVERIFY(pasta.counted);
                QCOMPARE(pasta.postedPacks * 1000 + pasta.postedUnits + pasta.varianceLoose(), 7000.0);
                QCOMPARE(figure(QStringLiteral("S009")), 7000.0);
            } else {
                QCOMPARE(r.refusals.size(), 1);
                QVERIFY(!pasta.counted);
            }
        }
        checkRecount();
    }
};

QTEST_GUILESS_MAIN(TestStockCount)
#include "tst_stockcount.moc"
