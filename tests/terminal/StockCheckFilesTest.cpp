// The stock-check terminal files and the comparison, without a database: the
// widths of Assets.txt and CheckBase.txt read back by Python's GBK codec, the scan
// reader cutting by position, and the comparison's marking, surplus and proposal.
#include "GbkChecker.h"
#include "terminal/StockCheckCompare.h"
#include "terminal/StockCheckFiles.h"
#include "terminal/TerminalLists.h"
#include "core/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

QByteArray gbk(const QString& text)
{
    // Written from the code table, so the scan bytes are not made by the reader's own codec.
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        // The few double-byte characters the cases use, from the GB2312 table.
        static const QHash<QChar, QByteArray> table{{QChar(u'仓'), QByteArray("\xb2\xd6")},
                                                    {QChar(u'库'), QByteArray("\xbf\xe2")},
                                                    {QChar(u'盘'), QByteArray("\xc5\xcc")}};
        out += table.value(c, QByteArray("?"));
    }
    return out;
}

} // namespace

TEST(StockCheckFiles, AssetLinesAre172GbkBytesWithIsoDatesWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString name50 = QString(25, QChar(u'镕'));             // exactly 50 bytes
    const QString name51 = QStringLiteral("A") + QString(25, QChar(u'堃')); // 51: cut to 49 and a blank
    const std::vector<QVariantList> values{
        {QStringLiteral("0000000001"), QStringLiteral("BC,001"), name50, QStringLiteral("S1"), QVariant(),
         QStringLiteral("一号仓库"), QStringLiteral("信息部"), QDate(2024, 3, 7), 5.0},
        {QStringLiteral("0000000002"), QStringLiteral("BC002"), name51, QVariant(), QStringLiteral("张三"), QVariant(),
         QVariant(), QDateTime(QDate(2023, 12, 31), QTime(0, 0)), QStringLiteral("8.00")},
        {QStringLiteral("0000000003"), QStringLiteral("BC003"), QStringLiteral("x"), QVariant(), QVariant(), QVariant(),
         QVariant(), QStringLiteral("2022-01-02 00:00:00"), 2.5}};
    std::vector<TerminalAssetLine> lines;
    QByteArray direct;
    for (const QVariantList& v : values) {
        lines.push_back(StockCheckAssetLine(v));
        AppendStockCheckAssetBytes(v, direct);
    }
    const test::GbkFile file = test::ReadGbkBytes(StockCheckAssetsBytes(lines));
    const test::GbkFile written = test::ReadGbkBytes(direct); // the file writer's own path
    QLocale::setDefault(previous);
    ASSERT_TRUE(written.readable);
    ASSERT_EQ(written.lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(written.lines[i].bytes, 172);
        EXPECT_EQ(written.lines[i].text, file.lines.size() > i ? file.lines[i].text : QString());
    }
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    EXPECT_TRUE(file.endsWithCrLf);
    ASSERT_EQ(file.lines.size(), 3u);
    for (const test::GbkLine& line : file.lines) {
        EXPECT_TRUE(line.ok);
        EXPECT_EQ(line.bytes, 172);
    }
    // Byte positions as the terminal reads them: the first line is all single-byte
    // before the name, so characters and bytes agree up to byte 30.
    const QString first = file.lines[0].text;
    EXPECT_EQ(first.left(10), QStringLiteral("0000000001"));
    EXPECT_EQ(first.mid(10, 20), QStringLiteral("BC,001").leftJustified(20));
    EXPECT_EQ(first.mid(30, 25), name50); // 50 bytes, no blank added
    EXPECT_EQ(first.mid(55, 20), QStringLiteral("S1").leftJustified(20));
    EXPECT_EQ(first.mid(75, 20), QString(20, QLatin1Char(' '))); // a Null keeper
    EXPECT_TRUE(first.endsWith(QStringLiteral("2024-03-075 ")));
    EXPECT_EQ(file.lines[1].text.mid(30, 26), QStringLiteral("A") + QString(24, QChar(u'堃')) + QStringLiteral(" "));
    EXPECT_TRUE(file.lines[1].text.endsWith(QStringLiteral("2023-12-318 ")));
    EXPECT_TRUE(file.lines[2].text.endsWith(QStringLiteral("2022-01-022.")));
}

TEST(StockCheckFiles, BaseLineIs85BytesThenAnEmptyLine)
{
    const QString title = QStringLiteral("A") + QString(15, QChar(u'盘')); // 31 bytes: cut to 29 and a blank
    const test::GbkFile file =
        test::ReadGbkBytes(StockCheckBaseBytes(title, QStringLiteral("2026-12-17"), QStringLiteral("季度")));
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_EQ(file.lines[0].bytes, 85);
    EXPECT_EQ(file.lines[1].bytes, 0);
    EXPECT_EQ(file.lines[0].text, QStringLiteral("A") + QString(14, QChar(u'盘')) + QStringLiteral(" ")
                                      + QStringLiteral("2026-12-172026-12-17") + QStringLiteral("季度").leftJustified(28)
                                      + QStringLiteral("   10"));
}

