#pragma once
#include "common/report/layout.h"
#include "common/report/pagemodel.h"
#include <QSqlDatabase>
#include <QVariantList>

namespace qm::report {

// Fills the layout's header from Info rows 1 to 3 (read at each call) and,
// with putLogo, puts the workstation's logo (Mono/VodoVodu.jpg, else .jpeg)
// into `mono`; then renders the statement's rows. Throws SqlError.
PageModel Prepare(Layout &layout, const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                  bool fillHeader, bool putLogo);

// Shows the report in its layout's window (one per layout, brought to the
// front). The invoice layouts print at once, without a preview, while the
// main window's "Print Directly without showing on screen" is chosen.
// Throws SqlError.
void ShowReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo);

// Prints the report at once on the printer target, without a preview (the
// kitchen order list). Throws SqlError.
void PrintReport(Layout &layout, const QString &sql, const QVariantList &binds, bool fillHeader, bool putLogo);

// The logo file a report shows, or empty.
QString LogoFile();

} // namespace qm::report
