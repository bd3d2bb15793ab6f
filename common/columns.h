#pragma once
#include <QString>
#include <QVariant>

namespace qm {

// What a grid column holds, which decides how its values are written.
enum class ColumnKind {
    Text,       // as stored; the blank-remark placeholders ".." and "..." show blank
    Money,      // MoneyText, right-aligned, whatever type the database returns
    Quantity,   // QuantityText, right-aligned
    LooseUnits, // loose units as packs/units with the row's pack size, right-aligned
    Date,       // DateText (a time of day, when the value has one, after it)
    Time,       // TimeText
    YesBlank,   // a set flag as "Yes", else blank
    Cancelled,  // a set flag as "Cancelled", else blank
};

struct Column {
    QString heading;
    ColumnKind kind = ColumnKind::Text;
};

// The heading and kind of a field of the program's tables or of an alias its
// statements use, by name in any letter case; an unknown field keeps its own
// name as heading and shows as text. The one place grids learn this.
Column ColumnOf(const QString &field);

// True for fields that hold a pack size (the loose units of one pack).
bool IsPackSize(const QString &field);

// The text shown for a value of that kind; `pack` is the row's pack size for
// loose units. Null shows as 0, a missing money as 0.00, a missing date blank.
QString ColumnText(ColumnKind kind, const QVariant &value, double pack = 1);

// True for kinds whose figures line up on the right.
bool IsRightAligned(ColumnKind kind);

} // namespace qm
