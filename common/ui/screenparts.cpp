#include "common/ui/screenparts.h"
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QProgressDialog>
#include <QPushButton>

namespace qm {

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    return b;
}

QDateEdit *makeDatePicker(QWidget *parent, const char *objectName)
{
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(objectName));
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    d->setCalendarPopup(true);
    return d;
}

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

WorkProgress::WorkProgress(QWidget *parent, QString title) : m_parent(parent), m_title(std::move(title)) {}

WorkProgress::~WorkProgress()
{
    delete m_dialog;
}

void WorkProgress::step(const QString &text, int done, int total)
{
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("dlgProgress"));
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setCancelButton(nullptr);  // the work cannot stop half-way
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setMinimumWidth(420);
        m_dialog->show();
    }
    m_dialog->setLabelText(text + QStringLiteral("..."));
    if (total > 0) {
        m_dialog->setRange(0, total);
        m_dialog->setValue(qBound(0, done, total));
    } else {
        m_dialog->setRange(0, 0);  // moving bar: the work cannot tell how far it is
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Progress WorkProgress::progress()
{
    return [this](const QString &text, int done, int total) { step(text, done, total); };
}

std::function<void(const QString &)> WorkProgress::steps()
{
    return [this](const QString &text) { step(text); };
}

void closeScreen(QWidget *screen)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        frame->close();
    else
        screen->close();
}

} // namespace qm
