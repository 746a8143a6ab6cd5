// The lending and return forms driven offscreen on both engines: lend, return and
// lend again by barcode, picker and scans; return mode's hidden save and delete
// keep their keys shut; AssetManage.txt fetched from the terminal simulator;
// both lists open, return and delete through their buttons; the data scope of
// the pickers, typed barcodes and scans.
#include "BillsSupport.h"
#include "MessageRecorder.h"
#include "SimRun.h"

#include "basedata/TreeSelectButtons.h"
#include "controls/uclAuditorSelect.h"
#include "core/Gbk.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "transactions/lending/LendBill.h"
#include "transactions/lending/LendingRegistration.h"
#include "transactions/lending/ReturnBill.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "transactions/lending/frm_Bas_ReturnReport.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <atomic>
#include <thread>

using namespace temvora;

namespace {

// Drives the lending and return forms themselves instead of the save functions behind them. SetUp
// gives each test six assets, A1 to A6 with barcodes BC1 to BC6, none of them lent. The tests
// queue answers to message boxes, press toolbar actions, then check both the grid on screen and
// the tables, so a form that shows one thing and stores another is noticed.
class LendFormsTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        // A skip raised inside the base set-up only leaves that function, so IsSkipped has to be
        // asked again here before the database is touched. For the same reason each test body
        // starts with that check.
        BillsDbTest::SetUp();
        if (IsSkipped())
            return;
        RegisterLending();
        ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("HT470Cache")));
        // A6 alone is added with D2. The data scope test depends on this: for the restricted user,
        // five of the six assets remain and A6 is the one refused.
        for (int i = 1; i <= 6; ++i)
            addAsset(QStringLiteral("A%1").arg(i), QStringLiteral("BC%1").arg(i), i == 6 ? QStringLiteral("D2") : QStringLiteral("D1"));
        TerminalModel = QStringLiteral("HT470");
    }
    void TearDown() override
    {
        // The environment variable and the folder chooser outlive a single test. The choosers set
        // by the tests also capture a QTemporaryDir local to the test body, which is already
        // destroyed when TearDown runs, so the chooser must be cleared before anything else can
        // call it.
        qunsetenv("TEMVORA_COM7");
        SetFolderChooser(nullptr);
        BillsDbTest::TearDown();
    }
    // Fills the borrower, department and auditor. Adding a row by barcode is refused while these
    // are empty, so tests that expect another refusal call this first.
    static void fillHeader(frm_Bas_Lendreportlist& form)
    {
        form.cmbPerson->setEditText(QStringLiteral("张三"));
        form.uclDepartmentSelect1->setTextName(QStringLiteral("信息部"));
        form.uclAuditor->setTextID(QStringLiteral("admin"));
    }
    // Returns one column's texts from top to bottom, leaving out hidden rows. Rows count from 1,
    // and the grid calls take the column before the row, so getText(5, 2) is column 5 of row 2.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r)
            if (!grid.rowHidden(r))
                out << grid.getText(col, r);
        return out;
    }
    // Replaces the whole file, so a second call with the same path leaves no earlier records
    // behind. The text is encoded as GBK, the encoding the scan files are given in here. A failed
    // ASSERT_TRUE leaves only this helper and the calling test carries on.
    static void writeFile(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(GbkEncode(text));
        f.close();
    }
    // The asset's state as stored: "2" while it is lent, "1" when it is free to be lent. The tests
    // read it from the table so that they do not rely on what a form displays.
    QString flag(const QString& asset)
    {
        return db().scalar(QStringLiteral("SELECT fStatusFlag FROM tAssetsStock WHERE fAssetId = ?"), {asset}).toString().trimmed();
    }
    // Saves a lending bill of these assets through the editor.
    void lendThroughEditor(const QStringList& ids, test::MessageRecorder& boxes)
    {
        // The form leaves out assets it may not lend, so a caller passing one would get a shorter
        // bill, not a failure here. The recorder serves only to explain a refused save in the
        // failure text.
        frm_Bas_Lendreportlist form;
        fillHeader(form);
        form.AddAssetIds(ids);
        ASSERT_TRUE(form.SaveLendBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
};

} // namespace

