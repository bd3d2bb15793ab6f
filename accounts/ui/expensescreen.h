/*
 * Declares the expenses window: a single instance reached through open and instance, public
 * actions that tests and buttons call directly, and private builders and fills. The widgets are
 * owned by their Qt parents, while m_taken and m_headTaken carry the expense and the head picked
 * for change from one call to the next.
 */
#pragma once
#include "accounts/expenses.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::accounts {

// frmExp: expenses entered, searched and printed, and their heads.
class ExpenseScreen : public QWidget {
    Q_OBJECT
public:
    static ExpenseScreen *open(ScreenHost *main);
    static ExpenseScreen *instance();

    // Public for the tests and the buttons.
    void save();
    void clear();
    void edit();
    void remove();
    void showList();
    void report();
    void addHead();
    // Returns the typed head code, or 0 when it does not parse as a whole number within
    // NumberRange.
    qint64 headCode() const;
    void renameHead();
    void deleteHead();

private:
    explicit ExpenseScreen(ScreenHost *main);
    QWidget *buildEntryTab();
    QWidget *buildSearchTab();
    QWidget *buildHeadsTab();
    void load();
    void fillLists();
    void fillEntries();
    void fillHeads();
    // The search tab's criteria, shared by showList and report.
    ExpenseFilter filter() const;

    QTabWidget *m_tabs;
    QLineEdit *m_serial, *m_amount;
    QDateEdit *m_date, *m_since;
    QComboBox *m_head;
    QPlainTextEdit *m_details;
    Expense m_taken;                 // the expense Edit took for change
    ExpenseHeadTaken m_headTaken;    // the head picked in the list
    DataGrid *m_entries;
    QLabel *m_entriesTotal, *m_status;
    QPushButton *m_save, *m_clear, *m_edit, *m_delete, *m_toReport;
    QCheckBox *m_byDate, *m_byHead, *m_byUser;
    QDateEdit *m_from, *m_to;
    QComboBox *m_searchHead, *m_user;
    QPushButton *m_show, *m_report;
    DataGrid *m_found;
    QLabel *m_foundTotal;
    DataGrid *m_heads;
    QLineEdit *m_headCode, *m_headName;
    QPushButton *m_addHead, *m_renameHead, *m_deleteHead;
};

} // namespace qm::accounts
