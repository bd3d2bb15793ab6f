#pragma once
#include "sales/invoice.h"
#include <QWidget>

class QCheckBox;
class QListWidget;

namespace qm::sales {

// The invoice screen's lists on the right: the open invoices (today's, or all
// with "All "), and the swap of an occupied table with another.
class OpenInvoicesPanel : public QWidget {
    Q_OBJECT
public:
    explicit OpenInvoicesPanel(QWidget *parent);

    void loadOpenInvoices();
    void loadSwapLists();
    // Both lists, read in one statement.
    void refresh();
    // The open invoices, for the keys that move there.
    QListWidget *openList() const { return m_open; }
    // The cursor in the open invoices with the first one selected, so the
    // arrow keys go on from the one shown selected.
    void enterList();
    // The open invoice selected; 0 when none is.
    qint64 selectedInvoice() const;

signals:
    // A click on an open invoice, or Up or Down moving to one.
    void invoiceChosen(qint64 invNo);
    // Asked and swapped; the swap lists are reloaded already.
    void tablesSwapped(qint64 from, qint64 to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void swapTables();
    void showOpen(const QList<OpenInvoice> &open);
    void showTables(const TableLists &lists);

    QCheckBox *m_all;
    QListWidget *m_open, *m_occupied, *m_allTables;
};

} // namespace qm::sales
