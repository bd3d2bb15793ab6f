#include "common/report/engine.h"
#include "common/format.h"
#include "common/helpers.h"
#include "common/report/textmetrics.h"
#include "db/query.h"
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <cmath>
#include <numeric>

namespace qm::report {

QString PageModel::allText() const
{
    QStringList lines;
    for (const Page &p : pages)
        for (const Item &i : p.items)
            if (i.type == Item::Text && !i.text.isEmpty())
                lines << i.text;
    return lines.join(QLatin1Char('\n'));
}

Data load(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    Data d;
    Query q(db);
    q.exec(sql, binds);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        d.fields << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        d.rows << row;
    }
    return d;
}

QString expandDateCodes(const QString &text, const QDate &today)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    // Both codes write the day as every page and screen does.
    QString t = text;
    const QString day = DateText(today);
    t.replace(QLatin1String("%D"), day);
    t.replace(QLatin1String("%d"), day);
    return t;
}

static QString grouped(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

bool isMoneyFormat(const QString &format)
{
    return format == QLatin1String(MoneyFormat);
}

// What MoneyText writes, read back as a number: the amount a page shows.
static double shownMoney(double amount)
{
    QString text = MoneyText(amount);
    text.remove(QRegularExpression(QStringLiteral("[^0-9.\\-]")));
    return text.toDouble();
}

static QDate dateOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

static QTime timeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    if (value.typeId() == QMetaType::QString)
        return QTime::fromString(value.toString().trimmed().left(8), Qt::ISODate);
    return value.toTime();
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (format.isEmpty()) {
        if (value.isNull())
            return QString();
        if (value.typeId() == QMetaType::QDate)
            return DateText(value.toDate());
        if (value.typeId() == QMetaType::QTime)
            return TimeText(value.toTime());
        return cellText(value);
    }
    if (format.contains(QLatin1String("yy"))) {
        const QDate date = dateOf(value);
        return date.isValid() ? DateText(date) : value.toString();
    }
    if (format.contains(QLatin1String("hh"), Qt::CaseInsensitive)) {
        const QTime time = timeOf(value);
        return time.isValid() ? TimeText(time) : value.toString();
    }
    if (value.isNull())
        return QString();
    bool ok = false;
    const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok)
        return value.toString();
    if (isMoneyFormat(format))
        return MoneyText(v);
    const int dot = int(format.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : int(format.size()) - dot - 1;
    // "0" places after the point are always shown, "#" places only when not zero.
    const int shown = dot < 0 ? 0 : int(format.mid(dot + 1).count(QLatin1Char('0')));
    // Halves away from zero, as the printed figures always were.
    const double scale = std::pow(10.0, decimals);
    // A hair over the binary value, so 1.005 rounds up as written.
    double r = std::round(std::abs(v) * scale * (1 + 1e-12)) / scale;
    const bool negative = v < 0 && r != 0;
    QString text = QString::number(r, 'f', decimals);
    if (decimals > shown) {
        const int point = int(text.indexOf(QLatin1Char('.')));
        int end = int(text.size());
        while (end > point + 1 + shown && text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end == point + 1)
            end = point;
        text.truncate(end);
    }
    if (format.contains(QLatin1Char(','))) {
        const int point = int(text.indexOf(QLatin1Char('.')));
        text = grouped(point < 0 ? text : text.left(point)) + (point < 0 ? QString() : text.mid(point));
    }
    return negative ? QLatin1Char('-') + text : text;
}

namespace {

// How much smaller a text that can wrap may be set before it wraps instead.
constexpr double Shrink = 0.92;

struct Renderer {
    const Layout &layout;
    const Data &data;
    QDate today;
    PageModel model;
    double y = 0;
    double bottom = 0;    // where the page footer starts
    int groupFields = 0;
    QHash<QString, int> fieldIndex;

    int field(const QString &name) const { return fieldIndex.value(name.toLower(), -1); }

