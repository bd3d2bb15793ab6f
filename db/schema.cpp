#include "db/schema.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <QDate>
#include <functional>
#include <tuple>

namespace qm::schema {

namespace {

struct Table {
    const char *name;
    const char *body;  // column list with portable type markers
};

const char *const kDayRun = "Dat %DATE% PRIMARY KEY, RanAt %TEXT%, BackedUp %BIT% DEFAULT 0";
const char *const kEntryToken = "RNDT %TEXT% PRIMARY KEY, Usr %INT%, Issued %TEXT%";
const char *const kAuditLog = "ID %IDENTITY%, Dat %DATE%, At %TEXT%, Action %TEXT%, InvNo %INT%, QtNo %TEXT%, "
                              "Details %TEXT%, Amount %REAL%, UID %INT%, CompN %TEXT%, Reason %TEXT%";
const char *const kPayMethod = "PMID %INT% PRIMARY KEY, MethodName %TEXT%, InDrawer %BIT% DEFAULT 0";
const char *const kPayment = "PayID %IDENTITY%, InvNo %INT% NOT NULL, PMID %INT% NOT NULL, Amount %REAL% DEFAULT 0, "
                             "Tendered %REAL% DEFAULT 0, ChangeGiven %REAL% DEFAULT 0, UID %INT%, CompN %TEXT%, "
                             "Dat %DATE%, PayTime %TIME%";
const char *const kRefundM = "RfNo %INT% PRIMARY KEY, Dat %DATE%, RTime %TIME%, SIT %INT%, UID %INT%, InvNo %INT% NOT NULL, "
                             "PMID %INT%, Amount %REAL% DEFAULT 0, Reason %TEXT%, CompN %TEXT%";
const char *const kRefundDet = "RfNo %INT% NOT NULL, SNO %INT%, MCode %TEXT%, MName %TEXT%, Qty %REAL%, STP %REAL%, Net %REAL%";
const char *const kRefundQty = "RfNo %INT% NOT NULL, MCode %TEXT%, Qty %REAL%, Code %TEXT%, PerRec %REAL%, QtyPU %REAL%";
// SecID 0 is the main store. Counted packs and units stay empty for an item
// not counted; the expected figure at posting and the variance (counted less
// expected, signed packs and units) are written when the count is posted.
const char *const kStockCount = "CntNo %IDENTITY%, SecID %INT% NOT NULL, Dat %DATE%, CTime %TIME%, SIT %INT%, UID %INT%, "
                                "CompN %TEXT%, Posted %BIT% DEFAULT 0, PostDat %DATE%, PostTime %TIME%, PostUID %INT%, "
                                "Opening %BIT% DEFAULT 0";
const char *const kStockCountDet = "CntNo %INT% NOT NULL, SNO %INT%, Code %TEXT% NOT NULL, Name %TEXT%, Pack %REAL%, Cost %REAL%, "
                                   "ExpQty %REAL%, ExpUnits %REAL%, CntQty %REAL%, CntUnits %REAL%, PostQty %REAL%, "
                                   "PostUnits %REAL%, VarQty %REAL% DEFAULT 0, VarUnits %REAL% DEFAULT 0";
// The table map's areas, in their order.
const char *const kTableArea = "AreaID %INT% PRIMARY KEY, AreaName %TEXT%, SNO %INT% DEFAULT 0";
// Where a table's tile stands on the map (its area and grid cell; a table
// without a row, or without a cell, is laid out after the placed ones), and
// whether it waits to be cleared after its bill was paid. Kept apart from
// Tables, whose rows other tools insert by position.
const char *const kTablePlace = "TNO %INT% PRIMARY KEY, AreaID %INT% DEFAULT 0, PosX %INT%, PosY %INT%, ToClear %BIT% DEFAULT 0";
// A free table a till took from the map and is ordering for: the other
// tills see it taken until the invoice is saved or the till lets it go.
const char *const kTableHold = "TNO %INT% PRIMARY KEY, UID %INT%, CompN %TEXT%, HeldAt %TEXT%";
// Notes a café offers for the items of a category (0: every category).
const char *const kQuickNote = "NoteID %INT% PRIMARY KEY, \"CTID\" %INT% DEFAULT 0, NoteText %TEXT%";
// Where the items of a category are made, and the printer of its tickets
// (empty: the workstation's default printer). A category without a row goes
// on the general order list.
const char *const kStation = "StID %INT% PRIMARY KEY, StationName %TEXT%, Printer %TEXT%";
const char *const kCategoryStation = "\"CTID\" %INT% PRIMARY KEY, StID %INT% NOT NULL";
// What each station has been sent of an invoice: per line (an item and its
// note, which an invoice holds once) the quantity on its tickets so far.
const char *const kKitchenSent = "InvNo %INT% NOT NULL, StID %INT% NOT NULL, MCode %TEXT% NOT NULL, MName %TEXT%, "
                                 "Note %TEXT% NOT NULL DEFAULT '', Qty %REAL% DEFAULT 0";
// Every ticket printed for a station: its number within the invoice (1 the
// order, then the additions) or a copy.
const char *const kKitchenTicket = "TicketID %IDENTITY%, InvNo %INT% NOT NULL, StID %INT% NOT NULL, Batch %INT% DEFAULT 0, "
                                   "Copy %BIT% DEFAULT 0, Dat %DATE%, PTime %TIME%, UID %INT%, CompN %TEXT%";

// Column orders matter where inserts name no columns; they follow the
// documented order for every table.
const Table kTables[] = {
    {"Info", "NBR %INT% PRIMARY KEY, Des1 %TEXT%, Des2 %TEXT%, Valu1 %TEXT%, Valu2 %TEXT%, "
             "Valu3 %TEXT%, Picture %BLOB%, FileLength %TEXT%"},
    {"USR", "UID %INT% PRIMARY KEY, Name %TEXT%, PW %TEXT%, Details %TEXT%, Login %TEXT%"},
    {"UsrRight", "UID %INT% NOT NULL, Sect %INT% NOT NULL, Edt %INT% DEFAULT 0, Dlt %INT% DEFAULT 0, "
                 "Rpt %INT% DEFAULT 0, SV %INT% DEFAULT 0, Acc1 %INT% DEFAULT 0, Emp %INT% DEFAULT 0, "
                 "PRIMARY KEY (UID, Sect)"},
    {"MCategory", "\"CTID\" %INT% PRIMARY KEY, CategName %TEXT%, Remarks %TEXT%"},
    {"Orders", "OrdID %INT% PRIMARY KEY, OrderType %TEXT%, STS %BIT% DEFAULT 0, STSValue %REAL% DEFAULT 0, "
               "Disc %REAL% DEFAULT 0"},
    {"Tables", "TNO %INT% PRIMARY KEY, TableName %TEXT%, Location %TEXT%"},
    {"Shifts", "SIT %INT% PRIMARY KEY, ShiftName %TEXT%, Ftime %TEXT%, ToTime %TEXT%"},
    {"Waiters", "WID %INT% PRIMARY KEY, WaiterName %TEXT%, ContactNo %TEXT%"},
    {"Sections", "SecID %INT% PRIMARY KEY, SectionName %TEXT%"},
    {"MenuItem", "SNO %INT% UNIQUE, MCode %TEXT% NOT NULL UNIQUE, MName %TEXT%, Cost %REAL% DEFAULT 0, "
                 "SPrice %REAL% DEFAULT 0, \"CTID\" %INT%, SecID %INT%, "
                 "CONSTRAINT FK_MenuItem_Sections FOREIGN KEY (SecID) REFERENCES Sections (SecID) "
                 "ON UPDATE CASCADE ON DELETE CASCADE"},
    {"InvM", "InvNo %IDENTITY%, Dat %DATE%, InvTime %TIME%, TNO %INT%, OrdID %INT%, WID %INT%, SIT %INT%, "
             "Persons %INT%, QtNo %TEXT%, NTotal %REAL% DEFAULT 0, Disc %REAL% DEFAULT 0, "
             "Stax %REAL% DEFAULT 0, ServiceCh %REAL% DEFAULT 0, Rec %REAL% DEFAULT 0, Remarks %TEXT%, "
             "UID %INT%, Locked %BIT% DEFAULT 0, Cancelled %BIT% DEFAULT 0, SplitOf %INT%, MergedInto %INT%"},
    {"Invoice", "InvNo %INT% NOT NULL, SNO %INT%, MCode %TEXT%, MName %TEXT%, Cost %REAL%, STP %REAL%, "
                "Qty %REAL%, Net %REAL%, RecCal SMALLINT, Note %TEXT%"},
    {"InvQtNo", "InvNo %INT% NOT NULL, QtNo %TEXT%, Cancelled %BIT% DEFAULT 0, Remarks %TEXT%"},
    {"TempInv", "InvNo %INT%, SNO %INT%, Code %TEXT%, Name %TEXT%, Cost %REAL%, Rate %REAL%, Qty %REAL%, "
                "Total %REAL%, Loaded %BIT% DEFAULT 0, Edt %BIT% DEFAULT 0, RNDT %TEXT%, Usr %INT%"},
    {"TempInvEdit", "InvNo %INT%, SNO %INT%, Code %TEXT%, Name %TEXT%, Cost %REAL%, Rate %REAL%, "
                    "Qty %REAL%, Total %REAL%, Loaded %BIT% DEFAULT 0, Edt %BIT% DEFAULT 0, RNDT %TEXT%, "
                    "Usr %INT%"},
    {"RecipeQty", "InvNo %INT% NOT NULL, MCode %TEXT%, Qty %REAL%, Code %TEXT%, PerRec %REAL%, "
                  "QtyPU %REAL%, RecCal SMALLINT"},
    {"DailyCash", "SNO %INT% PRIMARY KEY, Dat %DATE% UNIQUE, ETime %TEXT%, InvNo %INT%, Total %REAL%, "
                  "STS %REAL%, Disc %REAL%, ServiceCh %REAL%, Net %REAL%, Rec %REAL%, Difference %REAL%, "
                  "ByCashier %INT%"},
    {"General", "Des %TEXT%, A1 %REAL%"},
    {"Units", "UnID %INT% PRIMARY KEY, UnitName %TEXT%, UnitDiv %REAL%"},
    {"Stock", "SNO %INT% UNIQUE, Code %TEXT% NOT NULL PRIMARY KEY, Name %TEXT%, Cost %REAL% DEFAULT 0, "
              "UNID %INT%, OpQty %REAL% DEFAULT 0, OpUnits %REAL% DEFAULT 0, Qty %REAL% DEFAULT 0, "
              "Units %REAL% DEFAULT 0, MinQty %REAL% DEFAULT 0, ReorderQty %REAL% DEFAULT 0"},
    {"StockBal", "SNO %INT%, Code %TEXT% NOT NULL, SecID %INT% NOT NULL, OpQty %REAL% DEFAULT 0, "
                 "OpUnits %REAL% DEFAULT 0, Qty %REAL% DEFAULT 0, Units %REAL% DEFAULT 0, UNIQUE (Code, SecID)"},
    {"Supplier", "SID %INT% PRIMARY KEY, Name %TEXT%, Contact %TEXT%, Address %TEXT%, Email %TEXT%, "
                 "BankAcc %TEXT%, Balance %REAL% DEFAULT 0"},
    {"PurchM", "Crd %INT% PRIMARY KEY, Dat %DATE%, PTime %TIME%, SID %INT%, RefNo %INT%, UID %INT%, "
               "Terms %INT%, SIT %INT%, SupInvNo %TEXT%, SupInvDat %DATE%"},
    {"Purchase", "Crd %INT% NOT NULL, SNO %INT%, Code %TEXT%, Name %TEXT%, PQty %TEXT%, Cost %REAL%, "
                 "Qty %REAL% DEFAULT 0, Units %REAL% DEFAULT 0, Pack %REAL%, Net %REAL%, UNID %INT%"},
    {"TempStock", "SNO %INT%, Code %TEXT%, Name %TEXT%, PQty %TEXT%, CostP %REAL%, Qty %REAL%, Net %REAL%, "
                  "CompN %TEXT%, Units %REAL%, Pack %REAL%"},
    {"IssueM", "IID %INT% PRIMARY KEY, IDat %DATE%, ITime %TIME%, IBy %INT%, SIT %INT%, SecID %INT%"},
    {"Issued", "IID %INT% NOT NULL, SNO %INT%, Code %TEXT%, Name %TEXT%, PQty %REAL%, Cost %REAL%, "
               "Pack %REAL%, Qty %REAL% DEFAULT 0, Units %REAL% DEFAULT 0, Net %REAL%"},
    {"TempIssue", "SNO %INT%, Code %TEXT%, Name %TEXT%, CostP %REAL%, Qty %REAL%, Units %REAL%, "
                  "PQty %REAL%, Pack %REAL%, Net %REAL%, CompN %TEXT%"},
    {"ConsM", "CSNO %INT% PRIMARY KEY, CSDate %DATE%, UID %INT%, SecID %INT%, Typ %INT%, CompN %TEXT%"},
    {"ConsumeDet", "CSNO %INT% NOT NULL, SNO %INT%, Code %TEXT%, Name %TEXT%, Qty %REAL% DEFAULT 0, "
                   "Units %REAL% DEFAULT 0, Cost %REAL%"},
    {"TempCons", "SNO %INT%, Code %TEXT%, Name %TEXT%, Qty %REAL%, Units %REAL%, PQty %REAL%, Pack %REAL%, "
                 "CompN %TEXT%, SecID %INT%, Typ %INT%"},
    {"Recipe", "SNO %INT%, MCode %TEXT%, Code %TEXT%, QtyPU %REAL%, PerRec %REAL%, Unt %REAL%, Cost %REAL%"},
    {"SuppAcc", "SID %INT% NOT NULL, SNO %INT%, Dat %DATE%, RefNo %INT%, Details %TEXT%, BillTot %REAL%, "
                "Credit %REAL%, Debit %REAL%, Balance %REAL%, USR %INT%"},
    {"Bank", "BSNO %INT% PRIMARY KEY, Name %TEXT%, AccNo %TEXT%, AcTitle %TEXT%, Contact %TEXT%"},
    {"BStat", "NBR %INT%, BSNO %INT%, Dat %DATE%, Detail %TEXT%, Deposite %REAL%, Withdrawal %REAL%, "
              "Bal %REAL%, USR %INT%"},
    {"ExpHead", "EHead %INT% PRIMARY KEY, HName %TEXT%"},
    {"Exp", "SNO %INT% PRIMARY KEY, Dat %DATE%, EHead %INT%, HName %TEXT%, Details %TEXT%, Amount %REAL%, "
            "USR %INT%"},
    // The days whose start-of-day jobs have run, and whether their backup was written.
    {"DayRun", kDayRun},
    // The entry tokens of the invoice screens, with the time each was given
    // out, so that scratch lines left by a closed screen go by age.
    {"EntryToken", kEntryToken},
    // Who cancelled, re-instated, deleted or cleared what, and when: written
    // with the action, never changed afterwards.
    {"AuditLog", kAuditLog},
    // How a bill was paid: the café's methods, and each payment of an invoice
    // (the amount it covers; for cash also what was handed over and the change).
    {"PayMethod", kPayMethod},
    {"Payment", kPayment},
    // Money paid back on a received invoice: a document of its own, its lines,
    // and the recipe use of those lines, which goes back to the sections.
    {"RefundM", kRefundM},
    {"RefundDet", kRefundDet},
    {"RefundQty", kRefundQty},
    // Stock counts of the main store or a section: what was expected, what
    // was counted, and the variance posted as a movement of its own.
    {"StockCount", kStockCount},
    {"StockCountDet", kStockCountDet},
    // The table map, notes to the kitchen, and the tickets of each station.
    {"TableArea", kTableArea},
    {"TablePlace", kTablePlace},
    {"TableHold", kTableHold},
    {"QuickNote", kQuickNote},
    {"Station", kStation},
    {"CategoryStation", kCategoryStation},
    {"KitchenSent", kKitchenSent},
    {"KitchenTicket", kKitchenTicket},
};

// Indexes for the look-ups the screens and the stock procedures make. The
// stock line indexes carry the quantities so a recount reads only the index.
const char *const kIndexes[] = {
    "CREATE INDEX IX_InvM_Dat ON InvM (Dat)",
    "CREATE INDEX IX_InvM_Locked ON InvM (Locked, TNO)",
    "CREATE INDEX IX_Invoice_InvNo ON Invoice (InvNo, SNO)",
    "CREATE INDEX IX_Invoice_MCode ON Invoice (MCode)",
    "CREATE INDEX IX_InvQtNo_InvNo ON InvQtNo (InvNo)",
    // A kitchen ticket number belongs to one invoice for good, cancelled or not;
    // and a dine-in table carries at most one open invoice. The keys make two
    // tills saving at the same moment clash instead of both succeeding.
    "CREATE UNIQUE INDEX UX_InvQtNo_QtNo ON InvQtNo (QtNo)",
    // (An invoice split off a table's bill shares the table with it.)
    "CREATE UNIQUE INDEX UX_InvM_OpenTable ON InvM (TNO) WHERE Locked = 1 AND OrdID = 1 AND TNO <> 0 AND SplitOf IS NULL",
    "CREATE INDEX IX_TempInv_Usr ON TempInv (Usr, RNDT)",
    "CREATE INDEX IX_TempInvEdit_Usr ON TempInvEdit (Usr, RNDT)",
    "CREATE INDEX IX_RecipeQty_InvNo ON RecipeQty (InvNo)",
    "CREATE INDEX IX_RecipeQty_Code ON RecipeQty (Code, MCode, Qty, PerRec, QtyPU)",
    "CREATE INDEX IX_MenuItem_CTID ON MenuItem (\"CTID\")",
    "CREATE INDEX IX_MenuItem_SecID ON MenuItem (SecID)",
    "CREATE INDEX IX_MenuItem_MName ON MenuItem (MName)",
    "CREATE INDEX IX_Stock_Name ON Stock (Name)",
    "CREATE INDEX IX_StockBal_SecID ON StockBal (SecID)",
    "CREATE INDEX IX_PurchM_Dat ON PurchM (Dat)",
    "CREATE INDEX IX_Purchase_Crd ON Purchase (Crd, SNO)",
    "CREATE INDEX IX_Purchase_Code ON Purchase (Code, Qty, Units)",
    "CREATE INDEX IX_TempStock_CompN ON TempStock (CompN)",
    "CREATE INDEX IX_IssueM_IDat ON IssueM (IDat)",
    "CREATE INDEX IX_Issued_IID ON Issued (IID, SNO)",
    "CREATE INDEX IX_Issued_Code ON Issued (Code, IID, Qty, Units)",
    "CREATE INDEX IX_TempIssue_CompN ON TempIssue (CompN)",
    "CREATE INDEX IX_ConsM_CSDate ON ConsM (CSDate)",
    "CREATE INDEX IX_ConsumeDet_CSNO ON ConsumeDet (CSNO, SNO)",
    "CREATE INDEX IX_ConsumeDet_Code ON ConsumeDet (Code, CSNO, Qty, Units)",
    "CREATE INDEX IX_TempCons_CompN ON TempCons (CompN)",
    "CREATE INDEX IX_Recipe_MCode ON Recipe (MCode)",
    "CREATE INDEX IX_SuppAcc_SID ON SuppAcc (SID, SNO)",
    "CREATE UNIQUE INDEX UX_SuppAcc_Entry ON SuppAcc (SID, SNO)",
    "CREATE INDEX IX_BStat_BSNO ON BStat (BSNO, NBR)",
    // One sequence of entry numbers over all banks, each number once.
    "CREATE UNIQUE INDEX UX_BStat_NBR ON BStat (NBR)",
    "CREATE INDEX IX_Exp_Dat ON Exp (Dat)",
    "CREATE INDEX IX_EntryToken_Usr ON EntryToken (Usr, Issued)",
    "CREATE INDEX IX_AuditLog_Dat ON AuditLog (Dat)",
    "CREATE INDEX IX_Payment_InvNo ON Payment (InvNo)",
    "CREATE INDEX IX_RefundM_InvNo ON RefundM (InvNo)",
    "CREATE INDEX IX_RefundM_Dat ON RefundM (Dat)",
    "CREATE INDEX IX_RefundDet_RfNo ON RefundDet (RfNo, SNO)",
    "CREATE INDEX IX_RefundQty_RfNo ON RefundQty (RfNo)",
    "CREATE INDEX IX_RefundQty_Code ON RefundQty (Code, MCode, Qty, PerRec, QtyPU)",
    "CREATE INDEX IX_PurchM_SupInv ON PurchM (SID, SupInvNo)",
    "CREATE INDEX IX_StockCount_Dat ON StockCount (PostDat, SecID)",
    // One open count a place: two tills starting one at the same moment clash.
    "CREATE UNIQUE INDEX UX_StockCount_Open ON StockCount (SecID) WHERE Posted = 0",
    "CREATE INDEX IX_StockCountDet_CntNo ON StockCountDet (CntNo, SNO)",
    "CREATE INDEX IX_StockCountDet_Code ON StockCountDet (Code, CntNo, VarQty, VarUnits)",
    "CREATE UNIQUE INDEX UX_KitchenSent ON KitchenSent (InvNo, StID, MCode, Note)",
    "CREATE INDEX IX_KitchenTicket_InvNo ON KitchenTicket (InvNo, StID)",
    "CREATE INDEX IX_QuickNote_CTID ON QuickNote (\"CTID\")",
};

// The definition of one of the indexes above.
QString indexSql(const char *name)
{
    const QString key = QStringLiteral(" %1 ON ").arg(QLatin1String(name));
    for (const char *sql : kIndexes)
        if (QString::fromLatin1(sql).contains(key))
            return QString::fromLatin1(sql);
    throw SqlError(QStringLiteral("No index %1 in the schema.").arg(QLatin1String(name)));
}

// (Re)creates an index with its current definition.
void rebuildIndex(const QSqlDatabase &db, const char *name)
{
    execute(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(name)));
    execute(db, indexSql(name));
}

// The methods a café starts with: cash (in the drawer) and card.
void seedPayMethods(const QSqlDatabase &db)
{
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM PayMethod")).toInt() == 0)
        execute(db, QStringLiteral("INSERT INTO PayMethod (PMID, MethodName, InDrawer) VALUES (1, 'Cash', 1), (2, 'Card', 0)"));
}

struct View {
    const char *name;
    std::function<QString(const Dialect &)> body;
};

// Loose units per pack; a unit without a usable size counts every loose unit as a pack.
const QString kDiv = PackSizeSql();

QString modSaleDetail(const Dialect &d)
{
    const QString month = d.monthName(QStringLiteral("InvM.Dat"));
    const QString year = d.yearText(QStringLiteral("InvM.Dat"));
    return QStringLiteral(
               "SELECT x.MonthYr, x.Yr, x.MNT, x.CDate, x.\"CTID\", x.CategName, x.MName, SUM(x.Net) AS NSale FROM "
               "(SELECT %1 || '-' || %2 AS MonthYr, %2 AS Yr, %1 AS MNT, %3 AS CDate, MCategory.\"CTID\", "
               "MCategory.CategName, Invoice.MName, Invoice.Net FROM Invoice "
               "INNER JOIN InvM ON InvM.InvNo = Invoice.InvNo "
               "INNER JOIN MenuItem ON MenuItem.MCode = Invoice.MCode "
               "INNER JOIN MCategory ON MCategory.\"CTID\" = MenuItem.\"CTID\" "
               "WHERE COALESCE(InvM.Cancelled, 0) = 0) x "
               "GROUP BY x.MonthYr, x.Yr, x.MNT, x.CDate, x.\"CTID\", x.CategName, x.MName")
        .arg(month, year, d.monthNumber(QStringLiteral("InvM.Dat")));
}

// Views in creation order (a view comes after those it reads).
const View kViews[] = {
    {"QSaleInvM", [](const Dialect &) {
         return QStringLiteral(
             "SELECT InvM.InvNo, InvM.Dat, InvM.InvTime, InvM.QtNo AS QTNo, InvM.OrdID, Orders.OrderType, "
             "InvM.TNO, Tables.TableName AS Tablename, InvM.WID, Waiters.WaiterName, InvM.SIT, Shifts.ShiftName, "
             "InvM.Persons, InvM.NTotal, InvM.Stax AS STax, InvM.ServiceCh, InvM.Disc, InvM.Rec, InvM.Locked, "
             "InvM.Cancelled FROM InvM "
             "LEFT JOIN Orders ON Orders.OrdID = InvM.OrdID LEFT JOIN Tables ON Tables.TNO = InvM.TNO "
             "LEFT JOIN Waiters ON Waiters.WID = InvM.WID LEFT JOIN Shifts ON Shifts.SIT = InvM.SIT");
     }},
    {"QSaleInvDet", [](const Dialect &) {
         return QStringLiteral(
             "SELECT Invoice.SNO, QSaleInvM.Dat, QSaleInvM.InvTime, QSaleInvM.Disc, QSaleInvM.Cancelled, "
             "QSaleInvM.QTNo, QSaleInvM.OrdID, QSaleInvM.OrderType, QSaleInvM.SIT, QSaleInvM.ShiftName, "
             "QSaleInvM.TNo, QSaleInvM.Tablename, QSaleInvM.WID, QSaleInvM.WaiterName, Invoice.Invno, "
             "Invoice.MCode, Invoice.MName, Invoice.Cost, Invoice.STP, Invoice.Qty, Invoice.NET, MCategory.\"CTID\", "
             "MCategory.CategName FROM Invoice INNER JOIN MenuItem ON Invoice.MCode = MenuItem.MCode "
             "INNER JOIN MCategory ON MenuItem.\"CTID\" = MCategory.\"CTID\" "
             "INNER JOIN QSaleInvM ON Invoice.Invno = QSaleInvM.InvNo");
     }},
    {"QSaleSummary", [](const Dialect &) {
         return QStringLiteral(
             "SELECT Dat, InvTime, InvNo, NTotal AS NetT, ServiceCh, Disc, Stax AS STax, Rec, "
             "COALESCE(NTotal, 0) + COALESCE(Stax, 0) + COALESCE(ServiceCh, 0) - COALESCE(Disc, 0) AS GNet "
             "FROM InvM WHERE COALESCE(Cancelled, 0) = 0 AND MergedInto IS NULL");
     }},
    {"QStock", [](const Dialect &) {
         return QStringLiteral(
                    "SELECT Stock.Code, Stock.Name, Stock.Cost, Stock.OpQty, Stock.OpUnits, Stock.Qty, Stock.Units, "
                    "%1 AS UnitDiv, Units.UnitName FROM Stock LEFT JOIN Units ON Units.UnID = Stock.UNID")
             .arg(kDiv);
     }},
    {"QStockBal", [](const Dialect &) {
         return QStringLiteral(
                    "SELECT StockBal.Code, Stock.Name, Stock.Cost, StockBal.Qty, StockBal.Units, %1 AS UnitDiv, "
                    "Units.UnitName, StockBal.SecID FROM StockBal LEFT JOIN Stock ON Stock.Code = StockBal.Code "
                    "LEFT JOIN Units ON Units.UnID = Stock.UNID")
             .arg(kDiv);
     }},
    {"QPurchM", [](const Dialect &) {
         return QStringLiteral(
             "SELECT PurchM.Crd, PurchM.SID, Supplier.Name, Supplier.Address, PurchM.Dat, PurchM.PTime, "
             "PurchM.Terms, PurchM.SIT, Shifts.ShiftName FROM PurchM "
             "LEFT JOIN Supplier ON Supplier.SID = PurchM.SID LEFT JOIN Shifts ON Shifts.SIT = PurchM.SIT");
     }},
    {"QIssueM", [](const Dialect &) {
         return QStringLiteral(
             "SELECT IssueM.IID, IssueM.SecID, Sections.SectionName, IssueM.IDat, IssueM.ITime, IssueM.SIT, "
             "Shifts.ShiftName FROM IssueM LEFT JOIN Sections ON Sections.SecID = IssueM.SecID "
             "LEFT JOIN Shifts ON Shifts.SIT = IssueM.SIT");
     }},
    {"QConsM", [](const Dialect &) {
         return QStringLiteral(
             "SELECT ConsM.CSNO, ConsM.SecID, Sections.SectionName, ConsM.CSDate, ConsM.Typ FROM ConsM "
             "LEFT JOIN Sections ON Sections.SecID = ConsM.SecID");
     }},
    {"QSIssueDet", [](const Dialect &) {
         return QStringLiteral(
                    "SELECT IssueM.IDat, Issued.IID, Issued.SNO, IssueM.SecID, Sections.SectionName, Issued.Code, "
                    "Issued.Name, Issued.Cost, Issued.Qty, Issued.Units, %1 AS UnitDiv FROM Issued "
                    "LEFT JOIN IssueM ON IssueM.IID = Issued.IID LEFT JOIN Sections ON Sections.SecID = IssueM.SecID "
                    "LEFT JOIN Stock ON Stock.Code = Issued.Code LEFT JOIN Units ON Units.UnID = Stock.UNID")
             .arg(kDiv);
     }},
    {"QConsDet", [](const Dialect &) {
         return QStringLiteral(
                    "SELECT ConsM.CSDate, ConsumeDet.CSNO, ConsumeDet.SNO, ConsM.SecID, ConsM.Typ, "
                    "CASE WHEN ConsM.Typ = 2 THEN 'Wastage' ELSE 'Consumed' END AS CnsType, Sections.SectionName, "
                    "ConsumeDet.Code, ConsumeDet.Name, ConsumeDet.Qty, ConsumeDet.Units, %1 AS UnitDiv, "
                    "ConsumeDet.Cost FROM ConsumeDet LEFT JOIN ConsM ON ConsM.CSNO = ConsumeDet.CSNO "
                    "LEFT JOIN Sections ON Sections.SecID = ConsM.SecID "
                    "LEFT JOIN Stock ON Stock.Code = ConsumeDet.Code LEFT JOIN Units ON Units.UnID = Stock.UNID")
             .arg(kDiv);
     }},
    {"QStockFlowS", [](const Dialect &) { return StockFlowSql(QString(), QString()); }},
    {"QIngradUsed", [](const Dialect &) {
         return QStringLiteral(
                    "SELECT g.Dat, g.SecID, g.SectionName, g.Code, g.Name, g.UnitDiv, "
                    "FLOOR(g.Used / g.UnitDiv) AS QtyUs, g.Used - FLOOR(g.Used / g.UnitDiv) * g.UnitDiv AS UnitUs, "
                    "g.Cost * g.Used / g.UnitDiv AS TCost FROM "
                    "(SELECT u.Dat, u.SecID, Sections.SectionName, u.Code, Stock.Name, %1 AS UnitDiv, "
                    "COALESCE(Stock.Cost, 0) AS Cost, u.Used FROM "
                    // What sales used, less what refunds gave back on their own day.
                    "(SELECT a.Dat, a.SecID, a.Code, SUM(a.Used) AS Used FROM "
                    "(SELECT InvM.Dat, MenuItem.SecID, RecipeQty.Code, "
                    "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS Used "
                    "FROM RecipeQty INNER JOIN InvM ON InvM.InvNo = RecipeQty.InvNo "
                    "INNER JOIN MenuItem ON MenuItem.MCode = RecipeQty.MCode "
                    "GROUP BY InvM.Dat, MenuItem.SecID, RecipeQty.Code UNION ALL "
                    "SELECT RefundM.Dat, MenuItem.SecID, RefundQty.Code, "
                    "-SUM(COALESCE(RefundQty.Qty * RefundQty.PerRec / NULLIF(RefundQty.QtyPU, 0), 0)) "
                    "FROM RefundQty INNER JOIN RefundM ON RefundM.RfNo = RefundQty.RfNo "
                    "INNER JOIN MenuItem ON MenuItem.MCode = RefundQty.MCode "
                    "GROUP BY RefundM.Dat, MenuItem.SecID, RefundQty.Code) a "
                    "GROUP BY a.Dat, a.SecID, a.Code) u "
                    "LEFT JOIN Sections ON Sections.SecID = u.SecID LEFT JOIN Stock ON Stock.Code = u.Code "
                    "LEFT JOIN Units ON Units.UnID = Stock.UNID) g")
             .arg(kDiv);
     }},
    {"QryNetQty", [](const Dialect &) {
         return QStringLiteral(
                    "SELECT Stock.Code, COALESCE(Stock.Qty, 0) * %1 + COALESCE(Stock.Units, 0) AS NetQty "
                    "FROM Stock LEFT JOIN Units ON Units.UnID = Stock.UNID")
             .arg(kDiv);
     }},
    {"QGroupModSaleDet", modSaleDetail},
    {"QGroupModSale", [](const Dialect &) {
         return QStringLiteral(
             "SELECT MonthYr, Yr, MNT, CDate, \"CTID\", CategName, SUM(NSale) AS NSale FROM QGroupModSaleDet "
             "GROUP BY MonthYr, Yr, MNT, CDate, \"CTID\", CategName");
     }},
    {"QModSaleMonth", [](const Dialect &) {
         return QStringLiteral(
             "SELECT MonthYr, Yr, MNT, CDate, SUM(NSale) AS NSale FROM QGroupModSaleDet "
             "GROUP BY MonthYr, Yr, MNT, CDate");
     }},
};

void setVersion(const QSqlDatabase &db, int v)
{
    execute(db, QStringLiteral("DELETE FROM SchemaInfo"));
    execute(db, QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (?)"), {v});
}

// Ordered migrations: each brings the layout from version - 1 to version and
// can run again without harm. Version 1 is the creation itself.
struct Migration {
    int version;
    std::function<void(const QSqlDatabase &)> apply;
};
const std::vector<Migration> &migrations()
{
    static const std::vector<Migration> list{
        // 2: the keys that keep two tills from taking one kitchen ticket
        // number or one dine-in table, and the covering indexes of the stock
        // recount, which version 1 databases were created without; the
        // start-of-day runs by day, so that a date set wrongly on one
        // workstation neither blocks nor repeats a real day's jobs; the entry
        // tokens of the invoice screens with their age.
        {2, [](const QSqlDatabase &db) {
             const Dialect &d = Dialect::of(db);
             for (const char *index : {"IX_RecipeQty_Code", "IX_Purchase_Code", "IX_Issued_Code", "IX_ConsumeDet_Code"})
                 rebuildIndex(db, index);
             execute(db, QStringLiteral("DROP INDEX IF EXISTS IX_InvQtNo_QtNo"));
             if (!d.indexExists(db, QStringLiteral("UX_InvQtNo_QtNo"))) {
                 // A ticket number given twice by the old program: the later
                 // invoices' copies carry their invoice number, so each stays
                 // readable and the number is unique from now on.
                 execute(db, QStringLiteral("UPDATE InvQtNo SET QtNo = QtNo || '-' || CAST(InvNo AS TEXT) WHERE EXISTS "
                                            "(SELECT 1 FROM InvQtNo o WHERE o.QtNo = InvQtNo.QtNo AND o.InvNo < InvQtNo.InvNo)"));
                 execute(db, indexSql("UX_InvQtNo_QtNo"));
             }
             ensureLateKeys(db);
             if (!d.tableExists(db, QStringLiteral("DayRun"))) {
                 execute(db, d.ddl(QStringLiteral("CREATE TABLE DayRun (%1)").arg(QLatin1String(kDayRun))));
                 const QDate last = QDate::fromString(
                     scalar(db, QStringLiteral("SELECT Valu3 FROM Info WHERE NBR = 3")).toString().trimmed(), Qt::ISODate);
                 if (last.isValid())
                     execute(db, QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, '', 1)"), {last});
             }
             if (!d.tableExists(db, QStringLiteral("EntryToken"))) {
                 execute(db, d.ddl(QStringLiteral("CREATE TABLE EntryToken (%1)").arg(QLatin1String(kEntryToken))));
                 execute(db, indexSql("IX_EntryToken_Usr"));
             }
         }},
        // 3: the audit trail of cancellations, re-instatements, deleted
        // lines and cleared invoices; the key on ledger entries.
        {3, [](const QSqlDatabase &db) {
             const Dialect &d = Dialect::of(db);
             if (!d.tableExists(db, QStringLiteral("AuditLog"))) {
                 execute(db, d.ddl(QStringLiteral("CREATE TABLE AuditLog (%1)").arg(QLatin1String(kAuditLog))));
                 execute(db, indexSql("IX_AuditLog_Dat"));
             }
             d.refuseChanges(db, QStringLiteral("AuditLog"), QStringLiteral("The audit trail cannot be changed."));
             // One ledger entry a number and supplier.
             ensureLateKeys(db);
         }},
        // 4: payments by method, refunds, split and merged bills. Every
        // invoice received before gets one cash payment of what it received,
        // so that the takings read payments alone.
        {4, [](const QSqlDatabase &db) {
             const Dialect &d = Dialect::of(db);
             for (const auto &[table, body] : {std::pair{"PayMethod", kPayMethod}, std::pair{"Payment", kPayment},
                                               std::pair{"RefundM", kRefundM}, std::pair{"RefundDet", kRefundDet},
                                               std::pair{"RefundQty", kRefundQty}})
                 if (!d.tableExists(db, QLatin1String(table)))
                     execute(db, d.ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), QLatin1String(body))));
             for (const char *column : {"SplitOf", "MergedInto"})
                 if (!d.columnExists(db, QStringLiteral("InvM"), QLatin1String(column)))
                     execute(db, d.ddl(QStringLiteral("ALTER TABLE InvM ADD COLUMN %1 %INT%").arg(QLatin1String(column))));
             for (const char *index : {"IX_Payment_InvNo", "IX_RefundM_InvNo", "IX_RefundM_Dat", "IX_RefundDet_RfNo",
                                       "IX_RefundQty_RfNo", "IX_RefundQty_Code"})
                 if (!d.indexExists(db, QLatin1String(index)))
                     execute(db, indexSql(index));
             // The open-table key leaves split-off bills out (made now, or
             // once the rows allow it, as before).
             execute(db, QStringLiteral("DROP INDEX IF EXISTS UX_InvM_OpenTable"));
             ensureLateKeys(db);
             seedPayMethods(db);
             execute(db, QStringLiteral("INSERT INTO Payment (InvNo, PMID, Amount, Tendered, ChangeGiven, UID, CompN, Dat, PayTime) "
                                        "SELECT InvNo, 1, Rec, Rec, 0, UID, '', Dat, InvTime FROM InvM "
                                        "WHERE COALESCE(Rec, 0) <> 0 "
                                        "AND NOT EXISTS (SELECT 1 FROM Payment WHERE Payment.InvNo = InvM.InvNo)"));
         }},
        // 5: stock counts, the reorder quantity, the supplier's invoice on
        // the purchase card, and the rights row of counts, which users get
        // as they have those of stock issues.
        {5, [](const QSqlDatabase &db) {
             const Dialect &d = Dialect::of(db);
             for (const auto &[table, body] : {std::pair{"StockCount", kStockCount}, std::pair{"StockCountDet", kStockCountDet}})
                 if (!d.tableExists(db, QLatin1String(table)))
                     execute(db, d.ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), QLatin1String(body))));
             for (const auto &[table, column, type] : {std::tuple{"Stock", "ReorderQty", "%REAL% DEFAULT 0"},
                                                       std::tuple{"PurchM", "SupInvNo", "%TEXT%"},
                                                       std::tuple{"PurchM", "SupInvDat", "%DATE%"}})
                 if (!d.columnExists(db, QLatin1String(table), QLatin1String(column)))
                     execute(db, d.ddl(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                           .arg(QLatin1String(table), QLatin1String(column), QLatin1String(type))));
             for (const char *index : {"IX_PurchM_SupInv", "IX_StockCount_Dat", "UX_StockCount_Open", "IX_StockCountDet_CntNo",
                                       "IX_StockCountDet_Code"})
                 if (!d.indexExists(db, QLatin1String(index)))
                     execute(db, indexSql(index));
             execute(db, QStringLiteral("INSERT INTO UsrRight (UID, Sect, Edt, Dlt, Rpt, SV, Acc1, Emp) "
                                        "SELECT UID, 10, Edt, Dlt, Rpt, SV, Acc1, 0 FROM UsrRight r WHERE Sect = 3 "
                                        "AND NOT EXISTS (SELECT 1 FROM UsrRight t WHERE t.UID = r.UID AND t.Sect = 10)"));
         }},
        // 6: the table map (areas, tile places, tables taken from the map,
        // tables to clear), notes on lines, quick notes, stations with their
        // categories, and what each station has been sent.
        {6, [](const QSqlDatabase &db) {
             const Dialect &d = Dialect::of(db);
             for (const auto &[table, body] : {std::pair{"TableArea", kTableArea}, std::pair{"TablePlace", kTablePlace},
                                               std::pair{"TableHold", kTableHold}, std::pair{"QuickNote", kQuickNote},
                                               std::pair{"Station", kStation}, std::pair{"CategoryStation", kCategoryStation},
                                               std::pair{"KitchenSent", kKitchenSent}, std::pair{"KitchenTicket", kKitchenTicket}})
                 if (!d.tableExists(db, QLatin1String(table)))
                     execute(db, d.ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), QLatin1String(body))));
             if (!d.columnExists(db, QStringLiteral("Invoice"), QStringLiteral("Note")))
                 execute(db, d.ddl(QStringLiteral("ALTER TABLE Invoice ADD COLUMN Note %TEXT%")));
             for (const char *index : {"UX_KitchenSent", "IX_KitchenTicket_InvNo", "IX_QuickNote_CTID"})
                 if (!d.indexExists(db, QLatin1String(index)))
                     execute(db, indexSql(index));
         }},
    };
    return list;
}

} // namespace

