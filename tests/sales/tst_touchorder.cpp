/*
 * Tests the invoice screen's touch layout at 1024x768, driven only by mouse clicks on named
 * buttons, pad keys, grid cells and list items. openTouch opens the screen from action M3 and
 * switches on the touch layout when it is off. touch, pad, selectLine and lines are the helpers
 * used to drive and read the screen. QtTest runs the slots in declaration order.
 * layoutChosenPerWorkstation therefore runs first, on the ini file that initTestCase removed, and
 * later tests find the layout that test left. ScriptedMessages and the recording print target are
 * scoped to each test.
 */
#include "common/format.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/printing.h"
#include "common/workstation.h"
#include "db/query.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/paymentpanel.h"
#include "sales/ui/touchpanel.h"
#include "support/screens.h"
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QtTest>

using namespace qm;
using namespace qm::sales;

// A touch till at 1024x768: the invoice taken by mouse clicks alone, no key pressed.
class TestTouchOrder : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return InvoiceScreen::instance(); }

    // Touches a button the screen shows, by name.
    void touch(const QString &name, QWidget *within = nullptr) const
    {
        // Searches inside the given widget, or inside the invoice screen when none is given. A
        // missing, hidden or disabled button fails the check.
        auto *b = (within ? within : screen())->findChild<QAbstractButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Digits on the pad, then its Enter when asked.
    void pad(const QString &digits, bool enter = true, const QString &prefix = QStringLiteral("touchPad"), QWidget *within = nullptr) const
    {
        for (const QChar c : digits)
            touch(prefix + (c == QLatin1Char('.') ? QStringLiteral("Dot") : QString(c)), within);
        if (enter)
            touch(prefix + QStringLiteral("Enter"), within);
    }
    // Clicks the centre of the row's column-2 cell, which selects that line for +, − and Note.
    void selectLine(int row) const
    {
        auto *grid = w<DataGrid>("MSD");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 2)).center());
    }
    // Renders each row as "code name xqty" from grid columns 2, 3 and 4, joined with '|'. An empty
    // grid gives an empty string.
    QString lines() const
    {
        auto *grid = w<DataGrid>("MSD");
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r)
            out << QStringLiteral("%1 %2 x%3").arg(grid->model()->index(r, 2).data().toString(),
                                                  grid->model()->index(r, 3).data().toString(),
                                                  grid->model()->index(r, 4).data().toString());
        return out.join(QLatin1Char('|'));
    }
    QString padCaption() const { return w<QLabel>("touchPadCaption")->text(); }
    // Can return null when the screen did not open, so callers check the result.
    InvoiceScreen *openTouch()
    {
        m_main->action(QStringLiteral("M3"))->trigger();
        InvoiceScreen *s = InvoiceScreen::instance();
        if (s && !s->touchLayout())
            touch(QStringLiteral("chkTouchLayout"));
        return s;
    }

