/*
 * Tests consumption and wastage cards against one test database filled with a small cafe's items
 * and stock. Lines are staged under a key with AddCardLine, ChangeCardLine and DeleteCardLine.
 * SaveConsumption turns the staged lines into a card and takes their quantities off a section's
 * stock. LoadConsumption brings a saved card back under a key, with a stamp that a later save of
 * that card must match. The tests share the database and run in declaration order, so each reads
 * the figures it needs before acting, and checkRecount requires the stored figures to agree with a
 * full recount after saves.
 */
#include "db/connection.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// Consumption and wastage cards: what a section can be charged with, the save
// with its in-hand check against the section's stock as it is, a re-saved
// card moved to another section and kind, and two tills using the last stock
// of a section at once.
class TestConsumption : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Only valid once initTestCase has created m_db.
    QSqlDatabase db() const { return m_db->db(); }
    // Runs one query with its '?' binds through scalar and returns a single value; the tests use
    // it for row counts and single fields.
    QVariant value(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds); }
    // Builds a staged card line named after its code, with in-hand text "0" (badInputRefused
    // overwrites it). Quantity is packs of `pack` units plus loose units: packs 1, units 250, pack
    // 1000 charges 1250 units, which is the drop in potatoes checked in wastageCardSavedAndMoved.
    static CardLine line(int sno, const QString &code, double packs, double units, double pack, qint64 section, int kind = Consumed)
    {
        CardLine l;
        l.sno = sno;
        l.code = code;
        l.name = code;
        l.present = QStringLiteral("0");
        l.packs = packs;
        l.units = units;
        l.pack = pack;
        l.section = section;
        l.kind = kind;
        return l;
    }
    // Card number 0 with loaded false makes a new card. A re-save passes the saved number, loaded
    // true and the stamp LoadConsumption returned, and the save compares that stamp with the card
    // as it now stands. The computer name is what ConsM.CompN records.
    static ConsumptionHeader header(qint64 section, int kind = Consumed, qint64 card = 0, bool loaded = false,
                                    const QByteArray &stamp = {})
    {
        ConsumptionHeader h;
        h.card = card;
        h.loaded = loaded;
        h.stamp = stamp;
        h.section = section;
        h.kind = kind;
        h.date = QDate(2024, 3, 5);
        h.user = 1;
        h.computer = QStringLiteral("TILL-1");
        return h;
    }
    // Stock of one item in one section, read from StockFigures under the key "code@section"; for
    // example, "S001@2" is the potatoes of section 2, the kitchen.
    double section(const QString &code, int sec) const { return StockFigures(db()).value(QStringLiteral("%1@%2").arg(code).arg(sec)); }
    // The refusal expected when a save would take a section below zero; `left` is written as "P
    // packs and U units", as tooLittleAtSave builds it.
    static QString belowZero(const QString &item, const QString &place, const QString &left)
    {
        return QStringLiteral("Not enough %1 in %2: %3 left. Saving this card would take the stock below zero; nothing was saved.")
            .arg(item, place, left);
    }
    // Takes the stored figures, has RecountAllStock rebuild them, and requires StockDifference of
    // the two to be empty, so the saves must have kept the stored figures equal to what a recount
    // gives.
    void checkRecount()
    {
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }

