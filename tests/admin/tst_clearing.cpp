/*
 * Qt Test suite for clearing whole groups of records. It covers ClearDatabase with its purchase,
 * sales and master flags, and sales::ClearInvoices by number or by day. Most slots run in
 * declaration order on the signed-in small café database, so each one sees what the earlier ones
 * cleared. keepsWhatTheCafeHasAndOwes and paymentsWhileThePurchasesAreCleared each build a fresh
 * database and fill it through the real save functions. They then compare stock figures, supplier
 * balances and daily cash before and after the clearing. orphans runs the reference checks after
 * each clearing, and screen drives the dialog's password gate and confirmation through scripted
 * messages.
 */
#include "accounts/supplierledger.h"
#include "admin/ui/cleardatabasescreen.h"
#include "admin/clearing.h"
#include "common/backups.h"
#include "app/screens.h"
#include "common/cafesettings.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoice.h"
#include "sales/refund.h"
#include "sales/invoiceview.h"
#include "salesreports/dailycash.h"
#include "shell/ui/mainwindow.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "stock/purchase.h"
#include "stock/stockcount.h"
#include "support/fixtures.h"
#include "support/screens.h"
#include "support/tills.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::admin;

// Clearing whole groups of records: a backup first, nothing left referring to
// what went, the stock as it stood, and invoice numbers from 1 again.
class TestClearing : public SignedInSuite {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_main;
    // The backup folder every database here is pointed at, so the backup taken before each
    // clearing lands in a temporary place.
    QTemporaryDir m_backups;
    // Returns the single value of a query as an integer; a NULL result reads as 0.
    int count(const QString &sql) { return scalar(db(), sql).toInt(); }
    // Saves one take-away sale on the suite's database, receives it and returns its invoice
    // number.
    qint64 sell()
    {
        sales::Header h;
        // Two Classic Burgers at 1150, giving 2300; 310 fills the cost field, in the same order as
        // sellOn's lines.
        h.lines = {sales::Line{1, QStringLiteral("201"), QStringLiteral("Classic Burger"), 310, 1150, 2, 2300}};
        h.date = h.today = QDate::currentDate();
        h.time = QTime(12, 0);
        h.orderType = 2;
        h.table = 0;
        h.waiter = 1;
        // A random ticket number, so that sales made in different slots are unlikely to share one.
        h.qtNumbers = {QStringLiteral("C%1").arg(QRandomGenerator::global()->bounded(1000000))};
        h.shift = 1;
        h.user = 1;
        const sales::SaveResult sold = sales::SaveInvoice(db(), h);
        sales::ReceiveInvoice(db(), sold.invNo);
        return sold.invNo;
    }
    // Rows that refer to something no longer there.
    QString orphans()
    {
        // Each query counts rows whose parent is gone. The checks cover invoice lines without a
        // header or menu item, recipe use without an invoice, recipes, purchases and section
        // balances without a stock item, and stock without a unit. The last one counts supplier
        // entries from purchase cards whose card is gone.
        const char *checks[] = {
            "SELECT COUNT(*) FROM Invoice WHERE NOT EXISTS (SELECT 1 FROM InvM WHERE InvM.InvNo = Invoice.InvNo)",
            "SELECT COUNT(*) FROM Invoice WHERE NOT EXISTS (SELECT 1 FROM MenuItem WHERE MenuItem.MCode = Invoice.MCode)",
            "SELECT COUNT(*) FROM RecipeQty WHERE NOT EXISTS (SELECT 1 FROM InvM WHERE InvM.InvNo = RecipeQty.InvNo)",
            "SELECT COUNT(*) FROM Recipe WHERE NOT EXISTS (SELECT 1 FROM Stock WHERE Stock.Code = Recipe.Code)",
            "SELECT COUNT(*) FROM Recipe WHERE NOT EXISTS (SELECT 1 FROM MenuItem WHERE MenuItem.MCode = Recipe.MCode)",
            "SELECT COUNT(*) FROM Purchase WHERE NOT EXISTS (SELECT 1 FROM Stock WHERE Stock.Code = Purchase.Code)",
            "SELECT COUNT(*) FROM StockBal WHERE NOT EXISTS (SELECT 1 FROM Stock WHERE Stock.Code = StockBal.Code)",
            "SELECT COUNT(*) FROM StockBal WHERE NOT EXISTS (SELECT 1 FROM Sections WHERE Sections.SecID = StockBal.SecID)",
            "SELECT COUNT(*) FROM MenuItem WHERE NOT EXISTS (SELECT 1 FROM Sections WHERE Sections.SecID = MenuItem.SecID)",
            "SELECT COUNT(*) FROM Stock WHERE NOT EXISTS (SELECT 1 FROM Units WHERE Units.UnID = Stock.UNID)",
            "SELECT COUNT(*) FROM InvM WHERE NOT EXISTS (SELECT 1 FROM Waiters WHERE Waiters.WID = InvM.WID)",
            "SELECT COUNT(*) FROM SuppAcc WHERE Details LIKE 'Purchase Card # %' AND RefNo NOT IN (SELECT Crd FROM PurchM)",
        };
        // Returns the text of the first query that finds a row, so a failed comparison with an
        // empty string names the broken link. Returns empty when every query finds none.
        for (const char *sql : checks)
            if (count(QString::fromLatin1(sql)) > 0)
                return QString::fromLatin1(sql);
        return {};
    }

