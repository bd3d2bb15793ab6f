/*
 * Tests refunds of received take-away invoices against a small-café database that is seeded once
 * for the whole suite. Each test builds invoices through InvoiceDraft and ReceiveInvoice, refunds
 * them with RefundInvoice, and reads RefundM, RefundDet, the payments, the audit log and the stock
 * figures back with plain SQL. saved, received and request build the invoice and the refund
 * request. between and near turn stock maps into expected figures and report the first mismatch as
 * text. cleanup empties the sales, refund and closed-day tables and resets money to whole units
 * after every test, but it keeps the audit log and the stock balances. The last two tests race two
 * tills on separate connections through RunTills.
 */
#include "admin/users.h"
#include "common/format.h"
#include "common/money.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoicedraft.h"
#include "sales/invoiceview.h"
#include "sales/payments.h"
#include "sales/refund.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;

using Picks = QList<RefundPick>;

// Refunds of received invoices: the document, the money, the stock, and what
// a refunded invoice can no longer be.
class TestRefund : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Runs a single-value query and reads the result as an integer; used both for COUNT(*) and for
    // integer columns such as Locked.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }
    // A fixed clock for refunds, so RefundM's date and time can be compared exactly. It differs
    // from the invoices' own day, which is the current date, and that gap is what splits a
    // section's consumption over two days in partRefund.
    const QDateTime m_now{QDate(2024, 3, 5), QTime(21, 15)};
    // User 1, who holds the refund right in a new database (rightsFlag checks this), at terminal
    // TILL-1, which RefundM.CompN records.
    const Actor m_admin{1, QStringLiteral("TILL-1")};

    // A saved take-away invoice of `items` (code, quantity) with a typed discount, its number.
    qint64 saved(const QSqlDatabase &c, const QList<QPair<QString, QString>> &items, const QString &ticket,
                 const QString &discount = {})
    {
        // A fresh draft for each invoice: shift 1, cleared, then filled step by step in the order
        // the till uses.
        InvoiceDraft d(c, 1, true);
        d.setShift(1, QStringLiteral("1    Morning"));
        d.clear();
        // Order type 2 is take-away, with no table and no service tax, so the totals in this file
        // are the plain item prices.
        d.setOrderType(QStringLiteral("2"));
        d.addTicket(ticket);
        d.findWaiter(QStringLiteral("1"));
        // Stops at the first code that is not found or line that is not saved, and returns 0
        // without saving.
        for (const auto &[code, quantity] : items)
            if (!d.enterItem(code).found || !d.saveLine(code, quantity).saved)
                return 0;
        d.setDiscount(discount);
        const SaveResult r = d.save();
        // 0 also marks a refused save, so every caller only checks that the number is above 0.
        return r.refusal.refused() ? 0 : r.invNo;
    }
    // Three burgers (line 1) and two cappuccinos (line 2), 100 off: 3,950 received.
    qint64 received(const QString &ticket)
    {
        // Burger 1,150 and cappuccino 300: 3 × 1,150 + 2 × 300 = 4,050 sold, less the typed 100
        // discount.
        const qint64 n = saved(db(), {{QStringLiteral("201"), QStringLiteral("3")}, {QStringLiteral("402"), QStringLiteral("2")}}, ticket,
                               QStringLiteral("100"));
        // The single-argument receive, as a till would do it. A refused receipt also returns 0.
        if (n == 0 || ReceiveInvoice(db(), n).refused())
            return 0;
        return n;
    }
    RefundRequest request(qint64 invNo, const Picks &lines, const QString &reason = QStringLiteral("Cold food"))
    {
        RefundRequest r;
        r.invNo = invNo;
        r.lines = lines;
        // No picks means a whole refund of whatever is left on every line.
        r.whole = lines.isEmpty();
        r.reason = reason;
        // Method 1 is the one the slip names Cash. Shift 2 is what partRefund reads back from
        // RefundM.SIT, apart from the invoice's own shift 1.
        r.method = 1;
        r.shift = 2;
        return r;
    }
    // Each figure of `from` moved `share` of the way to `to`.
    // The invoice as a till that loaded it would save it again, unchanged.
    static Header savedAgain(qint64 n, const LoadedInvoice &loaded)
    {
        Header h;
        // Edit mode with the invoice's own number and the tickets and lines as loaded. Order type,
        // waiter, shift and user match what saved() used, so a save writes the same invoice back.
        h.editMode = true;
        h.invNo = n;
        h.date = h.today = QDate::currentDate();
        h.time = QTime(12, 0);
        h.orderType = 2;
        h.waiter = 1;
        h.shift = 1;
        h.user = 1;
        h.qtNumbers = loaded.qtNumbers;
        h.lines = loaded.lines;
        return h;
    }
    static QMap<QString, double> between(const QMap<QString, double> &from, const QMap<QString, double> &to, double share)
    {
        // Keys come from `from` only, and a key missing from `to` moves toward 0. Example: from
        // 460, to 1,000 and share 1/3 give 460 + 540 / 3 = 640.
        QMap<QString, double> m = from;
        for (auto it = m.begin(); it != m.end(); ++it)
            *it += (to.value(it.key()) - *it) * share;
        return m;
    }
    static QString near(const QMap<QString, double> &expected, const QMap<QString, double> &actual)
    {
        // Checks only the keys of `expected`, to within 1e-6. It returns the first mismatch as
        // text, or an empty string, so a QCOMPARE against QString() prints the key that failed.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (std::abs(actual.value(it.key()) - *it) > 1e-6)
                return QStringLiteral("%1: %2, expected %3").arg(it.key()).arg(actual.value(it.key())).arg(*it);
        return {};
    }
    qint64 cashier()
    {
        // A new user under the number NextUserNumber gives, with no rights granted. The refusal
        // and rights tests use it as someone who may not refund.
        admin::UserInfo u;
        u.uid = admin::NextUserNumber(db());
        u.name = QStringLiteral("Cashier");
        u.password = QStringLiteral("pw");
        return admin::SaveUser(db(), u).uid;
    }

