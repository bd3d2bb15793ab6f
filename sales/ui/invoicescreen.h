#pragma once
#include "sales/invoice.h"
#include <QHash>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;


namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::sales {

// frmInv: the sale invoice, where the cashier builds, saves, prints and
// receives a bill. A maximised child of the main window, one instance.
class InvoiceScreen : public QWidget {
    Q_OBJECT
public:
    // The screen (made and cleared on first use), brought to the front.
    static InvoiceScreen *open(ScreenHost *main);
    static InvoiceScreen *instance();

    void ClearAll();
    // "Clear" with its question; loads the screen first when needed.
    void ClearF12();
    void EditInvoice(qint64 invNo);
    void LoadOpenInvoices();
    void LoadSwapLists();

    // Public for the tests and the buttons.
    void save();
    void receive();
    void print();
    void orderPrint();
    void swapTables();
    // An invoice loaded back (changed or saved since).
    bool editMode() const { return m_loadedNo != 0; }
    // Nothing on the screen waits to be saved.
    bool finalized() const { return !unsaved(); }
    const Totals &totals() const { return m_totals; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit InvoiceScreen(ScreenHost *main);
    // forLoading: an invoice is loaded next (its order type, and the open list left as it is).
    void clear(bool forLoading);
    void build();
    QWidget *buildHeader();
    QLayout *buildLines();
    QWidget *buildSidePanel();
    void connectBoxes();
    // What a key does in a box: the action says whether it took the key.
    void routeKeys();
    void onKeys(QObject *box, std::initializer_list<int> keys, const std::function<bool()> &action);
    Entry entry() const;
    void orderTypeLookup();
    void showOrderType(const OrderType &order);
    void tableLookup();
    void waiterLookup();
    void qtEntered();
    // The pick list under the waiter or the table box.
    enum class PickFor { Waiter, Table };
    void showPick(PickFor what, QLineEdit *under, const QList<Pick> &rows);
    void pickEntered();
    void codeEntered();
    void searchChosen();
    void hideSearch();
    void quantityEntered();
    void saveLine();
    void loadLines();
    // `available`: the grid's width for its columns (-1: as it is now).
    void alignColumns(int available = -1);
    void calcTotals();
    void takeLine();
    void deleteLine();
    void markChanged();
    void applyRights();
    bool lineGuard() const;
    // Printing needs a saved invoice; says so when there are unsaved changes.
    bool printable();
    // Writes the invoice as the screen holds it, without asking; false when refused.
    bool saveNow();
    void refuseChangesAfterSaving();
    QDate shownDate() const;
    bool isDuplicate(const QString &code);

    ScreenHost *m_main;
    // What the screen holds.
    enum class InvoiceState {
        New,     // a new invoice: cleared, or with lines not saved yet
        Loaded,  // an invoice loaded back, not saved since
        Saved,   // saved (and perhaps received) from this screen
    };
    InvoiceState m_state = InvoiceState::New;
    qint64 m_loadedNo = 0;  // the invoice loaded back; 0 for a new one
    QByteArray m_loadedStamp;  // of the invoice loaded back, as loaded or as last saved here
    bool unsaved() const
    {
        return m_changed || m_state == InvoiceState::Loaded || (m_state == InvoiceState::New && hasLines());
    }
    bool hasLines() const;
    bool m_changed = false;
    bool m_lineEdit = false;
    bool m_loading = false;
    PickFor m_pickFor = PickFor::Waiter;
    int m_nextSno = 1;
    QDate m_lastInvDate;
    QString m_rndt;
    bool m_sts = false;
    double m_stsRate = 0;
    double m_discPercent = 0;
    Totals m_totals;

    QLineEdit *m_invNo, *m_order, *m_table, *m_qt, *m_waiter, *m_persons, *m_date, *m_time;
    QComboBox *m_shift;
    QLabel *m_orderName, *m_tableName, *m_waiterName, *m_login, *m_items, *m_rs;
    QListWidget *m_qtList, *m_pick, *m_open, *m_occupied, *m_allTables;
    QCheckBox *m_all;
    QLineEdit *m_sno, *m_code, *m_name, *m_qty, *m_rate, *m_total, *m_cost;
    DataGrid *m_lines, *m_search;
    QLabel *m_totalLabel, *m_stsCaption, *m_stsLabel, *m_netLabel, *m_dueLabel;
    QLineEdit *m_discount;
    QPushButton *m_save, *m_rcvd, *m_print, *m_orderPrint, *m_clear, *m_invView, *m_close, *m_swap;
    QHash<QObject *, QHash<int, std::function<bool()>>> m_keys;
    QList<QLabel *> m_stripWords;
    QTimer *m_clock;
    QTimer *m_orderLookup;
};

} // namespace qm::sales
