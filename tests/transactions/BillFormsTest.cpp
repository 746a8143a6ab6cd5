// The scrapping and transfer bill forms driven offscreen on both engines: saving
// and reopening a scrapping bill (a closed one offers no save), the removal rule,
// the terminal exchange through the simulator and through a WinCE folder, the
// transfer editor's save, both lists (whole days, rights on keys, export read by
// an outside reader), the data scope of pickers and scans, and the scan forms
// naming the file the terminal did not give.
#include "BillsSupport.h"
#include "GbkChecker.h"
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "PictureLook.h"
#include "SimRun.h"

#include "basedata/TreeSelectButtons.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclAuditorSelect.h"
#include "controls/uclKeeperSelect.h"
#include "core/Gbk.h"
#include "core/Messages.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "linkctl/Pravlink.h"
#include "terminal/Ht470.h"
#include "transactions/applications/ApplyForms.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"
#include "transactions/repair/RepairScanForms.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/frm_Bas_Remove.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

using namespace temvora;

namespace {

// Drives the scrapping, transfer, application and scan windows through their own methods, buttons
// and keys, then checks the grids, the database tables and the recorded messages against each
// other. The fixture gives each test six assets, A1 to A6 with barcodes BC1 to BC6; the first five
// belong to D1 and A6 to D2. Terminal files reach the forms by a simulator serving a temporary
// folder, by a chosen folder, or by a loader that takes the folder's path. Hooks set for the whole
// process are put back, because they would outlive the test that set them.
class BillFormsTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        // The base goes first because it may skip the test. A skip inside it returns only from the
        // base's own SetUp, so this one has to look for it before it touches the database.
        BillsDbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("HT470Cache")));
        // Asset 6 alone goes to D2, which gives the data scope test one asset that the restricted
        // user must not reach.
        for (int i = 1; i <= 6; ++i)
            addAsset(QStringLiteral("A%1").arg(i), QStringLiteral("BC%1").arg(i), i == 6 ? QStringLiteral("D2") : QStringLiteral("D1"));
        TerminalModel = QStringLiteral("HT470");
    }
    void TearDown() override
    {
        // The environment variable and the folder chooser belong to the process, not to the test
        // object. The chooser of the WinCE test also holds a reference to a temporary folder that
        // is already destroyed when this runs, so it must not stay in place for the next test.
        qunsetenv("TEMVORA_COM7");
        SetFolderChooser(nullptr);
        BillsDbTest::TearDown();
    }
    // Enters the header values that the save test later looks up in tAssetQuit: entry 0 of the
    // scrapping ways is stored as 0000000001, next to the date 2026-12-01 and the auditor admin.
    static void fillHeader(frm_Bus_AssetQuit& form)
    {
        form.cmbfQuitName->setCurrentIndex(0);
        form.dstfDate->setText(QStringLiteral("2026-12-01"));
        form.uclAuditor->setTextID(QStringLiteral("admin"));
    }
    // Grid rows count from 1, which leaves 0 free to mean "not found". Hidden rows are searched
    // too.
    static int rowOf(const SpreadGrid& grid, int col, const QString& text)
    {
        for (int r = 1; r <= grid.maxRows(); ++r)
            if (grid.getText(col, r) == text)
                return r;
        return 0;
    }
    // The visible cells of a column, sorted when the order is the database's.
    static QStringList sorted(QStringList cells)
    {
        cells.sort();
        return cells;
    }
    // Leaves out hidden rows because removing a line from a bill can merely hide it: maxRows()
    // still counts such a row, so a plain walk would report lines the operator has taken off.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r)
            if (!grid.rowHidden(r))
                out << grid.getText(col, r);
        return out;
    }
};

// Brings forms of different classes under one signature, so that the table of the last test can
// hold plain function pointers to them. The new form converts to a pointer to its base on return.
template <typename Form>
std::unique_ptr<BillEditorFrame> openForm()
{
    return std::make_unique<Form>();
}

} // namespace

