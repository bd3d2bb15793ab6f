/*
 * Exercises the sales calls for cancelling invoices, cancelling and reinstating ticket numbers,
 * taking lines off a saved invoice and clearing old invoices, straight against a test database
 * with no screen involved. initTestCase builds the database once, fills it with the small-café
 * data and records today's start of day. cleanup empties the four invoice tables after every test
 * and recounts stock, so each test starts with no sales. Each test makes its own invoices through
 * sell, which saves a header through SaveInvoice, then checks the rows, audit trail and stock
 * figures that result. Two tests use RunTills to run two tills on separate connections and check
 * what calls made at the same time leave behind.
 */
#include "common/helpers.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoice.h"
#include "sales/invoiceview.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::sales;

// Cancelling invoices and ticket numbers, taking lines off a saved invoice,
// and clearing old invoices: what each writes, what it refuses, and what a
// second till doing something at the same moment cannot spoil.
class TestInvoiceView : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Turns the query's single value into a number; used both for COUNT(*) checks and for reading
    // one flag or number, such as Cancelled.
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }
    // The actor passed to every cancel, reinstate and clear call; its user 1 and till name are
    // what the cancel test expects to find on the AuditLog row.
    const Actor m_manager{1, QStringLiteral("TILL-1")};
    // The last ticket number handed out; sell raises it before use, so the first default ticket is
    // 101 and no two sales share one.
    int m_qt = 100;

    // A saved invoice on connection `c`: the menu items, one of each, or the
    // quantities given. Dine-in at `table` when it is not 0, else take-away.
    qint64 sell(const QSqlDatabase &c, const QStringList &items, const QDate &day = QDate(2024, 3, 5), int table = 0,
                QStringList qts = {}, const QList<int> &quantities = {})
    {
        const int user = 1;
        Header h;
        for (int i = 0; i < items.size(); ++i) {
            const double quantity = quantities.value(i, 1);
            // The last field is three times the quantity, so quantities {2, 3, 1} give 6, 9 and 3;
            // a missing quantity defaults to 1.
            h.lines << Line{i + 1, items[i], items[i], 1, 3, quantity, 3 * quantity};
        }
        h.date = h.today = day;
        h.time = QTime(12, 30);
        h.invNo = 999;
        h.orderType = table ? DineIn : TakeAway;
        h.table = table;
        h.waiter = 1;
        if (qts.isEmpty())
            qts << QString::number(++m_qt);
        h.qtNumbers = qts;
        h.shift = 1;
        h.user = user;
        const SaveResult r = SaveInvoice(c, h);
        // Gives 0 when the save is refused, so a caller that checks n > 0 or counts rows fails
        // instead of going on with an invoice that does not exist.
        return r.refusal.refused() ? 0 : r.invNo;
    }

    // StockDifference gives an empty string when the two maps agree, and every stock check
    // compares against that.
    QMap<QString, double> stockFigures() const { return StockFigures(db()); }
    static QString difference(const QMap<QString, double> &a, const QMap<QString, double> &b) { return StockDifference(a, b); }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
        // Today's start of day has run: the cash of every day before is closed.
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, '', 1)"), {QDate::currentDate()}));
    }
    void cleanupTestCase() { m_db.reset(); }
    // Runs after every test function, and after each row of a data-driven one, so each row of
    // cancel and clearing sells into empty invoice tables.
    void cleanup()
    {
        for (const char *t : {"InvM", "Invoice", "InvQtNo", "RecipeQty"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Recounting after the deletes keeps stock moved by this test's sales from carrying into
        // the next test.
        RecountAllStock(db());
    }

    // Each row names the state the invoice is put into before the cancel, and the standing that
    // both InvoiceStanding and CancelInvoice must then report; only an Open invoice is actually
    // cancelled.
    void cancel_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("standing");
        QTest::newRow("open") << "open" << int(Standing::Open);
        QTest::newRow("received") << "received" << int(Standing::Received);
        QTest::newRow("received for nothing, stock taken") << "free" << int(Standing::Received);
        QTest::newRow("already cancelled") << "cancelled" << int(Standing::Cancelled);
        QTest::newRow("not there") << "missing" << int(Standing::Missing);
    }
    void cancel()
    {
        QFETCH(QString, before);
        QFETCH(int, standing);
        qint64 n = 0;
        // A dine-in sale at table 4 with two lines, so the cancelled case can check that the table
        // is freed and both lines are kept.
        QM_CHECK(n = sell(db(), {QStringLiteral("201"), QStringLiteral("402")}, QDate(2024, 3, 5), 4));
        QVERIFY(n > 0);
        if (before == QLatin1String("received"))
            QVERIFY(!ReceiveInvoice(db(), n).refused());
        if (before == QLatin1String("free")) {
            // Zeroing the totals before receiving gives a received invoice whose Rec stays 0; it
            // must still count as Received, so the standing cannot rest on Rec being non-zero.
            execute(db(), QStringLiteral("UPDATE InvM SET NTotal = 0, Stax = 0 WHERE InvNo = ?"), {n});
            QVERIFY(!ReceiveInvoice(db(), n).refused());
            QCOMPARE(count(QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}), 0);
        }
        if (before == QLatin1String("cancelled"))
            QCOMPARE(CancelInvoice(db(), n, m_manager), Standing::Open);
        // n + 50 is a number that no sale in this test has reached, which gives the Missing row.
        const qint64 asked = before == QLatin1String("missing") ? n + 50 : n;
        // The counts are taken just before the call, so the checks below measure only what the
        // call under test wrote.
        const qint64 trail = count(QStringLiteral("SELECT COUNT(*) FROM AuditLog"));
        const qint64 recipe = count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty"));
        QCOMPARE(int(InvoiceStanding(db(), asked)), standing);
        QCOMPARE(int(CancelInvoice(db(), asked, m_manager)), standing);
        if (standing == int(Standing::Open)) {
            // Cancelled, the table free, the lines and tickets kept, the trail written.
            QCOMPARE(count(QStringLiteral("SELECT Cancelled + 10 * Locked FROM InvM WHERE InvNo = ?"), {n}), 1);
            QVERIFY(OpenInvoices(db(), true, QDate()).isEmpty());
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 2);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE Action = 'Invoice cancelled' AND InvNo = ? "
                                          "AND UID = 1 AND CompN = 'TILL-1' AND ABS(Amount - 6.96) < 0.001"), {n}), 1);  // 6 and 16 % STS
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog")), trail + 1);
        } else {
            // Nothing written: a paid sale stays in the takings.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog")), trail);
            // Receiving is what fills RecipeQty, so an unchanged count shows that the refused
            // cancel moved no stock.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty")), recipe);
            if (standing == int(Standing::Received))
                QCOMPARE(count(QStringLiteral("SELECT Cancelled FROM InvM WHERE InvNo = ?"), {n}), 0);
        }
    }

    void cancelAgainstAStaleLook()
    {
        // The screen looked while the invoice was open; another till received it since.
        const qint64 n = sell(db(), {QStringLiteral("201")});
        QCOMPARE(InvoiceStanding(db(), n), Standing::Open);
        const QString other = QStringLiteral("otherTill");
        {
            // A second named connection acts as the other till; the braces end this QSqlDatabase
            // copy before closeDatabase removes the connection.
            const QSqlDatabase c = openDatabase(m_db->source(), LoginMode::Server, {}, other);
            QVERIFY(!ReceiveInvoice(c, n).refused());
        }
        closeDatabase(other);
        // CancelInvoice reports the standing at the time of the call, Received, not the Open seen
        // earlier, and leaves Cancelled at 0.
        QCOMPARE(CancelInvoice(db(), n, m_manager), Standing::Received);
        QCOMPARE(count(QStringLiteral("SELECT Cancelled FROM InvM WHERE InvNo = ?"), {n}), 0);
    }

    void cancelAndReceiveAtOnce()
    {
        // One till receives each invoice as another cancels it: one of the
        // two wins, wholly; the other is refused and writes nothing.
        const int invoices = 12;
        QList<qint64> numbers;
        for (int i = 0; i < invoices; ++i)
            numbers << sell(db(), {QStringLiteral("201"), QStringLiteral("402")});
        // One flag per invoice per till, written only by the till that acts in that round, so the
        // two tills never write the same element.
        QList<bool> received(invoices), cancelled(invoices);
        // Till 1 cancels, till 2 receives, the same invoice each round.
        const TillsResult r = RunTills(m_db->source(), 2, invoices, [&](Till &t) {
            // Both tills use numbers[t.round], so in each round one cancels and the other receives
            // the same invoice.
            const qint64 n = numbers[t.round];
            t.meet();
            if (t.number == 1)
                cancelled[t.round] = CancelInvoice(t.db, n, m_manager) == Standing::Open;
            else
                received[t.round] = !ReceiveInvoice(t.db, n).refused();
            // The outcome is saved whatever happened, because who won is kept in the two lists and
            // judged after RunTills; a failed outcome would report a lost race as an error.
            return TillOutcome::saved();
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        for (int i = 0; i < invoices; ++i) {
            // Exactly one of the two must have succeeded: both true means both wrote, and both
            // false means a valid action was lost.
            QVERIFY2(received[i] != cancelled[i], qPrintable(QString::number(i)));
            const qint64 n = numbers[i];
            QCOMPARE(count(QStringLiteral("SELECT Cancelled FROM InvM WHERE InvNo = ?"), {n}), cancelled[i] ? 1 : 0);
            // Stock rows exist only where the receive won; a cancelled invoice must have none.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ?"), {n}) > 0, received[i]);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE InvNo = ? AND Action = 'Invoice cancelled'"), {n}),
                     cancelled[i] ? 1 : 0);
        }
        // The stock moved for the received ones only.
        const QMap<QString, double> stored = stockFigures();
        // Had the stored figures drifted from the sales actually received, the recount would
        // change them and the difference would not be empty.
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(difference(stored, stockFigures()), QString());
    }

    void ticketNumbers()
    {
        // The tickets are given out of order, 11, 9, 10, to show that the header is rebuilt in
        // number order: with 10 cancelled it reads "9, 11", where text order would give "11, 9".
        const qint64 n = sell(db(), {QStringLiteral("201")}, QDate(2024, 3, 5), 0, {QStringLiteral("11"), QStringLiteral("9"), QStringLiteral("10")});
        auto header = [&] { return scalar(db(), QStringLiteral("SELECT QtNo FROM InvM WHERE InvNo = ?"), {n}).toString(); };
        const qint64 trail = count(QStringLiteral("SELECT COUNT(*) FROM AuditLog"));
        // No reason: refused, with the focus in the remarks box, nothing written.
        Refusal r = CancelQt(db(), n, QStringLiteral("10"), QStringLiteral("   "), m_manager);
        QCOMPARE(r.message, QStringLiteral("Enter remarks about Cancellation the selected QT# ?"));
        QCOMPARE(r.title, QStringLiteral("Remarks"));
        QCOMPARE(r.field, QStringLiteral("remarks"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvQtNo WHERE Cancelled = 1")), 0);
        // With a reason: the header keeps the others, in number order.
        QVERIFY(!CancelQt(db(), n, QStringLiteral("10"), QStringLiteral(" Sent twice "), m_manager).refused());
        QCOMPARE(header(), QStringLiteral("9, 11"));
        // The reason is stored trimmed: " Sent twice " becomes "Sent twice".
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Remarks FROM InvQtNo WHERE QtNo = '10'")).toString(), QStringLiteral("Sent twice"));
        // A ticket already cancelled and a ticket not on the invoice are both refused, and the
        // header stays as it was.
        QVERIFY(CancelQt(db(), n, QStringLiteral("10"), QStringLiteral("again"), m_manager).refused());
        QVERIFY(CancelQt(db(), n, QStringLiteral("77"), QStringLiteral("not ours"), m_manager).refused());
        QCOMPARE(header(), QStringLiteral("9, 11"));
        // Re-instated: back in the header and its place.
        QVERIFY(ReinstateQt(db(), n, QStringLiteral("11"), m_manager).refused());  // not cancelled
        QVERIFY(!ReinstateQt(db(), n, QStringLiteral("10"), m_manager).refused());
        QCOMPARE(header(), QStringLiteral("9, 10, 11"));
        // Reinstating replaces the stored reason with "..", not with an empty value.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Remarks FROM InvQtNo WHERE QtNo = '10'")).toString(), QStringLiteral(".."));
        // Only the two accepted changes are logged; the blank reason, the repeat, the unknown
        // ticket and the bad reinstate write no trail.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog")), trail + 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE Action = 'QT# cancelled' AND QtNo = '10' AND Reason = 'Sent twice'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE Action = 'QT# re-instated' AND QtNo = '10'")), 1);
        // The report of cancelled numbers and the search by each key.
        QVERIFY(!CancelQt(db(), n, QStringLiteral("9"), QStringLiteral("Guest left"), m_manager).refused());
        const GridQuery report = CancelledQtReport(QDate(2024, 3, 1), QDate(2024, 3, 31));
        // The report's SQL is wrapped as a subquery so its rows can be counted with the same binds
        // the grid would use.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (") + report.sql + QStringLiteral(") x"), report.binds), 1);
        // The ticket key is padded with blanks to show that the search trims it; each key must
        // find at least this invoice.
        for (const GridQuery &q : {QtSearch(QtSearchBy::QtNo, QStringLiteral(" 9 "), {}), QtSearch(QtSearchBy::InvNo, QString::number(n), {}),
                                   QtSearch(QtSearchBy::Date, QString(), QDate(2024, 3, 5))})
            QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM (") + q.sql + QStringLiteral(") x"), q.binds) >= 1);
        // A blank ticket key gives an empty query string, which a caller can take as nothing to
        // search.
        QVERIFY(QtSearch(QtSearchBy::QtNo, QStringLiteral("  "), {}).sql.isEmpty());
    }

    void takingLinesOffASavedInvoice()
    {
        // Two of 201, three of 402 and one of 206, each at 3, so the line totals are 6, 9 and 3.
        const qint64 n = sell(db(), {QStringLiteral("201"), QStringLiteral("402"), QStringLiteral("206")}, QDate(2024, 3, 5), 0,
                              {}, {2, 3, 1});
        // LoadForEdit gives back the saved lines and ticket numbers, so the edited header differs
        // from the stored invoice only in the two changes below.
        const LoadedInvoice l = LoadForEdit(db(), n, true);
        QVERIFY(l.found);
        // Chips taken off, one cappuccino less, the burgers as they were.
        Header h;
        // first(2) keeps 201 and 402 and drops the 206 line; the 402 line goes from 3 to 2, with
        // its total 3 × 2 = 6.
        h.lines = l.lines.first(2);
        h.lines[1].quantity = 2;
        h.lines[1].total = 6;
        // editMode together with the real invoice number makes the save change invoice n instead
        // of adding a new one.
        h.editMode = true;
        h.invNo = n;
        h.date = h.today = QDate(2024, 3, 5);
        h.time = QTime(12, 30);
        h.orderType = 2;
        h.table = 0;
        h.waiter = 1;
        h.qtNumbers = l.qtNumbers;
        h.shift = 1;
        h.user = 1;
        QVERIFY(!SaveInvoice(db(), h).refusal.refused());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE InvNo = ?"), {n}), 2);
        // Each change is logged with what was removed and its value: the 206 line, 1 at 3, and one
        // 402, the difference between 9 and 6.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE InvNo = ? AND Action = 'Line deleted' "
                                      "AND Details LIKE '206 %x 1' AND Amount = 3"), {n}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE InvNo = ? AND Action = 'Quantity reduced' "
                                      "AND Details LIKE '402 %x 1' AND Amount = 3"), {n}), 1);
        // A new invoice, or one saved again unchanged, writes nothing more.
        const LoadedInvoice again = LoadForEdit(db(), n, true);
        h.qtNumbers = again.qtNumbers;
        h.lines = again.lines;
        QVERIFY(!SaveInvoice(db(), h).refusal.refused());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE InvNo = ?"), {n}), 2);
    }

    void clearing_data()
    {
        QTest::addColumn<bool>("byNumber");
        QTest::newRow("before a day") << false;
        QTest::newRow("below a number") << true;
    }
    // Runs once for each way of choosing what to clear; both ways must remove the same five March
    // invoices.
    void clearing()
    {
        QFETCH(bool, byNumber);
        // A March invoice still open at table 5, one cancelled, then three
        // days of sales received (the stock taken), the last in April.
        QList<qint64> march, april;
        // The open invoice is made first, so its number is below the first April number and its
        // date is in March; either way of clearing would reach it unless open invoices are kept.
        const qint64 open = sell(db(), {QStringLiteral("101")}, QDate(2024, 3, 30), 5);
        const qint64 cancelled = sell(db(), {QStringLiteral("102")}, QDate(2024, 3, 30));
        QCOMPARE(CancelInvoice(db(), cancelled, m_manager), Standing::Open);
        march << cancelled;
        // Three days from 30 March with two received sales a day: four fall in March and two on 1
        // April, so with the cancelled one, march holds five numbers.
        for (int d = 0; d < 3; ++d)
            for (const QStringList &items : {QStringList{QStringLiteral("201"), QStringLiteral("206")},
                                             QStringList{QStringLiteral("402"), QStringLiteral("403")}}) {
                const QDate day = QDate(2024, 3, 30).addDays(d);
                const qint64 n = sell(db(), items, day);
                QVERIFY(!ReceiveInvoice(db(), n).refused());
                (day.month() == 3 ? march : april) << n;
            }
        const qint64 firstApril = april.first();
        // The last invoice dated before 1 April is the last March sale, just under firstApril, so
        // both requests draw the same line.
        QCOMPARE(LastInvoiceBefore(db(), QDate(2024, 4, 1)), march.last());
        QM_CHECK(RecountAllStock(db()));
        const QMap<QString, double> before = stockFigures();
        // The highest audit ID before the clear, so the check below finds only the entry that this
        // clear writes.
        const qint64 lastEntry = count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM AuditLog"));
        ClearRequest request;
        request.byNumber = byNumber;
        request.below = firstApril;
        request.before = QDate(2024, 4, 1);
        int deleted = 0;
        QM_CHECK(deleted = ClearInvoices(db(), request, m_manager));
        // The cancelled invoice counts as cleared; the open one does not.
        QCOMPARE(deleted, int(march.size()));
        // Each deleted invoice wholly; the open one and April's kept.
        for (const char *table : {"InvM", "Invoice", "InvQtNo", "RecipeQty"})
            for (qint64 n : march)
                QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE InvNo = ?").arg(QLatin1String(table)), {n}) == 0, table);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE InvNo = ? AND Locked = 1"), {open}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {open}), 1);
        for (qint64 n : april)
            QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty WHERE InvNo = ?"), {n}) > 0);
        // The stock is what it was, and a recount agrees.
        QCOMPARE(difference(before, stockFigures()), QString());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(difference(before, stockFigures()), QString());
        // The clear writes one summary entry whose details start with the count, here "5 invoices
        // ...".
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE ID > ? AND Action = 'Invoices cleared' AND Details LIKE ?"),
                       {lastEntry, QStringLiteral("%1 invoices %").arg(deleted)}), 1);
        // Nothing left to clear below the first number.
        request.byNumber = true;
        // Below 1 selects nothing, and the result is a count of 0, not a failure.
        request.below = 1;
        QCOMPARE(ClearInvoices(db(), request, m_manager), 0);
    }

    void clearingWhileATillSells()
    {
        // The manager clears last month while a till keeps selling and
        // receiving: the stock ends where a recount puts it.
        for (int i = 0; i < 20; ++i)
            QVERIFY(!ReceiveInvoice(db(), sell(db(), {QStringLiteral("201"), QStringLiteral("402")}, QDate(2024, 2, 10 + i % 10))).refused());
        int sold = 0;
        // Till 1 sells and receives, till 2 is the manager clearing February.
        const TillsResult result = RunTills(m_db->source(), 2, 1, [&](Till &t) {
            t.meet();
            if (t.number == 2) {
                ClearRequest r;
                r.before = QDate(2024, 3, 1);
                // Exactly 20: the till's March sales fall after the 1 March limit and must be
                // neither counted nor removed.
                if (ClearInvoices(t.db, r, m_manager) != 20)
                    return TillOutcome::failed(QStringLiteral("not every February invoice was cleared"));
                return TillOutcome::saved();
            }
            QStringList refused;
            for (int i = 0; i < 15; ++i) {
                Header h;
                // Each sale is one 201 and one 403 at 3 each, under its own ticket, T0 to T14.
                h.lines = {Line{1, QStringLiteral("201"), QStringLiteral("201"), 1, 3, 1, 3},
                           Line{2, QStringLiteral("403"), QStringLiteral("403"), 1, 3, 1, 3}};
                h.date = h.today = QDate(2024, 3, 5);
                h.time = QTime(13, 0);
                h.invNo = 999;
                h.orderType = 2;
                h.table = 0;
                h.waiter = 1;
                h.qtNumbers = {QStringLiteral("T%1").arg(i)};
                h.shift = 1;
                h.user = 2;
                const SaveResult r = SaveInvoice(t.db, h);
                // A refused save or receive is collected rather than ending the loop, so all
                // fifteen attempts are made and reported together.
                if (r.refusal.refused() || ReceiveInvoice(t.db, r.invNo).refused())
                    refused << QStringLiteral("sale %1 refused").arg(i);
                else
                    ++sold;
            }
            return refused.isEmpty() ? TillOutcome::saved() : TillOutcome::failed(refused.join(QLatin1Char('\n')));
        });
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errorText()));
        QCOMPARE(sold, 15);
        // Only the fifteen March sales are left: every February invoice is gone and none of the
        // till's.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 15);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty")), 15 * 5);  // burger 3, latte 2
        const QMap<QString, double> stored = stockFigures();
        QM_CHECK(RecountAllStock(db()));
        // A recount that matches the stored figures shows that the clear and the receives running
        // at the same time left no stock half-applied.
        QCOMPARE(difference(stored, stockFigures()), QString());
    }
};

QTEST_GUILESS_MAIN(TestInvoiceView)
#include "tst_invoiceview.moc"
