/*
 * Drives the invoice view and the clear-invoices screen through the main window as a user would,
 * clicking buttons, typing keys and answering questions, then checks both what the screens show
 * and what reached the database. Signing in happens once for the whole suite. Each test saves its
 * own invoices of today through sale, finds them in the invoice grid with select and then works
 * the buttons. ScriptedMessages catches each message box so its text, title and icon can be
 * checked and its questions answered Yes or No, while RecordingPrintTarget collects what would be
 * printed. Rights are changed inside a KeepRights scope and applied through the main window before
 * a screen is opened.
 */
#include "app/screens.h"
#include "common/ui/grid.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/ui/printing.h"
#include "common/ui/viewer.h"
#include "common/session.h"
#include "db/query.h"
#include "sales/ui/clearinvoicesscreen.h"
#include "sales/invoice.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/invoiceviewscreen.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace qm;
using namespace qm::sales;

// The invoice view and the clearing screen, driven as a manager and as a
// cashier would.
class TestInvoiceViewScreen : public ScreenSuite {
    Q_OBJECT
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return scalar(db(), sql, binds).toLongLong(); }
    QWidget *screen() const override { return InvoiceViewScreen::instance(); }
    // Ticket numbers for sales given none start at 501, apart from the numbers the ticket tests
    // pass in.
    int m_qt = 500;

    // A saved invoice of today: a burger and a cappuccino, dine-in at `table` or take-away.
    qint64 sale(int table, const QStringList &qts = {})
    {
        Header h;
        // The line totals of 1,150 and 300 make 1,450, the invoice total the view shows and the
        // amount received on the refund dialog.
        h.lines = {Line{1, QStringLiteral("201"), QStringLiteral("Classic Burger"), 310, 1150, 1, 1150},
                   Line{2, QStringLiteral("402"), QStringLiteral("Cappuccino"), 45, 300, 1, 300}};
        h.date = h.today = QDate::currentDate();
        h.time = QTime(12, 30);
        h.invNo = 999;
        h.orderType = table ? DineIn : TakeAway;
        h.table = table;
        h.waiter = 2;
        // Each sale gets a fresh ticket unless the test names its own, as the ticket tests do.
        h.qtNumbers = qts.isEmpty() ? QStringList{QString::number(++m_qt)} : qts;
        h.shift = 1;
        h.user = 1;
        return SaveInvoice(db(), h).invNo;
    }
    // Puts the invoice grid's cursor on invoice `n`.
    void select(qint64 n)
    {
        // Column 1 of the invoice grid holds the invoice number; setting the current index there
        // is what fills the line grid MSD for that invoice.
        auto *grid = w<DataGrid>("MSM");
        for (int r = 0; r < grid->rows(); ++r)
            if (grid->value(r, 1).toLongLong() == n) {
                grid->setCurrentIndex(grid->model()->index(r, 1));
                return;
            }
        // The test is marked failed here, but QFAIL only leaves select, so the caller goes on to
        // its next step.
        QFAIL(qPrintable(QStringLiteral("invoice %1 is not listed").arg(n)));
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The shift name appears on the reprinted invoice, where reprintsAndLoadingBack looks for
        // Morning.
        Session::instance().CurrentShift = QStringLiteral("1      Morning");
        Session::instance().CurrentShiftNo = 1;
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
    }
    void init()
    {
        // refundingByKeys makes its dialog the active window; putting the main window back before
        // each test keeps key clicks and focus checks aimed at it.
        QApplication::setActiveWindow(m_main.get());
    }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void managerAndCashier_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::newRow("manager") << true;
        QTest::newRow("cashier") << false;
    }
    // Runs as a manager and as a cashier; the cashier loses the whole sale-masters section and
    // Acc1 of the invoice section.
    void managerAndCashier()
    {
        QFETCH(bool, manager);
        const qint64 today = sale(0);
        KeepRights keep;
        if (!manager) {
            // SectionRights is indexed from 0 while the sections are numbered from 1, hence the -
            // 1.
            Session::instance().SectionRights[int(RightsSection::SaleMasters) - 1] = SectionRight{};
            Session::instance().SectionRights[int(RightsSection::SaleInvoice) - 1].Acc1 = false;
        }
        // applyRights must run before the menu action fires, so that the screen opens under the
        // changed rights.
        m_main->applyRights();
        m_main->action(QStringLiteral("mnuInvoiceView"))->trigger();
        InvoiceViewScreen *v = InvoiceViewScreen::instance();
        QVERIFY(v);
        v->ClearAll();
        // A cashier has no date, no ticket frame, no Edit; cancelling needs the account right.
        QCOMPARE(w<QDateEdit>("DTP")->isVisible(), manager);
        QCOMPARE(w<QLabel>("Label1")->isVisible(), manager);
        QCOMPARE(w<QGroupBox>("Frame2")->isVisible(), manager);
        QCOMPARE(w<QPushButton>("WB1")->isVisible(), manager);
        QCOMPARE(w<QPushButton>("WB2")->isEnabled(), manager);
        QCOMPARE(m_main->action(QStringLiteral("mnuManageInvoice"))->isEnabled(), manager);
        // Another day chosen: a manager sees that day, a cashier today's invoices still.
        w<QDateEdit>("DTP")->setDate(QDate::currentDate().addDays(-3));
        v->InvSummary();
        QCOMPARE(w<DataGrid>("MSM")->rows() > 0, !manager);
        w<QDateEdit>("DTP")->setDate(QDate::currentDate());
        v->InvSummary();
        select(today);
        QCOMPARE(w<DataGrid>("MSD")->rows(), 2);
        QCOMPARE(w<QLabel>("Label3")->text(), QStringLiteral("Total: 1,450.00"));
        QVERIFY(w<QLabel>("Label4")->text().startsWith(QLatin1String("Total Invoices: ")));
        if (manager)
            maybeScreenshots(m_main.get(), QStringLiteral("invoiceview"));
        m_main->applyRights();
    }

    void cancellingAnInvoice()
    {
        ScriptedMessages messages;
        // A sale at table 7 holds that table, so the cancel can be seen to free it on the invoice
        // screen.
        const qint64 open = sale(7);
        const qint64 paid = sale(0);
        QVERIFY(!ReceiveInvoice(db(), paid).refused());
        InvoiceScreen *inv = InvoiceScreen::open(m_main.get());
        // Reads the occupied tables shown in the invoice screen's List2, trimmed of padding.
        auto occupied = [&] {
            QStringList tables;
            auto *list = inv->findChild<QListWidget *>(QStringLiteral("List2"));
            for (int i = 0; i < list->count(); ++i)
                tables << list->item(i)->text().trimmed();
            return tables;
        };
        // LoadSwapLists fills the lists only here; the later check calls just occupied(), so table
        // 7 must drop off the invoice screen without LoadSwapLists being called again.
        inv->LoadSwapLists();
        QVERIFY(occupied().contains(QStringLiteral("7")));
        InvoiceViewScreen *v = InvoiceViewScreen::open(m_main.get());
        // A paid sale is not cancelled.
        select(paid);
        QTest::mouseClick(w<QPushButton>("WB2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("This invoice is already received. cannot Cancel it."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Cancel"));
        // Answered No: nothing happens.
        select(open);
        // ScriptedMessages answers No until answer(true), so this click only asks, and Cancelled
        // stays 0.
        QTest::mouseClick(w<QPushButton>("WB2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Do you want to cancel Invoice No:%1").arg(open));
        QCOMPARE(count(QStringLiteral("SELECT Cancelled FROM InvM WHERE InvNo = ?"), {open}), 0);
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WB2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Invoice Cancelled"));
        QCOMPARE(count(QStringLiteral("SELECT Cancelled FROM InvM WHERE InvNo = ?"), {open}), 1);
        // Its table is free on the invoice screen; it is no longer offered to load.
        QVERIFY(!occupied().contains(QStringLiteral("7")));
        // Once cancelled, the invoice is still listed with Cancelled in its Cancelled column, and
        // a second cancel is refused.
        select(open);
        const DataGrid *log = w<DataGrid>("MSM");
        QCOMPARE(log->text(log->currentIndex().row(), log->column(QStringLiteral("Cancelled"))), QStringLiteral("Cancelled"));
        QTest::mouseClick(w<QPushButton>("WB2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("This invoice is already Cancelled. cannot Cancel it again."));
        // Edit, Print and Order Print refuse it, saying why.
        report::RecordingPrintTarget printer;
        // Edit, Print and Order Print each give the same refusal, with their own verb.
        for (const auto &[button, what] : {std::pair{"WB1", "edited"}, std::pair{"WB3", "printed"}, std::pair{"WB4", "printed"}}) {
            QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton);
            QCOMPARE(messages.lastText(), QStringLiteral("This invoice has been cancelled. It cannot be %1.").arg(QLatin1String(what)));
        }
        // The recording printer stayed empty, so neither print button got as far as printing.
        QVERIFY(printer.printed.isEmpty());
        // The Edit refusal left the invoice screen either closed or holding some other invoice,
        // and the view is still shown.
        QVERIFY(!InvoiceScreen::instance() || w<QLineEdit>(InvoiceScreen::instance(), "Text1")->text() != QString::number(open));
        QVERIFY(v->isVisible());
    }

    void reprintsAndLoadingBack()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        // With LaserPrinter on and PrintDirect off, the test expects the reprint to open a viewer
        // named rptInvL instead of printing, which lets it read the text.
        Session::instance().LaserPrinter = true;
        Session::instance().PrintDirect = false;
        // Table 9 and tickets 61 and 62, all looked for on the printouts below.
        const qint64 n = sale(9, {QStringLiteral("61"), QStringLiteral("62")});
        InvoiceViewScreen::open(m_main.get());
        select(n);
        QTest::mouseClick(w<QPushButton>("WB3"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptInvL"));
        QVERIFY(viewer);
        const QString text = viewer->model().allText();
        // The reprint's note has one blank after "instructions", the invoice screen's two.
        QVERIFY2(text.contains(QLatin1String("Note: As per KPRA instructions 16% STS charges are applied.")), qPrintable(text));
        for (const char *t : {"Table 9", "Dine In", "Morning", "CLASSIC BURGER"})
            QVERIFY2(text.contains(QLatin1String(t)), t);
        // Net payable is 1,450 plus 16 % of it, 232, giving 1,682.00.
        QVERIFY2(text.contains(QStringLiteral("Net  Payable:\n1,682.00")), qPrintable(text));
        maybeSavePdf(viewer->model(), QStringLiteral("invoice-reprint"));
        viewer->hide();
        // Order Print goes straight to the printer, so its text is read from the recorded print
        // job, whose layout is rptOrdP.
        QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
        QCOMPARE(printer.printed.size(), 1);
        const QString ticket = printer.printed.last().allText();
        QCOMPARE(printer.printed.last().layout, QStringLiteral("rptOrdP"));
        // The kitchen ticket carries the sale's waiter, both tickets and the item name in
        // capitals.
        for (const char *t : {"Tom Becker", "61, 62", "CAPPUCCINO"})
            QVERIFY2(ticket.contains(QLatin1String(t)), t);
        maybeSavePdf(printer.printed.last(), QStringLiteral("kitchen-ticket-reprint"));
        // Edit loads it into the invoice screen.
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        InvoiceScreen *inv = InvoiceScreen::instance();
        QVERIFY(inv && inv->editMode());
        QCOMPARE(inv->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QString::number(n));
        inv->ClearAll();
    }

    void ticketNumbersByScreen()
    {
        ScriptedMessages messages;
        const qint64 n = sale(0, {QStringLiteral("71"), QStringLiteral("72")});
        InvoiceViewScreen *v = InvoiceViewScreen::open(m_main.get());
        v->ClearAll();
        // Option1_1 searches by invoice number: Text1 is shown and the date box DTQ hidden.
        QTest::mouseClick(w<QRadioButton>("Option1_1"), Qt::LeftButton);  // by invoice number
        QVERIFY(w<QLineEdit>("Text1")->isVisible());
        QVERIFY(!w<QDateEdit>("DTQ")->isVisible());
        // Typing the number alone fills MSQ with one row per ticket, 71 and 72, with no search
        // button pressed.
        QTest::keyClicks(w<QLineEdit>("Text1"), QString::number(n));
        auto *grid = w<DataGrid>("MSQ");
        QCOMPARE(grid->rows(), 2);
        // Cancel stays disabled until a ticket row is chosen; clicking row 1, column 3 picks 72
        // and enables Cancel but not Re-instate.
        QVERIFY(!w<QPushButton>("WanButton2")->isEnabled());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 3)).center());
        QCOMPARE(grid->text(1, 3), QStringLiteral("72"));
        QVERIFY(w<QPushButton>("WanButton2")->isEnabled());
        QVERIFY(!w<QPushButton>("WanButton3")->isEnabled());
        // No reason: refused after the Yes, the focus in the remarks box.
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WanButton2"), Qt::LeftButton);
        QCOMPARE(messages.shown.at(messages.shown.size() - 2).text, QStringLiteral("Do you want to cancel QT# 72 ?"));
        QCOMPARE(messages.lastText(), QStringLiteral("Enter remarks about Cancellation the selected QT# ?"));
        QCOMPARE(messages.shown.last().icon, MsgIcon::Error);
        QCOMPARE(QApplication::focusWidget(), w<QLineEdit>("Text2"));
        QTest::keyClicks(w<QLineEdit>("Text2"), QStringLiteral("Cook never got it"));
        messages.answer(true);
        // With a remark the cancel goes through: the row shows Cancelled and the remark, the two
        // buttons swap, and the header keeps only 71.
        QTest::mouseClick(w<QPushButton>("WanButton2"), Qt::LeftButton);
        QCOMPARE(grid->text(1, grid->column(QStringLiteral("Cancelled"))), QStringLiteral("Cancelled"));
        QCOMPARE(grid->text(1, grid->column(QStringLiteral("Remarks"))), QStringLiteral("Cook never got it"));
        QVERIFY(!w<QPushButton>("WanButton2")->isEnabled());
        QVERIFY(w<QPushButton>("WanButton3")->isEnabled());
        QCOMPARE(scalar(db(), QStringLiteral("SELECT QtNo FROM InvM WHERE InvNo = ?"), {n}).toString(), QStringLiteral("71"));
        // The report of cancelled numbers lists it.
        QTest::mouseClick(w<QPushButton>("WanButton4"), Qt::LeftButton);
        report::ReportViewer *viewer = report::ReportViewer::existing(QStringLiteral("rptQtCancel"));
        QVERIFY(viewer);
        const QString text = viewer->model().allText();
        for (const QString &t : {QStringLiteral("From Date : "), QStringLiteral("Cook never got it"), QStringLiteral("Reporting Date: "),
                                 QStringLiteral("TOTAL :\n1")})
            QVERIFY2(text.contains(t), qPrintable(t));
        maybeSavePdf(viewer->model(), QStringLiteral("rptQtCancel"));
        viewer->hide();
        // The kitchen's reprint leaves the cancelled ticket out.
        {
            report::RecordingPrintTarget printer;
            select(n);
            QTest::mouseClick(w<QPushButton>("WB4"), Qt::LeftButton);
            QCOMPARE(printer.printed.size(), 1);
            // Splitting the ticket into lines makes contains match 71 and 72 as whole lines, not
            // as parts of longer numbers on the ticket.
            const QStringList ticket = printer.printed.last().allText().split(QLatin1Char('\n'));
            QVERIFY(ticket.contains(QStringLiteral("71")) && !ticket.contains(QStringLiteral("72")));
        }
        // Re-instated.
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("WanButton3"), Qt::LeftButton);
        QCOMPARE(messages.shown.at(messages.shown.size() - 1).text, QStringLiteral("Do you want to Re-instate QT# 72 ?"));
        QCOMPARE(grid->text(1, grid->column(QStringLiteral("Cancelled"))), QString());
        QCOMPARE(grid->text(1, grid->column(QStringLiteral("Remarks"))), QString());  // the stored ".."
        QCOMPARE(scalar(db(), QStringLiteral("SELECT QtNo FROM InvM WHERE InvNo = ?"), {n}).toString(), QStringLiteral("71, 72"));
        maybeScreenshots(m_main.get(), QStringLiteral("invoiceview-qt"));
        // The audit trail of these days shows both.
        int trailRows = -1;
        // The zero timer is queued before the click and fires inside the audit dialog's own event
        // loop, where it reads the rows and accepts the dialog so the click returns; with no modal
        // dialog it does nothing, and trailRows stays -1 and fails the check.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            trailRows = dialog->findChild<DataGrid *>(QStringLiteral("MSA"))->rows();
            maybeScreenshots(dialog, QStringLiteral("audittrail"));
            dialog->accept();
        });
        QTest::mouseClick(w<QPushButton>("cmdAuditTrail"), Qt::LeftButton);
        // At least the cancel and the re-instate of 72.
        QVERIFY(trailRows >= 2);
    }

    void clearingOldInvoices()
    {
        ScriptedMessages messages;
        // Last month's sale, received, one of today received, and an open one
        // of today; today's start of day has run, so last month's cash is closed.
        const QDate lastMonth = QDate::currentDate().addMonths(-1);
        const qint64 old = sale(0);
        // The date is moved before receiving, so the sale is received as last month's.
        execute(db(), QStringLiteral("UPDATE InvM SET Dat = ? WHERE InvNo = ?"), {lastMonth, old});
        QVERIFY(!ReceiveInvoice(db(), old).refused());
        const qint64 todays = sale(0);
        QVERIFY(!ReceiveInvoice(db(), todays).refused());
        const qint64 open = sale(11);
        execute(db(), QStringLiteral("INSERT INTO DayRun (Dat, RanAt, BackedUp) VALUES (?, '', 1)"), {QDate::currentDate()});
        // The messages write dates in the C locale as dd-MMM-yyyy, so the expected texts are built
        // the same way.
        const QString oldDay = QLocale::c().toString(lastMonth, QStringLiteral("dd-MMM-yyyy"));
        const QString todayText = QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yyyy"));
        m_main->applyRights();
        QVERIFY(m_main->action(QStringLiteral("mnuManageInvoice"))->isEnabled());
        m_main->action(QStringLiteral("mnuManageInvoice"))->trigger();
        ClearInvoicesScreen *c = ClearInvoicesScreen::instance();
        QVERIFY(c);
        auto *day = c->findChild<QDateEdit *>(QStringLiteral("DTP"));
        const QDate today = QDate::currentDate();
        // The date defaults to the first of the current month and can be used at once; the number
        // box is filled but stays disabled until the number option is chosen.
        QCOMPARE(day->date(), QDate(today.year(), today.month(), 1));
        QVERIFY(day->isEnabled());
        auto *number = c->findChild<QLineEdit *>(QStringLiteral("Text1"));
        QVERIFY(!number->isEnabled());
        QVERIFY(!number->text().isEmpty());
        maybeScreenshots(m_main.get(), QStringLiteral("clearinvoices"));
        // By number, left blank: refused.
        QTest::mouseClick(c->findChild<QRadioButton *>(QStringLiteral("Option1")), Qt::LeftButton);
        number->clear();
        QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Enter Invoice Number please."));
        QCOMPARE(QApplication::focusWidget(), number);
        // As many nines as the box takes: out of range, the range said, nothing asked or deleted.
        const qint64 invoicesBefore = count(QStringLiteral("SELECT COUNT(*) FROM InvM"));
        const int shownBefore = int(messages.shown.size());
        // The nines are capped at 400, since QLineEdit's default maxLength is 32767; either way
        // the value is far above 999,999,999.
        number->setText(QString(number->maxLength() < 400 ? number->maxLength() : 400, QLatin1Char('9')));
        QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        // Exactly one more message, the range error, with no question before it.
        QCOMPARE(messages.shown.size(), shownBefore + 1);
        QCOMPARE(messages.lastText(), QStringLiteral("Invoice number must be a whole number from 0 to 999,999,999."));
        QCOMPARE(QApplication::focusWidget(), number);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM")), invoicesBefore);
        number->clear();
        // By number, up to today's received invoice: the question says what
        // goes and that today's invoices stay, their cash not closed; No
        // deletes nothing.
        QTest::keyClicks(number, QString::number(todays + 1));
        QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        const QString asked = messages.lastText();
        QVERIFY2(asked.startsWith(QStringLiteral("Do you want to proceed?\n\n1 invoice will be deleted, of %1.\n").arg(oldDay)),
                 qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral(" of %1 are kept: the daily cash of those days is not closed yet.").arg(todayText)),
                 qPrintable(asked));
        // No answer was scripted, so the question got No and last month's invoice is still there.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE InvNo = ?"), {old}), 1);
        // By date, answered Yes: last month's invoice goes, today's stay.
        QTest::mouseClick(c->findChild<QRadioButton *>(QStringLiteral("Option2")), Qt::LeftButton);
        messages.answer(true);
        QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        // Matched exactly, so the question carries no note about kept invoices this time.
        QCOMPARE(messages.shown.at(messages.shown.size() - 2).text,
                 QStringLiteral("Do you want to proceed?\n\n1 invoice will be deleted, of %1.").arg(oldDay));
        QCOMPARE(messages.lastText(), QStringLiteral("Invoices deleted.\n\n1 invoice was deleted. Open invoices and those of days "
                                                     "whose cash is not closed were kept."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Deleted"));
        // Again: nothing is left to delete, which is said at once, without a question.
        const int before = int(messages.shown.size());
        QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(int(messages.shown.size()), before + 1);
        QVERIFY(!messages.shown.last().question);
        QVERIFY2(messages.lastText().startsWith(QLatin1String("No invoice will be deleted.")), qPrintable(messages.lastText()));
        // Last month's invoice is gone; the open one and today's received one are still there.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE InvNo = ?"), {old}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE InvNo = ?"), {open}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InvM WHERE InvNo = ?"), {todays}), 1);
        // Without the manager's rights the screen does not open.
        KeepRights keep;
        // Turning off EDT of sale masters alone disables the menu entry and makes open return null
        // with the manager message.
        Session::instance().SectionRights[int(RightsSection::SaleMasters) - 1].EDT = false;
        m_main->applyRights();
        QVERIFY(!m_main->action(QStringLiteral("mnuManageInvoice"))->isEnabled());
        QVERIFY(!ClearInvoicesScreen::open(m_main.get()));
        QCOMPARE(messages.lastText(), QStringLiteral("Only a manager can clear invoices."));
    }

    void manageInvoiceForManagersOnly_data()
    {
        QTest::addColumn<bool>("deleteAndReport");
        QTest::newRow("save and edit rights only") << false;
        QTest::newRow("a manager") << true;
    }
    // Each row sets the last two of SectionRight's five flags and fixes the others; only with both
    // on is the menu entry enabled and the screen opened.
    void manageInvoiceForManagersOnly()
    {
        // The menu entry and the screen apply the rule the message states.
        QFETCH(bool, deleteAndReport);
        ScriptedMessages messages;
        KeepRights keep;
        Session::instance().SectionRights[int(RightsSection::SaleMasters) - 1] = SectionRight{false, true, true, deleteAndReport, deleteAndReport};
        m_main->applyRights();
        QCOMPARE(m_main->action(QStringLiteral("mnuManageInvoice"))->isEnabled(), deleteAndReport);
        QCOMPARE(ClearInvoicesScreen::open(m_main.get()) != nullptr, deleteAndReport);
        // A manager gets no message at all, so lastText is empty.
        QCOMPARE(messages.lastText(), deleteAndReport ? QString() : QStringLiteral("Only a manager can clear invoices."));
        // Closing the screen keeps it from being found through instance in later tests.
        if (ClearInvoicesScreen *c = ClearInvoicesScreen::instance())
            c->close();
    }

    // A received invoice refunded by keys: the line's quantity, the reason,
    // the method, OK, Yes; the slip printed and the status line saying it.
    void refundingByKeys()
    {
        ScriptedMessages messages;
        report::RecordingPrintTarget printer;
        // An open invoice next to the received one, to check that a refund of it is refused.
        const qint64 open = sale(0);
        const qint64 n = sale(0);
        QVERIFY(!ReceiveInvoice(db(), n).refused());
        InvoiceViewScreen *v = InvoiceViewScreen::open(m_main.get());
        QVERIFY(w<QPushButton>("cmdRefund")->isEnabled());
        // An open invoice is not refunded.
        select(open);
        // refundInvoice returns the dialog it opens, or null when it refuses, so it can be called
        // directly as well as through the button.
        QVERIFY(!v->refundInvoice());
        QCOMPARE(messages.lastText(), QStringLiteral("The invoice %1 has not been received. Only a received invoice can be refunded.").arg(open));
        select(n);
        QTest::mouseClick(w<QPushButton>("cmdRefund"), Qt::LeftButton);
        auto *d = v->findChild<QDialog *>(QStringLiteral("frmRefund"));
        QVERIFY(d && d->isVisible());
        // Made active so key clicks and focused() go to the dialog; init puts the main window back
        // for the next test.
        QApplication::setActiveWindow(d);
        QCOMPARE(w<QLabel>(d, "lblRefundInvoice")->text(),
                 QStringLiteral("Invoice %1 of %2: received 1,450.00, refunded before 0.00.").arg(n).arg(DateText(QDate::currentDate())));
        auto *grid = w<DataGrid>(d, "grdRefundLines");
        QCOMPARE(grid->rows(), 2);
        // Column 8 is where the refund quantity is typed; column 6, checked later, shows what was
        // refunded before.
        QCOMPARE(grid->gridModel()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Refund qty"));
        QCOMPARE(focused(), QStringLiteral("txtRefundQty"));
        // Down to the cappuccino, 1, then back up to the burger: none.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("txtRefundReason"));
        QCOMPARE(w<QLabel>(d, "lblRefundAmount")->text(), QStringLiteral("300.00"));
        // OK without a reason says so first, and asks nothing.
        QTest::mouseClick(w<QPushButton>(d, "cmdRefundOK"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Enter the reason for the refund please."));
        QCOMPARE(focused(), QStringLiteral("txtRefundReason"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Spilt coffee"));
        // Return moves on from the reason to the method, which defaults to Cash.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("cboRefundMethod"));
        QCOMPARE(w<QComboBox>(d, "cboRefundMethod")->currentText(), QStringLiteral("Cash"));
        // The screenshot is made only when QM_SCREENSHOTS names a folder; the dialog is drawn
        // centred on the main window's grab, so a 1366-wide shot and a 400-wide dialog put it at x
        // = 483.
        if (!qEnvironmentVariable("QM_SCREENSHOTS").isEmpty()) {
            // The dialog over the invoice view as a 1366 x 768 screen shows it.
            m_main->resize(1366, 768);
            QCoreApplication::processEvents();
            QPixmap shot = m_main->grab();
            const QPixmap dialog = d->grab();
            QPainter p(&shot);
            p.drawPixmap((shot.width() - dialog.width()) / 2, (shot.height() - dialog.height()) / 2, dialog);
            p.end();
            QDir().mkpath(qEnvironmentVariable("QM_SCREENSHOTS"));
            shot.save(QDir(qEnvironmentVariable("QM_SCREENSHOTS")).filePath(QStringLiteral("refund-1366x768.png")));
        }
        // Enter on the method is OK: answered No, nothing is refunded.
        messages.answer(false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(messages.lastText(), QStringLiteral("Pay back 300.00 in Cash on invoice %1?").arg(n));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundM WHERE InvNo = ?"), {n}), 0);
        QVERIFY(d->isVisible());
        messages.answer(true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // After Yes the dialog is gone from the view's children; QTRY_VERIFY keeps polling, since
        // the removal may come through the event loop.
        QTRY_VERIFY(!v->findChild<QDialog *>(QStringLiteral("frmRefund")));
        // The count helper doubles as a reader of the new RfNo.
        const qint64 rfNo = count(QStringLiteral("SELECT RfNo FROM RefundM WHERE InvNo = ?"), {n});
        QVERIFY(rfNo > 0);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Amount FROM RefundM WHERE RfNo = ?"), {rfNo}).toDouble(), 300.0);
        QCOMPARE(w<QLabel>("lblStatus")->text(), QStringLiteral("Refund %1 of invoice %2: 300.00 paid back in Cash.").arg(rfNo).arg(n));
        // The slip.
        QCOMPARE(printer.printed.size(), 1);
        const QString slip = printer.printed.last().allText();
        // The slip carries only the refunded line, so the cappuccino is on it and the burger is
        // not.
        for (const QString &t : {QStringLiteral("REFUND"), QStringLiteral("CAPPUCCINO"), QStringLiteral("Reason: Spilt coffee"),
                                 QStringLiteral("Paid back:\n300.00"), QStringLiteral("Cash"), QString::number(n), QStringLiteral("Admin")})
            QVERIFY2(slip.contains(t), qPrintable(t + QStringLiteral(" in ") + slip));
        QVERIFY2(!slip.contains(QLatin1String("CLASSIC BURGER")), qPrintable(slip));
        maybeSavePdf(printer.printed.last(), QStringLiteral("refund-slip"));
        // The refunded invoice is no longer loaded back for change.
        select(n);
        QTest::mouseClick(w<QPushButton>("WB1"), Qt::LeftButton);
        // Once refunded, the invoice is refused by Edit.
        QCOMPARE(messages.lastText(), QStringLiteral("The invoice %1 has been refunded. It cannot be changed.").arg(n));
        // Refunded again: what the first refund took is shown and cannot be taken twice.
        auto *again = qobject_cast<QDialog *>(v->refundInvoice());
        QVERIFY(again);
        QCOMPARE(w<QLabel>(again, "lblRefundInvoice")->text(),
                 QStringLiteral("Invoice %1 of %2: received 1,450.00, refunded before 300.00.").arg(n).arg(DateText(QDate::currentDate())));
        auto *lines = w<DataGrid>(again, "grdRefundLines");
        // Row 1, column 6 shows the one cappuccino refunded before.
        QCOMPARE(lines->text(1, 6), QStringLiteral("1"));
        QTest::keyClick(w<QLineEdit>(again, "txtRefundQty"), Qt::Key_Down);
        TypeInto(w<QLineEdit>(again, "txtRefundQty"), QStringLiteral("1"));
        TypeInto(w<QLineEdit>(again, "txtRefundReason"), QStringLiteral("Again"));
        QTest::mouseClick(w<QPushButton>(again, "cmdRefundOK"), Qt::LeftButton);
        // Asking for the cappuccino again is refused with what is left: 1 sold less 1 refunded
        // gives 0.
        QCOMPARE(messages.lastText(), QStringLiteral("Only 0 of CAPPUCCINO can be refunded: 1 sold, 1 refunded before."));
        // All: what is left of every line, and exactly the money left.
        QTest::mouseClick(w<QPushButton>(again, "cmdRefundAll"), Qt::LeftButton);
        // Refund All fills in what remains, 1 burger and 0 cappuccinos, and the amount 1,450 less
        // 300 = 1,150.00.
        QCOMPARE(lines->text(0, 8), QStringLiteral("1"));
        QCOMPARE(lines->text(1, 8), QStringLiteral("0"));
        QCOMPARE(w<QLabel>(again, "lblRefundAmount")->text(), QStringLiteral("1,150.00"));
        // Cancel closes the dialog without writing, so the first refund is still the only one.
        QTest::mouseClick(w<QPushButton>(again, "cmdRefundCancel"), Qt::LeftButton);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RefundM WHERE InvNo = ?"), {n}), 1);
        // Without the right the button does nothing.
        KeepRights keep;
        // With Refund off, ClearAll brings the view back with the button disabled, and
        // refundInvoice refuses even when called directly.
        Session::instance().SectionRights[int(RightsSection::SaleInvoice) - 1].Refund = false;
        v->ClearAll();
        QVERIFY(!w<QPushButton>("cmdRefund")->isEnabled());
        QVERIFY(!v->refundInvoice());
    }
};

QTEST_MAIN(TestInvoiceViewScreen)
#include "tst_invoiceviewscreen.moc"
