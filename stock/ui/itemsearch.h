#pragma once
#include "common/helpers.h"
#include <QFrame>
#include <functional>

class QLineEdit;

namespace qm {
class DataGrid;
}

namespace qm::stock {

// The stock item search panel of the stock screens: a name typed, the items
// whose name starts with it listed; Down or Enter goes to the list, Enter
// there picks the item, Esc gives up.
class ItemSearchPanel : public QFrame {
    Q_OBJECT
public:
    ItemSearchPanel(QWidget *parent, std::function<GridQuery(const QString &)> query);
    // Shows the panel with the text searched, the caret in the box.
    void open(const QString &typed);
    void close();
    QLineEdit *searchBox() const { return m_search; }
    DataGrid *list() const { return m_list; }
    // The code of the list's current row; empty when none.
    QString currentCode() const;

signals:
    void picked(const QString &code);
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();

    std::function<GridQuery(const QString &)> m_query;
    QLineEdit *m_search;
    DataGrid *m_list;
};

} // namespace qm::stock
