#include "admin/cleardatabasescreen.h"
#include "admin/clearing.h"
#include "app/screens.h"
#include "common/cafesettings.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "sales/invoice.h"
#include "shell/mainwindow.h"
#include "support/testdb.h"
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
    QTemporaryDir m_backups;
    int count(const QString &sql) { return scalar(db(), sql).toInt(); }
    qint64 sell()
    {
        const sales::Entry e{sales::Scratch::New, 0, sales::NewRNDT(db(), 1), 1};
        sales::AddLine(db(), e, sales::Line{1, QStringLiteral("201"), QStringLiteral("Classic Burger"), 310, 1150, 2});
        sales::Header h;
        h.date = h.today = QDate::currentDate();
        h.time = QTime(12, 0);
        h.orderType = QStringLiteral("2");
        h.table = QStringLiteral("0");
        h.waiter = QStringLiteral("1");
        h.qtNumbers = {QStringLiteral("C%1").arg(QRandomGenerator::global()->bounded(1000000))};
        h.shift = 1;
        h.user = 1;
        h.totals.items = 1;
        const sales::SaveResult sold = sales::SaveInvoice(db(), h, e);
        sales::ReceiveInvoice(db(), sold.invNo, 2300);
        return sold.invNo;
    }
    // Rows that refer to something no longer there.
    QString orphans()
    {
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
        for (const char *sql : checks)
            if (count(QString::fromLatin1(sql)) > 0)
                return QString::fromLatin1(sql);
        return {};
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signIn(true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
        CafeSettings(db()).setBackupFolder(m_backups.path() + QLatin1Char('/'));
        QM_CHECK(RecountAllStock(db()));
    }
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void mastersInUseAreKept()
    {
        sell();
        const ClearResult r = ClearDatabase(db(), ClearRequest{false, false, true}, QDateTime(QDate(2026, 1, 1), QTime(8, 1)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(QFile::exists(r.backupFile));
        QVERIFY(!r.kept.isEmpty());
        QCOMPARE(orphans(), QString());
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM MenuItem WHERE MCode = '201'")) == 1);
    }

    void sales()
    {
        sell();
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

    void purchases()
    {
        const ClearResult r = ClearDatabase(db(), ClearRequest{true, false, false}, QDateTime(QDate(2026, 1, 1), QTime(8, 3)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        for (const char *table : {"Purchase", "PurchM", "Issued", "IssueM", "ConsumeDet", "ConsM", "StockBal"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SuppAcc WHERE Details LIKE 'Purchase Card # %'")), 0);
        // The main store holds its openings.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QStock WHERE ABS(COALESCE(Qty, 0) * UnitDiv + COALESCE(Units, 0) "
                                      "- COALESCE(OpQty, 0) * UnitDiv - COALESCE(OpUnits, 0)) > 0.001")),
                 0);
        QCOMPARE(orphans(), QString());
    }

    void everything()
    {
        const ClearResult r = ClearDatabase(db(), ClearRequest{true, true, true}, QDateTime(QDate(2026, 1, 1), QTime(8, 4)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY2(r.kept.isEmpty(), qPrintable(r.kept.join(QLatin1Char('\n'))));
        for (const char *table : {"MenuItem", "Stock", "Units", "Sections", "Shifts", "Waiters", "Orders", "Tables", "MCategory", "Recipe"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
    }

    void screen()
    {
        ScriptedMessages messages;
        m_main->open(Screen::ClearDatabase);
        ClearDatabaseDialog *d = ClearDatabaseDialog::instance();
        QVERIFY(d);
        auto *purchases = d->findChild<QCheckBox *>(QStringLiteral("Check1"));
        QVERIFY(!purchases->isEnabled());
        d->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("wrong"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdLogin")), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Password is invalid. Cannot login."));
        QVERIFY(!purchases->isEnabled());
        d->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("admin-pw"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdLogin")), Qt::LeftButton);
        QVERIFY(purchases->isEnabled());
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdClear")), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Nothing is ticked: nothing was cleared."));
        purchases->setChecked(true);
        messages.answer(true);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdClear")), Qt::LeftButton);
        QVERIFY(messages.lastText().startsWith(QLatin1String("Data cleared")));
        QVERIFY(messages.lastText().contains(QLatin1String("Backup taken first")));
        d->close();
    }
};

QTEST_MAIN(TestClearing)
#include "tst_clearing.moc"
