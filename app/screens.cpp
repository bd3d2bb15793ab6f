#include "app/screens.h"
#include "masters/purchaserelated.h"
#include "masters/salerelated.h"
#include "shell/mainwindow.h"

namespace qm {

void RegisterScreens(MainWindow &main)
{
    main.registerScreen(Screen::SaleRelated, [](int tab) { masters::SaleRelatedScreen::open(tab); });
    main.registerScreen(Screen::PurchaseRelated, [](int tab) { masters::PurchaseRelatedScreen::open(tab); });
}

} // namespace qm
