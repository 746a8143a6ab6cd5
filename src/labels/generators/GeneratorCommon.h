// What the printer language generators share: the template read once into the
// records every writer walks, reading the template's numbers, refusing a label
// with a message that names the object, the bitmaps of pictures and texts, and
// the text of a stream in code page 936. Each language is a writer over these.
#pragma once

#include "labels/generators/LabelGenerator.h"

#include <QByteArray>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace temvora::labels::gen {

// Thrown inside a generator to refuse the whole label; Run() turns it into the
// refused LabelJob, so no generator returns half a stream.
struct Refusal {
    QString message;
};
[[noreturn]] void Refuse(const QString& message);

// Runs a generator body and turns a Refusal into a refused job.
template <class Body>
LabelJob Run(Body body)
{
    try {
        return body();
    } catch (const Refusal& refusal) {
        return LabelJob::refused(refusal.message);
    }
}

// "文本 2", "条码 1", ...: the operator's name of record index (from 0) of a kind
// ("Label", "Text", "Barcode", "QRCode", "Picture", "Box", "Line").
QString ObjectName(const QString& kind, int index);
// Refuses because child of the object holds value the printer cannot take.
[[noreturn]] void RefuseValue(const QString& kind, int index, const QString& child, const QString& value);

// The text of a child that must exist.
QString Child(const QDomElement& element, const QString& child, const QString& kind, int index);
// Visible "false" in any letter case.
bool IsHiddenRecord(const QDomElement& element, const QString& kind, int index);
// Whole millimetres of a child (16-bit, ties to even).
int WholeMm(const QDomElement& element, const QString& child, const QString& kind, int index);
// Whole millimetres times dotsPerMm plus offset, within 16 bits.
int Dots(const QDomElement& element, const QString& child, int dotsPerMm, int offset, const QString& kind,
         int index);
// A product or sum checked against the 16-bit range of the stored format.
int Checked16(qint64 value, const QString& kind, int index, const QString& child);

// The Size of a text as a whole number.
int TextSize(const QDomElement& text, int index);

// Refuses printer settings outside the generator's tables.
[[noreturn]] void RefuseSpeed(const QString& speed);
[[noreturn]] void RefuseDarkness(const QString& darkness);
// The darkness as a signed whole number; refused when it is none.
int Darkness(const QString& darkness);

// A picture's bitmap. dotRows: ConvIMG2IMCDOT, else ConvDotwren (PCX).
// scale: the factor applied to twips / HiMetric. The stored path must not be
// empty. A missing file refuses with "无法找到" followed by the path.
BitmapResult PictureBitmap(const LabelGeneratorInput& input, int index, double scale, bool dotRows, bool darkIsOne);
// One line of text as dot rows ("黑体", width factor 1, plain, no rotation).
BitmapResult TextDots(const LabelGeneratorInput& input, int index, const QString& text, int height, bool darkIsOne);
// One line of text as a PCX file.
BitmapResult TextPcx(const LabelGeneratorInput& input, int index, const QString& text, int height);

// The bitmap font height of a text: points of its Size times factor, to the
// whole dot (ties to even), 27 taken down to 26.
int BitmapFontHeight(int size, double factor);

// --- texts that must fit -----------------------------------------------------------
// A text wider than the room from its left edge to the label's right edge would
// be cut by the printer, and what is left would read as another text. One rule
// for every language and for texts printed as a picture or in the printer's own
// fonts: such a text is printed at the largest of the designer's smaller sizes
// (by points) at which it fits, down to Size 1. Size 1 is the legible floor: 6
// points (about 2.1 mm), the least size the designer offers, 18 dots tall at
// 203 dpi and so above the 16-dot matrix, the least in which a Chinese character
// keeps every stroke; each language's least resident font is the one of Size 1.
// A text that does not fit even there refuses the label, naming the text.
inline constexpr int kLeastTextSize = 1;

// The size at which the text is printed: its own (size) when it fits, else as
// above. widthAt(s) measures the text at size s in dots; the text's own size is
// measured first, and the size returned is always the last one measured (a
// caller that renders while it measures keeps the last rendering).
int FitTextSize(int index, const QString& text, int size, int room, const std::function<int(int)>& widthAt);

// The picture of a text printed as one, at the size FitTextSize finds: render(h)
// draws the text at font height h, heightOf(s) gives the height of size s. Two
// sizes of one height are drawn once.
BitmapResult FittedTextPicture(int index, const QString& text, int size, int room,
                               const std::function<int(int)>& heightOf,
                               const std::function<BitmapResult(int)>& render);

// A text of the template as a refusal shows it: a line break as "↵", any other
// control character as a blank, so the operator sees where the break is.
QString ShownText(const QString& text);

