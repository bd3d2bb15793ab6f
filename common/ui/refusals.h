#pragma once
#include "common/refusal.h"
#include <QHash>

class QWidget;

namespace qm {

// A screen's boxes by the names its logic gives their fields.
using FieldBoxes = QHash<QString, QWidget *>;

// Shows a refusal through the one message interface, then puts the cursor in
// the box of its field with its text selected. Does nothing when nothing was
// refused; returns whether something was.
bool ShowRefusal(const Refusal &refusal, const FieldBoxes &boxes = {});

// The cursor in a box, its text selected (a line box) so typing replaces it.
void FocusBox(QWidget *box);

} // namespace qm
