#pragma once
#include <QString>

class QDateEdit;
class QFrame;
class QHBoxLayout;
class QWidget;

namespace qm::salesreports {

// The look the sale report screens share: the top bar, group boxes, heading, buttons.
QString ReportScreenStyle();

// The top bar of a report screen over a period: the heading, then "From
// Date:" (Dt1) and "To Date:" (Dt2); the screen adds its own boxes and
// buttons to the layout.
struct PeriodBar {
    QFrame *frame = nullptr;
    QHBoxLayout *layout = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
};
PeriodBar MakePeriodBar(QWidget *parent, const QString &heading);

} // namespace qm::salesreports
