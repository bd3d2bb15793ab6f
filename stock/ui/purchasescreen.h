/*
 * Declares the purchase card screen on CardScreen, which runs the card's common flow and calls the
 * protected overrides for the purchase-specific boxes, item lookup, line checks, saving, printing,
 * rights and keys. The constructor is private, so screens come only from open(), which keeps the
 * single instance that instance() returns.
 */
#pragma once
#include "accounts/supplierledger.h"
#include "stock/ui/cardscreen.h"
#include "stock/purchase.h"

class QRadioButton;

namespace qm::stock {

// frmPurchase: the purchase card. A maximised child of the main window, one instance.
class PurchaseScreen : public CardScreen {
    Q_OBJECT
public:
    static PurchaseScreen *open(ScreenHost *main);
    static PurchaseScreen *instance();

    void ClearAll() override;
    // Loads a saved card for change (the purchase view's Edit).
    void EditPurchase(qint64 card);

    // Public for the tests and the buttons.
    void accountReport();
    void accountSection();

protected:
    QList<StockItemInfo> lookUp(const QString &typed) override;
    GridQuery searchQuery(const QString &typed) const override;
    void showItem(const StockItemInfo &item, bool fresh) override;
    void showLine(const CardLine &line) override;
    void readLine(CardLine &line) const override;
    Refusal checkLine(const CardLine &line) const override;
    FieldBoxes fieldBoxes() const override;
    QList<int> gridWidths() const override;
    bool saveCard() override;
    void printCard() override;
    void applyRights() override;
    QString alreadySaved() const override;
    bool cardKey(QObject *watched, QKeyEvent *event) override;
    // After an item is taken, the cost box is the one handed back as the next to fill.
    QLineEdit *afterItem() const override { return box("txtCost"); }
    QWidget *firstBox() const override { return box("Text1"); }
    // Present quantity is cleared once a line is accepted, so the next item never shows the
    // previous one's stock.
    void lineAccepted() override { box("txtPqty")->clear(); }

private:
    explicit PurchaseScreen(ScreenHost *main);
    void supplierLookup();
    void invoiceDateEntered();
    void showSupplier(const accounts::SupplierInfo &s);
    void recomputeNet();

    QRadioButton *m_cash, *m_credit;
    DataGrid *m_suppliers;
    QFrame *m_supplierPanel;
    QPushButton *m_r, *m_a;
    // The suppliers from the last lookup, in the pick list's row order.
    QList<accounts::SupplierInfo> m_found;
};

} // namespace qm::stock
