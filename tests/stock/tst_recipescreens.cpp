#include "app/screens.h"
#include "common/ui/grid.h"
#include "common/messages.h"
#include "common/session.h"
#include "db/query.h"
#include "sales/ui/invoicescreen.h"
#include "shell/ui/mainwindow.h"
#include "stock/recipe.h"
#include "stock/ui/recipescreens.h"
#include "support/screens.h"
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace qm;
using namespace qm::stock;

// A manager sets the recipe of ice cream by keys: a new ingredient measured
// freely, one whose measure other recipes fix, a code typed over the menu
// item without looking it up, the save, the recipe view's Edit, and the
// screen's own F12.
class TestRecipeScreens : public ScreenSuite {
    Q_OBJECT
    QWidget *screen() const override { return RecipeScreen::instance(); }
    double cost(const QString &code) { return scalar(db(), QStringLiteral("SELECT Cost FROM Stock WHERE Code = ?"), {code}).toDouble(); }

private slots:
    void initTestCase()
    {
        QM_REQUIRE_BACKEND();
        const QString error = signInToSmallCafe();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_main = ShowMainWindow();
        QVERIFY(m_main->isActiveWindow());
        m_main->setSignedIn(true);  // the menus live, with their keys
        // An item no recipe uses yet: vanilla pods, 24 to a box at 12.00.
        execute(db(), QStringLiteral("INSERT INTO Stock (SNO, Code, Name, Cost, UNID, OpQty, OpUnits, Qty, Units, MinQty) "
                                     "VALUES (90, 'S090', 'Vanilla Pods', 12, 5, 2, 0, 2, 0, 1)"));
    }
    void init() { QApplication::setActiveWindow(m_main.get()); }
    void cleanupTestCase()
    {
        m_main.reset();
        signOut();
    }

    void recipeByKeys()
    {
        ScriptedMessages messages;
        const int chips = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Recipe WHERE MCode = '205'")).toInt();
        m_main->action(QStringLiteral("mnuRecipeSetting"))->trigger();
        RecipeScreen *s = RecipeScreen::instance();
        QVERIFY(s);
        QCOMPARE(focused(), QStringLiteral("Text1"));
        type("Text1", QStringLiteral("Ice"));
        QCOMPARE(w<QLineEdit>("Text1")->text(), QStringLiteral("303"));
        QCOMPARE(w<QLineEdit>("Text2")->text(), QStringLiteral("Ice Cream"));
        QCOMPARE(focused(), QStringLiteral("txtCode"));

        // Half a pod a measure, one measure a portion: 0.50 a pod, 0.25 a portion.
        type("txtCode", QStringLiteral("S090"));
        QCOMPARE(w<QLineEdit>("txtUnit")->text(), QStringLiteral("24"));
        QVERIFY(!w<QLineEdit>("TxtQU")->isReadOnly());
        QCOMPARE(focused(), QStringLiteral("TxtQU"));
        QCOMPARE(w<QLabel>("Label11")->text(), QStringLiteral("Qty : 48"));
        type("TxtQU", QStringLiteral("2"));
        QCOMPARE(focused(), QStringLiteral("txtQR"));
        type("txtQR", QStringLiteral("1"));
        QCOMPARE(focused(), QStringLiteral("txtUnit"));
        QCOMPARE(w<QLineEdit>("Text3")->text(), QStringLiteral("0.25"));
        QTest::keyClick(w<QLineEdit>("txtUnit"), Qt::Key_Return);
        QCOMPARE(w<DataGrid>("MSF")->rows(), 1);
        QCOMPARE(w<QLabel>("Label6")->text(), QStringLiteral("N"));
        QCOMPARE(w<QLineEdit>("txtSno")->text(), QStringLiteral("2"));

        // Cream: other recipes measure it by the unit already, so that box is fixed and says why.
        type("txtCode", QStringLiteral("S010"));
        QVERIFY(w<QLineEdit>("TxtQU")->isReadOnly());
        QCOMPARE(w<QLineEdit>("TxtQU")->text(), QStringLiteral("1"));
        QVERIFY(w<QLabel>("LabelQU")->isVisible());
        QCOMPARE(focused(), QStringLiteral("txtQR"));
        type("txtQR", QStringLiteral("60"));
        QTest::keyClick(w<QLineEdit>("txtUnit"), Qt::Key_Return);
        QCOMPARE(w<DataGrid>("MSF")->rows(), 2);
        const double cream = PortionCost(UnitCost(cost(QStringLiteral("S010")), 1000), 1, 60);
        QCOMPARE(w<QLabel>("Label3")->text(), QString::number(0.25 + cream, 'f', 2));
        QVERIFY(!w<QLabel>("LabelQU")->isVisible());
        type("txtCode", QStringLiteral("S090"));
        QCOMPARE(messages.lastText(), QStringLiteral("This Item is already entered."));

        // Another code typed over the menu item, without Enter: these lines are not its recipe.
        type("Text1", QStringLiteral("205"), Qt::Key_unknown);
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        QVERIFY(messages.lastText().startsWith(QLatin1String("The recipe shown is that of 303.")));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Recipe WHERE MCode = '205'")).toInt(), chips);

        type("Text1", QStringLiteral("303"), Qt::Key_unknown);
        messages.answer(true);
        maybeScreenshots(m_main.get(), QStringLiteral("recipe"));
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Record Saved."));
        QCOMPARE(w<QLabel>("Label6")->text(), QStringLiteral("S"));
        QVERIFY(!w<QPushButton>("Command2")->isEnabled());
        const QList<RecipeLine> stored = LoadRecipe(db(), QStringLiteral("303"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.first().code, QStringLiteral("S090"));
        QCOMPARE(stored.first().cost, 0.25);
        QCOMPARE(stored.last().perRec, 60.0);
        // Saved, F4 does nothing until Clear.
        const int shown = messages.shown.size();
        QTest::keyClick(w<QLineEdit>("txtCode"), Qt::Key_F4);
        QCOMPARE(messages.shown.size(), shown);
    }

    void viewEditAndClear()
    {
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuRecipeView"))->trigger();
        RecipeViewScreen *v = RecipeViewScreen::instance();
        QVERIFY(v);
        auto *menus = v->findChild<DataGrid *>(QStringLiteral("MSFm"));
        int row = -1;
        for (int r = 0; r < menus->rows(); ++r)
            if (menus->text(r, 1) == QLatin1String("303"))
                row = r;
        QVERIFY(row >= 0);
        menus->setCurrentIndex(menus->model()->index(row, 1));
        QCOMPARE(v->findChild<DataGrid *>(QStringLiteral("MSFDet"))->rows(), 2);
        QCOMPARE(v->findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("2"));
        maybeScreenshots(m_main.get(), QStringLiteral("recipeview"));
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
        RecipeScreen *s = RecipeScreen::instance();
        QCOMPARE(s->lines().size(), 2);
        QVERIFY(w<QPushButton>("Command2")->isEnabled());

        // The newest line deleted from the grid: one left, the next number 2.
        auto *grid = w<DataGrid>("MSF");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 2));
        messages.answer(true);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(s->lines().size(), 1);
        QCOMPARE(w<QLineEdit>("txtSno")->text(), QStringLiteral("2"));

