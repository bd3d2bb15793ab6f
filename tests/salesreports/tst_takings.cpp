/*
 * Checks the day's takings against a small café's data set. initTestCase writes invoices, payments
 * and refunds straight into the tables through the invoice, pay and refund helpers, and every test
 * then reads that same fixed data for one day. figuresOfTheDay compares TakingsOf, whole day and
 * morning, with hand-worked figures. sameAsTheSaleReports and methodFilter hold it to the cash
 * sale strip, sale figures, daily cash row and method-filtered lists. linesAndPrintouts checks the
 * flattened lines and both page layouts. Money runs at two decimals; cashOverShort changes that
 * per row and restores it before comparing.
 */
#include "common/money.h"
#include "common/report/engine.h"
#include "common/report/painter.h"
#include "db/query.h"
#include "salesreports/cashsale.h"
#include "salesreports/dailycash.h"
#include "salesreports/report/takingspage.h"
#include "salesreports/salereport.h"
#include "salesreports/takings.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include <QtTest>

using namespace qm;
using namespace qm::salesreports;

// The day's takings: sales, refunds, cancellations and payments of a day
// and shift, against a hand computation and the sale reports' own figures.
class TestTakings : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // The day every figure is worked for; invoice 6 and refund 4 sit on the day before, so they
    // show whether the date filter holds.
    const QDate day{2024, 5, 10};

    // Writes one line per (code, rate, qty) tuple, with SNO numbered from 1. Each line copies name
    // and cost from MenuItem but sells at the given rate. NTotal is the plain sum of rate * qty,
    // before tax and discount; for example, invoice 1 gives 2 * 11.50 + 2 * 3.25 = 29.50. The
    // header starts with Rec 0 and Locked 1, so an invoice stays open until pay is called.
    void invoice(qint64 n, const QDate &on, int shift, bool cancelled, double disc, double stax,
                 const QList<std::tuple<QString, double, int>> &lines)
    {
        double total = 0;
        int sno = 0;
        for (const auto &[code, rate, qty] : lines) {
            execute(db(), QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) "
                                         "SELECT ?, ?, MCode, MName, Cost, ?, ?, ?, 0 FROM MenuItem WHERE MCode = ?"),
                    {n, ++sno, rate, qty, rate * qty, code});
            total += rate * qty;
        }
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Disc, Stax, "
                                     "ServiceCh, Rec, UID, Locked, Cancelled) VALUES (?, ?, ?, 0, 2, 1, ?, 1, ?, ?, ?, ?, 0, 0, 1, 1, ?)"),
                {n, on, QTime(12, 0), shift, QString::number(n), total, disc, stax, cancelled ? 1 : 0});
    }
    // A payment as receiving stores it; the invoice's received amount follows its payments.
    void pay(qint64 invNo, int method, double amount, double tendered, int user)
    {
        // ChangeGiven is derived as tendered minus amount, e.g. 50.00 handed over for 20.00 gives
        // 30.00 change.
        execute(db(), QStringLiteral("INSERT INTO Payment (InvNo, PMID, Amount, Tendered, ChangeGiven, UID, CompN, Dat, PayTime) "
                                     "VALUES (?, ?, ?, ?, ?, ?, 'TILL1', ?, ?)"),
                {invNo, method, amount, tendered, tendered - amount, user, day, QTime(13, 0)});
        // Rec is recomputed as the sum of all the invoice's payments, so a second payment adds to
        // the first instead of replacing it; the InvM row must already exist for this to take
        // effect.
        execute(db(), QStringLiteral("UPDATE InvM SET Rec = (SELECT SUM(Amount) FROM Payment WHERE Payment.InvNo = InvM.InvNo), "
                                     "Locked = 0 WHERE InvNo = ?"),
                {invNo});
    }
    // Refunds are keyed by their own date and shift, not the invoice's, and always carry the same
    // reason and till name.
    void refund(qint64 rfNo, const QDate &on, int shift, int user, qint64 invNo, int method, double amount)
    {
        execute(db(), QStringLiteral("INSERT INTO RefundM (RfNo, Dat, RTime, SIT, UID, InvNo, PMID, Amount, Reason, CompN) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Cold', 'TILL1')"),
                {rfNo, on, QTime(14, 0), shift, user, invNo, method, amount});
    }
    // The fixture's user 1 name is read at run time, so the expected strings write ADMIN and swap
    // it in before comparing.
    QString admin() const { return scalar(db(), QStringLiteral("SELECT Name FROM USR WHERE UID = 1")).toString(); }

