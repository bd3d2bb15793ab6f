#pragma once
#include <QStringList>
#include <QTextStream>

namespace qm::cli {

// Runs `quillmark-admin` with its arguments (without the program name).
// Returns the exit code; errors are one line on `err`.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace qm::cli
