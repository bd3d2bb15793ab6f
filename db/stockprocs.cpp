#include "db/stockprocs.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

const QString kDiv = PackSizeSql();

// Packs and loose units from a total in loose units and the units per pack.
// The total is rounded first so that floating-point noise cannot move a whole pack.
QString packsAndUnits(const Dialect &d, const QString &totalExpr, const QString &divExpr)
{
    const QString tot = d.roundTo(totalExpr, 6);
    const QString packs = QStringLiteral("FLOOR(%1)").arg(d.roundTo(tot + QStringLiteral(" / ") + divExpr, 9));
    return QStringLiteral("Qty = %1, Units = %2 - %1 * %3").arg(packs, tot, divExpr);
}

QString packsAndUnits(const Dialect &d)
{
    return packsAndUnits(d, QStringLiteral("x.Tot"), QStringLiteral("x.Div"));
}

// The movements as one JSON document bound as one value, so one statement
// moves them all whatever their number, and its text stays the same.
QString movementsDocument(const QList<StockMovement> &moves)
{
    QJsonArray rows;
    for (const StockMovement &m : moves) {
        checkBindable(m.packs);
        checkBindable(m.units);
        QJsonObject row;
        row.insert(QStringLiteral("code"), m.code);
        row.insert(QStringLiteral("sec"), m.section ? QJsonValue(*m.section) : QJsonValue(QJsonValue::Null));
        row.insert(QStringLiteral("dq"), m.packs);
        row.insert(QStringLiteral("du"), m.units);
        rows.append(row);
    }
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

// The rows of that document: Code, SecID, DQ, DU.
QString movementRows(const Dialect &d)
{
    if (d.isEmbedded())
        return QStringLiteral("SELECT json_extract(j.value, '$.code') AS Code, json_extract(j.value, '$.sec') AS SecID, "
                              "json_extract(j.value, '$.dq') AS DQ, json_extract(j.value, '$.du') AS DU FROM json_each(?) j");
    return QStringLiteral("SELECT m.code AS Code, m.sec AS SecID, m.dq AS DQ, m.du AS DU FROM jsonb_to_recordset(CAST(? AS jsonb)) "
                          "AS m(code text, sec integer, dq double precision, du double precision)");
}

// Every row of the document moved by its own amount in one statement: the
// new figure comes from the row's current one inside the statement, so a
// concurrent movement waits for the row and then adds to what this one left.
// The rows must be locked already, in order.
QString movementsSql(const Dialect &d, bool section)
{
    const QString table = section ? QStringLiteral("StockBal") : QStringLiteral("Stock");
    const QString total = QStringLiteral("(COALESCE(%1.Qty, 0) + x.DQ) * x.Div + COALESCE(%1.Units, 0) + x.DU").arg(table);
    return QStringLiteral("UPDATE %1 SET %2 FROM (SELECT r.Code, r.SecID, COALESCE((SELECT %3 FROM Stock s "
                          "LEFT JOIN Units ON Units.UnID = s.UNID WHERE s.Code = r.Code), 1) AS Div, "
                          "CAST(r.DQ AS DOUBLE PRECISION) AS DQ, CAST(r.DU AS DOUBLE PRECISION) AS DU FROM (%4) r) x "
                          "WHERE %1.Code = x.Code%5")
        .arg(table, packsAndUnits(d, total, QStringLiteral("x.Div")), kDiv, movementRows(d),
             section ? QStringLiteral(" AND StockBal.SecID = x.SecID") : QString());
}

// Only rows whose figure changes, or is not in packs and units yet, are
// written: a recount of settled stock reads the history and writes nothing.
QString changedOnly(const QString &table)
{
    return QStringLiteral(" AND (%1.Qty IS NULL OR %1.Units IS NULL OR %1.Units < 0 OR %1.Units >= x.Div "
                          "OR ABS(%1.Qty * x.Div + %1.Units - x.Tot) > 0.000001)").arg(table);
}

// What posted counts moved, per item (and section): the variances, in packs
// and loose units. The main store is place 0.
QString countedSql(const QString &where, bool bySection)
{
    return QStringLiteral("SELECT StockCountDet.Code, %1SUM(COALESCE(StockCountDet.VarQty, 0)) AS Q, "
                          "SUM(COALESCE(StockCountDet.VarUnits, 0)) AS U FROM StockCountDet "
                          "INNER JOIN StockCount ON StockCount.CntNo = StockCountDet.CntNo "
                          "WHERE StockCount.Posted = 1 AND StockCount.SecID %2%3 GROUP BY StockCountDet.Code%4")
        .arg(bySection ? QStringLiteral("StockCount.SecID, ") : QString(), bySection ? QStringLiteral("<> 0") : QStringLiteral("= 0"),
             where, bySection ? QStringLiteral(", StockCount.SecID") : QString());
}

QString mainStockSql(const Dialect &d, bool oneItem)
{
    const QString only = oneItem ? QStringLiteral(" WHERE Code = ?") : QString();
    return QStringLiteral(
               "UPDATE Stock SET %1 FROM ("
               "SELECT s.Code, %2 AS Div, "
               "(COALESCE(s.OpQty, 0) + COALESCE(p.Q, 0) - COALESCE(i.Q, 0) + COALESCE(a.Q, 0)) * %2 "
               "+ COALESCE(s.OpUnits, 0) + COALESCE(p.U, 0) - COALESCE(i.U, 0) + COALESCE(a.U, 0) AS Tot "
               "FROM Stock s LEFT JOIN Units ON Units.UnID = s.UNID "
               "LEFT JOIN (SELECT Code, SUM(COALESCE(Qty, 0)) AS Q, SUM(COALESCE(Units, 0)) AS U FROM Purchase%3 "
               "GROUP BY Code) p ON p.Code = s.Code "
               "LEFT JOIN (SELECT Code, SUM(COALESCE(Qty, 0)) AS Q, SUM(COALESCE(Units, 0)) AS U FROM Issued%3 "
               "GROUP BY Code) i ON i.Code = s.Code "
               "LEFT JOIN (%6) a ON a.Code = s.Code%4) x WHERE Stock.Code = x.Code%5")
        .arg(packsAndUnits(d), kDiv, only,
             oneItem ? QStringLiteral(" WHERE s.Code = ?") : QString(), changedOnly(QStringLiteral("Stock")),
             countedSql(oneItem ? QStringLiteral(" AND StockCountDet.Code = ?") : QString(), false));
}

QString sectionStockSql(const Dialect &d, bool oneItem)
{
    // Sales' recipe use, less what refunds gave back to the sections.
    const QString used = QStringLiteral(
                             "FROM RecipeQty%1 GROUP BY RecipeQty.Code, RecipeQty.MCode UNION ALL "
                             "SELECT RefundQty.Code, RefundQty.MCode, "
                             "-SUM(COALESCE(RefundQty.Qty * RefundQty.PerRec / NULLIF(RefundQty.QtyPU, 0), 0)) "
                             "FROM RefundQty%2 GROUP BY RefundQty.Code, RefundQty.MCode")
                             .arg(oneItem ? QStringLiteral(" WHERE RecipeQty.Code = ?") : QString(),
                                  oneItem ? QStringLiteral(" WHERE RefundQty.Code = ?") : QString());
    const QString usedSection = oneItem ? QStringLiteral(" WHERE MenuItem.SecID = ?") : QString();
    const QString row = oneItem ? QStringLiteral(" WHERE b.Code = ? AND b.SecID = ?") : QString();
    // What was issued to and consumed in each section, in loose units. SQLite
    // sums them row by row of StockBal along the items' indexes: grouping a
    // year of lines by item and section would sort them all. PostgreSQL (and
    // one item) groups them in one pass.
    QString issuedLoose, consumedLoose, countedLoose, grouped;
    if (d.isEmbedded() && !oneItem) {
        issuedLoose = QStringLiteral("(SELECT SUM(COALESCE(Issued.Qty, 0) * %1 + COALESCE(Issued.Units, 0)) FROM Issued "
                                     "INNER JOIN IssueM ON IssueM.IID = Issued.IID WHERE Issued.Code = b.Code AND IssueM.SecID = b.SecID)")
                          .arg(kDiv);
        consumedLoose = QStringLiteral("(SELECT SUM(COALESCE(ConsumeDet.Qty, 0) * %1 + COALESCE(ConsumeDet.Units, 0)) FROM ConsumeDet "
                                       "INNER JOIN ConsM ON ConsM.CSNO = ConsumeDet.CSNO WHERE ConsumeDet.Code = b.Code "
                                       "AND ConsM.SecID = b.SecID)")
                            .arg(kDiv);
        countedLoose = QStringLiteral("(SELECT SUM(COALESCE(StockCountDet.VarQty, 0) * %1 + COALESCE(StockCountDet.VarUnits, 0)) "
                                      "FROM StockCountDet INNER JOIN StockCount ON StockCount.CntNo = StockCountDet.CntNo "
                                      "WHERE StockCountDet.Code = b.Code AND StockCount.SecID = b.SecID AND StockCount.Posted = 1)")
                           .arg(kDiv);
    } else {
        const QString issued = oneItem ? QStringLiteral(" WHERE Issued.Code = ? AND IssueM.SecID = ?") : QString();
        const QString consumed = oneItem ? QStringLiteral(" WHERE ConsumeDet.Code = ? AND ConsM.SecID = ?") : QString();
        issuedLoose = QStringLiteral("i.Q * %1 + i.U").arg(kDiv);
        consumedLoose = QStringLiteral("c.Q * %1 + c.U").arg(kDiv);
        countedLoose = QStringLiteral("a.Q * %1 + a.U").arg(kDiv);
        grouped = QStringLiteral(
                      "LEFT JOIN (SELECT Issued.Code, IssueM.SecID, SUM(COALESCE(Issued.Qty, 0)) AS Q, "
                      "SUM(COALESCE(Issued.Units, 0)) AS U FROM Issued INNER JOIN IssueM ON IssueM.IID = Issued.IID%1 "
                      "GROUP BY Issued.Code, IssueM.SecID) i ON i.Code = b.Code AND i.SecID = b.SecID "
                      "LEFT JOIN (SELECT ConsumeDet.Code, ConsM.SecID, SUM(COALESCE(ConsumeDet.Qty, 0)) AS Q, "
                      "SUM(COALESCE(ConsumeDet.Units, 0)) AS U FROM ConsumeDet "
                      "INNER JOIN ConsM ON ConsM.CSNO = ConsumeDet.CSNO%2 "
                      "GROUP BY ConsumeDet.Code, ConsM.SecID) c ON c.Code = b.Code AND c.SecID = b.SecID "
                      "LEFT JOIN (%3) a ON a.Code = b.Code AND a.SecID = b.SecID ")
                      .arg(issued, consumed,
                           countedSql(oneItem ? QStringLiteral(" AND StockCountDet.Code = ? AND StockCount.SecID = ?") : QString(), true));
    }
    return QStringLiteral(
               "UPDATE StockBal SET %1 FROM ("
               "SELECT b.Code, b.SecID, %2 AS Div, "
               "COALESCE(b.OpQty, 0) * %2 + COALESCE(b.OpUnits, 0) + COALESCE(%3, 0) - COALESCE(%4, 0) - COALESCE(r.L, 0) "
               "+ COALESCE(%10, 0) AS Tot "
               "FROM StockBal b LEFT JOIN Stock ON Stock.Code = b.Code LEFT JOIN Units ON Units.UnID = Stock.UNID %5"
               // Recipe use summed per item and menu item first (in the order of the
               // item's index), then per section: a year of sales is a million rows.
               "LEFT JOIN (SELECT u.Code, MenuItem.SecID, SUM(u.L) AS L FROM "
               "(SELECT RecipeQty.Code, RecipeQty.MCode, "
               "SUM(COALESCE(RecipeQty.Qty * RecipeQty.PerRec / NULLIF(RecipeQty.QtyPU, 0), 0)) AS L "
               "%6) u "
               "INNER JOIN MenuItem ON MenuItem.MCode = u.MCode%7 "
               "GROUP BY u.Code, MenuItem.SecID) r ON r.Code = b.Code AND r.SecID = b.SecID%8) x "
               "WHERE StockBal.Code = x.Code AND StockBal.SecID = x.SecID%9")
        .arg(packsAndUnits(d), kDiv, issuedLoose, consumedLoose, grouped, used, usedSection, row,
             changedOnly(QStringLiteral("StockBal")))
        .arg(countedLoose);
}

// Main-store rows first, then section rows, each by key: every till takes
// its row locks in the same order.
void sortForLocking(QList<StockMovement> &movements)
{
    std::sort(movements.begin(), movements.end(), [](const StockMovement &a, const StockMovement &b) {
        if (a.section.has_value() != b.section.has_value())
            return !a.section.has_value();
        if (a.code != b.code)
            return a.code < b.code;
        return a.section < b.section;
    });
}

} // namespace

