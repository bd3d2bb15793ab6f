#include "db/log.h"

namespace qm {

Q_LOGGING_CATEGORY(lcData, "quillmark.data")
Q_LOGGING_CATEGORY(lcProgram, "quillmark.program")

void logPassedOver(const QLoggingCategory &category, const QString &what, const Error &error)
{
    if (const auto *sql = dynamic_cast<const SqlError *>(&error))
        qCWarning(category).noquote() << what << "failed:" << sql->trace();
    else
        qCWarning(category).noquote() << what << "failed:" << error.message();
}

} // namespace qm
