/*
 * Lays out the invoice header as a grid: captions on row 0, boxes on row 1, and the looked-up
 * names and the ticket list on row 2. showDraft copies an InvoiceDraft into these widgets. The
 * panel's own event filter, installed on every box and on the ticket list, does the colouring and
 * small fix-ups. A box is yellow while it has the cursor and white after it. An emptied persons
 * box becomes "0". The ticket list grows or shrinks on a double click and shrinks again when it
 * loses focus.
 */
#include "sales/ui/headerpanel.h"
#include "common/format.h"
#include "common/ui/keyfilters.h"
#include "sales/invoicedraft.h"
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace qm::sales {

namespace {

// eventFilter compares the QT# box's colour by value with kFree, so changing kFree also changes
// when the SNO box is whitened.
const QColor kFocus(255, 255, 128), kUsed(255, 192, 192), kFree(192, 255, 192);

void paint(QLineEdit *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

} // namespace

HeaderPanel::HeaderPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("invHeader"));
    auto *hg = new QGridLayout(this);
    hg->setContentsMargins(10, 8, 10, 8);
    // A length of 0 leaves the box's default maximum length. Every box made here is filtered by
    // the panel for its focus colouring.
    auto box = [&](const char *name, const QString &cap, int col, int width, int length, bool locked = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(width);
        e->setReadOnly(locked);
        if (length > 0)
            e->setMaxLength(length);
        hg->addWidget(new QLabel(cap, this), 0, col);
        hg->addWidget(e, 1, col);
        e->installEventFilter(this);
        return e;
    };
    invNo = box("Text1", tr("SNO"), 0, 70, 0, true);
    order = box("Text9", tr("Order"), 1, 70, 6);
    table = box("Text3", tr("Table"), 2, 70, 30);  // a number or part of a name
    qt = box("Text4", tr("QT#"), 3, 70, 20);
    waiter = box("Text2", tr("Waiter"), 4, 70, 6);
    persons = box("Text5", tr("Persons"), 5, 60, 4);
    date = box("Text6", tr("Date:"), 6, 130, 0, true);
    time = box("Text7", tr("Time:"), 7, 100, 0, true);
    // The shift is display only: it is disabled, and showDraft gives it exactly one item, whose
    // data is the shift number.
    shift = new QComboBox(this);
    shift->setObjectName(QStringLiteral("Combo4"));
    shift->setEnabled(false);
    shift->setMinimumWidth(130);
    hg->addWidget(new QLabel(tr("Shift:"), this), 0, 8);
    hg->addWidget(shift, 1, 8);
    auto name = [&](const QString &text, const char *object, int col) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(object));
        hg->addWidget(l, 2, col);
        return l;
    };
    orderName = name(tr("Dinning"), "LblOrd", 1);
    tableName = name(tr("Table:"), "LblTB", 2);
    waiterName = name(tr("Waiter"), "LblWN", 4);
    tickets = new QListWidget(this);
    tickets->setObjectName(QStringLiteral("List5"));
    tickets->setToolTip(tr("Double click to Expand or shrink"));
    tickets->setMaximumHeight(34);
    tickets->installEventFilter(this);
    hg->addWidget(tickets, 2, 3);
    for (QLineEdit *digits : {order, persons})
        KeyFilter::install(digits, KeyFilterKind::Digits);
    for (QLineEdit *safe : {qt, table, waiter})
        KeyFilter::install(safe, KeyFilterKind::Safe);
}

void HeaderPanel::showDraft(const InvoiceDraft &d, bool loaded)
{
    invNo->setText(QString::number(d.number()));
    // An order type of 0 or less shows as an empty box, not as "0".
    order->setText(d.orderType() > 0 ? QString::number(d.orderType()) : QString());
    // Table, waiter, persons and the order name are written only for a loaded invoice. After a
    // clear they stay as the caller left them, empty.
    if (loaded) {
        table->setText(QString::number(d.table()));
        waiter->setText(QString::number(d.waiter()));
        persons->setText(d.personsText());
        orderName->setText(d.order().name);
    }
    tableName->setText(d.tableName());
    waiterName->setText(d.waiterName());
    date->setText(DateText(d.date(), DateStyle::Spaced));
    time->setText(TimeText(d.time()));
    shift->clear();
    shift->addItem(d.shiftText(), d.shift());
    tickets->clear();
    tickets->addItems(d.tickets());
}

void HeaderPanel::markTicket(bool taken) { paint(qt, taken ? kUsed : kFree); }

bool HeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // The date and time boxes are read-only and are never coloured. For the ticket list the cast
    // gives null, so painted is false.
    const bool painted = box && box != date && box != time;
    if (event->type() == QEvent::FocusIn && painted) {
        paint(box, kFocus);
    } else if (event->type() == QEvent::FocusOut) {
        // The SNO box turns white only while the QT# box is light green.
        if (painted && (box != invNo || qt->palette().color(QPalette::Base) == kFree))
            paint(box, Qt::white);
        // Leaving an empty or blank persons box puts "0" in it.
        if (box == persons && persons->text().trimmed().isEmpty())
            persons->setText(QStringLiteral("0"));
        if (watched == tickets)
            tickets->setMaximumHeight(34);
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == tickets) {
        // A maximum above 40 means the list is expanded, so it goes back to 34; otherwise it grows
        // to 277.
        tickets->setMaximumHeight(tickets->maximumHeight() > 40 ? 34 : 277);
    }
    // The event is always passed on and never consumed, so the boxes keep their normal focus and
    // mouse handling.
    return QFrame::eventFilter(watched, event);
}

} // namespace qm::sales
