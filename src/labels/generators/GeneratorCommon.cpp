// Shared routines of the printer language generators and the model table.
#include "labels/generators/GeneratorCommon.h"

#include "core/Gbk.h"
#include "core/Globals.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace temvora::labels {

namespace {
// The delivered tPrinterSet rows: one per model a generator serves. Speeds are
// the exact texts the generator maps; darkness ranges are the printers' own.
const std::array<LabelPrinterModel, 8> kModels{{
    {"Zebra", "Zebra 888-TT", 203, "25.4|38.1|50.8|63.8|88.9", "0~15", "50.8", "8", &GenerateEpl2Zebra, "LPT1:"},
    {"Zebra", "Zebra TLP2844", 203, "25.4|38.1|50.8|63.8|88.9", "0~15", "50.8", "8", &GenerateEpl2Zebra, "LPT1:"},
    {"Zebra", "Zebra Z4M", 203, "50.8|76.2|101.6|127|152.4|177.8|203.2|228.6|254", "0~30", "101.6", "15",
     &GenerateZpl, "LPT1:"},
    {"Intermec", "EasyCoder C4", 203, "30|40|50", "0~15", "50", "8", &GenerateEpl2EasyCoder, "LPT1:"},
    {"Intermec", "EasyCoder PC4", 203, "30|40|50", "0~15", "50", "8", &GenerateEpl2EasyCoder, "LPT1:"},
    {"TSC", "TSC TTP-243E", 203, "2|3|4", "0~15", "3", "8", &GenerateTspl203, "LPT1:"},
    {"TSC", "TSC TTP-342", 300, "2|3", "0~15", "2", "8", &GenerateTspl300, "LPT1:"},
    {"TEC", "TEC B-452", 300, "50|100", "-10~10", "50", "+00", &GenerateTpcl, "LPT1:"},
}};
} // namespace

// The view refers to a table with static lifetime, so it may be kept for the whole run.
std::span<const LabelPrinterModel> LabelPrinterModels()
{
    return kModels;
}

// Compares the full model name, including case, and returns the first match. The pointer leads
// into the static table and must not be deleted; nullptr means that no generator serves the model.
const LabelPrinterModel* FindLabelPrinterModel(const QString& model)
{
    for (const LabelPrinterModel& m : kModels)
        if (model == QLatin1String(m.model))
            return &m;
    return nullptr;
}

// The manufacturer matters only for the generic printer, which has no generator. For all others
// the model name decides alone, so "Zebra Z4M" gives GenerateZpl whatever manufacturer is passed
// with it.
LabelGenerator FindLabelGenerator(const QString& manufacturer, const QString& model)
{
    if (manufacturer == QStringLiteral("通用打印机"))
        return nullptr;
    const LabelPrinterModel* m = FindLabelPrinterModel(model);
    return m ? m->generate : nullptr;
}

// The dots added to a converted measure, by printer family and regardless of case. An unknown or
// empty family falls through to 15.
int LabelFamilyOffset(const QString& family)
{
    const QString f = family.toLower();
    if (f == QLatin1String("tsc243e") || f == QLatin1String("tsc342"))
        return 1;
    if (f == QLatin1String("zebra"))
        return 0;
    return 15;
}

// Reads a child as a rounded whole number and reports trouble through the return value, unlike
// gen::WholeMm, which throws. On failure *value is left as it was, and error may be null.
bool LabelWholeMm(const QDomElement& element, const QString& child, int* value, QString* error)
{
    const QDomElement c = element.firstChildElement(child);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (c.isNull())
        return fail(QStringLiteral("%1 缺少 %2").arg(element.tagName(), child));
    const QString text = c.text();
    if (!IsLabelNumber(text))
        return fail(QStringLiteral("%1 的 %2“%3”不是数字").arg(element.tagName(), child, text));
    const qint64 whole = RoundHalfEven(LabelNumber(text));
    // Tested on the 64-bit number before narrowing to int; results have to fit a signed 16-bit
    // range.
    if (whole < -32768 || whole > 32767)
        return fail(QStringLiteral("%1 的 %2“%3”超出范围").arg(element.tagName(), child, text));
    *value = int(whole);
    return true;
}

