#pragma once
#include "common/report/pagemodel.h"

class QWidget;

namespace qm::report {

// Where printed pages go. The default sends them to the default printer, or,
// with no printer installed, to a PDF in the workstation's printed/ folder
// and tells the user where. Tests install their own.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // Prints every page without a dialog; problems are shown to the user.
    virtual void print(const PageModel &model) = 0;
    // Print from the preview: the printer dialog first where there is a printer.
    virtual void printAsked(const PageModel &model, QWidget *parent) { Q_UNUSED(parent); print(model); }

    static PrintTarget &current();
    static void install(PrintTarget *target);  // nullptr: the default again
};

// Keeps what was printed, for tests.
class RecordingPrintTarget : public PrintTarget {
public:
    RecordingPrintTarget() { install(this); }
    ~RecordingPrintTarget() override { install(nullptr); }
    void print(const PageModel &model) override { printed << model; }
    QList<PageModel> printed;
};

} // namespace qm::report