QString StockFlowSql(const QString &purchaseWhere, const QString &issueWhere)
{
    // Purchases and issues per item, day and shift, loose units carried into packs.
    return QStringLiteral(
               "SELECT g.Code, g.Name, g.Dat, g.SIT, g.ShiftName, "
               "FLOOR(g.LPr / g.UnitDiv) AS QPr, g.LPr - FLOOR(g.LPr / g.UnitDiv) * g.UnitDiv AS UPr, "
               "FLOOR(g.LtI / g.UnitDiv) AS QtI, g.LtI - FLOOR(g.LtI / g.UnitDiv) * g.UnitDiv AS UtI, "
               "g.UnitDiv, g.Cost, g.UnitName FROM "
               "(SELECT f.Code, Stock.Name, f.Dat, f.SIT, Shifts.ShiftName, %1 AS UnitDiv, Stock.Cost, "
               "Units.UnitName, SUM(f.QPr * %1 + f.UPr) AS LPr, SUM(f.QtI * %1 + f.UtI) AS LtI FROM "
               "(SELECT Purchase.Code, PurchM.Dat, PurchM.SIT, COALESCE(Purchase.Qty, 0) AS QPr, "
               "COALESCE(Purchase.Units, 0) AS UPr, 0 AS QtI, 0 AS UtI "
               "FROM Purchase INNER JOIN PurchM ON PurchM.Crd = Purchase.Crd%2 "
               "UNION ALL SELECT Issued.Code, IssueM.IDat, IssueM.SIT, 0, 0, COALESCE(Issued.Qty, 0), "
               "COALESCE(Issued.Units, 0) FROM Issued INNER JOIN IssueM ON IssueM.IID = Issued.IID%3) f "
               "INNER JOIN Stock ON Stock.Code = f.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
               "LEFT JOIN Shifts ON Shifts.SIT = f.SIT "
               "GROUP BY f.Code, Stock.Name, f.Dat, f.SIT, Shifts.ShiftName, Units.UnitDiv, Stock.Cost, "
               "Units.UnitName) g")
        .arg(kDiv, purchaseWhere, issueWhere);
}

