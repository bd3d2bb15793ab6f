#pragma once
#include "common/refusal.h"
#include "sales/splitbill.h"
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qm {
class DataGrid;
}

namespace qm::sales {

// frmSplit: the lines of the bill with the quantity to move to a new bill.
// The cursor waits in the Move box of the line selected: type the quantity
// (empty is none), Enter goes to the next line, Up and Down walk the lines;
// Enter after the last line (or on Split) splits. Escape closes it. What the
// split answers is shown here; the dialog closes once it is done.
class SplitDialog : public QDialog {
    Q_OBJECT
public:
    using Submit = std::function<Refusal(const QList<LineMove> &)>;
    SplitDialog(QWidget *parent, qint64 invNo, qint64 table, const QList<Line> &lines, Submit submit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepTyped();
    void goTo(int row);
    void showLines();
    void split();

    QList<Line> m_lines;
    QList<double> m_move;
    int m_row = 0;
    Submit m_submit;
    DataGrid *m_grid;
    QLineEdit *m_qty;
    QLabel *m_line;
    QPushButton *m_ok, *m_cancel;
};

// frmMerge: the other open bills of the café; Enter (or Merge) on one asks
// whether to merge it into this one, naming both, and merges. Escape closes it.
class MergeDialog : public QDialog {
    Q_OBJECT
public:
    using Submit = std::function<Refusal(const MergeCandidate &)>;
    MergeDialog(QWidget *parent, qint64 invNo, qint64 table, const QList<MergeCandidate> &others, Submit submit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void merge();

    qint64 m_invNo, m_table;
    QList<MergeCandidate> m_others;
    Submit m_submit;
    QListWidget *m_list;
    QPushButton *m_ok, *m_cancel;
};

} // namespace qm::sales
