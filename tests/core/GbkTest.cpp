// GBK lengths, cuts and padding: fixed-width fields must never split a character.
#include "core/Gbk.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(Gbk, RoundTripAndLength)
{
    const QString s = QStringLiteral("资产A1");
    const QByteArray b = GbkEncode(s);
    EXPECT_EQ(b.size(), 6);
    EXPECT_EQ(GbkDecode(b), s);
    EXPECT_EQ(GbkLength(s), 6);
    EXPECT_EQ(GbkLength(QStringLiteral("\r\n")), 2);
    // Extension-range characters (lead bytes below 0xA1) are double-byte too.
    EXPECT_EQ(GbkLength(QStringLiteral("喆镕堃")), 6);
    EXPECT_EQ(GbkDecode(GbkEncode(QStringLiteral("喆镕堃"))), QStringLiteral("喆镕堃"));
}

TEST(Gbk, UnencodableCharactersBecomeOneQuestionMark)
{
    // A Korean syllable and an emoji (outside the BMP) have no GBK form.
    const QString s = QStringLiteral("A한") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("B");
    EXPECT_EQ(GbkEncode(s), QByteArray("A??B"));
    EXPECT_EQ(GbkLength(s), 4);
}

TEST(Gbk, CutsNeverSplitACharacter)
{
    const QString name = QStringLiteral("固定资产卡");  // five characters, ten bytes
    struct Case { int bytes; QString left; };
    const Case cases[] = {
        {8, QStringLiteral("固定资产")},
        {9, QStringLiteral("固定资产")},
        {10, name},
        {1, QString()},
        {0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GbkLeft(name, c.bytes), c.left) << c.bytes;
    EXPECT_EQ(GbkLeft(QStringLiteral("ab资产"), 3), QStringLiteral("ab"));
}

TEST(Gbk, FixedWidthIsExact)
{
    for (int width : {1, 3, 8, 9, 12, 20}) {
        EXPECT_EQ(GbkFixed(QStringLiteral("固定资产卡"), width).size(), width) << width;
        EXPECT_EQ(GbkFixed(QStringLiteral("ab"), width).size(), width) << width;
    }
    EXPECT_EQ(GbkPad(QStringLiteral("固定资产卡"), 9), QStringLiteral("固定资产 "));
    EXPECT_EQ(GbkPad(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
}

TEST(Gbk, DecodeRepairsBrokenBytes)
{
    // An orphan lead byte at the end and a bad trail byte each give "?".
    EXPECT_EQ(GbkDecode(QByteArray("A\xB0")), QStringLiteral("A?"));
    EXPECT_EQ(GbkDecode(QByteArray("\xB0\x20Z")), QStringLiteral("? Z"));
    EXPECT_TRUE(GbkHasDoubleByte(QStringLiteral("a资")));
    EXPECT_FALSE(GbkHasDoubleByte(QStringLiteral("abc")));
}
