// The invoice screen's touch layout: the touch panel beside the lines, and
// what each touch does, always through the same steps as the keys.
#include "common/ui/numberpad.h"
#include "common/ui/screenhost.h"
#include "common/workstation.h"
#include "sales/ui/entryrow.h"
#include "sales/ui/headerpanel.h"
#include "sales/ui/invoicescreen.h"
#include "sales/ui/keyroutes.h"
#include "sales/ui/linesgrid.h"
#include "sales/ui/openinvoicespanel.h"
#include "sales/ui/totalspanel.h"
#include "sales/ui/touchpanel.h"
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::sales {

namespace {
const QString kTouch = QStringLiteral("touch");
}

void InvoiceScreen::typeInto(QLineEdit *box, const QString &text)
{
    // Over what it holds, with textEdited as typing gives.
    box->selectAll();
    box->insert(text);
}

void InvoiceScreen::buildTouch(QBoxLayout *top, QBoxLayout *middle)
{
    m_touchSwitch = new QPushButton(tr("Touch Layout"), this);
    m_touchSwitch->setObjectName(QStringLiteral("chkTouchLayout"));
    m_touchSwitch->setCheckable(true);
    // Out of the keys' way: Tab never stops here.
    m_touchSwitch->setFocusPolicy(Qt::NoFocus);
    m_touchSwitch->setAutoDefault(false);
    top->addSpacing(12);
    top->addWidget(m_touchSwitch);
    connect(m_touchSwitch, &QPushButton::clicked, this, [this](bool on) {
        setTouchLayout(on);
        workstation::setIniValue(settings::InvoiceLayout, on ? kTouch : QStringLiteral("keyboard"));
    });

    m_touch = new TouchPanel(this);
    // Beside the lines, sharing what a wider screen has to spare.
    m_touch->setMinimumWidth(300);
    m_touch->setMaximumWidth(440);
    middle->insertWidget(1, m_touch, 1);
    // The pad under the lines, in the place of the help on keys.
    if (QLayout *lines = middle->itemAt(0)->layout())
        lines->addWidget(m_touch->padPart());
    HeaderPanel *h = m_header;
    m_touch->padInto({{h->table, tr("Table")}, {h->qt, tr("QT#")}, {h->waiter, tr("Waiter")},
                      {h->persons, tr("Persons")}, {m_totals->discount, tr("Discount")}},
                     h->waiter, m_totals->discount);
    connect(m_touch, &TouchPanel::itemTouched, this, &InvoiceScreen::touchItem);
    connect(m_touch, &TouchPanel::lineStepped, this, &InvoiceScreen::stepLine);
    connect(m_touch, &TouchPanel::noteRequested, this, &InvoiceScreen::editLineNote);
    connect(m_touch, &TouchPanel::mapRequested, this, [this] { m_main->open(Screen::TableMap); });
    connect(m_touch, &TouchPanel::boxEntered, this, [this](QLineEdit *box) { m_keys->press(box, Qt::Key_Return); });
    connect(m_touch, &TouchPanel::orderTypeTouched, this, [this](qint64 id) {
        typeInto(m_header->order, QString::number(id));
        m_keys->press(m_header->order, Qt::Key_Return);
    });
    connect(m_touch, &TouchPanel::waiterTouched, this, [this](qint64 id) {
        typeInto(m_header->waiter, QString::number(id));
        m_keys->press(m_header->waiter, Qt::Key_Return);
    });
    setTouchLayout(workstation::iniValue(settings::InvoiceLayout).trimmed() == kTouch);
}

bool InvoiceScreen::touchLayout() const { return m_touchSwitch->isChecked(); }

void InvoiceScreen::setTouchLayout(bool on)
{
    m_touchSwitch->setChecked(on);
    if (on) {
        m_touch->loadMenu();
        m_touch->markOrderType(m_draft->orderType());
    }
    m_touch->setVisible(on);
    m_touch->padPart()->setVisible(on);
    m_lines->setNarrow(on);
    // At a touch till the side keeps the totals and the buttons, narrower;
    // the open invoices give way (the table map opens them by touch).
    m_panel->setVisible(!on);
    if (auto *side = findChild<QFrame *>(QStringLiteral("invSide")))
        side->setFixedWidth(on ? 230 : 330);
    if (auto *help = findChild<QLabel *>(QStringLiteral("helpPanel")))
        help->setVisible(!on);
}

void InvoiceScreen::touchItem(const QString &code)
{
    // A saved invoice takes no more lines, as its locked code box says.
    if (!m_entry->code->isEnabled())
        return;
    m_entry->code->setFocus();
    typeInto(m_entry->code, code);
    codeEntered();
    if (m_draft->entered().code != code)
        return;  // refused, and said so, as for the code typed
    // A line taken for change keeps its quantity unless one was typed.
    if (!m_draft->changingLine() || m_touch->quantityTyped())
        typeInto(m_entry->qty, QString::number(m_touch->quantity()));
    quantityEntered();
    if (!m_draft->entered().code.isEmpty())
        return;  // not taken
    m_touch->resetQuantity();
    // The line touched is the one +/- then change.
    const QList<Line> &lines = m_draft->lines();
    for (int row = 0; row < lines.size(); ++row)
        if (lines[row].code == code)
            m_lines->setCurrentIndex(m_lines->model()->index(row, 1));
}

void InvoiceScreen::stepLine(int delta)
{
    const int row = m_lines->currentLine();
    if (!m_draft->mayChangeLine(row))
        return;  // as the keys find it: nothing to change
    const double quantity = m_draft->lines().value(row).quantity + delta;
    if (quantity < 1) {
        deleteLine();
        return;
    }
    // Taken for change and entered again with the new quantity.
    takeLine();
    if (!m_draft->changingLine())
        return;
    typeInto(m_entry->qty, QString::number(quantity));
    quantityEntered();
    m_lines->setCurrentIndex(m_lines->model()->index(row, 1));
}

} // namespace qm::sales
