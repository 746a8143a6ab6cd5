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

QString Speed(const QString& speed)
{
    static const QHash<QString, QString> table{{"50.8", "2"},  {"76.2", "3"},  {"101.6", "4"},
                                               {"127", "5"},   {"152.4", "6"}, {"177.8", "7"},
                                               {"203.2", "8"}, {"228.6", "9"}, {"254", "10"}};
    const auto it = table.find(speed);
    if (it == table.end())
        RefuseSpeed(speed);
    return it.value();
}

QString FontCommand(int size, int index)
{
    static const char* const kFonts[12] = {"^A0N,23,32", "^A0N,25,34", "^A0N,28,39", "^A0N,31,43",
                                           "^A0N,34,47", "^A0N,39,54", "^A0N,45,62", "^A0N,51,70",
                                           "^A0N,56,77", "^A0N,62,85", "^A0N,68,94", "^A0N,73,100"};
    if (size < 1 || size > 12)
        RefuseValue(QStringLiteral("Text"), index, QStringLiteral("Size"), QString::number(size));
    return QLatin1String(kFonts[size - 1]);
}

void AppendDownload(QByteArray& out, const QString& name, const BitmapResult& bitmap)
{
    out += Ansi(QStringLiteral("~DY%1,B,G,%2,%3,").arg(name).arg(bitmap.scBuf.size()).arg(bitmap.iLenByteW));
    out += bitmap.scBuf;
}

