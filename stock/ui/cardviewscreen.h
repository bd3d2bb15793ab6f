#pragma once
#include "common/helpers.h"
#include "common/session.h"
#include <QHash>
#include <QLineEdit>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

// What the views of saved stock cards share: one card at a time, its number
// typed (Enter) or stepped with the arrow keys, its lines and total, and
// Edit (the card on its own screen), Report and Close.
class CardViewScreen : public QWidget {
    Q_OBJECT
public:
    void showCard(qint64 number);
    qint64 shownCard() const;
    void edit();
    void report();

protected:
    CardViewScreen(ScreenHost *main, RightsSection rights, const QString &objectName, const QString &title, const QString &banner);
    QGridLayout *head() const { return m_head; }
    QLineEdit *addHeadBox(const char *name, const QString &caption, int row, int column, int span = 1);
    // The grid, the total and the buttons, after the header is built.
    void buildBody();
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    QLineEdit *box(const char *name) const { return m_boxes.value(QString::fromLatin1(name)); }
    // Starts again at the last card, the buttons by the rights.
    void load();
    virtual void empty();
    virtual void applyRights() {}

    virtual qint64 nextNumber() = 0;
    // Fills the header, the grid and the total for a card; false when there is none.
    virtual bool fill(qint64 number) = 0;
    virtual void editCard(qint64 number) = 0;
    virtual void printCard() = 0;
    // Showing a card needs the edit right on some views.
    virtual bool mayShow() const { return true; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    ScreenHost *m_main;
    const RightsSection m_rights;
    DataGrid *m_lines = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_edit = nullptr, *m_report = nullptr, *m_close = nullptr;

private:
    QHash<QString, QLineEdit *> m_boxes;
    QGridLayout *m_head;
    QHBoxLayout *m_buttonRow = nullptr;
    qint64 m_counter = 0;
};

} // namespace qm::stock
