/*
 * Holds query results as a flat row-major list of QVariants behind a QAbstractTableModel and shows
 * them in a QTableView. GridModel::load and setRows each reset the model, clear it with empty(),
 * name the columns with describe() and append cells row by row; data() turns a cell into text only
 * when asked. DataGrid remembers each width it is given, in pixels, and reapplies it, widened to
 * content, on every model reset. FillGrid loads a statement, then sets starting widths whether or
 * not the load threw.
 */
#include "common/ui/grid.h"
#include "common/format.h"
#include "common/helpers.h"
#include "db/query.h"
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>

namespace qm {

void GridModel::empty()
{
    // m_declared and m_fieldNames are left alone, so declared headings survive reloads.
    m_headers = QStringList{QStringLiteral("S.NO")};
    m_names.clear();
    m_kinds.clear();
    m_packColumn = -1;
    m_cells.clear();
    m_fields = 0;
    m_rows = 0;
    m_alignment.clear();
}

void GridModel::clear()
{
    beginResetModel();
    empty();
    endResetModel();
}

void GridModel::describe(const QStringList &fields)
{
    m_fields = int(fields.size());
    // describe appends, so empty() must run first. Entry 0 of m_kinds belongs to the serial
    // column, so m_kinds[c] lines up with model column c.
    m_kinds << ColumnKind::Text;  // the serial column
    for (int i = 0; i < m_fields; ++i) {
        const QString &f = fields[i];
        const auto declared = m_declared.constFind(f.toLower());
        const Column c = declared != m_declared.constEnd() ? declared.value() : ColumnOf(f);
        m_names << f;
        m_headers << (m_fieldNames ? f : c.heading);
        m_kinds << c.kind;
        // Only the first pack-size field counts, stored as its model column: fields {Item, Pack,
        // Qty} with Pack recognised give 2.
        if (m_packColumn < 0 && IsPackSize(f))
            m_packColumn = i + 1;
    }
}

void GridModel::declare(const QString &field, const Column &column)
{
    m_declared.insert(field.toLower(), column);
}

int GridModel::column(const QString &field) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i + 1;
    return -1;
}

ColumnKind GridModel::kind(int column) const { return m_kinds.value(column, ColumnKind::Text); }

void GridModel::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    beginResetModel();
    empty();
    describe(fields);
    for (const QVariantList &row : rows) {
        for (int i = 0; i < m_fields; ++i)
            m_cells.push_back(row.value(i));
        ++m_rows;
    }
    endResetModel();
}

void GridModel::load(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    beginResetModel();
    empty();
    try {
        Query q(db);
        q.exec(sql, binds);
        const QSqlRecord rec = q.record();
        QStringList fields;
        for (int i = 0; i < rec.count(); ++i)
            fields << SpelledAsInStatement(rec.fieldName(i), sql);
        describe(fields);
        while (q.next()) {
            for (int i = 0; i < m_fields; ++i)
                m_cells.push_back(q.value(i));
            ++m_rows;
        }
    } catch (...) {
        m_cells.clear();
        m_rows = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_fields + 1; }

QVariant GridModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column > m_fields)
        return {};
    if (column == 0)
        return row + 1;
    // Cells exclude the serial column: with 3 fields, row 2 column 1 is cell 6. The size_t product
    // keeps a large grid from overflowing int.
    return m_cells[static_cast<size_t>(row) * m_fields + (column - 1)];
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return QString::number(index.row() + 1);
        const ColumnKind k = kind(index.column());
        // A loose-units cell is written using the pack size from the same row; without a pack
        // column the pack is 1.
        const double pack = k == ColumnKind::LooseUnits && m_packColumn > 0 ? value(index.row(), m_packColumn).toDouble() : 1;
        return ColumnText(k, value(index.row(), index.column()), pack);
    }
    if (role == Qt::TextAlignmentRole) {
        // An alignment set for the column wins over the kind's default, with vertical centring
        // added either way.
        const auto it = m_alignment.constFind(index.column());
        if (it != m_alignment.constEnd())
            return QVariant::fromValue(it.value() | Qt::AlignVCenter);
        if (IsRightAligned(kind(index.column())))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

void GridModel::setAlignment(int column, Qt::Alignment alignment)
{
    m_alignment.insert(column, alignment);
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column), {Qt::TextAlignmentRole});
}

int twipsToPixels(int twips, const QWidget *widget)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    // 1440 twips an inch over 96 pixels an inch gives 15 twips a pixel: 600 twips are 40 pixels at
    // 96 dpi and 60 at 144 dpi. Without a widget, 96 dpi is assumed.
    return qRound(twips / 15.0 * dpi / 96.0);
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // The last column takes the room left, so a grid fills its frame.
    horizontalHeader()->setStretchLastSection(true);
    // A grid filled again keeps its widths, widened to the new figures.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Columns past the new result or now hidden are skipped; the rest get the larger of their
        // recorded width and their content width.
        for (auto it = m_least.cbegin(); it != m_least.cend(); ++it)
            if (it.key() < m_model->columnCount() && !isColumnHidden(it.key()))
                setColumnWidth(it.key(), std::max(it.value(), contentWidth(it.key())));
    });
}

QString DataGrid::text(int row, int column) const
{
    return m_model->data(m_model->index(row, column)).toString();
}

void DataGrid::setColumnWidthTwips(int column, int twips)
{
    if (twips <= 0) {
        // Forgetting the width keeps the reset handler from showing the column again at its old
        // size.
        m_least.remove(column);
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    const int least = twipsToPixels(twips, this);
    m_least.insert(column, least);
    setColumnWidth(column, std::max(least, contentWidth(column)));
}

int DataGrid::contentWidth(int column) const
{
    if (column < 0 || column >= m_model->columnCount())
        return 0;
    int wanted = std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
    if (m_model->kind(column) == ColumnKind::Text)
        wanted = std::min(wanted, std::max(horizontalHeader()->sectionSizeHint(column), fontMetrics().averageCharWidth() * 40));
    return wanted;
}

int DataGrid::fittedWidth() const
{
    // Both frame edges and a vertical scroll bar's width are counted, so the sum still fits when
    // rows scroll.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += std::max(m_least.value(c, 0), contentWidth(c));
    return width;
}

void DataGrid::fitColumnsToContent()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int wanted = contentWidth(c);
        if (wanted > columnWidth(c))
            setColumnWidth(c, wanted);
    }
}

void DataGrid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    m_model->setAlignment(column, alignment);
}

void FillGrid(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, DataGrid *grid)
{
    auto finish = [grid] {
        // The first field 600 twips at least; the others as wide as their
        // heading and figures until the screen sets its own widths.
        GridModel *m = grid->gridModel();
        for (int c = 1; c < m->columnCount(); ++c)
            grid->setColumnWidthTwips(c, c == 1 ? 600 : 1);
        grid->setColumnWidthTwips(0, 0);
    };
    try {
        grid->gridModel()->load(db, sql, binds);
    } catch (...) {
        // Widths are set on failure too, so the grid keeps its serial column hidden and its widths
        // set before the error passes on.
        finish();
        throw;
    }
    finish();
}

} // namespace qm
