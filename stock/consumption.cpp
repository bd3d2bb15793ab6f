#include "stock/consumption.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"

namespace qm::stock {

namespace {

// What a card's saved lines took out of its section.
QList<StockMovement> cardStock(const QSqlDatabase &db, qint64 card, qint64 section)
{
    QList<StockMovement> moves;
    Query q(db);
    q.exec(QStringLiteral("SELECT Code, COALESCE(Qty, 0), COALESCE(Units, 0) FROM ConsumeDet WHERE CSNO = ?"), {card});
    while (q.next())
        moves << StockMovement{q.value(0).toString(), section, -q.value(1).toDouble(), -q.value(2).toDouble()};
    return moves;
}

// What a card is as stored: its header and its lines.
QList<GridQuery> cardStamp(qint64 card)
{
    return {{QStringLiteral("SELECT CSNO, CSDate, UID, SecID, Typ, CompN FROM ConsM WHERE CSNO = ?"), {card}},
            {QStringLiteral("SELECT SNO, Code, Name, Qty, Units, Cost FROM ConsumeDet WHERE CSNO = ? ORDER BY SNO, Code, Qty, Units"),
             {card}}};
}

} // namespace

qint64 NextConsumptionNumber(const QSqlDatabase &db)
{
    return NextNumber(db, QStringLiteral("ConsM"), QStringLiteral("CSNO"));
}

QList<StockItemInfo> LookUpSectionItems(const QSqlDatabase &db, const QString &typed, qint64 section)
{
    const QString t = typed.trimmed();
    if (CountRecords(db, QStringLiteral("StockBal"), QStringLiteral("Code = ? AND SecID = ?"), {t, section}) > 0)
        IssuedStockQty(db, t, section);
    QList<StockItemInfo> items;
    Query q(db);
    q.exec(QStringLiteral("SELECT Code, Name, Cost, Qty, Units, UnitName, UnitDiv FROM QStockBal "
                          "WHERE (Code = ? OR LOWER(Name) LIKE LOWER(?)) AND SecID = ? ORDER BY Name"),
           {t, t + QLatin1Char('%'), section});
    while (q.next())
        items << StockItemInfo{q.value(0).toString(), q.value(1).toString(), q.value(5).toString(), q.value(2).toDouble(),
                               q.value(3).toDouble(), q.value(4).toDouble(), q.value(6).toDouble()};
    return items;
}

GridQuery SectionStockSearch(const QString &typed, qint64 section)
{
    return {QStringLiteral("SELECT Code, Name, Cost, Qty, Units, UnitDiv, UnitName FROM QStockBal "
                           "WHERE LOWER(Name) LIKE LOWER(?) AND SecID = ? ORDER BY Name"),
            {typed.trimmed() + QLatin1Char('%'), section}};
}

ConsumptionSaved SaveConsumption(const QSqlDatabase &db, const ConsumptionHeader &h, const QString &key)
{
    ConsumptionSaved saved;
    if (h.section <= 0) {
        saved.refusal = {QStringLiteral("Select a section for stock issue please."), QStringLiteral("Section??"), QStringLiteral("Combo1")};
        return saved;
    }
    if (CountRecords(db, QStringLiteral("Sections"), QStringLiteral("SecID = ?"), {h.section}) == 0) {
        saved.refusal = SectionMissing(h.section);
        return saved;
    }
    if (h.kind != Consumed && h.kind != Wasted) {
        saved.refusal = KindMissing();
        return saved;
    }
    if (CountRecords(db, QStringLiteral("TempCons"), QStringLiteral("CompN = ?"), {key}) == 0) {
        saved.refusal = {QStringLiteral("Enter ConsumeDet items please."), QStringLiteral("Items"), QStringLiteral("txtCode"), true};
        return saved;
    }
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    qint64 card = h.card;
    qint64 storedSection = 0;
    bool exists = false;
    // Only a document that was found when loaded is saved over; without its
    // stamp nothing was loaded, and this is a new one.
    if (h.loaded && !h.stamp.isEmpty()) {
        Query q(db);
        q.exec(QStringLiteral("SELECT SecID FROM ConsM WHERE CSNO = ?") + d.forUpdate(), {card});
        exists = q.next();
        storedSection = exists ? q.value(0).toLongLong() : 0;
        // Saved only over the card as it was loaded.
        if (DocumentStamp(db, cardStamp(card)) != h.stamp) {
            saved.refusal = {ChangedElsewhereMessage(QStringLiteral("Consumption card %1").arg(card)), QStringLiteral("Save"),
                             QStringLiteral("txtCode")};
            return saved;
        }
    }
    if (!exists) {
        // A new card, numbered now, one at a time.
        d.lockForNumbering(db, QStringLiteral("ConsM"));
        card = NextConsumptionNumber(db);
        execute(db, QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, UID, SecID, Typ, CompN) VALUES (?, ?, ?, ?, ?, ?)"),
                {card, h.date, h.user, h.section, h.kind, h.computer});
    } else {
        execute(db, QStringLiteral("UPDATE ConsM SET UID = ?, SecID = ?, Typ = ? WHERE CSNO = ?"), {h.user, h.section, h.kind, card});
    }
    const QList<StockMovement> before = exists ? cardStock(db, card, storedSection) : QList<StockMovement>();
    execute(db, QStringLiteral("DELETE FROM ConsumeDet WHERE CSNO = ?"), {card});
    execute(db, QStringLiteral("INSERT INTO ConsumeDet (CSNO, SNO, Code, Name, Qty, Units) "
                               "SELECT ?, SNO, Code, Name, Qty, Units FROM TempCons WHERE CompN = ?"),
            {card, key});
    const QList<StockMovement> moves = StockDelta(before, cardStock(db, card, h.section));
    // The section rows moved, locked in key order and checked against what
    // they hold now.
    saved.refusal = CheckStockMovements(db, moves);
    if (saved.refusal.refused())
        return saved;  // rolled back
    // Valued at the cost of the moment.
    execute(db, QStringLiteral("UPDATE ConsumeDet SET Cost = (SELECT Stock.Cost FROM Stock WHERE Stock.Code = ConsumeDet.Code) "
                               "WHERE CSNO = ? AND Cost IS NULL"),
            {card});
    ApplyStockMovements(db, moves);
    saved.stamp = DocumentStamp(db, cardStamp(card));
    tx.commit();
    saved.card = card;
    return saved;
}

