#pragma once
#include "accounts/supplierledger.h"
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::accounts {

// frmSuppAcc: a supplier's ledger, where payments and credits are entered,
// earlier entries changed and the account printed. A maximised child of the
// main window, one instance.
class SupplierLedgerScreen : public QWidget {
    Q_OBJECT
public:
    static SupplierLedgerScreen *open(ScreenHost *main);
    static SupplierLedgerScreen *instance();
    // Opens the ledger on a supplier, as Enter in the supplier box would.
    static SupplierLedgerScreen *openFor(ScreenHost *main, qint64 sid);

    // Public for the tests and the buttons.
    void lookUp();
    void save();
    void clear();
    void edit();
    void report();
    void pickSupplier();
    // The entry Edit took for change; 0 while a new one is written.
    qint64 entryNumber() const { return m_changing.sno; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SupplierLedgerScreen(ScreenHost *main);
    void show(const SupplierInfo &s);
    void loadLedger(qint64 sid);
    void netChanged();
    void readyForNext(qint64 sid, double balance);
    void hideSearch();
    QLineEdit *box(const char *name) const;

    QList<QLineEdit *> m_boxes;
    QPlainTextEdit *m_remarks;
    DataGrid *m_ledger, *m_search;
    QFrame *m_searchFrame;
    QPushButton *m_save, *m_clear, *m_report, *m_edit, *m_close;
    QLabel *m_status;
    QList<SupplierInfo> m_found;
    LoadedLedgerEntry m_changing;  // the entry Edit took; none while a new one is written
    qint64 m_gridSid = 0;          // the supplier whose ledger the grid shows
};

} // namespace qm::accounts
