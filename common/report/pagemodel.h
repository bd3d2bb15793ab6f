#pragma once
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace qm::report {

// What a rendered report is: pages of positioned texts, pictures and lines,
// in points. Painting it on a screen, a printer or a PDF is the same walk.
struct Item {
    enum Type { Text, Image, Line } type = Text;
    QRectF rect;
    QString text;       // Text: the text; Image: the picture file
    int align = 0;      // 0 left, 1 centre, 2 right
    double fontSize = 9;
    bool bold = false;
    bool framed = false;
    bool condensed = false;  // the narrow face of the report font
};

struct Page {
    QList<Item> items;
};

struct PageModel {
    QString layout;
    QString caption;
    QSizeF pageSize;    // points
    QString printer;    // the printer it goes to; empty: the default one
    QString part;       // what of the report it is (a station's ticket), in a saved file's name
    QList<Page> pages;

    // Every text of every page, in painting order, one per line.
    QString allText() const;
};

} // namespace qm::report
