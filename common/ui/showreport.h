#pragma once
#include "common/report/prepare.h"
#include <QSqlDatabase>
#include <QVariantList>

namespace qm::report {

// Shows the report in its layout's window (one per layout, brought to the
// front). The invoice layouts print at once, without a preview, while the
// main window's "Print Directly without showing on screen" is chosen.
// Throws SqlError.
void ShowReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo);

// Shows pages prepared by the caller (from figures, not a statement) in
// the layout's window, as ShowReport does.
void ShowPrepared(const Layout &layout, const PageModel &model);

// Prints the report at once on the printer target, without a preview (the
// kitchen order list). Throws SqlError.
void PrintReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo);

} // namespace qm::report
