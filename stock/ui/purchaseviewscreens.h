#pragma once
#include "stock/ui/cardviewscreen.h"
#include "stock/purchase.h"
#include <QWidget>

class QDateEdit;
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

protected:
    void applyRights() override;
    qint64 nextNumber() override;
    bool fill(qint64 number) override;
    void editCard(qint64 number) override;
    void printCard() override;

private:
    explicit PurchaseViewScreen(ScreenHost *main);
    QPushButton *m_r, *m_a;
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
