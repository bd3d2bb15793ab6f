#pragma once
#include "stock/ui/cardviewscreen.h"
#include "stock/purchase.h"
#include <QWidget>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

// frmPurchVw: saved purchase cards one at a time, browsed with the arrow keys.
class PurchaseViewScreen : public CardViewScreen {
    Q_OBJECT
public:
    static PurchaseViewScreen *open(ScreenHost *main);
    static PurchaseViewScreen *instance();
    void accountReport();
    // Enter in the supplier's invoice box: the card with that invoice number
    // shown, a list to pick from when several have it, or a message.
    void findSupplierInvoice();

protected:
    void applyRights() override;
    qint64 nextNumber() override;
    bool fill(qint64 number) override;
    void editCard(qint64 number) override;
    void printCard() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PurchaseViewScreen(ScreenHost *main);
    void closeFound();
    QPushButton *m_r, *m_a;
    QFrame *m_foundPanel;
    DataGrid *m_found;
};

// frmPurchRep: every purchase or issue line between two days, listed and printed.
class PurchaseReportScreen : public QWidget {
    Q_OBJECT
public:
    static PurchaseReportScreen *open(ScreenHost *main);
    static PurchaseReportScreen *instance();
    void showList();
    void report();

private:
    explicit PurchaseReportScreen(ScreenHost *main);
    QDateEdit *m_from, *m_to;
    QRadioButton *m_purchase, *m_issued;
    DataGrid *m_grid;
};

} // namespace qm::stock
