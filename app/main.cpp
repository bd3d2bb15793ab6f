#include "app/screens.h"
#include "common/messagebox.h"
#include "shell/mainwindow.h"
#include <QApplication>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2").arg(QM_VERSION_MAJOR).arg(QM_VERSION_MINOR));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    qm::MessageBoxes messages;
    qm::Messages::install(&messages);

    qm::MainWindow main;
    qm::RegisterScreens(main);
    main.showMaximized();
    main.showLogin();
    return app.exec();
}
