#include "stock/issue.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"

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

// What an issue is as stored: its header and its lines.
QList<GridQuery> issueStamp(qint64 iid)
{
    return {{QStringLiteral("SELECT IID, IDat, ITime, IBy, SIT, SecID FROM IssueM WHERE IID = ?"), {iid}},
            {QStringLiteral("SELECT SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net FROM Issued WHERE IID = ? "
                            "ORDER BY SNO, Code, Qty, Units"),
             {iid}}};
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
    if (CountRecords(db, QStringLiteral("Sections"), QStringLiteral("SecID = ?"), {h.section}) == 0) {
        saved.refusal = SectionMissing(h.section);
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
    // Only a document that was found when loaded is saved over; without its
    // stamp nothing was loaded, and this is a new one.
    if (h.loaded && !h.stamp.isEmpty()) {
        Query q(db);
        q.exec(QStringLiteral("SELECT SecID FROM IssueM WHERE IID = ?") + d.forUpdate(), {iid});
        exists = q.next();
        storedSection = exists ? q.value(0).toLongLong() : 0;
        // Saved only over the issue as it was loaded.
        if (DocumentStamp(db, issueStamp(iid)) != h.stamp) {
            saved.refusal = {ChangedElsewhereMessage(QStringLiteral("Stock issue %1").arg(iid)), QStringLiteral("Save"),
                             QStringLiteral("txtCode")};
            return saved;
        }
    }
    if (!exists) {
        // A new issue, numbered now, one at a time.
        d.lockForNumbering(db, QStringLiteral("IssueM"));
        iid = NextIssueNumber(db);
        execute(db, QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (?, ?, ?, ?, ?, ?)"),
                {iid, h.date, h.time, h.user, h.shift, h.section});
    } else {
        execute(db, QStringLiteral("UPDATE IssueM SET IBy = ?, SecID = ? WHERE IID = ?"), {h.user, h.section, iid});
    }
    const QList<StockMovement> before = exists ? issueStock(db, iid, storedSection) : QList<StockMovement>();
    execute(db, QStringLiteral("DELETE FROM Issued WHERE IID = ?"), {iid});
    execute(db, QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) "
                               "SELECT ?, SNO, Code, Name, PQty, CostP, Pack, Qty, Units, Net FROM TempIssue WHERE CompN = ?"),
            {iid, key});
    const QList<StockMovement> moves = StockDelta(before, issueStock(db, iid, h.section));
    // The rows moved, locked in key order and checked against what they hold
    // now: the main store for what is issued, the sections for what goes back.
    saved.refusal = CheckStockMovements(db, moves);
    if (saved.refusal.refused())
        return saved;  // rolled back
    // The section's row for each item, made once whichever till is first.
    QStringList codes;
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT DISTINCT Code FROM Issued WHERE IID = ? ORDER BY Code"), {iid});
        while (q.next())
            codes << q.value(0).toString();
    }
    QStringList firstIssued;
    for (const QString &code : std::as_const(codes))
        if (CountRecords(db, QStringLiteral("StockBal"), QStringLiteral("Code = ? AND SecID = ?"), {code, h.section}) == 0) {
            execute(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) VALUES (?, ?, ?, 0, 0, 0, 0) "
                                       "ON CONFLICT (Code, SecID) DO NOTHING"),
                    {NextNumberWhere(db, QStringLiteral("StockBal"), QStringLiteral("SNO"), QStringLiteral("SecID = ?"), {h.section}),
                     code, h.section});
            firstIssued << code;
        }
    ApplyStockMovements(db, moves);
    // A row made now has missed what the section's sales used of the item
    // before it had one: its figure is counted from the whole history, as a
    // recount would.
    for (const QString &code : std::as_const(firstIssued))
        IssuedStockQty(db, code, h.section);
    saved.stamp = DocumentStamp(db, issueStamp(iid));
    {
        // The date and time the issue carries, as the view and the printed card show them.
        Query q(db);
        q.exec(QStringLiteral("SELECT IDat, ITime FROM IssueM WHERE IID = ?"), {iid});
        if (q.next()) {
            saved.date = q.value(0).toDate();
            saved.time = CardTime(q.value(1));
        }
    }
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
    l.time = CardTime(q.value(4));
    l.shift = q.value(5).toInt();
    l.shiftName = q.value(6).toString();
    return l;
}

LoadedIssue LoadIssue(const QSqlDatabase &db, qint64 iid, const QString &key)
{
    Transaction tx(db);
    ClearCard(db, CardKind::Issue, key);
    // Held while the lines are copied, so the stamp is of what was copied.
    scalar(db, QStringLiteral("SELECT IID FROM IssueM WHERE IID = ?") + Dialect::of(db).forUpdate(), {iid});
    LoadedIssue l = IssueCardHeader(db, iid);
    if (l.found) {
        l.lines = execute(db, QStringLiteral("INSERT INTO TempIssue (SNO, Code, Name, CostP, Qty, Units, PQty, Pack, Net, CompN) "
                                             "SELECT SNO, Code, Name, Cost, Qty, Units, PQty, Pack, Net, ? FROM Issued WHERE IID = ?"),
                          {key, iid});
        l.stamp = DocumentStamp(db, issueStamp(iid));
    }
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
