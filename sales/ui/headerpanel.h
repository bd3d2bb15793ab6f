#pragma once
#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qm::sales {

class InvoiceDraft;

// The invoice's header ("invHeader"): number, order type, table, kitchen
// tickets, waiter, persons, date, time and shift, the names found under
// them. The box with the cursor is yellow; the ticket list grows on a double click.
class HeaderPanel : public QFrame {
    Q_OBJECT
public:
    explicit HeaderPanel(QWidget *parent);
    // What the draft holds, after it was cleared or `loaded` (the boxes cleared before).
    void showDraft(const InvoiceDraft &d, bool loaded);
    // The QT# box: pink when another invoice holds its number, else light green.
    void markTicket(bool taken);

    QLineEdit *invNo, *order, *table, *qt, *waiter, *persons, *date, *time;
    QComboBox *shift;
    QLabel *orderName, *tableName, *waiterName;
    QListWidget *tickets;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qm::sales
