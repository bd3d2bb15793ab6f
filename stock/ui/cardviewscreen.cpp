/*
 * Shared screen for viewing saved stock cards, one at a time. The constructor builds the header
 * frame; the view adds its boxes with addHeadBox, then calls buildBody and load. load puts
 * m_counter on the last card. The Up and Down arrows move m_counter and show that card, and Enter
 * in Text4 shows the number typed there. The view's fill supplies the header, lines and total.
 */
#include "stock/ui/cardviewscreen.h"
#include "common/ui/grid.h"
#include "common/ui/keyfilters.h"
#include "common/messages.h"
#include "common/ui/screenhost.h"
#include "common/ui/screenparts.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::stock {

// The QVBoxLayout set on this widget is the one buildBody later gets back through layout().
CardViewScreen::CardViewScreen(ScreenHost *main, RightsSection rights, const QString &objectName, const QString &title,
                               const QString &banner)
    : QWidget(main->hostWidget()), m_main(main), m_rights(rights)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("#viewHead { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                                 "QLabel#banner { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                                 "QLabel#LblTotal { font-size: 18px; font-weight: 800; color: #1b5e20; }"
                                 "QLineEdit[readOnly=\"true\"] { background: #eef2f3; }"
                                 "QPushButton { padding: 6px 14px; font-weight: 600; }"));
    auto *outer = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("viewHead"));
    m_head = new QGridLayout(frame);
    auto *b = new QLabel(banner, frame);
    b->setObjectName(QStringLiteral("banner"));
    m_head->addWidget(b, 0, 0, 1, 4);
    outer->addWidget(frame);
}

// Only Text4, the card number, can be typed in: digits only, filtered here for Enter and focus.
// Every other header box is read-only.
QLineEdit *CardViewScreen::addHeadBox(const char *name, const QString &caption, int row, int column, int span)
{
    auto *b = new QLineEdit(m_head->parentWidget());
    b->setObjectName(QString::fromLatin1(name));
    const bool number = QLatin1String(name) == QLatin1String("Text4");
    b->setReadOnly(!number);
    if (number) {
        KeyFilter::install(b, KeyFilterKind::Digits);
        b->installEventFilter(this);
    }
    if (!caption.isEmpty())
        m_head->addWidget(new QLabel(caption, m_head->parentWidget()), row, column);
    m_head->addWidget(b, row, column + 1, 1, span);
    m_boxes.insert(b->objectName(), b);
    return b;
}

void CardViewScreen::buildBody()
{
    // This cast relies on the constructor having set a QVBoxLayout on the widget.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("MSF"));
    // Arrows browse the cards wherever the focus is on the screen.
    m_lines->installEventFilter(this);
    outer->addWidget(m_lines, 1);
    m_buttonRow = new QHBoxLayout();
    m_edit = makeButton(this, "Command1", tr("Edit"));
    m_edit->setToolTip(tr("Update the selected record"));
    m_report = makeButton(this, "Command3", tr("Report"));
    m_close = makeButton(this, "Command5", tr("Close"));
    for (QPushButton *b : {m_edit, m_report, m_close})
        m_buttonRow->addWidget(b);
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(new QLabel(tr("T O T A L : "), this));
    m_total = new QLabel(QStringLiteral("0"), this);
    m_total->setObjectName(QStringLiteral("LblTotal"));
    m_buttonRow->addWidget(m_total);
    outer->addLayout(m_buttonRow);
    connect(m_edit, &QPushButton::clicked, this, &CardViewScreen::edit);
    connect(m_report, &QPushButton::clicked, this, &CardViewScreen::report);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

// Buttons follow the section's edit and report rights, and the view can then apply its own. If
// nextNumber gives 58, the counter becomes 57 and card 57 is shown. If Guarded fails, the counter
// keeps its old value.
void CardViewScreen::load()
{
    const SectionRight &r = Session::instance().rights(m_rights);
    m_edit->setEnabled(r.EDT);
    m_report->setEnabled(r.RPT);
    applyRights();
    empty();
    Guarded([this] { m_counter = nextNumber() - 1; });
    showCard(m_counter);
}

// Virtual, so a view can also clear its own parts.
void CardViewScreen::empty()
{
    for (QLineEdit *b : std::as_const(m_boxes))
        b->clear();
    m_lines->gridModel()->clear();
    m_total->setText(QStringLiteral("0"));
}

qint64 CardViewScreen::shownCard() const { return qint64(Val(box("Text4")->text())); }

// The screen is emptied first, so a number with no card leaves blank boxes with the number in
// Text4. The result of fill is not used here.
void CardViewScreen::showCard(qint64 number)
{
    if (!mayShow())
        return;
    Guarded([&] {
        empty();
        box("Text4")->setText(QString::number(number));
        fill(number);
    });
}

void CardViewScreen::edit()
{
    // The enabled check makes direct calls obey the edit right as well.
    if (m_edit->isEnabled())
        editCard(shownCard());
}

void CardViewScreen::report()
{
    // A printing failure is reported under the "Printer Problem" title.
    if (m_report->isEnabled())
        Guarded([this] { printCard(); }, tr("Printer Problem"));
}

bool CardViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Selecting on the next pass keeps the focus change from undoing it.
    if (event->type() == QEvent::FocusIn && watched == box("Text4"))
        QTimer::singleShot(0, box("Text4"), &QLineEdit::selectAll);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == box("Text4") && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            showCard(shownCard());
            return true;
        }
        // Up stops at card 1. Down asks for the number again at each press, so cards saved after
        // load can be reached: counter 57 with next number 60 shows 58. At the last card Down
        // still swallows the key.
        if (key == Qt::Key_Up && m_counter >= 2) {
            showCard(--m_counter);
            return true;
        }
        if (key == Qt::Key_Down) {
            qint64 last = 0;
            Guarded([&] { last = nextNumber() - 1; });
            if (m_counter < last)
                showCard(++m_counter);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::stock
