// Pinyin initials by GBK code: every range of the first level at both of its ends,
// the first level's limits, and characters that give no letter.
#include "controls/PinyinInitials.h"
#include "controls/uclKeeperSelect.h"
#include "core/Gbk.h"

#include <gtest/gtest.h>

namespace temvora {
namespace {

QString charOf(int code)
{
    QByteArray bytes;
    bytes.append(char(code >> 8)).append(char(code & 0xFF));
    const QString s = GbkDecode(bytes);
    EXPECT_EQ(s.size(), 1) << std::hex << code;
    return s;
}

struct RangeCase {
    const char* letter;
    int first;   // code of the range's boundary character
    int last;    // code of the range's last character
};

// The ranges, each from its boundary character to the character before the next.
const RangeCase kRanges[] = {
    {"A", 0xB0A1, 0xB0C4}, {"B", 0xB0C5, 0xB2C0}, {"C", 0xB2C1, 0xB4ED}, {"D", 0xB4EE, 0xB6E9},
    {"E", 0xB6EA, 0xB7A1}, {"F", 0xB7A2, 0xB8C0}, {"G", 0xB8C1, 0xB9FD}, {"H", 0xB9FE, 0xBBF6},
    {"J", 0xBBF7, 0xBFA5}, {"K", 0xBFA6, 0xC0AB}, {"L", 0xC0AC, 0xC2E7}, {"M", 0xC2E8, 0xC4C2},
    {"N", 0xC4C3, 0xC5B5}, {"O", 0xC5B6, 0xC5BD}, {"P", 0xC5BE, 0xC6D9}, {"Q", 0xC6DA, 0xC8BA},
    {"R", 0xC8BB, 0xC8F5}, {"S", 0xC8F6, 0xCBF9}, {"T", 0xCBFA, 0xCDD9}, {"W", 0xCDDA, 0xCEF3},
    {"X", 0xCEF4, 0xD1B8}, {"Y", 0xD1B9, 0xD4D0}, {"Z", 0xD4D1, 0xD7F9},
};

TEST(PinyinInitials, BoundaryCharactersHaveTheTableCodes)
{
    const QString boundaries = QStringLiteral("啊芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝");
    ASSERT_EQ(boundaries.size(), 23);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(GbkCode(boundaries[i]), kRanges[i].first) << kRanges[i].letter;
    EXPECT_EQ(GbkCode(QChar(u'座')), 0xD7F9);
}

TEST(PinyinInitials, EveryRangeAtBothEnds)
{
    for (const RangeCase& r : kRanges) {
        EXPECT_EQ(PinyinInitials(charOf(r.first)), QLatin1String(r.letter)) << std::hex << r.first;
        EXPECT_EQ(PinyinInitials(charOf(r.last)), QLatin1String(r.letter)) << std::hex << r.last;
        // One character into the range as well, to catch an off-by-one boundary.
        const int second = (r.first & 0xFF) == 0xFE ? r.first + 0x100 - 0xFE + 0xA1 : r.first + 1;
        EXPECT_EQ(PinyinInitials(charOf(second)), QLatin1String(r.letter)) << std::hex << second;
    }
}

TEST(PinyinInitials, CharactersOutsideTheFirstLevelGiveNothing)
{
    struct Case {
        QString text;
        const char* why;
    };
    const Case cases[] = {
        {charOf(0xA1A1), "a double-byte symbol before 啊 (full-width space)"},
        {charOf(0xB0A0), "the GBK extension character just before 啊"},
        {charOf(0xD8A1), "the first character of the second level"},
        {charOf(0xF7FE), "the last character of the second level"},
        {QStringLiteral("喆"), "a GBK extension character"},
        {QStringLiteral("堃"), "a GBK extension character"},
        {QStringLiteral("镕"), "a GBK extension character"},
        {QStringLiteral("😀"), "a character GBK cannot hold"},
        {QStringLiteral("é"), "a Latin letter with a mark"},
        {QStringLiteral("Zhang3"), "Latin letters and digits"},
        {QStringLiteral(""), "the empty text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials(c.text), QString()) << c.why;
}

TEST(PinyinInitials, NamesAsTheTypeAheadSeesThem)
{
    struct Case {
        QString name;
        QString initials;
    };
    const Case cases[] = {
        {QStringLiteral("张三"), QStringLiteral("ZS")},
        {QStringLiteral("李小龙"), QStringLiteral("LXL")},
        {QStringLiteral("[空]"), QStringLiteral("K")},     // the Chinese blank entry
        {QStringLiteral("[Temp]"), QStringLiteral("")},    // the English one
        {QStringLiteral("周a"), QStringLiteral("Z")},      // a Z character then a Latin letter
        {QStringLiteral("座机王"), QStringLiteral("ZJW")}, // 座 is the last first-level character
        {QStringLiteral("喆王"), QStringLiteral("W")},     // the rarer character is left out
        {QStringLiteral("王 二"), QStringLiteral("WE")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials(c.name), c.initials) << c.name.toStdString();
}

TEST(PinyinInitials, TheKeeperPickerOffersTheSameInitials)
{
    uclKeeperSelect picker;
    EXPECT_EQ(picker.GetPy(QStringLiteral("刘德华")), QStringLiteral("LDH"));
}

} // namespace
} // namespace temvora