    // The total of what the lines print: each value as the total writes it
    // (money as MoneyText does, other figures at the format's places, halves
    // away from zero), so the sum agrees with the figures above it.
    double sum(const QString &name, int from, int to, const QString &format = {}) const
    {
        const int f = field(name);
        const int dot = int(format.indexOf(QLatin1Char('.')));
        const bool money = isMoneyFormat(format);
        const bool numeric = !format.isEmpty() && !format.contains(QLatin1String("yy")) && !money;
        const double scale = std::pow(10.0, dot < 0 ? 0 : int(format.size()) - dot - 1);
        double total = 0;
        for (int r = from; r < to; ++r) {
            const QVariant &v = data.rows[r][f];
            bool ok = false;
            double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            if (!ok)
                continue;
            if (money)
                d = shownMoney(d);
            else if (numeric)
                d = std::copysign(std::round(std::abs(d) * scale * (1 + 1e-12)) / scale, d);
            total += d;
        }
        return total;
    }

    // A band's rows that show nothing take no room: every control on the row
    // hidden, an empty picture (no logo) or an empty label (a blank tax line).
    struct Fit {
        QList<double> shift;  // how far each control moves up
        double height = 0;
    };
    Fit fit(const Band &band) const
    {
        Fit f;
        f.height = band.height;
        QMap<qint64, bool> rows;  // row top (tenths of a point) -> shows something
        for (const Control &c : band.controls) {
            const qint64 top = qRound64(c.rect.top() * 10);
            bool shows = c.visible;
            if (shows && c.kind == Kind::Image)
                shows = !c.text.isEmpty();
            if (shows && c.kind == Kind::Label)
                shows = !expandDateCodes(c.text, today).trimmed().isEmpty();
            rows[top] = rows.value(top, false) || shows;
        }
        QList<QPair<double, double>> gone;  // top, room it took
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (it.value())
                continue;
            const auto next = std::next(it);
            const double top = it.key() / 10.0;
            const double room = (next == rows.cend() ? band.height : next.key() / 10.0) - top;
            gone.append({top, std::max(0.0, room)});
            f.height -= std::max(0.0, room);
        }
        for (const Control &c : band.controls) {
            double up = 0;
            for (const auto &[top, room] : gone)
                if (top < c.rect.top() - 0.05)
                    up += room;
            f.shift << up;
        }
        f.height = std::max(0.0, f.height);
        return f;
    }

