#pragma once
#include <QList>
#include <QString>
#include <functional>

namespace qm {

enum class MsgIcon { None, Error, Warning, Question, Information };

// Every message box goes through here, so tests can answer and read them.
class Messages {
public:
    virtual ~Messages() = default;
    // An OK message. An empty title shows the program's title.
    virtual void show(const QString &text, MsgIcon icon, const QString &title) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(const QString &text, MsgIcon icon, const QString &title, bool defaultYes) = 0;

    static Messages &current();
    // Installs a handler (not owned); nullptr restores the default one.
    static void install(Messages *handler);
    static QString programTitle();
};

// Shows an OK message; each one is written to the log as well (an error or
// warning at its level, anything else as information).
void ShowMessage(const QString &text, MsgIcon icon = MsgIcon::None, const QString &title = {});

inline bool AskYesNo(const QString &text, const QString &title = {}, bool defaultYes = false,
                     MsgIcon icon = MsgIcon::Question)
{
    return Messages::current().ask(text, icon, title, defaultYes);
}

// Runs an action of a screen: a database or file error is shown with
// `title` and ends the action. Returns false when it failed.
bool Guarded(const std::function<void()> &action, const QString &title = QStringLiteral("Error"));

// Records every message and answers questions from a script (No when it runs out).
class ScriptedMessages : public Messages {
public:
    struct Shown {
        QString text;
        MsgIcon icon;
        QString title;
        bool question;
        bool defaultYes;
    };
    ScriptedMessages() { install(this); }
    ~ScriptedMessages() override { install(nullptr); }

    void answer(bool yes) { m_answers.append(yes); }
    void show(const QString &text, MsgIcon icon, const QString &title) override;
    bool ask(const QString &text, MsgIcon icon, const QString &title, bool defaultYes) override;

    QList<Shown> shown;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

private:
    QList<bool> m_answers;
};

} // namespace qm
