#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptCountSheet()
{
    Layout l = LayoutBuilder(QStringLiteral("rptCountSheet"), QStringLiteral("Count Sheet"), A4Portrait)
                   .cafeHeader()
                   .heading(QStringLiteral("STOCK COUNT SHEET"), QStringLiteral("LbTitle"))
                   .pairs({{QStringLiteral("Count No:"), QStringLiteral("lblCount")}, {QStringLiteral("Place:"), QStringLiteral("lblPlace")},
                           {QStringLiteral("Started:"), QStringLiteral("lblDate")}, {QStringLiteral("State:"), QStringLiteral("lblState")}})
                   .line(QStringLiteral("lblHint"), QStringLiteral("Write whole packs and the loose units left over; leave an item blank when not counted."), Left, 8)
                   .spanCaption(QStringLiteral("Counted"), 4, 5)
                   .column(0, QStringLiteral("Code"), 50, Left)
                   .column(1, QStringLiteral("Item Name"), 190, Left)
                   .column(2, QStringLiteral("Unit"), 55, Left)
                   .column(3, QStringLiteral("Expected"), 65, Right)
                   .column(4, QStringLiteral("Packs"), 70, Centre)
                   .column(5, QStringLiteral("Units"), 70, Centre)
                   .footerLabel(QStringLiteral("Counted by:"), QStringLiteral("lblCountedBy"))
                   .build();
    // Boxes to write the counted figures in.
    if (Band *detail = l.band(QStringLiteral("Section1"))) {
        int box = 0;
        for (Control &c : detail->controls)
            if (c.kind == Kind::TextBox && box++ >= 4)
                c.framed = true;
    }
    return l;
}

} // namespace qm::report
