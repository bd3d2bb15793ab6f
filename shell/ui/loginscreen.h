#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qm {

class MainWindow;
class SignInThrottle;

// frmLogin: the sign-in screen, a maximised child of the main window.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(MainWindow *main);

    void focusPassword();
    // The sign-in press.
    void signIn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static SignInThrottle &signInThrottle();
    void adminShortcut();
    void lockServerBox();

    MainWindow *m_main;
    QLineEdit *m_server;    // Text1
    QLineEdit *m_user;      // Text2
    QLineEdit *m_password;  // Text3
    QLabel *m_mode;         // Label10
    QPushButton *m_login;   // Command1
    QToolButton *m_admin;   // Image4
};

} // namespace qm
