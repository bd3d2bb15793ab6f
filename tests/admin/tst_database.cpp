#include "admin/database.h"
#include "admin/ui/datasettingscreen.h"
#include "app/screens.h"
#include "common/cafesettings.h"
#include "common/ui/grid.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/query.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::admin;

// The backup folder, a backup on demand (and the message when it fails), and
// the administrator's statement box.
class TestDatabase : public SignedInSuite {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_main;
    QTemporaryDir m_backups;

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signIn(false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
    }
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void backupFolder()
    {
        // A chosen folder survives the screen's opening; only empty columns get "..".
        execute(db(), QStringLiteral("UPDATE Info SET Valu1 = NULL, Valu3 = ? WHERE NBR = 6"), {m_backups.path() + QLatin1Char('/')});
        QCOMPARE(PrepareBackupSettings(db()), m_backups.path() + QLatin1Char('/'));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Valu1 FROM Info WHERE NBR = 6")).toString(), QStringLiteral(".."));
        QCOMPARE(SetBackupLocation(db(), m_backups.path()), m_backups.path() + QLatin1Char('/'));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Des1 FROM Info WHERE NBR = 6")).toString(), QStringLiteral("Data Bakup Location"));
    }

    void backups()
    {
        const QDateTime at(QDate(2024, 3, 5), QTime(9, 7));
        const BackupResult first = TakeBackup(db(), at);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.file, QDir(m_backups.path()).filePath(QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7.bak")));
        QVERIFY(QFileInfo(first.file).size() > 0);
        // The same minute again (twice): each backup gets a name of its own.
        const BackupResult again = TakeBackup(db(), at);
        QVERIFY2(again.ok(), qPrintable(again.error));
        QCOMPARE(again.file, QDir(m_backups.path()).filePath(QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7-2.bak")));
        QCOMPARE(TakeBackup(db(), at).file, QDir(m_backups.path()).filePath(QStringLiteral("OrboDB_Backup(05_Mar_2024)9_7-3.bak")));
        CafeSettings(db()).setBackupFolder(QStringLiteral(".."));
        QCOMPARE(TakeBackup(db(), at).error, QStringLiteral("Distination Folder does not exist."));
        SetBackupLocation(db(), m_backups.path());
    }

    void statementBox()
    {
        QVERIFY(!RunAdminStatement(db(), QStringLiteral("wrong"), QStringLiteral("DELETE FROM Sections")).error.isEmpty());
        QVERIFY(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Sections")).toInt() > 0);
        const StatementResult rows = RunAdminStatement(db(), QStringLiteral("admin-pw"), QStringLiteral("SELECT SecID, SectionName FROM Sections"));
        QVERIFY2(rows.error.isEmpty(), qPrintable(rows.error));
        QVERIFY(rows.returnedRows);
        QCOMPARE(rows.headers.size(), 2);
        QCOMPARE(rows.rows.size(), scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Sections")).toInt());
        const StatementResult update = RunAdminStatement(db(), QStringLiteral("admin-pw"),
                                                         QStringLiteral("UPDATE Sections SET SectionName = 'Main Kitchen' WHERE SecID = 1"));
        QVERIFY2(update.error.isEmpty(), qPrintable(update.error));
        QCOMPARE(update.changed, 1);
        const StatementResult bad = RunAdminStatement(db(), QStringLiteral("admin-pw"), QStringLiteral("UPDATE NoSuchTable SET a = 1"));
        QVERIFY(!bad.error.isEmpty());
        // The connection carries on after a failed statement.
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SectionName FROM Sections WHERE SecID = 1")).toString(), QStringLiteral("Main Kitchen"));
    }

    void screen()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuDataBackup"))->trigger();
        DataSettingScreen *s = DataSettingScreen::instance();
        QVERIFY(s);
        QCOMPARE(s->findChild<QLabel *>(QStringLiteral("lblLocation"))->text(), QDir::toNativeSeparators(m_backups.path() + QLatin1Char('/')));
        QTemporaryDir other;
        DataSettingScreen::chooseFolder = [&](QWidget *, const QString &) { return other.path(); };
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdChange")), Qt::LeftButton);
        QCOMPARE(CafeSettings(db()).backupFolder(), other.path() + QLatin1Char('/'));
        messages.answer(true);
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdBackup")), Qt::LeftButton);
        QVERIFY(messages.lastText().startsWith(QLatin1String("Data Backup completed successfully.")));
        QCOMPARE(QDir(other.path()).entryList(QDir::Files).size(), 1);
        // A missing folder is said before any question, never "completed".
        execute(db(), QStringLiteral("UPDATE Info SET Valu3 = ? WHERE NBR = 6"), {other.filePath(QStringLiteral("gone/"))});
        const qsizetype before = messages.shown.size();
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdBackup")), Qt::LeftButton);
        QCOMPARE(messages.shown.size(), before + 1);
        QCOMPARE(messages.lastText(), QStringLiteral("Distination Folder does not exist."));
        QCOMPARE(messages.shown.last().title, QStringLiteral("Distination"));
        QVERIFY(!messages.shown.last().question);
        // The statement box shows what a query returns.
        s->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("SELECT UID, Name FROM USR"));
        s->findChild<QLineEdit *>(QStringLiteral("txtAdmin"))->setText(QStringLiteral("admin-pw"));
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdExecute")), Qt::LeftButton);
        QCOMPARE(s->findChild<DataGrid *>(QStringLiteral("grdResult"))->rows(), 1);
        // A statement that fails shows the database's error with no icon, under the program's title.
        s->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("SELECT * FROM NoSuchTable"));
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdExecute")), Qt::LeftButton);
        QVERIFY2(messages.lastText().contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive), qPrintable(messages.lastText()));
        QCOMPARE(messages.shown.last().icon, MsgIcon::None);
        QCOMPARE(messages.shown.last().title, Messages::programTitle());
        // How many backups stay: typed, stored when left.
        auto *kept = s->findChild<QSpinBox *>(QStringLiteral("spnKept"));
        QCOMPARE(kept->value(), CafeSettings::DefaultBackupsKept);
        kept->setFocus();
        kept->selectAll();
        QTest::keyClicks(kept, QStringLiteral("12"));
        QTest::keyClick(kept, Qt::Key_Return);
        QCOMPARE(BackupsKept(db()), 12);
        maybeScreenshots(m_main.get(), QStringLiteral("datasetting"));
    }

    // Last: the embedded database is brought back from a backup behind the
    // administrator password, every screen closes and the sign-in shows.
    void restore()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuDataBackup"))->trigger();
        DataSettingScreen *s = DataSettingScreen::instance();
        QVERIFY(s);
        auto *button = s->findChild<QPushButton *>(QStringLiteral("cmdRestore"));
        auto *password = s->findChild<QLineEdit *>(QStringLiteral("txtRestorePassword"));
        if (TestDb::isPostgres()) {
            QVERIFY(!button->isEnabled());
            QVERIFY(s->findChild<QLabel *>(QStringLiteral("lblRestore"))->text().contains(QLatin1String("quillmark-admin restore")));
            return;
        }
        SetBackupLocation(db(), m_backups.path());
        const BackupResult backup = TakeBackup(db(), QDateTime::currentDateTime());
        QVERIFY2(backup.ok(), qPrintable(backup.error));
        execute(db(), QStringLiteral("UPDATE Sections SET SectionName = 'After the backup' WHERE SecID = 1"));
        QString chosen = backup.file;
        DataSettingScreen::chooseBackup = [&](QWidget *, const QString &) { return chosen; };
        const auto tryRestore = [&](const QString &typed) {
            password->setFocus();
            password->clear();
            QTest::keyClicks(password, typed);
            QTest::mouseClick(button, Qt::LeftButton);
        };

        tryRestore(QStringLiteral("wrong"));
        QCOMPARE(messages.lastText(), QStringLiteral("Password is invalid. Nothing was restored."));
        chosen = m_db->source().sqlitePath;
        tryRestore(QStringLiteral("admin-pw"));
        QVERIFY2(messages.lastText().contains(QStringLiteral("is the café's database in use, not a backup")), qPrintable(messages.lastText()));
        chosen = backup.file;
        messages.answer(false);
        tryRestore(QStringLiteral("admin-pw"));
        QVERIFY(messages.shown.last().question);
        QCOMPARE(DataSettingScreen::instance(), s);
        QCOMPARE(scalar(db(), QStringLiteral("SELECT SectionName FROM Sections WHERE SecID = 1")).toString(), QStringLiteral("After the backup"));

        QSqlDatabase(db()).close();  // the suite's own look at the file
        messages.answer(true);
        tryRestore(QStringLiteral("admin-pw"));
        QVERIFY2(messages.lastText().startsWith(QLatin1String("The backup is restored. The database that was in use is kept as ")),
                 qPrintable(messages.lastText()));
        QCOMPARE(Session::instance().CurrentUserID, 0);
        QVERIFY(!m_main->findChild<QMenu *>(QStringLiteral("mnuDatabase"))->isEnabled());
        QTRY_VERIFY(!DataSettingScreen::instance());
        QVERIFY(m_main->findChild<QWidget *>(QStringLiteral("frmLogin")));
        QVERIFY(!QSqlDatabase::database(Session::instance().connectionName, false).isOpen());
        QVERIFY(scalar(db(), QStringLiteral("SELECT SectionName FROM Sections WHERE SecID = 1")).toString() != QStringLiteral("After the backup"));
    }
};

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
