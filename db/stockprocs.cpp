#include "db/stockprocs.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"

namespace qm {

namespace {

const char *const kDiv = "(CASE WHEN Units.UnitDiv > 0 THEN Units.UnitDiv ELSE 1 END)";

// Writes packs and loose units from a subquery `x` giving the key columns,
// Tot (loose units) and Div (units per pack). Tot is rounded first so that
// floating-point noise cannot move a whole pack.
QString packsAndUnits(const Dialect &d)
{
    const QString tot = d.roundTo(QStringLiteral("x.Tot"), 6);
    const QString packs = QStringLiteral("FLOOR(%1)").arg(d.roundTo(tot + QStringLiteral(" / x.Div"), 9));
    return QStringLiteral("Qty = %1, Units = %2 - %1 * x.Div").arg(packs, tot);
}

QString mainStockSql(const Dialect &d, bool oneItem)
{
    const QString only = oneItem ? QStringLiteral(" WHERE Code = ?") : QString();
    return QStringLiteral(
               "UPDATE Stock SET %1 FROM ("
               "SELECT s.Code, %2 AS Div, "
               "(COALESCE(s.OpQty, 0) + COALESCE(p.Q, 0) - COALESCE(i.Q, 0)) * %2 "
               "+ COALESCE(s.OpUnits, 0) + COALESCE(p.U, 0) - COALESCE(i.U, 0) AS Tot "
               "FROM Stock s LEFT JOIN Units ON Units.UnID = s.UNID "
               "LEFT JOIN (SELECT Code, SUM(COALESCE(Qty, 0)) AS Q, SUM(COALESCE(Units, 0)) AS U FROM Purchase%3 "
               "GROUP BY Code) p ON p.Code = s.Code "
               "LEFT JOIN (SELECT Code, SUM(COALESCE(Qty, 0)) AS Q, SUM(COALESCE(Units, 0)) AS U FROM Issued%3 "
               "GROUP BY Code) i ON i.Code = s.Code%4) x WHERE Stock.Code = x.Code")
        .arg(packsAndUnits(d), QLatin1String(kDiv), only,
             oneItem ? QStringLiteral(" WHERE s.Code = ?") : QString());
}

QString sectionStockSql(const Dialect &d, bool oneItem)
{
    const QString issued = oneItem ? QStringLiteral(" WHERE Issued.Code = ? AND IssueM.SecID = ?") : QString();
    const QString consumed = oneItem ? QStringLiteral(" WHERE ConsumeDet.Code = ? AND ConsM.SecID = ?") : QString();
    const QString used = oneItem ? QStringLiteral(" WHERE RecipeQty.Code = ? AND MenuItem.SecID = ?") : QString();
    const QString row = oneItem ? QStringLiteral(" WHERE b.Code = ? AND b.SecID = ?") : QString();
    return QStringLiteral(
               "UPDATE StockBal SET %1 FROM ("
               "SELECT b.Code, b.SecID, %2 AS Div, "
               "(COALESCE(b.OpQty, 0) + COALESCE(i.Q, 0) - COALESCE(c.Q, 0)) * %2 "
               "+ COALESCE(b.OpUnits, 0) + COALESCE(i.U, 0) - COALESCE(c.U, 0) - COALESCE(r.L, 0) AS Tot "
               "FROM StockBal b LEFT JOIN Stock ON Stock.Code = b.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
               "LEFT JOIN (SELECT Issued.Code, IssueM.SecID, SUM(COALESCE(Issued.Qty, 0)) AS Q, "
               "SUM(COALESCE(Issued.Units, 0)) AS U FROM Issued INNER JOIN IssueM ON IssueM.IID = Issued.IID%3 "
               "GROUP BY Issued.Code, IssueM.SecID) i ON i.Code = b.Code AND i.SecID = b.SecID "
               "LEFT JOIN (SELECT ConsumeDet.Code, ConsM.SecID, SUM(COALESCE(ConsumeDet.Qty, 0)) AS Q, "
               "SUM(COALESCE(ConsumeDet.Units, 0)) AS U FROM ConsumeDet "
               "INNER JOIN ConsM ON ConsM.CSNO = ConsumeDet.CSNO%4 "
               "GROUP BY ConsumeDet.Code, ConsM.SecID) c ON c.Code = b.Code AND c.SecID = b.SecID "
               "LEFT JOIN (SELECT RecipeQty.Code, MenuItem.SecID, "
               "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS L "
               "FROM RecipeQty INNER JOIN MenuItem ON MenuItem.MCode = RecipeQty.MCode%5 "
               "GROUP BY RecipeQty.Code, MenuItem.SecID) r ON r.Code = b.Code AND r.SecID = b.SecID%6) x "
               "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID")
        .arg(packsAndUnits(d), QLatin1String(kDiv), issued, consumed, used, row);
}

} // namespace

void MainStockQty(const QSqlDatabase &db, const QString &code)
{
    execute(db, mainStockSql(Dialect::of(db), true), {code, code, code});
}

void IssuedStockQty(const QSqlDatabase &db, const QString &code, qint64 secId)
{
    execute(db, sectionStockSql(Dialect::of(db), true),
            {code, secId, code, secId, code, secId, code, secId});
}

void RecountAllStock(const QSqlDatabase &db)
{
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    execute(db, mainStockSql(d, false));
    execute(db, sectionStockSql(d, false));
    tx.commit();
}

} // namespace qm
