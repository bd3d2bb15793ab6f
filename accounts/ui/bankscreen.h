#pragma once
#include "common/ui/refusals.h"
#include "accounts/bank.h"
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::accounts {

// frmBank: the bank accounts, deposits, withdrawals and statements.
class BankScreen : public QWidget {
    Q_OBJECT
public:
    static BankScreen *open(ScreenHost *main);
    static BankScreen *instance();

    // Public for the tests and the buttons.
    void saveBank();
    // The bank boxes by the names the logic gives their fields.
    FieldBoxes bankBoxes() const;
    void deleteBank();
    void saveEntry(bool deposit);
    void deleteEntry(bool deposit);
    void showStatement();
    void printStatement();
    void exportStatement();
    // Where the spreadsheet goes (a file dialog; replaced by tests), and how it is opened.
    static std::function<QString(QWidget *, const QString &suggested)> chooseSpreadsheet;
    static std::function<bool(const QString &file)> openSpreadsheet;

private:
    // The deposit and withdrawal tabs are built alike.
    struct EntryTab {
        bool deposit = true;
        QComboBox *bank = nullptr;
        QLineEdit *number = nullptr, *amount = nullptr;
        QDateEdit *date = nullptr;
        QPlainTextEdit *details = nullptr;
        QLabel *banner = nullptr, *balance = nullptr;
        DataGrid *grid = nullptr;
        QPushButton *save = nullptr, *remove = nullptr, *clear = nullptr;
        BankEntry taken;  // the entry a double click took for change
    };
    explicit BankScreen(ScreenHost *main);
    QWidget *buildBanksTab();
    QWidget *buildEntryTab(EntryTab &tab, bool deposit);
    QWidget *buildReportsTab();
    void load();
    void clear();
    void tabChanged(int index);
    void fillBanks();
    void showCurrentBank(EntryTab &tab);
    void refreshEntries();
    void readyForNew(EntryTab &tab);
    qint64 statementBank() const;
    StatementKind statementKind() const;
    EntryTab &entryTab(bool deposit) { return deposit ? m_deposit : m_withdrawal; }

    QTabWidget *m_tabs;
    QLineEdit *m_code, *m_name, *m_accNo, *m_title, *m_contact;
    BankInfo m_bankTaken;  // the bank taken for change, or saved from here
    DataGrid *m_banks;
    QPushButton *m_saveBank, *m_deleteBank, *m_bankReport;
    EntryTab m_deposit, m_withdrawal;
    qint64 m_current = 0;
    QComboBox *m_statementBank;
    QDateEdit *m_from, *m_to;
    QRadioButton *m_all, *m_deposits, *m_withdrawals;
    QPushButton *m_report, *m_show, *m_export;
    DataGrid *m_statement;
    QLabel *m_status;
    // What the list shows, for the export.
    struct Listed {
        qint64 bank = 0;
        QString bankName;
        QDate from, to;
        StatementKind kind = StatementKind::All;
    } m_listed;
};

} // namespace qm::accounts
