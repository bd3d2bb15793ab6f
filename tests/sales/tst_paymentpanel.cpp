/*
 * Drives the invoice screen's Rcvd button the way a cashier would. Each test first saves a
 * one-burger take-away bill. A zero-delay timer then lets a lambda work the modal payment panel
 * with keystrokes while the click on Rcvd is still blocked. After the panel closes, the test
 * checks the stored Payment rows, the status line and the invoice's Locked flag. initTestCase must
 * run first: it signs in, sets money to two decimals, shows the main window and points
 * PaymentPanel::take at runPanel so the real panel appears. Screenshots are written only when
 * QM_SCREENSHOTS names a folder.
 */
#include "common/format.h"
#include "common/messages.h"
#include "common/money.h"
#include "common/report/pagemodel.h"
#include "common/session.h"
#include "common/ui/grid.h"
#include "common/ui/printing.h"
#include "db/query.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/paymentpanel.h"
#include "support/screens.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>

using namespace qm;
using namespace qm::sales;

// The payment panel at Rcvd, driven by keys as a cashier does, on a café whose money has cents.
class TestPaymentPanel : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return InvoiceScreen::instance(); }

    // A saved take-away bill of one burger (1,150.00), its number.
    qint64 saveBurger(const QString &qt)
    {
        // These scripted messages live through the whole save, and the Yes queued before the click
        // on WB1 answers the save's question.
        ScriptedMessages messages;
        InvoiceScreen *s = InvoiceScreen::open(m_main.get());
        // Clears whatever an earlier test left on the screen, so each bill holds only the lines
        // typed below.
        s->ClearAll();
        // "2" is the same order type that tst_payments passes to setOrderType for a take-away
        // invoice.
        type("Text9", QStringLiteral("2"));
        type("Text4", qt);
        type("Text2", QStringLiteral("1"));
        type("txtCode", QStringLiteral("201"));
        type("txtQty", QStringLiteral("1"));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        // Gives 0 when the save did not finalize, so each caller's QVERIFY(n > 0) stops the test
        // before the panel is opened.
        return s->finalized() ? w<QLineEdit>("Text1")->text().toLongLong() : 0;
    }
    // Presses Rcvd, answers its question Yes, and lets `cashier` work the panel while it is open.
    void receiveWith(const std::function<void(QWidget *panel)> &cashier, ScriptedMessages *shown = nullptr)
    {
        // A local set of messages is built only when the caller passes none, so refusedAndEscaped
        // can read its own messages after the panel has closed.
        std::optional<ScriptedMessages> own;
        if (!shown)
            own.emplace();
        ScriptedMessages &messages = shown ? *shown : *own;
        messages.answer(true);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *panel = QApplication::activeModalWidget();
            QVERIFY(panel && panel->objectName() == QLatin1String("frmPayment"));
            // The panel is made the active window so that the key clicks sent by the cashier
            // lambda reach it.
            QApplication::setActiveWindow(panel);
            QVERIFY(QTest::qWaitForWindowActive(panel));
            seen = true;
            cashier(panel);
            // Whatever the cashier left, the panel is closed.
            if (QWidget *still = QApplication::activeModalWidget(); still && still->objectName() == QLatin1String("frmPayment"))
                QTest::keyClick(still, Qt::Key_Escape);
        });
        QTest::mouseClick(w<QPushButton>("WB5"), Qt::LeftButton);
        // Proves the timer ran while the panel was open and not after it closed.
        QVERIFY(seen);
    }
    static void keys(QWidget *panel, const char *box, const QString &text, Qt::Key then = Qt::Key_Return)
    {
        // A failed QVERIFY returns only from keys, and the test goes on with the next step.
        auto *e = Child<QLineEdit>(panel, box);
        QVERIFY(e);
        e->setFocus();
        // Selecting the text first makes the typed text replace the box's contents rather than add
        // to them.
        e->selectAll();
        QTest::keyClicks(e, text);
        // Passing Qt::Key_unknown types the text without pressing a key after it.
        if (then != Qt::Key_unknown)
            QTest::keyClick(e, then);
    }
    // Gives one "Method amount/tendered/change" per payment, in PayID order and joined with ", ".
    // It gives an empty string when the invoice has no payments.
    QString stored(qint64 invNo)
    {
        Query q(db());
        q.exec(QStringLiteral("SELECT PayMethod.MethodName, Payment.Amount, Payment.Tendered, Payment.ChangeGiven FROM Payment "
                              "INNER JOIN PayMethod ON PayMethod.PMID = Payment.PMID WHERE Payment.InvNo = ? ORDER BY Payment.PayID"),
               {invNo});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2/%3/%4").arg(q.value(0).toString(), MoneyText(q.value(1).toDouble()),
                                                      MoneyText(q.value(2).toDouble()), MoneyText(q.value(3).toDouble()));
        return rows.join(QStringLiteral(", "));
    }
    // The panel over the invoice screen as a 1366x768 till shows them.
    void savePicture(QWidget *panel, const QString &name)
    {
        const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The old size is kept so the window can be put back after the grab.
        const QSize before = m_main->size();
        m_main->resize(1366, 768);
        // Lets the resize and layout run before the window is grabbed.
        QCoreApplication::processEvents();
        QPixmap picture = m_main->grab();
        QPainter p(&picture);
        const QPixmap over = panel->grab();
        // Centres the panel on the window picture; with a 1366-wide picture and a 500-wide panel,
        // x is (1366 - 500) / 2 = 433.
        p.drawPixmap((picture.width() - over.width()) / 2, (picture.height() - over.height()) / 2, over);
        p.end();
        picture.save(QDir(folder).filePath(name + QStringLiteral("-1366x768.png")));
        m_main->resize(before);
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        SetMoneyDecimals(2);
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        m_main = ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Without this the tests would not get the real panel that receiveWith looks for as
        // frmPayment.
        PaymentPanel::take = &PaymentPanel::runPanel;
    }
    void cleanupTestCase()
    {
        // Money goes back to whole units for whatever runs after this suite.
        SetMoneyDecimals(0);
        m_main.reset();
        signOut();
    }

    // Rcvd, Enter: the whole bill in cash, as before there were methods.
    void enterAloneTakesCash()
    {
        // Each test uses its own ticket, PP1 to PP4.
        const qint64 n = saveBurger(QStringLiteral("PP1"));
        QVERIFY(n > 0);
        receiveWith([](QWidget *panel) {
            QCOMPARE(FocusedName(), QStringLiteral("txtTendered"));
            QCOMPARE(Child<QLabel>(panel, "lblLeft")->text(), QStringLiteral("1,150.00"));
            QCOMPARE(Child<QComboBox>(panel, "cboMethod")->currentText(), QStringLiteral("Cash"));
            // Enter on an empty Tendered box takes all that is left in cash: 1,150.00 paid and
            // tendered, no change.
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Return);
        });
        QCOMPARE(stored(n), QStringLiteral("Cash 1,150.00/1,150.00/0.00"));
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Invoice %1 received: 1,150.00.").arg(n));
        // A received bill is unlocked; refusedAndEscaped checks that an escaped one stays at 1.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 0);
    }

    // Part by card, the rest in cash from a larger note: the change shown large, Enter receives.
    void cardThenCashWithChange()
    {
        const qint64 n = saveBurger(QStringLiteral("PP2"));
        QVERIFY(n > 0);
        receiveWith([this](QWidget *panel) {
            // Down moves the method box from Cash to Card while the focus stays in Tendered.
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Down);
            QCOMPARE(Child<QComboBox>(panel, "cboMethod")->currentText(), QStringLiteral("Card"));
            keys(panel, "txtTendered", QStringLiteral("400.50"));
            // 1,150.00 - 400.50 leaves 749.50.
            QCOMPARE(Child<QLabel>(panel, "lblLeft")->text(), QStringLiteral("749.50"));
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Up);
            // 800 cash against 749.50 left pays it all and leaves 800 - 749.50 = 50.50 in change.
            keys(panel, "txtTendered", QStringLiteral("800"));
            QCOMPARE(Child<QLabel>(panel, "lblLeft")->text(), QStringLiteral("0.00"));
            QVERIFY(Child<QLabel>(panel, "lblChange")->isVisible());
            QCOMPARE(Child<QLabel>(panel, "lblChange")->text(), QStringLiteral("50.50"));
            QCOMPARE(Child<DataGrid>(panel, "grdPayments")->rows(), 2);
            savePicture(panel, QStringLiteral("payment-panel-change"));
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Return);
        });
        QCOMPARE(stored(n), QStringLiteral("Card 400.50/400.50/0.00, Cash 749.50/800.00/50.50"));
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Invoice %1 received: 1,150.00. Change given: 50.50.").arg(n));

        // The receipt says how it was paid.
        report::RecordingPrintTarget printer;
        // The print settings are changed only for this print and set back afterwards; the receipt
        // lands in the recording printer.
        Session::instance().LaserPrinter = false;
        Session::instance().PrintDirect = true;
        InvoiceScreen::instance()->print();
        Session::instance().PrintDirect = false;
        QVERIFY(!printer.printed.isEmpty());
        const QString text = printer.printed.last().allText();
        // Each part is checked on its own, and a failure shows the whole receipt text.
        for (const char *part : {"Paid by Card:", "400.50", "Paid by Cash:", "749.50", "Tendered:", "800.00", "Change:", "50.50"})
            QVERIFY2(text.contains(QLatin1String(part)), qPrintable(QLatin1String(part) + QLatin1String(" in ") + text));
        maybeSavePdf(printer.printed.last(), QStringLiteral("receipt-paid"));
        Session::instance().LaserPrinter = true;
    }

    // Three guests share the bill: 383.33, 383.33 and 383.34, each paid on its own.
    void threeShares()
    {
        const qint64 n = saveBurger(QStringLiteral("PP3"));
        QVERIFY(n > 0);
        receiveWith([this](QWidget *panel) {
            // Return in the shares box moves the focus to Tendered, as the next line checks.
            keys(panel, "txtShares", QStringLiteral("3"));
            QCOMPARE(FocusedName(), QStringLiteral("txtTendered"));
            // 1,150.00 / 3 is 383.333..., shown as 383.33.
            QCOMPARE(Child<QLabel>(panel, "lblShare")->text(), QStringLiteral("Share 1 of 3: 383.33 left of 383.33"));
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Return);
            // The first Enter paid share 1 in cash. Down then Return pays share 2 by card.
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Down);   // the second guest pays by card
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Return);
            // The last share takes the rounding: 1,150.00 - 2 × 383.33 = 383.34. The method stays
            // Card, as the stored rows show.
            QCOMPARE(Child<QLabel>(panel, "lblShare")->text(), QStringLiteral("Share 3 of 3: 383.34 left of 383.34"));
            savePicture(panel, QStringLiteral("payment-panel-shares"));
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Return);
        });
        QCOMPARE(stored(n), QStringLiteral("Cash 383.33/383.33/0.00, Card 383.33/383.33/0.00, Card 383.34/383.34/0.00"));
    }

    // A card cannot pay more than is left; Escape takes nothing and the bill stays open.
    void refusedAndEscaped()
    {
        const qint64 n = saveBurger(QStringLiteral("PP4"));
        QVERIFY(n > 0);
        // The test keeps these messages so it can read the refusal after the panel has closed.
        ScriptedMessages messages;
        receiveWith([](QWidget *panel) {
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Down);
            // 2,000 by card is more than the 1,150.00 left, so it is refused and nothing is added.
            keys(panel, "txtTendered", QStringLiteral("2000"));
            QTest::keyClick(Child<QLineEdit>(panel, "txtTendered"), Qt::Key_Escape);
        }, &messages);
        QCOMPARE(messages.lastText(), QStringLiteral("Card takes at most what is left to pay (1,150.00)."));
        QCOMPARE(stored(n), QString());
        // Escape leaves the invoice locked, where a receive would have set Locked to 0.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Locked FROM InvM WHERE InvNo = ?"), {n}).toInt(), 1);
        QCOMPARE(w<QLabel>("statusLine")->text(), QStringLiteral("Invoice %1 was not received: no payment was taken.").arg(n));
    }
};

// Creates the QApplication that the widgets in these tests need.
QTEST_MAIN(TestPaymentPanel)
#include "tst_paymentpanel.moc"
