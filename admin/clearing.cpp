#include "admin/clearing.h"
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
    const char *table, *key, *what;
    QStringList referredBy;  // "Table.Column"
};

// The masters in the order they can go (menu items before the stock items
// their recipes use, stock items before their units, ...).
QList<Master> masters()
{
    return {
        {"MenuItem", "MCode", "menu items", {QStringLiteral("Invoice.MCode"), QStringLiteral("RecipeQty.MCode")}},
        {"Stock", "Code", "stock items",
         {QStringLiteral("Purchase.Code"), QStringLiteral("Issued.Code"), QStringLiteral("ConsumeDet.Code"), QStringLiteral("RecipeQty.Code"),
          QStringLiteral("Recipe.Code"), QStringLiteral("StockBal.Code")}},
        {"Units", "UnID", "units", {QStringLiteral("Stock.UNID")}},
        {"MCategory", "CTID", "categories", {QStringLiteral("MenuItem.\"CTID\"")}},
        {"Sections", "SecID", "sections",
         {QStringLiteral("MenuItem.SecID"), QStringLiteral("StockBal.SecID"), QStringLiteral("IssueM.SecID"), QStringLiteral("ConsM.SecID")}},
        {"Shifts", "SIT", "shifts", {QStringLiteral("InvM.SIT"), QStringLiteral("PurchM.SIT"), QStringLiteral("IssueM.SIT")}},
        {"Waiters", "WID", "waiters", {QStringLiteral("InvM.WID")}},
        {"Orders", "OrdID", "order types", {QStringLiteral("InvM.OrdID")}},
        {"Tables", "TNO", "tables", {QStringLiteral("InvM.TNO")}},
    };
}

QString keyColumn(const Master &m)
{
    return QString::fromLatin1(m.key) == QLatin1String("CTID") ? QStringLiteral("\"CTID\"") : QString::fromLatin1(m.key);
}

} // namespace

ClearResult ClearDatabase(const QSqlDatabase &db, const ClearRequest &request, const QDateTime &now,
                          const Progress &progress)
{
    ClearResult r;
    if (!request.purchases && !request.sales && !request.masters)
        return r;
    const int steps = 2 + int(request.sales) + int(request.purchases) + int(request.masters);
    int done = 0;
    reportStep(progress, QStringLiteral("Backing up the database"), done, steps);
    // A backup first: what goes can come back.
    const QString folder = AutomaticBackupFolder(db);
    const QString file = QDir(folder).filePath(BackupFileName(now.date(), now.time()));
    try {
        if (!QFile::exists(file))
            Dialect::of(db).backup(db, file);
        r.backupFile = file;
    } catch (const Error &e) {
        r.error = QStringLiteral("Nothing was cleared: the backup taken first failed. %1").arg(e.message());
        return r;
    }
    try {
        const Dialect &d = Dialect::of(db);
        Transaction tx(db);
        d.lockForMovements(db);
        if (request.sales) {
            reportStep(progress, QStringLiteral("Clearing the sales"), ++done, steps);
            // What sales used through recipes becomes part of the sections' opening stock, so the stock stays as it is.
            if (!request.purchases)
                execute(db, QStringLiteral("UPDATE StockBal SET OpUnits = COALESCE(StockBal.OpUnits, 0) - x.L FROM ("
                                           "SELECT RecipeQty.Code, MenuItem.SecID, "
                                           "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS L "
                                           "FROM RecipeQty INNER JOIN MenuItem ON MenuItem.MCode = RecipeQty.MCode "
                                           "GROUP BY RecipeQty.Code, MenuItem.SecID) x "
                                           "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID"));
            for (const char *table : {"RecipeQty", "Invoice", "InvQtNo", "TempInv", "TempInvEdit", "DailyCash", "InvM"})
                execute(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            d.reseedIdentity(db, QStringLiteral("InvM"), QStringLiteral("InvNo"));
        }
        if (request.purchases) {
            reportStep(progress, QStringLiteral("Clearing the purchases"), ++done, steps);
            // The suppliers' postings of the cards go with them; payments stay.
            QList<qint64> suppliers;
            {
                Query q(db);
                q.exec(QStringLiteral("SELECT DISTINCT SID FROM SuppAcc ORDER BY SID"));
                while (q.next())
                    suppliers << q.value(0).toLongLong();
            }
            execute(db, QStringLiteral("DELETE FROM SuppAcc WHERE Details LIKE 'Purchase Card # %' AND RefNo IN (SELECT Crd FROM PurchM)"));
            for (const char *table : {"Purchase", "PurchM", "TempStock", "Issued", "IssueM", "TempIssue", "ConsumeDet", "ConsM", "TempCons",
                                      "StockBal"})
                execute(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            if (request.sales)
                execute(db, QStringLiteral("DELETE FROM RecipeQty"));
            for (qint64 sid : std::as_const(suppliers))
                accounts::RecalcSupplierBalance(db, sid);
        }
        if (request.masters) {
            reportStep(progress, QStringLiteral("Clearing the masters"), ++done, steps);
            for (const Master &m : masters()) {
                QStringList free;
                for (const QString &ref : m.referredBy) {
                    const QString table = ref.section(QLatin1Char('.'), 0, 0), column = ref.section(QLatin1Char('.'), 1);
                    free << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %1.%2 = %3.%4)")
                                .arg(table, column, QLatin1String(m.table), keyColumn(m));
                }
                if (QLatin1String(m.table) == QLatin1String("MenuItem"))
                    execute(db, QStringLiteral("DELETE FROM Recipe WHERE MCode IN (SELECT MCode FROM MenuItem WHERE %1)")
                                    .arg(free.join(QStringLiteral(" AND "))));
                execute(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(m.table), free.join(QStringLiteral(" AND "))));
                const qint64 left = CountRecords(db, QLatin1String(m.table), QStringLiteral("1 = 1"));
                if (left > 0)
                    r.kept << QStringLiteral("%1 %2 kept: records still refer to them").arg(left).arg(QLatin1String(m.what));
            }
        }
        reportStep(progress, QStringLiteral("Recounting the stock"), ++done, steps);
        RecountAllStock(db);
        tx.commit();
    } catch (const Error &e) {
        r.error = QStringLiteral("Nothing was cleared: %1").arg(e.message());
    }
    return r;
}

} // namespace qm::admin