private slots:
    // Builds the one database every test below shares: the schema from createQuillmark, then the
    // cafe's items and stock from FillSmallCafe.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    // Drops the test database after the last test.
    void cleanupTestCase() { m_db.reset(); }

    // Each row breaks one field only and keeps every other field valid: section 2 and kind 1. The
    // expected message is the same whether the line or the save refuses it.
    void badInputRefused_data()
    {
        QTest::addColumn<double>("packs");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("inHand");
        QTest::addColumn<qint64>("lineSection");
        QTest::addColumn<int>("lineKind");
        QTest::addColumn<qint64>("cardSection");
        QTest::addColumn<int>("cardKind");
        QTest::addColumn<QString>("message");
        const QString packs = QStringLiteral("Packs must be a number from 0 to 999,999.");
        const QString section = QStringLiteral("Section with ID : 99 does not exist.");
        const QString kind = QStringLiteral("Choose Consumption or Waistage please.");
        // Potatoes of the kitchen, in Kg of 1000 g.
        QTest::newRow("packs below none, loose units above") << -1000.0 << 7.0 << "0" << qint64(2) << 1 << qint64(2) << 1 << packs;
        // 1e300 packs is far over the 999,999 limit and gets the same packs message as a negative
        // count.
        QTest::newRow("packs past a cafe's") << 1e300 << 0.0 << "0" << qint64(2) << 1 << qint64(2) << 1 << packs;
        QTest::newRow("loose units below none") << 1.0 << -500.0 << "0" << qint64(2) << 1 << qint64(2) << 1
                                                << "Units must be a number from 0 to 999,999.";
        // In-hand must be a plain number; packs-dash-units text such as "12-3" is refused.
        QTest::newRow("in hand as packs-units text") << 0.0 << 100.0 << "12-3" << qint64(2) << 1 << qint64(2) << 1
                                                     << "In-hand units must be a number from 0 to 999,999,999,999.";
        // Section 99 does not exist among the cafe's sections; the same message is expected for a
        // line and for a card.
        QTest::newRow("a line's section that does not exist") << 0.0 << 100.0 << "0" << qint64(99) << 1 << qint64(2) << 1 << section;
        QTest::newRow("a line of kind 99") << 0.0 << 100.0 << "0" << qint64(2) << 99 << qint64(2) << 1 << kind;
        QTest::newRow("a card's section that does not exist") << 0.0 << 100.0 << "0" << qint64(2) << 1 << qint64(99) << 1 << section;
        QTest::newRow("a card of kind 99") << 0.0 << 100.0 << "0" << qint64(2) << 1 << qint64(2) << 99 << kind;
    }
    // If AddCardLine refuses the line, its message is the one checked; if it accepts it, the save
    // must refuse instead. Either way, no card is added and the kitchen's potatoes stay as they
    // were.
    void badInputRefused()
    {
        // Refused with the field's message, the line or the card, before
        // anything is written, alike on both databases.
        QFETCH(double, packs);
        QFETCH(double, units);
        QFETCH(QString, inHand);
        QFETCH(qint64, lineSection);
        QFETCH(int, lineKind);
        QFETCH(qint64, cardSection);
        QFETCH(int, cardKind);
        QFETCH(QString, message);
        const QString key = QStringLiteral("cons-bad");
        const double kitchen = section(QStringLiteral("S001"), 2);
        const qint64 cards = value(QStringLiteral("SELECT COUNT(*) FROM ConsM")).toLongLong();
        CardLine l = line(1, QStringLiteral("S001"), packs, units, 1000, lineSection, lineKind);
        l.present = inHand;
        Refusal r = AddCardLine(db(), CardKind::Consumption, key, l);
        // A refused line leaves no TempCons row under the key, and an accepted one leaves exactly
        // one, which the save below then checks.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TempCons WHERE CompN = ?"), {key}).toInt(), r.refused() ? 0 : 1);
        if (!r.refused())
            r = SaveConsumption(db(), header(cardSection, cardKind), key).refusal;
        QCOMPARE(r.message, message);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ConsM")).toLongLong(), cards);
        QCOMPARE(section(QStringLiteral("S001"), 2), kitchen);
        // Clears the staged line so the next data row starts with nothing under the same key.
        ClearCard(db(), CardKind::Consumption, key);
    }

    void onlyWhatTheSectionHolds()
    {
        // Coffee beans are kept in the bar, never issued to the kitchen.
        QVERIFY(LookUpSectionItems(db(), QStringLiteral("S015"), 2).isEmpty());
        // Beans in the bar come back as one item of 1000-unit packs, and packs × 1000 + loose
        // units must equal the bar's stock figure.
        const QList<StockItemInfo> beans = LookUpSectionItems(db(), QStringLiteral("S015"), 3);
        QCOMPARE(beans.size(), 1);
        QCOMPARE(beans.first().pack, 1000.0);
        QCOMPARE(beans.first().packs * 1000 + beans.first().units, section(QStringLiteral("S015"), 3));
        // By the start of a name, in the section only.
        for (const StockItemInfo &i : LookUpSectionItems(db(), QStringLiteral("c"), 2))
            QVERIFY2(i.name.startsWith(QLatin1Char('C')) && i.code != QLatin1String("S015"), qPrintable(i.code));
    }

    void wastageCardSavedAndMoved()
    {
        // Each test stages under its own key, so staged lines of different tests never mix.
        const QString key = QStringLiteral("cons-a");
        const double potatoes = section(QStringLiteral("S001"), 2), tomatoes = section(QStringLiteral("S008"), 2);
        // Nothing is staged yet. Section 0 is refused for having no section, and section 2 is
        // refused for having no lines.
        QCOMPARE(SaveConsumption(db(), header(0), key).refusal.message, QStringLiteral("Select a section for stock issue please."));
        QCOMPARE(SaveConsumption(db(), header(2), key).refusal.message, QStringLiteral("Enter ConsumeDet items please."));
        // Stages 1 pack 250 units of potatoes (1250 units) and 400 units of tomatoes, both as
        // waste in the kitchen.
        QVERIFY(!AddCardLine(db(), CardKind::Consumption, key, line(1, QStringLiteral("S001"), 1, 250, 1000, 2, Wasted)).refused());
        QVERIFY(!AddCardLine(db(), CardKind::Consumption, key, line(2, QStringLiteral("S008"), 0, 400, 1000, 2, Wasted)).refused());
        // Saved as wastage: ConsM.Typ 2, the header's computer in CompN, and the kitchen down 1250
        // potatoes and 400 tomatoes.
        const ConsumptionSaved first = SaveConsumption(db(), header(2, Wasted), key);
        QVERIFY2(!first.refusal.refused(), qPrintable(first.refusal.message));
        QCOMPARE(value(QStringLiteral("SELECT Typ FROM ConsM WHERE CSNO = ?"), {first.card}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT CompN FROM ConsM WHERE CSNO = ?"), {first.card}).toString(), QStringLiteral("TILL-1"));
        QCOMPARE(section(QStringLiteral("S001"), 2), potatoes - 1250);
        QCOMPARE(section(QStringLiteral("S008"), 2), tomatoes - 400);
        // Valued at the cost of the moment, and kept when the cost changes later.
        const double cost = value(QStringLiteral("SELECT Cost FROM Stock WHERE Code = 'S001'")).toDouble();
        QVERIFY(cost > 0);
        QCOMPARE(value(QStringLiteral("SELECT Cost FROM ConsumeDet WHERE CSNO = ? AND Code = 'S001'"), {first.card}).toDouble(), cost);
        // Raising Stock.Cost after the save must leave the card's ConsumeDet.Cost as it was saved.
        execute(db(), QStringLiteral("UPDATE Stock SET Cost = ? WHERE Code = 'S001'"), {cost + 1});
        QCOMPARE(value(QStringLiteral("SELECT Cost FROM ConsumeDet WHERE CSNO = ? AND Code = 'S001'"), {first.card}).toDouble(), cost);
        checkRecount();

        // Loaded again: the tomatoes taken off, the potatoes charged to the bar as consumption.
        const LoadedConsumption loaded = LoadConsumption(db(), first.card, key);
        // The card comes back with section 2, kind Wasted and its two lines staged under the key,
        // pack size included.
        QVERIFY(loaded.found);
        QCOMPARE(loaded.section, 2);
        QCOMPARE(loaded.kind, int(Wasted));
        QCOMPARE(loaded.lines, 2);
        QCOMPARE(CardLines(db(), CardKind::Consumption, key).first().pack, 1000.0);
        DeleteCardLine(db(), CardKind::Consumption, key, 2);
        // The bar holds no potatoes yet.
        QCOMPARE(SaveConsumption(db(), header(3, Consumed, first.card, true, loaded.stamp), key).refusal.message,
                 belowZero(QStringLiteral("Potatoes (S001)"), QStringLiteral("the Bar section"), QStringLiteral("0 packs and 0 units")));
        QCOMPARE(section(QStringLiteral("S008"), 2), tomatoes - 400);  // nothing written
        // Issues 2 packs of potatoes (2000 units) to the bar on an issue card under the same key;
        // CardKind::Issue keeps it apart from the consumption lines staged there.
        QVERIFY(!AddCardLine(db(), CardKind::Issue, key, [] {
                     CardLine l;
                     l.sno = 1; l.code = l.name = QStringLiteral("S001"); l.cost = 1.2; l.packs = 2; l.pack = 1000;
                     return l;
                 }()).refused());
        IssueHeader ih;
        ih.section = 3;
        ih.date = QDate(2024, 3, 5);
        ih.time = QTime(11, 0);
        ih.shift = 1;
        ih.user = 1;
        QVERIFY(!SaveIssue(db(), ih, key).refusal.refused());
        // The refused save above wrote nothing, so the loaded stamp still matches and the same
        // card is saved over, not a new one.
        const ConsumptionSaved again = SaveConsumption(db(), header(3, Consumed, first.card, true, loaded.stamp), key);
        QVERIFY2(!again.refusal.refused(), qPrintable(again.refusal.message));
        QCOMPARE(again.card, first.card);
        QCOMPARE(value(QStringLiteral("SELECT SecID FROM ConsM WHERE CSNO = ?"), {first.card}).toInt(), 3);
        QCOMPARE(value(QStringLiteral("SELECT Typ FROM ConsM WHERE CSNO = ?"), {first.card}).toInt(), 1);
        // Moving the card gives the kitchen back its 1250 potatoes and 400 tomatoes and charges
        // the bar 1250 of its 2000 issued, leaving 750; ConsM still has one row for the card.
        QCOMPARE(section(QStringLiteral("S001"), 2), potatoes);
        QCOMPARE(section(QStringLiteral("S008"), 2), tomatoes);
        QCOMPARE(section(QStringLiteral("S001"), 3), 2000.0 - 1250);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ConsM WHERE CSNO = ?"), {first.card}).toInt(), 1);
        checkRecount();
        // Clears both staged cards under the key, the consumption lines and the issue lines.
        ClearCard(db(), CardKind::Consumption, key);
        ClearCard(db(), CardKind::Issue, key);
    }

    void tooLittleAtSave()
    {
        const QString key = QStringLiteral("cons-b");
        const double butter = section(QStringLiteral("S013"), 2);
        const qint64 cards = value(QStringLiteral("SELECT COUNT(*) FROM ConsM")).toLongLong();
        // Stages one unit more than the kitchen holds, as loose units only. AddCardLine accepts
        // it, so the shortfall is found only at save.
        QVERIFY(!AddCardLine(db(), CardKind::Consumption, key, line(1, QStringLiteral("S013"), 0, butter + 1, 1000, 2)).refused());
        // The refusal names the item and what the kitchen holds.
        const double packs = std::floor(butter / 1000);
        QCOMPARE(SaveConsumption(db(), header(2), key).refusal.message,
                 belowZero(QStringLiteral("Butter (S013)"), QStringLiteral("the Kitchen section"),
                           QStringLiteral("%1 %2 and %3 units").arg(packs).arg(packs == 1 ? "pack" : "packs").arg(butter - packs * 1000)));
        // The refused save adds no card and leaves the butter as it was.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ConsM")).toLongLong(), cards);
        QCOMPARE(section(QStringLiteral("S013"), 2), butter);
        ClearCard(db(), CardKind::Consumption, key);
    }

    void savedOnlyOverTheCardLoaded()
    {
        // Two tills open one card; the second saves first. The first is
        // refused and writes nothing; the second saves again.
        const QString a = QStringLiteral("open-a"), b = QStringLiteral("open-b");
        // Till a saves a new card for 10 units of cheese; the cheese figure below is read after
        // that save.
        QVERIFY(!AddCardLine(db(), CardKind::Consumption, a, line(1, QStringLiteral("S006"), 0, 10, 1000, 2)).refused());
        const ConsumptionSaved used = SaveConsumption(db(), header(2), a);
        QVERIFY(!used.refusal.refused());
        const double cheese = section(QStringLiteral("S006"), 2);
        // Both keys load the same card and so hold the same stamp.
        const LoadedConsumption atA = LoadConsumption(db(), used.card, a), atB = LoadConsumption(db(), used.card, b);
        // Till b changes the line to 20 units and saves first; its save succeeds and returns a new
        // stamp.
        QVERIFY(!ChangeCardLine(db(), CardKind::Consumption, b, line(1, QStringLiteral("S006"), 0, 20, 1000, 2)).refused());
        const ConsumptionSaved byB = SaveConsumption(db(), header(2, Consumed, used.card, true, atB.stamp), b);
        QVERIFY2(!byB.refusal.refused(), qPrintable(byB.refusal.message));
        // Till a's change to 30 units as waste is saved with the stamp it loaded, which no longer
        // matches, so it is refused with ChangedElsewhereMessage for that card.
        QVERIFY(!ChangeCardLine(db(), CardKind::Consumption, a, line(1, QStringLiteral("S006"), 0, 30, 1000, 2, Wasted)).refused());
        QCOMPARE(SaveConsumption(db(), header(2, Wasted, used.card, true, atA.stamp), a).refusal.message,
                 ChangedElsewhereMessage(QStringLiteral("Consumption card %1").arg(used.card)));
        // The card keeps b's 20 units and consumption kind. The kitchen is down a further 10 from
        // the figure read after the first save, which is b's change from 10 to 20.
        QCOMPARE(value(QStringLiteral("SELECT SUM(Units) FROM ConsumeDet WHERE CSNO = ?"), {used.card}).toInt(), 20);
        QCOMPARE(value(QStringLiteral("SELECT Typ FROM ConsM WHERE CSNO = ?"), {used.card}).toInt(), 1);
        QCOMPARE(section(QStringLiteral("S006"), 2), cheese - 10);
        // Saving again with the stamp b's own save returned succeeds, so each save hands out the
        // stamp for the next one.
        const ConsumptionSaved twice = SaveConsumption(db(), header(2, Consumed, used.card, true, byB.stamp), b);
        QVERIFY2(!twice.refusal.refused(), qPrintable(twice.refusal.message));
        checkRecount();
        ClearCard(db(), CardKind::Consumption, a);
        ClearCard(db(), CardKind::Consumption, b);
    }

    void twoTillsSaveOneNumber_data()
    {
        // 0: both tills save a new card. 1: both pass the next unused number as a loaded card. 2:
        // both load one card saved here.
        QTest::addColumn<int>("opened");
        QTest::newRow("new card") << 0;
        QTest::newRow("number without a card") << 1;
        QTest::newRow("the same saved card") << 2;
    }
    void twoTillsSaveOneNumber()
    {
        // Both tills save at the same moment: nothing of either is lost or
        // written over, and no database error reaches them.
        QFETCH(int, opened);
        // The number the next new card would take; row 2 replaces it with a card it saves here
        // with 5 units.
        qint64 number = NextConsumptionNumber(db());
        if (opened == 2) {
            const QString key = QStringLiteral("one-number");
            QVERIFY(!AddCardLine(db(), CardKind::Consumption, key, line(1, QStringLiteral("S006"), 0, 5, 1000, 2)).refused());
            const ConsumptionSaved s = SaveConsumption(db(), header(2), key);
            QVERIFY(!s.refusal.refused());
            number = s.card;
            ClearCard(db(), CardKind::Consumption, key);
        }
        const qint64 before = value(QStringLiteral("SELECT COUNT(*) FROM ConsM")).toLongLong();
        // Each till works on its own connection t.db, stages under its own key and meets the other
        // before saving, so the two saves run at the same moment.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            const QString key = QStringLiteral("same-till%1").arg(t.number);
            // Till n charges 2 + n units (3 or 4), so the sums below tell whose line each card
            // holds.
            const LoadedConsumption l = LoadConsumption(t.db, number, key);
            // Till 1 uses 3 g of cheese, till 2 uses 4 g.
            if (l.found)
                ChangeCardLine(t.db, CardKind::Consumption, key, line(1, QStringLiteral("S006"), 0, 2 + t.number, 1000, 2));
            else
                AddCardLine(t.db, CardKind::Consumption, key, line(1, QStringLiteral("S006"), 0, 2 + t.number, 1000, 2));
            // Loaded is true for rows 1 and 2, with l.stamp from this till's own load.
            const ConsumptionHeader h = header(2, Consumed, number, opened != 0, l.stamp);
            t.meet();
            const ConsumptionSaved s = SaveConsumption(t.db, h, key);
            ClearCard(t.db, CardKind::Consumption, key);
            // The outcome carries the refusal and the card number; r.numbers is keyed by till
            // number.
            return TillOutcome::of(s.refusal, s.card);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        const QString units = QStringLiteral("SELECT SUM(Units) FROM ConsumeDet WHERE CSNO = ?");
        // For a saved card only one till wins: the other is refused as changed elsewhere, the card
        // holds the winner's 2 + n units, and no ConsM row is added.
        if (opened == 2) {
            QCOMPARE(r.numbers.size(), 1);
            QCOMPARE(r.refusals, QStringList{ChangedElsewhereMessage(QStringLiteral("Consumption card %1").arg(number))});
            QCOMPARE(r.numbers.first(), number);
            QCOMPARE(value(units, {number}).toInt(), 2 + r.numbers.firstKey());
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ConsM")).toLongLong(), before);
        } else {
            // Otherwise both are saved under different numbers, with 3 and 4 units, and two ConsM
            // rows are added.
            QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
            QCOMPARE(r.numbers.size(), 2);
            QVERIFY(r.numbers[1] != r.numbers[2]);
            for (int n : {1, 2})
                QCOMPARE(value(units, {r.numbers[n]}).toInt(), 2 + n);
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ConsM")).toLongLong(), before + 2);
        }
        checkRecount();
    }

    void twoTillsUseTheLastStock()
    {
        // Both tills charge two thirds of the kitchen's cheese at the same moment: one is refused.
        const double cheese = section(QStringLiteral("S006"), 2);
        // Each charge alone fits but two do not: cheese 95 gives units 63, and 2 × 63 = 126 is
        // over 95. The check below requires this, with at least one unit.
        const double units = std::floor(cheese * 2 / 3);
        QVERIFY(units >= 1 && 2 * units > cheese);
        const TillsResult r = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            const QString key = QStringLiteral("till%1").arg(t.number);
            AddCardLine(t.db, CardKind::Consumption, key, line(1, QStringLiteral("S006"), 0, units, 1000, 2));
            t.meet();
            const ConsumptionSaved s = SaveConsumption(t.db, header(2), key);
            ClearCard(t.db, CardKind::Consumption, key);
            return TillOutcome::of(s.refusal);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Exactly one save and one refusal, and the cheese is down by a single charge.
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals.size(), 1);
        QCOMPARE(section(QStringLiteral("S006"), 2), cheese - units);
        checkRecount();
    }
};

QTEST_GUILESS_MAIN(TestConsumption)
#include "tst_consumption.moc"