private slots:
    // Builds the shared data once. Every pay follows its invoice, because the update in pay needs
    // the InvM row. Invoice 3 is left unpaid so it counts as open, and invoice 4 is cancelled so
    // it drops out of sales.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
        // Two decimals for the whole run; cashOverShort is the only test that changes it, and it
        // sets it back.
        SetMoneyDecimals(2);
        // A third method outside the drawer, giving the Voucher row; its 6.00 shows up under
        // payments but not in the cash expected.
        execute(db(), QStringLiteral("INSERT INTO PayMethod (PMID, MethodName, InDrawer) VALUES (3, 'Voucher', 0)"));
        // A second user, so the per-user rows split: Nadia takes invoice 5's voucher and gives
        // refund 1.
        execute(db(), QStringLiteral("INSERT INTO USR (UID, Name, PW, Details, Login) VALUES (7, 'Nadia', '', '', '')"));
        // 1: morning, 29.50 + 4.72 STS = 34.22: 20.00 cash (50.00 handed over), the rest by card.
        invoice(1, day, 1, false, 0, 4.72, {{QStringLiteral("201"), 11.50, 2}, {QStringLiteral("402"), 3.25, 2}});
        pay(1, 1, 20.00, 50.00, 1);
        pay(1, 2, 14.22, 14.22, 1);
        // 2: evening, 13.50 - 1.35 off = 12.15 by card.
        invoice(2, day, 2, false, 1.35, 0, {{QStringLiteral("101"), 4.50, 3}});
        pay(2, 2, 12.15, 12.15, 1);
        // 3: morning, open: 11.50 + 1.84 STS = 13.34.
        invoice(3, day, 1, false, 0, 1.84, {{QStringLiteral("201"), 11.50, 1}});
        // 4: morning, cancelled: 3.25.
        invoice(4, day, 1, true, 0, 0, {{QStringLiteral("402"), 3.25, 1}});
        // 5: evening, 6.00 by voucher, taken by Nadia.
        invoice(5, day, 2, false, 0, 0, {{QStringLiteral("206"), 3.00, 2}});
        pay(5, 3, 6.00, 6.00, 7);
        // 6: the day before, 100.00 cash: not this day's.
        invoice(6, day.addDays(-1), 1, false, 0, 0, {{QStringLiteral("201"), 100.00, 1}});
        pay(6, 1, 100.00, 100.00, 1);
        // Refunds count on their own day: 3.25 cash back by Nadia in the evening,
        // 1.50 to a card and 5.00 cash (of yesterday's bill) in the morning, and one yesterday.
        refund(1, day, 2, 7, 1, 1, 3.25);
        refund(2, day, 1, 1, 2, 2, 1.50);
        refund(3, day, 1, 1, 6, 1, 5.00);
        refund(4, day.addDays(-1), 1, 1, 6, 1, 40.00);
    }
    void cleanupTestCase()
    {
        // Money decimals go back to zero before the database is dropped.
        SetMoneyDecimals(0);
        m_db.reset();
    }

    // Each string packs one group of fields in the order given beside its column. For all shifts,
    // sales are invoices 1, 2, 3 and 5: total 60.50, plus 6.56 tax, less 1.35, gives 65.71. Cash
    // expected is 20.00 cash in, less 3.25 and 5.00 cash refunds, which is 11.75.
    void figuresOfTheDay_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("sales");     // invoices, total, tax, discount, G.Total; cancelled
        QTest::addColumn<QString>("methods");   // name payments amount tendered change refunds refunded
        QTest::addColumn<QString>("people");
        QTest::addColumn<QString>("shifts");
        QTest::addColumn<QString>("totals");    // payments paid refunds refunded cash-expected open
        QTest::newRow("all shifts") << 0
            << "4 60.50 6.56 1.35 65.71; 1 3.25"
            << "Cash 1 20.00 50.00 30.00 2 8.25|Card 2 26.37 26.37 0.00 1 1.50|Voucher 1 6.00 6.00 0.00 0 0.00"
            << "ADMIN 3 46.37 6.50|Nadia 1 6.00 3.25"
            << "Morning 2 47.56 34.22 6.50|Evening 2 18.15 18.15 3.25"
            << "4 52.37 3 9.75 11.75 1 13.34";
        // Morning only: invoices 1 and 3 with 41.00 total. Cash expected is 20.00 less the 5.00
        // cash refund, which is 15.00. The evening's 3.25 cash refund is excluded.
        QTest::newRow("morning") << 1
            << "2 41.00 6.56 0.00 47.56; 1 3.25"
            << "Cash 1 20.00 50.00 30.00 1 5.00|Card 1 14.22 14.22 0.00 1 1.50|Voucher 0 0.00 0.00 0.00 0 0.00"
            << "ADMIN 2 34.22 6.50"
            << "Morning 2 47.56 34.22 6.50"
            << "2 34.22 2 6.50 15.00 1 13.34";
    }
    void figuresOfTheDay()
    {
        QFETCH(int, shift);
        QFETCH(QString, sales);
        QFETCH(QString, methods);
        QFETCH(QString, people);
        QFETCH(QString, shifts);
        QFETCH(QString, totals);
        // Every amount is formatted to two places, so float sums compare as text and not bit for
        // bit.
        auto m = [](double v) { return QString::number(v, 'f', 2); };
        const Takings t = TakingsOf(db(), {day, day, shift});
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5; %6 %7")
                     .arg(t.sales.invoices).arg(m(t.sales.total), m(t.sales.tax), m(t.sales.discount), m(t.sales.sold))
                     .arg(t.sales.cancelled).arg(m(t.sales.voids)),
                 sales);
        QStringList got;
        for (const MethodTakings &x : t.methods)
            got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(x.name).arg(x.payments).arg(m(x.amount), m(x.tendered), m(x.change))
                       .arg(x.refunds).arg(m(x.refunded));
        QCOMPARE(got.join(QLatin1Char('|')), methods);
        got.clear();
        for (const PersonTakings &x : t.users)
            got << QStringLiteral("%1 %2 %3 %4").arg(x.name).arg(x.payments).arg(m(x.amount), m(x.refunded));
        // people holds the ADMIN placeholder, replaced with the fixture's name before comparing.
        QCOMPARE(got.join(QLatin1Char('|')), QString(people).replace(QStringLiteral("ADMIN"), admin()));
        got.clear();
        for (const ShiftTakings &x : t.shifts)
            got << QStringLiteral("%1 %2 %3 %4 %5").arg(x.name).arg(x.invoices).arg(m(x.sold), m(x.paid), m(x.refunded));
        QCOMPARE(got.join(QLatin1Char('|')), shifts);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(t.payments).arg(m(t.paid)).arg(t.refunds).arg(m(t.refunded), m(t.cashExpected))
                     .arg(t.openInvoices).arg(m(t.openAmount)),
                 totals);
        // What was paid and what is open make up what was sold.
        QCOMPARE(RoundMoney(t.paid + t.openAmount), t.sales.sold);
    }

    // Runs over all shifts, so each other report must agree with the whole day.
    void sameAsTheSaleReports()
    {
        // The cash sale strip, the sale figures and the daily cash row of the
        // same day say the same, to the cent.
        const Takings t = TakingsOf(db(), {day, day, 0});
        const CashStrip strip = CashSaleTotals(db(), day, day);
        QCOMPARE(t.sales.sold, strip.sold);
        QCOMPARE(t.sales.total, strip.total);
        QCOMPARE(t.sales.tax, strip.sts);
        QCOMPARE(t.sales.discount, strip.discount);
        QCOMPARE(t.paid, strip.received);
        QCOMPARE(t.sales.invoices, SaleFiguresOf(db(), day, day).invoices);
        // Builds the day's DailyCash row first, since the row is found through its SNO for that
        // date.
        RefreshDailyCash(db(), day, QTime(23, 0), 1);
        const DailyCashDay d = DailyCashRow(db(), scalar(db(), QStringLiteral("SELECT SNO FROM DailyCash WHERE Dat = ?"), {day}).toLongLong());
        QCOMPARE(d.net, t.sales.sold);
        QCOMPARE(d.invoices, t.sales.invoices);
        // The DailyCash row is removed so no other test sees it.
        execute(db(), QStringLiteral("DELETE FROM DailyCash"));
    }

    // The counted cash against the cash expected, as the daily cash shows it.
    void cashOverShort_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("text");
        // 2000.05 expected minus 1990.00 counted is 10.05, shown as short. Counted above expected
        // reads as over, and 0.3 against 0.1 + 0.2 must round to an even 0.00 with no sign word.
        QTest::newRow("short by cents") << 2 << 1990.0 << 2000.05 << "10.05 short";
        QTest::newRow("over") << 2 << 1234.5 << 1000.0 << "234.50 over";
        QTest::newRow("even, after float noise") << 2 << 0.3 << 0.1 + 0.2 << "0.00";
        // Even with zero money decimals, the expected text keeps two places and a thousands
        // separator: 3200 - 1990 = 1210.
        QTest::newRow("whole money, short") << 0 << 1990.0 << 3200.0 << "1,210.00 short";
    }
    void cashOverShort()
    {
        QFETCH(int, decimals);
        QFETCH(double, counted);
        QFETCH(double, expected);
        QFETCH(QString, text);
        SetMoneyDecimals(decimals);
        const QString got = CashOverShortText(CashOverShort(counted, expected));
        // Decimals are restored before QCOMPARE, because a failing compare returns early and would
        // leave them changed for later tests.
        SetMoneyDecimals(2);
        QCOMPARE(got, text);
    }

    // The cash sale list and the sale report narrowed to the invoices a method paid (in part).
    void methodFilter_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("listed");    // the cash sale list's invoices
        QTest::addColumn<QString>("figures");   // records, total, G.Total, received; paid in the method
        QTest::addColumn<int>("lines");         // the sale report's lines
        QTest::addColumn<QString>("strip");     // the end of the cash sale strip
        // Method 0 means no filter: invoices listed newest first, open invoice 3 included and
        // cancelled invoice 4 left out. Lines are 2 + 1 + 1 + 1 = 5.
        QTest::newRow("all") << 0 << "5 3 2 1" << "4 60.50 65.71 52.37; 0.00" << 5 << "Net Received : 52.37";
        QTest::newRow("cash") << 1 << "1" << "1 29.50 34.22 34.22; 20.00" << 2 << "Net Received : 34.22        Paid by Cash : 20.00";
        // Card paid in part on invoice 1 and in full on invoice 2, so both whole invoices are
        // listed: 29.50 + 13.50 = 43.00 total, 34.22 + 12.15 = 46.37 G.Total. Only 14.22 + 12.15 =
        // 26.37 counts as paid by card.
        QTest::newRow("card") << 2 << "2 1" << "2 43.00 46.37 46.37; 26.37" << 3 << "Net Received : 46.37        Paid by Card : 26.37";
        QTest::newRow("voucher") << 3 << "5" << "1 6.00 6.00 6.00; 6.00" << 1 << "Net Received : 6.00        Paid by Voucher : 6.00";
    }
    void methodFilter()
    {
        QFETCH(int, method);
        QFETCH(QString, listed);
        QFETCH(QString, figures);
        QFETCH(int, lines);
        QFETCH(QString, strip);
        auto m = [](double v) { return QString::number(v, 'f', 2); };
        // The list's first column holds the invoice number, read back in query order.
        const GridQuery list = CashSaleList(day, day, method);
        Query q(db());
        q.exec(list.sql, list.binds);
        QStringList numbers;
        while (q.next())
            numbers << q.value(0).toString();
        QCOMPARE(numbers.join(QLatin1Char(' ')), listed);
        const GridQuery printed = CashSaleReport(day, day, method);
        // The printed report must have exactly one row per listed invoice.
        QCOMPARE(report::load(db(), printed.sql, printed.binds).rows.size(), numbers.size());
        const CashStrip c = CashSaleTotals(db(), day, day, method);
        // Only the date range and method are set; the three middle fields stay zero.
        const SaleFilter f{day, day, 0, 0, 0, method};
        QCOMPARE(QStringLiteral("%1 %2 %3 %4; %5").arg(c.records).arg(m(c.total), m(c.sold), m(c.received), m(MethodPaidOf(db(), f))),
                 figures);
        QCOMPARE(c.methodPaid, MethodPaidOf(db(), f));
        // A method filter adds a Paid by part after Net Received; no filter ends the strip at Net
        // Received.
        QVERIFY2(c.text().endsWith(strip), qPrintable(c.text()));
        const GridQuery sold = SaleList(f);
        QCOMPARE(report::load(db(), sold.sql, sold.binds).rows.size(), lines);
        const GridQuery grouped = SaleGroupedReport(f);
        double net = 0;
        for (const QVariantList &r : report::load(db(), grouped.sql, grouped.binds).rows)
            net += r[9].toDouble();
        QCOMPARE(m(net), m(c.total));
    }

    void linesAndPrintouts()
    {
        const TakingsFilter f{day, day, 0};
        const Takings t = TakingsOf(db(), f);
        QStringList lines;
        for (const QVariantList &r : TakingsLines(t))
            lines << QStringLiteral("%1|%2|%3|%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), QString::number(r[3].toDouble(), 'f', 2));
        const QString a = admin();
        // Per-user lines are payments less refunds given: 46.37 - 6.50 = 39.87 for user 1 and 6.00
        // - 3.25 = 2.75 for Nadia. Refunds per method count 3.25 + 5.00 = 8.25 cash and 1.50 card.
        QCOMPARE(lines, (QStringList{
                            "Sales|Total|4|60.50", "Sales|Service charge||0.00", "Sales|STS||6.56", "Sales|Discount||1.35",
                            "Sales|Net sale (G.Total)|4|65.71", "Cancelled|Cancelled invoices|1|3.25", "Refunds|Refunds|3|9.75",
                            "Refunds|Paid back in Cash|2|8.25", "Refunds|Paid back in Card|1|1.50", "Payments|Cash|1|20.00",
                            "Payments|Cash tendered||50.00", "Payments|Cash change given||30.00", "Payments|Card|2|26.37",
                            "Payments|Voucher|1|6.00", "Payments|Total paid|4|52.37", "By user|" + a + "|3|39.87",
                            "By user|Nadia|1|2.75", "By shift|Morning|2|47.56", "By shift|Evening|2|18.15",
                            "Drawer|Cash expected in the drawer||11.75", "Open|Open invoices left|1|13.34"}));
        // Both printouts carry every line, as the screen shows them.
        for (const bool roll : {false, true}) {
            // Built twice, once per page layout, named a4 and roll when saved.
            const report::PageModel pages = TakingsPages(db(), t, f, {}, roll);
            const QString text = pages.allText();
            const QString out = qEnvironmentVariable("QM_SCREENSHOTS");
            // PDFs are written only when QM_SCREENSHOTS names a folder; otherwise just the text is
            // checked.
            if (!out.isEmpty()) {
                QDir().mkpath(out);
                QVERIFY(report::writePdf(pages, QDir(out).filePath(roll ? QStringLiteral("takings-roll.pdf") : QStringLiteral("takings-a4.pdf"))));
            }
            // The whole day's takings must fit on one page in both layouts.
            QCOMPARE(pages.pages.size(), 1);
            for (const char *want : {"DAY'S TAKINGS", "Date: 10-May-2024", "Shift: All", "Net sale (G.Total)", "65.71",
                                     "Cash expected in the drawer", "11.75", "Open invoices left", "13.34", "Paid back in Card"})
                QVERIFY2(text.contains(QLatin1String(want)), qPrintable(QString::fromLatin1(want) + QStringLiteral(" in ") + text));
        }
        // A two-day range with the morning shift and its name passed in: the header must show both
        // dates and the given shift label.
        const QString morning = TakingsPages(db(), TakingsOf(db(), {day, day.addDays(1), 1}), {day, day.addDays(1), 1},
                                             QStringLiteral("Morning"), false).allText();
        QVERIFY(morning.contains(QLatin1String("From date: 10-May-2024  To date: 11-May-2024")));
        QVERIFY(morning.contains(QLatin1String("Shift: Morning")));
    }
};

// Creates the application object and runs every private slot in order, so initTestCase fills the
// data before any test reads it.
QTEST_MAIN(TestTakings)
#include "tst_takings.moc"
