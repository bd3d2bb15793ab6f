/*
 * Tests the rules for taking payment, both without widgets and in the receive that stores the
 * payments. A PaymentDraft is built from a list of methods and the amount left, split into shares,
 * and then fed typed payments by their place in that list. The table test checks its entries, what
 * remains and the refusal of the last payment. The ReceiveInvoice tests save invoices through
 * InvoiceDraft into a TestDb filled with café data. They then receive the draft's entries together
 * with the amount the screen showed, and check the Payment rows, InvM's Rec and Locked columns,
 * and the stock balance. cleanup empties the payment and invoice tables and resets decimals after
 * each test, so counts over whole tables start from nothing.
 */
#include "common/format.h"
#include "common/money.h"
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "sales/payments.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;

// One payment typed on the panel: the method's place in the list, the amount as typed.
using Typed = QList<QPair<int, QString>>;

// Taking payment: the panel's rules without widgets, and the receive that stores the payments.
class TestPayments : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Reads a single number from a query, as used by the COUNT and SUM checks.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    static QList<PayMethod> methods()
    {
        // Typed's index is a place in this list (0 Cash, 1 Card, 2 Voucher), not the PMID. The
        // third field is true only for Cash, the one method the table lets give change or give
        // money back.
        return {{1, QStringLiteral("Cash"), true}, {2, QStringLiteral("Card"), false}, {3, QStringLiteral("Voucher"), false}};
    }
    // A saved take-away invoice of `items` (code, quantity), its number.
    qint64 saved(const QList<QPair<QString, QString>> &items, const QString &ticket, const QString &discount = {})
    {
        InvoiceDraft d(db(), 1, true);
        d.setShift(1, QStringLiteral("1    Morning"));
        d.clear();
        d.setOrderType(QStringLiteral("2"));
        d.addTicket(ticket);
        d.findWaiter(QStringLiteral("1"));
        // Gives 0 as soon as an item is not found or its line is not saved, so the caller's n > 0
        // check fails.
        for (const auto &[code, quantity] : items)
            if (!d.enterItem(code).found || !d.saveLine(code, quantity).saved)
                return 0;
        d.setDiscount(discount);
        const SaveResult r = d.save();
        // A refused save also gives 0.
        return r.refusal.refused() ? 0 : r.invNo;
    }
    static QString entriesText(const QList<PaymentEntry> &entries)
    {
        QStringList parts;
        for (const PaymentEntry &e : entries)
            parts << QStringLiteral("%1 %2/%3").arg(e.methodName, MoneyText(e.amount), MoneyText(e.tendered));
        return parts.join(QStringLiteral(", "));
    }
    QString storedPayments(qint64 invNo)
    {
        Query q(db());
        // UID and CompN are read too, so each row shows who took the payment and at which
        // workstation.
        q.exec(QStringLiteral("SELECT PayMethod.MethodName, Payment.Amount, Payment.Tendered, Payment.ChangeGiven, Payment.UID, "
                              "Payment.CompN FROM Payment INNER JOIN PayMethod ON PayMethod.PMID = Payment.PMID "
                              "WHERE Payment.InvNo = ? ORDER BY Payment.PayID"),
               {invNo});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2/%3/%4 by %5 at %6")
                        .arg(q.value(0).toString(), MoneyText(q.value(1).toDouble()), MoneyText(q.value(2).toDouble()),
                             MoneyText(q.value(3).toDouble()))
                        .arg(q.value(4).toInt())
                        .arg(q.value(5).toString());
        return rows.join(QStringLiteral(", "));
    }
    double stock(const QString &code, int section)
    {
        // Folds Qty and Units into one number so that a drop in either shows up. For example, Qty
        // 2 and Units 500 give 2,500.
        return scalar(db(), QStringLiteral("SELECT Qty * 1000 + Units FROM StockBal WHERE Code = ? AND SecID = ?"), {code, section}).toDouble();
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
    void cleanup()
    {
        // Some tests set two decimals; this resets it so the next test starts from whole money.
        SetMoneyDecimals(0);
        // The tables are emptied after every test, which lets receiveRefusals count Payment and
        // RecipeQty rows across the whole table.
        for (const char *t : {"Payment", "InvM", "Invoice", "InvQtNo", "RecipeQty"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // The panel's sums: what each payment pays and hands over, and what is left.
    void panel_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("left");
        QTest::addColumn<int>("shares");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("entries");    // method amount/tendered, ...
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("refusal");    // of the last payment typed

        // An empty amount pays all that is left in the chosen method, here cash.
        QTest::newRow("Enter alone: the rest in cash") << 0 << 1450.0 << 1 << Typed{{0, ""}} << "Cash 1,450.00/1,450.00" << 0.0 << "";
        // 2,000 cash against 1,450 left pays 1,450 and records 2,000 as tendered.
        QTest::newRow("cash handed over: change") << 0 << 1450.0 << 1 << Typed{{0, "2000"}} << "Cash 1,450.00/2,000.00" << 0.0 << "";
        // 58.40 - 40 card leaves 18.40, which the 20 in cash pays, with 20.00 tendered.
        QTest::newRow("card then the rest in cash") << 2 << 58.40 << 1 << Typed{{1, "40"}, {0, "20"}}
                                                    << "Card 40.00/40.00, Cash 18.40/20.00" << 0.0 << "";
        QTest::newRow("part in cash: more to pay") << 2 << 58.40 << 1 << Typed{{0, "50"}} << "Cash 50.00/50.00" << 8.40 << "";
        // A non-cash method cannot take more than is left, so nothing is added and 58.40 remains.
        QTest::newRow("card cannot pay more than is left") << 2 << 58.40 << 1 << Typed{{1, "60"}} << "" << 58.40
                                                           << "Card takes at most what is left to pay (58.40).";
        // A third decimal is refused while money has two; the same message covers text that is not
        // a number.
        QTest::newRow("more decimals than the money has") << 2 << 58.40 << 1 << Typed{{0, "10.005"}} << "" << 58.40
                                                          << "Type the amount as a number with at most 2 decimals.";
        QTest::newRow("not a number") << 0 << 100.0 << 1 << Typed{{0, "1e3x"}} << "" << 100.0
                                      << "Type the amount as a number with at most 2 decimals.";
        QTest::newRow("nothing") << 0 << 100.0 << 1 << Typed{{1, "0"}} << "" << 100.0 << "A payment of nothing is not taken.";
        // The second add comes after the bill is paid, so it is refused and only the cash entry
        // remains.
        QTest::newRow("paid: no more payments") << 0 << 100.0 << 1 << Typed{{0, ""}, {1, ""}} << "Cash 100.00/100.00" << 0.0
                                                << "The bill is paid: press Enter to receive it.";
        // Three guests: 10.00 / 3 is 3.33, 3.33 and what is left, 3.34; each share paid on its own.
        QTest::newRow("three shares, the last takes the rounding") << 2 << 10.0 << 3 << Typed{{0, "5"}, {1, ""}, {2, ""}}
                                                                   << "Cash 3.33/5.00, Card 3.33/3.33, Voucher 3.34/3.34" << 0.0 << "";
        // With 2 shares, the first share is 5.00, so a card payment of 6 is over that share even
        // though 10.00 is left.
        QTest::newRow("a card pays at most its share") << 2 << 10.0 << 2 << Typed{{1, "6"}} << "" << 10.0
                                                       << "Card takes at most what is left to pay (5.00).";
        // With no decimals, 1,000 / 3 gives shares of 333, and the last one is 1,000 - 666 = 334.
        QTest::newRow("whole money: whole shares") << 0 << 1000.0 << 3 << Typed{{0, ""}, {0, ""}, {0, ""}}
                                                   << "Cash 333.00/333.00, Cash 333.00/333.00, Cash 334.00/334.00" << 0.0 << "";
        // A received bill lowered and received again: the difference goes back in cash, in full.
        QTest::newRow("given back in cash") << 0 << -150.0 << 1 << Typed{{0, ""}} << "Cash -150.00/0.00" << 0.0 << "";
        QTest::newRow("given back: not by card") << 0 << -150.0 << 1 << Typed{{1, ""}} << "" << -150.0
                                                 << "150.00 is given back from the drawer: choose a cash method.";
    }
    void panel()
    {
        QFETCH(int, decimals);
        QFETCH(double, left);
        QFETCH(int, shares);
        QFETCH(Typed, typed);
        QFETCH(QString, entries);
        QFETCH(double, remaining);
        QFETCH(QString, refusal);
        SetMoneyDecimals(decimals);
        // Each row starts with a fresh draft at its own decimals, amount left and share count.
        PaymentDraft d(methods(), left);
        QVERIFY(!d.setShares(shares).refused());
        QCOMPARE(d.shares(), shares);
        Refusal last;
        for (const auto &[method, amount] : typed)
            last = d.add(method, amount);
        QCOMPARE(last.message, refusal);
        QCOMPARE(entriesText(d.entries()), entries);
        QCOMPARE(d.remaining(), remaining);
        // covered is checked to be true exactly when remaining is zero, so the -150.00 row must
        // not count as covered.
        QCOMPARE(d.covered(), remaining == 0);
    }

    void sharesAreSetBeforePaying()
    {
        PaymentDraft d(methods(), 90);
        // With one payment taken, the change of shares on the next line is refused.
        QVERIFY(!d.add(0, QStringLiteral("10")).refused());
        QCOMPARE(d.setShares(3).message,
                 QStringLiteral("Shares are set before the first payment: remove the payments taken to change them."));
        d.removeLast();
        QVERIFY(!d.setShares(3).refused());
        // After removeLast no payment is left, so 3 shares of 90 give 30 each.
        QCOMPARE(d.shareRemaining(), 30.0);
        // A share count of 0 is refused because it is outside 1 to 50.
        QCOMPARE(d.setShares(0).message, QStringLiteral("The bill can be split into 1 to 50 shares."));
    }

    // Cash and card on one bill: each payment stored with who took it, the
    // invoice received for its due, its stock moved once.
    void receiveWithPayments()
    {
        SetMoneyDecimals(2);
        // 2 × 1,150 makes 2,300 due.
        const qint64 n = saved({{QStringLiteral("201"), QStringLiteral("2")}}, QStringLiteral("P1"));  // 2 x 1150
        QVERIFY(n > 0);
        const AmountDue due = InvoiceAmountDue(db(), n);
        QCOMPARE(due.due, 2300.0);
        QCOMPARE(due.left, 2300.0);
        PaymentDraft d(PayMethods(db()), due.left);
        QVERIFY(!d.add(1, QStringLiteral("1000")).refused());   // Card
        QVERIFY(!d.add(0, QStringLiteral("1500")).refused());   // Cash, 200 change
        // Cash 1,500 against the 1,300 left after the card gives 200 in change.
        QCOMPARE(d.lastChange(), 200.0);
        const double before = stock(QStringLiteral("S002"), 2);
        // due.left is passed as the amount the screen showed, and the receive checks it against
        // what is left now. The Actor's 3 and TILL-A appear as UID and CompN in the stored rows.
        const Received r = ReceiveInvoice(db(), n, d.entries(), due.left, Actor{3, QStringLiteral("TILL-A")});
        QVERIFY2(!r.refused(), qPrintable(r.message));
        QCOMPARE(r.amount, 2300.0);
        QCOMPARE(storedPayments(n), QStringLiteral("Card 1,000.00/1,000.00/0.00 by 3 at TILL-A, Cash 1,300.00/1,500.00/200.00 by 3 at TILL-A"));
        // Casting to text and dropping ".0" makes the check the same whether Rec is stored as a
        // real or an integer.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CAST(Rec AS TEXT) || '|' || CAST(Locked AS TEXT) FROM InvM WHERE InvNo = ?"), {n})
                     .toString().remove(QStringLiteral(".0")),
                 QStringLiteral("2300|0"));
        QVERIFY(before - stock(QStringLiteral("S002"), 2) > 0);
        QCOMPARE(InvoiceAmountDue(db(), n).left, 0.0);
        QCOMPARE(PaymentLines(InvoicePayments(db(), n)),
                 (QStringList{QStringLiteral("Card 1,000.00"), QStringLiteral("Cash 1,300.00 (tendered 1,500.00, change 200.00)")}));

        // Rcvd again with nothing left: no payment, the stock not moved again.
        const double after = stock(QStringLiteral("S002"), 2);
        // With nothing left, an empty receive is accepted, writes no payment and does not move the
        // stock again.
        QVERIFY(!ReceiveInvoice(db(), n, {}, 0, Actor{3, QStringLiteral("TILL-A")}).refused());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Payment WHERE InvNo = ?"), {n}), 2);
        QCOMPARE(stock(QStringLiteral("S002"), 2), after);
    }

    // A received invoice changed and received again pays (or gives back) the
    // difference, so its payments always add up to what it received.
    void receivedAgainAfterAChange()
    {
        const qint64 n = saved({{QStringLiteral("201"), QStringLiteral("1")}, {QStringLiteral("206"), QStringLiteral("1")}},
                               QStringLiteral("P2"));  // 1150 + 300
        QVERIFY(n > 0);
        // The first receive passes no payments and stores one full cash payment, taken as
        // Actor::current (the "by 0" row below).
        QVERIFY(!ReceiveInvoice(db(), n).refused());
        // A discount of 200 brings the bill to 1,250 against 1,450 received, so -200 is left. A
        // discount of 50 brings it to 1,400 against 1,250, so 150 is left.
        for (const auto &[discount, given] : {std::pair{200.0, -200.0}, std::pair{50.0, 150.0}}) {
            // Locked is set back to 1 by hand, as for a bill that was changed after it was
            // received.
            execute(db(), QStringLiteral("UPDATE InvM SET Disc = ?, Locked = 1 WHERE InvNo = ?"), {discount, n});
            const AmountDue due = InvoiceAmountDue(db(), n);
            QCOMPARE(due.left, given);
            PaymentDraft d(PayMethods(db()), due.left);
            QVERIFY(!d.add(0, {}).refused());
            const Received r = ReceiveInvoice(db(), n, d.entries(), due.left, Actor{1, QStringLiteral("TILL-A")});
            QVERIFY2(!r.refused(), qPrintable(r.message));
            // After each round the payments add up to the bill: 1,450 minus the discount.
            QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Amount) FROM Payment WHERE InvNo = ?"), {n}).toDouble(), 1450.0 - discount);
            QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), 1450.0 - discount);
        }
        QCOMPARE(storedPayments(n), QStringLiteral("Cash 1,450.00/1,450.00/0.00 by 0 at %1, Cash -200.00/0.00/200.00 by 1 at TILL-A, "
                                                   "Cash 150.00/150.00/0.00 by 1 at TILL-A")
                                        .arg(Actor::current().workstation));
    }

    // What the receive itself refuses, whatever a screen let through: nothing is written.
    void receiveRefusals_data()
    {
        QTest::addColumn<QList<PaymentEntry>>("payments");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("refusal");
        const QString left = QStringLiteral("The invoice %1 has 1,150.00 left to pay now, not 1,000.00: it was paid or changed on another "
                                            "workstation. Nothing was received.");
        // Each entry carries the method id, an empty name, the cash flag, the amount and the
        // tendered amount. Here 1,000 is expected, but the invoice has 1,150 left.
        QTest::newRow("another amount left than shown") << QList<PaymentEntry>{{1, {}, true, 1000, 1000}} << 1000.0 << left;
        QTest::newRow("payments short of the bill") << QList<PaymentEntry>{{1, {}, true, 1000, 1000}} << 1150.0
                                                    << "The payments (1,000.00) do not pay what the invoice has left to pay (1,150.00).";
        // The name is left empty, yet the message says Card, so the method's name comes from its
        // id.
        QTest::newRow("card handing over more") << QList<PaymentEntry>{{2, {}, false, 1150, 1200}} << 1150.0
                                                << "A payment of 1,150.00 in Card with 1,200.00 handed over cannot be taken.";
        QTest::newRow("cash short of what it pays") << QList<PaymentEntry>{{1, {}, true, 1150, 1000}} << 1150.0
                                                    << "A payment of 1,150.00 in Cash with 1,000.00 handed over cannot be taken.";
        QTest::newRow("no such method") << QList<PaymentEntry>{{9, {}, true, 1150, 1150}} << 1150.0
                                        << "The payment method 9 no longer exists.";
    }
    void receiveRefusals()
    {
        QFETCH(QList<PaymentEntry>, payments);
        QFETCH(double, expected);
        QFETCH(QString, refusal);
        // The data tag becomes part of the ticket, so each row saves its own invoice.
        const qint64 n = saved({{QStringLiteral("201"), QStringLiteral("1")}}, QStringLiteral("RR%1").arg(QTest::currentDataTag()));
        QVERIFY(n > 0);
        const Received r = ReceiveInvoice(db(), n, payments, expected, Actor{1, QStringLiteral("TILL-A")});
        QCOMPARE(r.message, refusal.contains(QLatin1String("%1")) ? refusal.arg(n) : refusal);
        // Counted over whole tables, which cleanup empties before each test, so any row written
        // here would show.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Payment")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RecipeQty")), 0);
        // A refused receive leaves the invoice locked.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 1);
    }

    // Two tills take payment for one bill at once: one receives it whole,
    // the other is refused; one set of payments, the stock moved once.
    void twoTillsPayOneBill()
    {
        const qint64 n = saved({{QStringLiteral("201"), QStringLiteral("1")}}, QStringLiteral("TT1"));
        QVERIFY(n > 0);
        const double before = stock(QStringLiteral("S002"), 2);
        // The lambda runs on each till with that till's own connection, t.db.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [n](Till &t) {
            const AmountDue due = InvoiceAmountDue(t.db, n);
            PaymentDraft d(PayMethods(t.db), due.left);
            // Till 1 picks index 0 (Cash), and till 2 picks index 1 (Card).
            d.add(t.number - 1, {});  // one by cash, one by card
            // Called once each till has read the amount left and built its draft, before either
            // receives.
            t.meet();
            return TillOutcome::of(ReceiveInvoice(t.db, n, d.entries(), due.left, Actor{t.number, QStringLiteral("TILL%1").arg(t.number)}));
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QCOMPARE(r.saves, 1);
        // The losing till had seen 1,150.00 left, but by then the other till had paid it, so 0.00
        // is left.
        QCOMPARE(r.refusals, QStringList{QStringLiteral("The invoice %1 has 0.00 left to pay now, not 1,150.00: it was paid or changed "
                                                        "on another workstation. Nothing was received.").arg(n)});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Payment WHERE InvNo = ?"), {n}), 1);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Amount) FROM Payment WHERE InvNo = ?"), {n}).toDouble(), 1150.0);
        const double used = before - stock(QStringLiteral("S002"), 2);
        // A further empty receive on the test's own connection must not move the stock again, so
        // the used amount stays the same.
        QVERIFY(!ReceiveInvoice(db(), n, {}, 0, Actor{}).refused());
        QCOMPARE(before - stock(QStringLiteral("S002"), 2), used);
    }
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
