#pragma once
#include "admin/database.h"
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::admin {

// frmDataSetting: where backups go, a backup on demand, and the statement box.
class DataSettingScreen : public QWidget {
    Q_OBJECT
public:
    static DataSettingScreen *open(ScreenHost *main);
    static DataSettingScreen *instance();
    // Public for the tests and the buttons.
    void changeLocation();
    void backup();
    void execute();
    // Brings a backup of the embedded database back, behind the administrator password.
    void restore();
    // The folder chosen (a folder dialog; replaced by tests).
    static std::function<QString(QWidget *, const QString &start)> chooseFolder;
    // The backup file chosen (a file dialog; replaced by tests).
    static std::function<QString(QWidget *, const QString &start)> chooseBackup;

private:
    explicit DataSettingScreen(ScreenHost *main);
    void load();

    ScreenHost *m_host;
    QLabel *m_location;
    QSpinBox *m_kept;
    int m_keptLoaded = 0;  // as read, 0 when it could not be
    QPlainTextEdit *m_statement;
    QLineEdit *m_password;
    QLineEdit *m_restorePassword;
    QPushButton *m_restore;
    QLabel *m_restoreNote;
    DataGrid *m_result;
    QLabel *m_outcome;
};

} // namespace qm::admin
