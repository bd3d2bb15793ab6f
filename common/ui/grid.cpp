#include "common/ui/grid.h"
#include "common/format.h"
#include "common/helpers.h"
#include "db/query.h"
#include <QFont>
#include <QHeaderView>

namespace qm {

void GridModel::empty()
{
    m_headers = QStringList{QStringLiteral("S.NO")};
    m_money.clear();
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

namespace {
// Fractional columns that hold counts rather than money.
bool isQuantity(const QString &field)
{
    static const QStringList quantities{QStringLiteral("qty"), QStringLiteral("units"), QStringLiteral("pqty"),
                                            QStringLiteral("unitdiv"), QStringLiteral("pack"), QStringLiteral("qtypu"),
                                            QStringLiteral("perrec"), QStringLiteral("unt"), QStringLiteral("netqty"),
                                            QStringLiteral("opqty"), QStringLiteral("opunits"), QStringLiteral("minqty"),
                                            QStringLiteral("qtyus"), QStringLiteral("unitus"), QStringLiteral("qpr"),
                                            QStringLiteral("upr"), QStringLiteral("qti"), QStringLiteral("uti"),
                                            QStringLiteral("qtypurch"), QStringLiteral("unitpurch"), QStringLiteral("qtyissue"),
                                            QStringLiteral("unitissue"), QStringLiteral("persons"), QStringLiteral("multiple")};
    return quantities.contains(field.toLower());
}
} // namespace

void GridModel::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    beginResetModel();
    empty();
    m_fields = int(fields.size());
    m_money << false;
    for (const QString &f : fields) {
        m_headers << f;
        m_money << !isQuantity(f);
    }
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
        m_fields = rec.count();
        m_money << false;  // the serial column
        for (int i = 0; i < m_fields; ++i) {
            m_headers << SpelledAsInStatement(rec.fieldName(i), sql);
            m_money << !isQuantity(rec.fieldName(i));
        }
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

bool GridModel::isAmount(int column, const QVariant &v) const
{
    return m_money.value(column) && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float);
}

int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_fields + 1; }

QVariant GridModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column > m_fields)
        return {};
    if (column == 0)
        return row + 1;
    return m_cells[static_cast<size_t>(row) * m_fields + (column - 1)];
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return QString::number(index.row() + 1);
        const QVariant v = value(index.row(), index.column());
        if (isAmount(index.column(), v))
            return MoneyText(v.toDouble());
        return cellText(v);
    }
    if (role == Qt::TextAlignmentRole) {
        const auto it = m_alignment.constFind(index.column());
        if (it != m_alignment.constEnd())
            return QVariant::fromValue(it.value() | Qt::AlignVCenter);
        if (isAmount(index.column(), value(index.row(), index.column())))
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
}

QString DataGrid::text(int row, int column) const
{
    return m_model->data(m_model->index(row, column)).toString();
}

void DataGrid::setColumnWidthTwips(int column, int twips)
{
    if (twips <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    setColumnWidth(column, twipsToPixels(twips, this));
}

void DataGrid::fitColumnsToContent()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int wanted = std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c));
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
        GridModel *m = grid->gridModel();
        for (int c = 1; c < m->columnCount(); ++c)
            grid->setColumnWidthTwips(c, c == 1 ? 600 : 1500);
        grid->setColumnWidthTwips(0, 0);
    };
    try {
        grid->gridModel()->load(db, sql, binds);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace qm
