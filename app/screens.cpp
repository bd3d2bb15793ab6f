/*
 * Connects each Screen value to the code that opens that screen. RegisterScreens hands the main
 * window one callable per screen, taking an int argument. Most screens ignore that int; the
 * masters screens and two stock screens take it as a tab, and the supplier ledger takes it as a
 * supplier number. Most screens are opened with the main window as their host; the pointer is
 * captured by value, so it must outlive the callables, which it does because the window they
 * belong to is that same object.
 */
#include "app/screens.h"
#include "accounts/ui/bankscreen.h"
#include "accounts/ui/expensescreen.h"
#include "accounts/ui/supplierledgerscreen.h"
#include "admin/ui/adminscreen.h"
#include "admin/ui/cafeinfoscreen.h"
#include "admin/ui/cleardatabasescreen.h"
#include "admin/ui/datasettingscreen.h"
#include "stock/ui/countscreen.h"
#include "stock/ui/purchasescreen.h"
#include "stock/ui/purchaseviewscreens.h"
#include "stock/ui/recipescreens.h"
#include "stock/ui/sectioncardscreens.h"
#include "stock/ui/stockreportscreens.h"
#include "stock/ui/variancescreen.h"
#include "stock/ui/lowstockscreen.h"
#include "stock/ui/sectioncardviews.h"
#include "masters/ui/purchaserelated.h"
#include "masters/ui/salerelated.h"
#include "sales/ui/clearinvoicesscreen.h"
#include "salesreports/ui/cashscreens.h"
#include "salesreports/ui/modsalescreen.h"
#include "salesreports/ui/takingsscreen.h"
#include "salesreports/ui/salereportscreen.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/invoiceviewscreen.h"
#include "sales/ui/tablemapscreen.h"
#include "shell/ui/mainwindow.h"

namespace qm {

void RegisterScreens(MainWindow &main)
{
    // The two master screens open at the tab given and do not receive the main window.
    main.registerScreen(Screen::SaleRelated, [](int tab) { masters::SaleRelatedScreen::open(tab); });
    main.registerScreen(Screen::PurchaseRelated, [](int tab) { masters::PurchaseRelatedScreen::open(tab); });
    // A plain pointer is captured because lambdas cannot hold the reference parameter by value; it
    // stays valid as long as main does.
    MainWindow *frame = &main;
    main.registerScreen(Screen::SaleInvoice, [frame](int) { sales::InvoiceScreen::open(frame); });
    // Clearing an invoice from the main window opens (or fetches) the invoice screen, then clears
    // it through ClearF12 on the returned screen.
    main.setClearInvoice([frame] { sales::InvoiceScreen::open(frame)->ClearF12(); });
    main.registerScreen(Screen::InvoiceView, [frame](int) { sales::InvoiceViewScreen::open(frame); });
    main.registerScreen(Screen::TableMap, [frame](int) { sales::TableMapScreen::open(frame); });
    main.registerScreen(Screen::ManageInvoice, [frame](int) { sales::ClearInvoicesScreen::open(frame); });
    main.registerScreen(Screen::StockPurchase, [frame](int) { stock::PurchaseScreen::open(frame); });
    main.registerScreen(Screen::PurchaseView, [frame](int) { stock::PurchaseViewScreen::open(frame); });
    main.registerScreen(Screen::StockIssue, [frame](int) { stock::IssueScreen::open(frame); });
    main.registerScreen(Screen::StockIssueView, [frame](int) { stock::IssueViewScreen::open(frame); });
    main.registerScreen(Screen::Consumption, [frame](int) { stock::ConsumptionScreen::open(frame); });
    main.registerScreen(Screen::ConsumptionView, [frame](int) { stock::ConsumptionViewScreen::open(frame); });
    main.registerScreen(Screen::RecipeSetting, [frame](int) { stock::RecipeScreen::open(frame); });
    main.registerScreen(Screen::RecipeView, [frame](int) { stock::RecipeViewScreen::open(frame); });
    main.registerScreen(Screen::StockCount, [frame](int) { stock::CountScreen::open(frame); });
    main.registerScreen(Screen::StockVariance, [frame](int) { stock::VarianceScreen::open(frame); });
    // The int selects the tab in which the stock flow screen opens.
    main.registerScreen(Screen::StockFlow, [frame](int tab) { stock::StockFlowScreen::open(frame, tab); });
    // This one opens no screen object: ShowStockValue is called directly and takes no host.
    main.registerScreen(Screen::StockQtyAmount, [](int) { stock::ShowStockValue(); });
    main.registerScreen(Screen::LowStock, [frame](int) { stock::LowStockScreen::open(frame); });
    // The int selects the tab of the section stock screen.
    main.registerScreen(Screen::SectionStock, [frame](int tab) { stock::StockPointScreen::open(frame, tab); });
    main.registerScreen(Screen::PurchaseIssueReport, [frame](int) { stock::PurchaseReportScreen::open(frame); });
    // A positive supplier number opens the ledger for that supplier; zero or a negative number
    // opens it without one.
    main.registerScreen(Screen::SupplierLedger, [frame](int sid) {
        if (sid > 0)
            accounts::SupplierLedgerScreen::openFor(frame, sid);
        else
            accounts::SupplierLedgerScreen::open(frame);
    });
    main.registerScreen(Screen::Bank, [frame](int) { accounts::BankScreen::open(frame); });
    main.registerScreen(Screen::Expenses, [frame](int) { accounts::ExpenseScreen::open(frame); });
    // The administration entries share one host; the backup entry opens DataSettingScreen.
    main.registerScreen(Screen::AdminSection, [frame](int) { admin::AdminScreen::open(frame); });
    main.registerScreen(Screen::CafeInformation, [frame](int) { admin::CafeInfoScreen::open(frame); });
    // Options is shown as a dialog through showOptions rather than opened as a screen.
    main.registerScreen(Screen::Options, [frame](int) { admin::OptionsDialog::showOptions(frame); });
    main.registerScreen(Screen::DataBackup, [frame](int) { admin::DataSettingScreen::open(frame); });
    // Clearing the database is also a dialog, opened with the main window as its parent.
    main.registerScreen(Screen::ClearDatabase, [frame](int) { admin::ClearDatabaseDialog::open(frame); });
    main.registerScreen(Screen::CashSale, [frame](int) { salesreports::CashSaleScreen::open(frame); });
    main.registerScreen(Screen::CashCrossCheck, [frame](int) { salesreports::DailyCashScreen::open(frame); });
    main.registerScreen(Screen::SaleReport, [frame](int) { salesreports::SaleReportScreen::open(frame); });
    main.registerScreen(Screen::ModOfSale, [frame](int) { salesreports::ModSaleScreen::open(frame); });
    // Takings is the last registration; any Screen value not registered here has no opener.
    main.registerScreen(Screen::Takings, [frame](int) { salesreports::TakingsScreen::open(frame); });
}

} // namespace qm
