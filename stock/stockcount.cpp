/*
 * Runs a stock count against the database. StartStockCount writes a header and copies every stock
 * item's expected figure into StockCountDet. EnterCounted stores each counted figure as it is
 * typed. PostStockCount turns the counted lines into variances and stock movements, and
 * DiscardStockCount deletes an open count. Every write runs in its own Transaction and first
 * re-reads the StockCount header under a lock, so a posted or missing count is refused rather than
 * changed. Figures are whole packs plus loose units, compared as a loose total (packs × pack +
 * units). LoadStockCount, CountList and CountSheet only read.
 */
#include "stock/stockcount.h"
#include "common/format.h"
#include "common/money.h"
#include "common/session.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/sqlerror.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include <cmath>

namespace qm::stock {

namespace {

// Built once, when the file's statics are set up. It is spliced into the detail copy as each
// line's pack size.
const QString kPack = PackSizeSql();

// True when the user has at least one UsrRight row of the stock count section whose column named
// by flag is non-zero. The flag is pasted into the SQL as a column name; callers here pass the
// fixed names SV, Edt and Dlt.
bool mayCount(const QSqlDatabase &db, int user, const char *flag)
{
    return CountRecords(db, QStringLiteral("UsrRight"), QStringLiteral("UID = ? AND Sect = ? AND COALESCE(%1, 0) <> 0").arg(QLatin1String(flag)),
                        {user, int(RightsSection::StockCount)})
           > 0;
}

// Every refusal here carries the error icon. When field is set, it names the input the message is
// about ("place", "packs", "units", "code").
Refusal refusal(const QString &message, const QString &title, const QString &field = {})
{
    return Refusal{message, title, field, MsgIcon::Error};
}

Refusal openAlready(qint64 number, const QString &place)
{
    return refusal(QStringLiteral("Count %1 of %2 is still open. Post it or discard it before starting another.").arg(number).arg(place),
                   QStringLiteral("Stock Count"));
}

Refusal countGone(qint64 number)
{
    return refusal(QStringLiteral("Count %1 does not exist any more.").arg(number), QStringLiteral("Stock Count"));
}

Refusal postedAlready(qint64 number)
{
    return refusal(QStringLiteral("Count %1 is posted: it cannot be changed. Correct it with another count.").arg(number),
                   QStringLiteral("Posted"));
}

// Whole packs and the loose units left, both with the sign of the figure.
std::pair<double, double> packsAndUnits(double loose, double pack)
{
    // A non-positive pack size is taken as 1, so the figure becomes whole packs with no loose
    // units.
    if (pack <= 0)
        pack = 1;
    // The figure is rounded to six places and the quotient to nine before truncating, so a
    // near-miss such as 35.9999999 / 12 keeps its pack: 36 of 12 gives 3 packs and 0. Truncation,
    // not floor, gives both parts the figure's sign: -25 of 12 gives -2 packs and -1 unit.
    const double rounded = std::round(loose * 1e6) / 1e6;
    const double packs = std::trunc(std::round(rounded / pack * 1e9) / 1e9);
    return {packs, std::round((rounded - packs * pack) * 1e6) / 1e6};
}

} // namespace

double CountLine::varianceValue() const
{
    // Cost is per pack, so the loose variance is turned back into packs before rounding to money.
    // With cost 24, pack 12 and a variance of -9 loose, the value is -18. Posting's total uses the
    // same formula in SQL.
    return RoundMoney(cost * varianceLoose() / (pack > 0 ? pack : 1));
}

QString PlaceName(const QSqlDatabase &db, qint64 place)
{
    // Place 0 is the main store and has no Sections row. A positive id with no row still gets a
    // name, such as "Section 7".
    if (place == 0)
        return QStringLiteral("Main Store");
    const QVariant name = scalar(db, QStringLiteral("SELECT SectionName FROM Sections WHERE SecID = ?"), {place});
    return name.isValid() ? name.toString() : QStringLiteral("Section %1").arg(place);
}

GridQuery CountPlaces()
{
    // ORDER BY 1 sorts on SecID, so the literal row 0 comes ahead of positive section ids. A
    // Sections row with id 0 is left out so the main store is not listed twice.
    return {QStringLiteral("SELECT 0 AS SecID, 'Main Store' AS SectionName UNION ALL "
                           "SELECT SecID, SectionName FROM Sections WHERE SecID <> 0 ORDER BY 1"),
            {}};
}

std::optional<qint64> OpenCountOf(const QSqlDatabase &db, qint64 place)
{
    const QVariant n = scalar(db, QStringLiteral("SELECT CntNo FROM StockCount WHERE SecID = ? AND Posted = 0"), {place});
    // No row gives an invalid value and a NULL number gives a null one; both mean the place has no
    // open count.
    if (!n.isValid() || n.isNull())
        return std::nullopt;
    return n.toLongLong();
}

bool IsOpeningCount(const QSqlDatabase &db, qint64 place)
{
    // Only posted counts matter here. An open or discarded first count therefore leaves the next
    // count the opening count too.
    return CountRecords(db, QStringLiteral("StockCount"), QStringLiteral("SecID = ? AND Posted = 1"), {place}) == 0;
}

CountStarted StartStockCount(const QSqlDatabase &db, qint64 place, int shift, int user, const QString &workstation,
                             const QDateTime &now)
{
    CountStarted started;
    // Negative places are refused outright. Place 0 needs no Sections row, but any positive place
    // must have one.
    if (place < 0 || (place > 0 && CountRecords(db, QStringLiteral("Sections"), QStringLiteral("SecID = ?"), {place}) == 0)) {
        started.refusal = refusal(QStringLiteral("Select a valid place to count please."), QStringLiteral("Place"), QStringLiteral("place"));
        return started;
    }
    // Starting needs the SV right of the stock count section.
    if (!mayCount(db, user, "SV")) {
        started.refusal = refusal(QStringLiteral("You have no right to start a stock count."), QStringLiteral("Rights"));
        return started;
    }
    // This check runs before the transaction, since a count with no items would have no line to
    // enter.
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM Stock")).toLongLong() == 0) {
        started.refusal = refusal(QStringLiteral("There are no stock items to count. Add them on the stock item screen first."),
                                  QStringLiteral("Stock Count"));
        return started;
    }
    try {
        Transaction tx(db);
        // The open-count test runs inside the transaction, so the test, the header and its lines
        // form one unit. Two tills that pass the test at the same moment are handled in the catch
        // below.
        if (const auto open = OpenCountOf(db, place)) {
            started.refusal = openAlready(*open, PlaceName(db, place));
            return started;
        }
        // Stored on the header as Opening 1 or 0.
        const bool opening = IsOpeningCount(db, place);
        // The count number is the one the database assigns as the header is inserted, read back
        // through RETURNING. The date and time are stored in separate columns.
        const qint64 number =
            scalar(db, QStringLiteral("INSERT INTO StockCount (SecID, Dat, CTime, SIT, UID, CompN, Posted, Opening) "
                                      "VALUES (?, ?, ?, ?, ?, ?, 0, ?) RETURNING CntNo"),
                   {place, now.date(), now.time(), shift, user, workstation, opening ? 1 : 0})
                .toLongLong();
        // Every item in serial order with what the place holds of it now.
        const QString held = place == 0 ? QStringLiteral("COALESCE(Stock.Qty, 0), COALESCE(Stock.Units, 0) FROM Stock")
                                        : QStringLiteral("COALESCE(b.Qty, 0), COALESCE(b.Units, 0) FROM Stock "
                                                         "LEFT JOIN StockBal b ON b.Code = Stock.Code AND b.SecID = ?");
        // Binds follow the placeholders: first the count number in the select list, then the place
        // in the StockBal join, which only the section form has.
        QVariantList binds{number};
        if (place != 0)
            binds << place;
        // Copies every Stock row in SNO order with its name, pack size and cost at this moment, so
        // later edits to an item do not change the expected figure. In a section, an item with no
        // StockBal row is expected at 0.
        execute(db, QStringLiteral("INSERT INTO StockCountDet (CntNo, SNO, Code, Name, Pack, Cost, ExpQty, ExpUnits) "
                                   "SELECT ?, Stock.SNO, Stock.Code, Stock.Name, %1, COALESCE(Stock.Cost, 0), %2 "
                                   "LEFT JOIN Units ON Units.UnID = Stock.UNID ORDER BY Stock.SNO")
                        .arg(kPack, held),
                binds);
        tx.commit();
        // Set only after commit, so a refusal or an exception leaves the number at 0.
        started.number = number;
    } catch (const SqlError &err) {
        // Another till started a count of the place at the same moment.
        if (Transaction::active(db) || err.kind() != SqlErrorKind::Duplicate)
            throw;
        // Only a duplicate error with no transaction left active gets this far. An open count
        // found for the place is then reported as an ordinary refusal naming its number. If no
        // open count turns up, the error is thrown on.
        if (const auto open = OpenCountOf(db, place)) {
            started.refusal = openAlready(*open, PlaceName(db, place));
            return started;
        }
        throw;
    }
    return started;
}