private slots:
    // Removing the ini file gives the workstation no saved layout, which the first test relies on.
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        useTemporaryWorkstation();
        QFile::remove(workstation::iniFile());
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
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

    // A new workstation starts with the keyboard layout; the switch is remembered at once.
    void layoutChosenPerWorkstation()
    {
        m_main->action(QStringLiteral("M3"))->trigger();
        InvoiceScreen *s = InvoiceScreen::instance();
        QVERIFY(s);
        QVERIFY(!s->touchLayout());
        QVERIFY(!w<QWidget>("touchPanel")->isVisible());
        QVERIFY(w<QListWidget>("List4")->isVisible());
        QCOMPARE(workstation::iniValue(settings::InvoiceLayout), QStringLiteral("keyboard"));
        touch(QStringLiteral("chkTouchLayout"));
        QVERIFY(s->touchLayout());
        QVERIFY(w<QWidget>("touchPanel")->isVisible());
        QVERIFY(w<QWidget>("touchPadPart")->isVisible());
        QCOMPARE(workstation::iniValue(settings::InvoiceLayout), QStringLiteral("touch"));
        // Opened again, the screen starts as the workstation left it.
        touch(QStringLiteral("WanButton2"));
        QVERIFY(QTest::qWaitFor([] { return !InvoiceScreen::instance(); }));
        m_main->action(QStringLiteral("M3"))->trigger();
        s = InvoiceScreen::instance();
        QVERIFY(s && s->touchLayout());
        QVERIFY(w<QWidget>("touchPanel")->isVisible());
        QVERIFY(!w<QListWidget>("List4")->isVisible());
        touch(QStringLiteral("chkTouchLayout"));
        QVERIFY(!w<QWidget>("touchPanel")->isVisible());
        QVERIFY(w<QListWidget>("List4")->isVisible());
        QCOMPARE(workstation::iniValue(settings::InvoiceLayout), QStringLiteral("keyboard"));
    }

    void wholeDineInByTouch()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        InvoiceScreen *s = openTouch();
        QVERIFY(s);
        // The screen starts from an empty bill. Three event passes let the layouts catch up with
        // the switch before sizes are measured.
        s->ClearAll();
        for (int settle = 0; settle < 3; ++settle)  // the layouts follow the switch in turns
            QCoreApplication::processEvents();
        // Everything a touch needs is on the screen at 1024x768, finger-sized, with nothing to scroll.
        QVERIFY(s->minimumSizeHint().width() <= s->width() && s->minimumSizeHint().height() <= s->height());
        // Every visible button must lie fully inside the screen, and buttons whose names start
        // with "touch" must be at least 48 pixels high.
        for (QAbstractButton *b : s->findChildren<QAbstractButton *>()) {
            if (!b->isVisible())
                continue;
            const QRect at(b->mapTo(s, QPoint(0, 0)), b->size());
            QVERIFY2(s->rect().contains(at), qPrintable(b->objectName()));
            if (b->objectName().startsWith(QLatin1String("touch")))
                QVERIFY2(b->height() >= 48, qPrintable(b->objectName()));
        }

        // Choosing order type 1 moves focus to the table field, and the pad caption shows "Table".
        touch(QStringLiteral("touchOrder1"));
        QCOMPARE(w<QLabel>("LblOrd")->text(), QStringLiteral("Dine In"));
        QVERIFY(w<QAbstractButton>("touchOrder1")->isChecked());
        QCOMPARE(focused(), QStringLiteral("Text3"));
        QCOMPARE(padCaption(), QStringLiteral("Table"));
        // "1" finds tables 1, 10, 11 and 12: the one touched in the list is taken.
        pad(QStringLiteral("1"));
        auto *picks = w<QListWidget>("List1");
        QVERIFY(picks->isVisible());
        QCOMPARE(picks->count(), 4);
        QTest::mouseClick(picks->viewport(), Qt::LeftButton, {}, picks->visualItemRect(picks->item(3)).center());
        QCOMPARE(w<QLabel>("LblTB")->text(), QStringLiteral("TABLE 12"));
        QVERIFY(!picks->isVisible());
        QCOMPARE(focused(), QStringLiteral("Text4"));
        // Back to the table, touched, and 4 typed over it.
        QTest::mouseClick(w<QLineEdit>("Text3"), Qt::LeftButton);
        QCOMPARE(padCaption(), QStringLiteral("Table"));
        pad(QStringLiteral("4"));
        QCOMPARE(w<QLabel>("LblTB")->text(), QStringLiteral("TABLE 4"));
        QCOMPARE(focused(), QStringLiteral("Text4"));
        QCOMPARE(padCaption(), QStringLiteral("QT#"));
        // Each ticket number entered with Enter adds one entry to List5. The two numbers are saved
        // together as "31, 32".
        pad(QStringLiteral("31"));
        pad(QStringLiteral("32"));
        QCOMPARE(w<QListWidget>("List5")->count(), 2);
        touch(QStringLiteral("touchWaiters"));
        touch(QStringLiteral("touchWaiter2"));
        QCOMPARE(w<QLabel>("LblWN")->text(), QStringLiteral("Tom Becker"));
        QCOMPARE(focused(), QStringLiteral("Text5"));
        // This 2 is saved as the Persons value of 2, and focus then passes to the item code.
        pad(QStringLiteral("2"));
        QCOMPARE(focused(), QStringLiteral("txtCode"));
        QCOMPARE(padCaption(), QStringLiteral("Quantity of the next item"));

        touch(QStringLiteral("touchCat2"));
        // The button caption is the item name, a line break, and the price formatted as money.
        QCOMPARE(w<QAbstractButton>("touchItem201")->text(), QStringLiteral("Classic Burger\n1,150.00"));
        touch(QStringLiteral("touchItem201"));
        // The burger was already entered with quantity 1. The 2 typed afterwards replaces the 1
        // shown, Back erases it, and the 3 then applies to the chips. After that item the quantity
        // falls back to 1.
        pad(QStringLiteral("2"), false);
        QCOMPARE(w<QLineEdit>("txtTouchQty")->text(), QStringLiteral("2"));  // typed over the 1 shown
        touch(QStringLiteral("touchPadBack"));
        pad(QStringLiteral("3"), false);
        touch(QStringLiteral("touchItem206"));
        QCOMPARE(w<QLineEdit>("txtTouchQty")->text(), QStringLiteral("1"));  // the next item takes 1 again
        touch(QStringLiteral("touchCat4"));
        touch(QStringLiteral("touchItem402"));
        QCOMPARE(lines(), QStringLiteral("201 CLASSIC BURGER x1|206 CHIPS x3|402 CAPPUCCINO x1"));
        // The same item again: refused as typing its code is.
        touch(QStringLiteral("touchItem402"));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.last().text, QStringLiteral("Selected Item is already entered."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Duplicate"));
        QCOMPARE(messages.shown.last().icon, MsgIcon::Error);
        QCOMPARE(lines(), QStringLiteral("201 CLASSIC BURGER x1|206 CHIPS x3|402 CAPPUCCINO x1"));

        // +/- on the line selected.
        selectLine(1);
        touch(QStringLiteral("touchPlus"));
        QCOMPARE(lines(), QStringLiteral("201 CLASSIC BURGER x1|206 CHIPS x4|402 CAPPUCCINO x1"));
        touch(QStringLiteral("touchMinus"));
        touch(QStringLiteral("touchMinus"));
        QCOMPARE(lines(), QStringLiteral("201 CLASSIC BURGER x1|206 CHIPS x2|402 CAPPUCCINO x1"));
        // - on one asks to delete the line, as Delete does.
        selectLine(0);
        messages.answer(false);
        touch(QStringLiteral("touchMinus"));
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to delete this item?"));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Delete"));
        QCOMPARE(lines(), QStringLiteral("201 CLASSIC BURGER x1|206 CHIPS x2|402 CAPPUCCINO x1"));
        messages.answer(true);
        touch(QStringLiteral("touchMinus"));
        QCOMPARE(lines(), QStringLiteral("206 CHIPS x2|402 CAPPUCCINO x1"));
        // The chips (2 × 300) plus the cappuccino (300) come to 900. Sixteen percent of 900 is
        // 144, which gives 1,044.
        QCOMPARE(w<QLabel>("Label16")->text(), QStringLiteral("1,044.00"));  // 900 and 16% STS
        maybeScreenshots(m_main.get(), QStringLiteral("invoice-touch"), {QSize(1024, 768), QSize(1366, 768)});

        // The spies count the panel's note and map requests, so each touch is shown to emit its
        // signal exactly once.
        QSignalSpy notes(s->touchPanel(), &TouchPanel::noteRequested);
        QSignalSpy map(s->touchPanel(), &TouchPanel::mapRequested);
        // Note opens the line's note dialog (left by Cancel); Tables the map,
        // and the toolbar's Invoice brings the bill back as it was.
        touch(QStringLiteral("touchNote"));
        QWidget *noteDialog = QApplication::activeModalWidget();
        QVERIFY(noteDialog && noteDialog->objectName() == QLatin1String("frmNote"));
        touch(QStringLiteral("cmdNoteCancel"), noteDialog);
        QVERIFY(!QApplication::activeModalWidget());
        touch(QStringLiteral("touchTables"));
        QCOMPARE(notes.count(), 1);
        QCOMPARE(map.count(), 1);
        QVERIFY(m_main->findChild<QWidget *>(QStringLiteral("frmTableMap")));
        QAction *invoice = m_main->action(QStringLiteral("M3"));
        QWidget *invoiceButton = nullptr;
        for (QToolBar *bar : m_main->findChildren<QToolBar *>())
            if (!invoiceButton)
                invoiceButton = bar->widgetForAction(invoice);
        QVERIFY(invoiceButton);
        QTest::mouseClick(invoiceButton, Qt::LeftButton);
        // The toolbar's Invoice button brings back the same screen instance, so the unsaved lines
        // are still there.
        QCOMPARE(m_main->findChild<QMdiArea *>()->activeSubWindow()->widget(), static_cast<QWidget *>(s));
        QCOMPARE(lines(), QStringLiteral("206 CHIPS x2|402 CAPPUCCINO x1"));

        messages.answer(true);
        touch(QStringLiteral("WB1"));
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to finalize this invoice?"));
        QVERIFY(s->finalized());
        const qint64 n = w<QLineEdit>("Text1")->text().toLongLong();
        // The fields are joined into one string: ticket numbers, table, waiter number, persons and
        // Locked. Locked is 1 right after saving.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT QtNo || '|' || CAST(TNO AS TEXT) || '|' || CAST(WID AS TEXT) || '|' || "
                                             "CAST(Persons AS TEXT) || '|' || CAST(Locked AS TEXT) FROM InvM WHERE InvNo = ?"), {n}).toString(),
                 QStringLiteral("31, 32|4|2|2|1"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}).toInt(), 2);
        // A saved invoice takes no more items by touch either.
        touch(QStringLiteral("touchItem403"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE InvNo = ?"), {n}).toInt(), 2);
        QCOMPARE(lines(), QStringLiteral("206 CHIPS x2|402 CAPPUCCINO x1"));
        touch(QStringLiteral("WB4"));
        QCOMPARE(printer.printed.size(), 1);

        // Rcvd: the payment panel's amount on its own pad; 2,000 handed over.
        PaymentPanel::take = &PaymentPanel::runPanel;
        messages.answer(true);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *panel = QApplication::activeModalWidget();
            QVERIFY(panel && panel->objectName() == QLatin1String("frmPayment"));
            seen = true;
            pad(QStringLiteral("2000"), true, QStringLiteral("payPad"), panel);
            QCOMPARE(w<QLabel>(panel, "lblChange")->text(), QStringLiteral("956.00"));
            maybeScreenshots(panel, QStringLiteral("payment-touch"), {panel->size()});
            touch(QStringLiteral("cmdReceive"), panel);
        });
        touch(QStringLiteral("WB5"));
        QVERIFY(seen);
        // Receiving asks to save first, which was answered yes, and payment then sets Locked back
        // to 0.
        QCOMPARE(messages.shown.last().text, QStringLiteral("Do you want to save this invoice?"));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Rec FROM InvM WHERE InvNo = ?"), {n}).toDouble(), 1044.0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 0);
        QCOMPARE(w<QLabel>("statusLine")->text(),
                 QStringLiteral("Invoice %1 received: %2. Change given: %3.").arg(n).arg(MoneyText(1044.0), MoneyText(956.0)));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The draft stays as it is across a switch of layout, either way.
    void switchingKeepsTheDraft()
    {
        ScriptedMessages messages;
        InvoiceScreen *s = openTouch();
        s->ClearAll();
        touch(QStringLiteral("touchOrder2"));
        // For Take Away, the table label shows the order type instead of a table.
        QCOMPARE(w<QLabel>("LblTB")->text(), QStringLiteral("Take Away"));
        touch(QStringLiteral("touchCat1"));
        touch(QStringLiteral("touchItem101"));
        // The 2 left on the pad becomes the garlic bread's quantity.
        pad(QStringLiteral("2"), false);
        touch(QStringLiteral("touchItem102"));
        const QString before = lines();
        QCOMPARE(before, QStringLiteral("101 TOMATO SOUP x1|102 GARLIC BREAD x2"));
        touch(QStringLiteral("chkTouchLayout"));
        QVERIFY(!s->touchLayout());
        QCOMPARE(lines(), before);
        QVERIFY(!s->finalized());
        QCOMPARE(w<QLineEdit>("Text9")->text(), QStringLiteral("2"));
        touch(QStringLiteral("chkTouchLayout"));
        QVERIFY(s->touchLayout());
        QCOMPARE(lines(), before);
        QVERIFY(w<QAbstractButton>("touchOrder2")->isChecked());
        selectLine(1);
        touch(QStringLiteral("touchPlus"));
        QCOMPARE(lines(), QStringLiteral("101 TOMATO SOUP x1|102 GARLIC BREAD x3"));
        QCOMPARE(messages.shown.size(), 0);
        messages.answer(true);
        // Clearing an unsaved bill asks first. With yes scripted, the grid ends up empty.
        touch(QStringLiteral("WanButton24"));  // Clear, with its question
        QCOMPARE(messages.shown.last().text, QStringLiteral("The Invoice is not saved. Do you want to cancel it?"));
        QCOMPARE(lines(), QString());
    }
};

// QTEST_MAIN creates a QApplication for the widgets under test.
QTEST_MAIN(TestTouchOrder)
#include "tst_touchorder.moc"