QStringList tableNames()
{
    QStringList names;
    for (const Table &t : kTables)
        names << QString::fromLatin1(t.name);
    return names;
}

QStringList indexNames()
{
    QStringList names;
    for (const char *sql : kIndexes)
        names << QString::fromLatin1(sql).section(QLatin1String(" ON "), 0, 0).section(QLatin1Char(' '), -1);
    return names;
}

void createIndex(const QSqlDatabase &db, const QString &name)
{
    execute(db, indexSql(name.toLatin1().constData()));
}

QString indexTable(const QString &name)
{
    return indexSql(name.toLatin1().constData()).section(QLatin1String(" ON "), 1).section(QLatin1Char(' '), 0, 0);
}

QList<QPair<QString, QString>> identityColumns()
{
    QList<QPair<QString, QString>> columns;
    for (const Table &t : kTables)
        for (const QString &column : QString::fromLatin1(t.body).split(QLatin1Char(',')))
            if (column.contains(QLatin1String("%IDENTITY%")))
                columns.append({QString::fromLatin1(t.name), column.trimmed().section(QLatin1Char(' '), 0, 0)});
    return columns;
}

QStringList viewNames()
{
    QStringList names;
    for (const View &v : kViews)
        names << QString::fromLatin1(v.name);
    return names;
}

