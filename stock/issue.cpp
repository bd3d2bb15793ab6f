#include "stock/issue.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <QMap>

namespace qm::stock {

namespace {

const CardRefusal kTooLittle{QStringLiteral("Inhand quantity is less that issue. Cannot proceed."), QStringLiteral("Quantity"),
                             QStringLiteral("txtQty")};

// What an issue's saved lines moved: out of the main store, into its section.
QList<StockMovement> issueStock(const QSqlDatabase &db, qint64 iid, qint64 section)
{
    QList<StockMovement> moves;
    Query q(db);
    q.exec(QStringLiteral("SELECT Code, COALESCE(Qty, 0), COALESCE(Units, 0) FROM Issued WHERE IID = ?"), {iid});
    while (q.next()) {
        const QString code = q.value(0).toString();
        const double packs = q.value(1).toDouble(), units = q.value(2).toDouble();
        moves << StockMovement{code, std::nullopt, -packs, -units} << StockMovement{code, section, packs, units};
    }
    return moves;
}

// Loose units a list of movements takes out of the main store, by item
// (`packs`: each item's pack size).
QMap<QString, double> takenFromMain(const QList<StockMovement> &moves, const QMap<QString, double> &packs)
{
    QMap<QString, double> taken;
    for (const StockMovement &m : moves)
        if (!m.section)
            taken[m.code] += -(m.packs * packs.value(m.code, 1) + m.units);
    return taken;
}

} // namespace

qint64 NextIssueNumber(const QSqlDatabase &db)
{
    return NextNumber(db, QStringLiteral("IssueM"), QStringLiteral("IID"));
}

CardRefusal CheckIssueLine(const CardLine &l, double inHandUnits)
{
    if (l.pack <= l.units && l.pack > 1)
        return {QStringLiteral("Units should be less than %1").arg(l.pack), QStringLiteral("Units"), QStringLiteral("txtUnits")};
    if (l.packs * l.pack + l.units > inHandUnits + 1e-9)
        return kTooLittle;
    return {};
}

IssueSaved SaveIssue(const QSqlDatabase &db, const IssueHeader &h, const QString &key)
{
    IssueSaved saved;
    if (h.section <= 0) {
        saved.refusal = {QStringLiteral("Select a section for stock issue please."), QStringLiteral("Section??"), QStringLiteral("Combo1")};
        return saved;
    }
    if (CountRecords(db, QStringLiteral("TempIssue"), QStringLiteral("CompN = ?"), {key}) == 0) {
        saved.refusal = {QStringLiteral("Enter Issued items please."), QStringLiteral("Items"), QStringLiteral("txtCode"), true};
        return saved;
    }
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    qint64 iid = h.iid;
    qint64 storedSection = 0;
    bool exists = false;
    if (h.loaded) {
        const QVariant stored = scalar(db, QStringLiteral("SELECT SecID FROM IssueM WHERE IID = ?") + d.forUpdate(), {iid});
        exists = stored.isValid() && !stored.isNull();
        storedSection = stored.toLongLong();
    }
    if (!exists) {
        // Numbered now, one new issue at a time.
        d.lockForNumbering(db, QStringLiteral("IssueM"));
        if (!h.loaded)
            iid = NextIssueNumber(db);
        execute(db, QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (?, ?, ?, ?, ?, ?)"),
                {iid, h.date, h.time, h.user, h.shift, h.section});
    } else {
        execute(db, QStringLiteral("UPDATE IssueM SET IBy = ?, SecID = ? WHERE IID = ?"), {h.user, h.section, iid});
    }
    const QList<StockMovement> before = exists ? issueStock(db, iid, storedSection) : QList<StockMovement>();
    // The items' main-store rows, locked in key order, then checked
    // against what is in hand now.
    QStringList codes;
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT DISTINCT Code FROM TempIssue WHERE CompN = ? ORDER BY Code"), {key});
        while (q.next())
            codes << q.value(0).toString();
    }
    QMap<QString, double> inHand, packs;
    for (const QString &code : std::as_const(codes)) {
        Query q(db);
        q.exec(QStringLiteral("SELECT COALESCE(Stock.Qty, 0), COALESCE(Stock.Units, 0), COALESCE(NULLIF(Units.UnitDiv, 0), 1) "
                              "FROM Stock LEFT JOIN Units ON Units.UnID = Stock.UNID WHERE Stock.Code = ?")
                   + d.forUpdate().replace(QLatin1String("FOR UPDATE"), QLatin1String("FOR UPDATE OF Stock")),
               {code});
        if (q.next()) {
            packs[code] = q.value(2).toDouble();
            inHand[code] = q.value(0).toDouble() * packs[code] + q.value(1).toDouble();
        }
    }
    execute(db, QStringLiteral("DELETE FROM Issued WHERE IID = ?"), {iid});
    execute(db, QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) "
                               "SELECT ?, SNO, Code, Name, PQty, CostP, Pack, Qty, Units, Net FROM TempIssue WHERE CompN = ?"),
            {iid, key});
    const QList<StockMovement> after = issueStock(db, iid, h.section);
    const QMap<QString, double> earlier = takenFromMain(before, packs), now = takenFromMain(after, packs);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() > inHand.value(it.key()) + earlier.value(it.key()) + 1e-9) {
            saved.refusal = kTooLittle;
            return saved;  // rolled back
        }
    // The section's row for each item, made once whichever till is first.
    for (const QString &code : std::as_const(codes))
        if (CountRecords(db, QStringLiteral("StockBal"), QStringLiteral("Code = ? AND SecID = ?"), {code, h.section}) == 0)
            execute(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) VALUES (?, ?, ?, 0, 0, 0, 0) "
                                       "ON CONFLICT (Code, SecID) DO NOTHING"),
                    {NextNumberWhere(db, QStringLiteral("StockBal"), QStringLiteral("SNO"), QStringLiteral("SecID = ?"), {h.section}),
                     code, h.section});
    ApplyStockMovements(db, StockDelta(before, after));
    tx.commit();
    saved.iid = iid;
    return saved;
}

