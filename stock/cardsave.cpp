/*
 * Saves and loads the three kinds of stock card through one path, driven by a CardRules value per
 * kind. Each CardRules gives the table and column names, the SQL that writes the header, the SQL
 * that copies lines between the scratch table and the stored table, the way lines move stock, and
 * an optional settle step. SaveCard works inside one transaction: it checks a loaded card's stamp,
 * writes the header, replaces the stored lines from the scratch table, and works out the stock
 * movements of the old and new lines. It then checks and locks those movements, runs the settle
 * step, makes any missing section balance rows, applies the movements and reads back the stamp and
 * date before it commits. Each early return leaves the transaction uncommitted. LoadCard copies a
 * stored card's lines into the scratch table while holding the header row.
 */
#include "stock/cardsave.h"
#include "stock/purchase.h"
#include "accounts/supplierledger.h"
#include "common/limits.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"

namespace qm::stock {

namespace {

// The purchase's own step: the total within reach, each item it holds or
// held costing what its latest purchase line says (this card's price unless
// a later card holds the item; for a line taken off, the purchase before,
// kept as it is when there is none), and the supplier's ledger.
Refusal settlePurchase(CardSaving &s)
{
    // The total is read from the stored lines just copied in, so it is this card's lines as
    // written by this save.
    s.stored.total = scalar(s.db, QStringLiteral("SELECT COALESCE(SUM(Net), 0) FROM Purchase WHERE Crd = ?"), {s.number}).toDouble();
    if (!InRange(s.stored.total, AmountRange))
        return {RangeMessage(QStringLiteral("The card's total"), AmountRange), QStringLiteral("Save"), QStringLiteral("code"),
                MsgIcon::Error};
    // Items from the old lines are included so that an item taken off the card also gets its cost
    // worked out again.
    QStringList items;
    for (const QList<StockMovement> *lines : {&s.before, &s.after})
        for (const StockMovement &m : *lines)
            items << m.code;
    items.sort();
    items.removeDuplicates();
    Query cost(s.db);
    // The subquery takes the line with the highest card number, then the highest line number. For
    // example, an item at 4.50 on card 12 and 5.00 on card 15 gets 5.00. The EXISTS test leaves
    // Cost untouched for an item with no purchase line left.
    cost.prepare(QStringLiteral("UPDATE Stock SET Cost = (SELECT p.Cost FROM Purchase p WHERE p.Code = Stock.Code "
                                "ORDER BY p.Crd DESC, p.SNO DESC LIMIT 1) "
                                "WHERE Code = ? AND EXISTS (SELECT 1 FROM Purchase p WHERE p.Code = Stock.Code)"));
    for (const QString &item : std::as_const(items))
        cost.run({item});
    const CardHeader &h = s.header;
    // `storedPlace` is the supplier the card had before this save; a new card passes 0.
    accounts::PostPurchase(s.db, accounts::PurchasePosting{s.number, h.place, s.existed ? s.storedPlace : 0, s.stored.total, h.onCredit,
                                                           h.user, h.date});
    // The balance is read after posting, so it includes this card.
    s.stored.balance = accounts::SupplierBalance(s.db, h.place);
    return {};
}

// Consumption lines are valued at the items' cost of the moment.
Refusal settleConsumption(CardSaving &s)
{
    // The copy SQL for consumption writes no Cost, so the lines copied in this save are priced
    // here at the Stock cost at the time of the save.
    execute(s.db, QStringLiteral("UPDATE ConsumeDet SET Cost = (SELECT Stock.Cost FROM Stock WHERE Stock.Code = ConsumeDet.Code) "
                                 "WHERE CSNO = ? AND Cost IS NULL"),
            {s.number});
    return {};
}

// The supplier's invoice as stored: trimmed, and NULL when there is none.
QVariantList supplierInvoice(const CardHeader &h)
{
    // A blank number and an invalid date are stored as typed NULLs.
    const QString number = h.supplierInvoice.trimmed();
    return {number.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(number),
            h.supplierInvoiceDate.isValid() ? QVariant(h.supplierInvoiceDate) : QVariant(QMetaType::fromType<QDate>())};
}

CardRules purchaseRules()
{
    // The values follow CardRules' field order. The created row binds the card number twice, as
    // Crd and RefNo. Terms is 2 on credit and 1 otherwise. The line copy takes UNID by a LEFT
    // JOIN, so it is NULL for an item not in Stock.
    CardRules s{CardKind::Purchase,
               QStringLiteral("Purchase card"),
               QStringLiteral("PurchM"), QStringLiteral("Crd"), QStringLiteral("SID"),
               QStringLiteral("Purchase"), QStringLiteral("Crd"),
               QStringLiteral("Dat"), QStringLiteral("PTime"),
               QStringLiteral("INSERT INTO PurchM (Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT, SupInvNo, SupInvDat) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QStringLiteral("UPDATE PurchM SET SID = ?, UID = ?, Terms = ?, SupInvNo = ?, SupInvDat = ? WHERE Crd = ?"),
               QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, PQty, Cost, Qty, Units, Pack, Net, UNID) "
                              "SELECT ?, t.SNO, t.Code, t.Name, t.PQty, t.CostP, t.Qty, t.Units, t.Pack, t.Net, Stock.UNID "
                              "FROM TempStock t LEFT JOIN Stock ON Stock.Code = t.Code WHERE t.CompN = ?"),
               QStringLiteral("INSERT INTO TempStock (SNO, Code, Name, PQty, CostP, Qty, Net, CompN, Units, Pack) "
                              "SELECT SNO, Code, Name, PQty, Cost, Qty, Net, ?, Units, Pack FROM Purchase WHERE Crd = ?"),
               [](qint64 card) -> QList<GridQuery> {
                   // The header query and the ordered line query are what `stampOf` gives to
                   // DocumentStamp, so the stamp covers the header and the lines alike.
                   return {{QStringLiteral("SELECT Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT, SupInvNo, SupInvDat FROM PurchM WHERE Crd = ?"),
                            {card}},
                           {QStringLiteral("SELECT SNO, Code, Name, PQty, Cost, Qty, Units, Pack, Net, UNID FROM Purchase WHERE Crd = ? "
                                           "ORDER BY SNO, Code, Qty, Units"),
                            {card}}};
               },
               [](qint64 card, const CardHeader &h) -> QVariantList {
                   // The values are in the same order as the insert's column list, and the two
                   // supplier-invoice values come last.
                   return QVariantList{card, h.date, h.time, h.place, card, h.user, h.onCredit ? 2 : 1, h.shift} + supplierInvoice(h);
               },
               [](const CardHeader &h) -> QVariantList { return QVariantList{h.place, h.user, h.onCredit ? 2 : 1} + supplierInvoice(h); },
               CardRules::Moves::IntoStore,
               true,
               {QStringLiteral("Enter purchased items please."), QStringLiteral("Items"), QStringLiteral("code"), MsgIcon::Information},
               settlePurchase};
    return s;
}

CardRules issueRules()
{
    // An issue has no settle step and does not lock every item; its lines move stock from the main
    // store to the section.
    return {CardKind::Issue,
            QStringLiteral("Stock issue"),
            QStringLiteral("IssueM"), QStringLiteral("IID"), QStringLiteral("SecID"),
            QStringLiteral("Issued"), QStringLiteral("IID"),
            QStringLiteral("IDat"), QStringLiteral("ITime"),
            QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (?, ?, ?, ?, ?, ?)"),
            QStringLiteral("UPDATE IssueM SET IBy = ?, SecID = ? WHERE IID = ?"),
            QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) "
                           "SELECT ?, SNO, Code, Name, PQty, CostP, Pack, Qty, Units, Net FROM TempIssue WHERE CompN = ?"),
            QStringLiteral("INSERT INTO TempIssue (SNO, Code, Name, CostP, Qty, Units, PQty, Pack, Net, CompN) "
                           "SELECT SNO, Code, Name, Cost, Qty, Units, PQty, Pack, Net, ? FROM Issued WHERE IID = ?"),
            [](qint64 iid) -> QList<GridQuery> {
                return {{QStringLiteral("SELECT IID, IDat, ITime, IBy, SIT, SecID FROM IssueM WHERE IID = ?"), {iid}},
                        {QStringLiteral("SELECT SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net FROM Issued WHERE IID = ? "
                                        "ORDER BY SNO, Code, Qty, Units"),
                         {iid}}};
            },
            [](qint64 iid, const CardHeader &h) -> QVariantList { return {iid, h.date, h.time, h.user, h.shift, h.place}; },
            [](const CardHeader &h) -> QVariantList { return {h.user, h.place}; },
            CardRules::Moves::StoreToSection,
            false,
            {QStringLiteral("Enter Issued items please."), QStringLiteral("Items"), QStringLiteral("code"), MsgIcon::Information},
            nullptr};
}