StockCount LoadStockCount(const QSqlDatabase &db, qint64 number)
{
    StockCount count;
    // One transaction covers the header and the lines, so both are read from the same state. A
    // missing count returns found false and no lines.
    Transaction tx(db);
    Query h(db);
    h.exec(QStringLiteral("SELECT c.CntNo, c.SecID, c.Dat, c.CTime, c.SIT, Shifts.ShiftName, c.UID, %1, c.Posted, c.PostDat, "
                          "c.PostTime, c.PostUID, %2, c.Opening FROM StockCount c LEFT JOIN Shifts ON Shifts.SIT = c.SIT "
                          "WHERE c.CntNo = ?")
               .arg(UserNameOf(QStringLiteral("c.UID")), UserNameOf(QStringLiteral("c.PostUID"))),
           {number});
    if (!h.next())
        return count;
    count.found = true;
    CountHeader &c = count.header;
    c.number = h.value(0).toLongLong();
    c.place = h.value(1).toLongLong();
    c.date = h.value(2).toDate();
    c.time = h.value(3).toTime();
    c.shift = h.value(4).toInt();
    c.shiftName = h.value(5).toString();
    c.user = h.value(6).toInt();
    c.userName = h.value(7).toString();
    c.posted = h.value(8).toInt() != 0;
    c.postDate = h.value(9).toDate();
    c.postTime = h.value(10).toTime();
    c.postUser = h.value(11).toInt();
    // An open count shows no poster name, whatever the PostUID column holds.
    c.postUserName = c.posted ? h.value(12).toString() : QString();
    c.opening = h.value(13).toInt() != 0;
    c.placeName = PlaceName(db, c.place);
    Query q(db);
    // The unit name comes from the current Stock item, so a line whose item was removed has an
    // empty unit. Name, pack and cost come from the line itself.
    q.exec(QStringLiteral("SELECT d.SNO, d.Code, d.Name, Units.UnitName, d.Pack, d.Cost, d.ExpQty, d.ExpUnits, d.CntQty, d.CntUnits, "
                          "d.PostQty, d.PostUnits, d.VarQty, d.VarUnits FROM StockCountDet d "
                          "LEFT JOIN Stock ON Stock.Code = d.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
                          "WHERE d.CntNo = ? ORDER BY d.SNO, d.Code"),
           {number});
    while (q.next()) {
        CountLine l;
        l.sno = q.value(0).toInt();
        l.code = q.value(1).toString();
        l.name = q.value(2).toString();
        l.unitName = q.value(3).toString();
        // A pack of 0 or below reads as 1, as in every other step here that splits figures.
        l.pack = q.value(4).toDouble() > 0 ? q.value(4).toDouble() : 1;
        l.cost = q.value(5).toDouble();
        l.expectedPacks = q.value(6).toDouble();
        l.expectedUnits = q.value(7).toDouble();
        // Either column being set marks the line as counted. The missing part then reads as 0,
        // which is how EnterCounted stores a single filled box.
        l.counted = !q.value(8).isNull() || !q.value(9).isNull();
        l.countedPacks = q.value(8).toDouble();
        l.countedUnits = q.value(9).toDouble();
        l.postedPacks = q.value(10).toDouble();
        l.postedUnits = q.value(11).toDouble();
        l.variancePacks = q.value(12).toDouble();
        l.varianceUnits = q.value(13).toDouble();
        count.lines << l;
    }
    tx.commit();
    return count;
}

