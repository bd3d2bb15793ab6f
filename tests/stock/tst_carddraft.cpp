#include "db/query.h"
#include "db/stockprocs.h"
#include "stock/carddraft.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qm;
using namespace qm::stock;

Q_DECLARE_METATYPE(qm::stock::CardKind)

// The stock cards as drafts, without a screen: the same rules for the
// purchase, the issue and the consumption card, from the first line to a
// card saved, loaded by another till and saved over.
class TestCardDraft : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }

    // Cheese (S006) in grams, 1000 to the pack: the main store and section 2 hold some.
    static CardLine cheese(double units, const QString &inHand = QStringLiteral("100"))
    {
        CardLine l;
        l.code = QStringLiteral("S006");
        l.name = QStringLiteral("Cheese");
        l.present = inHand;
        l.cost = 10;
        l.units = units;
        l.pack = 1000;
        l.section = 2;
        return l;
    }
    static void fill(CardDraft &d)
    {
        CardHeader &h = d.header();
        h.place = d.kind() == CardKind::Purchase ? 1 : 2;
        h.date = QDate(2024, 3, 5);
        h.time = QTime(10, 0);
        h.shift = 1;
        h.user = 1;
        h.computer = QStringLiteral("till");
    }
    qint64 cards(CardKind kind) const
    {
        const CardRules &rules = CardRulesOf(kind);
        return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(rules.header)).toLongLong();
    }
    // The loose units of cheese each place holds after a card of `kind` moved `units`.
    static QMap<QString, double> moved(QMap<QString, double> figures, CardKind kind, double units)
    {
        const QString store = QStringLiteral("S006"), section = QStringLiteral("S006@2");
        if (kind == CardKind::Purchase)
            figures[store] += units;
        if (kind == CardKind::Issue) {
            figures[store] -= units;
            figures[section] += units;
        }
        if (kind == CardKind::Consumption)
            figures[section] -= units;
        return figures;
    }
    static void kinds()
    {
        QTest::addColumn<CardKind>("kind");
        QTest::newRow("purchase") << CardKind::Purchase;
        QTest::newRow("issue") << CardKind::Issue;
        QTest::newRow("consumption") << CardKind::Consumption;
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }

    // Lines: numbered as entered, a duplicate item refused, a change keeping
    // its number, a delete numbering the rest again; the header checked before
    // the save; a card left with no lines refused, nothing written.
    void linesAndRefusals_data()
    {
        QTest::addColumn<CardKind>("kind");
        QTest::addColumn<QString>("noPlace");
        QTest::addColumn<QString>("noLines");
        QTest::newRow("purchase") << CardKind::Purchase << "Enter a supplier Name Please." << "Enter purchased items please.";
        QTest::newRow("issue") << CardKind::Issue << "Select a section for stock issue please." << "Enter Issued items please.";
        QTest::newRow("consumption") << CardKind::Consumption << "Select a section for stock issue please."
                                     << "Enter ConsumeDet items please.";
    }
    void linesAndRefusals()
    {
        QFETCH(CardKind, kind);
        QFETCH(QString, noPlace);
        QFETCH(QString, noLines);
        CardDraft d(db(), kind, QStringLiteral("lines"));
        d.clear();
        QCOMPARE(d.state(), CardDraft::State::Empty);
        QVERIFY(!d.enterLine(cheese(3)).refused());
        CardLine potatoes = cheese(2);
        potatoes.code = QStringLiteral("S001");
        QVERIFY(!d.enterLine(potatoes).refused());
        QCOMPARE(d.takeItem(QStringLiteral("S006"), false).message, QStringLiteral("This item is already entered."));
        QVERIFY(!d.takeItem(QStringLiteral("S006"), true).refused());
        CardLine change = d.lines().first();
        change.units = 4;
        QVERIFY(!d.enterLine(change).refused());
        QCOMPARE(d.lines().size(), 2);
        QCOMPARE(d.lines().first().units, 4.0);
        QCOMPARE(d.nextLine(), 3);
        QVERIFY(d.deleteLine(1));
        QVERIFY(!d.deleteLine(7));
        QCOMPARE(d.lines().size(), 1);
        QCOMPARE(d.lines().first().sno, 1);
        QCOMPARE(d.lines().first().code, QStringLiteral("S001"));
        QCOMPARE(d.nextLine(), 2);

        const qint64 before = cards(kind);
        fill(d);
        d.header().place = 0;
        const Refusal place = d.save();
        QCOMPARE(place.message, noPlace);
        QCOMPARE(place.icon, MsgIcon::Error);
        fill(d);
        QVERIFY(d.deleteLine(1));
        QVERIFY(d.changed());
        const Refusal empty = d.save();
        QCOMPARE(empty.message, noLines);
        QCOMPARE(empty.field, QStringLiteral("code"));
        QCOMPARE(empty.icon, MsgIcon::Information);
        QCOMPARE(cards(kind), before);
        QCOMPARE(d.state(), CardDraft::State::Unsaved);
    }

    // A line the card's rules refuse, with nothing written: more than in hand
    // is refused on the cards that take stock out, never on a purchase.
    void lineRules_data()
    {
        QTest::addColumn<CardKind>("kind");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("inHand");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString tooLittle = QStringLiteral("Inhand quantity is less that issue. Cannot proceed.");
        QTest::newRow("purchase beyond in hand") << CardKind::Purchase << 50.0 << "10" << "" << "";
        QTest::newRow("issue beyond in hand") << CardKind::Issue << 50.0 << "10" << tooLittle << "packs";
        QTest::newRow("consumption beyond in hand") << CardKind::Consumption << 50.0 << "10" << tooLittle << "packs";
        QTest::newRow("issue, a pack's worth of units") << CardKind::Issue << 1000.0 << "5000" << "Units should be less than 1000"
                                                         << "units";
        for (CardKind kind : {CardKind::Purchase, CardKind::Issue, CardKind::Consumption})
            QTest::addRow("no quantity %d", int(kind)) << kind << 0.0 << "10" << "Enter Quantity  please." << "packs";
    }
    void lineRules()
    {
        QFETCH(CardKind, kind);
        QFETCH(double, units);
        QFETCH(QString, inHand);
        QFETCH(QString, message);
        QFETCH(QString, field);
        CardDraft d(db(), kind, QStringLiteral("rules"));
        d.clear();
        const Refusal r = d.enterLine(cheese(units, inHand));
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        QCOMPARE(d.lines().size(), message.isEmpty() ? 1 : 0);
        QCOMPARE(d.state(), message.isEmpty() ? CardDraft::State::Unsaved : CardDraft::State::Empty);
        d.clear();
    }

    // Whole packs as they are entered, before the loose units: no more than
    // in hand on the cards that take stock out.
    void packsEntered_data()
    {
        QTest::addColumn<CardKind>("kind");
        QTest::addColumn<double>("packs");
        QTest::addColumn<bool>("refused");
        QTest::newRow("purchase, more than in hand") << CardKind::Purchase << 2.0 << false;
        QTest::newRow("issue, more than in hand") << CardKind::Issue << 2.0 << true;
        QTest::newRow("issue, all in hand") << CardKind::Issue << 1.0 << false;
        QTest::newRow("consumption, more than in hand") << CardKind::Consumption << 2.0 << true;
        QTest::newRow("consumption, none") << CardKind::Consumption << 0.0 << false;
    }
    void packsEntered()
    {
        QFETCH(CardKind, kind);
        QFETCH(double, packs);
        QFETCH(bool, refused);
        // 1500 g in hand, 1000 g to the pack.
        const Refusal r = CardDraft(db(), kind, QStringLiteral("packs")).enterPacks(packs, 1000, 1500);
        QCOMPARE(r.refused(), refused);
        if (refused)
            QCOMPARE(r.field, QStringLiteral("packs"));
    }

    // Saved: numbered, the stock moved by the card's rule, saved once; loaded
    // by another till with its lines and stamp; saved over by the first till
    // that saves it, the other refused with nothing moved.
    void saveLoadAndSaveOver_data() { kinds(); }
    void saveLoadAndSaveOver()
    {
        QFETCH(CardKind, kind);
        CardDraft mine(db(), kind, QStringLiteral("mine")), theirs(db(), kind, QStringLiteral("theirs"));
        mine.clear();
        const qint64 forecast = mine.header().number;
        const QMap<QString, double> start = StockFigures(db());
        QVERIFY(!mine.enterLine(cheese(3)).refused());
        fill(mine);
        QVERIFY(!mine.save().refused());
        QCOMPARE(mine.state(), CardDraft::State::Saved);
        QCOMPARE(mine.header().number, forecast);
        QVERIFY(mine.loaded());
        QCOMPARE(StockDifference(moved(start, kind, 3), StockFigures(db())), QString());
        QCOMPARE(mine.save().title, QStringLiteral("Already Saved"));
        QVERIFY(!mine.enterLine(cheese(9)).refused());
        QCOMPARE(mine.lines().size(), 1);

        // Both tills take the saved card; the first to save wins.
        QVERIFY(!theirs.load(forecast + 100));
        QCOMPARE(theirs.state(), CardDraft::State::Empty);
        QVERIFY(theirs.load(forecast));
        QVERIFY(mine.load(forecast));
        QCOMPARE(theirs.stamp(), mine.stamp());
        QCOMPARE(theirs.header().place, kind == CardKind::Purchase ? 1 : 2);
        QCOMPARE(theirs.lines().size(), 1);
        QCOMPARE(theirs.lines().first().units, 3.0);
        QCOMPARE(theirs.nextLine(), 2);
        CardLine more = theirs.lines().first();
        more.present = QStringLiteral("100");
        more.units = 5;
        QVERIFY(!theirs.enterLine(more).refused());
        fill(theirs);
        QVERIFY(!theirs.save().refused());
        const QMap<QString, double> saved = StockFigures(db());
        QCOMPARE(StockDifference(moved(start, kind, 5), saved), QString());

        more.units = 7;
        QVERIFY(!mine.enterLine(more).refused());
        fill(mine);
        const Refusal over = mine.save();
        QCOMPARE(over.message, ChangedElsewhereMessage(QStringLiteral("%1 %2").arg(CardRulesOf(kind).document).arg(forecast)));
        QCOMPARE(mine.state(), CardDraft::State::Unsaved);
        QCOMPARE(StockDifference(saved, StockFigures(db())), QString());
        mine.clear();
        theirs.clear();
        QCOMPARE(CardLines(db(), kind, QStringLiteral("mine")).size(), 0);
        const QMap<QString, double> stored = StockFigures(db());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(stored, StockFigures(db())), QString());
    }
};

QTEST_GUILESS_MAIN(TestCardDraft)
#include "tst_carddraft.moc"
