/*
 * Fills combo boxes and list widgets from query rows produced by ListEntries, storing each entry's
 * id as item data, and reads back the selected id or name. Filling always clears the box first, so
 * refilling replaces the earlier entries.
 */
#include "common/ui/lists.h"
#include "common/helpers.h"
#include <QComboBox>
#include <QListWidget>

namespace qm {

void FillList(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, QComboBox *box,
              bool twoColumns, bool blankFirst)
{
    box->clear();
    const QList<ListEntry> entries = ListEntries(db, sql, binds, twoColumns, blankFirst);
    for (const ListEntry &e : entries)
        box->addItem(e.text, e.id);
    // When there are no entries, an index of -1 leaves the combo box with nothing selected.
    box->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

void FillList(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, QListWidget *box,
              bool twoColumns, bool blankFirst)
{
    box->clear();
    const QList<ListEntry> entries = ListEntries(db, sql, binds, twoColumns, blankFirst);
    for (const ListEntry &e : entries) {
        auto *item = new QListWidgetItem(e.text, box);
        item->setData(Qt::UserRole, e.id);
    }
    if (!entries.isEmpty())
        box->setCurrentRow(0);
}

QVariant selectedId(const QComboBox *box)
{
    // An index of -1 means nothing is selected, and the result is an invalid id.
    return box->currentIndex() < 0 ? QVariant() : box->currentData(Qt::UserRole);
}

QString selectedName(const QComboBox *box)
{
    const QVariant id = selectedId(box);
    if (!id.isValid())
        return {};
    // The name is found by dropping as many leading characters as the id's text has and then
    // trimming the padding: "12      Tea" gives "Tea".
    return box->currentText().mid(id.toString().size()).trimmed();
}

QVariant selectedId(const QListWidget *box)
{
    const QListWidgetItem *item = box->currentItem();
    // With no current item the id is invalid.
    return item ? item->data(Qt::UserRole) : QVariant();
}

} // namespace qm
