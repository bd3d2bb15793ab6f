/*
 * Drives the invoice screen by keyboard and mouse to check notes on invoice lines, the per-station
 * tickets that Order Print sends, and the station and quick-note tabs of the sale-related masters.
 * Qt Test runs the private slots in declaration order, and they share state. The order entered in
 * noteByKeyboard is the one noteByMouse, ticketsPerStation and addedAndChanged keep working on,
 * each reading the invoice number back from Text1. initTestCase seeds two stations and four quick
 * notes, and the later button, ticket and row counts follow from them. The notes and noteDialog
 * helpers read the line grid and the active modal dialog.
 */
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/printing.h"
#include "common/workstation.h"
#include "db/query.h"
#include "masters/kitchenmasters.h"
#include "masters/ui/salerelated.h"
#include "sales/invoicedraft.h"
#include "sales/ui/invoicescreen.h"
#include "support/screens.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace qm;
using namespace qm::sales;

// Notes to the kitchen on the invoice screen, tickets per station from Order
// Print, and the stations and quick notes on the sale-related masters.
class TestKitchenScreen : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return InvoiceScreen::instance(); }
    // Returns the query's single value as an integer. It serves both COUNT(*) queries and queries
    // that select one StID, where the id itself is compared.
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }

    // Null unless the active modal widget is the dialog named frmNote, so QVERIFY(!noteDialog())
    // checks that the note dialog has closed.
    static QDialog *noteDialog()
    {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return d && d->objectName() == QLatin1String("frmNote") ? d : nullptr;
    }
    // An empty name means nothing in the dialog has focus, so a tab-order check against a widget
    // name fails rather than crashing.
    static QString inside(QDialog *d) { return d->focusWidget() ? d->focusWidget()->objectName() : QString(); }
    // "403:oat milk, 201:" : each line's code and note as the grid holds them.
    QString notes()
    {
        auto *grid = w<DataGrid>("MSD");
        QStringList rows;
        for (int r = 0; r < grid->rows(); ++r)
            rows << grid->value(r, 2).toString() + QLatin1Char(':') + grid->value(r, 8).toString();
        return rows.join(QStringLiteral(", "));
    }
    // A new dine-in invoice at the table, by keys, with a latte and two burgers.
    void enterOrder(const QString &table, const QString &ticket)
    {
        // Starts from an empty invoice so the grid holds only the two lines typed below.
        InvoiceScreen::instance()->ClearAll();
        type("Text9", QStringLiteral("1"));
        type("Text3", table);
        type("Text4", ticket);
        QTest::keyClick(w<QLineEdit>("Text4"), Qt::Key_Right);
        type("Text2", QStringLiteral("Tom"));
        type("Text5", QStringLiteral("2"));
        type("txtCode", QStringLiteral("403"));
        type("txtQty", QStringLiteral("1"));
        type("txtCode", QStringLiteral("201"));
        type("txtQty", QStringLiteral("2"));
        // Two rows means each code and quantity pair became a line: the latte is row 0 and the
        // burgers are row 1, the rows the note tests select.
        QCOMPARE(w<DataGrid>("MSD")->rows(), 2);
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        // Kitchen makes categories 1 to 3 and has a named printer. Bar makes category 4 and has no
        // printer name, which ticketsPerStation expects to see on the bar ticket.
        QVERIFY(!masters::SaveStation(db(), 0, QStringLiteral("Kitchen"), QStringLiteral("KitchenPrinter"), {1, 2, 3}).refusal.refused());
        QVERIFY(!masters::SaveStation(db(), 0, QStringLiteral("Bar"), QString(), {4}).refusal.refused());
        // Two notes for category 4, one for category 2 and one for category 0. The masters tab
        // lists category 0 as every category, so a latte (category 4) gets three quick-note
        // buttons and a burger (category 2) gets two.
        for (const auto &[category, text] : {std::pair{4, "extra hot"}, std::pair{4, "no sugar"}, std::pair{2, "well done"},
                                             std::pair{0, "take away"}})
            QVERIFY(!masters::SaveQuickNote(db(), 0, category, QString::fromLatin1(text)).refusal.refused());
        // The main window must be active before the screen opens, because the key clicks below go
        // to whichever widget has focus.
        m_main = ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        InvoiceScreen::open(m_main.get());
    }
    void cleanupTestCase()
    {
        // The window is released before sign-out.
        m_main.reset();
        signOut();
    }

    // F5 opens the note of the selected line; Tab reaches the quick notes, Enter adds one and Enter in the box is OK.
    void noteByKeyboard()
    {
        // Messages raised while this object lives are read back through lastText and shown, and
        // answered through answer.
        ScriptedMessages messages;
        enterOrder(QStringLiteral("5"), QStringLiteral("51"));
        w<DataGrid>("MSD")->selectRow(0);
        QTest::keyClick(w<QLineEdit>("txtCode"), Qt::Key_F5);
        QDialog *d = noteDialog();
        QVERIFY(d);
        QCOMPARE(w<QLabel>(d, "lblNoteItem")->text(), QStringLiteral("LATTE"));
        // The latte's buttons are its two category-4 notes followed by the every-category note.
        // The category-2 note does not appear, so there is no fourth button.
        QCOMPARE(w<QPushButton>(d, "quickNote1")->text(), QStringLiteral("extra hot"));
        QCOMPARE(w<QPushButton>(d, "quickNote3")->text(), QStringLiteral("take away"));
        QVERIFY(!w<QPushButton>(d, "quickNote4"));
        // The dialog opens with focus in the text box, so typing goes straight into the note.
        QCOMPARE(inside(d), QStringLiteral("txtNote"));
        auto *box = w<QLineEdit>(d, "txtNote");
        QTest::keyClicks(box, QStringLiteral("oat milk"));
        // Past OK, Clear and Cancel to the first quick note.
        for (const char *next : {"cmdNoteOK", "cmdNoteClear", "cmdNoteCancel", "quickNote1"}) {
            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
            QCOMPARE(inside(d), QString::fromLatin1(next));
        }
        // Enter on a quick note appends its text after ", ", turning "oat milk" into "oat milk,
        // extra hot", and leaves the dialog open.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QCOMPARE(box->text(), QStringLiteral("oat milk, extra hot"));
        QCOMPARE(noteDialog(), d);
        if (const QString folder = qEnvironmentVariable("QM_SCREENSHOTS"); !folder.isEmpty() && QDir().mkpath(folder))
            d->grab().save(QDir(folder).filePath(QStringLiteral("note-dialog.png")));  // at its own size
        // Too long: said there, the dialog stays with the text.
        box->setFocus();
        // "oat milk, extra hot" is 19 characters and this addition is 45, so the 64 characters go
        // over the 60 allowed.
        QTest::keyClicks(box, QStringLiteral(", served with a glass of water and two spoons"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(messages.lastText(), QStringLiteral("A note takes at most 60 characters. Shorten it please."));
        QCOMPARE(noteDialog(), d);
        // The refusal selected the text: to its end, and the addition off again.
        QTest::keyClick(box, Qt::Key_End);
        // Exactly 45 backspaces remove the addition and bring the text back to its 19 accepted
        // characters.
        for (int i = 0; i < 45; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!noteDialog());
        // Only row 0 holds the note; the burgers' note stays empty, which shows as "201:".
        QCOMPARE(notes(), QStringLiteral("403:oat milk, extra hot, 201:"));
        // After OK, focus returns to the line grid.
        QCOMPARE(focused(), QStringLiteral("MSD"));
        // Escape leaves the note as it was.
        QTest::keyClick(w<DataGrid>("MSD"), Qt::Key_F5);
        d = noteDialog();
        QVERIFY(d);
        QCOMPARE(w<QLineEdit>(d, "txtNote")->text(), QStringLiteral("oat milk, extra hot"));
        QTest::keyClicks(w<QLineEdit>(d, "txtNote"), QStringLiteral(" please"));
        // Escape discards " please", and the grid keeps the earlier note.
        QTest::keyClick(w<QLineEdit>(d, "txtNote"), Qt::Key_Escape);
        QVERIFY(!noteDialog());
        QCOMPARE(notes(), QStringLiteral("403:oat milk, extra hot, 201:"));
        maybeScreenshots(m_main.get(), QStringLiteral("invoice-notes"));
    }

    // By mouse alone: Note, quick notes, Clear, OK; Cancel keeps the note.
    void noteByMouse()
    {
        ScriptedMessages messages;
        // Row 1 is the burger line from the order that noteByKeyboard left on the screen.
        w<DataGrid>("MSD")->selectRow(1);
        QTest::mouseClick(w<QPushButton>("cmdNote"), Qt::LeftButton);
        QDialog *d = noteDialog();
        QVERIFY(d);
        QCOMPARE(w<QLabel>(d, "lblNoteItem")->text(), QStringLiteral("CLASSIC BURGER"));
        // The quick-note buttons are checked to be at least 56 pixels tall.
        QVERIFY(w<QPushButton>(d, "quickNote1")->height() >= 56);
        QTest::mouseClick(w<QPushButton>(d, "quickNote1"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>(d, "quickNote2"), Qt::LeftButton);
        // The burger is in category 2, so its buttons are the category-2 note and then the
        // every-category one. The first click into an empty box adds no leading comma.
        QCOMPARE(w<QLineEdit>(d, "txtNote")->text(), QStringLiteral("well done, take away"));
        QTest::mouseClick(w<QPushButton>(d, "cmdNoteClear"), Qt::LeftButton);
        QCOMPARE(w<QLineEdit>(d, "txtNote")->text(), QString());
        QTest::mouseClick(w<QPushButton>(d, "quickNote1"), Qt::LeftButton);
        // After Clear, only the first quick note is in the box when OK saves.
        QTest::mouseClick(w<QPushButton>(d, "cmdNoteOK"), Qt::LeftButton);
        QVERIFY(!noteDialog());
        QCOMPARE(notes(), QStringLiteral("403:oat milk, extra hot, 201:well done"));
        w<DataGrid>("MSD")->selectRow(1);
        QTest::mouseClick(w<QPushButton>("cmdNote"), Qt::LeftButton);
        d = noteDialog();
        QTest::mouseClick(w<QPushButton>(d, "quickNote2"), Qt::LeftButton);
        // Cancel drops the "take away" just added, so the line keeps "well done".
        QTest::mouseClick(w<QPushButton>(d, "cmdNoteCancel"), Qt::LeftButton);
        QCOMPARE(notes(), QStringLiteral("403:oat milk, extra hot, 201:well done"));
        // None of the mouse steps raised a message.
        QVERIFY(messages.shown.isEmpty());
    }

    // Order Print: a ticket for each station on its printer, the note under its line; then copies.
    void ticketsPerStation()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        // Order Print on an unsaved invoice is refused with a message, and the recorder stays
        // empty.
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Save the invoice and then try to print."));
        QVERIFY(printer.printed.isEmpty());
        // Queues a yes for the question that saving asks.
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        // The invoice number that saving wrote into Text1.
        const qint64 n = w<QLineEdit>("Text1")->text().toLongLong();
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Note FROM Invoice WHERE InvNo = ? AND MCode = '403'"), {n}).toString(),
                 QStringLiteral("oat milk, extra hot"));
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        // One ticket per station that has items: the kitchen ticket for the burgers (category 2)
        // and the bar ticket for the latte (category 4).
        QCOMPARE(printer.printed.size(), 2);
        const report::PageModel &kitchen = printer.printed.at(0), &bar = printer.printed.at(1);
        QCOMPARE(kitchen.layout, QStringLiteral("rptKot"));
        QCOMPARE(kitchen.printer, QStringLiteral("KitchenPrinter"));
        // Bar was saved with an empty printer name, and its ticket carries that empty name.
        QCOMPARE(bar.printer, QString());
        const QString k = kitchen.allText(), b = bar.allText();
        // Each item's quantity follows it on the next text run, its note follows indented by four
        // spaces, and TOTAL ITEMS sums the station's quantities: 2 burgers here.
        for (const char *t : {"KITCHEN", "S.No:", "TABLE 5", "QT#", "51", "Waiter:", "TOM BECKER", "Item Description", "Qty",
                              "CLASSIC BURGER\n2", "    well done", "TOTAL ITEMS :\n2"})
            QVERIFY2(k.contains(QString::fromLatin1(t)), t);
        // A ticket holds only its own station's items, and the first print is not marked as a
        // copy.
        QVERIFY(!k.contains(QLatin1String("LATTE")));
        QVERIFY(!k.contains(QLatin1String("COPY")));
        for (const char *t : {"BAR", "LATTE\n1", "    oat milk, extra hot", "TOTAL ITEMS :\n1"})
            QVERIFY2(b.contains(QString::fromLatin1(t)), t);
        // The note prints on the row under its item, indented.
        const auto rowOf = [](const report::PageModel &m, const QString &text) {
            for (const report::Item &i : m.pages.first().items)
                if (i.text == text)
                    return i.rect;
            return QRectF();
        };
        QVERIFY(rowOf(kitchen, QStringLiteral("    well done")).top() > rowOf(kitchen, QStringLiteral("CLASSIC BURGER")).top());
        maybeSavePdf(kitchen, QStringLiteral("ticket-kitchen"));
        maybeSavePdf(bar, QStringLiteral("ticket-bar"));
        // A second Order Print of the same invoice sends both tickets again, each marked COPY.
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        QCOMPARE(printer.printed.size(), 4);
        QVERIFY(printer.printed.at(2).allText().contains(QLatin1String("COPY")));
        QVERIFY(printer.printed.at(3).allText().contains(QLatin1String("COPY")));
        // Four KitchenTicket rows: two stations times two prints.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KitchenTicket WHERE InvNo = ?"), {n}), 4);
    }

    // Loaded back, a line added and a quantity changed: only those, marked.
    void addedAndChanged()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        const qint64 n = w<QLineEdit>("Text1")->text().toLongLong();
        // Loads the saved invoice back onto the screen for editing.
        InvoiceScreen::instance()->EditInvoice(n);
        type("txtCode", QStringLiteral("101"));
        type("txtQty", QStringLiteral("1"));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        // Only the new soup line is printed, on a kitchen ticket marked ADDED; the burgers already
        // sent are not repeated.
        QCOMPARE(printer.printed.size(), 1);
        const QString k = printer.printed.first().allText();
        QVERIFY2(k.contains(QLatin1String("ADDED")) && k.contains(QLatin1String("TOMATO SOUP")), qPrintable(k));
        QVERIFY(!k.contains(QLatin1String("CLASSIC BURGER")));
        maybeSavePdf(printer.printed.first(), QStringLiteral("ticket-kitchen-added"));
        // Another till takes a burger more and the soup off: the kitchen gets both, with what it had before.
        InvoiceDraft other(db(), Session::instance().CurrentUserID, true);
        QVERIFY(other.load(n));
        QVERIFY(other.takeLine(1));
        QVERIFY(other.saveLine(QStringLiteral("201"), QStringLiteral("3")).saved);
        other.deleteLine(2);
        QVERIFY(!other.save().refusal.refused());
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        QCOMPARE(printer.printed.size(), 2);
        const QString changed = printer.printed.last().allText();
        // A changed line shows its new quantity and then the old one: burgers 3 then 2, soup 0
        // then 1. The burger's note comes along.
        for (const char *t : {"CHANGED", "CLASSIC BURGER\n3\n2", "    well done", "TOMATO SOUP\n0\n1"})
            QVERIFY2(changed.contains(QString::fromLatin1(t)), qPrintable(changed));
        maybeSavePdf(printer.printed.last(), QStringLiteral("ticket-kitchen-changed"));
    }

    // With no printer installed, each station's ticket is a PDF named after it, told in one message.
    void noPrinterSavesEachStation()
    {
        // Runs only where no printer is installed, since that is the case it covers.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this workstation has printers");
        ScriptedMessages messages;
        InvoiceScreen::instance()->ClearAll();
        enterOrder(QStringLiteral("6"), QStringLiteral("61"));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        const QString text = messages.lastText();
        QVERIFY2(text.startsWith(QLatin1String("No printer is installed. These were saved as PDF files:\n")), qPrintable(text));
        // Everything after the message's first line is one file path per line, in station order:
        // Kitchen, then Bar.
        const QStringList files = text.section(QLatin1Char('\n'), 1).split(QLatin1Char('\n'));
        QCOMPARE(files.size(), 2);
        // Each file name starts with the layout name and the station name.
        QVERIFY2(QFileInfo(files[0]).fileName().startsWith(QLatin1String("rptKot-Kitchen-")), qPrintable(files[0]));
        QVERIFY2(QFileInfo(files[1]).fileName().startsWith(QLatin1String("rptKot-Bar-")), qPrintable(files[1]));
        for (const QString &f : files)
            QVERIFY(QFileInfo(f).size() > 0);
    }

    // The stations and quick notes tabs, typed into.
    void mastersTabs()
    {
        ScriptedMessages messages;
        // Opens on tab 7, which the next lines show is Stations.
        auto *s = masters::SaleRelatedScreen::open(7);
        QApplication::setActiveWindow(s);
        QCOMPARE(s->tabs()->count(), 9);
        QCOMPARE(s->tabs()->tabText(7), QStringLiteral("Stations"));
        QCOMPARE(s->tabs()->tabText(8), QStringLiteral("Quick Notes"));
        auto *name = w<QLineEdit>(s, "Text27");
        // WanButton32 starts a new station and puts focus in the name box.
        QTest::mouseClick(w<QToolButton>(s, "WanButton32"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClicks(name, QStringLiteral("Pastry"));
        // Return moves on to the printer choice, whose first entry stands for the default printer.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w<QComboBox>(s, "Combo4"));
        QCOMPARE(w<QComboBox>(s, "Combo4")->currentText(), QStringLiteral("(default printer)"));
        auto *makes = w<QListWidget>(s, "List6");
        makes->setFocus();
        // Desserts (the third category) by keys: down to it, Space ticks it.
        makes->setCurrentRow(0);
        // Two Down presses from row 0 reach row 2, the third category, and Space ticks it.
        QTest::keyClick(makes, Qt::Key_Down);
        QTest::keyClick(makes, Qt::Key_Down);
        QTest::keyClick(makes, Qt::Key_Space);
        QCOMPARE(makes->item(2)->checkState(), Qt::Checked);
        QTest::mouseClick(w<QToolButton>(s, "WanButton31"), Qt::LeftButton);
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.lastText()));
        // Both queries return a StID rather than a count. Their equality shows category 3 now
        // belongs to the new Pastry station.
        QCOMPARE(count(QStringLiteral("SELECT StID FROM CategoryStation WHERE \"CTID\" = 3")),
                 count(QStringLiteral("SELECT StID FROM Station WHERE StationName = 'Pastry'")));
        // Three stations: Kitchen, Bar and Pastry.
        QCOMPARE(w<DataGrid>(s, "MSST")->rows(), 3);
        // The kitchen still makes categories: its deletion is refused.
        w<DataGrid>(s, "MSST")->selectRow(0);
        messages.answer(true);
        QTest::mouseClick(w<QToolButton>(s, "WanButton33"), Qt::LeftButton);
        // Kitchen started with categories 1 to 3, and category 3 moved to Pastry, which leaves the
        // 2 named in the refusal.
        QCOMPARE(messages.lastText(), QStringLiteral("The station Kitchen makes the items of 2 categories. Give them to another station first please."));
        // The refusal leaves all three stations in place.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Station")), 3);

        s->tabs()->setCurrentIndex(8);
        // WanButton36 starts a new quick note, whose category defaults to 0.
        QTest::mouseClick(w<QToolButton>(s, "WanButton36"), Qt::LeftButton);
        auto *category = w<QComboBox>(s, "Combo5");
        QCOMPARE(category->currentText(), QStringLiteral("0   Every category"));
        // Category 3 is chosen by its item data, not by its position in the list.
        category->setCurrentIndex(category->findData(qint64(3)));
        auto *text = w<QLineEdit>(s, "Text29");
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("no nuts"));
        QTest::keyClick(text, Qt::Key_Return);
        // Return in the text box moves focus to the save button.
        QCOMPARE(QApplication::focusWidget(), w<QToolButton>(s, "WanButton35"));
        QTest::mouseClick(w<QToolButton>(s, "WanButton35"), Qt::LeftButton);
        // Two messages in all: the refused deletion above and one from this save.
        QVERIFY2(messages.shown.size() == 2, qPrintable(messages.lastText()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuickNote WHERE \"CTID\" = 3 AND NoteText = 'no nuts'")), 1);
        // The four seeded notes plus "no nuts".
        QCOMPARE(w<DataGrid>(s, "MSQN")->rows(), 5);
        grabTabsOf(s);
        delete s;
    }

private:
    // Switches to the stations tab and then the quick-notes tab, handing each to maybeScreenshots.
    static void grabTabsOf(masters::SaleRelatedScreen *s)
    {
        for (int tab : {7, 8}) {
            s->tabs()->setCurrentIndex(tab);
            maybeScreenshots(s, QStringLiteral("masters-tab-%1").arg(tab));
        }
    }
};

QTEST_MAIN(TestKitchenScreen)
#include "tst_kitchenscreen.moc"
