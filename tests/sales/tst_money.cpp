/*
 * Follows one club-order sale with 0, 2 and 3 money decimals from saving and receiving through the
 * stored rows, the daily cash, the report strips and pages, the printed invoice, and a bank
 * deposit written to a spreadsheet. It checks that every figure matches the row's expected text.
 * Further tests cover the two rounding rules, how money input boxes cut typed and pasted text, and
 * the rule that a café may lower its decimals only before its first sale. Everything runs on a
 * private database filled with the small café data. cleanup empties the sale, daily-cash and
 * bank-statement tables after each test, so each data row starts with no invoices. Tests that
 * change the global decimals set them back to 0 at the end.
 */
#include "accounts/bank.h"
#include "admin/cafeinfo.h"
#include "common/cafesettings.h"
#include "common/format.h"
#include "common/money.h"
#include "common/report/engine.h"
#include "common/session.h"
#include "common/signin.h"
#include "common/spreadsheet.h"
#include "common/ui/printing.h"
#include "common/ui/keyfilters.h"
#include "db/connection.h"
#include "db/query.h"
#include "reports/layouts.h"
#include "sales/invoice.h"
#include "sales/ui/invoiceprint.h"
#include "salesreports/cashsale.h"
#include "salesreports/dailycash.h"
#include "salesreports/report/summarypage.h"
#include "salesreports/salereport.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::sales;
using namespace qm::salesreports;

