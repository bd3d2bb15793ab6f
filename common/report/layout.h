#pragma once
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace qm::report {

// A report layout is data: bands of named controls. Positions are in points
// (1/72 inch), relative to the band's top left corner.
enum class Kind { Label, TextBox, Function, Count, Image, Line };

struct Control {
    Kind kind = Kind::Label;
    QString name;
    QRectF rect;
    QString text;        // a label's caption; a Function's field to total; an image's file
    // "#,##0.00" money, written as every money figure of the program is;
    // "#,##0", "#,##0.###" figures; a date format ("yy") or a time format
    // ("hh") the program's day or time; empty: the value as it is. A Count
    // shows how many rows it covers.
    QString format;
    int align = 0;       // 0 left, 1 centre, 2 right
    double fontSize = 9;
    bool bold = false;
    bool visible = true;
    bool framed = false; // a box drawn round the control
};

enum class BandKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter, GroupHeader, GroupFooter };

struct Band {
    QString name;        // Section4, Section2, Section1, Section3, Section5, Section6, Section7
    BandKind kind;
    double height = 0;
    QList<Control> controls;  // stored order: text boxes bind to fields in this order
};

struct Layout {
    QString name;        // rptInvL ...
    QString caption;     // the window caption
    QSizeF paper;        // points; a roll's height is its minimum length
    double margin = 28;
    bool roll = false;   // the page grows with its content (thermal printers)
    QList<Band> bands;
    // The title line repeated at the top of later pages: the label named
    // titleControl (its caption as set), else titleText. A document with a
    // number (an invoice) adds the text of numberControl and "continued".
    QString titleText;
    QString titleControl;
    QString numberControl;

    Band *band(const QString &name);
    const Band *band(BandKind kind) const;
    // A control found by name in any band, without regard to letter case.
    Control *control(const QString &name);
    const Control *control(const QString &name) const;
    // Sets a label's caption; false when the layout has no such control.
    bool setLabel(const QString &name, const QString &text);
    bool setVisible(const QString &name, bool visible);
    // Detail text boxes in stored order (the number of fields a result must have).
    int detailBoxes() const;
    int groupBoxes() const;
    double contentWidth() const { return paper.width() - 2 * margin; }
};

} // namespace qm::report