// Converts a measure to dots, or returns the whole number unchanged when raw is set. For 10 at 8
// dots per millimetre, "zebra" gives 80, "tsc243e" gives 81 and an unlisted family 95.
bool LabelValueToDots(bool raw, const QDomElement& element, const QString& child, const QString& family,
                      int dotsPerMm, int* value, QString* error)
{
    int mm = 0;
    if (!LabelWholeMm(element, child, &mm, error))
        return false;
    if (raw) {
        *value = mm;
        return true;
    }
    // Multiplied in 64 bits so the product cannot overflow before the test. A measure can pass the
    // first range check and fail here: 4000 at 12 dots gives 48000.
    const qint64 dots = qint64(mm) * dotsPerMm + LabelFamilyOffset(family);
    if (dots < -32768 || dots > 32767) {
        if (error)
            *error = QStringLiteral("%1 的 %2“%3”超出范围").arg(element.tagName(), child, element.firstChildElement(child).text());
        return false;
    }
    *value = int(dots);
    return true;
}

// Stops at the first character whose GBK code is above 128. An empty text gives false.
bool HasNonAsciiText(const QString& text)
{
    for (const QChar c : text) {
        const int code = GbkCode(c);
        if (code > 128)
            return true;
    }
    return false;
}

namespace gen {

// Ends the generator by an exception, so code after a call can rely on the rejected condition no
// longer holding. Refuse carries out every refusal in this namespace.
void Refuse(const QString& message)
{
    throw Refusal{message};
}

namespace {
// A refusal's text in the run's language.
QString said(const char* chinese, const char* english)
{
    // Both literals are UTF-8. Their placeholders are numbered by meaning, not by position, so the
    // two languages may order them differently with the same arg calls.
    return IsEnglish ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}
} // namespace

// Names an object for a message. The index counts from 0 but is shown from 1, so Text with index 0
// reads "文本 1" in the Chinese run. A negative index, used for the label itself, leaves the number
// out, and an unlisted kind is shown as it is.
QString ObjectName(const QString& kind, int index)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Label"), QStringLiteral("标签")},     {QStringLiteral("Text"), QStringLiteral("文本")},
        {QStringLiteral("Barcode"), QStringLiteral("条码")},   {QStringLiteral("QRCode"), QStringLiteral("二维码")},
        {QStringLiteral("Picture"), QStringLiteral("图片")},   {QStringLiteral("Box"), QStringLiteral("方框")},
        {QStringLiteral("Line"), QStringLiteral("线条")},
    };
    // The English run names an object by its kind as the template writes it.
    const QString name = IsEnglish ? (kind == QLatin1String("QRCode") ? QStringLiteral("QR code") : kind)
                                   : names.value(kind, kind);
    return index < 0 ? name : QStringLiteral("%1 %2").arg(name).arg(index + 1);
}

// The value passes through ShownText first, so line ends or control characters in it cannot break
// up the message.
void RefuseValue(const QString& kind, int index, const QString& child, const QString& value)
{
    Refuse(said("%1 的 %2“%3”不能用于此打印机，标签未打印。",
                "The %2 “%3” of %1 cannot be used with this printer; the label was not printed.")
               .arg(ObjectName(kind, index), child, ShownText(value)));
}

// Tells a missing child from an empty one: a missing child refuses the label, while an empty one
// returns an empty string for the caller to judge.
QString Child(const QDomElement& element, const QString& child, const QString& kind, int index)
{
    const QDomElement c = element.firstChildElement(child);
    if (c.isNull())
        Refuse(said("%1 缺少 %2，标签未打印。", "%1 has no %2; the label was not printed.")
                   .arg(ObjectName(kind, index), child));
    return c.text();
}

