// Fixed-width GBK fields: the byte layouts of every terminal file rest on them.
#include "GbkChecker.h"
#include "core/Gbk.h"
#include "terminal/FixedFields.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(FixedFields, FixLenBPadsAndCutsOnACharacterBoundary)
{
    struct Case { QString text; int width; QString expected; };
    const Case cases[] = {
        {QString(), 10, QStringLiteral("          ")},
        {QStringLiteral("ABCDE"), 5, QStringLiteral("ABCDE")},
        {QStringLiteral("  A "), 6, QStringLiteral("  A   ")},                  // not trimmed
        {QStringLiteral("固定资产"), 7, QStringLiteral("固定资 ")},
        {QStringLiteral("固定资产"), 6, QStringLiteral("固定资")},
        {QStringLiteral("AB资产"), 3, QStringLiteral("AB ")},
        // Extension-range characters (trail bytes below 0xA0) keep the walk in step.
        {QStringLiteral("喆镕堃喆"), 7, QStringLiteral("喆镕堃 ")},
        {QStringLiteral("A喆镕堃"), 6, QStringLiteral("A喆镕 ")},
        {QStringLiteral("堃") + QString(25, QChar(u'镕')), 50, QStringLiteral("堃") + QString(24, QChar(u'镕'))},
        {QStringLiteral("A") + QString(25, QChar(u'镕')), 50, QStringLiteral("A") + QString(24, QChar(u'镕')) + QStringLiteral(" ")},
    };
    for (const Case& c : cases) {
        const QString got = FixLenB(c.text, c.width);
        EXPECT_EQ(got, c.expected) << c.text.toStdString() << " @" << c.width;
        EXPECT_EQ(GbkEncode(got).size(), c.width) << c.text.toStdString();
    }
}

TEST(FixedFields, CutLenBModesWhereACharacterWouldSplit)
{
    const QString text = QStringLiteral("AB资产");
    EXPECT_EQ(GbkEncode(CutLenB(text, 3, 0)).size(), 3);
    EXPECT_TRUE(CutLenB(text, 3, 0).startsWith(QStringLiteral("AB")));
    EXPECT_EQ(CutLenB(text, 3, 1), QStringLiteral("AB资"));
    EXPECT_EQ(CutLenB(text, 3, 2), QStringLiteral("AB"));
    EXPECT_EQ(CutLenB(text, 3, 3), QStringLiteral("AB "));
    EXPECT_EQ(CutLenB(text, 3, 7), QString());
    // No split: every mode gives the first n bytes; a short text stays whole.
    for (int mode : {0, 1, 2, 3}) {
        EXPECT_EQ(CutLenB(text, 4, mode), QStringLiteral("AB资"));
        EXPECT_EQ(CutLenB(text, 20, mode), text);
    }
    // 镕 is 0xE9 0x95: the old walk flipped on 0xE9 only and took 镕 for a lead byte
    // plus an ASCII byte, which put the cut inside the next character.
    EXPECT_EQ(CutLenB(QStringLiteral("镕资产"), 4, 3), QStringLiteral("镕资"));
}

TEST(FixedFields, FixLenTrimsThenFillsExactlyTheWidth)
{
    struct Case { QString text; int width; QString expected; };
    const Case cases[] = {
        {QStringLiteral("  张三  "), 8, QStringLiteral("张三    ")},
        {QStringLiteral("A001"), 10, QStringLiteral("A001      ")},
        {QStringLiteral("ABCDEFGHIJKL"), 10, QStringLiteral("ABCDEFGHIJ")},
        // A five-character name no longer runs 2 bytes past an 8-byte field.
        {QStringLiteral("欧阳喆镕堃"), 8, QStringLiteral("欧阳喆镕")},
        {QStringLiteral("A欧阳喆镕"), 8, QStringLiteral("A欧阳喆 ")},
        {QStringLiteral("\t"), 3, QStringLiteral("\t  ")},              // only blanks are trimmed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixLen(c.text, c.width), c.expected) << c.text.toStdString();
        EXPECT_EQ(GbkEncode(FixLen(c.text, c.width)).size(), c.width);
    }
}

TEST(FixedFields, LeftByWidthKeepsTheCharacterThatCrossesTheLimit)
{
    EXPECT_EQ(LeftByWidth(QStringLiteral("固定资"), 10), QStringLiteral("固定资"));
    EXPECT_EQ(LeftByWidth(QStringLiteral("固定资产卡片"), 10), QStringLiteral("固定资产卡"));
    EXPECT_EQ(LeftByWidth(QStringLiteral("ABCD资产"), 5), QStringLiteral("ABCD资"));
    EXPECT_EQ(LeftByWidth(QStringLiteral("ABC"), 0), QStringLiteral("A"));
}

TEST(FixedFields, AssetLineIsNineFieldsOf172BytesReadableByAnotherDecoder)
{
    TerminalAssetLine line;
    line.fAssetID = FixLenB(QStringLiteral("1001"), 10);
    line.fBarcode = FixLenB(QStringLiteral("ZC0001"), 20);
    line.fModSpec = FixLenB(QStringLiteral("联想笔记本电脑喆镕堃") + QString(30, QChar(u'堃')), 50);
    line.fSerial = FixLenB(QStringLiteral("SN-1"), 20);
    line.fKeeperName = FixLenB(QStringLiteral("王喆"), 20);
    line.fStoreSiteName = FixLenB(QStringLiteral("三楼机房"), 20);
    line.fDepartName = FixLenB(QStringLiteral("信息部"), 20);
    line.fOrderDate = FixLenB(QStringLiteral("2024-01-05"), 10);
    line.fFixYears = FixLenB(QStringLiteral("5"), 2);
    const QString joined = JoinFields9(line);
    const auto file = test::ReadGbkBytes(GbkEncode(joined) + "\r\n");
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_TRUE(file.lines[0].ok);
    EXPECT_EQ(file.lines[0].bytes, 172);
    EXPECT_EQ(file.lines[0].text, joined);
    EXPECT_TRUE(joined.startsWith(QStringLiteral("1001      ZC0001")));
}
