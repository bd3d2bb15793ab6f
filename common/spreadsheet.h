#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm {

// Writes a table to a new spreadsheet file (.xlsx): a bold, bordered header
// row kept in view, numbers as numeric cells (fractions with two decimals and
// thousands separators), dates as date cells, text as text, thin borders on
// the data, and each column as wide as its widest entry. `sheet` names the
// sheet (characters a sheet name cannot hold are dropped, 31 at most).
// False with `error` set when the file could not be written.
bool WriteSpreadsheet(const QString &file, const QString &sheet, const QStringList &headers, const QList<QVariantList> &rows,
                      QString *error);

// A sheet name made of `name`: without []:*?/\ and at most 31 characters.
QString SheetName(const QString &name);

} // namespace qm
