#pragma once
#include "common/columns.h"
#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QTableView>
#include <QVariantList>
#include <vector>

namespace qm {

// The rows of a query as a grid: column 0 holds the serial number (1, 2, ...),
// columns 1.. the fields in query order, headed by the words the screens use
// for them (ColumnOf). Values are kept as read and turned into text only when
// painted, so large results stay cheap; each column is written by its kind
// (money, dates, quantities, flags), the same on both databases.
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
    // The column of a field (as the statement names it, any letter case), -1 when none.
    int column(const QString &field) const;
    ColumnKind kind(int column) const;

    // This grid's own heading and kind for a field, over ColumnOf; kept across loads.
    void declare(const QString &field, const Column &column);
    // Headings as the statement names its fields (a tool that runs typed statements).
    void setFieldNamesAsHeadings(bool on) { m_fieldNames = on; }

private:
    void empty();
    void describe(const QStringList &fields);
    QStringList m_headers{QStringLiteral("S.NO")};
    QStringList m_names;  // the fields, as the statement names them
    QList<ColumnKind> m_kinds;
    int m_packColumn = -1;  // the pack size of loose units in the same row
    QHash<QString, Column> m_declared;
    bool m_fieldNames = false;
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
    // A width is the least the column gets: it widens to its heading and
    // figures now, and again when the model is filled anew (FillGrid starts
    // from its own widths, which the screen then sets).
    void setColumnWidthTwips(int column, int twips);
    // Widens the shown columns that are too narrow for their heading or values.
    void fitColumnsToContent();
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // The width a column needs for its heading and values (long texts are
    // cut at a readable width rather than pushing the figures off screen).
    int contentWidth(int column) const;
    // The width that shows every shown column whole, without a scroll.
    int fittedWidth() const;
    int column(const QString &field) const { return m_model->column(field); }
    void declareColumn(const QString &field, const QString &heading, ColumnKind kind)
    {
        m_model->declare(field, Column{heading, kind});
    }

private:
    GridModel *m_model;
    QHash<int, int> m_least;  // the widths set, in pixels
};

int twipsToPixels(int twips, const QWidget *widget = nullptr);

// Fills the grid with the statement's result: header row of the fields' words,
// hidden serial column, first field 600 twips wide at least and the others as
// their content, Null shown as 0. Throws SqlError.
void FillGrid(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, DataGrid *grid);

} // namespace qm