        // F12 in the code box clears this screen; the main window's F12 (a fresh invoice) stays out of it.
        QVERIFY(!sales::InvoiceScreen::instance());
        // Sent to the window, as the keyboard does, so the main window's shortcuts get their chance.
        w<QLineEdit>("txtCode")->setFocus();
        QTest::keyClick(m_main->windowHandle(), Qt::Key_F12);
        QCOMPARE(s->lines().size(), 0);
        QVERIFY(w<QLineEdit>("Text1")->text().isEmpty());
        QVERIFY(!sales::InvoiceScreen::instance());
    }

    void recipeSavedElsewhereIsKept()
    {
        // The pasta's recipe is brought up here; another till saves a
        // different one meanwhile; Save here is refused and writes nothing.
        ScriptedMessages messages;
        m_main->action(QStringLiteral("mnuRecipeSetting"))->trigger();
        RecipeScreen *s = RecipeScreen::instance();
        s->ClearAll();
        type("Text1", QStringLiteral("204"));
        QCOMPARE(w<QLineEdit>("Text2")->text(), QStringLiteral("Pasta Carbonara"));
        QCOMPARE(s->lines().size(), 3);
        execute(db(), QStringLiteral("UPDATE Recipe SET PerRec = 140 WHERE MCode = '204' AND Code = 'S009'"));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), ChangedElsewhereMessage(QStringLiteral("The recipe of 204")));
        QCOMPARE(scalar(db(), QStringLiteral("SELECT PerRec FROM Recipe WHERE MCode = '204' AND Code = 'S009'")).toDouble(), 140.0);
        // Brought up again, it saves.
        type("Text1", QStringLiteral("204"));
        messages.answer(true);
        QTest::mouseClick(w<QPushButton>("Command2"), Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("Record Saved."));
    }
};

QTEST_MAIN(TestRecipeScreens)
#include "tst_recipescreens.moc"
