#include "stock/purchase.h"
#include "stock/cardsave.h"
#include "accounts/supplierledger.h"
#include "common/limits.h"
#include "db/query.h"

namespace qm::stock {

qint64 NextCardNumber(const QSqlDatabase &db)
{
    return NextNumber(db, QStringLiteral("PurchM"), QStringLiteral("Crd"));
}

Refusal SupplierOf(const QSqlDatabase &db, const QString &typed, qint64 &sid)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {QStringLiteral("Enter a supplier Name Please."), QStringLiteral("Supplier"), QStringLiteral("supplier"), MsgIcon::Error};
    if (!ParseWholeNumber(t, NumberRange, sid) || !accounts::SupplierExists(db, sid))
        return {QStringLiteral("Supplier with ID : %1 does not exist.").arg(t), QStringLiteral("Supplier"), QStringLiteral("supplier"),
                MsgIcon::Error};
    return {};
}

Refusal NoSupplierFound(const QString &typed)
{
    const QString t = typed.trimmed();
    const QString title = QStringLiteral("Supplier");
    const QString field = QStringLiteral("supplier");
    if (t.isEmpty())
        return {QStringLiteral("There is no supplier yet. Add one first: Master, Purchase Related, Suppliers."), title, field, MsgIcon::Warning};
    qint64 sid = 0;
    if (ParseWholeNumber(t, NumberRange, sid))
        return {QStringLiteral("Supplier with ID : %1 does not exist.").arg(t), title, field, MsgIcon::Warning};
    return {QStringLiteral("No supplier's name starts with \"%1\".").arg(t), title, field, MsgIcon::Warning};
}

PurchaseSaved SavePurchase(const QSqlDatabase &db, const PurchaseHeader &h, const QString &key)
{
    PurchaseSaved saved;
    qint64 sid = 0;
    saved.refusal = SupplierOf(db, h.supplier, sid);
    if (saved.refusal.refused())
        return saved;
    CardHeader card;
    card.number = h.card;
    card.loaded = h.loaded;
    card.stamp = h.stamp;
    card.place = sid;
    card.onCredit = h.onCredit;
    card.date = h.date;
    card.time = h.time;
    card.shift = h.shift;
    card.user = h.user;
    const CardStored stored = SaveCard(db, CardRulesOf(CardKind::Purchase), card, key);
    saved.refusal = stored.refusal;
    if (!stored.refusal.refused())
        saved = {stored.refusal, stored.number, stored.total, stored.balance, stored.stamp, stored.date, stored.time};
    return saved;
}

LoadedPurchase PurchaseCardHeader(const QSqlDatabase &db, qint64 card)
{
    LoadedPurchase l;
    Query q(db);
    q.exec(QStringLiteral("SELECT Crd, SID, Name, Address, Dat, PTime, Terms, SIT, ShiftName FROM QPurchM WHERE Crd = ?"), {card});
    if (!q.next())
        return l;
    l.found = true;
    l.card = q.value(0).toLongLong();
    l.sid = q.value(1).toLongLong();
    l.supplierName = q.value(2).toString();
    l.address = q.value(3).toString();
    l.date = q.value(4).toDate();
    l.time = CardTime(q.value(5));
    l.onCredit = q.value(6).toInt() == 2;
    l.shift = q.value(7).toInt();
    l.shiftName = q.value(8).toString();
    return l;
}

LoadedPurchase LoadPurchase(const QSqlDatabase &db, qint64 card, const QString &key)
{
    LoadedPurchase l;
    const CardLoaded loaded = LoadCard(db, CardRulesOf(CardKind::Purchase), card, key, [&] {
        l = PurchaseCardHeader(db, card);
        return l.found;
    });
    l.lines = loaded.lines;
    l.stamp = loaded.stamp;
    return l;
}

GridQuery PurchaseViewLines(qint64 card)
{
    return {QStringLiteral("SELECT SNO, Code, Name, Cost, Qty, Units, Net FROM Purchase WHERE Crd = ? ORDER BY SNO"), {card}};
}

double PurchaseCardTotal(const QSqlDatabase &db, qint64 card)
{
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(Net), 0) FROM Purchase WHERE Crd = ?"), {card}).toDouble();
}

GridQuery PurchaseIssueList(bool issued, const QDate &from, const QDate &to)
{
    if (issued)
        return {QStringLiteral("SELECT IssueM.IDat, Issued.Code, Issued.Name, Issued.Cost, Issued.Qty, Issued.Units, Issued.Net "
                               "FROM IssueM INNER JOIN Issued ON IssueM.IID = Issued.IID WHERE IssueM.IDat >= ? AND IssueM.IDat <= ? "
                               "ORDER BY IssueM.IDat, IssueM.IID, Issued.SNO"),
                {from, to}};
    return {QStringLiteral("SELECT PurchM.Dat, Purchase.Code, Purchase.Name, Purchase.Cost, Purchase.Qty, Purchase.Units, Purchase.Net "
                           "FROM Purchase INNER JOIN PurchM ON Purchase.Crd = PurchM.Crd WHERE PurchM.Dat >= ? AND PurchM.Dat <= ? "
                           "ORDER BY PurchM.Dat, PurchM.Crd, Purchase.SNO"),
            {from, to}};
}

GridQuery PurchaseCardReport(qint64 card)
{
    return {QStringLiteral("SELECT SNO, Code, Name, Cost, Qty, Net, Units FROM Purchase WHERE Crd = ? ORDER BY SNO"), {card}};
}

} // namespace qm::stock
