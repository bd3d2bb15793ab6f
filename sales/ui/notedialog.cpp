/*
 * Builds the kitchen-note dialog for one line: the item's name, a grid of large quick-note
 * buttons, the note box, and OK, Clear and Cancel. A quick note appends its text to the box after
 * a comma. OK passes the trimmed note to the submit callback and closes only when the callback
 * raises no refusal; a refusal is shown against the box instead. Cancel rejects, and the caller's
 * line keeps its note.
 */
#include "sales/ui/notedialog.h"
#include "common/ui/refusals.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::sales {

namespace {
// Large enough for a finger on a 1024 x 768 touch screen.
constexpr int kTouchHeight = 56;
constexpr int kTouchWidth = 150;
constexpr int kPerRow = 4;

// Every button here is at least kTouchWidth by kTouchHeight pixels, widens with its row and keeps
// a fixed height.
QPushButton *touchButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(kTouchWidth, kTouchHeight);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}
} // namespace

NoteDialog::NoteDialog(QWidget *parent, const QString &item, const QString &note, const QStringList &quickNotes, Submit submit)
    : QDialog(parent), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(tr("Note to the kitchen"));
    auto *v = new QVBoxLayout(this);
    auto *name = new QLabel(item, this);
    name->setObjectName(QStringLiteral("lblNoteItem"));
    name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    v->addWidget(name);
    auto *grid = new QGridLayout();
    for (int i = 0; i < quickNotes.size(); ++i) {
        QPushButton *b = touchButton(this, QStringLiteral("quickNote%1").arg(i + 1), quickNotes[i]);
        // Enter on a focused quick note adds it, as a touch does.
        b->setAutoDefault(true);
        connect(b, &QPushButton::clicked, this, [this, text = quickNotes[i]] { append(text); });
        // Four buttons to a row, filled left to right: the sixth quick note (i = 5) lands in row
        // 1, column 1.
        grid->addWidget(b, i / kPerRow, i % kPerRow);
    }
    v->addLayout(grid);
    m_text = new QLineEdit(note, this);
    m_text->setObjectName(QStringLiteral("txtNote"));
    // The box is 16 pixels shorter than the buttons, 40 in all.
    m_text->setMinimumHeight(kTouchHeight - 16);
    m_text->setPlaceholderText(tr("Type a note, or touch the notes above"));
    v->addWidget(m_text);
    auto *buttons = new QHBoxLayout();
    m_ok = touchButton(this, QStringLiteral("cmdNoteOK"), tr("OK"));
    QPushButton *clear = touchButton(this, QStringLiteral("cmdNoteClear"), tr("Clear"));
    QPushButton *cancel = touchButton(this, QStringLiteral("cmdNoteCancel"), tr("Cancel"));
    m_ok->setDefault(true);
    clear->setAutoDefault(true);
    cancel->setAutoDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &NoteDialog::take);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_text->clear();
        m_text->setFocus();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the box presses OK, the default button.
    setTabOrder(m_text, m_ok);
    m_text->setFocus();
}

QString NoteDialog::note() const { return m_text->text().trimmed(); }

void NoteDialog::append(const QString &text)
{
    const QString now = m_text->text().trimmed();
    // Joins to what is already typed: "no ice" and then "lemon" gives "no ice, lemon". An empty or
    // blank box takes the text alone, and spaces at either end of the box are dropped.
    m_text->setText(now.isEmpty() ? text : now + QStringLiteral(", ") + text);
}

void NoteDialog::take()
{
    // When ShowRefusal shows a refusal from the callback, the dialog stays open with the message
    // tied to the box under the field name note.
    if (ShowRefusal(m_submit(note()), {{QStringLiteral("note"), m_text}}))
        return;
    accept();
}

} // namespace qm::sales