private slots:
    void initTestCase()
    {
        // Every step must succeed before any test runs: a backend, a temporary workstation, a new
        // database, its schema, then the café's items, recipes and stock.
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }
    void cleanup()
    {
        // Runs after every test. The audit log and the stock balances are not deleted, which is
        // why the stock tests recount first and partRefund reads the newest audit row.
        SetMoneyDecimals(0);
        for (const char *t : {"RefundQty", "RefundDet", "RefundM", "Payment", "InvM", "Invoice", "InvQtNo", "RecipeQty", "DayRun"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Part of an invoice refunded: a document of its own, the invoice and
    // its payments untouched, the recipe use of the portions back in the
    // sections, and a recount from the history gives the same stock.
    void partRefund()
    {
        // Brings the balances in line with the history that earlier cleanups left, so `start` is
        // what a recount would also give.
        QM_CHECK(RecountAllStock(db()));
        const QMap<QString, double> start = StockFigures(db());
        const qint64 n = received(QStringLiteral("P1"));
        QVERIFY(n > 0);
        const QMap<QString, double> sold = StockFigures(db());
        RefundDone done;
        QM_CHECK(done = RefundInvoice(db(), request(n, {{1, 1}, {2, 2}}), m_admin, m_now));
        QVERIFY2(!done.refused(), qPrintable(done.message));
        // 1,150 + 600 of 4,050 sold, of 3,950 received: 1,706.790... to the cent.
        QCOMPARE(done.amount, 1706.79);
        // RefundM was emptied by cleanup, so this first refund is numbered 1.
        QCOMPARE(done.rfNo, 1);
        Query m(db());
        // The values are read by position below. SIT holds the request's shift 2, UID and CompN
        // come from the actor, and PMID is the method.
        m.exec(QStringLiteral("SELECT Dat, RTime, SIT, UID, InvNo, PMID, Amount, Reason, CompN FROM RefundM"));
        QVERIFY(m.next());
        QCOMPARE(m.value(0).toDate(), m_now.date());
        QCOMPARE(m.value(1).toTime(), m_now.time());
        QCOMPARE(m.value(2).toInt(), 2);
        QCOMPARE(m.value(3).toInt(), 1);
        QCOMPARE(m.value(4).toLongLong(), n);
        QCOMPARE(m.value(5).toInt(), 1);
        QCOMPARE(m.value(6).toDouble(), 1706.79);
        QCOMPARE(m.value(7).toString(), QStringLiteral("Cold food"));
        QCOMPARE(m.value(8).toString(), QStringLiteral("TILL-1"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundDet WHERE RfNo = 1")), 2);
        // RefundDet keeps each line's net before the discount share, 1,150 + 600 = 1,750, while
        // the amount paid back is 1,706.79.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Net) FROM RefundDet WHERE RfNo = 1")).toDouble(), 1750.0);
        // The invoice and what it was paid stay as they were.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), 3950.0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Amount) FROM Payment WHERE InvNo = ?"), {n}).toDouble(), 3950.0);
        // Still two invoice lines: a refund writes rows of its own and removes none from the
        // invoice.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}), 2);
        // Kitchen: a third of the burgers' use is back; bar: all of the coffees'.
        QMap<QString, double> expected = between(sold, start, 1.0 / 3);
        // Both cappuccinos are back, so the bar items return all the way to their starting figures
        // rather than a third of the way.
        for (const char *bar : {"S014@3", "S015@3"})
            expected[QLatin1String(bar)] = start.value(QLatin1String(bar));
        QCOMPARE(near(expected, StockFigures(db())), QString());
        // Three burgers used 540 of S002 in section 2, 180 each. After one burger is refunded, 360
        // stay used.
        QCOMPARE(sold.value(QStringLiteral("S002@2")) - start.value(QStringLiteral("S002@2")), -540.0);
        QCOMPARE(StockFigures(db()).value(QStringLiteral("S002@2")) - start.value(QStringLiteral("S002@2")), -360.0);
        // A full recount, then a recount of S002 in section 2 alone, must both land on the figures
        // that the refund set directly.
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(near(expected, StockFigures(db())), QString());
        QM_CHECK(IssuedStockQty(db(), QStringLiteral("S002"), 2));
        QCOMPARE(near(expected, StockFigures(db())), QString());
        // The section's consumption of the day nets the refund out.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT QtyUs * UnitDiv + UnitUs FROM QIngradUsed WHERE Code = 'S002' AND Dat = ?"),
                        {QDate::currentDate()}).toDouble(),
                 540.0);
        // The sale's day keeps its 540, and the refund's own day gets a single row of -180, one
        // burger's worth.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QIngradUsed WHERE Code = 'S002' AND Dat = ?"), {m_now.date()}), 1);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT QtyUs * UnitDiv + UnitUs FROM QIngradUsed WHERE Code = 'S002' AND Dat = ?"),
                        {m_now.date()}).toDouble(),
                 -180.0);
        // The audit trail holds it, with the reason.
        Query a(db());
        // Newest first, so the first row read is the one the refund just wrote.
        a.exec(QStringLiteral("SELECT Action, InvNo, Details, Amount, Reason, UID FROM AuditLog ORDER BY ID DESC"));
        QVERIFY(a.next());
        QCOMPARE(a.value(0).toString(), QStringLiteral("Invoice refunded"));
        QCOMPARE(a.value(1).toLongLong(), n);
        QCOMPARE(a.value(2).toString(), QStringLiteral("Refund 1: 201 CLASSIC BURGER x 1, 402 CAPPUCCINO x 2"));
        QCOMPARE(a.value(3).toDouble(), 1706.79);
        QCOMPARE(a.value(4).toString(), QStringLiteral("Cold food"));
        QCOMPARE(a.value(5).toInt(), 1);
        // The rest refunded whole pays back exactly what is left, and every portion's use is back.
        QM_CHECK(done = RefundInvoice(db(), request(n, {}), m_admin, m_now.addDays(1)));
        QVERIFY2(!done.refused(), qPrintable(done.message));
        // 3,950 - 1,706.79 = 2,243.21, so the two refunds add up to exactly what was received.
        QCOMPARE(done.amount, 2243.21);
        QCOMPARE(done.rfNo, 2);
        // Only two burgers were left unrefunded, so this refund's lines hold a quantity of 2.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Qty) FROM RefundDet WHERE RfNo = 2")).toDouble(), 2.0);
        // Every portion is now back, so the stock matches `start` in full, both directly and after
        // a recount.
        QCOMPARE(near(start, StockFigures(db())), QString());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(near(start, StockFigures(db())), QString());
    }

    // The amount: each line's share of what was received, to the money's places.
    void amounts_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<Picks>("first");
        QTest::addColumn<double>("firstAmount");
        QTest::addColumn<double>("restAmount");
        // A café without cents keeps them where it divides; one with three decimals keeps three.
        QTest::newRow("one burger, no cents") << 0 << Picks{{1, 1}} << 1121.60 << 2828.40;
        QTest::newRow("one burger, three decimals") << 3 << Picks{{1, 1}} << 1121.605 << 2828.395;
        QTest::newRow("one burger, cents") << 2 << Picks{{1, 1}} << 1121.60 << 2828.40;
        // 3,450 / 4,050 × 3,950 = 3,364.814…, rounded to 3,364.81, which leaves 585.19.
        QTest::newRow("all the burgers, cents") << 2 << Picks{{1, 3}} << 3364.81 << 585.19;
        QTest::newRow("one line twice over") << 2 << Picks{{2, 1}, {2, 1}} << 585.19 << 3364.81;
    }
    void amounts()
    {
        QFETCH(int, decimals);
        QFETCH(Picks, first);
        QFETCH(double, firstAmount);
        QFETCH(double, restAmount);
        SetMoneyDecimals(decimals);
        const qint64 n = received(QStringLiteral("A1"));
        QVERIFY(n > 0);
        RefundableInvoice inv;
        // LoadRefundable gives each line with what it has left, and the total refunded so far.
        QM_CHECK(inv = LoadRefundable(db(), n));
        QVERIFY(!inv.refusal.refused());
        // RefundAmount is the figure a till would show before refunding. It must equal what
        // RefundInvoice then records.
        QCOMPARE(RefundAmount(inv, first), firstAmount);
        RefundDone done;
        QM_CHECK(done = RefundInvoice(db(), request(n, first), m_admin, m_now));
        QVERIFY2(!done.refused(), qPrintable(done.message));
        QCOMPARE(done.amount, firstAmount);
        QM_CHECK(inv = LoadRefundable(db(), n));
        QCOMPARE(inv.refunded, firstAmount);
        Picks rest;
        // Builds the second request from each line's left(), so it takes everything not yet
        // refunded, the same as a whole refund would.
        for (const RefundableLine &l : inv.lines)
            rest << RefundPick{l.sno, l.left()};
        QCOMPARE(RefundAmount(inv, rest), restAmount);
        QM_CHECK(done = RefundInvoice(db(), request(n, rest), m_admin, m_now));
        QCOMPARE(done.amount, restAmount);
        // Whatever the rounding, the refunds of one invoice add up to its 3,950 received.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Amount) FROM RefundM WHERE InvNo = ?"), {n}).toDouble(), 3950.0);
    }

    // Refused, with nothing written.
    void refusals_data()
    {
        QTest::addColumn<QString>("invoice");  // received, open, cancelled, refunded (2 burgers before)
        QTest::addColumn<Picks>("lines");      // none: the whole
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<bool>("cashier");     // a user without the right
        QTest::addColumn<QString>("message");  // %1: the invoice
        const QString why = QStringLiteral("Wrong order");
        QTest::newRow("open") << "open" << Picks{} << why << qint64(1) << false
                              << "The invoice %1 has not been received. Only a received invoice can be refunded.";
        QTest::newRow("cancelled") << "cancelled" << Picks{} << why << qint64(1) << false
                                   << "The invoice %1 has been cancelled. It cannot be refunded.";
        QTest::newRow("no lines") << "received" << Picks{{1, 0}} << why << qint64(1) << false
                                  << "Enter the quantity to refund of at least one line please.";
        QTest::newRow("no reason") << "received" << Picks{{1, 1}} << "  " << qint64(1) << false << "Enter the reason for the refund please.";
        QTest::newRow("no right") << "received" << Picks{{1, 1}} << why << qint64(1) << true << "You have no right to refund invoices.";
        QTest::newRow("no such method") << "received" << Picks{{1, 1}} << why << qint64(99) << false
                                        << "Select the method the money is paid back in please.";
        QTest::newRow("more than sold") << "received" << Picks{{1, 4}} << why << qint64(1) << false
                                        << "Only 3 of CLASSIC BURGER can be refunded: 3 sold, 0 refunded before.";
        // Two picks on one line are added together: 1 + 1 against the single burger left after 2
        // were refunded before.
        QTest::newRow("more than the refunds left") << "refunded" << Picks{{1, 1}, {1, 1}} << why << qint64(1) << false
                                                    << "Only 1 of CLASSIC BURGER can be refunded: 3 sold, 2 refunded before.";
        QTest::newRow("part of a portion") << "received" << Picks{{1, 0.5}} << why << qint64(1) << false
                                           << "Enter a whole quantity to refund please.";
        // Only messages containing %1 get the invoice number; the others are compared as they
        // stand.
        QTest::newRow("not on the invoice") << "received" << Picks{{7, 1}} << why << qint64(1) << false << "Line 7 is not on invoice %1.";
    }
    void refusals()
    {
        QFETCH(QString, invoice);
        QFETCH(Picks, lines);
        QFETCH(QString, reason);
        QFETCH(qint64, method);
        QFETCH(bool, cashier);
        QFETCH(QString, message);
        qint64 n = 0;
        if (invoice == QLatin1String("open") || invoice == QLatin1String("cancelled")) {
            // Open and cancelled invoices come from saved() alone and are never received: one
            // burger, no discount.
            n = saved(db(), {{QStringLiteral("201"), QStringLiteral("1")}}, QStringLiteral("R0"));
            if (invoice == QLatin1String("cancelled"))
                QCOMPARE(CancelInvoice(db(), n, m_admin), Standing::Open);
        } else {
            n = received(QStringLiteral("R1"));
        }
        QVERIFY(n > 0);
        if (invoice == QLatin1String("refunded"))
            QVERIFY(!RefundInvoice(db(), request(n, {{1, 2}}), m_admin, m_now).refused());
        // Counted after setup, so any refusal must leave the refund count and the stock exactly as
        // they are here.
        const qint64 refunds = count(QStringLiteral("SELECT COUNT(*) FROM RefundM"));
        const QMap<QString, double> before = StockFigures(db());
        RefundRequest r = request(n, lines, reason);
        // whole and method are set again from the row, so an unknown method such as 99 reaches
        // RefundInvoice as given.
        r.whole = lines.isEmpty();
        r.method = method;
        // The no-right row uses a new user at TILL-2; every other row uses the administrator.
        const Actor actor = cashier ? Actor{int(this->cashier()), QStringLiteral("TILL-2")} : m_admin;
        RefundDone done;
        QM_CHECK(done = RefundInvoice(db(), r, actor, m_now));
        QCOMPARE(done.message, message.contains(QLatin1String("%1")) ? message.arg(n) : message);
        // Every refusal carries the title Refund, whatever the reason.
        QCOMPARE(done.title, QStringLiteral("Refund"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundM")), refunds);
        QCOMPARE(StockDifference(before, StockFigures(db())), QString());
    }

    void rightsFlag()
    {
        // The administrator of a new database has it; a new user has not until given it.
        QVERIFY(MayRefund(db(), 1));
        const qint64 uid = cashier();
        QVERIFY(!MayRefund(db(), uid));
        admin::Rights rights = admin::UserRights(db(), uid);
        // The rights list is indexed by the section's number less one; only the SaleInvoice
        // section's Refund flag is set.
        rights[int(RightsSection::SaleInvoice) - 1].Refund = true;
        QM_CHECK(admin::SaveUserRights(db(), uid, rights));
        QVERIFY(MayRefund(db(), uid));
        QVERIFY(admin::UserRights(db(), uid)[int(RightsSection::SaleInvoice) - 1].Refund);
        // After the save, exactly one of the user's UsrRight rows has Emp not zero.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UsrRight WHERE UID = ? AND Emp <> 0"), {uid}), 1);
    }

    // A refunded invoice cannot be loaded back, saved or received again: its
    // money and stock would count twice.
    void refundedInvoiceStaysAsItIs()
    {
        const qint64 n = received(QStringLiteral("F1"));
        QVERIFY(n > 0);
        // Loaded before the refund: these lines are what a till still holding the invoice would
        // try to save back.
        const LoadedInvoice before = LoadForEdit(db(), n, true);
        QVERIFY(before.found && !before.refusal.refused());
        // Refunding a single cappuccino is enough to block loading, saving and receiving.
        QVERIFY(!RefundInvoice(db(), request(n, {{2, 1}}), m_admin, m_now).refused());
        const LoadedInvoice l = LoadForEdit(db(), n, true);
        QVERIFY(!l.found);
        QCOMPARE(l.refusal.message, QStringLiteral("The invoice %1 has been refunded. It cannot be changed.").arg(n));
        InvoiceDraft d(db(), 1, true);
        // InvoiceDraft::load is refused with the same message as LoadForEdit.
        QVERIFY(!d.load(n));
        QCOMPARE(d.loadRefusal().message, l.refusal.message);
        // A till that loaded it before the refund cannot save it over.
        const Header h = savedAgain(n, before);
        SaveResult s;
        QM_CHECK(s = SaveInvoice(db(), h));
        QCOMPARE(s.refusal.message, QStringLiteral("The invoice %1 has been refunded. It cannot be saved.").arg(n));
        // Receiving by number alone, as received() does, is refused as well.
        const Received again = ReceiveInvoice(db(), n);
        QCOMPARE(again.message, QStringLiteral("The invoice %1 has been refunded. It cannot be received again.").arg(n));
        // Locked stays 0 (received) and there is still one payment, so the invoice was neither
        // reopened nor paid twice.
        QCOMPARE(count(QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Payment WHERE InvNo = ?"), {n}), 1);
    }

    // Clearing old invoices takes their refunds with them; the stock stays.
    void clearingTakesTheRefunds()
    {
        QM_CHECK(RecountAllStock(db()));  // from the history the suite's cleanups left
        const qint64 n = received(QStringLiteral("C1"));
        // kept gets a number above n, so clearing below kept takes n alone.
        const qint64 kept = received(QStringLiteral("C2"));
        QVERIFY(n > 0 && kept > 0);
        // Both refunds are dated now, on the same day as their invoices.
        QVERIFY(!RefundInvoice(db(), request(n, {{1, 2}}), m_admin, QDateTime::currentDateTime()).refused());
        QVERIFY(!RefundInvoice(db(), request(kept, {{1, 1}}), m_admin, QDateTime::currentDateTime()).refused());
        // Their days' cash is closed.
        execute(db(), QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, '', 0)"), {QDate::currentDate().addDays(1)});
        const QMap<QString, double> before = StockFigures(db());
        ClearRequest c;
        c.byNumber = true;
        c.below = kept;
        int cleared = 0;
        QM_CHECK(cleared = ClearInvoices(db(), c, m_admin));
        // ClearInvoices returns how many invoices it cleared: only n.
        QCOMPARE(cleared, 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundM WHERE InvNo = ?"), {n}), 0);
        // Only kept's one-line refund is left in RefundDet.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundDet")), 1);
        // No RefundQty row is left pointing at a refund that was deleted.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundQty WHERE RfNo NOT IN (SELECT RfNo FROM RefundM)")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundM WHERE InvNo = ?"), {kept}), 1);
        // Clearing removes history but changes no balance, and a recount from what is left gives
        // the same figures.
        QCOMPARE(StockDifference(before, StockFigures(db())), QString());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(StockDifference(before, StockFigures(db())), QString());
    }

    void clearingKeepsARefundOfAnOpenDay()
    {
        // The invoice's day is closed, its refund's day is not: both stay.
        const qint64 n = received(QStringLiteral("D1"));
        QVERIFY(n > 0);
        // The refund is dated two days ahead, beyond the one closed day written below.
        QVERIFY(!RefundInvoice(db(), request(n, {{1, 1}}), m_admin, QDateTime::currentDateTime().addDays(2)).refused());
        execute(db(), QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, '', 0)"), {QDate::currentDate().addDays(1)});
        ClearRequest c;
        c.byNumber = true;
        // Below n + 1 takes n itself, if it qualifies at all.
        c.below = n + 1;
        // The preview and the clearing agree: no invoice qualifies while its refund's day is still
        // open, and the refund stays.
        QCOMPARE(PreviewClearInvoices(db(), c).invoices, 0);
        QCOMPARE(ClearInvoices(db(), c, m_admin), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundM")), 1);
    }

    void slip()
    {
        // Two decimals: the slip's amount for two cappuccinos is 600 / 4,050 × 3,950 = 585.185…,
        // rounded to 585.19, while the line shows its net 600 before the discount share. Method 1
        // reads as Cash and user 1 as Admin.
        SetMoneyDecimals(2);
        const qint64 n = received(QStringLiteral("S1"));
        const RefundDone done = RefundInvoice(db(), request(n, {{2, 2}}), m_admin, m_now);
        QVERIFY(!done.refused());
        const RefundSlip s = RefundSlipData(db(), done.rfNo);
        QVERIFY(s.found);
        QCOMPARE(s.invNo, n);
        QCOMPARE(s.method, QStringLiteral("Cash"));
        QCOMPARE(s.user, QStringLiteral("Admin"));
        QCOMPARE(s.reason, QStringLiteral("Cold food"));
        QCOMPARE(s.amount, 585.19);
        QCOMPARE(s.lines.size(), 1);
        QCOMPARE(s.lines[0].name, QStringLiteral("CAPPUCCINO"));
        QCOMPARE(s.lines[0].net, 600.0);
    }

    // Two tills refund the same invoice at once (the whole of it, or the same
    // line): one refunds, the other is refused; nothing is written twice and
    // the stock moves once.
    void twoTillsRefundOneInvoice_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("the whole invoice") << true;
        QTest::newRow("the same line") << false;
    }
    void twoTillsRefundOneInvoice()
    {
        QFETCH(bool, whole);
        // Recounts before the race so that `start` agrees with a recount from history.
        QM_CHECK(RecountAllStock(db()));
        const QMap<QString, double> start = StockFigures(db());
        const int rounds = 6;
        QList<qint64> invoices;
        for (int r = 0; r < rounds; ++r) {
            // Each round races on an invoice of its own: three burgers, no discount, received.
            invoices << saved(db(), {{QStringLiteral("201"), QStringLiteral("3")}}, QStringLiteral("T%1").arg(r));
            QVERIFY(invoices.last() > 0);
            QVERIFY(!ReceiveInvoice(db(), invoices.last()).refused());
        }
        const QMap<QString, double> sold = StockFigures(db());
        QStringList expected;
        // Two tills per round, each on its own connection from the database's source. Each till
        // picks this round's invoice and builds its request before meet, so only the refund call
        // comes after it.
        const TillsResult result = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const qint64 n = invoices[t.round];
            const RefundRequest r = request(n, whole ? Picks{} : Picks{{1, 2}});
            t.meet();
            const RefundDone done = RefundInvoice(t.db, r, Actor{1, QStringLiteral("TILL-%1").arg(t.number)}, m_now);
            return TillOutcome::of(done, done.rfNo);
        });
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errorText()));
        // Exactly one refund succeeds per round.
        QCOMPARE(result.saves, rounds);
        for (qint64 n : std::as_const(invoices))
            expected << (whole ? QStringLiteral("The invoice %1 has been refunded in full already.").arg(n)
                               : QStringLiteral("Only 1 of CLASSIC BURGER can be refunded: 3 sold, 2 refunded before."));
        QStringList refusals = result.refusals;
        // Sorted on both sides, because which till loses in each round is not fixed.
        refusals.sort();
        expected.sort();
        QCOMPARE(refusals, expected);
        for (qint64 n : std::as_const(invoices)) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundM WHERE InvNo = ?"), {n}), 1);
            // A whole refund is 3 × 1,150 = 3,450, and the line refund is 2 × 1,150 = 2,300, with
            // no discount to share out.
            QCOMPARE(scalar(db(), QStringLiteral("SELECT Amount FROM RefundM WHERE InvNo = ?"), {n}).toDouble(), whole ? 3450.0 : 2300.0);
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT RfNo) FROM RefundM")), rounds);
        // The stock moves once per invoice: all the way back for whole refunds, and two thirds of
        // the way for two burgers of three.
        const QMap<QString, double> expectedStock = between(sold, start, whole ? 1.0 : 2.0 / 3);
        QCOMPARE(near(expectedStock, StockFigures(db())), QString());
        QM_CHECK(RecountAllStock(db()));
        QCOMPARE(near(expectedStock, StockFigures(db())), QString());
    }

    // One till refunds a received invoice while another saves it loaded back
    // (which opens it again): whichever goes first, the other is refused, and
    // a refunded invoice is received and unchanged.
    void refundingWhileAnotherTillSaves()
    {
        const int rounds = 6;
        QList<qint64> invoices;
        QList<LoadedInvoice> loaded;
        for (int r = 0; r < rounds; ++r) {
            invoices << saved(db(), {{QStringLiteral("201"), QStringLiteral("2")}}, QStringLiteral("W%1").arg(r));
            QVERIFY(invoices.last() > 0);
            QVERIFY(!ReceiveInvoice(db(), invoices.last()).refused());
            // Each invoice is loaded for edit after its receipt and before the race, so till 2
            // saves over the state that was current then.
            loaded << LoadForEdit(db(), invoices.last(), true);
        }
        const TillsResult result = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const qint64 n = invoices[t.round];
            // Till 1 refunds the whole invoice; till 2 saves it back with its first line raised to
            // 3 burgers, and that save reopens it.
            if (t.number == 1) {
                const RefundRequest r = request(n, {});
                t.meet();
                return TillOutcome::of(RefundInvoice(t.db, r, m_admin, m_now));
            }
            const LoadedInvoice &l = loaded[t.round];
            Header h = savedAgain(n, l);
            // The quantity and the total change together, so the saved line stays at 3 × its rate.
            h.lines[0].quantity = 3;
            h.lines[0].total = 3 * h.lines[0].rate;
            t.meet();
            return TillOutcome::of(SaveInvoice(t.db, h).refusal);
        });
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errorText()));
        QCOMPARE(result.saves, rounds);
        // One refusal per round, because one of the two always loses.
        QCOMPARE(result.refusals.size(), rounds);
        for (qint64 n : std::as_const(invoices)) {
            const bool refunded = count(QStringLiteral("SELECT COUNT(*) FROM RefundM WHERE InvNo = ?"), {n}) == 1;
            // The message tells who went first: a row in RefundM means the refund won and the save
            // was refused.
            const QString refusal = refunded ? QStringLiteral("The invoice %1 has been refunded. It cannot be saved.").arg(n)
                                             : QStringLiteral("The invoice %1 has not been received. Only a received invoice can be refunded.").arg(n);
            QVERIFY2(result.refusals.contains(refusal), qPrintable(result.refusalText()));
            // Refunded: received and as sold; saved first: open again with three burgers.
            QCOMPARE(count(QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}), refunded ? 0 : 1);
            QCOMPARE(count(QStringLiteral("SELECT SUM(Qty) FROM Invoice WHERE InvNo = ?"), {n}), refunded ? 2 : 3);
        }
    }
};

QTEST_GUILESS_MAIN(TestRefund)
#include "tst_refund.moc"