// A record is hidden only by "false" in any case; other content, even an empty element, counts as
// visible. A record without Visible is refused by Child.
bool IsHiddenRecord(const QDomElement& element, const QString& kind, int index)
{
    return Child(element, QStringLiteral("Visible"), kind, index).toLower() == QLatin1String("false");
}

// The throwing counterpart of LabelWholeMm: it returns only with a number that lies in the 16-bit
// range, so callers need no check of their own.
int WholeMm(const QDomElement& element, const QString& child, const QString& kind, int index)
{
    const QString text = Child(element, child, kind, index);
    if (!IsLabelNumber(text))
        Refuse(said("%1 的 %2“%3”不是数字，标签未打印。", "The %2 “%3” of %1 is not a number; the label was not printed.")
                   .arg(ObjectName(kind, index), child, text));
    return Checked16(RoundHalfEven(LabelNumber(text)), kind, index, child);
}

// Takes the value in 64 bits so that a product can be tested before it is narrowed.
int Checked16(qint64 value, const QString& kind, int index, const QString& child)
{
    if (value < -32768 || value > 32767)
        Refuse(said("%1 的 %2 超出打印范围，标签未打印。",
                    "The %2 of %1 lies outside what can be printed; the label was not printed.")
                   .arg(ObjectName(kind, index), child));
    return int(value);
}

// Millimetres are rounded to a whole number before the multiplication, so fractions do not reach
// the dots: with 12 dots per millimetre and no offset, 25.2 becomes 25 and gives 300. The range is
// tested both before and after the conversion.
int Dots(const QDomElement& element, const QString& child, int dotsPerMm, int offset, const QString& kind, int index)
{
    return Checked16(qint64(WholeMm(element, child, kind, index)) * dotsPerMm + offset, kind, index, child);
}

// Size is a number on the designer's size scale and not a length; WholeMm is used for its checks.
// Whether the number lies within 1 to 12 is not tested here but in ResidentFont.
int TextSize(const QDomElement& text, int index)
{
    return WholeMm(text, QStringLiteral("Size"), QStringLiteral("Text"), index);
}

// Speed and darkness come from the printer settings and not from a template object, so this
// message and the next send the user there instead of naming an object.
void RefuseSpeed(const QString& speed)
{
    Refuse(said("打印速度“%1”不能用于此打印机，请在标签打印机设置中重新选择，标签未打印。",
                "The print speed “%1” cannot be used with this printer; choose another in the label printer "
                "settings. The label was not printed.")
               .arg(speed));
}

void RefuseDarkness(const QString& darkness)
{
    Refuse(said("打印浓度“%1”不能用于此打印机，请在标签打印机设置中重新选择，标签未打印。",
                "The print darkness “%1” cannot be used with this printer; choose another in the label printer "
                "settings. The label was not printed.")
               .arg(darkness));
}

// Accepts an optional sign and one to three digits: "+05" gives 5, "8.5" and an empty text are
// refused. The printer's own darkness range is not tested here.
int Darkness(const QString& darkness)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,3}$"));
    if (!whole.match(darkness).hasMatch())
        RefuseDarkness(darkness);
    return darkness.toInt();
}

namespace {
// A successful status is not enough: a result without data, or with a width or height of zero,
// would give a graphic command that announces no dots, so it is refused as well.
void CheckBitmap(const BitmapResult& r, const QString& kind, int index)
{
    if (r.ok() && !r.scBuf.isEmpty() && r.iLenByteW > 0 && r.iLenbitH > 0)
        return;
    Refuse(said("%1 无法转换为点阵（%2），标签未打印。", "%1 cannot be turned into dots (%2); the label was not printed.")
               .arg(ObjectName(kind, index), r.detail.isEmpty() ? said("空白图像", "a blank image") : r.detail));
}
} // namespace

