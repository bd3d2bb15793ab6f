/*
 * Starts the till program. Two command-line answers are printed before any window exists.
 * Otherwise the Qt application, the log file, the window icon and the message boxes are set up,
 * every screen is registered with the main window, and the sign-in is shown. When the café
 * database is missing, a first-run dialog is queued over the sign-in.
 */
#include "admin/setup.h"
#include "app/screens.h"
#include "common/ui/messagebox.h"
#include "common/workstation.h"
#include "db/log.h"
#include "admin/ui/firstrunscreen.h"
#include "shell/ui/mainwindow.h"
#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Answered before any window system is needed, so it works on a terminal without one.
    for (int i = 1; i < argc; ++i) {
        // Only exact matches count, and the first of --version or --help that appears wins.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quillmark %s\n", QM_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: quillmark [--version]\n"
                        "Starts Quillmark. The database, users and backups are looked after with quillmark-admin.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setDesktopFileName(QStringLiteral("quillmark"));
    // Logging starts before the first log line below, in the workstation folder and named after
    // the computer.
    qm::logfile::start({qm::workstation::folder(), QStringLiteral("quillmark"), qm::workstation::computerName()});
    qCInfo(qm::lcProgram).noquote() << "Quillmark" << QM_VERSION << "started";
    QIcon icon;
    for (const char *size : {"32x32", "64x64", "256x256"})
        icon.addFile(QStringLiteral(":/icons/%1/quillmark.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
    qm::MessageBoxes messages;
    // The message boxes object lives until main returns, which is longer than any window that
    // shows messages.
    qm::Messages::install(&messages);

    qm::MainWindow main;
    qm::RegisterScreens(main);
    main.showMaximized();
    // The sign-in is shown first, so closing the first-run dialog with Not Now leaves it ready.
    main.showLogin();
    // A first start without the café database: offer to make one, instead of
    // a sign-in that cannot work.
    if (const auto missing = qm::setup::MissingCafe()) {
        // A zero-delay timer runs the dialog once the event loop has started, above the maximized
        // window. The DataSource is copied into the lambda; main is captured by reference, which
        // stays valid because it outlives app.exec().
        QTimer::singleShot(0, &main, [&main, source = *missing] {
            qm::FirstRunDialog first(source, &main);
            // The dialog's result is not read; the sign-in stays open after it closes either way.
            first.exec();
        });
    }
    return app.exec();
}
