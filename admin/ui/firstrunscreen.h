#pragma once
#include "db/datasource.h"
#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qm {

// frmFirstRun: the first start of a workstation without its café database
// offers to create the demo café or an empty one, with the passwords the
// user types. Accepted once the café is there.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    FirstRunDialog(const DataSource &source, QWidget *parent = nullptr);

    // The Create press.
    void create();

private:
    DataSource m_source;
    QRadioButton *m_demo;
    QRadioButton *m_empty;
    QLineEdit *m_cafeName;
    QComboBox *m_decimals;
    QLineEdit *m_userPassword;
    QLineEdit *m_userRepeat;
    QLineEdit *m_adminPassword;
    QLineEdit *m_adminRepeat;
};

} // namespace qm
