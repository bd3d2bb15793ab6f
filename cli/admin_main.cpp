#include "cli/cli.h"
#include "common/workstation.h"
#include "db/log.h"
#include <QGuiApplication>
#include <memory>

int main(int argc, char **argv)
{
    // Rendering a report needs fonts, so that command runs a (screenless) GUI application.
    const bool render = argc > 1 && qstrcmp(argv[1], "render-report") == 0;
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = render ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmark-admin"));
    // The tool says what went wrong itself; the details go to its log.
    qm::logfile::start({qm::workstation::folder(), QStringLiteral("quillmark-admin"), qm::workstation::computerName(),
                        1024 * 1024, 5, false});
    qCInfo(qm::lcProgram).noquote() << "quillmark-admin" << QCoreApplication::arguments().value(1) << "started";
    QTextStream out(stdout);
    QTextStream err(stderr);
    return qm::cli::run(QCoreApplication::arguments().mid(1), out, err);
}
