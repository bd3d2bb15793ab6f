#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The folders of the program and the folders each may include from: the
// layers point one way (db at the bottom, then common and the reports, the
// subsystems, the shell, the tools, the program). A new include across
// folders, or a new folder, has to be placed here on purpose.
namespace {

const QHash<QString, QSet<QString>> &allowed()
{
    static const QHash<QString, QSet<QString>> edges{
        {"db", {}},
        {"common", {"db"}},
        {"reports", {"common", "db"}},
        {"masters", {"common", "db", "reports"}},
        {"sales", {"common", "db", "reports"}},
        {"salesreports", {"common", "db", "reports"}},
        {"accounts", {"common", "db", "reports"}},
        // A purchase posts to its supplier's ledger and prints the account:
        // the coupling is the café's own, kept on purpose.
        {"stock", {"common", "db", "reports", "accounts"}},
        // Start of day closes the daily cash; the dashboard counts the items
        // low on stock.
        {"shell", {"common", "db", "salesreports", "stock"}},
        // Clearing carries each supplier's balance into an opening entry.
        {"admin", {"common", "db", "reports", "accounts"}},
        {"cli", {"admin", "common", "db", "reports", "shell"}},
        {"app", {"accounts", "admin", "common", "db", "masters", "reports", "sales", "salesreports", "shell", "stock"}},
        {"bench", {"admin", "common", "db", "reports", "sales", "salesreports", "stock"}},
    };
    return edges;
}

// Which library a file belongs to is told by its folder: a `ui/` folder (and
// the program and the benchmark) holds widgets, `report/` folders and
// reports/ paint pages (the headless tool prints with them), the rest is
// logic with no widgets or painting.
enum Library { Core, Paint, Gui };

Library libraryOf(const QString &file)
{
    const QString top = file.section(QLatin1Char('/'), 0, 0);
    if (file.contains(QLatin1String("/ui/")) || top == QLatin1String("app") || top == QLatin1String("bench"))
        return Gui;
    if (file.contains(QLatin1String("/report/")) || top == QLatin1String("reports") || top == QLatin1String("cli"))
        return Paint;
    return Core;
}

QString libraryName(Library library)
{
    static const char *const names[] = {"quillmark_core", "quillmark_paint", "quillmark_gui"};
    return QString::fromLatin1(names[library]);
}

// Folders that are not the program's code.
const QSet<QString> &notCode()
{
    static const QSet<QString> folders{"tests", "scripts", "build", ".ci", ".git"};
    return folders;
}

struct Include {
    QString file;  // relative to the source folder
    int line = 0;
    QString target;
};

QList<Include> includesOf(const QString &root, const QString &folder)
{
    static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QList<Include> found;
    QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int line = 0;
        while (!f.atEnd()) {
            ++line;
            const QRegularExpressionMatch m = quoted.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch())
                found.append({QDir(root).relativeFilePath(path), line, m.captured(1)});
        }
    }
    return found;
}

} // namespace

class TestLayers : public QObject {
    Q_OBJECT
    const QString m_root = QStringLiteral(QM_SOURCE_DIR);

private slots:
    void everyFolderIsPlaced()
    {
        QStringList unplaced;
        for (const QString &folder : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!notCode().contains(folder) && !allowed().contains(folder) && !includesOf(m_root, folder).isEmpty())
                unplaced << folder;
        QVERIFY2(unplaced.isEmpty(), qPrintable(QStringLiteral("folders not placed in the layers: ") + unplaced.join(QStringLiteral(", "))));
    }

    // No include runs against the layers, and no subsystem includes another
    // one's screens (a screen opens another through the screen host).
    void includesFollowTheLayers()
    {
        QStringList wrong;
        for (auto it = allowed().cbegin(); it != allowed().cend(); ++it) {
            const QString &folder = it.key();
            for (const Include &inc : includesOf(m_root, folder)) {
                const QString target = inc.target.section(QLatin1Char('/'), 0, 0);
                if (!inc.target.contains(QLatin1Char('/')) || target == folder)
                    continue;
                const QString where = QStringLiteral("%1:%2 includes %3").arg(inc.file).arg(inc.line).arg(inc.target);
                if (!it.value().contains(target))
                    wrong << where + QStringLiteral(" (") + folder + QStringLiteral(" may not include from ") + target + QLatin1Char(')');
                else if (folder != QLatin1String("app") && target != QLatin1String("common")
                         && inc.target.section(QLatin1Char('/'), -1).contains(QLatin1String("screen")))
                    wrong << where + QStringLiteral(" (another subsystem's screen)");
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Logic includes no painting or widgets, painting no widgets.
    void includesStayInTheirLibrary()
    {
        QStringList wrong;
        for (auto it = allowed().cbegin(); it != allowed().cend(); ++it)
            for (const Include &inc : includesOf(m_root, it.key())) {
                if (!inc.target.contains(QLatin1Char('/')))
                    continue;
                const Library from = libraryOf(inc.file), to = libraryOf(inc.target);
                if (to > from)
                    wrong << QStringLiteral("%1:%2 includes %3 (%4 may not include from %5)")
                                 .arg(inc.file).arg(inc.line).arg(inc.target, libraryName(from), libraryName(to));
            }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Every file is built into the library its folder names.
    void filesAreBuiltWhereTheirFolderSays()
    {
        QFile cmake(m_root + QStringLiteral("/CMakeLists.txt"));
        QVERIFY(cmake.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(cmake.readAll());
        static const QRegularExpression library(QStringLiteral("add_library\\((quillmark_\\w+)\\s+STATIC([^)]*)\\)"));
        QStringList wrong;
        int libraries = 0;
        for (auto m = library.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch lib = m.next();
            ++libraries;
            for (const QString &file : lib.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (libraryName(libraryOf(file)) != lib.captured(1))
                    wrong << QStringLiteral("%1 is built into %2, its folder says %3")
                                 .arg(file, lib.captured(1), libraryName(libraryOf(file)));
        }
        QCOMPARE(libraries, 3);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
