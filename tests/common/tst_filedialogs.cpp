#include "admin/ui/datasettingscreen.h"
#include "admin/setup.h"
#include "common/ui/filedialogs.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/signin.h"
#include "common/workstation.h"
#include "db/connection.h"
#include "db/query.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <unistd.h>

using namespace qm;

// The embedded database keeps its locks while the program's file dialogs list
// its folder: on Linux, closing any other descriptor of the file (as a dialog
// reading a file's type from its content does) drops every lock this process
// holds on it, and another process may then checkpoint and unlink the WAL
// under the running program.
class TestFileDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_main;
    QString m_database;

    // This process's POSIX locks, as the kernel lists them.
    static int heldLocks()
    {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray pid = QByteArray::number(qint64(getpid()));
        int n = 0;
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 4 && f.at(1) == "POSIX" && f.at(4) == pid)
                ++n;
        }
        return n;
    }

    // Rows of a table as another process counts them.
    int countElsewhere(const QString &table) const
    {
        const AdminRun r = RunAdminTool({QStringLiteral("info"), QStringLiteral("--data-source"), m_database});
        if (r.code != 0)
            return -1;
        for (const QString &line : r.out.split(QLatin1Char('\n')))
            if (line.startsWith(table + QStringLiteral(": ")))
                return line.section(QStringLiteral(": "), 1).toInt();
        return -1;
    }

    // Lets the dialog list its folder and work out every entry's icon and type, as a user would see it.
    static void listFully(QFileDialog *dialog)
    {
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        const QModelIndex folder = model->index(dialog->directory().absolutePath());
        QTest::qWait(300);
        QTRY_VERIFY(!model->canFetchMore(folder));
        dialog->grab();
        for (int row = 0; row < model->rowCount(folder); ++row) {
            const QModelIndex entry = model->index(row, 0, folder);
            (void)model->data(entry, Qt::DecorationRole);
            (void)model->type(entry);
        }
        QTest::qWait(500);  // the model's worker thread fills in icons and types
        dialog->grab();
    }

    void checkDatabaseStillShared(int locksBefore)
    {
        QCOMPARE(heldLocks(), locksBefore);
        const int waiters = countElsewhere(QStringLiteral("Waiters"));
        QVERIFY(waiters >= 0);
        // The other process closed the database as if it were the last user: the WAL must still be there.
        QVERIFY(QFile::exists(m_database + QStringLiteral("-wal")));
        execute(Session::instance().Conn(), QStringLiteral("INSERT INTO Waiters (WID, WaiterName) VALUES (?, ?)"),
                {NextNumber(Session::instance().Conn(), QStringLiteral("Waiters"), QStringLiteral("WID")), QStringLiteral("Saved after")});
        QCOMPARE(countElsewhere(QStringLiteral("Waiters")), waiters + 1);
    }

