#pragma once
#include "sales/invoice.h"
#include <QWidget>

class QLabel;
class QLineEdit;

namespace qm::sales {

// The invoice's amounts: total, STS, net, the discount typed ("Text10",
// typed over when entered) and the amount due.
class TotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TotalsPanel(QWidget *parent);
    // All but the discount, which is typed.
    void showTotals(const Totals &t);
    void showStsRate(double percent);
    // In whole units, as the till's large figure shows it.
    void showDue(double due);

    QLineEdit *discount;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_total, *m_stsCaption, *m_sts, *m_net, *m_due;
};

} // namespace qm::sales
