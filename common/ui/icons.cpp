/*
 * Builds program icons by painting a rounded tile with a top-to-bottom shade and a bold white
 * symbol centred on it, and maps fixed names to a symbol and tile colour. tileIcon paints the same
 * design twice, at the asked size and at double that size, so the icon has a sharper pixmap for
 * dense screens. iconFor looks the name up in a static table and passes the pair to tileIcon,
 * returning a null icon for any name not in the table.
 */
#include "common/ui/icons.h"
#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qm {

QIcon tileIcon(const QString &symbol, const QColor &colour, int size)
{
    QIcon icon;
    // Two pixmaps are painted, 48 and 96 pixels for the default size, and QIcon picks the closest
    // one when it draws.
    for (int s : {size, size * 2}) {
        QPixmap pm(s, s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // A 6% margin on each side leaves the tile 88% of the pixmap: at 48 pixels it is a
        // 42.24-pixel square starting at 2.88.
        const QRectF r(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, colour.lighter(125));
        g.setColorAt(1, colour.darker(115));
        QPainterPath path;
        path.addRoundedRect(r, s * 0.2, s * 0.2);
        p.fillPath(path, g);
        QFont f(QStringLiteral("DejaVu Sans"));
        // The glyph is about half the pixmap tall: int(48 * 0.52) truncates 24.96 to 24 pixels.
        f.setPixelSize(int(s * 0.52));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, symbol);
        // The painter must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon iconFor(const QString &name)
{
    struct Look {
        const char *symbol;
        QColor colour;
    };
    static const QColor sale(0x2e, 0x7d, 0x32), stock(0x1e, 0x6f, 0xa8), masters(0x8e, 0x5a, 0xa8),
        money(0xc0, 0x7a, 0x12), home(0x37, 0x47, 0x4f), close(0xb7, 0x3a, 0x3a), report(0x00, 0x83, 0x8f);
    // The table is built once, on the first call, and several names may share one symbol and
    // colour.
    static const QHash<QString, Look> looks{
        {"M1", {"\u2302", home}},      {"M3", {"\u270E", sale}},     {"M7", {"\u25A6", sale}},     {"M4", {"\u2630", sale}},
        {"M5", {"\u21E9", stock}},     {"M6", {"\u2637", stock}},    {"S1", {"\u21E7", stock}},
        {"S2", {"\u2632", stock}},     {"M8", {"\u2691", masters}},  {"M10", {"\u2696", money}},
        {"M11", {"\u25A6", stock}},    {"M13", {"\u2615", masters}}, {"M14", {"\u2699", masters}},
        {"M16", {"\u00A4", money}},    {"M17", {"\u25A4", report}},  {"M19", {"\u2715", close}},
        {"WB1", {"\u270E", sale}},     {"WB2", {"\u2630", sale}},    {"WB3", {"\u21E9", stock}},
        {"WB4", {"\u2637", stock}},    {"WB5", {"\u25A4", report}},  {"WB6", {"\u2615", masters}},
        {"WB7", {"\u2699", masters}},  {"WB8", {"\u21E7", stock}},   {"WB9", {"\u2668", stock}},
        {"WB10", {"\u25A5", report}},  {"WB11", {"\u2637", masters}}, {"WB12", {"\u00A4", money}},
        {"WB13", {"\u25A4", report}},  {"WB14", {"\u2211", report}}, {"WB15", {"\u2715", close}},
    };
    const auto it = looks.constFind(name);
    if (it == looks.constEnd())
        return {};
    // Symbols are stored as UTF-8 literals, so they are converted with fromUtf8 and not as
    // Latin-1.
    return tileIcon(QString::fromUtf8(it->symbol), it->colour);
}

} // namespace qm
