#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

namespace qm {

// Our own icons: a rounded tile in `colour` with a white symbol on it.
QIcon tileIcon(const QString &symbol, const QColor &colour, int size = 48);

// The icon of a toolbar key or dashboard button name; a null icon when none.
QIcon iconFor(const QString &name);

} // namespace qm
