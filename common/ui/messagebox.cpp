/*
 * Shows Messages as modal QMessageBox dialogs parented to the active window. An empty title is
 * replaced by programTitle(), and each box gets the same fixed frame. Questions offer Yes and No,
 * with the default button chosen by the caller.
 */
#include "common/ui/messagebox.h"
#include <QApplication>
#include <QMessageBox>

namespace qm {

static QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    // MsgIcon::None, and any value the switch does not handle, gives a box without an icon.
    return QMessageBox::NoIcon;
}

// A message shows its title and a close button only, whatever the window manager adds by default.
static void fixedFrame(QMessageBox &box)
{
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void MessageBoxes::show(const QString &text, MsgIcon icon, const QString &title)
{
    QMessageBox box(toIcon(icon), title.isEmpty() ? programTitle() : title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    fixedFrame(box);
    box.exec();
}

bool MessageBoxes::ask(const QString &text, MsgIcon icon, const QString &title, bool defaultYes)
{
    QMessageBox box(toIcon(icon), title.isEmpty() ? programTitle() : title, text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    fixedFrame(box);
    // The default button is the one that Enter answers.
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Any result other than Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

} // namespace qm
