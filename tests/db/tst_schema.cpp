#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include "support/testdb.h"
#include "support/schema_v1.h"
#include "support/schema_v2.h"
#include "support/schema_v3.h"
#include "support/schema_v4.h"
#include "support/schema_v5.h"
#include "shell/startofday.h"
#include <QtTest>

using namespace qm;

class TestSchema : public SchemaSuite {
    Q_OBJECT

    // Fails unless an upgraded database is now equal to one created new:
    // tables, columns, indexes and views, and an audit trail as permanent.
    void sameAsNew(const QSqlDatabase &old)
    {
        const Dialect &d = Dialect::of(old);
        TestDb fresh(QStringLiteral("fresh"));
        QM_CHECK(schema::create(fresh.db()));
        const QStringList tables = schema::tableNames();
        for (const QString &t : tables)
            QCOMPARE(d.columnNames(old, t), d.columnNames(fresh.db(), t));
        QCOMPARE(d.indexDefinitions(old), d.indexDefinitions(fresh.db()));
        for (const QString &v : schema::viewNames())
            QVERIFY2(d.viewExists(old, v), qPrintable(v));
        QVERIFY(schema::upgrade(old).isEmpty());
        // The audit trail of an upgraded database is as permanent as a new one's.
        for (const QSqlDatabase &db : {old, fresh.db()}) {
            execute(db, QStringLiteral("INSERT INTO AuditLog (Dat, Action, InvNo, UID) VALUES (?, 'Invoice cancelled', 7, 1)"),
                    {QDate(2024, 3, 5)});
            QVERIFY_THROWS_EXCEPTION(SqlError, execute(db, QStringLiteral("UPDATE AuditLog SET InvNo = 8")));
            QVERIFY_THROWS_EXCEPTION(SqlError, execute(db, QStringLiteral("DELETE FROM AuditLog")));
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM AuditLog WHERE InvNo = 7")).toInt(), 1);
        }
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = openWithSchema();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_db.reset(); }