    // A band set out for one row: its items relative to the band's top, and
    // the height it takes. `row` gives the text boxes their values
    // (firstField: the field of the band's first box); [from, to) the rows
    // its functions total.
    struct Laid {
        QList<Item> items;
        double height = 0;
    };
    Laid lay(const Band &band, const QVariantList *row, int firstField, int from, int to) const
    {
        Laid laid;
        const Fit fitted = fit(band);
        struct Placed {
            Item item;
            QStringList lines;  // more than one: the text wraps
        };
        QList<Placed> placed;
        int box = 0;
        int index = -1;
        for (const Control &c : band.controls) {
            ++index;
            if (!c.visible) {
                box += c.kind == Kind::TextBox;  // a hidden box still takes its field
                continue;
            }
            Item item;
            item.rect = c.rect.translated(layout.margin, -fitted.shift.value(index));
            item.align = c.align;
            item.fontSize = c.fontSize;
            item.bold = c.bold;
            item.framed = c.framed;
            switch (c.kind) {
            case Kind::Label:
                item.text = expandDateCodes(c.text, today);
                break;
            case Kind::TextBox:
                item.text = row ? formatValue(row->value(firstField + box), c.format) : QString();
                ++box;
                break;
            case Kind::Function:
                item.text = formatValue(sum(c.text, from, to, c.format), c.format);
                break;
            case Kind::Count:
                item.text = formatValue(to - from, QStringLiteral("#,##0"));
                break;
            case Kind::Image:
                if (c.text.isEmpty())
                    continue;
                item.type = Item::Image;
                item.text = c.text;
                break;
            case Kind::Line:
                item.type = Item::Line;
                break;
            }
            Placed p{item, {}};
            if (item.type == Item::Text) {
                // Nothing is cut: a text a little too wide is set a little
                // smaller; longer words and names wrap onto further lines
                // (the band grows); figures, dates and the page footer never
                // wrap.
                const double width = textWidth(item.text, item.fontSize, item.bold);
                const double room = item.rect.width();
                if (width > room + 0.01) {
                    const bool text = (c.kind == Kind::Label || (c.kind == Kind::TextBox && c.format.isEmpty()))
                                      && band.kind != BandKind::PageFooter;
                    const bool words = text && item.text.trimmed().contains(QLatin1Char(' '));
                    // One word too long even at the smallest size (a document
                    // number) breaks where the line is full.
                    if ((words && width * Shrink > room) || (text && width * 0.75 > room + 0.01))
                        p.lines = wrapText(item.text, room, item.fontSize, item.bold);
                    if (p.lines.size() < 2) {
                        p.lines.clear();
                        // In quarter points, as the page is painted.
                        const double size = std::floor(item.fontSize * room / width * 4) / 4;
                        p.item.fontSize = std::max(item.fontSize * 0.75, size);
                    }
                }
            }
            placed << p;
        }

        // A wrapped text pushes down what lies under it.
        QList<int> order(placed.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return placed[a].item.rect.top() < placed[b].item.rect.top(); });
        QList<double> down(placed.size(), 0.0);
        double growth = 0;
        auto extra = [](const Placed &p) { return p.lines.size() < 2 ? 0.0 : (p.lines.size() - 1) * lineHeight(p.item.fontSize); };
        for (int i = 0; i < order.size(); ++i) {
            const Placed &d = placed[order[i]];
            double by = 0;
            for (int j = 0; j < i; ++j) {
                const Placed &above = placed[order[j]];
                if (above.lines.size() > 1 && above.item.rect.bottom() <= d.item.rect.top() + 0.5)
                    by = std::max(by, down[order[j]] + extra(above));
            }
            down[order[i]] = by;
            growth = std::max(growth, by + extra(d));
        }
        for (int i = 0; i < placed.size(); ++i) {
            const Placed &p = placed[i];
            Item item = p.item;
            item.rect.translate(0, down[i]);
            if (p.lines.size() < 2) {
                laid.items << item;
                continue;
            }
            for (int n = 0; n < p.lines.size(); ++n) {
                Item part = item;
                part.text = p.lines[n];
                part.framed = false;
                part.rect.translate(0, n * lineHeight(item.fontSize));
                laid.items << part;
            }
        }
        laid.height = fitted.height + growth;
        return laid;
    }

    static double lineHeight(double fontSize) { return fontSize * 1.3; }

    // Puts a laid band at `at` on the current page.
    double place(const Laid &laid, double at)
    {
        Page &page = model.pages.last();
        for (Item item : laid.items) {
            item.rect.translate(0, at);
            page.items << item;
        }
        return laid.height;
    }
    double place(const Band &band, const QVariantList *row, int firstField, int from, int to, double at)
    {
        return place(lay(band, row, firstField, from, to), at);
    }

    void newPage()
    {
        if (!model.pages.isEmpty())
            footer();
        model.pages.append(Page{});
        y = layout.margin;
        if (model.pages.size() == 1) {
            if (const Band *h = layout.band(BandKind::ReportHeader))
                y += place(*h, nullptr, 0, 0, data.rows.size(), y);
        } else if (!layout.roll) {
            continuedTitle();
        }
        if (const Band *h = layout.band(BandKind::PageHeader))
            y += place(*h, nullptr, 0, 0, data.rows.size(), y);
    }

    // A later page says what it belongs to: the title line, and for a numbered
    // document its number and "continued".
    void continuedTitle()
    {
        const Control *titled = layout.titleControl.isEmpty() ? nullptr : layout.control(layout.titleControl);
        QString text = expandDateCodes(titled ? titled->text : layout.titleText, today).trimmed();
        if (!layout.numberControl.isEmpty()) {
            const Control *number = layout.control(layout.numberControl);
            text += QStringLiteral("  No. %1  (continued)").arg(number ? number->text : QString());
        }
        if (text.isEmpty())
            return;
        Item item;
        item.rect = QRectF(layout.margin, y, layout.contentWidth(), 14);
        item.text = text;
        item.align = 1;
        item.fontSize = 9;
        item.bold = true;
        model.pages.last().items << item;
        y += 16;
    }

    // "Page n of m" under every page's footer, so a loose page can be placed.
    void pageNumbers()
    {
        const int count = int(model.pages.size());
        for (int p = 0; p < count; ++p) {
            Item item;
            // In the bottom margin, below the page footer.
            item.rect = QRectF(layout.margin, layout.paper.height() - std::max(layout.margin, 11.0) + 1, layout.contentWidth(), 9);
            item.text = QStringLiteral("Page %1 of %2").arg(p + 1).arg(count);
            item.align = 2;
            item.fontSize = 7.5;
            model.pages[p].items << item;
        }
    }

    void footer()
    {
        if (const Band *f = layout.band(BandKind::PageFooter)) {
            const double taken = place(*f, nullptr, 0, 0, data.rows.size(), layout.roll ? y : bottom);
            if (layout.roll)
                y += taken;
        }
    }

    void put(const Band *band, const QVariantList *row, int firstField, int from, int to)
    {
        if (!band)
            return;
        const Laid laid = lay(*band, row, firstField, from, to);
        if (!layout.roll && y + laid.height > bottom && y > layout.margin + 1)
            newPage();
        y += place(laid, y);
    }

    static bool sameGroup(const QVariantList &a, const QVariantList &b, int n)
    {
        for (int i = 0; i < n; ++i)
            if (a.value(i) != b.value(i))
                return false;
        return true;
    }

    PageModel run()
    {
        for (int i = 0; i < data.fields.size(); ++i)
            fieldIndex.insert(data.fields[i].toLower(), i);
        groupFields = layout.groupBoxes();
        const int needed = groupFields + layout.detailBoxes();
        if (data.fields.size() < needed)
            throw ReportError(QStringLiteral("The report %1 needs %2 fields, but the query gives %3.")
                               .arg(layout.name).arg(needed).arg(data.fields.size()));
        for (const Band &b : layout.bands)
            for (const Control &c : b.controls)
                if (c.kind == Kind::Function && field(c.text) < 0)
                    throw ReportError(QStringLiteral("The report %1 totals the field %2, which the query does not give.")
                                       .arg(layout.name, c.text));

        model.layout = layout.name;
        model.caption = layout.caption;
        model.pageSize = layout.paper;
        const Band *pageFooter = layout.band(BandKind::PageFooter);
        bottom = layout.paper.height() - layout.margin - (pageFooter ? pageFooter->height : 0);
        newPage();

        const Band *detail = layout.band(BandKind::Detail);
        const Band *groupHeader = layout.band(BandKind::GroupHeader);
        const Band *groupFooter = layout.band(BandKind::GroupFooter);
        const bool grouped = groupHeader && groupFields > 0;
        int groupStart = 0;
        for (int r = 0; r < data.rows.size(); ++r) {
            const QVariantList &row = data.rows[r];
            if (grouped && (r == 0 || !sameGroup(row, data.rows[r - 1], groupFields))) {
                if (r > 0)
                    put(groupFooter, nullptr, 0, groupStart, r);
                groupStart = r;
                put(groupHeader, &row, 0, r, r + 1);
            }
            if (r == data.rows.size() - 1 && !layout.roll) {
                // The totals stay on the page of the last row: when they would
                // fall alone onto a new page, the last row goes with them.
                double rest = detail ? lay(*detail, &row, grouped ? groupFields : 0, r, r + 1).height : 0;
                if (grouped && groupFooter)
                    rest += lay(*groupFooter, nullptr, 0, groupStart, r + 1).height;
                if (const Band *f = layout.band(BandKind::ReportFooter))
                    rest += lay(*f, nullptr, 0, 0, data.rows.size()).height;
                if (y + rest > bottom && y > layout.margin + 1 && rest < bottom - layout.margin)
                    newPage();
            }
            put(detail, &row, grouped ? groupFields : 0, r, r + 1);
        }
        if (grouped && !data.rows.isEmpty())
            put(groupFooter, nullptr, 0, groupStart, data.rows.size());
        put(layout.band(BandKind::ReportFooter), nullptr, 0, 0, data.rows.size());
        footer();
        if (layout.roll) {
            // The roll is cut where the content ends.
            model.pageSize.setHeight(std::max(layout.paper.height(), y + layout.margin));
        } else {
            pageNumbers();
        }
        return model;
    }
};

} // namespace

PageModel render(const Layout &layout, const Data &data, const QDate &today)
{
    Renderer r{layout, data, today, {}, 0, 0, 0, {}};
    return r.run();
}

} // namespace qm::report
