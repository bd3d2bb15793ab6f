/*
 * Declares two stock screens shown inside a ScreenHost: one shows saved purchase cards a card at a
 * time, the other lists purchase or issue lines between two dates and prints them. Each is created
 * only through its static open, since the constructors are private, and instance gives access to
 * it afterwards.
 */
#pragma once
#include "stock/purchase.h"
#include <QHash>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

// frmPurchVw: saved purchase cards one at a time, browsed with the arrow keys.
class PurchaseViewScreen : public QWidget {
    Q_OBJECT
public:
    static PurchaseViewScreen *open(ScreenHost *main);
    static PurchaseViewScreen *instance();
    void showCard(qint64 card);
    qint64 shownCard() const;
    void edit();
    void report();
    void accountReport();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PurchaseViewScreen(ScreenHost *main);
    void load();
    void empty();
    // Finds a line edit in m_boxes by its Latin-1 name; QHash::value gives nullptr for a name
    // never added.
    QLineEdit *box(const char *name) const { return m_boxes.value(QString::fromLatin1(name)); }

    ScreenHost *m_main;
    QHash<QString, QLineEdit *> m_boxes;
    DataGrid *m_lines;
    QLabel *m_total;
    QPushButton *m_r, *m_a, *m_edit, *m_report, *m_close;
    qint64 m_counter = 0;
};

// frmPurchRep: every purchase or issue line between two days, listed and printed.
class PurchaseReportScreen : public QWidget {
    Q_OBJECT
public:
    static PurchaseReportScreen *open(ScreenHost *main);
    static PurchaseReportScreen *instance();
    void showList();
    void report();

private:
    explicit PurchaseReportScreen(ScreenHost *main);
    // The first and last day of the listed range.
    QDateEdit *m_from, *m_to;
    // Choose whether purchase lines or issue lines are listed.
    QRadioButton *m_purchase, *m_issued;
    DataGrid *m_grid;
};

} // namespace qm::stock
