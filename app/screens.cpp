#include "app/screens.h"
#include "masters/purchaserelated.h"
#include "masters/salerelated.h"
#include "sales/invoicescreen.h"
#include "shell/mainwindow.h"

namespace qm {

void RegisterScreens(MainWindow &main)
{
    main.registerScreen(Screen::SaleRelated, [](int tab) { masters::SaleRelatedScreen::open(tab); });
    main.registerScreen(Screen::PurchaseRelated, [](int tab) { masters::PurchaseRelatedScreen::open(tab); });
    MainWindow *frame = &main;
    main.registerScreen(Screen::SaleInvoice, [frame](int) { sales::InvoiceScreen::open(frame); });
    main.setClearInvoice([frame] { sales::InvoiceScreen::open(frame)->ClearF12(); });
}

} // namespace qm
