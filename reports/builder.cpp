/*
 * Assembles a report Layout band by band through chained calls. Header calls stack controls
 * downward, advancing m_headerY. column() records relative widths, which placeColumns scales to
 * the content width once, on the first call to groupTotal, endTotals or build; every column must
 * therefore be declared before any of those. total(), count() and footerLabel() only queue
 * entries; endTotals places them, and each footer call runs it first so totals sit above the
 * footer's other lines. build() makes the page-header captions and detail text boxes and returns
 * the bands in print order.
 */
#include "reports/builder.h"
#include "common/format.h"
#include "common/report/textmetrics.h"
#include <QDate>
#include <algorithm>

namespace qm::report {

LayoutBuilder::LayoutBuilder(const QString &name, const QString &caption, QSizeF paper, bool roll)
{
    m_layout.name = name;
    m_layout.caption = caption;
    m_layout.paper = paper;
    m_layout.roll = roll;
    // Paper narrower than 300 gets a 12 margin; the same 300 threshold on the content width picks
    // smaller fonts throughout.
    if (paper.width() < 300)
        m_layout.margin = 12;
}

LayoutBuilder &LayoutBuilder::margin(double points)
{
    m_layout.margin = points;
    return *this;
}

// One counter names every unnamed label, rule and function (Label1, Label2 and so on), so these
// names stay unique within the layout.
QString LayoutBuilder::nextName() { return QStringLiteral("Label%1").arg(++m_unnamed); }

Control LayoutBuilder::label(const QString &name, const QString &text, QRectF rect, int align, double size, bool bold)
{
    Control c;
    c.kind = Kind::Label;
    c.name = name.isEmpty() ? nextName() : name;
    c.text = text;
    c.rect = rect;
    c.align = align;
    c.fontSize = size;
    c.bold = bold;
    return c;
}

LayoutBuilder &LayoutBuilder::cafeHeader(bool logo, const QString &cafeLine)
{
    const double w = m_layout.contentWidth();
    const bool narrow = w < 300;
    double x = 0, tw = w;
    if (logo) {
        Control img;
        img.kind = Kind::Image;
        img.name = QStringLiteral("mono");
        if (narrow) {
            // A receipt has no room beside the name: the logo sits above it.
            img.rect = QRectF((w - 34) / 2, m_headerY, 34, 34);
            m_headerY += 36;
        } else {
            img.rect = QRectF(0, m_headerY, 58, 58);
            // Beside a wide logo the text is inset 64 on both sides, so it stays centred on the
            // page: on a 500-wide content area the text spans 64 to 436.
            x = 64;
            tw = w - 2 * x;
        }
        m_header.controls << img;
    }
    const double big = narrow ? 13 : 17;
    double y = m_headerY;
    m_header.controls << label(QStringLiteral("LbComp"), cafeLine, QRectF(x, y, tw, big * 1.5), Centre, big, true);
    y += big * 1.5;
    m_header.controls << label(QStringLiteral("LbAdd1"), {}, QRectF(x, y, tw, 13), Centre, narrow ? 8 : 9);
    y += 13;
    m_header.controls << label(QStringLiteral("LbTel"), {}, QRectF(x, y, tw, 13), Centre, narrow ? 8 : 9);
    y += 15;
    // A wide logo is 58 high, so the header continues at least 60 below where the logo began. With
    // a 17-point name the three lines take 25.5 + 13 + 15 = 53.5, so the 60 wins.
    m_headerY = std::max(y, logo && !narrow ? m_headerY + 60 : y);
    return *this;
}

LayoutBuilder &LayoutBuilder::heading(const QString &text, const QString &name, double size)
{
    if (m_layout.titleText.isEmpty()) {  // the first heading is the report's title
        m_layout.titleText = text;
        m_layout.titleControl = name;
    }
    m_header.controls << label(name, text, QRectF(0, m_headerY, m_layout.contentWidth(), size * 1.6), Centre, size, true);
    m_headerY += size * 1.6 + 2;
    return *this;
}

LayoutBuilder &LayoutBuilder::line(const QString &name, const QString &text, int align, double size, bool bold)
{
    m_header.controls << label(name, text, QRectF(0, m_headerY, m_layout.contentWidth(), size * 1.5), align, size, bold);
    m_headerY += size * 1.5;
    return *this;
}

LayoutBuilder &LayoutBuilder::pairs(const QList<QPair<QString, QString>> &items)
{
    const double w = m_layout.contentWidth();
    const bool narrow = w < 300;
    // Pairs go two to a row, each in half the width. The caption takes 34% of the half (38% on
    // narrow paper), and the value label takes the rest less 4. The value label is named by the
    // pair's second string and has no text.
    const double half = w / 2;
    const double size = narrow ? 8 : 9;
    const double h = size * 1.55;
    for (int i = 0; i < items.size(); ++i) {
        const double x = (i % 2) * half;
        const double cw = half * (narrow ? 0.38 : 0.34);
        m_header.controls << label({}, items[i].first, QRectF(x, m_headerY, cw, h), Left, size, true);
        m_header.controls << label(items[i].second, {}, QRectF(x + cw, m_headerY, half - cw - 4, h), Left, size);
        // The row advances after each second pair and after the last one, so three pairs take two
        // rows, plus 4 more after the loop.
        if (i % 2 == 1 || i == items.size() - 1)
            m_headerY += h;
    }
    m_headerY += 4;
    return *this;
}

double LayoutBuilder::inset(const Column &c) const
{
    // Text that follows a right-aligned figure starts a little further in,
    // so "108 Kg" does not read as one quantity.
    const int i = int(&c - m_columns.constData());
    return c.align == Left && i > 0 && m_columns[i - 1].align == Right ? 9.0 : 3.0;
}

LayoutBuilder &LayoutBuilder::column(int field, const QString &caption, double width, int align, const QString &format)
{
    m_columns << Column{field, caption, width, align, format};
    return *this;
}

LayoutBuilder &LayoutBuilder::spanCaption(const QString &caption, int firstField, int lastField, int row)
{
    m_spans << std::make_tuple(caption, firstField, lastField, row);
    return *this;
}

void LayoutBuilder::placeColumns()
{
    // Runs once; later calls keep the first result, so columns added afterwards are neither scaled
    // nor placed.
    if (m_placed)
        return;
    m_placed = true;
    double total = 0;
    for (const Column &c : m_columns)
        total += c.width;
    // Widths are relative until here: for example, 72, 20, 44 and 56 on a 384-wide content area
    // become 144, 40, 88 and 112.
    const double scale = total > 0 ? m_layout.contentWidth() / total : 1;
    for (Column &c : m_columns)
        c.width *= scale;

    // No column is narrower than its caption, or than any date where it shows
    // dates: the room comes from the columns that have some to spare, text
    // columns first.
    const double size = m_layout.contentWidth() < 300 ? 8 : m_size;
    const double lineSize = m_lineSize > 0 ? m_lineSize : size;
    QList<double> need;
    double short_ = 0;  // what the narrow columns lack
    for (const Column &c : m_columns) {
        double n = textWidth(c.caption, size, true);
        if (c.format.contains(QLatin1String("yy")))
            for (int month = 1; month <= 12; ++month)
                n = std::max(n, textWidth(DateText(QDate(2026, month, 28)), lineSize, m_lineSize > 0));
        if (c.format.contains(QLatin1String("hh"), Qt::CaseInsensitive))
            for (const QTime t : {QTime(0, 0), QTime(20, 8, 38)})
                n = std::max(n, textWidth(TimeText(t), lineSize, m_lineSize > 0));
        // A column needs its widest text plus its inset plus 4.
        need << n + inset(c) + 4;
        short_ += std::max(0.0, need.last() - c.width);
    }
    // `lacking` keeps the whole shortfall, while short_ shrinks as room is found.
    const double lacking = short_;
    // Room is taken first from text columns (those with no format), then from formatted ones, each
    // in proportion to its spare. With 10 lacking and text spares of 20 and 10, those columns give
    // up about 6.7 and 3.3.
    for (const bool text : {true, false}) {
        double spare = 0;
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].format.isEmpty() == text)
                spare += std::max(0.0, m_columns[i].width - need[i]);
        if (short_ <= 0 || spare <= 0)
            continue;
        const double take = std::min(short_, spare);
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].format.isEmpty() == text)
                m_columns[i].width -= take * std::max(0.0, m_columns[i].width - need[i]) / spare;
        short_ -= take;
    }
    double x = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        // A page too narrow for all of them shares out what could be found.
        if (c.width < need[i])
            c.width += (need[i] - c.width) * (lacking > 0 ? (lacking - short_) / lacking : 1);
        c.x = x;
        x += c.width;
    }
}