LabelJob ZplJob(const LabelGeneratorInput& in)
{
    return Run([&] {
        const LabelTemplate& doc = in.document;
        const QString L = QStringLiteral("Label"), T = QStringLiteral("Text"), BC = QStringLiteral("Barcode"),
                      P = QStringLiteral("Picture");
        const QDomElement label = doc.label();
        if (label.isNull())
            Refuse(QStringLiteral("标签模板缺少 Label，标签未打印。"));
        const int dpm = in.printer.intMMToDot200;
        const int width = Dots(label, "Width", dpm, LabelFamilyOffset(QStringLiteral("zpl")), L, -1);
        Darkness(in.printer.PrinterDens);
        const QString s = Speed(in.printer.PrinterSpeed);
        QByteArray out = Ansi(QStringLiteral("^XA\r\n^SZ2^JMA\r\n^MCY^PMN\r\n^PW%1~JSN\r\n^MD%2\r\n^PR%3,%3,%3\r\n"
                                             "^JZY\r\n^LH0,0^LRN\r\n^XZ\r\n")
                                  .arg(width).arg(in.printer.PrinterDens, s));

        auto xOf = [&](const QDomElement& e, const QString& kind, int index) {
            return qMax(0, Dots(e, "Left", dpm, -14, kind, index));
        };
        // Downloads. A picture without a path has nothing to download, and so
        // nothing to recall either: it would bring back whatever an earlier job
        // left under that name.
        const QList<QDomElement> pictures = doc.records(ObjectKind::Picture);
        std::vector<bool> pictureLoaded(size_t(pictures.size()), false);
        for (int p = 0; p < pictures.size(); ++p) {
            if (Child(pictures[p], QStringLiteral("PicturePath"), P, p).isEmpty())
                continue;
            AppendDownload(out, QStringLiteral("R:SSGFX%1.GRF").arg(p), PictureBitmap(in, p, 3.5, true, true));
            pictureLoaded[size_t(p)] = true;
        }
        const QList<QDomElement> texts = doc.records(ObjectKind::Text);
        for (int i = 0; i < texts.size(); ++i) {
            const QDomElement& e = texts[i];
            if (IsHiddenRecord(e, T, i))
                continue;
            const QString content = Child(e, QStringLiteral("Content"), T, i);
            if (!HasNonAsciiText(content))
                continue;
            AppendDownload(out, QStringLiteral("R:SSCHR%1.GRF").arg(i),
                           TextDots(in, i, content, BitmapFontHeight(TextSize(e, i), 3), true));
        }

        QString format = QStringLiteral("\r\n^XA\r\n");
        const QList<QDomElement> barcodes = doc.records(ObjectKind::Barcode);
        for (int b = 0; b < barcodes.size(); ++b) {
            const QDomElement& e = barcodes[b];
            if (IsHiddenRecord(e, BC, b))
                continue;
            const QString type = Child(e, QStringLiteral("Type"), BC, b);
            if (type != QLatin1String("Code128") && type != QLatin1String("Code39") && type != QLatin1String("Code93")
                && type != QLatin1String("EAN13"))
                RefuseValue(BC, b, QStringLiteral("Type"), type);
            QString m;
            if (e.firstChildElement(QStringLiteral("Dimension")).isNull()) {
                m = type == QLatin1String("Code39") ? QStringLiteral("1") : QStringLiteral("2");
            } else {
                static const QHash<QString, QString> widths{{"0.12", "1"}, {"0.25", "2"}, {"0.38", "3"}, {"0.50", "4"}};
                const QString dim = Child(e, QStringLiteral("Dimension"), BC, b);
                if (!widths.contains(dim))
                    RefuseValue(BC, b, QStringLiteral("Dimension"), dim);
                m = widths.value(dim);
            }
            const QString content = Child(e, QStringLiteral("Content"), BC, b);
            const int x = xOf(e, BC, b), y = Dots(e, "Top", dpm, 0, BC, b), h = Dots(e, "Height", dpm, 0, BC, b);
            const QString hr = Child(e, QStringLiteral("HumanReadable"), BC, b) == QLatin1String("True") ? "Y" : "N";
            const QString at = QStringLiteral("^FO%1,%2").arg(x).arg(y);
            if (type == QLatin1String("Code128")) {
                QString data;
                if (!BuildZplCode128Data(content, &data))
                    RefuseValue(BC, b, QStringLiteral("Content"), content.simplified());
                format += QStringLiteral("%1^BY%2^BCN,%3,%4,N^FD%5^FS\r\n").arg(at, m).arg(h).arg(hr, data);
            } else {
                for (const QChar c : content)
                    if (c.unicode() > 0x7E)
                        RefuseValue(BC, b, QStringLiteral("Content"), content.simplified());
                if (type == QLatin1String("Code39"))
                    format += QStringLiteral("%1^BY%2,3.0^B3N,N,%3,%4,N%5^FS\r\n").arg(at, m).arg(h).arg(hr, FieldData(content));
                else if (type == QLatin1String("Code93"))
                    format += QStringLiteral("%1^BY%2^BAN,%3,%4,N,N%5^FS\r\n").arg(at, m).arg(h).arg(hr, FieldData(content));
                else
                    format += QStringLiteral("%1^BY%2^BEN,%3,%4,N%5^FS\r\n").arg(at, m).arg(h).arg(hr, FieldData(content));
            }
        }
        bool codePageSet = false;
        for (int i = 0; i < texts.size(); ++i) {
            const QDomElement& e = texts[i];
            if (IsHiddenRecord(e, T, i))
                continue;
            const QString content = Child(e, QStringLiteral("Content"), T, i);
            if (HasNonAsciiText(content))
                continue;
            const QString font = FontCommand(TextSize(e, i), i);
            format += QStringLiteral("^FT%1,%2%3%4%5^FS\r\n")
                          .arg(xOf(e, T, i))
                          .arg(Dots(e, "Top", dpm, 21, T, i))
                          .arg(codePageSet ? QString() : QStringLiteral("^CI0"), font, FieldData(content));
            codePageSet = true;
        }
        for (int p = 0; p < pictures.size(); ++p) {
            if (!pictureLoaded[size_t(p)])
                continue;
            const QDomElement& e = pictures[p];
            format += QStringLiteral("^FO%1,%2^XGR:SSGFX%3.GRF,1,1^FS\r\n").arg(xOf(e, P, p)).arg(Dots(e, "Top", dpm, 0, P, p)).arg(p);
        }
        for (int i = 0; i < texts.size(); ++i) {
            const QDomElement& e = texts[i];
            if (IsHiddenRecord(e, T, i) || !HasNonAsciiText(Child(e, QStringLiteral("Content"), T, i)))
                continue;
            format += QStringLiteral("^FO%1,%2^XGR:SSCHR%3.GRF,1,1^FS\r\n").arg(xOf(e, T, i)).arg(Dots(e, "Top", dpm, 0, T, i)).arg(i);
        }
        format += QStringLiteral("^PQ1,0,1,Y\r\n^XZ\r\n");
        out += Ansi(format);

        return LabelJob::keepingScript(out, format);
    });
}
} // namespace

LabelJob GenerateZpl(const LabelGeneratorInput& input)
{
    return ZplJob(input);
}

} // namespace temvora::labels
