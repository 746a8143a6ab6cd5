/*
 * Fits text into fields measured in GBK bytes, not in characters. FixLen trims blanks and passes
 * the rest to FixLenB, while CutLenB cuts the encoded bytes and LeftByWidth adds up widths
 * character by character. The joined record relies on its fields having been padded beforehand.
 */
#include "terminal/FixedFields.h"

#include "core/Gbk.h"

#include <algorithm>

namespace temvora {

QString FixLenB(const QString& text, int width)
{
    if (width <= 0)
        return QString();
    return GbkPad(text, width);
}

QString CutLenB(const QString& text, int width, int mode)
{
    if (width <= 0)
        return QString();
    const QByteArray bytes = GbkEncode(text);
    if (bytes.size() <= width)
        return text;
    // Walk whole characters: a lead byte 0x81..0xFE takes its trail byte with it,
    // so the characters of the extension ranges (trail below 0xA0) stay in step.
    int at = 0;
    // Example: "A中B" is 41 D6 D0 42. With width 2 the walk stops at 1, since the next character
    // would end at 3. Mode 0 then keeps two bytes, mode 1 gives "A中", mode 2 "A" and mode 3 "A"
    // with a blank.
    while (at < width) {
        const quint8 b = quint8(bytes[at]);
        const int size = (b >= 0x81 && b <= 0xFE && at + 1 < bytes.size()) ? 2 : 1;
        if (at + size > width)
            break;
        at += size;
    }
    if (at == width)
        return GbkDecode(bytes.left(width));
    // bytes[width - 1] is the first byte of a character that the cut would split.
    switch (mode) {
    case 0:
        return GbkDecode(bytes.left(width));
    case 1:
        return GbkDecode(bytes.left(width + 1));
    case 2:
        return GbkDecode(bytes.left(width - 1));
    case 3:
        return GbkDecode(bytes.left(width - 1)) + QLatin1Char(' ');
    default:
        return QString();
    }
}

// Only the blank itself is trimmed, at both ends; tabs and other white space stay.
QString FixLen(const QString& text, int width)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return FixLenB(text.mid(from, to - from), width);
}

QString LeftByWidth(const QString& text, int width)
{
    int reached = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype end = i + 1;
        // A surrogate pair is measured and kept as one character, as neither half can be encoded
        // alone.
        if (text.at(i).isHighSurrogate() && end < text.size() && text.at(end).isLowSurrogate())
            ++end;
        reached += GbkLength(text.mid(i, end - i));
        i = end - 1;
        if (reached >= width)
            return text.left(end);
    }
    return text;
}

QString TerminalFieldText(const QString& text)
{
    const auto control = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    };
    if (std::none_of(text.cbegin(), text.cend(), control))
        return text;
    QString out = text;
    for (QChar& c : out)
        if (control(c))
            c = QLatin1Char(' ');
    return out;
}

QString JoinFields9(const TerminalAssetLine& line)
{
    // The order fixes the byte positions: with the declared widths fBarcode starts at byte 10,
    // fModSpec at 30 and fFixYears at 170. No width is checked here.
    return line.fAssetID + line.fBarcode + line.fModSpec + line.fSerial + line.fKeeperName
        + line.fStoreSiteName + line.fDepartName + line.fOrderDate + line.fFixYears;
}

} // namespace temvora