const LayoutBuilder::Column *LayoutBuilder::columnOf(int field) const
{
    for (const Column &c : m_columns)
        if (c.field == field)
            return &c;
    // The first match wins; the result is null when no column has the field.
    return nullptr;
}

LayoutBuilder &LayoutBuilder::rollSaleLines()
{
    // A roll receipt's four sale columns with relative widths 72:20:44:56, with Qty and Net
    // totalled under their columns after the TOTAL label.
    return column(0, QStringLiteral("Item Description"), 72)
        .column(1, QStringLiteral("Qty"), 20, Right, QStringLiteral("#,##0"))
        .column(2, QStringLiteral("Rate"), 44, Right, QStringLiteral("#,##0.00"))
        .column(3, QStringLiteral("Net"), 56, Right, QStringLiteral("#,##0.00"))
        .footerLabel(QStringLiteral("TOTAL :"))
        .total(QStringLiteral("Qty"), 1, QStringLiteral("#,##0"))
        .total(QStringLiteral("Net"), 3);
}

LayoutBuilder &LayoutBuilder::total(const QString &fieldName, int columnField, const QString &format)
{
    // Queued only; endTotals places it under the column with this field.
    m_totals << std::make_tuple(fieldName, columnField, format);
    return *this;
}

LayoutBuilder &LayoutBuilder::count(int columnField)
{
    // The marker name tells endTotals to make a Count control instead of a function.
    m_totals << std::make_tuple(QStringLiteral("\x02"), columnField, QString());
    return *this;
}

