#pragma once
#include <QSqlDatabase>
#include <QString>
#include <array>

namespace qm {

// The rights sections, numbered as UsrRight.Sect stores them.
enum class RightsSection {
    Purchase = 1, SaleInvoice, StockIssue, MenuItems, Bank, SaleMasters, Employee, Extra, PurchaseMasters, StockCount,
};
inline constexpr int kRightsSections = 10;

// The rights flags of one rights section.
struct SectionRight {
    bool Acc1 = false;
    bool SV = false;
    bool EDT = false;
    bool DLT = false;
    bool RPT = false;
    // Refunds of received invoices; only the sale invoice's section has it
    // (the rights row's eighth column).
    bool Refund = false;
};

// The program's globals, one object for the whole run.
class Session {
public:
    static Session &instance();

    // The one shared connection.
    QSqlDatabase Conn() const;
    QString connectionName = QStringLiteral("Conn");

    bool IsServer = true;
    QString SysFolder;      // the workstation folder, with a trailing "/"
    QString ComputerName;

    int CurrentUserID = 0;
    QString CurrentUserName;
    QString CurrentUserPassword;  // the stored hash, never the typed text
    std::array<SectionRight, kRightsSections> SectionRights{};

    QString CafeName;
    QString CafeAddress;
    QString CafePhone;
    QString AdminPassword;  // the stored hash
    QString CurrentShift;   // as the screens show it
    int CurrentShiftNo = 0; // its number; 0 before one is worked out (the program's own shift 1 is used)
    bool LinkServer = false;
    // The main window's invoice printing options as this workstation shows them.
    bool LaserPrinter = true;
    bool PrintDirect = false;

    // Rights of section 1..kRightsSections.
    const SectionRight &rights(int section) const { return SectionRights.at(section - 1); }
    const SectionRight &rights(RightsSection section) const { return rights(int(section)); }
    // A manager holds SV, EDT, DLT and RPT of section 6.
    bool isManager() const;
    // Back to the state before any sign-in.
    void reset();
};

} // namespace qm
