#pragma once
#include "common/progress.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm {

// Writes a table to a new spreadsheet file (.xlsx): a bold, bordered header
// row kept in view, numbers as numeric cells (fractions with two decimals and
// thousands separators), dates as date cells, text as text, thin borders on
// the data, and each column as wide as its widest entry. `sheet` names the
// sheet (SheetName). The file appears whole or not at all: it is written
// under another name and put in place once complete. `progress` is told the
// rows written. False with `error` set when the file could not be written.
bool WriteSpreadsheet(const QString &file, const QString &sheet, const QStringList &headers, const QList<QVariantList> &rows,
                      QString *error, const Progress &progress = {});

// A sheet name made of `name`: without []:*?/\, at most 31 characters, and
// neither starting nor ending with an apostrophe; "Sheet1" when nothing is left.
QString SheetName(const QString &name);

} // namespace qm