// A line break or a tab in a name would cut its record in two on the terminal,
// which reads its files a line at a time by byte position: every field holds a
// blank in its place, so each file has one line a record, each at its width.
TEST(StockCheckFiles, ControlCharactersInAFieldBecomeBlanksAndEveryRecordStaysOneLine)
{
    const QString hostile = QStringLiteral("笔记本\r\n电脑\t14寸\n");   // CR LF, TAB and a lone LF
    const QString blanked = QStringLiteral("笔记本  电脑 14寸 ");
    const QVariantList asset{QStringLiteral("0000000005"), QStringLiteral("BJ\t05"), hostile, QStringLiteral("S\r1"),
                             QStringLiteral("张\n三"), QStringLiteral("一号\r\n仓库"), QStringLiteral("信息\x7f部"),
                             QDate(2024, 3, 7), 5.0};
    std::vector<TerminalAssetLine> lines{StockCheckAssetLine(asset), StockCheckAssetLine(asset)};
    QByteArray direct;
    AppendStockCheckAssetBytes(asset, direct);
    AppendStockCheckAssetBytes(asset, direct);
    const QStringList listRow{QStringLiteral("S\n01"), hostile};
    const struct {
        const char* file;
        QByteArray bytes;
        int records;
        int width;
    } files[] = {
        {"Assets.txt", StockCheckAssetsBytes(lines), 2, 172},
        {"Assets.txt as written", direct, 2, 172},
        {"CheckBase.txt", StockCheckBaseBytes(QStringLiteral("年终\r\n盘点"), QStringLiteral("2026-12-17"), hostile), 2, 85},
        {"Location.txt", TerminalListBytes({listRow, listRow, listRow}, {{0, 20, false}, {1, 50, false}}), 3, 70},
        {"User.txt", TerminalListBytes({{QStringLiteral("\t0007\r\n"), QStringLiteral("王\n喆\r")}}, {{0, 10, true}, {1, 8, true}}), 1, 18},
    };
    std::vector<QString> first; // the first line of each file
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        EXPECT_EQ(f.bytes.count('\n'), f.records);
        EXPECT_EQ(f.bytes.count('\r'), f.records);
        EXPECT_FALSE(f.bytes.contains('\t'));
        const test::GbkFile read = test::ReadGbkBytes(f.bytes);
        ASSERT_TRUE(read.readable) << read.error.toStdString();
        first.push_back(read.lines.empty() ? QString() : read.lines[0].text);
        ASSERT_EQ(int(read.lines.size()), f.records);
        const bool baseLine = QByteArray(f.file) == "CheckBase.txt";
        for (size_t i = 0; i < read.lines.size(); ++i) {
            EXPECT_TRUE(read.lines[i].ok);
            EXPECT_EQ(read.lines[i].bytes, baseLine && i == 1 ? 0 : f.width); // the base file ends with an empty line
        }
    }
    const QString padded = blanked + QString(50 - GbkLength(blanked), QLatin1Char(' ')); // the 50-byte name
    const QString& line = first[1];
    EXPECT_EQ(line.left(30), QStringLiteral("0000000005") + QStringLiteral("BJ 05").leftJustified(20));
    EXPECT_TRUE(line.mid(30).startsWith(padded + QStringLiteral("S 1"))) << line.toStdString();
    for (const char* field : {"张 三", "一号  仓库", "信息 部"})
        EXPECT_TRUE(line.contains(QString::fromUtf8(field))) << field;
    EXPECT_TRUE(first[2].startsWith(QStringLiteral("年终  盘点")));
    EXPECT_EQ(first[3], QStringLiteral("S 01").leftJustified(20) + padded);
    // Blanks made of control characters are trimmed like any others.
    EXPECT_EQ(first[4], QStringLiteral("0007      王 喆   "));
}

