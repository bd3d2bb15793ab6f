/*
 * Shared database helpers count, look up, number and sum rows, fill id-and-name lists, and stamp
 * documents so a save can detect a change made elsewhere. Each statement is assembled with
 * QString::arg from the caller's fragments and run through Query or scalar with the caller's
 * binds. The grid and formatting code uses the pure text and number helpers kept beside them:
 * cellText, SpelledAsInStatement, RoundHalfAway and Val.
 */
#include "common/helpers.h"
#include <QRegularExpression>
#include "db/query.h"
#include "db/transaction.h"
#include <QDate>
#include <QTime>
#include <QCryptographicHash>
#include <QSqlRecord>
#include <cmath>
#include <limits>

namespace qm {

qint64 CountRecords(const QSqlDatabase &db, const QString &table, const QString &condition,
                    const QVariantList &binds)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition), binds)
        .toLongLong();
}

QVariant LookupValue(const QSqlDatabase &db, const QString &table, const QString &field,
                     const QString &condition, const QVariantList &binds)
{
    // A failed look-up must not spoil the caller's unit of work.
    QVariant v;
    tryStep(db, [&] {
        Query q(db);
        q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(field, table, condition), binds);
        if (q.next())
            v = q.value(0).isNull() ? QVariant(QMetaType(QMetaType::QString)) : q.value(0);
    });
    return v;
}

static qint64 nextAfter(const QVariant &largest)
{
    if (largest.isNull() || !largest.isValid())
        return 1;
    bool ok = false;
    const double v = largest.toDouble(&ok);
    // The largest value is floored before one is added: 41.7 gives 42, and a text that does not
    // read as a number gives 1.
    return ok ? static_cast<qint64>(std::floor(v)) + 1 : 1;
}

qint64 NextNumber(const QSqlDatabase &db, const QString &table, const QString &field)
{
    return nextAfter(scalar(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(field, table)));
}

qint64 NextNumberWhere(const QSqlDatabase &db, const QString &table, const QString &field,
                       const QString &condition, const QVariantList &binds)
{
    return nextAfter(scalar(db, QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3").arg(field, table, condition),
                            binds));
}

double SumColumn(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    Query q(db);
    q.exec(sql, binds);
    double total = 0;
    while (q.next()) {
        const QVariant v = q.value(0);
        if (v.isNull())
            continue;
        bool ok = false;
        // Texts are trimmed before reading, and a value that still does not read is skipped
        // instead of stopping the sum.
        const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                          : v.toDouble(&ok);
        if (ok)
            total += d;
    }
    return total;
}

QList<ListEntry> ListEntries(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                             bool twoColumns, bool blankFirst)
{
    QList<ListEntry> entries;
    Query q(db);
    q.exec(sql, binds);
    const bool second = twoColumns && q.columnCount() > 1;
    while (q.next()) {
        // The blank entry is added only when the first row arrives, so an empty result stays
        // empty.
        if (entries.isEmpty() && blankFirst)
            entries.append({QStringLiteral("  "), QVariant()});
        const QVariant id = q.value(0);
        QString text = cellText(id);
        // When two columns are asked for but the statement returns one, the six spaces are still
        // appended with nothing after them.
        if (twoColumns)
            text += QStringLiteral("      ") + (second ? q.value(1).toString() : QString());
        entries.append({text, id});
    }
    return entries;
}

QString UserNameOf(const QString &column)
{
    return QStringLiteral("COALESCE((SELECT USR.Name FROM USR WHERE USR.UID = %1), CAST(%1 AS TEXT))").arg(column);
}

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("0");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary-fraction noise: 0.30000000000000004 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString SpelledAsInStatement(const QString &field, const QString &sql)
{
    // An upper-case letter means the driver kept the statement's spelling, so there is nothing to
    // look for.
    if (field != field.toLower())
        return field;  // already as written (SQLite, or a quoted alias)
    // The select list: from the first SELECT to its FROM outside brackets.
    const qsizetype start = sql.indexOf(QLatin1String("SELECT"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return field;
    static const QRegularExpression word(QStringLiteral("\\b(AS\\s+)?\"?([A-Za-z_][A-Za-z0-9_]*)\"?|[()]"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Bracket depth keeps a FROM inside a sub-select or function call from ending the scan. The
    // scan starts just past the six letters of SELECT.
    int depth = 0;
    QString found;
    for (auto it = word.globalMatch(sql, start + 6); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("(")) {
            ++depth;
            continue;
        }
        if (m.captured(0) == QLatin1String(")")) {
            --depth;
            continue;
        }
        const QString name = m.captured(2);
        // A FROM after AS is an alias, not the end of the select list.
        if (depth == 0 && m.captured(1).isEmpty() && name.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0)
            break;
        if (name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        found = name;
        // A bare match is remembered but the scan goes on, because an AS alias wins: for "total"
        // in SELECT SUM(x) AS Total FROM t, the result is "Total".
        if (!m.captured(1).isEmpty())
            return found;  // an alias names the column
    }
    return found.isEmpty() ? field : found;
}

double RoundHalfAway(double value, int places)
{
    // The hair is a few units of the last place, so 1.005 (stored as
    // 1.00499999...) still rounds up, and a large whole balance never moves.
    const double scale = std::pow(10.0, places);
    // Rounding the magnitude and restoring the sign with copysign sends halves away from zero on
    // both sides.
    const double scaled = std::abs(value) * scale;
    return std::copysign(std::round(scaled + scaled * 16 * std::numeric_limits<double>::epsilon()) / scale, value);
}

double Val(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    // The pattern takes a sign and digits with an optional point, but no exponent: " 7 items"
    // reads 7 and "1e5" reads 1.
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0;
}

GridQuery SectionList()
{
    return {QStringLiteral("SELECT SecID, SectionName FROM Sections ORDER BY SecID"), {}};
}

GridQuery ShiftList()
{
    return {QStringLiteral("SELECT SIT, ShiftName, Ftime, ToTime FROM Shifts ORDER BY SIT"), {}};
}

QByteArray DocumentStamp(const QSqlDatabase &db, const QList<GridQuery> &parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const GridQuery &part : parts) {
        Query q(db);
        q.exec(part.sql, part.binds);
        const int columns = q.columnCount();
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const QVariant v = q.value(c);
                // Null and an empty text differ; a unit separator keeps "1","23" from "12","3".
                hash.addData(v.isNull() ? QByteArrayView("\x01N") : QByteArrayView(v.toString().toUtf8()));
                hash.addData(QByteArrayView("\x1f"));
            }
            hash.addData(QByteArrayView("\x1e"));
        }
        // The row count and a group separator close each statement, so an empty statement still
        // changes the digest and a row moved between statements is noticed.
        hash.addData(QByteArray::number(rows));
        hash.addData(QByteArrayView("\x1d"));
    }
    return hash.result();
}

QString ChangedElsewhereMessage(const QString &document)
{
    return QStringLiteral("%1 was changed, saved over or deleted on another workstation after you opened it; nothing was saved. "
                          "Open it again to see it as it is now.")
        .arg(document);
}

} // namespace qm
