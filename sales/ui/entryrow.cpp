/*
 * Builds the one-line entry strip as six line edits side by side. Only the code and quantity boxes
 * take typing and focus; the others are read-only and are skipped by Tab and clicks. The total box
 * is recomputed from quantity times rate on every quantity change, and showLine fills all six
 * boxes from a Line. The row filters its own code and quantity boxes so that gaining focus selects
 * their whole text, and the next keystrokes then replace it.
 */
#include "sales/ui/entryrow.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/ui/keyfilters.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

namespace qm::sales {

EntryRow::EntryRow(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // stretch sets each box's share of the row's width. A locked box is read-only and takes no
    // focus.
    auto box = [&](const char *objectName, int stretch, bool locked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(objectName));
        e->setReadOnly(locked);
        if (locked)
            e->setFocusPolicy(Qt::NoFocus);
        row->addWidget(e, stretch);
        return e;
    };
    sno = box("txtSNO", 1, true);
    code = box("txtCode", 2, false);
    name = box("txtName", 8, true);
    qty = box("txtQty", 1, false);
    qty->setMaxLength(4);  // up to kMaxQuantity
    rate = box("txtRate", 2, true);
    total = box("txtTotal", 2, true);
    row->addStretch(0);  // room the grid's columns leave; the name box takes what it may first
    KeyFilter::install(qty, KeyFilterKind::Digits);
    KeyFilter::install(code, KeyFilterKind::Safe);
    code->installEventFilter(this);
    qty->installEventFilter(this);
    // Runs on every change, including the ones showLine makes, using whatever the rate box shows
    // at that moment. For example, quantity "3" and rate "250" give MoneyText(750).
    connect(qty, &QLineEdit::textChanged, this, [this] {
        total->setText(MoneyText(Val(qty->text()) * Val(rate->text())));
    });
}

void EntryRow::showLine(const Line &l)
{
    sno->setText(QString::number(l.sno));
    // An empty code means no item is entered: every box but the serial is cleared and the quantity
    // is set to "0".
    if (l.code.isEmpty()) {
        for (QLineEdit *e : {code, name, rate, total})
            e->clear();
        qty->setText(QStringLiteral("0"));
        return;
    }
    name->setText(l.name);
    // Written out in full: a large figure in the box's own notation ("7.9982e+07") reads as nonsense.
    rate->setText(MoneyBoxText(l.rate));
    // Setting the quantity fires the total lambda against the new rate, and the next line then
    // writes the total again from the Line's own figures.
    qty->setText(QuantityText(l.quantity));
    total->setText(MoneyText(l.quantity * l.rate));
    qty->setEnabled(true);
}

QList<QWidget *> EntryRow::boxes() const { return {sno, code, name, qty, rate, total}; }

bool EntryRow::eventFilter(QObject *watched, QEvent *event)
{
    // The select is deferred by a zero-interval timer, so it runs after the focus change, and any
    // mouse press behind it, has been handled.
    if (event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, static_cast<QLineEdit *>(watched), &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::sales
