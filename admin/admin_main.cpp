/*
 * Runs the admin command line: the arguments after the program name go to qm::cli::run, whose
 * result becomes the exit code.
 */
#include "admin/cli.h"
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmark-admin"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qm::cli::run(app.arguments().mid(1), out, err);
}