TEST(StockCheckFiles, ScanLinesAreCutByPositionAndBadLinesReported)
{
    QByteArray bytes;
    bytes += "BC,001              S01                 memo, with comma\r\n"; // a comma is data
    bytes += "\"BC002\"             S02\r\n";                                  // a quote is data
    bytes += "\r\n";                                                           // blank: passed over
    bytes += gbk(QStringLiteral("BC003").leftJustified(20) + QStringLiteral("仓库").leftJustified(20) + QStringLiteral("盘")) + "\n";
    bytes += "BC004\xff\xfe garbage\r\n";                                      // not GBK
    bytes += QByteArray(71, 'x') + "\r\n";                                     // too long
    bytes += "                    S09\r\n";                                    // no barcode
    bytes += "BC005";                                                          // last line without CR LF
    const StockScanFile file = ParseStockScans(bytes);
    ASSERT_EQ(file.scans.size(), 4u);
    EXPECT_EQ(file.scans[0].barcode, QStringLiteral("BC,001"));
    EXPECT_EQ(file.scans[0].siteNo, QStringLiteral("S01"));
    EXPECT_EQ(file.scans[0].memo, QStringLiteral("memo, with comma"));
    EXPECT_EQ(file.scans[1].barcode, QStringLiteral("\"BC002\""));
    EXPECT_EQ(file.scans[2].line, 4);
    EXPECT_EQ(file.scans[2].siteNo, QStringLiteral("仓库"));
    EXPECT_EQ(file.scans[2].memo, QStringLiteral("盘"));
    EXPECT_EQ(file.scans[3].barcode, QStringLiteral("BC005"));
    EXPECT_EQ(file.scans[3].line, 8);
    ASSERT_EQ(file.problems.size(), 3u);
    EXPECT_EQ(file.problems[0].line, 5);
    EXPECT_EQ(file.problems[1].line, 6);
    EXPECT_EQ(file.problems[2].line, 7);
}

namespace {

StockCheckRow planned(const char* barcode, const char* siteId, const char* siteNo)
{
    StockCheckRow r;
    r.subCheckId = QStringLiteral("D-") + QString::fromLatin1(barcode);
    r.barcode = QString::fromLatin1(barcode);
    r.storeIdTheory = QString::fromLatin1(siteId);
    r.storeSiteNoTheory = QString::fromLatin1(siteNo);
    r.storeSiteNameTheory = QStringLiteral("site ") + QString::fromLatin1(siteNo);
    return r;
}

StockScan scan(int line, const char* barcode, const char* siteNo, const char* memo = "")
{
    return {line, QString::fromLatin1(barcode), QString::fromLatin1(siteNo), QString::fromLatin1(memo)};
}

} // namespace

TEST(StockCheckComparison, MarksFoundMissingAndSurplusAndProposes)
{
    const StockSiteIndex sites{{QStringLiteral("S1"), {QStringLiteral("1"), QStringLiteral("S1"), QStringLiteral("一楼")}},
                               {QStringLiteral("S2"), {QStringLiteral("2"), QStringLiteral("S2"), QStringLiteral("二楼")}}};
    std::vector<StockCheckRow> rows{planned("A1", "1", "S1"), planned("A2", "1", "S1"), planned("A3", "1", "S1"),
                                    planned("A4", "2", "S2"), planned("a5", "2", "S2")};
    const std::vector<StockScan> scans{scan(1, "A1", "S1", "ok"), scan(2, "A2", "S2", "moved"), scan(3, "A2", "S1"),
                                       scan(4, "A4", "S9"),      scan(5, "A5", "S2"),          scan(6, "X9", "S1"),
                                       scan(7, "X9", "S2")};
    const StockCheckComparison cmp = CompareStockCheck(rows, scans, sites);
    struct Expect {
        const char* status;
        const char* idActual;
        const char* noActual;
        const char* dispose;
    };
    const Expect expected[] = {
        {"0", "1", "S1", "0"},  // at its book site
        {"0", "2", "S2", "1"},  // first scan wins: found upstairs, transfer
        {"1", "", "", "3"},     // never scanned: missing, scrap
        {"0", "", "S9", "1"},   // an unknown site number: found, no site id
        {"1", "", "", "3"},     // barcodes differ in case: no match
    };
    ProposeStockCheckDisposal(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].status, QString::fromLatin1(expected[i].status));
        EXPECT_EQ(rows[i].storeIdActual, QString::fromLatin1(expected[i].idActual));
        EXPECT_EQ(rows[i].storeSiteNoActual, QString::fromLatin1(expected[i].noActual));
        EXPECT_EQ(rows[i].checkDispose, QString::fromLatin1(expected[i].dispose));
    }
    EXPECT_EQ(rows[1].checkMemo, QStringLiteral("moved"));
    EXPECT_EQ(rows[0].storeSiteNameActual, QStringLiteral("site S1"));
    EXPECT_EQ(cmp.found, 3);
    EXPECT_EQ(cmp.missing, 2);
    ASSERT_EQ(cmp.unmatched.size(), 2u); // "A5" and "X9", each once
    EXPECT_EQ(cmp.unmatched[0].barcode, QStringLiteral("A5"));
    EXPECT_EQ(cmp.unmatched[1].line, 6);

    // A surplus row takes the scanned site as book and found site; a second load
    // keeps it surplus and adds no second one; rows found before stay found.
    rows.push_back(MakeSurplusRow(QStringLiteral("C1"), cmp.unmatched[1],
                                  {QStringLiteral("99"), QStringLiteral("X9"), QStringLiteral("扫描仪")}, sites));
    EXPECT_EQ(rows.back().status, QStringLiteral("2"));
    EXPECT_EQ(rows.back().storeIdTheory, QStringLiteral("1"));
    EXPECT_EQ(rows.back().storeIdActual, QStringLiteral("1"));
    EXPECT_EQ(StockStatusWord(rows.back().status), QStringLiteral("more"));
    const StockCheckComparison again = CompareStockCheck(rows, {scan(1, "X9", "S2"), scan(2, "A3", "S1")}, sites);
    ProposeStockCheckDisposal(rows);
    EXPECT_EQ(rows.back().status, QStringLiteral("2"));
    EXPECT_TRUE(rows.back().checkDispose.isEmpty());
    EXPECT_EQ(rows[1].status, QStringLiteral("0")); // found before, absent now: still found
    EXPECT_EQ(rows[2].status, QStringLiteral("0")); // found by the second load
    EXPECT_TRUE(again.unmatched.empty());
}

