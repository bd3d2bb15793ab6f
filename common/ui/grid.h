#pragma once
#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QTableView>
#include <QVariantList>
#include <vector>

namespace qm {

// The rows of a query as a grid: column 0 holds the serial number (1, 2, ...),
// columns 1.. the fields in query order, headed by their field names. Values
// are kept as read and turned into text only when painted, so large results
// stay cheap. Amounts show two decimals, right-aligned; quantities as they are.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the contents with the result of the statement. Throws SqlError
    // and then leaves the grid empty with a header row only.
    void load(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
    void clear();
    // Rows already in memory, shown as a result of those fields would be.
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The stored value of a data cell (column 1 = first field).
    QVariant value(int row, int column) const;
    void setAlignment(int column, Qt::Alignment alignment);

private:
    void empty();
    bool isAmount(int column, const QVariant &value) const;
    QStringList m_headers{QStringLiteral("S.NO")};
    // Columns of amounts: fractional numbers other than quantities, shown with
    // two decimals and right-aligned.
    QList<bool> m_money;
    std::vector<QVariant> m_cells;  // row-major, fields only
    int m_fields = 0;
    int m_rows = 0;
    QHash<int, Qt::Alignment> m_alignment;
};

// The grid widget every screen uses for query results.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    GridModel *gridModel() const { return m_model; }
    int rows() const { return m_model->rowCount(); }
    QVariant value(int row, int column) const { return m_model->value(row, column); }
    QString text(int row, int column) const;

    // Widths in twips (1/1440 inch), scaled to the screen; 0 hides the column.
    void setColumnWidthTwips(int column, int twips);
    // Widens the shown columns that are too narrow for their heading or values.
    void fitColumnsToContent();
    void setColumnAlignment(int column, Qt::Alignment alignment);

private:
    GridModel *m_model;
};

int twipsToPixels(int twips, const QWidget *widget = nullptr);

// Fills the grid with the statement's result: header row of field names,
// hidden serial column, first field 600 twips and the others 1500 twips wide,
// Null shown as 0. Throws SqlError.
void FillGrid(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, DataGrid *grid);

} // namespace qm