    // --- A week of a café, on its own database ---

    static stock::CardLine cardLine(int sno, const QString &code, double cost, double packs, double units, double pack,
                                    qint64 section = 0)
    {
        // The code also serves as the name. Every line gets the same present text and the Wasted
        // kind; the callers overwrite present where they need to.
        stock::CardLine l;
        l.sno = sno;
        l.code = l.name = code;
        l.present = QStringLiteral("0-0");
        l.cost = cost;
        l.packs = packs;
        l.units = units;
        l.pack = pack;
        l.section = section;
        l.kind = stock::Wasted;
        return l;
    }
    // Adds each line to a card under the fixed key "week", then saves the purchase header with
    // that same key, which is how the header finds its lines. Returns the first refusal message,
    // or empty when both steps pass.
    static QString buy(const QSqlDatabase &c, const QString &supplier, bool credit, const QDate &day,
                       const QList<stock::CardLine> &lines)
    {
        const QString key = QStringLiteral("week");
        for (const stock::CardLine &l : lines)
            if (const Refusal r = stock::AddCardLine(c, stock::CardKind::Purchase, key, l); r.refused())
                return r.message;
        stock::PurchaseHeader h;
        h.supplier = supplier;
        h.onCredit = credit;
        h.date = day;
        h.time = QTime(9, 0);
        h.shift = 1;
        h.user = 1;
        return stock::SavePurchase(c, h, key).refusal.message;
    }
    // Issues the lines to a section through the same add-lines-then-save-header steps, with
    // present reset on every line.
    static QString issue(const QSqlDatabase &c, qint64 section, const QDate &day, const QList<stock::CardLine> &lines)
    {
        const QString key = QStringLiteral("week");
        for (stock::CardLine l : lines) {
            l.present = QStringLiteral("0");
            if (const Refusal r = stock::AddCardLine(c, stock::CardKind::Issue, key, l); r.refused())
                return r.message;
        }
        stock::IssueHeader h;
        h.section = section;
        h.date = day;
        h.time = QTime(10, 0);
        h.shift = 1;
        h.user = 1;
        return stock::SaveIssue(c, h, key).refusal.message;
    }
    // Records one line as wasted from a section, through the same key pattern as buy and issue.
    static QString waste(const QSqlDatabase &c, qint64 section, const QDate &day, stock::CardLine line)
    {
        const QString key = QStringLiteral("week");
        line.present = QStringLiteral("0");
        if (const Refusal r = stock::AddCardLine(c, stock::CardKind::Consumption, key, line); r.refused())
            return r.message;
        stock::ConsumptionHeader h;
        h.section = section;
        h.kind = stock::Wasted;
        h.date = day;
        h.user = 1;
        h.computer = QStringLiteral("TILL-1");
        return stock::SaveConsumption(c, h, key).refusal.message;
    }
    // A take-away sale of one of each item, saved on `day` and received.
    static qint64 sellOn(const QSqlDatabase &c, const QDate &day, const QStringList &items)
    {
        // Static, so ticket numbers W1, W2 and so on stay distinct across calls and across data
        // rows.
        static int ticket = 0;
        sales::Header h;
        for (int i = 0; i < items.size(); ++i) {
            // Each item's code, name, cost and rate come from the menu, at a quantity of one, so
            // the line amount equals the rate.
            const sales::MenuItemInfo m = sales::MenuItemByCode(c, items[i]);
            h.lines << sales::Line{i + 1, m.code, m.name, m.cost, m.rate, 1, m.rate};
        }
        h.date = h.today = day;
        h.time = QTime(13, 0);
        h.orderType = 2;
        h.table = 0;
        h.waiter = 1;
        h.qtNumbers = {QStringLiteral("W%1").arg(++ticket)};
        h.shift = 1;
        h.user = 1;
        const sales::SaveResult sold = sales::SaveInvoice(c, h);
        // Returns 0 when saving or receiving is refused. Real invoice numbers start at 1, as the
        // sales slot shows.
        if (sold.refusal.refused() || sales::ReceiveInvoice(c, sold.invNo).refused())
            return 0;
        return sold.invNo;
    }

