// The asset view exchange with the terminal, on both engines: ViewInfo.txt goes
// through the simulator over the serial link with exact field widths (read back by
// Python's GBK codec), the WinCE choice writes all 29 fields into a folder and
// sends nothing, picked assets are added 50 at a time without repeats, and
// ViewScan.txt comes back as delimited values with unknown lines reported.
#include "BrowseSupport.h"
#include "GbkChecker.h"
#include "SimRun.h"

#include "assets/forms/AssetViewExchange.h"
#include "assets/forms/frm_Bus_AssetsScan.h"
#include "core/Gbk.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "linkctl/Pravlink.h"
#include "terminal/Ht470.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>

using namespace temvora;

namespace {

// Seeds one department and 120 assets, more than two full lookups of 50, so that the splitting
// into groups shows in the tests. SC001 carries two names that are too long for their fields.
class BrowseScanTest : public test::BrowseDbTest {
protected:
    void SetUp() override
    {
        BrowseDbTest::SetUp();
        if (!ready())
            return;
        // mkpath also succeeds when the folder is already there.
        ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("HT470Cache")));
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                             "fParentIDPath) VALUES ('D1', 'D1', ?, 'A', 'A.')"),
                              {QStringLiteral("信息部")}));
        // The number is padded to three digits, so 7 gives SC007 and SCB007, and text order equals
        // number order.
        for (int i = 1; i <= 120; ++i)
            addAsset(QStringLiteral("SC%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("SCB%1").arg(i, 3, 10, QLatin1Char('0')), QString(), QStringLiteral("D1"));
        // A name of 52 GBK bytes with characters of the extension ranges: cut to 50.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fModSpec = ?, fSpecMod = ? WHERE fAssetId = 'SC001'"),
                              {QStringLiteral("喆") + QString(25, QChar(u'镕')), QStringLiteral("A") + QString(25, QChar(u'堃'))}));
    }
    void TearDown() override
    {
        // The variable belongs to the whole process, so it is cleared here to keep the link of one
        // test from reaching the next.
        qunsetenv("TEMVORA_COM7");
        BrowseDbTest::TearDown();
    }
    // The simulator serving the folder on the serial link of port 7.
    std::unique_ptr<sim::TerminalSim> startTerminal(QTemporaryDir& folder)
    {
        return test::StartConfiguredTerminalSim(folder.path());
    }
    // Both ends are included: ids(100, 121) gives 22 ids.
    QStringList ids(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("SC%1").arg(i, 3, 10, QLatin1Char('0'));
        return out;
    }
};

// Finds a toolbar command by its object name and gives nullptr when there is none. The tests
// trigger the result directly, so the key must be one the toolbar has.
QAction* action(QToolBar* bar, const char* key)
{
    for (QAction* a : bar->actions())
        if (a->objectName() == QLatin1String(key))
            return a;
    return nullptr;
}

} // namespace

TEST_P(BrowseScanTest, PickedAssetsAreAddedFiftyAtATimeWithoutRepeats)
{
    if (!ready())
        return;
    test::MessageRecorder boxes;
    frm_Bus_AssetsScan form;
    EXPECT_EQ(form.fpSpread1->maxCols(), 29);
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    // The return value is the number of groups looked up: 120 ids make 50 + 50 + 20, so 3.
    EXPECT_EQ(form.AddAssets(ids(1, 120)), 3);
    EXPECT_EQ(form.fpSpread1->maxRows(), 120);
    EXPECT_EQ(form.AddAssets(ids(100, 121)), 1); // 121 does not exist; 100..120 are there
    // Nothing was added: SC100 to SC120 are in the grid already and SC121 is not in the table. The
    // row count also shows that this grid has no totals row.
    EXPECT_EQ(form.fpSpread1->maxRows(), 120);
    EXPECT_EQ(form.fpSpread1->getText(8, 1), QStringLiteral("信息部"));
    // The remove command takes the active row, here row 2, and no more than that one.
    form.fpSpread1->setActiveCell(1, 2);
    form.cmdReduceSub_Click();
    EXPECT_EQ(form.fpSpread1->maxRows(), 119);
}