// Follows one bill through its life: lines added by id and by barcode, refused saves and removals,
// a good save, closing, and reopening in a second form that can read it but no longer store it.
TEST_P(BillFormsTest, ScrapBillSavesReopensAndStaysShutOnceClosed)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    frm_Bus_AssetQuit form;
    form.show();
    const int bar = form.col("dfBarCode"), tick = form.col("dfIsExit");
    EXPECT_EQ(form.fpsDetail->colId(form.fpsDetail->maxCols()), QStringLiteral("dfMemo"));
    // 120 ids are read in three queries; ids already on the bill are not added twice.
    QStringList ids{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
    for (int i = 0; i < 117; ++i)
        ids << QStringLiteral("none%1").arg(i);
    EXPECT_EQ(form.AddAssetIds(ids), 3);
    // Gives 1 though A2 is on the bill already: the result counts the asset found, not a row
    // added. The next check still sees three barcodes.
    EXPECT_EQ(form.AddAssetIds({QStringLiteral("A2")}), 1);
    EXPECT_EQ(sorted(column(*form.fpsDetail, bar)), (QStringList{QStringLiteral("BC1"), QStringLiteral("BC2"), QStringLiteral("BC3")}));
    // By barcode a repeat is refused with a message, where the look-up by id passes over it.
    EXPECT_FALSE(form.AddQuitRowByBarcode(QStringLiteral("BC2"), false));
    EXPECT_TRUE(boxes.contains(QStringLiteral("条码有重复!")));
    // Enter in the barcode box adds the typed barcode and empties the box.
    form.txtInputBar->setFocus();
    QTest::keyClicks(form.txtInputBar, QStringLiteral("BC4"));
    QTest::keyClick(form.txtInputBar, Qt::Key_Return);
    EXPECT_TRUE(form.txtInputBar->text().isEmpty());
    EXPECT_EQ(form.fpsDetail->getText(bar, form.fpsDetail->maxRows()), QStringLiteral("BC4"));
    // Removal works on the active row, so the cell is set first. This takes BC4 off again and
    // leaves the bill with BC1 to BC3.
    form.fpsDetail->setActiveCell(bar, form.fpsDetail->maxRows());
    form.cmdReduceSub_Click();

    // Validation first, then the save.
    form.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("请选择一种报废方式")));
    fillHeader(form);
    // The rows came in the database's order, so they are looked up by barcode instead of being
    // taken as 1 and 3.
    const int first = rowOf(*form.fpsDetail, bar, QStringLiteral("BC1")), third = rowOf(*form.fpsDetail, bar, QStringLiteral("BC3"));
    // A ticked line may not be removed; the unticked BC3 may, and its row is hidden until the bill
    // is saved.
    form.fpsDetail->setText(tick, first, QStringLiteral("1"));
    form.fpsDetail->setActiveCell(bar, first);
    form.cmdReduceSub_Click();
    EXPECT_TRUE(boxes.contains(QStringLiteral("必须将该行的是否报废取消并保存后，才可以删除！")));
    form.fpsDetail->setActiveCell(bar, third);
    form.cmdReduceSub_Click();
    EXPECT_TRUE(form.fpsDetail->rowHidden(third));
    boxes.clear();
    QTest::keyClick(&form, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(boxes.contains(QStringLiteral("保存成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const QString billId = form.txtfID->text();
    EXPECT_FALSE(billId.isEmpty());
    // maxRows() counts hidden rows as well, so 2 means that the row of BC3 has really gone after
    // the save.
    EXPECT_EQ(form.fpsDetail->maxRows(), 2);
    // Only A1 was ticked, and the save turns its asset to status 3. A2 stays on the bill unticked,
    // which is why tAssetQuitDet holds two lines for it.
    EXPECT_EQ(asset(QStringLiteral("A1"))[QStringLiteral("fUseStatus")], QStringLiteral("3"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fFID = ?"), {billId}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit WHERE fID = ? AND fDate = '2026-12-01' AND "
                                   "fQuitId = '0000000001' AND fAuditorId = 'admin' AND fIsOver = 0"),
                    {billId}),
              1);

    // Closed, then opened again from the list: nothing can be stored.
    form.chkfIsOver->setChecked(true);
    form.OprationIt(3);
    frm_Bus_AssetQuit again;
    // The bill's id and the flag have to be in place before startLoad(), which reads the bill they
    // point to.
    again.inPPID = billId;
    again.chkFlag = -1;
    again.startLoad();
    // isVisibleTo() asks whether the box would show along with its form; isVisible() would be
    // false here, as the form itself has not been shown yet.
    EXPECT_TRUE(again.chkShow->isVisibleTo(&again));
    // Retries while events are processed, since the closed state need not be there yet when
    // startLoad() returns.
    QTRY_VERIFY(again.isClosed());
    EXPECT_EQ(again.fpsDetail->maxRows(), 2);
    EXPECT_FALSE(again.toolbarAction(QStringLiteral("save"))->isEnabled());
    EXPECT_TRUE(again.toolbarAction(QStringLiteral("excel"))->isEnabled());
    // The print form is not there yet: printing stays off.
    EXPECT_FALSE(again.toolbarAction(QStringLiteral("print"))->isEnabled());
    boxes.clear();
    again.show();
    QTest::keyClick(&again, Qt::Key_Return, Qt::ControlModifier);
    // The key does nothing at all on a closed bill: neither a success message nor a refusal comes
    // up.
    EXPECT_EQ(boxes.count(), 0);
}

// Sends a saved bill to the simulated terminal, reads the file there byte by byte, then brings
// scans back, asks for a file that is absent and clears the terminal. The bill must be saved
// before it can be sent, as the first attempt shows.
TEST_P(BillFormsTest, ScrapBillTalksToTheTerminal)
{
    if (IsSkipped())
        return;
    QTemporaryDir terminal;
    // The serial road on SQLite, the USB road on PostgreSQL.
    const auto sim = test::StartConfiguredTerminalSim(terminal.path(), !isSqlite());
    ASSERT_TRUE(sim);
    // Thirty characters of two GBK bytes make 60 bytes, too long for the 50-byte field. The file
    // must hold 25 whole characters, with none cut in half.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fModSpec = ? WHERE fAssetId = 'A1'"),
                          {QString(30, QChar(u'资'))}));
    // BC5 is thus a known asset that is scrapped already, and its scan has to be refused like an
    // unknown code.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A5'")));
    // A line break and a tab in a name would cut its record in two on the terminal.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fModSpec = ? WHERE fAssetId = 'A2'"),
                          {QStringLiteral("笔记本\r\n电脑\t")}));
    test::MessageRecorder boxes;
    frm_Bus_AssetQuit form;
    form.cmbTerminal->setCurrentText(QStringLiteral("HT470"));
    form.terminalAction(QStringLiteral("loadout"))->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("请先保存数据再进行导出操作！")));
    form.AddAssetIds({QStringLiteral("A1")});
    form.AddAssetIds({QStringLiteral("A2")});
    fillHeader(form);
    ASSERT_TRUE(form.SaveQuitBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    form.terminalAction(QStringLiteral("loadout"))->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("文件传送成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // Assets2.txt as an independent GBK reader sees it: 172 bytes a record, by barcode.
    const test::GbkFile file = test::ReadGbkFile(terminal.filePath(QStringLiteral("Assets2.txt")));
    ASSERT_TRUE(file.readable) << file.error.toStdString();
    EXPECT_TRUE(file.endsWithCrLf);
    ASSERT_EQ(file.lines.size(), 2u);
    for (const test::GbkLine& line : file.lines)
        EXPECT_EQ(line.bytes, 172);
    // The fields lie at fixed byte offsets and a Chinese character takes two bytes, so the decoded
    // line is encoded again before it is cut: the barcode at 10, the specification at 30 and the
    // department at 140.
    const QByteArray first = GbkEncode(file.lines[0].text);
    EXPECT_EQ(GbkDecode(first.mid(10, 20)).trimmed(), QStringLiteral("BC1"));
    EXPECT_EQ(GbkDecode(first.mid(30, 50)), QString(25, QChar(u'资')));
    EXPECT_EQ(GbkDecode(first.mid(140, 20)).trimmed(), QStringLiteral("信息部"));
    // Carriage return, line feed and tab each turn into one blank, which keeps the length: 6 + 2 +
    // 4 + 1 = 13 bytes, filled up to the field's 50.
    EXPECT_EQ(GbkDecode(GbkEncode(file.lines[1].text).mid(30, 50)),
              QStringLiteral("笔记本  电脑 ") + QString(37, QLatin1Char(' '))); // 13 bytes and 37 blanks

    // The terminal's scans: BC2 found, BC3 added ticked (its second reading then
    // finds the new row), BC5 (scrapped) and two unknown codes (one holding a comma)
    // refused, one a line, BC1 not scanned.
    QFile scan(terminal.filePath(QStringLiteral("Scrap.txt")));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    scan.write("BC2\r\nBC3,BC5\r\n\"ZZ9\",\"A0001,X\"\r\nBC3\r\n");
    scan.close();
    // Replaces the question about the kind of import. 0 leads to Scrap.txt; the 1 used further
    // down leads to a file the terminal does not hold.
    form.chooseImportType = [](QWidget*) { return 0; };
    boxes.clear();
    form.terminalAction(QStringLiteral("loadin"))->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("数据导入完成!"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.linesOf(QStringLiteral("找不到该条码对应的资产信息！")),
              (QStringList{QStringLiteral("BC5"), QStringLiteral("ZZ9"), QStringLiteral("A0001,X")}));
    const int bar = form.col("dfBarCode"), tick = form.col("dfIsExit"), memo = form.col("dfMemo");
    EXPECT_EQ(column(*form.fpsDetail, bar), (QStringList{QStringLiteral("BC1"), QStringLiteral("BC2"), QStringLiteral("BC3")}));
    EXPECT_EQ(column(*form.fpsDetail, tick), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));
    // BC3 was not on the bill, yet its memo says found: the first reading adds the row and the
    // second one then meets it. A code read once would keep the memo of a new row, as the next
    // test shows.
    EXPECT_EQ(column(*form.fpsDetail, memo), (QStringList{QStringLiteral("未找到"), QStringLiteral("找到"), QStringLiteral("找到")}));

    // A scan file the terminal does not have: the failure is shown.
    form.chooseImportType = [](QWidget*) { return 1; };
    boxes.clear();
    form.terminalAction(QStringLiteral("loadin"))->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("数据文件下载失败！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(boxes.contains(QStringLiteral("数据导入完成!")));

    // Clearing deletes both scan files (one of them was never there).
    boxes.answers.push_back(MsgResult::Yes);
    form.terminalAction(QStringLiteral("clear"))->trigger();
    sim->Stop();
    EXPECT_TRUE(boxes.contains(QStringLiteral("清除成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(terminal.filePath(QStringLiteral("Scrap.txt"))));
}

// Checks that a long scan file costs a handful of statements instead of one for each barcode, and
// that looking codes up together still gives the ticks, memos and row order of reading them one by
// one.
TEST_P(BillFormsTest, ScrapScansOfManyBarcodesLookThemUpTogether)
{
    if (IsSkipped())
        return;
    QTemporaryDir folder;
    // Pads to two digits, so 1 gives SB01 and 40 gives SB40.
    const auto barcode = [](int i) { return QStringLiteral("SB%1").arg(i, 2, 10, QLatin1Char('0')); };
    QStringList onBill{QStringLiteral("A1")};
    for (int i = 1; i <= 40; ++i) {
        addAsset(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), barcode(i));
        if (i <= 10)
            onBill << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    // On the bill: A1 (not scanned) and SB01-SB10, read twice; SB11-SB25 read twice and
    // SB26-SB40 once come in; ZZ1 is no asset. The empty items of the first line scan nothing.
    QByteArray file = " ,\r\n";
    // Odd numbers end a line and even ones end with a comma, so both separators occur. The first
    // pass closes with SB40 and a comma, which puts the SB01 of the second pass on the same line;
    // that pass stops at SB25 and ends its line.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= 40; ++i)
            if (pass == 0 || i <= 25)
                file += barcode(i).toLatin1() + (i % 2 ? "\r\n" : ",");
    file += "ZZ1\r\n";
    QFile scan(QDir(folder.path()).filePath(QStringLiteral("Scrap.txt")));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    scan.write(file);
    scan.close();
    test::MessageRecorder boxes;
    frm_Bus_AssetQuit form;
    form.AddAssetIds(onBill);
    ASSERT_EQ(form.fpsDetail->maxRows(), 11);
    // Thirty assets not yet on the bill and ZZ1 make 31 codes to look up. One query apiece would
    // go far past the limit of 3. The counter is read after the form is filled, so only the import
    // is measured.
    const qint64 before = db().statementsSent();
    EXPECT_TRUE(form.LoadQuitScanFile(QStringLiteral("Scrap.txt"), folder.path()));
    EXPECT_LE(db().statementsSent() - before, 3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("数据导入完成!"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.linesOf(QStringLiteral("找不到该条码对应的资产信息！")), QStringList{QStringLiteral("ZZ1")});
    const int bar = form.col("dfBarCode"), tick = form.col("dfIsExit"), memo = form.col("dfMemo");
    // The 11 rows from before and the 30 new ones, SB11 to SB40; second readings add none.
    ASSERT_EQ(form.fpsDetail->maxRows(), 41);
    // Covers the edges of each group: BC1 was not scanned, SB01 and SB10 were on the bill, SB11
    // and SB25 came in and were read again, SB26 and SB40 came in with a single reading and so
    // stay marked as new.
    const struct { const char *barcode, *tick, *memo; } rows[] = {
        {"BC1", "0", "未找到"}, {"SB01", "1", "找到"}, {"SB10", "1", "找到"}, {"SB11", "1", "找到"},
        {"SB25", "1", "找到"},  {"SB26", "1", "新增"}, {"SB40", "1", "新增"},
    };
    for (const auto& r : rows) {
        const int row = rowOf(*form.fpsDetail, bar, QString::fromUtf8(r.barcode));
        // rowOf() gives 0 for a missing barcode, which is no row to read from.
        ASSERT_GT(row, 0) << r.barcode;
        EXPECT_EQ(form.fpsDetail->getText(tick, row), QString::fromUtf8(r.tick)) << r.barcode;
        EXPECT_EQ(form.fpsDetail->getText(memo, row), QString::fromUtf8(r.memo)) << r.barcode;
    }
    // The new rows follow the bill's in the order of their first reading.
    EXPECT_EQ(rowOf(*form.fpsDetail, bar, QStringLiteral("SB11")), 12);
    EXPECT_EQ(rowOf(*form.fpsDetail, bar, QStringLiteral("SB40")), 41);
    // A row added by a scan carries the asset's own data too, not just its barcode.
    EXPECT_EQ(form.fpsDetail->getText(form.col("dfModSpec"), 41), QStringLiteral("资产S40"));
}

// The transfer's counterpart to the scrapping test above: the same limit on statements, and a
// count of readings scanned, taken and refused. It calls the loader directly with a folder, so no
// terminal is involved.
TEST_P(BillFormsTest, TransferScansOfManyBarcodesLookThemUpTogether)
{
    if (IsSkipped())
        return;
    QTemporaryDir folder;
    // The file is closed, and its bytes written out, when f leaves the lambda. A failed ASSERT in
    // here ends the lambda only, not the test.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // 40 assets read twice each, one of them already on the bill, and an unknown code twice.
    QByteArray list;
    // The first pass creates the assets as well; both passes write all 40 codes and then ZZ1.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= 40; ++i) {
            if (pass == 0)
                addAsset(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("TB%1").arg(i, 2, 10, QLatin1Char('0')));
            list += QStringLiteral("TB%1\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        }
        list += "ZZ1\r\n";
    }
    write(QStringLiteral("MoveDepart.txt"), GbkEncode(QStringLiteral("后勤部\r\n")));
    write(QStringLiteral("MoveList.txt"), list);
    test::MessageRecorder boxes;
    frm_Bas_Remove move;
    move.AddAssetIds({QStringLiteral("T07")});
    const qint64 before = db().statementsSent();
    EXPECT_TRUE(move.LoadMoveScanFiles(folder.path()));
    EXPECT_LE(db().statementsSent() - before, 3);
    // Scanned counts every reading: twice 40 assets and ZZ1 make 82. Taken is 39, as T07 was on
    // the bill already and second readings add nothing. Refused keeps each reading, so ZZ1 stands
    // there twice.
    EXPECT_EQ(move.lastScan().scanned, 82);
    EXPECT_EQ(move.lastScan().taken, 39);
    EXPECT_EQ(move.lastScan().refused, (QStringList{QStringLiteral("ZZ1"), QStringLiteral("ZZ1")}));
    ASSERT_EQ(move.fpSpread1->maxRows(), 40);
    // The row of T07 keeps its place at the top; the scanned ones follow in the order of the file
    // without a second TB07, so TB40 ends up in row 40.
    EXPECT_EQ(move.fpSpread1->getText(2, 1), QStringLiteral("TB07"));
    EXPECT_EQ(move.fpSpread1->getText(2, 2), QStringLiteral("TB01"));
    EXPECT_EQ(move.fpSpread1->getText(2, 40), QStringLiteral("TB40"));
}

// Imports a transfer from a chosen folder as a user with limited rights, then checks that the
// scrapping form keeps to the same limits both by id and by barcode.
TEST_P(BillFormsTest, WinCeFolderRoadAndDataScope)
{
    if (IsSkipped())
        return;
    actAsRestricted();
    QTemporaryDir folder;
    // Answers the folder question without a dialog. The lambda refers to the local folder, so
    // TearDown has to take it out again.
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    test::MessageRecorder boxes;

    // The transfer bill: scans from the folder, the scope and scrapped filter apply.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A5'")));
    QFile depart(QDir(folder.path()).filePath(QStringLiteral("MoveDepart.txt")));
    ASSERT_TRUE(depart.open(QIODevice::WriteOnly));
    depart.write(GbkEncode(QStringLiteral("后勤部\r\n")));
    depart.close();
    QFile list(QDir(folder.path()).filePath(QStringLiteral("MoveList.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Six readings: BC1 twice, BC6 outside the user's scope, BC5 scrapped, BC2, and an unknown
    // code whose quotes keep its comma from splitting it in two.
    list.write("BC1\r\nBC1\r\nBC6\r\nBC5,BC2,\"A0001,X\"\r\n");
    list.close();
    frm_Bas_Remove move;
    move.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    // Called by hand after the choice, so that the terminal commands match WinCE: a folder offers
    // no clearing.
    move.cmbTerminal_Click();
    EXPECT_FALSE(move.terminalAction(QStringLiteral("clear"))->isVisible());
    move.terminalAction(QStringLiteral("loadin"))->trigger();
    // The department file holds a name in GBK, which the form turns into the id D3.
    EXPECT_EQ(move.uclDepartmentSelect1->TextID(), QStringLiteral("D3"));
    // Of the 6 readings, BC1 and BC2 are taken and three are refused. The second BC1 counts as
    // scanned but falls in neither group: 2 + 3 + 1 = 6.
    EXPECT_EQ(move.lastScan().scanned, 6);
    EXPECT_EQ(move.lastScan().taken, 2);
    const QStringList refused{QStringLiteral("BC6"), QStringLiteral("BC5"), QStringLiteral("A0001,X")};
    EXPECT_EQ(move.lastScan().refused, refused);
    EXPECT_TRUE(boxes.contains(QStringLiteral("扫描记录：6条，导入有效记录：2条。")));
    EXPECT_EQ(boxes.linesOf(QStringLiteral("扫描记录：6条")), refused); // one a line

    // The scrapping picker's look-up holds to the scope too.
    frm_Bus_AssetQuit quit;
    // A6 lies in D2, outside the scope, and gets no row even when its id is passed in directly. By
    // barcode it is answered with the same message as a code that does not exist.
    quit.AddAssetIds({QStringLiteral("A6"), QStringLiteral("A4")});
    EXPECT_EQ(column(*quit.fpsDetail, quit.col("dfBarCode")), QStringList{QStringLiteral("BC4")});
    EXPECT_FALSE(quit.AddQuitRowByBarcode(QStringLiteral("BC6"), false));
    EXPECT_TRUE(boxes.contains(QStringLiteral("找不到该条码对应的资产信息！")));
}

// Saves a transfer of two assets, finds it in the list by its date, opens it for viewing through
// the list's key and tries to delete it.
TEST_P(BillFormsTest, TransferBillSavesAndListsShowIt)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    frm_Bas_Remove move;
    move.AddAssetIds({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    ASSERT_EQ(move.fpSpread1->maxRows(), 3);
    EXPECT_EQ(move.fpSpread1->getText(8, 1), QStringLiteral("D1"));
    // A3 is taken off before the save and serves as the control: its department must still be D1
    // afterwards.
    move.fpSpread1->setActiveCell(2, rowOf(*move.fpSpread1, 1, QStringLiteral("A3")));
    move.cmdReduceSub_Click();
    EXPECT_FALSE(move.SaveMoveBill());
    EXPECT_TRUE(boxes.contains(QStringLiteral("请输入部门")));
    move.uclDepartmentSelect1->setTextID(QStringLiteral("D3"));
    move.uclDepartmentSelect1->setTextName(QStringLiteral("后勤部"));
    move.uclStorageSite1->setTextID(QStringLiteral("S2"));
    move.uclStorageSite1->setTextName(QStringLiteral("二号楼"));
    move.uclAuditor->setTextID(QStringLiteral("admin"));
    move.DTPicker1->setDate(QDate(2026, 12, 10));
    ASSERT_TRUE(move.SaveMoveBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("资产转移成功")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fDepartId = 'D3'")), 2);
    EXPECT_EQ(asset(QStringLiteral("A3"))[QStringLiteral("fDepartId")], QStringLiteral("D1"));

    frm_Bas_RemoveView view;
    // With both ends on 2026-12-10 the range is a single day, and the bill dated that day must
    // fall inside it.
    view.chkDate->setChecked(true);
    view.DTPMoveDateFrom->setDate(QDate(2026, 12, 10));
    view.DTPMoveDateTo->setDate(QDate(2026, 12, 10));
    view.ShowMoveBills();
    ASSERT_EQ(view.fpSpread->maxRows(), 1);
    EXPECT_EQ(view.fpSpread->getText(3, 1), QStringLiteral("后勤部"));
    QString openedStyle, openedId;
    // Catches what the list would open, so the F2 key can be checked without a second window. The
    // id it passes comes from the active row, which is why the cell is set before the key is sent.
    view.openEditor = [&](const QString& style, const QString& id) {
        openedStyle = style;
        openedId = id;
    };
    view.fpSpread->setActiveCell(1, 1);
    view.show();
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(openedStyle, QStringLiteral("view"));
    EXPECT_EQ(openedId, view.fpSpread->getText(1, 1));
    frm_Bas_Remove shown;
    // Style and id are set first because applyStyle() loads the bill according to them; "view"
    // also takes the save command away.
    shown.strStyle = QStringLiteral("view");
    shown.strID = openedId;
    shown.applyStyle();
    EXPECT_EQ(shown.fpSpread1->maxRows(), 2);
    EXPECT_EQ(shown.fpSpread1->getText(9, 1), QStringLiteral("后勤部"));
    EXPECT_FALSE(shown.toolbarAction(QStringLiteral("save"))->isVisible());
    // The bill has lines, so the deletion is refused with a message.
    view.DeleteMoveBill();
    EXPECT_TRUE(boxes.contains(QStringLiteral("该转移单已有转移明细，不可删除！")));
}

// The print command of the bill and application windows shows a picture that
// reads as live while it works.
TEST_P(BillFormsTest, PrintCommandsLookLive)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new frm_Bus_AssetQuitView);
    windows.emplace_back(new frm_Bus_AssetQuit);
    // Each kind of application brings two windows, which with the two scrapping ones makes ten.
    for (ApplyKind kind : {ApplyKind::Quit, ApplyKind::Lend, ApplyKind::Move, ApplyKind::Repair}) {
        windows.emplace_back(new ApplyListForm(kind, nullptr));
        windows.emplace_back(new ApplyEditorForm(kind, nullptr));
    }
    for (const auto& w : windows) {
        QAction* print = nullptr;
        for (QAction* a : w->findChildren<QAction*>())
            if (a->objectName() == QLatin1String("print"))
                print = a;
        ASSERT_NE(print, nullptr) << w->objectName().toStdString();
        // More than a fifth of the picture has to count as dark; a paler one would read as
        // switched off.
        EXPECT_GT(test::DarkShare(print->icon()), 0.2) << w->objectName().toStdString();
    }
}

// Puts three bills on neighbouring days, so a range that is off by one day at either end would
// show at once. The found bills are then exported and one of them is deleted.
TEST_P(BillFormsTest, ScrapListFindsOneDayAndExports)
{
    if (IsSkipped())
        return;
    for (const auto& [id, date] : {std::pair{"Q1", "2026-11-30"}, std::pair{"Q2", "2026-12-01"}, std::pair{"Q3", "2026-12-02"}})
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserName, fIsOver) VALUES (?, "
                                             "'0000000001', ?, 'u', 0)"),
                              {QLatin1String(id), QLatin1String(date)}));
    test::MessageRecorder boxes;
    frm_Bus_AssetQuitView list;
    // The list opens empty and fills only with a search.
    EXPECT_EQ(list.fpSpread1->maxRows(), 0);
    list.dstfDate->setText(QStringLiteral("2026-12-01"));
    list.dstfDate1->setText(QStringLiteral("2026-12-01"));
    list.Search();
    ASSERT_EQ(list.fpSpread1->maxRows(), 1);
    EXPECT_EQ(list.fpSpread1->getText(1, 1), QStringLiteral("Q2"));
    EXPECT_EQ(list.fpSpread1->getText(2, 1), QStringLiteral("报废"));
    // An empty start date leaves the range open at that end: Q1 and Q2 are listed, while Q3 still
    // lies past the end date.
    list.dstfDate->setText(QString());
    list.Search();
    EXPECT_EQ(list.fpSpread1->maxRows(), 2);

    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("bills.xlsx"));
    // The handler answers with a path instead of a dialog and refers to that local path, so the
    // previous one is put back straight after the export.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(path); });
    list.press(QStringLiteral("excel"));
    SaveFileDialog::setHandler(previous);
    QString error;
    const QJsonObject book = test::ReadWorkbook(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QJsonDocument(book).toJson().contains("Q2"));

    // Delete: the open bill without rows goes after the question.
    list.fpSpread1->setActiveCell(1, 1);
    boxes.answers.push_back(MsgResult::Yes);
    list.DeleteQuitBill();
    // One of the two listed bills remains, while the table still has two: Q3 was outside the
    // search all along.
    EXPECT_EQ(list.fpSpread1->maxRows(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit")), 2);
}

// Runs each scan form against a terminal that lacks one of its files and expects the message to
// name that very file. One simulator serves all the cases; only the contents of its folder change.
TEST_P(BillFormsTest, ScanFormsNameTheFileTheTerminalDidNotGive)
{
    if (IsSkipped())
        return;
    QTemporaryDir terminal;
    const auto sim = test::StartConfiguredTerminalSim(terminal.path(), !isSqlite());
    ASSERT_TRUE(sim);
    const struct {
        const char* form;
        std::unique_ptr<BillEditorFrame> (*open)();
        QStringList onTerminal; // the files the terminal holds
        const char* named;
    } cases[] = {
        {"transfer without its department", &openForm<frm_Bas_Remove>, {QStringLiteral("MoveList.txt")}, "MoveDepart.txt"},
        {"transfer without its list", &openForm<frm_Bas_Remove>, {QStringLiteral("MoveDepart.txt")}, "MoveList.txt"},
        {"lending", &openForm<frm_Bas_Lendreportlist>, {}, "AssetManage.txt"},
        {"return", &openForm<frm_Bas_ReturnReportList>, {}, "ReturnAsset.txt"},
        {"repair send", &openForm<frm_Bas_RepairLoad>, {}, "Repair.txt"},
        {"repair return", &openForm<frm_Bas_RepairOkLoad>, {}, "RepairOk.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // Empties the terminal first, or a file left by the case before would let a fetch succeed
        // that has to fail.
        for (const QString& name : QDir(terminal.path()).entryList(QDir::Files))
            QFile::remove(terminal.filePath(name));
        for (const QString& name : c.onTerminal) {
            QFile f(terminal.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("BC1\r\n");
        }
        // A fresh recorder for each case, so that a message from an earlier form cannot satisfy
        // this one's checks.
        test::MessageRecorder boxes;
        const auto form = c.open();
        form->terminalAction(QStringLiteral("loadin"))->trigger();
        const QString expected = QStringLiteral("数据文件%1下载失败！").arg(QLatin1String(c.named));
        EXPECT_TRUE(boxes.contains(expected)) << boxes.texts().join(QLatin1Char('|')).toStdString();
        // The wording without a file name, which the scrapping form shows, must not appear here.
        EXPECT_FALSE(boxes.contains(QStringLiteral("数据文件下载失败！")));
        EXPECT_FALSE(boxes.contains(QStringLiteral("扫描记录"))) << "nothing is read after a failed fetch";
        // The transfer tries both files: the one the terminal has arrives all the same.
        for (const QString& name : c.onTerminal)
            EXPECT_TRUE(QFile::exists(Ht470CachePath(name))) << name.toStdString();
    }
    sim->Stop();
}

TEMVORA_INSTANTIATE_DB_TEST(BillFormsTest);
