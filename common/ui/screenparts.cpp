/*
 * Builds the standard pieces every screen uses, such as buttons, date boxes, a status line, the
 * busy pointer and a progress dialog, and places the focus and Alt letters on a finished screen.
 * WorkProgress makes its dialog only at the first step and handles pending non-input events at
 * each step, so the window keeps repainting during work on this thread. FocusFirstBox walks the
 * focus chain. GiveAltLetters groups buttons by tab page and gives letters group by group, on top
 * of the letters that tabs and page-less buttons already hold.
 */
#include "common/ui/screenparts.h"
#include "common/ui/keyfilters.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace qm {

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    return b;
}

QDateEdit *makeDatePicker(QWidget *parent, const char *objectName)
{
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(objectName));
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    d->setCalendarPopup(true);
    return d;
}

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

WorkProgress::WorkProgress(QWidget *parent, QString title) : m_parent(parent), m_title(std::move(title)) {}

WorkProgress::~WorkProgress()
{
    // m_dialog is a QPointer, so a dialog its parent already deleted leaves null here. m_busy is
    // destroyed after this body, so the cursor comes back only once the dialog is gone.
    delete m_dialog;
}

void WorkProgress::step(const QString &text, int done, int total)
{
    // Made on the first step only, so work that reports nothing shows no dialog.
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("dlgProgress"));
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setCancelButton(nullptr);  // the work cannot stop half-way
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // A zero minimum duration shows the dialog at once rather than after a delay.
        m_dialog->setMinimumDuration(0);
        m_dialog->setMinimumWidth(420);
        m_dialog->show();
    }
    m_dialog->setLabelText(text + QStringLiteral("..."));
    if (total > 0) {
        m_dialog->setRange(0, total);
        // done is held inside 0..total: done 12 of total 10 shows 10, and done -1 shows 0.
        m_dialog->setValue(qBound(0, done, total));
    } else {
        m_dialog->setRange(0, 0);  // moving bar: the work cannot tell how far it is
    }
    // Paints and runs timers but ignores clicks and keys during the call.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Progress WorkProgress::progress()
{
    // The lambda captures this, so it must not be called once the WorkProgress is gone.
    return [this](const QString &text, int done, int total) { step(text, done, total); };
}

std::function<void(const QString &)> WorkProgress::steps()
{
    return [this](const QString &text) { step(text); };
}

void closeScreen(QWidget *screen)
{
    // A screen shown through addChild sits in a QMdiSubWindow; closing that frame also removes the
    // child window.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        frame->close();
    else
        screen->close();
}

QLabel *makeStatusLine(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("statusLine"));
    l->setStyleSheet(QStringLiteral("color: #1b5e20; font-weight: 600;"));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

namespace {

bool takesTyping(const QWidget *w)
{
    // A locked box counts as not taking typing, even when it is a line box.
    if (IsLockedBox(w))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool reachable(const QWidget *w, const QWidget *screen)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(screen) && !w->focusProxy();
}

} // namespace

void FocusFirstBox(QWidget *screen)
{
    QWidget *other = nullptr;
    // Goes once around the focus chain from the screen, stopping when it comes back to the screen
    // or hits null. isVisibleTo skips the boxes of hidden tab pages, so only the tab in view is
    // searched.
    for (QWidget *w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (!screen->isAncestorOf(w) || !reachable(w, screen))
            continue;
        if (takesTyping(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        // The fallback is the first reachable control that is not a button, such as a table. Check
        // boxes are QAbstractButtons too, so they are never chosen.
        if (!other && !qobject_cast<QAbstractButton *>(w))
            other = w;
    }
    if (other)
        other->setFocus(Qt::TabFocusReason);
}

void GiveAltLetters(QWidget *screen)
{
    // The buttons of each tab page, and those shown whatever the tab.
    QHash<QWidget *, QList<QAbstractButton *>> byPage;
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        if (b->property(kNoAltLetter).toBool())
            continue;
        // A button's page is its nearest ancestor whose parent is a QStackedWidget, which is where
        // a QTabWidget keeps its pages. Buttons with no such ancestor share the null key and are
        // shown whatever the tab.
        QWidget *page = nullptr;
        for (QWidget *p = b->parentWidget(); p && p != screen; p = p->parentWidget())
            if (qobject_cast<QStackedWidget *>(p->parentWidget())) {
                page = p;
                break;
            }
        byPage[page] << b;
    }
    // The lower-cased character after the first '&', or null; "Save as P&DF" gives 'd'.
    const auto letterOf = [](const QString &text) {
        const int amp = text.indexOf(QLatin1Char('&'));
        return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toLower() : QChar();
    };
    // Records the letters the captions already hold first, so that no caption without one takes
    // them.
    const auto give = [&](const QList<QAbstractButton *> &buttons, QSet<QChar> &used) {
        for (QAbstractButton *b : buttons)
            if (const QChar c = letterOf(b->text()); !c.isNull())
                used.insert(c);
        for (QAbstractButton *b : buttons) {
            const QString text = b->text();
            if (!letterOf(text).isNull())
                continue;
            int chosen = -1;
            // A word's first letter first, then any letter of the caption.
            for (int pass = 0; pass < 2 && chosen < 0; ++pass)
                for (int i = 0; i < text.size() && chosen < 0; ++i) {
                    const QChar c = text.at(i);
                    const bool wordStart = i == 0 || !text.at(i - 1).isLetterOrNumber();
                    // Only ASCII letters and digits qualify. Pass 0 takes word starts only and
                    // pass 1 takes any position. Example: for "Print list" with 'p' used, pass 0
                    // picks the 'l' at index 6, giving "Print &list".
                    if (c.isLetterOrNumber() && c.unicode() < 128 && (pass == 1 || wordStart) && !used.contains(c.toLower()))
                        chosen = i;
                }
            // No free letter left, so the caption keeps no underline.
            if (chosen < 0)
                continue;
            used.insert(text.at(chosen).toLower());
            b->setText(text.left(chosen) + QLatin1Char('&') + text.mid(chosen));
        }
    };
    // Tab captions' letters are reserved in every group, so no button takes a tab's Alt letter.
    QSet<QChar> common;
    for (QTabWidget *tabs : screen->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (const QChar c = letterOf(tabs->tabText(i)); !c.isNull())
                common.insert(c);
    // Page-less buttons go first and add their letters to common, so each page avoids them too.
    // Each page starts from its own copy of common, so buttons on two pages may share a letter.
    give(byPage.value(nullptr), common);
    for (auto it = byPage.cbegin(); it != byPage.cend(); ++it)
        if (it.key()) {
            QSet<QChar> used = common;
            give(it.value(), used);
        }
}

} // namespace qm
