// ZPL II for the Zebra Z4M: a set-up format, the graphics downloaded to the
// printer's RAM, and the label format.
//
// Field data from the register never reaches the printer raw: a ^ or ~ would
// start a command. Texts that hold one go through ^FH hexadecimal escapes;
// Code 128 data use the symbology's own invocation codes for >, ^ and ~.
#include "labels/generators/GeneratorCommon.h"

#include "labels/generators/ZplCode128.h"

namespace temvora::labels {
namespace {
using namespace gen;

// "^FD" and the data, preceded by ^FH when the data holds a character that must
// be written as a hexadecimal escape (the escape character _ itself among them).
QString FieldData(const QString& data)
{
    // An underscore alone does not call for ^FH, as it is plain text without it; once another
    // character does, it is escaped too. A_B stays ^FDA_B, while A^_ becomes ^FH^FDA_5E_5F.
    bool needsHex = false;
    for (const QChar c : data)
        if (c == QLatin1Char('^') || c == QLatin1Char('~') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            needsHex = true;
    if (!needsHex)
        return QStringLiteral("^FD") + data;
    QString out = QStringLiteral("^FH^FD");
    for (const QChar c : data) {
        const ushort u = c.unicode();
        if (u == '^' || u == '~' || u == '_' || u < 0x20 || u == 0x7F)
            out += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// Font 0 is scalable: its character block is the width given, in dots, and its
// characters take their advances of that em.
const ResidentFontEntry kZplFonts[12] = {
    {"^A0N,23,32", 0, 32}, {"^A0N,25,34", 0, 34}, {"^A0N,28,39", 0, 39}, {"^A0N,31,43", 0, 43},
    {"^A0N,34,47", 0, 47}, {"^A0N,39,54", 0, 54}, {"^A0N,45,62", 0, 62}, {"^A0N,51,70", 0, 70},
    {"^A0N,56,77", 0, 77}, {"^A0N,62,85", 0, 85}, {"^A0N,68,94", 0, 94}, {"^A0N,73,100", 0, 100}};

// Writes a ~DY download in binary form: the total byte count, the bytes per row, then the raw
// data. The printer takes exactly the announced number of bytes, so nothing may come between the
// last comma and the data, and the bitmap bypasses the Ansi conversion.
void AppendDownload(QByteArray& out, const QString& name, const BitmapResult& bitmap)
{
    out += Ansi(QStringLiteral("~DY%1,B,G,%2,%3,").arg(name).arg(bitmap.scBuf.size()).arg(bitmap.iLenByteW));
    out += bitmap.scBuf;
}

} // namespace

// Builds the job in three parts: a set-up format, the ~DY downloads and the label format. The
// downloads must come before the label format, because its ^XG commands recall the graphics by
// name. Both sides form that name from the same record index.
LabelJob GenerateZpl(const LabelGeneratorInput& in)
{
    return Run([&] {
        const LabelRecords r(in.document);
        const QString L = QStringLiteral("Label"), T = QStringLiteral("Text"), BC = QStringLiteral("Barcode"),
                      P = QStringLiteral("Picture");
        const int dpm = in.printer.intMMToDot200;
        const int width = Dots(r.label, "Width", dpm, LabelFamilyOffset(QStringLiteral("zpl")), L, -1);
        Darkness(in.printer.PrinterDens);
        // The codes are inches per second, the keys millimetres per second: 203.2 / 25.4 = 8.
        static const QHash<QString, QString> speeds{{"50.8", "2"},  {"76.2", "3"},  {"101.6", "4"},
                                                    {"127", "5"},   {"152.4", "6"}, {"177.8", "7"},
                                                    {"203.2", "8"}, {"228.6", "9"}, {"254", "10"}};
        const QString s = SpeedCode(speeds, in.printer.PrinterSpeed);
        QByteArray out = Ansi(QStringLiteral("^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n^PW%1~JSN\r\n^MD%2\r\n^PR%3,%3,%3\r\n"
                                             "^JZY\r\n^LH0,0^LRN\r\n^XZ\r\n")
                                  .arg(width).arg(in.printer.PrinterDens, s));

        // ^FO and ^FT take no negative position, so a left edge that comes out below 0 becomes 0.
        // The room of a text is measured from this same value.
        auto xOf = [&](const QDomElement& e, const QString& kind, int index) {
            return qMax(0, Dots(e, "Left", dpm, -14, kind, index));
        };
        // Downloads. A picture without a path has nothing to download, and so
        // nothing to recall either: it would bring back whatever an earlier job
        // left under that name.
        std::vector<bool> pictureLoaded(size_t(r.pictures.size()), false);
        ForEachPicture(r, [&](const QDomElement&, int p) {
            AppendDownload(out, QStringLiteral("R:SSGFX%1.GRF").arg(p), PictureBitmap(in, p, 3.5, true, true));
            pictureLoaded[size_t(p)] = true;
        });
        // The room runs from the left edge to the label width: with a width of 800 dots and x at
        // 100 it is 700.
        ForEachText(r, TextWay::Bitmap, [&](const QDomElement& e, int i, const QString& content) {
            const int size = TextSize(e, i);
            const BitmapResult picture = FittedTextPicture(
                i, content, size, width - xOf(e, T, i), [](int s) { return BitmapFontHeight(s, 3); },
                [&](int h) { return TextDots(in, i, content, h, true); });
            AppendDownload(out, QStringLiteral("R:SSCHR%1.GRF").arg(i), picture);
        });

        QString format = QStringLiteral("\r\n^XA\r\n");
        static const QStringList types{QStringLiteral("Code128"), QStringLiteral("Code39"), QStringLiteral("Code93"),
                                QStringLiteral("EAN13")};
        ForEachBarcode(r, types, [&](const QDomElement& e, int b, const QString& type) {
            const int m = NarrowBar(e, type, b);
            const QString content = Child(e, QStringLiteral("Content"), BC, b);
            const int x = xOf(e, BC, b), y = Dots(e, "Top", dpm, 0, BC, b), h = Dots(e, "Height", dpm, 0, BC, b);
            const QString hr = Child(e, QStringLiteral("HumanReadable"), BC, b) == QLatin1String("True") ? "Y" : "N";
            const QString at = QStringLiteral("^FO%1,%2").arg(x).arg(y);
            if (type == QLatin1String("Code128")) {
                QString data;
                if (!BuildZplCode128Data(content, &data))
                    RefuseValue(BC, b, QStringLiteral("Content"), content);
                // The content goes into the last arg call, which fills its placeholders in one
                // pass, so a % and a digit inside the data are not taken for a placeholder. The
                // same order matters in the formats below. The data skip FieldData because their
                // invocation codes already cover ^ and ~.
                format += QStringLiteral("%1^BY%2^BCN,%3,%4,N^FD%5^FS\r\n").arg(at, QString::number(m)).arg(h).arg(hr, data);
                return;
            }
            // Anything above 0x7E is refused here; control characters below 0x20 pass and leave
            // FieldData as hexadecimal escapes.
            for (const QChar c : content)
                if (c.unicode() > 0x7E)
                    RefuseValue(BC, b, QStringLiteral("Content"), content);
            // Code 39 alone gets a ratio in ^BY, 3.0: with a narrow bar of 2 dots its wide bars
            // are 6.
            if (type == QLatin1String("Code39"))
                format += QStringLiteral("%1^BY%2,3.0^B3N,N,%3,%4,N%5^FS\r\n").arg(at, QString::number(m)).arg(h).arg(hr, FieldData(content));
            else if (type == QLatin1String("Code93"))
                format += QStringLiteral("%1^BY%2^BAN,%3,%4,N,N%5^FS\r\n").arg(at, QString::number(m)).arg(h).arg(hr, FieldData(content));
            else
                format += QStringLiteral("%1^BY%2^BEN,%3,%4,N%5^FS\r\n").arg(at, QString::number(m)).arg(h).arg(hr, FieldData(content));
        });
        // ^CI0 stays in force for the following fields, so it is written once, before the first
        // text in a printer font.
        bool codePageSet = false;
        ForEachText(r, TextWay::Font, [&](const QDomElement& e, int i, const QString& content) {
            const int size = TextSize(e, i);
            // The size as given is looked up before the fitting and the result dropped; the font
            // that prints is looked up again for the fitted size.
            ResidentFont(kZplFonts, size, i);
            const int fitted = FitTextSize(i, content, size, width - xOf(e, T, i),
                                           [&](int s) { return ResidentTextWidth(kZplFonts, s, content); });
            const QLatin1String font = ResidentFont(kZplFonts, fitted, i);
            // ^FT places text by its baseline and ^FO places a graphic by its top left corner,
            // hence the offset of 21 for Top here and 0 for the graphics.
            format += QStringLiteral("^FT%1,%2%3%4%5^FS\r\n")
                          .arg(xOf(e, T, i))
                          .arg(Dots(e, "Top", dpm, 21, T, i))
                          .arg(codePageSet ? QString() : QStringLiteral("^CI0"), font, FieldData(content));
            codePageSet = true;
        });
        for (int p = 0; p < r.pictures.size(); ++p) {
            if (!pictureLoaded[size_t(p)])
                continue;
            const QDomElement& e = r.pictures[p];
            format += QStringLiteral("^FO%1,%2^XGR:SSGFX%3.GRF,1,1^FS\r\n").arg(xOf(e, P, p)).arg(Dots(e, "Top", dpm, 0, P, p)).arg(p);
        }
        // This second walk needs just the index and the position, since the picture is already
        // stored: text 2 recalls R:SSCHR2.GRF.
        ForEachText(r, TextWay::Bitmap, [&](const QDomElement& e, int i, const QString&) {
            format += QStringLiteral("^FO%1,%2^XGR:SSCHR%3.GRF,1,1^FS\r\n").arg(xOf(e, T, i)).arg(Dots(e, "Top", dpm, 0, T, i)).arg(i);
        });
        format += QStringLiteral("^PQ1,0,1,Y\r\n^XZ\r\n");
        out += Ansi(format);

        return LabelJob::keepingScript(out, format);
    });
}

} // namespace temvora::labels
