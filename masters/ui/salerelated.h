#pragma once
#include <QWidget>

class QTabWidget;

namespace qm::masters {

// frmSaleRel: menu categories, order types, shifts, tables, waiters and menu
// items, payment methods, kitchen stations and quick notes, one tab each. A fixed-size window of its own, one instance.
class SaleRelatedScreen : public QWidget {
    Q_OBJECT
public:
    // Shows the screen (made on first use) on `tab`; -1 keeps the tab it
    // shows (the Menu Items tab when new).
    static SaleRelatedScreen *open(int tab = -1);
    static SaleRelatedScreen *instance();

    QTabWidget *tabs() const { return m_tabs; }

private:
    SaleRelatedScreen();
    void buildCategory();
    void buildOrderTypes();
    void buildShifts();
    void buildTables();
    void buildWaiters();
    void buildMenuItems();
    void buildPayMethods();
    // The kitchen: stations with their printer and categories, quick notes for the lines.
    void buildStations();
    void buildQuickNotes();
    void fillCategoryLists();
    void fillMenuGrid();
    void applyRights();

    QTabWidget *m_tabs;
};

} // namespace qm::masters
