#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

namespace qm::report {

// The font every report is set in, at `pixels` pixels; `condensed` gives
// its narrow face.
QFont reportFont(int pixels, bool bold, bool condensed = false);

// How wide a text is on paper, in points, at a size in points.
double textWidth(const QString &text, double points, bool bold, bool condensed = false);

// The text broken into lines no wider than `width` points: at spaces, and
// inside a word only when the word alone is wider than a line.
QStringList wrapText(const QString &text, double width, double points, bool bold);

} // namespace qm::report
