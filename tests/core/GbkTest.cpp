// GBK lengths, cuts and padding: fixed-width fields must never split a character.
#include "core/Gbk.h"

#include <gtest/gtest.h>
#include <iconv.h>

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

// The table is made a row at a time; each pair must still read as the system's
// own converter reads it alone, an undefined pair as "?", and every defined
// character must encode back to a pair that reads as itself.
TEST(Gbk, EveryPairReadsAsTheSystemConverterReadsItAlone)
{
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    ASSERT_NE(cd, iconv_t(-1));
    int defined = 0;
    int differing = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            char in[2] = {char(lead), char(trail)};
            char16_t out[2] = {};
            char* ip = in;
            char* op = reinterpret_cast<char*>(out);
            size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool one = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0 && ol == sizeof out - 2;
            const QByteArray pair(in, 2);
            const QString expected = one ? QString(QChar(out[0])) : QStringLiteral("?");
            const QString read = GbkDecode(pair);
            if (read != expected) {
                if (++differing <= 5)
                    ADD_FAILURE() << std::hex << lead << " " << trail << ": " << read.toStdString();
                continue;
            }
            if (one) {
                ++defined;
                EXPECT_EQ(GbkDecode(GbkEncode(read)), read) << std::hex << lead << " " << trail;
            }
        }
    }
    iconv_close(cd);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(defined, 20000); // GBK defines 21,886 pairs
}