Refusal EnterCounted(const QSqlDatabase &db, qint64 number, const QString &code, std::optional<double> packs,
                     std::optional<double> units)
{
    // With both boxes empty, the line goes back to uncounted: NULLs are written below.
    if (packs && units) {
        // checked below once the pack size is known
    } else if (packs || units) {
        // One box filled: the other counts as none.
        if (!packs)
            packs = 0;
        if (!units)
            units = 0;
    }
    // Packs are capped at 1e9, and both parts must be finite and not negative. Only variances
    // carry a sign.
    if (packs && (!std::isfinite(*packs) || *packs < 0 || *packs > 1e9))
        return refusal(QStringLiteral("Enter the whole packs counted, 0 or more."), QStringLiteral("Quantity"), QStringLiteral("packs"));
    if (units && (!std::isfinite(*units) || *units < 0))
        return refusal(QStringLiteral("Enter the loose units counted, 0 or more."), QStringLiteral("Quantity"), QStringLiteral("units"));
    Transaction tx(db);
    const Dialect &d = Dialect::of(db);
    // Shared with other entries, exclusive against the posting: an entry
    // either lands before the count is posted or is refused.
    Query head(db);
    // forShare lets entries run side by side but waits on a posting that holds the header for
    // update. An entry therefore lands before the posting reads the lines, or it sees Posted set.
    head.exec(QStringLiteral("SELECT Posted FROM StockCount WHERE CntNo = ?") + d.forShare(), {number});
    if (!head.next())
        return countGone(number);
    if (head.value(0).toInt() != 0)
        return postedAlready(number);
    // An invalid value means this count has no line for the item, as opposed to a line with a NULL
    // pack.
    const QVariant pack = scalar(db, QStringLiteral("SELECT Pack FROM StockCountDet WHERE CntNo = ? AND Code = ?"), {number, code});
    if (!pack.isValid())
        return refusal(QStringLiteral("Item %1 is not on this count.").arg(code), QStringLiteral("Item"), QStringLiteral("code"));
    const double size = pack.toDouble() > 0 ? pack.toDouble() : 1;
    // Loose units must stay below one pack: with pack 12, 11 is accepted and 12 refused. With a
    // pack of 1, any loose unit is refused, so such items are entered in packs only.
    if (units && *units > 0 && *units >= size)
        return refusal(size == 1 ? QStringLiteral("This item is counted in whole packs only.")
                                 : QStringLiteral("Loose units should be less than a pack (%1).").arg(QuantityText(size)),
                       QStringLiteral("Units"), QStringLiteral("units"));
    // A typed null double writes SQL NULL for an empty box. LoadStockCount and PostStockCount read
    // that as not counted.
    execute(db, QStringLiteral("UPDATE StockCountDet SET CntQty = ?, CntUnits = ? WHERE CntNo = ? AND Code = ?"),
            {packs ? QVariant(*packs) : QVariant(QMetaType::fromType<double>()),
             units ? QVariant(*units) : QVariant(QMetaType::fromType<double>()), number, code});
    tx.commit();
    return {};
}