QString PackSizeSql(const QString &units)
{
    return QStringLiteral("(CASE WHEN %1.UnitDiv > 0 THEN %1.UnitDiv ELSE 1 END)").arg(units);
}

QList<StockMovement> StockDelta(const QList<StockMovement> &before, const QList<StockMovement> &after)
{
    // Main store as section -1 only for the key; movements keep their own form.
    QMap<QPair<QString, qint64>, StockMovement> sum;
    auto add = [&](const StockMovement &m, double sign) {
        StockMovement &t = sum[{m.code, m.section.value_or(-1)}];
        t.code = m.code;
        t.section = m.section;
        t.packs += sign * m.packs;
        t.units += sign * m.units;
    };
    for (const StockMovement &m : before)
        add(m, -1);
    for (const StockMovement &m : after)
        add(m, 1);
    QList<StockMovement> moves;
    for (const StockMovement &m : std::as_const(sum))
        if (std::abs(m.packs) > 1e-9 || std::abs(m.units) > 1e-9)
            moves << m;
    return moves;
}

namespace {

// Locks the main-store row of every item the movements touch, in the order of
// the codes: for update where the main store moves, shared where only a
// section does. A section's first row of an item is made, and counted from
// the history, under the item's main-store lock (an issue moves the main
// store); a sale's recipe use moving that section would not see the row
// before it is committed, so it holds the item shared and either commits
// before the count reads it or waits and then finds the row.
void lockItemRows(const QSqlDatabase &db, const QList<StockMovement> &movements)
{
    const Dialect &d = Dialect::of(db);
    if (d.isEmbedded())
        return;  // the write lock already covers the whole file
    QMap<QString, bool> items;  // code -> the main store moves
    for (const StockMovement &m : movements)
        items[m.code] = items.value(m.code) || !m.section.has_value();
    const qsizetype moving = std::count(items.cbegin(), items.cend(), true);
    if (moving == 0 || moving == items.size()) {
        // All alike (a sale moves sections only): one statement locks them in
        // the order of the codes, byte by byte as the program sorts them.
        execute(db, QStringLiteral("SELECT Code FROM Stock WHERE Code IN (SELECT r.Code FROM (%1) r) ORDER BY Code COLLATE \"C\"")
                        .arg(movementRows(d))
                    + (moving == 0 ? d.forShare() : d.forUpdate()),
                {movementsDocument(movements)});
        return;
    }
    Query exclusive(db), shared(db);
    bool exclusiveReady = false, sharedReady = false;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.value()) {
            if (!exclusiveReady)
                exclusive.prepare(QStringLiteral("SELECT Code FROM Stock WHERE Code = ?") + d.forUpdate());
            exclusiveReady = true;
            exclusive.run({it.key()});
        } else {
            if (!sharedReady)
                shared.prepare(QStringLiteral("SELECT Code FROM Stock WHERE Code = ?") + d.forShare());
            sharedReady = true;
            shared.run({it.key()});
        }
    }
}

} // namespace

