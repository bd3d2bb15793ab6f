/*
 * Drives one dine-in table from the map through ordering, kitchen and bar tickets, a reprint of
 * only an added line, and payment, using nothing but mouse clicks on a signed-in main window
 * resized to 1024x768. The touch, pad and toolbar helpers find buttons by object name and click
 * them. The lines, printers and on helpers read the grid and the recorded print jobs back for
 * comparison. initTestCase seeds stations, category-to-station links and quick notes before the
 * window is shown. The single test then runs as one sequence, because each step depends on the
 * invoice, table hold and printed pages the step before it left.
 */
#include "common/format.h"
#include "common/messages.h"
#include "common/report/pagemodel.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/printing.h"
#include "common/workstation.h"
#include "db/query.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/paymentpanel.h"
#include "sales/ui/tablemapscreen.h"
#include "support/screens.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace qm;
using namespace qm::sales;

// A table served from start to end on a touch till at 1024x768 by mouse
// alone: taken from the map, ordered by touch with a note, a ticket for each
// station, a line added and only that line sent, then paid.
class TestTableService : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return InvoiceScreen::instance(); }

    // Looks the button up by object name inside the given widget, or inside the invoice screen
    // when none is given. It fails the check when the button is missing, hidden or disabled, so a
    // click only lands where a user could touch.
    void touch(const QString &name, QWidget *within = nullptr) const
    {
        auto *b = (within ? within : screen())->findChild<QAbstractButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Touches one pad key per character and then the pad's Enter. For example, "71" with the
    // default prefix clicks touchPad7, touchPad1 and then touchPadEnter. There is no mapping for
    // '.', and Enter is always pressed.
    void pad(const QString &digits, const QString &prefix = QStringLiteral("touchPad"), QWidget *within = nullptr) const
    {
        for (const QChar c : digits)
            touch(prefix + c, within);
        touch(prefix + QStringLiteral("Enter"), within);
    }
    // The toolbar button of an action, clicked.
    void toolbar(const char *action) const
    {
        // Takes the widget from the first toolbar that holds the named action; widgetForAction
        // returns null on bars that do not hold it.
        QWidget *button = nullptr;
        for (QToolBar *bar : m_main->findChildren<QToolBar *>())
            if (!button)
                button = bar->widgetForAction(m_main->action(QString::fromLatin1(action)));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Renders each grid row as "column 3 xcolumn 4" (the item name and its quantity) and joins the
    // rows with '|'. An empty grid gives an empty string.
    QString lines() const
    {
        auto *grid = w<DataGrid>("MSD");
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r)
            out << QStringLiteral("%1 x%2").arg(grid->model()->index(r, 3).data().toString(), grid->model()->index(r, 4).data().toString());
        return out.join(QLatin1Char('|'));
    }
    // What was printed on each printer, in the order printed.
    static QStringList printers(const QList<report::PageModel> &models)
    {
        QStringList out;
        for (const report::PageModel &m : models)
            out << m.printer;
        return out;
    }
    // Returns the first page sent to that printer.
    static const report::PageModel &on(const QList<report::PageModel> &models, const QString &printer)
    {
        for (const report::PageModel &m : models)
            if (m.printer == printer)
                return m;
        // qFatal ends the whole run, so callers never get a reference back when nothing went to
        // that printer.
        qFatal("nothing printed on %s", qPrintable(printer));
    }

private slots:
    // The order matters here. The ini file is removed so the invoice layout starts from its
    // default, and the seed rows and shift must exist before the main window and its screens are
    // created.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QFile::remove(workstation::iniFile());
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Starters, mains and desserts are made in the kitchen, drinks at the bar.
        execute(db(), QStringLiteral("INSERT INTO Station (StID, StationName, Printer) VALUES (1, 'Kitchen', 'KitchenPrinter'), "
                                     "(2, 'Bar', 'BarPrinter')"));
        // Categories 1 to 3 go to station 1 (the kitchen) and categories 4 and 5 go to station 2
        // (the bar); the ticket split checked later depends on this.
        execute(db(), QStringLiteral("INSERT INTO CategoryStation (\"CTID\", StID) VALUES (1, 1), (2, 1), (3, 1), (4, 2), (5, 2)"));
        // Two notes belong to category 4. The note with category 0 is expected to be offered for
        // every item, as the quick-note check shows.
        execute(db(), QStringLiteral("INSERT INTO QuickNote (NoteID, \"CTID\", NoteText) VALUES (1, 4, 'no sugar'), (2, 4, 'extra hot'), "
                                     "(3, 0, 'take away')"));
        // The shift is set directly on the session, so invoices saved here carry shift 1 without
        // any shift screen being opened.
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        m_main = ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        m_main->setSignedIn(true);  // as the sign-in leaves it: the toolbar is clicked
        m_main->resize(1024, 768);
    }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    // ScriptedMessages answers each question with the value set by answer(). The recording target
    // captures every printed page as a PageModel instead of printing it.
    void wholeTableServiceByMouse()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;

        // The map, from the toolbar; table 5 is free and touched.
        toolbar("M7");
        TableMapScreen *map = TableMapScreen::instance();
        QVERIFY(map);
        auto *board = Child<TableBoard>(map, "mapBoard");
        // A non-empty tile rectangle means table 5 is laid out on the board, so a click at its
        // centre hits that tile.
        QVERIFY(board && !board->tileRect(5).isEmpty());
        maybeScreenshots(m_main.get(), QStringLiteral("service-map"), {QSize(1024, 768)});
        QTest::mouseClick(board, Qt::LeftButton, {}, board->tileRect(5).center());
        InvoiceScreen *s = InvoiceScreen::instance();
        QVERIFY(s);
        QCOMPARE(w<QLabel>("LblOrd")->text(), QStringLiteral("Dine In"));
        QCOMPARE(w<QLabel>("LblTB")->text(), QStringLiteral("TABLE 5"));
        // While the bill is open, taking the table writes a TableHold row that ties table 5 to
        // this computer.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT CompN FROM TableHold WHERE TNO = 5")).toString(), workstation::computerName());

        // The touch layout, switched on at this till; the ticket number and the waiter by touch.
        if (!s->touchLayout())
            touch(QStringLiteral("chkTouchLayout"));
        // Clicking the field gives it focus, so the pad digits that follow are typed into it.
        QTest::mouseClick(w<QLineEdit>("Text4"), Qt::LeftButton);
        pad(QStringLiteral("71"));
        touch(QStringLiteral("touchWaiters"));
        touch(QStringLiteral("touchWaiter1"));
        QCOMPARE(w<QLabel>("LblWN")->text(), QStringLiteral("Sarah Miller"));

        // A burger from the kitchen, a latte with a note from the bar.
        touch(QStringLiteral("touchCat2"));
        touch(QStringLiteral("touchItem201"));
        touch(QStringLiteral("touchCat4"));
        touch(QStringLiteral("touchItem403"));
        QCOMPARE(lines(), QStringLiteral("CLASSIC BURGER x1|LATTE x1"));
        auto *grid = w<DataGrid>("MSD");
        // Clicking the name cell of row 1 selects the latte line, so the note dialog opened next
        // applies to that line.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 3)).center());
        touch(QStringLiteral("touchNote"));
        QWidget *note = QApplication::activeModalWidget();
        QVERIFY(note && note->objectName() == QLatin1String("frmNote"));
        // The expected order lists the category's own notes first and then notes for every
        // category, which together give the three button captions.
        const QList<QAbstractButton *> quick{Child<QAbstractButton>(note, "quickNote1"), Child<QAbstractButton>(note, "quickNote2"),
                                             Child<QAbstractButton>(note, "quickNote3")};
        QCOMPARE(quick[0]->text() + QLatin1Char('|') + quick[1]->text() + QLatin1Char('|') + quick[2]->text(),
                 QStringLiteral("extra hot|no sugar|take away"));  // the category's, then every category's
        // By the caption order just checked, quickNote2 is "no sugar". The query on MCode 403
        // below confirms the note was saved on the latte.
        touch(QStringLiteral("quickNote2"), note);
        touch(QStringLiteral("cmdNoteOK"), note);
        QVERIFY(!QApplication::activeModalWidget());
        maybeScreenshots(m_main.get(), QStringLiteral("service-touch"), {QSize(1024, 768)});

        // Saved, and Order Print: one ticket a station, each with its own lines.
        messages.answer(true);
        touch(QStringLiteral("WB1"));
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to finalize this invoice?"));
        QVERIFY(s->finalized());
        const qint64 n = w<QLineEdit>("Text1")->text().toLongLong();
        // Saving releases the hold, so no TableHold rows remain.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM TableHold")).toInt(), 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Note FROM Invoice WHERE InvNo = ? AND MCode = '403'"), {n}).toString(),
                 QStringLiteral("no sugar"));
        // The first send of this bill is expected to print one ticket per station, kitchen before
        // bar, with no ADDED or COPY marking.
        touch(QStringLiteral("WB4"));
        QCOMPARE(printers(printer.printed), (QStringList{QStringLiteral("KitchenPrinter"), QStringLiteral("BarPrinter")}));
        const QString kitchen = on(printer.printed, QStringLiteral("KitchenPrinter")).allText();
        const QString bar = on(printer.printed, QStringLiteral("BarPrinter")).allText();
        QVERIFY(kitchen.contains(QLatin1String("CLASSIC BURGER")) && !kitchen.contains(QLatin1String("LATTE")));
        QVERIFY(bar.contains(QLatin1String("LATTE")) && bar.contains(QLatin1String("no sugar")) && !bar.contains(QLatin1String("BURGER")));
        for (const QString &ticket : {kitchen, bar})
            QVERIFY(!ticket.contains(QLatin1String("ADDED")) && !ticket.contains(QLatin1String("COPY")));
        maybeSavePdf(on(printer.printed, QStringLiteral("KitchenPrinter")), QStringLiteral("service-ticket-kitchen"));
        maybeSavePdf(on(printer.printed, QStringLiteral("BarPrinter")), QStringLiteral("service-ticket-bar"));

        // Back on the map the table is open with its ticket printed; touched, the bill comes back.
        touch(QStringLiteral("touchTables"));
        QVERIFY(TableMapScreen::instance()->isVisible());
        maybeScreenshots(m_main.get(), QStringLiteral("service-map-open"), {QSize(1024, 768)});
        QTest::mouseClick(board, Qt::LeftButton, {}, board->tileRect(5).center());
        QCOMPARE(w<QLineEdit>("Text1")->text(), QString::number(n));
        QVERIFY(s->editMode());

        // Chips added, saved, printed: only the kitchen hears of it, and only of the chips.
        printer.printed.clear();
        touch(QStringLiteral("touchCat2"));
        touch(QStringLiteral("touchItem206"));
        QCOMPARE(lines(), QStringLiteral("CLASSIC BURGER x1|LATTE x1|CHIPS x1"));
        messages.answer(true);
        touch(QStringLiteral("WB1"));
        QVERIFY(s->finalized());
        touch(QStringLiteral("WB4"));
        // The burger and latte went out already and chips are in a kitchen category, so only one
        // kitchen page, marked ADDED, is expected.
        QCOMPARE(printers(printer.printed), QStringList{QStringLiteral("KitchenPrinter")});
        const QString added = printer.printed.first().allText();
        QVERIFY(added.contains(QLatin1String("ADDED")));
        QVERIFY(added.contains(QLatin1String("CHIPS")) && !added.contains(QLatin1String("BURGER")) && !added.contains(QLatin1String("LATTE")));
        maybeSavePdf(printer.printed.first(), QStringLiteral("service-ticket-kitchen-added"));

        // Paid: 1,150 + 320 + 300 = 1,770, 16 % STS 283.20, due 2,053; 2,500 handed over on the pad.
        PaymentPanel::take = &PaymentPanel::runPanel;
        messages.answer(true);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *panel = QApplication::activeModalWidget();
            QVERIFY(panel && panel->objectName() == QLatin1String("frmPayment"));
            seen = true;
            pad(QStringLiteral("2500"), QStringLiteral("payPad"), panel);
            touch(QStringLiteral("cmdReceive"), panel);
        });
        touch(QStringLiteral("WB5"));
        QVERIFY(seen);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), 2053.0);
        // Payment leaves the invoice unlocked.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SUM(Amount) FROM Payment WHERE InvNo = ?"), {n}).toDouble(), 2053.0);
        QCOMPARE(w<QLabel>("statusLine")->text(),
                 QStringLiteral("Invoice %1 received: %2. Change given: %3.").arg(n).arg(MoneyText(2053.0), MoneyText(447.0)));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestTableService)
#include "tst_tableservice.moc"
