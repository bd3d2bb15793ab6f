/*
 * Keeps the stock issue card apart from its screen: numbering, the line checks against the main
 * store's figure, the save and the load through the shared card code with the issue rules, and the
 * lines and total of a saved issue. SaveIssue checks the header with CheckCardHeader before
 * SaveCard, and LoadIssue reads the header through a callback it hands LoadCard.
 */
#include "stock/issue.h"
#include "stock/cardsave.h"
#include "db/query.h"
#include <algorithm>

namespace qm::stock {

qint64 NextIssueNumber(const QSqlDatabase &db)
{
    return NextNumber(db, QStringLiteral("IssueM"), QStringLiteral("IID"));
}

namespace {
// One refusal shared by the line check and the packs check, pointing at the packs field.
Refusal tooLittle()
{
    return {QStringLiteral("Inhand quantity is less that issue. Cannot proceed."), QStringLiteral("Quantity"), QStringLiteral("packs"),
            MsgIcon::Error};
}
} // namespace

Refusal CheckIssueLine(const CardLine &l, double inHandUnits)
{
    // Loose units must stay below a pack of more than one: with a pack of 12, 12 units are
    // refused, while a pack of 1 never refuses units.
    if (l.pack <= l.units && l.pack > 1)
        return {QStringLiteral("Units should be less than %1").arg(l.pack), QStringLiteral("Units"), QStringLiteral("units"), MsgIcon::Error};
    // All counted in loose units, with a little slack for rounding: 2 packs of 12 and 5 units make
    // 29, refused against 28 in hand.
    if (l.packs * l.pack + l.units > inHandUnits + 1e-9)
        return tooLittle();
    return {};
}

Refusal CheckIssuePacks(double packs, double pack, double inHandUnits)
{
    // A pack below 1 counts as 1: 3 packs with a pack of 0 need 3 in hand.
    return inHandUnits < packs * std::max(1.0, pack) ? tooLittle() : Refusal{};
}

IssueSaved SaveIssue(const QSqlDatabase &db, const IssueHeader &h, const QString &key)
{
    IssueSaved saved;
    // The workstation, kind and terms are left at CardHeader's defaults.
    CardHeader card;
    card.number = h.iid;
    card.loaded = h.loaded;
    card.stamp = h.stamp;
    card.place = h.section;
    card.date = h.date;
    card.time = h.time;
    card.shift = h.shift;
    card.user = h.user;
    saved.refusal = CheckCardHeader(db, CardKind::Issue, card);
    if (saved.refusal.refused())
        return saved;
    const CardStored stored = SaveCard(db, CardRulesOf(CardKind::Issue), card, key);
    saved.refusal = stored.refusal;
    if (!stored.refusal.refused())
        saved = {stored.refusal, stored.number, stored.stamp, stored.date, stored.time};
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
    LoadedIssue l;
    const CardLoaded loaded = LoadCard(db, CardRulesOf(CardKind::Issue), iid, key, [&] {
        l = IssueCardHeader(db, iid);
        return l.found;
    });
    l.lines = loaded.lines;
    l.stamp = loaded.stamp;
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
    // COALESCE gives 0 for an issue with no lines.
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(Net), 0) FROM Issued WHERE IID = ?"), {iid}).toDouble();
}

} // namespace qm::stock
