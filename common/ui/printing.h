#pragma once
#include "common/report/pagemodel.h"

class QWidget;

namespace qm::report {

// Where printed pages go. The default sends them to the page model's printer
// (the default printer when it names none), or, when that printer is not
// installed, to a PDF in the workstation's printed/ folder and tells the
// user where. Tests install their own.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // Prints every page without a dialog, on the model's printer; problems are shown to the user.
    virtual void print(const PageModel &model) = 0;
    // Several documents at once (a ticket for each station), each on its
    // page model's printer; one message for all that could not be printed.
    virtual void printAll(const QList<PageModel> &models)
    {
        for (const PageModel &m : models)
            print(m);
    }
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
