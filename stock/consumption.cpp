/*
 * Keeps the consumption and wastage cards apart from their screen: the next number, the section's
 * items for a line, the save, the load and the saved lines. SaveConsumption copies the screen's
 * header into a CardHeader, checks it with CheckCardHeader and passes it to SaveCard with the
 * consumption rules. LoadConsumption hands LoadCard a callback that fills its result from
 * ConsumptionCardHeader.
 */
#include "stock/consumption.h"
#include "stock/cardsave.h"
#include "db/query.h"

namespace qm::stock {

qint64 NextConsumptionNumber(const QSqlDatabase &db)
{
    return NextNumber(db, QStringLiteral("ConsM"), QStringLiteral("CSNO"));
}

QList<StockItemInfo> LookUpSectionItems(const QSqlDatabase &db, const QString &typed, qint64 section)
{
    const QString t = typed.trimmed();
    // IssuedStockQty is called only when the section holds a row of exactly that code, and its
    // result is dropped: it runs for its effect, ahead of the read of QStockBal.
    if (CountRecords(db, QStringLiteral("StockBal"), QStringLiteral("Code = ? AND SecID = ?"), {t, section}) > 0)
        IssuedStockQty(db, t, section);
    QList<StockItemInfo> items;
    Query q(db);
    q.exec(QStringLiteral("SELECT Code, Name, Cost, Qty, Units, UnitName, UnitDiv FROM QStockBal "
                          "WHERE (Code = ? OR LOWER(Name) LIKE LOWER(?)) AND SecID = ? ORDER BY Name"),
           {t, t + QLatin1Char('%'), section});
    // The columns go into StockItemInfo out of select order: Code, Name, UnitName, Cost, Qty,
    // Units, UnitDiv.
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
    // Time, shift, terms and the supplier's invoice are left at CardHeader's defaults.
    CardHeader card;
    card.number = h.card;
    card.loaded = h.loaded;
    card.stamp = h.stamp;
    card.place = h.section;
    card.kind = h.kind;
    card.date = h.date;
    card.user = h.user;
    card.computer = h.computer;
    saved.refusal = CheckCardHeader(db, CardKind::Consumption, card);
    if (saved.refusal.refused())
        return saved;
    const CardStored stored = SaveCard(db, CardRulesOf(CardKind::Consumption), card, key);
    saved.refusal = stored.refusal;
    // On a refusal only the refusal comes back, with no card number or stamp; a save that went
    // through gives the stored number and stamp.
    if (!stored.refusal.refused())
        saved = {stored.refusal, stored.number, stored.stamp};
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
    // Any Typ other than 1 reads as wasted: a stored 0 or 3 loads as 2.
    l.kind = q.value(4).toInt() == Consumed ? Consumed : Wasted;
    return l;
}

LoadedConsumption LoadConsumption(const QSqlDatabase &db, qint64 card, const QString &key)
{
    LoadedConsumption l;
    const CardLoaded loaded = LoadCard(db, CardRulesOf(CardKind::Consumption), card, key, [&] {
        l = ConsumptionCardHeader(db, card);
        return l.found;
    });
    l.lines = loaded.lines;
    l.stamp = loaded.stamp;
    return l;
}

GridQuery ConsumptionCardLines(qint64 card)
{
    return {QStringLiteral("SELECT SNO, Code, Name, Qty, Units FROM ConsumeDet WHERE CSNO = ? ORDER BY SNO"), {card}};
}

} // namespace qm::stock
