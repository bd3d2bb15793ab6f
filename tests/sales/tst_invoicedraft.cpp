/*
 * Drives InvoiceDraft, the sale invoice's logic with no widgets, against a temporary database
 * filled by FillSmallCafe. Each test builds a draft through cleared(), fills the header with
 * header() and the lines with sell(), then calls save(), load() or receive(). It checks both what
 * the draft reports and the rows it wrote. cleanup() empties InvM, Invoice, InvQtNo and RecipeQty
 * after every test function and data row, so invoice numbers, occupied tables and used tickets
 * never carry over. Data-driven tests join several expected values with '|' so that one comparison
 * checks them all.
 */
#include "db/query.h"
#include "sales/invoicedraft.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "support/tills.h"
#include <QtTest>
#include <memory>

using namespace qm;
using namespace qm::sales;

using Items = QList<QPair<QString, QString>>;  // code, quantity as typed

// The sale invoice's rules, on the draft the screen drives: no widgets.
class TestInvoiceDraft : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QSqlDatabase db() const { return m_db->db(); }
    // Returns the first column of the query's first row as a whole number; the tests use it for
    // COUNT(*) checks on the tables Save writes.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    // Every test starts here: a draft for the given user and edit right on shift 1, cleared to a
    // new invoice. As clearedDraftProposes checks, that means the next invoice number, the first
    // order type and an entry row numbered 1.
    static std::unique_ptr<InvoiceDraft> cleared(const QSqlDatabase &c, int user = 1, bool canChange = true)
    {
        auto d = std::make_unique<InvoiceDraft>(c, user, canChange);
        d->setShift(1, QStringLiteral("1    Morning"));
        d->clear();
        return d;
    }
    // The header of a sale that Save takes: order type, table, one ticket, waiter 1.
    static void header(InvoiceDraft &d, const QString &order, const QString &table, const QString &ticket)
    {
        d.setOrderType(order);
        // Take-away callers pass no table, so the draft keeps the table its order type chose,
        // which is 0 for take-away as orderTypes shows.
        if (!table.isEmpty())
            d.findTable(table);
        d.addTicket(ticket);
        d.findWaiter(QStringLiteral("1"));
    }
    static bool sell(InvoiceDraft &d, const Items &items)
    {
        // Each line is looked up with enterItem and then stored with saveLine. The loop stops at
        // the first code that is not found or not saved, so false also means the later lines were
        // never tried.
        for (const auto &[code, quantity] : items)
            if (!d.enterItem(code).found || !d.saveLine(code, quantity).saved)
                return false;
        return true;
    }
    // Joins message and field with '|', the form the data tables use for expected refusals; an
    // accepted result gives an empty string, which matches an empty refusal column.
    static QString refusalText(const Refusal &r) { return r.refused() ? r.message + QLatin1Char('|') + r.field : QString(); }
    // A saved take-away invoice of `items`, its number.
    qint64 saved(const Items &items, const QString &ticket)
    {
        auto d = cleared(db());
        header(*d, QStringLiteral("2"), {}, ticket);
        if (!sell(*d, items))
            return 0;
        const SaveResult r = d->save();
        return r.refusal.refused() ? 0 : r.invNo;
    }

