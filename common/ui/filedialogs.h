#pragma once
#include <QString>

class QFileDialog;
class QWidget;

namespace qm {

// Every file dialog of the program is made here. It is Qt's own dialog (the
// desktop's may read whatever it likes) with an icon provider that tells files
// apart by their names only. Finding a file's type from its content opens the
// file through a second descriptor, and on Linux closing any descriptor of a
// file drops every lock this process holds on it: done to the embedded
// database or its -wal/-shm, another process then believes the database
// unused and may checkpoint and unlink the WAL under the running till.
enum class FileDialogKind { Folder, Open, Save };

// The dialog, not yet shown. `start` is a folder, or for Open and Save a file
// whose folder the dialog starts in and whose name it proposes.
QFileDialog *MakeFileDialog(QWidget *parent, FileDialogKind kind, const QString &title, const QString &start,
                            const QString &filter = {});

// Whether a path is the embedded database or one of its side files: a file
// no dialog may hand on to be read or written (a PDF saved over it, a logo
// read from it).
bool IsEmbeddedDatabaseFile(const QString &path);

// Shows it modally: the chosen folder or file, empty when cancelled. A file of
// the embedded database is refused with a message and taken as cancelled.
QString RunFileDialog(QWidget *parent, FileDialogKind kind, const QString &title, const QString &start,
                      const QString &filter = {});

// The folder a dialog starts in for `wanted` (a folder or a file): its folder
// when that exists, is absolute and does not hold the embedded database;
// otherwise the user's home folder.
QString FileDialogStartFolder(const QString &wanted);

} // namespace qm
