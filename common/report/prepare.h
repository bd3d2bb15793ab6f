#pragma once
#include "common/report/engine.h"
#include "common/report/layout.h"
#include "common/report/pagemodel.h"
#include <QSqlDatabase>
#include <QVariantList>

namespace qm::report {

// Fills the layout's header from Info rows 1 to 3 and the tax registration
// line (read at each call) and,
// with putLogo, puts the workstation's logo (Mono/VodoVodu.jpg, else .jpeg)
// into `mono`; then renders the statement's rows. Throws SqlError or ReportError.
PageModel Prepare(Layout &layout, const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                  bool fillHeader, bool putLogo);
// The same for rows made from figures rather than read by a statement.
PageModel Prepare(Layout &layout, const QSqlDatabase &db, const Data &data, bool fillHeader, bool putLogo);


} // namespace qm::report
