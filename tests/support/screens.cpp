/*
 * Helpers for widget tests: opening the main window with its exit and payment hooks replaced,
 * writing optional screenshots and PDFs to the folder named by QM_SCREENSHOTS, and typing,
 * clicking and reading focus through QTest.
 */
#include "support/screens.h"
#include "sales/ui/paymentpanel.h"
#include "app/screens.h"
#include "common/report/painter.h"
#include "shell/ui/mainwindow.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

std::unique_ptr<qm::MainWindow> ShowMainWindow()
{
    auto main = std::make_unique<qm::MainWindow>();
    // Replaced with a no-op, so calling it during a test does nothing.
    main->exitProgram = [] {};
    // The cashier at the payment panel presses Enter: what is left, in the
    // first method. A suite that drives the panel itself puts it back.
    qm::sales::PaymentPanel::take = [](QWidget *, qint64, qm::sales::PaymentDraft &draft) {
        draft.add(0, {});
        return draft.covered();
    };
    qm::RegisterScreens(*main);
    main->show();
    QApplication::setActiveWindow(main.get());
    // Callers check that it is active; a slow window system only waits longer.
    (void)QTest::qWaitForWindowActive(main.get());
    return main;
}

void maybeScreenshots(QWidget *window, const QString &name, const QList<QSize> &sizes)
{
    const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QSize before = window->size();
    // An empty list falls back to three common sizes. Each grab is saved as name-WxH.png, for
    // example sales-1366x768.png, and the window gets its old size back at the end.
    for (const QSize size : sizes.isEmpty() ? QList<QSize>{QSize(1366, 768), QSize(1920, 1080), QSize(1024, 768)} : sizes) {
        window->resize(size);
        for (int settle = 0; settle < 3; ++settle)  // layouts that follow a resize settle in turns
            QCoreApplication::processEvents();
        window->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
    }
    window->resize(before);
}

void maybeSavePdf(const qm::report::PageModel &model, const QString &name)
{
    // Does nothing unless QM_SCREENSHOTS is set; the PDF goes beside the screenshots as name.pdf.
    const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    qm::report::writePdf(model, QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

void TypeInto(QLineEdit *box, const QString &text, Qt::Key then)
{
    box->setFocus();
    // Selecting first makes the typed text replace what the box held; Qt::Key_unknown means no key
    // follows it.
    box->selectAll();
    QTest::keyClicks(box, text);
    if (then != Qt::Key_unknown)
        QTest::keyClick(box, then);
}

QString FocusedName()
{
    // Returns an empty name when no widget has focus.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

void ScreenSuite::type(const char *box, const QString &text, Qt::Key then) const
{
    auto *e = w<QLineEdit>(box);
    // On a null result, QVERIFY2 fails the test with the box name as its message and returns, so
    // nothing is typed.
    QVERIFY2(e, box);
    TypeInto(e, text, then);
}

void ScreenSuite::click(const char *button) const
{
    auto *b = w<QAbstractButton>(button);
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}
