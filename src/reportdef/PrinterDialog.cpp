// The replaceable printer dialog.
#include "reportdef/PrinterDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace temvora {

namespace {
PrinterDialogFunction& current()
{
    static PrinterDialogFunction f;
    return f;
}
} // namespace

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
    PrinterDialogFunction previous = current();
    current() = std::move(dialog);
    return previous;
}

} // namespace temvora