    void tableColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("Info") << "Info" << "NBR Des1 Des2 Valu1 Valu2 Valu3 Picture FileLength";
        QTest::newRow("USR") << "USR" << "UID Name PW Details Login";
        QTest::newRow("UsrRight") << "UsrRight" << "UID Sect Edt Dlt Rpt SV Acc1 Emp";
        QTest::newRow("InvM") << "InvM"
                              << "InvNo Dat InvTime TNO OrdID WID SIT Persons QtNo NTotal Disc Stax ServiceCh Rec "
                                 "Remarks UID Locked Cancelled SplitOf MergedInto";
        QTest::newRow("Invoice") << "Invoice" << "InvNo SNO MCode MName Cost STP Qty Net RecCal Note";
        QTest::newRow("InvQtNo") << "InvQtNo" << "InvNo QtNo Cancelled Remarks";
        QTest::newRow("TempInv") << "TempInv" << "InvNo SNO Code Name Cost Rate Qty Total Loaded Edt RNDT Usr";
        QTest::newRow("TempInvEdit") << "TempInvEdit" << "InvNo SNO Code Name Cost Rate Qty Total Loaded Edt RNDT Usr";
        QTest::newRow("RecipeQty") << "RecipeQty" << "InvNo MCode Qty Code PerRec QtyPU RecCal";
        QTest::newRow("DailyCash") << "DailyCash"
                                   << "SNO Dat ETime InvNo Total STS Disc ServiceCh Net Rec Difference ByCashier";
        QTest::newRow("General") << "General" << "Des A1";
        QTest::newRow("MCategory") << "MCategory" << "CTID CategName Remarks";
        QTest::newRow("Orders") << "Orders" << "OrdID OrderType STS STSValue Disc";
        QTest::newRow("Tables") << "Tables" << "TNO TableName Location";
        QTest::newRow("Shifts") << "Shifts" << "SIT ShiftName Ftime ToTime";
        QTest::newRow("Waiters") << "Waiters" << "WID WaiterName ContactNo";
        QTest::newRow("MenuItem") << "MenuItem" << "SNO MCode MName Cost SPrice CTID SecID";
        QTest::newRow("Sections") << "Sections" << "SecID SectionName";
        QTest::newRow("Units") << "Units" << "UnID UnitName UnitDiv";
        QTest::newRow("Stock") << "Stock" << "SNO Code Name Cost UNID OpQty OpUnits Qty Units MinQty ReorderQty";
        QTest::newRow("StockBal") << "StockBal" << "SNO Code SecID OpQty OpUnits Qty Units";
        QTest::newRow("Supplier") << "Supplier" << "SID Name Contact Address Email BankAcc Balance";
        QTest::newRow("PurchM") << "PurchM" << "Crd Dat PTime SID RefNo UID Terms SIT SupInvNo SupInvDat";
        QTest::newRow("Purchase") << "Purchase" << "Crd SNO Code Name PQty Cost Qty Units Pack Net UNID";
        QTest::newRow("TempStock") << "TempStock" << "SNO Code Name PQty CostP Qty Net CompN Units Pack";
        QTest::newRow("IssueM") << "IssueM" << "IID IDat ITime IBy SIT SecID";
        QTest::newRow("Issued") << "Issued" << "IID SNO Code Name PQty Cost Pack Qty Units Net";
        QTest::newRow("TempIssue") << "TempIssue" << "SNO Code Name CostP Qty Units PQty Pack Net CompN";
        QTest::newRow("ConsM") << "ConsM" << "CSNO CSDate UID SecID Typ CompN";
        QTest::newRow("ConsumeDet") << "ConsumeDet" << "CSNO SNO Code Name Qty Units Cost";
        QTest::newRow("TempCons") << "TempCons" << "SNO Code Name Qty Units PQty Pack CompN SecID Typ";
        QTest::newRow("Recipe") << "Recipe" << "SNO MCode Code QtyPU PerRec Unt Cost";
        QTest::newRow("SuppAcc") << "SuppAcc" << "SID SNO Dat RefNo Details BillTot Credit Debit Balance USR";
        QTest::newRow("Bank") << "Bank" << "BSNO Name AccNo AcTitle Contact";
        QTest::newRow("BStat") << "BStat" << "NBR BSNO Dat Detail Deposite Withdrawal Bal USR";
        QTest::newRow("ExpHead") << "ExpHead" << "EHead HName";
        QTest::newRow("Exp") << "Exp" << "SNO Dat EHead HName Details Amount USR";
        QTest::newRow("DayRun") << "DayRun" << "Dat RanAt BackedUp";
        QTest::newRow("EntryToken") << "EntryToken" << "RNDT Usr Issued";
        QTest::newRow("AuditLog") << "AuditLog" << "ID Dat At Action InvNo QtNo Details Amount UID CompN Reason";
        QTest::newRow("PayMethod") << "PayMethod" << "PMID MethodName InDrawer";
        QTest::newRow("Payment") << "Payment" << "PayID InvNo PMID Amount Tendered ChangeGiven UID CompN Dat PayTime";
        QTest::newRow("RefundM") << "RefundM" << "RfNo Dat RTime SIT UID InvNo PMID Amount Reason CompN";
        QTest::newRow("RefundDet") << "RefundDet" << "RfNo SNO MCode MName Qty STP Net";
        QTest::newRow("RefundQty") << "RefundQty" << "RfNo MCode Qty Code PerRec QtyPU";
        QTest::newRow("StockCount") << "StockCount" << "CntNo SecID Dat CTime SIT UID CompN Posted PostDat PostTime PostUID Opening";
        QTest::newRow("StockCountDet") << "StockCountDet"
                                       << "CntNo SNO Code Name Pack Cost ExpQty ExpUnits CntQty CntUnits PostQty PostUnits VarQty VarUnits";
        QTest::newRow("TableArea") << "TableArea" << "AreaID AreaName SNO";
        QTest::newRow("TablePlace") << "TablePlace" << "TNO AreaID PosX PosY ToClear";
        QTest::newRow("TableHold") << "TableHold" << "TNO UID CompN HeldAt";
        QTest::newRow("QuickNote") << "QuickNote" << "NoteID CTID NoteText";
        QTest::newRow("Station") << "Station" << "StID StationName Printer";
        QTest::newRow("CategoryStation") << "CategoryStation" << "CTID StID";
        QTest::newRow("KitchenSent") << "KitchenSent" << "InvNo StID MCode MName Note Qty";
        QTest::newRow("KitchenTicket") << "KitchenTicket" << "TicketID InvNo StID Batch Copy Dat PTime UID CompN";
    }
    void tableColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        const QStringList actual = Dialect::of(db()).columnNames(db(), table);
        QCOMPARE(actual.join(QLatin1Char(' ')).toLower(), columns.toLower());
    }

    void everyTableIsKnown()
    {
        // No table of the schema is missing from the list above.
        QCOMPARE(schema::tableNames().size(), 55);
    }

    void viewColumns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("columns");
        QTest::newRow("QSaleInvM") << "QSaleInvM"
                                   << "InvNo Dat InvTime QTNo OrdID OrderType TNO Tablename WID WaiterName SIT "
                                      "ShiftName Persons NTotal STax ServiceCh Disc Rec Locked Cancelled";
        QTest::newRow("QSaleInvDet") << "QSaleInvDet"
                                     << "SNO Dat InvTime Disc Cancelled QTNo OrdID OrderType SIT ShiftName TNo "
                                        "Tablename WID WaiterName Invno MCode MName Cost STP Qty NET CTID CategName";
        QTest::newRow("QSaleSummary") << "QSaleSummary" << "Dat InvTime InvNo NetT ServiceCh Disc STax Rec GNet";
        QTest::newRow("QStock") << "QStock" << "Code Name Cost OpQty OpUnits Qty Units UnitDiv UnitName";
        QTest::newRow("QStockBal") << "QStockBal" << "Code Name Cost Qty Units UnitDiv UnitName SecID";
        QTest::newRow("QPurchM") << "QPurchM" << "Crd SID Name Address Dat PTime Terms SIT ShiftName";
        QTest::newRow("QIssueM") << "QIssueM" << "IID SecID SectionName IDat ITime SIT ShiftName";
        QTest::newRow("QConsM") << "QConsM" << "CSNO SecID SectionName CSDate Typ";
        QTest::newRow("QSIssueDet") << "QSIssueDet" << "IDat IID SNO SecID SectionName Code Name Cost Qty Units UnitDiv";
        QTest::newRow("QConsDet") << "QConsDet"
                                  << "CSDate CSNO SNO SecID Typ CnsType SectionName Code Name Qty Units UnitDiv Cost";
        QTest::newRow("QStockFlowS") << "QStockFlowS"
                                     << "Code Name Dat SIT ShiftName QPr UPr QtI UtI UnitDiv Cost UnitName";
        QTest::newRow("QIngradUsed") << "QIngradUsed" << "Dat SecID SectionName Code Name UnitDiv QtyUs UnitUs TCost";
        QTest::newRow("QryNetQty") << "QryNetQty" << "Code NetQty";
        QTest::newRow("QGroupModSaleDet") << "QGroupModSaleDet" << "MonthYr Yr MNT CDate CTID CategName MName NSale";
        QTest::newRow("QGroupModSale") << "QGroupModSale" << "MonthYr Yr MNT CDate CTID CategName NSale";
        QTest::newRow("QModSaleMonth") << "QModSaleMonth" << "MonthYr Yr MNT CDate NSale";
    }
    void viewColumns()
    {
        QFETCH(QString, view);
        QFETCH(QString, columns);
        QVERIFY(Dialect::of(db()).viewExists(db(), view));
        Query q(db());
        q.exec(QStringLiteral("SELECT * FROM %1").arg(view));
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
        QCOMPARE(names.join(QLatin1Char(' ')).toLower(), columns.toLower());
    }

    void positionalInsert_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("values");   // the VALUES list
        QTest::addColumn<QString>("probe");    // column=value pairs that must hold
        QTest::newRow("TempInv") << "TempInv" << "7, 2, 'C1', 'Tea', 1.5, 3, 2, 6, 0, 1, 'ABCDE12345', 4"
                                 << "InvNo=7 SNO=2 Code=C1 Name=Tea Cost=1.5 Rate=3 Qty=2 Total=6 Loaded=0 Edt=1 "
                                    "RNDT=ABCDE12345 Usr=4";
        QTest::newRow("InvQtNo") << "InvQtNo" << "9, '44', 1, 'spilt'" << "InvNo=9 QtNo=44 Cancelled=1 Remarks=spilt";
        QTest::newRow("UsrRight") << "UsrRight" << "5, 9, 1, 0, 1, 0, 1, 0" << "UID=5 Sect=9 Edt=1 Dlt=0 Rpt=1 SV=0 Acc1=1";
        QTest::newRow("Sections") << "Sections" << "8, 'Pastry'" << "SecID=8 SectionName=Pastry";
        QTest::newRow("TempStock") << "TempStock" << "1, 'S1', 'Milk', '5-3', 2.5, 4, 10, 'PC1', 6, 12"
                                   << "SNO=1 Code=S1 Name=Milk PQty=5-3 CostP=2.5 Qty=4 Net=10 CompN=PC1 Units=6 Pack=12";
        QTest::newRow("TempIssue") << "TempIssue" << "2, 'S2', 'Egg', 1.25, 3, 4, 7, 12, 5, 'PC2'"
                                   << "SNO=2 Code=S2 Name=Egg CostP=1.25 Qty=3 Units=4 PQty=7 Pack=12 Net=5 CompN=PC2";
        QTest::newRow("TempCons") << "TempCons" << "3, 'S3', 'Oil', 1, 2, 5, 10, 'PC3', 2, 1"
                                  << "SNO=3 Code=S3 Name=Oil Qty=1 Units=2 PQty=5 Pack=10 CompN=PC3 SecID=2 Typ=1";
        QTest::newRow("DailyCash") << "DailyCash" << "4, '2024-03-05', '21:10:00', 12, 100, 16, 5, 0, 111, 120, 9, 1"
                                   << "SNO=4 ETime=21:10:00 InvNo=12 Total=100 STS=16 Disc=5 ServiceCh=0 Net=111 "
                                      "Rec=120 Difference=9 ByCashier=1";
    }
    void positionalInsert()
    {
        QFETCH(QString, table);
        QFETCH(QString, values);
        QFETCH(QString, probe);
        Transaction tx(db());  // rolled back: the rows are only looked at
        execute(db(), QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, values));
        Query q(db());
        q.exec(QStringLiteral("SELECT * FROM %1").arg(table));
        QVERIFY(q.next());
        for (const QString &pair : probe.split(QLatin1Char(' '))) {
            const QString column = pair.section(QLatin1Char('='), 0, 0);
            QVariant v = q.value(column);
            QString actual = v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
            QCOMPARE(column + QLatin1Char('=') + actual, pair);
        }
    }

    void namesInAnyCase()
    {
        Transaction tx(db());
        execute(db(), QStringLiteral("insert into invoice (invno, sno, mcode, net) values (1, 3, 'X', 2)"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SNo FROM Invoice WHERE Invno = 1")).toInt(), 3);
        QCOMPARE(scalar(db(), QStringLiteral("select sno from INVOICE where INVNO = 1")).toInt(), 3);
        execute(db(), QStringLiteral("INSERT INTO Stock (SNO, Code, unid) VALUES (1, 'K', 5)"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT UNID FROM stock WHERE code = 'K'")).toInt(), 5);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT UnID FROM Stock WHERE Code = 'K'")).toInt(), 5);
    }

    void reseedGivesOne()
    {
        const QString add = QStringLiteral("INSERT INTO InvM (Dat, TNO) VALUES (?, 0)");
        for (int i = 0; i < 3; ++i)
            execute(db(), add, {QDate(2024, 3, 5)});
        execute(db(), QStringLiteral("DELETE FROM InvM"));
        Dialect::of(db()).reseedIdentity(db(), QStringLiteral("InvM"), QStringLiteral("InvNo"));
        execute(db(), add, {QDate(2024, 3, 6)});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT InvNo FROM InvM")).toInt(), 1);

        // With invoices left, the next number follows the largest.
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO) VALUES (40, ?, 0)"), {QDate(2024, 3, 6)});
        Dialect::of(db()).reseedIdentity(db(), QStringLiteral("InvM"), QStringLiteral("InvNo"));
        execute(db(), add, {QDate(2024, 3, 6)});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT MAX(InvNo) FROM InvM")).toInt(), 41);
        execute(db(), QStringLiteral("DELETE FROM InvM"));
    }

    void datesRoundTrip()
    {
        Transaction tx(db());
        execute(db(), QStringLiteral("INSERT INTO InvM (Dat, InvTime, TNO) VALUES (?, ?, 0)"),
                {QDate(2024, 3, 5), QTime(9, 7, 30)});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM InvM WHERE Dat = ?"), {QDate(2024, 3, 5)}).toInt(), 1);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Dat FROM InvM")).toDate(), QDate(2024, 3, 5));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT InvTime FROM InvM")).toTime(), QTime(9, 7, 30));
    }

    void keysRefuseDuplicates_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("category id") << "INSERT INTO MCategory (\"CTID\", CategName) VALUES (1, 'A')"
                                     << "INSERT INTO MCategory (\"CTID\", CategName) VALUES (1, 'B')";
        QTest::newRow("menu code") << "INSERT INTO MenuItem (SNO, MCode, SecID) VALUES (1, 'M1', NULL)"
                                   << "INSERT INTO MenuItem (SNO, MCode, SecID) VALUES (2, 'M1', NULL)";
        QTest::newRow("stock code") << "INSERT INTO Stock (SNO, Code) VALUES (1, 'S1')"
                                    << "INSERT INTO Stock (SNO, Code) VALUES (2, 'S1')";
        QTest::newRow("supplier id") << "INSERT INTO Supplier (SID, Name) VALUES (1, 'A')"
                                     << "INSERT INTO Supplier (SID, Name) VALUES (1, 'B')";
        QTest::newRow("QT number on two invoices") << "INSERT INTO InvQtNo VALUES (1, '44', 0, '')"
                                                  << "INSERT INTO InvQtNo VALUES (2, '44', 1, '')";
        QTest::newRow("two open dine-in invoices on a table")
            << "INSERT INTO InvM (Dat, TNO, OrdID, Locked) VALUES ('2024-03-05', 5, 1, 1)"
            << "INSERT INTO InvM (Dat, TNO, OrdID, Locked) VALUES ('2024-03-05', 5, 1, 1)";
        QTest::newRow("daily cash day") << "INSERT INTO DailyCash (SNO, Dat) VALUES (1, '2024-03-05')"
                                        << "INSERT INTO DailyCash (SNO, Dat) VALUES (2, '2024-03-05')";
    }
    void keysRefuseDuplicates()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Transaction tx(db());
        execute(db(), first);
        QVERIFY_THROWS_EXCEPTION(SqlError, execute(db(), second));
    }

    void openTablesOnlyForDineIn()
    {
        // Received invoices, take-away and other order types may share a table.
        Transaction tx(db());
        const QString add = QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, Locked) VALUES ('2024-03-05', ?, ?, ?)");
        execute(db(), add, {5, 1, 1});
        execute(db(), add, {5, 1, 0});
        execute(db(), add, {5, 3, 1});
        execute(db(), add, {0, 1, 1});
        execute(db(), add, {0, 1, 1});
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM InvM")).toInt(), 5);
    }

    void menuItemsFollowTheirSection()
    {
        execute(db(), QStringLiteral("INSERT INTO Sections VALUES (5, 'Grill')"));
        execute(db(), QStringLiteral("INSERT INTO MenuItem (SNO, MCode, SecID) VALUES (1, 'G1', 5)"));
        execute(db(), QStringLiteral("UPDATE Sections SET SecID = 6 WHERE SecID = 5"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SecID FROM MenuItem WHERE MCode = 'G1'")).toInt(), 6);
        execute(db(), QStringLiteral("DELETE FROM Sections WHERE SecID = 6"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM MenuItem")).toInt(), 0);
        // A menu item cannot point at a section that does not exist.
        QVERIFY_THROWS_EXCEPTION(SqlError, execute(db(), QStringLiteral(
            "INSERT INTO MenuItem (SNO, MCode, SecID) VALUES (2, 'G2', 99)")));
    }

    void failedUnitOfWorkLeavesNothing()
    {
        try {
            Transaction tx(db());
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (1, 'Ann', '1')"));
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (2, 'Bob', '2')"));
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (1, 'Again', '3')"));  // key clash
            tx.commit();
            QFAIL("the clash was not reported");
        } catch (const SqlError &e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY(e.sql().contains(QLatin1String("Again")));
        }
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters")).toInt(), 0);
        QVERIFY(!Transaction::active(db()));
    }

    void innerGuardAbandonedRollsBackAll()
    {
        {
            Transaction outer(db());
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (1, 'Ann', '1')"));
            {
                Transaction inner(db());
                execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (2, 'Bob', '2')"));
                // left without commit
            }
            QVERIFY_THROWS_EXCEPTION(SqlError, outer.commit());
        }
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters")).toInt(), 0);

        {
            Transaction outer(db());
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (1, 'Ann', '1')"));
            Transaction inner(db());
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (2, 'Bob', '2')"));
            inner.commit();
            outer.commit();
        }
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters")).toInt(), 2);
        execute(db(), QStringLiteral("DELETE FROM Waiters"));
    }

    void viewContents_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("summary leaves cancelled out") << "SELECT InvNo, NetT, GNet FROM QSaleSummary" << "1|100|111";
        QTest::newRow("invoice header names") << "SELECT InvNo, OrderType, Tablename, WaiterName, ShiftName FROM QSaleInvM ORDER BY InvNo"
                                              << "1|Dine In|Table 3|Ann|Morning;2|Dine In|Table 3|Ann|Morning";
        QTest::newRow("invoice lines") << "SELECT Invno, MName, CategName, NET FROM QSaleInvDet ORDER BY Invno"
                                       << "1|Tea|Drinks|6;2|Tea|Drinks|3";
        QTest::newRow("stock flow carries loose units") << "SELECT Code, ShiftName, QPr, UPr, QtI, UtI, UnitDiv FROM QStockFlowS"
                                                        << "EGG|Morning|2|3|1|0|12";
        QTest::newRow("ingredients used by sales") << "SELECT SectionName, Code, QtyUs, UnitUs, TCost FROM QIngradUsed"
                                                   << "Kitchen|EGG|0|6|6";
        QTest::newRow("month of sale") << "SELECT MonthYr, Yr, MNT, CDate, \"CTID\", MName, NSale FROM QGroupModSaleDet"
                                       << "March-2024|2024|March|3|1|Tea|6";
        QTest::newRow("months") << "SELECT MonthYr, NSale FROM QModSaleMonth" << "March-2024|6";
        QTest::newRow("consumption kind") << "SELECT CnsType, SectionName, UnitDiv FROM QConsDet" << "Wastage|Kitchen|12";
        QTest::newRow("issue lines") << "SELECT SectionName, Code, Qty, UnitDiv FROM QSIssueDet" << "Kitchen|EGG|1|12";
        QTest::newRow("main store in loose units") << "SELECT Code, NetQty FROM QryNetQty" << "EGG|15";
        QTest::newRow("section stock") << "SELECT Code, Name, Qty, Units, UnitName FROM QStockBal" << "EGG|Eggs|0|4|Dozen";
    }
    void viewContents()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        Transaction tx(db());  // rolled back afterwards
        const QStringList fixture{
            "INSERT INTO Orders VALUES (1, 'Dine In', 1, 16, 0)", "INSERT INTO Tables VALUES (3, 'Table 3', 'Hall')",
            "INSERT INTO Waiters VALUES (1, 'Ann', '')", "INSERT INTO Shifts VALUES (1, 'Morning', '08:00', '16:00')",
            "INSERT INTO MCategory VALUES (1, 'Drinks', '')", "INSERT INTO Sections VALUES (2, 'Kitchen')",
            "INSERT INTO MenuItem (SNO, MCode, MName, \"CTID\", SecID) VALUES (1, 'T1', 'Tea', 1, 2)",
            "INSERT INTO Units VALUES (1, 'Dozen', 12)",
            "INSERT INTO Stock (SNO, Code, Name, Cost, UNID) VALUES (1, 'EGG', 'Eggs', 12, 1)",
            "INSERT INTO StockBal (SNO, Code, SecID) VALUES (1, 'EGG', 2)",
            "INSERT INTO Invoice (InvNo, SNO, MCode, MName, Qty, Net) VALUES (1, 1, 'T1', 'Tea', 2, 6)",
            "INSERT INTO Invoice (InvNo, SNO, MCode, MName, Qty, Net) VALUES (2, 1, 'T1', 'Tea', 1, 3)",
            "INSERT INTO RecipeQty VALUES (1, 'T1', 2, 'EGG', 3, 1, 0)",
            "INSERT INTO Purchase (Crd, SNO, Code, Qty, Units) VALUES (1, 1, 'EGG', 1, 10)",
            "INSERT INTO Purchase (Crd, SNO, Code, Qty, Units) VALUES (1, 2, 'EGG', 0, 5)",
            "INSERT INTO Issued (IID, SNO, Code, Qty, Units) VALUES (1, 1, 'EGG', 1, 0)",
            "INSERT INTO ConsumeDet (CSNO, SNO, Code, Qty, Units) VALUES (1, 1, 'EGG', 0, 2)",
        };
        for (const QString &statement : fixture)
            execute(db(), statement);
        const QDate day(2024, 3, 5);
        const QString inv = QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, NTotal, Stax, "
                                           "ServiceCh, Disc, Rec, Cancelled) VALUES (?, ?, ?, 3, 1, 1, 1, ?, 16, 5, 10, 0, ?)");
        execute(db(), inv, {1, day, QTime(12, 30), 100, 0});
        execute(db(), inv, {2, day, QTime(12, 45), 50, 1});
        execute(db(), QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID, SIT) VALUES (1, ?, 1, 1)"), {day});
        execute(db(), QStringLiteral("INSERT INTO IssueM (IID, IDat, SIT, SecID) VALUES (1, ?, 1, 2)"), {day});
        execute(db(), QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, SecID, Typ) VALUES (1, ?, 2, 2)"), {day});
        RecountAllStock(db());

        Query q(db());
        q.exec(sql);
        QStringList actual;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QVariant v = q.value(c);
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
            }
            actual << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(actual.join(QLatin1Char(';')), rows);
    }

    void backupWritesACopy()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7.bak"));
        execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (7, 'Kept', '')"));
        QM_CHECK(Dialect::of(db()).backup(db(), file));
        QVERIFY(QFileInfo(file).size() > 0);
        if (Dialect::of(db()).isEmbedded()) {
            DataSource copy;
            copy.kind = DataSource::Kind::SqliteFile;
            copy.sqlitePath = file;
            const QSqlDatabase c = openDatabase(copy, LoginMode::Server, {}, QStringLiteral("copy"));
            QCOMPARE(scalar(c, QStringLiteral("SELECT WaiterName FROM Waiters WHERE WID = 7")).toString(), QStringLiteral("Kept"));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.read(5), QByteArray("PGDMP"));  // pg_dump's custom format
        }
        closeDatabase(QStringLiteral("copy"));
        // An existing file is never overwritten.
        QVERIFY_THROWS_EXCEPTION(FileError, Dialect::of(db()).backup(db(), file));
        execute(db(), QStringLiteral("DELETE FROM Waiters"));
    }

    void failedStepUndoesOnlyItself()
    {
        Transaction tx(db());
        execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (1, 'Ann', '1')"));
        QString error;
        const bool ok = tryStep(db(), [&] {
            Transaction inner(db());  // a routine with its own unit of work
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (2, 'Bob', '2')"));
            execute(db(), QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            inner.commit();
        }, &error);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (3, 'Cid', '3')"));
        tx.commit();
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters")).toInt(), 2);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters WHERE WID = 2")).toInt(), 0);
        execute(db(), QStringLiteral("DELETE FROM Waiters"));
    }

    void swallowedFailureIsNotCommitted()
    {
        // A failure caught inside a unit of work still stops it from being
        // reported as saved (PostgreSQL would roll it back at COMMIT anyway).
        {
            Transaction tx(db());
            execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (1, 'Ann', '1')"));
            try {
                execute(db(), QStringLiteral("INSERT INTO Waiters VALUES (1, 'Again', '1')"));
            } catch (const SqlError &) {
            }
            QVERIFY_THROWS_EXCEPTION(SqlError, tx.commit());
        }
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Waiters")).toInt(), 0);
    }

    void upgradeFromVersion1()
    {
        // A database of the first release, with what its program let through:
        // one ticket number on two invoices, two open invoices on one table.
        TestDb old(QStringLiteral("v1"));
        const QSqlDatabase v1 = old.db();
        QM_CHECK(createVersion1(v1));
        execute(v1, QStringLiteral("INSERT INTO Info (NBR, Valu3) VALUES (3, '2024-03-05')"));
        for (int n = 1; n <= 3; ++n) {
            execute(v1, QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, OrdID, Locked) VALUES (?, '2024-03-05', 3, 1, 1)"), {n});
            execute(v1, QStringLiteral("INSERT INTO InvQtNo VALUES (?, ?, 0, '...')"), {n, n < 3 ? QStringLiteral("7") : QStringLiteral("8")});
        }
        execute(v1, QStringLiteral("UPDATE InvM SET Locked = 0 WHERE InvNo = 3"));

        QList<int> applied;
        QM_CHECK(applied = schema::upgrade(v1));
        QCOMPARE(applied, (QList<int>{2, 3, 4, 5, 6}));
        QCOMPARE(schema::version(v1), schema::CurrentVersion);
        QCOMPARE(scalar(v1, QStringLiteral("SELECT QtNo FROM InvQtNo WHERE InvNo = 2")).toString(), QStringLiteral("7-2"));
        QCOMPARE(scalar(v1, QStringLiteral("SELECT COUNT(*) FROM DayRun WHERE Dat = ? AND BackedUp = 1"), {QDate(2024, 3, 5)}).toInt(), 1);
        // The open-table key waits until the table holds one open invoice ...
        const Dialect &d = Dialect::of(v1);
        QVERIFY(!d.indexExists(v1, QStringLiteral("UX_InvM_OpenTable")));
        QM_CHECK(DatabaseUpdate(v1));
        QVERIFY(!d.indexExists(v1, QStringLiteral("UX_InvM_OpenTable")));
        QCOMPARE(scalar(v1, QStringLiteral("SELECT COUNT(*) FROM InvM WHERE Locked = 1")).toInt(), 2);
        // ... and comes with the next database update after one is received.
        execute(v1, QStringLiteral("UPDATE InvM SET Locked = 0 WHERE InvNo = 1"));
        QM_CHECK(DatabaseUpdate(v1));

        sameAsNew(v1);
    }

    void upgradeFromVersion2()
    {
        // A database of the second release, with what its program let through:
        // one supplier's two ledger entries under one number, two bank entries
        // under one number; and the days and entry tokens it kept.
        TestDb old(QStringLiteral("v2"));
        const QSqlDatabase v2 = old.db();
        QM_CHECK(createVersion2(v2));
        execute(v2, QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, '07:30', 1)"), {QDate(2024, 3, 5)});
        execute(v2, QStringLiteral("INSERT INTO EntryToken (RNDT, Usr, Issued) VALUES ('T-1', 1, '2024-03-05T09:00:00')"));
        for (int n = 1; n <= 3; ++n) {
            execute(v2, QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, Credit, Debit, Balance, USR) "
                                       "VALUES (4, ?, '2024-03-05', 0, ?, 0, 100, 0, 1)"),
                    {n < 3 ? 1 : 2, QStringLiteral("Cheque %1").arg(n)});
            execute(v2, QStringLiteral("INSERT INTO BStat (NBR, BSNO, Dat, Detail, Deposite, Withdrawal, Bal, USR) "
                                       "VALUES (?, ?, '2024-03-05', 'Deposit', 50, 0, 0, 1)"), {n < 3 ? 7 : 8, n});
        }

        QList<int> applied;
        QM_CHECK(applied = schema::upgrade(v2));
        QCOMPARE(applied, (QList<int>{3, 4, 5, 6}));
        QCOMPARE(schema::version(v2), schema::CurrentVersion);
        QCOMPARE(scalar(v2, QStringLiteral("SELECT COUNT(*) FROM DayRun WHERE Dat = ? AND BackedUp = 1"), {QDate(2024, 3, 5)}).toInt(), 1);
        QCOMPARE(scalar(v2, QStringLiteral("SELECT Usr FROM EntryToken WHERE RNDT = 'T-1'")).toInt(), 1);
        QCOMPARE(scalar(v2, QStringLiteral("SELECT COUNT(*) FROM SuppAcc")).toInt(), 3);
        QCOMPARE(scalar(v2, QStringLiteral("SELECT COUNT(*) FROM BStat")).toInt(), 3);
        // The ledger and bank keys wait while numbers are shared ...
        const Dialect &d = Dialect::of(v2);
        QVERIFY(!d.indexExists(v2, QStringLiteral("UX_SuppAcc_Entry")));
        QVERIFY(!d.indexExists(v2, QStringLiteral("UX_BStat_NBR")));
        QM_CHECK(DatabaseUpdate(v2));
        QVERIFY(!d.indexExists(v2, QStringLiteral("UX_SuppAcc_Entry")));
        QVERIFY(!d.indexExists(v2, QStringLiteral("UX_BStat_NBR")));
        // ... and come with the next database update once each is unique.
        execute(v2, QStringLiteral("UPDATE SuppAcc SET SNO = 3 WHERE Details = 'Cheque 2'"));
        QM_CHECK(DatabaseUpdate(v2));
        QVERIFY(d.indexExists(v2, QStringLiteral("UX_SuppAcc_Entry")));
        QVERIFY(!d.indexExists(v2, QStringLiteral("UX_BStat_NBR")));
        execute(v2, QStringLiteral("UPDATE BStat SET NBR = 9 WHERE BSNO = 2"));
        QM_CHECK(DatabaseUpdate(v2));
        sameAsNew(v2);
    }

    void upgradeFromVersion3()
    {
        // Invoices of the third release: received (one received, saved again
        // and open once more), open, cancelled. Each one that received money
        // gets one cash payment of it; the others none.
        TestDb old(QStringLiteral("v3"));
        const QSqlDatabase v3 = old.db();
        QM_CHECK(createVersion3(v3));
        const char *insert = "INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, UID, NTotal, Rec, Locked, Cancelled) "
                             "VALUES (?, ?, ?, ?, 1, 2, ?, ?, ?, ?)";
        const QDate day(2024, 3, 5);
        const QTime at(20, 15);
        for (const QVariantList &row : {QVariantList{1, 3, 450.0, 450.0, 0, 0}, QVariantList{2, 4, 120.0, 100.0, 1, 0},
                                        QVariantList{3, 5, 80.0, 0.0, 1, 0}, QVariantList{4, 0, 60.0, 0.0, 0, 1}})
            execute(v3, QLatin1String(insert), {row[0], day, at, row[1], row[2], row[3], row[4], row[5]});
        // Two open invoices on one table become possible only for a split bill.
        QList<int> applied;
        QM_CHECK(applied = schema::upgrade(v3));
        QCOMPARE(applied, (QList<int>{4, 5, 6}));
        QCOMPARE(scalar(v3, QStringLiteral("SELECT COUNT(*) FROM PayMethod WHERE InDrawer = 1")).toInt(), 1);
        Query q(v3);
        q.exec(QStringLiteral("SELECT InvNo, PMID, Amount, Tendered, ChangeGiven, UID, Dat, PayTime FROM Payment ORDER BY InvNo"));
        QList<QVariantList> payments;
        while (q.next())
            payments << QVariantList{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toDouble(),
                                     q.value(4).toDouble(), q.value(5).toInt(), q.value(6).toDate(), q.value(7).toTime()};
        QCOMPARE(payments, (QList<QVariantList>{{1, 1, 450.0, 450.0, 0.0, 2, day, at}, {2, 1, 100.0, 100.0, 0.0, 2, day, at}}));
        QM_CHECK(execute(v3, QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, OrdID, Locked, SplitOf) VALUES (9, ?, 5, 1, 1, 3)"), {day}));
        QVERIFY_THROWS_EXCEPTION(SqlError, execute(v3, QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, OrdID, Locked) "
                                                                      "VALUES (10, ?, 5, 1, 1)"), {day}));
        sameAsNew(v3);
    }

    void upgradeFromVersion4()
    {
        // Users of the fourth release get the counts' rights row as they have
        // the stock issue's; a user without that row gets none.
        TestDb old(QStringLiteral("v4"));
        const QSqlDatabase v4 = old.db();
        QM_CHECK(createVersion4(v4));
        for (const QVariantList &row : {QVariantList{1, 1, 1, 1, 1}, QVariantList{2, 0, 0, 1, 1}})
            execute(v4, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) VALUES (?, 3, ?, ?, ?, ?, 0, 0)"),
                    row.mid(0, 5));
        execute(v4, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV) VALUES (3, 1, 1, 1, 1, 1)"));
        execute(v4, QStringLiteral("INSERT INTO Stock (SNO, Code, Name, MinQty) VALUES (1, 'EGG', 'Eggs', 4)"));
        execute(v4, QStringLiteral("INSERT INTO PurchM (Crd, Dat, SID) VALUES (1, '2024-03-05', 1)"));
        QList<int> applied;
        QM_CHECK(applied = schema::upgrade(v4));
        QCOMPARE(applied, (QList<int>{5, 6}));
        Query q(v4);
        q.exec(QStringLiteral("SELECT UID, Edt, Dlt, Rpt, SV FROM UsrRight WHERE Sect = 10 ORDER BY UID"));
        QList<QVariantList> rows;
        while (q.next())
            rows << QVariantList{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()};
        QCOMPARE(rows, (QList<QVariantList>{{1, 1, 1, 1, 1}, {2, 0, 0, 1, 1}}));
        QCOMPARE(scalar(v4, QStringLiteral("SELECT MinQty + ReorderQty FROM Stock")).toDouble(), 4.0);
        QVERIFY(scalar(v4, QStringLiteral("SELECT SupInvNo FROM PurchM")).isNull());
        // One open count a place.
        QM_CHECK(execute(v4, QStringLiteral("INSERT INTO StockCount (SecID, Posted) VALUES (0, 0)")));
        QVERIFY_THROWS_EXCEPTION(SqlError, execute(v4, QStringLiteral("INSERT INTO StockCount (SecID, Posted) VALUES (0, 0)")));
        QM_CHECK(execute(v4, QStringLiteral("INSERT INTO StockCount (SecID, Posted) VALUES (2, 0)")));
        sameAsNew(v4);
    }

    void upgradeFromVersion5()
    {
        // Tables, categories and lines of the fifth release keep what they
        // hold: no area or place, no station, no note, nothing sent.
        TestDb old(QStringLiteral("v5"));
        const QSqlDatabase v5 = old.db();
        QM_CHECK(createVersion5(v5));
        execute(v5, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (4, 'Window', 'Hall')"));
        execute(v5, QStringLiteral("INSERT INTO MCategory (\"CTID\", CategName, Remarks) VALUES (1, 'Drinks', '..')"));
        execute(v5, QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Qty, Net) VALUES (1, 1, 'T1', 'Tea', 2, 6)"));
        QList<int> applied;
        QM_CHECK(applied = schema::upgrade(v5));
        QCOMPARE(applied, (QList<int>{6}));
        QCOMPARE(scalar(v5, QStringLiteral("SELECT COUNT(*) FROM TablePlace")).toInt() + scalar(v5, QStringLiteral("SELECT COUNT(*) FROM CategoryStation")).toInt(), 0);
        QVERIFY(scalar(v5, QStringLiteral("SELECT Note FROM Invoice")).isNull());
        // A line (item and note) is sent to a station once.
        QM_CHECK(execute(v5, QStringLiteral("INSERT INTO KitchenSent (InvNo, StID, MCode, Note, Qty) VALUES (1, 1, 'T1', '', 2)")));
        QVERIFY_THROWS_EXCEPTION(SqlError, execute(v5, QStringLiteral("INSERT INTO KitchenSent (InvNo, StID, MCode, Note, Qty) "
                                                                      "VALUES (1, 1, 'T1', '', 1)")));
        // One till holds a table.
        QM_CHECK(execute(v5, QStringLiteral("INSERT INTO TableHold (TNO, UID, CompN) VALUES (4, 1, 'TILL1')")));
        QVERIFY_THROWS_EXCEPTION(SqlError, execute(v5, QStringLiteral("INSERT INTO TableHold (TNO, UID, CompN) VALUES (4, 2, 'TILL2')")));
        sameAsNew(v5);
    }

    void upgradeIsRepeatable()
    {
        QCOMPARE(schema::version(db()), schema::CurrentVersion);
        schema::upgrade(db());
        schema::upgrade(db());
        QCOMPARE(schema::version(db()), schema::CurrentVersion);
        schema::recreateViews(db());
        QVERIFY(Dialect::of(db()).viewExists(db(), QStringLiteral("QSaleInvDet")));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
