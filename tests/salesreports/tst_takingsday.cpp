#include "common/money.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoicedraft.h"
#include "sales/invoiceview.h"
#include "sales/payments.h"
#include "sales/refund.h"
#include "sales/splitbill.h"
#include "salesreports/cashsale.h"
#include "salesreports/dailycash.h"
#include "salesreports/salereport.h"
#include "salesreports/takings.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;
using namespace qm::salesreports;

using Items = QList<QPair<QString, QString>>;  // code, quantity as typed

// One day of a café with cents, every way a bill can go: paid in cash, by
// card, in both, split between two bills, merged from two tables, refunded
// in part, cancelled, left open. The takings, the daily cash, the sale
// report, the cash sale and the stock agree with each other and with the
// figures worked out by hand below.
class TestTakingsDay : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    const Actor m_till{1, QStringLiteral("TILL1")};

    // A saved bill: order type 1 (dine-in, 16 % STS) at `table`, or 2 (take-away).
    qint64 bill(const QString &order, const QString &table, const QString &ticket, const Items &items)
    {
        InvoiceDraft d(db(), 1, true);
        d.setShift(1, QStringLiteral("1    Morning"));
        d.clear();
        d.setOrderType(order);
        if (!table.isEmpty())
            d.findTable(table);
        d.addTicket(ticket);
        d.findWaiter(QStringLiteral("1"));
        for (const auto &[code, quantity] : items)
            if (!d.enterItem(code).found || !d.saveLine(code, quantity).saved)
                return 0;
        const SaveResult r = d.save();
        return r.refusal.refused() ? 0 : r.invNo;
    }
    // Pays what is left: each (method index, amount typed) in turn, as on the panel.
    QString pay(qint64 invNo, const QList<QPair<int, QString>> &typed)
    {
        PaymentDraft d(PayMethods(db()), InvoiceAmountDue(db(), invNo).left);
        for (const auto &[method, amount] : typed)
            if (const Refusal r = d.add(method, amount); r.refused())
                return r.message;
        const Received r = ReceiveInvoice(db(), invNo, d.entries(), d.left(), m_till);
        return r.message;
    }
    double sum(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toDouble(); }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
        SetMoneyDecimals(2);
        // Black tea (no recipe) at a price with cents.
        execute(db(), QStringLiteral("UPDATE MenuItem SET SPrice = 2.75 WHERE MCode = '404'"));
    }
    void cleanupTestCase()
    {
        SetMoneyDecimals(0);
        m_db.reset();
    }

    void aDayAgrees()
    {
        const QDate today = QDate::currentDate();
        const QMap<QString, double> stockBefore = StockFigures(db());

        // A: take-away 1,150.00 + 2 x 2.75 = 1,155.50, cash exact.
        const qint64 a = bill(QStringLiteral("2"), {}, QStringLiteral("D1"), {{"201", "1"}, {"404", "2"}});
        QVERIFY(a > 0);
        QCOMPARE(pay(a, {{0, {}}}), QString());
        // B: 2 x 300.00 = 600.00 by card.
        const qint64 b = bill(QStringLiteral("2"), {}, QStringLiteral("D2"), {{"402", "2"}});
        QCOMPARE(pay(b, {{1, {}}}), QString());
        // C: 3 x 2.75 + 300.00 = 308.25: 100.00 by card, the rest in cash from 500.00 (291.75 change).
        const qint64 c = bill(QStringLiteral("2"), {}, QStringLiteral("D3"), {{"404", "3"}, {"206", "1"}});
        QCOMPARE(pay(c, {{1, QStringLiteral("100")}, {0, QStringLiteral("500")}}), QString());

        // D: table 5, 2 burgers and a cappuccino, 2,600.00 + 416.00 STS; the
        // cappuccino split off to D2 (300.00 + 48.00), paid by card; D
        // (2,300.00 + 368.00) in cash.
        const qint64 d = bill(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("D4"), {{"201", "2"}, {"402", "1"}});
        QVERIFY(d > 0);
        const SplitResult split = MoveLines(db(), d, LoadForEdit(db(), d, true).stamp, {{2, 1}}, m_till);
        QVERIFY2(!split.refused(), qPrintable(split.message));
        const qint64 d2 = split.newInvNo;
        QCOMPARE(InvoiceAmountDue(db(), d).left, 2668.0);
        QCOMPARE(InvoiceAmountDue(db(), d2).left, 348.0);
        QCOMPARE(pay(d2, {{1, {}}}), QString());
        QCOMPARE(pay(d, {{0, {}}}), QString());

        // E (table 6, chips 300.00) and F (table 7, 2 teas 5.50) join: F
        // merged into E, 305.50 + 48.88 STS = 354.38, in cash.
        const qint64 e = bill(QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("D5"), {{"206", "1"}});
        const qint64 f = bill(QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("D6"), {{"404", "2"}});
        QVERIFY(e > 0 && f > 0);
        const MergeResult merged = MergeInvoices(db(), e, LoadForEdit(db(), e, true).stamp, f, LoadForEdit(db(), f, true).stamp, m_till);
        QVERIFY2(!merged.refused(), qPrintable(merged.message));
        QCOMPARE(InvoiceAmountDue(db(), e).left, 354.38);
        QCOMPARE(pay(e, {{0, {}}}), QString());

        // G: take-away burger and chips, 1,450.00 in cash; the chips refunded in cash (300.00).
        const qint64 g = bill(QStringLiteral("2"), {}, QStringLiteral("D7"), {{"201", "1"}, {"206", "1"}});
        QCOMPARE(pay(g, {{0, {}}}), QString());
        RefundRequest refund;
        refund.invNo = g;
        refund.lines = {{2, 1}};
        refund.reason = QStringLiteral("Cold chips");
        refund.method = 1;
        const RefundDone refunded = RefundInvoice(db(), refund, m_till);
        QVERIFY2(!refunded.refused(), qPrintable(refunded.message));
        QCOMPARE(refunded.amount, 300.0);

        // H: cancelled (300.00); I: left open (300.00).
        const qint64 h = bill(QStringLiteral("2"), {}, QStringLiteral("D8"), {{"402", "1"}});
        QCOMPARE(CancelInvoice(db(), h, m_till), Standing::Open);
        const qint64 i = bill(QStringLiteral("2"), {}, QStringLiteral("D9"), {{"206", "1"}});
        QVERIFY(i > 0);

        // By hand: bills A, B, C, D, D2, E, G, I (F merged away, H cancelled).
        const double total = 1155.50 + 600 + 308.25 + 2300 + 300 + 305.50 + 1450 + 300;  // 6,719.25
        const double sts = 368 + 48 + 48.88;                                              // 464.88
        const double sold = total + sts;                                                  // 7,184.13
        const double received = sold - 300;                                               // all but I
        const double cash = 1155.50 + 208.25 + 2668 + 354.38 + 1450;                      // 5,836.13
        const double card = 600 + 100 + 348;                                              // 1,048.00
        QCOMPARE(RoundMoney(cash + card), RoundMoney(received));

        const Takings t = TakingsOf(db(), {today, today, 0});
        QCOMPARE(t.sales.invoices, 8);
        QCOMPARE(RoundMoney(t.sales.total), RoundMoney(total));
        QCOMPARE(RoundMoney(t.sales.tax), RoundMoney(sts));
        QCOMPARE(RoundMoney(t.sales.sold), RoundMoney(sold));
        QCOMPARE(t.sales.cancelled, 1);
        QCOMPARE(t.refunds, 1);
        QCOMPARE(t.refunded, 300.0);
        QCOMPARE(RoundMoney(t.paid), RoundMoney(received));
        QCOMPARE(t.methods.size(), 2);
        QCOMPARE(RoundMoney(t.methods[0].amount), RoundMoney(cash));
        QCOMPARE(RoundMoney(t.methods[0].tendered), RoundMoney(cash + 291.75));
        QCOMPARE(t.methods[0].change, 291.75);
        QCOMPARE(RoundMoney(t.methods[1].amount), RoundMoney(card));
        QCOMPARE(RoundMoney(t.cashExpected), RoundMoney(cash - 300));
        QCOMPARE(t.openInvoices, 1);
        QCOMPARE(t.openAmount, 300.0);

        // The sale report and the cash sale say the same.
        const SaleFigures figures = SaleFiguresOf(db(), today, today);
        QCOMPARE(RoundMoney(figures.sold), RoundMoney(sold));
        QCOMPARE(RoundMoney(figures.received), RoundMoney(received));
        QCOMPARE(figures.cancelled, 1);
        const CashStrip strip = CashSaleTotals(db(), today, today);
        QCOMPARE(strip.records, 8);
        QCOMPARE(RoundMoney(strip.total), RoundMoney(total));
        QCOMPARE(RoundMoney(strip.sts), RoundMoney(sts));
        QCOMPARE(RoundMoney(strip.received), RoundMoney(received));
        QCOMPARE(RoundMoney(CashSaleTotals(db(), today, today, 2).methodPaid), RoundMoney(card));

        // The daily cash closes the day on the same figures.
        RefreshDailyCash(db(), today, QTime(23, 0), 1);
        QCOMPARE(sum(QStringLiteral("SELECT InvNo FROM DailyCash WHERE Dat = ?"), {today}), 8.0);
        QCOMPARE(RoundMoney(sum(QStringLiteral("SELECT Net FROM DailyCash WHERE Dat = ?"), {today})), RoundMoney(sold));
        QCOMPARE(RoundMoney(sum(QStringLiteral("SELECT Rec FROM DailyCash WHERE Dat = ?"), {today})), RoundMoney(received));
        // Every invoice's payments add up to what it received.
        QCOMPARE(sum(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE ABS(COALESCE(Rec, 0) - COALESCE((SELECT SUM(Amount) FROM Payment "
                                    "WHERE Payment.InvNo = InvM.InvNo), 0)) > 0.001")),
                 0.0);

        // Stock: the kitchen's potatoes (250 g a portion of chips) went for
        // C's, E's and G's chips less G's refunded ones; nothing for the open
        // or the cancelled bill; and a full recount finds the same figures.
        const QMap<QString, double> stockAfter = StockFigures(db());
        QCOMPARE(stockBefore.value(QStringLiteral("S001@2")) - stockAfter.value(QStringLiteral("S001@2")), 2 * 250.0);
        RecountAllStock(db());
        QCOMPARE(StockDifference(stockAfter, StockFigures(db())), QString());
    }
};

QTEST_MAIN(TestTakingsDay)
#include "tst_takingsday.moc"
