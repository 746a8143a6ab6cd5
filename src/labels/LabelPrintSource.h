// What a label printer language generator takes from the label designer, in a
// form without widgets: the printer variables the hosts set, the measurements of
// the picture objects the designer shows, and the hook through which the
// designer's PrintLabel hands one label to the output that knows the printer.
#pragma once

#include "labels/LabelTemplate.h"

#include <QString>
#include <functional>
#include <vector>

namespace temvora::labels {

// The designer's public printing variables, with their initial values.
struct LabelPrinterVariables {
    double dblMMToTwip = kTwipsPerMm;  // twips per millimetre on screen
    int intMMToDot200 = 8;             // printer dots per millimetre at 200 dpi
    int intMMToDot300 = 12;            // printer dots per millimetre at 300 dpi
    QString strDPI = QStringLiteral("200");
    QString printScript;               // the text of the last label's last write
    QString PrintManufacturer;         // tPrinterSet.Manufacturer of the current printer
    QString printerName;               // tPrinterSet.PrinterName: chooses the generator
    QString PrinterSpeed;              // tPrinterSet.SpeedDefault
    QString PrinterDens;               // tPrinterSet.DarknessDefault
    QString port;                      // the stored output port, empty until set

    // The stored port, or "LPT1:" when none is stored.
    QString PrintPort() const { return port.isEmpty() ? QStringLiteral("LPT1:") : port; }
};

// The picture object the designer shows for one Picture record.
struct PictureMetrics {
    QString path;               // the resolved file (ResolvePicturePath)
    bool shown = false;         // the picture file was loaded and the object drawn
    int displayWidthTwips = 0;  // ConvertMmToTwip(Width)
    int displayHeightTwips = 0; // ConvertMmToTwip(Height)
    int naturalWidthHiMetric = 0;  // the picture's own size in hundredths of a
    int naturalHeightHiMetric = 0; // millimetre (pixels at 96 per inch); 0 when none
};

// Measures the picture object of one Picture record as the designer shows it:
// the displayed size from Width and Height (0 when they are not numbers) and the
// natural size of the file. *error, when given, receives the reason a picture
// could not be shown (a missing or unreadable file, a Width or Height that is not
// a number); an empty PicturePath is shown as an empty picture.
PictureMetrics MeasurePicture(const QDomElement& picture, QString* error = nullptr);
// The natural size of an image of that many pixels, in hundredths of a millimetre.
int PixelsToHiMetric(int pixels);

// One label to print: the designer's document (with the record's values already
// bound into Content), its variables, and one PictureMetrics per Picture record in
// document order.
struct LabelPrintSource {
    LabelTemplate& document;
    LabelPrinterVariables& printer;
    const std::vector<PictureMetrics>& pictures;
    // Set by the output when it refuses this label for what it holds (a value the
    // printer language cannot carry), as against a printer that fails; a run
    // goes on after a refused label and stops at a failure.
    bool* refused = nullptr;
};

// The label output. Returns true when a label was written. The designer prints
// nothing while no output is installed.
using LabelOutput = std::function<bool(const LabelPrintSource& source, QString* error)>;
// Installs the output; returns the previous one. An empty function removes it.
LabelOutput SetLabelOutput(LabelOutput output);
// The installed output (empty when none).
const LabelOutput& CurrentLabelOutput();

} // namespace temvora::labels
