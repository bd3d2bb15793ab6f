/*
 * Keeps the unsaved lines of purchase, issue and consumption cards in scratch tables, one per
 * kind, with each run's lines tagged in CompN by its key. Every line is checked by CheckLine
 * before it is inserted or changed. Each write stamps the key in EntryToken, which lets ClearCard
 * remove lines of other runs that have gone unstamped for a day. Deleting a line renumbers the
 * rest from 1. The file also builds refusals for stock shortfalls, looks up stock items and reads
 * stored card times.
 */
#include "stock/card.h"
#include "common/money.h"
#include "common/format.h"
#include "common/limits.h"
#include "common/workstation.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <QRandomGenerator>
#include <QTime>
#include <cmath>

namespace qm::stock {

namespace {
// Purchase uses TempStock, Issue uses TempIssue, and Consumption or any other value uses TempCons.
QString table(CardKind kind)
{
    switch (kind) {
    case CardKind::Purchase: return QStringLiteral("TempStock");
    case CardKind::Issue: return QStringLiteral("TempIssue");
    case CardKind::Consumption: break;
    }
    return QStringLiteral("TempCons");
}
// The columns CardLine reads, in its order; a consumption line has no cost or value.
QString lineColumns(CardKind kind)
{
    // The constant columns keep readLine's indexes fixed: a consumption card reads 0 for cost and
    // net, while the other kinds read section 0 and kind 1.
    return kind == CardKind::Consumption ? QStringLiteral("SNO, Code, Name, PQty, 0, Qty, Units, Pack, 0, SecID, Typ")
                                         : QStringLiteral("SNO, Code, Name, PQty, CostP, Qty, Units, Pack, Net, 0, 1");
}

// A card run's key is kept with the invoices' entry tokens, under a user
// number no one signs in with, stamped with the last time it wrote lines.
constexpr int kCardRun = -1;
// Zero-padded fields make text order match time order, which the >= and < comparisons in ClearCard
// rely on.
QString stampText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }
void touchKey(const QSqlDatabase &db, const QString &key, const QDateTime &now = QDateTime::currentDateTime())
{
    // The first write of a run inserts its token; later writes only move its Issued stamp forward.
    execute(db, QStringLiteral("INSERT INTO EntryToken (RNDT, Usr, Issued) VALUES (?, ?, ?) "
                               "ON CONFLICT (RNDT) DO UPDATE SET Issued = excluded.Issued"),
            {key, kCardRun, stampText(now)});
}

// The in-hand figure as its column keeps it: the purchase card's text, the
// issue card's loose units.
QVariant present(CardKind kind, const CardLine &l)
{
    // The purchase card stores the text as entered, and the other kinds store it converted with
    // Val.
    return kind == CardKind::Purchase ? QVariant(l.present) : QVariant(Val(l.present));
}

CardLine readLine(const Query &q)
{
    CardLine l;
    // The indexes follow the column order in lineColumns.
    l.sno = q.value(0).toInt();
    l.code = q.value(1).toString();
    l.name = q.value(2).toString();
    l.present = q.value(3).toString();
    l.cost = q.value(4).toDouble();
    l.packs = q.value(5).toDouble();
    l.units = q.value(6).toDouble();
    l.pack = q.value(7).toDouble();
    l.net = q.value(8).toDouble();
    l.section = q.value(9).toLongLong();
    l.kind = q.value(10).toInt();
    return l;
}
} // namespace

QString ScratchKey()
{
    // Static, so it is made once per process and every card in the process shares it: the computer
    // name, '#', and a random 32-bit number as 8 hex digits, e.g. 0x3fa gives "000003fa".
    static const QString key = workstation::computerName() + QLatin1Char('#')
                               + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return key;
}

double LineNet(double cost, double packs, double units, double pack)
{
    // A pack size of zero or less counts as 1. Example: cost 12, 2 packs and 3 units of a 6-unit
    // pack give 12 × 2.5 = 30.
    return RoundMoney(cost * (packs + units / (pack > 0 ? pack : 1)));
}

