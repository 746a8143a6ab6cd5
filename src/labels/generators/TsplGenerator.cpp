// TSPL for the TSC printers at 203 and 300 dpi.
//
// The set-up commands (SIZE, GAP and the others) come first, then one CLS, then
// the drawing: every picture is downloaded as a PCX file of its own name and
// placed, so several pictures print together; texts the printer's fonts cannot
// print go the same way. The resolution belongs to the call: nothing outside it
// changes, so the next label of another model is converted at its own scale.
#include "labels/generators/GeneratorCommon.h"

#include <QRegularExpression>

namespace temvora::labels {
namespace {
using namespace gen;

struct Tspl {
    int dotsPerMm;
    QString family;
    double pictureScale;
    double fontFactor;
    int narrowOffset; // added to the 203-dpi narrow bar widths
    const ResidentFontEntry* fonts;
    QStringList speeds; // the SPEED values of the printer, in inches per second
};

// The fixed-pitch fonts "1" to "5" are 8, 12, 16, 24 and 32 dots wide a character
// at either resolution, times the horizontal multiplier.
const ResidentFontEntry kFonts203[12] = {
    {"\"1\",0,1,1", 8},  {"\"2\",0,1,1", 12}, {"\"3\",0,1,1", 16}, {"\"4\",0,1,1", 24},
    {"\"2\",0,2,2", 24}, {"\"1\",0,3,3", 24}, {"\"5\",0,1,1", 32}, {"\"2\",0,3,3", 36},
    {"\"1\",0,4,4", 32}, {"\"4\",0,2,2", 48}, {"\"1\",0,5,5", 40}, {"\"2\",0,5,5", 60}};
const ResidentFontEntry kFonts300[12] = {
    {"\"2\",0,1,1", 12}, {"\"3\",0,1,1", 16}, {"\"1\",0,2,2", 16}, {"\"4\",0,1,1", 24},
    {"\"3\",0,2,2", 32}, {"\"2\",0,3,3", 36}, {"\"4\",0,2,2", 48}, {"\"1\",0,5,5", 40},
    {"\"2\",0,5,5", 60}, {"\"4\",0,3,3", 72}, {"\"5\",0,2,2", 64}, {"\"4\",0,4,4", 96}};

// Data between the quotes of TEXT and BARCODE: a double quote is written \["],
// a carriage return \[R] and a line feed \[L]. A backslash that would start such
// an escape, and any other control character, cannot be carried.
QString QuotedData(const QString& data, const QString& kind, int index)
{
    QString out;
    out.reserve(data.size());
    for (qsizetype k = 0; k < data.size(); ++k) {
        const QChar c = data[k];
        if (c == QLatin1Char('"'))
            out += QLatin1String("\\[\"]");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\[R]");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\[L]");
        else if ((c == QLatin1Char('\\') && k + 1 < data.size() && data[k + 1] == QLatin1Char('['))
                 || HasControl(QString(c)))
            RefuseValue(kind, index, QStringLiteral("Content"), data);
        else
            out += c;
    }
    return out;
}

void CheckDensity(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,2}$"));
    if (!number.match(value).hasMatch())
        RefuseDarkness(value);
}

void AppendPcx(QByteArray& out, const QString& name, int x, int y, const BitmapResult& pcx)
{
    out += Ansi(QStringLiteral("DOWNLOAD \"%1\",%2,").arg(name).arg(pcx.scBuf.size()));
    out += pcx.scBuf;
    out += Ansi(QStringLiteral("\r\nPUTPCX %1,%2,\"%3\"\r\n").arg(x).arg(y).arg(name));
}

