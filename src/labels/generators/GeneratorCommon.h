// What the printer language generators share: reading the template's numbers,
// refusing a label with a message that names the object, the bitmaps of
// pictures and texts, and the text of a stream in code page 936.
#pragma once

#include "labels/generators/LabelGenerator.h"

#include <QByteArray>
#include <QDomElement>
#include <QString>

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

// Code page 936 bytes of a command text.
QByteArray Ansi(const QString& text);
// True when the text holds a control character (a CR or LF would end the
// command in every one of these languages).
bool HasControl(const QString& text);

// The records of a list by tag, including the Box and Line lists the document
// class does not name.
QList<QDomElement> Records(const LabelTemplate& document, const QString& listTag, const QString& tag);

} // namespace temvora::labels::gen