// A café's money in whole amounts or with cents, from the sale to the day's
// close, the printed pages and the bank's spreadsheet: every figure agrees
// to the currency's smallest unit, and no stored amount has more decimals.
class TestMoney : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // The test database's connection, which every call below takes.
    QSqlDatabase db() const { return m_db->db(); }
    // One fixed day serves as the sale date, the daily-cash day and every report's range.
    const QDate m_day{2026, 3, 14};
    // The bank code returned by SaveBank in initTestCase, used later for the deposit.
    qint64 m_bank = 0;

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
        // Printed pages read the logo through the session's connection.
        QM_CHECK(ConnectStep(Session::instance(), m_db->sourceText(), QStringLiteral("Admin"), true));
        // A club order type: 16 % tax and 10 % off.
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO Orders (OrdID, OrderType, STS, STSValue, Disc) VALUES (4, 'Club', 1, 16.0, 10.0)")));
        accounts::BankInfo bank;
        bank.code = 1;
        bank.name = QStringLiteral("Harbour Bank");
        bank.accNo = QStringLiteral("0042");
        bank.title = QStringLiteral("Quillmark Café");
        bank.contact = QStringLiteral("0300 555 0199");
        accounts::BankSaved made;
        QM_CHECK(made = accounts::SaveBank(db(), bank));
        QVERIFY2(!made.refusal.refused(), qPrintable(made.refusal.message));
        // The saved bank's code, kept so the deposit and statement later name the same bank.
        m_bank = made.code;
    }
    void cleanupTestCase()
    {
        // Puts the global decimals back to 0 and closes the session connection before the database
        // itself is dropped.
        SetMoneyDecimals(0);
        closeDatabase(Session::instance().connectionName);
        m_db.reset();
    }
    void cleanup()
    {
        // Qt Test calls this after each test function and after each data row, so aDayOfSales
        // saves its invoice into empty tables and fewerDecimalsOnlyBeforeSales starts with no
        // sales.
        for (const char *t : {"Invoice", "InvQtNo", "RecipeQty", "InvM", "DailyCash", "BStat"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    void aDayOfSales_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("figures");  // total|tax|net|discount|due, as MoneyText writes them
        // Without cents the lines' running sum is whole (7.50 to 8, halves to
        // even, 9.25 to 9) and the due amount too, as it always was.
        QTest::newRow("whole amounts") << 0 << "9.00|1.44|10.44|1.04|9.00";
        // 7.50 + 1.25 = 8.75. Tax at 16 % gives 1.40, so net is 10.15. The 10 % discount of 1.015
        // shows as 1.02, and the due amount is 10.15 - 1.02 = 9.13.
        QTest::newRow("cents") << 2 << "8.75|1.40|10.15|1.02|9.13";
        // With three places nothing needs rounding: 10 % of 10.150 is exactly 1.015, and the due
        // amount is 10.150 - 1.015 = 9.135.
        QTest::newRow("three decimals") << 3 << "8.750|1.400|10.150|1.015|9.135";
    }
    void aDayOfSales()
    {
        QFETCH(int, decimals);
        QFETCH(QString, figures);
        const QStringList f = figures.split(QLatin1Char('|'));
        // Stores the row's decimals in the café's settings; the sign-in below reads them back into
        // the globals.
        CafeSettings(db()).setMoneyDecimals(decimals);
        SetMoneyDecimals(-1);  // the sign-in reads the café's own
        LoadCafeGlobals(db(), Session::instance());
        QCOMPARE(MoneyDecimals(), decimals);

        // 3 x 2.50 and 1 x 1.25, club order: saved and received.
        Header h;
        h.date = h.today = m_day;
        h.time = QTime(12, 30);
        h.orderType = 4;
        h.waiter = 1;
        h.qtNumbers = {QStringLiteral("7")};
        h.shift = 1;
        h.user = 1;
        // Each line's amount is its quantity times its price: 3 x 2.5 = 7.5 and 1 x 1.25 = 1.25.
        h.lines = {Line{1, QStringLiteral("402"), QStringLiteral("Cappuccino"), 0.45, 2.5, 3, 7.5},
                   Line{2, QStringLiteral("404"), QStringLiteral("Black Tea"), 0.1, 1.25, 1, 1.25}};
        const SaveResult saved = SaveInvoice(db(), h);
        QVERIFY2(!saved.refusal.refused(), qPrintable(saved.refusal.message));
        const Totals &t = saved.totals;
        // The five totals, written with the current places, must equal the row's figures in order.
        QCOMPARE((QStringList{MoneyText(t.total), MoneyText(t.sts), MoneyText(t.net), MoneyText(t.discount), MoneyText(t.due)}), f);
        const Received received = ReceiveInvoice(db(), saved.invNo);
        // The amount received equals the due amount.
        QCOMPARE(MoneyText(received.amount), f[4]);

        // Stored as shown, nothing finer than the currency's places.
        Query q(db());
        // The stored invoice's total, tax, discount and received amount.
        q.exec(QStringLiteral("SELECT NTotal, STax, Disc, Rec FROM InvM WHERE InvNo = ?"), {saved.invNo});
        QVERIFY(q.next());
        QCOMPARE((QStringList{MoneyText(q.value(0).toDouble()), MoneyText(q.value(1).toDouble()), MoneyText(q.value(2).toDouble()),
                              MoneyText(q.value(3).toDouble())}),
                 (QStringList{f[0], f[1], f[3], f[4]}));
        // Each stored amount is already rounded to the currency's places, so rounding it again
        // changes nothing.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(q.value(c).toDouble(), RoundMoney(q.value(c).toDouble()));
        // The received amount is also whole in the smallest unit.
        QCOMPARE(q.value(3).toDouble(), RoundMoneyUnit(q.value(3).toDouble()));

        // The day closed: the daily cash, the cash sale strip and its page, the summary.
        QM_CHECK(RefreshDailyCash(db(), m_day, QTime(23, 0), 1));
        const DailyCashDay cash =
            DailyCashRow(db(), scalar(db(), QStringLiteral("SELECT SNO FROM DailyCash WHERE Dat = ?"), {m_day}).toLongLong());
        QCOMPARE(MoneyText(cash.net), f[4]);
        QCOMPARE(MoneyText(cash.received), f[4]);
        // Received matches net exactly, so the difference is zero.
        QCOMPARE(cash.difference, 0.0);
        // Without cents the whole-amount text drops the trailing ".00": "9.00" becomes "9". With
        // cents it matches the money text.
        QCOMPARE(WholeMoneyText(cash.received), decimals == 0 ? f[4].left(f[4].size() - 3) : f[4]);
        // The cash sale strip's text must contain each label followed by its figure.
        const QString strip = CashSaleTotals(db(), m_day, m_day).text();
        for (const QString &part : {QStringLiteral("TOTAL : %1 ").arg(f[0]), QStringLiteral("STS : %1 ").arg(f[1]),
                                    QStringLiteral("Discount : %1 ").arg(f[3]), QStringLiteral("G.Total : %1 ").arg(f[4]),
                                    QStringLiteral("Net Received : %1").arg(f[4])})
            QVERIFY2(strip.contains(part), qPrintable(part + QLatin1String(" in ") + strip));
        // The cash sale page is rendered with its own layout from the report's query and checked
        // for the same four figures.
        const GridQuery cashPage = CashSaleReport(m_day, m_day);
        const QString cashPrinted =
            report::render(report::makeLayout(QStringLiteral("rptcashSale")), report::load(db(), cashPage.sql, cashPage.binds), m_day).allText();
        for (const QString &figure : {f[0], f[1], f[3], f[4]})
            QVERIFY2(cashPrinted.contains(figure), qPrintable(figure + QLatin1String(" in ") + cashPrinted));
        const PeriodSummary summary = SummaryFigures(db(), m_day, m_day);
        QCOMPARE(MoneyText(summary.sales.sold), f[4]);
        QCOMPARE(MoneyText(summary.sales.received), f[4]);
        const QString summaryText =
            SummaryPage(summary, QStringLiteral("Quillmark Café"), QStringLiteral("14 Harbour Street"), m_day, m_day, QDateTime(m_day, QTime(23, 5)))
                .allText();
        for (const QString &figure : {QStringLiteral("Tax Amount:\n%1").arg(f[1]), QStringLiteral("Total Received:\n%1").arg(f[4])})
            QVERIFY2(summaryText.contains(figure), qPrintable(figure + QLatin1String(" in ") + summaryText));
        // The per-item summary must print the line amounts 7.5 and 1.25 with the current places.
        const GridQuery byItem = SaleSummaryByItem(SaleFilter{m_day, m_day});
        const QString itemsPrinted =
            report::render(report::makeLayout(QStringLiteral("rptSaleSummary2")), report::load(db(), byItem.sql, byItem.binds), m_day).allText();
        for (const QString &figure : {MoneyText(7.5), MoneyText(1.25)})
            QVERIFY2(itemsPrinted.contains(figure), qPrintable(figure + QLatin1String(" in ") + itemsPrinted));

        // The printed invoice.
        {
            // The recorder sits inside this block, so only the invoice print is captured.
            report::RecordingPrintTarget printer;
            Session::instance().PrintDirect = true;
            QM_CHECK(PrintInvoice(db(), InvoicePrint{saved.invNo, 4, m_day, QStringLiteral("TAKE AWAY"), QStringLiteral("CLUB")}));
            QCOMPARE(printer.printed.size(), 1);
            const QString page = printer.printed.first().allText();
            for (const QString &figure : {f[1], f[3], f[4]})
                QVERIFY2(page.contains(figure), qPrintable(figure + QLatin1String(" in ") + page));
        }

        // The takings banked: the statement's spreadsheet holds the amount as a
        // number, shown with the currency's places.
        accounts::BankEntry deposit;
        deposit.bank = m_bank;
        deposit.date = m_day;
        deposit.detail = QStringLiteral("Takings");
        deposit.amount = received.amount;
        deposit.user = 1;
        const accounts::EntrySaved banked = accounts::SaveBankEntry(db(), deposit);
        QVERIFY2(!banked.refusal.refused(), qPrintable(banked.refusal.message));
        const accounts::StatementTable statement = accounts::StatementRows(db(), m_bank, m_day, m_day, accounts::StatementKind::All);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("statement.xlsx"));
        QString error;
        QVERIFY2(WriteSpreadsheet(file, QStringLiteral("Harbour Bank"), statement.headers, statement.rows, &error), qPrintable(error));
        // Runs the external unzip tool to print one member of the xlsx archive to standard output.
        // If unzip is missing or fails, the text is empty and the match below fails.
        const auto part = [&](const char *name) {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QLatin1String(name)});
            unzip.waitForFinished();
            return QString::fromUtf8(unzip.readAllStandardOutput());
        };
        const QString sheet = part("xl/worksheets/sheet1.xml");
        // Cell D2 is the first data row's fourth column. Its value element must hold the deposit
        // as a number.
        const QRegularExpressionMatch deposited = QRegularExpression(QStringLiteral("<c r=\"D2\"[^>]*><v>([^<]*)</v>")).match(sheet);
        QVERIFY2(deposited.hasMatch(), qPrintable(sheet.right(600)));
        QCOMPARE(MoneyText(deposited.captured(1).toDouble()), f[4]);
        // The cell's number equals the received amount exactly, not only when written with the
        // money places.
        QCOMPARE(deposited.captured(1).toDouble(), received.amount);
        const QString places = QString(MoneyPlaces(), QLatin1Char('0'));
        // With 2 decimals the style must include the format "#,##0.00".
        QVERIFY2(part("xl/styles.xml").contains(QStringLiteral("formatCode=\"#,##0.%1\"").arg(places)), qPrintable(part("xl/styles.xml")));
    }

    // Where a café without cents rounds to whole amounts, one with cents
    // rounds to its smallest coin, halves as the whole amounts did.
    void smallestUnit_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("even");  // the running sum of the lines
        QTest::addColumn<double>("away");  // the due amount, the daily cash
        QTest::newRow("whole: a half") << 0 << 8.5 << 8.0 << 9.0;
        QTest::newRow("cents: a half cent down to even") << 2 << 0.125 << 0.12 << 0.13;
        QTest::newRow("cents: a half cent up to even") << 2 << 0.135 << 0.14 << 0.14;
        QTest::newRow("cents: owed back") << 2 << -0.125 << -0.12 << -0.13;
        QTest::newRow("cents: 2.675 is a half as written") << 2 << 2.675 << 2.68 << 2.68;
        QTest::newRow("three decimals") << 3 << 1.0005 << 1.0 << 1.001;
    }
    void smallestUnit()
    {
        QFETCH(int, decimals);
        QFETCH(double, amount);
        QFETCH(double, even);
        QFETCH(double, away);
        SetMoneyDecimals(decimals);
        // The even rule takes a half to the even neighbour: 0.125 goes to 0.12 and 0.135 goes to
        // 0.14.
        QCOMPARE(RoundMoneyUnitEven(amount), even);
        // The other rule takes a half away from zero, so -0.125 goes to -0.13. The binary double
        // nearest 2.675 lies just below it, yet both rules give 2.68.
        QCOMPARE(RoundMoneyUnit(amount), away);
        // Puts the global decimals back so later tests start from whole amounts.
        SetMoneyDecimals(0);
    }

    // Money boxes take the currency's decimals and no more; without cents
    // they stay as they were (digits only, or the decimal box's point).
    void moneyBoxes_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("decimalBox");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("whole: digits only") << 0 << false << "12.505" << "12505";
        QTest::newRow("whole: the decimal box keeps its point") << 0 << true << "77.655" << "77.655";
        QTest::newRow("cents") << 2 << false << "12.505" << "12.50";
        QTest::newRow("cents: one point") << 2 << true << "1.2.5" << "1.25";
        QTest::newRow("three decimals") << 3 << false << "2.0005" << "2.000";
    }
    void moneyBoxes()
    {
        QFETCH(int, decimals);
        QFETCH(bool, decimalBox);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        SetMoneyDecimals(decimals);
        QLineEdit box;
        // Installs the money filter, or the decimal-box variant.
        KeyFilter::install(&box, decimalBox ? KeyFilterKind::MoneyDecimal : KeyFilterKind::Money);
        box.show();
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), kept);
        // Pasted text is cut the same way.
        box.clear();
        // Inserting the text and then emitting textEdited by hand makes the filter handle the
        // whole pasted string at once. It must cut it to the same result as typing: "12.505" stays
        // "12.50" with cents.
        box.insert(typed);
        emit box.textEdited(box.text());
        QCOMPARE(box.text(), kept);
    }

    // More decimals may be chosen at any time; fewer only before the first sale.
    void fewerDecimalsOnlyBeforeSales()
    {
        CafeSettings(db()).setMoneyDecimals(2);
        admin::CafeInfo info = admin::LoadCafeInfo(db());
        info.moneyDecimals = 0;
        // No sales exist yet, so lowering the decimals from 2 to 0 is accepted.
        QVERIFY(!admin::SaveCafeInfo(db(), info).refused());
        QCOMPARE(CafeSettings(db()).moneyDecimals(), 0);
        // A single invoice row is enough to count as a sale.
        QM_CHECK(execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, OrdID, Locked) VALUES (1, ?, 0, 2, 0)"), {m_day}));
        info.moneyDecimals = 3;
        QVERIFY(!admin::SaveCafeInfo(db(), info).refused());
        // Raising the decimals is accepted even with a sale, and the saved value reaches the
        // global setting.
        QCOMPARE(MoneyDecimals(), 3);
        info.moneyDecimals = 2;
        // Lowering from 3 to 2 is refused now. The refusal names the field, and the stored setting
        // stays at 3.
        const Refusal refused = admin::SaveCafeInfo(db(), info);
        QCOMPARE(refused.message, QStringLiteral("Sales are stored with 3 decimals: the café's money cannot have fewer now."));
        QCOMPARE(refused.field, QStringLiteral("moneyDecimals"));
        QCOMPARE(CafeSettings(db()).moneyDecimals(), 3);
        SetMoneyDecimals(0);
    }
};

QTEST_MAIN(TestMoney)
#include "tst_money.moc"
