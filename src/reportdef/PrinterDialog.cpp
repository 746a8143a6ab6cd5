// The replaceable printer dialog.
#include "reportdef/PrinterDialog.h"

#include "core/Globals.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

namespace temvora {

namespace {
// Runs the printer dialog through one process-wide function slot, which starts empty.
// SetPrinterDialog() swaps its content, and RunPrinterDialog() looks at it on each call before
// falling back to QPrintDialog. The two text helpers depend on IsEnglish, not on the slot.
PrinterDialogFunction& current()
{
    static PrinterDialogFunction f;
    return f;
}
} // namespace

QString PrintDoneMessage(const QPrinter& printer)
{
    // Without a file name there is no path to report, so such a PDF printer gets the general
    // message below.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString file = QDir::toNativeSeparators(printer.outputFileName());
        return IsEnglish ? QStringLiteral("The file %1 has been written!").arg(file)
                         : QStringLiteral("已写入文件 %1！").arg(file);
    }
    return IsEnglish ? QStringLiteral("The command has been send to printer!")
                     : QStringLiteral("打印作业已发送至打印机！");
}

QString PrintPreviewTitle()
{
    return IsEnglish ? QStringLiteral("Print Preview") : QStringLiteral("打印预览");
}

bool RunPrinterDialog(QPrinter& printer, QWidget* parent)
{
    if (current())
        return current()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    // The whole sheet is always printed: no page range is offered.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

PrinterDialogFunction SetPrinterDialog(PrinterDialogFunction dialog)
{
    // Taken before the assignment, so that passing the result back in restores the earlier state,
    // an empty slot included.
    PrinterDialogFunction previous = current();
    current() = std::move(dialog);
    return previous;
}

} // namespace temvora
