#pragma once
#include "common/screen.h"

class QMdiSubWindow;
class QWidget;

namespace qm {

// What a screen may ask of the frame it lives in, without knowing the frame:
// open another screen, or show itself as a child window.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual bool canOpen(Screen screen) const = 0;
    // `tab`: the tab to show; for the supplier ledger, the supplier to show
    // (so a screen opens another without including it).
    virtual void open(Screen screen, int tab = 0) = 0;
    // Shows a screen as a maximised child window; returns its frame.
    virtual QMdiSubWindow *addChild(QWidget *screen) = 0;
    // The frame's own widget, the parent of the screens it shows.
    virtual QWidget *hostWidget() = 0;
    // Closes every screen, each asked as its own Close asks, and shows the
    // sign-in; false when a screen with unsaved work stays open.
    virtual bool signOut() = 0;
};

} // namespace qm