private slots:
    void initTestCase()
    {
        useTemporaryWorkstation();
        m_database = QDir(workstation::folder()).filePath(QStringLiteral("ROVuri.sqlite"));
        {
            DataSource ds;
            ds.kind = DataSource::Kind::SqliteFile;
            ds.sqlitePath = m_database;
            QM_CHECK(setup::createDatabase(openDatabase(ds, LoginMode::Server, {}, QStringLiteral("create"), OpenFor::Create),
                                           setup::CreateOptions{QStringLiteral("user-pw"), QStringLiteral("admin-pw")}));
            closeDatabase(QStringLiteral("create"));
        }
        Session &s = Session::instance();
        s.reset();
        QM_CHECK(ConnectStep(s, m_database, QStringLiteral("Admin"), true));
        QVERIFY(CheckCredentials(s.Conn(), s, QStringLiteral("Admin"), QStringLiteral("user-pw")));
        execute(s.Conn(), QStringLiteral("UPDATE Info SET Valu3 = '..' WHERE NBR = 6"));  // no backup folder chosen yet
        m_main = ShowMainWindow();
        QVERIFY(QFile::exists(m_database + QStringLiteral("-wal")));
        QVERIFY(heldLocks() > 0);
    }
    void cleanupTestCase()
    {
        m_main.reset();
        closeDatabase(Session::instance().connectionName);
    }

    // "Change Location" with no folder chosen opens its dialog away from the database.
    void changeLocation()
    {
        const int locks = heldLocks();
        admin::DataSettingScreen *screen = admin::DataSettingScreen::open(m_main.get());
        QVERIFY(screen);
        QString shown;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->directory().absolutePath();
            listFully(dialog);
            dialog->reject();
        });
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("cmdChange")), Qt::LeftButton);
        QVERIFY(!shown.isEmpty());
        QVERIFY2(QDir(shown) != QDir(workstation::folder()), qPrintable(shown));
        checkDatabaseStillShared(locks);
        screen->close();
    }

    // Each kind of dialog the program opens, browsed to the database's own folder.
    void dialogsInTheDatabaseFolder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filter");
        QTest::newRow("backup folder") << int(FileDialogKind::Folder) << QString() << QString();
        QTest::newRow("logo") << int(FileDialogKind::Open) << QString() << QStringLiteral("Graphics Files (*.jpg *.jpeg *.JPG *.JPEG)");
        QTest::newRow("any file") << int(FileDialogKind::Open) << QString() << QString();
        QTest::newRow("pdf") << int(FileDialogKind::Save) << QStringLiteral("rptInvL.pdf") << QStringLiteral("PDF files (*.pdf)");
        QTest::newRow("spreadsheet") << int(FileDialogKind::Save) << QStringLiteral("Bank.xlsx") << QStringLiteral("Spreadsheets (*.xlsx)");
    }
    void dialogsInTheDatabaseFolder()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, filter);
        const int locks = heldLocks();
        std::unique_ptr<QFileDialog> dialog(MakeFileDialog(m_main.get(), FileDialogKind(kind), QStringLiteral("Choose"), QString(), filter));
        // Where a user may browse to by hand.
        dialog->setDirectory(workstation::folder());
        if (!file.isEmpty())
            dialog->selectFile(file);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        listFully(dialog.get());
        dialog->reject();
        checkDatabaseStillShared(locks);
    }

    // A PDF saved, or a logo read, as the database's own file is refused.
    void databaseFilesRefused()
    {
        QVERIFY(IsEmbeddedDatabaseFile(m_database));
        QVERIFY(IsEmbeddedDatabaseFile(m_database + QStringLiteral("-wal")));
        QVERIFY(IsEmbeddedDatabaseFile(QDir(workstation::folder()).filePath(QStringLiteral("../%1/ROVuri.sqlite-shm"))
                                           .arg(QFileInfo(workstation::folder()).fileName())));
        QVERIFY(!IsEmbeddedDatabaseFile(QDir(workstation::folder()).filePath(QStringLiteral("ROVuri.pdf"))));
        ScriptedMessages messages;
        const int locks = heldLocks();
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setDirectory(workstation::folder());
            dialog->selectFile(QStringLiteral("ROVuri.sqlite"));
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);  // past the question about replacing it
        });
        const QString chosen = RunFileDialog(m_main.get(), FileDialogKind::Save, QStringLiteral("Save as PDF"), QString(),
                                             QStringLiteral("PDF files (*.pdf)"));
        QCOMPARE(chosen, QString());
        QCOMPARE(messages.lastText(), QStringLiteral("%1 is the café's database. Choose another file.").arg(m_database));
        checkDatabaseStillShared(locks);
    }

    void startFolder()
    {
        QCOMPARE(FileDialogStartFolder(QStringLiteral("..")), QDir::homePath());
        QCOMPARE(FileDialogStartFolder(workstation::folder()), QDir::homePath());
        QCOMPARE(FileDialogStartFolder(m_database), QDir::homePath());
        const QString exports = QDir(workstation::folder()).filePath(QStringLiteral("exports"));
        QDir().mkpath(exports);
        QCOMPARE(FileDialogStartFolder(QDir(exports).filePath(QStringLiteral("a.xlsx"))), exports);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
