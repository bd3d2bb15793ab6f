#include "stock/purchase.h"
#include "accounts/supplierledger.h"
#include "common/limits.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"

namespace qm::stock {

namespace {

// The main-store stock a card's saved lines brought in.
QList<StockMovement> cardStock(const QSqlDatabase &db, qint64 card)
{
    QList<StockMovement> moves;
    Query q(db);
    q.exec(QStringLiteral("SELECT Code, COALESCE(Qty, 0), COALESCE(Units, 0) FROM Purchase WHERE Crd = ?"), {card});
    while (q.next())
        moves << StockMovement{q.value(0).toString(), std::nullopt, q.value(1).toDouble(), q.value(2).toDouble()};
    return moves;
}

// What a card is as stored: its header and its lines.
QList<GridQuery> cardStamp(qint64 card)
{
    return {{QStringLiteral("SELECT Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT FROM PurchM WHERE Crd = ?"), {card}},
            {QStringLiteral("SELECT SNO, Code, Name, PQty, Cost, Qty, Units, Pack, Net, UNID FROM Purchase WHERE Crd = ? "
                            "ORDER BY SNO, Code, Qty, Units"),
             {card}}};
}

PurchaseSaved save(const QSqlDatabase &db, const PurchaseHeader &h, const QString &key, qint64 sid)
{
    PurchaseSaved saved;
    Transaction tx(db);
    qint64 card = h.card;
    qint64 storedSid = 0;
    bool exists = false;
    // Only a document that was found when loaded is saved over; without its
    // stamp nothing was loaded, and this is a new one.
    if (h.loaded && !h.stamp.isEmpty()) {
        Query q(db);
        q.exec(QStringLiteral("SELECT SID FROM PurchM WHERE Crd = ?") + Dialect::of(db).forUpdate(), {card});
        exists = q.next();
        storedSid = exists ? q.value(0).toLongLong() : 0;
        // Saved only over the card as it was loaded.
        if (DocumentStamp(db, cardStamp(card)) != h.stamp) {
            saved.refusal = {ChangedElsewhereMessage(QStringLiteral("Purchase card %1").arg(card)), QStringLiteral("Save"),
                             QStringLiteral("txtCode")};
            return saved;
        }
    }
    if (!exists) {
        // A new card, numbered now, one at a time.
        Dialect::of(db).lockForNumbering(db, QStringLiteral("PurchM"));
        card = NextCardNumber(db);
        execute(db, QStringLiteral("INSERT INTO PurchM (Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {card, h.date, h.time, sid, card, h.user, h.onCredit ? 2 : 1, h.shift});
    } else {
        execute(db, QStringLiteral("UPDATE PurchM SET SID = ?, UID = ?, Terms = ? WHERE Crd = ?"), {sid, h.user, h.onCredit ? 2 : 1, card});
    }
    const QList<StockMovement> before = cardStock(db, card);
    execute(db, QStringLiteral("DELETE FROM Purchase WHERE Crd = ?"), {card});
    const int lines = execute(db, QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, PQty, Cost, Qty, Units, Pack, Net, UNID) "
                                                 "SELECT ?, t.SNO, t.Code, t.Name, t.PQty, t.CostP, t.Qty, t.Units, t.Pack, t.Net, Stock.UNID "
                                                 "FROM TempStock t LEFT JOIN Stock ON Stock.Code = t.Code WHERE t.CompN = ?"),
                              {card, key});
    if (lines == 0) {
        saved.refusal = {QStringLiteral("Enter purchased items please."), QStringLiteral("Items"), QStringLiteral("txtCode"), true};
        return saved;  // rolled back
    }
    const QList<StockMovement> after = cardStock(db, card), moves = StockDelta(before, after);
    // Every item the card held or holds is locked (its cost is set below), and
    // a card bought fewer of than was since issued is refused.
    QList<StockMovement> locked = moves;
    QStringList items;
    for (const QList<StockMovement> *lines : {&before, &after})
        for (const StockMovement &m : *lines) {
            locked << StockMovement{m.code, std::nullopt, 0, 0};
            items << m.code;
        }
    saved.refusal = CheckStockMovements(db, locked);
    if (saved.refusal.refused())
        return saved;  // rolled back
    saved.total = scalar(db, QStringLiteral("SELECT COALESCE(SUM(Net), 0) FROM Purchase WHERE Crd = ?"), {card}).toDouble();
    if (!InRange(saved.total, AmountRange)) {
        saved.refusal = {RangeMessage(QStringLiteral("The card's total"), AmountRange), QStringLiteral("Save"), QStringLiteral("txtCode")};
        return saved;  // rolled back
    }
    ApplyStockMovements(db, moves);
    // An item costs what its latest purchase line says: this card's price,
    // unless a later card holds the item; and for a line taken off this card,
    // the price of the purchase before (kept as it is when there is none).
    items.sort();
    items.removeDuplicates();
    Query cost(db);
    cost.prepare(QStringLiteral("UPDATE Stock SET Cost = (SELECT p.Cost FROM Purchase p WHERE p.Code = Stock.Code "
                                "ORDER BY p.Crd DESC, p.SNO DESC LIMIT 1) "
                                "WHERE Code = ? AND EXISTS (SELECT 1 FROM Purchase p WHERE p.Code = Stock.Code)"));
    for (const QString &item : std::as_const(items))
        cost.run({item});
    accounts::PostPurchase(db, accounts::PurchasePosting{card, sid, exists ? storedSid : 0, saved.total, h.onCredit, h.user, h.date});
    saved.balance = accounts::SupplierBalance(db, sid);
    saved.stamp = DocumentStamp(db, cardStamp(card));
    {
        // The date and time the card carries, as the view and the printed card show them.
        Query q(db);
        q.exec(QStringLiteral("SELECT Dat, PTime FROM PurchM WHERE Crd = ?"), {card});
        if (q.next()) {
            saved.date = q.value(0).toDate();
            saved.time = CardTime(q.value(1));
        }
    }
    tx.commit();
    saved.card = card;
    return saved;
}

} // namespace

qint64 NextCardNumber(const QSqlDatabase &db)
{
    return NextNumber(db, QStringLiteral("PurchM"), QStringLiteral("Crd"));
}

PurchaseSaved SavePurchase(const QSqlDatabase &db, const PurchaseHeader &h, const QString &key)
{
    PurchaseSaved saved;
    const QString typed = h.supplier.trimmed();
    if (typed.isEmpty()) {
        saved.refusal = {QStringLiteral("Enter a supplier Name Please."), QStringLiteral("Supplier"), QStringLiteral("Text1")};
        return saved;
    }
    qint64 sid = 0;
    if (!ParseWholeNumber(typed, NumberRange, sid) || !accounts::SupplierExists(db, sid)) {
        saved.refusal = {QStringLiteral("Supplier with ID : %1 does not exist.").arg(typed), QStringLiteral("Supplier"),
                         QStringLiteral("Text1")};
        return saved;
    }
    if (CountRecords(db, QStringLiteral("TempStock"), QStringLiteral("CompN = ?"), {key}) == 0) {
        saved.refusal = {QStringLiteral("Enter purchased items please."), QStringLiteral("Items"), QStringLiteral("txtCode"), true};
        return saved;
    }
    return save(db, h, key, sid);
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
    Transaction tx(db);
    ClearCard(db, CardKind::Purchase, key);
    // Held while the lines are copied, so the stamp is of what was copied.
    scalar(db, QStringLiteral("SELECT Crd FROM PurchM WHERE Crd = ?") + Dialect::of(db).forUpdate(), {card});
    LoadedPurchase l = PurchaseCardHeader(db, card);
    if (l.found) {
        l.lines = execute(db, QStringLiteral("INSERT INTO TempStock (SNO, Code, Name, PQty, CostP, Qty, Net, CompN, Units, Pack) "
                                             "SELECT SNO, Code, Name, PQty, Cost, Qty, Net, ?, Units, Pack FROM Purchase WHERE Crd = ?"),
                          {key, card});
        l.stamp = DocumentStamp(db, cardStamp(card));
    }
    tx.commit();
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
