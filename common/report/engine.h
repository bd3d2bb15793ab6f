#pragma once
#include "common/report/layout.h"
#include "common/report/pagemodel.h"
#include <QDate>
#include <QSqlDatabase>
#include <QVariantList>

namespace qm::report {

// The rows a report shows.
struct Data {
    QStringList fields;
    QList<QVariantList> rows;
};

// Runs the statement with its values. Throws SqlError.
Data load(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

// Binding and rendering. Text boxes take the result's fields by position in
// their stored order: a group header's boxes the first fields, the detail
// boxes the fields after them (from field 0 without a group band); controls
// that are not text boxes use up no field, and fields beyond the boxes are
// not shown but can be totalled by name. A group header starts again
// whenever one of its fields changes, so the rows come sorted by them.
// Throws SqlError when the result has too few fields or lacks a totalled field.
PageModel render(const Layout &layout, const Data &data, const QDate &today = QDate::currentDate());

// The layouts' money format: such a value is written by MoneyText.
inline constexpr const char *MoneyFormat = "#,##0.00";
bool isMoneyFormat(const QString &format);

// A value as a layout format shows it: money as MoneyText writes it; "#,##0",
// "0.0", "#,##0.###" figures with those places; any date format the day
// and any time format the time as DateText and TimeText write them; without
// a format the value as it is (a day or a time as above).
QString formatValue(const QVariant &value, const QString &format);

// "%D" and "%d" become today, as DateText writes it.
QString expandDateCodes(const QString &text, const QDate &today);

} // namespace qm::report