void ApplyStockMovements(const QSqlDatabase &db, QList<StockMovement> movements)
{
    if (movements.isEmpty())
        return;
    // One movement per row: a row named twice moves by the sum.
    movements = StockDelta({}, movements);
    if (movements.isEmpty())
        return;
    sortForLocking(movements);
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    lockItemRows(db, movements);
    QList<StockMovement> main, sections;
    for (const StockMovement &m : std::as_const(movements))
        (m.section ? sections : main) << m;
    // Main-store rows are locked above; section rows are locked here in
    // their order before one statement moves them all.
    if (!main.isEmpty())
        execute(db, movementsSql(d, false), {movementsDocument(main)});
    if (!sections.isEmpty()) {
        const QString document = movementsDocument(sections);
        if (!d.isEmbedded())
            execute(db, QStringLiteral("SELECT b.Code FROM StockBal b INNER JOIN (%1) r ON b.Code = r.Code AND b.SecID = r.SecID "
                                       "ORDER BY b.Code COLLATE \"C\", b.SecID FOR UPDATE OF b").arg(movementRows(d)),
                    {document});
        execute(db, movementsSql(d, true), {document});
    }
    tx.commit();
}

std::optional<StockShortfall> LockAndCheckStock(const QSqlDatabase &db, QList<StockMovement> movements)
{
    sortForLocking(movements);
    lockItemRows(db, movements);
    const QString lock = Dialect::of(db).forUpdate();
    const QString div = QStringLiteral("COALESCE((SELECT %1 FROM Stock s LEFT JOIN Units ON Units.UnID = s.UNID WHERE s.Code = ?), 1)")
                            .arg(kDiv);
    Query main(db), section(db);
    main.prepare(QStringLiteral("SELECT COALESCE(Qty, 0), COALESCE(Units, 0), %1 FROM Stock WHERE Code = ?").arg(div) + lock);
    section.prepare(QStringLiteral("SELECT COALESCE(Qty, 0), COALESCE(Units, 0), %1 FROM StockBal WHERE Code = ? AND SecID = ?").arg(div)
                    + lock);
    Query pack(db);
    pack.prepare(QStringLiteral("SELECT %1").arg(div));
    std::optional<StockShortfall> first;
    // Every row is locked, refused or not, so the check and the movement
    // after it see the same figures.
    for (const StockMovement &m : std::as_const(movements)) {
        Query &q = m.section ? section : main;
        if (m.section)
            q.run({m.code, m.code, *m.section});
        else
            q.run({m.code, m.code});
        StockShortfall row{m.code, m.section, 0, 1};
        if (q.next()) {
            row.pack = q.value(2).toDouble();
            row.left = q.value(0).toDouble() * row.pack + q.value(1).toDouble();
        } else {
            pack.run({m.code});
            if (pack.next())
                row.pack = pack.value(0).toDouble();
        }
        const double moved = m.packs * row.pack + m.units;
        if (!first && moved < 0 && row.left + moved < -1e-6)
            first = row;
    }
    return first;
}

