#include "common/cafesettings.h"
#include "common/format.h"
#include "common/grid.h"
#include "common/helpers.h"
#include "common/lists.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/transaction.h"
#include "support/testdb.h"
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QtTest>

using namespace qm;

class TestHelpers : public SchemaSuite {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = openWithSchema();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_db.reset(); }
    void cleanup()
    {
        for (const char *t : {"Waiters", "General", "Shifts"})
            run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    void cafeSettingsByName()
    {
        const CafeSettings settings(db());
        settings.ensureRows();
        settings.ensureRows();
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Info")).toInt(), 6);
        settings.applyPrintDefaults();
        QVERIFY(settings.laserPrinter() && settings.viewOnScreen());
        settings.setCafeName(QStringLiteral("Café Nord"));
        settings.setAddress(QStringLiteral("1 Quay"));
        settings.setPhone(QStringLiteral("Tel 1"));
        settings.setLastRunDate(QDate(2024, 3, 5));
        settings.setLaserPrinter(false);
        settings.setViewOnScreen(false);
        settings.setBackupFolder(QStringLiteral("/srv/backups/"));
        settings.applyPrintDefaults();  // a choice made stays
        // Where each lives, as older installations and the reports read them.
        Query q(db());
        q.exec(QStringLiteral("SELECT NBR, Valu1, Valu2, Valu3 FROM Info ORDER BY NBR"));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        QCOMPARE(rows, (QStringList{"1|Café Nord||", "2|1 Quay||", "3|Tel 1||2024-03-05", "4||0|", "5|0||", "6|||/srv/backups/"}));
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(settings.cafeName(), settings.lastRunDate().toString(Qt::ISODate), settings.backupFolder()),
                 QStringLiteral("Café Nord|2024-03-05|/srv/backups/"));
        QVERIFY(!settings.laserPrinter() && !settings.viewOnScreen());
        run(QStringLiteral("DELETE FROM Info"));
    }

    void nextNumber()
    {
        QCOMPARE(NextNumber(db(), QStringLiteral("Waiters"), QStringLiteral("WID")), 1);
        for (int id : {1, 2, 7})
            run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (?, ?)"), {id, QStringLiteral("W%1").arg(id)});
        QCOMPARE(NextNumber(db(), QStringLiteral("Waiters"), QStringLiteral("WID")), 8);
        QCOMPARE(NextNumberWhere(db(), QStringLiteral("Waiters"), QStringLiteral("WID"), QStringLiteral("WID < ?"), {5}), 3);
        QCOMPARE(NextNumberWhere(db(), QStringLiteral("Waiters"), QStringLiteral("WID"), QStringLiteral("WID > ?"), {100}), 1);
    }

    void textIsStoredAndFoundAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("accents") << "Zoë Ünal-Çelik";
        QTest::newRow("sql-looking") << "x'); DELETE FROM Waiters; --";
        QTest::newRow("double quote") << "The \"Boss\"";
    }
    void textIsStoredAndFoundAsTyped()
    {
        QFETCH(QString, name);
        run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (1, ?), (2, 'Other')"), {name});
        QCOMPARE(CountRecords(db(), QStringLiteral("Waiters"), QStringLiteral("WaiterName = ?"), {name}), 1);
        QCOMPARE(LookupValue(db(), QStringLiteral("Waiters"), QStringLiteral("WaiterName"), QStringLiteral("WID = ?"), {1}).toString(), name);
        QCOMPARE(CountRecords(db(), QStringLiteral("Waiters"), QStringLiteral("1 = 1")), 2);
    }

    void lookupValue()
    {
        run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (1, 'Ann', NULL)"));
        const QVariant name = LookupValue(db(), QStringLiteral("Waiters"), QStringLiteral("WaiterName"), QStringLiteral("WID = ?"), {1});
        QCOMPARE(name.toString(), QStringLiteral("Ann"));
        const QVariant null = LookupValue(db(), QStringLiteral("Waiters"), QStringLiteral("ContactNo"), QStringLiteral("WID = ?"), {1});
        QVERIFY(null.isValid() && null.isNull());
        const QVariant none = LookupValue(db(), QStringLiteral("Waiters"), QStringLiteral("WaiterName"), QStringLiteral("WID = ?"), {9});
        QVERIFY(!none.isValid());
        QCOMPARE(none.toString(), QString());
        QCOMPARE(none.toInt(), 0);
        // A wrong field gives nothing instead of an error, and inside a unit
        // of work it spoils nothing.
        Transaction tx(db());
        run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (2, 'Bob')"));
        QVERIFY(!LookupValue(db(), QStringLiteral("Waiters"), QStringLiteral("NoSuchField"), QStringLiteral("1 = 1")).isValid());
        QVERIFY(!LookupValue(db(), QStringLiteral("NoSuchTable"), QStringLiteral("x"), QStringLiteral("1 = 1")).isValid());
        run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (3, 'Cid')"));
        tx.commit();
        QCOMPARE(CountRecords(db(), QStringLiteral("Waiters"), QStringLiteral("1 = 1")), 3);
    }

    void countRecordsReportsErrors()
    {
        QVERIFY_THROWS_EXCEPTION(SqlError, CountRecords(db(), QStringLiteral("NoSuchTable"), QStringLiteral("1 = 1")));
    }

    // An amount taken for change is shown so that saving it back keeps it to the cent.
    void amountBoxText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 251.0 << "251";
        QTest::newRow("cents kept") << 250.6 << "250.60";
        QTest::newRow("a cent") << 0.05 << "0.05";
        QTest::newRow("owed back") << -3000.0 << "-3000";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void amountBoxText()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(AmountBoxText(amount), text);
        QCOMPARE(Val(AmountBoxText(amount)), amount);
    }

    void sumColumn_data()
    {
        QTest::addColumn<QStringList>("values");  // stored in General.Des; "NULL" for Null
        QTest::addColumn<double>("sum");
        QTest::newRow("number, word and Null") << QStringList{"1.5", "word", "NULL"} << 1.5;
        QTest::newRow("one Null row") << QStringList{"NULL"} << 0.0;
        QTest::newRow("one word") << QStringList{"word"} << 0.0;
        QTest::newRow("no rows") << QStringList{} << 0.0;
        // Beyond single precision, which would lose the 1.
        QTest::newRow("double precision") << QStringList{"16777216", "1"} << 16777217.0;
    }
    void sumColumn()
    {
        QFETCH(QStringList, values);
        QFETCH(double, sum);
        for (const QString &v : values)
            run(QStringLiteral("INSERT INTO General (Des, A1) VALUES (?, 0)"),
                {v == QLatin1String("NULL") ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v)});
        QCOMPARE(SumColumn(db(), QStringLiteral("SELECT Des FROM General")), sum);
    }

    void fillList_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<bool>("blankFirst");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("no rows, blank asked") << false << true << true << QStringList{};
        QTest::newRow("two columns, blank first") << true << true << true
                                                  << QStringList{"  ", "1      Morning", "1234      Late"};
        QTest::newRow("one column") << true << false << false << QStringList{"1", "1234"};
    }
    void fillList()
    {
        QFETCH(bool, rows);
        QFETCH(bool, twoColumns);
        QFETCH(bool, blankFirst);
        QFETCH(QStringList, entries);
        if (rows) {
            run(QStringLiteral("INSERT INTO Shifts (SIT, ShiftName) VALUES (1, 'Morning'), (1234, 'Late')"));
        }
        const QString sql = QStringLiteral("SELECT SIT, ShiftName FROM Shifts ORDER BY SIT");
        QComboBox combo;
        combo.addItem(QStringLiteral("stale"));
        FillList(db(), sql, {}, &combo, twoColumns, blankFirst);
        QListWidget list;
        FillList(db(), sql, {}, &list, twoColumns, blankFirst);
        QStringList comboTexts, listTexts;
        for (int i = 0; i < combo.count(); ++i)
            comboTexts << combo.itemText(i);
        for (int i = 0; i < list.count(); ++i)
            listTexts << list.item(i)->text();
        QCOMPARE(comboTexts, entries);
        QCOMPARE(listTexts, entries);
        QCOMPARE(combo.currentIndex(), entries.isEmpty() ? -1 : 0);
        QCOMPARE(list.currentRow(), entries.isEmpty() ? -1 : 0);
        if (rows) {
            // Ids come back from the item data, whatever their length.
            combo.setCurrentIndex(combo.count() - 1);
            QCOMPARE(selectedId(&combo).toInt(), 1234);
            list.setCurrentRow(list.count() - 1);
            QCOMPARE(selectedId(&list).toInt(), 1234);
        }
    }

    void fillGrid()
    {
        DataGrid grid;
        FillGrid(db(), QStringLiteral("SELECT WID AS \"No\", WaiterName AS \"Waiter Name\", ContactNo FROM Waiters"), {}, &grid);
        QCOMPARE(grid.rows(), 0);
        QCOMPARE(grid.model()->columnCount(), 4);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("S.NO"));
        QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Waiter Name"));
        QVERIFY(grid.model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

        run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (1, 'Ann', NULL), (2, 'Bob', '555')"));
        FillGrid(db(), QStringLiteral("SELECT WID AS \"No\", WaiterName AS \"Waiter Name\", ContactNo FROM Waiters ORDER BY WID"), {}, &grid);
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.text(0, 0), QStringLiteral("1"));
        QCOMPARE(grid.text(1, 0), QStringLiteral("2"));
        QCOMPARE(grid.text(1, 2), QStringLiteral("Bob"));
        QCOMPARE(grid.text(0, 3), QStringLiteral("0"));  // Null shows 0
        QCOMPARE(grid.text(1, 3), QStringLiteral("555"));
        QVERIFY(grid.isColumnHidden(0));
        QCOMPARE(grid.columnWidth(1), twipsToPixels(600, &grid));
        QCOMPARE(grid.columnWidth(2), twipsToPixels(1500, &grid));

        // A failing statement reaches the caller and leaves an empty grid.
        QVERIFY_THROWS_EXCEPTION(SqlError, FillGrid(db(), QStringLiteral("SELECT x FROM NoSuchTable"), {}, &grid));
        QCOMPARE(grid.rows(), 0);
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
