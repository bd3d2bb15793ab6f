/*
 * Shows a refusal's message, then moves the cursor to the box of the refused field and selects its
 * text so the user's next typing replaces it.
 */
#include "common/ui/refusals.h"
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace qm {

bool ShowRefusal(const Refusal &refusal, const FieldBoxes &boxes)
{
    if (!refusal.refused())
        return false;
    ShowMessage(refusal.message, refusal.icon, refusal.title);
    if (!refusal.field.isEmpty())
        FocusBox(boxes.value(refusal.field));
    return true;
}

void FocusBox(QWidget *box)
{
    if (!box || !box->isEnabled())
        return;
    box->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace qm