CountPosted PostStockCount(const QSqlDatabase &db, qint64 number, int user, const QDateTime &now)
{
    CountPosted posted;
    const Dialect &d = Dialect::of(db);
    Transaction tx(db);
    Query head(db);
    // forUpdate holds the header against entries, a discard and a second posting until commit.
    // Every early return leaves the transaction uncommitted, so nothing is written.
    head.exec(QStringLiteral("SELECT Posted, SecID FROM StockCount WHERE CntNo = ?") + d.forUpdate(), {number});
    if (!head.next()) {
        posted.refusal = countGone(number);
        return posted;
    }
    if (head.value(0).toInt() != 0) {
        posted.refusal = postedAlready(number);
        return posted;
    }
    const qint64 place = head.value(1).toLongLong();
    // The Edt right is checked after the lock and the status tests, so a posted or missing count
    // is reported before a missing right.
    if (!mayCount(db, user, "Edt")) {
        posted.refusal = refusal(QStringLiteral("You have no right to post a stock count."), QStringLiteral("Rights"));
        return posted;
    }
    struct Counted {
        QString code;
        double loose = 0;
    };
    QList<Counted> counted;
    {
        Query q(db);
        // Only lines that were counted and whose item still exists in Stock are posted. Blank
        // lines keep the place's figure and stay out of the variance total.
        q.exec(QStringLiteral("SELECT d.Code, COALESCE(d.CntQty, 0), COALESCE(d.CntUnits, 0), d.Pack FROM StockCountDet d "
                              "INNER JOIN Stock ON Stock.Code = d.Code "
                              "WHERE d.CntNo = ? AND (d.CntQty IS NOT NULL OR d.CntUnits IS NOT NULL) ORDER BY d.Code"),
               {number});
        // The loose total uses the line's own pack: 3 packs and 5 units with pack 12 is 41.
        while (q.next())
            counted << Counted{q.value(0).toString(), q.value(1).toDouble() * (q.value(3).toDouble() > 0 ? q.value(3).toDouble() : 1)
                                                          + q.value(2).toDouble()};
    }
    if (counted.isEmpty()) {
        posted.refusal = refusal(QStringLiteral("No item is counted yet: enter what was counted before posting."),
                                 QStringLiteral("Stock Count"), QStringLiteral("code"));
        return posted;
    }
    QStringList codes;
    for (const Counted &c : std::as_const(counted))
        codes << c.code;
    // LockPlaceFigures gets no section for the main store and the place id otherwise.
    const std::optional<qint64> section = place == 0 ? std::nullopt : std::optional<qint64>(place);
    // The figures at posting, with every row the posting moves locked.
    const QMap<QString, PlaceFigure> figures = LockPlaceFigures(db, section, codes);
    Query write(db);
    write.prepare(QStringLiteral("UPDATE StockCountDet SET PostQty = ?, PostUnits = ?, VarQty = ?, VarUnits = ?, "
                                 "Pack = ?, Cost = COALESCE((SELECT Cost FROM Stock WHERE Stock.Code = ?), Cost) "
                                 "WHERE CntNo = ? AND Code = ?"));
    QList<StockMovement> moves;
    for (const Counted &c : std::as_const(counted)) {
        const PlaceFigure f = figures.value(c.code);
        // The figure held and the variance are both split with the pack size at posting, which is
        // also written back onto the line. For example, counted 41 against a figure of 50 with
        // pack 12 gives 4 packs 2 units held and a variance of 0 packs -9 units.
        const auto [heldPacks, heldUnits] = packsAndUnits(f.loose, f.pack);
        const auto [varPacks, varUnits] = packsAndUnits(c.loose - f.loose, f.pack);
        // Binds follow the placeholders. The code appears twice, once for the cost lookup and once
        // in WHERE, and the cost is refreshed from Stock when the item has one.
        write.run({heldPacks, heldUnits, varPacks, varUnits, f.pack, c.code, number, c.code});
        // Only non-zero variances become movements, but every counted line adds to itemsCounted.
        if (varPacks != 0 || varUnits != 0)
            moves << StockMovement{c.code, section, varPacks, varUnits};
        ++posted.itemsCounted;
    }
    // Movements are applied before Posted is set, all in the same transaction.
    ApplyStockMovements(db, moves);
    execute(db, QStringLiteral("UPDATE StockCount SET Posted = 1, PostDat = ?, PostTime = ?, PostUID = ? WHERE CntNo = ?"),
            {now.date(), now.time(), user, number});
    // This uses the same formula as CountLine::varianceValue, but it sums unrounded line values
    // and rounds once after commit. It can therefore differ by a cent from adding the rounded line
    // values.
    posted.varianceValue =
        scalar(db, QStringLiteral("SELECT SUM(Cost * (VarQty * Pack + VarUnits) / Pack) FROM StockCountDet "
                                  "WHERE CntNo = ? AND (CntQty IS NOT NULL OR CntUnits IS NOT NULL) AND Pack > 0"),
               {number})
            .toDouble();
    tx.commit();
    posted.varianceValue = RoundMoney(posted.varianceValue);
    return posted;
}

