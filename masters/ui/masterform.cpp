/*
 * Builds one master tab as a widget: a fixed-width styled panel holding a form on the left, a row
 * of buttons under it, and the grid filling the remaining width on the right. The constructor
 * creates the three layouts. text, combo, check and addRow append form rows, button appends to the
 * button row, and grid appends to the right side, so the order of calls sets the order on screen.
 * Each widget made gets the given object name, so other code can find it with findChild.
 */
#include "masters/ui/masterform.h"
#include "common/ui/icons.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::masters {

QString trimmed(const QLineEdit *box) { return box->text().trimmed(); }

MasterForm::MasterForm(QWidget *parent) : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 12, 12, 12);
    m_row->setSpacing(16);
    auto *left = new QVBoxLayout();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("entryPanel"));
    panel->setFixedWidth(360);
    // The panel rule applies only to the widget named entryPanel. Read-only line edits get a
    // greyer background, so locked boxes stand apart.
    panel->setStyleSheet(QStringLiteral("#entryPanel { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                        "QLineEdit[readOnly=\"true\"] { background: #e9eef0; }"));
    m_form = new QFormLayout(panel);
    m_form->setContentsMargins(14, 14, 14, 14);
    m_form->setVerticalSpacing(9);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->addWidget(panel);
    m_buttons = new QHBoxLayout();
    m_buttons->setSpacing(8);
    left->addLayout(m_buttons);
    // The stretch keeps the panel and buttons at the top.
    left->addStretch(1);
    m_row->addLayout(left);
}

void MasterForm::addRow(const QString &caption, QWidget *field)
{
    m_form->addRow(caption, field);
}

QLineEdit *MasterForm::text(const char *name, const QString &caption, int maxLength, bool locked)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 or less leaves QLineEdit's default limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setReadOnly(locked);
    if (locked)
        e->setFocusPolicy(Qt::NoFocus);
    m_form->addRow(caption, e);
    return e;
}

QComboBox *MasterForm::combo(const char *name, const QString &caption, bool editable)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    m_form->addRow(caption, c);
    return c;
}

QCheckBox *MasterForm::check(const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, this);
    c->setObjectName(QString::fromLatin1(name));
    // The empty label lets the check box's own caption show in the field column.
    m_form->addRow(QString(), c);
    return c;
}

DataGrid *MasterForm::grid(const char *name)
{
    auto *g = new DataGrid(this);
    g->setObjectName(QString::fromLatin1(name));
    // Stretch 1 gives the grid all the width the fixed panel leaves.
    m_row->addWidget(g, 1);
    return g;
}

QToolButton *MasterForm::button(const char *name, Button kind)
{
    struct Look {
        const char *symbol, *text, *tip;
        QColor colour;
    };
    static const Look looks[] = {
        {"\u2714", "Save", "Save", QColor(0x2e, 0x7d, 0x32)},
        {"\u271A", "New", "New entry", QColor(0x1e, 0x6f, 0xa8)},
        {"\u2716", "Delete", "Delete the selected record", QColor(0xb7, 0x3a, 0x3a)},
        {"\u270E", "Edit", "Update the selected record", QColor(0xc0, 0x7a, 0x12)},
        {"\u25A4", "Print", "Print the list", QColor(0x37, 0x47, 0x4f)},
    };
    // The enum's value indexes looks, so looks must keep the order Save, New, Delete, Edit, Print.
    const Look &l = looks[int(kind)];
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(tileIcon(QString::fromUtf8(l.symbol), l.colour, 32));
    b->setIconSize(QSize(28, 28));
    b->setText(tr(l.text));
    b->setToolTip(tr(l.tip));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(64);
    m_buttons->addWidget(b);
    return b;
}

void MasterForm::focusField(QWidget *field)
{
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->selectAll();
}

} // namespace qm::masters
