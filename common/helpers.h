#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace qm {

// Shared data helpers. Table, field and condition are fixed fragments written
// by the program; every value in a condition is a "?" with its value in binds.

// Number of rows of `table` meeting `condition`. Throws SqlError.
qint64 CountRecords(const QSqlDatabase &db, const QString &table, const QString &condition,
                    const QVariantList &binds = {});

// First column of the first matching row: a null QVariant when that value is
// Null, an invalid QVariant when no row matches or anything fails. Never throws.
QVariant LookupValue(const QSqlDatabase &db, const QString &table, const QString &field,
                     const QString &condition, const QVariantList &binds = {});

// The largest value of `field` + 1, as a whole number; 1 when there is none.
qint64 NextNumber(const QSqlDatabase &db, const QString &table, const QString &field);
qint64 NextNumberWhere(const QSqlDatabase &db, const QString &table, const QString &field,
                       const QString &condition, const QVariantList &binds = {});

// Sum of the first column in double precision; text and Null count as 0.
double SumColumn(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

// One entry of an id-and-name list: the visible text and the row's id.
struct ListEntry {
    QString text;
    QVariant id;
};

// The entries FillList shows: "{col0}      {col1}" (six spaces) or "{col0}",
// after an entry of two spaces when blankFirst, and none at all when the
// query returns no rows. Throws SqlError.
QList<ListEntry> ListEntries(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                             bool twoColumns, bool blankFirst);

// The text a grid shows for a value: Null as 0.
QString cellText(const QVariant &value);

// A column's name as the statement spells it (its alias, else the column
// named), so a grid's headings read the same on PostgreSQL, which gives
// unquoted names in lower case, as on SQLite. Unchanged when not found.
QString SpelledAsInStatement(const QString &field, const QString &sql);

// Rounded to `places` decimals, halves away from zero (1150.5 -> 1151,
// -0.5 -> -1), as the program's money figures always were; a value written
// as 1.005 rounds up as written, and 1e12 stays 1e12.
double RoundHalfAway(double value, int places = 0);

// The number at the start of a text, as the old Val() read it ("12.5kg" -> 12.5, "abc" -> 0).
double Val(const QString &text);

// A statement with its values, built by a subsystem's logic for the shared
// grid and list fillers (FillGrid, FillList) and the report output.
struct GridQuery {
    QString sql;
    QVariantList binds;
};

// The sections and shifts every subsystem picks from (the master screens
// keep them): id first, then the name.
GridQuery SectionList();
GridQuery ShiftList();

// A select-list expression for pages that name a user: the name of the user
// whose number the column holds, the number itself when that user is gone.
QString UserNameOf(const QString &column);

// A stamp of a saved document as it is stored now: a digest of every row the
// statements return (its header and its lines). A screen keeps the stamp of
// what it loaded; the save reads it again under its locks and refuses when it
// differs: another workstation changed, saved over or deleted the document in
// between. A document that is not there has the stamp of no rows. Statements
// should order their rows. Throws SqlError.
QByteArray DocumentStamp(const QSqlDatabase &db, const QList<GridQuery> &parts);

// The refusal of a save whose document is no longer the one loaded.
QString ChangedElsewhereMessage(const QString &document);

} // namespace qm
