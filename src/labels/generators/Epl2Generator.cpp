// EPL2 for the Zebra desktop printers and the EasyCoder printers' EPL2 dialect.
//
// The settings that size the image buffer (Q, q) and the clear command (N)
// also wipe graphics loaded with GW, so the job writes the settings first, then
// N, then the graphics and the other fields, and the print command last.
#include "labels/generators/GeneratorCommon.h"

namespace temvora::labels {
namespace {
using namespace gen;

// Text between the quotes of an EPL2 field: a backslash and a double quote are
// taken literally only behind a backslash. A line end would end the command and
// has no escape: such data refuses the label.
QString QuotedData(const QString& data, const QString& kind, int index, const QString& child)
{
    // Tested on the raw data before any escaping, so the refusal message shows the value as the
    // template holds it.
    if (HasControl(data))
        RefuseValue(kind, index, child, data);
    QString out = data;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return out;
}

// Fonts 1 to 4 at 203 dpi print 20.3, 16.9, 14.5 and 12.7 characters an inch:
// 10, 12, 14 and 16 dots a character, times the horizontal multiplier.
const ResidentFontEntry kEpl2Fonts[12] = {{"1,1,1", 10}, {"2,1,1", 12}, {"3,1,1", 14}, {"4,1,1", 16},
                                          {"1,2,2", 20}, {"2,2,2", 24}, {"1,3,3", 30}, {"2,3,3", 36},
                                          {"1,4,4", 40}, {"2,4,4", 48}, {"3,4,4", 56}, {"4,4,4", 64}};

// Turns the speed text of the printer settings into the digit for the S command. The lookup is by
// exact text in the table of the dialect: "50.8" gives 2 for Zebra and "50" gives 2 for EasyCoder,
// while "50" on a Zebra is refused.
QString SpeedField(const QString& speed, bool easyCoder)
{
    static const QHash<QString, QString> zebra{{"25.4", "0"}, {"38.1", "1"}, {"50.8", "2"}, {"63.8", "3"}, {"88.9", "4"}};
    static const QHash<QString, QString> easy{{"30", "0"}, {"40", "1"}, {"50", "2"}};
    return SpeedCode(easyCoder ? easy : zebra, speed);
}

// The graphic of one bitmap: delete any stored graphic of that name, then load
// the rows into the image buffer at x, y.
void AppendGraphic(QByteArray& out, const QString& name, int x, int y, const BitmapResult& bitmap)
{
    // GW announces position, width in bytes and height in rows, and the printer takes that many
    // bytes as data. iLenByteW and iLenbitH must therefore describe scBuf exactly.
    out += Ansi(QStringLiteral("GK\"%1\"\r\nGW%2,%3,%4,%5,").arg(name).arg(x).arg(y).arg(bitmap.iLenByteW).arg(bitmap.iLenbitH));
    // The rows are binary and are appended unchanged; passing them through the text encoding would
    // alter them.
    out += bitmap.scBuf;
    out += "I8,1,1\r\n";
}

// Builds the whole job for both dialects. easyCoder selects the speed table, drops the upward
// shift of bitmap texts and leaves out QR codes. The helpers throw when a value cannot be printed,
// which leaves the lambda before a job is put together, so no partial label results.
LabelJob GenerateEpl2(const LabelGeneratorInput& in, bool easyCoder)
{
    return Run([&] {
        const LabelRecords r(in.document);
        const QString L = QStringLiteral("Label");
        const int dpm = in.printer.intMMToDot200;

        // Settings.
        const int lh = Dots(r.label, QStringLiteral("Height"), dpm, 0, L, -1);
        // With 8 dots to the millimetre, a Width of 50 gives 400 dots. This value is also the
        // right-hand limit for the text fitting below.
        const int lw = Dots(r.label, QStringLiteral("Width"), dpm, 0, L, -1);
        const int gap = Dots(r.label, QStringLiteral("Gap"), dpm, 0, L, -1);
        const QString speed = SpeedField(in.printer.PrinterSpeed, easyCoder);
        // Called for its check alone: the result is dropped and the original text goes into the D
        // command.
        Darkness(in.printer.PrinterDens);
        const QString from = Child(r.label, QStringLiteral("StartPrintFrom"), L, -1);
        // Just the first letter counts, in either case, so "Top" and "t" both give T. Anything but
        // T or B is refused.
        const QString dir = from.left(1).toUpper();
        if (dir != QLatin1String("T") && dir != QLatin1String("B"))
            RefuseValue(L, -1, QStringLiteral("StartPrintFrom"), from);
        QString head = QStringLiteral("\r\nJF\r\nON,D\r\nQ%1,%2\r\nq%3\r\nS%4\r\nD%5\r\nZ%6\r\nN\r\n")
                           .arg(lh).arg(gap).arg(lw).arg(speed, in.printer.PrinterDens, dir);

        // Kept apart from head and fields because it holds binary rows, which cannot live in a
        // QString.
        QByteArray graphics;
        const QString P = QStringLiteral("Picture"), T = QStringLiteral("Text");
        ForEachPicture(r, [&](const QDomElement& e, int p) {
            const int x = Dots(e, QStringLiteral("Left"), dpm, 0, P, p);
            const int y = Dots(e, QStringLiteral("Top"), dpm, 0, P, p);
            AppendGraphic(graphics, QStringLiteral("g%1").arg(p), x, y, PictureBitmap(in, p, 3.5, true, false));
        });
        // Texts are walked twice. This pass draws those printed as pictures, and the TextWay::Font
        // pass further down writes those printed with the printer's own fonts.
        ForEachText(r, TextWay::Bitmap, [&](const QDomElement& e, int i, const QString& content) {
            const int size = TextSize(e, i);
            const int x = Dots(e, QStringLiteral("Left"), dpm, 0, T, i);
            int y = Dots(e, QStringLiteral("Top"), dpm, 0, T, i);
            if (!easyCoder)
                y = qMax(0, y - 5);
            // The room runs from the text's left edge to the right edge of the label. With lw 400
            // and x 40 it is 360 dots, so the picture may be at most 45 bytes wide.
            const BitmapResult picture = FittedTextPicture(
                i, content, size, lw - x, [](int s) { return BitmapFontHeight(s, 3); },
                [&](int h) { return TextDots(in, i, content, h, false); });
            AppendGraphic(graphics, QStringLiteral("t%1").arg(i), x, y, picture);
        });

        QString fields;
        const QList<QDomElement> boxes = r.boxes();
        for (int i = 0; i < boxes.size(); ++i) {
            const auto [sx, sy, ex, ey, t] = BoxDots(boxes[i], i, dpm, 0);
            // X takes the thickness between the two corners, which is why t stands before ex and
            // ey.
            fields += QStringLiteral("X%1,%2,%3,%4,%5\r\n").arg(sx).arg(sy).arg(t).arg(ex).arg(ey);
        }
        const QList<QDomElement> lines = r.lines();
        for (int i = 0; i < lines.size(); ++i) {
            const auto [sx, sy, lx, ly] = LineDots(lines[i], i, dpm, 0);
            fields += QStringLiteral("LO%1,%2,%3,%4\r\n").arg(sx).arg(sy).arg(lx).arg(ly);
        }
        static const QHash<QString, QString> codes{{"Code128", "1"}, {"Code39", "3"}, {"Code93", "9"}, {"EAN13", "E30"}};
        const QString BC = QStringLiteral("Barcode");
        // Taken from the table's own keys, so the list of types handed over and the codes looked
        // up below cannot drift apart.
        static const QStringList types = codes.keys();
        ForEachBarcode(r, types, [&](const QDomElement& e, int b, const QString& type) {
            const int narrow = NarrowBar(e, type, b);
            const QString data = QuotedData(Child(e, QStringLiteral("Content"), BC, b), BC, b, QStringLiteral("Content"));
            const int x = Dots(e, "Left", dpm, 0, BC, b), y = Dots(e, "Top", dpm, 0, BC, b);
            const int bh = Dots(e, "Height", dpm, 0, BC, b);
            // Written as the plain rounded number, without the conversion to dots that the
            // positions and the height go through.
            const int wide = WholeMm(e, QStringLiteral("WideBarWidth"), BC, b);
            const QString hr = Child(e, QStringLiteral("HumanReadable"), BC, b) == QLatin1String("True") ? "B" : "N";
            // The data is filled in by the last arg call. Filled in earlier, a "%5" inside the
            // barcode's content would be taken for a placeholder by the calls after it.
            fields += QStringLiteral("B%1,%2,0,%3,%4,%5,%6,%7,\"%8\"\r\n")
                          .arg(x).arg(y).arg(codes.value(type), QString::number(narrow)).arg(wide).arg(bh).arg(hr, data);
        });
        // QR codes (the EasyCoder dialect has none).
        if (!easyCoder) {
            const QString Q = QStringLiteral("QRCode");
            const QList<QDomElement> qrs = r.qrCodes();
            for (int q = 0; q < qrs.size(); ++q) {
                const QDomElement& e = qrs[q];
                const QString content = Child(e, QStringLiteral("Content"), Q, q);
                // Skipped before position and Dimension are read, so a bad value there does not
                // refuse the label when the code is hidden or empty.
                if (Child(e, QStringLiteral("Visible"), Q, q).toUpper() == QLatin1String("FALSE") || content.isEmpty())
                    continue;
                const QString data = QuotedData(content, Q, q, QStringLiteral("Content"));
                const int x = Dots(e, "Left", dpm, 0, Q, q), y = Dots(e, "Top", dpm, 0, Q, q);
                static const QHash<QString, int> scales{{"0.13", 1}, {"0.25", 2}, {"0.38", 3}, {"0.50", 4},
                                                        {"0.63", 5}, {"0.75", 6}, {"0.88", 7}, {"1.00", 8}};
                const QString dim = Child(e, QStringLiteral("Dimension"), Q, q);
                int m = scales.value(dim, 0);
                // Texts outside the table are read as a number and multiplied by 8: "0.5" gives 4
                // and "1.5" gives 12. A text that is no number leaves m at 0, and "0.05" rounds to
                // 0; both are refused below.
                if (m == 0 && IsLabelNumber(dim))
                    m = int(RoundHalfEven(LabelNumber(dim) * 8));
                if (m < 1 || m > 99)
                    RefuseValue(Q, q, QStringLiteral("Dimension"), dim);
                fields += QStringLiteral("b%1,%2,Q,m2,s%3,\"%4\"\r\n").arg(x).arg(y).arg(m).arg(data);
            }
        }
        ForEachText(r, TextWay::Font, [&](const QDomElement& e, int i, const QString& content) {
            const int size = TextSize(e, i);
            // The result is dropped on purpose: the call refuses a size outside 1 to 12, which the
            // width measurement below would silently clamp instead.
            ResidentFont(kEpl2Fonts, size, i);
            const QString data = QuotedData(content, T, i, QStringLiteral("Content"));
            const int x = Dots(e, "Left", dpm, 0, T, i), y = Dots(e, "Top", dpm, 0, T, i);
            // Ten characters at size 5 take 20 dots each, 200 in all. If that exceeds the room, a
            // smaller size is chosen, and the font is looked up again for it.
            const int fitted =
                FitTextSize(i, content, size, lw - x, [&](int s) { return ResidentTextWidth(kEpl2Fonts, s, content); });
            const QLatin1String font = ResidentFont(kEpl2Fonts, fitted, i);
            fields += QStringLiteral("A%1,%2,0,%3,N,\"%4\"\r\n").arg(x).arg(y).arg(font, data);
        });
        fields += QStringLiteral("P1\r\n");

        // The bytes sent contain the graphics between settings and fields, whereas the script kept
        // as text leaves the binary graphics out.
        return LabelJob::keepingScript(Ansi(head) + graphics + Ansi(fields), head + fields);
    });
}
} // namespace

// Fixes the dialect so that the function has the plain generator signature the model table stores;
// the EasyCoder counterpart below does the same.
LabelJob GenerateEpl2Zebra(const LabelGeneratorInput& input)
{
    return GenerateEpl2(input, false);
}

LabelJob GenerateEpl2EasyCoder(const LabelGeneratorInput& input)
{
    return GenerateEpl2(input, true);
}

} // namespace temvora::labels
