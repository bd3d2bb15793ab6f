/*
 * Keeps unwanted characters out of text boxes with a per-box event filter, and moves focus forward
 * as Tab would. The kind given to install selects DigitsOnly, DecimalOnly or SafeKey, each of
 * which returns 0 for a rejected character.
 */
#include "common/keyfilters.h"
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qm {

int DigitsOnly(int k)
{
    // 8 and 13 are the ASCII codes of Backspace and carriage return.
    return (k == 8 || k == 13 || (k >= '0' && k <= '9')) ? k : 0;
}

int DecimalOnly(int k)
{
    return (k == '.' || DigitsOnly(k) != 0) ? k : 0;
}

int SafeKey(int k)
{
    switch (k) {
    case '\'': case '*': case ';': case '[': case ']': case '/': case '{':
    case '}': case '^': case '!': case '$': case '<': case '>':
        return 0;
    default:
        return k;
    }
}

KeyFilter::KeyFilter(KeyFilterKind kind, QObject *parent) : QObject(parent), m_kind(kind) {}

void KeyFilter::install(QWidget *widget, KeyFilterKind kind)
{
    // The widget becomes the filter's parent, so the filter is deleted with it.
    widget->installEventFilter(new KeyFilter(kind, widget));
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Only printable characters are filtered; Enter, Backspace, Tab, arrows
    // and Ctrl shortcuts behave as usual.
    if (text.size() != 1 || text.at(0).unicode() < 32 || (key->modifiers() & Qt::ControlModifier))
        return false;
    const int code = text.at(0).unicode();
    int kept = code;
    switch (m_kind) {
    case KeyFilterKind::Digits: kept = DigitsOnly(code); break;
    case KeyFilterKind::Decimal: kept = DecimalOnly(code); break;
    case KeyFilterKind::Safe: kept = SafeKey(code); break;
    }
    // Returning true consumes the key press, so a rejected character never reaches the widget.
    return kept == 0;
}

void SendTab(QWidget *from)
{
    if (!from)
        from = QApplication::focusWidget();
    if (!from)
        return;
    QWidget *w = from->nextInFocusChain();
    // The walk stops when it comes back to from, so a window with nothing else focusable keeps its
    // focus.
    while (w && w != from) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window())
            && w->window() == from->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

} // namespace qm
