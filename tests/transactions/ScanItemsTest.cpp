// The scan-file reader: items end at commas and line ends, quotes keep commas,
// blanks around an item and empty items drop, GBK text decodes, records of n
// items refuse a file that ends inside one, and counts are not 16-bit.
#include "core/Gbk.h"
#include "transactions/common/ScanItems.h"

#include <gtest/gtest.h>

using namespace temvora;

TEST(ScanItemsTest, ItemsAsTheTerminalWritesThem)
{
    const struct { const char* name; QByteArray bytes; QStringList items; bool ok; } cases[] = {
        {"comma", "a,b", {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"quoted comma", "\"a,b\"\r\nc", {QStringLiteral("a,b"), QStringLiteral("c")}, true},
        {"blank line", "a\r\n\r\nb\r\n", {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"blanks around", "  a  ,\tb \n \"  c \" ", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("  c ")}, true},
        {"lone CR and LF", "a\rb\nc", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, true},
        {"GBK", GbkEncode(QStringLiteral("资产001,设备")), {QStringLiteral("资产001"), QStringLiteral("设备")}, true},
        {"open quote", "a,\"b", {QStringLiteral("a")}, false},
        {"empty", "", {}, true},
    };
    for (const auto& c : cases) {
        const ScanItems got = ReadScanItems(c.bytes);
        EXPECT_EQ(got.items, c.items) << c.name;
        EXPECT_EQ(got.ok(), c.ok) << c.name;
    }
}

TEST(ScanItemsTest, ManyItemsAndRecordsOfN)
{
    QByteArray big;
    for (int i = 0; i < 40000; ++i)
        big += "BC" + QByteArray::number(i) + (i % 2 ? "\r\n" : ",");
    const ScanItems items = ReadScanItems(big);
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items.count(), 40000);
    EXPECT_EQ(items.items.last(), QStringLiteral("BC39999"));

    const ScanRecords whole = GroupScanRecords(ReadScanItems("a,1,x\r\nb,2,y\r\n"), 3);
    EXPECT_TRUE(whole.ok());
    ASSERT_EQ(whole.records.size(), 2u);
    EXPECT_EQ(whole.records[1], (QStringList{QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("y")}));
    const ScanRecords cut = GroupScanRecords(ReadScanItems("a,1,x\r\nb,2\r\n"), 3);
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(cut.records.size(), 1u);
}
