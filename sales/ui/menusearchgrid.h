#pragma once
#include "common/ui/grid.h"

namespace qm::sales {

// The menu items a typed text finds ("MSS"), shown in place of another grid:
// Enter or a double click chooses one, Esc gives up, and leaving it closes it.
class MenuSearchGrid : public DataGrid {
    Q_OBJECT
public:
    // `covers`: the grid it is shown in place of.
    MenuSearchGrid(QWidget *parent, QWidget *covers);
    // Shows the items the text finds, the first current and the focus here. Throws SqlError.
    void search(const QSqlDatabase &db, const QString &typed);
    // Empty and hidden, the covered grid back.
    void dismiss();

signals:
    void chosen(const QString &code);
    // Esc: closed already.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void choose();

    QWidget *m_covers;
};

} // namespace qm::sales
