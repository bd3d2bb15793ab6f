#pragma once
#include <QHash>
#include <QObject>
#include <functional>
#include <initializer_list>

class QWidget;

namespace qm::sales {

// What keys do in a screen's controls. An action says whether it took the
// key; a key it did not take goes on to the control as usual.
class KeyRoutes : public QObject {
    Q_OBJECT
public:
    using Action = std::function<bool()>;
    using QObject::QObject;

    void on(QWidget *control, std::initializer_list<int> keys, const Action &action);
    // Does what the key does in the control, without a key event (an
    // on-screen key); false when the key has nothing to do there.
    bool press(QObject *control, int key) const;
    // Actions that always take the key.
    static Action focus(QWidget *to);
    static Action run(const std::function<void()> &f);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QObject *, QHash<int, Action>> m_keys;
};

} // namespace qm::sales