Refusal StockBelowZero(const QSqlDatabase &db, const StockShortfall &s)
{
    // An unknown code gives an empty name, and the message then shows the code instead.
    const QString name = LookupValue(db, QStringLiteral("Stock"), QStringLiteral("Name"), QStringLiteral("Code = ?"), {s.code}).toString();
    QString place = QStringLiteral("the main store");
    if (s.section) {
        const QVariant section = LookupValue(db, QStringLiteral("Sections"), QStringLiteral("SectionName"), QStringLiteral("SecID = ?"),
                                             {*s.section});
        // An unknown section is shown by its number.
        place = QStringLiteral("the %1 section").arg(section.isValid() ? section.toString().trimmed() : QString::number(*s.section));
    }
    // Packs and loose units, as the cards show them; a row already below zero keeps its sign.
    const double pack = s.pack > 0 ? s.pack : 1;
    // Example: left -14 with packs of 6 gives whole 2, loose 2 and sign "-", so the text is "-2
    // packs and -2 units". The 1e-9 keeps a quotient just below a whole number from flooring one
    // short.
    const double whole = std::floor(std::abs(s.left) / pack + 1e-9);
    const double loose = RoundHalfAway(std::abs(s.left) - whole * pack, 6);
    const QString sign = s.left < -1e-9 ? QStringLiteral("-") : QString();
    const QString left = QStringLiteral("%1%2 %3 and %1%4 %5")
                             .arg(sign, QuantityText(whole), whole == 1 ? QStringLiteral("pack") : QStringLiteral("packs"),
                                  QuantityText(loose), loose == 1 ? QStringLiteral("unit") : QStringLiteral("units"));
    return {QStringLiteral("Not enough %1 (%2) in %3: %4 left. Saving this card would take the stock below zero; nothing was saved.")
                .arg(name.isEmpty() ? s.code : name, s.code, place, left),
            QStringLiteral("Quantity"), QStringLiteral("code"), MsgIcon::Error};
}

Refusal CheckStockMovements(const QSqlDatabase &db, const QList<StockMovement> &movements)
{
    const std::optional<StockShortfall> shortfall = LockAndCheckStock(db, movements);
    // An empty Refusal means the movements were accepted.
    return shortfall ? StockBelowZero(db, *shortfall) : Refusal{};
}

Refusal CheckLine(const QSqlDatabase &db, CardKind kind, const CardLine &l)
{
    // Checks run in order and the first failure is returned, so the user sees one problem at a
    // time.
    if (!IsWholeInRange(l.sno, NumberRange))
        return {RangeMessage(QStringLiteral("Line number"), NumberRange, true), QStringLiteral("S.No"), QStringLiteral("line"), MsgIcon::Error};
    // The code is compared trimmed, as it is later stored.
    if (CountRecords(db, QStringLiteral("Stock"), QStringLiteral("Code = ?"), {l.code.trimmed()}) == 0)
        return {QStringLiteral("Item with code : %1 does not exist.").arg(l.code.trimmed()), QStringLiteral("Item"),
                QStringLiteral("code"), MsgIcon::Error};
    if (kind != CardKind::Consumption) {
        // Cost is checked only on purchase and issue cards; consumption lines carry none.
        if (l.cost <= 0)
            return {QStringLiteral("Cost price should be greater than zero."), QStringLiteral("Cost"), QStringLiteral("cost"), MsgIcon::Error};
        if (!InRange(l.cost, AmountRange))
            return {RangeMessage(QStringLiteral("Cost price"), AmountRange), QStringLiteral("Cost"), QStringLiteral("cost"), MsgIcon::Error};
    }
    // Whole packs and loose units are each counted up from zero: a negative
    // pack count with loose units would pass the total test and take stock out.
    if (!InRange(l.packs, QuantityRange))
        return {RangeMessage(QStringLiteral("Packs"), QuantityRange), QStringLiteral("Quantity"), QStringLiteral("packs"), MsgIcon::Error};
    if (!InRange(l.units, QuantityRange))
        return {RangeMessage(QStringLiteral("Units"), QuantityRange), QStringLiteral("Quantity"), QStringLiteral("units"), MsgIcon::Error};
    if (!InRange(l.pack, QuantityRange))
        return {RangeMessage(QStringLiteral("Pack size"), QuantityRange), QStringLiteral("Units"), QStringLiteral("units"), MsgIcon::Error};
    // Both zero is refused, e.g. 0 packs and 0 units.
    if (l.packs + l.units <= 0)
        return {QStringLiteral("Enter Quantity  please."), QStringLiteral("Quantity"), QStringLiteral("packs"), MsgIcon::Error};
    // The rounded net that will be stored is what must fit AmountRange.
    if (kind != CardKind::Consumption && !InRange(LineNet(l.cost, l.packs, l.units, l.pack), AmountRange))
        return {RangeMessage(QStringLiteral("Net Amount"), AmountRange), QStringLiteral("Quantity"), QStringLiteral("packs"), MsgIcon::Error};
    if (kind != CardKind::Purchase) {
        // The in-hand figure is kept as a number of loose units (a blank one as 0).
        bool number = true;
        const QString inHand = l.present.trimmed();
        // A blank figure counts as 0, and text that is not a number is refused.
        const double units = inHand.isEmpty() ? 0 : inHand.toDouble(&number);
        if (!number || !InRange(units, StockUnitsRange))
            return {RangeMessage(QStringLiteral("In-hand units"), StockUnitsRange), QStringLiteral("Quantity"), QStringLiteral("packs"), MsgIcon::Error};
    }
    if (kind == CardKind::Consumption) {
        // A consumption line needs an existing section and a type of 1 or 2.
        if (CountRecords(db, QStringLiteral("Sections"), QStringLiteral("SecID = ?"), {l.section}) == 0)
            return SectionMissing(l.section);
        if (l.kind != 1 && l.kind != 2)
            return KindMissing();
    }
    return {};
}

