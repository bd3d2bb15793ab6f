/*
 * Keeps the purchase card apart from its screen: numbering, turning the supplier box into a
 * supplier's number, reading and checking the supplier's invoice, finding cards that share an
 * invoice number, the save and the load, and the grids of saved cards and of the purchase/issue
 * list. SavePurchase refuses first on the supplier and the invoice, then passes SaveCard, with the
 * purchase rules, a CardHeader whose place is the supplier's number. LoadPurchase hands LoadCard a
 * callback that reads the header with PurchaseCardHeader, so the screen gets the header, the line
 * count and the stamp in one result.
 */
#include "stock/purchase.h"
#include "stock/cardsave.h"
#include "accounts/supplierledger.h"
#include "common/format.h"
#include "common/limits.h"
#include "db/query.h"
#include <QLocale>
#include <QRegularExpression>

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
    // Only a whole number in NumberRange is taken as a supplier: a name typed here is refused as a
    // supplier that does not exist, the same as an unknown number.
    if (!ParseWholeNumber(t, NumberRange, sid) || !accounts::SupplierExists(db, sid))
        return {QStringLiteral("Supplier with ID : %1 does not exist.").arg(t), QStringLiteral("Supplier"), QStringLiteral("supplier"),
                MsgIcon::Error};
    return {};
}

Refusal NoSupplierFound(const QString &typed)
{
    // The message follows what was typed, always as a warning where SupplierOf gives errors:
    // nothing (no supplier yet), a whole number (no such number), else the start of a name.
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

Refusal ReadInvoiceDate(const QString &typed, const QDate &today, QDate &day)
{
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        day = QDate();
        return {};
    }
    static const QRegularExpression separators(QStringLiteral("[-/. ]+"));
    // Runs of separators count once, so "5 / 3 / 24" splits into three parts; any other count of
    // parts is refused.
    const QStringList parts = t.split(separators, Qt::SkipEmptyParts);
    QDate read;
    if (parts.size() == 3) {
        bool dayOk = false, monthOk = false, yearOk = false;
        const int d = parts[0].toInt(&dayOk);
        int month = parts[1].toInt(&monthOk);
        // Skipped when the month is a number; otherwise it is matched against the C locale's short
        // and long month names, letter case aside, so "mar" and "March" both give 3.
        for (int m = 1; m <= 12 && !monthOk; ++m)
            for (const QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat})
                if (parts[1].compare(QLocale::c().monthName(m, f), Qt::CaseInsensitive) == 0) {
                    month = m;
                    monthOk = true;
                }
        int year = parts[2].toInt(&yearOk);
        // Two figures get 2000 added, so "24" becomes 2024; four figures stand as typed, and any
        // other length is refused.
        if (parts[2].size() == 2)
            year += 2000;
        else if (parts[2].size() != 4)
            yearOk = false;
        // A month of 13, or day 31 of month 2, makes an invalid date and so the refusal below.
        if (dayOk && monthOk && yearOk)
            read = QDate(year, month, d);
    }
    if (!read.isValid())
        return {QStringLiteral("\"%1\" is not a day. Type the invoice date as day-month-year, for example 05-03-2024 or 05-Mar-2024.")
                    .arg(t),
                QStringLiteral("Inv. Date"), QStringLiteral("invoiceDate"), MsgIcon::Error};
    // The number is passed empty so that only the date rules apply; `day` is written only once
    // every check has passed.
    if (const Refusal r = CheckSupplierInvoice(QString(), read, today); r.refused())
        return r;
    day = read;
    return {};
}

Refusal CheckSupplierInvoice(const QString &number, const QDate &date, const QDate &today)
{
    // The length is counted after trimming, so surrounding spaces never push a number past
    // SupplierInvoiceLength.
    if (number.trimmed().size() > SupplierInvoiceLength)
        return {QStringLiteral("A supplier's invoice number has at most %1 characters.").arg(SupplierInvoiceLength),
                QStringLiteral("Supp. Inv #"), QStringLiteral("supplierInvoice"), MsgIcon::Error};
    // An invalid date, meaning no date, passes both date rules; the ten-year bound is strict, so a
    // date exactly ten years back is taken and the day before it refused.
    if (date.isValid() && date > today)
        return {QStringLiteral("The supplier's invoice date %1 is after today.").arg(DateText(date)), QStringLiteral("Inv. Date"),
                QStringLiteral("invoiceDate"), MsgIcon::Error};
    // Ten years back is no invoice being entered now, but a slip in the year.
    if (date.isValid() && date < today.addYears(-10))
        return {QStringLiteral("The supplier's invoice date %1 is more than ten years ago.").arg(DateText(date)),
                QStringLiteral("Inv. Date"), QStringLiteral("invoiceDate"), MsgIcon::Error};
    return {};
}

