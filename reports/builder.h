#pragma once
#include "common/report/layout.h"

namespace qm::report {

// Paper sizes in points.
inline const QSizeF A4Portrait{595.3, 841.9};
inline const QSizeF A4Landscape{841.9, 595.3};
inline const QSizeF Laser4x85{288, 612};        // 4 x 8.5 inches
inline const QSizeF ThermalRoll{216, 288};      // 3 inches wide, as long as the content

enum Align { Left = 0, Centre = 1, Right = 2 };

// Builds the layouts of reports/: a header with the café's lines, captions
// and the values the calling screen sets, a table of columns, totals.
class LayoutBuilder {
public:
    LayoutBuilder(const QString &name, const QString &caption, QSizeF paper, bool roll = false);

    // LbComp, LbAdd1, LbTel and the logo `mono`; a receipt centres them without a logo.
    LayoutBuilder &cafeHeader(bool logo = true, const QString &cafeLine = {});
    // Later pages of a numbered document carry this label's text and "continued".
    LayoutBuilder &numberedBy(const QString &label) { m_layout.numberControl = label; return *this; }
    // A centred heading line (bold, larger), named when a caller sets it.
    LayoutBuilder &heading(const QString &text, const QString &name = {}, double size = 13);
    // A full-width line of text, named when a caller sets it.
    LayoutBuilder &line(const QString &name, const QString &text = {}, int align = Left, double size = 9, bool bold = false);
    // Pairs of a fixed caption and a value the caller sets, two per row.
    LayoutBuilder &pairs(const QList<QPair<QString, QString>> &captionAndValueName);

    // A table column in paper order: the field it shows (position in the
    // query), its caption, its share of the width, alignment and format.
    LayoutBuilder &column(int field, const QString &caption, double width, int align = Left, const QString &format = {});
    // A caption spanning the columns of the given fields: above their
    // captions (row 0) or in place of them (row 1).
    LayoutBuilder &spanCaption(const QString &caption, int firstField, int lastField, int row = 0);

    // The sold lines of a roll slip (fields MName, Qty, STP, Net) with the
    // footer's "TOTAL :" of the quantity and the money, as the thermal
    // invoice prints them.
    LayoutBuilder &rollSaleLines();

    // Report footer: the total of a field under its column; a label left of the first.
    LayoutBuilder &total(const QString &fieldName, int columnField, const QString &format = QStringLiteral("#,##0.00"));
    // Report footer: how many lines the report has, under a column, as the column is aligned.
    LayoutBuilder &count(int columnField);
    LayoutBuilder &footerLabel(const QString &text, const QString &name = {});
    // Places the totals declared so far on the next footer row (done by the
    // footer rows below and by build() when still pending).
    LayoutBuilder &endTotals();
    // A footer row: caption on the left part, value label on the right part.
    LayoutBuilder &footerPair(const QString &captionName, const QString &caption, const QString &valueName,
                              const QString &value = {}, bool bold = false);
    LayoutBuilder &footerLine(const QString &name, const QString &text, int align = Centre, double size = 8.5);

    // Group bands: the header shows these fields (the query's first ones).
    LayoutBuilder &groupHeader(const QList<QPair<QString, double>> &captionAndWidth, int dateBox = -1);
    LayoutBuilder &groupTotal(const QString &caption, const QString &fieldName, int columnField);

    // A picture the caller supplies (a chart), under the totals.
    LayoutBuilder &chart(const QString &name, double height = 260);
    LayoutBuilder &pageFooterText(const QString &name, const QString &text);
    LayoutBuilder &fontSize(double size) { m_size = size; return *this; }
    // The table's lines in a larger, bold font (a kitchen ticket read at arm's length).
    LayoutBuilder &largeLines(double size) { m_lineSize = size; return *this; }
    LayoutBuilder &margin(double points);

    Layout build();

private:
    struct Column {
        int field;
        QString caption;
        double width;
        int align;
        QString format;
        double x = 0;
    };
    Control label(const QString &name, const QString &text, QRectF rect, int align = Left, double size = 9,
                  bool bold = false);
    void placeColumns();
    // Where a column's text starts from its left edge.
    double inset(const Column &c) const;
    const Column *columnOf(int field) const;
    QString nextName();

    Layout m_layout;
    Band m_header{QStringLiteral("Section4"), BandKind::ReportHeader, 0, {}};
    Band m_pageHeader{QStringLiteral("Section2"), BandKind::PageHeader, 0, {}};
    Band m_detail{QStringLiteral("Section1"), BandKind::Detail, 0, {}};
    Band m_pageFooter{QStringLiteral("Section3"), BandKind::PageFooter, 0, {}};
    Band m_footer{QStringLiteral("Section5"), BandKind::ReportFooter, 0, {}};
    Band m_groupHeader{QStringLiteral("Section6"), BandKind::GroupHeader, 0, {}};
    Band m_groupFooter{QStringLiteral("Section7"), BandKind::GroupFooter, 0, {}};
    QList<Column> m_columns;
    QList<std::tuple<QString, int, int, int>> m_spans;
    QList<std::tuple<QString, int, QString>> m_totals;
    double m_headerY = 0;
    double m_footerY = 0;
    double m_size = 9;
    double m_lineSize = 0;  // 0: the table's own size
    int m_unnamed = 100;
    bool m_placed = false;
};

} // namespace qm::report
