/*
 * Maps a field or alias name to a grid heading and a ColumnKind, and turns a cell's QVariant into
 * the text shown for that kind. ColumnOf looks the trimmed, lower-cased name up in a table built
 * on first use. ColumnText picks a writer by kind: number, moment, dayText, timeText and isSet
 * read whatever type the driver returned, and the shared MoneyText, QuantityText, PacksUnitsText,
 * DateText and TimeText write it. A value that cannot be read as its kind shows as its raw text.
 * IsRightAligned and IsPackSize let grids choose alignment and find the pack size a LooseUnits
 * cell needs.
 */
#include "common/columns.h"
#include "common/format.h"
#include "common/helpers.h"
#include <QDateTime>
#include <QHash>

namespace qm {

namespace {

using K = ColumnKind;

// Fields of the schema and the aliases of the grids' statements, by lower-case
// name, with the words the screens' labels use.
const QHash<QString, Column> &dictionary()
{
    // The table is built by this lambda on the first call, and C++ runs that initialisation once
    // even when threads race; later calls share it read-only.
    static const QHash<QString, Column> columns = [] {
        QHash<QString, Column> c;
        // Each listed name becomes a key with the same heading and kind. Keys must be lower case
        // because ColumnOf lowers the name first, and QHash::insert replaces, so a name added
        // twice keeps its last entry.
        auto add = [&c](std::initializer_list<const char *> fields, const char *heading, K kind = K::Text) {
            for (const char *f : fields)
                c.insert(QString::fromLatin1(f), Column{QString::fromLatin1(heading), kind});
        };
        // Numbers of rows and documents
        add({"sno", "nbr"}, "S.No");
        add({"invno"}, "Inv No.");
        add({"qtno"}, "QT#");
        add({"crd"}, "Card No.");
        add({"iid"}, "Issue No.");
        add({"csno"}, "C.No");
        add({"cntno"}, "Count No.");
        add({"refno"}, "Ref. No.");
        add({"ctid"}, "C.ID");
        add({"ordid"}, "Order ID");
        add({"sit"}, "Shift ID");
        add({"secid"}, "Section ID");
        add({"unid"}, "Unit ID");
        add({"tno"}, "Table No.");
        add({"wid", "sid", "bsno", "uid"}, "ID");
        add({"ehead", "hd"}, "Head");
        // Names and texts
        add({"mcode", "code"}, "Code");
        add({"mname"}, "Menu Item");
        // A key may hold a space or a point, as here and in "s.rate" or "net amount", and must
        // match the statement's alias exactly once lower-cased.
        add({"item name"}, "Item Name");
        add({"name", "hname"}, "Name");
        add({"categname", "category"}, "Category");
        add({"ordertype", "orders"}, "Order Type");
        add({"tablename", "tablen"}, "Table");
        add({"waitername", "waiter"}, "Waiter");
        add({"shiftname"}, "Shift");
        add({"sectionname"}, "Section");
        add({"unitname"}, "Unit");
        add({"remarks"}, "Remarks");
        add({"details", "detail"}, "Details");
        add({"location"}, "Location");
        add({"contact", "contactno"}, "Contact");
        add({"address"}, "Address");
        add({"email"}, "Email");
        add({"bankacc"}, "Bank Account");
        add({"accno"}, "Account No.");
        add({"actitle"}, "Account Title");
        add({"login"}, "Login");
        add({"usr", "username"}, "User");
        add({"action"}, "Action");
        add({"reason"}, "Reason");
        add({"workstation", "compn"}, "Workstation");
        add({"place"}, "Place");
        add({"state"}, "State");
        // Days and times
        add({"dat", "dated", "idat", "csdate"}, "Date", K::Date);
        add({"postdat"}, "Posted", K::Date);
        add({"invtime", "etime", "ptime", "itime"}, "Time", K::Time);
        // Money
        add({"stp", "rate", "s.rate", "sprice"}, "Rate", K::Money);
        add({"cost", "costp"}, "Cost", K::Money);
        add({"total", "ntotal"}, "Total", K::Money);
        add({"sts", "stax"}, "STS", K::Money);
        add({"srch", "servicech"}, "Service", K::Money);
        add({"disc"}, "Discount", K::Money);
        add({"rec"}, "Received", K::Money);
        add({"net", "nt", "net amount"}, "Net Amount", K::Money);
        add({"netsale"}, "Net Sale", K::Money);
        add({"difference"}, "Difference", K::Money);
        add({"amount"}, "Amount", K::Money);
        add({"deposite"}, "Deposite", K::Money);
        add({"withdrawal"}, "Withdrawal", K::Money);
        add({"bal", "balance"}, "Balance", K::Money);
        add({"billtot"}, "Bill Total", K::Money);
        add({"credit"}, "Credit", K::Money);
        add({"debit"}, "Debit", K::Money);
        add({"pvalue"}, "Purchase Value", K::Money);
        add({"issuevalue"}, "Issue Value", K::Money);
        add({"varvalue"}, "Variance Value", K::Money);
        // Quantities
        add({"qty", "qt", "sold.qty"}, "Qty", K::Quantity);
        add({"units"}, "Units", K::Quantity);
        add({"invoices"}, "Invoices", K::Quantity);
        add({"persons"}, "Persons", K::Quantity);
        add({"opqty"}, "Opening Qty", K::Quantity);
        add({"opunits"}, "Opening Units", K::Quantity);
        add({"minqty"}, "Min. Qty", K::Quantity);
        add({"reorderqty"}, "Reorder Qty", K::Quantity);
        add({"qtypurch"}, "Purchased Qty", K::Quantity);
        add({"unitpurch"}, "Purchased Units", K::Quantity);
        add({"qtyissue"}, "Issued Qty", K::Quantity);
        add({"unitissue"}, "Issued Units", K::Quantity);
        add({"qtypu"}, "Qty/Unit", K::Quantity);
        add({"perrec"}, "Qty/Recp", K::Quantity);
        add({"unt"}, "Unit", K::Quantity);
        add({"pack"}, "Pack", K::Quantity);
        add({"unitdiv"}, "Per Unit Qty", K::Quantity);
        // This is a percentage, but it is written as a quantity, so it keeps its own decimals
        // instead of being rounded to money places.
        add({"stsvalue"}, "STS Rate (%)", K::Quantity);
        // This is the only LooseUnits field, so ColumnText needs the row's pack size to split it.
        add({"pqty"}, "Present Qty", K::LooseUnits);
        add({"varpct"}, "Variance %", K::Quantity);
        // A count's figures, written as packs/units by the logic
        add({"expected"}, "Expected");
        add({"counted"}, "Counted");
        add({"variance"}, "Variance");
        add({"recipeuse"}, "Recipe Use");
        add({"consumed"}, "Consumed");
        add({"wasted"}, "Wasted");
        // Flags
        add({"locked"}, "Locked", K::YesBlank);
        add({"cancelled"}, "Cancelled", K::Cancelled);
        return c;
    }();
    return columns;
}

// Null is not set. A text is set when it reads true, t or yes in any case, or starts with a
// non-zero number: " Yes " and "1" are set, "no" and "0.0" are not. Other types are set when
// non-zero or true.
bool isSet(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("yes") || Val(t) != 0;
    }
    return v.toDouble() != 0 || v.toBool();
}

// A number from any type the drivers return; false for text that is not one.
bool number(const QVariant &v, double &out)
{
    if (v.isNull()) {
        out = 0;
        return true;
    }
    // Text is tried first, trimmed, so " 12.5 " reads. Only a non-string type falls back to
    // QVariant's conversion, so "abc" stays unread and shows as it is.
    bool ok = false;
    out = v.toString().trimmed().toDouble(&ok);
    if (!ok && v.typeId() != QMetaType::QString)
        out = v.toDouble(&ok);
    return ok;
}

// A date is taken at midnight. A text is tried as ISO, then with the space between day and time
// turned into T, then by its first ten characters as an ISO day at midnight; if none of these
// reads, the result is invalid.
QDateTime moment(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString t = v.toString().trimmed();
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(QString(t).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
    return at;
}

QString dayText(const QVariant &v)
{
    const QDateTime at = moment(v);
    if (!at.isValid())
        return v.toString();
    // A value at exactly midnight shows the day alone, so it looks the same as a date-only value.
    if (at.time() == QTime(0, 0))
        return DateText(at.date());
    return DateText(at.date()) + QLatin1Char(' ') + TimeText(at.time());
}

QString timeText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QTime)
        return TimeText(v.toTime());
    if (v.typeId() == QMetaType::QDateTime)
        return TimeText(v.toDateTime().time());
    const QString t = v.toString().trimmed();
    QTime time = QTime::fromString(t, Qt::ISODateWithMs);
    // A text that is not a bare time takes its time from moment, so a text holding only a day
    // yields midnight.
    if (!time.isValid())
        time = moment(v).time();
    // An empty text, or one neither reader understands, is returned unchanged.
    return time.isValid() && !t.isEmpty() ? TimeText(time) : v.toString();
}

} // namespace

