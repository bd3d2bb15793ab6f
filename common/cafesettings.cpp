/*
 * Reads and writes each installation setting as one cell of the Info table, addressed by the row's
 * NBR and a value column. text and setText carry every read and write. Flags are stored as "1" or
 * "0", the last run date as ISO text, and counts as numbers that fall back to a default when read.
 * ensureRows adds whichever of rows 1 to 6 are missing, while rows 7 to 10 are inserted by their
 * setters on the first write. The insert is needed because an UPDATE that matches no row changes
 * nothing.
 */
#include "common/cafesettings.h"
#include "common/money.h"
#include "common/helpers.h"
#include "db/query.h"

namespace qm {

// The column names are the program's own constants, never a user's text.
QString CafeSettings::text(int row, const char *column) const
{
    return LookupValue(m_db, QStringLiteral("Info"), QLatin1String(column), QStringLiteral("NBR = ?"), {row}).toString();
}

void CafeSettings::setText(int row, const char *column, const QString &value) const
{
    // The value and the row are bound as parameters; only the column name is placed in the SQL
    // text.
    execute(m_db, QStringLiteral("UPDATE Info SET %1 = ? WHERE NBR = ?").arg(QLatin1String(column)), {value, row});
}

QString CafeSettings::cafeName() const { return text(1, "Valu1"); }
void CafeSettings::setCafeName(const QString &name) const { setText(1, "Valu1", name); }
QString CafeSettings::address() const { return text(2, "Valu1"); }
void CafeSettings::setAddress(const QString &address) const { setText(2, "Valu1", address); }
QString CafeSettings::phone() const { return text(3, "Valu1"); }
void CafeSettings::setPhone(const QString &phone) const { setText(3, "Valu1", phone); }

QDate CafeSettings::lastRunDate() const
{
    // An empty or malformed cell gives an invalid QDate.
    return QDate::fromString(text(3, "Valu3").trimmed(), Qt::ISODate);
}

void CafeSettings::setLastRunDate(const QDate &day) const { setText(3, "Valu3", day.toString(Qt::ISODate)); }
QString CafeSettings::adminPassword() const { return text(4, "Valu3"); }
void CafeSettings::setAdminPassword(const QString &hash) const { setText(4, "Valu3", hash); }
// Only "1" after trimming counts as true; NULL, empty or "0" all read as false.
bool CafeSettings::laserPrinter() const { return text(4, "Valu2").trimmed() == QLatin1String("1"); }
void CafeSettings::setLaserPrinter(bool laser) const { setText(4, "Valu2", laser ? QStringLiteral("1") : QStringLiteral("0")); }
bool CafeSettings::viewOnScreen() const { return text(5, "Valu1").trimmed() == QLatin1String("1"); }
void CafeSettings::setViewOnScreen(bool view) const { setText(5, "Valu1", view ? QStringLiteral("1") : QStringLiteral("0")); }
// The value is trimmed on read, while setBackupFolder stores the text exactly as given.
QString CafeSettings::backupFolder() const { return text(6, "Valu3").trimmed(); }
void CafeSettings::setBackupFolder(const QString &folder) const { setText(6, "Valu3", folder); }

QString CafeSettings::taxRegistration() const { return text(7, "Valu1").trimmed(); }

void CafeSettings::setTaxRegistration(const QString &line) const
{
    // A row of this program's own after the six the database was made with.
    if (CountRecords(m_db, QStringLiteral("Info"), QStringLiteral("NBR = 7")) == 0)
        execute(m_db, QStringLiteral("INSERT INTO Info (NBR, Des1) VALUES (7, 'Tax Registration')"));
    // Stored trimmed, so a line of only spaces reads back as empty.
    setText(7, "Valu1", line.trimmed());
}

int CafeSettings::backupsKept() const
{
    bool ok = false;
    const int n = text(8, "Valu1").trimmed().toInt(&ok);
    // Example: "abc", "0" or "-5" all read as 30, and "12" reads as 12.
    return ok && n > 0 ? n : DefaultBackupsKept;
}

void CafeSettings::setBackupsKept(int count) const
{
    if (CountRecords(m_db, QStringLiteral("Info"), QStringLiteral("NBR = 8")) == 0)
        execute(m_db, QStringLiteral("INSERT INTO Info (NBR, Des1) VALUES (8, 'Backups Kept')"));
    // Also clamped on write, so a count of 0 is stored as "1".
    setText(8, "Valu1", QString::number(qMax(1, count)));
}

int CafeSettings::moneyDecimals() const
{
    // toInt gives 0 for text it cannot parse, and any count that IsMoneyDecimals rejects also
    // reads as 0.
    const int n = text(9, "Valu1").trimmed().toInt();
    return IsMoneyDecimals(n) ? n : 0;
}

void CafeSettings::setMoneyDecimals(int decimals) const
{
    if (CountRecords(m_db, QStringLiteral("Info"), QStringLiteral("NBR = 9")) == 0)
        execute(m_db, QStringLiteral("INSERT INTO Info (NBR, Des1) VALUES (9, 'Money Decimals')"));
    setText(9, "Valu1", QString::number(IsMoneyDecimals(decimals) ? decimals : 0));
}

bool CafeSettings::clearTables() const { return text(10, "Valu1").trimmed() == QLatin1String("1"); }

void CafeSettings::setClearTables(bool on) const
{
    if (CountRecords(m_db, QStringLiteral("Info"), QStringLiteral("NBR = 10")) == 0)
        execute(m_db, QStringLiteral("INSERT INTO Info (NBR, Des1) VALUES (10, 'Clear Tables')"));
    setText(10, "Valu1", on ? QStringLiteral("1") : QStringLiteral("0"));
}

void CafeSettings::ensureRows() const
{
    // Only NBR is inserted and every value is left NULL, which is the condition applyPrintDefaults
    // looks for.
    for (int nbr = 1; nbr <= 6; ++nbr)
        if (CountRecords(m_db, QStringLiteral("Info"), QStringLiteral("NBR = ?"), {nbr}) == 0)
            execute(m_db, QStringLiteral("INSERT INTO Info (NBR) VALUES (?)"), {nbr});
}

void CafeSettings::applyPrintDefaults() const
{
    // IS NULL limits the defaults to cells that were never written, so a stored "0" stays. The
    // description column is labelled in the same statement.
    execute(m_db, QStringLiteral("UPDATE Info SET Des2 = 'Inv Print Option', Valu2 = '1' WHERE NBR = 4 AND Valu2 IS NULL"));
    execute(m_db, QStringLiteral("UPDATE Info SET Des1 = 'Inv Print Direct', Valu1 = '1' WHERE NBR = 5 AND Valu1 IS NULL"));
}

} // namespace qm
