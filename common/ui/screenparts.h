#pragma once
#include "common/progress.h"
#include "common/ui/screenhost.h"
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <functional>

class QDateEdit;
class QLabel;
class QProgressDialog;
class QPushButton;
class QWidget;

namespace qm {

// Parts every screen of the program is built from.

// A push button that Enter on another control does not press.
QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text);
// A date box showing "dd-MMM-yyyy", today, with a calendar to pick from.
QDateEdit *makeDatePicker(QWidget *parent, const char *objectName);
// Closes a screen, with the child window that frames it.
void closeScreen(QWidget *screen);
// The line ("statusLine") where a screen says what its last action did
// ("Expense 12 saved."), where a message box would only be in the way.
QLabel *makeStatusLine(QWidget *parent);

// The cursor in the first box of the screen (or of its tab in view) that
// takes typing, in tab order; never on a button, so a stray Enter does
// nothing. Without such a box, the first control that is not a button.
void FocusFirstBox(QWidget *screen);
// Gives every push and tool button of the screen an Alt letter (underlined
// in its caption): a letter of its caption, the first of a word when it can,
// none used twice among buttons shown together. Buttons on different tabs
// may share one; a letter a caption holds already ("&Print") is kept.
void GiveAltLetters(QWidget *screen);
// A button with this property true gets no letter (an on-screen key, touched, never typed).
inline constexpr char kNoAltLetter[] = "noAltLetter";

// The busy pointer while a long piece of work runs, put back however it ends.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// A progress dialog over `parent` for long work run on this thread, with the
// busy pointer. The dialog ("dlgProgress", titled `title`) appears at the
// first step the work reports and goes when this goes out of scope; each
// step repaints it, so the window does not look hung meanwhile.
class WorkProgress {
public:
    WorkProgress(QWidget *parent, QString title);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // The step under way, and how many of how many are done (total 0: unknown).
    void step(const QString &text, int done = 0, int total = 0);
    // For the work to report through.
    Progress progress();
    // For work that names its steps only.
    std::function<void(const QString &)> steps();

private:
    BusyPointer m_busy;
    QPointer<QWidget> m_parent;
    QString m_title;
    QPointer<QProgressDialog> m_dialog;
};

// The one instance of a screen shown as a maximised child of the main
// window: made (and `firstShown` run) on first use, else brought to the front.
template <class S>
S *showChild(ScreenHost *main, QPointer<S> &instance, const std::function<S *()> &make,
             const std::function<void(S *)> &firstShown = {})
{
    if (!instance) {
        instance = make();
        GiveAltLetters(instance);
        main->addChild(instance);
        if (firstShown)
            firstShown(instance);
    } else if (auto *frame = qobject_cast<QMdiSubWindow *>(instance->parentWidget())) {
        frame->showMaximized();
        frame->raise();
        // Wherever the focus was left (a button, perhaps), a screen brought
        // back starts from its first box.
        FocusFirstBox(instance);
    }
    instance->activateWindow();
    return instance;
}

} // namespace qm
