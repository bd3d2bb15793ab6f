/*
 * Reads the payment methods, an invoice's amount due and its payments, and holds the payment
 * panel's draft. PaymentDraft keeps the amount left at opening, a list of shares, and two parallel
 * lists: the entries and the share each entry paid. currentShare walks the shares to find the
 * first one not yet settled to within half a money unit, and add books a new entry against it.
 * PaymentLines and SummarisePayments turn entries into receipt text and totals. Nothing here
 * writes to the database.
 */
#include "sales/payments.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/money.h"
#include "db/query.h"
#include <algorithm>
#include <cmath>

namespace qm::sales {

QList<PayMethod> PayMethods(const QSqlDatabase &db)
{
    QList<PayMethod> methods;
    Query q(db);
    // Ordered by PMID. PaymentDraft::add takes an index into this list. A NULL InDrawer counts as
    // not in the drawer.
    q.exec(QStringLiteral("SELECT PMID, MethodName, COALESCE(InDrawer, 0) FROM PayMethod ORDER BY PMID"));
    while (q.next())
        methods << PayMethod{q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toInt() != 0};
    return methods;
}

AmountDue InvoiceAmountDue(const QSqlDatabase &db, qint64 invNo)
{
    AmountDue a;
    Query q(db);
    // Total plus tax minus discount, with NULL parts as 0. The subquery gives 0 when there are no
    // payments.
    q.exec(QStringLiteral("SELECT COALESCE(Cancelled, 0), COALESCE(NTotal, 0) + COALESCE(Stax, 0) - COALESCE(Disc, 0), "
                          "(SELECT COALESCE(SUM(Amount), 0) FROM Payment WHERE Payment.InvNo = InvM.InvNo) "
                          "FROM InvM WHERE InvNo = ?"),
           {invNo});
    // An unknown invoice gives found false and every amount 0.
    if (!q.next())
        return a;
    a.found = true;
    a.cancelled = q.value(0).toInt() != 0;
    // The due is rounded with RoundMoneyUnit and the paid amount with RoundMoney. Left is their
    // difference, negative when more was paid than is due.
    a.due = RoundMoneyUnit(q.value(1).toDouble());
    a.paid = RoundMoney(q.value(2).toDouble());
    a.left = RoundMoney(a.due - a.paid);
    return a;
}

QList<PaymentEntry> InvoicePayments(const QSqlDatabase &db, qint64 invNo)
{
    QList<PaymentEntry> payments;
    Query q(db);
    // The LEFT JOIN keeps a payment whose method is gone, with an empty name and not in the
    // drawer.
    q.exec(QStringLiteral("SELECT Payment.PMID, COALESCE(PayMethod.MethodName, ''), COALESCE(PayMethod.InDrawer, 0), "
                          "Payment.Amount, Payment.Tendered FROM Payment LEFT JOIN PayMethod ON PayMethod.PMID = Payment.PMID "
                          "WHERE Payment.InvNo = ? ORDER BY Payment.PayID"),
           {invNo});
    while (q.next())
        payments << PaymentEntry{q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toInt() != 0,
                                 q.value(3).toDouble(), q.value(4).toDouble()};
    return payments;
}

namespace {

Refusal panelRefusal(const QString &message)
{
    // Every refusal of the draft names the amount field under the title Payment.
    return Refusal{message, QStringLiteral("Payment"), QStringLiteral("amount"), MsgIcon::Warning};
}

// A typed amount: a plain number, not negative, with no more decimals than
// the café's money.
bool parseAmount(const QString &typed, double *value)
{
    // Commas are dropped as thousands separators before parsing, so "1,000.50" reads as 1000.50.
    // With two money places, "12.345" is refused for its third decimal.
    const QString text = QString(typed).remove(QLatin1Char(',')).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > 1e12)
        return false;
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && text.size() - point - 1 > MoneyPlaces())
        return false;
    *value = v;
    return true;
}

} // namespace

PaymentDraft::PaymentDraft(QList<PayMethod> methods, double left) : m_methods(std::move(methods)), m_left(RoundMoney(left))
{
    // The panel starts with one share holding the whole amount left.
    m_shares = {m_left};
}

double PaymentDraft::remaining() const
{
    double paid = 0;
    // Money given back counts as a negative amount. A result within half a unit counts as exactly
    // 0, which lets covered() compare with 0.
    for (const PaymentEntry &e : m_entries)
        paid += e.amount;
    const double r = RoundMoney(m_left - paid);
    return std::abs(r) < HalfMoneyUnit() ? 0 : r;
}

bool PaymentDraft::covered() const { return remaining() == 0; }

Refusal PaymentDraft::setShares(int n)
{
    // The checks run in order: payments already taken, n outside 1..50, then nothing to share. A
    // single share is allowed even when nothing or less than nothing is left.
    if (!m_entries.isEmpty())
        return panelRefusal(QStringLiteral("Shares are set before the first payment: remove the payments taken to change them."));
    if (n < 1 || n > 50)
        return panelRefusal(QStringLiteral("The bill can be split into 1 to 50 shares."));
    if (m_left <= 0 && n > 1)
        return panelRefusal(QStringLiteral("Nothing is left to pay: there is nothing to share."));
    m_shares.clear();
    // Each share to the currency's smallest unit, rounded down, so that the
    // last one, which takes what is left, is never less than the others by
    // more than the rounding.
    const double unit = MoneyDecimals() == 0 ? 1 : std::pow(10.0, -MoneyDecimals());
    // Example: 100.00 in 3 shares with a unit of 0.01 gives 33.33, 33.33 and 33.34. The 1e-9 keeps
    // a quotient that floating point leaves just below a whole number from losing a unit.
    const double share = std::floor(m_left / n / unit + 1e-9) * unit;
    double given = 0;
    for (int i = 0; i < n - 1; ++i) {
        m_shares << RoundMoney(share);
        given += RoundMoney(share);
    }
    m_shares << RoundMoney(m_left - given);
    return {};
}

