/*
 * Fills a database that already holds the small café's masters with a fixed week of trade. It adds
 * master rows with long names, then 89 received invoices with their lines, tickets and recipe use,
 * and one purchase card, issue and consumption for each day. After those come a supplier ledger,
 * bank statements and expenses. Every random choice comes from one seeded generator, so each run
 * writes the same rows. The menu and stock lists are read back after the extra masters go in, so
 * the new dish and the new stock item take part in the week.
 */
#pragma once
#include "db/query.h"
#include "db/transaction.h"
#include <QDate>
#include <QTime>
#include <cmath>

// A week of a busy café on top of the small café's masters (support/fixtures.h),
// with the long names real cafés have: 89 invoices (one of 34 lines), daily
// purchases and issues, consumption and wastage, the supplier ledger, three
// banks and expenses.
// Invoice 50, purchase card 5, issue 5 and consumption 5 are the long ones.
namespace weekofbusiness {

// Becomes dish 601, whose recipe includes the new stock item S022.
inline const QString LongDish = QStringLiteral("Grilled Chicken Caesar Salad with Parmesan Shavings and Garlic Croutons");
// Becomes waiter 5, who takes every invoice whose number is a multiple of 9.
inline const QString LongWaiter = QStringLiteral("Maximilian Alexander von Hohenberg-Schwarzenfeld");
inline const QString LongStock = QStringLiteral("Extra Virgin Olive Oil, Cold Pressed, Five Litre Tin");
// Used as the details of the supplier payment on the fourth day only; the other payments read
// "Paid in cash".
inline const QString LongDetail = QStringLiteral("Paid by cheque 004512 against cards 2, 3 and 4, less the returned crate of eggs");

// The week's invoices take the numbers firstInvoice to firstInvoice + 88. Recipe use is built for
// every invoice from firstInvoice up, so no invoice at or above that number may be stored
// beforehand.
inline void add(const QSqlDatabase &db, int firstInvoice = 2)
{
    using namespace qm;
    Transaction tx(db);
    auto run = [&](const QString &sql, const QVariantList &binds = {}) { execute(db, sql, binds); };
    quint32 seed = 12345;
    // A linear congruential generator: next(n) steps the shared seed, wrapping modulo 2^32 as
    // unsigned arithmetic does, and returns bits 16 and up modulo n, from 0 to n - 1. Every call
    // advances the same seed, so adding, removing or reordering a call changes every value drawn
    // after it.
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };

