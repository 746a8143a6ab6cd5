// The first level of GB2312 (B0A1..D7F9) is sorted by pinyin, so the initial of
// a character is found by the range its code falls in. The ranges open at the
// classic boundary characters 啊芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝;
// there are no syllables beginning with I, U or V.
#include "controls/PinyinInitials.h"

#include "core/Gbk.h"

#include <array>

namespace temvora {

namespace {

struct Range {
    int from;   // GBK code of the boundary character
    char letter;
};

constexpr std::array<Range, 23> kRanges{{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};

// 座 (D7F9) is the last character of the first level and reads zuò, so the Z
// range includes it.
constexpr int kLastFirstLevel = 0xD7F9;

} // namespace

QChar PinyinInitialOfCode(int code)
{
    if (code < kRanges.front().from || code > kLastFirstLevel)
        return {};
    char letter = kRanges.front().letter;
    for (const Range& r : kRanges) {
        if (code < r.from)
            break;
        letter = r.letter;
    }
    return QChar(QLatin1Char(letter));
}

QString PinyinInitials(const QString& text)
{
    QString out;
    for (QChar c : text) {
        const QChar letter = PinyinInitialOfCode(GbkCode(c));
        if (!letter.isNull())
            out.append(letter);
    }
    return out;
}

} // namespace temvora
