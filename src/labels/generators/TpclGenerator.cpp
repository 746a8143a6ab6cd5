// TEC TPCL for the TEC B-452: every position in tenths of a millimetre, graphics
// sent with each job, and one issue command for one label.
//
// The printer takes unsigned coordinates, so nothing is written below 0. A {, |
// or } ends a command and TPCL has no escape for them: data that holds one (or a
// control character) refuses the label with a message naming the object.
#include "labels/generators/GeneratorCommon.h"

namespace temvora::labels {

QString PadTpclNumber(int n)
{
    const QString digits = QString::number(qAbs(n)).rightJustified(4, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

namespace {
using namespace gen;

QString Data(const QString& data, const QString& kind, int index)
{
    for (const QChar c : data)
        if (c == QLatin1Char('{') || c == QLatin1Char('|') || c == QLatin1Char('}') || HasControl(QString(c)))
            RefuseValue(kind, index, QStringLiteral("Content"), data);
    return data;
}

int Tenths(const QDomElement& e, const QString& child, const QString& kind, int index)
{
    return Dots(e, child, 10, 0, kind, index);
}

// A position: tenths of a millimetre, never below 0.
QString Pos(const QDomElement& e, const QString& child, const QString& kind, int index)
{
    return PadTpclNumber(qMax(0, Tenths(e, child, kind, index)));
}

// The line width field: tenths of a millimetre, 1 to 9.
QString Width(int tenths)
{
    return QString::number(qBound(1, tenths, 9));
}

QString DarknessField(const QString& dens)
{
    const int d = Darkness(dens);
    if (d < -10 || d > 10)
        RefuseDarkness(dens);
    return (d < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(qAbs(d)).rightJustified(2, QLatin1Char('0'));
}

void AppendGraphic(QByteArray& out, int x, int y, const BitmapResult& bitmap)
{
    out += Ansi(QStringLiteral("{SG;%1,%2,%3,%4,1,")
                    .arg(PadTpclNumber(x), PadTpclNumber(y), PadTpclNumber(bitmap.iLenByteW * 8), PadTpclNumber(bitmap.iLenbitH)));
    out += bitmap.scBuf;
    out += "|}\r\n";
}

// Magnifications (05 is 0.5) of the Helvetica bitmap fonts G, H and I, of 6, 10
// and 12 points on the 300-dpi head: 25, 41.7 and 50 dots to the em.
constexpr double kG = 25, kH = 1250.0 / 30, kI = 50;
const ResidentFontEntry kTpclFonts[12] = {
    {"05,05,G", 0, 0.5 * kG}, {"05,05,H", 0, 0.5 * kH}, {"05,05,I", 0, 0.5 * kI}, {"15,15,G", 0, 1.5 * kG},
    {"1,1,H", 0, kH},         {"1,1,I", 0, kI},         {"15,15,H", 0, 1.5 * kH}, {"15,15,I", 0, 1.5 * kI},
    {"2,2,I", 0, 2 * kI},     {"25,25,I", 0, 2.5 * kI}, {"3,3,I", 0, 3 * kI},     {"35,35,I", 0, 3.5 * kI}};
} // namespace

LabelJob GenerateTpcl(const LabelGeneratorInput& in)
{
    return Run([&] {
        const LabelRecords r(in.document);
        const QString L = QStringLiteral("Label"), T = QStringLiteral("Text"), BC = QStringLiteral("Barcode"),
                      P = QStringLiteral("Picture");
        const int length = Tenths(r.label, "Height", L, -1), width = Tenths(r.label, "Width", L, -1);
        const int pitch = Checked16(qint64(length) + Tenths(r.label, "Gap", L, -1), L, -1, QStringLiteral("Gap"));
        static const QHash<QString, QString> speeds{{"50", "2"}, {"100", "4"}};
        const QString speed = SpeedCode(speeds, in.printer.PrinterSpeed);
        QByteArray out = Ansi(QStringLiteral("{D%1,%2,%3|}\r\n{AY;%4,0|}\r\n{C|}\r\n")
                                  .arg(PadTpclNumber(pitch), PadTpclNumber(width), PadTpclNumber(length),
                                       DarknessField(in.printer.PrinterDens)));

        ForEachPicture(r, [&](const QDomElement& e, int p) {
            const int x = qMax(0, Tenths(e, "Left", P, p)), y = qMax(0, Tenths(e, "Top", P, p));
            AppendGraphic(out, x, y, PictureBitmap(in, p, 3.5, true, true));
        });
        // The room of a text in dots of the 300-dpi head: from its left edge to
        // the label's right edge.
        auto room = [&](int xTenths) { return int(qint64(width - xTenths) * in.printer.intMMToDot300 / 10); };
        ForEachText(r, TextWay::Bitmap, [&](const QDomElement& e, int i, const QString& content) {
            const int x = qMax(0, Tenths(e, "Left", T, i));
            const int size = TextSize(e, i);
            const BitmapResult bitmap = FittedTextPicture(
                i, content, size, room(x), [](int s) { return BitmapFontHeight(s, 4); },
                [&](int h) { return TextDots(in, i, content, h, true); });
            const int y = qMax(0, int(Tenths(e, "Top", T, i) - RoundHalfEven(2.0 * bitmap.iLenbitH / 3.0)));
            AppendGraphic(out, x, y, bitmap);
        });

        QString script;
        const QList<QDomElement> boxes = r.boxes();
        for (int i = 0; i < boxes.size(); ++i) {
            const auto [sx, sy, ex, ey, thickness] = BoxDots(boxes[i], i, 10, 0);
            script += QStringLiteral("{LC;%1,%2,%3,%4,1,%5|}\r\n")
                          .arg(PadTpclNumber(qMax(0, sx)), PadTpclNumber(qMax(0, sy)), PadTpclNumber(qMax(0, ex)),
                               PadTpclNumber(qMax(0, ey)), Width(thickness));
        }
        // A line is a bar LengthX across and LengthY down: drawn along its
        // longer side, as wide as its shorter one.
        const QString N = QStringLiteral("Line");
        const QList<QDomElement> lines = r.lines();
        for (int i = 0; i < lines.size(); ++i) {
            auto [sx, sy, lx, ly] = LineDots(lines[i], i, 10, 0);
            sx = qMax(0, sx), sy = qMax(0, sy), lx = qMax(0, lx), ly = qMax(0, ly);
            const bool across = lx >= ly;
            const int ex = Checked16(qint64(sx) + (across ? lx : 0), N, i, QStringLiteral("LengthX"));
            const int ey = Checked16(qint64(sy) + (across ? 0 : ly), N, i, QStringLiteral("LengthY"));
            script += QStringLiteral("{LC;%1,%2,%3,%4,0,%5|}\r\n")
                          .arg(PadTpclNumber(sx), PadTpclNumber(sy), PadTpclNumber(ex), PadTpclNumber(ey),
                               Width(across ? ly : lx));
        }
        int number = 0;
        static const QStringList types{QStringLiteral("Code128"), QStringLiteral("Code39")};
        ForEachBarcode(r, types, [&](const QDomElement& e, int b, const QString& type) {
            const QString n = QString::number(number++).rightJustified(2, QLatin1Char('0'));
            const int m = NarrowBar(e, type, b);
            const QString data = Data(Child(e, QStringLiteral("Content"), BC, b), BC, b);
            const QString at = QStringLiteral("%1,%2").arg(Pos(e, "Left", BC, b), Pos(e, "Top", BC, b));
            const QString h = PadTpclNumber(qMax(0, Tenths(e, "Height", BC, b)));
            auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
            if (type == QLatin1String("Code128")) {
                // Type 9 (automatic code selection), its check digit attached
                // by the printer, 1-module width m dots.
                script += QStringLiteral("{XB%1;%2,9,3,%3,0,%4,+0000000000,000,0,00=%5|}\r\n").arg(n, at, two(m), h, data);
            } else {
                // Full-ASCII Code 39 without a check digit: narrow bar and space
                // m dots, wide ones 2.5 times that, gaps between characters m.
                const QString nb = two(m), wb = two((5 * m + 1) / 2);
                script += QStringLiteral("{XB%1;%2,B,1,%3,%3,%4,%4,%3,0,%5,+0000000000,0,00=%6|}\r\n")
                              .arg(n, at, nb, wb, h, data);
            }
        });
        int textNumber = 0;
        ForEachText(r, TextWay::Font, [&](const QDomElement& e, int i, const QString& content) {
            if (content.trimmed().isEmpty())
                return;
            const int size = TextSize(e, i);
            ResidentFont(kTpclFonts, size, i);
            const QString k = QString::number(textNumber++).rightJustified(3, QLatin1Char('0'));
            const QString left = Pos(e, "Left", T, i), top = Pos(e, "Top", T, i);
            const QString data = Data(content, T, i);
            const int fitted = FitTextSize(i, content, size, room(qMax(0, Tenths(e, "Left", T, i))),
                                           [&](int s) { return ResidentTextWidth(kTpclFonts, s, content); });
            script += QStringLiteral("{PC%1;%2,%3,%4,00,B=%5|}\r\n")
                          .arg(k, left, top, ResidentFont(kTpclFonts, fitted, i), data);
        });
        script += QStringLiteral("{XS;I,0001,0002C") + speed + QStringLiteral("100|} \r\n");
        out += Ansi(script);

        return LabelJob::keepingScript(out, script);
    });
}

} // namespace temvora::labels
