/*
 * Restricts what the user can type into boxes and changes how the keyboard moves between controls.
 * The character filters map a typed code to itself, or to 0 to swallow it. KeyFilter, installed on
 * one widget, refuses a rejected key, or a key that would give an amount too many decimals, with a
 * beep and a tooltip. On a QLineEdit it also reruns the same filter on each user edit, so pasted
 * text is cleaned. Two application-wide filters, each installed at most once, let Enter click a
 * focused button and keep read-only boxes out of Tab and typing. SendTab walks the focus chain
 * past such boxes, and EnterMovesOn turns Enter into SendTab for one widget.
 */
#include "common/ui/keyfilters.h"
#include "common/money.h"
#include <QApplication>
#include <QKeyEvent>
#include <QToolTip>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace qm {

int DigitsOnly(int k)
{
    // 8 and 13 are the codes of Backspace and Enter, so these keys stay usable in a digits-only
    // box.
    return (k == 8 || k == 13 || (k >= '0' && k <= '9')) ? k : 0;
}

int DecimalOnly(int k)
{
    return (k == '.' || DigitsOnly(k) != 0) ? k : 0;
}

int SafeKey(int k)
{
    switch (k) {
    // Only these characters are swallowed; every other code, including non-ASCII letters, passes
    // unchanged.
    case '\'': case '*': case ';': case '[': case ']': case '/': case '{':
    case '}': case '^': case '!': case '$': case '<': case '>':
        return 0;
    default:
        return k;
    }
}

namespace {

// The filter a money box has for the café's currency.
KeyFilterKind effective(KeyFilterKind kind)
{
    // Money becomes Digits when the currency has no decimals, and Decimal otherwise. The limit on
    // the number of decimals is not applied here but by centsBox and cutToCents.
    if (kind == KeyFilterKind::Money)
        return MoneyDecimals() == 0 ? KeyFilterKind::Digits : KeyFilterKind::Decimal;
    if (kind == KeyFilterKind::MoneyDecimal)
        return KeyFilterKind::Decimal;
    return kind;
}

bool centsBox(KeyFilterKind kind)
{
    // Only money kinds with a currency that has decimals get the cut to cents. A plain Decimal box
    // may take any number of digits after its point.
    return (kind == KeyFilterKind::Money || kind == KeyFilterKind::MoneyDecimal) && MoneyDecimals() > 0;
}

// An amount's text cut to one point and the currency's decimals.
QString cutToCents(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    // With 2 decimals, "12.3.45" keeps "12." and takes "3.45", which becomes "345" and then "34",
    // giving "12.34".
    QString decimals = text.mid(point + 1);
    decimals.remove(QLatin1Char('.'));
    return text.left(point + 1) + decimals.left(MoneyDecimals());
}

int filtered(KeyFilterKind kind, int code)
{
    switch (effective(kind)) {
    // effective only ever returns these four kinds, so the money kinds never reach the switch as
    // themselves.
    case KeyFilterKind::Digits: return DigitsOnly(code);
    case KeyFilterKind::Decimal: return DecimalOnly(code);
    case KeyFilterKind::Safe: return SafeKey(code);
    case KeyFilterKind::ListOnly: return 0;
    default: break;
    }
    return code;
}

// What the filter keeps of a text.
QString kept(KeyFilterKind kind, const QString &text, int *cursor)
{
    QString out;
    int newCursor = *cursor;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Control characters below 32 are always kept. Each character removed before the cursor
        // moves the cursor one place left: "1a2" with the cursor at 3 in a Digits box gives "12"
        // with the cursor at 2.
        if (c.unicode() >= 32 && filtered(kind, c.unicode()) == 0) {
            if (i < *cursor)
                --newCursor;
            continue;
        }
        out += c;
    }
    *cursor = newCursor;
    return out;
}

// The printable character a key types; null for Enter, Backspace, Tab,
// arrows and Ctrl shortcuts, which behave as usual.
QChar typedCharacter(const QKeyEvent *key)
{
    const QString text = key->text();
    // Text of more than one character, as from an input method, also counts as no character, so
    // such keys are let through untouched.
    if (text.size() != 1 || text.at(0).unicode() < 32 || (key->modifiers() & Qt::ControlModifier))
        return {};
    return text.at(0);
}

// Refused where the user looks: a short note under the box, and a beep.
void refuseKey(QWidget *box, const QString &note)
{
    QApplication::beep();
    // The note appears at the box's bottom-left corner and disappears after 1500 ms.
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), note, box, {}, 1500);
}

} // namespace

KeyFilter::KeyFilter(KeyFilterKind kind, QObject *parent) : QObject(parent), m_kind(kind) {}