QMap<QString, PlaceFigure> LockPlaceFigures(const QSqlDatabase &db, std::optional<qint64> section, QStringList codes)
{
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    QMap<QString, PlaceFigure> figures;
    if (codes.isEmpty())
        return figures;
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    // As movements of the main store: every item's main row for update.
    QList<StockMovement> items;
    for (const QString &code : std::as_const(codes))
        items << StockMovement{code, std::nullopt, 1, 0};
    lockItemRows(db, items);
    const QString div = QStringLiteral("COALESCE((SELECT %1 FROM Stock s LEFT JOIN Units ON Units.UnID = s.UNID WHERE s.Code = ?), 1)")
                            .arg(kDiv);
    if (section) {
        // A row made now has missed what the section's sales used before:
        // counted from the whole history once, as a recount would.
        Query missing(db), make(db);
        missing.prepare(QStringLiteral("SELECT COUNT(*) FROM StockBal WHERE Code = ? AND SecID = ?"));
        make.prepare(QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) "
                                    "VALUES ((SELECT COALESCE(MAX(SNO), 0) + 1 FROM StockBal WHERE SecID = ?), ?, ?, 0, 0, 0, 0) "
                                    "ON CONFLICT (Code, SecID) DO NOTHING"));
        for (const QString &code : std::as_const(codes)) {
            missing.run({code, *section});
            if (missing.next() && missing.value(0).toInt() == 0) {
                make.run({*section, code, *section});
                IssuedStockQty(db, code, *section);
            }
        }
    }
    Query read(db);
    read.prepare(section ? QStringLiteral("SELECT COALESCE(Qty, 0), COALESCE(Units, 0), %1 FROM StockBal WHERE Code = ? AND SecID = ?")
                                   .arg(div)
                               + d.forUpdate()
                         : QStringLiteral("SELECT COALESCE(Qty, 0), COALESCE(Units, 0), %1 FROM Stock WHERE Code = ?").arg(div)
                               + d.forUpdate());
    for (const QString &code : std::as_const(codes)) {
        if (section)
            read.run({code, code, *section});
        else
            read.run({code, code});
        if (read.next()) {
            PlaceFigure f;
            f.pack = read.value(2).toDouble();
            f.loose = read.value(0).toDouble() * f.pack + read.value(1).toDouble();
            figures.insert(code, f);
        }
    }
    tx.commit();
    return figures;
}

void MainStockQty(const QSqlDatabase &db, const QString &code)
{
    Transaction tx(db);
    // Movements of this item in progress finish first; later ones wait.
    scalar(db, QStringLiteral("SELECT Code FROM Stock WHERE Code = ?") + Dialect::of(db).forUpdate(), {code});
    execute(db, mainStockSql(Dialect::of(db), true), {code, code, code, code});
    tx.commit();
}

void IssuedStockQty(const QSqlDatabase &db, const QString &code, qint64 secId)
{
    Transaction tx(db);
    scalar(db, QStringLiteral("SELECT Code FROM StockBal WHERE Code = ? AND SecID = ?") + Dialect::of(db).forUpdate(),
           {code, secId});
    execute(db, sectionStockSql(Dialect::of(db), true),
            {code, secId, code, secId, code, secId, code, code, secId, code, secId});
    tx.commit();
}

void RecountAllStock(const QSqlDatabase &db)
{
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    // Movements wait while the figures are rewritten; the history is read by
    // the statements after the lock, so it holds every committed movement.
    d.lockForMovements(db);
    execute(db, mainStockSql(d, false));
    execute(db, sectionStockSql(d, false));
    tx.commit();
}

} // namespace qm
