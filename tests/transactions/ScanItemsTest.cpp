// The scan-file reader: items end at commas and line ends, quotes keep commas,
// blanks around an item drop, an empty item keeps its place while blank lines
// hold none, GBK text decodes, records of n items refuse a file that ends inside
// one, and counts are not 16-bit.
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
        {"line of blanks", "a\r\n \t \r\nb", {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"empty items", "a,,b\r\n, c ,\r\n\"\"", {QStringLiteral("a"), QString(), QStringLiteral("b"), QString(), QStringLiteral("c"), QString(), QString()}, true},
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
        // Records of one item read straight into one text hold the same items.
        const ScanRecords records = ReadScanRecords(c.bytes, 1);
        QStringList items;
        for (qsizetype r = 0; r < records.size(); ++r)
            items << records.record(r);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(records.ok(), c.ok) << c.name;
    }
}

// Records read straight from the bytes are the file's items n to a record,
// quoted items (after the text they are cut from) and the cut last record included.
TEST(ScanItemsTest, RecordsReadStraightAsGrouped)
{
    const QByteArray files[] = {
        "\"a,1\",x\r\nb,\"\"\"2\"\"\",y\r\n",
        GbkEncode(QStringLiteral("DN1,行政部,张三,2026-12-16\r\n\r\nDN2,,\"李 四\",2026-12-17\r\n")),
        "a,1,x\r\nb,2\r\n",
        "a,\"1,x\r\nb",
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        for (int n : {3, 4}) {
            const ScanItems items = ReadScanItems(bytes);
            const ScanRecords straight = ReadScanRecords(bytes, n);
            EXPECT_EQ(straight.ok(), items.ok() && items.count() % n == 0);
            ASSERT_EQ(straight.size(), items.count() / n);
            for (qsizetype r = 0; r < straight.size(); ++r) {
                const QStringList expected = items.items.mid(r * n, n);
                EXPECT_EQ(straight.record(r), expected);
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ(straight.at(r, k), expected.at(k));
            }
        }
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

    const ScanRecords whole = ReadScanRecords("a,1,x\r\nb,2,y\r\n", 3);
    EXPECT_TRUE(whole.ok());
    ASSERT_EQ(whole.size(), 2);
    EXPECT_EQ(whole.record(1), (QStringList{QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("y")}));
    const ScanRecords cut = ReadScanRecords("a,1,x\r\nb,2\r\n", 3);
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(cut.size(), 1);
}

TEST(ScanItemsTest, AnEmptyFieldKeepsTheLaterRecordsInPlace)
{
    const QByteArray returns = GbkEncode(QStringLiteral("DN00000011,行政部,张三,2026-12-16\r\n"
                                                        "DN00000012,行政部,,2026-12-17\r\n"
                                                        "DN00000013,,李四,2026-12-18\r\n\r\n"));
    const ScanRecords whole = ReadScanRecords(returns, 4);
    EXPECT_TRUE(whole.ok()) << whole.error.toStdString();
    ASSERT_EQ(whole.size(), 3);
    EXPECT_EQ(whole.record(1), (QStringList{QStringLiteral("DN00000012"), QStringLiteral("行政部"), QString(),
                                             QStringLiteral("2026-12-17")}));
    EXPECT_EQ(whole.at(2, 2), QStringLiteral("李四"));

    const ScanRecords cut =
        ReadScanRecords(GbkEncode(QStringLiteral("DN00000011,行政部,张三,2026-12-16\r\nDN00000012,行政部\r\n")), 4);
    EXPECT_EQ(cut.error, QStringLiteral("扫描文件在一条记录中间结束！"));
    EXPECT_EQ(cut.size(), 1);

    // A file of one barcode per item: an empty item scans nothing.
    EXPECT_EQ(ReadScanItems("BC1,,BC2\r\n").filled(), (QStringList{QStringLiteral("BC1"), QStringLiteral("BC2")}));
}