LoadedConsumption ConsumptionCardHeader(const QSqlDatabase &db, qint64 card)
{
    LoadedConsumption l;
    Query q(db);
    q.exec(QStringLiteral("SELECT CSNO, SecID, SectionName, CSDate, Typ FROM QConsM WHERE CSNO = ?"), {card});
    if (!q.next())
        return l;
    l.found = true;
    l.card = q.value(0).toLongLong();
    l.section = q.value(1).toLongLong();
    l.sectionName = q.value(2).toString();
    l.date = q.value(3).toDate();
    l.kind = q.value(4).toInt() == Consumed ? Consumed : Wasted;
    return l;
}

LoadedConsumption LoadConsumption(const QSqlDatabase &db, qint64 card, const QString &key)
{
    Transaction tx(db);
    ClearCard(db, CardKind::Consumption, key);
    // Held while the lines are copied, so the stamp is of what was copied.
    scalar(db, QStringLiteral("SELECT CSNO FROM ConsM WHERE CSNO = ?") + Dialect::of(db).forUpdate(), {card});
    LoadedConsumption l = ConsumptionCardHeader(db, card);
    if (l.found) {
        l.lines = execute(db, QStringLiteral("INSERT INTO TempCons (SNO, Code, Name, Qty, Units, PQty, Pack, CompN, SecID, Typ) "
                                             "SELECT ConsumeDet.SNO, ConsumeDet.Code, ConsumeDet.Name, ConsumeDet.Qty, ConsumeDet.Units, 0, "
                                             "COALESCE(NULLIF(Units.UnitDiv, 0), 1), ?, ?, ? FROM ConsumeDet "
                                             "LEFT JOIN Stock ON Stock.Code = ConsumeDet.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
                                             "WHERE ConsumeDet.CSNO = ?"),
                          {key, l.section, l.kind, card});
        l.stamp = DocumentStamp(db, cardStamp(card));
    }
    tx.commit();
    return l;
}

GridQuery ConsumptionCardLines(qint64 card)
{
    return {QStringLiteral("SELECT SNO, Code, Name, Qty, Units FROM ConsumeDet WHERE CSNO = ? ORDER BY SNO"), {card}};
}

} // namespace qm::stock
