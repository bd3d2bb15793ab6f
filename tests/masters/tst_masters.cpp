/*
 * Drives the sale-related and purchase-related master screens the way a user does, finding widgets
 * by object name to type, pick, tick and click tool buttons, then reads the database back to see
 * what was stored or refused. The sale screen's tabs are categories, order types, shifts, tables,
 * waiters, menu items and payment methods (0 to 6); the purchase screen's are sections, suppliers,
 * units and stock items (0 to 3). ScriptedMessages records each message box and supplies scripted
 * answers. Some tests call the save and query functions directly or run two tills against the same
 * data. The screens are singletons that each test reopens, and slots change the shared sample data
 * in declaration order, so later tests depend on earlier ones.
 */
#include "common/signin.h"
#include "common/ui/grid.h"
#include "common/messages.h"
#include "common/ui/printing.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "db/connection.h"
#include "db/query.h"
#include "masters/masterdata.h"
#include "masters/ui/purchaserelated.h"
#include "masters/ui/salerelated.h"
#include "support/testdb.h"
#include "support/tills.h"
#include "support/screens.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace qm;
using namespace qm::masters;

// "Text3=Soups;Text2=" : boxes to fill, in order.
static void fill(QWidget *screen, const QString &wanted)
{
    // Empty pairs, such as the one after a trailing ';', are skipped.
    for (const QString &pair : wanted.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        // The value is everything after the first '=', so it may hold '=' itself.
        const QString value = pair.section(QLatin1Char('='), 1);
        // A missing name records a failure and returns from fill, so later pairs are not filled.
        QWidget *w = screen->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // A read-only box ignores typing, so its text is set directly.
            if (e->isReadOnly()) {
                e->setText(value);
            } else {
                // An editable box is cleared and typed into key by key, so validators and Enter
                // handlers see the input as a user's would be.
                e->clear();
                bool ascii = true;
                for (QChar ch : value)
                    ascii = ascii && ch.unicode() < 128;
                // Any character at or above 128 switches the whole value to a single insert.
                if (ascii)
                    QTest::keyClicks(e, value);
                else
                    e->insert(value);  // the test keyboard types ASCII only
            }
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // An empty value clears the selection (index -1); otherwise the first item that starts
            // with the value is picked, so Combo2=3 picks the item whose text begins with 3, and a
            // value that matches nothing also gives -1.
            const int i = value.isEmpty() ? -1 : c->findText(value, Qt::MatchStartsWith);
            c->setCurrentIndex(i);
            // An editable combo keeps its typed text at index -1, so that text is cleared too.
            if (c->isEditable() && value.isEmpty())
                c->setEditText(QString());
        } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
            // Only the value 1 ticks the box; anything else, empty included, clears it.
            b->setChecked(value == QLatin1String("1"));
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            // toInt gives 0 for a non-number; widgets of any other type are passed over without a
            // failure.
            s->setValue(value.toInt());
        }
    }
}

static void click(QWidget *screen, const char *button)
{
    auto *b = screen->findChild<QToolButton *>(QString::fromLatin1(button));
    // A missing or disabled button fails the check, so a refused save is only reported once the
    // button could actually be pressed.
    QVERIFY2(b && b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Scans every row across all columns but column 0 and selects the first cell whose text equals the
// given one, making column 1 of that row current; fails the test when no cell matches.
static void selectRow(QWidget *screen, const char *grid, const QString &firstColumn)  // a row holding the text
{
    auto *g = screen->findChild<DataGrid *>(QString::fromLatin1(grid));
    for (int r = 0; r < g->rows(); ++r)
        for (int c = 1; c < g->model()->columnCount(); ++c)
            if (g->text(r, c) == firstColumn) {
                g->setCurrentIndex(g->model()->index(r, 1));
                return;
            }
    QFAIL(qPrintable(QStringLiteral("%1 not in %2").arg(firstColumn, QLatin1String(grid))));
}

// With QM_SCREENSHOTS set, saves every tab of the screen there to look at.
static void grabTabs(QWidget *screen, QTabWidget *tabs)
{
    // Without QM_SCREENSHOTS set, nothing is grabbed.
    const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Processing events lets the newly shown tab lay out and paint before it is grabbed.
        QCoreApplication::processEvents();
        // Files are named after the screen's object name and the tab index, e.g. name-3.png.
        screen->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(screen->objectName()).arg(i)));
    }
    // The tab the test was on is restored, so later steps see the screen as it was.
    tabs->setCurrentIndex(current);
}

