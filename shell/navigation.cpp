/*
 * Holds the shell's navigation as fixed tables: the top menus, the menu entries under them, the
 * toolbar buttons and the dashboard buttons. Each table is built once, on first use, and returned
 * by reference. An entry pairs a Command with a Screen and a tab and carries a Right made with
 * need(), or none; allows() checks that Right against the session's rights for its section.
 * menuEntries names its top menu by the TopMenu objectName, so the two tables must use the same
 * names.
 */
#include "shell/navigation.h"

namespace qm {

// Passes when every flag set in r.flags is also true in the session's right for r.section; flags
// that are not asked for are never looked at. For need(SaleInvoice, SV | EDT | RPT), flags is 2 +
// 4 + 16 = 22, so SV, EDT and RPT must be true, while Acc1 and DLT may have any value.
bool allows(const Session &s, const Right &r)
{
    // A section outside 1..kRightsSections, such as the 0 of `none` or a negative number, needs
    // nothing, so the right passes.
    if (r.section < 1 || r.section > kRightsSections)
        return true;
    const SectionRight &f = s.rights(r.section);
    // Each term reads: either the flag is not asked for, or the section grants it.
    return (!(r.flags & Right::Acc1) || f.Acc1) && (!(r.flags & Right::SV) || f.SV)
           && (!(r.flags & Right::EDT) || f.EDT) && (!(r.flags & Right::DLT) || f.DLT)
           && (!(r.flags & Right::RPT) || f.RPT);
}

namespace {
// Section 0 with no flags, so allows() returns true at the range check.
constexpr Right none{};
using RS = RightsSection;
// Casts the scoped section to int for Right; flags are OR-ed Right::Flag values, e.g. SV | EDT |
// DLT | RPT gives 30 for Manage Invoice.
constexpr Right need(RightsSection section, unsigned flags) { return Right{int(section), flags}; }
using F = Right::Flag;
using C = Command;
using S = Screen;
using G = Gate;
} // namespace

// Only the last menu has needsSignIn set to false, so it stays usable before anyone signs in,
// while the other six wait for a sign-in.
const QList<TopMenu> &topMenus()
{
    static const QList<TopMenu> menus{
        {"mnuGeneral", "General", true},   {"mnuMaster", "Master", true},     {"mnuStock", "Stock", true},
        {"mnuReports", "Reports", true},   {"mnuSale", "Sale", true},         {"mnuDatabase", "Database", true},
        {"mnuTolvexSoft", "TolvexSoft", false},
    };
    return menus;
}

const QList<MenuEntry> &menuEntries()
{
    // Fields follow MenuEntry: objectName, caption, top menu, submenu caption, command, screen,
    // tab, right, gate, separator flag, shortcut. Several entries open one screen on different
    // tabs: Suppliers opens PurchaseRelated at tab 1 and Stock Items at tab 3, and Stock Item Flow
    // and Trace share StockFlow at tabs 0 and 1. Entries with the same submenu caption, such as
    // the Print Invoice on pair, sit together in that submenu. Supplier Ledger alone uses
    // ActOnlyWith, so it stays enabled but does nothing without Purchase Acc1. Clear Invoice is
    // the only entry with a shortcut.
    static const QList<MenuEntry> entries{
        {"mnuCafeInfo", "&Cafe Information", "mnuGeneral", nullptr, C::Open, S::CafeInformation, 0, none, G::Always, false, nullptr},
        {"mnuAdmin", "&Admin Section", "mnuGeneral", nullptr, C::Open, S::AdminSection, 0, none, G::Always, false, nullptr},
        {"mnuChangeLogin", "&Change User Login", "mnuGeneral", nullptr, C::Open, S::ChangePassword, 0, none, G::Always, false, nullptr},
        {"mnuOptions", "&Options", "mnuGeneral", nullptr, C::Open, S::Options, 0, none, G::Always, true, nullptr},
        {"mnuExit", "&Exit", "mnuGeneral", nullptr, C::Exit, S::None, 0, none, G::Always, true, nullptr},

        {"mnuAddSections", "Add Sections", "mnuMaster", "Purchase Related", C::Open, S::PurchaseRelated, 0, need(RS::PurchaseMasters, F::SV), G::Enable, false, nullptr},
        {"mnuSuppliers", "Suppliers", "mnuMaster", "Purchase Related", C::Open, S::PurchaseRelated, 1, need(RS::PurchaseMasters, F::SV), G::Enable, false, nullptr},
        {"mnuStockUnits", "Stock Units", "mnuMaster", "Purchase Related", C::Open, S::PurchaseRelated, 2, need(RS::PurchaseMasters, F::SV), G::Enable, false, nullptr},
        {"mnuStockItems", "Stock Items", "mnuMaster", "Purchase Related", C::Open, S::PurchaseRelated, 3, need(RS::PurchaseMasters, F::SV), G::Enable, false, nullptr},
        {"mnuCategory", "Category", "mnuMaster", "Sale Related", C::Open, S::SaleRelated, 0, need(RS::SaleMasters, F::RPT), G::Enable, false, nullptr},
        {"mnuOrderType", "Order Type", "mnuMaster", "Sale Related", C::Open, S::SaleRelated, 1, need(RS::SaleMasters, F::RPT), G::Enable, false, nullptr},
        {"mnuShifts", "Shifts", "mnuMaster", "Sale Related", C::Open, S::SaleRelated, 2, need(RS::SaleMasters, F::RPT), G::Enable, false, nullptr},
        {"mnuTableNames", "Table Names", "mnuMaster", "Sale Related", C::Open, S::SaleRelated, 3, need(RS::SaleMasters, F::RPT), G::Enable, false, nullptr},
        {"mnuWaiters", "Waiters", "mnuMaster", "Sale Related", C::Open, S::SaleRelated, 4, need(RS::SaleMasters, F::RPT), G::Enable, false, nullptr},
        {"mnuMenuItems", "Menu Items", "mnuMaster", "Sale Related", C::Open, S::SaleRelated, 5, need(RS::SaleMasters, F::RPT), G::Enable, false, nullptr},
        {"mnuPayMethods", "Payment Methods", "mnuMaster", "Sale Related", C::Open, S::SaleRelated, 6, need(RS::SaleMasters, F::RPT), G::Enable, false, nullptr},
        {"mnuBank", "Bank", "mnuMaster", nullptr, C::Open, S::Bank, 0, need(RS::Bank, F::RPT), G::Enable, true, nullptr},
        {"mnuExpenses", "Expenses", "mnuMaster", nullptr, C::Open, S::Expenses, 0, need(RS::Extra, F::RPT), G::Enable, false, nullptr},

        {"mnuStockPurchase", "Stock Purchase", "mnuStock", nullptr, C::Open, S::StockPurchase, 0, need(RS::Purchase, F::RPT), G::Enable, false, nullptr},
        {"mnuPurchaseView", "Purchase View", "mnuStock", nullptr, C::Open, S::PurchaseView, 0, need(RS::Purchase, F::RPT), G::Enable, false, nullptr},
        {"mnuStockIssue", "Stock Issue", "mnuStock", nullptr, C::Open, S::StockIssue, 0, need(RS::StockIssue, F::RPT), G::Enable, true, nullptr},
        {"mnuStockIssueView", "Stock Issue View", "mnuStock", nullptr, C::Open, S::StockIssueView, 0, need(RS::StockIssue, F::RPT), G::Enable, false, nullptr},
        {"mnuConsumption", "Consumption/Waistage", "mnuStock", nullptr, C::Open, S::Consumption, 0, none, G::Always, true, nullptr},
        {"mnuConsumptionView", "Consuption view", "mnuStock", nullptr, C::Open, S::ConsumptionView, 0, none, G::Always, false, nullptr},
        {"mnuRecipeSetting", "Recipe Setting", "mnuStock", nullptr, C::Open, S::RecipeSetting, 0, none, G::Always, true, nullptr},
        {"mnuRecipeView", "Recipe View", "mnuStock", nullptr, C::Open, S::RecipeView, 0, none, G::Always, false, nullptr},
        {"mnuStockCount", "Stock Count", "mnuStock", nullptr, C::Open, S::StockCount, 0, need(RS::StockCount, F::RPT), G::Enable, true, nullptr},
        {"mnuStockVariance", "Stock Variance", "mnuStock", nullptr, C::Open, S::StockVariance, 0, need(RS::StockCount, F::RPT), G::Enable, false, nullptr},

        {"mnuSupplierLedger", "Supplier Ledger", "mnuReports", nullptr, C::Open, S::SupplierLedger, 0, need(RS::Purchase, F::Acc1), G::ActOnlyWith, false, nullptr},
        {"mnuStockItemFlow", "Stock Item Flow", "mnuReports", nullptr, C::Open, S::StockFlow, 0, need(RS::Purchase, F::RPT), G::Enable, false, nullptr},
        {"mnuStockItemTrace", "Stock Item Trace ", "mnuReports", nullptr, C::Open, S::StockFlow, 1, need(RS::Purchase, F::RPT), G::Enable, false, nullptr},
        {"mnuStockQtyAmount", "Stock Qty Amount", "mnuReports", nullptr, C::Open, S::StockQtyAmount, 0, none, G::Always, true, nullptr},
        {"mnuLowStock", "Low Stock", "mnuReports", nullptr, C::Open, S::LowStock, 0, need(RS::Purchase, F::RPT), G::Enable, false, nullptr},
        {"mnuCashSale", "Cash Sale", "mnuReports", nullptr, C::Open, S::CashSale, 0, need(RS::SaleInvoice, F::Acc1), G::Enable, true, nullptr},
        {"mnuSaleReport", "Sale Report", "mnuReports", nullptr, C::Open, S::SaleReport, 0, need(RS::SaleInvoice, F::RPT), G::Enable, false, nullptr},
        {"mnuModSale", "Mod of Sale category wise", "mnuReports", nullptr, C::Open, S::ModOfSale, 0, need(RS::SaleInvoice, F::RPT), G::Enable, false, nullptr},
        {"mnuTakings", "Day's Takings", "mnuReports", nullptr, C::Open, S::Takings, 0, need(RS::SaleInvoice, F::RPT), G::Enable, false, nullptr},
        {"mnuPurchIssueReport", "Purchase / Issue Report", "mnuReports", nullptr, C::Open, S::PurchaseIssueReport, 0, none, G::Always, true, nullptr},
        {"mnuSectionStock", "Section Wise Stock", "mnuReports", nullptr, C::Open, S::SectionStock, 0, none, G::Always, false, nullptr},

        {"mnuSaleInv", "Sale Invoice", "mnuSale", nullptr, C::Open, S::SaleInvoice, 0, need(RS::SaleInvoice, F::SV | F::EDT | F::RPT), G::Enable, false, nullptr},
        {"mnuTableMap", "Table Map", "mnuSale", nullptr, C::Open, S::TableMap, 0, need(RS::SaleInvoice, F::SV), G::Enable, false, nullptr},
        {"mnuInvoiceView", "Invoice View", "mnuSale", nullptr, C::Open, S::InvoiceView, 0, need(RS::SaleInvoice, F::RPT), G::Enable, false, nullptr},
        {"mnuCashCrossCheck", "Cash Cross Check", "mnuSale", nullptr, C::Open, S::CashCrossCheck, 0, none, G::Always, true, nullptr},
        {"mnuLaserPrinter", "On Laser Printer (4' x 8.5')", "mnuSale", "Print Invoice on", C::PrinterLaser, S::None, 0, none, G::Always, true, nullptr},
        {"mnuThermalPrinter", "On Thermal Printer (3inch)", "mnuSale", "Print Invoice on", C::PrinterThermal, S::None, 0, none, G::Always, false, nullptr},
        {"mnuPrintDirect", "Print Directly without showing on screen", "mnuSale", "Invoice Printing", C::PrintDirect, S::None, 0, none, G::Always, false, nullptr},
        {"mnuPrintView", "View on screen and Print Manually", "mnuSale", "Invoice Printing", C::PrintView, S::None, 0, none, G::Always, false, nullptr},

        {"mnuClearDatabase", "Clear Database", "mnuDatabase", nullptr, C::Open, S::ClearDatabase, 0, none, G::Always, false, nullptr},
        {"mnuDatabaseUpdate", "Database Update", "mnuDatabase", nullptr, C::DatabaseUpdate, S::None, 0, none, G::Always, false, nullptr},
        {"mnuSqlViewsUpdate", "SQL Views Update", "mnuDatabase", nullptr, C::SqlViewsUpdate, S::None, 0, none, G::Always, false, nullptr},
        {"mnuDataBackup", "Data Backup", "mnuDatabase", nullptr, C::Open, S::DataBackup, 0, none, G::Always, false, nullptr},
        {"mnuClearInvoice", "Clear Invoice", "mnuDatabase", nullptr, C::ClearInvoice, S::None, 0, none, G::Always, false, "F12"},
        {"mnuManageInvoice", "Manage Invoice", "mnuDatabase", nullptr, C::Open, S::ManageInvoice, 0, need(RS::SaleMasters, F::SV | F::EDT | F::DLT | F::RPT), G::Enable, false, nullptr},

        {"mnuWebsite", "www.tolvexsoft.example", "mnuTolvexSoft", nullptr, C::MakerWebsite, S::None, 0, none, G::Always, false, nullptr},
    };
    // The order of the list is the order within each top menu; separatorBefore marks the entries
    // that a separator precedes, such as Options and Exit.
    return entries;
}

const QList<ToolButton> &toolButtons()
{
    // Fields follow ToolButton: key, also used as objectName, caption, command, screen, tab,
    // right. There is no gate here; as ToolButton states, a click without the right does nothing.
    // The keys sd and rwewe have an empty caption, Command::Nothing and S::None. Stock opens
    // PurchaseRelated at tab 3, the tab of the Stock Items menu entry.
    static const QList<ToolButton> buttons{
        {"M1", "Main", C::Open, S::Dashboard, 0, none},
        {"sd", "", C::Nothing, S::None, 0, none},
        {"M3", "Invoice", C::Open, S::SaleInvoice, 0, need(RS::SaleInvoice, F::SV)},
        {"M7", "Tables", C::Open, S::TableMap, 0, need(RS::SaleInvoice, F::SV)},
        {"M4", "InvView", C::Open, S::InvoiceView, 0, need(RS::SaleInvoice, F::RPT)},
        {"M5", "Purch", C::Open, S::StockPurchase, 0, need(RS::Purchase, F::RPT)},
        {"M6", "PurView", C::Open, S::PurchaseView, 0, need(RS::Purchase, F::RPT)},
        {"S1", "Issue", C::Open, S::StockIssue, 0, need(RS::StockIssue, F::RPT)},
        {"S2", "IssueVw", C::Open, S::StockIssueView, 0, need(RS::StockIssue, F::RPT)},
        {"M8", "Supplers", C::Open, S::PurchaseRelated, 1, none},
        {"M10", "Ledger", C::Open, S::SupplierLedger, 0, need(RS::Purchase, F::Acc1)},
        {"M11", "Stock", C::Open, S::PurchaseRelated, 3, need(RS::StockIssue, F::RPT)},
        {"M13", "Sale Rel", C::Open, S::SaleRelated, 0, need(RS::SaleMasters, F::RPT)},
        {"M14", "Purch Rel", C::Open, S::PurchaseRelated, 0, need(RS::SaleMasters, F::RPT)},
        {"M16", "Bank", C::Open, S::Bank, 0, need(RS::Bank, F::Acc1)},
        {"M17", "Reports", C::Open, S::SaleReport, 0, need(RS::SaleInvoice, F::RPT)},
        {"rwewe", "", C::Nothing, S::None, 0, none},
        {"M19", "Close", C::Exit, S::None, 0, none},
    };
    return buttons;
}

const QList<DashButton> &dashButtons()
{
    // Fields follow DashButton; here the right decides whether the button is enabled. Sale
    // Particuars and Purchase Particulars use tab -1, so their screens keep the tab they show.
    // Issue Report and Consumption Report open SectionStock at tabs 1 and 2. Only Invoice, the two
    // Particulars buttons and Sale Report carry a right.
    static const QList<DashButton> buttons{
        {"WB1", "Invoice", C::Open, S::SaleInvoice, 0, need(RS::SaleInvoice, F::SV)},
        {"WB2", "Invoice View", C::Open, S::InvoiceView, 0, none},
        {"WB3", "Purchase", C::Open, S::StockPurchase, 0, none},
        {"WB4", "Purchase View", C::Open, S::PurchaseView, 0, none},
        {"WB5", "Issue Report", C::Open, S::SectionStock, 1, none},
        {"WB6", "Sale Particuars", C::Open, S::SaleRelated, -1, need(RS::SaleMasters, F::RPT)},
        {"WB7", "Purchase Particulars", C::Open, S::PurchaseRelated, -1, need(RS::PurchaseMasters, F::SV)},
        {"WB8", "Stock Issue", C::Open, S::StockIssue, 0, none},
        {"WB9", "Stock Consumption", C::Open, S::Consumption, 0, none},
        {"WB10", "Consumption Report", C::Open, S::SectionStock, 2, none},
        {"WB11", "Recipe Setting", C::Open, S::RecipeSetting, 0, none},
        {"WB12", "Cash Cross Sale", C::Open, S::CashCrossCheck, 0, none},
        {"WB13", "Purchase Report", C::Open, S::PurchaseIssueReport, 0, none},
        {"WB14", "Sale Report", C::Open, S::SaleReport, 0, need(RS::SaleInvoice, F::Acc1)},
        {"WB15", "Close", C::Exit, S::None, 0, none},
    };
    return buttons;
}

// Returns the full address, scheme included, opened by the MakerWebsite command; the menu entry's
// caption shows it without the scheme.
QString makerWebsite() { return QStringLiteral("https://www.tolvexsoft.example"); }

} // namespace qm