// Code page 936 bytes of a command text.
QByteArray Ansi(const QString& text);
// True when the text holds a control character (a CR or LF would end the
// command in every one of these languages).
bool HasControl(const QString& text);

// The records of a list by tag, including the Box and Line lists the document
// class does not name.
QList<QDomElement> Records(const LabelTemplate& document, const QString& listTag, const QString& tag);

// --- the template, read once -----------------------------------------------------
// The records of one label in document order, hidden ones included: the Label
// and the lists every language prints, read when the view is made, and the lists
// only some languages print, read when one asks. Reading refuses nothing but a
// template without a Label; every other refusal is raised by the walks and
// accessors below, record by record, where the writer reaches it.
struct LabelRecords {
    explicit LabelRecords(const LabelTemplate& document);

    const LabelTemplate& document;
    QDomElement label;
    QList<QDomElement> pictures, texts, barcodes;

    QList<QDomElement> qrCodes() const { return document.records(ObjectKind::QRCode); }
    QList<QDomElement> boxes() const { return Records(document, QStringLiteral("BoxList"), QStringLiteral("Box")); }
    QList<QDomElement> lines() const { return Records(document, QStringLiteral("LineList"), QStringLiteral("Line")); }
};

// Each picture that names a file: fn(element, index).
template <class Fn>
void ForEachPicture(const LabelRecords& records, Fn fn)
{
    const QString kind = QStringLiteral("Picture");
    for (int p = 0; p < records.pictures.size(); ++p)
        if (!Child(records.pictures[p], QStringLiteral("PicturePath"), kind, p).isEmpty())
            fn(records.pictures[p], p);
}

// How a shown text reaches the paper: as a bitmap when a character of it is
// outside ASCII, else in the printer's resident fonts.
enum class TextWay { Bitmap, Font };

// Each shown text that goes that way: fn(element, index, content).
template <class Fn>
void ForEachText(const LabelRecords& records, TextWay way, Fn fn)
{
    const QString kind = QStringLiteral("Text");
    for (int i = 0; i < records.texts.size(); ++i) {
        const QDomElement& e = records.texts[i];
        if (IsHiddenRecord(e, kind, i))
            continue;
        const QString content = Child(e, QStringLiteral("Content"), kind, i);
        if (HasNonAsciiText(content) == (way == TextWay::Bitmap))
            fn(e, i, content);
    }
}

// Each shown barcode, refused unless its type is one of types: fn(element,
// index, type).
template <class Fn>
void ForEachBarcode(const LabelRecords& records, const QStringList& types, Fn fn)
{
    const QString kind = QStringLiteral("Barcode");
    for (int b = 0; b < records.barcodes.size(); ++b) {
        const QDomElement& e = records.barcodes[b];
        if (IsHiddenRecord(e, kind, b))
            continue;
        const QString type = Child(e, QStringLiteral("Type"), kind, b);
        if (!types.contains(type))
            RefuseValue(kind, b, QStringLiteral("Type"), type);
        fn(e, b, type);
    }
}

// The narrow bar of a barcode in modules of the printer: the Dimension's entry
// (a width outside the table refuses), or without one 1 for Code 39 and 2 for
// the others.
int NarrowBar(const QDomElement& barcode, const QString& type, int index);

// A box's StartX, StartY, EndX, EndY and Thickness, and a line's StartX, StartY,
// LengthX and LengthY, each as Dots() gives it, read in that order.
std::array<int, 5> BoxDots(const QDomElement& box, int index, int dotsPerMm, int offset);
std::array<int, 4> LineDots(const QDomElement& line, int index, int dotsPerMm, int offset);

// One of a language's twelve resident fonts, the entry of a text's Size: the
// command text that selects it and how wide it prints a character. The fixed
// pitch fonts take dotsPerChar for every character; the proportional face (the
// printers' Helvetica) takes its advance widths at dotsPerEm dots to the em.
struct ResidentFontEntry {
    const char* command;
    double dotsPerChar = 0; // 0 for the proportional face
    double dotsPerEm = 0;   // 0 for a fixed-pitch font
};
// The entry of a text's size (1 to 12) in a language's table of twelve resident
// fonts; any other size refuses the text.
QLatin1String ResidentFont(const ResidentFontEntry* fonts, int size, int index);
// How wide the entry of that size (1 to 12) prints the text, in dots.
int ResidentTextWidth(const ResidentFontEntry* fonts, int size, const QString& text);

// The printer's code of a speed setting; a speed outside the table refuses.
QString SpeedCode(const QHash<QString, QString>& table, const QString& speed);

} // namespace temvora::labels::gen
