/*
 * Holds the backup settings, restore, and a tab that runs an administrator statement. load reads
 * the backup folder, how many backups to keep, and whether restore runs inside the program, and it
 * enables the restore controls only in that last case. backup, restore and execute each run
 * through Guarded. restore signs out through the host before it replaces the database, so it
 * finishes using only locals and the host pointer. The folder and backup choosers are static
 * std::function members and can be swapped out. The keep count is written only after it was read
 * successfully and then changed.
 */
#include "admin/ui/datasettingscreen.h"
#include "admin/transfer.h"
#include "admin/users.h"
#include "common/ui/filedialogs.h"
#include "common/ui/grid.h"
#include "common/messages.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include "common/session.h"
#include "common/workstation.h"
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::admin {

namespace {
QSqlDatabase conn() { return Session::instance().Conn(); }
QPointer<DataSettingScreen> &theScreen()
{
    static QPointer<DataSettingScreen> s;
    return s;
}
} // namespace

// Starts in the given folder; an empty result means no folder was chosen, and changeLocation then
// changes nothing.
std::function<QString(QWidget *, const QString &)> DataSettingScreen::chooseFolder = [](QWidget *parent, const QString &start) {
    return RunFileDialog(parent, FileDialogKind::Folder, QObject::tr("Set Data Backup Location"), start);
};

// The first filter shows only .bak files, and the second allows any file.
std::function<QString(QWidget *, const QString &)> DataSettingScreen::chooseBackup = [](QWidget *parent, const QString &start) {
    return RunFileDialog(parent, FileDialogKind::Open, QObject::tr("Restore a Backup"), start,
                         QObject::tr("Backups (*.bak);;All files (*)"));
};

DataSettingScreen *DataSettingScreen::instance() { return theScreen(); }

DataSettingScreen *DataSettingScreen::open(ScreenHost *main)
{
    return showChild<DataSettingScreen>(main, theScreen(), [main] { return new DataSettingScreen(main); },
                                        [](DataSettingScreen *s) { s->load(); });
}

// The host is kept because restore must sign out through it.
DataSettingScreen::DataSettingScreen(ScreenHost *main) : QWidget(main->hostWidget()), m_host(main)
{
    setObjectName(QStringLiteral("frmDataSetting"));
    setWindowTitle(tr("Data Settings and Backup"));
    setStyleSheet(QStringLiteral("#panel { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLabel#caption { font-size: 16px; font-weight: 800; color: #1d4e57; }"
                                 "QLabel#lblLocation { font-weight: 700; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));

    auto *backupPage = new QWidget(tabs);
    auto *bl = new QVBoxLayout(backupPage);
    auto *panel = new QFrame(backupPage);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setMaximumWidth(720);
    auto *pl = new QGridLayout(panel);
    auto *caption = new QLabel(tr("Set Data Backup Location"), panel);
    caption->setObjectName(QStringLiteral("caption"));
    pl->addWidget(caption, 0, 0, 1, 3);
    pl->addWidget(new QLabel(tr("Present Location:"), panel), 1, 0);
    m_location = new QLabel(panel);
    m_location->setObjectName(QStringLiteral("lblLocation"));
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pl->addWidget(m_location, 1, 1);
    auto *change = makeButton(panel, "cmdChange", tr("Change Location"));
    pl->addWidget(change, 1, 2);
    pl->addWidget(new QLabel(tr("Backups kept:"), panel), 2, 0);
    auto *keepRow = new QHBoxLayout();
    m_kept = new QSpinBox(panel);
    m_kept->setObjectName(QStringLiteral("spnKept"));
    // The box allows 1 to 9999, so a keep count of 0 can never be entered here.
    m_kept->setRange(1, 9999);
    m_kept->setToolTip(tr("After each day's backup only this many of the newest backups stay in the folder."));
    keepRow->addWidget(m_kept);
    keepRow->addWidget(new QLabel(tr("newest backups stay in the folder; older ones are deleted after the day's backup"), panel), 1);
    pl->addLayout(keepRow, 2, 1, 1, 2);
    auto *backup = makeButton(panel, "cmdBackup", tr("Backup database"));
    pl->addWidget(backup, 3, 0, 1, 2, Qt::AlignLeft);
    pl->setColumnStretch(1, 1);
    bl->addWidget(panel);

    auto *restorePanel = new QFrame(backupPage);
    restorePanel->setObjectName(QStringLiteral("panel"));
    restorePanel->setMaximumWidth(720);
    auto *rl = new QGridLayout(restorePanel);
    auto *restoreCaption = new QLabel(tr("Restore a Backup"), restorePanel);
    restoreCaption->setObjectName(QStringLiteral("caption"));
    rl->addWidget(restoreCaption, 0, 0, 1, 3);
    m_restoreNote = new QLabel(restorePanel);
    m_restoreNote->setObjectName(QStringLiteral("lblRestore"));
    m_restoreNote->setWordWrap(true);
    rl->addWidget(m_restoreNote, 1, 0, 1, 3);
    rl->addWidget(new QLabel(tr("Administrator password:"), restorePanel), 2, 0);
    m_restorePassword = new QLineEdit(restorePanel);
    m_restorePassword->setObjectName(QStringLiteral("txtRestorePassword"));
    m_restorePassword->setEchoMode(QLineEdit::Password);
    rl->addWidget(m_restorePassword, 2, 1);
    m_restore = makeButton(restorePanel, "cmdRestore", tr("Restore backup..."));
    rl->addWidget(m_restore, 2, 2);
    rl->setColumnStretch(1, 1);
    bl->addWidget(restorePanel);
    bl->addStretch(1);
    tabs->addTab(backupPage, tr("Data Location and Backup"));

    auto *extra = new QWidget(tabs);
    auto *el = new QGridLayout(extra);
    el->addWidget(new QLabel(tr("Statement"), extra), 0, 0, Qt::AlignTop);
    m_statement = new QPlainTextEdit(extra);
    m_statement->setObjectName(QStringLiteral("Text1"));
    m_statement->setMaximumHeight(120);
    el->addWidget(m_statement, 0, 1, 1, 2);
    el->addWidget(new QLabel(tr("Administrator password:"), extra), 1, 0);
    m_password = new QLineEdit(extra);
    m_password->setObjectName(QStringLiteral("txtAdmin"));
    m_password->setEchoMode(QLineEdit::Password);
    el->addWidget(m_password, 1, 1);
    auto *run = makeButton(extra, "cmdExecute", tr("Execute"));
    el->addWidget(run, 1, 2);
    m_outcome = new QLabel(extra);
    m_outcome->setObjectName(QStringLiteral("lblOutcome"));
    m_outcome->setWordWrap(true);
    el->addWidget(m_outcome, 2, 0, 1, 3);
    m_result = new DataGrid(extra);
    // A statement typed here is read by the names it uses.
    m_result->gridModel()->setFieldNamesAsHeadings(true);
    m_result->setObjectName(QStringLiteral("grdResult"));
    el->addWidget(m_result, 3, 0, 1, 3);
    el->setRowStretch(3, 1);
    el->setColumnStretch(1, 1);
    tabs->addTab(extra, tr("Extra"));
    outer->addWidget(tabs, 1);

    auto *bottom = new QHBoxLayout();
    auto *close = makeButton(this, "cmdClose", tr("Close"));
    bottom->addStretch(1);
    bottom->addWidget(close);
    outer->addLayout(bottom);
    connect(change, &QPushButton::clicked, this, &DataSettingScreen::changeLocation);
    connect(backup, &QPushButton::clicked, this, &DataSettingScreen::backup);
    // Stored only when changed from a number read: leaving the box never deletes backups by itself.
    connect(m_kept, &QSpinBox::editingFinished, this, [this] {
        // When m_keptLoaded is 0 the count was never read and nothing is written. With a loaded
        // count of 7 and the box at 5, 5 is stored and becomes the new reference; if the write
        // fails, the reference stays 7 and the next edit tries again.
        if (m_keptLoaded > 0 && m_kept->value() != m_keptLoaded && Guarded([&] { SetBackupsKept(conn(), m_kept->value()); }))
            m_keptLoaded = m_kept->value();
    });
    connect(run, &QPushButton::clicked, this, &DataSettingScreen::execute);
    connect(m_restore, &QPushButton::clicked, this, &DataSettingScreen::restore);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

void DataSettingScreen::load()
{
    QString folder;
    Guarded([&] { folder = PrepareBackupSettings(conn()); });
    // With no folder set, the label shows a single space; the trim in changeLocation and restore
    // turns it back into an empty start folder.
    m_location->setText(folder.isEmpty() ? QStringLiteral(" ") : QDir::toNativeSeparators(folder));
    m_keptLoaded = 0;
    Guarded([&] { m_keptLoaded = BackupsKept(conn()); });
    // The box is disabled whenever the count could not be read, so its editingFinished never
    // writes an unread value.
    m_kept->setEnabled(m_keptLoaded > 0);
    if (m_keptLoaded > 0)
        m_kept->setValue(m_keptLoaded);
    // This call runs outside Guarded, unlike the others in load.
    const bool here = RestoresInProgram(conn());
    m_restoreNote->setText(here ? tr("Brings the café back as it was when a backup was taken. Every screen closes, the "
                                     "database in use now is kept aside under a new name, and you sign in again. "
                                     "Quillmark must be closed on every other workstation.")
                                : tr("This café's database is on a PostgreSQL server: it is restored there with "
                                     "quillmark-admin restore, with every till signed out."));
    // The password box and the Restore button follow the same flag, so a restore handled on the
    // server cannot be started from here.
    m_restorePassword->setEnabled(here);
    m_restore->setEnabled(here);
}

void DataSettingScreen::changeLocation()
{
    // A location not chosen yet ("..") starts the dialog in the home folder, never beside the database.
    const QString chosen = chooseFolder(this, FileDialogStartFolder(QDir::fromNativeSeparators(m_location->text().trimmed())));
    if (chosen.isEmpty())
        return;
    QString stored;
    // The label shows the path that SetBackupLocation returns, which can differ from the one
    // chosen.
    if (Guarded([&] { stored = SetBackupLocation(conn(), chosen); }))
        m_location->setText(QDir::toNativeSeparators(stored));
}

void DataSettingScreen::backup()
{
    // The folder is checked before the question: there is nothing to ask about without one.
    QString problem;
    if (!Guarded([&] { problem = BackupFolderProblem(conn()); }))
        return;
    if (!problem.isEmpty()) {
        ShowMessage(problem, MsgIcon::Error, tr("Distination"));
        return;
    }
    // The question is asked only after the folder check has passed.
    if (!AskYesNo(tr("Do you want to backup database?"), tr("Backup")))
        return;
    BackupResult r;
    {
        WorkProgress progress(this, tr("Backup"));
        progress.step(tr("Backing up the database"));
        // If Guarded fails, r keeps its default value, and the ok() test below decides what is
        // shown.
        Guarded([&] { r = TakeBackup(conn(), QDateTime::currentDateTime()); });
    }
    if (!r.ok()) {
        // An error text that starts with "Distination" is shown under that title, the same one
        // used for folder problems above; any other error goes under "Backup".
        ShowMessage(r.error, MsgIcon::Error, r.error.startsWith(QLatin1String("Distination")) ? tr("Distination") : tr("Backup"));
        return;
    }
    ShowMessage(tr("Data Backup completed successfully.") + QStringLiteral("\n\n") + QDir::toNativeSeparators(r.file),
                MsgIcon::Information, tr("Backup"));
}

void DataSettingScreen::restore()
{
    bool allowed = false;
    if (!Guarded([&] { allowed = CheckAdminPassword(conn(), m_restorePassword->text()); }))
        return;
    // A wrong password focuses and selects the entry so it can be typed again; nothing else has
    // happened yet.
    if (!allowed) {
        ShowMessage(tr("Password is invalid. Nothing was restored."), MsgIcon::Error, tr("Restore"));
        m_restorePassword->setFocus();
        m_restorePassword->selectAll();
        return;
    }
    // The password is cleared as soon as it has been accepted, before the file is chosen.
    m_restorePassword->clear();
    const QString file = chooseBackup(this, FileDialogStartFolder(QDir::fromNativeSeparators(m_location->text().trimmed())));
    if (file.isEmpty())
        return;
    // A failure here shows under the "Restore" title and stops before the question is asked.
    if (!Guarded([&] { CheckRestoreInProgram(conn(), file); }, tr("Restore")))
        return;
    if (!AskYesNo(tr("Restore the backup %1?\n\nEvery screen closes, the database in use now is kept aside under a new "
                     "name, and you sign in again.").arg(QDir::toNativeSeparators(file)),
                  tr("Restore")))
        return;
    // This screen closes with the others: from here on only what is kept below.
    ScreenHost *host = m_host;
    // If signOut returns false, the restore is abandoned and the current database stays in use.
    if (!host->signOut())
        return;
    // The progress display is parented to the host widget, which still exists after this screen
    // has closed.
    QWidget *parent = host->hostWidget();
    RestoreResult restored;
    bool done = false;
    {
        WorkProgress progress(parent, tr("Restore"));
        // The connection is passed by name from the session rather than as conn().
        done = Guarded([&] { restored = RestoreInProgram(Session::instance().connectionName, file,
                                                         QDateTime::currentDateTime(), progress.progress()); },
                       tr("Restore"));
    }
    if (!done)
        return;
    // When keptAs is empty, the message leaves out the sentence about the old database.
    const QString kept = restored.keptAs.isEmpty()
                             ? QString()
                             : tr(" The database that was in use is kept as %1.").arg(QDir::toNativeSeparators(restored.keptAs));
    ShowMessage(tr("The backup is restored.%1\n\nSign in to go on.").arg(kept), MsgIcon::Information, tr("Restore"));
}

void DataSettingScreen::execute()
{
    // A statement that is blank after trimming does nothing, and the grid keeps its previous
    // result.
    if (m_statement->toPlainText().trimmed().isEmpty())
        return;
    StatementResult r;
    if (!Guarded([&] { r = RunAdminStatement(conn(), m_password->text(), m_statement->toPlainText()); }))
        return;
    // The grid is emptied before the outcome is known, so an error never leaves an older result on
    // show.
    m_result->gridModel()->clear();
    if (!r.error.isEmpty()) {
        m_outcome->setText(r.error);
        ShowMessage(r.error);  // no icon, under the program's title
        return;
    }
    if (r.returnedRows) {
        m_result->gridModel()->setRows(r.headers, r.rows);
        // Column 0 is given zero width, so it is hidden, and the remaining columns are then fitted
        // to their content.
        m_result->setColumnWidthTwips(0, 0);
        m_result->fitColumnsToContent();
        m_outcome->setText(tr("%n row(s) returned.", nullptr, int(r.rows.size())));
    } else {
        // %n takes r.changed, so the plural form follows the number of rows changed.
        m_outcome->setText(tr("Updated: %n row(s) changed.", nullptr, r.changed));
        ShowMessage(tr("Updated"), MsgIcon::Information, tr("Vorn"));
    }
}

} // namespace qm::admin
