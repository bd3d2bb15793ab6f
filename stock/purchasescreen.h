/*
 * Declares the single purchase card screen, reached through open and instance. Its entry steps are
 * private and driven by eventFilter, while save, report, deleteLine and the account actions are
 * public and check their own buttons' enabled state. All line edits live in m_boxes and are found
 * by object name through box.
 */
#pragma once
#include "accounts/supplierledger.h"
#include "stock/purchase.h"
#include <QHash>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

// frmPurchase: the purchase card. A maximised child of the main window, one instance.
class PurchaseScreen : public QWidget {
    Q_OBJECT
public:
    static PurchaseScreen *open(ScreenHost *main);
    static PurchaseScreen *instance();

    void ClearAll();
    // Loads a saved card for change (the purchase view's Edit).
    void EditPurchase(qint64 card);

    // Public for the tests and the buttons.
    void save();
    void report();
    void deleteLine();
    void accountReport();
    void accountSection();
    // Empty before any line is accepted, Unsaved once one is, Saved after save succeeds.
    enum class State { Empty, Unsaved, Saved };
    State state() const { return m_state; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit PurchaseScreen(ScreenHost *main);
    QLineEdit *box(const char *name) const { return m_boxes.value(QString::fromLatin1(name)); }
    void supplierLookup();
    void showSupplier(const accounts::SupplierInfo &s);
    void codeEntered();
    void takeItem(const StockItemInfo &item, bool fresh);
    void searchItems();
    void takeSearchRow();
    void closeItemSearch();
    void packsEntered();
    void acceptLine();
    void recomputeNet();
    void refreshLines();
    void editGridLine();
    bool leave(const QString &question);
    void applyRights();

    ScreenHost *m_main;
    // Every line edit by object name; box returns null for a name it does not hold.
    QHash<QString, QLineEdit *> m_boxes;
    QRadioButton *m_cash, *m_credit;
    DataGrid *m_lines, *m_suppliers, *m_items;
    QFrame *m_supplierPanel, *m_itemPanel;
    QLabel *m_total;
    QPushButton *m_save, *m_report, *m_clear, *m_delete, *m_close, *m_r, *m_a;
    QTimer *m_clock;
    State m_state = State::Empty;
    // True while a line loaded from the grid is being changed rather than added.
    bool m_lineChange = false;
    bool m_loaded = false;
    int m_nextSno = 1;
    // Names the scratch card that every line call and the save work on.
    QString m_key;
    QList<accounts::SupplierInfo> m_found;
};

} // namespace qm::stock
