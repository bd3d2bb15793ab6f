/*
 * Exercises the sale report queries, the daily cash bookkeeping and the period summary against a
 * test database built once in initTestCase, holding five known invoices and one expense. Most list
 * checks take a returned GridQuery, cut its SQL before the first " ORDER BY ", and wrap it in an
 * outer SELECT that counts or sums the rows with the query's own binds. Slots that add invoices of
 * their own use other dates and invoice numbers. They delete those invoices and their DailyCash
 * rows at the end, so later slots see the shared fixture again. QtTest runs the slots in
 * declaration order, and the mode-of-sale checks expect only the fixture's March 2024 invoices to
 * remain by then.
 */
#include "common/format.h"
#include "common/helpers.h"
#include "common/report/textmetrics.h"
#include "db/query.h"
#include "reports/layouts.h"
#include "common/report/engine.h"
#include "common/report/painter.h"
#include "salesreports/cashsale.h"
#include "salesreports/dailycash.h"
#include "salesreports/modsale.h"
#include "db/connection.h"
#include "salesreports/salereport.h"
#include "salesreports/report/summarypage.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>

using namespace qm;
using namespace qm::salesreports;

// The cash sale list and daily cash, the sale report's lists and reports,
// and the period summary, on a small fixture of known invoices.
class TestSaleReports : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Reads the first column of the first row as a 64-bit integer; every caller passes a COUNT(*)
    // query.
    qint64 count(const QString &sql, const QVariantList &binds = {}) const { return scalar(db(), sql, binds).toLongLong(); }
    // Wraps everything before the first " ORDER BY " in SELECT COUNT(*) FROM (...) x and runs it
    // with the query's binds. A query without ORDER BY is wrapped whole, since section then
    // returns the full text.
    qint64 rows(const GridQuery &q) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM (") + q.sql.section(QStringLiteral(" ORDER BY "), 0, 0) + QStringLiteral(") x"),
                     q.binds);
    }
    // d2 is the day after d1, so the range (d1, d1) selects one fixture day and (d1, d2) selects
    // both.
    const QDate d1{2024, 3, 5}, d2{2024, 3, 6};

    // Writes each line as an Invoice row, copying the name and cost from MenuItem, then writes the
    // InvM header whose NTotal is the sum of rate times quantity. The shift goes into SIT, and
    // order 1 also gets table 3 while other orders get table 0. Locked is 1 only when nothing was
    // received and the invoice is not cancelled. A code missing from MenuItem inserts no line, yet
    // its amount still counts in NTotal.
    void invoice(qint64 n, const QDate &day, int shift, int order, double rec, bool cancelled, double disc, double stax,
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
        // WID, Persons and UID are fixed at 1 and ServiceCh at 0, so no fixture invoice carries a
        // service charge.
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Disc, Stax, "
                                     "ServiceCh, Rec, UID, Locked, Cancelled) VALUES (?, ?, ?, ?, ?, 1, ?, 1, ?, ?, ?, ?, 0, ?, 1, ?, ?)"),
                {n, day, QTime(12, 0), order == 1 ? 3 : 0, order, shift, QString::number(n), total, disc, stax, rec,
                 rec > 0 || cancelled ? 0 : 1, cancelled ? 1 : 0});
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        // The invoice helper copies names and costs from MenuItem, so the codes 101, 201 and 402
        // used below must exist in this menu.
        QM_CHECK(FillSmallCafe(m_db->db()));
        // 1: day 1, morning, dine-in, received: a burger and a cappuccino, 100 off, 184 STS.
        invoice(1, d1, 1, 1, 1334, false, 100, 184, {{QStringLiteral("201"), 1150, 1}, {QStringLiteral("402"), 300, 1}});
        // 2: day 1, evening, take-away, open: tomato soup.
        invoice(2, d1, 2, 2, 0, false, 0, 0, {{QStringLiteral("101"), 450, 2}});
        // 3: day 2, morning, take-away, open: the burger at another rate.
        invoice(3, d2, 1, 2, 0, false, 0, 0, {{QStringLiteral("201"), 1000, 1}});
        // 4: day 1, morning, cancelled: a cappuccino.
        invoice(4, d1, 1, 2, 0, true, 0, 0, {{QStringLiteral("402"), 300, 1}});
        // 5: day 1, without lines.
        invoice(5, d1, 1, 2, 0, false, 0, 0, {});
        // The period summary for d1 to d2 expects 200 of expenses, which is this one row.
        execute(db(), QStringLiteral("INSERT INTO ExpHead VALUES (1, 'Utilities')"));
        execute(db(), QStringLiteral("INSERT INTO Exp VALUES (1, ?, 1, 'Utilities', 'Gas', 200, 1)"), {d1});
    }
    void cleanupTestCase() { m_db.reset(); }

    // Of the five fixture invoices, invoice 4 is cancelled and invoice 5 has no lines, which
    // leaves 1, 2 and 3 over both days. On d1 alone, only invoices 1 and 2 remain.
    void cashSaleList()
    {
        // Cancelled invoices and those without lines are left out; open ones stay.
        QCOMPARE(rows(CashSaleList(d1, d2)), 3);
        QCOMPARE(rows(CashSaleList(d1, d1)), 2);
        QCOMPARE(rows(CashSaleReport(d1, d2)), 3);
    }

    // Sold rounds each bill to a whole amount: A gives 2099.60 → 2100, B gives 854.50 → 855, D
    // gives 1059.75 → 1060 and E gives 522.40 → 522. Rounding is the 0.75 that those steps add.
    void figuresOfOneDay()
    {
        // One day of cancelled, open, discounted and taxed invoices, with cents.
        const QDate day(2024, 5, 10);
        // A: received, 16 % STS on 1810: a bill of 2099.60, 2100 received.
        invoice(60, day, 1, 1, 2100, false, 0, 289.60, {{QStringLiteral("201"), 1150, 1}, {QStringLiteral("101"), 330, 2}});
        // B: open, 45.50 off 900: a bill of 854.50, 855 owed.
        invoice(61, day, 1, 2, 0, false, 45.50, 0, {{QStringLiteral("101"), 450, 2}});
        // C: cancelled.
        invoice(62, day, 1, 2, 0, true, 0, 0, {{QStringLiteral("402"), 300, 1}});
        // D: received, taxed and discounted: 1000 + 160 - 100.25, 1060 received.
        invoice(63, day, 2, 2, 1060, false, 100.25, 160, {{QStringLiteral("201"), 1000, 1}});
        // E: open, taxed: 450 + 72.40, 522 owed.
        invoice(64, day, 2, 2, 0, false, 0, 72.40, {{QStringLiteral("101"), 450, 1}});

        const SaleFigures f = SaleFiguresOf(db(), day, day);
        // Cancelled invoice C is left out of the count, and its 300 is reported as voids. The
        // total is 1810 + 900 + 1000 + 450 = 4160.
        QCOMPARE(f.invoices, 4);
        QCOMPARE(f.cancelled, 1);
        QCOMPARE(f.voids, 300.0);
        QCOMPARE(f.total, 4160.0);
        // Tax is 289.60 + 160 + 72.40 and discount is 45.50 + 100.25. Taxable sums the line totals
        // of the taxed invoices A, D and E: 1810 + 1000 + 450 = 3260.
        QCOMPARE(f.tax, 522.0);
        QCOMPARE(f.discount, 145.75);
        QCOMPARE(f.taxable, 3260.0);
        // The net sale is the total less the discount: 4160 − 145.75 = 4014.25.
        QCOMPARE(f.netSale(), 4014.25);
        QCOMPARE(f.sold, 2100.0 + 855 + 1060 + 522);
        // Only A and D were received, giving 2100 + 1060. Not received is the rest of sold, 855 +
        // 522.
        QCOMPARE(f.received, 3160.0);
        QCOMPARE(f.notReceived(), 1377.0);
        QCOMPARE(f.received + f.notReceived(), f.sold);
        // The figures balance: 4014.25 + 522 + 0 + 0.75 = 4537.
        QCOMPARE(f.netSale() + f.tax + f.serviceCharge + f.rounding(), f.sold);

        // The cash sale strip and its printed report give the same figures, to the cent.
        const QString strip = CashSaleTotals(db(), day, day).text();
        // G.Total is the sold figure, 4537. The trailing space in a pattern keeps, for example,
        // "Records : 4" from matching "Records : 40".
        for (const char *t : {"Records : 4 ", "TOTAL : 4,160.00 ", "Discount : 145.75 ", "Net.Sale : 4,014.25 ", "STS : 522.00 ",
                              "G.Total : 4,537.00 ", "Net Received : 3,160.00"})
            QVERIFY2(strip.contains(QLatin1String(t)), qPrintable(strip));
        const GridQuery cash = CashSaleReport(day, day);
        // Renders the rptcashSale layout over the report query's rows. Each figure below must then
        // appear in the page text, formatted by MoneyText.
        const QString printed = report::render(report::makeLayout(QStringLiteral("rptcashSale")), report::load(db(), cash.sql, cash.binds),
                                               QDate(2024, 5, 11)).allText();
        for (const double amount : {4160.0, 522.0, 145.75, 3160.0})
            QVERIFY2(printed.contains(MoneyText(amount)), qPrintable(MoneyText(amount)));

        // Daily cash: the net is what was sold, the received what was taken.
        QM_CHECK(RefreshDailyCash(db(), day, QTime(23, 0), 1));
        // The DailyCash row is found by its date, then read by its SNO.
        const DailyCashDay cashDay = DailyCashRow(db(), scalar(db(), QStringLiteral("SELECT SNO FROM DailyCash WHERE Dat = ?"), {day}).toLongLong());
        QCOMPARE(cashDay.invoices, 4);
        // Net equals sold, and the difference is received less net: 3160 − 4537 = −1377.
        QCOMPARE(cashDay.net, f.sold);
        QCOMPARE(cashDay.received, f.received);
        QCOMPARE(cashDay.sts, f.tax);
        QCOMPARE(cashDay.difference, -f.notReceived());

        // The printed summary: the same figures, and the page adds up.
        const PeriodSummary s = SummaryFigures(db(), day, day);
        const report::PageModel summaryPage = SummaryPage(s, QStringLiteral("Quillmark Café"), QStringLiteral("14 Harbour Street"),
                                                          day, day, QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
        const QString page = summaryPage.allText();
        // When QM_SCREENSHOTS names a folder, the page is also written there as periodsummary.pdf.
        if (const QString out = qEnvironmentVariable("QM_SCREENSHOTS"); !out.isEmpty())
            report::writePdf(summaryPage, QDir(out).filePath(QStringLiteral("periodsummary.pdf")));
        // Gross Sale1 is the total plus voids: 4160 + 300 = 4460. Gross Sale2 is sold. In the page
        // text each label is followed by a newline and its value, and the labels are matched
        // exactly as printed, colon or not.
        for (const char *t : {"Gross Sale1:\n4,460.00", "Voids:\n-300.00", "Discount\n-145.75", "Net Sale1:\n4,014.25",
                              "Taxable Amount:\n3,260.00", "Tax Amount:\n522.00", "Rounding:\n0.75", "Gross Sale2\n4,537.00",
                              "Total Received:\n3,160.00", "Total Not Received:\n1,377.00"})
            QVERIFY2(page.contains(QLatin1String(t)), qPrintable(QLatin1String(t) + QLatin1String(" in\n") + page));

        // Removes this slot's rows so the fixture totals hold for the slots that follow.
        execute(db(), QStringLiteral("DELETE FROM DailyCash WHERE Dat = ?"), {day});
        for (qint64 n = 60; n <= 64; ++n) {
            execute(db(), QStringLiteral("DELETE FROM Invoice WHERE InvNo = ?"), {n});
            execute(db(), QStringLiteral("DELETE FROM InvM WHERE InvNo = ?"), {n});
        }
    }

    void dailyCashOfACancelledDay()
    {
        // Every invoice of the day cancelled after the till counted it: the
        // day sold nothing, and closing it the next morning keeps it so.
        const QDate day(2024, 6, 3);
        // Invoice 70 is open, so the first refresh counts its 1150 as the day's net.
        invoice(70, day, 1, 2, 0, false, 0, 0, {{QStringLiteral("201"), 1150, 1}});
        QM_CHECK(RefreshDailyCash(db(), day, QTime(12, 0), 1));
        const qint64 sno = scalar(db(), QStringLiteral("SELECT SNO FROM DailyCash WHERE Dat = ?"), {day}).toLongLong();
        QCOMPARE(DailyCashRow(db(), sno).net, 1150.0);
        // Cancelled now, and unlocked the way a cancelled invoice is written by the helper.
        execute(db(), QStringLiteral("UPDATE InvM SET Cancelled = 1, Locked = 0 WHERE InvNo = 70"));
        QM_CHECK(RefreshDailyCash(db(), day, QTime(13, 0), 1));
        // Closing runs with the next day's date at 6:00; the same row, found by its SNO, must read
        // all zeros afterwards.
        QM_CHECK(CloseYesterday(db(), day.addDays(1), QTime(6, 0), 1));
        const DailyCashDay d = DailyCashRow(db(), sno);
        QCOMPARE(d.invoices, 0);
        QCOMPARE(d.total, 0.0);
        QCOMPARE(d.net, 0.0);
        QCOMPARE(d.difference, 0.0);
        execute(db(), QStringLiteral("DELETE FROM DailyCash WHERE Dat = ?"), {day});
        execute(db(), QStringLiteral("DELETE FROM Invoice WHERE InvNo = 70"));
        execute(db(), QStringLiteral("DELETE FROM InvM WHERE InvNo = 70"));
    }

    void twoTillsRefreshOneDay()
    {
        // Two tills opening the daily cash of a day at the same moment: one
        // row for the day, with the day's figures, the cancelled invoice left out.
        const QDate first(2025, 1, 1);
        // Each of the ten days gets one received invoice (1150 plus 80.40 tax, 500 received) and
        // one cancelled cappuccino. Numbering them 100 + 2r and 101 + 2r keeps them within
        // 100..199 for the cleanup.
        const int rounds = 10;
        for (int r = 0; r < rounds; ++r) {
            invoice(100 + 2 * r, first.addDays(r), 1, 2, 500, false, 0, 80.4, {{QStringLiteral("201"), 1150, 1}});
            invoice(101 + 2 * r, first.addDays(r), 1, 2, 0, true, 0, 0, {{QStringLiteral("402"), 300, 1}});
        }
        // Two tills run ten rounds, each refreshing that round's day on its own connection with
        // its till number as the cashier. Any errors are collected in result.
        const TillsResult result = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            t.meet();
            RefreshDailyCash(t.db, first.addDays(t.round), QTime(20, 0), t.number);
            return TillOutcome::saved();
        });
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errorText()));
        for (int r = 0; r < rounds; ++r) {
            const QDate day = first.addDays(r);
            // Both tills refreshed the day, yet exactly one DailyCash row must exist for it.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DailyCash WHERE Dat = ?"), {day}), 1);
            const DailyCashDay d = DailyCashRow(db(), scalar(db(), QStringLiteral("SELECT SNO FROM DailyCash WHERE Dat = ?"), {day}).toLongLong());
            QCOMPARE(d.invoices, 1);
            QCOMPARE(d.net, SaleFiguresOf(db(), day, day).sold);
            // The bill of 1150 + 80.40 is taken whole as 1230, and the cancelled cappuccino adds
            // nothing.
            QCOMPARE(d.net, 1230.0);
            QCOMPARE(d.received, 500.0);
        }
        // The date range covers all ten days, and the invoice range covers numbers 100 to 199.
        execute(db(), QStringLiteral("DELETE FROM DailyCash WHERE Dat >= ? AND Dat <= ?"), {first, first.addDays(rounds)});
        for (const char *table : {"Invoice", "InvM"})
            execute(db(), QStringLiteral("DELETE FROM %1 WHERE InvNo >= 100 AND InvNo < 200").arg(QLatin1String(table)));
    }

    // Each row gives the received amount, whether the DailyCash row is deleted before saving, and
    // the message SaveDailyCash must return.
    void dailyCashSaveRefusals_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("message");
        // Fifteen digits is far above the 999,999,999.99 limit that the message states.
        QTest::newRow("fifteen digits") << 999999999999999.0 << false << "Received must be a number from 0.00 to 999,999,999.99.";
        QTest::newRow("below zero") << -5.0 << false << "Received must be a number from 0.00 to 999,999,999.99.";
        QTest::newRow("the day is gone") << 100.0 << true << "This day is no longer in the daily cash. Nothing was saved.";
    }
    void dailyCashSaveRefusals()
    {
        QFETCH(double, received);
        QFETCH(bool, gone);
        QFETCH(QString, message);
        const QDate day(2024, 7, 1);
        QM_CHECK(RefreshDailyCash(db(), day, QTime(8, 0), 1));
        const qint64 sno = scalar(db(), QStringLiteral("SELECT SNO FROM DailyCash WHERE Dat = ?"), {day}).toLongLong();
        if (gone)
            execute(db(), QStringLiteral("DELETE FROM DailyCash WHERE SNO = ?"), {sno});
        // After the refusal, no row for this SNO may hold a nonzero Rec, so a refused save stores
        // nothing and a deleted row is not created again.
        QCOMPARE(SaveDailyCash(db(), sno, received, QTime(18, 0)).message, message);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DailyCash WHERE SNO = ? AND Rec <> 0"), {sno}), 0);
        execute(db(), QStringLiteral("DELETE FROM DailyCash WHERE Dat = ?"), {day});
    }

    void dailyCash()
    {
        const QDate day(2024, 4, 2);
        const QTime morning(8, 0);
        // A day without invoices: a row of zeros for the cashier, left alone until the first sale.
        QM_CHECK(RefreshDailyCash(db(), day, morning, 7));
        // NewestDailyCash is expected to return the row the refresh just made.
        const qint64 sno = NewestDailyCash(db());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DailyCash WHERE SNO = ? AND Net = 0 AND ByCashier = 7"), {sno}), 1);
        // Four burgers at 1150, left open, bring the net to 4600.
        invoice(20, day, 1, 2, 0, false, 0, 0, {{QStringLiteral("201"), 1150, 4}});
        QM_CHECK(RefreshDailyCash(db(), day, morning, 7));
        QCOMPARE(DailyCashRow(db(), sno).net, 4600.0);
        // The cash counted is kept by later refreshes; the difference follows the net.
        QVERIFY(SaveDailyCash(db(), sno, 4590, QTime(18, 0)).saved());
        QCOMPARE(DailyCashRow(db(), sno).difference, -10.0);
        // The screen showed 4600, another till sold more meanwhile: the
        // difference is taken against what is stored now.
        invoice(21, day, 1, 2, 0, false, 0, 0, {{QStringLiteral("402"), 300, 1}});
        // Invoice 21 raises the net to 4900 while the received figure stays 4590, so the
        // difference becomes 4590 − 4900 = −310.
        QM_CHECK(RefreshDailyCash(db(), day, morning, 7));
        const DailyCashDay refreshed = DailyCashRow(db(), sno);
        QCOMPARE(refreshed.received, 4590.0);
        QCOMPARE(refreshed.difference, -310.0);
        // Saving the full 4900 clears the difference, and the time is stored as HH:mm:ss text.
        QVERIFY(SaveDailyCash(db(), sno, 4900, QTime(19, 0)).saved());
        const DailyCashDay saved = DailyCashRow(db(), sno);
        QCOMPARE(saved.difference, 0.0);
        QCOMPARE(saved.time, QStringLiteral("19:00:00"));
        // No row exists at sno + 10, so the save reports that nothing was saved.
        QVERIFY(!SaveDailyCash(db(), sno + 10, 1, QTime(19, 0)).saved());
        // The alarm threshold sits between these values: −10 alarms and −9 does not.
        QVERIFY(DifferenceAlarming(-10));
        QVERIFY(!DifferenceAlarming(-9));
        for (qint64 n : {20, 21}) {
            execute(db(), QStringLiteral("DELETE FROM Invoice WHERE InvNo = ?"), {n});
            execute(db(), QStringLiteral("DELETE FROM InvM WHERE InvNo = ?"), {n});
        }
    }

    // In each column 0 means all. Order 1 is dine-in and 2 is take-away, and the lines column is
    // the expected line count.
    void saleListFilters_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("firstDayOnly");
        QTest::addColumn<int>("lines");
        // The cancelled invoice's cappuccino (morning, take-away, day one) is no sale.
        QTest::newRow("everything but the cancelled line") << 0 << 0 << 0 << false << 4;
        // The morning holds invoice 1's two lines and invoice 3's burger.
        QTest::newRow("morning") << 1 << 0 << 0 << false << 3;
        // Category 2 holds code 201, the burger, which appears on invoices 1 and 3.
        QTest::newRow("main course") << 0 << 2 << 0 << false << 2;
        QTest::newRow("take-away") << 0 << 0 << 2 << false << 2;
        // Category 4 holds code 402; in the morning, only invoice 1's cappuccino remains.
        QTest::newRow("morning hot drinks") << 1 << 4 << 0 << false << 1;
        // Day one alone holds invoice 1's two lines and invoice 2's soup.
        QTest::newRow("first day") << 0 << 0 << 0 << true << 3;
        QTest::newRow("evening dine-in: none") << 2 << 0 << 1 << false << 0;
    }
    void saleListFilters()
    {
        QFETCH(int, shift);
        QFETCH(int, category);
        QFETCH(int, order);
        QFETCH(bool, firstDayOnly);
        QFETCH(int, lines);
        // The fields are from, to, shift, category and order type, in that order.
        const SaleFilter f{d1, firstDayOnly ? d1 : d2, shift, category, order};
        QCOMPARE(rows(SaleList(f)), lines);
        // The summaries total the same lines.
        const double net = scalar(db(), QStringLiteral("SELECT COALESCE(SUM(NET), 0) FROM (") + SaleList(f).sql.section(QStringLiteral(" ORDER BY "), 0, 0)
                                            + QStringLiteral(") x"), SaleList(f).binds).toDouble();
        for (const GridQuery &q : {SaleSummaryByCategory(f), SaleSummaryByItem(f)})
            QCOMPARE(scalar(db(), QStringLiteral("SELECT COALESCE(SUM(NT), 0) FROM (") + q.sql.section(QStringLiteral(" ORDER BY "), 0, 0)
                                      + QStringLiteral(") x"), q.binds).toDouble(), net);
    }

    void groupedReport()
    {
        // Groups are the days and shifts with invoices; a category narrows only the lines.
        const SaleFilter all{d1, d2, 0, 0, 0};
        // Category 1 holds code 101, the tomato soup.
        const SaleFilter starters{d1, d2, 0, 1, 0};
        const FilterTexts t = FilterCaptions(all, {}, {}, {});
        QCOMPARE(t.shift, QStringLiteral("Shifts: All Shifts "));
        QCOMPARE(t.category, QStringLiteral("Category : All "));
        QCOMPARE(t.orderType, QStringLiteral("Order Types : All  "));
        for (const SaleFilter &f : {all, starters}) {
            const GridQuery q = SaleGroupedReport(f);
            report::Layout l = report::makeLayout(QStringLiteral("rptSaleRep"));
            const QString text = report::render(l, report::load(db(), q.sql, q.binds), QDate(2024, 3, 7)).allText();
            // There are three groups: d1 morning, d1 evening and d2 morning. They stay three when
            // a category is set, because only the lines are narrowed.
            QCOMPARE(text.count(QStringLiteral("Total:")), 3 + 1);  // three groups and the report
            // The burger appears only in the unfiltered report, and the name may be printed in
            // either case.
            QCOMPARE(text.contains(QLatin1String("CLASSIC BURGER")) || text.contains(QLatin1String("Classic Burger")), f.category == 0);
            QVERIFY(text.contains(QLatin1String("Tomato Soup")) || text.contains(QLatin1String("TOMATO SOUP")));
        }
        // The cancelled invoice's lines are not in the report's total.
        const GridQuery q = SaleGroupedReport(all);
        // The sum is invoice 1's 1150 + 300, invoice 2's 900 and invoice 3's 1000; invoice 4's
        // cappuccino is not counted.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Net) FROM (") + q.sql.section(QStringLiteral(" ORDER BY "), 0, 0)
                                  + QStringLiteral(") x"), q.binds).toDouble(), 1150.0 + 300 + 900 + 1000);
    }

    void singleItemAtTwoRates()
    {
        // The burger was sold at 1150 on d1 and at 1000 on d2, giving one row per rate.
        QCOMPARE(rows(SingleItemSales(QStringLiteral("201"), d1, d2)), 2);
        // The cappuccino of the cancelled invoice is no sale.
        const GridQuery cappuccino = SingleItemSales(QStringLiteral("402"), d1, d2);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT \"Sold.Qty\" FROM (") + cappuccino.sql.section(QStringLiteral(" ORDER BY "), 0, 0)
                                  + QStringLiteral(") x"), cappuccino.binds).toDouble(), 1.0);
        // The code is found even with spaces around it.
        QVERIFY(MenuItemExists(db(), QStringLiteral(" 201 ")));
        QVERIFY(!MenuItemExists(db(), QStringLiteral("999")));
        QCOMPARE(CountItemMatches(db(), QStringLiteral("choc")), 1);  // the cake; hot chocolate does not start so
        // The search is case-insensitive: "CHOC" matches as many items as "choc".
        QCOMPARE(rows(ItemSearch(QStringLiteral("CHOC"))), CountItemMatches(db(), QStringLiteral("choc")));
    }

    void periodSummary()
    {
        const PeriodSummary s = SummaryFigures(db(), d1, d2);
        // Gross sale includes the cancelled invoice's 300, which the next line reports as voids;
        // the total is 3650.
        QCOMPARE(s.grossSale(), 1150.0 + 300 + 900 + 1000 + 300);
        QCOMPARE(s.sales.voids, 300.0);
        // Received is the money taken (invoice 1's 1334), not its lines' 1450.
        QCOMPARE(s.sales.received, 1334.0);
        // Owed: invoice 1's 200 short of its bill of 1534, and the two open invoices.
        QCOMPARE(s.sales.sold, 1534.0 + 900 + 1000);
        QCOMPARE(s.sales.notReceived(), 2100.0);
        QCOMPARE(s.sales.discount, 100.0);
        QCOMPARE(s.sales.taxable, 1450.0);
        QCOMPARE(s.sales.tax, 184.0);
        QCOMPARE(s.expenses, 200.0);
        QCOMPARE(s.orders, 5);
        QCOMPARE(s.cancelledOrders, 1);
        QCOMPARE(s.ordersReceived, 1);
        // The net sale is 3650 − 300 of voids − 100 of discount = 3250.
        QCOMPARE(s.netSale(), 3650.0 - 300 - 100);
        QCOMPARE(s.averagePerOrder(), 1134.0);
        // Every invoice received: nothing is owed, whatever the discounts.
        const PeriodSummary paid = SummaryFigures(db(), d1.addDays(-3), d1.addDays(-1));
        QCOMPARE(paid.sales.notReceived(), 0.0);
        QCOMPARE(paid.averagePerOrder(), 0.0);

        const report::PageModel page = SummaryPage(s, QStringLiteral("Quillmark Café"), QStringLiteral("14 Harbour Street"), d1, d2,
                                                   QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
        const QString text = page.allText();
        for (const char *t : {"SUMMARY REPORT", "QUILLMARK CAFÉ", "Voids:\n-300.00", "Discount\n-100.00", "Total Not Received:\n2,100.00",
                              "G.Average per order:\n1,134.00", "Orders Not Received:\n3", "Transactions:\n3", "07-Mar-2024"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        // The figures end on one line, and none is cut.
        QSet<int> rightEdges;
        // Every item on the first page must be condensed and fit its rectangle within 0.01.
        // Right-aligned items, apart from the two header lines, are collected by their right edge
        // rounded to tenths.
        for (const report::Item &i : page.pages.first().items) {
            QVERIFY(i.condensed);
            QVERIFY2(report::textWidth(i.text, i.fontSize, i.bold, true) <= i.rect.width() + 0.01, qPrintable(i.text));
            if (i.align == 2 && i.text != QStringLiteral("QUILLMARK CAFÉ") && i.text != QStringLiteral("14 Harbour Street"))
                rightEdges << qRound(i.rect.right() * 10);
        }
        // A single distinct edge means all the figures share one right margin.
        QCOMPARE(rightEdges.size(), 1);
    }

    void modeOfSale()
    {
        // Earlier slots deleted their own May, June and July invoices and used 2025 for theirs, so
        // only March is left in 2024.
        QCOMPARE(ModSaleMonths(db(), QStringLiteral("2024")), QStringList{QStringLiteral("March")});
        // Category 2 holds only the burger, which gives one ItemSale.
        const QList<ItemSale> main = ModSaleItems(db(), 2, QStringLiteral("2024"), {QStringLiteral("March")});
        QCOMPARE(main.size(), 1);
        QCOMPARE(main.first().netSale, 2150.0);  // two rates, the cancelled invoice left out
        // No month ticked: the whole year.
        QCOMPARE(ModSaleItems(db(), 2, QStringLiteral("2024"), {}).first().netSale, 2150.0);
        QVERIFY(ModSaleItems(db(), 2, QStringLiteral("2024"), {QStringLiteral("May")}).isEmpty());
        QVERIFY(ModSaleItems(db(), 2, QStringLiteral("2023"), {}).isEmpty());
        // Category 4 sums invoice 1's cappuccino, 300, and leaves the cancelled one out.
        const GridQuery report = ModSaleReport(4, QStringLiteral("2024"), {QStringLiteral("March")});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(NetSale) FROM (") + report.sql.section(QStringLiteral(" ORDER BY "), 0, 0)
                                  + QStringLiteral(") x"), report.binds).toDouble(), 300.0);
        QCOMPARE(ModSaleMonthsText({QStringLiteral("March"), QStringLiteral("April")}), QStringLiteral("Months :  March, April"));
    }

    void twoTillsChartAtOnce()
    {
        // Two workstations drawing different categories at the same moment each get their own figures.
        const int rounds = 30;
        // Till 1 draws category 2 and till 2 draws category 4, thirty times each. A till fails the
        // round when the item count or the net differs from its own expected figure.
        const TillsResult r = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            const qint64 category = t.number == 1 ? 2 : 4;
            const double expected = t.number == 1 ? 2150.0 : 300.0;
            t.meet();
            const QList<ItemSale> items = ModSaleItems(t.db, category, QStringLiteral("2024"), {});
            if (items.size() != 1 || items.first().netSale != expected)
                return TillOutcome::failed(QStringLiteral("category %1 drew %2 items").arg(category).arg(items.size()));
            return TillOutcome::saved();
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Every round of both tills must have saved.
        QCOMPARE(r.saves, 2 * rounds);
        // The shared scratch table is not touched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM General")), 0);
    }
};

QTEST_MAIN(TestSaleReports)
#include "tst_salereports.moc"