Refusal DiscardStockCount(const QSqlDatabase &db, qint64 number, int user)
{
    Transaction tx(db);
    Query head(db);
    head.exec(QStringLiteral("SELECT Posted FROM StockCount WHERE CntNo = ?") + Dialect::of(db).forUpdate(), {number});
    if (!head.next())
        return countGone(number);
    if (head.value(0).toInt() != 0)
        return postedAlready(number);
    // Discarding needs the Dlt right; the status is checked first, as in posting.
    if (!mayCount(db, user, "Dlt"))
        return refusal(QStringLiteral("You have no right to discard a stock count."), QStringLiteral("Rights"));
    // The lines are deleted before the header. The header delete repeats the Posted = 0 test on
    // top of the locked check above.
    execute(db, QStringLiteral("DELETE FROM StockCountDet WHERE CntNo = ?"), {number});
    execute(db, QStringLiteral("DELETE FROM StockCount WHERE CntNo = ? AND Posted = 0"), {number});
    tx.commit();
    return {};
}

GridQuery CountList(const QDate &from, const QDate &to, std::optional<qint64> place)
{
    // Both dates are inclusive. With no place given, counts of every place are listed.
    QVariantList binds{from, to};
    QString where = QStringLiteral("c.Dat >= ? AND c.Dat <= ?");
    if (place) {
        where += QStringLiteral(" AND c.SecID = ?");
        binds << *place;
    }
    // VarValue sums cost × packs of variance over lines with a positive pack. An open count has
    // NULL variances on every line, so its value comes out NULL, not 0. Place falls back to an
    // empty name when the section row is gone.
    return {QStringLiteral("SELECT c.CntNo, CASE WHEN c.SecID = 0 THEN 'Main Store' ELSE COALESCE(Sections.SectionName, '') END AS Place, "
                           "c.Dat, CASE WHEN c.Posted = 1 THEN 'Posted' ELSE 'Open' END AS State, c.PostDat, "
                           "(SELECT COUNT(*) FROM StockCountDet d WHERE d.CntNo = c.CntNo "
                           "AND (d.CntQty IS NOT NULL OR d.CntUnits IS NOT NULL)) AS Counted, "
                           "(SELECT SUM(d.Cost * (d.VarQty * d.Pack + d.VarUnits) / d.Pack) FROM StockCountDet d "
                           "WHERE d.CntNo = c.CntNo AND d.Pack > 0) AS VarValue "
                           "FROM StockCount c LEFT JOIN Sections ON Sections.SecID = c.SecID WHERE ")
                + where + QStringLiteral(" ORDER BY c.CntNo DESC"),
            binds};
}

// Sorted as the count screen lists lines, by SNO and then code, so the paper sheet and the screen
// match.
GridQuery CountSheet(qint64 number)
{
    // Blank: what the program expects is left off, so the shelf is counted as it is.
    return {QStringLiteral("SELECT d.Code, d.Name, Units.UnitName, '' AS Packs, '' AS Units "
                           "FROM StockCountDet d LEFT JOIN Stock ON Stock.Code = d.Code LEFT JOIN Units ON Units.UnID = Stock.UNID "
                           "WHERE d.CntNo = ? ORDER BY d.SNO, d.Code"),
            {number}};
}

} // namespace qm::stock