private slots:
    // The database is built once for the whole run; the tests name its menu items, order types,
    // tables and waiters by code, such as item 201 at 1150.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QM_CHECK(m_db = std::make_unique<TestDb>());
        QM_CHECK(m_db->createQuillmark());
        QM_CHECK(FillSmallCafe(db()));
    }
    void cleanupTestCase() { m_db.reset(); }
    // Runs after every test function and every data row, so each starts with no invoice, no
    // occupied table and no used ticket.
    void cleanup()
    {
        for (const char *t : {"InvM", "Invoice", "InvQtNo", "RecipeQty"})
            execute(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    void clearedDraftProposes()
    {
        // Invoice 41, dated 4 March 2024, is the only one, so the draft proposes 41 + 1 = 42. A
        // save given 3 March as today is refused, because it would fall before the last invoice's
        // date.
        execute(db(), QStringLiteral("INSERT INTO InvM (InvNo, Dat, TNO, OrdID, Locked) VALUES (41, '2024-03-04', 0, 2, 0)"));
        const auto d = cleared(db());
        QCOMPARE(d->number(), 42);
        QCOMPARE(d->state(), InvoiceDraft::State::New);
        QCOMPARE(d->orderType(), 1);  // the first order type
        QCOMPARE(d->order().name, QStringLiteral("Dine In"));
        QCOMPARE(d->entered().sno, 1);
        QVERIFY(!d->unsaved() && !d->needsSaving());
        // An invoice dated after today: a new one is refused for the system date.
        header(*d, QStringLiteral("2"), {}, QStringLiteral("SD1"));
        QVERIFY(sell(*d, {{QStringLiteral("201"), QStringLiteral("1")}}));
        const SaveResult r = d->save(QDate(2024, 3, 3));
        QCOMPARE(r.refusal.message, QStringLiteral("System Date is invalid. Last Invoice was saved after 03-Mar-2024"));
        // The refused save added nothing: only the inserted invoice is there.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 1);
    }

    void orderTypes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // id|name|STS rate|discount %|table|table name
        // Expected fields are id|name|STS rate|discount %|table|table name. An unknown id such as
        // 99 keeps the typed number but takes Dine In's charges, the last ones in force after
        // clear().
        QTest::newRow("none typed: the first") << "" << "1|Dine In|16|0|0|";
        QTest::newRow("take-away: table 0") << "2" << "2|Take Away|0|0|0|Take Away";
        QTest::newRow("staff meal: its percentage") << "3" << "3|Staff Meal|0|25|0|";
        QTest::newRow("unknown: the last known charges") << "99" << "99|Dine In|16|0|0|";
    }
    void orderTypes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const auto d = cleared(db());
        d->setOrderType(typed);
        const OrderType &o = d->order();
        QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5|%6").arg(d->orderType()).arg(o.name).arg(o.stsRate).arg(o.discountPercent)
                     .arg(d->table()).arg(d->tableName()),
                 expected);
    }

    // What the draft shows is what Save stores: worked out from the lines the logic read.
    void totals_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<Items>("items");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("expected");  // total|STS|discount|due
        // Worked from the menu prices: dine-in 2 × 1150 + 300 = 2600, 16 % STS 416, due 3016.
        // Take-away 1150 − 5 = 1145, and 1150 + 300 = 1450 for two lines. Staff meal 2 × 200 = 400
        // with 25 % = 100 off, due 300, and the typed 3 is ignored.
        QTest::newRow("dine-in: 16 % STS on the lines") << "1" << Items{{"201", "2"}, {"402", "1"}} << "" << "2600|416|0|3016";
        QTest::newRow("take-away: a typed discount") << "2" << Items{{"201", "1"}} << "5" << "1150|0|5|1145";
        QTest::newRow("take-away: two lines") << "2" << Items{{"201", "1"}, {"206", "1"}} << "" << "1450|0|0|1450";
        QTest::newRow("staff meal: its percentage, not the typed amount") << "3" << Items{{"404", "2"}} << "3" << "400|0|100|300";
    }
    void totals()
    {
        QFETCH(QString, order);
        QFETCH(Items, items);
        QFETCH(QString, discount);
        QFETCH(QString, expected);
        const auto d = cleared(db());
        // Only dine-in looks up a table (table 3); every row's ticket is built from its data tag.
        header(*d, order, order == QLatin1String("1") ? QStringLiteral("3") : QString(), QStringLiteral("T%1").arg(QTest::currentDataTag()));
        QVERIFY(sell(*d, items));
        d->setDiscount(discount);
        const Totals &t = d->totals();
        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(t.total).arg(t.sts).arg(t.discount).arg(t.due), expected);
        // t.items counts the lines, one per entered item.
        QCOMPARE(t.items, int(items.size()));
        const SaveResult r = d->save();
        QVERIFY2(!r.refusal.refused(), qPrintable(r.refusal.message));
        // Reads back total, STS and discount as text and strips ".0", so the stored reals compare
        // with the first three fields of expected; due is compared on the draft only.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CAST(NTotal AS TEXT) || '|' || CAST(Stax AS TEXT) || '|' || CAST(Disc AS TEXT) "
                                             "FROM InvM WHERE InvNo = ?"), {r.invNo}).toString().remove(QStringLiteral(".0")),
                 expected.section(QLatin1Char('|'), 0, 2));
    }

    void anOrderTypesDiscountGoesWithIt()
    {
        const auto d = cleared(db());
        header(*d, QStringLiteral("3"), {}, QStringLiteral("SM1"));
        QVERIFY(sell(*d, {{QStringLiteral("404"), QStringLiteral("2")}}));
        // Staff meal's 25 % of 2 × 200 = 400 becomes the discount of 100.
        QCOMPARE(d->discount(), 100.0);
        d->setOrderType(QStringLiteral("1"));
        QCOMPARE(d->discount(), 0.0);
        // Switching to dine-in drops the discount to 0 and adds 16 % STS: 400 + 64 = 464.
        QCOMPARE(d->totals().due, 464.0);  // 400 and 16 % STS
    }

    void enteringLines_data()
    {
        QTest::addColumn<QString>("before");     // a line entered first
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("refusal");    // message|field
        QTest::addColumn<bool>("focusCode");
        // A quantity must be a whole number from 1 to 9999. A repeated item and an unknown code
        // both send focus back to the code box; the unknown code does so without any message.
        QTest::newRow("a line") << "" << "201" << "2" << "" << false;
        QTest::newRow("no quantity") << "" << "201" << "0" << "Enter Quantity please.|quantity" << false;
        QTest::newRow("a quantity past the largest") << "" << "201" << "10000" << "Enter a quantity from 1 to 9999 please.|quantity" << false;
        QTest::newRow("a part of a quantity") << "" << "201" << "1.5" << "Enter a quantity from 1 to 9999 please.|quantity" << false;
        QTest::newRow("an item twice") << "201" << "201" << "1" << "Selected Item is already entered.|" << true;
        QTest::newRow("a code not on the menu") << "" << "ZZZ9" << "1" << "" << true;
    }
    void enteringLines()
    {
        QFETCH(QString, before);
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, refusal);
        QFETCH(bool, focusCode);
        const auto d = cleared(db());
        if (!before.isEmpty())
            QVERIFY(sell(*d, {{before, QStringLiteral("1")}}));
        const int lines = int(d->lines().size());
        d->enterItem(code);
        const InvoiceDraft::LineResult r = d->saveLine(code, quantity);
        QCOMPARE(refusalText(r.refusal), refusal);
        QCOMPARE(r.focusCode, focusCode);
        // A line is stored only when nothing was refused and the code box does not take the focus
        // back.
        const bool stored = refusal.isEmpty() && !focusCode;
        QCOMPARE(r.saved, stored);
        QCOMPARE(d->lines().size(), lines + (stored ? 1 : 0));
        // Whether refused or stored, the entry row's serial is one past the stored lines.
        // changed() is true exactly when lines exist.
        QCOMPARE(d->entered().sno, int(d->lines().size()) + 1);
        QCOMPARE(d->changed(), !d->lines().isEmpty());
    }

    void itemsByCodeOrSearch()
    {
        const auto d = cleared(db());
        // Spaces around a code are trimmed. A code found at once fills the entry with the menu
        // name, price and a quantity of 1. Text that is no code reports how many menu items match
        // it instead: "cap" matches one.
        const InvoiceDraft::ItemResult found = d->enterItem(QStringLiteral(" 201 "));
        QVERIFY(found.found);
        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(d->entered().code, d->entered().name).arg(d->entered().rate).arg(d->entered().quantity),
                 QStringLiteral("201|CLASSIC BURGER|1150|1"));
        const InvoiceDraft::ItemResult typed = d->enterItem(QStringLiteral("cap"));
        QVERIFY(!typed.found);
        QCOMPARE(typed.matches, 1);
        QCOMPARE(d->enterItem(QStringLiteral("nothing like it")).matches, 0);
        // Chosen from the search: the menu's price; once on the invoice, refused.
        QVERIFY(!d->chooseItem(QStringLiteral("402")).refused());
        QCOMPARE(d->entered().rate, 300.0);
        QVERIFY(d->saveLine(QStringLiteral("402"), QStringLiteral("1")).saved);
        QCOMPARE(d->chooseItem(QStringLiteral("402")).message, QStringLiteral("Selected Item is already entered."));
    }

    // The line sells what its code says at the menu's price, whatever the entry showed before.
    void aCodeTypedOverTheEnteredOne()
    {
        // Item 201 is entered, but the line is saved under 402. Its name and price therefore come
        // from 402's menu row, and 2 × 300 = 600.
        const auto d = cleared(db());
        QVERIFY(d->enterItem(QStringLiteral("201")).found);
        QVERIFY(d->saveLine(QStringLiteral("402"), QStringLiteral("2")).saved);
        const Line &l = d->lines().first();
        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(l.code, l.name).arg(l.rate).arg(l.total), QStringLiteral("402|CAPPUCCINO|300|600"));
    }

    void changingAndDeletingLines()
    {
        const auto d = cleared(db());
        QVERIFY(sell(*d, {{QStringLiteral("201"), QStringLiteral("1")}, {QStringLiteral("402"), QStringLiteral("1")},
                          {QStringLiteral("206"), QStringLiteral("1")}}));
        // Taken for change: the same line gets the new quantity, no new number.
        QVERIFY(d->takeLine(1));
        QVERIFY(d->changingLine());
        QCOMPARE(d->entered().code, QStringLiteral("402"));
        QVERIFY(d->saveLine(QStringLiteral("402"), QStringLiteral("3")).saved);
        QCOMPARE(d->lines()[1].quantity, 3.0);
        // The change kept three lines, so the next serial stays 4.
        QCOMPARE(d->nextSno(), 4);
        // Taken again and deleted: the entry starts afresh, the rest numbered 1, 2.
        QVERIFY(d->takeLine(1));
        // Deleting the line taken for change ends the change and empties the entry.
        d->deleteLine(1);
        QVERIFY(!d->changingLine());
        QVERIFY(d->entered().code.isEmpty());
        QCOMPARE(d->lines().size(), 2);
        QCOMPARE(QStringLiteral("%1 %2").arg(d->lines()[0].sno).arg(d->lines()[1].sno), QStringLiteral("1 2"));
        // The burger and the line of item 206 remain after the cappuccino went: 1150 + 300 = 1450.
        QCOMPARE(d->totals().total, 1450.0);
        // A line deleted above the one taken for change: the change still goes to its line.
        QVERIFY(d->takeLine(1));
        d->deleteLine(0);
        QVERIFY(d->changingLine());
        QVERIFY(d->saveLine(QStringLiteral("206"), QStringLiteral("4")).saved);
        QCOMPARE(d->lines().size(), 1);
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(d->lines()[0].sno).arg(d->lines()[0].code).arg(d->lines()[0].quantity),
                 QStringLiteral("1 206 4"));
        // Every line deleted: Save has something to say, and stores nothing.
        d->deleteLine(0);
        // With no lines left, needsSaving() stays true, yet Save refuses, points at the item code
        // and stores nothing.
        QVERIFY(d->lines().isEmpty() && d->needsSaving());
        header(*d, QStringLiteral("2"), {}, QStringLiteral("DL1"));
        QCOMPARE(refusalText(d->save().refusal), QStringLiteral("This invoice has no items. Enter an item before saving please.|code"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), 0);
    }

    void loadedLinesAreNumberedAfresh()
    {
        // Saved lines 1, 2 and 4 (a line was deleted before the last was added).
        const qint64 n = scalar(db(), QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, WID, Locked, Cancelled) "
                                                     "VALUES ('2024-03-05', 0, 2, 1, 1, 0) RETURNING InvNo")).toLongLong();
        for (int sno : {1, 2, 4})
            execute(db(), QStringLiteral("INSERT INTO Invoice (InvNo, SNO, MCode, MName, Cost, STP, Qty, Net, RecCal) "
                                         "VALUES (?, ?, ?, 'X', 1, 2, 1, 2, 0)"), {n, sno, QStringLiteral("10%1").arg(sno)});
        const auto d = cleared(db());
        QVERIFY(d->load(n));
        QCOMPARE(d->lines().size(), 3);
        QCOMPARE(d->lines().last().sno, 3);
        QCOMPARE(d->entered().sno, 4);
        QCOMPARE(d->date(), QDate(2024, 3, 5));
    }

    void loadedLinesNeedTheRight_data()
    {
        QTest::addColumn<bool>("canChange");
        QTest::newRow("with the right") << true;
        QTest::newRow("without it") << false;
    }
    void loadedLinesNeedTheRight()
    {
        QFETCH(bool, canChange);
        // A take-away invoice of one burger at 1150, saved and left open so it can be loaded.
        const qint64 n = saved({{QStringLiteral("201"), QStringLiteral("1")}}, QStringLiteral("LD1"));
        QVERIFY(n > 0);
        // The menu's price changes after the sale: the loaded line keeps its own.
        struct Restore {
            QSqlDatabase db;
            // The destructor restores the price even when a failed check returns early, so later
            // tests see 201 at 1150 again.
            ~Restore() { execute(db, QStringLiteral("UPDATE MenuItem SET SPrice = 1150 WHERE MCode = '201'")); }
        } restore{db()};
        execute(db(), QStringLiteral("UPDATE MenuItem SET SPrice = 2000 WHERE MCode = '201'"));
        auto d = cleared(db(), 1, canChange);
        QVERIFY(d->load(n));
        QCOMPARE(d->state(), InvoiceDraft::State::Loaded);
        // Loaded, the invoice is in edit mode and counts as unsaved, yet it is unchanged until
        // something is edited.
        QVERIFY(d->editMode() && d->unsaved() && !d->changed());
        // Without the edit right, a line from the stored invoice can be neither changed nor taken
        // into the entry.
        QCOMPARE(d->mayChangeLine(0), canChange);
        QCOMPARE(d->takeLine(0), canChange);
        if (canChange) {
            QVERIFY(d->saveLine(QStringLiteral("201"), QStringLiteral("2")).saved);
            // The changed quantity keeps the stored rate of 1150, not the new menu price of 2000.
            QCOMPARE(d->lines()[0].rate, 1150.0);
        }
        // Loaded back, the same item may be entered again, and that line may be changed.
        QVERIFY(d->enterItem(QStringLiteral("201")).found);
        QVERIFY(d->saveLine(QStringLiteral("201"), QStringLiteral("1")).saved);
        // A line added after loading takes the current menu price, and it stays changeable.
        QCOMPARE(d->lines()[1].rate, 2000.0);
        QVERIFY(d->mayChangeLine(1));
        const SaveResult r = d->save();
        QVERIFY2(!r.refusal.refused(), qPrintable(r.refusal.message));
        QCOMPARE(r.invNo, n);
        // With the right: 2 × 1150 + 2000 = 4300. Without it: 1150 + 2000 = 3150.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT NTotal FROM InvM WHERE InvNo = ?"), {n}).toDouble(), canChange ? 4300.0 : 3150.0);
        // Saved: no line may change any more.
        QVERIFY(!d->mayChangeLine(0));
        // Not there: the draft stays as it is.
        QVERIFY(!d->load(n + 100));
        QCOMPARE(d->number(), n);
    }

    void saveReceiveAndPrint()
    {
        const auto d = cleared(db());
        // On an empty new draft, print, save and receive each give their own reason.
        QCOMPARE(d->printable().message,
                 QStringLiteral("There is nothing to print: this invoice has no items yet. Enter them and save it first."));
        QCOMPARE(d->savable().message, QStringLiteral("This invoice has no items. Enter an item before saving please."));
        QCOMPARE(d->receivable().message, QStringLiteral("This invoice is not saved. Save it and then try to receive the amount."));
        header(*d, QStringLiteral("2"), {}, QStringLiteral("SR1"));
        QVERIFY(sell(*d, {{QStringLiteral("201"), QStringLiteral("1")}}));
        QVERIFY(d->needsSaving() && d->unsaved());
        QVERIFY(!d->savable().refused());
        // With lines but unsaved, Save is allowed, and printing asks for a save first.
        QCOMPARE(d->printable().message, QStringLiteral("Save the invoice and then try to print."));
        const SaveResult r = d->save();
        QVERIFY(!r.refusal.refused());
        QCOMPARE(d->number(), r.invNo);
        QCOMPARE(d->state(), InvoiceDraft::State::Saved);
        QVERIFY(!d->needsSaving() && !d->unsaved());
        QVERIFY(!d->printable().refused());
        QCOMPARE(d->savable().message, QStringLiteral("This invoice is saved already."));
        QCOMPARE(d->personsText(), QStringLiteral("0"));
        // A discount typed after the save is neither saved nor received.
        d->setDiscount(QStringLiteral("5"));
        const QString after = QStringLiteral("The changes made after this invoice was saved are not saved. Load it back from the open "
                                             "invoices to change it.");
        QCOMPARE(d->changedAfterSaving().message, after);
        QCOMPARE(d->receivable().message, after);
        // Received as stored: told when another till changed the amount meanwhile.
        execute(db(), QStringLiteral("UPDATE InvM SET Disc = 2 WHERE InvNo = ?"), {r.invNo});
        const auto again = cleared(db());
        QVERIFY(again->load(r.invNo));
        const InvoiceDraft::ReceiveResult received = again->receive();
        QVERIFY(!received.refusal.refused() && !received.differs);
        QCOMPARE(received.amount, 1148.0);
        execute(db(), QStringLiteral("UPDATE InvM SET Disc = 3 WHERE InvNo = ?"), {r.invNo});
        const InvoiceDraft::ReceiveResult changed = again->receive();
        QVERIFY(changed.differs);
        QCOMPARE(changed.amount, 1147.0);
    }

    void tickets_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("tickets");
        // Ticket 60 is held by invoice 9999, and 61 is cancelled there; both are refused. The
        // draft already holds 50, and blank input is ignored; neither is a refusal and neither
        // adds a ticket.
        QTest::newRow("a new one") << " 55 " << "" << 2;
        QTest::newRow("one this draft holds") << "50" << "" << 1;
        QTest::newRow("nothing typed") << "  " << "" << 1;
        QTest::newRow("one another invoice holds") << "60" << "The inserted QTNo is already used. Try another Number please.|ticket" << 1;
        QTest::newRow("one cancelled on another invoice") << "61" << "The inserted QTNo is already used. Try another Number please.|ticket" << 1;
    }
    void tickets()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(int, tickets);
        // Inserted for every row, because cleanup() empties InvQtNo after each.
        execute(db(), QStringLiteral("INSERT INTO InvQtNo VALUES (9999, '60', 0, '...'), (9999, '61', 1, 'cancelled')"));
        const auto d = cleared(db());
        QVERIFY(d->addTicket(QStringLiteral("50")).added);
        const InvoiceDraft::TicketResult r = d->addTicket(typed);
        QCOMPARE(refusalText(r.refusal), refusal);
        QCOMPARE(r.added, tickets == 2);
        QCOMPARE(d->tickets().size(), tickets);
        // Removing the first ticket leaves one fewer, whether or not the typed ticket was added.
        d->removeTicket(0);
        QCOMPARE(d->tickets().size(), tickets - 1);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("refusal");  // message|field
        // Each row changes one header field. A waiter may be found by name. A table number typed
        // without a lookup is accepted when that table is free.
        QTest::newRow("no ticket") << "2" << "" << "" << "1" << "" << "Enter a valid QTNo please.|ticket";
        QTest::newRow("an unknown waiter") << "2" << "" << "Q1" << "42" << "" << "Select a valud waiter please.|waiter";
        QTest::newRow("a waiter by name") << "2" << "" << "Q1" << "Tom" << "" << "";
        QTest::newRow("an occupied table") << "1" << "7" << "Q1" << "1" << "" << "Enter a valid table # Please.|table";
        QTest::newRow("a table typed, not looked up") << "1" << "5" << "Q1" << "1" << "" << "";
        QTest::newRow("a discount above the bill") << "2" << "" << "Q1" << "1" << "2000" << "The discount cannot be more than the net total. Correct it please.|discount";
    }
    void saveRefusals()
    {
        QFETCH(QString, order);
        QFETCH(QString, table);
        QFETCH(QString, ticket);
        QFETCH(QString, waiter);
        QFETCH(QString, discount);
        QFETCH(QString, refusal);
        // An open (Locked = 1) dine-in invoice on table 7 makes that table occupied. A successful
        // save therefore leaves two InvM rows and one Invoice row.
        execute(db(), QStringLiteral("INSERT INTO InvM (Dat, TNO, OrdID, Locked) VALUES ('2024-03-05', 7, 1, 1)"));
        const auto d = cleared(db());
        d->setOrderType(order);
        d->typeTable(table);
        d->addTicket(ticket);
        d->findWaiter(waiter);
        QVERIFY(sell(*d, {{QStringLiteral("201"), QStringLiteral("1")}}));
        d->setDiscount(discount);
        const SaveResult r = d->save();
        QCOMPARE(refusalText(r.refusal), refusal);
        // A refused save leaves the draft New, with nothing written.
        QCOMPARE(d->state(), refusal.isEmpty() ? InvoiceDraft::State::Saved : InvoiceDraft::State::New);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), refusal.isEmpty() ? 2 : 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice")), refusal.isEmpty() ? 1 : 0);
        // A refused draft keeps its lines for the cashier to put right.
        QCOMPARE(d->lines().size(), 1);
    }

    // Two tills, each with its own draft, save a dine-in invoice for the same free table at once.
    void twoTillsTakeOneTable()
    {
        // Each till has its own connection t.db and uses its number as the user. TillOutcome::of
        // reports either the refusal or the saved invoice number.
        const TillsResult r = RunTills(m_db->source(), 2, 1, [](Till &t) {
            const auto d = cleared(t.db, t.number);
            header(*d, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("TB%1").arg(t.number));
            if (!sell(*d, {{QStringLiteral("201"), QStringLiteral("1")}}))
                return TillOutcome::failed(QStringLiteral("the line was not entered"));
            // The lines are entered before meet() and Save is called after it, so the two saves of
            // table 9 are the step the tills take together.
            t.meet();
            const SaveResult s = d->save();
            return TillOutcome::of(s.refusal, s.invNo);
        });
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errorText()));
        // Exactly one save gets the table. The other gets the occupied-table message, and only one
        // open invoice is left on table 9.
        QCOMPARE(r.saves, 1);
        QCOMPARE(r.refusals, QStringList{QStringLiteral("Enter a valid table # Please.")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE TNO = 9 AND Locked = 1")), 1);
    }
};

QTEST_MAIN(TestInvoiceDraft)
#include "tst_invoicedraft.moc"