// Runs signed in to the small café data; count reads any single-value query as an integer, not
// only COUNT(*).
class TestMasters : public SignedInSuite {
    Q_OBJECT
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    // Opens or brings back the singleton screen on the given tab, and makes it the active window
    // so that focus and key events reach it.
    template <class Screen> Screen *screenOn(int tab)
    {
        Screen *s = Screen::open(tab);
        QApplication::setActiveWindow(s);
        return s;
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        // An empty string means the sign-in worked; otherwise it carries the error shown on
        // failure.
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase()
    {
        // Deletes whichever screens are still open, then signs out.
        if (auto *s = SaleRelatedScreen::instance())
            delete s;
        if (auto *s = PurchaseRelatedScreen::instance())
            delete s;
        signOut();
    }

    // Every refused save of both master screens: its message, its box, nothing written.
    void listsAndNumbersOfTheScreens_data()
    {
        // For each master, the grid query from GridOf, with an optional search, must have this
        // many columns and this first row.
        QTest::addColumn<int>("master");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("first");  // the first row's first two fields
        QTest::newRow("categories") << int(Master::Category) << "" << 3 << "1|Starters";
        QTest::newRow("order types") << int(Master::OrderType) << "" << 5 << "1|Dine In";
        QTest::newRow("shifts") << int(Master::Shift) << "" << 4 << "1|Morning";
        QTest::newRow("tables") << int(Master::Table) << "" << 3 << "0|Take Away";
        QTest::newRow("waiters") << int(Master::Waiter) << "" << 3 << "1|Sarah Miller";
        QTest::newRow("sections") << int(Master::Section) << "" << 2 << "1|General";
        QTest::newRow("suppliers") << int(Master::Supplier) << "" << 7 << "1|Fresh Fields Produce";
        QTest::newRow("units") << int(Master::Unit) << "" << 3 << "1|Kg";
        QTest::newRow("menu items") << int(Master::MenuItem) << "" << 9 << "1|101";
        // The search CH finds menu item 4, code 202, first; the bu search on stock items finds
        // item 5, S005.
        QTest::newRow("menu items named ch...") << int(Master::MenuItem) << "CH" << 9 << "4|202";
        QTest::newRow("stock items") << int(Master::StockItem) << "" << 10 << "1|S001";
        QTest::newRow("stock items named bu...") << int(Master::StockItem) << "bu" << 10 << "5|S005";
    }
    void listsAndNumbersOfTheScreens()
    {
        QFETCH(int, master);
        QFETCH(QString, search);
        QFETCH(int, columns);
        QFETCH(QString, first);
        // GridOf returns the SQL and its bound values; running them here checks the query without
        // any grid.
        const GridQuery rows = GridOf(Master(master), search);
        Query q(db());
        q.exec(rows.sql, rows.binds);
        QCOMPARE(q.columnCount(), columns);
        QVERIFY(q.next());
        QCOMPARE(QStringLiteral("%1|%2").arg(q.value(0).toString(), q.value(1).toString()), first);
        // The boxes' lists, the printed lists and the next numbers.
        for (Master m : {Master::Category, Master::Section, Master::Unit}) {
            Query list(db());
            // ListOf feeds the screens' combo boxes and must give two columns.
            list.exec(ListOf(m).sql);
            QCOMPARE(list.columnCount(), 2);
        }
        for (Master m : {Master::MenuItem, Master::StockItem}) {
            Query printed(db());
            // PrintedList must give at least one row for menu items and for stock items.
            printed.exec(PrintedList(m).sql);
            QVERIFY(printed.next());
        }
        // NextId proposes one past the highest id in use.
        QCOMPARE(NextId(db(), Master::Category), count(QStringLiteral("SELECT MAX(\"CTID\") FROM MCategory")) + 1);
        QCOMPARE(NextId(db(), Master::StockItem), count(QStringLiteral("SELECT MAX(SNO) FROM Stock")) + 1);
        QCOMPARE(NextMenuCode(db()), qint64(405));  // after Black Tea, the highest code
        // Called twice, EnsureGeneralSection still leaves a single section 1 row, so the second
        // call adds nothing.
        EnsureGeneralSection(db());
        EnsureGeneralSection(db());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sections WHERE SecID = 1")), 1);
    }

    // Each row gives the screen, the tab, the boxes to fill, the save button, and the expected
    // error text, title and focused box.
    void masterChecks_data()
    {
        QTest::addColumn<bool>("purchase");  // the purchase-related screen, else the sale-related one
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        // Only the id is missing here, so its refusal comes while the name is filled.
        QTest::newRow("category without id") << false << 0 << "Text1=;Text3=Soups" << "WanButton1" << "Enter Category ID  please." << "ID" << "Text1";
        QTest::newRow("category without name") << false << 0 << "Text1=9;Text3=" << "WanButton1" << "Enter Category Name please." << "Category" << "Text3";
        QTest::newRow("order type without name") << false << 1 << "Text5=" << "WanButton6" << "Enter Order Type please." << "Order Type" << "Text5";
        // With STS ticked, an empty rate is refused and focus lands on the spin box UpDown1.
        QTest::newRow("STS ticked without rate") << false << 1 << "Text5=Delivery;Check1=1;Text4=" << "WanButton6" << "Enter STS Rate  please." << "STS" << "UpDown1";
        QTest::newRow("shift without name") << false << 2 << "Text8=" << "WanButton7" << "Enter Shift Name  please." << "Shift" << "Text8";
        QTest::newRow("shift without start") << false << 2 << "Text8=Late;Text9=" << "WanButton7" << "Enter Shift start Time  please." << "Time" << "Text9";
        QTest::newRow("shift without end") << false << 2 << "Text8=Late;Text9=23:00;Text19=" << "WanButton7" << "Enter Shift Ending  please." << "Time" << "Text19";
        QTest::newRow("table without name") << false << 3 << "Text11=" << "WanButton12" << "Enter Table Name please." << "Table" << "Text11";
        QTest::newRow("table without location") << false << 3 << "Text11=Bar 1;Text10=" << "WanButton12" << "Enter Table Location please." << "Details" << "Text10";
        QTest::newRow("waiter without name") << false << 4 << "Text14=" << "WanButton19" << "Enter Waiter Name please." << "Waiter" << "Text14";
        QTest::newRow("waiter without contact") << false << 4 << "Text14=Lena;Text15=" << "WanButton19" << "Enter Contact# please." << "Contact" << "Text15";
        QTest::newRow("menu item without code") << false << 5 << "Text17=" << "WanButton23" << "Enter Code please." << "Code" << "Text17";
        // Serial 900 makes this a new entry, while code 101 belongs to an existing menu item.
        QTest::newRow("menu code of another item") << false << 5 << "Text16=900;Text17=101" << "WanButton23"
                                                   << "Item with the code : 101 already exist. Try another code please." << "Duplicate" << "Text17";
        QTest::newRow("menu item without name") << false << 5 << "Text17=X1;Text18=" << "WanButton23" << "Enter Item Name please." << "Name" << "Text18";
        QTest::newRow("menu item cost 0") << false << 5 << "Text17=X1;Text18=Toast;Text20=0" << "WanButton23" << "Enter Cost Price please." << "Cost" << "Text20";
        QTest::newRow("menu item without rate") << false << 5 << "Text17=X1;Text18=Toast;Text20=3;Text21=" << "WanButton23" << "Enter Sale Rate please." << "Sale Rate" << "Text21";
        // A rate of 4 under a cost of 5 is refused; a rate equal to the cost is accepted in
        // saleRelatedAddChangeDelete.
        QTest::newRow("rate below cost") << false << 5 << "Text17=X1;Text18=Toast;Text20=5;Text21=4" << "WanButton23"
                                         << "Sale Price should not be less than cost price." << "Sale Rate" << "Text21";
        // Combo2= clears the category selection.
        QTest::newRow("menu item without category") << false << 5 << "Text17=X1;Text18=Toast;Text20=4;Text21=4;Combo2=" << "WanButton23"
                                                    << "Select Category please." << "Category" << "Combo2";
        QTest::newRow("section without id") << true << 0 << "Text19=;Text18=Pastry" << "WB1" << "Enter Section ID  please." << "ID" << "Text19";
        QTest::newRow("section without name") << true << 0 << "Text19=9;Text18=" << "WB1" << "Enter Section Name  please." << "Name" << "Text18";
        QTest::newRow("supplier without name") << true << 1 << "Text5=" << "WanButton6" << "Enter Supplier Name." << "Name" << "Text5";
        QTest::newRow("unit without name") << true << 2 << "Text8=" << "WanButton7" << "Enter Unit Name  please." << "Unit" << "Text8";
        QTest::newRow("unit without div") << true << 2 << "Text8=Tray;Text9=" << "WanButton7" << "Enter multiple please." << "Multiple" << "Text9";
        // A multiple of 0 gets the same message as an empty one.
        QTest::newRow("unit div 0") << true << 2 << "Text8=Tray;Text9=0" << "WanButton7" << "Enter multiple please." << "Multiple" << "Text9";
        QTest::newRow("stock without code") << true << 3 << "Text15=" << "WanButton2" << "Enter Code please." << "Code" << "Text15";
        QTest::newRow("stock code of another item") << true << 3 << "Text16=900;Text15=S001" << "WanButton2"
                                                    << "Item with the code : S001 already exist. Try another code please." << "Duplicate" << "Text15";
        QTest::newRow("stock without name") << true << 3 << "Text15=Q1;Text14=" << "WanButton2" << "Enter Item Name please." << "Name" << "Text14";
        QTest::newRow("stock without cost") << true << 3 << "Text15=Q1;Text14=Quinoa;Text17=" << "WanButton2" << "Enter Cost Price please." << "Cost" << "Text17";
        QTest::newRow("stock without unit") << true << 3 << "Text15=Q1;Text14=Quinoa;Text17=2.5;Combo1=" << "WanButton2"
                                            << "Select a valid unit please." << "Unit" << "Combo1";
        // 1000000 is one past the 999,999 limit.
        QTest::newRow("stock minimum beyond reach") << true << 3 << "Text15=Q1;Text14=Quinoa;Text17=2.5;Combo1=1;txtMinQty=1000000"
                                                    << "WanButton2" << "Min. Qty must be a number from 0 to 999,999." << "Min. Qty"
                                                    << "txtMinQty";
        QTest::newRow("stock reorder beyond reach") << true << 3 << "Text15=Q1;Text14=Quinoa;Text17=2.5;Combo1=1;txtMinQty=2;txtReorderQty=1000000"
                                                    << "WanButton2" << "Reorder Qty must be a number from 0 to 999,999."
                                                    << "Reorder Qty" << "txtReorderQty";
    }
    void masterChecks()
    {
        QFETCH(bool, purchase);
        QFETCH(int, tab);
        QFETCH(QString, fields);
        QFETCH(QString, save);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        // Made for each row, so messages.shown starts empty and the count of one covers only this
        // save.
        ScriptedMessages messages;
        // The cast gives both branches of the conditional one pointer type.
        QWidget *s = purchase ? static_cast<QWidget *>(screenOn<PurchaseRelatedScreen>(tab)) : screenOn<SaleRelatedScreen>(tab);
        QVERIFY(QTest::qWaitForWindowActive(s));
        fill(s, fields);
        // One sum of all ten master tables' row counts: a save that inserted or deleted a row in
        // any of them would move it.
        const QString rows = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM MCategory) + (SELECT COUNT(*) FROM Orders) + (SELECT COUNT(*) FROM Shifts) + "
            "(SELECT COUNT(*) FROM Tables) + (SELECT COUNT(*) FROM Waiters) + (SELECT COUNT(*) FROM MenuItem) + "
            "(SELECT COUNT(*) FROM Sections) + (SELECT COUNT(*) FROM Supplier) + (SELECT COUNT(*) FROM Units) + "
            "(SELECT COUNT(*) FROM Stock)");
        const qint64 before = count(rows);
        click(s, save.toLatin1().constData());
        // Exactly one message, so the refused save raises no further boxes.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastText(), message);
        QCOMPARE(messages.shown.last().title, title);
        QCOMPARE(messages.shown.last().icon, MsgIcon::Error);
        // The refused box must hold focus; when no widget has focus, the name compares as empty.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(count(rows), before);
    }

    // Figures out of their range, and ids picked from a list that no longer
    // exist, are refused at the save with the field's message; nothing is written.
    void outOfRangeIsRefused_data()
    {
        // The save functions are called directly here, with values given as the text boxes would
        // give them.
        QTest::addColumn<int>("master");
        QTest::addColumn<QStringList>("values");  // as the save takes them, in order
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // 400 nines, a number far past every range checked here.
        const QString digits400(400, QLatin1Char('9'));
        const QString amount = QStringLiteral(" must be a number from 0.00 to 999,999,999.99.");
        const QString percent = QStringLiteral(" must be a number from 0.00 to 100.00.");
        const QString categoryId = QStringLiteral("Category ID must be a whole number from 1 to 999,999,999.");
        const QString sectionId = QStringLiteral("Section ID must be a whole number from 1 to 999,999,999.");
        const int category = int(Master::Category), order = int(Master::OrderType), menu = int(Master::MenuItem),
                  section = int(Master::Section), unit = int(Master::Unit), stock = int(Master::StockItem);
        QTest::newRow("category id of 400 digits") << category << QStringList{digits400, "Soups"} << categoryId << "id";
        // 99999999999 still fits a 64-bit integer but exceeds 999,999,999.
        QTest::newRow("category id beyond any number") << category << QStringList{"99999999999", "Soups"} << categoryId << "id";
        QTest::newRow("category id -7") << category << QStringList{"-7", "Soups"} << categoryId << "id";
        QTest::newRow("STS rate 150") << order << QStringList{"Delivery", "1", "150", "0"} << "STS Rate" + percent << "stsRate";
        QTest::newRow("STS rate of 400 digits") << order << QStringList{"Delivery", "1", digits400, "0"} << "STS Rate" + percent << "stsRate";
        QTest::newRow("discount -5") << order << QStringList{"Delivery", "0", "0", "-5"} << "Discount" + percent << "discount";
        QTest::newRow("menu cost just over") << menu << QStringList{"X9", "Toast", "1000000000", "1000000000", "1", "1"}
                                             << "Cost price" + amount << "cost";
        QTest::newRow("menu rate of 400 digits") << menu << QStringList{"X9", "Toast", "3", digits400, "1", "1"}
                                                 << "Sale rate" + amount << "rate";
        // Category 999 is a whole number in range, but no category has that id.
        QTest::newRow("menu category that does not exist") << menu << QStringList{"X9", "Toast", "3", "4", "999", "1"}
                                                           << "Select Category please." << "category";
        // Passed through toLongLong this stays 99999999999 and matches no category id.
        QTest::newRow("menu category beyond any number") << menu << QStringList{"X9", "Toast", "3", "4", "99999999999", "1"}
                                                         << "Select Category please." << "category";
        QTest::newRow("menu section that does not exist") << menu << QStringList{"X9", "Toast", "3", "4", "1", "999"}
                                                          << "Select Section please." << "section";
        QTest::newRow("section id of 400 digits") << section << QStringList{digits400, "Pastry"} << sectionId << "id";
        QTest::newRow("section id -7") << section << QStringList{"-7", "Pastry"} << sectionId << "id";
        // 1000000 exceeds the 999,999 limit on a multiple.
        QTest::newRow("unit div over a café's") << unit << QStringList{"Pallet", "1000000"}
                                                << "Multiple must be a number from 0 to 999,999." << "multiple";
        QTest::newRow("unit div of 400 digits") << unit << QStringList{"Pallet", digits400}
                                                << "Multiple must be a number from 0 to 999,999." << "multiple";
        QTest::newRow("stock cost just over") << stock << QStringList{"Q9", "Quince", "1000000000", "1"} << "Cost price" + amount << "cost";
        QTest::newRow("stock unit that does not exist") << stock << QStringList{"Q9", "Quince", "3", "999"}
                                                        << "Select a valid unit please." << "unit";
    }
    void outOfRangeIsRefused()
    {
        QFETCH(int, master);
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Counts only the six tables behind the masters exercised here.
        const QString rows = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM MCategory) + (SELECT COUNT(*) FROM Orders) + (SELECT COUNT(*) FROM MenuItem) + "
            "(SELECT COUNT(*) FROM Sections) + (SELECT COUNT(*) FROM Units) + (SELECT COUNT(*) FROM Stock)");
        const qint64 before = count(rows);
        const QStringList &v = values;
        // Saved carries a refusal holding the message and the name of the refused field.
        Saved saved;
        // An SqlError means the value reached the database instead of being refused, and fails the
        // test with the error's details.
        try {
            switch (Master(master)) {
            // The empty first argument makes each save a new entry rather than a change to a taken
            // one.
            case Master::Category: saved = SaveCategory(db(), {}, v[0], v[1], {}); break;
            case Master::OrderType: saved = SaveOrderType(db(), {}, v[0], v[1] == QLatin1String("1"), v[2], v[3]); break;
            // Category and section ids go in as numbers; with these data rows, 999 and 99999999999
            // must be refused because no such row exists.
            case Master::MenuItem: saved = SaveMenuItem(db(), {}, v[0], v[1], v[2], v[3], v[4].toLongLong(), v[5].toLongLong()); break;
            case Master::Section: saved = SaveSection(db(), {}, v[0], v[1]); break;
            case Master::Unit: saved = SaveUnit(db(), {}, v[0], v[1]); break;
            case Master::StockItem: saved = SaveStockItem(db(), {}, v[0], v[1], v[2], v[3].toLongLong()); break;
            default: QFAIL("no such case");
            }
        } catch (const SqlError &e) {
            QFAIL(qPrintable(QStringLiteral("not refused: ") + e.details()));
        }
        // field names the refused input, e.g. id, stsRate or category.
        QCOMPARE(saved.refusal.message, message);
        QCOMPARE(saved.refusal.field, field);
        QCOMPARE(count(rows), before);
    }

    void saleRelatedAddChangeDelete_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("fresh");     // New button
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("check");     // SQL giving the stored row as text
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("change");    // fields changed before the second save
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("deleteButton");
        QTest::addColumn<QString>("blocker");   // statement that puts the row in use
        // The new category is expected to get id 6, and its empty remark is stored as '..'; the
        // blocker, a menu item in category 6, puts it in use.
        QTest::newRow("category") << 0 << "WanButton3" << "Text3=Soups & Stews;Text2=" << "WanButton1"
            << "SELECT CategName || '|' || Remarks FROM MCategory WHERE \"CTID\" = 6" << "Soups & Stews|.."
            << "Text2=Warm dishes" << "Soups & Stews|Warm dishes" << "MSM" << "WanButton4"
            << "INSERT INTO MenuItem (SNO, MCode, MName, \"CTID\", SecID) VALUES (990, 'B1', 'Broth', 6, 2)";
        // Order type 4: STS ticked at 5 with a discount of 10; un-ticking STS stores the rate as 0
        // as well. An InvM row under order 4 blocks the delete.
        QTest::newRow("order type") << 1 << "WanButton8" << "Text5=Delivery;Check1=1;UpDown1=5;UpDown2=10" << "WanButton6"
            << "SELECT OrderType || '|' || CAST(STS AS TEXT) || '|' || CAST(CAST(STSValue AS INTEGER) AS TEXT) || '|' || CAST(CAST(Disc AS INTEGER) AS TEXT) FROM Orders WHERE OrdID = 4"
            << "Delivery|1|5|10" << "Check1=0" << "Delivery|0|0|10" << "MST" << "WanButton9"
            << "INSERT INTO InvM (Dat, TNO, OrdID) VALUES ('2024-03-05', 0, 4)";
        // Shift 3 runs from 23:00 to 23:59; changing the start keeps the end.
        QTest::newRow("shift") << 2 << "WanButton10" << "Text8=Night;Text9=23:00;Text19=23:59" << "WanButton7"
            << "SELECT ShiftName || '|' || Ftime || '|' || ToTime FROM Shifts WHERE SIT = 3" << "Night|23:00|23:59"
            << "Text9=22:30" << "Night|22:30|23:59" << "MSP" << "WanButton11"
            << "INSERT INTO InvM (Dat, TNO, SIT) VALUES ('2024-03-05', 0, 3)";
        QTest::newRow("table") << 3 << "WanButton13" << "Text11=Garden 1;Text10=Garden" << "WanButton12"
            << "SELECT TableName || '|' || Location FROM Tables WHERE TNO = 13" << "Garden 1|Garden"
            << "Text11=Garden One" << "Garden One|Garden" << "MSA" << "WanButton14"
            << "INSERT INTO InvM (Dat, TNO) VALUES ('2024-03-05', 13)";
        // A non-ASCII name with an apostrophe goes in through insert and must be stored exactly as
        // given.
        QTest::newRow("waiter") << 4 << "WanButton20" << "Text14=Zoë O'Hara;Text15=0300 555 0199" << "WanButton19"
            << "SELECT WaiterName || '|' || ContactNo FROM Waiters WHERE WID = 5" << "Zoë O'Hara|0300 555 0199"
            << "Text15=0300 555 0200" << "Zoë O'Hara|0300 555 0200" << "MSW" << "WanButton21"
            << "INSERT INTO InvM (Dat, TNO, WID) VALUES ('2024-03-05', 0, 5)";
        // A sale rate equal to the cost is accepted; Combo2=3 and Combo3=2 pick category 3 and
        // section 2. An Invoice line under code T9 blocks the delete.
        QTest::newRow("menu item, rate equal to cost") << 5 << "WanButton24" << "Text17=T9;Text18=Toast;Text20=4;Text21=4;Combo2=3;Combo3=2"
            << "WanButton23"
            << "SELECT MName || '|' || CAST(CAST(Cost AS INTEGER) AS TEXT) || '|' || CAST(CAST(SPrice AS INTEGER) AS TEXT) || '|' || CAST(\"CTID\" AS TEXT) || '|' || CAST(SecID AS TEXT) FROM MenuItem WHERE MCode = 'T9'"
            << "Toast|4|4|3|2" << "Text21=5" << "Toast|4|5|3|2" << "MSMI" << "WanButton25"
            << "INSERT INTO Invoice (InvNo, SNO, MCode, Qty, Net) VALUES (77, 1, 'T9', 1, 5)";
    }
    void saleRelatedAddChangeDelete()
    {
        QFETCH(int, tab);
        QFETCH(QString, fresh);
        QFETCH(QString, fields);
        QFETCH(QString, save);
        QFETCH(QString, check);
        QFETCH(QString, stored);
        QFETCH(QString, change);
        QFETCH(QString, changed);
        QFETCH(QString, grid);
        QFETCH(QString, deleteButton);
        QFETCH(QString, blocker);
        ScriptedMessages messages;
        auto *s = screenOn<SaleRelatedScreen>(tab);
        // New clears the tab for a fresh entry.
        click(s, fresh.toLatin1().constData());
        fill(s, fields);
        // No message means the save was accepted.
        click(s, save.toLatin1().constData());
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(scalar(db(), check).toString(), stored);
        // Only the changed boxes are filled; the others keep what the first save left, so the
        // second save changes the same row.
        fill(s, change);
        click(s, save.toLatin1().constData());
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(scalar(db(), check).toString(), changed);

        // In use: nothing happens and nothing is said.
        execute(db(), blocker);
        // The grid's last row is taken to be the entry just added.
        auto *g = s->findChild<DataGrid *>(grid);
        const int rows = g->rows();
        // Column 1 is made current, as selectRow does.
        g->setCurrentIndex(g->model()->index(rows - 1, 1));
        click(s, deleteButton.toLatin1().constData());
        // An entry in use is kept silently: no message and no question.
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(scalar(db(), check).toString(), changed);
        // Free again: asked with No as the default, then deleted on Yes.
        execute(db(), QStringLiteral("DELETE FROM InvM"));
        execute(db(), QStringLiteral("DELETE FROM Invoice"));
        execute(db(), QStringLiteral("DELETE FROM MenuItem WHERE SNO = 990"));
        // This first delete only asks; the row is still there afterwards, so the scripted answer
        // up to now is not Yes.
        click(s, deleteButton.toLatin1().constData());
        QCOMPARE(messages.shown.size(), 1);
        // A question whose default button is No.
        QVERIFY(messages.shown.last().question && !messages.shown.last().defaultYes);
        QCOMPARE(messages.shown.last().title, QStringLiteral("Delete"));
        QVERIFY(scalar(db(), check).isValid());
        // Scripts the answer Yes for the delete that follows.
        messages.answer(true);
        click(s, deleteButton.toLatin1().constData());
        // An invalid result stands for no stored row here, and the grid has lost one row.
        QVERIFY(!scalar(db(), check).isValid());
        QCOMPARE(g->rows(), rows - 1);
    }

    void menuItemWithoutASectionSavedAgain()
    {
        // Saved without a section, the list shows "0   No Reference"; a
        // second save (a new price) keeps the item without one.
        ScriptedMessages messages;
        auto *s = screenOn<SaleRelatedScreen>(5);
        click(s, "WanButton24");
        // Combo3= leaves no section selected.
        fill(s, QStringLiteral("Text17=T8;Text18=Tea cake;Text20=2;Text21=3;Combo2=3;Combo3="));
        click(s, "WanButton23");
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        // After the save, the section box shows the 0 No Reference entry rather than a blank.
        QCOMPARE(s->findChild<QComboBox *>(QStringLiteral("Combo3"))->currentText(), QStringLiteral("0   No Reference"));
        // Saving again while that entry shows must still store no section.
        fill(s, QStringLiteral("Text21=4"));
        click(s, "WanButton23");
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        const QString check = QStringLiteral("SELECT MName || '|' || CAST(CAST(SPrice AS INTEGER) AS TEXT) || '|' || "
                                             "COALESCE(CAST(SecID AS TEXT), 'none') FROM MenuItem WHERE MCode = 'T8'");
        // COALESCE turns a NULL SecID into none, so a stored 0 would fail this check.
        QCOMPARE(scalar(db(), check).toString(), QStringLiteral("Tea cake|4|none"));
        // The item is removed so that later counts and searches do not see T8.
        execute(db(), QStringLiteral("DELETE FROM MenuItem WHERE MCode = 'T8'"));
    }

    void menuItemEditAndSearch()
    {
        ScriptedMessages messages;
        auto *s = screenOn<SaleRelatedScreen>(5);
        // Text23 is the search box; typing into it filters the grid.
        auto *search = s->findChild<QLineEdit *>(QStringLiteral("Text23"));
        auto *grid = s->findChild<DataGrid *>(QStringLiteral("MSMI"));
        const int all = grid->rows();
        QTest::keyClicks(search, QStringLiteral("ch"));
        // Cheeseburger, Chips, Chocolate Cake; not "Fish and Chips".
        QCOMPARE(grid->rows(), 3);
        search->clear();
        QCOMPARE(grid->rows(), all);
        // Edit copies the row; saving it again under its own code passes.
        selectRow(s, "MSMI", QStringLiteral("Chips"));
        // WanButton26 is Edit: it copies the selected row into the boxes.
        click(s, "WanButton26");
        // Chips has code 206, and its category's list entry starts with 2.
        QCOMPARE(s->findChild<QLineEdit *>(QStringLiteral("Text17"))->text(), QStringLiteral("206"));
        QVERIFY(s->findChild<QComboBox *>(QStringLiteral("Combo2"))->currentText().startsWith(QLatin1String("2")));
        // The new rate is saved under the item's own code without a duplicate message.
        fill(s, QStringLiteral("Text21=400"));
        click(s, "WanButton23");
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SPrice FROM MenuItem WHERE MCode = '206'")).toDouble(), 400.0);
        // Digits only in the prices.
        auto *cost = s->findChild<QLineEdit *>(QStringLiteral("Text20"));
        cost->clear();
        // The menu cost box drops both the letter and the point, unlike the stock cost box in
        // enterMovesOn, which keeps the point.
        QTest::keyClicks(cost, QStringLiteral("1.5x"));
        QCOMPARE(cost->text(), QStringLiteral("15"));
    }

    void rightsDisableButtons_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("flag");  // the one flag given
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // Section 6 covers the sale masters and section 9 the purchase masters; the flag grants
        // either the save right or the edit right alone.
        QTest::newRow("sale masters: save only") << false << 6 << 1 << QStringList{"WanButton1", "WanButton3", "WanButton31", "WanButton35"}
                                                 << QStringList{"WanButton4", "WanButton15", "WanButton2", "WanButton33", "WanButton34",
                                                                "WanButton37", "WanButton38"};
        QTest::newRow("purchase masters: edit only") << true << 9 << 2 << QStringList{"WanButton14", "WanButton16", "WB2", "WanButton12"}
                                                     << QStringList{"WB1", "WB3", "WB4", "WanButton2", "WanButton13", "WanButton18"};
    }
    void rightsDisableButtons()
    {
        QFETCH(bool, purchase);
        QFETCH(int, section);
        QFETCH(int, flag);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        // Both singletons are deleted, so the screens opened below are new ones made under the
        // changed rights.
        delete SaleRelatedScreen::instance();
        delete PurchaseRelatedScreen::instance();
        // The rights live on the session singleton; a copy is taken so they can be put back at the
        // end.
        Session &session = Session::instance();
        const auto saved = session.SectionRights;
        // Rights are indexed from 0, so section 6 is entry 5; only the second or the third field
        // is set, as the flag says.
        session.SectionRights[section - 1] = SectionRight{false, flag == 1, flag == 2, false, false};  // SV or EDT
        // Opened on tab 0 without activation, since only the enabled state of buttons is read.
        QWidget *s = purchase ? static_cast<QWidget *>(PurchaseRelatedScreen::open(0)) : SaleRelatedScreen::open(0);
        for (const QString &on : enabled)
            QVERIFY2(s->findChild<QToolButton *>(on)->isEnabled(), qPrintable(on));
        for (const QString &off : disabled)
            QVERIFY2(!s->findChild<QToolButton *>(off)->isEnabled(), qPrintable(off));
        delete s;
        session.SectionRights = saved;
    }

    void aSecondOpenBringsBackTheWindow()
    {
        // Typing goes at once into the first box of the tab shown, also after changing tabs.
        for (int tab : {0, 3}) {
            auto *shown = screenOn<SaleRelatedScreen>(tab);
            QVERIFY(QTest::qWaitForWindowActive(shown));
            auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(box && !box->isReadOnly());
            // Focus sits in an editable box inside the tab shown, not just somewhere on the
            // screen.
            QVERIFY(shown->tabs()->widget(tab)->isAncestorOf(box));
        }
        // A second open brings back the same window on the tab asked for.
        auto *first = SaleRelatedScreen::open(2);
        QCOMPARE(SaleRelatedScreen::open(4), first);
        QCOMPARE(first->tabs()->currentIndex(), 4);
        // -1 keeps whatever tab is current.
        QCOMPARE(SaleRelatedScreen::open(-1)->tabs()->currentIndex(), 4);
    }

    void purchaseRelatedAddAndChange()
    {
        ScriptedMessages messages;
        auto *s = screenOn<PurchaseRelatedScreen>(1);
        // WanButton8 is New on the supplier tab; only the name is given.
        click(s, "WanButton8");
        fill(s, QStringLiteral("Text5=Dairy Direct"));
        click(s, "WanButton6");
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        // Boxes left empty are stored with defaults: 00 for the contact, .. for address, e-mail
        // and bank account, and 0 for the balance.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Contact || '|' || Address || '|' || Email || '|' || BankAcc || '|' || "
                                             "CAST(CAST(Balance AS INTEGER) AS TEXT) FROM Supplier WHERE Name = 'Dairy Direct'")).toString(),
                 QStringLiteral("00|..|..|..|0"));
        // After the save, the contact box shows the stored default.
        QCOMPARE(s->findChild<QLineEdit *>(QStringLiteral("Text4"))->text(), QStringLiteral("00"));
        // A second save that adds an address changes the row just saved.
        fill(s, QStringLiteral("Text10=Farm Lane 2"));
        click(s, "WanButton6");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Supplier WHERE Name = 'Dairy Direct' AND Address = 'Farm Lane 2'")), 1);
        // Four suppliers in all: the second save added none.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Supplier")), 4);

        // The tab is switched through the tab widget itself rather than through open().
        s->tabs()->setCurrentIndex(3);
        click(s, "WanButton12");
        // Combo1=1 picks the unit whose entry begins with 1.
        fill(s, QStringLiteral("Text15=Q1;Text14=Quinoa;Text17=2.5;Combo1=1"));
        click(s, "WanButton2");
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        // Opening and current packs and units plus the minimum add up to 0; a REAL may print as
        // 0.0, so every .0 is dropped before comparing.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CAST(OpQty + OpUnits + Qty + Units + MinQty AS TEXT) || '|' || "
                                             "CAST(UNID AS TEXT) FROM Stock WHERE Code = 'Q1'")).toString().replace(QLatin1String(".0"), QString()),
                 QStringLiteral("0|1"));
        // Saving it again under its own code passes.
        fill(s, QStringLiteral("Text17=2.75"));
        click(s, "WanButton2");
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = 'Q1'")).toDouble(), 2.75);
    }

    // Edit shows an item's stock and loads its minimum and reorder quantities;
    // Save stores them and leaves the stock alone; New empties them.
    void stockItemMinimumAndReorder()
    {
        ScriptedMessages messages;
        execute(db(), QStringLiteral("UPDATE Stock SET Qty = 5, Units = 3, MinQty = 2, ReorderQty = 0 WHERE Code = 'S004'"));
        auto *s = screenOn<PurchaseRelatedScreen>(3);
        QVERIFY(QTest::qWaitForWindowActive(s));
        // Text1 is the stock tab's search box; clearing it lists every item.
        s->findChild<QLineEdit *>(QStringLiteral("Text1"))->clear();
        selectRow(s, "MSStk", QStringLiteral("Eggs"));
        click(s, "WanButton14");
        auto *stock = s->findChild<QLineEdit *>(QStringLiteral("txtStock"));
        auto *min = s->findChild<QLineEdit *>(QStringLiteral("txtMinQty"));
        auto *reorder = s->findChild<QLineEdit *>(QStringLiteral("txtReorderQty"));
        QVERIFY(stock->isReadOnly());
        // The stock reads packs-units followed by the unit name: 5 packs 3 units of Dozen.
        QCOMPARE(stock->text(), QStringLiteral("5-3 Dozen"));
        QCOMPARE(min->text(), QStringLiteral("2"));
        // A reorder quantity of 0 loads as an empty box.
        QCOMPARE(reorder->text(), QString());
        // Typed as the user does, Enter moving on to Save, pressed by the keyboard.
        min->setFocus();
        // Selecting all first makes 4.5 replace the 2 instead of being appended to it.
        min->selectAll();
        QTest::keyClicks(min, QStringLiteral("4.5"));
        // Return on the minimum moves focus to the reorder box, where 10 is typed; a second Return
        // moves focus to Save.
        QTest::keyClick(min, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("WanButton2"));
        // Space on the focused Save button presses it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT MinQty FROM Stock WHERE Code = 'S004'")).toDouble(), 4.5);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT ReorderQty FROM Stock WHERE Code = 'S004'")).toDouble(), 10.0);
        // The stock is unchanged: 5 x 12 + 3 = 63 loose units by the dozen.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Qty * 12 + Units FROM Stock WHERE Code = 'S004'")).toDouble(), 63.0);
        QCOMPARE(stock->text(), QStringLiteral("5-3 Dozen"));
        // The grid shows them, and a new item starts without any.
        auto *grid = s->findChild<DataGrid *>(QStringLiteral("MSStk"));
        // Columns 9 and 10 of the grid model hold the two quantities.
        QCOMPARE(grid->gridModel()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Min. Qty"));
        QCOMPARE(grid->gridModel()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("Reorder Qty"));
        // New empties the stock, minimum and reorder boxes.
        click(s, "WanButton12");
        for (QLineEdit *e : {stock, min, reorder})
            QCOMPARE(e->text(), QString());
        fill(s, QStringLiteral("Text15=Q5;Text14=Quark;Text17=3;Combo1=1"));
        click(s, "WanButton2");
        // A new item starts at 0 packs 0 units of its unit, Kg.
        QCOMPARE(stock->text(), QStringLiteral("0-0 Kg"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT MinQty + ReorderQty FROM Stock WHERE Code = 'Q5'")).toDouble(), 0.0);
        maybeScreenshots(s, QStringLiteral("frmPurchRel-stockitem"));
    }

    void stockSerialsStayDense()
    {
        // A fresh run of five items; delete the third.
        execute(db(), QStringLiteral("DELETE FROM Purchase"));
        // With purchases cleared and stock trimmed to serials 1 to 5, exactly five items remain.
        execute(db(), QStringLiteral("DELETE FROM Stock WHERE SNO > 5"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), 5);
        ScriptedMessages messages;
        // The delete question is answered Yes in advance.
        messages.answer(true);
        auto *s = screenOn<PurchaseRelatedScreen>(3);
        s->findChild<QLineEdit *>(QStringLiteral("Text1"))->clear();
        click(s, "WanButton12");  // New refreshes nothing; reload through a search change
        QTest::keyClicks(s->findChild<QLineEdit *>(QStringLiteral("Text1")), QStringLiteral("x"));
        s->findChild<QLineEdit *>(QStringLiteral("Text1"))->clear();
        // Picks S003 by its code column.
        selectRow(s, "MSStk", QStringLiteral("S003"));
        click(s, "WanButton13");
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to delete this Stock Item?"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE Code = 'S003'")), 0);
        Query q(db());
        q.exec(QStringLiteral("SELECT SNO, Code FROM Stock ORDER BY SNO"));
        QStringList order;
        while (q.next())
            order << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        // The serials close the gap: S004 and S005 move down to 3 and 4.
        QCOMPARE(order, (QStringList{"1:S001", "2:S002", "3:S004", "4:S005"}));
    }

    void sectionInUseStays()
    {
        // Stock held in a section, issues to it, or menu items made there keep it.
        ScriptedMessages messages;
        auto *s = screenOn<PurchaseRelatedScreen>(0);
        // Picks the grid row holding 2 in some column, section 2's row.
        selectRow(s, "MSSc", QStringLiteral("2"));
        // WB3 is Delete on the section tab.
        click(s, "WB3");
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sections WHERE SecID = 2")), 1);
        // Menu items made in section 2 are one of the uses that keep it.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM MenuItem WHERE SecID = 2")) > 0);
    }

    void enterMovesOn()
    {
        auto *sale = screenOn<SaleRelatedScreen>(0);
        QVERIFY(QTest::qWaitForWindowActive(sale));
        auto *remarks = sale->findChild<QLineEdit *>(QStringLiteral("Text2"));
        remarks->setFocus();
        // Return moves through the category tab from remarks to name to Save.
        QTest::keyClick(remarks, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("WanButton1"));

        auto *purchase = screenOn<PurchaseRelatedScreen>(3);
        QVERIFY(QTest::qWaitForWindowActive(purchase));
        purchase->findChild<QLineEdit *>(QStringLiteral("Text15"))->setFocus();
        // On the stock tab, Enter runs from code to name, cost, unit, minimum, reorder and Save.
        for (const char *next : {"Text14", "Text17", "Combo1", "txtMinQty", "txtReorderQty", "WanButton2"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
        }
        // The unit is picked from the list, never typed.
        auto *unit = purchase->findChild<QComboBox *>(QStringLiteral("Combo1"));
        // Typed letters do not change the unit combo's choice.
        unit->setCurrentIndex(0);
        QTest::keyClicks(unit, QStringLiteral("zz"));
        QCOMPARE(unit->currentIndex(), 0);
        // Cost takes digits and the point only.
        auto *cost = purchase->findChild<QLineEdit *>(QStringLiteral("Text17"));
        cost->clear();
        // The letters are dropped and the point is kept.
        QTest::keyClicks(cost, QStringLiteral("2.5kg"));
        QCOMPARE(cost->text(), QStringLiteral("2.5"));
        // So do the minimum and reorder quantities: never a negative one.
        for (const char *box : {"txtMinQty", "txtReorderQty"}) {
            auto *e = purchase->findChild<QLineEdit *>(QString::fromLatin1(box));
            e->clear();
            // The minus sign and the letter are dropped, leaving 1.5.
            QTest::keyClicks(e, QStringLiteral("-1.5x"));
            QCOMPARE(e->text(), QStringLiteral("1.5"));
        }
    }


    void printLists()
    {
        report::RecordingPrintTarget printer;
        auto *s = screenOn<PurchaseRelatedScreen>(3);
        grabTabs(s, s->tabs());
        auto *shown = SaleRelatedScreen::open(-1);  // also when this test runs alone
        grabTabs(shown, shown->tabs());
        // WanButton18 prints the stock list into a viewer named rptStockItems, whose text must
        // carry the heading.
        click(s, "WanButton18");
        QVERIFY(report::ReportViewer::existing(QStringLiteral("rptStockItems"))->model().allText().contains(QLatin1String("STOCK ITEMS")));
        auto *sale = screenOn<SaleRelatedScreen>(5);
        // WanButton2 prints the menu list; it was disabled only while rightsDisableButtons had
        // changed the rights.
        click(sale, "WanButton2");
        QVERIFY(report::ReportViewer::existing(QStringLiteral("rptMenuItems"))->model().allText().contains(QLatin1String("Tomato Soup")));
    }

    // New shows a forecast id; another till saves a row under it first.
    void newEntryLeavesAnotherTillsRow_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("idBox");
        QTest::addColumn<QString>("other");   // the other till's row under the id (?)
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("name");    // the name of the row of an id (?)
        QTest::addColumn<QString>("mine");
        // Each row gives the screen, the tab, New, the box showing the proposed id, the other
        // till's insert, the fields, Save, the query reading a row's name by id, and the name this
        // till saves.
        QTest::newRow("category") << false << 0 << "WanButton3" << "Text1"
            << "INSERT INTO MCategory (\"CTID\", CategName, Remarks) VALUES (?, 'Other till', '..')" << "Text3=Salads" << "WanButton1"
            << "SELECT CategName FROM MCategory WHERE \"CTID\" = ?" << "Salads";
        QTest::newRow("order type") << false << 1 << "WanButton8" << "Text6"
            << "INSERT INTO Orders (OrdID, OrderType) VALUES (?, 'Other till')" << "Text5=Catering" << "WanButton6"
            << "SELECT OrderType FROM Orders WHERE OrdID = ?" << "Catering";
        QTest::newRow("waiter") << false << 4 << "WanButton20" << "Text13"
            << "INSERT INTO Waiters (WID, WaiterName, ContactNo) VALUES (?, 'Other till', '1')" << "Text14=Ali Raza;Text15=0300 7"
            << "WanButton19" << "SELECT WaiterName FROM Waiters WHERE WID = ?" << "Ali Raza";
        QTest::newRow("section") << true << 0 << "WB2" << "Text19"
            << "INSERT INTO Sections (SecID, SectionName) VALUES (?, 'Other till')" << "Text18=Pastry" << "WB1"
            << "SELECT SectionName FROM Sections WHERE SecID = ?" << "Pastry";
        QTest::newRow("supplier") << true << 1 << "WanButton8" << "Text6"
            << "INSERT INTO Supplier (SID, Name, Balance) VALUES (?, 'Other till', 0)" << "Text5=Bakery Ltd" << "WanButton6"
            << "SELECT Name FROM Supplier WHERE SID = ?" << "Bakery Ltd";
        QTest::newRow("unit") << true << 2 << "WanButton10" << "Text7"
            << "INSERT INTO Units (UnID, UnitName, UnitDiv) VALUES (?, 'Other till', 1)" << "Text8=Crate;Text9=24" << "WanButton7"
            << "SELECT UnitName FROM Units WHERE UnID = ?" << "Crate";
    }
    void newEntryLeavesAnotherTillsRow()
    {
        QFETCH(bool, purchase);
        QFETCH(int, tab);
        QFETCH(QString, fresh);
        QFETCH(QString, idBox);
        QFETCH(QString, other);
        QFETCH(QString, fields);
        QFETCH(QString, save);
        QFETCH(QString, name);
        QFETCH(QString, mine);
        ScriptedMessages messages;
        QWidget *s = purchase ? static_cast<QWidget *>(screenOn<PurchaseRelatedScreen>(tab))
                              : static_cast<QWidget *>(screenOn<SaleRelatedScreen>(tab));
        // New shows the proposed id in idBox.
        click(s, fresh.toLatin1().constData());
        auto *id = s->findChild<QLineEdit *>(idBox);
        const qint64 proposed = id->text().toLongLong();
        // Another till takes that id first.
        execute(db(), other, {proposed});
        fill(s, fields);
        click(s, save.toLatin1().constData());
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        // The other till's row is kept as it was written.
        QCOMPARE(scalar(db(), name, {proposed}).toString(), QStringLiteral("Other till"));
        QCOMPARE(scalar(db(), name, {proposed + 1}).toString(), mine);
        // The box then shows the id the row actually got, proposed + 1.
        QCOMPARE(id->text().toLongLong(), proposed + 1);
        // Saved again, it changes its own row.
        click(s, save.toLatin1().constData());
        // Saving again leaves the other till's row as it was.
        QCOMPARE(scalar(db(), name, {proposed}).toString(), QStringLiteral("Other till"));
        // The table and key column come out of the name query: SELECT CategName FROM MCategory
        // WHERE "CTID" = ? gives MCategory and "CTID", quotes included.
        const QString table = name.section(QStringLiteral(" FROM "), 1).section(QLatin1Char(' '), 0, 0);
        const QString column = name.section(QStringLiteral(" WHERE "), 1).section(QLatin1Char(' '), 0, 0);
        // Deletes both tills' rows and any rows past them.
        execute(db(), QStringLiteral("DELETE FROM %1 WHERE %2 >= ?").arg(table, column), {proposed});
    }

    // New menu and stock items: the code is the user's key.
    void newItemWhoseCodeIsTakenIsRefused_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QString>("other");   // the other till's item under serial ? and code ?
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("codeBox");
        QTest::addColumn<QString>("check");   // its name by code
        // The menu row sets no code, so Text17 keeps whatever New put there.
        QTest::newRow("menu item") << false
            << "INSERT INTO MenuItem (SNO, MCode, MName, Cost, SPrice, \"CTID\", SecID) VALUES (?, ?, 'Other till', 1, 2, 1, 2)"
            << "Text18=Scone;Text20=1;Text21=3;Combo2=1;Combo3=2" << "Text17" << "SELECT MName FROM MenuItem WHERE MCode = ?";
        QTest::newRow("stock item") << true
            << "INSERT INTO Stock (SNO, Code, Name, Cost, UNID) VALUES (?, ?, 'Other till', 1, 1)"
            << "Text15=Q7;Text14=Quark;Text17=3;Combo1=1" << "Text15" << "SELECT Name FROM Stock WHERE Code = ?";
    }
    void newItemWhoseCodeIsTakenIsRefused()
    {
        QFETCH(bool, purchase);
        QFETCH(QString, other);
        QFETCH(QString, fields);
        QFETCH(QString, codeBox);
        QFETCH(QString, check);
        ScriptedMessages messages;
        QWidget *s = purchase ? static_cast<QWidget *>(screenOn<PurchaseRelatedScreen>(3))
                              : static_cast<QWidget *>(screenOn<SaleRelatedScreen>(5));
        // WanButton12 and WanButton24 are New on the stock and menu item tabs.
        click(s, purchase ? "WanButton12" : "WanButton24");
        fill(s, fields);
        // Text16 holds the serial on both tabs; the other till's item takes both that serial and
        // the code.
        const QString serial = s->findChild<QLineEdit *>(QStringLiteral("Text16"))->text();
        const QString code = s->findChild<QLineEdit *>(codeBox)->text();
        execute(db(), other, {serial.toLongLong(), code});
        click(s, purchase ? "WanButton2" : "WanButton23");
        // The code is checked at the save, and the other till's item stays as it was.
        QCOMPARE(messages.lastText(), QStringLiteral("Item with the code : %1 already exist. Try another code please.").arg(code));
        QCOMPARE(scalar(db(), check, {code}).toString(), QStringLiteral("Other till"));
        execute(db(), purchase ? QStringLiteral("DELETE FROM Stock WHERE Code = ?") : QStringLiteral("DELETE FROM MenuItem WHERE MCode = ?"),
                {code});
    }

    // Edit took an entry; another till changes or deletes it before Save.
    void takenEntryChangedElsewhere_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refusal");  // empty: the save goes through
        // Edit takes Table 7 and the other till renames it; the save of a new location is refused
        // and the rename stands.
        QTest::newRow("table renamed") << false << 3 << "MSA" << "Table 7" << "WanButton18"
            << "UPDATE Tables SET TableName = 'Table 7 (big)' WHERE TNO = 7" << "Text10=Patio" << "WanButton12"
            << "SELECT TableName || '|' || Location FROM Tables WHERE TNO = 7" << "Table 7 (big)|Hall"
            << ChangedElsewhereMessage(QStringLiteral("Table 7"));
        QTest::newRow("supplier moved") << true << 1 << "MST" << "Harbour Meats" << "WanButton16"
            << "UPDATE Supplier SET Address = '23 Quay Lane' WHERE SID = 2" << "Text4=0300 1" << "WanButton6"
            << "SELECT Address || '|' || Contact FROM Supplier WHERE SID = 2" << "23 Quay Lane|0300 555 0202"
            << ChangedElsewhereMessage(QStringLiteral("Supplier 2"));
        // Deleted meanwhile: the save is refused and unit 2 does not come back.
        QTest::newRow("unit deleted") << true << 2 << "MSP" << "Dozen" << "WanButton17"
            << "DELETE FROM Units WHERE UnID = 2" << "Text9=10" << "WanButton7"
            << "SELECT COUNT(*) FROM Units WHERE UnID = 2" << "0" << ChangedElsewhereMessage(QStringLiteral("Unit 2"));
        QTest::newRow("stock item deleted") << true << 3 << "MSStk" << "Burger Buns" << "WanButton14"
            << "DELETE FROM Stock WHERE Code = 'S005'" << "Text17=13" << "WanButton2"
            << "SELECT COUNT(*) FROM Stock WHERE Code = 'S005'" << "0" << ChangedElsewhereMessage(QStringLiteral("Stock item S005"));
        // What the tab does not edit moves on without it.
        QTest::newRow("supplier paid meanwhile") << true << 1 << "MST" << "Bean & Leaf Traders" << "WanButton16"
            << "UPDATE Supplier SET Balance = 55 WHERE SID = 3" << "Text4=0300 9" << "WanButton6"
            << "SELECT Contact || '|' || CAST(CAST(Balance AS INTEGER) AS TEXT) FROM Supplier WHERE SID = 3" << "0300 9|55" << "";
    }
    void takenEntryChangedElsewhere()
    {
        QFETCH(bool, purchase);
        QFETCH(int, tab);
        QFETCH(QString, grid);
        QFETCH(QString, row);
        QFETCH(QString, edit);
        QFETCH(QString, meanwhile);
        QFETCH(QString, change);
        QFETCH(QString, save);
        QFETCH(QString, check);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        ScriptedMessages messages;
        QWidget *s = purchase ? static_cast<QWidget *>(screenOn<PurchaseRelatedScreen>(tab))
                              : static_cast<QWidget *>(screenOn<SaleRelatedScreen>(tab));
        selectRow(s, grid.toLatin1().constData(), row);
        click(s, edit.toLatin1().constData());
        // Another change lands between Edit and Save.
        execute(db(), meanwhile);
        fill(s, change);
        click(s, save.toLatin1().constData());
        // An empty refusal means no message at all; in the last data row, the balance changed
        // meanwhile is not a field the tab edits, so that save goes through.
        QCOMPARE(messages.lastText(), refusal);
        QCOMPARE(scalar(db(), check).toString(), stored);
    }

    // The payment methods tab: every refused save, with its message and box, and nothing written.
    void payMethodChecks_data()
    {
        QTest::addColumn<QString>("edit");    // the row taken first by Edit; empty: New
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        QTest::newRow("without a name") << "" << "Text25=" << "Enter Method Name please." << "Payment Method" << "Text25";
        // Surrounding spaces and letter case do not make a new name; the message quotes the name
        // trimmed.
        QTest::newRow("name of another method, any case") << "" << "Text25=  cARD " << "There is a payment method named cARD already."
                                                          << "Duplicate" << "Text25";
        QTest::newRow("renamed to another's name") << "Card" << "Text25=Cash" << "There is a payment method named Cash already."
                                                   << "Duplicate" << "Text25";
        // Editing Cash and un-ticking its drawer box is refused while it is the only method in the
        // drawer.
        QTest::newRow("the last cash method un-ticked") << "Cash" << "Check2=0"
                                                        << "Cash is the only method paid into the cash drawer; the daily cash needs one."
                                                        << "Payment Method" << "Check2";
    }
    void payMethodChecks()
    {
        QFETCH(QString, edit);
        QFETCH(QString, fields);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        ScriptedMessages messages;
        auto *s = screenOn<SaleRelatedScreen>(6);
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(s->tabs()->tabText(6), QStringLiteral("Payment Methods"));
        // WanButton28 is New, WanButton30 is Edit.
        if (edit.isEmpty()) {
            click(s, "WanButton28");
        } else {
            selectRow(s, "MSPM", edit);
            click(s, "WanButton30");
        }
        fill(s, fields);
        // Count and a weighted sum fingerprint the table: a method 1 in the drawer and a method 2
        // out of it give 2:31, and an added row or a flipped drawer flag changes it.
        const QString stored = QStringLiteral("SELECT COUNT(*) || ':' || SUM(PMID * 10 + InDrawer) FROM PayMethod");
        const QString before = scalar(db(), stored).toString();
        click(s, "WanButton27");
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastText(), message);
        QCOMPARE(messages.shown.last().title, title);
        QCOMPARE(messages.shown.last().icon, MsgIcon::Error);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(scalar(db(), stored).toString(), before);
        // Method 1 is still named Cash.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT MethodName FROM PayMethod WHERE PMID = 1")).toString(), QStringLiteral("Cash"));
    }

    void payMethodAddChangeDelete()
    {
        ScriptedMessages messages;
        auto *s = screenOn<SaleRelatedScreen>(6);
        QVERIFY(QTest::qWaitForWindowActive(s));
        const QString method = QStringLiteral("SELECT MethodName || '|' || CAST(InDrawer AS TEXT) FROM PayMethod WHERE PMID = 3");
        // Typed and saved by the keyboard alone: Enter moves name, tick box, Save.
        click(s, "WanButton28");
        // New proposes id 3 and puts focus on the name box.
        QCOMPARE(s->findChild<QLineEdit *>(QStringLiteral("Text24"))->text(), QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text25"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Petty box"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Check2"));
        // Space ticks the drawer box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("WanButton27"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        // Stored as Petty box, in the drawer.
        QCOMPARE(scalar(db(), method).toString(), QStringLiteral("Petty box|1"));
        // Saved again, the same method changes; with another cash method Cash may be un-ticked.
        fill(s, QStringLiteral("Text25=Petty cash"));
        click(s, "WanButton27");
        QCOMPARE(scalar(db(), method).toString(), QStringLiteral("Petty cash|1"));
        selectRow(s, "MSPM", QStringLiteral("Cash"));
        click(s, "WanButton30");
        fill(s, QStringLiteral("Check2=0"));
        click(s, "WanButton27");
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        // count reads the InDrawer value itself here: 0 means Cash is out of the drawer.
        QCOMPARE(count(QStringLiteral("SELECT InDrawer FROM PayMethod WHERE PMID = 1")), 0);
        auto *grid = s->findChild<DataGrid *>(QStringLiteral("MSPM"));
        // Three methods, the new one in the third row with its name in column 2.
        QCOMPARE(grid->rows(), 3);
        QCOMPARE(grid->text(2, 2), QStringLiteral("Petty cash"));

        // The last cash method cannot go.
        selectRow(s, "MSPM", QStringLiteral("Petty cash"));
        click(s, "WanButton29");
        // No earlier step of this test showed a message, so this refusal is the first.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastText(), QStringLiteral("Petty cash is the only method paid into the cash drawer; the daily cash needs one."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Delete"));
        // Cash goes back into the drawer, so that rule no longer keeps Petty cash.
        execute(db(), QStringLiteral("UPDATE PayMethod SET InDrawer = 1 WHERE PMID = 1"));
        // Nor a method a payment or a refund used.
        for (const char *use : {"INSERT INTO Payment (InvNo, PMID, Amount) VALUES (9001, 3, 10)",
                                "INSERT INTO RefundM (RfNo, InvNo, PMID, Amount) VALUES (9001, 9001, 3, 10)"}) {
            // Each use is inserted, tried against the delete, and removed before the next.
            execute(db(), QString::fromLatin1(use));
            selectRow(s, "MSPM", QStringLiteral("Petty cash"));
            click(s, "WanButton29");
            QCOMPARE(messages.lastText(), QStringLiteral("Petty cash is used by payments or refunds; it cannot be deleted."));
            // Refused outright, without a question.
            QVERIFY(!messages.shown.last().question);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PayMethod WHERE PMID = 3")), 1);
            execute(db(), QStringLiteral("DELETE FROM Payment WHERE InvNo = 9001"));
            execute(db(), QStringLiteral("DELETE FROM RefundM WHERE RfNo = 9001"));
        }
        // Free: asked with No as the default, then deleted on Yes.
        messages.shown.clear();
        selectRow(s, "MSPM", QStringLiteral("Petty cash"));
        click(s, "WanButton29");
        QCOMPARE(messages.shown.size(), 1);
        // A question whose default button is No.
        QVERIFY(messages.shown.last().question && !messages.shown.last().defaultYes);
        QCOMPARE(messages.lastText(), QStringLiteral("Do you want to delete this Payment Method?"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PayMethod WHERE PMID = 3")), 1);
        // Scripts the answer Yes for the delete that follows.
        messages.answer(true);
        click(s, "WanButton29");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PayMethod WHERE PMID = 3")), 0);
        QCOMPARE(grid->rows(), 2);
    }

    void twoTillsChangePayMethods()
    {
        // Two tills add a method of the same name at once: one is kept, the
        // other refused. Then each un-ticks one of the two cash methods at
        // once: one stays in the drawer.
        const int rounds = 6;
        // RunTills runs the lambda on each of 2 tills for 6 rounds against the same source;
        // t.meet() is called just before the save, and each round both tills save Voucher <round>,
        // not in the drawer.
        const TillsResult added = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            t.meet();
            const Saved s = SavePayMethod(t.db, Taken{}, QStringLiteral("Voucher %1").arg(t.round), false);
            return TillOutcome::of(s.refusal);
        });
        QVERIFY2(added.errors.isEmpty(), qPrintable(added.errorText()));
        // One save and one refusal in each round: one till of each pair is refused.
        QCOMPARE(added.saves, rounds);
        QCOMPARE(added.refusals.size(), rounds);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PayMethod WHERE MethodName LIKE 'Voucher %'")), rounds);
        // The last voucher added, Voucher 5, becomes the second cash method below.
        const qint64 second = count(QStringLiteral("SELECT MAX(PMID) FROM PayMethod"));
        const TillsResult unticked = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            // At the start of each round both tills put Cash and that voucher back in the drawer.
            execute(t.db, QStringLiteral("UPDATE PayMethod SET InDrawer = 1 WHERE PMID IN (1, ?)"), {second});
            t.meet();
            // Till 1 un-ticks Cash and till 2 the voucher; each takes its row with the stamp read
            // just before saving.
            const qint64 mine = t.number == 1 ? 1 : second;
            // The names are kept as stored, so the drawer flag is the only change.
            const Saved s = SavePayMethod(t.db, Taken{mine, RowStamp(t.db, Master::PayMethod, mine)},
                                          mine == 1 ? QStringLiteral("Cash") : QStringLiteral("Voucher %1").arg(rounds - 1), false);
            return TillOutcome::of(s.refusal);
        });
        QVERIFY2(unticked.errors.isEmpty(), qPrintable(unticked.errorText()));
        // After the last round one method remains in the drawer, and each round saved once.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PayMethod WHERE InDrawer = 1")), 1);
        QCOMPARE(unticked.saves, rounds);
        // Removes the vouchers and puts Cash back in the drawer.
        execute(db(), QStringLiteral("DELETE FROM PayMethod WHERE PMID > 2"));
        execute(db(), QStringLiteral("UPDATE PayMethod SET InDrawer = 1 WHERE PMID = 1"));
    }

    void twoTillsAddAndChangeMasters()
    {
        // Two tills add waiters at once, round after round, then both save a
        // change of the same taken supplier: every waiter kept, one change
        // stored whole and the other refused.
        const int rounds = 10;
        const qint64 waiters = count(QStringLiteral("SELECT COUNT(*) FROM Waiters"));
        // Each till adds a waiter name of its own in each round, so none is refused.
        const TillsResult added = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            t.meet();
            const Saved w = SaveWaiter(t.db, Taken{}, QStringLiteral("Till %1 waiter %2").arg(t.number).arg(t.round), QStringLiteral("0300"));
            return w.refusal.refused() ? TillOutcome::refused(w.refusal.message) : TillOutcome::saved();
        });
        QVERIFY2(added.errors.isEmpty(), qPrintable(added.errorText()));
        QVERIFY2(added.refusals.isEmpty(), qPrintable(added.refusalText()));
        // Both tills saved in every round.
        QCOMPARE(added.saves, 2 * rounds);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Waiters")), waiters + 2 * rounds);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Waiters WHERE WaiterName LIKE 'Till %'")), 2 * rounds);
        const TillsResult changed = RunTills(m_db->source(), 2, rounds, [&](Till &t) {
            // Each till reads supplier 1's stamp before meet(), then saves a name of its own.
            const Taken taken{qint64(1), RowStamp(t.db, Master::Supplier, qint64(1))};
            t.meet();
            const Saved s = SaveSupplier(t.db, taken, QStringLiteral("Fresh Fields %1-%2").arg(t.number).arg(t.round), QStringLiteral("0300"),
                                         {}, {}, {});
            return s.refusal.refused() ? TillOutcome::refused(s.refusal.message) : TillOutcome::saved();
        });
        QVERIFY2(changed.errors.isEmpty(), qPrintable(changed.errorText()));
        QCOMPARE(changed.saves, rounds);
        // Every round refuses exactly one till with the changed-elsewhere message for Supplier 1.
        QCOMPARE(changed.refusals, QStringList(rounds, ChangedElsewhereMessage(QStringLiteral("Supplier 1"))));
        QVERIFY(scalar(db(), QStringLiteral("SELECT Name FROM Supplier WHERE SID = 1")).toString().startsWith(QLatin1String("Fresh Fields ")));
    }
};

// QTEST_MAIN creates a full application, which the screens need.
QTEST_MAIN(TestMasters)
#include "tst_masters.moc"