LoadedIssue IssueCardHeader(const QSqlDatabase &db, qint64 iid)
{
    LoadedIssue l;
    Query q(db);
    q.exec(QStringLiteral("SELECT IID, SecID, SectionName, IDat, ITime, SIT, ShiftName FROM QIssueM WHERE IID = ?"), {iid});
    if (!q.next())
        return l;
    l.found = true;
    l.iid = q.value(0).toLongLong();
    l.section = q.value(1).toLongLong();
    l.sectionName = q.value(2).toString();
    l.date = q.value(3).toDate();
    l.time = q.value(4).toString();
    l.shift = q.value(5).toInt();
    l.shiftName = q.value(6).toString();
    return l;
}

LoadedIssue LoadIssue(const QSqlDatabase &db, qint64 iid, const QString &key)
{
    Transaction tx(db);
    ClearCard(db, CardKind::Issue, key);
    LoadedIssue l = IssueCardHeader(db, iid);
    if (l.found)
        l.lines = execute(db, QStringLiteral("INSERT INTO TempIssue (SNO, Code, Name, CostP, Qty, Units, PQty, Pack, Net, CompN) "
                                             "SELECT SNO, Code, Name, Cost, Qty, Units, PQty, Pack, Net, ? FROM Issued WHERE IID = ?"),
                          {key, iid});
    tx.commit();
    return l;
}

GridQuery IssueCardReport(qint64 iid)
{
    return {QStringLiteral("SELECT SNO, Code, Name, Cost, Qty, Net, Units FROM Issued WHERE IID = ? ORDER BY SNO"), {iid}};
}

GridQuery IssueViewLines(qint64 iid)
{
    return {QStringLiteral("SELECT SNO, Code, Name, Cost, Qty, Units, Net, PQty, Pack FROM Issued WHERE IID = ? ORDER BY SNO"), {iid}};
}

double IssueCardTotal(const QSqlDatabase &db, qint64 iid)
{
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(Net), 0) FROM Issued WHERE IID = ?"), {iid}).toDouble();
}

} // namespace qm::stock
