#pragma once
#include "admin/users.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::admin {

// frmAdmin: users, the administrator password and the users' rights, behind
// the administrator password.
class AdminScreen : public QWidget {
    Q_OBJECT
public:
    static AdminScreen *open(ScreenHost *main);
    static AdminScreen *instance();
    bool unlocked() const;

    // Public for the tests and the buttons.
    void unlock();
    void saveUser();
    void deleteUser();
    void clearUser();
    void changeAdminPassword();
    void pickUser();
    void saveRights();

private:
    explicit AdminScreen(ScreenHost *main);
    QWidget *buildUsersTab();
    QWidget *buildPasswordTab();
    QWidget *buildRightsTab();
    void fillUsers();
    void refuse(const Refusal &r);

    QLineEdit *m_gate;
    QTabWidget *m_tabs;
    QLineEdit *m_uid, *m_name, *m_details, *m_login, *m_password;
    QCheckBox *m_show;
    bool m_loaded = false;
    DataGrid *m_users;
    QLineEdit *m_old, *m_new, *m_confirm;
    QComboBox *m_rightsUser;
    qint64 m_rightsUid = 0;
    QCheckBox *m_checks[kRightsSections + 1][5];  // row 0 sets a whole column; the others are the sections
    QCheckBox *m_refund;         // the sale invoice section's refund flag
};

} // namespace qm::admin