    run(QStringLiteral("INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (5, ?, '0300 555 0105')"), {LongWaiter});
    run(QStringLiteral("INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) VALUES (27, '601', ?, 420, 1450, 2, 2)"),
        {LongDish});
    run(QStringLiteral("INSERT INTO Recipe (SNO, MCode, Code, QtyPU, PerRec, Unt, Cost) VALUES (1, '601', 'S003', 1, 200, 1000, 156), "
                       "(2, '601', 'S007', 1, 1, 1, 90), (3, '601', 'S022', 1, 20, 1000, 90)"));
    // Unit 6 divides a tin into 5000 parts, so S022's section 2 balance below is 1 tin and 2500
    // parts.
    run(QStringLiteral("INSERT INTO Units (UnID, UnitName, UnitDiv) VALUES (6, 'Tin of 5 Litres', 5000)"));
    run(QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units, MinQty) "
                       "VALUES (22, 'S022', ?, 4500, 6, 4, 0, 4, 0, 1)"), {LongStock});
    run(QStringLiteral("INSERT INTO StockBal (SNO, Code, SecID, OpQty, OpUnits, Qty, Units) VALUES (22, 'S022', 2, 1, 0, 1, 2500)"));

    // Menu codes and prices, as a till would copy them onto a line.
    QList<std::tuple<QString, QString, double, double>> menu;
    {
        // Read inside the open transaction, so dish 601 is already listed; the SNO order fixes the
        // index that each pick draws.
        Query q(db);
        q.exec(QStringLiteral("SELECT MCode, MName, Cost, SPrice FROM MenuItem ORDER BY SNO"));
        while (q.next())
            menu.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()});
    }

    const QDate monday(2024, 3, 11);
    int invNo = firstInvoice;
    for (int day = 0; day < 7; ++day) {
        const QDate date = monday.addDays(day);
        // Thirteen invoices on each of six days and eleven on the last: 6 x 13 + 11 = 89.
        const int count = day == 6 ? 11 : 13;
        for (int i = 0; i < count; ++i, ++invNo) {
            const int ordId = 1 + next(3);
            // Invoice 50 has 34 lines only when 50 falls within the week's numbers; every other
            // invoice has 1 to 6 lines.
            const int lines = invNo == 50 ? 34 : 1 + next(6);
            double total = 0;
            for (int l = 1; l <= lines; ++l) {
                // A few dishes sell most: the first of the menu much more often.
                const int pick = l == 1 && (invNo % 7 == 0 || invNo == 50) ? int(menu.size()) - 1 : std::min(int(menu.size()) - 1, next(8) * next(5));
                // The first line of every seventh invoice and of invoice 50 takes the last item by
                // SNO. Other lines take next(8) x next(5), from 0 to 28, clamped to the last
                // index. The product is 0 whenever either draw is 0, 3 times in 10, which makes
                // index 0 the best seller; for example, draws of 3 and 4 pick index 12.
                const auto &[code, name, cost, price] = menu[pick];
                // Quantity is 1 unless the second draw is 1, in which case it is 2 or 3.
                const int qty = 1 + next(3) * next(2);
                total += qty * price;
                run(QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                    {invNo, l, code, name, cost, price, qty, qty * price});
            }
            // std::round takes halves away from zero. A dine-in total of 1450 gives STS 232; on
            // order type 3 the same total gives a discount of 362.5, rounded to 363.
            const double sts = ordId == 1 ? std::round(total * 0.16) : 0;
            const double disc = ordId == 3 ? std::round(total * 0.25) : 0;
            const int waiter = invNo % 9 == 0 ? 5 : 1 + next(4);
            // Each invoice is stored received and closed, with Rec = total + STS - discount. A
            // braced list evaluates left to right, so the minute, table and persons draw from the
            // seed in that order. The hour 9 + i reaches 21 at most.
            run(QStringLiteral("INSERT INTO InvM (InvNo, Dat, InvTime, TNO, OrdID, WID, SIT, Persons, QtNo, NTotal, Disc, Stax, "
                               "ServiceCh, Rec, UID, Locked, Cancelled) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 1, 0, 0)"),
                {invNo, date, QTime(9 + i, next(60)), ordId == 1 ? 1 + next(12) : 0, ordId, waiter, i < 7 ? 1 : 2, 1 + next(4),
                 QStringLiteral("%1").arg(1000 + invNo), total, disc, sts, total + sts - disc});
            // The ticket repeats InvM's QtNo, 1000 + the invoice number. Every 23rd invoice's
            // ticket is marked cancelled with a remark, while the invoice itself stays
            // uncancelled.
            run(QStringLiteral("INSERT INTO InvQtNo (InvNo, QtNo, Cancelled, Remarks) VALUES (?, ?, ?, ?)"),
                {invNo, QStringLiteral("%1").arg(1000 + invNo), invNo % 23 == 0 ? 1 : 0,
                 invNo % 23 == 0 ? QStringLiteral("Guest changed the order after the ticket reached the kitchen") : QString()});
        }
    }
    // Recipe use for the whole week in one statement: one row per invoice line for each recipe row
    // of its item. A line of dish 601 therefore gives three rows, and a dish without a recipe
    // gives none.
    run(QStringLiteral("INSERT INTO RecipeQty (InvNo, MCode, Qty, Code, PerRec, QtyPU, RecCal) "
                       "SELECT Invoice.InvNo, Invoice.MCode, Invoice.Qty, Recipe.Code, Recipe.PerRec, Recipe.QtyPU, 1 "
                       "FROM Invoice INNER JOIN Recipe ON Recipe.MCode = Invoice.MCode WHERE Invoice.InvNo >= ?"), {firstInvoice});

    // Purchases, issues and consumption: one of each a day.
    QList<std::tuple<QString, QString, double, double>> stock;  // code, name, cost, units in a pack
    {
        Query q(db);
        q.exec(QStringLiteral("SELECT Stock.Code, Stock.Name, Stock.Cost, Units.UnitDiv FROM Stock "
                              "INNER JOIN Units ON Units.UnID = Stock.UNID ORDER BY Stock.SNO"));
        while (q.next())
            stock.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()});
    }
    double balance = 32.4;  // the ledger of supplier 1 so far
    // Next SNO of the supplier ledger; each billed day writes two rows, so the three billed days
    // use 3 to 8.
    int ledger = 3;
    for (int day = 0; day < 7; ++day) {
        const QDate date = monday.addDays(day);
        // Card, issue and consumption numbers run from 2 to 8, one a day. Card 5 falls on the
        // fourth day and has 22 lines; the others have 3 to 8.
        const int doc = day + 2;
        const int lines = doc == 5 ? 22 : 3 + next(6);
        // Suppliers cycle 1, 2, 3 by day, so the days the ledger is written (day % 3 == 0) are
        // exactly the days supplier 1 is billed.
        run(QStringLiteral("INSERT INTO PurchM (Crd, Dat, PTime, SID, RefNo, UID, Terms, SIT) VALUES (?, ?, ?, ?, ?, 1, 2, 1)"),
            {doc, date, QTime(8, 30), 1 + day % 3, 4500 + doc});
        run(QStringLiteral("INSERT INTO IssueM (IID, IDat, ITime, IBy, SIT, SecID) VALUES (?, ?, ?, 1, 1, ?)"),
            {doc, date, QTime(10, 0), 2 + day % 2});
        run(QStringLiteral("INSERT INTO ConsM (CSNO, CSDate, UID, SecID, Typ, CompN) VALUES (?, ?, 1, ?, ?, 'TILL-1')"),
            {doc, date, 2 + day % 2, 1 + day % 2});
        double card = 0;
        for (int l = 1; l <= lines; ++l) {
            const int pick = l == 1 ? int(stock.size()) - 1 : next(int(stock.size()));
            const auto &[code, name, cost, div] = stock[pick];
            const int qty = 1 + next(20);
            // Loose units below one pack, from 0 to UnitDiv - 1; an item whose pack has a single
            // unit gets none.
            const int units = div > 1 ? next(int(div)) : 0;
            // Rounded to cents. With cost 4500 for a tin of 5000, 2 tins and 2500 units cost 4500
            // x 2.5 = 11250.
            const double net = std::round(cost * (qty + units / div) * 100) / 100;
            card += net;
            run(QStringLiteral("INSERT INTO Purchase (Crd, SNO, Code, Name, PQty, Cost, Qty, Units, Pack, Net, UNID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                {doc, l, code, name, QStringLiteral("%1-%2").arg(qty).arg(units), cost, qty, units, div, net});
            // The issue takes half the purchased packs by integer division: 7 bought gives 3
            // issued. The loose units are the same, and the net is worked out as the purchase's.
            run(QStringLiteral("INSERT INTO Issued (IID, SNO, Code, Name, PQty, Cost, Pack, Qty, Units, Net) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {doc, l, code, name, qty, cost, div, qty / 2, units, std::round(cost * (qty / 2 + units / div) * 100) / 100});
            run(QStringLiteral("INSERT INTO ConsumeDet (CSNO, SNO, Code, Name, Qty, Units, Cost) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {doc, l, code, name, next(3), units, cost});
        }
        if (day % 3 == 0) {
            balance += card;
            run(QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                               "VALUES (1, ?, ?, ?, ?, ?, ?, 0, ?, 1)"),
                {ledger++, date, doc, QStringLiteral("Purchase card %1, invoice %2 of Fresh Fields").arg(doc).arg(4500 + doc), card, card, balance});
            // 60 % of the card, rounded to cents: a card of 123.45 gives 7407 / 100 = 74.07.
            const double paid = std::round(card * 60) / 100;
            balance -= paid;
            run(QStringLiteral("INSERT INTO SuppAcc (SID, SNO, Dat, RefNo, Details, BillTot, Credit, Debit, Balance, USR) "
                               "VALUES (1, ?, ?, 0, ?, 0, 0, ?, ?, 1)"),
                {ledger++, date, day == 3 ? LongDetail : QStringLiteral("Paid in cash"), paid, balance});
        }
    }

    run(QStringLiteral("INSERT INTO Bank VALUES (2, 'Northern & Provincial Savings Bank plc', '40-11-62 91348876', "
                       "'Quillmark Café and Bakery Limited, Trading Account', 'Mrs Eleanor Whitcombe-Barrington, 0300 555 0320')"));
    run(QStringLiteral("INSERT INTO Bank VALUES (3, 'Northern & Provincial Savings Bank plc', '40-11-62 91348877', "
                       "'Quillmark Café and Bakery Limited, Tax Reserve', 'Mrs Eleanor Whitcombe-Barrington, 0300 555 0320')"));
    // Statements continue from 3. There are seven takings rows into bank 2 and four rows into bank
    // 3 on days 0, 2, 4 and 6, so the eleven rows are numbered 3 to 13.
    int statement = 3;
    for (int day = 0; day < 7; ++day) {
        const QDate date = monday.addDays(day);
        // Takings of 1200 + 37 x day go in the fifth column: 1200 on day 0, 1422 on day 6.
        run(QStringLiteral("INSERT INTO BStat VALUES (?, 2, ?, ?, ?, 0, 0, 1)"),
            {statement++, date, QStringLiteral("Takings of %1 banked at the Old Town branch counter").arg(date.toString(Qt::ISODate)),
             1200 + 37 * day});
        if (day % 2 == 0)
            run(QStringLiteral("INSERT INTO BStat VALUES (?, 3, ?, 'Transfer to the tax reserve', 0, ?, 0, 1)"),
                {statement++, date, 150.0});
    }
    run(QStringLiteral("INSERT INTO ExpHead VALUES (2, 'Repairs and Maintenance of Kitchen Equipment')"));
    // Fifteen expenses numbered 2 to 16. They are dated start + e % 7, so day 0 gets three (e = 0,
    // 7, 14) and every other day two. Odd e goes to head 1 and even e to the new head 2; every
    // fifth carries the long details. Amounts are 45.5 + 12.25 x e, reaching 217 at e = 14.
    for (int e = 0; e < 15; ++e)
        run(QStringLiteral("INSERT INTO Exp VALUES (?, ?, ?, ?, ?, ?, 1)"),
            {e + 2, monday.addDays(e % 7), e % 2 ? 1 : 2,
             e % 2 ? QStringLiteral("Utilities") : QStringLiteral("Repairs and Maintenance of Kitchen Equipment"),
             e % 5 == 0 ? QStringLiteral("Replaced the door seal and thermostat of the walk-in fridge, call-out and parts included")
                        : QStringLiteral("Gas, week %1").arg(e),
             45.5 + 12.25 * e});
    // The only commit: none of the week lasts before this point, since an uncommitted Transaction
    // gives its writes back.
    tx.commit();
}

} // namespace weekofbusiness
