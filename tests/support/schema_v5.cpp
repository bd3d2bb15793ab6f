#include "support/schema_v5.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"

// The layout of schema version 5 as that release created it (and as its
// migrations left older databases), frozen here so that upgrades from it stay
// tested whatever the current layout becomes. Do not edit: a later layout
// change is a new migration, not a change here.
namespace {

struct Table {
    const char *name;
    const char *body;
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
                "Qty %REAL%, Net %REAL%, RecCal SMALLINT"},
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
};

} // namespace

void createVersion5(const QSqlDatabase &db)
{
    const qm::Dialect &d = qm::Dialect::of(db);
    qm::Transaction tx(db);
    qm::execute(db, QStringLiteral("CREATE TABLE SchemaInfo (Version INTEGER NOT NULL)"));
    for (const Table &t : kTables)
        qm::execute(db, d.ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.name), QLatin1String(t.body))));
    for (const char *index : kIndexes)
        qm::execute(db, QString::fromLatin1(index));
    d.refuseChanges(db, QStringLiteral("AuditLog"), QStringLiteral("The audit trail cannot be changed."));
    // A café of this release starts with cash and card.
    qm::execute(db, QStringLiteral("INSERT INTO PayMethod (PMID, MethodName, InDrawer) VALUES (1, 'Cash', 1), (2, 'Card', 0)"));
    qm::execute(db, QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (5)"));
    tx.commit();
}