CardRules consumptionRules()
{
    // A consumption card has no time column, so SaveCard selects NULL for the time. The load copy
    // turns a Typ of 1 into 1 and any other value into 2, and a unit division of 0 or NULL into a
    // pack of 1.
    return {CardKind::Consumption,
            QStringLiteral("Consumption card"),
            QStringLiteral("ConsM"), QStringLiteral("CSNO"), QStringLiteral("SecID"),
            QStringLiteral("ConsumeDet"), QStringLiteral("CSNO"),
            QStringLiteral("CSDate"), QString(),
            QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, UID, SecID, Typ, CompN) VALUES (?, ?, ?, ?, ?, ?)"),
            QStringLiteral("UPDATE ConsM SET UID = ?, SecID = ?, Typ = ? WHERE CSNO = ?"),
            QStringLiteral("INSERT INTO ConsumeDet (CSNO, SNO, Code, Name, Qty, Units) "
                           "SELECT ?, SNO, Code, Name, Qty, Units FROM TempCons WHERE CompN = ?"),
            // With no in-hand figure, as a line entered afresh would have.
            QStringLiteral("INSERT INTO TempCons (SNO, Code, Name, Qty, Units, PQty, Pack, CompN, SecID, Typ) "
                           "SELECT d.SNO, d.Code, d.Name, d.Qty, d.Units, 0, COALESCE(NULLIF(Units.UnitDiv, 0), 1), ?, ConsM.SecID, "
                           "CASE WHEN ConsM.Typ = 1 THEN 1 ELSE 2 END FROM ConsumeDet d INNER JOIN ConsM ON ConsM.CSNO = d.CSNO "
                           "LEFT JOIN Stock ON Stock.Code = d.Code LEFT JOIN Units ON Units.UnID = Stock.UNID WHERE d.CSNO = ?"),
            [](qint64 card) -> QList<GridQuery> {
                return {{QStringLiteral("SELECT CSNO, CSDate, UID, SecID, Typ, CompN FROM ConsM WHERE CSNO = ?"), {card}},
                        {QStringLiteral("SELECT SNO, Code, Name, Qty, Units, Cost FROM ConsumeDet WHERE CSNO = ? "
                                        "ORDER BY SNO, Code, Qty, Units"),
                         {card}}};
            },
            [](qint64 card, const CardHeader &h) -> QVariantList { return {card, h.date, h.user, h.place, h.kind, h.computer}; },
            [](const CardHeader &h) -> QVariantList { return {h.user, h.place, h.kind}; },
            CardRules::Moves::OutOfSection,
            false,
            {QStringLiteral("Enter ConsumeDet items please."), QStringLiteral("Items"), QStringLiteral("code"), MsgIcon::Information},
            settleConsumption};
}

