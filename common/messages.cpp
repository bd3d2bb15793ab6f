/*
 * Sends every message box and yes/no question to one installable handler, or to a console handler
 * that writes to standard error and answers each question with its default. ShowMessage writes
 * each message to the log, at a level chosen by its icon, before passing it to the current
 * handler. Guarded runs a screen's action and turns a thrown Error or std::exception into an error
 * box. ScriptedMessages records each message and takes its answers from a queue.
 */
#include "common/messages.h"
#include "db/log.h"
#include "db/sqlerror.h"
#include <QTextStream>

namespace qm {

namespace {
// Without a window system (the admin tool) messages go to standard error.
class ConsoleMessages : public Messages {
public:
    void show(const QString &text, MsgIcon, const QString &title) override
    {
        QTextStream(stderr) << (title.isEmpty() ? programTitle() : title) << ": " << text << Qt::endl;
    }
    bool ask(const QString &text, MsgIcon icon, const QString &title, bool defaultYes) override
    {
        show(text, icon, title);
        return defaultYes;
    }
};

// One shared slot: install() assigns through this reference and current() reads it, and null
// selects the console handler.
Messages *&handler()
{
    static Messages *h = nullptr;
    return h;
}
} // namespace

Messages &Messages::current()
{
    static ConsoleMessages console;
    // The console handler is built on first use and serves whenever nothing is installed.
    return handler() ? *handler() : console;
}

void Messages::install(Messages *h) { handler() = h; }

QString Messages::programTitle() { return QStringLiteral("Quillmark"); }

void ShowMessage(const QString &text, MsgIcon icon, const QString &title)
{
    const QString shown = QStringLiteral("Shown to the user: [%1] %2").arg(title.isEmpty() ? Messages::programTitle() : title, text);
    if (icon == MsgIcon::Error)
        qCCritical(lcProgram).noquote() << shown;
    else if (icon == MsgIcon::Warning)
        qCWarning(lcProgram).noquote() << shown;
    else
        qCInfo(lcProgram).noquote() << shown;
    Messages::current().show(text, icon, title);
}

void ScriptedMessages::show(const QString &text, MsgIcon icon, const QString &title)
{
    shown.append({text, icon, title.isEmpty() ? programTitle() : title, false, false});
}

bool ScriptedMessages::ask(const QString &text, MsgIcon icon, const QString &title, bool defaultYes)
{
    shown.append({text, icon, title.isEmpty() ? programTitle() : title, true, defaultYes});
    // Answers are used in the order answer() queued them. An empty queue answers No, whatever
    // defaultYes says.
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

bool Guarded(const std::function<void()> &action, const QString &title)
{
    try {
        action();
        return true;
    } catch (const Error &e) {
        ShowMessage(e.message(), MsgIcon::Error, title);
    } catch (const std::exception &e) {
        ShowMessage(QString::fromLocal8Bit(e.what()), MsgIcon::Error, title);
    }
    return false;
}

} // namespace qm
