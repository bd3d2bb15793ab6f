/*
 * Sends key presses in registered controls to actions through one event filter, looked up first by
 * control and then by key code; press runs the same lookup for a key that comes without an event.
 */
#include "sales/ui/keyroutes.h"
#include <QKeyEvent>
#include <QWidget>

namespace qm::sales {

void KeyRoutes::on(QWidget *control, std::initializer_list<int> keys, const Action &action)
{
    // The filter is installed only on a control's first call; later calls add keys, and a key
    // registered again replaces its earlier action.
    if (!m_keys.contains(control))
        control->installEventFilter(this);
    for (int key : keys)
        m_keys[control].insert(key, action);
}

KeyRoutes::Action KeyRoutes::focus(QWidget *to)
{
    return [to] {
        to->setFocus();
        return true;
    };
}

KeyRoutes::Action KeyRoutes::run(const std::function<void()> &f)
{
    return [f] {
        f();
        return true;
    };
}

bool KeyRoutes::press(QObject *control, int key) const
{
    const auto routes = m_keys.constFind(control);
    if (routes == m_keys.cend())
        return false;
    const auto action = routes->constFind(key);
    return action != routes->cend() && (*action)();
}

bool KeyRoutes::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto routes = m_keys.constFind(watched);
        if (routes != m_keys.cend()) {
            const auto action = routes->constFind(static_cast<QKeyEvent *>(event)->key());
            // A key with no action, or whose action declines it, goes on to the base filter and so
            // to the control.
            if (action != routes->cend() && (*action)())
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qm::sales
