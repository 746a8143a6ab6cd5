// The printer command languages behind PrintLabel: one generator per language
// turns one bound label template into the complete byte stream of one label.
//
// A generator is a pure function: it reads the template, the printer variables
// and the picture measurements, asks the bitmap converter for the bitmaps of the
// pictures and of the texts the printer's fonts cannot print, and returns the
// bytes. It opens no port and shows no message. A label it cannot print
// faithfully (a missing picture, a speed or symbology outside its tables, a
// value that is not a number, data the language cannot carry, a text too wide
// for the label even at the least size) is refused as a whole: ok() is false,
// the bytes are empty and message names the object and the value, in the words
// the operator sees; the frame shows it and writes nothing, so a half label
// never reaches the printer. A text too wide at its own size is printed smaller
// (GeneratorCommon.h says how).
#pragma once

#include "bitmapctl/BitmapConverter.h"
#include "labels/LabelPrintSource.h"
#include "labels/LabelTemplate.h"

#include <QByteArray>
#include <QString>
#include <span>
#include <vector>

namespace temvora::labels {

// What a generator reads.
struct LabelGeneratorInput {
    const LabelTemplate& document;             // values of the record already bound
    const LabelPrinterVariables& printer;      // PrinterSpeed, PrinterDens, the factors
    const std::vector<PictureMetrics>& pictures; // one per Picture record, document order
    BitmapConverter& bitmaps;
};

// What a generator returns.
struct LabelJob {
    QByteArray bytes;     // the whole stream of the label, to be written unchanged
    QString printScript;  // the label's command text the control keeps in printScript
                          // (empty for the languages that keep none)
    bool keepsScript = false; // whether printScript is to be replaced by the above
    QString message;      // why the label was refused; empty when ok

    bool ok() const { return message.isEmpty(); }
    static LabelJob refused(const QString& why)
    {
        LabelJob job;
        job.message = why;
        return job;
    }
    // A job of a language whose command text the control keeps in printScript.
    static LabelJob keepingScript(const QByteArray& bytes, const QString& script)
    {
        LabelJob job;
        job.bytes = bytes;
        job.printScript = script;
        job.keepsScript = true;
        return job;
    }
};

using LabelGenerator = LabelJob (*)(const LabelGeneratorInput& input);

// The generators. The TSPL ones differ in resolution only; the EasyCoder one is
// the EPL2 dialect of those printers.
LabelJob GenerateEpl2Zebra(const LabelGeneratorInput& input);
LabelJob GenerateEpl2EasyCoder(const LabelGeneratorInput& input);
LabelJob GenerateTspl203(const LabelGeneratorInput& input);
LabelJob GenerateTspl300(const LabelGeneratorInput& input);
LabelJob GenerateZpl(const LabelGeneratorInput& input);
LabelJob GenerateTpcl(const LabelGeneratorInput& input);

// One command-language printer model the program drives, with the values of its
// delivered tPrinterSet row. speeds are exactly the texts the generator maps
// (the row's Speed column, "|" between entries); darkness is "min~max".
struct LabelPrinterModel {
    const char* manufacturer;    // tPrinterSet.Manufacturer of the delivered row
    const char* model;           // tPrinterSet.PrinterName: chooses the generator
    int dpi;                     // 203 or 300
    const char* speeds;          // tPrinterSet.Speed
    const char* darkness;        // tPrinterSet.Darkness
    const char* speedDefault;    // tPrinterSet.SpeedDefault
    const char* darknessDefault; // tPrinterSet.DarknessDefault, in the row's form
    LabelGenerator generate;
    const char* port;            // the port the label goes to unless one is stored
};

// Every model, in the order the dispatch tests them.
std::span<const LabelPrinterModel> LabelPrinterModels();

// The model whose PrinterName is exactly model (case-sensitive, untrimmed), or
// null. The manufacturer is not compared: "通用打印机" (the OS-printer rows) is
// the frame's own business and must be tested before this is called.
const LabelPrinterModel* FindLabelPrinterModel(const QString& model);

// The generator of that printer, or null when the model is none of ours (the
// frame then prints nothing). A manufacturer of "通用打印机" gives null too.
LabelGenerator FindLabelGenerator(const QString& manufacturer, const QString& model);

// --- routines every generator shares --------------------------------------------
// Printer families of LabelValueToDots: the offset added to a converted value.
// "tsc243e" and "tsc342" (any case) add 1, "zebra" adds 0, any other word 15.
int LabelFamilyOffset(const QString& family);

// The whole millimetres a child of a template record holds, as a 16-bit number
// (ties to even). False, with *error naming the record and the child, when the
// child is missing, is not a number or lies outside -32768..32767.
bool LabelWholeMm(const QDomElement& element, const QString& child, int* value, QString* error);

// A millimetre child in printer dots: whole mm * dotsPerMm + the family's offset
// (raw: the whole mm unchanged). False, with *error, as LabelWholeMm does, and
// when the result leaves the 16-bit range.
bool LabelValueToDots(bool raw, const QDomElement& element, const QString& child, const QString& family,
                      int dotsPerMm, int* value, QString* error);

// True when a character of the text is outside ASCII in code page 936 (a code
// above 128 or a double-byte character): such a text is printed as a bitmap. A
// character code page 936 cannot hold counts as "?", so as ASCII.
bool HasNonAsciiText(const QString& text);

// A TPCL number: at least four digits, zero-padded, a minus sign before them
// ("0050", "-0021", "12345").
QString PadTpclNumber(int n);

} // namespace temvora::labels
