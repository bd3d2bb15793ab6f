#pragma once
#include "sales/invoiceview.h"
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {
class ScreenHost;
}

namespace qm::sales {

// frmClearInv: deletes old invoices in bulk, below a number or before a
// day, to keep the database small. For a manager only. A maximised child of
// the main window, one instance.
class ClearInvoicesScreen : public QWidget {
    Q_OBJECT
public:
    // The screen, or nullptr (with a message) for a user who is not a manager.
    static ClearInvoicesScreen *open(ScreenHost *main);
    static ClearInvoicesScreen *instance();
    // Who may clear invoices: save and edit rights of the sale masters.
    static bool allowed();

    void proceed();

private:
    explicit ClearInvoicesScreen(ScreenHost *main);
    void load();
    void chooseOption();
    // The confirmation's account of what goes and what stays.
    static QString describe(const ClearPreview &preview);

    QRadioButton *m_byNumber, *m_byDate;
    QLineEdit *m_number;
    QDateEdit *m_day;
    QPushButton *m_proceed, *m_close;
};

} // namespace qm::sales
