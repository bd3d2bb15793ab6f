#pragma once
#include "common/ui/refusals.h"
#include "sales/invoicedraft.h"
#include <QWidget>
#include <memory>

class QBoxLayout;
class QDialog;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qm {
class ScreenHost;
}

namespace qm::sales {

class EntryRow;
class KeyRoutes;
class TouchPanel;
class HeaderPanel;
class LinesGrid;
class MenuSearchGrid;
class OpenInvoicesPanel;
class PickPopup;
class TotalsPanel;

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
    // A tile of the table map: the table's open bill is loaded, or a new
    // dine-in invoice started on it; unsaved work is asked about first.
    void openTable(qint64 tno);
    void LoadOpenInvoices();
    void LoadSwapLists();

    // Public for the tests and the buttons.
    void save();
    void receive();
    void print();
    void orderPrint();
    // The bill loaded back: some of its lines to a new bill at the table, or another open bill taken in.
    void splitBill();
    void mergeBills();
    // The note to the kitchen of the line selected in the grid, in the note dialog (F5, "Note").
    void editLineNote();
    // An invoice loaded back (changed or saved since).
    bool editMode() const;
    // Nothing on the screen waits to be saved.
    bool finalized() const;
    const Totals &totals() const;
    // The workstation's layout: as for the keyboard, or with the touch panel
    // beside the lines, switched at once (the "Touch Layout" button also
    // remembers it in quillmark.ini, which the screen starts from).
    void setTouchLayout(bool on);
    bool touchLayout() const;
    // Its Note and Tables buttons say noteRequested() and mapRequested().
    TouchPanel *touchPanel() const { return m_touch; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit InvoiceScreen(ScreenHost *main);
    // Opens a split or merge dialog; when it closes, the bill is shown as stored.
    void openBillDialog(QDialog *dialog, qint64 invNo);
    void build();
    QLayout *buildLines();
    // The open invoices and the swap lists after a save or receive, in one read.
    void refreshLists();
    QWidget *buildSidePanel();
    void tablesSwapped(qint64 from, qint64 to);
    void connectBoxes();
    // What the keys do in each box.
    void routeKeys();
    FieldBoxes fieldBoxes() const;
    // Showing what the draft holds.
    void showDraft(bool loaded);
    // The invoice just loaded back (again).
    void showLoaded();
    void showOrderType();
    void showEntered();
    void showLines();
    void showTotals();
    void showChanged();
    // The user's actions.
    void orderTypeLookup();
    // The table or the waiter typed, looked up; several matches open the pick list under its box.
    enum class PickFor { Waiter, Table };
    void lookUp(PickFor what);
    void showPicked(PickFor what, bool found);
    void qtEntered();
    void codeEntered();
    void searchChosen(const QString &code);
    void quantityEntered();
    void takeLine();
    void deleteLine();
    // Printing needs a saved invoice; says why when it cannot print.
    bool printable();
    // The discount typed, refused at once when the bill cannot carry it; true when refused.
    bool discountEntered();
    // Writes the invoice as the draft holds it, without asking; false when refused.
    bool saveNow();
    // Ordering by touch: each touch does what typing does.
    void buildTouch(QBoxLayout *top, QBoxLayout *middle);
    void touchItem(const QString &code);
    void stepLine(int delta);
    // A number or code typed into a box as keys would.
    static void typeInto(QLineEdit *box, const QString &text);

    ScreenHost *m_main;
    std::unique_ptr<InvoiceDraft> m_draft;
    bool m_loading = false;
    PickFor m_pickFor = PickFor::Waiter;

    HeaderPanel *m_header;
    QLabel *m_login, *m_items, *m_rs, *m_status;
    PickPopup *m_pick;
    OpenInvoicesPanel *m_panel;
    EntryRow *m_entry;
    LinesGrid *m_lines;
    MenuSearchGrid *m_search;
    TotalsPanel *m_totals;
    QPushButton *m_save, *m_rcvd, *m_invView;
    QTimer *m_clock;
    QTimer *m_orderLookup;
    KeyRoutes *m_keys = nullptr;
    TouchPanel *m_touch = nullptr;
    QPushButton *m_touchSwitch = nullptr;
};

} // namespace qm::sales
