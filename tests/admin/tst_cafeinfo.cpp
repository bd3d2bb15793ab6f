/*
 * Qt Test suite, run signed in through SignedInSuite, that checks the café details, the logo and
 * the link-server switch, first through the functions and then through the screen opened from the
 * main window. identity covers loading a cleared row, the refusals for a blank name, address or
 * contact, and a full save-and-load round trip. logo and logoFollowsTheDatabase check the logo
 * copy each workstation keeps in its logo folder, and how that copy follows the bytes held in the
 * database. The slots share one session, one main window and the Info rows of one database, so
 * later slots see what earlier ones left. screen expects the name saved by identity and a stored
 * logo.
 */
#include "admin/cafeinfo.h"
#include "admin/ui/cafeinfoscreen.h"
#include "app/screens.h"
#include "common/logo.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/workstation.h"
#include "db/query.h"
#include "shell/ui/mainwindow.h"
#include "support/screens.h"
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::admin;

// The café's name, address, contact and tax line; the logo stored for every
// workstation and copied where the printed pages find it; the options' switch.
class TestCafeInfo : public SignedInSuite {
    Q_OBJECT
    std::unique_ptr<MainWindow> m_main;
    // Holds the generated pictures for the run; it and its files go when the suite object is
    // destroyed.
    QTemporaryDir m_files;
    // Writes a 40×20 picture of one colour and returns its path. The "JPG" argument fixes the
    // format, so the name's extension, such as .jpeg or upper-case .JPG, changes only the file
    // name and not the bytes.
    QString picture(const QString &name, Qt::GlobalColor colour)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = m_files.filePath(name);
        image.save(file, "JPG");
        return file;
    }
    // Returns the whole file, or an empty array when the file can't be opened. A missing file
    // therefore compares unequal to any real picture.
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signIn(false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
    }
    // Runs before each slot, so that clicks and key events in every slot reach the main window
    // rather than a screen left open earlier.
    void init() { QApplication::setActiveWindow(m_main.get()); }
    // The window goes before signing out, so it is torn down while the session still exists.
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void identity()
    {
        execute(db(), QStringLiteral("UPDATE Info SET Valu1 = NULL WHERE NBR = 2"));
        // Loading with Valu1 cleared gives the placeholder address, and it also writes "1" back
        // into the cleared value, which the next comparison checks.
        const CafeInfo shown = LoadCafeInfo(db());
        QCOMPARE(shown.address, QStringLiteral("..."));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Valu1 FROM Info WHERE NBR = 2")).toString(), QStringLiteral("1"));
        // A name of a single space is refused like an empty one, so blank text counts as missing.
        QCOMPARE(SaveCafeInfo(db(), CafeInfo{QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("c"), {}}).message,
                 QStringLiteral("Enter Clinic Name Please"));
        QCOMPARE(SaveCafeInfo(db(), CafeInfo{QStringLiteral("n"), QString(), QStringLiteral("c"), {}}).message,
                 QStringLiteral("Enter Clinic Address Please"));
        QCOMPARE(SaveCafeInfo(db(), CafeInfo{QStringLiteral("n"), QStringLiteral("a"), QString(), {}}).message,
                 QStringLiteral("Enter Clinic Contacts Please"));
        // The fourth field is the tax line. The address keeps its line break through the save and
        // the load that follow.
        QVERIFY(!SaveCafeInfo(db(), CafeInfo{QStringLiteral("Harbour Café"), QStringLiteral("1 Quay Street\nOld Town"),
                                             QStringLiteral("0300 555 0142"), QStringLiteral("VAT Reg. GB 123 4567 89")})
                     .refused());
        const CafeInfo back = LoadCafeInfo(db());
        QCOMPARE(back.name, QStringLiteral("Harbour Café"));
        QCOMPARE(back.address, QStringLiteral("1 Quay Street\nOld Town"));
        QCOMPARE(back.taxLine, QStringLiteral("VAT Reg. GB 123 4567 89"));
    }

    void logo()
    {
        // The workstation's folder for the logo copy, which keeps a fixed base name and takes the
        // extension of the chosen file.
        const QDir mono(workstation::logoFolder());
        QString error;
        // The first store is from a .jpeg file, so the copy is VodoVodu.jpeg. StoredLogo returns
        // the same bytes as that copy.
        QVERIFY2(StoreLogo(db(), picture(QStringLiteral("logo.jpeg"), Qt::red), &error), qPrintable(error));
        QVERIFY(mono.exists(QStringLiteral("VodoVodu.jpeg")));
        QCOMPARE(StoredLogo(db()), bytes(mono.filePath(QStringLiteral("VodoVodu.jpeg"))));
        // An upper-case extension: found as .jpg, and the .jpeg one goes.
        const QString blue = picture(QStringLiteral("LOGO.JPG"), Qt::blue);
        QVERIFY2(StoreLogo(db(), blue, &error), qPrintable(error));
        QVERIFY(mono.exists(QStringLiteral("VodoVodu.jpg")));
        QVERIFY(!mono.exists(QStringLiteral("VodoVodu.jpeg")));
        QCOMPARE(bytes(mono.filePath(QStringLiteral("VodoVodu.jpg"))), bytes(blue));
        // The stored logo itself chosen again: kept, not lost.
        QVERIFY2(StoreLogo(db(), mono.filePath(QStringLiteral("VodoVodu.jpg")), &error), qPrintable(error));
        QCOMPARE(bytes(mono.filePath(QStringLiteral("VodoVodu.jpg"))), bytes(blue));
        QCOMPARE(StoredLogo(db()), bytes(blue));
        // On failure the reason comes back through error, for the caller to show.
        QVERIFY(!StoreLogo(db(), m_files.filePath(QStringLiteral("missing.jpg")), &error));
        QVERIFY(error.contains(QLatin1String("cannot be read")));
    }

    // A till that never stored the logo (a second till, or any till after a
    // copy or restore) prints the database's logo from a copy it writes itself.
    void logoFollowsTheDatabase()
    {
        QString error;
        const QString red = picture(QStringLiteral("red.jpg"), Qt::red), green = picture(QStringLiteral("green.jpg"), Qt::green);
        QVERIFY2(StoreLogo(db(), red, &error), qPrintable(error));
        // Keeps the real home setting so this slot can act as a second till with its own folder
        // and then put the setting back.
        const QByteArray home = qgetenv("QUILLMARK_HOME");
        QTemporaryDir secondTill;
        qputenv("QUILLMARK_HOME", secondTill.path().toLocal8Bit());
        // The destructor puts the variable back on every way out of the slot, including a failed
        // comparison that returns early.
        struct Back {
            QByteArray home;
            ~Back() { qputenv("QUILLMARK_HOME", home); }
        } back{home};
        // Where a till whose home is secondTill keeps its copy: the Mono folder under home, with a
        // .jpg name.
        const QString copy = QDir(secondTill.path()).filePath(QStringLiteral("Mono/VodoVodu.jpg"));
        // This till has no copy yet, so WorkstationLogo writes one from the database's picture and
        // returns its path.
        QCOMPARE(WorkstationLogo(db()), copy);
        QCOMPARE(bytes(copy), bytes(red));
        // Changed on another till: the copy follows.
        const QByteArray greenBytes = bytes(green);
        // Writes the Picture and FileLength of row 1 directly, as a store made on another till
        // would leave them.
        execute(db(), QStringLiteral("UPDATE Info SET Picture = ?, FileLength = ? WHERE NBR = 1"),
                {greenBytes, QString::number(greenBytes.size())});
        QCOMPARE(WorkstationLogo(db()), copy);
        QCOMPARE(bytes(copy), greenBytes);
        // A workstation's own copy stays when the database holds none.
        execute(db(), QStringLiteral("UPDATE Info SET Picture = NULL WHERE NBR = 1"));
        QCOMPARE(WorkstationLogo(db()), copy);
        QCOMPARE(bytes(copy), greenBytes);
        // With the copy gone and no picture in the database, there is nothing to write, so the
        // path comes back empty.
        QFile::remove(copy);
        QVERIFY(WorkstationLogo(db()).isEmpty());
        // Puts the green picture back so that later slots, such as screen, find a stored logo.
        execute(db(), QStringLiteral("UPDATE Info SET Picture = ?, FileLength = ? WHERE NBR = 1"),
                {greenBytes, QString::number(greenBytes.size())});
    }

    void linkServer()
    {
        // A cleared Valu2 reads as off and is written back as "0".
        execute(db(), QStringLiteral("UPDATE Info SET Valu2 = NULL WHERE NBR = 2"));
        QVERIFY(!LinkServer(db()));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT Valu2 FROM Info WHERE NBR = 2")).toString(), QStringLiteral("0"));
        SetLinkServer(db(), true);
        QVERIFY(LinkServer(db()));
        // Leaves the switch off for the slots that follow.
        SetLinkServer(db(), false);
    }

    void screen()
    {
        // Captures the message boxes instead of showing them, so lastText holds what the screen
        // would have shown.
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuCafeInfo"))->trigger();
        CafeInfoScreen *s = CafeInfoScreen::instance();
        QVERIFY(s);
        auto *name = s->findChild<QLineEdit *>(QStringLiteral("Text1"));
        // Shows the name saved by identity.
        QCOMPARE(name->text(), QStringLiteral("Harbour Café"));
        QVERIFY(!s->findChild<QLabel *>(QStringLiteral("pic1"))->pixmap().isNull());
        name->clear();
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Enter Clinic Name Please"));
        name->setText(QStringLiteral("Quillmark Café"));
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Information Seved"));
        // Saving also updates the name held by the signed-in session.
        QCOMPARE(Session::instance().CafeName, QStringLiteral("Quillmark Café"));
        const QString green = picture(QStringLiteral("green.jpg"), Qt::green);
        // Replaces the file dialog with a function that returns the green picture, so Browse
        // stores it without any user input.
        CafeInfoScreen::chooseLogo = [&](QWidget *) { return green; };
        QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
        QCOMPARE(StoredLogo(db()), bytes(green));
        maybeScreenshots(m_main.get(), QStringLiteral("cafeinfo"));
    }
};

// Creates the application object and runs the private slots in the order they are declared. The
// moc include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestCafeInfo)
#include "tst_cafeinfo.moc"
