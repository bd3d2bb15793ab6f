/*
 * Tests the report engine from end to end. Small built-in layouts and row sets check binding,
 * value formatting, paging, wrapping and totals through render(), while the real layouts run
 * against a test database that initTestCase fills with one day of business. pageFault() is the
 * shared geometry check: it scans every item on every page for text off the paper, cut text,
 * overlapping text and a missing page number. The viewer, direct printing and the command-line PDF
 * renderer are driven through their public entry points, with RecordingPrintTarget collecting the
 * jobs that would go to a printer. Several tests change settings or rows and restore them, and the
 * week of business is added to the database only once, on the first row of its data-driven test.
 */
#include "common/report/engine.h"
#include "common/format.h"
#include "common/ui/printing.h"
#include "common/ui/showreport.h"
#include "common/report/painter.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "common/workstation.h"
#include "db/connection.h"
#include "db/query.h"
#include "reports/builder.h"
#include "reports/layouts.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "common/report/textmetrics.h"
#include "reports/weekofbusiness.h"
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QProcess>
#include <QScreen>
#include "common/cafesettings.h"
#include <QtTest>

using namespace qm;
using namespace qm::report;

// A small layout for the engine's rules: two detail boxes, a sum of `Net`.
static Layout twoBoxes(bool roll = false)
{
    // roll picks thermal roll paper instead of A4 and is also passed on to the builder. The Qty
    // column is right-aligned with a thousands format. The total sums the field Net, which no
    // column shows, as the binding test relies on.
    return LayoutBuilder(QStringLiteral("rptTest"), QStringLiteral("Test"), roll ? ThermalRoll : A4Portrait, roll)
        .cafeHeader()
        .heading(QStringLiteral("TEST"), QStringLiteral("Label15"))
        .line(QStringLiteral("Label3"), QStringLiteral("Printed %D / %d"))
        .column(0, QStringLiteral("Name"), 200)
        .column(1, QStringLiteral("Qty"), 60, Right, QStringLiteral("#,##0"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Net"), 1)
        .build();
}

// Builds n rows "Item i" with Qty i and Net i × 1.5, each cut to the first `fields` columns. For
// example, rows(3, 2) keeps only Name and Qty, so the totalled Net is missing. For rows(150), Net
// sums to 1.5 × 150 × 151 / 2 = 16987.5.
static Data rows(int n, int fields = 3)
{
    Data d;
    // mid() never adds fields, so a `fields` above 3 still gives three fields and three values per
    // row.
    d.fields = QStringList{"Name", "Qty", "Net"}.mid(0, fields);
    for (int i = 1; i <= n; ++i)
        d.rows << QVariantList{QStringLiteral("Item %1").arg(i), i, i * 1.5}.mid(0, fields);
    return d;
}

// Every layout with the statement its screen runs (on the day of business
// below) and texts it must show, separated by |.
struct LayoutCase {
    // layout is the name given to makeLayout, sql is its data statement, and expected holds the
    // texts joined by '|'. A \n inside an expected text means the two texts follow each other in
    // allText().
    const char *layout, *sql, *expected;
};
// Feeds both everyLayout and aWeekOfBusinessFitsEveryPage. The latter rewrites the document
// filters "InvNo = 1 ", "Crd = 1 ", "IID = 1 " and "CSNO = 1 ", so those filters must keep the
// space after the 1 to be found.
static const LayoutCase kLayoutCases[] = {
    {"rptInvL", "SELECT SNO, MName, Qty, STP, Net FROM Invoice WHERE InvNo = 1 ORDER BY SNO",
        "INVOICE|S.No:|Item Description|Net Amount|Rate|Qty|Classic Burger|TOTAL :|35.50|STS:|Discount:|Net  Payable:|Thanks you & visit us again."},
    {"rptInvT", "SELECT MName, Qty, STP, Net FROM Invoice WHERE InvNo = 1 ORDER BY SNO",
        "Type:|Item Description|Net|Cappuccino|35.50|Net  Payable:"},
    {"rptRefundT", "SELECT MName, Qty, STP, Net FROM RefundDet WHERE RfNo = 1 ORDER BY SNO",
        "REFUND|Refund#|Invoice#|User:|Item Description|Rate|TOTAL :|Paid back:|Method:"},
    {"rptOrdP", "SELECT MName, Qty FROM Invoice WHERE InvNo = 1 ORDER BY SNO", "Order List|QT#|Waiter:|Chips|TOTAL ITEMS :|6"},
    {"rptKot", "SELECT MName, Qty, Qty AS Was, Qty AS Items FROM Invoice WHERE InvNo = 1 ORDER BY SNO",
        "KITCHEN|QT#|Waiter:|Item Description|Was|Chips|TOTAL ITEMS :|6"},
    {"rptQtCancel", "SELECT QSaleInvM.Dat, QSaleInvM.InvNo, QSaleInvM.ShiftName, InvQtNo.QtNo, InvQtNo.Remarks FROM InvQtNo "
                       "INNER JOIN QSaleInvM ON InvQtNo.InvNo = QSaleInvM.InvNo WHERE InvQtNo.Cancelled = 1",
        "QT No Cancelled|Inv #|Shift Name|Reason|QT #|Sent twice|05-Mar-2024|TOTAL :\n1"},
    {"rptcashSale", "SELECT InvNo, Dat AS Dated, InvTime, QTNo, OrderType AS Orders, Tablename AS TableN, WaiterName AS Waiter, "
                       "NTotal AS Total, STax AS STS, ServiceCh AS SrCh, Disc, Rec FROM QSaleInvM WHERE Cancelled = 0 ORDER BY InvNo",
        "SALE REPORT|Inv#|Srv Ch.|Received|Dine In|Table 3|Sarah Miller|41.18|TOTAL :"},
    {"rptSaleRep", "SELECT SIT, ShiftName, Dat, Dat AS D2, OrderType, Invno, MName, STP, Qty, NET, CategName FROM QSaleInvDet ORDER BY Dat, SIT, Invno",
        "SALE REPORT|Order Type|Item Name|Category|Morning|Main Course|Total:|35.50"},
    {"rptSaleSummary", "SELECT CategName, ShiftName, OrderType, SUM(Qty) AS Qt, SUM(NET) AS NT FROM QSaleInvDet "
                          "GROUP BY OrderType, ShiftName, CategName, SIT, \"CTID\", OrdID",
        "SALE SUMMARY|Shift name|Net Amount|Hot Drinks|TOTAL :|35.50"},
    {"rptSaleSummary2", "SELECT MName, SUM(Qty) AS Qt, SUM(NET) AS NT FROM QSaleInvDet GROUP BY OrderType, ShiftName, MName, SIT",
        "SALE SUMMARY|Item Name|Chips|35.50"},
    {"rptSaleMod", "SELECT CategName, MName, SUM(NSale) AS NetSale FROM QGroupModSaleDet GROUP BY \"CTID\", CategName, MName ORDER BY \"CTID\"",
        "SALE MOD|Category Name|Net Sale|Classic Burger"},
    {"rptMenuItems", "SELECT MenuItem.MCode, MenuItem.MName, MenuItem.Cost, MenuItem.SPrice, MCategory.CategName FROM MenuItem "
                        "INNER JOIN MCategory ON MenuItem.\"CTID\" = MCategory.\"CTID\" ORDER BY SNO",
        "MENU ITEMS|Code|Name|Cost|Category|S.Rate|Tomato Soup|Café Crème Pasta|TOTAL :\n13"},
    {"rptStockItems", "SELECT Stock.Code, Stock.Name, Stock.Cost, Units.UnitName FROM Stock INNER JOIN Units ON Stock.UNID = Units.UnID ORDER BY SNO",
        "STOCK ITEMS|Unit|Potatoes|Dozen"},
    {"rptPurch", "SELECT SNO, Code, Name, Cost, Qty, Net, Units FROM Purchase WHERE Crd = 1 ORDER BY SNO",
        "PURCHASE|Crd:|Supp. Name:|Address:|Supp. Inv #:|Inv. Date:|Item Description|Units|Eggs|32.40"},
    {"rptpurchRep", "SELECT PurchM.Dat, Purchase.Code, Purchase.Name, Purchase.Cost, Purchase.Qty, Purchase.Units, Purchase.Net, "
                       "PurchM.SupInvNo FROM Purchase INNER JOIN PurchM ON Purchase.Crd = PurchM.Crd ORDER BY PurchM.Dat, PurchM.Crd, SNO",
        "REPORT|Item Name|Supp. Inv #|FF/2024-000117-B|Rate|Total:|32.40"},
    {"rptIssued", "SELECT SNO, Code, Name, Cost, Qty, Net, Units FROM Issued WHERE IID = 1 ORDER BY SNO",
        "STOCK ISSUE|Issue ID:|To Section:|Potatoes|6.00"},
    {"rptConsumed", "SELECT SNO, Code, Name, Qty, Units FROM ConsumeDet WHERE CSNO = 1 ORDER BY SNO",
        "STOCK Consumed|C.ID:|Section:|Tomatoes|300"},
    {"rptStock", "SELECT Code, Name, Cost, Qty, Units, UnitName, Cost * (Qty + Units / UnitDiv) AS Net FROM QStock ORDER BY Name",
        "STOCK REPORT|Quantity|Unit Name|Coffee Beans|TOTAL :"},
    {"rptStockFlow", "SELECT Dat, Code, Name, ShiftName, QPr AS QtyPurch, UPr AS UnitPurch, ROUND((QPr + UPr / UnitDiv) * Cost) AS PValue, "
                        "QtI AS QtyIssue, UtI AS UnitIssue, ROUND((QtI + UtI / UnitDiv) * Cost) AS IssueValue, UnitName FROM QStockFlowS "
                        "ORDER BY Dat, SIT, Name",
        "STOCK FLOW|Purchase|Issued|P.Value|Iss.Value|Qty|Units|Potatoes|Total:"},
    {"rptStockPoint", "SELECT StockBal.Code, Stock.Name, Stock.Cost, Units.UnitDiv, StockBal.Qty, StockBal.Units, "
                         "(StockBal.Qty + StockBal.Units / Units.UnitDiv) * Stock.Cost AS Net FROM StockBal "
                         "INNER JOIN Stock ON StockBal.Code = Stock.Code INNER JOIN Units ON Stock.UNID = Units.UnID WHERE SecID = 2 ORDER BY Stock.Name",
        "STOCK POSITION|Pack|Beef Mince"},
    {"rptSecIssued", "SELECT IDat, SectionName, Code, Name, Cost, Qty, Units, Cost * (Qty + Units / UnitDiv) AS Total FROM QSIssueDet ORDER BY IDat, IID, SNO",
        "STOCK ISSUE TO SECTIONS|T.Amount|Kitchen|6.00"},
    {"rptSecConsumed", "SELECT CSDate, CnsType, SectionName, Code, Name, Qty, Units, Cost * (Qty + Units / UnitDiv) AS Total FROM QConsDet ORDER BY CSDate, CSNO, SNO",
        "STOCK CONSUMED TO SECTIONS|bY Section:|Wastage|0.72"},
    {"rptSecRecCons", "SELECT Dat, SectionName, Code, Name, UnitDiv AS Pack, QtyUs, UnitUs, TCost FROM QIngradUsed ORDER BY Dat",
        "STOCK CONSUMPTION BY SECTIONS|By Section:|Beef Mince|342.00"},
    {"rptSuppAcc", "SELECT Dat, RefNo, Details, BillTot, Credit, Debit, Balance FROM SuppAcc WHERE SID = 1 ORDER BY SNO",
        "SUPPLIER ACCOUNT|Opening Bal =  0.00|Card Total|Cash|Paid in cash|32.40|20.00|TOTAL :"},
    {"rptBank", "SELECT Bank.BSNO, Bank.Name, Bank.AccNo, Bank.Contact, COALESCE(SUM(BStat.Deposite) - SUM(BStat.Withdrawal), 0) AS Bal, "
                   "Bank.AcTitle FROM BStat RIGHT OUTER JOIN Bank ON BStat.BSNO = Bank.BSNO "
                   "GROUP BY Bank.BSNO, Bank.Name, Bank.AccNo, Bank.AcTitle, Bank.Contact ORDER BY Bank.BSNO",
        "BANK  LIST|Account No.|Title|Harbour Bank|300|TOTAL :"},
    {"rptBankStat", "SELECT NBR AS SNO, Dat AS Dated, Detail, Deposite, Withdrawal, Bal AS Balance, USR FROM BStat ORDER BY NBR",
        "BANK ACCOUNT DETAILS|Deposite|Withdrawal|Rent|300.00"},
    {"rptExp", "SELECT SNO, Dat AS Dated, EHead AS HD, HName AS Name, Details, Amount, USR FROM Exp ORDER BY SNO",
        "Expense Report|Head|Details|Electricity March|86.40|TOTAL :"},
};

// What must hold on every page: no text wider than its place (so nothing is
// cut), no two texts on top of each other, everything on the paper, and on
// sheets a page number.
static QString pageFault(const PageModel &m, bool roll)
{
    // The first failure found is returned at once, so a message names only one fault, on the
    // earliest page that has one.
    for (int p = 0; p < m.pages.size(); ++p) {
        const QList<Item> &items = m.pages[p].items;
        for (int a = 0; a < items.size(); ++a) {
            const Item &i = items[a];
            // The 0.01 pt slack absorbs rounding in the layout arithmetic. This check runs for
            // every item, including lines and images, before the text-only checks below.
            if (i.rect.right() > m.pageSize.width() + 0.01 || i.rect.bottom() > m.pageSize.height() + 0.01)
                return QStringLiteral("page %1: \"%2\" is off the paper").arg(p + 1).arg(i.text);
            // Non-text items and empty texts only need to stay on the paper.
            if (i.type != Item::Text || i.text.isEmpty())
                continue;
            // Width is measured with the item's own size and weight. Ink more than 0.05 pt wider
            // than the box counts as cut, and the message gives both widths.
            if (textWidth(i.text, i.fontSize, i.bold) > i.rect.width() + 0.05)
                return QStringLiteral("page %1: \"%2\" is cut (%3 pt in %4 pt)").arg(p + 1).arg(i.text)
                    .arg(textWidth(i.text, i.fontSize, i.bold)).arg(i.rect.width());
            // Each pair is compared once, with b starting after a, so n texts on a page give
            // n(n-1)/2 comparisons.
            for (int b = a + 1; b < items.size(); ++b) {
                const Item &j = items[b];
                if (j.type != Item::Text || j.text.isEmpty())
                    continue;
                // The inked part of a line: its height is the font's, centred in the box.
                auto ink = [](const Item &t) {
                    // Height is capped at 1.15 × the font size, so empty space in a tall box is
                    // not counted. For example, a 9 pt text in a 20 pt box inks 10.35 pt around
                    // the box's vertical centre.
                    const double h = std::min(t.rect.height(), t.fontSize * 1.15);
                    const double w = textWidth(t.text, t.fontSize, t.bold);
                    // align 2 places the measured width against the right edge, align 1 centres
                    // it, and any other value starts it at the left edge.
                    const double x = t.align == 2 ? t.rect.right() - w : t.align == 1 ? t.rect.center().x() - w / 2 : t.rect.left();
                    return QRectF(x, t.rect.center().y() - h / 2, w, h);
                };
                const QRectF both = ink(i).intersected(ink(j));
                // Overlaps of half a point or less in either direction, from rounding or touching
                // edges, are allowed.
                if (both.width() > 0.5 && both.height() > 0.5)
                    return QStringLiteral("page %1: \"%2\" runs into \"%3\"").arg(p + 1).arg(i.text, j.text);
            }
        }
        // On sheets the page's last item must be exactly "Page p of n", and an empty page fails
        // this check too. Rolls are exempt because they have only the one growing page.
        if (!roll && (items.isEmpty() || items.last().text != QStringLiteral("Page %1 of %2").arg(p + 1).arg(m.pages.size())))
            return QStringLiteral("page %1 has no number").arg(p + 1);
    }
    // An empty string means the pages are sound, which the tests compare against QString().
    return {};
}

// Its private slots run in declaration order under QtTest, so the one-day checks in everyLayout
// see the database before aWeekOfBusinessFitsEveryPage adds the week to it.
class TestReports : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Set after the week of business is inserted, so the later data rows of
    // aWeekOfBusinessFitsEveryPage do not insert it again.
    bool m_week = false;
    QSqlDatabase db() const { return m_db->db(); }
    // Runs one statement with its ? placeholders bound in the order of binds.
    void run(const QString &sql, const QVariantList &binds = {}) { execute(db(), sql, binds); }

private slots:
    // Builds the shared state every test reads: the backend check, a temporary workstation, a
    // fresh database with the schema and the small café's data, and a session on the connection
    // named test. It then inserts one business day of documents that the layout cases expect.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
        Session::instance().reset();
        Session::instance().connectionName = QStringLiteral("test");
        // Every document below is dated on this day, and most reports select it unfiltered.
        const QDate day(2024, 3, 5);
        // A dish whose name is not plain ASCII, for the printed menu.
        run(QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) "
                           "SELECT MAX(SNO) + 1, '207', ?, 200, 1000, 2, 2 FROM MenuItem"), {QStringLiteral("Café Crème Pasta")});
        // A day of business on the small café.
        run(QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Disc, Stax, "
                           "ServiceCh, Rec, UID, Locked, Cancelled) VALUES (1, ?, ?, 3, 1, 1, 1, 2, '11, 12', 35.5, 0, 5.68, 0, 41.18, 1, 0, 0)"),
            {day, QTime(12, 30)});
        // Cost is fixed at 1 and RecCal at 0. Each call supplies SNO, MCode, MName, STP, Qty and
        // Net, with Net = STP × Qty, for example 11.5 × 2 = 23. The three quantities of 2 give the
        // "TOTAL ITEMS : 6" of the order and kitchen tickets.
        const QString line = QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) VALUES (1, ?, ?, ?, 1, ?, ?, ?, 0)");
        run(line, {1, QStringLiteral("201"), QStringLiteral("Classic Burger"), 11.5, 2, 23.0});
        run(line, {2, QStringLiteral("206"), QStringLiteral("Chips"), 3.0, 2, 6.0});
        run(line, {3, QStringLiteral("402"), QStringLiteral("Cappuccino"), 3.25, 2, 6.5});
        // Only the second ticket carries the cancel flag and the reason "Sent twice", so
        // rptQtCancel finds one row and prints TOTAL :\n1.
        run(QStringLiteral("INSERT INTO InvQtNo VALUES (1, '11', 0, ''), (1, '12', 1, 'Sent twice')"));
        run(QStringLiteral("INSERT INTO RecipeQty VALUES (1, '201', 2, 'S002', 180, 1, 0)"));
        // The supplier invoice date is one day before the card, with the long supplier invoice
        // number that rptpurchRep must show in full.
        run(QStringLiteral("INSERT INTO PurchM (Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT, SupInvNo, SupInvDat) "
                           "VALUES (1, ?, ?, 1, 1, 1, 2, 1, 'FF/2024-000117-B', ?)"),
            {day, QTime(9, 0), day.addDays(-1)});
        // 12.6 + 19.8 = 32.4, the total the purchase card, the purchase report and the supplier
        // account all show.
        run(QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, PQty, Cost, Qty, Units, Pack, Net, UNID) VALUES "
                           "(1, 1, 'S001', 'Potatoes', '40-0', 1.2, 10, 500, 1000, 12.6, 1), (1, 2, 'S004', 'Eggs', '20-0', 3.6, 5, 6, 12, 19.8, 2)"));
        // Issue 1 and consumption 1 give rptIssued, rptConsumed and the section reports their
        // rows, for example Potatoes issued for 6.00.
        run(QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (1, ?, ?, 1, 1, 2)"), {day, QTime(10, 0)});
        run(QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) VALUES (1, 1, 'S001', 'Potatoes', 40, 1.2, 1000, 5, 0, 6)"));
        run(QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, UID, SecID, Typ, CompN) VALUES (1, ?, 1, 2, 2, 'PC')"), {day});
        run(QStringLiteral("INSERT INTO ConsumeDet (CSNO, SNO, Code, Name, Qty, Units, Cost) VALUES (1, 1, 'S008', 'Tomatoes', 0, 300, 2.4)"));
        // A 32.4 purchase followed by a 20 cash payment leaves a balance of 12.4 on supplier 1.
        run(QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) VALUES "
                           "(1, 1, ?, 1, 'Purchase card 1', 32.4, 32.4, 0, 32.4, 1), (1, 2, ?, 0, 'Paid in cash', 0, 0, 20, 12.4, 1)"), {day, day});
        run(QStringLiteral("INSERT INTO Bank VALUES (1, 'Harbour Bank', '0012-3345', 'Quillmark Café', '0300 555 0300')"));
        // 500 deposited and 200 withdrawn leave 300, the balance that rptBank's summed query and
        // rptBankStat both show.
        run(QStringLiteral("INSERT INTO BStat VALUES (1, 1, ?, 'Opening deposit', 500, 0, 500, 1), (2, 1, ?, 'Rent', 0, 200, 300, 1)"), {day, day});
        run(QStringLiteral("INSERT INTO ExpHead VALUES (1, 'Utilities')"));
        run(QStringLiteral("INSERT INTO Exp VALUES (1, ?, 1, 'Utilities', 'Electricity March', 86.4, 1)"), {day});
    }
    void cleanupTestCase()
    {
        // Undoes initTestCase: the session is cleared and the owned database object is released.
        Session::instance().reset();
        m_db.reset();
    }

    void binding_data()
    {
        // fields is how many of Name, Qty and Net rows() keeps. error is part of the ReportError
        // message expected, empty when render must succeed.
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("error");
        QTest::newRow("more fields than boxes: shown two, summed the third") << 3 << "";
        QTest::newRow("the totalled field missing") << 2 << "totals the field Net";
        QTest::newRow("fewer fields than boxes") << 1 << "needs 2 fields, but the query gives 1";
    }
    void binding()
    {
        QFETCH(int, fields);
        QFETCH(QString, error);
        // A row that expects an error but renders anyway fails at the first QVERIFY. A throw on a
        // row that expects no error fails in the catch, which prints the message.
        try {
            const PageModel m = render(twoBoxes(), rows(3, fields), QDate(2024, 3, 5));
            QVERIFY(error.isEmpty());
            const QString text = m.allText();
            QVERIFY(text.contains(QLatin1String("Item 3")));
            QVERIFY(!text.contains(QLatin1String("4.5")));      // the third field is not shown...
            QVERIFY(text.contains(QLatin1String("9.00")));      // ...but totalled: 1.5 + 3 + 4.5
        } catch (const ReportError &e) {
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        }
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // Money as every money figure of the program is written.
        QTest::newRow("money") << QVariant(1234567.891) << "#,##0.00" << MoneyText(1234567.891);
        QTest::newRow("money, negative") << QVariant(-1234.5) << "#,##0.00" << MoneyText(-1234.5);
        // Numbers stored as text are converted before formatting.
        QTest::newRow("money as stored text") << QVariant(QStringLiteral("7.125")) << "#,##0.00" << MoneyText(7.125);
        QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0" << "1,234,568";
        QTest::newRow("whole, halves away from zero") << QVariant(2.5) << "#,##0" << "3";
        QTest::newRow("plain two places") << QVariant(12) << "0.00" << "12.00";
        // A value that is not a number is returned unchanged instead of being formatted.
        QTest::newRow("word stays") << QVariant(QStringLiteral("n/a")) << "#,##0" << "n/a";
        // Days and times as every page and screen writes them.
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "dd-MMM-yyyy" << "05-Mar-2024";
        // Stored ISO date text is parsed, and it comes out with dashes even though this format has
        // spaces.
        QTest::newRow("date as stored text") << QVariant(QStringLiteral("2024-03-05")) << "dd MMM yyyy" << "05-Mar-2024";
        // With no format a date still gets the dd-MMM-yyyy form, while a number with no format
        // (row below) keeps its plain text.
        QTest::newRow("date without a format") << QVariant(QDate(2024, 3, 5)) << "" << "05-Mar-2024";
        // In a 12-hour format the hour 14 becomes 02 with PM, and a QTime without seconds shows
        // :00.
        QTest::newRow("time as stored text") << QVariant(QStringLiteral("14:05:09")) << "hh:mm:ss AP" << "02:05:09 PM";
        QTest::newRow("time") << QVariant(QTime(9, 5)) << "hh:mm:ss AP" << "09:05:00 AM";
        QTest::newRow("no format") << QVariant(3.25) << "" << "3.25";
        // Under #,##0.## unused decimals are dropped, so 360.0 gives 360, while 0.45 keeps both
        // places.
        QTest::newRow("optional places") << QVariant(360.0) << "#,##0.##" << "360";
        QTest::newRow("optional places used") << QVariant(0.45) << "#,##0.##" << "0.45";
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(formatValue(value, format), shown);
    }

    void dateCodes()
    {
        // Both %D and %d expand to the same dd-MMM-yyyy text of the date given.
        QCOMPARE(expandDateCodes(QStringLiteral("Reporting Date : %D"), QDate(2024, 3, 5)), QStringLiteral("Reporting Date : 05-Mar-2024"));
        QCOMPARE(expandDateCodes(QStringLiteral("Reporting date: %d"), QDate(2024, 3, 5)), QStringLiteral("Reporting date: 05-Mar-2024"));
    }

    void pagesRepeatTheirHeaderAndFooter()
    {
        // 150 rows are enough to fill at least three A4 pages.
        const PageModel m = render(twoBoxes(), rows(150), QDate(2024, 3, 5));
        QVERIFY(m.pages.size() >= 3);
        for (int p = 0; p < m.pages.size(); ++p) {
            int captions = 0, rules = 0;
            for (const Item &i : m.pages[p].items) {
                captions += i.text == QLatin1String("Qty");
                // A line item within 50 pt of the bottom is taken as the page-footer rule. Each
                // page must carry exactly one such rule and repeat the Qty caption exactly once.
                rules += i.type == Item::Line && i.rect.top() > m.pageSize.height() - 50;
            }
            QCOMPARE(captions, 1);
            QCOMPARE(rules, 1);
            // Nothing runs into the page footer, which starts at its rule.
            double footerTop = m.pageSize.height();
            for (const Item &i : m.pages[p].items)
                if (i.type == Item::Line && i.rect.top() > m.pageSize.height() - 50)
                    footerTop = i.rect.top();
            for (const Item &i : m.pages[p].items)
                if (i.rect.top() < footerTop - 0.01)
                    QVERIFY2(i.rect.bottom() <= footerTop + 0.01, qPrintable(i.text));
        }
        // The report header only once; later pages carry the title line; the
        // total only at the end; every page its number.
        QCOMPARE(m.allText().count(QLatin1String("Printed ")), 1);
        QCOMPARE(m.allText().count(QLatin1String("TEST")), m.pages.size());
        // 16987.5 = 1.5 × (1 + 2 + … + 150), placed right after the TOTAL : caption.
        QVERIFY(m.allText().contains(QStringLiteral("TOTAL :\n") + MoneyText(16987.5)));
        for (int p = 0; p < m.pages.size(); ++p)
            QCOMPARE(m.pages[p].items.last().text, QStringLiteral("Page %1 of %2").arg(p + 1).arg(m.pages.size()));
        // Item 150 appearing once shows that no row is printed twice across a page break.
        QCOMPARE(m.allText().count(QLatin1String("Item 150")), 1);
    }

    void laterPagesOfAnInvoiceSayWhatTheyContinue()
    {
        // Label24 holds the invoice number that the continuation title of later pages repeats.
        Layout l = makeLayout(QStringLiteral("rptInvL"));
        l.setLabel(QStringLiteral("Label24"), QStringLiteral("123"));
        Data d;
        d.fields = QStringList{"SNO", "MName", "Qty", "STP", "Net"};
        // 60 rows at 100 each are more than one sheet holds.
        for (int i = 1; i <= 60; ++i)
            d.rows << QVariantList{i, QStringLiteral("Dish %1").arg(i), 1, 100.0, 100.0};
        const PageModel m = render(l, d, QDate(2024, 3, 5));
        QVERIFY(m.pages.size() >= 2);
        auto texts = [&](int p) {
            QStringList t;
            for (const Item &i : m.pages[p].items)
                t << i.text;
            return t;
        };
        QVERIFY(!texts(0).contains(QStringLiteral("INVOICE  No. 123  (continued)")));
        for (int p = 1; p < m.pages.size(); ++p)
            QVERIFY2(texts(p).contains(QStringLiteral("INVOICE  No. 123  (continued)")), qPrintable(texts(p).join(QLatin1Char('|'))));
        // The last item of the last page is its number, with both figures equal to the page count.
        QCOMPARE(texts(int(m.pages.size()) - 1).last(), QStringLiteral("Page %1 of %1").arg(m.pages.size()));
    }

    void emptyAndHiddenLinesLeaveNoGap()
    {
        Data d;
        d.fields = QStringList{"SNO", "MName", "Qty", "STP", "Net"};
        d.rows << QVariantList{1, QStringLiteral("Tea"), 1, 200.0, 200.0};
        // Returns the top of the first item with exactly this text on page 1, or -1 if no item has
        // it.
        auto top = [](const PageModel &m, const QString &text) {
            for (const Item &i : m.pages.first().items)
                if (i.text == text)
                    return i.rect.top();
            return -1.0;
        };
        Layout full = makeLayout(QStringLiteral("rptInvL"));
        // Only the full layout gets a tax number in Label30. The bare one leaves it unset and also
        // hides four lines.
        full.setLabel(QStringLiteral("Label30"), QStringLiteral("NTN 1234567-8"));
        const PageModel shown = render(full, d, QDate(2024, 3, 5));
        Layout bare = makeLayout(QStringLiteral("rptInvL"));  // no tax line; STS and discount hidden
        for (const char *hidden : {"Label2", "Label7", "Label11", "Label12"})
            bare.setVisible(QString::fromLatin1(hidden), false);
        const PageModel closed = render(bare, d, QDate(2024, 3, 5));
        // The heading moves up by the tax line, the payable line by the two hidden lines.
        QVERIFY(top(closed, QStringLiteral("INVOICE")) < top(shown, QStringLiteral("INVOICE")) - 5);
        const double rise = top(shown, QStringLiteral("Net  Payable:")) - top(closed, QStringLiteral("Net  Payable:"));
        const double taxLine = top(shown, QStringLiteral("INVOICE")) - top(closed, QStringLiteral("INVOICE"));
        // The payable line must rise by more than 15 pt beyond the heading's own rise. Both
        // figures are printed if it does not.
        QVERIFY2(rise > taxLine + 15, qPrintable(QStringLiteral("%1 %2").arg(rise).arg(taxLine)));
    }

    void totalsStayWithTheLastRows()
    {
        // Whatever the number of rows, the last page holds the last row with the total.
        for (int n = 30; n <= 130; ++n) {
            const PageModel m = render(twoBoxes(), rows(n), QDate(2024, 3, 5));
            QStringList last;
            for (const Item &i : m.pages.last().items)
                last << i.text;
            QVERIFY2(last.contains(QStringLiteral("Item %1").arg(n)) && last.contains(QStringLiteral("TOTAL :")), qPrintable(QString::number(n)));
        }
    }

    void totalsAddWhatIsPrinted()
    {
        // The total must add the texts as printed, rounded to two places, not the stored values.
        Data d;
        d.fields = QStringList{"Name", "Qty", "Net"};
        for (int i = 0; i < 3; ++i)
            d.rows << QVariantList{QStringLiteral("Third"), 1, 1.0 / 3.0};
        // 0.33 three times prints a total of 0.99, not 1.00.
        QVERIFY(render(twoBoxes(), d, QDate(2024, 3, 5)).allText().contains(QLatin1String("TOTAL :\n0.99")));
    }

    void longTextsWrapAndPushTheRestDown()
    {
        Data d;
        d.fields = QStringList{"Name", "Qty", "Net"};
        // The long dish name has a quantity of 2 so its figure can be found, and Tea follows it to
        // show where the next row starts.
        d.rows << QVariantList{weekofbusiness::LongDish, 2, 1.0} << QVariantList{QStringLiteral("Tea"), 1, 1.0};
        // The thermal roll gives narrow paper, so the long name must wrap. pageFault also proves
        // that the pieces neither overlap nor get cut.
        const PageModel m = render(twoBoxes(true), d, QDate(2024, 3, 5));
        QCOMPARE(pageFault(m, true), QString());
        // The whole name is there, over more than one line, and the next row starts under its last line.
        QList<Item> parts;
        double tea = 0, qty = 0;
        for (const Item &i : m.pages[0].items) {
            // Wrapped pieces are found as substrings of the long name. Texts of three characters
            // or fewer are skipped so that "2" or short words elsewhere are not taken as pieces.
            if (weekofbusiness::LongDish.contains(i.text) && i.text.size() > 3)
                parts << i;
            if (i.text == QLatin1String("Tea"))
                tea = i.rect.top();
            if (i.text == QLatin1String("2"))
                qty = i.rect.top();
        }
        QVERIFY(parts.size() >= 2);
        QStringList words;
        for (const Item &i : parts)
            words << i.text;
        // Joining the pieces with single spaces must rebuild the name exactly, so breaks fall only
        // at spaces and no word is lost.
        QCOMPARE(words.join(QLatin1Char(' ')), weekofbusiness::LongDish);
        QCOMPARE(qty, parts.first().rect.top());  // the figures stay on the first line
        // Tea's row starts at or below the bottom of the name's last line, within 0.01 pt.
        QVERIFY(tea >= parts.last().rect.bottom() - 0.01);
        // A figure never wraps: a little too wide, it is set a little smaller.
        d.rows = {QVariantList{QStringLiteral("Tea"), 12345678.0, 1.0}};
        const PageModel wide = render(twoBoxes(true), d, QDate(2024, 3, 5));
        QCOMPARE(pageFault(wide, true), QString());
        QVERIFY(wide.allText().contains(QLatin1String("12,345,678")));
    }

    void columnsFitTheirCaptionAndADate()
    {
        // A date column given too little room still shows a whole date and its caption.
        const Layout l = LayoutBuilder(QStringLiteral("rptTest"), QStringLiteral("Test"), A4Portrait)
                             .column(0, QStringLiteral("Date of Issue"), 10, Left, QStringLiteral("dd-MMM-yyyy"))
                             .column(1, QStringLiteral("Name"), 300)
                             .column(2, QStringLiteral("Quantity"), 10, Right, QStringLiteral("#,##0"))
                             .build();
        Data d;
        d.fields = QStringList{"Dat", "Name", "Qty"};
        // The 28th of every month brings in each month abbreviation, whose widths differ.
        for (int month = 1; month <= 12; ++month)
            d.rows << QVariantList{QDate(2024, month, 28), QStringLiteral("Sugar"), 7};
        const PageModel m = render(l, d, QDate(2024, 3, 5));
        QCOMPARE(pageFault(m, false), QString());
        for (const Item &i : m.pages[0].items)
            if (i.text.contains(QLatin1String("-2024")) || i.text == QLatin1String("Quantity"))
                QCOMPARE(i.fontSize, 9.0);  // not shrunk either
    }

    void longestSupplierInvoiceIsNotCut()
    {
        // The longest supplier's invoice number a purchase card takes (30
        // characters, no spaces), on the purchase report and the printed
        // card: set smaller or broken over lines, never cut.
        const QString number(30, QLatin1Char('W'));
        Data lines;
        lines.fields = QStringList{"Dat", "Code", "Name", "Cost", "Qty", "Units", "Net", "SupInvNo"};
        lines.rows << QVariantList{QDate(2024, 3, 5), QStringLiteral("S001"), QStringLiteral("Potatoes"), 1.2, 10, 500, 12.6, number};
        Layout card = makeLayout(QStringLiteral("rptPurch"));
        // On the card the number is set as Label31, while the report gets it as a row value. Both
        // pages are checked the same way.
        card.setLabel(QStringLiteral("Label31"), number);
        Data cardLines;
        cardLines.fields = QStringList{"SNO", "Code", "Name", "Cost", "Qty", "Net", "Units"};
        cardLines.rows << QVariantList{1, QStringLiteral("S001"), QStringLiteral("Potatoes"), 1.2, 10, 12.6, 500};
        for (const PageModel &m : {render(makeLayout(QStringLiteral("rptpurchRep")), lines, QDate(2024, 3, 5)),
                                   render(card, cardLines, QDate(2024, 3, 5))}) {
            QCOMPARE(pageFault(m, false), QString());
            QString shown;
            for (const Item &i : m.pages[0].items)
                if (!i.text.isEmpty() && i.text.count(QLatin1Char('W')) == i.text.size())
                    shown += i.text;
            QCOMPARE(shown, number);
        }
    }

    void headerLinesAreFilled()
    {
        // The tax registration line comes from the café's settings, on the invoice and the purchase card.
        QM_CHECK(CafeSettings(db()).setTaxRegistration(QStringLiteral("NTN 1234567-8")));
        for (const char *name : {"rptInvL", "rptPurch"}) {
            Layout l = makeLayout(QString::fromLatin1(name));
            PageModel m;
            // The statement supplies ten dummy columns from the Info row NBR = 1, enough boxes for
            // either layout, because only the header line is checked here.
            QM_CHECK(m = Prepare(l, db(), QStringLiteral("SELECT 1 AS A, 'a' AS B, 1 AS Qty, 1 AS D, 1 AS Net, 1 AS Units, 1 AS G, 1 AS H, 1 AS I, 1 AS J FROM Info WHERE NBR = 1"), {}, true, false));
            QVERIFY2(m.allText().contains(QLatin1String("NTN 1234567-8")), name);
        }
        // Cleared again so later tests see no tax line.
        QM_CHECK(CafeSettings(db()).setTaxRegistration(QString()));
        // The section stock report shows its reporting date.
        Data none;
        // No rows at all: the header still has to print the reporting date given to render.
        none.fields = QStringList{"Code", "Name", "Cost", "Pack", "Qty", "Units", "Net"};
        QVERIFY(render(makeLayout(QStringLiteral("rptStockPoint")), none, QDate(2024, 3, 5)).allText().contains(QLatin1String("05-Mar-2024")));
    }

    void controlNamesAreUnique()
    {
        // A caller sets captions by name: one name, one control.
        for (const QString &name : layoutNames()) {
            Layout l = makeLayout(name);
            QSet<QString> seen;
            for (const Band &b : l.bands)
                for (const Control &c : b.controls)
                {
                    QVERIFY2(!seen.contains(c.name.toLower()), qPrintable(QStringLiteral("%1: %2").arg(name, c.name)));
                    seen.insert(c.name.toLower());
                }
        }
    }

    void groupBands()
    {
        Layout l = makeLayout(QStringLiteral("rptSaleRep"));
        Data d;
        d.fields = QStringList{"SIT", "ShiftName", "Dat", "Dat", "OrderType", "InvNo", "MName", "STP", "Qty", "Net", "CategName"};
        // Builds one sale line in the column order of d.fields, with the date given twice,
        // matching the case statement's Dat and D2 columns.
        auto row = [](int sit, const char *shift, const QDate &day, const char *item, double net) {
            return QVariantList{sit, QString::fromLatin1(shift), day, day, QStringLiteral("Dine In"), 1,
                                QString::fromLatin1(item), net, 1, net, QStringLiteral("Main")};
        };
        // Two shift groups: Morning holds 2 + 3 and Evening holds 4.5. Each group name must print
        // once, each group ends with its own Total:, and the report total is 9.5.
        d.rows << row(1, "Morning", QDate(2024, 3, 5), "Tea", 2) << row(1, "Morning", QDate(2024, 3, 5), "Cake", 3)
               << row(2, "Evening", QDate(2024, 3, 5), "Soup", 4.5);
        // The reporting date passed in is one day after the rows, and it is that date the header
        // must show.
        const QString text = render(l, d, QDate(2024, 3, 6)).allText();
        QCOMPARE(text.count(QLatin1String("Morning")), 1);
        QCOMPARE(text.count(QLatin1String("Evening")), 1);
        QVERIFY(text.contains(QStringLiteral("Total:\n") + MoneyText(5)));     // the morning group
        QVERIFY(text.contains(QStringLiteral("Total:\n") + MoneyText(4.5)));   // the evening group
        QVERIFY(text.contains(MoneyText(9.5)));                                 // the whole report
        QVERIFY(text.contains(QLatin1String("Reporting Date:  06-Mar-2024")));
    }

    void thermalRollGrowsWithTheLines()
    {
        // 3 rows and 60 rows each fit on one roll page. The page grows by more than 500 pt for the
        // extra rows, keeps its width, and nothing falls below its bottom.
        const PageModel few = render(twoBoxes(true), rows(3), QDate(2024, 3, 5));
        const PageModel many = render(twoBoxes(true), rows(60), QDate(2024, 3, 5));
        QCOMPARE(few.pages.size(), 1);
        QCOMPARE(many.pages.size(), 1);
        QCOMPARE(many.pageSize.width(), few.pageSize.width());
        QVERIFY(many.pageSize.height() > few.pageSize.height() + 500);
        for (const Item &i : many.pages[0].items)
            QVERIFY(i.rect.bottom() <= many.pageSize.height());
    }

    void headerAndLogo()
    {
        Layout l = twoBoxes();
        // The logo is looked up by file name in the workstation's logo folder. The .jpg is removed
        // first so that only the .jpeg exists for the first Prepare.
        QDir().mkpath(workstation::logoFolder());
        const QString jpeg = QDir(workstation::logoFolder()).filePath(QStringLiteral("VodoVodu.jpeg"));
        const QString jpg = QDir(workstation::logoFolder()).filePath(QStringLiteral("VodoVodu.jpg"));
        QFile::remove(jpg);
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(jpeg, "JPEG"));
        // Prepare writes the header captions and the logo path into the controls of l itself,
        // which the control() lookups then read.
        const PageModel m = Prepare(l, db(), QStringLiteral("SELECT MName AS Name, Qty, Net FROM Invoice"), {}, true, true);
        QCOMPARE(l.control(QStringLiteral("mono"))->text, jpeg);
        QCOMPARE(l.control(QStringLiteral("lbcomp"))->text, QStringLiteral("Quillmark Café"));
        QCOMPARE(l.control(QStringLiteral("LBADD1"))->text, QStringLiteral("14 Harbour Street, Old Town"));
        QVERIFY(m.allText().contains(QLatin1String("Tel 0300 555 0142")));
        // With both files present, the next Prepare picks the .jpg.
        QVERIFY(img.save(jpg, "JPEG"));
        Prepare(l, db(), QStringLiteral("SELECT MName AS Name, Qty, Net FROM Invoice"), {}, true, true);
        QCOMPARE(l.control(QStringLiteral("mono"))->text, jpg);
        // Header captions are read at each call.
        run(QStringLiteral("UPDATE Info SET Valu1 = 'Renamed' WHERE NBR = 1"));
        Prepare(l, db(), QStringLiteral("SELECT MName AS Name, Qty, Net FROM Invoice"), {}, true, false);
        QCOMPARE(l.control(QStringLiteral("LbComp"))->text, QStringLiteral("Renamed"));
        run(QStringLiteral("UPDATE Info SET Valu1 = 'Quillmark Café' WHERE NBR = 1"));
        QFile::remove(jpg);
        QFile::remove(jpeg);
    }

    void directPrinting_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("direct");
        // printed says whether the print target must receive exactly one job. Only the invoice
        // layouts follow the direct option; other layouts always open the viewer.
        QTest::addColumn<bool>("printed");
        QTest::newRow("laser invoice, direct") << "rptInvL" << true << true;
        QTest::newRow("thermal invoice, direct") << "rptInvT" << true << true;
        QTest::newRow("laser invoice, view first") << "rptInvL" << false << false;
        QTest::newRow("other layouts always preview") << "rptMenuItems" << true << false;
    }
    void directPrinting()
    {
        QFETCH(QString, layout);
        QFETCH(bool, direct);
        QFETCH(bool, printed);
        // printer.printed collects the jobs sent while this test runs.
        RecordingPrintTarget printer;
        Session::instance().PrintDirect = direct;
        // Each layout gets a statement with one ? placeholder, which the calls below bind to 1.
        const QString sql = layout == QLatin1String("rptInvL")
                                ? QStringLiteral("SELECT SNO, MName, Qty, STP, Net FROM Invoice WHERE InvNo = ? ORDER BY SNO")
                                : layout == QLatin1String("rptInvT")
                                      ? QStringLiteral("SELECT MName, Qty, STP, Net FROM Invoice WHERE InvNo = ? ORDER BY SNO")
                                      : QStringLiteral("SELECT MenuItem.MCode, MenuItem.MName, MenuItem.Cost, MenuItem.SPrice, MCategory.CategName FROM MenuItem "
                                                       "INNER JOIN MCategory ON MenuItem.\"CTID\" = MCategory.\"CTID\" WHERE SNO >= ?");
        // A viewer is registered for the layout either way; with direct printing it stays hidden.
        ShowReport(layoutFor(layout), sql, {1}, true, true);
        QCOMPARE(printer.printed.size(), printed ? 1 : 0);
        ReportViewer *viewer = ReportViewer::existing(layout);
        QVERIFY(viewer);
        QCOMPARE(viewer->isVisible(), !printed);
        QCOMPARE(viewer->windowTitle(), layoutFor(layout).caption);
        // The same window comes back for the next call.
        ShowReport(layoutFor(layout), sql, {1}, true, true);
        QCOMPARE(ReportViewer::existing(layout), viewer);
        viewer->hide();
        // The kitchen list is printed at once whatever the option.
        PrintReport(layoutFor(QStringLiteral("rptOrdP")),
                    QStringLiteral("SELECT MName, Qty FROM Invoice WHERE InvNo = ? ORDER BY SNO"), {1}, false, false);
        QCOMPARE(printer.printed.last().layout, QStringLiteral("rptOrdP"));
        QVERIFY(!ReportViewer::existing(QStringLiteral("rptOrdP")) || !ReportViewer::existing(QStringLiteral("rptOrdP"))->isVisible());
        // Reset so that later tests do not print directly.
        Session::instance().PrintDirect = false;
    }

    void everyLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Each data row is named after its layout, so a failure names the report.
        for (const LayoutCase &c : kLayoutCases)
            QTest::newRow(c.layout) << c.layout << c.sql << c.expected;
    }
    void everyLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Layout l = makeLayout(layout);
        PageModel m;
        // Each layout runs its own statement against the one-day data seeded in initTestCase. The
        // expected counts, such as 13 menu items, depend on that data.
        QM_CHECK(m = Prepare(l, db(), sql, {}, true, true));
        const QString text = m.allText();
        for (const QString &t : expected.split(QLatin1Char('|')))
            QVERIFY2(text.contains(t), qPrintable(QStringLiteral("%1 lacks \"%2\"").arg(layout, t)));
        // This check covers only the paper edges; the full pageFault is applied to the week of
        // business.
        for (const Page &p : m.pages)
            for (const Item &i : p.items)
                QVERIFY2(i.rect.right() <= m.pageSize.width() + 0.01 && i.rect.bottom() <= m.pageSize.height() + 0.01,
                         qPrintable(QStringLiteral("%1: %2 outside the paper").arg(layout, i.text)));
        // When QM_REPORTS_OUT names a folder, each page model is also written there as a PDF so it
        // can be looked at.
        const QString out = qEnvironmentVariable("QM_REPORTS_OUT");
        if (!out.isEmpty())
            writePdf(m, QDir(out).filePath(layout + QStringLiteral(".pdf")));
    }

    void viewerPagesAndZoom()
    {
        // Returns the viewer for this layout name, which the calls below fill with the 150-row
        // twoBoxes pages.
        ReportViewer *viewer = ReportViewer::forLayout(QStringLiteral("rptTest"));
        viewer->setModel(render(twoBoxes(), rows(150), QDate(2024, 3, 5)));
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        // The whole window on the screen, its buttons reachable.
        QVERIFY(viewer->screen()->availableGeometry().contains(viewer->frameGeometry()));
        QCOMPARE(viewer->page(), 0);
        // Page Down moves one page forward, End jumps to the last page, and the firstPage button
        // goes back to page 0, with the page label kept in step.
        QTest::keyClick(viewer, Qt::Key_PageDown);
        QCOMPARE(viewer->page(), 1);
        QTest::keyClick(viewer, Qt::Key_End);
        QCOMPARE(viewer->page(), viewer->model().pages.size() - 1);
        QTest::mouseClick(viewer->findChild<QToolButton *>(QStringLiteral("firstPage")), Qt::LeftButton);
        QCOMPARE(viewer->page(), 0);
        QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("pageLabel"))->text(),
                 QStringLiteral("Page 1 of %1").arg(viewer->model().pages.size()));
        // Save as PDF to the file chosen; Print goes to the printer target.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("saved.pdf"));
        // The file chooser is replaced so that the PDF button saves to the temporary file without
        // opening a dialog.
        ReportViewer::chooseSaveFile = [file](QWidget *, const QString &) { return file; };
        QTest::mouseClick(viewer->findChild<QPushButton *>(QStringLiteral("pdfButton")), Qt::LeftButton);
        QVERIFY(QFileInfo(file).size() > 0);
        QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("statusLine"))->text(), QStringLiteral("Saved as %1").arg(file));
        // The recording target is created only after the PDF save, so only the Print button's job
        // is counted, and that job must carry every page.
        RecordingPrintTarget printer;
        QTest::mouseClick(viewer->findChild<QPushButton *>(QStringLiteral("printButton")), Qt::LeftButton);
        QCOMPARE(printer.printed.size(), 1);
        QCOMPARE(printer.printed.first().pages.size(), viewer->model().pages.size());
        // Escape closes the viewer, leaving it hidden.
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!viewer->isVisible());
    }

    void renderReportWritesARealPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("menu.pdf"));
        QProcess p;
        // Runs the admin binary's render-report command on the test database's source text with
        // the menu statement, writing a PDF and overriding the LbDate label with --set.
        p.start(QStringLiteral(QM_ADMIN_BINARY),
                {"render-report", "rptMenuItems", "--data-source", m_db->sourceText(), "--sql",
                 "SELECT MenuItem.MCode, MenuItem.MName, MenuItem.Cost, MenuItem.SPrice, MCategory.CategName FROM MenuItem "
                 "INNER JOIN MCategory ON MenuItem.\"CTID\" = MCategory.\"CTID\" ORDER BY SNO", "--pdf", pdf,
                 "--set", "LbDate=Checked by the night job"});
        // The renderer gets up to 60 s. pdftotext then reads the words back, so the check includes
        // the accented café name, the override text and a menu row.
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(30000), "pdftotext is needed (poppler-utils)");
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        for (const char *t : {"Quillmark Café", "MENU ITEMS", "Checked by the night job", "Tomato Soup", "S.Rate"})
            QVERIFY2(words.contains(QString::fromUtf8(t)), t);
        // An unknown layout name must make the command exit with code 1.
        p.start(QStringLiteral(QM_ADMIN_BINARY), {"render-report", "rptNothing", "--data-source", m_db->sourceText(),
                                                  "--sql", "SELECT 1", "--pdf", pdf});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
    }

    // The week's documents, and the labels their screens set.
    void aWeekOfBusinessFitsEveryPage_data() { everyLayout_data(); }
    // Shares everyLayout's rows. The week is added only on the first row, since the rows it
    // inserts stay in the database for the rows that follow.
    void aWeekOfBusinessFitsEveryPage()
    {
        QFETCH(QString, layout);
        QFETCH(QString, sql);
        if (!m_week) {
            QM_CHECK(weekofbusiness::add(db()));
            m_week = true;
        }
        // The long documents of the week.
        sql.replace(QLatin1String("InvNo = 1 "), QLatin1String("InvNo = 50 "))
            .replace(QLatin1String("Crd = 1 "), QLatin1String("Crd = 5 "))
            .replace(QLatin1String("IID = 1 "), QLatin1String("IID = 5 "))
            .replace(QLatin1String("CSNO = 1 "), QLatin1String("CSNO = 5 "));
        Layout l = makeLayout(layout);
        // Invoices and the order ticket get labels such as their screens set: number, date, an
        // upper-cased long waiter name on the ticket only, a long note, and an amount or item
        // count.
        if (layout.startsWith(QLatin1String("rptInv")) || layout == QLatin1String("rptOrdP")) {
            const bool ticket = layout == QLatin1String("rptOrdP");
            l.setLabel(QStringLiteral("Label24"), QStringLiteral("50"));
            l.setLabel(QStringLiteral("Label27"), QStringLiteral("13-Mar-2024"));
            l.setLabel(QStringLiteral("Label6"), ticket ? weekofbusiness::LongWaiter.toUpper() : QString());
            l.setLabel(QStringLiteral("Label4"), QStringLiteral("Note: As per KPRA instructions  16% STS charges are applied."));
            l.setLabel(QStringLiteral("Label7"), ticket ? QStringLiteral("1049") : QStringLiteral("5,907.20"));
        }
        // A long café name and address test the header's wrapping. The short values are restored
        // straight after Prepare, before any QVERIFY below can end the test early.
        CafeSettings(db()).setCafeName(QStringLiteral("Quillmark Café & Patisserie at the Old Harbour"));
        CafeSettings(db()).setAddress(QStringLiteral("Unit 14, The Old Customs House, Harbour Street, Old Town, Portsmouth PO1 2AB"));
        PageModel m;
        // The kitchen ticket carries its own name line, not the café's.
        QM_CHECK(m = Prepare(l, db(), sql, {}, layout != QLatin1String("rptOrdP"), false));
        CafeSettings(db()).setCafeName(QStringLiteral("Quillmark Café"));
        CafeSettings(db()).setAddress(QStringLiteral("14 Harbour Street, Old Town"));
        QVERIFY(!m.allText().isEmpty());
        // l.roll tells pageFault whether this layout skips the page-number rule.
        QCOMPARE(pageFault(m, l.roll), QString());
        const QString out = qEnvironmentVariable("QM_REPORTS_OUT");
        if (!out.isEmpty())
            writePdf(m, QDir(out).filePath(layout + QStringLiteral("-week.pdf")));
    }
};

// Creates the application object the viewer tests need and runs every private slot of TestReports
// in declaration order.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
