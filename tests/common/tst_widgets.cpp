/*
 * Tests the shared widget helpers and small file and message utilities with Qt Test, each slot
 * building its own widgets on the stack so they go when the slot returns. The key filters are
 * checked twice: once as plain functions on single key codes, then through a real QLineEdit by
 * typing, inserting, setting and pasting. Focus helpers (Enter on buttons, SendTab, passing locked
 * boxes, FocusFirstBox) are checked on forms that are shown and made active first. The remaining
 * slots check Alt letters on captions, temporary file names, renaming in a folder, scripted
 * message boxes and the progress dialog.
 */
#include "common/files.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/ui/screenparts.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QClipboard>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

using namespace qm;

class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    // Each row names a filter kind, a key code and whether the filter hands the key back (kept) or
    // returns 0; codes 8 and 13 check that backspace and enter pass even the digits filter.
    void filters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("kept");
        const int digits = int(KeyFilterKind::Digits), decimal = int(KeyFilterKind::Decimal), safe = int(KeyFilterKind::Safe);
        QTest::newRow("digits: 7") << digits << int('7') << true;
        QTest::newRow("digits: backspace") << digits << 8 << true;
        QTest::newRow("digits: enter") << digits << 13 << true;
        QTest::newRow("digits: point") << digits << int('.') << false;
        QTest::newRow("digits: minus") << digits << int('-') << false;
        QTest::newRow("digits: letter") << digits << int('a') << false;
        QTest::newRow("decimal: point") << decimal << int('.') << true;
        QTest::newRow("decimal: minus") << decimal << int('-') << false;
        QTest::newRow("decimal: comma") << decimal << int(',') << false;
        QTest::newRow("safe: single quote") << safe << int('\'') << false;
        QTest::newRow("safe: double quote") << safe << int('"') << true;
        // The accent row checks that a key code above 127 passes the Safe filter.
        QTest::newRow("safe: accent") << safe << int(0xE9) << true;
        // The QByteArray built from the literal stops at its terminator, so each of the 13 listed
        // characters becomes its own refused row, named after the character.
        for (char c : QByteArray("'*;[]/{}^!$<>"))
            QTest::newRow(qPrintable(QStringLiteral("safe: %1").arg(QLatin1Char(c)))) << safe << int(c) << false;
    }
    void filters()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(bool, kept);
        int result = 0;
        // The int column is cast back to the enum, so one switch picks the filter function for the
        // row.
        switch (KeyFilterKind(kind)) {
        case KeyFilterKind::Digits: result = DigitsOnly(key); break;
        case KeyFilterKind::Decimal: result = DecimalOnly(key); break;
        case KeyFilterKind::Safe: result = SafeKey(key); break;
        // ListOnly leaves result at 0, which would match only a row marked not kept.
        case KeyFilterKind::ListOnly: break;  // nothing is typed into a list
        }
        QCOMPARE(result, kept ? key : 0);
    }

    void typingThroughFilters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Traced: digits keeps 1, 2, 5, 3 of "12.5-a3" to show "1253"; Safe drops the quote, '<'
        // and '>' but keeps the double quotes.
        QTest::newRow("digits") << int(KeyFilterKind::Digits) << "12.5-a3" << "1253";
        QTest::newRow("decimal") << int(KeyFilterKind::Decimal) << "12.5-a" << "12.5";
        QTest::newRow("safe") << int(KeyFilterKind::Safe) << "Tom's <b>\"tea\"" << "Toms b\"tea\"";
    }
    void typingThroughFilters()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit box;
        KeyFilter::install(&box, KeyFilterKind(kind));
        // keyClicks sends one key event per character, so every character goes through the
        // installed filter.
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), shown);
        // Editing keys still work.
        QTest::keyClick(&box, Qt::Key_Backspace);
        // "1253" becomes "125", proving backspace is not refused by the filter.
        QCOMPARE(box.text(), shown.left(shown.size() - 1));
        // Pasted text meets the same filter; text the program sets stays as it is.
        box.clear();
        // insert acts like typed or pasted input and is filtered, while setText on the next line
        // is not.
        box.insert(typed);
        QCOMPARE(box.text(), shown);
        box.setText(typed);
        QCOMPARE(box.text(), typed);
        box.clear();
        QApplication::clipboard()->setText(typed);
        // The paste check runs only when the clipboard really holds the text, so a platform
        // without one does not fail the test.
        if (QApplication::clipboard()->text() == typed) {  // a platform without a clipboard skips this
            box.paste();
            QCOMPARE(box.text(), shown);
        }
    }

    void aRefusedKeyIsSaid()
    {
        QWidget form;
        auto *box = new QLineEdit(&form);
        KeyFilter::install(box, KeyFilterKind::Digits);
        form.show();
        // The form is made active and waited for before typing, so keyboard focus and the tooltip
        // belong to a window on screen.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("2."));
        QCOMPARE(box->text(), QStringLiteral("2"));  // the box does not change ...
        QCOMPARE(QToolTip::text(), QStringLiteral("Whole numbers only"));  // ... and says why
    }

    void enterPressesTheFocusedButton()
    {
        // PressButtonsOnEnter is called before the form is built, and autoDefault is turned off on
        // the buttons so a press can only come from that helper.
        PressButtonsOnEnter();
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *push = new QPushButton(QStringLiteral("Save"), &form);
        push->setAutoDefault(false);
        auto *tool = new QToolButton(&form);
        auto *off = new QPushButton(QStringLiteral("Delete"), &form);
        off->setAutoDefault(false);
        // The disabled Delete button has no counter: nothing must happen to it.
        off->setEnabled(false);
        for (QWidget *b : {static_cast<QWidget *>(push), static_cast<QWidget *>(tool), static_cast<QWidget *>(off)})
            layout->addWidget(b);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        int pushed = 0, tooled = 0;
        QObject::connect(push, &QPushButton::clicked, [&] { ++pushed; });
        QObject::connect(tool, &QToolButton::clicked, [&] { ++tooled; });
        push->setFocus();
        // Return (main keyboard) and Enter (keypad) are both tried; QTRY_COMPARE waits in case the
        // click arrives through the event loop.
        QTest::keyClick(push, Qt::Key_Return);
        tool->setFocus();
        QTest::keyClick(tool, Qt::Key_Enter);
        QTRY_COMPARE(pushed, 1);
        QTRY_COMPARE(tooled, 1);
    }

    void sendTabSkipsDisabledBoxes()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *a = new QLineEdit(&form), *b = new QLineEdit(&form), *c = new QLineEdit(&form);
        for (QLineEdit *e : {a, b, c})
            layout->addWidget(e);
        b->setEnabled(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        a->setFocus();
        // With b disabled, SendTab from a must land on c.
        SendTab(a);
        QCOMPARE(QApplication::focusWidget(), c);
    }

    // Locked boxes, however they became locked, are passed by Tab and
    // SendTab, and what is typed into one is refused aloud.
    void lockedBoxesStayOutOfTheWay()
    {
        // SkipLockedBoxes is called before the form is built; the box is locked by setReadOnly,
        // not by disabling it.
        SkipLockedBoxes();
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *a = new QLineEdit(&form), *locked = new QLineEdit(&form), *c = new QLineEdit(&form);
        locked->setReadOnly(true);
        locked->setText(QStringLiteral("12"));
        for (QLineEdit *e : {a, locked, c})
            layout->addWidget(e);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), c);
        // Backtab from c must also jump over the read-only box back to a.
        QTest::keyClick(c, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), a);
        SendTab(a);
        QCOMPARE(QApplication::focusWidget(), c);
        // setFocus still puts focus in the locked box, so typing into it can be checked for
        // refusal and its tooltip.
        locked->setFocus();  // a click still reaches it
        QTest::keyClicks(locked, QStringLiteral("5"));
        QCOMPARE(locked->text(), QStringLiteral("12"));
        QCOMPARE(QToolTip::text(), QStringLiteral("This box is filled by the program"));
        // Unlocked, it is on the way again.
        locked->setReadOnly(false);
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), locked);
    }

    void altLetters_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("first letters") << QStringList{"Save", "Rcvd", "Print", "Order Print"}
                                       << QStringList{"&Save", "&Rcvd", "&Print", "&Order Print"};
        QTest::newRow("a word's first letter, then any") << QStringList{"Clear", "Close", "Cancel Invoice", "Inv View"}
                                                         << QStringList{"&Clear", "C&lose", "Cancel &Invoice", "Inv &View"};
        // Show already carries &S, so Save cannot have S and gets its next letter a; the arrow
        // caption has no letter and gets no ampersand.
        QTest::newRow("a letter given is kept") << QStringList{"Save", "&Show"} << QStringList{"S&ave", "&Show"};
        QTest::newRow("no letter: no shortcut") << QStringList{"\u21C4", "A"} << QStringList{"\u21C4", "&A"};
    }
    void altLetters()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, shown);
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        QList<QPushButton *> buttons;
        for (const QString &c : captions)
            layout->addWidget(buttons.emplace_back(new QPushButton(c, &screen)));
        GiveAltLetters(&screen);
        QStringList texts;
        for (QPushButton *b : buttons)
            texts << b->text();
        QCOMPARE(texts, shown);
    }

    // Each tab has its own buttons; those beside the tabs keep their letters on every tab.
    void altLettersPerTab()
    {
        // Two tabs each hold Save and Close, with another Close beside the tabs; that one takes C
        // on every tab, so each tab's own Close falls back to l while each tab's Save keeps S.
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        auto *tabs = new QTabWidget(&screen);
        QList<QPushButton *> saves;
        for (int i = 0; i < 2; ++i) {
            auto *page = new QWidget(tabs);
            auto *pl = new QVBoxLayout(page);
            pl->addWidget(saves.emplace_back(new QPushButton(QStringLiteral("Save"), page)));
            pl->addWidget(new QPushButton(QStringLiteral("Close"), page));
            tabs->addTab(page, QStringLiteral("Tab %1").arg(i));
        }
        layout->addWidget(tabs);
        auto *close = new QPushButton(QStringLiteral("Close"), &screen);
        layout->addWidget(close);
        GiveAltLetters(&screen);
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        for (QPushButton *s : saves)
            QCOMPARE(s->text(), QStringLiteral("&Save"));
        const QList<QPushButton *> all = screen.findChildren<QPushButton *>();
        // Exactly the two Close buttons inside the tabs must show C&lose.
        QCOMPARE(std::count_if(all.begin(), all.end(), [](QPushButton *b) { return b->text() == QLatin1String("C&lose"); }), 2);
    }

    void firstBoxNeverAButton()
    {
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        auto *button = new QPushButton(QStringLiteral("Print"), &screen);
        auto *locked = new QLineEdit(&screen);
        locked->setReadOnly(true);
        auto *hidden = new QLineEdit(&screen);
        auto *first = new QLineEdit(&screen);
        // The button is first in layout order and already has focus; FocusFirstBox must pass it,
        // the read-only box and the hidden box to reach first.
        for (QWidget *w : {static_cast<QWidget *>(button), static_cast<QWidget *>(locked), static_cast<QWidget *>(hidden),
                           static_cast<QWidget *>(first)})
            layout->addWidget(w);
        hidden->hide();
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        button->setFocus();
        FocusFirstBox(&screen);
        QCOMPARE(QApplication::focusWidget(), first);
    }

    void tempFileName()
    {
        const QString path = TempFileName();
        // TempFileName creates the file, not only a name; two calls must give different paths.
        QVERIFY(QFile::exists(path));
        QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String("per")));
        // The temp folder is run through absoluteFilePath so both sides are written the same way
        // before comparing.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(TempFileName() != path);
        QFile::remove(path);
    }

    void renameFilesInFolder()
    {
        QTemporaryDir dir;
        for (const char *name : {"VodoVodu.jpg", "mylogo.jpeg", "other.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(RenameFilesInFolder(dir.path(), QStringLiteral("mylogo"), QStringLiteral("VodoVodu")));
        QDir d(dir.path());
        // Only VodoVodu.jpeg and other.txt remain: the earlier VodoVodu.jpg is gone, and
        // mylogo.jpeg takes the new name with its own extension.
        QCOMPARE(d.entryList(QDir::Files, QDir::Name), (QStringList{"VodoVodu.jpeg", "other.txt"}));
        // Case matters.
        QVERIFY(RenameFilesInFolder(dir.path(), QStringLiteral("OTHER"), QStringLiteral("x")));
        QVERIFY(d.exists(QStringLiteral("other.txt")));
    }

    void scriptedMessages()
    {
        ScriptedMessages script;
        // One scripted Yes is queued; the information message takes no answer, so the first
        // question receives it.
        script.answer(true);
        ShowMessage(QStringLiteral("Saved."), MsgIcon::Information, QStringLiteral("Info"));
        QVERIFY(AskYesNo(QStringLiteral("Delete?")));
        QVERIFY(!AskYesNo(QStringLiteral("Again?")));  // script ran out: No
        QCOMPARE(script.shown.size(), 3);
        QCOMPARE(script.shown[0].title, QStringLiteral("Info"));
        // A question asked without a title is shown under the program's title, and its default
        // button is No.
        QCOMPARE(script.shown[1].title, Messages::programTitle());
        QVERIFY(script.shown[1].question && !script.shown[1].defaultYes);
    }

    // Long work shows its steps in a dialog that appears with the first step
    // and goes with the work, the busy pointer meanwhile.
    void workProgress()
    {
        QWidget window;
        window.resize(800, 500);
        window.show();
        {
            // The WorkProgress lives in its own braces so that its end, and what it removes, can
            // be checked after the closing brace.
            WorkProgress work(&window, QStringLiteral("data"));
            QVERIFY(!window.findChild<QProgressDialog *>());
            QVERIFY(QApplication::overrideCursor());
            const Progress report = work.progress();
            report(QStringLiteral("Clearing the sales"), 1, 4);
            auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("dlgProgress"));
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("data"));
            // The step label is shown with "..." added after it.
            QCOMPARE(dialog->labelText(), QStringLiteral("Clearing the sales..."));
            QCOMPARE(dialog->value(), 1);
            QCOMPARE(dialog->maximum(), 4);
            if (qEnvironmentVariableIsSet("QM_SCREENSHOTS"))
                dialog->grab().save(QDir(qEnvironmentVariable("QM_SCREENSHOTS")).filePath(QStringLiteral("progress.png")));
            // steps() reports a label without a count, which switches the dialog to a moving bar.
            work.steps()(QStringLiteral("Backing up the database"));
            QCOMPARE(dialog->maximum(), 0);  // a moving bar: no count
        }
        // Once the WorkProgress is gone, both the dialog and the busy pointer are gone too.
        QVERIFY(!window.findChild<QProgressDialog *>());
        QVERIFY(!QApplication::overrideCursor());
    }
};

// QTEST_MAIN starts a full QApplication, which these widget, clipboard and tooltip tests need.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