QList<qint64> CardsWithSupplierInvoice(const QSqlDatabase &db, qint64 sid, const QString &number, qint64 self)
{
    QList<qint64> cards;
    const QString n = number.trimmed();
    // A blank number returns at once, so cards without an invoice number are never matched with
    // each other.
    if (n.isEmpty())
        return cards;
    Query q(db);
    // Both sides are trimmed and lowered: a typed " AB12" matches a stored "ab12 ".
    q.exec(QStringLiteral("SELECT Crd FROM PurchM WHERE SID = ? AND LOWER(TRIM(SupInvNo)) = LOWER(?) AND Crd <> ? ORDER BY Crd"),
           {sid, n, self});
    while (q.next())
        cards << q.value(0).toLongLong();
    return cards;
}

QList<SupplierInvoiceCard> FindSupplierInvoice(const QSqlDatabase &db, const QString &number)
{
    QList<SupplierInvoiceCard> cards;
    const QString n = number.trimmed();
    if (n.isEmpty())
        return cards;
    Query q(db);
    // The LEFT JOIN keeps a card whose supplier row is missing, with an empty supplier name.
    q.exec(QStringLiteral("SELECT PurchM.Crd, PurchM.SID, Supplier.Name, PurchM.SupInvNo, PurchM.Dat, PurchM.SupInvDat FROM PurchM "
                          "LEFT JOIN Supplier ON Supplier.SID = PurchM.SID WHERE LOWER(TRIM(PurchM.SupInvNo)) = LOWER(?) "
                          "ORDER BY PurchM.Crd"),
           {n});
    while (q.next())
        cards << SupplierInvoiceCard{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                                     q.value(4).toDate(), q.value(5).toDate()};
    return cards;
}

PurchaseSaved SavePurchase(const QSqlDatabase &db, const PurchaseHeader &h, const QString &key)
{
    PurchaseSaved saved;
    qint64 sid = 0;
    // The supplier and the invoice are checked here, against today's date, before SaveCard is
    // reached.
    saved.refusal = SupplierOf(db, h.supplier, sid);
    if (saved.refusal.refused())
        return saved;
    saved.refusal = CheckSupplierInvoice(h.supplierInvoice, h.supplierInvoiceDate, QDate::currentDate());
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
    card.supplierInvoice = h.supplierInvoice;
    card.supplierInvoiceDate = h.supplierInvoiceDate;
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
    // The supplier's invoice fields come from PurchM itself, joined on the card; a card missing
    // from either side loads as not found.
    q.exec(QStringLiteral("SELECT QPurchM.Crd, QPurchM.SID, QPurchM.Name, QPurchM.Address, QPurchM.Dat, QPurchM.PTime, QPurchM.Terms, "
                          "QPurchM.SIT, QPurchM.ShiftName, PurchM.SupInvNo, PurchM.SupInvDat FROM QPurchM "
                          "INNER JOIN PurchM ON PurchM.Crd = QPurchM.Crd WHERE QPurchM.Crd = ?"),
           {card});
    if (!q.next())
        return l;
    l.found = true;
    l.card = q.value(0).toLongLong();
    l.sid = q.value(1).toLongLong();
    l.supplierName = q.value(2).toString();
    l.address = q.value(3).toString();
    l.date = q.value(4).toDate();
    l.time = CardTime(q.value(5));
    // Terms of 2 mean credit; any other value reads as not on credit.
    l.onCredit = q.value(6).toInt() == 2;
    l.shift = q.value(7).toInt();
    l.shiftName = q.value(8).toString();
    l.supplierInvoice = q.value(9).toString();
    l.supplierInvoiceDate = q.value(10).toDate();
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
    // COALESCE gives 0 for a card with no lines.
    return scalar(db, QStringLiteral("SELECT COALESCE(SUM(Net), 0) FROM Purchase WHERE Crd = ?"), {card}).toDouble();
}

GridQuery PurchaseIssueList(bool issued, const QDate &from, const QDate &to)
{
    // Both lists take the days from `from` to `to`, both ends included, ordered by date, card and
    // line; the purchase list carries an eighth column, the supplier's invoice number.
    if (issued)
        return {QStringLiteral("SELECT IssueM.IDat, Issued.Code, Issued.Name, Issued.Cost, Issued.Qty, Issued.Units, Issued.Net "
                               "FROM IssueM INNER JOIN Issued ON IssueM.IID = Issued.IID WHERE IssueM.IDat >= ? AND IssueM.IDat <= ? "
                               "ORDER BY IssueM.IDat, IssueM.IID, Issued.SNO"),
                {from, to}};
    return {QStringLiteral("SELECT PurchM.Dat, Purchase.Code, Purchase.Name, Purchase.Cost, Purchase.Qty, Purchase.Units, Purchase.Net, "
                           "PurchM.SupInvNo FROM Purchase INNER JOIN PurchM ON Purchase.Crd = PurchM.Crd WHERE PurchM.Dat >= ? AND PurchM.Dat <= ? "
                           "ORDER BY PurchM.Dat, PurchM.Crd, Purchase.SNO"),
            {from, to}};
}

GridQuery PurchaseCardReport(qint64 card)
{
    return {QStringLiteral("SELECT SNO, Code, Name, Cost, Qty, Net, Units FROM Purchase WHERE Crd = ? ORDER BY SNO"), {card}};
}

} // namespace qm::stock
