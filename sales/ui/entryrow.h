#pragma once
#include "sales/invoice.h"
#include <QWidget>

class QLineEdit;

namespace qm::sales {

// The line being entered: serial, code, name, quantity, rate and total, the
// total following the quantity typed. Code and quantity are typed over when entered.
class EntryRow : public QWidget {
    Q_OBJECT
public:
    explicit EntryRow(QWidget *parent);
    void showLine(const Line &l);
    QList<QWidget *> boxes() const;

    QLineEdit *sno, *code, *name, *qty, *rate, *total;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qm::sales