Refusal NoSuchStockItem()
{
    return {QStringLiteral("Item Not found. Please add the item in stock card first."), QStringLiteral("New Item"), QStringLiteral("code"),
            MsgIcon::Error};
}

Refusal SectionMissing(qint64 section)
{
    return {QStringLiteral("Section with ID : %1 does not exist.").arg(section), QStringLiteral("Section??"), QStringLiteral("section"), MsgIcon::Error};
}

Refusal KindMissing()
{
    return {QStringLiteral("Choose Consumption or Waistage please."), QStringLiteral("Type"), QStringLiteral("kind"), MsgIcon::Error};
}

Refusal AddCardLine(const QSqlDatabase &db, CardKind kind, const QString &key, CardLine l)
{
    // A refused line is returned before any write or stamp.
    const Refusal r = CheckLine(db, kind, l);
    if (r.refused())
        return r;
    Transaction tx(db);
    touchKey(db, key);
    if (kind == CardKind::Consumption) {
        execute(db, QStringLiteral("INSERT INTO TempCons (SNO, Code, Name, Qty, Units, PQty, Pack, CompN, SecID, Typ) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {l.sno, l.code.trimmed(), l.name, l.packs, l.units, Val(l.present), l.pack, key, l.section, l.kind});
        tx.commit();
        return {};
    }
    // Net is always recomputed here, so any net the caller passed is ignored.
    l.net = LineNet(l.cost, l.packs, l.units, l.pack);
    execute(db, QStringLiteral("INSERT INTO %1 (SNO, Code, Name, PQty, CostP, Qty, Net, CompN, Units, Pack) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(table(kind)),
            {l.sno, l.code.trimmed(), l.name, present(kind, l), l.cost, l.packs, l.net, key, l.units, l.pack});
    tx.commit();
    return {};
}

Refusal ChangeCardLine(const QSqlDatabase &db, CardKind kind, const QString &key, CardLine l)
{
    const Refusal r = CheckLine(db, kind, l);
    if (r.refused())
        return r;
    Transaction tx(db);
    touchKey(db, key);
    if (kind == CardKind::Consumption) {
        // The line is found by its number within this run's key only.
        execute(db, QStringLiteral("UPDATE TempCons SET Code = ?, Name = ?, Units = ?, PQty = ?, Qty = ?, Pack = ?, SecID = ?, Typ = ? "
                                   "WHERE SNO = ? AND CompN = ?"),
                {l.code.trimmed(), l.name, l.units, Val(l.present), l.packs, l.pack, l.section, l.kind, l.sno, key});
        tx.commit();
        return {};
    }
    l.net = LineNet(l.cost, l.packs, l.units, l.pack);
    execute(db, QStringLiteral("UPDATE %1 SET Code = ?, Name = ?, PQty = ?, CostP = ?, Qty = ?, Units = ?, Pack = ?, Net = ? "
                               "WHERE SNO = ? AND CompN = ?").arg(table(kind)),
            {l.code.trimmed(), l.name, present(kind, l), l.cost, l.packs, l.units, l.pack, l.net, l.sno, key});
    tx.commit();
    return {};
}

int DeleteCardLine(const QSqlDatabase &db, CardKind kind, const QString &key, int sno)
{
    Transaction tx(db);
    // Returns -1 when no line with that number exists, with nothing renumbered or stamped.
    if (execute(db, QStringLiteral("DELETE FROM %1 WHERE SNO = ? AND CompN = ?").arg(table(kind)), {sno, key}) == 0)
        return -1;
    QList<int> numbers;
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT SNO FROM %1 WHERE CompN = ? ORDER BY SNO").arg(table(kind)), {key});
        while (q.next())
            numbers << q.value(0).toInt();
    }
    Query renumber(db);
    renumber.prepare(QStringLiteral("UPDATE %1 SET SNO = ? WHERE SNO = ? AND CompN = ?").arg(table(kind)));
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers[i] != i + 1)
            renumber.run({i + 1, numbers[i], key});
    touchKey(db, key);
    tx.commit();
    // The count of lines left on the card.
    return int(numbers.size());
}

QList<CardLine> CardLines(const QSqlDatabase &db, CardKind kind, const QString &key)
{
    QList<CardLine> lines;
    Query q(db);
    q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE CompN = ? ORDER BY SNO").arg(lineColumns(kind), table(kind)), {key});
    while (q.next())
        lines << readLine(q);
    return lines;
}

bool CardHasItem(const QSqlDatabase &db, CardKind kind, const QString &key, const QString &code)
{
    return CountRecords(db, table(kind), QStringLiteral("Code = ? AND CompN = ?"), {code.trimmed(), key}) > 0;
}

void ClearCard(const QSqlDatabase &db, CardKind kind, const QString &key, const QDateTime &now)
{
    Transaction tx(db);
    // Removes this run's lines, then restamps its key so it survives the purge that follows.
    execute(db, QStringLiteral("DELETE FROM %1 WHERE CompN = ?").arg(table(kind)), {key});
    touchKey(db, key, now);
    // Lines of runs not seen for a day, or from before runs were stamped: a
    // running till stamps its key with every change, so its lines stay.
    const QString dayAgo = stampText(now.addDays(-1));
    // In all three tables, lines are deleted when their key has no token stamped at or after a day
    // ago, including keys with no token at all. Example: at 10:00, a key last stamped before 10:00
    // the previous day loses its lines.
    for (CardKind k : {CardKind::Purchase, CardKind::Issue, CardKind::Consumption})
        execute(db, QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM EntryToken "
                                   "WHERE EntryToken.RNDT = %1.CompN AND EntryToken.Issued >= ?)").arg(table(k)),
                {dayAgo});
    // Only card-run tokens expire here; tokens under other user numbers are untouched.
    execute(db, QStringLiteral("DELETE FROM EntryToken WHERE Usr = ? AND Issued < ?"), {kCardRun, dayAgo});
    tx.commit();
}

