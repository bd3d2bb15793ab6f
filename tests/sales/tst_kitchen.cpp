/*
 * Tests notes on invoice lines and the kitchen tickets that each station gets for an open dine-in
 * invoice. Helpers build a draft cleared onto shift 1, sell lines with optional notes, save an
 * open invoice, and turn TakeTickets results and KitchenSent rows into short strings, so each
 * check compares one line of text. initTestCase builds the database and fills it with the
 * small-cafe data once. init adds a Kitchen station for categories 1–3 and a Bar for category 4
 * before every test, and cleanup empties the invoice, ticket, station and quick-note tables. Tests
 * that need several connections run tills through RunTills on the database source.
 */
#include "common/helpers.h"
#include "common/money.h"
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "masters/kitchenmasters.h"
#include "masters/masterdata.h"
#include "sales/kitchen.h"
#include "sales/splitbill.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;
using namespace qm::masters;

// A line to sell: code, quantity, note.
struct Sell {
    // Fields are kept as the strings the draft takes; an empty note means no note is set on that
    // line.
    QString code, quantity, note;
};
using Sells = QList<Sell>;

// Notes to the kitchen on invoice lines, and the tickets each station gets.
class TestKitchen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Runs a single-value query and returns it as an integer; the tests use it for COUNT(*)
    // checks.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    static std::unique_ptr<InvoiceDraft> cleared(const QSqlDatabase &c)
    {
        // The shift is set before clear(), so the clear runs on a draft that already has shift 1.
        auto d = std::make_unique<InvoiceDraft>(c, 1, true);
        d->setShift(1, QStringLiteral("1    Morning"));
        d->clear();
        return d;
    }
    static bool sell(InvoiceDraft &d, const Sells &items)
    {
        for (const Sell &s : items) {
            // An item must be found by enterItem and then saved by saveLine; either failing stops
            // the sale with false and leaves the earlier lines in the draft.
            if (!d.enterItem(s.code).found || !d.saveLine(s.code, s.quantity).saved)
                return false;
            // The note goes on the last line of the draft, which is the line just saved; a refused
            // note also fails the sale.
            if (!s.note.isEmpty() && d.setNote(int(d.lines().size()) - 1, s.note).refused())
                return false;
        }
        return true;
    }
    // A saved open dine-in invoice at `table`, its number.
    qint64 open(int table, const Sells &items, const QString &ticket)
    {
        // The order type, table, ticket and waiter are set before any line is sold.
        auto d = cleared(db());
        d->setOrderType(QStringLiteral("1"));
        d->findTable(QString::number(table));
        d->addTicket(ticket);
        d->findWaiter(QStringLiteral("2"));
        // Returns 0 when a line or the save is refused, so callers check that the number is above
        // 0.
        if (!sell(*d, items))
            return 0;
        const SaveResult r = d->save();
        return r.refusal.refused() ? 0 : r.invNo;
    }
    // "Kitchen 1: 201x2, 101x1 | Bar 1: 403x1 'no sugar'"; a changed line "201x3(2)".
    static QString text(const KitchenTickets &t)
    {
        // A refused result is shown as its message, so a text comparison also catches refusals
        // such as a missing invoice.
        if (t.refused())
            return t.message;
        QStringList tickets;
        for (const StationTicket &s : t.tickets) {
            QStringList lines;
            for (const TicketLine &l : s.lines) {
                QString line = QStringLiteral("%1x%2").arg(l.code).arg(l.quantity);
                // A changed line shows its previous quantity: 2 raised to 3 gives "201x3(2)", and
                // a deleted line gives quantity 0, as in "101x0(1)".
                if (l.mark == TicketLine::Mark::Changed)
                    line += QStringLiteral("(%1)").arg(l.previous);
                if (!l.note.isEmpty())
                    line += QStringLiteral(" '%1'").arg(l.note);
                lines << line;
            }
            // The header is the name, the batch and the mark when there is one, for example
            // "Kitchen 2 CHANGED"; the first send has no mark.
            tickets << QStringLiteral("%1 %2%3: %4")
                           .arg(s.name)
                           .arg(s.batch)
                           .arg(s.mark.isEmpty() ? QString() : QLatin1Char(' ') + s.mark, lines.join(QStringLiteral(", ")));
        }
        return tickets.join(QStringLiteral(" | "));
    }
    KitchenTickets take(qint64 invNo, const QSqlDatabase &c = {})
    {
        // A default QSqlDatabase is not valid, so the shared connection is used unless a till
        // passes its own; 1 and "TILL1" are what the KitchenTicket counts later look for under UID
        // and CompN.
        return TakeTickets(c.isValid() ? c : db(), invNo, 1, QStringLiteral("TILL1"));
    }
    // What the stations have been sent: "1:201x2" by station, item and note.
    QString sent(qint64 invNo)
    {
        Query q(db());
        // Sorting by station, item and note keeps the string stable whatever order the rows were
        // written in.
        q.exec(QStringLiteral("SELECT StID, MCode, Note, Qty FROM KitchenSent WHERE InvNo = ? ORDER BY StID, MCode, Note"), {invNo});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1:%2x%3%4")
                        .arg(q.value(0).toLongLong())
                        .arg(q.value(1).toString())
                        .arg(q.value(3).toDouble())
                        .arg(q.value(2).toString().isEmpty() ? QString() : QStringLiteral(" '%1'").arg(q.value(2).toString()));
        return rows.join(QStringLiteral(", "));
    }
    void stations()
    {
        // Id 0 creates a new station. The tests later refer to Kitchen as station 1 and Bar as
        // station 2, and only Kitchen has a printer.
        QVERIFY(!SaveStation(db(), 0, QStringLiteral("Kitchen"), QStringLiteral("KitchenPrinter"), {1, 2, 3}).refusal.refused());
        QVERIFY(!SaveStation(db(), 0, QStringLiteral("Bar"), QString(), {4}).refusal.refused());
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        // The database lives for the whole class; the masters from FillSmallCafe stay, because
        // cleanup never deletes them.
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }
    // Runs after the previous cleanup has emptied Station and CategoryStation, so each test starts
    // with the same two stations.
    void init() { QM_CHECK(stations()); }
    void cleanup()
    {
        // Money decimals go back to 0, then every table that the tests write is emptied. Items,
        // categories and tables are kept.
        SetMoneyDecimals(0);
        for (const char *t : {"InvM", "Invoice", "InvQtNo", "KitchenSent", "KitchenTicket", "CategoryStation", "Station", "QuickNote"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // A note is trimmed, at most 60 characters, and the same item with the same note is one line.
    void notesOnLines_data()
    {
        QTest::addColumn<Sells>("lines");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("notes");  // of the lines after

        // Two different items, so the rows of the notes column always point to distinct lines.
        const Sells two{{"403", "1", ""}, {"402", "2", ""}};
        // Spaces on both sides are removed before the note is stored.
        QTest::newRow("trimmed") << two << 1 << "  extra hot  " << "" << "|extra hot";
        // Exactly 60 characters is accepted; the next row shows that 61 is refused and the line
        // keeps no note.
        QTest::newRow("sixty characters") << two << 0 << QString(60, QLatin1Char('x')) << "" << QString(60, QLatin1Char('x')) + "|";
        QTest::newRow("sixty-one") << two << 0 << QString(61, QLatin1Char('x'))
                                   << "A note takes at most 60 characters. Shorten it please." << "|";
        // The same code with different notes can stand on two lines.
        QTest::newRow("a second latte with another note") << Sells{{"403", "1", "no sugar"}, {"403", "2", ""}} << 1 << "extra hot" << ""
                                                          << "no sugar|extra hot";
        // " no sugar" trims to the note already on row 0, so it collides with it.
        QTest::newRow("the same note twice") << Sells{{"403", "1", "no sugar"}, {"403", "2", ""}} << 1 << " no sugar"
                                             << "LATTE with this note is already entered. Change the quantity of that line instead please."
                                             << "no sugar|";
        // Clearing row 1's note is accepted, because no other plain latte exists.
        QTest::newRow("cleared back to a plain latte") << Sells{{"403", "1", "no sugar"}, {"403", "2", "extra hot"}} << 1 << ""
                                                       << "" << "no sugar|";
        // Clearing row 0 would make it the same as the plain latte on row 1, so it is refused.
        QTest::newRow("cleared onto the plain latte") << Sells{{"403", "2", "extra hot"}, {"403", "1", ""}} << 0 << ""
                                                      << "LATTE with this note is already entered. Change the quantity of that line instead please."
                                                      << "extra hot|";
    }
    void notesOnLines()
    {
        QFETCH(Sells, lines);
        QFETCH(int, row);
        QFETCH(QString, note);
        QFETCH(QString, refusal);
        QFETCH(QString, notes);
        auto d = cleared(db());
        QVERIFY(sell(*d, lines));
        // An empty message means the note was accepted.
        QCOMPARE(d->setNote(row, note).message, refusal);
        QStringList now;
        for (const Line &l : d->lines())
            now << l.note;
        QCOMPARE(now.join(QLatin1Char('|')), notes);
        // Checked on refused rows too, since the sale alone has already changed the draft.
        QVERIFY(d->changed());
    }

    // The same item is refused without a note only when a line already has it without one.
    void duplicateMeansCodeAndNote()
    {
        auto d = cleared(db());
        QVERIFY(sell(*d, {{"403", "1", "no sugar"}}));
        QVERIFY(d->enterItem(QStringLiteral("403")).found);
        QVERIFY(d->saveLine(QStringLiteral("403"), QStringLiteral("1")).saved);
        // A third latte without a note is refused at both steps, because a plain latte line
        // already exists.
        QCOMPARE(d->enterItem(QStringLiteral("403")).refusal.message, QStringLiteral("Selected Item is already entered."));
        QCOMPARE(d->saveLine(QStringLiteral("403"), QStringLiteral("1")).refusal.message, QStringLiteral("Selected Item is already entered."));
    }

    // Saved as NULL when there is none, loaded back, carried by a re-save; a saved line may not be changed.
    void notesSavedAndLoaded()
    {
        const qint64 n = open(4, {{"403", "2", "no sugar"}, {"201", "1", ""}, {"403", "1", ""}}, QStringLiteral("K1"));
        QVERIFY(n > 0);
        // Two of the three lines have no note and are stored as NULL, not as empty text; SNO 1 is
        // the first line.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ? AND Note IS NULL"), {n}), 2);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Note FROM Invoice WHERE InvNo = ? AND SNO = 1"), {n}).toString(), QStringLiteral("no sugar"));
        auto d = cleared(db());
        QVERIFY(d->load(n));
        QCOMPARE(d->lines().at(0).note, QStringLiteral("no sugar"));
        QCOMPARE(d->lines().at(1).note, QString());
        // A note may be set on a line of a loaded invoice; once this draft has saved, the next
        // check shows its lines are locked.
        QVERIFY(!d->setNote(1, QStringLiteral("well done")).refused());
        QVERIFY(!d->save().refusal.refused());
        QCOMPARE(LoadForEdit(db(), n, true).lines.at(1).note, QStringLiteral("well done"));
        // Saved from here, the lines are no longer changed here.
        QCOMPARE(d->setNote(0, QString()).message, QStringLiteral("This line cannot be changed."));
    }

    // A note changed on another till since this one loaded the invoice: its save is refused.
    void noteChangedElsewhere()
    {
        const qint64 n = open(4, {{"403", "1", ""}}, QStringLiteral("K8"));
        // Both drafts load the same version. The other saves a note first, so this one's save is
        // refused even though it only adds a line.
        auto mine = cleared(db()), other = cleared(db());
        QVERIFY(mine->load(n) && other->load(n));
        QVERIFY(!other->setNote(0, QStringLiteral("no sugar")).refused());
        QVERIFY(!other->save().refusal.refused());
        QVERIFY(sell(*mine, {{"402", "1", ""}}));
        QCOMPARE(mine->save().refusal.message, ChangedElsewhereMessage(QStringLiteral("Invoice %1").arg(n)));
    }

    // First the order, then only what was added or changed, then copies; another connection knows what was sent.
    void ticketsPerStation()
    {
        const qint64 n = open(4, {{"201", "2", ""}, {"101", "1", ""}, {"403", "1", "no sugar"}}, QStringLiteral("K2"));
        QVERIFY(n > 0);
        KitchenTickets t = take(n);
        // stations is true because stations exist; the Kitchen's printer is passed on and the
        // Bar's is empty.
        QVERIFY(t.stations);
        QCOMPARE(text(t), QStringLiteral("Kitchen 1: 201x2, 101x1 | Bar 1: 403x1 'no sugar'"));
        QCOMPARE(t.tickets.at(0).printer, QStringLiteral("KitchenPrinter"));
        QCOMPARE(t.tickets.at(1).printer, QString());
        // 3.0 is the Kitchen's quantities added up, 2 burgers and 1 of 101.
        QCOMPARE(t.tickets.at(0).items(), 3.0);

        // A line added, a quantity changed, a line deleted, a note changed.
        auto d = cleared(db());
        QVERIFY(d->load(n));
        // takeLine(0) and saveLine raise 201 from 2 to 3. Deleting index 1 removes 101, so index 1
        // is then the latte that the note lands on.
        QVERIFY(d->takeLine(0));
        QVERIFY(d->saveLine(QStringLiteral("201"), QStringLiteral("3")).saved);
        d->deleteLine(1);
        QVERIFY(!d->setNote(1, QStringLiteral("extra hot")).refused());
        QVERIFY(sell(*d, {{"402", "1", ""}}));
        QVERIFY(!d->save().refusal.refused());
        t = take(n);
        // In batch 2 the latte with its new note is a separate line, and the line with the old
        // note drops to 0(1), because a line is its code and its note together.
        QCOMPARE(text(t), QStringLiteral("Kitchen 2 CHANGED: 201x3(2), 101x0(1) | Bar 2 CHANGED: 403x1 'extra hot', 402x1, 403x0(1) 'no sugar'"));
        QCOMPARE(t.tickets.at(1).lines.at(1).mark, TicketLine::Mark::Added);

        // Nothing new: each station's whole order again, as a copy.
        const QString copy = QStringLiteral("Kitchen 2 COPY: 201x3 | Bar 2 COPY: 403x1 'extra hot', 402x1");
        // A take with nothing new prints copies and keeps batch 2.
        QCOMPARE(text(take(n)), copy);
        // Another workstation, or the program started again, knows what was sent.
        const TillsResult r = RunTills(m_db->source(), 1, 1, [&](Till &till) {
            return text(take(n, till.db)) == copy ? TillOutcome::saved() : TillOutcome::failed(text(take(n, till.db)));
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Only an addition: ADDED, at its station only.
        QVERIFY(d->load(n));
        QVERIFY(sell(*d, {{"102", "2", "no butter"}}));
        QVERIFY(!d->save().refusal.refused());
        // Batch 3 holds only the new line, at its own station; the Bar gets nothing.
        QCOMPARE(text(take(n)), QStringLiteral("Kitchen 3 ADDED: 102x2 'no butter'"));
        // Sent rows follow the present lines: 201 at 3, and the deleted 101 and the old "no sugar"
        // latte are gone.
        QCOMPARE(sent(n), QStringLiteral("1:102x2 'no butter', 1:201x3, 2:402x1, 2:403x1 'extra hot'"));
        // Copies are the 2 from the copy take plus the 2 from the till. Originals are 2 from batch
        // 1, 2 from batch 2 and 1 from batch 3. All 9 are recorded under user 1 and TILL1, since
        // take() uses those.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KitchenTicket WHERE InvNo = ? AND Copy = 1"), {n}), 4);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KitchenTicket WHERE InvNo = ? AND Copy = 0"), {n}), 5);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KitchenTicket WHERE InvNo = ? AND UID = 1 AND CompN = 'TILL1'"), {n}), 9);
        // A number with no invoice is refused with a message instead of tickets.
        QCOMPARE(text(take(n + 1000)), QStringLiteral("The invoice %1 no longer exists.").arg(n + 1000));
    }

    // Items of a category without a station go on the general order list.
    void categoryWithoutStation()
    {
        // Station 1 now keeps only category 2, so 101 falls to the general list, which comes
        // before the stations.
        QVERIFY(!SaveStation(db(), 1, QStringLiteral("Kitchen"), QStringLiteral("KitchenPrinter"), {2}).refusal.refused());
        const qint64 n = open(5, {{"201", "1", ""}, {"101", "1", ""}, {"402", "1", ""}}, QStringLiteral("K3"));
        QCOMPARE(text(take(n)), QStringLiteral("Order List 1: 101x1 | Kitchen 1: 201x1 | Bar 1: 402x1"));
    }

    // Without stations the whole order goes on one list each time, recorded under station 0.
    void cafeWithoutStations()
    {
        // Calling cleanup here removes the two stations that init made.
        cleanup();
        const qint64 n = open(6, {{"201", "2", ""}, {"402", "1", "no sugar"}}, QStringLiteral("K4"));
        KitchenTickets t = take(n);
        QVERIFY(!t.stations);
        QCOMPARE(text(t), QStringLiteral("Order List 1: 201x2, 402x1 'no sugar'"));
        QCOMPARE(text(take(n)), QStringLiteral("Order List 1 COPY: 201x2, 402x1 'no sugar'"));
        QCOMPARE(sent(n), QStringLiteral("0:201x2, 0:402x1 'no sugar'"));
        // The first send and its copy are both recorded under station 0.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KitchenTicket WHERE InvNo = ? AND StID = 0"), {n}), 2);
        // The order list prints each note on the row under its line.
        const GridQuery list = KitchenListLines(n);
        Query q(db());
        q.exec(list.sql, list.binds);
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + (q.value(1).isNull() ? QString() : QString::number(q.value(1).toDouble()));
        QCOMPARE(rows, (QStringList{"CLASSIC BURGER|2", "CAPPUCCINO|1", "    no sugar|"}));
    }

    // What the kitchen was sent goes with the lines a split moves, and into the bill a merge takes them to.
    void splitAndMergeKeepWhatWasSent()
    {
        const qint64 a = open(7, {{"201", "2", ""}, {"402", "3", "no sugar"}, {"101", "1", ""}}, QStringLiteral("K5"));
        // The first take marks all three lines as sent in batch 1.
        take(a);
        // An addition not printed yet stays unsent wherever it goes.
        auto d = cleared(db());
        QVERIFY(d->load(a));
        // The latte is saved but never taken, so it stays unsent.
        QVERIFY(sell(*d, {{"403", "1", ""}}));
        QVERIFY(!d->save().refusal.refused());
        QVERIFY(d->load(a));
        // Each pair is a line number counted from 1 and a quantity to move: one of the two
        // burgers, all three 402s and the latte.
        const SplitResult s = d->split({{1, 1}, {2, 3}, {4, 1}});
        QVERIFY2(!s.refused(), qPrintable(s.message));
        QCOMPARE(sent(a), QStringLiteral("1:101x1, 1:201x1"));
        QCOMPARE(sent(s.newInvNo), QStringLiteral("1:201x1, 2:402x3 'no sugar'"));
        QCOMPARE(LoadForEdit(db(), s.newInvNo, true).lines.at(1).note, QStringLiteral("no sugar"));
        // Bill a has nothing unsent left, so it gets a copy; the new bill's latte is still unsent
        // and goes out as ADDED.
        QCOMPARE(text(take(a)), QStringLiteral("Kitchen 1 COPY: 201x1, 101x1"));
        QCOMPARE(text(take(s.newInvNo)), QStringLiteral("Bar 1 ADDED: 403x1"));

        // Merged back: the other bill's sent rows add into this one's.
        const qint64 b = open(8, {{"201", "1", ""}}, QStringLiteral("K6"));
        // b's single burger is sent before the merge.
        take(b);
        QVERIFY(d->load(a));
        const QList<MergeCandidate> others = d->mergeCandidates();
        const auto other = std::find_if(others.cbegin(), others.cend(), [&](const MergeCandidate &c) { return c.invNo == b; });
        QVERIFY(other != others.cend());
        const MergeResult m = d->merge(*other);
        QVERIFY2(!m.refused(), qPrintable(m.message));
        // a's sent 201 becomes 1 + 1 = 2, and b keeps no sent rows.
        QCOMPARE(sent(a), QStringLiteral("1:101x1, 1:201x2"));
        QCOMPARE(sent(b), QString());
        QCOMPARE(text(take(a)), QStringLiteral("Kitchen 1 COPY: 201x2, 101x1"));
    }

    // Two tills pressing Order Print on one invoice at once: one sends the order, the other prints a copy.
    void twoTillsPrintAtOnce()
    {
        const qint64 n = open(9, {{"201", "2", ""}, {"403", "1", "no sugar"}}, QStringLiteral("K7"));
        // meet() lines both tills up before TakeTickets. Each uses its own number and TILLn; the
        // result is 1 for an original and 2 for a copy.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [n](Till &t) {
            t.meet();
            const KitchenTickets k = TakeTickets(t.db, n, t.number, QStringLiteral("TILL%1").arg(t.number));
            if (k.refused() || k.tickets.size() != 2)
                return TillOutcome::failed(text(k));
            return TillOutcome::saved(k.tickets.first().copy ? 2 : 1);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 2);
        QList<qint64> kinds = r.numbers.values();
        std::sort(kinds.begin(), kinds.end());
        // Exactly one till sent the order and the other printed copies.
        QCOMPARE(kinds, (QList<qint64>{1, 2}));
        QCOMPARE(sent(n), QStringLiteral("1:201x2, 2:403x1 'no sugar'"));
        // Batch 1 has one original ticket per station, and the losing till printed two copies.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KitchenTicket WHERE InvNo = ? AND Copy = 0 AND Batch = 1"), {n}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KitchenTicket WHERE InvNo = ? AND Copy = 1"), {n}), 2);
    }

    // Stations and quick notes as the masters keep them.
    void stationsAndQuickNotes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refusal");
        // Each action is a kind and its arguments joined by ':'.
        QTest::newRow("no name") << "station:" << "Enter the station's name please.";
        // "bar" clashes with Bar, so names are compared without regard to case.
        QTest::newRow("a name taken") << "station: bar" << "There is a station named bar already.";
        // Station 1 still has categories 1–3, so it cannot be deleted.
        QTest::newRow("delete a station in use") << "delete:1" << "The station Kitchen makes the items of 3 categories. Give them to another station first please.";
        // A note of only a space is refused as empty.
        QTest::newRow("an empty note") << "note:0: " << "Enter the note's text please.";
        QTest::newRow("a long note") << "note:0:" + QString(61, QLatin1Char('n')) << "A note takes at most 60 characters. Shorten it please.";
        // 99 is not a category; 0 means every category.
        QTest::newRow("no such category") << "note:99:hot" << "Select a category (or every category) please.";
        // Clashes with the "no sugar" saved for category 4 below, whatever the case.
        QTest::newRow("a note offered twice") << "note:4:No Sugar" << "The note \"No Sugar\" is offered already.";
    }
    void stationsAndQuickNotes()
    {
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        // Every row starts with this note for category 4.
        QVERIFY(!SaveQuickNote(db(), 0, 4, QStringLiteral("no sugar")).refusal.refused());
        const QStringList parts = action.split(QLatin1Char(':'));
        Refusal r;
        if (parts[0] == QLatin1String("station"))
            r = SaveStation(db(), 0, parts[1], QString(), {}).refusal;
        else if (parts[0] == QLatin1String("delete"))
            r = DeleteStation(db(), parts[1].toLongLong());
        else
            r = SaveQuickNote(db(), 0, parts[1].toLongLong(), parts[2]).refusal;
        QCOMPARE(r.message, refusal);
    }

    // A category moves to the station that takes it; a station without categories can go.
    void stationTakesCategories()
    {
        const QList<Station> before = Stations(db());
        QCOMPARE(before.size(), 2);
        QCOMPARE(before.at(0).categories, (QList<qint64>{1, 2, 3}));
        // Giving category 3 to the Bar takes it off the Kitchen.
        QVERIFY(!SaveStation(db(), before.at(1).id, QStringLiteral("Bar"), QStringLiteral("BarPrinter"), {3, 4}).refusal.refused());
        const QList<Station> after = Stations(db());
        QCOMPARE(after.at(0).categories, (QList<qint64>{1, 2}));
        QCOMPARE(after.at(1).categories, (QList<qint64>{3, 4}));
        QCOMPARE(after.at(1).printer, QStringLiteral("BarPrinter"));
        QVERIFY(!SaveStation(db(), 0, QStringLiteral("Pastry"), QString(), {}).refusal.refused());
        // Deletes the new station by id 3, which the test expects Pastry to get; it has no
        // categories.
        QVERIFY(!DeleteStation(db(), 3).refused());
        QCOMPARE(Stations(db()).size(), 2);
        // An item's quick notes: its category's first, then those for every category.
        QVERIFY(!SaveQuickNote(db(), 0, 0, QStringLiteral("take away")).refusal.refused());
        QVERIFY(!SaveQuickNote(db(), 0, 4, QStringLiteral("no sugar")).refusal.refused());
        QVERIFY(!SaveQuickNote(db(), 0, 4, QStringLiteral("extra hot")).refusal.refused());
        QVERIFY(!SaveQuickNote(db(), 0, 2, QStringLiteral("well done")).refusal.refused());
        // Notes of the item's own category come first, sorted: "extra hot" before "no sugar"
        // though it was saved later. Then come the notes for every category.
        QCOMPARE(QuickNotesForItem(db(), QStringLiteral("403")), (QStringList{"extra hot", "no sugar", "take away"}));
        QCOMPARE(QuickNotesForItem(db(), QStringLiteral("201")), (QStringList{"well done", "take away"}));
    }

    // A deleted category or table takes its station, quick notes, place and
    // hold with it: a new one given the same number starts bare.
    void deletedMasterLeavesNothingBehind()
    {
        // Category 9 and table 40 are written straight into the tables, each with the rows that
        // hang on them.
        execute(db(), QStringLiteral("INSERT INTO MCategory (\"CTID\", CategName, Remarks) VALUES (9, 'Soups', '..')"));
        QVERIFY(!SaveStation(db(), 1, QStringLiteral("Kitchen"), QStringLiteral("KitchenPrinter"), {1, 2, 3, 9}).refusal.refused());
        QVERIFY(!SaveQuickNote(db(), 0, 9, QStringLiteral("no cream")).refusal.refused());
        execute(db(), QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (40, 'Garden 1', 'Garden')"));
        execute(db(), QStringLiteral("INSERT INTO TablePlace (TNO, AreaID, PosX, PosY, ToClear) VALUES (40, 1, 2, 3, 1)"));
        execute(db(), QStringLiteral("INSERT INTO TableHold (TNO, UID, CompN, HeldAt) VALUES (40, 1, 'TILL2', '2026-01-01T10:00:00')"));
        QM_CHECK(masters::Delete(db(), masters::Master::Category, 9));
        QM_CHECK(masters::Delete(db(), masters::Master::Table, 40));
        // All four counts must add up to 0 after the two deletes.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM CategoryStation WHERE \"CTID\" = 9")).toInt()
                     + scalar(db(), QStringLiteral("SELECT COUNT(*) FROM QuickNote WHERE \"CTID\" = 9")).toInt()
                     + scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TablePlace WHERE TNO = 40")).toInt()
                     + scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TableHold WHERE TNO = 40")).toInt(),
                 0);
        // The Kitchen is left with only the categories it had before category 9.
        QCOMPARE(Stations(db()).at(0).categories, (QList<qint64>{1, 2, 3}));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestKitchen)
#include "tst_kitchen.moc"
