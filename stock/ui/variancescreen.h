#pragma once
#include "stock/variance.h"
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace qm {
class DataGrid;
class ScreenHost;
}

namespace qm::stock {

// frmVariance: the variance of the posted counts of a place (or of all) in
// a period, listed, printed (rptVariance) and written to a spreadsheet.
class VarianceScreen : public QWidget {
    Q_OBJECT
public:
    static VarianceScreen *open(ScreenHost *main);
    static VarianceScreen *instance();
    void showList();
    void report();
    void exportList();

    // Where the spreadsheet goes and how it is opened; tests replace them.
    static std::function<QString(QWidget *, const QString &)> chooseSpreadsheet;
    static std::function<bool(const QString &)> openSpreadsheet;

private:
    explicit VarianceScreen(ScreenHost *main);
    void load();
    VarianceFilter filter() const;
    QString placeText() const;
    bool read(VarianceReport &out) const;
    void showTable(const VarianceTable &table);

    QComboBox *m_place;
    QDateEdit *m_from, *m_to;
    DataGrid *m_list;
    QLabel *m_total;
    QPushButton *m_show, *m_report, *m_export;
};

} // namespace qm::stock