// Stored with column -1 and a one-character marker before the name. endTotals strips that first
// character to get the name and reads the label text from the format slot.
LayoutBuilder &LayoutBuilder::footerLabel(const QString &text, const QString &name)
{
    // Placed with the totals when the layout is built.
    m_totals << std::make_tuple(QStringLiteral("\x01") + name, -1, text);
    return *this;
}

LayoutBuilder &LayoutBuilder::footerPair(const QString &captionName, const QString &caption, const QString &valueName,
                                         const QString &value, bool bold)
{
    // Pending totals are placed first, so they sit above this pair; the footer starts 6 down when
    // nothing is in it yet. The caption spans 35% to 70% of the width, and the value spans the
    // rest.
    endTotals();
    if (m_footerY == 0)
        m_footerY = 6;
    const double w = m_layout.contentWidth();
    const double size = w < 300 ? 8.5 : 9.5;
    m_footer.controls << label(captionName, caption, QRectF(w * 0.35, m_footerY, w * 0.35, size * 1.6), Right, size, true);
    m_footer.controls << label(valueName, value, QRectF(w * 0.7, m_footerY, w * 0.3, size * 1.6), Right, size, bold);
    m_footerY += size * 1.6;
    return *this;
}

LayoutBuilder &LayoutBuilder::footerLine(const QString &name, const QString &text, int align, double size)
{
    endTotals();
    if (m_footerY == 0)
        m_footerY = 6;
    m_footer.controls << label(name, text, QRectF(0, m_footerY, m_layout.contentWidth(), size * 1.6), align, size);
    m_footerY += size * 1.6;
    return *this;
}

