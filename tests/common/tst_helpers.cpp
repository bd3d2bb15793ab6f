/*
 * Checks shared helpers against a database opened with the schema: headings taken from a
 * statement's own spelling, how GridModel writes and aligns each kind of field on SQLite and
 * PostgreSQL alike, CafeSettings' rows in Info, next free numbers, lookups and counts, number,
 * date and time text, rounding, range checks, whole-number parsing, summing a column, and filling
 * lists and grids. cleanup empties the tables the tests write to after every test function and
 * data row, so each starts with them empty.
 */
#include "common/cafesettings.h"
#include "common/format.h"
#include "common/ui/grid.h"
#include "common/helpers.h"
#include "common/limits.h"
#include "common/ui/lists.h"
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
        // openWithSchema returns an error text, which is empty on success.
        const QString error = openWithSchema();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_db.reset(); }
    void cleanup()
    {
        // Info is not in this list; cafeSettingsByName clears it itself.
        for (const char *t : {"Waiters", "General", "Shifts", "InvM", "Invoice", "Issued", "Exp"})
            run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // SpelledAsInStatement matches the field name against the select list without regard to case
    // and returns the spelling written there. An alias wins over its column (Net AS NET gives
    // NET), quotes around an alias are dropped, and a field the select list does not hold comes
    // back unchanged.
    void headingsAsTheStatementSpellsThem_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("heading");
        const QString log = QStringLiteral("SELECT InvNo, Dat AS Dated, Net AS NET, MenuItem.MCode AS \"Code\" FROM InvM");
        QTest::newRow("a column") << "invno" << log << "InvNo";
        QTest::newRow("an alias") << "dated" << log << "Dated";
        QTest::newRow("the alias over the column") << "net" << log << "NET";
        QTest::newRow("a quoted alias") << "code" << log << "Code";
        QTest::newRow("as the server gave it") << "InvNo" << log << "InvNo";
        // TNO appears only in the WHERE clause, so tno comes back as given.
        QTest::newRow("not in the select list") << "tno" << "SELECT COUNT(*) AS n FROM InvM WHERE TNO = 1" << "tno";
        // The alias inside the parenthesised subquery does not hide the outer alias Total.
        QTest::newRow("past a subquery") << "total" << "SELECT (SELECT SUM(x) AS total2 FROM t) AS Total FROM y" << "Total";
    }
    void headingsAsTheStatementSpellsThem()
    {
        QFETCH(QString, field);
        QFETCH(QString, sql);
        QFETCH(QString, heading);
        QCOMPARE(SpelledAsInStatement(field, sql), heading);
    }
    // A grid's headings read the same on both databases: the statement's own
    // spelling where the program has no word for a field.
    void gridHeadings()
    {
        GridModel model;
        // The first selected field is column 1, so Waiter, the second, is column 2; column() finds
        // it from the lower-case name.
        model.load(db(), QStringLiteral("SELECT WID AS WaiterNo, WaiterName AS Waiter, ContactNo AS \"Note\" FROM Waiters"), {});
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(model.headerData(1, Qt::Horizontal).toString(),
                                                model.headerData(2, Qt::Horizontal).toString(),
                                                model.headerData(3, Qt::Horizontal).toString()),
                 QStringLiteral("WaiterNo|Waiter|Note"));
        QCOMPARE(model.column(QStringLiteral("waiter")), 2);
    }

    // Every grid writes a field the same way whatever type the database
    // returns it as: SQLite gives days as ISO text and whole amounts as
    // integers, PostgreSQL days as dates.
    void gridCells_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("right");
        // Money text is built with MoneyText itself, so these rows check that the grid uses it,
        // whatever format it gives.
        const QString money = MoneyText(8870.5);
        QTest::newRow("a day") << "SELECT Dat FROM InvM" << "Date" << "14-Dec-2026" << false;
        QTest::newRow("a day by its alias") << "SELECT Dat AS Dated FROM InvM" << "Date" << "14-Dec-2026" << false;
        QTest::newRow("a time") << "SELECT InvTime FROM InvM" << "Time" << TimeText(QTime(14, 5, 9)) << false;
        QTest::newRow("real money") << "SELECT NTotal AS Total FROM InvM" << "Total" << money << true;
        QTest::newRow("whole money") << "SELECT 9841 AS Total FROM InvM" << "Total" << MoneyText(9841) << true;
        // An alias in odd case, DIsc, still gets the Discount heading.
        QTest::newRow("a sum of money") << "SELECT SUM(Disc) AS DIsc FROM InvM" << "Discount" << MoneyText(77) << true;
        QTest::newRow("a bare zero balance") << "SELECT Rec FROM InvM" << "Received" << MoneyText(0) << true;
        // Only column 1, STP, is checked; MName is there to make the row two columns wide.
        QTest::newRow("a sale rate") << "SELECT STP, MName FROM Invoice" << "Rate" << MoneyText(1150) << true;
        QTest::newRow("locked") << "SELECT Locked FROM InvM" << "Locked" << "Yes" << false;
        QTest::newRow("not cancelled") << "SELECT Cancelled FROM InvM" << "Cancelled" << "" << false;
        // Text "True" in a Cancelled column shows as the word Cancelled, where the stored 0 of the
        // row above shows blank.
        QTest::newRow("cancelled as a word") << "SELECT CASE WHEN Locked <> 0 THEN 'True' ELSE 'False' END AS Cancelled FROM InvM"
                                             << "Cancelled" << "Cancelled" << false;
        QTest::newRow("a blank remark") << "SELECT Remarks FROM InvM" << "Remarks" << "" << false;
        // Three dots show as blank, as does the '..' stored in Remarks.
        QTest::newRow("three dots") << "SELECT '...' AS Details FROM InvM" << "Details" << "" << false;
        // PQty 13500 with Pack 1000 reads "13/500": 13 whole packs, a slash, then the 500 units
        // left over.
        QTest::newRow("loose units in packs") << "SELECT PQty, Pack FROM Issued" << "Present Qty" << "13/500" << true;
        QTest::newRow("a quantity") << "SELECT Qty FROM Issued" << "Qty" << "2.5" << true;
        // USR shows as the stored number, left-aligned, not as money.
        QTest::newRow("the user") << "SELECT USR FROM Exp" << "User" << "3" << false;
    }
    void gridCells()
    {
        QFETCH(QString, sql);
        QFETCH(QString, heading);
        QFETCH(QString, text);
        QFETCH(bool, right);
        // One row in each table serves every data row; cleanup removes them before the next row.
        run(QStringLiteral("INSERT INTO InvM (Dat, InvTime, TNO, OrdID, NTotal, Disc, Rec, Remarks, Locked, Cancelled) "
                           "VALUES (?, ?, 0, 2, 8870.5, 77, 0, '..', 1, 0)"),
            {QDate(2026, 12, 14), QTime(14, 5, 9)});
        run(QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, STP, Qty, Net) VALUES (1, 1, '201', 'BURGER', 1150, 1, 1150)"));
        run(QStringLiteral("INSERT INTO Issued (IID, SNO, Code, PQty, Pack, Qty, Units) VALUES (1, 1, 'FLOUR', 13500, 1000, 2.5, 0)"));
        run(QStringLiteral("INSERT INTO Exp (SNO, Dat, EHead, Amount, USR) VALUES (1, ?, 1, 10, 3)"), {QDate(2026, 12, 14)});
        GridModel model;
        model.load(db(), sql, {});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), heading);
        QCOMPARE(model.data(model.index(0, 1)).toString(), text);
        // The alignment role is read as an int and tested only for AlignRight.
        const auto align = Qt::Alignment(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt());
        QCOMPARE(bool(align & Qt::AlignRight), right);
    }

    // Calling ensureRows twice still leaves six Info rows, NBR 1 to 6. On those fresh rows
    // applyPrintDefaults turns both print choices on; once they are set off, a second call keeps
    // them off. The rows show where each setting lives: name, address and phone in Valu1 of rows 1
    // to 3, the last run date as ISO text in Valu3 of row 3, the two print choices as 0 in Valu2
    // of row 4 and Valu1 of row 5, and the backup folder in Valu3 of row 6.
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
        // cleanup does not empty Info, so it is cleared here.
        run(QStringLiteral("DELETE FROM Info"));
    }

    // NextNumber gives one past the largest WID, or 1 on an empty table: with 1, 2 and 7 present
    // it gives 8. NextNumberWhere counts only the rows matching the condition: below 5 the largest
    // is 2, giving 3, and no row is above 100, giving 1.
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
        // Text that looks like SQL must be stored and found as plain text.
        QTest::newRow("sql-looking") << "x'); DELETE FROM Waiters; --";
        QTest::newRow("double quote") << "The \"Boss\"";
    }
    void textIsStoredAndFoundAsTyped()
    {
        QFETCH(QString, name);
        run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (1, ?), (2, 'Other')"), {name});
        QCOMPARE(CountRecords(db(), QStringLiteral("Waiters"), QStringLiteral("WaiterName = ?"), {name}), 1);
        QCOMPARE(LookupValue(db(), QStringLiteral("Waiters"), QStringLiteral("WaiterName"), QStringLiteral("WID = ?"), {1}).toString(), name);
        // The second row makes the count of 1 above show that the match is exact.
        QCOMPARE(CountRecords(db(), QStringLiteral("Waiters"), QStringLiteral("1 = 1")), 2);
    }

    // LookupValue tells three cases apart: a value, a Null (valid but null), and no row (invalid,
    // which reads as empty text and 0).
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
        // Unlike LookupValue, CountRecords lets the SqlError reach the caller.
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
        // Val must read the shown text back to the same double: 250.6 shows as 250.60, and whole
        // amounts show with no decimals.
        QCOMPARE(AmountBoxText(amount), text);
        QCOMPARE(Val(AmountBoxText(amount)), amount);
    }

    void moneyAndDateText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 290.0 << "290.00";
        QTest::newRow("cents") << 289.6 << "289.60";
        // The double nearest 1.005 lies just below it, yet the expected text rounds up, as the
        // number was written.
        QTest::newRow("a half cent away from zero") << 1.005 << "1.01";
        QTest::newRow("owed back") << -3000.5 << "-3,000.50";
        // -0.001 rounds to zero, which shows with no minus sign.
        QTest::newRow("minus zero") << -0.001 << "0.00";
    }
    void moneyAndDateText()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(MoneyText(amount), text);
        QCOMPARE(DateText(QDate(2024, 3, 5)), QStringLiteral("05-Mar-2024"));
    }

    // The daily cash's whole amounts, and the other ways a day and a time are written.
    void wholeMoneyDateStylesAndTime_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 290.0 << "290";
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, and -0.4 gives 0 with no sign.
        QTest::newRow("a half away from zero") << 2.5 << "3";
        QTest::newRow("a half owed back") << -2.5 << "-3";
        QTest::newRow("minus zero") << -0.4 << "0";
    }
    void wholeMoneyDateStylesAndTime()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(WholeMoneyText(amount), text);
        const QDate day(2024, 3, 5);
        QCOMPARE(DateText(day, DateStyle::Slashed), QStringLiteral("05/03/2024"));
        QCOMPARE(DateText(day, DateStyle::Spaced), QStringLiteral("05 - Mar - 2024"));
        QCOMPARE(DateText(day, DateStyle::MonthFirst), QStringLiteral("Mar 05,2024"));
        // Twelve-hour clock with seconds; the hour after midnight shows as 12 AM.
        QCOMPARE(TimeText(QTime(14, 5, 9)), QStringLiteral("02:05:09 PM"));
        QCOMPARE(TimeText(QTime(0, 30, 0)), QStringLiteral("12:30:00 AM"));
    }

    // A quantity is written out in full, so a box reads back what it shows.
    void quantityText_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("a pack and a half") << 1.5 << "1.5";
        // Large whole quantities are written with no grouping and no exponent.
        QTest::newRow("1,200,000 grams") << 1200000.0 << "1200000";
        QTest::newRow("the largest in hand") << 999999999999.0 << "999999999999";
        // As a double, 0.1 + 0.2 is 0.30000000000000004; the text is expected to be 0.3.
        QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("minus zero") << -0.0 << "0";
    }
    void quantityText()
    {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(QuantityText(quantity), text);
        // Adding 0.0 turns -0.0 into 0.0 before the compare.
        QCOMPARE(Val(QuantityText(quantity)), quantity + 0.0);
    }

    // Halves go away from zero as typed, and a large whole balance is never moved.
    void roundHalfAway_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("rounded");
        QTest::newRow("half up") << 1150.5 << 0 << 1151.0;
        QTest::newRow("half down below zero") << -0.5 << 0 << -1.0;
        QTest::newRow("1.005 as written") << 1.005 << 2 << 1.01;
        // 2.35 * 1.5 is 3.525 as typed and is expected to round to 3.53, even though the product
        // is computed in binary.
        QTest::newRow("price times packs") << 2.35 * 1.5 << 2 << 3.53;
        // 10.10 * 5 / 100 is 0.505 as typed, expected to give 0.51.
        QTest::newRow("tax of 10.10 at 5%") << 10.10 * 5 / 100 << 2 << 0.51;
        QTest::newRow("just under half") << 0.4949 << 2 << 0.49;
        QTest::newRow("whole 5e11") << 5e11 << 0 << 5e11;
        QTest::newRow("whole 1e12") << 1e12 << 0 << 1e12;
        // The 0.4 is below a half, so the whole balance stays 1e12.
        QTest::newRow("1e12 and a bit") << 1e12 + 0.4 << 0 << 1e12;
        QTest::newRow("large cents") << 99999999999.99 << 2 << 99999999999.99;
    }
    void roundHalfAway()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, rounded);
        QCOMPARE(RoundHalfAway(value, places), rounded);
    }

    // AmountRange takes 0 up to MaxAmount, cents included. QuantityRange takes 0 and cents but
    // refuses MaxAmount. NumberRange takes only whole numbers from 1. All three refuse negatives,
    // 1e300, infinity and NaN.
    void figureRanges_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("amount");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<bool>("number");
        QTest::newRow("zero") << 0.0 << true << true << false;
        QTest::newRow("one") << 1.0 << true << true << true;
        QTest::newRow("cents") << 250.6 << true << true << false;
        QTest::newRow("negative") << -1.0 << false << false << false;
        QTest::newRow("largest amount") << MaxAmount << true << false << false;
        QTest::newRow("1e300") << 1e300 << false << false << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << false << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << false << false;
    }
    void figureRanges()
    {
        QFETCH(double, value);
        QFETCH(bool, amount);
        QFETCH(bool, quantity);
        QFETCH(bool, number);
        QCOMPARE(RangeRefusal(QStringLiteral("Amount"), value, AmountRange).isEmpty(), amount);
        QCOMPARE(RangeRefusal(QStringLiteral("Quantity"), value, QuantityRange).isEmpty(), quantity);
        QCOMPARE(WholeRangeRefusal(QStringLiteral("Number"), value, NumberRange).isEmpty(), number);
        // The refusal text gives the name passed in and the range's bounds, formatted with
        // grouping.
        QCOMPARE(RangeRefusal(QStringLiteral("Amount"), -5, AmountRange),
                 QStringLiteral("Amount must be a number from 0.00 to 999,999,999.99."));
        QCOMPARE(WholeRangeRefusal(QStringLiteral("Card number"), -7, NumberRange),
                 QStringLiteral("Card number must be a whole number from 1 to 999,999,999."));
    }

    // ParseWholeNumber allows blanks around the digits and accepts only a whole number within
    // NumberRange; after any refusal, got reads 0.
    void wholeNumberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "42" << true << qint64(42);
        QTest::newRow("spaces") << " 7 " << true << qint64(7);
        QTest::newRow("zero") << "0" << false << qint64(0);
        QTest::newRow("negative") << "-7" << false << qint64(0);
        QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << false << qint64(0);
        // This is 2^64 + 1, which a 64-bit unsigned value would wrap to 1; it must still be
        // refused.
        QTest::newRow("wraps in 64 bits") << "18446744073709551617" << false << qint64(0);
        QTest::newRow("decimal") << "1.5" << false << qint64(0);
        QTest::newRow("word") << "abc" << false << qint64(0);
    }
    void wholeNumberText()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(qint64, value);
        qint64 got = 0;
        QCOMPARE(ParseWholeNumber(text, NumberRange, got), read);
        QCOMPARE(got, value);
    }

    void sumColumn_data()
    {
        QTest::addColumn<QStringList>("values");  // stored in General.Des; "NULL" for Null
        QTest::addColumn<double>("sum");
        // Only text that reads as a number is added; a word or a Null adds nothing, and no rows at
        // all give 0.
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

    // A combo box and a list widget are filled from the same statement and must hold the same
    // entries. With two columns the id comes first, then six spaces and the name ("1
    // Morning", "1234      Late"); a blank first entry is two spaces. With no rows nothing is
    // added, even when a blank is asked for, and the "stale" item shows that the combo is emptied
    // first. The first entry is selected, or none when empty.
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

    // FillGrid adds a leading column headed S.NO, so the three selected fields sit at columns 1 to
    // 3, and the headings are set and bold even with no rows. Column 0 is hidden, column 1 starts
    // at 600 twips, and a Null shows as 0.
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
        // A width set is the least the column gets: one too narrow for the
        // heading widens to it.
        grid.setColumnWidthTwips(1, 3000);
        // 15 twips is narrower than the heading "Waiter Name", so the column widens to fit it.
        grid.setColumnWidthTwips(2, 15);
        QCOMPARE(grid.columnWidth(1), twipsToPixels(3000, &grid));
        QVERIFY(grid.columnWidth(2) > grid.fontMetrics().horizontalAdvance(QStringLiteral("Waiter Name")));

        // A failing statement reaches the caller and leaves an empty grid.
        QVERIFY_THROWS_EXCEPTION(SqlError, FillGrid(db(), QStringLiteral("SELECT x FROM NoSuchTable"), {}, &grid));
        QCOMPARE(grid.rows(), 0);
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
