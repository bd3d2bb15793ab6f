#include "common/ui/printing.h"
#include "common/messages.h"
#include "common/report/painter.h"
#include "common/workstation.h"
#include <QDateTime>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace qm::report {

namespace {
bool noPrinter()
{
    return QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinterNames().isEmpty();
}

class SystemPrinter : public PrintTarget {
public:
    void printAsked(const PageModel &model, QWidget *parent) override
    {
        if (noPrinter()) {
            print(model);
            return;
        }
        QPrinter printer(QPrinterInfo::defaultPrinter());
        printer.setDocName(model.caption);
        printer.setFullPage(true);
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        paintAll(printer, model);
        if (printer.printerState() == QPrinter::Error)
            ShowMessage(QStringLiteral("The printer %1 reported an error; the %2 was not printed.")
                            .arg(printer.printerName(), model.caption),
                        MsgIcon::Error, QStringLiteral("Printer Problem"));
    }

    void print(const PageModel &model) override
    {
        if (noPrinter()) {
            const QString folder = workstation::printedFolder();
            QDir().mkpath(folder);
            const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(
                model.layout, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
            QString error;
            if (writePdf(model, file, &error))
                ShowMessage(QStringLiteral("No printer is installed. The %1 was saved as %2.").arg(model.caption, file),
                            MsgIcon::Information, QStringLiteral("Printer Problem"));
            else
                ShowMessage(error, MsgIcon::Error, QStringLiteral("Printer Problem"));
            return;
        }
        QPrinter printer(QPrinterInfo::defaultPrinter());
        printer.setDocName(model.caption);
        printer.setFullPage(true);
        paintAll(printer, model);
        if (printer.printerState() == QPrinter::Error)
            ShowMessage(QStringLiteral("The printer %1 reported an error; the %2 was not printed.")
                            .arg(printer.printerName(), model.caption),
                        MsgIcon::Error, QStringLiteral("Printer Problem"));
    }
};

PrintTarget *&installed()
{
    static PrintTarget *t = nullptr;
    return t;
}
} // namespace

PrintTarget &PrintTarget::current()
{
    static SystemPrinter system;
    return installed() ? *installed() : system;
}

void PrintTarget::install(PrintTarget *target) { installed() = target; }

} // namespace qm::report
