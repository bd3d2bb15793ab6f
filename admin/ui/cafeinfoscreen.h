#pragma once
#include "admin/cafeinfo.h"
#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qm {
class ScreenHost;
}

namespace qm::admin {

// frmInfo: the café's name, address, contact line, tax line and logo.
class CafeInfoScreen : public QWidget {
    Q_OBJECT
public:
    static CafeInfoScreen *open(ScreenHost *main);
    static CafeInfoScreen *instance();
    // Public for the tests and the buttons.
    void save();
    void browseLogo();
    void clear();
    // The logo file chosen (a file dialog; replaced by tests).
    static std::function<QString(QWidget *)> chooseLogo;

private:
    explicit CafeInfoScreen(ScreenHost *main);
    void load();
    void showLogo();

    QLineEdit *m_heading, *m_name, *m_contact, *m_tax;
    QComboBox *m_decimals;
    QPlainTextEdit *m_address;
    QLabel *m_logo;
    QPushButton *m_save, *m_browse;
};

// frmOptions: the "LINK SERVER" switch, shown modal.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget *parent);
    static void showOptions(QWidget *parent);

private:
    void choose(bool on);
    QRadioButton *m_yes, *m_no;
    QLabel *m_light;
};

} // namespace qm::admin