bool exists(const QSqlDatabase &db)
{
    const Dialect &d = Dialect::of(db);
    return d.tableExists(db, QStringLiteral("SchemaInfo")) || d.tableExists(db, QStringLiteral("Info"))
           || d.tableExists(db, QStringLiteral("InvM"));
}

int version(const QSqlDatabase &db)
{
    if (!Dialect::of(db).tableExists(db, QStringLiteral("SchemaInfo")))
        return 0;
    return scalar(db, QStringLiteral("SELECT MAX(Version) FROM SchemaInfo")).toInt();
}

void refuseNewer(const QSqlDatabase &db)
{
    const int v = version(db);
    if (v > CurrentVersion)
        throw SqlError(QStringLiteral("This database is at version %1 of the data layout, newer than this program, which knows "
                                      "versions up to %2. Install the newer Quillmark on this computer; nothing was changed.")
                           .arg(v)
                           .arg(CurrentVersion));
}

bool needsUpgrade(const QSqlDatabase &db)
{
    return exists(db) && version(db) < CurrentVersion;
}

void recreateViews(const QSqlDatabase &db)
{
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    const QStringList views = viewNames();
    for (auto it = views.crbegin(); it != views.crend(); ++it)
        execute(db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(*it));
    for (const View &v : kViews)
        execute(db, QStringLiteral("CREATE VIEW %1 AS %2").arg(QLatin1String(v.name), v.body(d)));
    grantTills(db);
    tx.commit();
}