LayoutBuilder &LayoutBuilder::groupHeader(const QList<QPair<QString, double>> &boxes, int dateBox)
{
    double total = 0;
    for (const auto &b : boxes)
        total += b.second;
    // Boxes share 70% of the content width in proportion to their weights. A captioned box is
    // preceded by a 40-wide label, and boxes are 6 apart.
    const double scale = m_layout.contentWidth() * 0.7 / total;
    double x = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        const double w = boxes[i].second * scale;
        if (!boxes[i].first.isEmpty()) {
            m_groupHeader.controls << label({}, boxes[i].first, QRectF(x, 4, 40, 14), Left, 9, true);
            x += 40;
        }
        Control c;
        c.kind = Kind::TextBox;
        c.name = QStringLiteral("Text%1").arg(i + 1);
        c.rect = QRectF(x, 4, w, 14);
        c.bold = true;
        // Only the box at index dateBox gets the date format; an index outside the list formats
        // none.
        c.format = i == dateBox ? QStringLiteral("dd-MMM-yyyy") : QString();
        m_groupHeader.controls << c;
        x += w + 6;
    }
    m_groupHeader.height = 20;
    return *this;
}

LayoutBuilder &LayoutBuilder::groupTotal(const QString &caption, const QString &fieldName, int columnField)
{
    // Columns are placed first so the column's x and width are final.
    placeColumns();
    const Column *col = columnOf(columnField);
    const double w = m_layout.contentWidth();
    Control line;
    line.kind = Kind::Line;
    line.name = nextName();
    line.rect = QRectF(col->x, 2, col->width, 0);
    m_groupFooter.controls << line;
    // The caption ends 4 before the column. A column starting within 4 of the left edge gets a
    // caption half the page wide instead.
    m_groupFooter.controls << label({}, caption, QRectF(0, 3, col->x - 4 > 0 ? col->x - 4 : w * 0.5, 14), Right, 9, true);
    Control f;
    f.kind = Kind::Function;
    f.name = nextName();
    f.text = fieldName;
    f.format = QStringLiteral("#,##0.00");
    f.rect = QRectF(col->x, 3, col->width, 14);
    f.align = Right;
    f.bold = true;
    m_groupFooter.controls << f;
    m_groupFooter.height = 22;
    return *this;
}

LayoutBuilder &LayoutBuilder::chart(const QString &name, double height)
{
    endTotals();
    if (m_footerY == 0)
        m_footerY = 6;
    Control img;
    img.kind = Kind::Image;
    img.name = name;
    img.rect = QRectF(0, m_footerY + 6, m_layout.contentWidth(), height);
    m_footer.controls << img;
    m_footerY += height + 12;
    return *this;
}

LayoutBuilder &LayoutBuilder::pageFooterText(const QString &name, const QString &text)
{
    m_pageFooter.controls << label(name, text, QRectF(0, 4, m_layout.contentWidth(), 12), Left, 8);
    return *this;
}

LayoutBuilder &LayoutBuilder::endTotals()
{
    placeColumns();
    const double w = m_layout.contentWidth();
    const double size = w < 300 ? 8 : m_size;
    const double rowH = size * 1.6;
    // Totals under their columns, the label on their left.
    if (!m_totals.isEmpty()) {
        const double top = m_footerY;
        // firstX becomes the left edge of the leftmost totalled column, or stays at the full width
        // when no total has a column.
        double firstX = w;
        for (const auto &[field, column, format] : m_totals)
            if (const Column *c = column >= 0 ? columnOf(column) : nullptr)
                firstX = std::min(firstX, c->x);
        Control rule;
        rule.kind = Kind::Line;
        rule.name = nextName();
        rule.rect = QRectF(0, top + 2, w, 0);
        // The rule goes to the front of the footer's controls.
        m_footer.controls.prepend(rule);
        for (const auto &[field, column, format] : m_totals) {
            if (column < 0) {
                const QString name = field.mid(1);
                // Right against the first total when it fits there.
                const bool beside = firstX < w && firstX - 6 >= textWidth(format, size + 0.5, true);
                m_footer.controls << label(name, format, QRectF(0, top + 5, beside ? firstX - 6 : w * 0.25, rowH), beside ? Right : Left,
                                           size + 0.5, true);
                continue;
            }
            const Column *c = columnOf(column);
            Control f;
            f.kind = Kind::Function;
            f.name = nextName();
            f.text = field;
            f.format = format;
            f.rect = QRectF(c->x + 3, top + 5, c->width - 6, rowH);
            f.align = Right;
            // A count takes its column's alignment; in a left-aligned column it uses the detail
            // boxes' inset so it lines up with them.
            if (field == QLatin1String("\x02")) {
                f.kind = Kind::Count;
                f.text.clear();
                f.align = c->align;
                if (c->align == Left)
                    f.rect = QRectF(c->x + inset(*c), top + 5, c->width - 3 - inset(*c), rowH);
            }
            f.bold = true;
            f.fontSize = size;
            m_footer.controls << f;
        }
        m_footerY = top + 5 + rowH + 4;
    }
    // Clearing the queue makes repeated calls add nothing; m_footerY moves only when there were
    // totals.
    m_totals.clear();
    return *this;
}