// Converts the picture shown for a record, scaled to the size it has in the designer. dotRows
// selects which converter runs. Whatever comes back has passed CheckBitmap, so callers can write
// it out directly.
BitmapResult PictureBitmap(const LabelGeneratorInput& input, int index, double scale, bool dotRows, bool darkIsOne)
{
    const QString kind = QStringLiteral("Picture");
    // input.pictures runs parallel to the picture records, so a record without an entry there has
    // nothing to measure.
    if (index >= int(input.pictures.size()))
        Refuse(said("%1 未显示，标签未打印。", "%1 is not shown; the label was not printed.").arg(ObjectName(kind, index)));
    const PictureMetrics& m = input.pictures[size_t(index)];
    // Has to precede the rates below, which divide by these sizes. The message depends on whether
    // the file itself is gone or is there but shows no picture.
    if (m.naturalWidthHiMetric <= 0 || m.naturalHeightHiMetric <= 0) {
        if (!m.path.isEmpty() && !QFileInfo(m.path).isFile())
            Refuse(said("无法找到", "Cannot find ") + m.path);
        Refuse(said("%1 未显示图片：%2，标签未打印。", "%1 shows no picture: %2; the label was not printed.")
                   .arg(ObjectName(kind, index), m.path));
    }
    // The display size is in twips and the natural size in hundredths of a millimetre. One inch
    // shown at its natural size is 1440 / 2540, about 0.567, and a scale of 3.5 makes that about
    // 1.98.
    const double xRate = double(m.displayWidthTwips) / double(m.naturalWidthHiMetric) * scale;
    const double yRate = double(m.displayHeightTwips) / double(m.naturalHeightHiMetric) * scale;
    BitmapResult r = dotRows ? input.bitmaps.ConvIMG2IMCDOT(m.path, xRate, yRate, 0, darkIsOne)
                             : input.bitmaps.ConvDotwren(m.path, xRate, yRate, darkIsOne);
    // The file can disappear between being measured and being converted, so the converter's own
    // finding is reported too.
    if (r.status == BitmapStatus::PictureMissing)
        Refuse(said("无法找到", "Cannot find ") + m.path);
    CheckBitmap(r, kind, index);
    return r;
}

// Draws the text in a fixed face, 黑体, at the given height. Only the height varies between calls
// for the same text, which lets FittedTextPicture reuse a picture by its height.
BitmapResult TextDots(const LabelGeneratorInput& input, int index, const QString& text, int height, bool darkIsOne)
{
    BitmapResult r = input.bitmaps.ConvTTF2IMCDOT(text, QStringLiteral("黑体"), height, 1, false, false, 0, darkIsOne);
    CheckBitmap(r, QStringLiteral("Text"), index);
    return r;
}

// The PCX form of the same drawing, with the same face and the same check but no choice of bit
// polarity.
BitmapResult TextPcx(const LabelGeneratorInput& input, int index, const QString& text, int height)
{
    BitmapResult r = input.bitmaps.ConvTTF2IMCPCX(text, QStringLiteral("黑体"), height, 1, false, false);
    CheckBitmap(r, QStringLiteral("Text"), index);
    return r;
}

// Height is points times factor, rounded, with 27 replaced by 26. At a factor of 3, a size of 9
// points would give 27 and is therefore drawn at 26.
int BitmapFontHeight(int size, double factor)
{
    const int h = int(RoundHalfEven(TextSizeToPoints(size) * factor));
    return h == 27 ? 26 : h;
}

