#pragma once
#include "db/sqlerror.h"
#include <QLoggingCategory>

namespace qm {

// Where failures that are passed over on purpose are written down: the data
// layer, and the program's screens and start-up jobs.
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcProgram)

// Logs an error that the caller goes on after, with its statement and
// calling function and never the bound values.
void logPassedOver(const QLoggingCategory &category, const QString &what, const Error &error);

} // namespace qm
