/*
 * Builds the parts the sale report screens share: one style sheet string and a top bar with a
 * heading and a pair of from and to date pickers.
 */
#include "salesreports/ui/periodbar.h"
#include "common/ui/screenparts.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace qm::salesreports {

// The selectors match widgets by object name (topBar, which MakePeriodBar gives its frame, Frame1
// and heading), plus every group box and push button.
QString ReportScreenStyle()
{
    return QStringLiteral("#topBar, #Frame1 { background: #f4f7f8; border: 1px solid #d5dde2; border-radius: 8px; }"
                          "QGroupBox { font-weight: 700; padding-top: 16px; }"
                          "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 2px 4px; }"
                          "QLabel#heading { font-size: 20px; font-weight: 800; color: #1d4e57; }"
                          "QPushButton { padding: 6px 14px; font-weight: 600; }");
}

// All widgets are parented to the frame or to parent, so Qt owns them; the struct only points at
// them. The caller must place b.frame in its own layout and may append to b.layout.
PeriodBar MakePeriodBar(QWidget *parent, const QString &heading)
{
    PeriodBar b;
    b.frame = new QFrame(parent);
    b.frame->setObjectName(QStringLiteral("topBar"));
    b.layout = new QHBoxLayout(b.frame);
    auto *title = new QLabel(heading, b.frame);
    title->setObjectName(QStringLiteral("heading"));
    b.layout->addWidget(title);
    b.layout->addSpacing(24);
    // A free function has no tr(), so the text is translated under an explicit context.
    b.layout->addWidget(new QLabel(QCoreApplication::translate("qm::salesreports::PeriodBar", "From Date:"), b.frame));
    b.from = makeDatePicker(b.frame, "Dt1");
    b.layout->addWidget(b.from);
    b.layout->addWidget(new QLabel(QCoreApplication::translate("qm::salesreports::PeriodBar", "To Date:"), b.frame));
    b.to = makeDatePicker(b.frame, "Dt2");
    b.layout->addWidget(b.to);
    return b;
}

} // namespace qm::salesreports
