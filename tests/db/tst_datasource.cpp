#include "common/workstation.h"
#include "db/connection.h"
#include "db/datasource.h"
#include "db/sqlerror.h"
#include "support/testdb.h"
#include <QFile>
#include <QtTest>
#include <sys/stat.h>

using namespace qm;

class TestDataSource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTemporaryWorkstation(); }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where");  // path, or host|port|database|user
        const int emb = int(DataSource::Kind::Embedded), file = int(DataSource::Kind::SqliteFile),
                  pg = int(DataSource::Kind::Postgres);
        QTest::newRow("computer name") << "TILL-1" << emb << "/ws/ROVuri.sqlite";
        QTest::newRow("computer name, other case") << "till-1" << emb << "/ws/ROVuri.sqlite";
        QTest::newRow("blank") << "   " << emb << "/ws/ROVuri.sqlite";
        QTest::newRow("absolute path") << "/srv/cafe/data.sqlite" << file << "/srv/cafe/data.sqlite";
        QTest::newRow("file name .db") << "cafe.db" << file << QDir::current().filePath(QStringLiteral("cafe.db"));
        QTest::newRow("file name .sqlite") << "x.SQLITE" << file << QDir::current().filePath(QStringLiteral("x.SQLITE"));
        QTest::newRow("host") << "dbserver" << pg << "dbserver|-1|rovuri|";
        QTest::newRow("host and port") << "dbserver:5433" << pg << "dbserver|5433|rovuri|";
        QTest::newRow("uri") << "postgresql://cafe:s3cret@10.0.0.5:5434/shop" << pg << "10.0.0.5|5434|shop|cafe";
        QTest::newRow("uri, no database") << "postgresql://db.example" << pg << "db.example|-1|rovuri|";
        QTest::newRow("uri, socket") << "postgresql:///rovuri?host=/run/postgresql" << pg << "/run/postgresql|-1|rovuri|";
        QTest::newRow("uri with options") << "postgresql://cafe:s3cret@10.0.0.5/shop?sslmode=require&connect_timeout=5" << pg
                                          << "10.0.0.5|-1|shop|cafe";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, where);
        const DataSource ds = DataSource::parse(text, QStringLiteral("TILL-1"), QStringLiteral("/ws"));
        QCOMPARE(int(ds.kind), kind);
        if (ds.isSqlite())
            QCOMPARE(ds.sqlitePath, where);
        else
            QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(ds.host).arg(ds.port).arg(ds.database, ds.user), where);
        QVERIFY(!ds.describe().contains(QLatin1String("s3cret")));
        QVERIFY(!ds.toText().contains(QLatin1String("s3cret")));
        // What the server name file keeps reads back as the same source, options included.
        const DataSource back = DataSource::parse(ds.toText(), QStringLiteral("TILL-1"), QStringLiteral("/ws"));
        QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5|%6").arg(back.isSqlite()).arg(back.sqlitePath, back.host).arg(back.port).arg(back.database, back.options),
                 QStringLiteral("%1|%2|%3|%4|%5|%6").arg(ds.isSqlite()).arg(ds.sqlitePath, ds.host).arg(ds.port).arg(ds.database, ds.options));
    }

    void missingFileIsNamedInTheError()
    {
        DataSource ds = DataSource::parse(QStringLiteral("/nowhere/cafe.sqlite"), QStringLiteral("x"), QStringLiteral("/ws"));
        try {
            openDatabase(ds, LoginMode::Server, {}, QStringLiteral("t"));
            QFAIL("opened a file that does not exist");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QLatin1String("/nowhere/cafe.sqlite")), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(QStringLiteral("/nowhere/cafe.sqlite")));
    }

    void iniFileIsPrivateWithDefaults()
    {
        QFile::remove(workstation::iniFile());
        const Credentials c = workstation::clientCredentials();
        QCOMPARE(c.user, QStringLiteral("sa"));
        QCOMPARE(c.password, QStringLiteral("plumb"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(workstation::iniFile()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // A changed file is read as it is and never rewritten.
        QFile f(workstation::iniFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[client]\nuser=till\npassword=other\n");
        f.close();
        QCOMPARE(workstation::clientCredentials().user, QStringLiteral("till"));
        QCOMPARE(workstation::clientCredentials().password, QStringLiteral("other"));
    }

    void settingWrittenBesideTheOthers()
    {
        QFile::remove(workstation::iniFile());
        QCOMPARE(workstation::iniValue(settings::InvoiceLayout), QStringLiteral("keyboard"));
        QVERIFY(workstation::setIniValue(settings::InvoiceLayout, QStringLiteral("touch")));
        QCOMPARE(workstation::iniValue(settings::InvoiceLayout), QStringLiteral("touch"));
        QCOMPARE(workstation::clientCredentials().password, QStringLiteral("plumb"));
        QCOMPARE(workstation::iniValue(settings::LockTimeoutMs), QStringLiteral("10000"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(workstation::iniFile()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void oneLineFiles()
    {
        const QString path = workstation::lastUserFile();
        QVERIFY(workstation::writeLine(path, QStringLiteral("Ünal")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xc3\x9cnal\r\n"));
        QCOMPARE(workstation::readLine(path), QStringLiteral("Ünal"));
        QCOMPARE(workstation::readLine(path + QStringLiteral(".missing")), QString());
    }
};

QTEST_GUILESS_MAIN(TestDataSource)
#include "tst_datasource.moc"