TEST_P(BrowseScanTest, ViewInfoReachesTheTerminalWithExactWidths)
{
    if (!ready())
        return;
    QTemporaryDir terminal;
    // Started before the export, since the file is sent while the command runs. The pointer is
    // checked because there is nothing to talk to without it.
    const auto sim = startTerminal(terminal);
    ASSERT_TRUE(sim);

    test::MessageRecorder boxes;
    frm_Bus_AssetsScan form;
    form.cmbTerminal->setCurrentText(QStringLiteral("HT470"));
    // Exporting an empty grid is refused.
    action(form.Toolbar2, "loadout")->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("请先添加资产再进行导出操作！")));
    // A line break and a tab in a name would cut its record in two on the terminal.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fModSpec = ? WHERE fAssetId = 'SC002'"),
                          {QStringLiteral("笔记本\r\n电脑\t")}));
    form.AddAssets(ids(1, 3));
    action(form.Toolbar2, "loadout")->trigger();
    // The transfer is over once the command returns; the simulator is stopped before the test
    // reads the folder it was writing to.
    sim->Stop();
    EXPECT_TRUE(boxes.contains(QStringLiteral("文件传送成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // Reads the file the terminal received, not the one in the cache, so the whole way over the
    // link is covered.
    const test::GbkFile file = test::ReadGbkFile(terminal.filePath(QStringLiteral("ViewInfo.txt")));
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    EXPECT_TRUE(file.endsWithCrLf);
    ASSERT_EQ(file.lines.size(), 3u);
    // The width is counted in GBK bytes, not characters: lines with different numbers of Chinese
    // characters must all come to 242.
    for (const test::GbkLine& line : file.lines) {
        EXPECT_TRUE(line.ok);
        EXPECT_EQ(line.bytes, 242);
    }
    // Field 2 (bytes 20..69) is the name cut to 50 bytes; field 3 has a lone
    // blank where a character would split.
    const QByteArray first = GbkEncode(file.lines[0].text);
    EXPECT_EQ(GbkDecode(first.mid(0, 20)), QStringLiteral("SCB001").leftJustified(20));
    // 喆 and 24 of the 25 following characters make 25 * 2 = 50 bytes, so the field is full without
    // a blank.
    EXPECT_EQ(GbkDecode(first.mid(20, 50)), QStringLiteral("喆") + QString(24, QChar(u'镕')));
    // One byte for the A and 24 * 2 for the characters make 49. The next character would need
    // bytes 50 and 51, so it is dropped whole and a blank fills the field up to 50.
    EXPECT_EQ(GbkDecode(first.mid(70, 50)), QStringLiteral("A") + QString(24, QChar(u'堃')) + QStringLiteral(" "));
    EXPECT_EQ(GbkDecode(first.mid(182, 20)).trimmed(), QStringLiteral("信息部"));
    // Carriage return, line feed and tab each become one blank, so the text keeps its length: 6 +
    // 2 + 4 + 1 = 13 bytes.
    EXPECT_EQ(GbkDecode(GbkEncode(file.lines[1].text).mid(20, 50)),
              QStringLiteral("笔记本  电脑 ") + QString(37, QLatin1Char(' '))); // 13 bytes and 37 blanks
    const QString cached = Ht470CachePath(QStringLiteral("ViewInfo.txt"));
    // The cached copy holds asset data, so neither the group nor other users may have the read
    // permission on it.
    EXPECT_EQ(QFile::permissions(cached) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_P(BrowseScanTest, WinCeWritesTwentyNineFieldsIntoTheChosenFolder)
{
    if (!ready())
        return;
    TerminalLink = QStringLiteral("COM"); // a link is set, but WinCE never uses it
    test::MessageRecorder boxes;
    frm_Bus_AssetsScan form;
    form.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    form.AddAssets(ids(1, 2));
    QTemporaryDir chosen;
    // Answers the folder question without a dialog. The answer refers to a local variable of this
    // test, which is why the previous chooser is put back right after the command.
    const FolderChooser previous =
        SetFolderChooser([&](QWidget*, const QString&, const QString&) { return chosen.path(); });
    action(form.Toolbar2, "loadout")->trigger();
    SetFolderChooser(previous);
    EXPECT_TRUE(boxes.contains(QStringLiteral("导出完毕！")));
    // No file in the terminal cache means that the export did not take the way used for the serial
    // link.
    EXPECT_FALSE(QFile::exists(Ht470CachePath(QStringLiteral("ViewInfo.txt"))));
    const test::GbkFile file = test::ReadGbkFile(chosen.filePath(QStringLiteral("ViewInfo.txt")));
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    ASSERT_EQ(file.lines.size(), 2u);
    // The 29 fields together are 604 bytes per line, again counted in GBK, against 242 for the
    // HT470 file.
    for (const test::GbkLine& line : file.lines)
        EXPECT_EQ(line.bytes, 604);
}

TEST_P(BrowseScanTest, ScanFileValuesEndAtCommasAndLineEnds)
{
    if (!ready())
        return;
    // One input text and the values expected from it, one list per line that the parser reports.
    struct Case {
        QByteArray text;
        std::vector<QStringList> values;
    };
    // In order: one value per line; two values on a line; blanks around and inside quotes dropped;
    // a comma inside quotes kept as text, an empty line skipped and a last line accepted without a
    // line end; and a line of blanks and a comma, which is still reported but has no values.
    const Case cases[] = {
        {"SCB001\r\nSCB002\r\n", {{"SCB001"}, {"SCB002"}}},
        {"SCB001,SCB002\r\n", {{"SCB001", "SCB002"}}},
        {"\"SCB001\" , \" SCB002 \"\n", {{"SCB001", "SCB002"}}},
        {"\"A,B\"\r\n\r\nlast", {{"A,B"}, {"last"}}},
        {"  ,  \r\n", {{}}},
    };
    for (const Case& c : cases) {
        const std::vector<ScanLine> lines = ParseViewScan(c.text);
        // Must hold before the loop, which uses the same index for both lists.
        ASSERT_EQ(lines.size(), c.values.size()) << c.text.toStdString();
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].values, c.values[i]) << c.text.toStdString();
    }
}

TEST_P(BrowseScanTest, ScansComeBackWithUnknownLinesReported)
{
    if (!ready())
        return;
    QTemporaryDir terminal;
    QFile scan(terminal.filePath(QStringLiteral("ViewScan.txt")));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    // Four lines with five values: the third line holds two, and the fourth is quoted. SCB001
    // occurs twice and NOSUCH matches no asset.
    scan.write("SCB001\r\nNOSUCH\r\nSCB002,SCB001\r\n\"SCB003\"\r\n");
    // Closing flushes the text to disk, so the file is complete before the simulator starts to
    // serve it.
    scan.close();
    const auto sim = startTerminal(terminal);
    ASSERT_TRUE(sim);

    test::MessageRecorder boxes;
    frm_Bus_AssetsScan form;
    form.cmbTerminal->setCurrentText(QStringLiteral("HT470"));
    action(form.Toolbar2, "loadin")->trigger();
    sim->Stop();
    // Rows follow the scan: SCB001, SCB002, SCB001, SCB003. The unknown value leaves no gap, so
    // the grid has four rows for five values.
    ASSERT_EQ(form.fpSpread1->maxRows(), 4) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.fpSpread1->getText(1, 1), QStringLiteral("SCB001"));
    EXPECT_EQ(form.fpSpread1->getText(1, 3), QStringLiteral("SCB001")); // scanned twice, listed twice
    EXPECT_EQ(form.fpSpread1->getText(1, 4), QStringLiteral("SCB003"));
    // The first number counts values, not lines. The next message names the line of the unknown
    // value, counted from 1, so NOSUCH is reported as 2.
    EXPECT_TRUE(boxes.contains(QStringLiteral("扫描记录：5条，导入有效记录：4条。")));
    EXPECT_TRUE(boxes.contains(QStringLiteral("以下行没有找到资产：2")));

    // A grid with rows refuses the import.
    boxes.clear();
    action(form.Toolbar2, "loadin")->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("请清空当前数据后再进行导入操作")));
    EXPECT_EQ(form.fpSpread1->maxRows(), 4);
}

