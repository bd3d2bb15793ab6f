#pragma once
#include "shell/ui/mainwindow.h"
#include "support/testdb.h"
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

class QLineEdit;

// The main window with every screen registered, shown and active, its Exit
// doing nothing.
std::unique_ptr<qm::MainWindow> ShowMainWindow();

// With QM_SCREENSHOTS set to a folder, saves the widget at each of the given
// window sizes (1366x768 and 1920x1080 unless given) as NAME-WxH.png there,
// to look at; otherwise does nothing.
void maybeScreenshots(QWidget *window, const QString &name, const QList<QSize> &sizes = {});

namespace qm::report { struct PageModel; }
// With QM_SCREENSHOTS set, saves a printed or previewed report there as NAME.pdf.
void maybeSavePdf(const qm::report::PageModel &model, const QString &name);

// The child of `within` with that type and object name; null when there is none.
template <class T>
T *Child(const QObject *within, const char *name)
{
    return within ? within->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// Keys text into a box as a user does: focus, what it held selected and typed
// over, then `then` (Qt::Key_unknown: no key after).
void TypeInto(QLineEdit *box, const QString &text, Qt::Key then = Qt::Key_Return);

// The object name of the widget with the keyboard focus, empty when none has it.
QString FocusedName();

// Base of the suites that drive screens in the main window, signed in: finds
// the widgets of the screen in hand by name, types into them, presses buttons.
class ScreenSuite : public SignedInSuite {
    Q_OBJECT
protected:
    std::unique_ptr<qm::MainWindow> m_main;
    QPointer<QWidget> m_screen;
    // The screen w, type and click look in: m_screen unless a suite says otherwise.
    virtual QWidget *screen() const { return m_screen; }

    template <class T>
    T *w(const char *name) const
    {
        return Child<T>(screen(), name);
    }
    template <class T>
    static T *w(const QObject *within, const char *name)
    {
        return Child<T>(within, name);
    }
    // Fails the test when the screen has no such box or button.
    void type(const char *box, const QString &text, Qt::Key then = Qt::Key_Return) const;
    void click(const char *button) const;
    static QString focused() { return FocusedName(); }
};
