/*
 * Lays out a printed stock count sheet: header pairs for the count, place, start and state, a hint
 * line, then code, name and unit columns beside two write-in columns, Packs and Units, under one
 * "Counted" caption. The footer has a signature line. After build(), the write-in cells of the
 * detail band get frames.
 */
#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

Layout rptCountSheet()
{
    // spanCaption comes before the columns of fields 3 and 4 are declared, and its default row 0
    // puts "Counted" above their own captions.
    Layout l = LayoutBuilder(QStringLiteral("rptCountSheet"), QStringLiteral("Count Sheet"), A4Portrait)
                   .cafeHeader()
                   .heading(QStringLiteral("STOCK COUNT SHEET"), QStringLiteral("LbTitle"))
                   .pairs({{QStringLiteral("Count No:"), QStringLiteral("lblCount")}, {QStringLiteral("Place:"), QStringLiteral("lblPlace")},
                           {QStringLiteral("Started:"), QStringLiteral("lblDate")}, {QStringLiteral("State:"), QStringLiteral("lblState")}})
                   .line(QStringLiteral("lblHint"), QStringLiteral("Write whole packs and the loose units left over; leave an item blank when not counted."), Left, 8)
                   .spanCaption(QStringLiteral("Counted"), 3, 4)
                   .column(0, QStringLiteral("Code"), 55, Left)
                   .column(1, QStringLiteral("Item Name"), 215, Left)
                   .column(2, QStringLiteral("Unit"), 65, Left)
                   .column(3, QStringLiteral("Packs"), 75, Centre)
                   .column(4, QStringLiteral("Units"), 75, Centre)
                   .footerLabel(QStringLiteral("Counted by: ______________________"), QStringLiteral("lblCountedBy"))
                   .build();
    // Boxes to write the counted figures in.
    if (Band *detail = l.band(QStringLiteral("Section1"))) {
        // The post-increment compares the count before adding one. TextBoxes 0, 1 and 2 stay plain
        // and every later one is framed; with one box per column in column order, that frames
        // Packs and Units. If the band is not found, the sheet is returned without frames.
        int box = 0;
        for (Control &c : detail->controls)
            if (c.kind == Kind::TextBox && box++ >= 3)
                c.framed = true;
    }
    return l;
}

} // namespace qm::report
