#include "reports/layouts.h"
#include "reports/builder.h"

namespace qm::report {

// The items low on stock as an order to send, one group per usual supplier:
// the query gives SID (not shown), Supplier, Address and Contact for the
// group header, then Code, Name, UnitName, InStock, MinQty, Suggested, Cost
// and Value for the lines, sorted by supplier.
Layout rptLowStock()
{
    Layout l = LayoutBuilder(QStringLiteral("rptLowStock"), QStringLiteral("Low Stock Order"), A4Portrait)
                   .cafeHeader()
                   .heading(QStringLiteral("STOCK ORDER"), QStringLiteral("LbTitle"))
                   .line(QStringLiteral("Label1"), QStringLiteral("Items at or under their minimum quantity"), Centre, 9)
                   .line(QStringLiteral("LbDate"), QStringLiteral("Reporting Date : %D"), Right, 8.5)
                   .column(0, QStringLiteral("Code"), 50)
                   .column(1, QStringLiteral("Item"), 170)
                   .column(2, QStringLiteral("Unit"), 50)
                   .column(3, QStringLiteral("In Stock"), 55, Right)
                   .column(4, QStringLiteral("Min. Qty"), 50, Right, QStringLiteral("#,##0.###"))
                   .column(5, QStringLiteral("Order Qty"), 55, Right, QStringLiteral("#,##0.###"))
                   .column(6, QStringLiteral("Last Cost"), 60, Right, QStringLiteral("#,##0.00"))
                   .column(7, QStringLiteral("Value"), 70, Right, QStringLiteral("#,##0.00"))
                   .groupTotal(QStringLiteral("Total for the supplier:"), QStringLiteral("Value"), 7)
                   .footerLabel(QStringLiteral("TOTAL :"))
                   .total(QStringLiteral("Value"), 7)
                   .build();

    // Each supplier's block reads as an order of its own: who it goes to,
    // then the column captions under it (the page header keeps none).
    const double w = l.contentWidth();
    Band group{QStringLiteral("Section6"), BandKind::GroupHeader, 0, {}};
    auto label = [&](const QString &name, const QString &text, const QRectF &rect, double size, bool bold) {
        Control c;
        c.name = name;
        c.text = text;
        c.rect = rect;
        c.fontSize = size;
        c.bold = bold;
        group.controls << c;
    };
    auto box = [&](const QString &name, const QRectF &rect, double size, bool bold) {
        Control c;
        c.kind = Kind::TextBox;
        c.name = name;
        c.rect = rect;
        c.fontSize = size;
        c.bold = bold;
        group.controls << c;
    };
    Control sid;
    sid.kind = Kind::TextBox;
    sid.name = QStringLiteral("Text1");
    sid.visible = false;
    group.controls << sid;
    label(QStringLiteral("Label2"), QStringLiteral("To:"), QRectF(0, 12, 52, 16), 10.5, true);
    box(QStringLiteral("Text2"), QRectF(56, 12, w - 56, 16), 10.5, true);
    label(QStringLiteral("Label3"), QStringLiteral("Address:"), QRectF(0, 29, 52, 14), 9, false);
    box(QStringLiteral("Text3"), QRectF(56, 29, w - 56, 14), 9, false);
    label(QStringLiteral("Label4"), QStringLiteral("Contact:"), QRectF(0, 43, 52, 14), 9, false);
    box(QStringLiteral("Text4"), QRectF(56, 43, w - 56, 14), 9, false);
    const double captions = 62;
    Band *page = l.band(QStringLiteral("Section2"));
    for (Control c : page->controls) {
        c.rect.translate(0, captions);
        group.controls << c;
    }
    group.height = captions + page->height;
    page->controls.clear();
    page->height = 0;
    for (int i = 0; i < l.bands.size(); ++i)
        if (l.bands[i].kind == BandKind::Detail) {
            l.bands.insert(i, group);
            break;
        }
    return l;
}

} // namespace qm::report
