#pragma once
#include "common/ui/refusals.h"
#include "stock/stockcount.h"
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

class ItemSearchPanel;

// frmCount: a count of one place, entered item by item from the keyboard
// (code or name, Enter, packs, Enter, units, Enter: stored, and on to the
// next item of the count), posted or thrown away; a posted count is shown
// read-only. Counts are browsed by number with the arrow keys.
class CountScreen : public QWidget {
    Q_OBJECT
public:
    static CountScreen *open(ScreenHost *main);
    static CountScreen *instance();
    qint64 countNumber() const { return m_count.found ? m_count.header.number : 0; }

    // The buttons' actions, public for the tests.
    void start();
    void post();
    void discard();
    void printSheet();
    void loadCount(qint64 number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CountScreen(ScreenHost *main);
    void fillPlaces();
    qint64 place() const;
    void placeChosen();
    void showCount();
    void showNoCount();
    void showLines(const QList<QVariantList> &rows);
    void showOpeningLine(bool opening, const QString &placeName);
    void applyRights();
    void codeEntered();
    void takeLine(int index);
    void clearEntry();
    void storeEntry();
    FieldBoxes fieldBoxes() const;
    bool canEnter() const;

    StockCount m_count;
    int m_current = -1;  // the line in the entry row
    QComboBox *m_place;
    QLineEdit *m_number, *m_date, *m_state;
    QLineEdit *m_code, *m_name, *m_unit, *m_expected, *m_packs, *m_units;
    QLabel *m_opening, *m_status, *m_total;
    ItemSearchPanel *m_search;
    DataGrid *m_lines;
    QPushButton *m_start, *m_post, *m_discard, *m_sheet, *m_close;
};

} // namespace qm::stock
