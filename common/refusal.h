#pragma once
#include "common/messages.h"
#include <QString>

namespace qm {

// What the logic answers when it will not do what a user asked: the message,
// the title of its box, the field it is about and how it is shown. The logic
// names the field by what it holds ("quantity", "supplier"); each screen maps
// those names to its own boxes (ShowRefusal), so no logic knows a widget.
struct Refusal {
    QString message;
    QString title;                    // empty: the program's title
    QString field;                    // empty: no field to go back to
    MsgIcon icon = MsgIcon::Warning;
    bool refused() const { return !message.isEmpty(); }
};

} // namespace qm