QString CardTime(const QVariant &stored)
{
    const QTime t = stored.toTime();
    // A value that does not convert to a valid time is shown as its stored text.
    return t.isValid() ? TimeText(t) : stored.toString();
}

QString StockItemInfo::present() const
{
    // Packs and loose units, each through QuantityText, joined by a hyphen.
    return QStringLiteral("%1-%2").arg(QuantityText(packs), QuantityText(units));
}

QList<StockItemInfo> FindStockItems(const QSqlDatabase &db, const QString &typed)
{
    const QString t = typed.trimmed();
    QList<StockItemInfo> items;
    Query q(db);
    q.exec(QStringLiteral("SELECT Stock.Code, Stock.Name, Stock.Cost, Stock.Qty, Stock.Units, Units.UnitName, Units.UnitDiv "
                          "FROM Stock INNER JOIN Units ON Stock.UNID = Units.UnID WHERE Stock.Code = ? OR LOWER(Stock.Name) LIKE LOWER(?) "
                          "ORDER BY Stock.Name"),
           {t, t + QLatin1Char('%')});
    while (q.next())
        items << StockItemInfo{q.value(0).toString(), q.value(1).toString(), q.value(5).toString(), q.value(2).toDouble(),
                               q.value(3).toDouble(), q.value(4).toDouble(), q.value(6).toDouble() > 0 ? q.value(6).toDouble() : 1};
    return items;
}

QList<StockItemInfo> LookUpStockItems(const QSqlDatabase &db, const QString &typed)
{
    // MainStockQty runs first only when the text is an existing code, so the search that follows
    // reads after it.
    if (CountRecords(db, QStringLiteral("Stock"), QStringLiteral("Code = ?"), {typed.trimmed()}) > 0)
        MainStockQty(db, typed.trimmed());
    return FindStockItems(db, typed);
}

GridQuery StockSearch(const QString &typed)
{
    // Returns the query text and its bound prefix instead of running it.
    return {QStringLiteral("SELECT Code, Name, Cost, Qty, Units FROM QStock WHERE LOWER(Name) LIKE LOWER(?) ORDER BY Name"),
            {typed.trimmed() + QLatin1Char('%')}};
}

} // namespace qm::stock
