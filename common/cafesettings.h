#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace qm {

// The installation's settings, kept for every workstation in the rows of the
// Info table, each read and written under the name of what it holds. All
// throw SqlError.
class CafeSettings {
public:
    explicit CafeSettings(const QSqlDatabase &db) : m_db(db) {}

    QString cafeName() const;               // row 1 Valu1
    void setCafeName(const QString &name) const;
    QString address() const;                // row 2 Valu1
    void setAddress(const QString &address) const;
    QString phone() const;                  // row 3 Valu1: the contact line
    void setPhone(const QString &phone) const;
    QDate lastRunDate() const;              // row 3 Valu3: the last start of day
    void setLastRunDate(const QDate &day) const;
    QString adminPassword() const;          // row 4 Valu3: the administrator password's hash
    void setAdminPassword(const QString &hash) const;
    bool laserPrinter() const;              // row 4 Valu2: 1 laser, else thermal
    void setLaserPrinter(bool laser) const;
    bool viewOnScreen() const;              // row 5 Valu1: 1 view on screen, else print directly
    void setViewOnScreen(bool view) const;
    QString backupFolder() const;           // row 6 Valu3
    void setBackupFolder(const QString &folder) const;
    // Row 7 Valu1: the tax registration line of the printed invoice and
    // purchase card; empty when the café has none (the line then takes no room).
    QString taxRegistration() const;
    void setTaxRegistration(const QString &line) const;
    // Row 8 Valu1: how many of the newest backups the backup folder keeps
    // after each day's backup; DefaultBackupsKept when not set.
    static constexpr int DefaultBackupsKept = 30;
    int backupsKept() const;
    void setBackupsKept(int count) const;

    // Row 9 Valu1: how many decimals the café's money has (0, 2 or 3); 0,
    // whole amounts, when not set.
    int moneyDecimals() const;
    void setMoneyDecimals(int decimals) const;

    // Row 10 Valu1: 1 when paid tables wait on the table map to be cleared
    // by hand; off when not set.
    bool clearTables() const;
    void setClearTables(bool on) const;

    // Adds the rows 1 to 6 that are missing, empty.
    void ensureRows() const;
    // Laser printer and view on screen where nothing is chosen yet.
    void applyPrintDefaults() const;

private:
    QString text(int row, const char *column) const;
    void setText(int row, const char *column, const QString &value) const;
    QSqlDatabase m_db;
};

} // namespace qm
