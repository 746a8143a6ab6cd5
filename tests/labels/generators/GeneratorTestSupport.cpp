/*
 * Builds small label documents as XML, runs a label generator over them and splits printer byte
 * streams into lists of commands. The XML functions each make one fragment, DocXml joins the
 * fragments, and LabelRun loads the result and hands it to a generator with its printer settings
 * and pictures. The four Read functions each walk one printer language from front to back and step
 * over raw graphic data by its declared length, because those bytes may look like commands or line
 * ends. Malformed input becomes a test failure rather than an exception; where the next command
 * can no longer be found, reading stops and the commands read so far are returned.
 */
#include "GeneratorTestSupport.h"

#include "core/Gbk.h"

#include <gtest/gtest.h>

namespace temvora::labels::testing {

QString LabelXml(int width, int height, int gap, const QString& from)
{
    return QStringLiteral("<Label><Name/><Width>%1</Width><Height>%2</Height><Gap>%3</Gap>"
                          "<StartPrintFrom>%4</StartPrintFrom></Label>")
        .arg(width).arg(height).arg(gap).arg(from);
}

// Turns markup characters into entities, so content such as A<B or a quote stays text inside an
// element.
static QString Escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

QString TextXml(const QString& content, int size, int left, int top, const QString& visible)
{
    return QStringLiteral("<Text><Visible>%1</Visible><Content>%2</Content><Size>%3</Size><Top>%4</Top>"
                          "<Left>%5</Left><DataField>-1</DataField></Text>")
        .arg(visible, Escaped(content)).arg(size).arg(top).arg(left);
}

QString BarcodeXml(const QString& content, const QString& type, int left, int top, int height,
                   const QString& dimension, const QString& humanReadable, int wide)
{
    // A null dimension leaves the element out altogether, while an empty but non-null one writes
    // an empty element. This lets a test tell a missing setting from a blank one.
    const QString dim = dimension.isNull() ? QString() : QStringLiteral("<Dimension>%1</Dimension>").arg(dimension);
    return QStringLiteral("<Barcode><Visible>True</Visible><Content>%1</Content><Type>%2</Type><Top>%3</Top>"
                          "<Left>%4</Left><Width>12</Width><Height>%5</Height><WideBarWidth>%6</WideBarWidth>%7"
                          "<HumanReadable>%8</HumanReadable><DataField>-1</DataField></Barcode>")
        .arg(Escaped(content), type).arg(top).arg(left).arg(height).arg(wide).arg(dim, humanReadable);
}

// Unlike BarcodeXml, this writes the Dimension element even when the dimension is null or empty.
QString QrXml(const QString& content, int left, int top, const QString& dimension)
{
    return QStringLiteral("<QRCode><Visible>True</Visible><Content>%1</Content><Type>QRCode</Type><Top>%2</Top>"
                          "<Left>%3</Left><Height>12</Height><Dimension>%4</Dimension><DataField>-1</DataField></QRCode>")
        .arg(Escaped(content)).arg(top).arg(left).arg(dimension);
}

QString PictureXml(const QString& path, int left, int top)
{
    return QStringLiteral("<Picture><PicturePath>%1</PicturePath><Top>%2</Top><Left>%3</Left><Width>10</Width>"
                          "<Height>10</Height></Picture>")
        .arg(Escaped(path)).arg(top).arg(left);
}

QString DocXml(const QString& label, const QString& texts, const QString& barcodes, const QString& qrs,
               const QString& pictures, const QString& extra)
{
    // The parts go in unescaped because they are finished XML; several records of one kind are
    // passed as one joined string. The single arg call fills all six places at once, so a percent
    // marker inside one part is not replaced by the next.
    return QStringLiteral("<TavixLabelDefine>%1<TextList>%2</TextList><BarcodeList>%3</BarcodeList>"
                          "<QRCodeList>%4</QRCodeList><PictureList>%5</PictureList>%6</TavixLabelDefine>")
        .arg(label, texts, barcodes, qrs, pictures, extra);
}

LabelRun::LabelRun(const QString& xml, const QString& speed, const QString& dens)
{
    QString error;
    // A load error is recorded but does not stop the constructor, so the run continues with
    // whatever the document then holds.
    EXPECT_TRUE(doc.load(xml, &error)) << error.toStdString();
    printer.PrinterSpeed = speed;
    printer.PrinterDens = dens;
}

void LabelRun::addPicture(const QString& path)
{
    PictureMetrics m;
    m.path = path;
    m.shown = true;
    // The shown and the natural size are both 2:1 but in different units. 1000 twips are about
    // 1764 hundredths of a millimetre against a natural width of 500, so the picture is displayed
    // at roughly 3.5 times its own size.
    m.displayWidthTwips = 1000;
    m.displayHeightTwips = 500;
    m.naturalWidthHiMetric = 500;
    m.naturalHeightHiMetric = 250;
    pictures.push_back(m);
}

// Uses the run's own fake converter when bitmaps is null. The result is kept in the run and
// returned by reference, so a second call overwrites what the first one returned.
LabelJob& LabelRun::go(LabelGenerator generator, BitmapConverter* bitmaps)
{
    const LabelGeneratorInput input{doc, printer, pictures, bitmaps ? *bitmaps : fake};
    job = generator(input);
    return job;
}

QByteArray Gbk(const QString& text)
{
    return GbkEncode(text);
}

int CountNamed(const std::vector<Command>& commands, const QString& name)
{
    int n = 0;
    // The comparison counts as 1 or 0, so n grows by one for each exact, case-sensitive match.
    for (const Command& c : commands)
        n += c.name == name;
    return n;
}

namespace {
// A read position over a stream it does not own; the byte array must outlive the cursor.
struct Cursor {
    const QByteArray& s;
    qsizetype pos = 0;
    // Tests for at or beyond the end, because a caller may move pos past the end when a declared
    // data length is too large.
    bool atEnd() const { return pos >= s.size(); }
    void skipLineEnds()
    {
        while (pos < s.size() && (s[pos] == '\r' || s[pos] == '\n'))
            ++pos;
    }
    // The text up to CR LF, which is consumed.
    QString line()
    {
        // Only the CR LF pair ends a line. For "AB\r\nC" the first call returns AB and leaves pos
        // at 4; the second finds no line end, returns C and stops at the end of the stream.
        const qsizetype end = s.indexOf("\r\n", pos);
        const qsizetype stop = end < 0 ? s.size() : end;
        const QString text = GbkDecode(s.mid(pos, stop - pos));
        pos = end < 0 ? s.size() : end + 2;
        return text;
    }
    // Numbers separated by commas up to and including the count-th comma.
    QList<QByteArray> fields(int count)
    {
        QList<QByteArray> out;
        for (int i = 0; i < count; ++i) {
            const qsizetype comma = s.indexOf(',', pos);
            // Too few commas give a short list, which callers detect by its size. On success pos
            // is on the byte after the last comma, the first byte of the graphic data.
            if (comma < 0)
                return out;
            out.append(s.mid(pos, comma - pos));
            pos = comma + 1;
        }
        return out;
    }
};

// A quoted string starting at text[k] == '"': decoded by the escape rule; k is
// left after the closing quote. False when it never closes.
template <class Escape>
bool Quoted(const QString& text, qsizetype& k, QString* out, Escape escape)
{
    ++k;
    while (k < text.size()) {
        // The escape rule goes first, since an escape sequence may itself contain a quote that
        // must not close the string. It moves k past what it has consumed and returns true.
        if (escape(text, k, out))
            continue;
        if (text[k] == QLatin1Char('"')) {
            ++k;
            return true;
        }
        *out += text[k++];
    }
    return false;
}

// Every quoted string of a parameter text; each must be followed by a comma or
// the end of the text.
template <class Escape>
QStringList QuotedParams(const QString& params, Escape escape, const QString& where)
{
    QStringList out;
    qsizetype k = 0;
    while (k < params.size()) {
        // Unquoted parameters are passed over, so 10,20,"AB" yields just AB.
        if (params[k] != QLatin1Char('"')) {
            ++k;
            continue;
        }
        QString value;
        if (!Quoted(params, k, &value, escape)) {
            ADD_FAILURE() << "unclosed quote in " << where.toStdString();
            return out;
        }
        // A content quote that was not escaped shows up here: "a"b" closes after a and is then
        // followed by b instead of a comma.
        if (k < params.size() && params[k] != QLatin1Char(','))
            ADD_FAILURE() << "text after a quoted field in " << where.toStdString();
        out.append(value);
    }
    return out;
}
} // namespace

// Reads EPL2, one command per line except for GW, whose raster bytes follow its fields directly.
// Text commands carry -1 as their binary length.
std::vector<Command> ReadEpl2(const QByteArray& stream)
{
    std::vector<Command> out;
    Cursor c{stream};
    auto escape = [](const QString& t, qsizetype& k, QString* v) {
        if (t[k] != QLatin1Char('\\') || k + 1 >= t.size())
            return false;
        *v += t[k + 1];
        k += 2;
        return true;
    };
    while (true) {
        c.skipLineEnds();
        if (c.atEnd())
            break;
        // Must be tested before a line is read, because the raster may contain CR LF.
        if (stream.mid(c.pos, 2) == "GW") {
            c.pos += 2;
            const QList<QByteArray> f = c.fields(4);
            if (f.size() != 4) {
                ADD_FAILURE() << "GW without its four fields";
                break;
            }
            // The data length is the third field times the fourth, bytes per row times rows:
            // 10,20,4,8, is followed by 32 bytes.
            Command cmd{"GW", QString::fromLatin1(f.join(',')), {}, f[2].toInt() * f[3].toInt()};
            if (c.pos + cmd.binary > stream.size())
                ADD_FAILURE() << "GW data runs past the stream";
            // Moves on even after an overrun was reported; the cursor then counts as at its end
            // and the loop finishes.
            c.pos += cmd.binary;
            out.push_back(cmd);
            continue;
        }
        const QString line = c.line();
        static const QStringList two{"GK", "JF", "LO", "P1"};
        // The listed names take two letters and other commands one, so q400 becomes q with 400,
        // and LO10,20 becomes LO with 10,20.
        const QString name = two.contains(line.left(2)) ? line.left(2) : line.left(1);
        Command cmd{name, line.mid(name.size()), {}, -1};
        if (name == "A" || name == "B" || name == "b" || name == "GK")
            cmd.data = QuotedParams(cmd.params, escape, line);
        out.push_back(cmd);
    }
    return out;
}

std::vector<Command> ReadTspl(const QByteArray& stream)
{
    std::vector<Command> out;
    Cursor c{stream};
    auto escape = [](const QString& t, qsizetype& k, QString* v) {
        // TSPL writes a quote, CR or LF inside a string as a bracketed code. A lone backslash
        // matches none of them and stays an ordinary character.
        static const QList<std::pair<QString, QChar>> codes{{"\\[\"]", '"'}, {"\\[R]", '\r'}, {"\\[L]", '\n'}};
        for (const auto& [code, ch] : codes)
            if (t.mid(k, code.size()) == code) {
                *v += ch;
                k += code.size();
                return true;
            }
        return false;
    };
    while (true) {
        c.skipLineEnds();
        if (c.atEnd())
            break;
        // As with GW, the file bytes follow the second comma directly and are skipped by count
        // before line reading can touch them.
        if (stream.mid(c.pos, 9) == "DOWNLOAD ") {
            c.pos += 9;
            const QList<QByteArray> f = c.fields(2);
            if (f.size() != 2) {
                ADD_FAILURE() << "DOWNLOAD without name and size";
                break;
            }
            // The name in data is the raw first field, so any quotes around it remain, unlike the
            // quoted strings of other commands.
            Command cmd{"DOWNLOAD", QString::fromLatin1(f.join(',')), {QString::fromLatin1(f[0])}, f[1].toInt()};
            if (c.pos + cmd.binary > stream.size())
                ADD_FAILURE() << "DOWNLOAD data runs past the stream";
            c.pos += cmd.binary;
            out.push_back(cmd);
            continue;
        }
        const QString line = c.line();
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // The first blank splits name from parameters: SIZE 60 mm,40 mm gives SIZE and 60 mm,40
        // mm. A line without a blank, such as CLS, is all name.
        Command cmd{blank < 0 ? line : line.left(blank), blank < 0 ? QString() : line.mid(blank + 1), {}, -1};
        cmd.data = QuotedParams(cmd.params, escape, line);
        out.push_back(cmd);
    }
    return out;
}

// Reads ZPL, where a command starts with ^ or ~ and runs to the next such byte. A name is the
// prefix and two more bytes, so ^FO50,60 gives ^FO and 50,60.
std::vector<Command> ReadZpl(const QByteArray& stream)
{
    std::vector<Command> out;
    qsizetype pos = 0;
    bool hex = false;
    while (pos < stream.size()) {
        const char ch = stream[pos];
        if (ch == '\r' || ch == '\n') {
            ++pos;
            continue;
        }
        if (ch != '^' && ch != '~') {
            ADD_FAILURE() << "stray byte " << int(uchar(ch)) << " at " << pos;
            break;
        }
        const QString name = QString::fromLatin1(stream.mid(pos, 3));
        pos += 3;
        Command cmd{name, {}, {}, -1};
        if (name == "~DY") {
            qsizetype p = pos;
            QList<QByteArray> f;
            for (int i = 0; i < 5; ++i) {
                const qsizetype comma = stream.indexOf(',', p);
                if (comma < 0)
                    break;
                f.append(stream.mid(p, comma - p));
                p = comma + 1;
            }
            if (f.size() != 5) {
                ADD_FAILURE() << "~DY without its fields";
                break;
            }
            cmd.params = QString::fromLatin1(f.join(','));
            // The fourth field is the byte count. The data starts after the fifth comma and is
            // skipped by that count, as it may contain ^ or ~.
            cmd.binary = f[3].toInt();
            pos = p + cmd.binary;
            out.push_back(cmd);
            continue;
        }
        qsizetype end = pos;
        // The search is by byte, and the second byte of a GBK character can equal ^ or ~. Such a
        // byte left raw in field data cuts the field short and is reported below as not closed by
        // ^FS.
        while (end < stream.size() && stream[end] != '^' && stream[end] != '~')
            ++end;
        QByteArray params = stream.mid(pos, end - pos);
        pos = end;
        if (name == "^FD") {
            QByteArray data = params;
            // After ^FH, an underscore and two hex digits stand for one byte: A_5EB becomes A^B.
            // This is undone on bytes before the GBK decoding, so a character with an escaped byte
            // is whole again when decoded.
            if (hex) {
                QByteArray decoded;
                for (qsizetype k = 0; k < data.size(); ++k) {
                    if (data[k] == '_' && k + 2 < data.size() + 0) {
                        decoded += char(data.mid(k + 1, 2).toInt(nullptr, 16));
                        k += 2;
                    } else {
                        decoded += data[k];
                    }
                }
                data = decoded;
            }
            cmd.data = QStringList{GbkDecode(data)};
            if (stream.mid(pos, 3) != "^FS")
                ADD_FAILURE() << "field data not closed by ^FS";
            // ^FH applies to one field only, so the next ^FD is read literally unless another ^FH
            // comes before it.
            hex = false;
        } else {
            // Line ends between commands are trimmed here but not from field data, where they
            // would belong to the content.
            while (params.endsWith('\n') || params.endsWith('\r'))
                params.chop(1);
        }
        if (name == "^FH")
            hex = true;
        if (name == "^FS")
            hex = false;
        cmd.params = GbkDecode(params);
        out.push_back(cmd);
    }
    return out;
}

// Reads TPCL, where a command is enclosed in { and |}. The name is the run of capital letters
// after the brace; the rest up to |} is the parameter text.
std::vector<Command> ReadTpcl(const QByteArray& stream)
{
    std::vector<Command> out;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        const char ch = stream[pos];
        if (ch == '\r' || ch == '\n' || ch == ' ') {
            ++pos;
            continue;
        }
        if (ch != '{') {
            ADD_FAILURE() << "stray byte " << int(uchar(ch)) << " at " << pos;
            break;
        }
        ++pos;
        qsizetype k = pos;
        while (k < stream.size() && stream[k] >= 'A' && stream[k] <= 'Z')
            ++k;
        Command cmd{QString::fromLatin1(stream.mid(pos, k - pos)), {}, {}, -1};
        pos = k;
        if (cmd.name == "SG") {
            // Starts one byte further on to skip the separator after the name.
            Cursor c{stream, pos + 1};
            const QList<QByteArray> f = c.fields(5);
            if (f.size() != 5) {
                ADD_FAILURE() << "{SG without its fields";
                break;
            }
            cmd.params = QString::fromLatin1(f.join(','));
            // The width in dots is divided by 8 first to get whole bytes per row, then multiplied
            // by the rows: 16 wide and 10 high gives 20 bytes.
            cmd.binary = f[2].toInt() / 8 * f[3].toInt();
            pos = c.pos + cmd.binary;
            if (stream.mid(pos, 2) != "|}")
                ADD_FAILURE() << "graphic not closed by |}";
            pos += 2;
            out.push_back(cmd);
            continue;
        }
        const qsizetype end = stream.indexOf("|}", pos);
        if (end < 0) {
            ADD_FAILURE() << "command not closed";
            break;
        }
        const QString body = GbkDecode(stream.mid(pos, end - pos));
        // Checked after decoding, since the second byte of a GBK character may have the value of a
        // brace or bar without being one.
        if (body.contains(QLatin1Char('{')) || body.contains(QLatin1Char('|')) || body.contains(QLatin1Char('}')))
            ADD_FAILURE() << "a brace or bar inside a command: " << body.toStdString();
        cmd.params = body;
        // The first equals sign starts the data, so further ones remain part of the content.
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        if ((cmd.name == "XB" || cmd.name == "PC") && eq >= 0)
            cmd.data = QStringList{body.mid(eq + 1)};
        pos = end + 2;
        out.push_back(cmd);
    }
    return out;
}

