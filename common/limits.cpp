/*
 * Checks figures against a FigureRange and writes the refusal text; a refusal function returns an
 * empty text when the figure is acceptable.
 */
#include "common/limits.h"
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace qm {

bool InRange(double value, const FigureRange &range)
{
    // NaN and infinities are refused whatever the bounds.
    return std::isfinite(value) && value >= range.low && value <= range.high;
}

bool IsWholeInRange(double value, const FigureRange &range)
{
    return InRange(value, range) && value == std::trunc(value);
}

QString RangeMessage(const QString &field, const FigureRange &range, bool whole)
{
    const QLocale english(QLocale::English);
    // The bounds are written with English separators, and without decimals when whole: 0 to 5000
    // with 2 decimals reads "from 0.00 to 5,000.00".
    return QStringLiteral("%1 must be %2 from %3 to %4.")
        .arg(field, whole ? QStringLiteral("a whole number") : QStringLiteral("a number"),
             english.toString(range.low, 'f', whole ? 0 : range.decimals),
             english.toString(range.high, 'f', whole ? 0 : range.decimals));
}

QString RangeRefusal(const QString &field, double value, const FigureRange &range)
{
    return InRange(value, range) ? QString() : RangeMessage(field, range);
}

QString WholeRangeRefusal(const QString &field, double value, const FigureRange &range)
{
    return IsWholeInRange(value, range) ? QString() : RangeMessage(field, range, true);
}

bool ParseWholeNumber(const QString &text, const FigureRange &range, qint64 &value)
{
    // At most 18 digits keeps every accepted text within qint64, so toLongLong cannot overflow.
    static const QRegularExpression whole(QStringLiteral("^\\s*[-+]?\\d{1,18}\\s*$"));
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 read = text.trimmed().toLongLong(&ok);
    if (!ok || !IsWholeInRange(double(read), range))
        return false;
    value = read;
    return true;
}

} // namespace qm
