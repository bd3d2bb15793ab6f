#pragma once
#include <QObject>

class QWidget;

namespace qm {

// Character filters: the typed character code in, the code to keep out
// (0 swallows the key).
int DigitsOnly(int keyAscii);   // backspace, 0-9, Enter
int DecimalOnly(int keyAscii);  // backspace, 0-9, ".", Enter
int SafeKey(int keyAscii);      // all but ' * ; [ ] / { } ^ ! $ < >

// ListOnly: a list picked from, never typed into (every character swallowed).
// Money and MoneyDecimal are amount boxes: for a café without cents they are
// Digits and Decimal; with cents both take digits and one point followed by
// at most the currency's decimals (common/money.h).
enum class KeyFilterKind { Digits, Decimal, Safe, ListOnly, Money, MoneyDecimal };

// Applies a filter to every character typed into the widget, and on a line
// box to pasted and dropped text too. Navigation and shortcut keys pass untouched.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    KeyFilter(KeyFilterKind kind, QObject *parent);
    static void install(QWidget *widget, KeyFilterKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyFilterKind m_kind;
};

// Enter (or the keypad's Enter) on a focused button presses it, in every
// window of the program, as Space does. Installed once; later calls do nothing.
void PressButtonsOnEnter();

// Locked boxes (read-only line, text and date boxes) stay out of the way of
// the keyboard, in every window of the program: Tab and Enter pass them by
// (a click still reaches them, to copy from), and a character typed into one
// is refused where the user looks, as the filters above refuse theirs.
// Installed once; later calls do nothing.
void SkipLockedBoxes();
// Whether the widget is a box the user cannot type into now.
bool IsLockedBox(const QWidget *widget);

// Moves the focus to the next control in tab order, as Enter does on forms.
void SendTab(QWidget *from);

// Enter (or the keypad's Enter) in the widget moves the focus on (SendTab).
void EnterMovesOn(QWidget *widget);

} // namespace qm
