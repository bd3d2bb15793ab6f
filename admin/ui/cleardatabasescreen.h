#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qm::admin {

// frmDataClear: whole groups of records cleared, behind the administrator password.
class ClearDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    static ClearDatabaseDialog *open(QWidget *parent);
    static ClearDatabaseDialog *instance();
    // Public for the tests and the buttons.
    void login();
    void clearSelected();

private:
    explicit ClearDatabaseDialog(QWidget *parent);
    void unlock(bool on);

    QLineEdit *m_password;
    QCheckBox *m_purchases, *m_sales, *m_masters;
    QPushButton *m_clear;
};

} // namespace qm::admin