Layout LayoutBuilder::build()
{
    placeColumns();
    const double w = m_layout.contentWidth();
    const double size = w < 300 ? 8 : m_size;
    const double rowH = size * 1.6;

    // Page header: span captions, column captions, rule.
    double y = 2;
    // Each span sits `row` rows down, but y advances by one row whatever rows the spans use.
    for (const auto &[caption, first, last, row] : m_spans) {
        const Column *a = columnOf(first), *b = columnOf(last);
        const double x0 = std::min(a->x, b->x), x1 = std::max(a->x + a->width, b->x + b->width);
        m_pageHeader.controls << label({}, caption, QRectF(x0, y + row * rowH, x1 - x0, rowH), Centre, size, true);
    }
    if (!m_spans.isEmpty())
        y += rowH;
    for (const Column &c : m_columns)
        if (!c.caption.isEmpty())
            m_pageHeader.controls << label({}, c.caption, QRectF(c.x + inset(c), y, c.width - 3 - inset(c), rowH), c.align, size, true);
    y += rowH;
    if (!m_columns.isEmpty()) {
        Control rule;
        rule.kind = Kind::Line;
        rule.name = nextName();
        rule.rect = QRectF(0, y + 1, w, 0);
        m_pageHeader.controls << rule;
        m_pageHeader.height = y + 4;
    }

    // Detail: the text boxes in field order, so they bind field by field.
    QList<const Column *> byField;
    for (const Column &c : m_columns)
        byField << &c;
    // Detail boxes are sorted by field and named FieldN, so each binds to its field regardless of
    // the order in which columns were declared.
    std::sort(byField.begin(), byField.end(), [](const Column *a, const Column *b) { return a->field < b->field; });
    for (const Column *column : byField) {
        const Column &c = *column;
        Control box;
        box.kind = Kind::TextBox;
        box.name = QStringLiteral("Field%1").arg(c.field);
        box.rect = QRectF(c.x + inset(c), 1, c.width - 3 - inset(c), rowH);
        box.align = c.align;
        box.format = c.format;
        // A set m_lineSize makes detail lines bold, with their own font size and height.
        box.fontSize = m_lineSize > 0 ? m_lineSize : size;
        box.bold = m_lineSize > 0;
        if (m_lineSize > 0)
            box.rect.setHeight(m_lineSize * 1.6);
        m_detail.controls << box;
    }
    m_detail.height = (m_lineSize > 0 ? m_lineSize * 1.6 : rowH) + 2;

    // Totals still queued are placed before the footer's height is taken from m_footerY.
    endTotals();
    m_footer.height = m_footerY + 4;

    Control rule;
    rule.kind = Kind::Line;
    rule.name = nextName();
    rule.rect = QRectF(0, 1, w, 0);
    m_pageFooter.controls.prepend(rule);
    // A roll gets a page footer 4 high, and a page gets one 18 high.
    m_pageFooter.height = m_layout.roll ? 4 : 18;

    m_header.height = m_headerY + 4;
    // Bands go in print order: header, page header, optional group header, detail, optional group
    // footer, page footer, footer. The group bands appear only when something was added to them.
    m_layout.bands = {m_header, m_pageHeader};
    if (!m_groupHeader.controls.isEmpty())
        m_layout.bands << m_groupHeader;
    m_layout.bands << m_detail;
    if (!m_groupFooter.controls.isEmpty())
        m_layout.bands << m_groupFooter;
    m_layout.bands << m_pageFooter << m_footer;
    return m_layout;
}

} // namespace qm::report
