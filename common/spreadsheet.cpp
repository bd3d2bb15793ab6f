/*
 * Turns a header list and rows of QVariant values into a one-sheet .xlsx workbook through
 * libxlsxwriter, and cleans sheet names to fit the workbook's rules. WriteSpreadsheet builds the
 * workbook under a ".partial" name and writes the header row. Each row then follows, with a cell
 * format picked by the value's type, and every column is sized from the text that shown() gives.
 * Only after the workbook closes without error is the file moved over the target. Any failure
 * deletes the partial file and reports one reason through `error`.
 */
#include "common/spreadsheet.h"
#include "common/format.h"
#include "common/money.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <xlsxwriter.h>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Only these type ids become numeric cells; a number held in a QString stays a text cell.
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
        return DateText(v.toDate());
    if (isNumber(v))
        return isWhole(v) ? QString::number(v.toLongLong()) : MoneyText(v.toDouble());
    return v.toString();
}

} // namespace

QString SheetName(const QString &name)
{
    QList<uint> kept;
    // Works in UCS-4 code points, so a character outside the BMP counts once and is never split by
    // the 31 cut. Only ASCII can match the forbidden set, so anything at 0x80 or above is kept.
    for (const uint c : name.trimmed().toUcs4())
        if (c >= 0x80 || !QByteArrayView("[]:*?/\\").contains(char(c)))
            kept << c;
    // 31 characters (not UTF-16 units), then no apostrophe or space at either end.
    QString s = QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), std::min<qsizetype>(kept.size(), 31));
    while (!s.isEmpty() && (s.front() == QLatin1Char('\'') || s.front().isSpace()))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == QLatin1Char('\'') || s.back().isSpace()))
        s.chop(1);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

bool WriteSpreadsheet(const QString &file, const QString &sheet, const QStringList &headers, const QList<QVariantList> &rows,
                      QString *error, const Progress &progress)
{
    // Written beside the file under another name, and put in place only when whole.
    const QString partial = file + QStringLiteral(".partial");
    QFile::remove(partial);
    // Every failure after the start goes through here: the partial file is deleted, and `error`,
    // when given, names the target in native separators with the reason.
    auto fail = [&](const QString &why) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(file), why);
        return false;
    };
    lxw_workbook *book = workbook_new(partial.toUtf8().constData());
    if (!book)
        return fail(QStringLiteral("the spreadsheet could not be started."));
    // The library checks names by rules of its own too: a name it refuses falls back to Sheet1.
    QByteArray name = SheetName(sheet).toUtf8();
    if (workbook_validate_sheet_name(book, name.constData()) != LXW_NO_ERROR)
        name = QByteArrayLiteral("Sheet1");
    lxw_worksheet *ws = workbook_add_worksheet(book, name.constData());
    lxw_format *head = workbook_add_format(book);
    lxw_format *text = workbook_add_format(book);
    lxw_format *money = workbook_add_format(book);
    lxw_format *whole = workbook_add_format(book);
    lxw_format *date = workbook_add_format(book);
    if (!ws || !head || !text || !money || !whole || !date) {
        workbook_close(book);
        return fail(QStringLiteral("the sheet could not be made."));
    }
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_MEDIUM);
    format_set_border(text, LXW_BORDER_THIN);
    format_set_border(money, LXW_BORDER_THIN);
    // Amounts to the café's money places, grouped as the screens show them.
    const QByteArray moneyCode = "#,##0." + QByteArray(MoneyPlaces(), '0');
    format_set_num_format(money, moneyCode.constData());
    format_set_border(whole, LXW_BORDER_THIN);
    format_set_num_format(whole, "0");
    format_set_border(date, LXW_BORDER_THIN);
    format_set_num_format(date, "dd-mmm-yyyy");
    format_set_align(date, LXW_ALIGN_LEFT);

    // Keeps only the first library error. Later calls still run but cannot overwrite it, and the
    // row loop stops once it is set.
    lxw_error status = LXW_NO_ERROR;
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
            status = e;
    };
    QList<int> widths;
    for (int c = 0; c < headers.size(); ++c) {
        check(worksheet_write_string(ws, 0, lxw_col_t(c), headers[c].toUtf8().constData(), head));
        widths << int(headers[c].size());
    }
    const QString step = QStringLiteral("Writing the rows");
    for (int r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r) {
        // Progress goes out on rows 0, 500, 1000 and so on, then once more with the full count
        // after the loop: a 1200-row table gives four reports.
        if (r % 500 == 0)
            reportStep(progress, step, r, int(rows.size()));
        const QVariantList &row = rows[r];
        for (int c = 0; c < headers.size(); ++c) {
            // A row shorter than the headers yields an invalid QVariant, written below as a blank
            // bordered cell; values past the last header are never read.
            const QVariant v = row.value(c);
            const auto at = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            if (v.isNull() || !v.isValid()) {
                check(worksheet_write_blank(ws, at, col, text));
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                check(worksheet_write_datetime(ws, at, col, &dt, date));
            } else if (isNumber(v)) {
                check(worksheet_write_number(ws, at, col, v.toDouble(), isWhole(v) ? whole : money));
            } else {
                check(worksheet_write_string(ws, at, col, v.toString().toUtf8().constData(), text));
            }
            widths[c] = std::max(widths[c], int(shown(v).size()));
        }
    }
    reportStep(progress, step, int(rows.size()), int(rows.size()));
    // No autofit in the file format: each column as wide as its longest text, a little air beside it.
    for (int c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(80, widths[c] + 2), nullptr));
    worksheet_freeze_panes(ws, 1, 0);
    // The file is only written out on close, so its result is checked on its own. An error from an
    // earlier write is reported in preference to a close error.
    const lxw_error closed = workbook_close(book);
    if (status != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(status)));
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    // QFile::rename does not replace an existing file, so the old target is removed first.
    QFile::remove(file);
    if (!QFile::rename(partial, file))
        return fail(QStringLiteral("the finished file could not be put in place."));
    return true;
}

} // namespace qm