LabelJob GenerateTspl(const LabelGeneratorInput& in, const Tspl& t)
{
    return Run([&] {
        const LabelRecords r(in.document);
        const QString L = QStringLiteral("Label"), T = QStringLiteral("Text"), BC = QStringLiteral("Barcode"),
                      P = QStringLiteral("Picture");
        const int off = LabelFamilyOffset(t.family);
        const int dpm = t.dotsPerMm;
        if (!t.speeds.contains(in.printer.PrinterSpeed))
            RefuseSpeed(in.printer.PrinterSpeed);
        CheckDensity(in.printer.PrinterDens);
        QString setup = QStringLiteral("\r\nSPEED %1\r\nDENSITY %2\r\nSET RIBBON ON\r\nDIRECTION 1\r\nREFERENCE 0,0\r\n"
                                       "OFFSET 0\r\nSET STRIPER OFF\r\nSET PEEL OFF\r\nSET CUTTER OFF\r\n")
                            .arg(in.printer.PrinterSpeed, in.printer.PrinterDens);
        setup += QStringLiteral("SIZE %1 mm,%2 mm\r\nGAP %3 mm,0\r\nCLS\r\n")
                     .arg(WholeMm(r.label, "Width", L, -1)).arg(WholeMm(r.label, "Height", L, -1)).arg(WholeMm(r.label, "Gap", L, -1));
        QByteArray out = Ansi(setup);

        ForEachPicture(r, [&](const QDomElement& e, int p) {
            const int x = Dots(e, "Left", dpm, 0, P, p), y = Dots(e, "Top", dpm, 0, P, p);
            AppendPcx(out, QStringLiteral("LOGO_%1.PCX").arg(p), x, y, PictureBitmap(in, p, t.pictureScale, false, false));
        });
        // The room of a text: from its left edge to the label's right edge.
        const int labelDots = WholeMm(r.label, "Width", L, -1) * dpm;
        ForEachText(r, TextWay::Bitmap, [&](const QDomElement& e, int i, const QString& content) {
            const int size = TextSize(e, i);
            const int x = Dots(e, "Left", dpm, off, T, i), y = Dots(e, "Top", dpm, off, T, i);
            const BitmapResult pcx = FittedTextPicture(
                i, content, size, labelDots - x, [&](int s) { return BitmapFontHeight(s, t.fontFactor); },
                [&](int h) { return TextPcx(in, i, content, h); });
            AppendPcx(out, QStringLiteral("CHN_%1.PCX").arg(i + 1), x, y, pcx);
        });

        QString block;
        const QList<QDomElement> boxes = r.boxes();
        for (int i = 0; i < boxes.size(); ++i) {
            const auto [sx, sy, ex, ey, thickness] = BoxDots(boxes[i], i, dpm, off);
            block += QStringLiteral("BOX %1,%2,%3,%4,%5\r\n").arg(sx).arg(sy).arg(ex).arg(ey).arg(thickness);
        }
        const QList<QDomElement> lines = r.lines();
        for (int i = 0; i < lines.size(); ++i) {
            const auto [sx, sy, lx, ly] = LineDots(lines[i], i, dpm, off);
            block += QStringLiteral("BAR %1,%2,%3,%4\r\n").arg(sx).arg(sy).arg(lx).arg(ly);
        }
        static const QHash<QString, QString> codes{{"Code128", "128"}, {"Code39", "39"}, {"Code93", "93"}, {"EAN13", "EAN13"}};
        static const QStringList types = codes.keys();
        ForEachBarcode(r, types, [&](const QDomElement& e, int b, const QString& type) {
            const int narrow = NarrowBar(e, type, b) + t.narrowOffset;
            const QString data = QuotedData(Child(e, QStringLiteral("Content"), BC, b), BC, b);
            const int x = Dots(e, "Left", dpm, 1, BC, b), y = Dots(e, "Top", dpm, 1, BC, b);
            const int h = Dots(e, "Height", dpm, 0, BC, b);
            const int wide = WholeMm(e, QStringLiteral("WideBarWidth"), BC, b);
            const int hr = Child(e, QStringLiteral("HumanReadable"), BC, b) == QLatin1String("True") ? 1 : 0;
            block += QStringLiteral("BARCODE %1,%2,\"%3\",%4,%5,0,%6,%7,\"%8\"\r\n")
                         .arg(x).arg(y).arg(codes.value(type)).arg(h).arg(hr).arg(narrow).arg(wide).arg(data);
        });
        ForEachText(r, TextWay::Font, [&](const QDomElement& e, int i, const QString& content) {
            if (content.trimmed().isEmpty())
                return;
            const int size = TextSize(e, i);
            ResidentFont(t.fonts, size, i);
            const QString data = QuotedData(content, T, i);
            const int x = Dots(e, "Left", dpm, off, T, i);
            const int fitted = FitTextSize(i, content, size, labelDots - x,
                                           [&](int s) { return ResidentTextWidth(t.fonts, s, content); });
            block += QStringLiteral("TEXT %1,%2,%3,\"%4\"\r\n")
                         .arg(x).arg(Dots(e, "Top", dpm, off, T, i))
                         .arg(ResidentFont(t.fonts, fitted, i), data);
        });
        block += QStringLiteral("PRINT 1,1\r\nKILL \"*\"\r\n");
        out += Ansi(block);

        LabelJob job;
        job.bytes = out;
        return job;
    });
}
} // namespace

LabelJob GenerateTspl203(const LabelGeneratorInput& input)
{
    const Tspl t{input.printer.intMMToDot200, QStringLiteral("tsc243e"), 3.5, 3.0, 0, kFonts203, {"2", "3", "4"}};
    return GenerateTspl(input, t);
}

LabelJob GenerateTspl300(const LabelGeneratorInput& input)
{
    const Tspl t{input.printer.intMMToDot300, QStringLiteral("tsc342"), 5.25, 4.5, 1, kFonts300, {"2", "3", "4"}};
    return GenerateTspl(input, t);
}

} // namespace temvora::labels