// Takes A1 through a full cycle: lent, refused by every route while out, returned, then accepted
// by the same routes again. The steps build on each other through the stored state of A1, so their
// order matters.
TEST_P(LendFormsTest, LendReturnAndLendAgainByEveryRoute)
{
    if (IsSkipped())
        return;
    QTemporaryDir folder;
    // Stands in for the folder dialog that the WinCE choice of terminal uses. It captures the
    // folder by reference, so the folder has to live as long as any form that may ask for it.
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    const QString scanFile = QDir(folder.path()).filePath(QStringLiteral("AssetManage.txt"));
    test::MessageRecorder boxes;
    {
        frm_Bas_Lendreportlist form;
        // The barcode is tried before the header is filled because a row copies the borrower from
        // the header. Accepting it now would give a row without one.
        form.txtBarcode->setText(QStringLiteral("BC1"));
        EXPECT_FALSE(form.AddLendRowByBarcode());
        EXPECT_TRUE(boxes.contains(QStringLiteral("请输入基本信息！")));
        fillHeader(form);
        EXPECT_TRUE(form.AddLendRowByBarcode());
        // Nothing has been saved yet, so this refusal can only come from the rows already in the
        // form, not from the asset's stored state.
        EXPECT_FALSE(form.AddLendRowByBarcode());
        EXPECT_TRUE(boxes.contains(QStringLiteral("资产已被借用！")));
        form.AddAssetIds({QStringLiteral("A2")});
        EXPECT_EQ(column(*form.fpSpread1, 5), (QStringList{QStringLiteral("BC1"), QStringLiteral("BC2")}));
        EXPECT_EQ(column(*form.fpSpread1, 8), (QStringList{QStringLiteral("张三"), QStringLiteral("张三")}));
        // The rows already carry the borrower, yet the save looks at the header again and refuses
        // an empty one. Putting the name back is enough for the same form to save.
        form.cmbPerson->setEditText(QString());
        EXPECT_FALSE(form.SaveLendBill());
        EXPECT_TRUE(boxes.contains(QStringLiteral("请输入借用人！")));
        form.cmbPerson->setEditText(QStringLiteral("张三"));
        ASSERT_TRUE(form.SaveLendBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.contains(QStringLiteral("添加成功")));
    }
    EXPECT_EQ(flag(QStringLiteral("A1")), QStringLiteral("2"));

    // While A1 is out: refused by barcode, by the picker and by the scans.
    auto tryAll = [&](bool expectTaken) {
        boxes.clear();
        // Each route gets a new form. In a shared one, the row added by the first route would make
        // the next refuse A1 as a duplicate, which would hide the check meant here. Nothing is
        // saved, so the two calls of this lambda differ only in whether A1 is lent.
        frm_Bas_Lendreportlist form;
        fillHeader(form);
        form.txtBarcode->setText(QStringLiteral("BC1"));
        EXPECT_EQ(form.AddLendRowByBarcode(), expectTaken);
        frm_Bas_Lendreportlist picked;
        picked.AddAssetIds({QStringLiteral("A1"), QStringLiteral("A3")});
        EXPECT_EQ(column(*picked.fpSpread1, 2).contains(QStringLiteral("A1")), expectTaken);
        writeFile(scanFile, QStringLiteral("BC1,信息部,张三,2026-12-01\r\nBC3,信息部,张三,2026-12-01\r\n"));
        frm_Bas_Lendreportlist scanned;
        scanned.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
        scanned.terminalAction(QStringLiteral("loadin"))->trigger();
        // The file holds BC1 and BC3. While A1 is out only BC3 is taken, giving 1 taken and BC1
        // refused; after the return both are taken, giving 2 and an empty refusal list.
        EXPECT_EQ(scanned.lastScan().taken, expectTaken ? 2 : 1);
        EXPECT_EQ(scanned.lastScan().refused, expectTaken ? QStringList{} : QStringList{QStringLiteral("BC1")});
    };
    tryAll(false);

    // The return bill takes A1 back by barcode; A4 was never lent and is refused.
    {
        frm_Bas_ReturnReportList back;
        back.cmbPerson->setEditText(QStringLiteral("李四"));
        back.uclAuditor->setTextID(QStringLiteral("admin"));
        back.txtBarcode->setText(QStringLiteral("BC4"));
        EXPECT_FALSE(back.AddReturnRowByBarcode());
        EXPECT_TRUE(boxes.contains(QStringLiteral("资产未被借用！")));
        back.txtBarcode->setText(QStringLiteral("BC1"));
        EXPECT_TRUE(back.AddReturnRowByBarcode());
        EXPECT_FALSE(back.AddReturnRowByBarcode());
        EXPECT_TRUE(boxes.contains(QStringLiteral("Asset has been lended!")));
        ASSERT_TRUE(back.SaveReturnBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(flag(QStringLiteral("A1")), QStringLiteral("1"));
    // The same three routes now have to accept A1, which shows that the earlier refusals came from
    // the open lending and not from something lasting about the asset.
    tryAll(true);
}

// Hiding a toolbar action does not by itself prove that its shortcut is dead, so this test sends
// the keys as well as checking visibility. It then uses the two return buttons and finally deletes
// the closed bill from the list.
TEST_P(LendFormsTest, ReturnModeKeepsItsHiddenSaveAndDeleteShut)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    lendThroughEditor({QStringLiteral("A1"), QStringLiteral("A2")}, boxes);
    frm_Bas_Lendreport list;
    list.show();
    // Without the date condition the bill is listed whatever its lending date, so the row count
    // does not depend on the day the test runs.
    list.chkDate->setChecked(false);
    list.ShowLendBills();
    ASSERT_EQ(list.fpSpreadLendList->maxRows(), 1);
    EXPECT_EQ(list.fpSpreadLendList->getText(12, 1), QStringLiteral("0"));
    list.fpSpreadLendList->setActiveCell(3, 1);
    const QString billId = list.fpSpreadLendList->getText(3, 1);
    QPointer<frm_Bas_Lendreportlist> editor;
    // The current opener is copied first because the replacement calls it. Calling list.openEditor
    // from inside the replacement would call itself without end. The QPointer turns null if the
    // editor is deleted, so it never points at a dead form.
    const auto open = list.openEditor;
    list.openEditor = [&](const QString& style, bool returnMode, const QStringList& header) {
        QWidget* w = open(style, returnMode, header);
        editor = qobject_cast<frm_Bas_Lendreportlist*>(w);
        return w;
    };

    // F2 opens it for a change: no return buttons.
    QTest::keyClick(&list, Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->toolbarAction(QStringLiteral("returnSingle"))->isVisible());
    EXPECT_EQ(editor->fpSpread1->maxRows(), 2);
    EXPECT_EQ(editor->uclDepartmentSelect1->TextName(), QStringLiteral("信息部"));
    editor->close();

    list.press(QStringLiteral("return"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->returnMode());
    EXPECT_FALSE(editor->toolbarAction(QStringLiteral("save"))->isVisible());
    EXPECT_FALSE(editor->toolbarAction(QStringLiteral("delete"))->isVisible());
    EXPECT_TRUE(editor->toolbarAction(QStringLiteral("returnAll"))->isVisible());
    EXPECT_FALSE(editor->txtBarcode->isVisible());
    EXPECT_FALSE(editor->cmbPerson->isEnabled());
    boxes.clear();
    // Both checks below are needed. A save that merely rewrote the same two rows would leave the
    // row count at 2, and only the absence of any message would tell it apart from a dead key.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fLendList = ?"), {billId}), 2);

    // Returning one row leaves the bill open; returning all closes it.
    editor->fpSpread1->setActiveCell(2, 1);
    // The answer has to be queued before the trigger, since trigger() runs the action before it
    // returns and the confirmation is asked during that call.
    boxes.answers.push_back(MsgResult::Yes);
    editor->toolbarAction(QStringLiteral("returnSingle"))->trigger();
    // Column 13 holds the row's own return flag. Of the two rows one is now returned, so one open
    // row remains and the bill's header stays open as well.
    EXPECT_EQ(editor->fpSpread1->getText(13, 1), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fReturnFlag = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList WHERE fReturnFlag = 0")), 1);
    boxes.answers.push_back(MsgResult::Yes);
    // One of the two rows was already returned by the single return, so this also shows that
    // returning all copes with a partly returned bill and closes its header.
    editor->toolbarAction(QStringLiteral("returnAll"))->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList WHERE fReturnFlag = 0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")), 0);
    editor->close();

    // The list's delete of the bill; an empty list answers with its message.
    list.cmbReturn->setCurrentIndex(1);
    // The bill is closed by now, so the chosen filter entry has to list returned bills. Column 12,
    // which read "0" before the return, now reads "1".
    list.ShowLendBills();
    ASSERT_EQ(list.fpSpreadLendList->maxRows(), 1);
    EXPECT_EQ(list.fpSpreadLendList->getText(12, 1), QStringLiteral("1"));
    boxes.answers.push_back(MsgResult::Yes);
    list.press(QStringLiteral("delete"));
    EXPECT_EQ(list.fpSpreadLendList->maxRows(), 0);
    // Deleting the bill must remove its rows too, not only the header; otherwise rows without a
    // bill would remain in tLendReport.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendReport")), 0);
    list.press(QStringLiteral("modify"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("无数据可修改！")));
}

TEST_P(LendFormsTest, AScrappedAssetIsRefusedByEveryRouteAndComesBackIfItWasOut)
{
    if (IsSkipped())
        return;
    QTemporaryDir folder;
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    test::MessageRecorder boxes;
    // A4 has to be lent before it is marked as scrapped, because the lending form would refuse it
    // afterwards. The direct update leaves its status flag at "2", which makes it an asset
    // scrapped while out; A5 is scrapped without having been lent.
    lendThroughEditor({QStringLiteral("A4")}, boxes);
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId IN ('A4', 'A5')")));
    struct Case {
        bool english;
        const char* refused;
    };
    for (const Case& c : {Case{false, "资产已被报废！"}, Case{true, "Asset has been scrapped!"}}) {
        SCOPED_TRACE(c.english);
        IsEnglish = c.english;
        boxes.clear();
        frm_Bas_Lendreportlist form;
        fillHeader(form);
        form.txtBarcode->setText(QStringLiteral("BC5"));
        EXPECT_FALSE(form.AddLendRowByBarcode());
        // Compares the whole list of messages, so a second box, or the refusal in the other
        // language, fails the test too.
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.refused)});
        form.AddAssetIds({QStringLiteral("A5")});
        writeFile(QDir(folder.path()).filePath(QStringLiteral("AssetManage.txt")), QStringLiteral("BC5,信息部,张三,2026-12-01\r\n"));
        form.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
        form.terminalAction(QStringLiteral("loadin"))->trigger();
        EXPECT_EQ(form.lastScan().refused, QStringList{QStringLiteral("BC5")});
        // The barcode, the picker and the scan all used this one form, so an empty grid covers all
        // three routes at once.
        EXPECT_EQ(form.fpSpread1->maxRows(), 0);
        // IsEnglish is global. Left on, it would change the texts that later steps and tests
        // expect. The loop body has no assertion that returns early, so this line is always
        // reached.
        IsEnglish = false;
    }
    // A4 was scrapped while out: its typed barcode still brings it back.
    frm_Bas_ReturnReportList back;
    back.cmbPerson->setEditText(QStringLiteral("李四"));
    back.uclAuditor->setTextID(QStringLiteral("admin"));
    back.txtBarcode->setText(QStringLiteral("BC4"));
    ASSERT_TRUE(back.AddReturnRowByBarcode()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(back.SaveReturnBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(flag(QStringLiteral("A4")), QStringLiteral("1"));
}

// Covers what a scan file can hold: quoted fields, commas inside a barcode, differing date forms,
// empty fields, a record cut short and a date that is none. Lending, return and clearing use the
// simulated terminal's folder.
TEST_P(LendFormsTest, TerminalScansFromTheSimulator)
{
    if (IsSkipped())
        return;
    QTemporaryDir terminal;
    const auto sim = test::StartConfiguredTerminalSim(terminal.path(), !isSqlite());
    ASSERT_TRUE(sim);
    // The comma is part of the barcode. Splitting the record at every comma would look up "BC" and
    // shift the department, borrower and date by one place.
    addAsset(QStringLiteral("A7"), QStringLiteral("BC,7"));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'A5'")));
    test::MessageRecorder boxes;
    const QString file = QDir(terminal.path()).filePath(QStringLiteral("AssetManage.txt"));
    // A quoted barcode holding a comma, a scrapped asset, a date with slashes, and a last record cut short.
    writeFile(file, QStringLiteral("\"BC1\",\"信息部\",\"张三\",\"2026/12/1\"\r\n\"BC,7\",后勤部,李四,2026-12-02\r\n"
                                   "BC5,后勤部,李四,2026-12-02\r\nBC3,后勤部\r\n"));
    frm_Bas_Lendreportlist form;
    form.cmbTerminal->setCurrentText(QStringLiteral("HT470"));
    form.terminalAction(QStringLiteral("loadin"))->trigger();
    // Of the four records, BC1 and "BC,7" become rows, BC5 is scrapped, and BC3 stops after two
    // fields. The rows read before the cut are kept, while the message about the cut takes the
    // place of the summary. The date 2026/12/1 is stored in the grid as 2026-12-01.
    EXPECT_EQ(column(*form.fpSpread1, 5), (QStringList{QStringLiteral("BC1"), QStringLiteral("BC,7")}));
    EXPECT_EQ(column(*form.fpSpread1, 10), (QStringList{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02")}));
    EXPECT_EQ(form.uclDepartmentSelect1->TextName(), QStringLiteral("后勤部"));
    EXPECT_EQ(form.cmbPerson->currentText(), QStringLiteral("李四"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("扫描文件在一条记录中间结束！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(boxes.contains(QStringLiteral("扫描记录：")));

    // A whole file: the summary; a date that is no date is shown as read and refused at the save.
    writeFile(file, QStringLiteral("BC2,信息部,张三,昨天\r\n"));
    boxes.clear();
    // The form still holds the two rows of the first file, so BC2 becomes row 3. Its unreadable
    // date is looked for in column 11, while the readable ones above were found in column 10.
    form.terminalAction(QStringLiteral("loadin"))->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("扫描记录：1条，导入有效记录：1条。"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.fpSpread1->getText(11, 3), QStringLiteral("昨天"));
    form.uclAuditor->setTextID(QStringLiteral("admin"));
    // The borrower and department came from the scans, so only the auditor was missing. The
    // refusal is therefore due to BC2's date, and one bad date keeps the whole bill from being
    // stored, including the two good rows.
    EXPECT_FALSE(form.SaveLendBill());
    EXPECT_TRUE(boxes.contains(QStringLiteral("BC2")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList")), 0);

    // The return scans: only lent assets come in, a record with empty fields keeps the
    // next in place; clearing deletes the terminal's file.
    lendThroughEditor({QStringLiteral("A1"), QStringLiteral("A2")}, boxes);
    writeFile(QDir(terminal.path()).filePath(QStringLiteral("ReturnAsset.txt")),
              QStringLiteral("BC1,x,王五,2026-12-03\r\nBC4,,,2026-12-03\r\nZZ,x,赵六,2026-12-03\r\n"));
    frm_Bas_ReturnReportList back;
    boxes.clear();
    back.terminalAction(QStringLiteral("loadin"))->trigger();
    // BC1 is lent and taken, BC4 exists but is not lent, and ZZ is unknown: 3 scanned, 1 valid.
    // The header borrower stays 王五, because the record of ZZ brings no asset and must not set it.
    EXPECT_TRUE(boxes.contains(QStringLiteral("扫描记录：3条，导入有效记录：1条。"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(*back.fpSpread1, 5), QStringList{QStringLiteral("BC1")});
    EXPECT_EQ(back.cmbPerson->currentText(), QStringLiteral("王五"));
    boxes.answers.push_back(MsgResult::Yes);
    back.terminalAction(QStringLiteral("clear"))->trigger();
    sim->Stop();
    EXPECT_TRUE(boxes.contains(QStringLiteral("清除成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(QDir(terminal.path()).filePath(QStringLiteral("ReturnAsset.txt"))));
}

// Guards the cost of loading a long scan and the rules for repeated barcodes. The same text serves
// as lending scan and return scan, so both forms are held to the same results.
TEST_P(LendFormsTest, ScansOfManyRecordsLookTheirBarcodesUpTogether)
{
    if (IsSkipped())
        return;
    QTemporaryDir folder;
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    constexpr int assets = 40;
    const auto barcode = [](int i) { return QStringLiteral("LB%1").arg(i, 2, 10, QLatin1Char('0')); };
    QStringList ids;
    for (int i = 1; i <= assets; ++i) {
        addAsset(QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')), barcode(i));
        ids << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    // Each barcode read three times by three borrowers, an unknown one between and at the end.
    const auto scanFile = [&](const QString& name) {
        QString text;
        for (int pass = 0; pass < 3; ++pass) {
            // Pass 0 writes "LB01,部门0,人0,2026-12-01" and pass 2 writes "LB01,部门2,人2,2026-12-03".
            // The borrower and date thus show which reading of a barcode a row was built from.
            for (int i = 1; i <= assets; ++i)
                text += QStringLiteral("%1,部门%2,人%2,2026-12-0%3\r\n").arg(barcode(i)).arg(pass).arg(pass + 1);
            text += QStringLiteral("ZZ1,部门9,人9,2026-12-09\r\n");
        }
        writeFile(QDir(folder.path()).filePath(name), text);
    };
    // An unknown barcode is reported each time it is read, so ZZ1 appears three times. Repeats of
    // a known one are neither taken nor refused: 123 records are 40 taken, 80 repeats and 3
    // refused.
    const QStringList refused(3, QStringLiteral("ZZ1"));
    test::MessageRecorder boxes;

    scanFile(QStringLiteral("AssetManage.txt"));
    frm_Bas_Lendreportlist lend;
    lend.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    // The counter belongs to the connection and keeps growing, so only the difference counts. It
    // is read after the form is built, which keeps statements sent by the constructor out of the
    // limit. One lookup per barcode would need at least 41 statements, far over the 4 allowed.
    qint64 before = db().statementsSent();
    lend.terminalAction(QStringLiteral("loadin"))->trigger();
    EXPECT_LE(db().statementsSent() - before, 4);
    EXPECT_EQ(lend.lastScan().scanned, 3 * assets + 3);
    EXPECT_EQ(lend.lastScan().taken, assets);
    EXPECT_EQ(lend.lastScan().refused, refused);
    EXPECT_TRUE(boxes.contains(QStringLiteral("扫描记录：123条，导入有效记录：40条。"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(lend.fpSpread1->maxRows(), assets);
    // A row keeps the record that brought it; the header the last record with an asset.
    const int last = lend.fpSpread1->maxRows();
    EXPECT_EQ(lend.fpSpread1->getText(5, last), barcode(assets));
    EXPECT_EQ(lend.fpSpread1->getText(6, last), QStringLiteral("资产L40"));
    EXPECT_EQ(lend.fpSpread1->getText(8, last), QStringLiteral("人0"));
    EXPECT_EQ(lend.fpSpread1->getText(9, last), QStringLiteral("部门0"));
    EXPECT_EQ(lend.fpSpread1->getText(10, last), QStringLiteral("2026-12-01"));
    // The file's last record is ZZ1 with 人9, yet the header shows 人2, from the last record whose
    // barcode is an asset. The rows keep 人0 from the first pass.
    EXPECT_EQ(lend.cmbPerson->currentText(), QStringLiteral("人2"));
    EXPECT_EQ(lend.uclDepartmentSelect1->TextName(), QStringLiteral("部门2"));

    // Lent, they come back by the return scans.
    lendThroughEditor(ids, boxes);
    scanFile(QStringLiteral("ReturnAsset.txt"));
    frm_Bas_ReturnReportList back;
    back.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    before = db().statementsSent();
    back.terminalAction(QStringLiteral("loadin"))->trigger();
    EXPECT_LE(db().statementsSent() - before, 4);
    EXPECT_EQ(back.lastScan().taken, assets);
    EXPECT_EQ(back.lastScan().refused, refused);
    ASSERT_EQ(back.fpSpread1->maxRows(), assets);
    EXPECT_EQ(back.fpSpread1->getText(5, 1), barcode(1));
    EXPECT_EQ(back.fpSpread1->getText(8, 1), QStringLiteral("人0"));
    EXPECT_EQ(back.fpSpread1->getText(9, 1), QStringLiteral("2026-12-01"));
    EXPECT_EQ(back.fpSpread1->activeRow(), assets);
    EXPECT_EQ(back.cmbPerson->currentText(), QStringLiteral("人2"));
}

// Goes from a saved return bill through its list to the editor and back. Each step that takes
// assets off the return bill must put them out on their lending again, first one by a change and
// then the other by the delete.
TEST_P(LendFormsTest, ReturnListOpensAndDeletesWithItsButtons)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    lendThroughEditor({QStringLiteral("A1"), QStringLiteral("A2")}, boxes);
    {
        frm_Bas_ReturnReportList back;
        back.cmbPerson->setEditText(QStringLiteral("李四"));
        back.uclAuditor->setTextID(QStringLiteral("admin"));
        back.AddAssetIds({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
        EXPECT_EQ(column(*back.fpSpread1, 2).size(), 2); // A3 is not lent
        ASSERT_TRUE(back.SaveReturnBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList WHERE fReturnFlag <> 0")), 1);
    frm_Bas_ReturnReport list;
    list.show();
    EXPECT_TRUE(list.toolbarAction(QStringLiteral("delete"))->isVisible()); // admin sees it
    list.ShowReturnBills(); // today's bills
    ASSERT_EQ(list.fpSpreadLendList->maxRows(), 1);
    list.fpSpreadLendList->setActiveCell(3, 1);
    QPointer<frm_Bas_ReturnReportList> editor;
    const auto open = list.openEditor;
    list.openEditor = [&](const QString& style, const QStringList& header) {
        QWidget* w = open(style, header);
        editor = qobject_cast<frm_Bas_ReturnReportList*>(w);
        return w;
    };
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->fpSpread1->maxRows(), 2);
    EXPECT_EQ(editor->cmbPerson->currentText(), QStringLiteral("李四"));
    // Taking A2 off the bill reopens its lending.
    editor->fpSpread1->setActiveCell(2, 2);
    // The asset is read from the row before the row is removed, so the test does not depend on the
    // order in which the bill's two assets were loaded.
    const QString removed = editor->fpSpread1->getText(2, 2);
    editor->cmdReduceSub_Click();
    ASSERT_TRUE(editor->SaveReturnBill()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(flag(removed), QStringLiteral("2"));
    // The lending bill was closed while both its assets were back. One of them is out again, so
    // its header has to be open again too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tLendList WHERE fReturnFlag = 0")), 1);

    boxes.answers.push_back(MsgResult::Yes);
    list.press(QStringLiteral("delete"));
    EXPECT_EQ(list.fpSpreadLendList->maxRows(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tReturnList")), 0);
    // Deleting the return bill releases the asset still on it. Together with the one taken off
    // earlier, both A1 and A2 are lent again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fStatusFlag = '2'")), 2);
}

// Checks the scope at each entrance separately, since a picker's query, ids handed to the form, a
// typed barcode and a scan could each let A6 in. The lending form is tried first, then the return
// form.
TEST_P(LendFormsTest, PickersAndScansHoldToTheDataScope)
{
    if (IsSkipped())
        return;
    actAsRestricted();
    QTemporaryDir folder;
    SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    test::MessageRecorder boxes;
    frm_Bas_Lendreportlist form;
    form.AddAssetIds({QStringLiteral("A6"), QStringLiteral("A4")});
    EXPECT_EQ(column(*form.fpSpread1, 2), QStringList{QStringLiteral("A4")});
    writeFile(QDir(folder.path()).filePath(QStringLiteral("AssetManage.txt")), QStringLiteral("BC6,财务部,张三,2026-12-01\r\n"));
    form.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    form.terminalAction(QStringLiteral("loadin"))->trigger();
    EXPECT_EQ(form.lastScan().refused, QStringList{QStringLiteral("BC6")});
    EXPECT_EQ(boxes.linesOf(QStringLiteral("扫描记录")), QStringList{QStringLiteral("BC6")});
    // With the header filled, the refusal of BC6 below can only come from the scope and not from
    // missing basic information.
    fillHeader(form);
    form.txtBarcode->setText(QStringLiteral("BC6"));
    EXPECT_FALSE(form.AddLendRowByBarcode());
    EXPECT_TRUE(boxes.contains(QStringLiteral("未导入（不在权限范围内）：BC6"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    QString statement;
    // Keeps the statement the picker would have offered and answers with nothing chosen, as if the
    // dialog were cancelled. Running the statement afterwards shows what the user could have
    // picked: six assets less A6 gives 5.
    form.pickOneAsset = [&](QWidget*, const QString& s) {
        statement = s;
        return std::optional<std::pair<QString, QString>>();
    };
    form.imgAsset_Click();
    const Recordset offered = db().query(statement);
    ASSERT_TRUE(offered.isOpen()) << offered.error().toStdString();
    EXPECT_EQ(offered.recordCount(), 5);

    frm_Bas_ReturnReportList back;
    back.pickOneAsset = form.pickOneAsset;
    // Marks all six as lent without any bill, which is enough for the return form's picker to
    // offer them. The copied hook writes into the same statement variable, so the next count is
    // for the return form's query.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '2'")));
    back.imgAsset_Click();
    EXPECT_EQ(db().query(statement).recordCount(), 5);
    back.AddAssetIds({QStringLiteral("A6"), QStringLiteral("A4")});
    EXPECT_EQ(column(*back.fpSpread1, 2), QStringList{QStringLiteral("A4")});

    // A lent asset outside the scope comes back neither by a typed barcode nor by the scans.
    DepartRestrictSql.clear();
    // The flags set by hand are cleared and the scope has just been lifted, because A6 can be lent
    // properly only by a user who may reach it. The scope is put back before the return form is
    // opened.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fStatusFlag = '1'")));
    lendThroughEditor({QStringLiteral("A4"), QStringLiteral("A6")}, boxes);
    actAsRestricted();
    frm_Bas_ReturnReportList scoped;
    scoped.txtBarcode->setText(QStringLiteral("BC6"));
    boxes.clear();
    EXPECT_FALSE(scoped.AddReturnRowByBarcode());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("未导入（不在权限范围内）：BC6")});
    writeFile(QDir(folder.path()).filePath(QStringLiteral("ReturnAsset.txt")),
              QStringLiteral("BC6,,王五,2026-12-03\r\nBC4,,王五,2026-12-03\r\n"));
    scoped.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    scoped.terminalAction(QStringLiteral("loadin"))->trigger();
    EXPECT_EQ(scoped.lastScan().refused, QStringList{QStringLiteral("BC6")});
    EXPECT_EQ(column(*scoped.fpSpread1, 5), QStringList{QStringLiteral("BC4")});
    EXPECT_TRUE(boxes.contains(QStringLiteral("未导入（无此资产、未借出或不在权限范围内）：")))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.linesOf(QStringLiteral("扫描记录")), QStringList{QStringLiteral("BC6")});
}

TEST_P(LendFormsTest, AListReadThatFailsShowsWhyAndKeepsTheWindowWhole)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    lendThroughEditor({QStringLiteral("A1"), QStringLiteral("A2")}, boxes);
    frm_Bas_Lendreport list;
    list.chkDate->setChecked(false);
    QStringList headings;
    // The headings are kept to compare after the failed read, since a grid that was cleared or
    // rebuilt halfway could lose them. Requiring that none is empty keeps the comparison from
    // passing on blank headings.
    for (int c = 1; c <= list.fpSpreadLendList->maxCols(); ++c)
        headings << list.fpSpreadLendList->headerText(c);
    ASSERT_FALSE(headings.contains(QString()));
    boxes.clear();

    // The read fails: interrupted on the file, cancelled by an administrator on
    // the server while it waits for a lock.
    ConnectionPtr locker;
    std::atomic<bool> done{false};
    std::thread canceller;
    if (isSqlite()) {
        ASSERT_TRUE(test::AddInterruptFunction(db()));
        // The view's own definition is created again under a second name, and v_lendlist becomes a
        // wrapper that calls the interrupting function in its condition. The form's query stays
        // unchanged and fails while it is being read, not because the view is missing.
        const QString view = db().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'v_lendlist'")).toString();
        ASSERT_TRUE(db().exec(QString(view).replace(QStringLiteral("v_lendlist"), QStringLiteral("v_lendlist_sound"))));
        ASSERT_TRUE(db().exec(QStringLiteral("DROP VIEW v_lendlist")));
        ASSERT_TRUE(db().exec(QStringLiteral("CREATE VIEW v_lendlist AS SELECT * FROM v_lendlist_sound WHERE interrupt_here() = 0")));
    } else {
        locker = openAnother();
        ASSERT_TRUE(locker->exec(QStringLiteral("BEGIN")));
        // The lock lasts only as long as the transaction, hence the BEGIN before it. Any read of
        // tLendList then waits, and the canceller must already be running because ShowLendBills
        // blocks this thread.
        ASSERT_TRUE(locker->exec(QStringLiteral("LOCK TABLE tLendList IN ACCESS EXCLUSIVE MODE")));
        canceller = test::CancelWhenWaiting(settings(), QStringLiteral("wait_event_type = 'Lock'"), done);
    }
    list.ShowLendBills();
    // Tells the canceller to stop even if it never saw a waiting statement; otherwise the join
    // could hang. No assertion may stand between starting the thread and joining it, since an
    // early return would destroy a joinable std::thread and end the process. On SQLite no thread
    // was started, hence the joinable check.
    done = true;
    if (canceller.joinable())
        canceller.join();
    // One failed read must give exactly one message, and that message must carry the database's
    // own reason, which is worded differently by each engine.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.contains(isSqlite() ? QStringLiteral("interrupted") : QStringLiteral("canceling statement")))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(list.fpSpreadLendList->maxRows(), 0);
    QStringList after;
    for (int c = 1; c <= list.fpSpreadLendList->maxCols(); ++c)
        after << list.fpSpreadLendList->headerText(c);
    EXPECT_EQ(after, headings);

    // Once the fault is gone the same window lists the bill.
    if (isSqlite()) {
        ASSERT_TRUE(db().exec(QStringLiteral("DROP VIEW v_lendlist")));
        ASSERT_TRUE(db().exec(QStringLiteral("CREATE VIEW v_lendlist AS SELECT * FROM v_lendlist_sound")));
    } else {
        // Ending the transaction releases the table lock. It has to happen before the list is read
        // again, because no canceller is left to end the wait.
        ASSERT_TRUE(locker->exec(QStringLiteral("ROLLBACK")));
        locker->close();
    }
    list.ShowLendBills();
    EXPECT_EQ(list.fpSpreadLendList->maxRows(), 1);
    // The count is still the one from the failed read, so the second reading listed the bill
    // without any new message.
    EXPECT_EQ(boxes.count(), 1);
}

TEMVORA_INSTANTIATE_DB_TEST(LendFormsTest);
