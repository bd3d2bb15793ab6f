/*
 * Builds an on-screen number pad. A caption row sits on top, digits 1 to 9 form a 3-by-3 block,
 * and 0, the point and backspace share the bottom row. C and a three-row-high Enter key fill the
 * fourth column. The keys act on the QLineEdit given by setTarget through its own editing calls,
 * so the box's limits and signals apply as for typing. m_fresh makes the first key after setTarget
 * replace the contents. Holding the target in a QPointer means a deleted box just leaves the keys
 * doing nothing.
 */
#include "common/ui/numberpad.h"
#include "common/ui/screenparts.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

NumberPad::NumberPad(QWidget *parent, const QString &prefix, int keyHeight) : QWidget(parent)
{
    setObjectName(prefix);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    m_caption = new QLabel(this);
    m_caption->setObjectName(prefix + QStringLiteral("Caption"));
    m_caption->setStyleSheet(QStringLiteral("font-weight: 700; color: #1d4e57;"));
    grid->addWidget(m_caption, 0, 0, 1, 4);
    auto button = [&](const QString &name, const QString &text, int row, int col, int rowSpan = 1) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(prefix + name);
        // The box being typed into keeps the cursor.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setProperty(kNoAltLetter, true);
        // A key spanning rows also covers the gaps between them: Enter, spanning 3 rows at 48
        // pixels, gets 48 * 3 + 4 * 2 = 152.
        b->setMinimumHeight(keyHeight * rowSpan + grid->spacing() * (rowSpan - 1));
        b->setMinimumWidth(keyHeight);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        grid->addWidget(b, row, col, rowSpan, 1);
        return b;
    };
    for (int d = 1; d <= 9; ++d) {
        const QString digit = QString::number(d);
        // 7 8 9 on top, as on a till's keys.
        connect(button(digit, digit, 1 + (9 - d) / 3, (d - 1) % 3), &QPushButton::clicked, this, [this, digit] { key(digit); });
    }
    connect(button(QStringLiteral("0"), QStringLiteral("0"), 4, 0), &QPushButton::clicked, this, [this] { key(QStringLiteral("0")); });
    m_dot = button(QStringLiteral("Dot"), QStringLiteral("."), 4, 1);
    connect(m_dot, &QPushButton::clicked, this, [this] { key(QStringLiteral(".")); });
    connect(button(QStringLiteral("Back"), QStringLiteral("\u232b"), 4, 2), &QPushButton::clicked, this, [this] {
        // Backspace ends the fresh state, so the next digit is added to the text instead of
        // replacing it.
        m_fresh = false;
        if (m_target)
            m_target->backspace();
    });
    connect(button(QStringLiteral("Clear"), tr("C"), 1, 3), &QPushButton::clicked, this, [this] {
        m_fresh = false;
        if (!m_target)
            return;
        // Deleted as typing deletes, so the box's owner hears of it.
        m_target->selectAll();
        m_target->del();
    });
    // The size policy is set again after the key is made, so Enter is stretched the same way as
    // the others.
    QPushButton *enter = button(QStringLiteral("Enter"), tr("Enter"), 2, 3, 3);
    enter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(enter, &QPushButton::clicked, this, [this] {
        if (m_target)
            emit entered(m_target);
    });
    // The point key starts disabled until setDecimal(true) is called.
    setDecimal(false);
}

void NumberPad::setTarget(QLineEdit *box, const QString &caption)
{
    m_target = box;
    // Each new target starts fresh, so its first key types over the old value.
    m_fresh = true;
    m_caption->setText(caption);
}

void NumberPad::setDecimal(bool on) { m_dot->setEnabled(on); }

void NumberPad::key(const QString &text)
{
    // Digits and the point are ignored on a read-only box.
    if (!m_target || m_target->isReadOnly())
        return;
    // A point only once, in a box that takes one.
    if (text == QLatin1String(".") && m_target->text().contains(QLatin1Char('.')) && !m_target->hasSelectedText())
        return;
    // The first key on a box just chosen types over what it holds.
    if (m_fresh)
        m_target->selectAll();
    m_fresh = false;
    // insert deletes any selected text before adding the key, so a fresh box is replaced in full.
    m_target->insert(text);
}

} // namespace qm
