/*
 * Finds bands and controls of a layout by a linear search in stored order and returns the first
 * match, so a repeated name or kind resolves to the earliest one. Both setters go through the
 * case-insensitive control lookup, and the box counts tell render how many result fields each band
 * takes.
 */
#include "common/report/layout.h"

namespace qm::report {

Band *Layout::band(const QString &name)
{
    for (Band &b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Band *Layout::band(BandKind kind) const
{
    for (const Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const Control *Layout::control(const QString &name) const
{
    for (const Band &b : bands)
        for (const Control &c : b.controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

Control *Layout::control(const QString &name)
{
    for (Band &b : bands)
        for (Control &c : b.controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

bool Layout::setLabel(const QString &name, const QString &text)
{
    Control *c = control(name);
    if (!c)
        return false;
    c->text = text;
    return true;
}

bool Layout::setVisible(const QString &name, bool visible)
{
    Control *c = control(name);
    if (!c)
        return false;
    c->visible = visible;
    return true;
}

// Only TextBox controls count, since only they bind to fields. A missing band counts as zero, so a
// layout without a group header has its detail boxes bind from field 0.
static int boxes(const Band *b)
{
    int n = 0;
    if (b)
        for (const Control &c : b->controls)
            n += c.kind == Kind::TextBox;
    return n;
}

int Layout::detailBoxes() const { return boxes(band(BandKind::Detail)); }
int Layout::groupBoxes() const { return boxes(band(BandKind::GroupHeader)); }

} // namespace qm::report