Column ColumnOf(const QString &field)
{
    // The name is trimmed and lowered to match the keys, but an unknown field keeps its own
    // untrimmed spelling as its heading.
    const auto it = dictionary().constFind(field.trimmed().toLower());
    return it != dictionary().constEnd() ? it.value() : Column{field, ColumnKind::Text};
}

bool IsPackSize(const QString &field)
{
    const QString f = field.toLower();
    return f == QLatin1String("pack") || f == QLatin1String("unitdiv");
}

QString ColumnText(ColumnKind kind, const QVariant &value, double pack)
{
    double n = 0;
    switch (kind) {
    case ColumnKind::Money:
        return number(value, n) ? MoneyText(n) : value.toString();
    case ColumnKind::Quantity:
        return number(value, n) ? QuantityText(n) : value.toString();
    case ColumnKind::LooseUnits:
        // A pack of 0 or below counts as one unit: 2500 with no pack size gives 2500 packs and 0
        // left, "2500/0".
        return number(value, n) ? PacksUnitsText(n, pack) : value.toString();
    case ColumnKind::Date:
        return value.isNull() ? QString() : dayText(value);
    case ColumnKind::Time:
        return value.isNull() ? QString() : timeText(value);
    case ColumnKind::YesBlank:
        return isSet(value) ? QStringLiteral("Yes") : QString();
    case ColumnKind::Cancelled:
        return isSet(value) ? QStringLiteral("Cancelled") : QString();
    case ColumnKind::Text:
        break;
    }
    // Even a Text column writes date and time values in the shared formats rather than the
    // driver's own form.
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return dayText(value);
    case QMetaType::QTime:
        return TimeText(value.toTime());
    default:
        break;
    }
    // cellText writes Null as "0" and a double with at most 15 significant digits.
    const QString text = cellText(value);
    // The program stores these where a remark was left blank.
    if (text == QLatin1String("..") || text == QLatin1String("..."))
        return {};
    return text;
}

bool IsRightAligned(ColumnKind kind)
{
    return kind == ColumnKind::Money || kind == ColumnKind::Quantity || kind == ColumnKind::LooseUnits;
}

} // namespace qm
