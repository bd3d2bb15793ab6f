#include "common/report/textmetrics.h"
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <cmath>

namespace qm::report {

namespace {
// Measured at the PDF's resolution (four device pixels a point), where the
// font's hinting no longer changes widths.
constexpr double Pixels = 4;
}

QFont reportFont(int pixels, bool bold, bool condensed)
{
    QFont font(condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double textWidth(const QString &text, double points, bool bold, bool condensed)
{
    if (text.isEmpty())
        return 0;
    // Fonts need the GUI side of Qt; a console run without it (nothing to
    // paint then) uses a generous estimate.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return text.size() * points * (bold ? 0.68 : 0.62) * (condensed ? 0.9 : 1);
    const int pixels = std::max(1, int(std::lround(points * Pixels)));
    static QHash<int, QFontMetricsF> metrics;
    const int key = pixels * 4 + (bold ? 1 : 0) + (condensed ? 2 : 0);
    auto it = metrics.find(key);
    if (it == metrics.end())
        it = metrics.insert(key, QFontMetricsF(reportFont(pixels, bold, condensed)));
    // Reports repeat their texts (dates, names, captions) row after row.
    static QHash<QPair<int, QString>, double> widths;
    const QPair<int, QString> textKey{key, text};
    auto known = widths.constFind(textKey);
    if (known != widths.cend())
        return *known * (points * Pixels / pixels) / Pixels;
    if (widths.size() > 100000)
        widths.clear();
    const double advance = it->horizontalAdvance(text);
    widths.insert(textKey, advance);
    return advance * (points * Pixels / pixels) / Pixels;
}

QStringList wrapText(const QString &text, double width, double points, bool bold)
{
    QStringList lines;
    QString line;
    auto fits = [&](const QString &t) { return textWidth(t, points, bold) <= width; };
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line.clear();
        // A word longer than a whole line breaks after a hyphen that fits,
        // else where the line is full.
        while (!fits(word) && word.size() > 1) {
            int n = int(word.size()) - 1;
            while (n > 1 && !fits(word.left(n)))
                --n;
            const int hyphen = int(word.left(n).lastIndexOf(QLatin1Char('-')));
            if (hyphen > 0)
                n = hyphen + 1;
            lines << word.left(n);
            word = word.mid(n);
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace qm::report
