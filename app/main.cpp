#include "common/session.h"
#include "common/workstation.h"
#include "db/connection.h"
#include "db/datasource.h"
#include "db/query.h"
#include "db/schema.h"
#include <QCoreApplication>
#include <QTextStream>

// Opens the workstation's database and reports it. The sign-in screen takes
// over from here.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    using namespace qm;

    Session &session = Session::instance();
    session.ComputerName = workstation::computerName();
    session.SysFolder = workstation::folder() + QLatin1Char('/');
    QString server = workstation::readLine(workstation::serverNameFile()).trimmed();
    if (server.isEmpty())
        server = session.ComputerName;
    session.IsServer = workstation::readLine(workstation::modeFile()).trimmed() != QLatin1String("Client");

    const DataSource src = DataSource::parse(server, session.ComputerName, workstation::folder());
    try {
        const LoginMode mode = session.IsServer ? LoginMode::Server : LoginMode::Client;
        const Credentials login = session.IsServer ? Credentials{} : workstation::clientCredentials();
        const QSqlDatabase db = openDatabase(src, mode, login, session.connectionName);
        if (!schema::exists(db)) {
            err << "Opened " << src.describe() << ", but it holds no Quillmark database." << Qt::endl;
            return 1;
        }
        const QString cafe = scalar(db, QStringLiteral("SELECT Valu1 FROM Info WHERE NBR = 1")).toString();
        out << "Quillmark " << QM_VERSION_MAJOR << "." << QM_VERSION_MINOR << " opened " << src.describe()
            << " (schema version " << schema::version(db) << ") for " << cafe << "." << Qt::endl;
    } catch (const SqlError &e) {
        err << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