TEST_P(BrowseScanTest, ScannedBarcodesAreLookedUpFiftyAtATimeInScanOrder)
{
    if (!ready())
        return;
    QTemporaryDir folder;
    QFile scan(folder.filePath(QStringLiteral("ViewScan.txt")));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    QByteArray text;
    // Written from 120 down to 1, against the order of the barcodes, so that rows in the order of
    // the lookup result would not pass for rows in scan order.
    for (int i = 120; i >= 1; --i)
        text += QStringLiteral("SCB%1\r\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    text += "NOSUCH\r\nSCB050\r\n";
    scan.write(text);
    scan.close();

    test::MessageRecorder boxes;
    frm_Bus_AssetsScan form;
    // Reads the file straight from a folder, so this test needs neither a simulator nor a link.
    ASSERT_TRUE(form.LoadViewScanFile(folder.path()));
    // 121 distinct values: three lookups, not one per scanned value.
    EXPECT_EQ(form.ScanQueries(), 3);
    ASSERT_EQ(form.fpSpread1->maxRows(), 121);
    EXPECT_EQ(form.fpSpread1->getText(1, 1), QStringLiteral("SCB120"));
    EXPECT_EQ(form.fpSpread1->getText(1, 120), QStringLiteral("SCB001"));
    // The repeat gets a row of its own at the end, although its barcode was looked up once. The
    // department name in the next check shows that this row is filled as completely as the others.
    EXPECT_EQ(form.fpSpread1->getText(1, 121), QStringLiteral("SCB050"));
    EXPECT_EQ(form.fpSpread1->getText(8, 121), QStringLiteral("信息部"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("扫描记录：122条，导入有效记录：121条。")))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("以下行没有找到资产：121")));
}

TEMVORA_INSTANTIATE_DB_TEST(BrowseScanTest);
