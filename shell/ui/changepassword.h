#pragma once
#include <QDialog>

class QLineEdit;

namespace qm {

// frmChangePW: the signed-in user changes his own password.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget *parent = nullptr);
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_previous, *m_new, *m_confirm;
};

} // namespace qm
