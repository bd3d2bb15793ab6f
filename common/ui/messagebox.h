#pragma once
#include "common/messages.h"

class QWidget;

namespace qm {

// Shows messages as modal message boxes over the active window.
class MessageBoxes : public Messages {
public:
    void show(const QString &text, MsgIcon icon, const QString &title) override;
    bool ask(const QString &text, MsgIcon icon, const QString &title, bool defaultYes) override;
};

} // namespace qm
