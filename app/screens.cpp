#include "app/screens.h"
#include "masters/purchaserelated.h"
#include "masters/salerelated.h"
#include "sales/clearinvoicesscreen.h"
#include "sales/invoicescreen.h"
#include "sales/invoiceviewscreen.h"
#include "shell/mainwindow.h"

namespace qm {

void RegisterScreens(MainWindow &main)
{
    main.registerScreen(Screen::SaleRelated, [](int tab) { masters::SaleRelatedScreen::open(tab); });
    main.registerScreen(Screen::PurchaseRelated, [](int tab) { masters::PurchaseRelatedScreen::open(tab); });
    MainWindow *frame = &main;
    main.registerScreen(Screen::SaleInvoice, [frame](int) { sales::InvoiceScreen::open(frame); });
    main.setClearInvoice([frame] { sales::InvoiceScreen::open(frame)->ClearF12(); });
    main.registerScreen(Screen::InvoiceView, [frame](int) { sales::InvoiceViewScreen::open(frame); });
    main.registerScreen(Screen::ManageInvoice, [frame](int) { sales::ClearInvoicesScreen::open(frame); });
}

} // namespace qm
