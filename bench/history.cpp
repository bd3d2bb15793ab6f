/*
 * Builds a synthetic cafe database and years of sales history, then times saving and receiving one
 * take-away order through the sales code against the same rows written by bare prepared
 * statements. buildCafe writes the masters, stock and recipes once and returns a Cafe holding the
 * menu codes, each dish's section and its recipe lines. addSales, saveAndReceive and BareSql all
 * read that Cafe, so every writer uses the same dishes and ingredients. buildCafe must run before
 * addSales, because sales rows name its menu codes and copy its recipe lines. runHistoryBenchmark
 * grows the history twice and measures after each step, comparing the medians.
 */
#include "bench/history.h"
#include "db/bulkinsert.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/stockprocs.h"
#include "db/transaction.h"
#include "sales/invoice.h"
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace qm::bench {

namespace {

constexpr int kStockItems = 300;
constexpr int kStaples = 10;
constexpr int kMenuItems = 120;
constexpr int kOrderLines = 10;

// The field width of 3 is a minimum, zero-filled: 7 gives "S007" and 300 gives "S300".
QString stockCode(int i) { return QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')); }
QString menuCode(int i) { return QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')); }

// Takes the list by value, so sorting never reorders the caller's list. With an even count it
// picks the upper middle value, for example index 2 of four. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Masters, stock and recipes: staples such as milk and sugar in most recipes.
} // namespace

// Uses a fixed seed, so the recipes come out the same on every run, and the counts printed by
// describe can be compared between runs.
Cafe buildCafe(const QSqlDatabase &db)
{
    static const char *const staples[kStaples] = {"Milk", "Sugar", "Butter", "Flour", "Eggs", "Cooking Oil", "Salt",
                                                  "Onions", "Tomatoes", "Coffee Beans"};
    QRandomGenerator rng(1312);
    Cafe cafe;
    Transaction tx(db);
    execute(db, QStringLiteral("INSERT INTO Units VALUES (1, 'Kg', 1000), (2, 'Litre', 1000), (3, 'Dozen', 12), "
                               "(4, 'Piece', 1), (5, 'Box', 24)"));
    execute(db, QStringLiteral("INSERT INTO Sections VALUES (1, 'General'), (2, 'Kitchen'), (3, 'Bar')"));
    execute(db, QStringLiteral("INSERT INTO Shifts VALUES (1, 'Morning', '08:00', '16:00'), (2, 'Evening', '16:00', '23:59')"));
    execute(db, QStringLiteral("INSERT INTO Orders (OrdID, OrderType, STS, STSValue, Disc) VALUES (1, 'Dine In', 1, 16, 0), "
                               "(2, 'Take Away', 0, 0, 0)"));
    execute(db, QStringLiteral("INSERT INTO PayMethod (PMID, MethodName, InDrawer) VALUES (1, 'Cash', 1), (2, 'Card', 0)"));
    execute(db, QStringLiteral("INSERT INTO Tables (TNO, TableName, Location) VALUES (0, 'Take Away', 'Out')"));
    execute(db, QStringLiteral("INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (1, 'Ann', '1'), (2, 'Ben', '2')"));
    execute(db, QStringLiteral("INSERT INTO MCategory (\"CTID\", CategName) VALUES (1, 'Food'), (2, 'Drinks')"));
    {
        BulkInsert stock(db, QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits)"), 7);
        BulkInsert bal(db, QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits)"), 5);
        for (int i = 1; i <= kStockItems; ++i) {
            const QString name = i <= kStaples ? QString::fromLatin1(staples[i - 1]) : QStringLiteral("Stock item %1").arg(i);
            // Cost cycles through 1 to 40 and the unit id through 1 to 5, so every row names one
            // of the five Units inserted above.
            stock.add({i, stockCode(i), name, 1.0 + i % 40, 1 + i % 5, 40, 0});
            // Each stock item has two balance rows, one in section 2 and one in section 3,
            // numbered 2i-1 and 2i: item 5 gets rows 9 and 10.
            bal.add({2 * i - 1, stockCode(i), 2, 400, 0});
            bal.add({2 * i, stockCode(i), 3, 400, 0});
        }
        stock.finish();
        bal.finish();
    }
    {
        BulkInsert menu(db, QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID)"), 7);
        BulkInsert recipe(db, QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost)"), 7);
        for (int m = 1; m <= kMenuItems; ++m) {
            const QString code = menuCode(m);
            // Dishes 1 to 80 go to Kitchen (section 2, category Food) and 81 to 120 go to Bar
            // (section 3, category Drinks). Their stock is drawn from the balance row of that
            // section.
            const qint64 section = m <= 80 ? 2 : 3;
            cafe.menu << code;
            cafe.section.insert(code, section);
            menu.add({m, code, QStringLiteral("Dish %1").arg(m), 2.0, 6.5, section == 2 ? 1 : 2, section});
            // bounded(5) gives 0 to 4.
            const int count = 2 + int(rng.bounded(5));  // 2 to 6 ingredients, 4 on average
            QList<Ingredient> &lines = cafe.recipe[code];
            while (lines.size() < count) {
                // Two in three ingredients are staples, the commonest most often.
                const double u = rng.generateDouble();
                // Squaring u skews the pick toward the first staples: u=0.5 gives 1+int(2.5)=3,
                // Butter, and only u near 1 reaches 10. Other items are uniform over 11 to 300,
                // since bounded(290) gives 0 to 289.
                const int item = rng.generateDouble() < 0.65 ? 1 + int(kStaples * u * u) : kStaples + 1 + int(rng.bounded(kStockItems - kStaples));
                const QString s = stockCode(item);
                // A repeated ingredient is redrawn rather than added, so each recipe names a stock
                // code at most once. The loop still ends, because 6 lines is far below 300 items.
                if (std::any_of(lines.cbegin(), lines.cend(), [&](const Ingredient &i) { return i.code == s; }))
                    continue;
                // Quantity per recipe is 5 to 249 with qtyPU 1. The Recipe SNO is the line's
                // position within the dish.
                lines << Ingredient{s, double(5 + rng.bounded(245)), 1};
                recipe.add({int(lines.size()), code, s, 1, lines.last().perRec, 1, 0.1});
            }
        }
        menu.finish();
        recipe.finish();
    }
    // Masters, stock and recipes are committed together as one transaction.
    tx.commit();
    return cafe;
}

// `days` days of sales ending the day before `last`, invoice numbers from `firstNo`.
// Returns the number of invoices written.
qint64 addSales(const QSqlDatabase &db, const Cafe &cafe, const QDate &last, int days, qint64 firstNo, int perDay,
                quint32 seed)
{
    // The seed is a parameter so each added batch draws different sales, yet the same seed
    // reproduces a batch.
    QRandomGenerator rng(seed);
    qint64 no = firstNo;
    Transaction tx(db);
    BulkInsert head(db, QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, "
                                       "Rec, Remarks, UID, Locked, Cancelled)"), 15);
    BulkInsert lines(db, QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal)"), 9);
    BulkInsert qts(db, QStringLiteral("INSERT INTO InvQtNo (InvNo, QtNo, Cancelled, Remarks)"), 4);
    BulkInsert used(db, QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal)"), 7);
    BulkInsert paid(db, QStringLiteral("INSERT INTO Payment (InvNo, PMID, Amount, Tendered, ChangeGiven, UID, CompN, Dat, PayTime)"), 9);
    // Counting d down walks from the oldest day to the newest. With last = today and days = 365,
    // dates run from today-365 to today-1.
    for (int d = days; d >= 1; --d) {
        const QDate day = last.addDays(-d);
        for (int k = 0; k < perDay; ++k, ++no) {
            const int count = 1 + int(rng.bounded(4));
            double total = 0;
            for (int l = 1; l <= count; ++l) {
                // A few dishes make most of the orders.
                const double u = rng.generateDouble();
                // int(120*u*u) lies in 0 to 119 because u < 1. The squaring makes menu[0] and its
                // neighbours the most ordered, which is why the timed order uses the first ten
                // dishes.
                const QString dish = cafe.menu[int(kMenuItems * u * u)];
                const int qty = 1 + int(rng.bounded(2));
                lines.add({no, l, dish, QStringLiteral("Dish"), 2.0, 6.5, qty, 6.5 * qty, 0});
                for (const Ingredient &i : cafe.recipe.value(dish))
                    used.add({no, dish, qty, i.code, i.perRec, i.qtyPU, 0});
                total += 6.5 * qty;
            }
            // Integer division spreads the hours over 8 to 21: with perDay 100, k=50 gives 15:50.
            // The waiter alternates between 1 and 2, and Rec is the rounded total.
            head.add({no, day, QTime(8 + k * 14 / perDay, k % 60), 0, 2, 1 + k % 2, 1 + k % 2, 1,
                      QStringLiteral("H%1").arg(no), total, std::round(total), QStringLiteral(".."), 1, 0, 0});
            // Most pay cash, a third by card; cash is often a larger note.
            const bool card = k % 3 == 2;
            // Cash is rounded up to the next ten: a total of 26 gives 30 tendered and 4 change.
            // Card pays the rounded total exactly.
            const double tendered = card ? std::round(total) : std::ceil(std::round(total) / 10) * 10;
            paid.add({no, card ? 2 : 1, std::round(total), tendered, tendered - std::round(total), 1, QStringLiteral("TILL1"), day,
                      QTime(8 + k * 14 / perDay, k % 60)});
            qts.add({no, QStringLiteral("H%1").arg(no), 0, QStringLiteral("...")});
        }
    }
    // Flushes whatever rows each BulkInsert still holds, all inside the one transaction committed
    // below.
    head.finish();
    lines.finish();
    qts.finish();
    used.finish();
    paid.finish();
    tx.commit();
    // no advances once per invoice, so this equals days * perDay.
    return no - firstNo;
}

namespace {

// The action measured: a 10-line take-away order of the most popular dishes,
// saved and received as the invoice screen does.
double saveAndReceive(const QSqlDatabase &db, const Cafe &cafe, int run)
{
    // Builds the header before starting the timer, so only the save and the receive are timed.
    sales::Header h;
    for (int l = 1; l <= kOrderLines; ++l)
        h.lines << sales::Line{l, cafe.menu[l - 1], QStringLiteral("Dish"), 2, 6.5, 1, 6.5};
    h.date = h.today = QDate::currentDate();
    h.time = QTime(12, 0);
    h.orderType = 2;
    h.table = 0;
    h.waiter = 1;
    // The ticket number carries the run number, so each saved invoice has its own.
    h.qtNumbers = {QStringLiteral("BENCH%1").arg(run)};
    h.shift = 1;
    h.user = 1;
    QElapsedTimer t;
    t.start();
    const sales::SaveResult r = sales::SaveInvoice(db, h);
    // A refusal throws rather than returning a time, so a save that does no work is never counted
    // as a fast one.
    if (r.refusal.refused())
        throw SqlError(QStringLiteral("benchmark save refused: %1").arg(r.refusal.message));
    const sales::Received received = sales::ReceiveInvoice(db, r.invNo);
    if (received.refused())
        throw SqlError(QStringLiteral("benchmark receive refused: %1").arg(received.message));
    return t.nsecsElapsed() / 1e6;
}

// The same rows by bare statements: header, lines and ticket number, commit;
// payment, recipe rows and stock updates, commit.
class BareSql {
public:
    // Prepares every statement once here, and run() only binds and executes them. This keeps
    // preparation cost out of the timed path.
    BareSql(const QSqlDatabase &db, const Cafe &cafe) : m_db(db), m_cafe(cafe)
    {
        // Each query is bound to db before prepare, since a default QSqlQuery has no connection to
        // prepare on.
        for (QSqlQuery *q : {&m_head, &m_line, &m_qt, &m_paid, &m_payment, &m_used, &m_stock})
            *q = QSqlQuery(db);
        prepare(m_head, "INSERT INTO InvM (Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Stax, ServiceCh, Disc, "
                        "Rec, Remarks, UID, Locked, Cancelled) VALUES (?, ?, 0, 2, 1, 1, 0, ?, ?, 0, 0, 0, 0, '..', 1, 1, 0) "
                        "RETURNING InvNo");
        prepare(m_line, "INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) VALUES (?, ?, ?, 'Dish', 2, 6.5, 1, 6.5, 0)");
        prepare(m_qt, "INSERT INTO InvQtNo VALUES (?, ?, 0, '...')");
        prepare(m_paid, "UPDATE InvM SET Rec = ?, Locked = 0 WHERE InvNo = ?");
        prepare(m_payment, "INSERT INTO Payment (InvNo, PMID, Amount, Tendered, ChangeGiven, UID, CompN, Dat, PayTime) "
                           "VALUES (?, 1, ?, ?, 0, 1, 'BENCH', ?, '12:00:00')");
        prepare(m_used, "INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal) VALUES (?, ?, 1, ?, ?, ?, 0)");
        prepare(m_stock, "UPDATE StockBal SET Units = Units - ? WHERE Code = ? AND SecID = ?");
    }

    // Uses two transactions, like the invoice screen's save and then receive. The first holds the
    // header, lines and ticket; the second holds the payment, recipe rows and stock changes.
    double run(int n)
    {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QElapsedTimer t;
        t.start();
        begin();
        exec(m_head, {today, QStringLiteral("12:00:00"), QStringLiteral("BARE%1").arg(n), 6.5 * kOrderLines});
        // Steps onto the row returned by RETURNING to read the database-assigned InvNo. finish()
        // then releases the result so m_head can run again on the next call.
        m_head.next();
        const qint64 invNo = m_head.value(0).toLongLong();
        m_head.finish();
        for (int l = 1; l <= kOrderLines; ++l)
            exec(m_line, {invNo, l, m_cafe.menu[l - 1]});
        exec(m_qt, {invNo, QStringLiteral("BARE%1").arg(n)});
        commit();
        begin();
        exec(m_paid, {6.5 * kOrderLines, invNo});
        exec(m_payment, {invNo, 6.5 * kOrderLines, 6.5 * kOrderLines, today});
        // Sums quantities per (stock code, section), so each StockBal row gets one UPDATE per run.
        // Milk in three kitchen dishes becomes a single update of section 2 with the three amounts
        // added.
        QMap<QPair<QString, qint64>, double> moved;
        for (int l = 1; l <= kOrderLines; ++l) {
            const QString dish = m_cafe.menu[l - 1];
            for (const Ingredient &i : m_cafe.recipe.value(dish)) {
                exec(m_used, {invNo, dish, i.code, i.perRec, i.qtyPU});
                // The section comes from the dish, so kitchen dishes draw from section 2 and bar
                // dishes from section 3. qtyPU is always 1 from buildCafe.
                moved[{i.code, m_cafe.section.value(dish)}] += i.perRec / i.qtyPU;
            }
        }
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            exec(m_stock, {it.value(), it.key().first, it.key().second});
        commit();
        return t.nsecsElapsed() / 1e6;
    }

private:
    void prepare(QSqlQuery &q, const char *sql)
    {
        if (!q.prepare(QString::fromLatin1(sql)))
            throw SqlError(q.lastError().text(), QString::fromLatin1(sql));
    }
    void exec(QSqlQuery &q, const QVariantList &binds)
    {
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec())
            throw SqlError(q.lastError().text(), q.lastQuery());
    }
    void begin()
    {
        if (!m_db.transaction())
            throw SqlError(m_db.lastError().text());
    }
    void commit()
    {
        if (!m_db.commit())
            throw SqlError(m_db.lastError().text());
    }
    QSqlDatabase m_db;
    const Cafe &m_cafe;
    QSqlQuery m_head, m_line, m_qt, m_paid, m_payment, m_used, m_stock;
};

struct Figures {
    double ours;
    double bare;
};

// serial is shared across calls, so ticket numbers stay unique across both grow steps. Timed runs
// alternate between the two ways, so drift during a step affects both figures alike.
Figures measure(const QSqlDatabase &db, const Cafe &cafe, int runs, int &serial)
{
    BareSql bare(db, cafe);
    // Ten untimed rounds of each way come first, and their invoices remain in the database.
    for (int i = 0; i < 10; ++i) {  // warm caches and statements
        saveAndReceive(db, cafe, ++serial);
        bare.run(++serial);
    }
    QList<double> ours, plain;
    for (int i = 0; i < runs; ++i) {
        ours << saveAndReceive(db, cafe, ++serial);
        plain << bare.run(++serial);
    }
    return {median(ours), median(plain)};
}

// Prints the row counts and the three stock names found in the most recipe rows. The squared draws
// make these expected to be staples.
void describe(const QSqlDatabase &db, QTextStream &out)
{
    const qint64 invoices = scalar(db, QStringLiteral("SELECT COUNT(*) FROM InvM")).toLongLong();
    const qint64 used = scalar(db, QStringLiteral("SELECT COUNT(*) FROM RecipeQty")).toLongLong();
    Query top(db);
    top.exec(QStringLiteral("SELECT Stock.Name, COUNT(*) AS N FROM RecipeQty INNER JOIN Stock ON Stock.Code = RecipeQty.Code "
                            "GROUP BY Stock.Name ORDER BY N DESC LIMIT 3"));
    QStringList commonest;
    while (top.next())
        commonest << QStringLiteral("%1 %2").arg(top.value(0).toString()).arg(top.value(1).toLongLong());
    out << QStringLiteral("  %1 invoices, %2 recipe rows; commonest ingredients: %3")
               .arg(invoices).arg(used).arg(commonest.join(QStringLiteral(", ")))
        << Qt::endl;
}

// A negative field width left-aligns the name in 40 columns, so the values line up.
void line(QTextStream &out, const QString &name, double value, const QString &unit = QStringLiteral("ms"))
{
    out << QStringLiteral("%1: %2 %3").arg(name, -40).arg(value, 0, 'f', 2).arg(unit) << Qt::endl;
}

} // namespace

void runHistoryBenchmark(const QSqlDatabase &db, QTextStream &out, const HistoryOptions &o)
{
    out << QStringLiteral("history: %1 stock items (%2 staples), %3 menu items, %4 invoices a day")
               .arg(kStockItems).arg(kStaples).arg(kMenuItems).arg(o.perDay)
        << Qt::endl;
    const Cafe cafe = buildCafe(db);
    const QDate today = QDate::currentDate();
    int serial = 0;

    // Adds `days` days of sales before `last`, then times the action on the history so far.
    auto grow = [&](const QString &years, const QString &built, const QDate &last, int days, quint32 seed) {
        QElapsedTimer t;
        t.start();
        // New invoice numbers start above the current maximum. This holds even when the added days
        // are older than those already present.
        const qint64 next = scalar(db, QStringLiteral("SELECT COALESCE(MAX(InvNo), 0) FROM InvM")).toLongLong() + 1;
        addSales(db, cafe, last, days, next, o.perDay, seed);
        // Runs after the explicitly numbered rows are in, and before the timed inserts that take
        // InvNo from InvM itself.
        Dialect::of(db).reseedIdentity(db, QStringLiteral("InvM"), QStringLiteral("InvNo"));
        RecountAllStock(db);
        Dialect::of(db).refreshStatistics(db);
        // CHECKPOINT is only tried on non-embedded dialects.
        if (!Dialect::of(db).isEmbedded()) {
            // The load's pages written out now, not by the server while the saves are timed.
            try {
                execute(db, QStringLiteral("CHECKPOINT"));
            } catch (const SqlError &) {
                // Only a superuser may ask for one; the timings are then noisier.
            }
        }
        line(out, QStringLiteral("history_build_") + built, t.nsecsElapsed() / 1e6);
        describe(db, out);
        const Figures f = measure(db, cafe, o.runs, serial);
        line(out, QStringLiteral("history_%1_save_receive_median").arg(years), f.ours);
        line(out, QStringLiteral("history_%1_bare_sql_median").arg(years), f.bare);
        line(out, QStringLiteral("history_%1_ratio_to_bare_sql (<= 5)").arg(years), f.ours / f.bare, QStringLiteral("x"));
        return f;
    };
    // One year ending yesterday, with its own seed.
    const Figures one = grow(QStringLiteral("1y"), QStringLiteral("1_year"), today, 365, 2025);
    // Two older years: numbers above the ones given so far, dates before them.
    const Figures three = grow(QStringLiteral("3y"), QStringLiteral("2_more_years"), today.addDays(-365), 730, 2023);
    // Dividing the 3-year median by the 1-year median shows how much a longer history slows the
    // save. The same ratio for bare SQL is printed beside it for comparison.
    line(out, QStringLiteral("history_3y_over_1y (<= 1.3)"), three.ours / one.ours, QStringLiteral("x"));
    line(out, QStringLiteral("bare_sql_3y_over_1y"), three.bare / one.bare, QStringLiteral("x"));
}

} // namespace qm::bench
