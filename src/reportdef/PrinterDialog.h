// The printer dialog of the print windows, behind a replaceable function so that
// tests choose a PDF file and a copy count without a screen. The dialog works on
// the window's printer, so a printer chosen once serves the later prints.
#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace temvora {

// Shows the dialog on printer; false when the operator cancels it. The copies
// chosen are in printer.copyCount() afterwards.
bool RunPrinterDialog(QPrinter& printer, QWidget* parent);

// The confirmation after the copies went out: "打印作业已发送至打印机！" for a
// printer; a printer that writes a PDF file sent nothing to a printer, so the
// operator is told the file that was written.
QString PrintDoneMessage(const QPrinter& printer);

// The title of the print preview windows, in the run's language.
QString PrintPreviewTitle();

using PrinterDialogFunction = std::function<bool(QPrinter& printer, QWidget* parent)>;
// Replaces the dialog; returns the previous one. An empty function restores the
// system's printer dialog.
PrinterDialogFunction SetPrinterDialog(PrinterDialogFunction dialog);

} // namespace temvora
