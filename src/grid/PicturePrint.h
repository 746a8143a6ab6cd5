// Printing a single picture: one page, the picture at the top-left corner of the
// printable area at its natural size (one picture pixel is one screen pixel of a
// 96 dpi screen), never scaled, so a picture larger than the page is cut at its
// edge.
#pragma once

#include <QString>

class QImage;
class QPrinter;

namespace temvora {

// The screen resolution at which a picture's pixels count as its natural size.
inline constexpr double PictureNaturalDpi = 96.0;

// The message shown when a printer (or its output file) cannot be opened.
QString PrinterCannotOpenText(const QPrinter& printer);
// The message shown when a print job could not be finished (nothing of it printed).
QString PrintJobUnfinishedText();

// A job printed to a file made that file for others: it gets the ordinary mode of
// new files, also where it replaced one that was its owner's only.
void GiveOutputFileOrdinaryMode(const QPrinter& printer);

// Prints the picture as one job. False with *error set when the printer cannot
// be opened or the picture is empty.
bool PrintPicture(const QImage& picture, QPrinter& printer, QString* error = nullptr);

} // namespace temvora
