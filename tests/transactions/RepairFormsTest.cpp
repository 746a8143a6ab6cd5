// The repair forms driven offscreen on both engines: the scans through the
// terminal simulator and a WinCE folder (scrapped, repeated, unknown and
// out-of-scope barcodes), the editor's modes and failures, the query's whole
// days under other locales and its print guard, the cost totals with their
// total row, export and double click, the data scope of every asset reader, and
// every form in both languages.
#include "BillsSupport.h"
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "SimRun.h"

#include "core/Messages.h"
#include "core/ResText.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "terminal/Ht470.h"
#include "transactions/repair/RepairRegistration.h"
#include "transactions/repair/RepairScanForms.h"
#include "transactions/repair/frm_Bas_Repair.h"
#include "transactions/repair/frm_Bas_RepairEdit.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"
#include "transactions/repair/frm_Bas_RepairTotal.h"
#include "transactions/transfer/frm_Bas_Remove.h"

#include "basedata/TreeSelectButtons.h"
#include "controls/uclAuditorSelect.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace temvora;

namespace {

// Exercises the repair windows by seeding tables with SQL, working a form through its actions,
// shortcuts or methods, and then checking the recorded message boxes, the grid and the stored
// rows. The status column of the asset table ties the forms together: sending an asset out sets it
// to 2 and bringing it back sets it to 1, while scans refuse an asset at 3. The tests lean on the
// six assets made in SetUp and add repair records straight to the table, so that no form has
// touched the status beforehand. Locale, folder chooser and terminal model are process-wide, so
// what a test changes there has to be undone after it.
class RepairFormsTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        BillsDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // seeding below would still run.
        if (IsSkipped())
            return;
        ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("HT470Cache")));
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fUnit, fParentID, "
                                             "fParentIDPath) VALUES ('T1', 'T1', ?, ?, '', '')"),
                              {QStringLiteral("电脑"), QStringLiteral("台")}));
        // Gives A1 to A6 the barcodes BC1 to BC6. For i = 6 the department is D2, for the others
        // D1, and the scope tests depend on A6 being the odd one out.
        for (int i = 1; i <= 6; ++i)
            addAsset(QStringLiteral("A%1").arg(i), QStringLiteral("BC%1").arg(i),
                     i == 6 ? QStringLiteral("D2") : QStringLiteral("D1"));
        // Without a WHERE clause this gives the style T1 to all six assets at once, so it has to
        // follow the loop that adds them.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fStyleId = 'T1'")));
        TerminalModel = QStringLiteral("HT470");
        RegisterRepairForms(); // the windows open each other by name
    }
    // Undoes process-wide settings that would otherwise leak into the next test. The folder
    // chooser matters most: a test's lambda holds a reference to its local temporary folder, which
    // is gone by now. The locale goes back to a fixed Chinese one, since a test may have stopped
    // early under the German one.
    void TearDown() override
    {
        qunsetenv("TEMVORA_COM7");
        SetFolderChooser(nullptr);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        BillsDbTest::TearDown();
    }
    // Writes straight to the repair table, so the asset's status stays as it was and the asset
    // need not even exist. Money is a QVariant so that a caller can pass null, or a string when
    // the digits must stay exact. The result "0" is an open repair and "1" a finished one. fDate
    // is the same for every record, so a date filter can tell records apart only by fRepairDate. A
    // failed assertion here leaves just this helper; the test goes on with the failure noted.
    void addRecord(const char* id, const char* asset, const char* day, const char* shop, const QVariant& money,
                   const char* result = "0")
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fMoney, fResult, "
                                             "fUserName, fDate) VALUES (?, ?, ?, ?, ?, ?, 'u', ?)"),
                              {QLatin1String(id), QLatin1String(asset),
                               db().dialect().dateTimeParam(QDateTime::fromString(QLatin1String(day), Qt::ISODate)),
                               QString::fromUtf8(shop), money, QLatin1String(result),
                               db().dialect().dateParam(QDate(2026, 12, 1))}))
            << db().lastError().toStdString();
    }
    // Status code of an asset: 2 while it is out for repair, 1 once it is back, 3 for one the
    // scans turn away.
    QString state(const char* asset) { return asset_(QLatin1String(asset)); }
    QString asset_(const QString& id) { return asset(id).value(QStringLiteral("fUseStatus")); }
    // Opened without the Text flag, so the \r\n line ends reach the disk unchanged on each
    // platform. An existing file is replaced, and the QFile destructor closes it before the caller
    // goes on.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Collects one column from the visible rows. Grid rows count from 1 and the list from 0, so
    // index + 1 is the grid row only while no row is hidden. Note that getText takes the column
    // first.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r)
            if (!grid.rowHidden(r))
                out << grid.getText(col, r);
        return out;
    }
};

} // namespace

