#pragma once

namespace qm {

// The screens the main window opens. Each later part of the program registers
// how to open its own; an entry whose screen is not registered is disabled.
enum class Screen {
    None, Dashboard, CafeInformation, AdminSection, ChangePassword, Options,
    PurchaseRelated, SaleRelated, Bank, Expenses,
    StockPurchase, PurchaseView, StockIssue, StockIssueView, Consumption, ConsumptionView,
    RecipeSetting, RecipeView, SupplierLedger, StockFlow, StockQtyAmount, CashSale, SaleReport,
    ModOfSale, PurchaseIssueReport, SectionStock, SaleInvoice, InvoiceView, CashCrossCheck,
    ClearDatabase, DataBackup, ManageInvoice, Takings, LowStock, StockCount, StockVariance, TableMap,
};

} // namespace qm
