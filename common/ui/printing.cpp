/*
 * Supplies the default PrintTarget, which sends page models to installed printers. When no printer
 * is found for a model, it writes a PDF into the workstation's printed folder instead. printAsked
 * opens the print dialog for the default printer, or falls back to print when no printer exists at
 * all. printAll picks each model's printer, paints it with paintAll and reports printer errors,
 * then announces any saved PDFs in one message at the end. current() returns the target given to
 * install, or the built-in SystemPrinter when none is set.
 */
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
    // No printer means neither a default printer nor any printer name is available.
    return QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinterNames().isEmpty();
}

class SystemPrinter : public PrintTarget {
public:
    void printAsked(const PageModel &model, QWidget *parent) override
    {
        if (noPrinter()) {
            // With no printer at all there is no dialog, and the model goes straight to a PDF
            // file.
            print(model);
            return;
        }
        QPrinter printer(QPrinterInfo::defaultPrinter());
        printer.setDocName(model.caption);
        // Full-page mode makes painting use the whole paper rather than the printer's margins.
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

    void print(const PageModel &model) override { printAll({model}); }

    void printAll(const QList<PageModel> &models) override
    {
        QStringList saved;
        QString caption, missing;
        for (const PageModel &model : models) {
            // A null printer info sends the model to a PDF instead of a printer.
            const QPrinterInfo info = printerFor(model);
            if (info.isNull()) {
                const QString folder = workstation::printedFolder();
                QDir().mkpath(folder);
                // The file name joins the layout, the part with its non-alphanumeric characters
                // replaced, and a timestamp to the millisecond. Layout "bill" with part "T 4"
                // gives "bill-T_4-" followed by the stamp.
                const QString name = model.part.isEmpty() ? model.layout : model.layout + QLatin1Char('-') + safeFileText(model.part);
                const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(
                    name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
                QString error;
                if (!writePdf(model, file, &error)) {
                    ShowMessage(error, MsgIcon::Error, QStringLiteral("Printer Problem"));
                    // A PDF that fails is reported on its own and left out of the summary.
                    continue;
                }
                saved << file;
                // missing and caption hold only the last saved model, and they are used only when
                // exactly one file was saved.
                missing = model.printer;
                caption = model.part.isEmpty() ? model.caption : QStringLiteral("%1 (%2)").arg(model.caption, model.part);
                continue;
            }
            QPrinter printer(info);
            printer.setDocName(model.caption);
            printer.setFullPage(true);
            paintAll(printer, model);
            if (printer.printerState() == QPrinter::Error)
                ShowMessage(QStringLiteral("The printer %1 reported an error; the %2 was not printed.")
                                .arg(printer.printerName(), model.caption),
                            MsgIcon::Error, QStringLiteral("Printer Problem"));
        }
        if (saved.isEmpty())
            return;
        // The reason is "No printer is installed" when no printer exists, or when the one saved
        // model named no printer. A single model with a named printer gets that name; several
        // saved models get the plural sentence.
        const QString why = noPrinter() || (saved.size() == 1 && missing.isEmpty())
                                ? QStringLiteral("No printer is installed.")
                                : saved.size() == 1 ? QStringLiteral("The printer %1 is not installed.").arg(missing)
                                                    : QStringLiteral("Their printers are not installed.");
        if (saved.size() == 1)
            ShowMessage(QStringLiteral("%1 The %2 was saved as %3.").arg(why, caption, saved.first()), MsgIcon::Information,
                        QStringLiteral("Printer Problem"));
        else
            ShowMessage(QStringLiteral("%1 These were saved as PDF files:\n%2").arg(why, saved.join(QLatin1Char('\n'))),
                        MsgIcon::Information, QStringLiteral("Printer Problem"));
    }

private:
    // The model's printer when it is installed, else the default; none when neither is.
    static QPrinterInfo printerFor(const PageModel &model)
    {
        if (noPrinter())
            return {};
        // A named printer that is not installed yields a null info, so that model becomes a PDF
        // rather than going to the default printer.
        if (!model.printer.isEmpty())
            return QPrinterInfo::printerInfo(model.printer);
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        // With no default printer, the first available printer is used.
        return def.isNull() ? QPrinterInfo::printerInfo(QPrinterInfo::availablePrinterNames().value(0)) : def;
    }
    static QString safeFileText(const QString &text)
    {
        QString out;
        for (const QChar c : text)
            out += c.isLetterOrNumber() ? c : QLatin1Char('_');
        return out;
    }
};

// A function-local static holds the installed target, starting as null.
PrintTarget *&installed()
{
    static PrintTarget *t = nullptr;
    return t;
}
} // namespace

PrintTarget &PrintTarget::current()
{
    static SystemPrinter system;
    // An installed target takes precedence, and install(nullptr) returns to the system printer.
    // Only the pointer is kept, so the target must outlive its use.
    return installed() ? *installed() : system;
}

void PrintTarget::install(PrintTarget *target) { installed() = target; }

} // namespace qm::report
