#pragma once
#include "common/ui/grid.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QToolButton;

namespace qm::masters {

// One tab of a master screen: captioned entry fields on the left, the
// picture buttons under them, the grid on the right.
class MasterForm : public QWidget {
    Q_OBJECT
public:
    explicit MasterForm(QWidget *parent = nullptr);

    QLineEdit *text(const char *name, const QString &caption, int maxLength = 0, bool locked = false);
    QComboBox *combo(const char *name, const QString &caption, bool editable);
    QCheckBox *check(const char *name, const QString &caption);
    void addRow(const QString &caption, QWidget *field);
    DataGrid *grid(const char *name);

    enum class Button { Save, New, Delete, Edit, Print };
    QToolButton *button(const char *name, Button kind);

    // The focus and a selection of the whole text, as after a failed check.
    static void focusField(QWidget *field);

private:
    QFormLayout *m_form;
    QHBoxLayout *m_buttons;
    QHBoxLayout *m_row;
};

// The text of a box, trimmed.
QString trimmed(const QLineEdit *box);

} // namespace qm::masters