void KeyFilter::install(QWidget *widget, KeyFilterKind kind)
{
    // The filter is parented to the widget, so it is deleted with it.
    widget->installEventFilter(new KeyFilter(kind, widget));
    // Pasted or dropped text meets the same filter as typed keys. Only what the
    // user edits is filtered: text the program puts in stays as it is.
    if (auto *box = qobject_cast<QLineEdit *>(widget))
        QObject::connect(box, &QLineEdit::textEdited, box, [box, kind](const QString &text) {
            // setText below emits textChanged but not textEdited, so this handler does not run
            // again on its own correction.
            int cursor = box->cursorPosition();
            QString filteredText = kept(kind, text, &cursor);
            if (centsBox(kind))
                filteredText = cutToCents(filteredText);
            if (filteredText != text) {
                box->setText(filteredText);
                box->setCursorPosition(cursor);
            }
        });
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are examined; every other event takes the base class path.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const QChar typed = typedCharacter(static_cast<QKeyEvent *>(event));
    if (typed.isNull())
        return false;
    QString note;
    if (filtered(m_kind, typed.unicode()) == 0) {
        static const char *const notes[] = {"Whole numbers only", "Numbers only", "This sign is not allowed here", "Pick from the list"};
        // The notes are indexed by the effective kind, so their order must follow the enum:
        // Digits, Decimal, Safe, ListOnly. The money kinds never index the array because effective
        // maps them to one of the first two.
        note = QObject::tr(notes[int(effective(m_kind))]);
    } else if (auto *line = qobject_cast<QLineEdit *>(watched); line && centsBox(m_kind)) {
        // The amount as it would read after the key: one point, the currency's decimals.
        QString after = line->text();
        // The key is applied to a copy of the text as the box would apply it, replacing the
        // selection or inserting at the cursor. With 2 decimals, "4.50" plus "1" at the end gives
        // "4.501", which cuts to "4.50", so the key is refused.
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        after.replace(at, line->hasSelectedText() ? line->selectedText().size() : 0, typed);
        if (cutToCents(after) != after)
            note = QObject::tr("At most %n decimal(s)", nullptr, MoneyDecimals());
    }
    if (note.isEmpty())
        return false;
    if (auto *box = qobject_cast<QWidget *>(watched))
        refuseKey(box, note);
    // Returning true consumes the key, so the widget never sees it.
    return true;
}

namespace {
// Installed on the application, so it sees key presses for every object. It turns Enter on a
// focused, enabled, non-default button into a click and lets every other key pass.
class ButtonEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled())
            return false;
        // A dialog's default button keeps its own Enter handling.
        if (auto *push = qobject_cast<QPushButton *>(button); push && (push->isDefault() || push->autoDefault()))
            return false;
        // animateClick shows the button pressed briefly and then emits clicked, as a Space press
        // would.
        button->animateClick();
        return true;
    }
};
} // namespace

void PressButtonsOnEnter()
{
    // The static pointer makes any call after the first do nothing. When no QApplication exists
    // yet, nothing is installed and a later call may still install.
    static ButtonEnter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ButtonEnter(qApp);
    qApp->installEventFilter(filter);
}

bool IsLockedBox(const QWidget *w)
{
    // Only these four widget families can be locked; date boxes count through QAbstractSpinBox.
    // Every other widget gives false.
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return text->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return text->isReadOnly();
    return false;
}

namespace {
// Tab reaches a widget only with Qt::TabFocus: a box that locks gives it up
// (kept aside in a property) and takes it back when it unlocks, so Qt's own
// Tab order, and SendTab, pass it by.
const char *const kTabPolicy = "qmTabPolicy";

class LockedBoxes : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A change of read-only state adjusts the Tab policy at once, in both directions.
        if (event->type() == QEvent::ReadOnlyChange) {
            if (auto *w = qobject_cast<QWidget *>(watched))
                follow(w);
        } else if (event->type() == QEvent::KeyPress) {
            auto *w = qobject_cast<QWidget *>(watched);
            // Only printable characters are refused, so arrows, Tab and Ctrl shortcuts such as
            // copying still work in a locked box.
            if (w && w->hasFocus() && IsLockedBox(w) && !typedCharacter(static_cast<QKeyEvent *>(event)).isNull()) {
                refuseKey(w, QObject::tr("This box is filled by the program"));
                return true;
            }
        }
        return false;
    }

private:
    // The original policy is saved only once, and only when it included Tab focus. Unlocking
    // restores it and clears the property, so locking and unlocking repeatedly does not lose it.
    static void follow(QWidget *w)
    {
        const QVariant kept = w->property(kTabPolicy);
        if (IsLockedBox(w)) {
            if (!kept.isValid() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setProperty(kTabPolicy, int(w->focusPolicy()));
                // StrongFocus, for example, becomes ClickFocus, so a click still focuses the box.
                w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
            }
        } else if (kept.isValid()) {
            w->setFocusPolicy(Qt::FocusPolicy(kept.toInt()));
            w->setProperty(kTabPolicy, QVariant());
        }
    }
};
} // namespace

void SkipLockedBoxes()
{
    static LockedBoxes *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new LockedBoxes(qApp);
    qApp->installEventFilter(filter);
}

void SendTab(QWidget *from)
{
    // With no widget given, the search starts at the current focus; with no focus either, nothing
    // happens.
    if (!from)
        from = QApplication::focusWidget();
    if (!from)
        return;
    QWidget *w = from->nextInFocusChain();
    // The walk stops when it comes back to the starting widget, so the focus stays put when no
    // other control qualifies.
    while (w && w != from) {
        // The chain can run into other windows, so a candidate must also be shown within the
        // starting widget's own window.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !IsLockedBox(w) && w->isVisibleTo(w->window())
            && w->window() == from->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

namespace {
class EnterAsTab : public QObject {
public:
    using QObject::QObject;
    // Every Enter press is consumed, even when SendTab finds nowhere to go, so the widget never
    // acts on Enter itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        SendTab(static_cast<QWidget *>(watched));
        return true;
    }
};
} // namespace

// The filter is parented to the widget and is deleted with it.
void EnterMovesOn(QWidget *widget) { widget->installEventFilter(new EnterAsTab(widget)); }

} // namespace qm
