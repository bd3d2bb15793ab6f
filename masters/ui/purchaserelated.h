#pragma once
#include <QWidget>

class QTabWidget;

namespace qm::masters {

// frmPurchRel: sections, suppliers, units and stock items, one tab each.
// A fixed-size window of its own, one instance.
class PurchaseRelatedScreen : public QWidget {
    Q_OBJECT
public:
    // Shows the screen (made on first use) on `tab`; -1 keeps the tab it
    // shows (the Stock Item tab when new).
    static PurchaseRelatedScreen *open(int tab = -1);
    static PurchaseRelatedScreen *instance();

    QTabWidget *tabs() const { return m_tabs; }

private:
    PurchaseRelatedScreen();
    void buildStockItems();
    void fillUnits();
    void fillStockGrid(bool filtered);
    void applyRights();

    QTabWidget *m_tabs;
};

} // namespace qm::masters