// Many more rows and scans than the comparison reads ahead, so its look-ups run
// in the middle of a long list as well as at both ends: barcodes in blanks still
// match, a blank barcode is left alone, the first of duplicate scans wins and
// scans of no row come back once each, in file order, and every row gets its
// proposal.
TEST(StockCheckComparison, LongListsMatchAsShortOnes)
{
    const StockSiteIndex sites{{QStringLiteral("S1"), {QStringLiteral("1"), QStringLiteral("S1"), QStringLiteral("一楼")}},
                               {QStringLiteral("S2"), {QStringLiteral("2"), QStringLiteral("S2"), QStringLiteral("二楼")}}};
    constexpr int kRows = 300;
    const auto code = [](const char* prefix, int i) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 4, 10, QLatin1Char('0')); };
    std::vector<StockCheckRow> rows;
    for (int i = 0; i < kRows; ++i) {
        StockCheckRow r = planned("", "1", "S1");
        r.barcode = i % 11 == 5 ? QStringLiteral("  ") : i % 7 == 0 ? QStringLiteral(" %1 ").arg(code("B", i)) : code("B", i);
        rows.push_back(r);
    }
    // Every row not a multiple of three (nor blank) is read, the scans in reverse: odd rows
    // upstairs, even ones at their book site; then each again at the other site,
    // and unknown barcodes between them.
    std::vector<StockScan> scans;
    for (int i = kRows - 1; i >= 0; --i) {
        if (i % 3 != 0 && i % 11 != 5)
            scans.push_back({int(scans.size()) + 1, code("B", i), i % 2 ? QStringLiteral("S2") : QStringLiteral("S1"), QString()});
        if (i % 4 == 0)
            scans.push_back({int(scans.size()) + 1, code("X", i), QStringLiteral("S1"), QString()});
    }
    for (int i = 0; i < kRows; ++i)
        if (i % 3 != 0 && i % 11 != 5)
            scans.push_back({int(scans.size()) + 1, code("B", i), i % 2 ? QStringLiteral("S1") : QStringLiteral("S2"), QString()});
    for (int i = 0; i < kRows; i += 4)
        scans.push_back({int(scans.size()) + 1, code("X", i), QStringLiteral("S2"), QString()});

    const StockCheckComparison cmp = CompareStockCheck(rows, scans, sites);
    ProposeStockCheckDisposal(rows);
    int found = 0, missing = 0;
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i);
        const StockCheckRow& r = rows[size_t(i)];
        if (i % 11 == 5) {
            EXPECT_TRUE(r.status.isEmpty());
            EXPECT_TRUE(r.storeSiteNoActual.isEmpty());
            EXPECT_EQ(r.checkDispose, QStringLiteral("1")); // no found site id: not where the book has it
        } else if (i % 3 == 0) {
            ++missing;
            EXPECT_EQ(r.status, QStringLiteral("1"));
            EXPECT_EQ(r.checkDispose, QStringLiteral("3"));
        } else {
            ++found;
            EXPECT_EQ(r.status, QStringLiteral("0"));
            EXPECT_EQ(r.storeSiteNoActual, i % 2 ? QStringLiteral("S2") : QStringLiteral("S1"));
            EXPECT_EQ(r.storeIdActual, i % 2 ? QStringLiteral("2") : QStringLiteral("1"));
            EXPECT_EQ(r.checkDispose, i % 2 ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    EXPECT_EQ(cmp.found, found);
    EXPECT_EQ(cmp.missing, missing);
    ASSERT_EQ(cmp.unmatched.size(), size_t(kRows / 4));
    for (size_t k = 0; k < cmp.unmatched.size(); ++k) {
        EXPECT_EQ(cmp.unmatched[k].barcode, code("X", kRows - 4 - 4 * int(k)));
        EXPECT_EQ(cmp.unmatched[k].siteNo, QStringLiteral("S1"));
    }
}