// Follows assets through a whole round: sent out by a terminal scan, brought back by a scan from a
// folder, and the terminal's file cleared at the end.
TEST_P(RepairFormsTest, ScansSendAndBringBackAssets)
{
    if (IsSkipped())
        return;
    actAsRestricted(); // D2 (BC6) out of scope
    QTemporaryDir terminal;
    const auto sim = test::StartConfiguredTerminalSim(terminal.path(), !isSqlite());
    ASSERT_TRUE(sim);
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A5'")));
    // Six records on five lines: a comma parts two records, quotes keep a comma inside one, and
    // leading blanks are dropped. They split into two valid (BC1, BC2), one duplicate (the second
    // BC1) and three refused (BC5 by its status, ZZ9,X as unknown, BC6 by scope), which makes 2 +
    // 1 + 3 = 6.
    writeFile(terminal.filePath(QStringLiteral("Repair.txt")), "BC1\r\nBC1\r\nBC5,\"ZZ9,X\"\r\n  BC6\r\nBC2\r\n");
    test::MessageRecorder boxes;
    {
        frm_Bas_RepairLoad send;
        EXPECT_TRUE(send.terminalAction(QStringLiteral("clear"))->isVisible());
        // Saving an empty list must ask for assets instead of writing anything.
        send.toolbarAction(QStringLiteral("save"))->trigger();
        EXPECT_TRUE(boxes.contains(QStringLiteral("请添加资产！")));
        send.terminalAction(QStringLiteral("loadin"))->trigger();
        EXPECT_TRUE(boxes.contains(QStringLiteral("扫描记录：6条，导入有效记录：2条。")))
            << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(send.lastCounts().duplicates, 1);
        const QStringList refused{QStringLiteral("BC5"), QStringLiteral("ZZ9,X"), QStringLiteral("BC6")};
        EXPECT_EQ(send.lastCounts().refused, refused);
        EXPECT_EQ(boxes.linesOf(QStringLiteral("扫描记录：6条")), refused); // one a line
        EXPECT_EQ(column(*send.fpSpread1, 2), (QStringList{QStringLiteral("BC1"), QStringLiteral("BC2")}));
        EXPECT_EQ(send.fpSpread1->getText(8, 1), QStringLiteral("信息部"));
        // Loading again adds nothing; a removed row comes back at the end and is not saved twice.
        send.fpSpread1->setActiveCell(2, 1);
        send.cmdReduceSub_Click();
        send.terminalAction(QStringLiteral("loadin"))->trigger();
        EXPECT_EQ(send.lastCounts().valid, 1);
        EXPECT_EQ(column(*send.fpSpread1, 2), (QStringList{QStringLiteral("BC2"), QStringLiteral("BC1")}));
        EXPECT_TRUE(send.SaveScans());
        EXPECT_TRUE(boxes.contains(QStringLiteral("请到维修编辑功能中设定维修方、维修费用和故障说明。")));
    }
    // Two records, although BC1 was loaded, removed and loaded again: one for each asset on the
    // list at the time of saving.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair")), 2);
    EXPECT_EQ(state("A1"), QStringLiteral("2"));
    EXPECT_EQ(state("A2"), QStringLiteral("2"));
    EXPECT_EQ(state("A5"), QStringLiteral("3"));

    // The return scans from a WinCE folder: BC1 has an open repair, BC3 none.
    QTemporaryDir folder;
    // The lambda refers to the local folder, so it must not be called after this test; TearDown
    // takes it out.
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    writeFile(QDir(folder.path()).filePath(QStringLiteral("RepairOk.txt")), "BC1\r\nBC3\r\n");
    {
        frm_Bas_RepairOkLoad back;
        back.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
        // Setting the text from code does not emit the activated signal of QComboBox, so the
        // handler is called directly to make the form switch its source.
        back.cmbTerminal_Click();
        EXPECT_FALSE(back.terminalAction(QStringLiteral("clear"))->isVisible());
        back.terminalAction(QStringLiteral("loadin"))->trigger();
        // Unlike the sending form, the return form also lists an asset without an open repair: BC3
        // is taken along with BC1.
        EXPECT_EQ(back.ListedAssetIds(), (QStringList{QStringLiteral("A1"), QStringLiteral("A3")}));
        boxes.clear();
        EXPECT_TRUE(back.SaveScans());
        EXPECT_TRUE(boxes.contains(QStringLiteral("保存完毕！")));
    }
    // A1 and A3 are set to 1 because they were on the return list, while A2 was not scanned and
    // stays out. Only A1 had a record to close, which the count below confirms.
    EXPECT_EQ(state("A1"), QStringLiteral("1"));
    EXPECT_EQ(state("A2"), QStringLiteral("2"));
    EXPECT_EQ(state("A3"), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fAssetId = 'A1' AND fResult = '1'")), 1);

    // Clearing the terminal's file.
    frm_Bas_RepairLoad again;
    // The answer has to be queued before the trigger, because the confirmation is asked while the
    // action runs.
    boxes.answers.push_back(MsgResult::Yes);
    again.terminalAction(QStringLiteral("clear"))->trigger();
    sim->Stop();
    EXPECT_TRUE(boxes.contains(QStringLiteral("清除成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(terminal.filePath(QStringLiteral("Repair.txt"))));
}

// Takes the editor through its new, view and edit modes by shortcut: Ctrl+Insert adds, Ctrl+Return
// saves a change, and each must do nothing in a mode that does not offer it.
TEST_P(RepairFormsTest, EditorModesChecksAndFailures)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    struct Case {
        const char* asset;
        bool repaired;
        const char* state;
    };
    // A new record left open puts its asset at 2; one entered as already repaired puts it at 1.
    for (const Case& c : {Case{"A1", false, "2"}, Case{"A2", true, "1"}}) {
        frm_Bas_RepairEdit editor;
        editor.SetNewMode(QLatin1String(c.asset), QStringLiteral("系统管理员"));
        editor.show();
        EXPECT_EQ(editor.txtBarcode->text(), QStringLiteral("BC") + QString::fromLatin1(c.asset).mid(1));
        EXPECT_FALSE(editor.txtBarcode->isEnabled());
        // A day far from today, so that the fDate check below can show that fDate holds the day of
        // entry and not the day picked here.
        editor.DTPDate->setDate(QDate(2020, 1, 1));
        boxes.clear();
        // The shop is still empty, so the add stops with a prompt and the window stays open for
        // the next steps.
        QTest::keyClick(&editor, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_TRUE(boxes.contains(QStringLiteral("请输入维修方")));
        editor.txtShop->setText(QStringLiteral("维修站"));
        editor.txtRemark->setPlainText(QStringLiteral("坏了"));
        editor.txtMoney->setText(QStringLiteral("30"));
        editor.uclAuditor->setTextID(QString()); // "[空]" counts as chosen
        editor.chkResult->setChecked(c.repaired);
        QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier); // "edit" is hidden in this mode
        // The fields are filled in by now, so a count of 0 shows that the shortcut itself was
        // ignored, not that a check of the input stopped it.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fAssetId = ?"), {QLatin1String(c.asset)}), 0);
        QTest::keyClick(&editor, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_TRUE(boxes.contains(QStringLiteral("添加成功"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(state(c.asset), QLatin1String(c.state));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fDate FROM tRepair WHERE fAssetId = ?"), {QLatin1String(c.asset)})
                      .toDate(),
                  QDate::currentDate());
    }
    const QString id = db().scalar(QStringLiteral("SELECT fID FROM tRepair WHERE fAssetId = 'A1'")).toString();

    // View mode: nothing can save.
    {
        frm_Bas_RepairEdit view;
        view.SetEditMode(id, QStringLiteral("A1"), true);
        view.show();
        EXPECT_EQ(view.txtShop->text(), QStringLiteral("维修站"));
        EXPECT_FALSE(view.txtShop->isEnabled());
        // A call from code changes the box even when the user could not. If either shortcut saved,
        // A1 would go from 2 to 1, which the status check below would catch.
        view.chkResult->setChecked(true);
        boxes.clear();
        QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_EQ(state("A1"), QStringLiteral("2"));
    }
    // Edit mode: the record deleted meanwhile keeps the window open without a success box.
    frm_Bas_RepairEdit edit;
    edit.SetEditMode(id, QStringLiteral("A1"), false);
    edit.show();
    EXPECT_EQ(edit.txtMoney->text(), QStringLiteral("30"));
    edit.chkResult->setChecked(true);
    // Deleted only after the editor has loaded it, so the save finds no row to change. The ticked
    // box would have set A1 to 1; the status staying at 2 shows that the asset is not updated
    // without its record.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tRepair WHERE fID = ?"), {id}));
    boxes.clear();
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(edit.isVisible());
    EXPECT_FALSE(boxes.contains(QStringLiteral("修改成功")));
    EXPECT_TRUE(boxes.contains(QStringLiteral("找到不到要修改的这条记录")));
    EXPECT_EQ(state("A1"), QStringLiteral("2"));
}

TEST_P(RepairFormsTest, QueryFindsWholeDaysUnderAnyLocaleAndGuardsThePrint)
{
    if (IsSkipped())
        return;
    // Four records around the edges of 2026-12-01. With both dates of the query on that day, R1 is
    // one second too early and R4 falls on the next midnight, while R2 at 00:00:00 and R3 at
    // 23:59:59 belong to it.
    addRecord("R1", "A1", "2026-11-30T23:59:59", "甲修理厂", 10);
    addRecord("R2", "A2", "2026-12-01T00:00:00", "甲修理厂", 20);
    addRecord("R3", "A3", "2026-12-01T23:59:59", "乙修理厂", QVariant(), "1");
    addRecord("R4", "A4", "2026-12-02T00:00:00", "", 5);
    test::MessageRecorder boxes;
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Chinese, QLocale::China)}) {
        // Set before the form is built, because widgets take up the default locale when they are
        // created. German writes dates and decimals differently, so a date passed to the database
        // as local text would change the result.
        QLocale::setDefault(locale);
        frm_Bas_RepairQuery query;
        // Entry 2 puts no limit on the repair state: R2 is open and R3 finished, and both are
        // expected. Entry 0, used further down, keeps the open ones.
        query.cmbfResult->setCurrentIndex(2);
        query.chkDate->setChecked(true);
        query.DTPRepairDate1->setDate(QDate(2026, 12, 1));
        query.DTPRepairDate2->setDate(QDate(2026, 12, 1));
        ASSERT_TRUE(query.RunQuery());
        QStringList ids = column(*query.fpSpread1, 1);
        // Sorted because the order of the rows is not under test; for the same reason the next
        // check looks up which row holds R3.
        ids.sort();
        EXPECT_EQ(ids, (QStringList{QStringLiteral("R2"), QStringLiteral("R3")})) << locale.name().toStdString();
        EXPECT_EQ(query.fpSpread1->getText(14, query.fpSpread1->getText(1, 1) == QLatin1String("R3") ? 1 : 2),
                  QStringLiteral("是"));
        // Two shops: refused whichever row is active.
        std::vector<BoundStatement> printed;
        // The hook receives the bound statement in place of a bill window, so the test can count
        // the prints and run the statement itself.
        query.openBill = [&](const BoundStatement& s) { printed.push_back(s); };
        boxes.clear();
        EXPECT_FALSE(query.PrintRepairBills());
        EXPECT_TRUE(boxes.contains(QStringLiteral("必须选择相同维修方才能打印单据！")));
        EXPECT_TRUE(printed.empty());
        // The state box on "未修复" and an apostrophe in the shop.
        query.cmbfResult->setCurrentIndex(0);
        query.txtsupply->setText(QStringLiteral("甲修理厂"));
        // The date limit still holds, so R1 of the same shop stays out and R2 is left alone. With
        // one shop in the list, printing is allowed.
        ASSERT_TRUE(query.RunQuery());
        EXPECT_EQ(column(*query.fpSpread1, 1), QStringList{QStringLiteral("R2")});
        EXPECT_TRUE(query.PrintRepairBills());
        ASSERT_EQ(printed.size(), 1u);
        const Recordset bill = db().query(printed[0].text, printed[0].values);
        ASSERT_TRUE(bill.isOpen()) << bill.error().toStdString();
        ASSERT_EQ(bill.recordCount(), 1);
        // The amount comes from the asset, not from the repair: the cost of R2 is 20.
        EXPECT_DOUBLE_EQ(bill.valueAt(0, bill.indexOf(QStringLiteral("fAssetMoney"))).toDouble(), 100.0);
        query.txtsupply->setText(QStringLiteral("O'Brien"));
        // The query has to succeed and find nothing; an apostrophe pasted into the SQL text would
        // end the string early and make it fail.
        ASSERT_TRUE(query.RunQuery());
        EXPECT_EQ(query.fpSpread1->maxRows(), 0);
    }
    // The print button waits for the printed bill's form; delete leaves the asset's state.
    frm_Bas_RepairQuery query;
    EXPECT_FALSE(query.toolbarAction(QStringLiteral("print"))->isEnabled());
    // addRecord leaves the status alone, so it is set to 2 by hand. Without this the last check
    // could not tell whether the delete had put the asset back in use.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '2' WHERE fAssetId = 'A2'")));
    query.cmbfResult->setCurrentIndex(2);
    query.txtBarcode->setText(QStringLiteral("BC2"));
    ASSERT_TRUE(query.RunQuery());
    query.fpSpread1->setActiveCell(1, 1);
    boxes.answers.push_back(MsgResult::Yes);
    query.press(QStringLiteral("delete"));
    EXPECT_EQ(query.fpSpread1->maxRows(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fID = 'R2'")), 0);
    EXPECT_EQ(state("A2"), QStringLiteral("2"));
}

// Every money column of the lists and editors shows two decimals, right-aligned,
// and no shown column lacks its heading (the repair view has more columns than
// the query lists).
TEST_P(RepairFormsTest, MoneyShowsTwoDecimalsAndEveryShownColumnItsHeading)
{
    if (IsSkipped())
        return;
    // The costs 80.5 and 12 have one decimal and none, so only the column's format can turn them
    // into 80.50 and 12.00.
    addRecord("R1", "A1", "2026-12-01T10:00:00", "甲修理厂", 80.5);
    addRecord("R2", "A2", "2026-12-01T11:00:00", "甲修理厂", 12);
    test::MessageRecorder boxes;
    frm_Bas_RepairQuery query;
    query.cmbfResult->setCurrentIndex(2);
    ASSERT_TRUE(query.RunQuery());
    frm_Bas_Repair picker;
    ASSERT_TRUE(picker.RunQuery());
    frm_Bas_Remove move;
    move.AddAssetIds({QStringLiteral("A1"), QStringLiteral("A2")});
    const struct {
        const char* name;
        const SpreadGrid* grid;
        const char* heading;
    } cases[] = {
        {"repair query", query.fpSpread1, "维修费用"},
        {"repair picker", picker.fpSpread1, "资产原值"},
        {"transfer editor", move.fpSpread1, "资产原值"},
    };
    // Thousands separators are optional: 1,013.50 and 1013.50 both match, 80.5 does not.
    const QRegularExpression twoDecimals(QStringLiteral("^\\d{1,3}(,?\\d{3})*\\.\\d\\d$"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpreadGrid& grid = *c.grid;
        // Columns count from 1, so 0 stands for a heading that was not found.
        int money = 0;
        for (int col = 1; col <= grid.maxCols(); ++col) {
            if (!grid.colHidden(col))
                EXPECT_FALSE(grid.headerText(col).trimmed().isEmpty()) << "column " << col << " of " << grid.maxCols();
            if (grid.headerText(col) == QString::fromUtf8(c.heading))
                money = col;
        }
        ASSERT_GT(money, 0);
        // Without rows the loop below would pass having checked nothing.
        ASSERT_GE(grid.maxRows(), 2);
        for (int row = 1; row <= grid.maxRows(); ++row) {
            EXPECT_TRUE(twoDecimals.match(grid.displayText(money, row)).hasMatch()) << grid.displayText(money, row).toStdString();
            // The mask drops the vertical flags, which would otherwise spoil the comparison.
            EXPECT_EQ(grid.sheet().cellAlignment(money, row) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << row;
        }
    }
}

TEST_P(RepairFormsTest, TotalsPerAssetWithTotalRowExportAndDoubleClick)
{
    if (IsSkipped())
        return;
    // A1 has a null and 12.5, A2 just a null, A6 has 1000, and GONE has 1 without an asset behind
    // it. That makes four groups with five records, and 12.5 + 1000 + 1 = 1013.50.
    addRecord("R1", "A1", "2026-12-01T10:00:00", "甲", QVariant());
    addRecord("R2", "A1", "2026-12-01T11:00:00", "甲", 12.5);
    addRecord("R3", "A2", "2026-12-01T12:00:00", "甲", QVariant());
    addRecord("R4", "A6", "2026-12-01T12:00:00", "甲", 1000);
    addRecord("R5", "GONE", "2026-12-01T12:00:00", "甲", 1);
    test::MessageRecorder boxes;
    frm_Bas_RepairTotal totals;
    ASSERT_TRUE(totals.ComputeTotals());
    SpreadGrid& g = *totals.fpSpread1;
    ASSERT_EQ(g.maxRows(), 5); // four groups (one without an asset) and the total row
    // indexOf counts from 0 and grid rows from 1. A barcode that is not found gives -1 and so row
    // 0.
    const int a1 = column(g, 1).indexOf(QStringLiteral("BC1")) + 1;
    const int a2 = column(g, 1).indexOf(QStringLiteral("BC2")) + 1;
    EXPECT_EQ(g.getText(8, a1), QStringLiteral("2"));
    EXPECT_EQ(g.displayText(9, a1), QStringLiteral("12.50"));
    // A sum made of nulls alone stays blank, so an unknown cost is not shown as 0.00.
    EXPECT_EQ(g.getText(9, a2), QString());
    EXPECT_EQ(g.getText(1, 5), QStringLiteral("合计"));
    EXPECT_EQ(g.getText(8, 5), QStringLiteral("5"));
    EXPECT_EQ(g.displayText(9, 5), QStringLiteral("1,013.50"));

    // The restricted operator sees neither D2 nor the records of an asset gone from the register.
    actAsRestricted();
    // The same form is computed again, so the old rows must be replaced. Left are BC1, BC2 and the
    // total row, and A1's 12.50 is the whole sum.
    ASSERT_TRUE(totals.ComputeTotals());
    EXPECT_EQ(g.maxRows(), 3);
    EXPECT_EQ(g.displayText(9, 3), QStringLiteral("12.50"));

    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("totals.xlsx"));
    // Answers the save dialog with a fixed path. The former handler is put back right after the
    // export, since this one refers to a local variable.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(path); });
    totals.press(QStringLiteral("export"));
    SaveFileDialog::setHandler(previous);
    QString error;
    const QJsonObject book = test::ReadWorkbook(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QByteArray json = QJsonDocument(book).toJson();
    EXPECT_TRUE(json.contains("12.5")) << json.toStdString();
    EXPECT_TRUE(json.contains("合计"));

    // A double click on the total row opens the query for "合计", which lists nothing.
    QPointer<QWidget> opened;
    totals.queryOpened = [&](QWidget* w) { opened = w; };
    totals.OpenRowRecords(3);
    ASSERT_TRUE(opened);
    auto* query = qobject_cast<frm_Bas_RepairQuery*>(opened.data());
    ASSERT_TRUE(query);
    EXPECT_EQ(query->txtBarcode->text(), QStringLiteral("合计"));
    // Lets the event loop run, so that work the opened window has put off is done before its grid
    // is read.
    QTest::qWait(120);
    EXPECT_EQ(query->fpSpread1->maxRows(), 0);
    query->close();
    totals.OpenRowRecords(int(column(g, 1).indexOf(QStringLiteral("BC1"))) + 1);
    ASSERT_TRUE(opened);
    query = qobject_cast<frm_Bas_RepairQuery*>(opened.data());
    QTest::qWait(120);
    // One totals row stands for several records: the count of 2 for A1 opens as two rows with the
    // same barcode.
    EXPECT_EQ(column(*query->fpSpread1, 3), (QStringList{QStringLiteral("BC1"), QStringLiteral("BC1")}));
    query->close();
}

// The total row adds the assets' cost sums as money: added as doubles in any
// order, these three would miss a cent.
TEST_P(RepairFormsTest, TheTotalRowAddsCostsToTheCent)
{
    if (IsSkipped())
        return;
    // Passed as strings, because a double of this size steps by 1/64, about 0.0156, and cannot
    // hold the cents. Added in this order as doubles, the fraction goes .390625, .4375, .796875,
    // which rounds to .80 instead of .79.
    addRecord("R1", "A1", "2026-12-01T10:00:00", "甲", QStringLiteral("93672015210632.39"));
    addRecord("R2", "A2", "2026-12-01T11:00:00", "甲", QStringLiteral("0.04"));
    addRecord("R3", "A3", "2026-12-01T12:00:00", "甲", QStringLiteral("0.36"));
    frm_Bas_RepairTotal totals;
    ASSERT_TRUE(totals.ComputeTotals());
    SpreadGrid& g = *totals.fpSpread1;
    ASSERT_EQ(g.maxRows(), 4);
    EXPECT_EQ(g.getText(9, 4), QStringLiteral("93672015210632.79"));
}

TEST_P(RepairFormsTest, AssetReadersHoldToTheDataScope)
{
    if (IsSkipped())
        return;
    // Sets up the three cases the readers must tell apart: A5 is barred by its status, A4 is out
    // for repair but still allowed, and A6 is in the department outside the scope.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A5'")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '2' WHERE fAssetId = 'A4'")));
    addRecord("R1", "A6", "2026-12-01T10:00:00", "甲", 1);
    actAsRestricted();
    test::MessageRecorder boxes;
    // reader -> barcodes it lists for the restricted operator
    frm_Bas_Repair picker;
    ASSERT_TRUE(picker.RunQuery());
    QStringList listed = column(*picker.fpSpread1, 2);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("BC1"), QStringLiteral("BC2"), QStringLiteral("BC3"), QStringLiteral("BC4")}));
    picker.txtBarcode->setText(QStringLiteral("BC4"));
    ASSERT_TRUE(picker.RunQuery());
    EXPECT_EQ(picker.fpSpread1->maxRows(), 1);
    QString openedFor;
    picker.openEditor = [&](const QString& asset) { openedFor = asset; };
    picker.press(QStringLiteral("add"));
    EXPECT_TRUE(openedFor.isEmpty()); // strSql not "A": only the openers turn it on
    picker.setProperty("strSql", QStringLiteral("A"));
    picker.press(QStringLiteral("add"));
    EXPECT_EQ(openedFor, QStringLiteral("A4"));

    frm_Bas_RepairLoad send;
    // Only BC4 passes: BC5 falls to its status and BC6 to the scope, whereas being out for repair
    // already does not stop an asset from being scanned.
    EXPECT_EQ(send.AddScannedValues({QStringLiteral("BC5"), QStringLiteral("BC6"), QStringLiteral("BC4")}).valid, 1);
    frm_Bas_RepairTotal totals;
    ASSERT_TRUE(totals.ComputeTotals());
    // The only record belongs to A6, so nothing is left for this operator, and without groups
    // there is no total row either.
    EXPECT_EQ(totals.fpSpread1->maxRows(), 0);
    // The query adds no scope.
    frm_Bas_RepairQuery query;
    ASSERT_TRUE(query.RunQuery());
    EXPECT_EQ(column(*query.fpSpread1, 3), QStringList{QStringLiteral("BC6")});
}

TEST_P(RepairFormsTest, FormsLayOutInBothLanguages)
{
    if (IsSkipped() || !isSqlite())
        return;
    addRecord("R1", "A1", "2026-12-01T10:00:00", "甲修理厂", 12.5);
    test::MessageRecorder boxes;
    // Unset, the variable gives an empty string and the pictures are checked but not written to
    // disk.
    const QString folder = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
    const UiLanguage before = RunLanguage();
    for (bool english : {false, true}) {
        // Both language settings are switched together and before any form is built, so that each
        // pass makes its own set of forms in one language.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        // Owns the forms of one pass; the typed raw pointers beside it stay valid until the pass
        // ends, and none of them may be deleted by hand.
        std::vector<std::unique_ptr<QWidget>> forms;
        auto* picker = new frm_Bas_Repair;
        picker->RunQuery();
        forms.emplace_back(picker);
        auto* editor = new frm_Bas_RepairEdit;
        editor->SetEditMode(QStringLiteral("R1"), QStringLiteral("A1"), false);
        forms.emplace_back(editor);
        auto* query = new frm_Bas_RepairQuery;
        query->cmbfResult->setCurrentIndex(2);
        query->RunQuery();
        EXPECT_EQ(query->fpSpread1->getText(14, 1), english ? QStringLiteral("No") : QStringLiteral("否"));
        forms.emplace_back(query);
        auto* totals = new frm_Bas_RepairTotal;
        totals->ComputeTotals();
        forms.emplace_back(totals);
        auto* send = new frm_Bas_RepairLoad;
        send->AddScannedValues({QStringLiteral("BC1"), QStringLiteral("BC2")});
        forms.emplace_back(send);
        forms.emplace_back(new frm_Bas_RepairOkLoad);
        for (auto& form : forms) {
            form->resize(1100, 700);
            form->show();
            QTest::qWait(60);
            const QImage picture = form->grab().toImage();
            EXPECT_FALSE(picture.isNull());
            // The narrowest width the layout accepts must fit the size set above, so a caption
            // that grows too long in either language fails here.
            EXPECT_LE(form->minimumSizeHint().width(), 1100) << form->objectName().toStdString();
            if (!folder.isEmpty())
                picture.save(QDir(folder).filePath(form->objectName() + (english ? "_en.png" : "_zh.png")));
        }
        EXPECT_EQ(send->Frame2->title(), english ? QStringLiteral("List") : QStringLiteral("维修记录"));
    }
    SetRunLanguage(before);
}

// Parameterised tests run only when their suite is instantiated; without this line none of the
// tests above would.
TEMVORA_INSTANTIATE_DB_TEST(RepairFormsTest);
