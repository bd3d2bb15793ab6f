/*
 * Builds the takings of a period: the sale figures, then payments and refunds summed per payment
 * method, per user and per shift, then the sales whose bills are still not covered. The period
 * helper writes the date and shift condition for whichever table a query reads, so a payment is
 * filtered on its invoice's InvM day and shift while a refund is filtered on RefundM's own.
 * paymentsBy and refundsBy run one grouped query each and pass every group to a callback that adds
 * it into a QMap keyed by id, so each resulting list comes out in ascending id order. TakingsLines
 * flattens a Takings into section, item, count and amount rows, and CashOverShort and its text
 * compare a counted drawer with the cash expected.
 */
#include "salesreports/takings.h"
#include "common/format.h"
#include "common/money.h"
#include "db/query.h"
#include <QMap>
#include <cmath>

namespace qm::salesreports {

namespace {

// The period's condition on a table with Dat and SIT, with its values.
struct Period {
    // Begins with a space so it can be appended straight after "WHERE"; the binds follow the order
    // of its placeholders.
    QString sql;
    QVariantList binds;
};
Period period(const TakingsFilter &f, const QString &table)
{
    // The table name goes into the column names so one filter serves InvM and RefundM alike; with
    // from equal to to, the condition covers that single day.
    Period p{QStringLiteral(" %1.Dat >= ? AND %1.Dat <= ?").arg(table), {f.from, f.to}};
    // Shift 0 adds neither a condition nor a bind; otherwise the SIT placeholder comes after the
    // two dates, as its value does in binds.
    if (f.shift) {
        p.sql += QStringLiteral(" AND %1.SIT = ?").arg(table);
        p.binds << f.shift;
    }
    return p;
}

// The payments of the period's invoices, grouped by one column.
void paymentsBy(const QSqlDatabase &db, const TakingsFilter &f, const QString &column,
                const std::function<void(const QVariant &key, qint64 count, double amount, double tendered, double change)> &take)
{
    const Period p = period(f, QStringLiteral("InvM"));
    Query q(db);
    // The column is both the first value selected and the GROUP BY key, so value 0 of each row is
    // the group. Filtering on InvM's Dat and SIT makes a payment count on its invoice's day and
    // shift.
    q.exec(QStringLiteral("SELECT %1, COUNT(*), COALESCE(SUM(Payment.Amount), 0), COALESCE(SUM(Payment.Tendered), 0), "
                          "COALESCE(SUM(Payment.ChangeGiven), 0) FROM Payment INNER JOIN InvM ON InvM.InvNo = Payment.InvNo "
                          "WHERE").arg(column)
               + p.sql + QStringLiteral(" GROUP BY %1").arg(column),
           p.binds);
    // One callback call per group: key, number of payment rows, and the summed amount, tendered
    // and change.
    while (q.next())
        take(q.value(0), q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble());
}

// The period's refunds, grouped by one column.
void refundsBy(const QSqlDatabase &db, const TakingsFilter &f, const QString &column,
               const std::function<void(const QVariant &key, qint64 count, double amount)> &take)
{
    const Period p = period(f, QStringLiteral("RefundM"));
    Query q(db);
    // Refunds have their own Dat and SIT, so no invoice join is needed.
    q.exec(QStringLiteral("SELECT %1, COUNT(*), COALESCE(SUM(RefundM.Amount), 0) FROM RefundM WHERE").arg(column) + p.sql
               + QStringLiteral(" GROUP BY %1").arg(column),
           p.binds);
    while (q.next())
        take(q.value(0), q.value(1).toLongLong(), q.value(2).toDouble());
}

QString countText(qint64 n) { return QString::number(n); }

} // namespace

// The difference is passed through RoundMoney, so amount 100.10 and refunded 20.05 give the
// rounded 80.05.
double MethodTakings::net() const { return RoundMoney(amount - refunded); }

Takings TakingsOf(const QSqlDatabase &db, const TakingsFilter &f)
{
    Takings t;
    // No method filter here, so these are the same sale figures the other screens read for the
    // period and shift.
    t.sales = SaleFiguresOf(db, f.from, f.to, f.shift);

    // Every method, those not used too, so the cashier sees each one.
    QMap<qint64, MethodTakings> methods;
    {
        Query q(db);
        // Seeded from PayMethod first so a method with no payments still shows with zero counts; a
        // NULL InDrawer counts as not in the drawer.
        q.exec(QStringLiteral("SELECT PMID, MethodName, COALESCE(InDrawer, 0) FROM PayMethod ORDER BY PMID"));
        while (q.next())
            methods.insert(q.value(0).toLongLong(), MethodTakings{q.value(0).toLongLong(), q.value(1).toString().trimmed(),
                                                                  q.value(2).toInt() != 0});
    }
    paymentsBy(db, f, QStringLiteral("Payment.PMID"), [&](const QVariant &key, qint64 n, double amount, double tendered, double change) {
        // operator[] makes a new entry for a PMID that PayMethod lacks, with an empty name and
        // inDrawer false; its id is set here for the fallback name.
        MethodTakings &m = methods[key.toLongLong()];
        m.id = key.toLongLong();
        m.payments += n;
        m.amount += amount;
        m.tendered += tendered;
        m.change += change;
    });
    refundsBy(db, f, QStringLiteral("RefundM.PMID"), [&](const QVariant &key, qint64 n, double amount) {
        MethodTakings &m = methods[key.toLongLong()];
        m.id = key.toLongLong();
        m.refunds += n;
        m.refunded += amount;
    });
    // Each method's sums are rounded before they are added into the totals, which are rounded once
    // more after the loop.
    for (MethodTakings &m : methods) {
        if (m.name.isEmpty())
            m.name = QStringLiteral("Method %1").arg(m.id);
        for (double *v : {&m.amount, &m.tendered, &m.change, &m.refunded})
            *v = RoundMoney(*v);
        t.payments += m.payments;
        t.paid += m.amount;
        t.refunds += m.refunds;
        t.refunded += m.refunded;
        // Only drawer methods add to the expected cash: cash payments of 500 with 50 refunded add
        // 450.
        if (m.inDrawer)
            t.cashExpected += m.amount - m.refunded;
    }
    // QMap yields values in ascending key order, so the methods come out by number.
    t.methods = methods.values();
    t.paid = RoundMoney(t.paid);
    t.refunded = RoundMoney(t.refunded);
    t.cashExpected = RoundMoney(t.cashExpected);

    // By user: who took the payments and gave the refunds.
    QMap<qint64, PersonTakings> users;
    // Tendered and change are not kept per user.
    paymentsBy(db, f, QStringLiteral("Payment.UID"), [&](const QVariant &key, qint64 n, double amount, double, double) {
        PersonTakings &u = users[key.toLongLong()];
        u.payments += n;
        u.amount += amount;
    });
    refundsBy(db, f, QStringLiteral("RefundM.UID"), [&](const QVariant &key, qint64, double amount) {
        users[key.toLongLong()].refunded += amount;
    });
    // Each user's name costs one more query; a missing or blank name becomes "User <id>".
    for (auto it = users.begin(); it != users.end(); ++it) {
        it->id = it.key();
        it->name = scalar(db, QStringLiteral("SELECT Name FROM USR WHERE UID = ?"), {it.key()}).toString().trimmed();
        if (it->name.isEmpty())
            it->name = QStringLiteral("User %1").arg(it.key());
        it->amount = RoundMoney(it->amount);
        it->refunded = RoundMoney(it->refunded);
    }
    t.users = users.values();

    // By shift: each shift's sales as the sale figures count them.
    QMap<qint64, ShiftTakings> shifts;
    {
        // Seeded from every invoice in the period, cancelled ones too, so a shift with invoices
        // but no payments is still listed; a NULL SIT is grouped as 0.
        const Period p = period(f, QStringLiteral("InvM"));
        Query q(db);
        q.exec(QStringLiteral("SELECT DISTINCT COALESCE(InvM.SIT, 0) FROM InvM WHERE") + p.sql, p.binds);
        while (q.next())
            shifts[q.value(0).toLongLong()];
    }
    // COALESCE maps a NULL shift to 0, the same key the seeding used, so such payments and refunds
    // fall into one entry.
    paymentsBy(db, f, QStringLiteral("COALESCE(InvM.SIT, 0)"), [&](const QVariant &key, qint64, double amount, double, double) {
        shifts[key.toLongLong()].paid += amount;
    });
    refundsBy(db, f, QStringLiteral("COALESCE(RefundM.SIT, 0)"), [&](const QVariant &key, qint64, double amount) {
        shifts[key.toLongLong()].refunded += amount;
    });
    for (auto it = shifts.begin(); it != shifts.end(); ++it) {
        it->id = it.key();
        it->name = scalar(db, QStringLiteral("SELECT ShiftName FROM Shifts WHERE SIT = ?"), {it.key()}).toString().trimmed();
        if (it->name.isEmpty())
            it->name = QStringLiteral("Shift %1").arg(it.key());
        // Each shift's invoice count and sold are read again through SaleFiguresOf, so they agree
        // with the period's sale figures for that shift.
        const SaleFigures s = SaleFiguresOf(db, f.from, f.to, it.key());
        it->invoices = s.invoices;
        it->sold = s.sold;
        it->paid = RoundMoney(it->paid);
        it->refunded = RoundMoney(it->refunded);
    }
    t.shifts = shifts.values();

    // Open invoices: sales whose bill (as the sale figures make it) their
    // payments have not covered yet. A bill merged into another is paid there.
    {
        const Period p = period(f, QStringLiteral("InvM"));
        Query q(db);
        // The bill is the same sum SaleFigures uses; the subquery adds up every payment of the
        // invoice, whatever its date. Merged invoices are left out, their bill being paid where
        // they were merged.
        q.exec(QStringLiteral("SELECT COALESCE(NTotal, 0) + COALESCE(Stax, 0) + COALESCE(ServiceCh, 0) - COALESCE(Disc, 0), "
                              "(SELECT COALESCE(SUM(Amount), 0) FROM Payment WHERE Payment.InvNo = InvM.InvNo) FROM InvM WHERE")
                   + p.sql + QStringLiteral(" AND ") + SaleCondition() + QStringLiteral(" AND InvM.MergedInto IS NULL"),
               p.binds);
        const double half = HalfMoneyUnit();
        while (q.next()) {
            // The bill is made whole before the payments are taken off; a remainder below half a
            // unit, or an overpaid bill with a negative remainder, is not counted as open.
            const double left = RoundMoney(RoundMoneyUnit(q.value(0).toDouble()) - q.value(1).toDouble());
            if (left >= half) {
                ++t.openInvoices;
                t.openAmount += left;
            }
        }
        t.openAmount = RoundMoney(t.openAmount);
    }
    return t;
}

// Rows come in a fixed order: sales, cancelled, refunds, payments, by user, by shift, drawer,
// open; rows without a count carry an empty string.
QList<QVariantList> TakingsLines(const Takings &t)
{
    QList<QVariantList> rows;
    auto add = [&](const QString &section, const QString &item, const QString &count, double amount) {
        rows << QVariantList{section, item, count, amount};
    };
    const QString sales = QStringLiteral("Sales");
    add(sales, QStringLiteral("Total"), countText(t.sales.invoices), t.sales.total);
    add(sales, QStringLiteral("Service charge"), {}, t.sales.serviceCharge);
    add(sales, QStringLiteral("STS"), {}, t.sales.tax);
    add(sales, QStringLiteral("Discount"), {}, t.sales.discount);
    // This line shows sold, the sum of the whole bills, not netSale().
    add(sales, QStringLiteral("Net sale (G.Total)"), countText(t.sales.invoices), t.sales.sold);
    add(QStringLiteral("Cancelled"), QStringLiteral("Cancelled invoices"), countText(t.sales.cancelled), t.sales.voids);
    const QString refunds = QStringLiteral("Refunds");
    add(refunds, QStringLiteral("Refunds"), countText(t.refunds), t.refunded);
    // A per-method refund line appears only for methods that had refunds.
    for (const MethodTakings &m : t.methods)
        if (m.refunds)
            add(refunds, QStringLiteral("Paid back in %1").arg(m.name), countText(m.refunds), m.refunded);
    const QString payments = QStringLiteral("Payments");
    for (const MethodTakings &m : t.methods) {
        add(payments, m.name, countText(m.payments), m.amount);
        // Tendered and change lines appear only for drawer methods that gave some change.
        if (m.inDrawer && m.change != 0) {
            add(payments, QStringLiteral("%1 tendered").arg(m.name), {}, m.tendered);
            add(payments, QStringLiteral("%1 change given").arg(m.name), {}, m.change);
        }
    }
    add(payments, QStringLiteral("Total paid"), countText(t.payments), t.paid);
    for (const PersonTakings &u : t.users)
        add(QStringLiteral("By user"), u.name, countText(u.payments), RoundMoney(u.amount - u.refunded));
    for (const ShiftTakings &s : t.shifts)
        add(QStringLiteral("By shift"), s.name, countText(s.invoices), s.sold);
    add(QStringLiteral("Drawer"), QStringLiteral("Cash expected in the drawer"), {}, t.cashExpected);
    add(QStringLiteral("Open"), QStringLiteral("Open invoices left"), countText(t.openInvoices), t.openAmount);
    return rows;
}

// Positive is over, negative is short: counted 1005 against expected 1000 gives 5.
double CashOverShort(double counted, double expected) { return RoundMoney(counted - expected); }

// The magnitude is printed with a word for the sign; anything that is neither above nor below zero
// prints as plain zero money.
QString CashOverShortText(double overShort)
{
    if (overShort > 0)
        return MoneyText(overShort) + QStringLiteral(" over");
    if (overShort < 0)
        return MoneyText(-overShort) + QStringLiteral(" short");
    return MoneyText(0);
}

// The takings shift box offers the same entries as the sale report's shift filter.
GridQuery TakingsShiftChoices() { return ShiftChoices(); }

} // namespace qm::salesreports