// Returns the size to print at: the template's own when it fits the room, otherwise the largest
// smaller one that does. If none fits, the label is refused. widthAt may have side effects, and
// its last call before a normal return is for the size returned, which FittedTextPicture depends
// on.
int FitTextSize(int index, const QString& text, int size, int room, const std::function<int(int)>& widthAt)
{
    const int own = widthAt(size);
    if (own <= room)
        return size;
    // The designer's sizes of fewer points, the largest first (of two sizes of
    // the same points the lower number first: their resident fonts differ).
    std::vector<int> smaller;
    // Compared by points and not by size number, because two size numbers can stand for the same
    // points.
    for (int s = 1; s <= 12; ++s)
        if (TextSizeToPoints(s) < TextSizeToPoints(size))
            smaller.push_back(s);
    std::stable_sort(smaller.begin(), smaller.end(),
                     [](int a, int b) { return TextSizeToPoints(a) > TextSizeToPoints(b); });
    // The last of them is the least size, so a refusal gives the width there.
    int width = own;
    // Goes from large to small and stops at the first fit. When no smaller size exists, the loop
    // does not run and width keeps the value of the own size for the message.
    for (int s : smaller) {
        width = widthAt(s);
        if (width <= room)
            return s;
    }
    const QString name = ObjectName(QStringLiteral("Text"), index);
    const QString points = QString::number(TextSizeToPoints(kLeastTextSize));
    // Reached only when nothing fits; Refuse throws, so no size has to be returned. A text that
    // starts beyond the right edge has a negative room, which is shown as 0.
    Refuse((IsEnglish ? QStringLiteral("%1 “%2” is %3 dots wide even at the least size (%4 points) and does not fit "
                                       "the %5 dots of the label from its left edge; the label was not printed.")
                      : QStringLiteral("%1“%2”缩到最小的%4磅仍宽 %3 点，标签上从它的左边起只有 %5 点，放不下，标签未打印。"))
               .arg(name, ShownText(text), QString::number(width), points, QString::number(std::max(0, room))));
}

// Fits a text that is drawn as a picture: the width is found by rendering, and the picture of the
// chosen size is returned without drawing it again. It stays correct because FitTextSize measures
// the chosen size last.
BitmapResult FittedTextPicture(int index, const QString& text, int size, int room,
                               const std::function<int(int)>& heightOf,
                               const std::function<BitmapResult(int)>& render)
{
    BitmapResult picture;
    // No real height is -1, so the first measurement draws a picture.
    int drawnHeight = -1;
    FitTextSize(index, text, size, room, [&](int s) {
        const int height = heightOf(s);
        // Two sizes can come out at the same height, and their pictures would be identical, so the
        // one already drawn is used again.
        if (height != drawnHeight) {
            picture = render(height);
            drawnHeight = height;
        }
        // Rows consist of whole bytes, so the width counts in steps of eight: a picture of 45
        // bytes takes 360 dots.
        return picture.iLenByteW * 8;
    });
    return picture;
}

// Makes a text fit for a one-line message; it is not meant for printed data. "A\r\nB" becomes
// "A↵B", and a tab becomes a space.
QString ShownText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            out += QChar(0x21B5); // ↵
            // Skips the line feed of a pair, so that CR LF shows one mark and not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            out += c < 0x20 || c == 0x7F ? QChar(u' ') : text[i];
        }
    }
    return out;
}

// The one conversion from command text to the bytes sent. A Chinese character takes two bytes in
// GBK, so the length of the result can differ from that of the text.
QByteArray Ansi(const QString& text)
{
    return GbkEncode(text);
}

