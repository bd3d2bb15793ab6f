#pragma once
#include "sales/invoice.h"
#include <QListWidget>

namespace qm::sales {

// A look-up's matches ("List1"), opened under the box typed in: Enter (or a
// click) picks the current one, Esc gives up.
class PickPopup : public QListWidget {
    Q_OBJECT
public:
    explicit PickPopup(QWidget *parent);
    // Shown under the box (a child of the parent), the first match current, the focus here.
    void open(QWidget *under, const QList<Pick> &rows);

signals:
    // Closed once the pick has been handled.
    void picked(const Pick &pick);
    // Closed already.
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pickCurrent();

    QList<Pick> m_picks;
};

} // namespace qm::sales
