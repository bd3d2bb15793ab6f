#pragma once
#include "common/refusal.h"
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace qm::sales {

// frmNote: the note to the kitchen of one line. The café's quick notes for
// the item are large buttons that add their text to the note; the box takes
// free text. Enter (or OK) gives the note to the line, Clear empties it,
// Escape (or Cancel) leaves the line as it was. What the line answers is
// shown here and the dialog stays; it closes once the note is taken.
class NoteDialog : public QDialog {
    Q_OBJECT
public:
    using Submit = std::function<Refusal(const QString &note)>;
    NoteDialog(QWidget *parent, const QString &item, const QString &note, const QStringList &quickNotes, Submit submit);
    QString note() const;

private:
    void append(const QString &text);
    void take();

    Submit m_submit;
    QLineEdit *m_text;
    QPushButton *m_ok;
};

} // namespace qm::sales