    // What the café has, owes and took: every stock figure, each supplier's
    // balance, and the daily cash rows.
    struct Books {
        // Stock figures keyed as StockFigures returns them, for example "S001@2" for item S001 in
        // section 2.
        QMap<QString, double> stock;
        // Supplier ID to balance, with a NULL balance read as 0.
        QMap<qint64, double> owed;
        // One entry per day, holding seven figures joined by spaces, so a whole day's cash
        // compares as one string.
        QMap<QDate, QString> cash;
    };
    static Books books(const QSqlDatabase &c)
    {
        Books b;
        b.stock = StockFigures(c);
        Query q(c);
        q.exec(QStringLiteral("SELECT SID, COALESCE(Balance, 0) FROM Supplier ORDER BY SID"));
        while (q.next())
            b.owed.insert(q.value(0).toLongLong(), q.value(1).toDouble());
        q.exec(QStringLiteral("SELECT Dat, InvNo, Total, STS, Disc, Net, Rec, Difference FROM DailyCash ORDER BY Dat"));
        while (q.next()) {
            QStringList figures;
            // Reads columns 1 to 7; column 0, the date, is the key.
            for (int i = 1; i < 8; ++i)
                figures << QString::number(q.value(i).toDouble());
            b.cash.insert(q.value(0).toDate(), figures.join(QLatin1Char(' ')));
        }
        return b;
    }
    // Returns the first supplier whose balance moved by more than 0.001, with both values, or
    // empty when all match. Only suppliers present in before are checked.
    static QString owedDifference(const QMap<qint64, double> &before, const QMap<qint64, double> &after)
    {
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (qAbs(it.value() - after.value(it.key())) > 0.001)
                return QStringLiteral("supplier %1: %2 then %3").arg(it.key()).arg(it.value()).arg(after.value(it.key()));
        return {};
    }
    // The clearing a data row runs: ClearDatabase with the row's three flags, or invoice clearing
    // by number or by day.
    enum Kind { Database, InvoicesBelowNumber, InvoicesBeforeDay };

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
        // Sends the backups of the shared database to the temporary folder.
        CafeSettings(db()).setBackupFolder(m_backups.path() + QLatin1Char('/'));
        // Recounts first, so that the stored figures the slots compare start out consistent with
        // the records.
        QM_CHECK(RecountAllStock(db()));
    }
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    // Each kind of clearing on a week of a café: purchases on credit from
    // two suppliers and a payment, a cash purchase, issues to the kitchen and
    // the bar, wastage, and sales received on a day whose cash is closed and
    // today. What the café holds (main store and sections) and owes is the
    // same afterwards, and stays so after a recount and rebuilt ledgers.
    void keepsWhatTheCafeHasAndOwes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("purchases");
        QTest::addColumn<bool>("sales");
        QTest::addColumn<bool>("masters");
        // The three flags after the kind are passed to ClearDatabase as purchases, sales and
        // masters. The two invoice kinds ignore them.
        QTest::newRow("purchase record") << int(Database) << true << false << false;
        QTest::newRow("sale record") << int(Database) << false << true << false;
        QTest::newRow("master tables") << int(Database) << false << false << true;
        QTest::newRow("purchases and sales") << int(Database) << true << true << false;
        QTest::newRow("everything") << int(Database) << true << true << true;
        QTest::newRow("invoices below a number") << int(InvoicesBelowNumber) << false << false << false;
        QTest::newRow("invoices before a day") << int(InvoicesBeforeDay) << false << false << false;
    }
    void keepsWhatTheCafeHasAndOwes()
    {
        QFETCH(int, kind);
        QFETCH(bool, purchases);
        QFETCH(bool, sales);
        QFETCH(bool, masters);
        // Static, so each data row clears one minute later than the row before: 8:11 for the first
        // row, then 8:12, and so on.
        static int minute = 10;
        std::unique_ptr<TestDb> cafe;
        // A fresh database for each row, so no row sees another row's clearing.
        QM_CHECK(cafe = std::make_unique<TestDb>(QStringLiteral("week")));
        QM_CHECK(cafe->createQuillmark());
        QM_CHECK(FillSmallCafe(cafe->db()));
        const QSqlDatabase c = cafe->db();
        CafeSettings(c).setBackupFolder(m_backups.path() + QLatin1Char('/'));
        const QDate today = QDate::currentDate(), closed = today.addDays(-3);
        // Today's start of day has run: the cash of the days before is closed.
        QM_CHECK(execute(c, QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, '', 1)"), {today}));
        const auto S = [](const char *code) { return QString::fromLatin1(code); };
        // Suppliers 1 and 2 are bought from on credit on the closed day, and supplier 3 for cash
        // today. Only 1 and 2 are expected to owe, as checked below.
        QCOMPARE(buy(c, S("1"), true, closed, {cardLine(1, S("S001"), 120, 20, 500, 1000), cardLine(2, S("S005"), 35, 200, 0, 1)}),
                 QString());
        QCOMPARE(buy(c, S("2"), true, closed, {cardLine(1, S("S015"), 1800, 3, 0, 1000), cardLine(2, S("S014"), 105, 40, 0, 1000)}),
                 QString());
        QCOMPARE(buy(c, S("3"), false, today, {cardLine(1, S("S002"), 950, 4, 250, 1000)}), QString());
        // A payment of 3000 to supplier 1 on the closed day. In the payments slot this second
        // field is what lowers the balance.
        QVERIFY(!accounts::SaveLedgerEntry(c, accounts::LedgerEntry{1, 3000, 0, QString(), 1, closed}).refusal.refused());
        // Issues to section 2 on the closed day and to section 3 today.
        QCOMPARE(issue(c, 2, closed, {cardLine(1, S("S001"), 120, 5, 0, 1000), cardLine(2, S("S002"), 950, 2, 0, 1000),
                                      cardLine(3, S("S005"), 35, 40, 0, 1)}),
                 QString());
        QCOMPARE(issue(c, 3, today, {cardLine(1, S("S015"), 1800, 1, 0, 1000), cardLine(2, S("S014"), 105, 10, 0, 1000)}), QString());
        // 750 units of S001 wasted from section 2 today.
        QCOMPARE(waste(c, 2, today, cardLine(1, S("S001"), 0, 0, 750, 1000, 2)), QString());
        QList<qint64> sold;
        // Two sales on each day, items 201 and 206 and then 402 and 403, giving sold[0] to sold[3]
        // in that order.
        for (const QDate &day : {closed, today})
            for (const QStringList &items : {QStringList{S("201"), S("206")}, QStringList{S("402"), S("403")}}) {
                sold << sellOn(c, day, items);
                QVERIFY(sold.last() > 0);
            }
        // A burger paid back on the closed day, and a whole bill today: their use is back in the kitchen and the bar.
        for (const auto &[invNo, day, whole] : {std::tuple{sold[0], closed, false}, std::tuple{sold[3], today, true}}) {
            sales::RefundRequest refund;
            refund.invNo = invNo;
            refund.whole = whole;
            refund.lines = {{1, 1}};
            refund.reason = QStringLiteral("Returned");
            refund.method = 1;
            sales::RefundDone done;
            QM_CHECK(done = sales::RefundInvoice(c, refund, sales::Actor{1, QStringLiteral("TILL-1")}, QDateTime(day, QTime(14, 0))));
            QVERIFY2(!done.refused(), qPrintable(done.message));
        }
        // The kitchen's potatoes and the main store's mince counted at the end of the closed day.
        for (const auto &[place, code, packs] : {std::tuple{2, S("S001"), 3.0}, std::tuple{0, S("S002"), 5.0}}) {
            stock::CountStarted started;
            QM_CHECK(started = stock::StartStockCount(c, place, 1, 1, QStringLiteral("TILL-1"), QDateTime(closed, QTime(22, 0))));
            QVERIFY(!stock::EnterCounted(c, started.number, code, packs, 0).refused());
            QVERIFY(!stock::PostStockCount(c, started.number, 1, QDateTime(closed, QTime(22, 30))).refusal.refused());
        }
        // Builds the two daily cash rows that before.cash is expected to hold.
        QM_CHECK(RefreshDailyCash(c, closed, QTime(23, 0), 1));
        QM_CHECK(RefreshDailyCash(c, today, QTime(23, 0), 1));
        // Recounts before taking the figures, so that before and after rest on the same basis.
        QM_CHECK(RecountAllStock(c));
        const Books before = books(c);
        // The kitchen's S001 equals the 3 packs counted, at 1000 per pack.
        QCOMPARE(before.stock.value(S("S001@2")), 3000.0);
        QVERIFY(before.owed.value(1) > 0 && before.owed.value(2) > 0);
        QCOMPARE(before.cash.size(), 2);

        if (kind == Database) {
            // The minute is increased before use, giving each clearing its own time.
            const ClearResult r = ClearDatabase(c, ClearRequest{purchases, sales, masters}, QDateTime(today, QTime(8, ++minute)));
            QVERIFY2(r.ok(), qPrintable(r.error));
        } else {
            sales::ClearRequest request;
            request.byNumber = kind == InvoicesBelowNumber;
            // below is one past the highest invoice number and before is tomorrow, so either way
            // every invoice qualifies. Still only the closed day's two go, as the comment below
            // says, because today's cash is open.
            request.below = scalar(c, QStringLiteral("SELECT MAX(InvNo) + 1 FROM InvM")).toLongLong();
            request.before = today.addDays(1);
            // The closed day's two go; today's stay, its cash still open.
            int deleted = -1;
            QM_CHECK(deleted = sales::ClearInvoices(c, request, sales::Actor{1, QStringLiteral("TILL-1")}));
            // Both invoice kinds delete exactly the closed day's two invoices.
            QCOMPARE(deleted, 2);
            QCOMPARE(scalar(c, QStringLiteral("SELECT COUNT(*) FROM InvM WHERE Dat = ?"), {today}).toInt(), 2);
            // The closed day's refund went with its invoice; today's stays.
            QCOMPARE(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RefundM")).toInt(), 1);
            QCOMPARE(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RefundQty WHERE RfNo NOT IN (SELECT RfNo FROM RefundM)")).toInt(), 0);
            QM_CHECK(RefreshDailyCash(c, today, QTime(23, 30), 1));  // as the daily cash screen does
        }
        const Books after = books(c);
        // Balances and stock must be the same whatever was cleared.
        QCOMPARE(owedDifference(before.owed, after.owed), QString());
        QCOMPARE(StockDifference(before.stock, after.stock), QString());
        // Daily cash only stays identical when sales were kept; the sales slot shows that clearing
        // sales empties DailyCash.
        if (!sales)
            QCOMPARE(after.cash, before.cash);
        // Rebuilds the stock and ledgers from what remains. Matching again means the clearing left
        // openings that carry the removed history.
        QM_CHECK(RecountAllStock(c));
        for (qint64 sid : before.owed.keys())
            QM_CHECK(accounts::RecalcSupplierBalance(c, sid));
        const Books again = books(c);
        QCOMPARE(StockDifference(before.stock, again.stock), QString());
        QCOMPARE(owedDifference(before.owed, again.owed), QString());
    }

    void paymentsWhileThePurchasesAreCleared()
    {
        // A till pays a supplier while the manager clears the purchases:
        // each payment lands either in the opening entry or after it.
        std::unique_ptr<TestDb> cafe;
        QM_CHECK(cafe = std::make_unique<TestDb>(QStringLiteral("paying")));
        QM_CHECK(cafe->createQuillmark());
        QM_CHECK(FillSmallCafe(cafe->db()));
        const QSqlDatabase c = cafe->db();
        CafeSettings(c).setBackupFolder(m_backups.path() + QLatin1Char('/'));
        const QDate today = QDate::currentDate();
        QCOMPARE(buy(c, QStringLiteral("1"), true, today, {cardLine(1, QStringLiteral("S001"), 120, 40, 0, 1000)}), QString());
        const double owed = accounts::SupplierBalance(c, 1);
        const int payments = 6;
        // Till 1 saves the payments while the other till clears the purchases on the same
        // database.
        const TillsResult r = RunTills(cafe->source(), 2, 1, [&](Till &t) {
            t.meet();
            if (t.number == 1) {
                for (int i = 0; i < payments; ++i)
                    if (const auto paid = accounts::SaveLedgerEntry(t.db, accounts::LedgerEntry{1, 100, 0, QString(), 2, today});
                        paid.refusal.refused())
                        return TillOutcome::refused(paid.refusal.message);
                return TillOutcome::saved();
            }
            const ClearResult cleared = ClearDatabase(t.db, ClearRequest{true, false, false, 1}, QDateTime(today, QTime(7, 59)));
            return cleared.ok() ? TillOutcome::saved() : TillOutcome::failed(cleared.error);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        QVERIFY2(r.refusals.isEmpty(), qPrintable(r.refusalText()));
        // One save from each till.
        QCOMPARE(r.saves, 2);
        // Each payment of 100 counts exactly once, whether it landed in the opening entry or after
        // it.
        QCOMPARE(accounts::SupplierBalance(c, 1), owed - 100 * payments);
        // The balance still holds after it is rebuilt from the ledger.
        QM_CHECK(accounts::RecalcSupplierBalance(c, 1));
        QCOMPARE(accounts::SupplierBalance(c, 1), owed - 100 * payments);
    }

    void mastersInUseAreKept()
    {
        // A sale first, so that menu item 201 is used by an invoice when the masters are cleared.
        sell();
        const ClearResult r = ClearDatabase(db(), ClearRequest{false, false, true}, QDateTime(QDate(2026, 1, 1), QTime(8, 1)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(QFile::exists(r.backupFile));
        // Named apart from the daily backups, so keeping only the newest of those never deletes it.
        QVERIFY2(QFileInfo(r.backupFile).fileName().startsWith(QLatin1String("OrboDB_BeforeClearing(")), qPrintable(r.backupFile));
        QVERIFY(!IsBackupFileName(QFileInfo(r.backupFile).fileName()));
        // kept lists the masters that stayed because something still uses them.
        QVERIFY(!r.kept.isEmpty());
        QCOMPARE(orphans(), QString());
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM MenuItem WHERE MCode = '201'")) == 1);
    }

    void sales()
    {
        sell();
        // The stock before clearing, to compare against afterwards.
        const QMap<QString, double> stock = StockFigures(db());
        const ClearResult r = ClearDatabase(db(), ClearRequest{false, true, false}, QDateTime(QDate(2026, 1, 1), QTime(8, 2)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        for (const char *table : {"InvM", "Invoice", "InvQtNo", "RecipeQty", "DailyCash", "TempInv"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        // The recipe use went into the sections' openings: the stock stands as it was.
        QCOMPARE(StockDifference(stock, StockFigures(db())), QString());
        QCOMPARE(sell(), 1);  // invoice numbers from 1 again
        QCOMPARE(orphans(), QString());
    }

    // Runs after sales on the same database.
    void purchases()
    {
        const ClearResult r = ClearDatabase(db(), ClearRequest{true, false, false}, QDateTime(QDate(2026, 1, 1), QTime(8, 3)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        for (const char *table : {"Purchase", "PurchM", "Issued", "IssueM", "ConsumeDet", "ConsM"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        // The sections keep their stock rows.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM StockBal")) > 0);
        // Supplier entries made by purchase cards go with the cards.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE Details LIKE 'Purchase Card # %'")), 0);
        // The main store holds its openings.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QStock WHERE ABS(COALESCE(Qty, 0) * UnitDiv + COALESCE(Units, 0) "
                                      "- COALESCE(OpQty, 0) * UnitDiv - COALESCE(OpUnits, 0)) > 0.001")),
                 0);
        QCOMPARE(orphans(), QString());
    }

    void everything()
    {
        // A café whose stock is used up: nothing holds the masters back.
        QM_CHECK(RecountAllStock(db()));
        // Sets each opening to the opening minus the quantity on hand. For example, an opening of
        // 10 with +5 of movements stands at 15, so the new opening is -5, and the same movements
        // then bring it to 0.
        for (const char *table : {"Stock", "StockBal"})
            QM_CHECK(execute(db(), QStringLiteral("UPDATE %1 SET OpQty = COALESCE(OpQty, 0) - COALESCE(Qty, 0), "
                                                  "OpUnits = COALESCE(OpUnits, 0) - COALESCE(Units, 0)").arg(QLatin1String(table))));
        const ClearResult r = ClearDatabase(db(), ClearRequest{true, true, true}, QDateTime(QDate(2026, 1, 1), QTime(8, 4)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // With nothing on hand, no master has to be kept.
        QVERIFY2(r.kept.isEmpty(), qPrintable(r.kept.join(QLatin1Char('\n'))));
        for (const char *table : {"MenuItem", "Stock", "StockBal", "Units", "Sections", "Shifts", "Waiters", "Orders", "Tables",
                                  "MCategory", "Recipe"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
    }

    void screen()
    {
        ScriptedMessages messages;
        m_main->open(Screen::ClearDatabase);
        ClearDatabaseDialog *d = ClearDatabaseDialog::instance();
        QVERIFY(d);
        auto *purchases = d->findChild<QCheckBox *>(QStringLiteral("Check1"));
        // The tick boxes stay disabled until the password is accepted.
        QVERIFY(!purchases->isEnabled());
        d->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("wrong"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdLogin")), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Password is invalid. Cannot login."));
        QVERIFY(!purchases->isEnabled());
        d->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("admin-pw"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdLogin")), Qt::LeftButton);
        QVERIFY(purchases->isEnabled());
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdClear")), Qt::LeftButton);
        // Clearing with nothing ticked only reports and changes nothing.
        QCOMPARE(messages.lastText(), QStringLiteral("Nothing is ticked: nothing was cleared."));
        purchases->setChecked(true);
        // Answers yes to the confirmation question the next click raises.
        messages.answer(true);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdClear")), Qt::LeftButton);
        QVERIFY(messages.lastText().startsWith(QLatin1String("Data cleared")));
        QVERIFY(messages.lastText().contains(QLatin1String("Backup taken first")));
        // Closes the dialog so that it doesn't stay open after the slot.
        d->close();
    }
};

// Creates the application object and runs the private slots in declaration order; the moc include
// supplies the Q_OBJECT code for this .cpp-only class.
QTEST_MAIN(TestClearing)
#include "tst_clearing.moc"
