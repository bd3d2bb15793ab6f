#pragma once
#include <QSqlDatabase>
#include <QVariantList>

class QComboBox;
class QListWidget;

namespace qm {

// Fills the box from the statement: "{id}      {name}" entries (or the first
// column alone), a blank first entry of two spaces when asked for and the
// query has rows, the first entry selected. Each entry keeps its id as item
// data (Qt::UserRole). Throws SqlError.
void FillList(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, QComboBox *box,
              bool twoColumns, bool blankFirst);
void FillList(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, QListWidget *box,
              bool twoColumns, bool blankFirst);

// The id of the selected entry; invalid when nothing (or the blank entry) is selected.
QVariant selectedId(const QComboBox *box);
// The name part of the selected "{id}      {name}" entry; empty when nothing
// (or the blank entry) is selected.
QString selectedName(const QComboBox *box);
QVariant selectedId(const QListWidget *box);

} // namespace qm