// Any kind other than purchase or issue uses TempCons.
QString scratchTable(CardKind kind)
{
    switch (kind) {
    case CardKind::Purchase: return QStringLiteral("TempStock");
    case CardKind::Issue: return QStringLiteral("TempIssue");
    case CardKind::Consumption: break;
    }
    return QStringLiteral("TempCons");
}

} // namespace

const CardRules &CardRulesOf(CardKind kind)
{
    // Each value is built once, on the first call, as a function-local static.
    static const CardRules purchase = purchaseRules(), issue = issueRules(), consumption = consumptionRules();
    switch (kind) {
    case CardKind::Purchase: return purchase;
    case CardKind::Issue: return issue;
    case CardKind::Consumption: break;
    }
    return consumption;
}

QList<StockMovement> CardMovements(const QSqlDatabase &db, const CardRules &rules, qint64 number, qint64 place)
{
    QList<StockMovement> moves;
    Query q(db);
    // NULL quantities count as 0.
    q.exec(QStringLiteral("SELECT Code, COALESCE(Qty, 0), COALESCE(Units, 0) FROM %1 WHERE %2 = ?").arg(rules.lines, rules.lineNumber),
           {number});
    while (q.next()) {
        const QString code = q.value(0).toString();
        const double packs = q.value(1).toDouble(), units = q.value(2).toDouble();
        switch (rules.moves) {
        case CardRules::Moves::IntoStore:
            moves << StockMovement{code, std::nullopt, packs, units};
            break;
        case CardRules::Moves::StoreToSection:
            // An issue of 2 packs and 3 units gives -2/-3 on the row with no place and +2/+3 on
            // the section's row.
            moves << StockMovement{code, std::nullopt, -packs, -units} << StockMovement{code, place, packs, units};
            break;
        case CardRules::Moves::OutOfSection:
            moves << StockMovement{code, place, -packs, -units};
            break;
        }
    }
    return moves;
}