// Covers the codes below 0x20, which include tab and line ends, and 0x7F. An empty text has none.
bool HasControl(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Collects the direct children in document order. A template without the list gives an empty
// result, because looking for children of a null element finds none.
QList<QDomElement> Records(const LabelTemplate& document, const QString& listTag, const QString& tag)
{
    QList<QDomElement> out;
    const QDomElement list = document.root().firstChildElement(listTag);
    for (QDomElement e = list.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        out.append(e);
    return out;
}

// Gathers the records once for a generator run. It refuses a template without a Label, so
// generators can read r.label without testing it.
LabelRecords::LabelRecords(const LabelTemplate& document)
    : document(document),
      label(document.label()),
      pictures(document.records(ObjectKind::Picture)),
      texts(document.records(ObjectKind::Text)),
      barcodes(document.records(ObjectKind::Barcode))
{
    if (label.isNull())
        Refuse(said("标签模板缺少 Label，标签未打印。", "The label template has no Label; the label was not printed."));
}

int NarrowBar(const QDomElement& barcode, const QString& type, int index)
{
    // A barcode without Dimension is allowed and gets a default by type, which is why this is
    // tested before Child, which would refuse it.
    if (barcode.firstChildElement(QStringLiteral("Dimension")).isNull())
        return type == QLatin1String("Code39") ? 1 : 2;
    static const QHash<QString, int> widths{{"0.12", 1}, {"0.25", 2}, {"0.38", 3}, {"0.50", 4}};
    const QString kind = QStringLiteral("Barcode");
    const QString dim = Child(barcode, QStringLiteral("Dimension"), kind, index);
    // The text must match exactly: "0.50" gives 4, but "0.5" is refused, because there is no
    // numeric fallback here.
    if (!widths.contains(dim))
        RefuseValue(kind, index, QStringLiteral("Dimension"), dim);
    return widths.value(dim);
}

// The order of the result is fixed, since callers unpack it by position: start x, start y, end x,
// end y, thickness. The offset is added to all five values, the thickness included.
std::array<int, 5> BoxDots(const QDomElement& box, int index, int dotsPerMm, int offset)
{
    const QString kind = QStringLiteral("Box");
    std::array<int, 5> out{};
    const char* const children[] = {"StartX", "StartY", "EndX", "EndY", "Thickness"};
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = Dots(box, QLatin1String(children[k]), dotsPerMm, offset, kind, index);
    return out;
}

// The last two values are lengths and not an end point, and they get the offset as well: 10 at 8
// dots per millimetre with an offset of 1 gives 81.
std::array<int, 4> LineDots(const QDomElement& line, int index, int dotsPerMm, int offset)
{
    const QString kind = QStringLiteral("Line");
    std::array<int, 4> out{};
    const char* const children[] = {"StartX", "StartY", "LengthX", "LengthY"};
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = Dots(line, QLatin1String(children[k]), dotsPerMm, offset, kind, index);
    return out;
}

// fonts must point to twelve entries, one per size, with size 1 in the first. The check protects
// the array access below. With the EPL2 table, size 5 gives "1,2,2".
QLatin1String ResidentFont(const ResidentFontEntry* fonts, int size, int index)
{
    if (size < 1 || size > 12)
        RefuseValue(QStringLiteral("Text"), index, QStringLiteral("Size"), QString::number(size));
    return QLatin1String(fonts[size - 1].command);
}

namespace {
// The advance widths of the printers' proportional face, Helvetica, for the
// characters 0x20 to 0x7E in thousandths of an em (its published metrics).
// ZPL's font 0 is a condensed Helvetica: these run a little wider than it
// prints, so a measured text is never cut.
constexpr short kHelveticaAdvance[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // P to _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // ` to o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,      // p to ~
};
} // namespace

int ResidentTextWidth(const ResidentFontEntry* fonts, int size, const QString& text)
{
    // Clamps instead of refusing, so that a bad size cannot read outside the table; rejecting such
    // a size is left to ResidentFont.
    const ResidentFontEntry& f = fonts[qBound(1, size, 12) - 1];
    // Without an em width the font has a fixed pitch, and each character takes the same room:
    // seven characters of 12 dots make 84.
    if (f.dotsPerEm <= 0)
        return int(std::ceil(f.dotsPerChar * double(text.size())));
    // Summed in whole thousandths and rounded up once at the end, so no error builds up over a
    // long text. "A1" is 667 + 556 = 1223, which at 40 dots per em is 48.92 and counts as 49 dots.
    qint64 thousandths = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // What the code page cannot hold prints as "?"; a control character has no width.
        thousandths += u >= 0x20 && u <= 0x7E ? kHelveticaAdvance[u - 0x20]
                       : u < 0x20                ? 0
                                                 : kHelveticaAdvance['?' - 0x20];
    }
    return int(std::ceil(double(thousandths) * f.dotsPerEm / 1000.0));
}

// The speed is looked up as text and not as a number, so "50.80" does not match "50.8".
// RefuseSpeed throws, which is why the iterator can be used below without another test.
QString SpeedCode(const QHash<QString, QString>& table, const QString& speed)
{
    const auto it = table.find(speed);
    if (it == table.end())
        RefuseSpeed(speed);
    return it.value();
}

} // namespace gen
} // namespace temvora::labels
