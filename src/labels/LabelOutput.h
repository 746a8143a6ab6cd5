// The label output: what the designer's PrintLabel does with one label. It picks
// the way out by the current printer's manufacturer and model (an OS printer for
// "通用打印机", otherwise the printer language of the model), converts template
// millimetres into printer dots, and sends the job to the printer port. Every
// label reports whether it left the program; a label that did not (an unknown
// model, a missing picture, a port that failed) is a failure with a message in
// Chinese, so the windows never count labels they did not send.
#pragma once

#include "labels/LabelPrintSource.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;

namespace temvora::labels {

// The manufacturer that marks a printer driven through the OS print system.
inline const QString kOsPrinterManufacturer = QStringLiteral("通用打印机");

// One label printed through the OS print system on the printer named by
// printerName, drawn as one page in twips. The barcode and QR fonts of
// the tPrinterSet row are checked as stored; the symbols themselves are drawn.
bool PrintLabelOsPrinter(const LabelPrintSource& source, QString* error);

// Where OS-printer pages go. By default a QPrinter on the named print queue; a
// test (or a PDF export) installs a factory that gives another QPrinter, for
// example one writing PDF. The factory returns nullptr when the printer does not
// exist; the returned printer must not have begun a page.
using OsPrinterFactory = std::function<std::unique_ptr<QPrinter>(const QString& printerName)>;
OsPrinterFactory SetOsPrinterFactory(OsPrinterFactory factory);

// The whole output, as installed into the designer: dispatch, generate, send.
bool PrintLabelFrame(const LabelPrintSource& source, QString* error);

// Installs PrintLabelFrame as the designer's label output.
void InstallLabelOutput();

} // namespace temvora::labels
