#pragma once
#include "common/screenhost.h"
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <functional>

class QDateEdit;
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

// The busy pointer while a long piece of work runs, put back however it ends.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// The one instance of a screen shown as a maximised child of the main
// window: made (and `firstShown` run) on first use, else brought to the front.
template <class S>
S *showChild(ScreenHost *main, QPointer<S> &instance, const std::function<S *()> &make,
             const std::function<void(S *)> &firstShown = {})
{
    if (!instance) {
        instance = make();
        main->addChild(instance);
        if (firstShown)
            firstShown(instance);
    } else if (auto *frame = qobject_cast<QMdiSubWindow *>(instance->parentWidget())) {
        frame->showMaximized();
        frame->raise();
    }
    instance->activateWindow();
    return instance;
}

} // namespace qm