void grantTills(const QSqlDatabase &db)
{
    if (Dialect::of(db).isEmbedded()
        || scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {QLatin1String(kTillsRole)}).toInt() == 0)
        return;
    QString why;
    const bool granted = tryStep(db, [&] {
        // The schema's name as the server quotes it; the role is the program's own.
        const QString schema = scalar(db, QStringLiteral("SELECT quote_ident(current_schema())")).toString();
        const QString role = QLatin1String(kTillsRole);
        execute(db, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
        execute(db, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role));
        execute(db, QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(schema, role));
    }, &why);
    if (!granted)
        qCWarning(lcData).noquote() << "The tills' rights were not given:" << why;
}

void create(const QSqlDatabase &db)
{
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    execute(db, QStringLiteral("CREATE TABLE SchemaInfo (Version INTEGER NOT NULL)"));
    for (const Table &t : kTables)
        execute(db, d.ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.name), QLatin1String(t.body))));
    for (const char *index : kIndexes)
        execute(db, QString::fromLatin1(index));
    d.refuseChanges(db, QStringLiteral("AuditLog"), QStringLiteral("The audit trail cannot be changed."));
    recreateViews(db);
    setVersion(db, CurrentVersion);
    tx.commit();
}

QList<int> upgrade(const QSqlDatabase &db)
{
    refuseNewer(db);
    Transaction tx(db);
    if (!Dialect::of(db).tableExists(db, QStringLiteral("SchemaInfo")))
        execute(db, QStringLiteral("CREATE TABLE SchemaInfo (Version INTEGER NOT NULL)"));
    const int from = version(db);
    QList<int> applied;
    for (const Migration &m : migrations()) {
        if (m.version <= from)
            continue;
        m.apply(db);
        applied << m.version;
    }
    if (!applied.isEmpty()) {
        setVersion(db, applied.last());
        recreateViews(db);
    }
    tx.commit();
    return applied;
}

bool ensureLateKeys(const QSqlDatabase &db)
{
    bool all = true;
    // Two open invoices on one table keep the key away until one is
    // received; two ledger entries of one supplier under one number (written
    // by the old program's tills at the same moment) until one is renumbered;
    // likewise two bank entries under one number.
    for (const char *key : {"UX_InvM_OpenTable", "UX_SuppAcc_Entry", "UX_BStat_NBR"})
        if (!Dialect::of(db).indexExists(db, QString::fromLatin1(key)))
            all = tryStep(db, [&] { execute(db, indexSql(key)); }) && all;
    return all;
}

} // namespace qm::schema