double PaymentDraft::paidOfShare(int share) const
{
    double paid = 0;
    // m_entryShare runs parallel to m_entries, so index i in one matches index i in the other.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entryShare.at(i) == share)
            paid += m_entries.at(i).amount;
    return paid;
}

int PaymentDraft::currentShare() const
{
    // A share counts as settled once its payments are within half a unit of it. All settled gives
    // shares().
    for (int i = 0; i < m_shares.size(); ++i)
        if (std::abs(m_shares.at(i) - paidOfShare(i)) >= HalfMoneyUnit())
            return i;
    return m_shares.size();
}

double PaymentDraft::shareRemaining() const
{
    const int share = currentShare();
    // Once every share is settled there is nothing left to pay.
    if (share >= m_shares.size())
        return 0;
    return RoundMoney(m_shares.at(share) - paidOfShare(share));
}

Refusal PaymentDraft::add(int index, const QString &typed)
{
    if (index < 0 || index >= m_methods.size())
        return panelRefusal(QStringLiteral("Choose how this payment is made."));
    const PayMethod &m = m_methods.at(index);
    const int share = currentShare();
    if (share >= m_shares.size())
        return panelRefusal(QStringLiteral("The bill is paid: press Enter to receive it."));
    // Negative only for a single share opened with a negative left, since setShares refuses to
    // split such an amount.
    const double rest = shareRemaining();
    PaymentEntry e{m.id, m.name, m.inDrawer, 0, 0};
    if (rest < 0) {
        // Money given back is given in full, in cash.
        if (!m.inDrawer)
            return panelRefusal(QStringLiteral("%1 is given back from the drawer: choose a cash method.").arg(MoneyText(-rest)));
        if (!typed.trimmed().isEmpty())
            return panelRefusal(QStringLiteral("%1 is given back in full: leave the amount empty.").arg(MoneyText(-rest)));
        // The whole excess is booked as a negative amount with nothing tendered.
        e.amount = rest;
    } else if (typed.trimmed().isEmpty()) {
        // An empty amount pays exactly what is left of the share.
        e.amount = e.tendered = rest;
    } else {
        double value = 0;
        if (!parseAmount(typed, &value))
            return panelRefusal(QStringLiteral("Type the amount as a number with at most %1 decimals.").arg(MoneyPlaces()));
        value = RoundMoney(value);
        if (value == 0)
            return panelRefusal(QStringLiteral("A payment of nothing is not taken."));
        // Cash keeps what was handed over in tendered and pays at most what is left. For example,
        // 500 typed against 450 left books 450 paid and 500 tendered.
        if (m.inDrawer) {
            e.tendered = value;
            e.amount = std::min(value, rest);
        } else {
            // The value is already rounded, so anything above what is left is refused.
            if (value - rest >= HalfMoneyUnit())
                return panelRefusal(QStringLiteral("%1 takes at most what is left to pay (%2).").arg(m.name, MoneyText(rest)));
            e.amount = e.tendered = value;
        }
    }
    // Both lists grow together, which keeps them the same length.
    m_entries << e;
    m_entryShare << share;
    return {};
}

void PaymentDraft::removeLast()
{
    // With no entries, nothing happens. Removing an entry can move currentShare back to an earlier
    // share.
    if (m_entries.isEmpty())
        return;
    m_entries.removeLast();
    m_entryShare.removeLast();
}

QStringList PaymentLines(const QList<PaymentEntry> &payments)
{
    QStringList lines;
    for (const PaymentEntry &p : payments) {
        // A negative amount is money given back. Cash with a different tendered amount shows the
        // change. Everything else shows just the method and the amount.
        if (p.amount < 0)
            lines << QStringLiteral("%1 given back %2").arg(p.methodName, MoneyText(-p.amount));
        else if (p.inDrawer && p.tendered != p.amount)
            lines << QStringLiteral("%1 %2 (tendered %3, change %4)")
                         .arg(p.methodName, MoneyText(p.amount), MoneyText(p.tendered), MoneyText(p.change()));
        else
            lines << QStringLiteral("%1 %2").arg(p.methodName, MoneyText(p.amount));
    }
    return lines;
}

PaidSummary SummarisePayments(const QList<PaymentEntry> &payments)
{
    PaidSummary s;
    for (const PaymentEntry &p : payments) {
        // Methods are matched by name, so two methods with the same name share one total.
        auto it = std::find_if(s.byMethod.begin(), s.byMethod.end(), [&](const auto &m) { return m.first == p.methodName; });
        if (it == s.byMethod.end())
            s.byMethod.append({p.methodName, p.amount});
        else
            it->second = RoundMoney(it->second + p.amount);
        // Only positive cash entries add to tendered and change; money given back does not.
        if (p.inDrawer && p.amount > 0) {
            s.tendered = RoundMoney(s.tendered + p.tendered);
            s.change = RoundMoney(s.change + p.change());
        }
    }
    return s;
}

} // namespace qm::sales
