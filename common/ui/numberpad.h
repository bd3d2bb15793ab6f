#pragma once
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

// An on-screen number pad for a till without a keyboard: its keys type into
// the box it is given as typing would (over a selection, within the box's
// length, textEdited emitted); the first key on a box just given types over
// what it holds. Its buttons never take the focus, so the box
// keeps it. Buttons are named PREFIX0..PREFIX9, PREFIXDot, PREFIXBack,
// PREFIXClear and PREFIXEnter.
class NumberPad : public QWidget {
    Q_OBJECT
public:
    NumberPad(QWidget *parent, const QString &prefix, int keyHeight = 48);

    // The box typed into (none: the keys do nothing); `caption` says which it is.
    void setTarget(QLineEdit *box, const QString &caption = {});
    QLineEdit *target() const { return m_target; }
    // The decimal point key is there only for amounts.
    void setDecimal(bool on);

signals:
    // The Enter key, for the box typed into.
    void entered(QLineEdit *box);

private:
    void key(const QString &text);

    QPointer<QLineEdit> m_target;
    QLabel *m_caption;
    QPushButton *m_dot;
    bool m_fresh = false;
};

} // namespace qm
