/*
 * Builds the buttons and date boxes that screens use, provides a scoped busy cursor, and closes a
 * screen through its child window.
 */
#include "common/screenparts.h"
#include <QApplication>
#include <QDate>
#include <QDateEdit>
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

// Qt stacks override cursors, so each BusyPointer pushes one and its destructor pops exactly that
// one, and nested uses unwind in order.
BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

void closeScreen(QWidget *screen)
{
    // Closing the frame rather than the widget removes the whole child window from the main
    // window's area.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        frame->close();
    else
        screen->close();
}

} // namespace qm