Refusal CheckCardHeader(const QSqlDatabase &db, CardKind kind, const CardHeader &h)
{
    if (kind == CardKind::Purchase) {
        qint64 sid = 0;
        // A place of 0 or below is passed to SupplierOf as empty text.
        if (const Refusal r = SupplierOf(db, h.place > 0 ? QString::number(h.place) : QString(), sid); r.refused())
            return r;
        return CheckSupplierInvoice(h.supplierInvoice, h.supplierInvoiceDate, QDate::currentDate());
    }
    // Issue and consumption cards both need a section.
    if (h.place <= 0)
        return {QStringLiteral("Select a section for stock issue please."), QStringLiteral("Section??"), QStringLiteral("section"),
                MsgIcon::Error};
    if (CountRecords(db, QStringLiteral("Sections"), QStringLiteral("SecID = ?"), {h.place}) == 0)
        return SectionMissing(h.place);
    if (kind == CardKind::Consumption && h.kind != 1 && h.kind != 2)
        return KindMissing();
    return {};
}

CardStored SaveCard(const QSqlDatabase &db, const CardRules &rules, const CardHeader &h, const QString &key)
{
    CardStored stored;
    // A card with no scratch lines is refused before any transaction or lock is taken.
    if (CountRecords(db, scratchTable(rules.kind), QStringLiteral("CompN = ?"), {key}) == 0) {
        stored.refusal = rules.noLines;
        return stored;
    }
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    qint64 number = h.number;
    qint64 storedPlace = 0;
    bool exists = false;
    // Only a document that was found when loaded is saved over; without its
    // stamp nothing was loaded, and this is a new one.
    if (h.loaded && !h.stamp.isEmpty()) {
        Query q(db);
        // The header row is locked before the stamp comparison, so no other save can change it
        // between the check and this save's writes.
        q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(rules.place, rules.header, rules.number) + d.forUpdate(), {number});
        exists = q.next();
        storedPlace = exists ? q.value(0).toLongLong() : 0;
        // A stamp that differs means the card was saved elsewhere after it was loaded here.
        if (DocumentStamp(db, rules.stampOf(number)) != h.stamp) {
            stored.refusal = {ChangedElsewhereMessage(QStringLiteral("%1 %2").arg(rules.document).arg(number)), QStringLiteral("Save"),
                              QStringLiteral("code"), MsgIcon::Error};
            return stored;
        }
    }
    if (!exists) {
        // A new card, numbered now, one at a time.
        d.lockForNumbering(db, rules.header);
        number = NextNumber(db, rules.header, rules.number);
        execute(db, rules.insertHeader, rules.created(number, h));
    } else {
        // The WHERE key goes last, after the `changed` values, as the update's placeholders need.
        execute(db, rules.updateHeader, rules.changed(h) << number);
    }
    // The old movements are read before the lines are deleted, and they use the place stored
    // before this save, so moving a card to another section works from the old section.
    const QList<StockMovement> before = exists ? CardMovements(db, rules, number, storedPlace) : QList<StockMovement>();
    execute(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(rules.lines, rules.lineNumber), {number});
    // No rows copied, such as a scratch table emptied since the count above, refuses the save
    // without committing.
    if (execute(db, rules.copyLines, {number, key}) == 0) {
        stored.refusal = rules.noLines;
        return stored;  // rolled back
    }
    // Only `moves`, the StockDelta of the old and new movements, is applied to stock. The full
    // before and after lists are used only for locking and for the settle step.
    const QList<StockMovement> after = CardMovements(db, rules, number, h.place), moves = StockDelta(before, after);
    // The rows moved, locked in key order and checked against what they hold
    // now; a purchase also locks every item it holds or held (their cost changes).
    QList<StockMovement> locked = moves;
    if (rules.lockEveryItem)
        for (const QList<StockMovement> *lines : {&before, &after})
            for (const StockMovement &m : *lines)
                locked << StockMovement{m.code, std::nullopt, 0, 0};
    stored.refusal = CheckStockMovements(db, locked);
    if (stored.refusal.refused())
        return stored;  // rolled back
    if (rules.settle) {
        CardSaving saving{db, h, number, exists, storedPlace, before, after, stored};
        stored.refusal = rules.settle(saving);
        if (stored.refusal.refused())
            return stored;  // rolled back
    }
    // A section's row of each item, made once whichever till is first; a row
    // made now has missed what the section's sales used of the item before
    // it had one, so its figure is counted from the whole history once the
    // stock has moved, as a recount would.
    QStringList firstIssued;
    if (rules.moves == CardRules::Moves::StoreToSection) {
        QStringList codes;
        {
            Query q(db);
            q.exec(QStringLiteral("SELECT DISTINCT Code FROM %1 WHERE %2 = ? ORDER BY Code").arg(rules.lines, rules.lineNumber), {number});
            while (q.next())
                codes << q.value(0).toString();
        }
        for (const QString &code : std::as_const(codes))
            if (CountRecords(db, QStringLiteral("StockBal"), QStringLiteral("Code = ? AND SecID = ?"), {code, h.place}) == 0) {
                // ON CONFLICT covers another till adding the same row between the count and this
                // insert. The SNO is the next number within this section.
                execute(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) "
                                           "VALUES (?, ?, ?, 0, 0, 0, 0) ON CONFLICT (Code, SecID) DO NOTHING"),
                        {NextNumberWhere(db, QStringLiteral("StockBal"), QStringLiteral("SNO"), QStringLiteral("SecID = ?"), {h.place}),
                         code, h.place});
                firstIssued << code;
            }
    }
    // Movements are applied only after every section row they need exists.
    ApplyStockMovements(db, moves);
    for (const QString &code : std::as_const(firstIssued))
        IssuedStockQty(db, code, h.place);
    // The stamp is read after every write, so the draft's next save of this card matches it.
    stored.stamp = DocumentStamp(db, rules.stampOf(number));
    {
        // The date and time the card carries, as the view and the printed card show them.
        Query q(db);
        // For a kind with no time column, NULL is selected in its place, so one query serves every
        // kind.
        q.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                   .arg(rules.dateColumn, rules.timeColumn.isEmpty() ? QStringLiteral("NULL") : rules.timeColumn, rules.header, rules.number),
               {number});
        if (q.next()) {
            stored.date = q.value(0).toDate();
            if (!rules.timeColumn.isEmpty())
                stored.time = CardTime(q.value(1));
        }
    }
    // Nothing above is kept unless the save reaches this commit.
    tx.commit();
    stored.number = number;
    return stored;
}

CardLoaded LoadCard(const QSqlDatabase &db, const CardRules &rules, qint64 number, const QString &key,
                    const std::function<bool()> &readHeader)
{
    CardLoaded loaded;
    Transaction tx(db);
    // The old scratch lines of this key are removed inside the same transaction as the copy.
    ClearCard(db, rules.kind, key);
    // Held while the lines are copied, so the stamp is of what was copied.
    scalar(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(rules.number, rules.header) + Dialect::of(db).forUpdate(), {number});
    // `readHeader` reads the header fields for the caller. When it finds nothing, no lines are
    // copied, and the commit keeps only the clearing.
    loaded.found = readHeader();
    if (loaded.found) {
        // `lines` is the number of rows the copy wrote, which the draft uses to number its next
        // line.
        loaded.lines = execute(db, rules.loadLines, {key, number});
        loaded.stamp = DocumentStamp(db, rules.stampOf(number));
    }
    tx.commit();
    return loaded;
}

} // namespace qm::stock