// Turns ZPL Code 128 field data back into the text it encodes, following the subset switches. For
// example >:AB>51234>6C starts in B, reads AB, takes 12 and 34 as pairs in C, returns to B for C
// and gives AB1234C.
QString DecodeZplCode128(const QString& data)
{
    enum { B, C } subset;
    qsizetype k = 2;
    if (data.startsWith(">:"))
        subset = B;
    else if (data.startsWith(">;"))
        subset = C;
    else {
        ADD_FAILURE() << "no start code: " << data.toStdString();
        return {};
    }
    QString out;
    while (k < data.size()) {
        if (data[k] == QLatin1Char('>')) {
            // A > at the very end has no code; the null character matches no case and is reported.
            const QChar code = k + 1 < data.size() ? data[k + 1] : QChar();
            k += 2;
            if (code == QLatin1Char('5') && subset == B)
                subset = C;
            else if (code == QLatin1Char('6') && subset == C)
                subset = B;
            else if (subset == B && code == QLatin1Char('0'))
                out += QLatin1Char('>');
            else if (subset == B && code == QLatin1Char('<'))
                out += QLatin1Char('^');
            else if (subset == B && code == QLatin1Char('='))
                out += QLatin1Char('~');
            else
                ADD_FAILURE() << "invocation >" << QString(code).toStdString() << " not allowed here: " << data.toStdString();
            continue;
        }
        if (subset == C) {
            // An odd or non-digit pair is reported, but reading still moves on by two, so the loop
            // ends.
            if (k + 1 >= data.size() || !data[k].isDigit() || !data[k + 1].isDigit())
                ADD_FAILURE() << "subset C needs digit pairs: " << data.toStdString();
            out += data.mid(k, 2);
            k += 2;
        } else {
            out += data[k++];
        }
    }
    return out;
}

} // namespace temvora::labels::testing
