/*
 * Clears sales, purchases and master records on request, after a backup and inside one transaction
 * that holds the movement lock. Before movements go, the stock they made is folded into the
 * opening figures so the recounted stock stays as it was, and each supplier ledger is reduced to
 * one opening entry. Masters are deleted only where no listed table refers to them, and stock
 * items only while they hold nothing. An Error from any step leaves the database as it was and
 * comes back in the result's error text rather than being thrown.
 */
#include "admin/clearing.h"
#include "common/backups.h"
#include "admin/database.h"
#include "accounts/supplierledger.h"
#include "common/files.h"
#include "common/helpers.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/sqlerror.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <QDir>

namespace qm::admin {

namespace {

// A master table and the movements that keep a row of it.
struct Master {
    // The master's table, its key column, and the plural name used in the kept-records messages.
    const char *table, *key, *what;
    // Each reference becomes a NOT EXISTS condition against the master's key.
    QStringList referredBy;  // "Table.Column"
};

// The masters in the order they can go (menu items before the stock items
// their recipes use, stock items before their units, ...).
QList<Master> masters()
{
    // The order matters: deleting menu items also removes their Recipe rows, which frees stock
    // items; stock items go before the units they use; sections are checked after menu items and
    // stock rows that refer to them.
    return {
        {"MenuItem", "MCode", "menu items", {QStringLiteral("Invoice.MCode"), QStringLiteral("RecipeQty.MCode"), QStringLiteral("RefundQty.MCode")}},
        {"Stock", "Code", "stock items",
         {QStringLiteral("Purchase.Code"), QStringLiteral("Issued.Code"), QStringLiteral("ConsumeDet.Code"), QStringLiteral("RecipeQty.Code"),
          QStringLiteral("RefundQty.Code"), QStringLiteral("Recipe.Code"), QStringLiteral("StockBal.Code"), QStringLiteral("StockCountDet.Code")}},
        {"Units", "UnID", "units", {QStringLiteral("Stock.UNID")}},
        {"MCategory", "CTID", "categories", {QStringLiteral("MenuItem.\"CTID\"")}},
        {"Sections", "SecID", "sections",
         {QStringLiteral("MenuItem.SecID"), QStringLiteral("StockBal.SecID"), QStringLiteral("IssueM.SecID"), QStringLiteral("ConsM.SecID"),
          QStringLiteral("StockCount.SecID")}},
        {"Shifts", "SIT", "shifts", {QStringLiteral("InvM.SIT"), QStringLiteral("PurchM.SIT"), QStringLiteral("IssueM.SIT")}},
        {"Waiters", "WID", "waiters", {QStringLiteral("InvM.WID")}},
        {"Orders", "OrdID", "order types", {QStringLiteral("InvM.OrdID")}},
        {"Tables", "TNO", "tables", {QStringLiteral("InvM.TNO")}},
    };
}

// What refunds gave back to each section, in loose units.
QString refundedUse()
{
    // Per row Qty × PerRec / QtyPU; a zero QtyPU turns into NULL and counts as 0. Example: Qty 2,
    // PerRec 250, QtyPU 1000 gives 0.5, summed per stock code and the menu item's section.
    return QStringLiteral("SELECT RefundQty.Code, MenuItem.SecID, "
                          "SUM(COALESCE(RefundQty.Qty * RefundQty.PerRec / NULLIF(RefundQty.QtyPU, 0), 0)) AS L "
                          "FROM RefundQty INNER JOIN MenuItem ON MenuItem.MCode = RefundQty.MCode "
                          "GROUP BY RefundQty.Code, MenuItem.SecID");
}

QString keyColumn(const Master &m)
{
    // CTID is always written quoted, matching how MenuItem."CTID" is written in masters().
    return QString::fromLatin1(m.key) == QLatin1String("CTID") ? QStringLiteral("\"CTID\"") : QString::fromLatin1(m.key);
}

} // namespace

ClearResult ClearDatabase(const QSqlDatabase &db, const ClearRequest &request, const QDateTime &now,
                          const Progress &progress)
{
    ClearResult r;
    // With nothing requested there is no backup and the result is empty: no error, no backup file.
    if (!request.purchases && !request.sales && !request.masters)
        return r;
    // Example: all three parts give 5 steps: the backup, three parts and the final recount.
    const int steps = 2 + int(request.sales) + int(request.purchases) + int(request.masters);
    int done = 0;
    reportStep(progress, QStringLiteral("Backing up the database"), done, steps);
    // A backup first: what goes can come back.
    // A fresh one even when a backup of this minute is there: that one may
    // lack what was saved since.
    try {
        // The backup is taken outside the transaction; when it fails, nothing has been touched
        // yet.
        r.backupFile = WriteBackup(db, AutomaticBackupFolder(db), now, QStringLiteral("BeforeClearing"));
    } catch (const Error &e) {
        r.error = QStringLiteral("Nothing was cleared: the backup taken first failed. %1").arg(e.message());
        return r;
    }
    // Any Error from here on skips the commit, so the openings, deletions and recount go in
    // together or not at all.
    try {
        const Dialect &d = Dialect::of(db);
        Transaction tx(db);
        // The lock is taken before any movement is read or folded into openings.
        d.lockForMovements(db);
        if (request.sales) {
            reportStep(progress, QStringLiteral("Clearing the sales"), ++done, steps);
            // What sales used through recipes becomes part of the sections' opening stock, so the stock stays as it is.
            execute(db, QStringLiteral("UPDATE StockBal SET OpUnits = COALESCE(StockBal.OpUnits, 0) - x.L FROM ("
                                       "SELECT RecipeQty.Code, MenuItem.SecID, "
                                       "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS L "
                                       "FROM RecipeQty INNER JOIN MenuItem ON MenuItem.MCode = RecipeQty.MCode "
                                       "GROUP BY RecipeQty.Code, MenuItem.SecID) x "
                                       "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID"));
            // And what refunds gave back, likewise.
            execute(db, QStringLiteral("UPDATE StockBal SET OpUnits = COALESCE(StockBal.OpUnits, 0) + x.L FROM (%1) x "
                                       "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID")
                            .arg(refundedUse()));
            // The invoice header table InvM comes last, after the tables listed before it.
            for (const char *table : {"Payment", "RefundQty", "RefundDet", "RefundM", "RecipeQty", "KitchenSent", "KitchenTicket", "TableHold", "Invoice", "InvQtNo", "TempInv",
                                      "TempInvEdit", "DailyCash", "InvM"})
                execute(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            // Invoice numbering restarts once InvM is empty.
            d.reseedIdentity(db, QStringLiteral("InvM"), QStringLiteral("InvNo"));
        }
        if (request.purchases) {
            reportStep(progress, QStringLiteral("Clearing the purchases"), ++done, steps);
            // Purchases, issues and consumption become part of the openings:
            // with them gone, the main store holds its opening and a section
            // its opening less what sales still on record used.
            RecountAllStock(db);
            // After the recount, the current quantities become the openings, so stock is unchanged
            // once the movements go.
            execute(db, QStringLiteral("UPDATE Stock SET OpQty = COALESCE(Qty, 0), OpUnits = COALESCE(Units, 0)"));
            // Section rows already have the use by sales on record subtracted; the next two
            // updates undo that, since those sales stay and are subtracted again at the final
            // recount. Example: a section holding 10 after sales used 3 gets opening 13; the
            // recount brings it back to 10.
            execute(db, QStringLiteral("UPDATE StockBal SET OpQty = COALESCE(Qty, 0), OpUnits = COALESCE(Units, 0)"));
            execute(db, QStringLiteral("UPDATE StockBal SET OpUnits = StockBal.OpUnits + x.L FROM ("
                                       "SELECT RecipeQty.Code, MenuItem.SecID, "
                                       "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS L "
                                       "FROM RecipeQty INNER JOIN MenuItem ON MenuItem.MCode = RecipeQty.MCode "
                                       "GROUP BY RecipeQty.Code, MenuItem.SecID) x "
                                       "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID"));
            // Refunds added units back to the section, so their share is taken off the opening,
            // the reverse of the sales step.
            execute(db, QStringLiteral("UPDATE StockBal SET OpUnits = StockBal.OpUnits - x.L FROM (%1) x "
                                       "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID")
                            .arg(refundedUse()));
            for (const char *table : {"Purchase", "PurchM", "TempStock", "Issued", "IssueM", "TempIssue", "ConsumeDet", "ConsM", "TempCons",
                                      "StockCountDet", "StockCount"})
                execute(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            // Each supplier's ledger becomes one opening entry of what is owed
            // (or, below zero, paid ahead); a supplier owed nothing starts empty.
            QList<qint64> suppliers;
            {
                Query q(db);
                // Only suppliers still in Supplier that have ledger rows, in SID order.
                q.exec(QStringLiteral("SELECT DISTINCT SID FROM SuppAcc WHERE SID IN (SELECT SID FROM Supplier) ORDER BY SID"));
                while (q.next())
                    suppliers << q.value(0).toLongLong();
            }
            for (qint64 sid : std::as_const(suppliers)) {
                // The balance is recalculated first so it reflects every ledger entry before they
                // are deleted.
                accounts::RecalcSupplierBalance(db, sid);
                const double owed = accounts::SupplierBalance(db, sid);
                execute(db, QStringLiteral("DELETE FROM SuppAcc WHERE SID = ?"), {sid});
                // Only an exact zero counts as owed nothing; the second recalculation brings the
                // stored balance in line with the now empty ledger.
                if (owed == 0) {
                    accounts::RecalcSupplierBalance(db, sid);
                    continue;
                }
                accounts::LedgerEntry opening;
                opening.sid = sid;
                // Example: owed 120 gives credit 120, paid 0; owed −50 gives credit 0, paid 50.
                opening.credit = owed > 0 ? owed : 0;
                opening.paid = owed < 0 ? -owed : 0;
                opening.remarks = QStringLiteral("Opening balance");
                opening.user = request.user;
                opening.today = now.date();
                const accounts::LedgerSaved saved = accounts::SaveLedgerEntry(db, opening);
                // A refused entry is turned into an Error so the whole clearing is abandoned.
                if (saved.refusal.refused())
                    throw SqlError(saved.refusal.message);
            }
        }
        if (request.masters) {
            reportStep(progress, QStringLiteral("Clearing the masters"), ++done, steps);
            // An item that holds stock stays with its stock: the figures are
            // brought up to date first.
            RecountAllStock(db);
            // Quantities within 0.000001 of zero count as empty, for both Qty and Units.
            const auto holdsNothing = [](const char *table) {
                return QStringLiteral("ABS(COALESCE(%1.Qty, 0)) < 0.000001 AND ABS(COALESCE(%1.Units, 0)) < 0.000001")
                    .arg(QLatin1String(table));
            };
            for (const Master &m : masters()) {
                const bool stockItems = QLatin1String(m.table) == QLatin1String("Stock");
                QStringList free, freeButSections;
                for (const QString &ref : m.referredBy) {
                    const QString table = ref.section(QLatin1Char('.'), 0, 0), column = ref.section(QLatin1Char('.'), 1);
                    free << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %1.%2 = %3.%4)")
                                .arg(table, column, QLatin1String(m.table), keyColumn(m));
                    // The StockBal reference is left out of this list because empty section rows
                    // are deleted with their item; with it, an item that has any section row could
                    // never qualify.
                    if (table != QLatin1String("StockBal"))
                        freeButSections << free.last();
                }
                // Recipe is not among the menu item references, so the recipes of menu items that
                // can go are removed first, which frees the stock items they name.
                if (QLatin1String(m.table) == QLatin1String("MenuItem"))
                    execute(db, QStringLiteral("DELETE FROM Recipe WHERE MCode IN (SELECT MCode FROM MenuItem WHERE %1)")
                                    .arg(free.join(QStringLiteral(" AND "))));
                if (stockItems) {
                    // A stock item also needs an empty main store; section rows that still hold
                    // stock keep the item through the StockBal condition in `free`.
                    free << holdsNothing("Stock");
                    freeButSections << holdsNothing("Stock");
                    // The empty section rows of an item that goes, go with it.
                    execute(db, QStringLiteral("DELETE FROM StockBal WHERE %1 AND Code IN (SELECT Code FROM Stock WHERE %2)")
                                    .arg(holdsNothing("StockBal"), freeButSections.join(QStringLiteral(" AND "))));
                }
                // A row goes only when every condition holds together.
                execute(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(m.table), free.join(QStringLiteral(" AND "))));
                // Every row left in the table is counted, whether it was kept now or was already
                // there.
                const qint64 left = CountRecords(db, QLatin1String(m.table), QStringLiteral("1 = 1"));
                if (left > 0)
                    r.kept << (stockItems ? QStringLiteral("%1 %2 kept: they hold stock or records still refer to them")
                                          : QStringLiteral("%1 %2 kept: records still refer to them"))
                                  .arg(left)
                                  .arg(QLatin1String(m.what));
            }
        }
        // One final recount after all requested parts, inside the same transaction.
        reportStep(progress, QStringLiteral("Recounting the stock"), ++done, steps);
        RecountAllStock(db);
        tx.commit();
    } catch (const Error &e) {
        // The backup file name is still set in the result, because that file was written before
        // the transaction.
        r.error = QStringLiteral("Nothing was cleared: %1").arg(e.message());
    }
    return r;
}

} // namespace qm::admin
