#include "common/spreadsheet.h"
#include <QDate>
#include <QLocale>
#include <xlsxwriter.h>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isWhole(const QVariant &v) { return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float; }

// The text a cell shows, to size its column.
QString shown(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QLocale::c().toString(v.toDate(), QStringLiteral("dd-MMM-yyyy"));
    if (isNumber(v))
        return isWhole(v) ? QString::number(v.toLongLong()) : QLocale::c().toString(v.toDouble(), 'f', 2);
    return v.toString();
}

} // namespace

QString SheetName(const QString &name)
{
    QString s;
    for (const QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            s += c;
    s = s.trimmed().left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

bool WriteSpreadsheet(const QString &file, const QString &sheet, const QStringList &headers, const QList<QVariantList> &rows,
                      QString *error)
{
    lxw_workbook *book = workbook_new(file.toUtf8().constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("%1 cannot be written.").arg(file);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(book, SheetName(sheet).toUtf8().constData());
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_MEDIUM);
    lxw_format *text = workbook_add_format(book);
    format_set_border(text, LXW_BORDER_THIN);
    lxw_format *money = workbook_add_format(book);
    format_set_border(money, LXW_BORDER_THIN);
    format_set_num_format(money, "#,##0.00");
    lxw_format *whole = workbook_add_format(book);
    format_set_border(whole, LXW_BORDER_THIN);
    format_set_num_format(whole, "0");
    lxw_format *date = workbook_add_format(book);
    format_set_border(date, LXW_BORDER_THIN);
    format_set_num_format(date, "dd-mmm-yyyy");
    format_set_align(date, LXW_ALIGN_LEFT);

    QList<int> widths;
    for (int c = 0; c < headers.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), headers[c].toUtf8().constData(), head);
        widths << int(headers[c].size());
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList &row = rows[r];
        for (int c = 0; c < headers.size(); ++c) {
            const QVariant v = row.value(c);
            const auto at = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            if (v.isNull() || !v.isValid()) {
                worksheet_write_blank(ws, at, col, text);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, at, col, &dt, date);
            } else if (isNumber(v)) {
                worksheet_write_number(ws, at, col, v.toDouble(), isWhole(v) ? whole : money);
            } else {
                worksheet_write_string(ws, at, col, v.toString().toUtf8().constData(), text);
            }
            widths[c] = std::max(widths[c], int(shown(v).size()));
        }
    }
    // No autofit in the file format: each column as wide as its longest text, a little air beside it.
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(80, widths[c] + 2), nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    const lxw_error status = workbook_close(book);
    if (status != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(file, QString::fromUtf8(lxw_strerror(status)));
        return false;
    }
    return true;
}

} // namespace qm
