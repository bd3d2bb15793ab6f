/*
 * Builds every file and folder dialog as Qt's non-native QFileDialog with one shared icon provider
 * that judges files by name alone, and keeps the embedded database's files out of reach.
 * FileDialogStartFolder steers the starting folder away from any folder holding the database.
 * RunFileDialog refuses a chosen file that is the database or one of its side files. Both read the
 * session's current connection on each call, so they follow whichever embedded file is open.
 */
#include "common/ui/filedialogs.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/workstation.h"
#include "db/dialect.h"
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace qm {

namespace {

// Icons and type names from the name alone: never opens a file.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        // Only the generic Folder or File icon, chosen from isDir, so no file's content is read
        // for an icon.
        return QFileIconProvider::icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileDialog::tr("Folder");
        // MatchExtension keeps the MIME lookup to the name. "report.pdf" gets the PDF type's
        // description, while an unknown "data.xyz" falls back to "XYZ File".
        const QMimeType mime = m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        if (!mime.isDefault() && !mime.comment().isEmpty())
            return mime.comment();
        return info.suffix().isEmpty() ? QFileDialog::tr("File") : QFileDialog::tr("%1 File").arg(info.suffix().toUpper());
    }

private:
    QMimeDatabase m_mimes;
};

NameOnlyIconProvider *iconProvider()
{
    // One provider for the whole program, so every dialog can point at it; it lives until the
    // program ends.
    static NameOnlyIconProvider provider;
    return &provider;
}

QString canonical(const QString &folder)
{
    // canonicalFilePath resolves links but is empty for a path that does not exist, such as a file
    // about to be saved, so the cleaned absolute path is compared then.
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

// The folders that hold an embedded database: the workstation's own, and the
// folder of the file the session is connected to.
QStringList databaseFolders()
{
    QStringList folders{canonical(workstation::folder())};
    const QSqlDatabase db = Session::instance().Conn();
    if (db.isValid() && Dialect::of(db).isEmbedded())
        folders << canonical(QFileInfo(db.databaseName()).absolutePath());
    return folders;
}

} // namespace

bool IsEmbeddedDatabaseFile(const QString &path)
{
    QStringList files{QDir(workstation::folder()).filePath(QStringLiteral("ROVuri.sqlite"))};
    const QSqlDatabase db = Session::instance().Conn();
    if (db.isValid() && Dialect::of(db).isEmbedded())
        files << db.databaseName();
    const QString wanted = canonical(path);
    for (const QString &file : files)
        for (const char *side : {"", "-wal", "-shm", "-journal"})
            if (canonical(file + QLatin1String(side)) == wanted)
                return true;
    return false;
}

QString FileDialogStartFolder(const QString &wanted)
{
    const QFileInfo info(wanted);
    const QString folder = info.isDir() ? wanted : info.absolutePath();
    // An empty, relative or missing folder, or any folder holding the database, sends the dialog
    // to the home folder.
    if (!wanted.isEmpty() && QFileInfo(wanted).isAbsolute() && QFileInfo(folder).isDir()
        && !databaseFolders().contains(canonical(folder)))
        return folder;
    return QDir::homePath();
}

QFileDialog *MakeFileDialog(QWidget *parent, FileDialogKind kind, const QString &title, const QString &start,
                            const QString &filter)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog->setIconProvider(iconProvider());
    dialog->setDirectory(FileDialogStartFolder(start));
    switch (kind) {
    case FileDialogKind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case FileDialogKind::Open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogKind::Save:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
    }
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    // Only Open and Save propose a name, and only when start is not an existing folder: start
    // "C:/out/sales.xlsx" opens in C:/out with sales.xlsx filled in.
    if (kind != FileDialogKind::Folder && !start.isEmpty() && !QFileInfo(start).isDir())
        dialog->selectFile(QFileInfo(start).fileName());
    return dialog;
}

QString RunFileDialog(QWidget *parent, FileDialogKind kind, const QString &title, const QString &start,
                      const QString &filter)
{
    QFileDialog *dialog = MakeFileDialog(parent, kind, title, start, filter);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog;
    // Checked after the dialog is deleted, for Open and Save only; a chosen folder is never
    // refused.
    if (kind != FileDialogKind::Folder && !chosen.isEmpty() && IsEmbeddedDatabaseFile(chosen)) {
        ShowMessage(QObject::tr("%1 is the café's database. Choose another file.").arg(QDir::toNativeSeparators(chosen)),
                    MsgIcon::Error, title);
        return {};
    }
    return chosen;
}

} // namespace qm
