// A stock check of the demonstration register from end to end, on both engines,
// through the real forms offscreen: the plan editor picks and saves, the
// execution form writes Assets.txt and CheckBase.txt and sends them to the
// terminal simulator over the serial and the USB link, fetches the scans prepared in the
// simulator's folder (normal, at another site, missing, surplus, an unknown
// barcode, a malformed line), compares, proposes and processes; a second run
// changes nothing. Also the plan editor's own rules and both forms rendered in
// both languages for a person to look at.
#include "GbkChecker.h"
#include "MessageRecorder.h"
#include "SimRun.h"
#include "TestDb.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclAuditorSelect.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "kestrup/Kestrup.h"
#include "linkctl/Pravlink.h"
#include "security/Rights.h"
#include "terminal/Ht470.h"
#include "terminal/StockCheckStore.h"
#include "terminal/frm_Bus_StockCheck.h"
#include "terminal/frm_Bus_StockCheckExec.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// One asset of the register as the tests need it. The site is kept twice: site is the id that the
// database rows hold, siteNo the number that is written into a scan line.
struct DemoAsset {
    QString id, barcode, site, siteNo;
};

// Base of the tests below. It gives them ten known assets and a second site, and puts the terminal
// settings, which are process-wide globals, back after each test.
class StockCheckFlowTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }

    // GoogleTest calls this also after a SetUp that skipped or failed, so it may use only what
    // SetUp stored before its first possible exit.
    void TearDown() override
    {
        TerminalLink = link_;
        TerminalPort = port_;
        TerminalBaudRate = baud_;
        TerminalModel = model_;
        DbTest::TearDown();
    }

    void SetUp() override
    {
        // The terminal settings are saved before the base class runs. If DbTest::SetUp skips or
        // fails, TearDown still writes these four values back, and they must be the real ones by
        // then.
        link_ = TerminalLink;
        port_ = TerminalPort;
        baud_ = TerminalBaudRate;
        model_ = TerminalModel;
        DbTest::SetUp();
        // A skip or a fatal failure inside DbTest::SetUp returns only from that function, so it
        // has to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("HT470Cache")));
        // The tests compare message boxes with Chinese literals, so the language is fixed before a
        // form is built.
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        CurrentUserId = QStringLiteral("admin");
        CurrentUserName = QStringLiteral("admin");
        // A test may leave through a failed assertion while a restriction is still set. Clearing
        // both here keeps such a remainder from narrowing the picks of the next test.
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        // Takes assets that are not scrapped (status '3'), have a barcode and belong to no check
        // yet, so a plan made from them starts untouched. The order by id gives every index a
        // fixed asset. A NULL in tStockCheckDet.fAssetID would make NOT IN reject every row, which
        // the count assertion below would show.
        const Recordset rs = db().query(QStringLiteral(
            "SELECT a.fAssetId, a.fBarCode, a.fStoreSiteId, s.fStoreSiteNo FROM tAssetsStock a JOIN tStoreSite s ON "
            "s.fStoreID = a.fStoreSiteId WHERE a.fUseStatus <> '3' AND a.fBarCode <> '' AND a.fAssetId NOT IN "
            "(SELECT fAssetID FROM tStockCheckDet) ORDER BY a.fAssetId"));
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        // Ten are needed because the tests address assets by index: 0 to 7 form the plan and 9 is
        // the surplus one.
        ASSERT_GE(rs.recordCount(), 10);
        for (int r = 0; r < 10; ++r)
            assets_.push_back({rs.textAt(r, 0), rs.textAt(r, 1), rs.textAt(r, 2), rs.textAt(r, 3)});
        // The other site is chosen to differ from that of asset 2, because asset 2 is the one
        // scanned in the wrong place. With an equal site there would be no transfer to check.
        const Recordset other = db().query(
            QStringLiteral("SELECT fStoreID, fStoreSiteNo FROM tStoreSite WHERE fStoreID <> ? ORDER BY fStoreSiteNo"),
            {assets_[2].site});
        ASSERT_GE(other.recordCount(), 1);
        otherSite_ = other.textAt(0, 0);
        otherSiteNo_ = other.textAt(0, 1);
    }

    // Both helpers take the single value of a query. A null value converts to 0 here and to an
    // empty string in text().
    int count(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values).toInt(); }
    QString text(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values).toString(); }

    // A saved plan of the first eight assets, made in the plan editor.
    QString makePlan(test::MessageRecorder& boxes)
    {
        // The editor lives only inside this function. What the callers work on is the plan as
        // saved in the database, found again by the id returned.
        frm_Bus_StockCheck editor;
        editor.show();
        // Operation 1 starts a new plan and empties the grid, so it has to come before the fields
        // and the assets are filled in.
        editor.OprationIt(1);
        editor.cmbfMainTitle->setCurrentText(QStringLiteral("年终盘点"));
        editor.txtfName->setText(QStringLiteral("演示盘点"));
        // This date comes back in CheckBase.txt, where the terminal test looks for it.
        editor.dstfDate->setText(QStringLiteral("2026-12-17"));
        editor.uclAuditor->setTextID(QStringLiteral("admin"));
        QStringList ids;
        for (int i = 0; i < 8; ++i)
            ids << assets_[size_t(i)].id;
        editor.AddAssetIds(ids);
        EXPECT_EQ(editor.fpsCheckDetail->maxRows(), 8);
        // Saves with a real mouse click on the second toolbar action, unlike the later test, which
        // calls OprationIt(3). The index depends on the order of the actions in the toolbar.
        QTest::mouseClick(editor.Toolbar1->widgetForAction(editor.Toolbar1->actions().at(1)), Qt::LeftButton);
        EXPECT_TRUE(boxes.contains(QStringLiteral("保存成功")))
            << boxes.texts().join(QLatin1Char('|')).toStdString();
        // Callers check this id for being empty, since the expectations above do not stop the
        // function when the save fails.
        return editor.txtfCheckID->text();
    }

    // Filled once in SetUp, in order of id. The index is the role: 0 and 1 are found in place, 2
    // is found elsewhere, 3 to 7 are missing and 9 is outside the plan.
    std::vector<DemoAsset> assets_;
    QString otherSite_, otherSiteNo_;
    QString link_, model_;
    // The types follow the globals, so the saved copies cannot lose anything if those are declared
    // differently later.
    decltype(TerminalPort) port_{};
    decltype(TerminalBaudRate) baud_{};
};

// Builds one line of Inventory.txt: barcode in columns 0 to 19, site number in 20 to 39, then the
// memo up to CR LF. A barcode "A1" is followed by 18 blanks, and an empty site number becomes 20
// blanks. leftJustified pads but does not cut, so a value longer than 20 characters would push the
// later fields to the right.
QByteArray scanLine(const QString& barcode, const QString& siteNo, const QString& memo = QString())
{
    return (barcode.leftJustified(20) + siteNo.leftJustified(20) + memo).toUtf8() + "\r\n";
}

} // namespace

TEST_P(StockCheckFlowTest, CountOfTheDemonstrationRegisterThroughTheTerminal)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    const QString checkId = makePlan(boxes);
    ASSERT_FALSE(checkId.isEmpty());
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = ?"), {checkId}), 8);

    QTemporaryDir terminal;
    // The simulator serves the files of this temporary folder, so the test reads what was sent and
    // places the scans there directly.
    const auto sim = test::StartTerminalSim(terminal.path());
    ASSERT_TRUE(sim);
    // Both roads to the terminal: the serial link on SQLite, the USB link on PostgreSQL.
    qputenv("TEMVORA_COM7", QByteArray::fromStdString(sim->DevicePath()));
    // Both links are pointed at the same simulated device. The choice of link below then decides
    // only which road is used, not which terminal answers.
    SetUSBPipeDevice(sim->DevicePath().c_str());
    Pravlink::ResetState();
    TerminalLink = isSqlite() ? QStringLiteral("COM") : QStringLiteral("USB");
    // The number has to agree with the variable TEMVORA_COM7 set above.
    TerminalPort = 7;
    TerminalBaudRate = 115200;
    TerminalModel = QStringLiteral("HT470");

    frm_Bus_StockCheckExec exec;
    exec.inPPFormOprClass = 2;
    exec.LoadMe(checkId);
    exec.show();
    QTest::qWait(150); // the reload just after showing
    ASSERT_EQ(exec.fpsCheckDetail->maxRows(), 8);
    // Emptied before each step, so that a message left by an earlier one, such as the save in
    // makePlan, cannot satisfy the next check.
    boxes.clear();
    exec.Toolbar2_ButtonClick(QStringLiteral("LoadOut"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("文件传送成功！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();

    const test::GbkFile sent = test::ReadGbkFile(terminal.filePath(QStringLiteral("Assets.txt")));
    ASSERT_TRUE(sent.readable) << sent.error.toStdString();
    ASSERT_EQ(sent.lines.size(), 8u);
    QStringList barcodes;
    for (const test::GbkLine& line : sent.lines) {
        EXPECT_TRUE(line.ok);
        // The width is checked in bytes, because GBK takes two for a Chinese character. The
        // barcode is cut out by characters, 10 to 29 of the decoded line.
        EXPECT_EQ(line.bytes, 172);
        barcodes << line.text.mid(10, 20).trimmed();
    }
    // A sorted copy is compared with the list as read, so the check fails if the file itself is
    // not in ascending order of barcode.
    QStringList sorted = barcodes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(barcodes, sorted);
    const test::GbkFile base = test::ReadGbkFile(terminal.filePath(QStringLiteral("CheckBase.txt")));
    ASSERT_TRUE(base.readable);
    ASSERT_EQ(base.lines.size(), 2u);
    EXPECT_EQ(base.lines[0].bytes, 85);
    // Two dates of ten characters stand side by side without a separator, at 26 to 35 and 36 to
    // 45, and both equal the date of the plan.
    EXPECT_EQ(base.lines[0].text.mid(26, 20), QStringLiteral("2026-12-172026-12-17"));
    // The copy kept on this computer must not be readable by the group or by others.
    EXPECT_EQ(QFile::permissions(Ht470CachePath(QStringLiteral("Assets.txt")))
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // The scans: 0 and 1 at their sites, 2 at another site, 3 to 7 missing, asset 9
    // (not in the check) surplus, an unknown barcode, a malformed line.
    QByteArray scans;
    // The comma is deliberate input: the memo must arrive in fCheckMemo whole, which is checked
    // after the processing.
    scans += scanLine(assets_[0].barcode, assets_[0].siteNo, QStringLiteral("ok,fine"));
    scans += scanLine(assets_[1].barcode, assets_[1].siteNo);
    scans += scanLine(assets_[2].barcode, otherSiteNo_, QStringLiteral("moved"));
    scans += scanLine(assets_[9].barcode, assets_[0].siteNo, QStringLiteral("extra"));
    scans += scanLine(QStringLiteral("NOSUCHCODE"), assets_[0].siteNo);
    // 0xFF cannot begin a character in GBK, so this line cannot be decoded. It is the sixth line,
    // and the report has to name it by that number.
    scans += QByteArray("\xff\xff\xff broken\r\n");
    {
        // The inner block ends the life of the file object, which closes and flushes it before the
        // form fetches the scans.
        QFile f(terminal.filePath(QStringLiteral("Inventory.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scans);
    }
    boxes.clear();
    exec.Toolbar2_ButtonClick(QStringLiteral("loadin"));
    // One box: the count, and every line in its list.
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("以下 2 条扫描记录未导入："));
    const QString report = boxes.shown[0].lines.join(QLatin1Char('|'));
    ASSERT_EQ(boxes.shown[0].lines.size(), 2) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("第6行"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("第5行：条码 NOSUCHCODE"))) << report.toStdString();
    ASSERT_EQ(exec.fpsCheckDetail->maxRows(), 9); // one surplus row added
    const std::vector<StockCheckRow> rows = exec.gridRows();
    // The surplus row is appended after the eight planned ones, so it is the last. Its status '2'
    // is also what is counted in the database after the processing.
    EXPECT_EQ(rows.back().status, QStringLiteral("2"));
    EXPECT_EQ(rows.back().assetId, assets_[9].id);

    boxes.clear();
    // The answers are queued before the click, since the handler shows its questions and finishes
    // the processing within the call.
    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    exec.Toolbar3_ButtonClick(QStringLiteral("update"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("处理完毕！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // Both lookups read the register itself and not the grid, so they prove what the processing
    // stored.
    auto siteOf = [&](const DemoAsset& a) {
        return text(QStringLiteral("SELECT fStoreSiteId FROM tAssetsStock WHERE fAssetId = ?"), {a.id});
    };
    auto statusOf = [&](const DemoAsset& a) {
        return text(QStringLiteral("SELECT fUseStatus FROM tAssetsStock WHERE fAssetId = ?"), {a.id});
    };
    EXPECT_EQ(siteOf(assets_[0]), assets_[0].site);
    EXPECT_EQ(siteOf(assets_[2]), otherSite_);
    // The transfer leaves exactly one movement for asset 2, with an empty fFID.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tMoveList WHERE fAssetId = ? AND fSiteId = ? AND fFID = ''"),
                    {assets_[2].id, otherSite_}),
              1);
    // The missing assets end with status '3', the status that SetUp and the plan editor treat as
    // scrapped.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(statusOf(assets_[size_t(i)]), QStringLiteral("3"));
    EXPECT_EQ(statusOf(assets_[9]), QStringLiteral("1"));
    // The detail rows with result '3' carry the id of the bill that wrote the assets off. The
    // first of them is enough, because the next check expects all five missing assets (eight
    // planned less three found) on that one bill.
    const QString bill = text(QStringLiteral("SELECT fCheckResultId FROM tStockCheckDet WHERE fCheckID = ? AND "
                                             "fCheckResult = '3' ORDER BY fSubCheckID"),
                              {checkId});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet WHERE fFID = ?"), {bill}), 5);
    // The reason for the write-off is looked up by its name in tQuitMode, as its id may differ
    // between databases.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit q JOIN tQuitMode m ON m.fQuitID = q.fQuitId WHERE "
                                   "q.fID = ? AND m.fQuitName = ?"),
                    {bill, QStringLiteral("丢失")}),
              1);
    EXPECT_EQ(text(QStringLiteral("SELECT fCheckMemo FROM tStockCheckDet WHERE fAssetID = ? AND fCheckID = ?"),
                   {assets_[0].id, checkId}),
              QStringLiteral("ok,fine"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = ? AND fStatus = '2'"), {checkId}), 1);

    // A second run changes nothing.
    const int moves = count(QStringLiteral("SELECT COUNT(*) FROM tMoveList"));
    const int bills = count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit"));
    const int lines = count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet"));
    // Yes is queued again, so that an unchanged database is not merely the result of a declined
    // question.
    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    exec.Toolbar3_ButtonClick(QStringLiteral("update"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tMoveList")), moves);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuit")), bills);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetQuitDet")), lines);

    // The scans are cleared on the terminal.
    boxes.clear();
    boxes.answers = {MsgResult::Yes};
    exec.Toolbar2_ButtonClick(QStringLiteral("clear"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("清除成功"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(terminal.filePath(QStringLiteral("Inventory.txt"))));
    // The device path in the environment and that of the USB link are not restored by TearDown.
    // They are withdrawn here, because later tests in the same process would otherwise be led to a
    // stopped simulator.
    sim->Stop();
    qunsetenv("TEMVORA_COM7");
    SetUSBPipeDevice(nullptr);
}

TEST_P(StockCheckFlowTest, PlanEditorPicksWithinScopeAndKeepsAClosedPlanShut)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    // Scrapped assets and departments hidden from the group are never offered.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = ?"), {assets_[0].id}));
    // Hiding the department of asset 1 may hide other assets too. The number of rows picked is
    // therefore taken from the grid further down and not fixed in advance.
    const QString hiddenDepart = text(QStringLiteral("SELECT fDepartId FROM tAssetsStock WHERE fAssetId = ?"), {assets_[1].id});
    // Set before the editor is built, and written against tAssetsStock, the form in which such a
    // restriction is handed over.
    DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'%1' ").arg(hiddenDepart);
    frm_Bus_StockCheck editor;
    editor.show();
    const QString condition = editor.PickCondition();
    // The condition is used on the view v_AssetsStock, where a column prefixed with the table name
    // would not resolve. The prefix must be gone.
    EXPECT_FALSE(condition.contains(QStringLiteral("tAssetsStock.")));
    // The condition is appended straight after AND, so it has to be a complete expression, neither
    // empty nor with a leading AND of its own.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock WHERE fAssetId IN (?, ?) AND ") + condition,
                    {assets_[0].id, assets_[1].id}),
              0);
    // The known ten come first, so the scrapped and the hidden asset are certainly among the ids.
    // The rest is filled up to 120 from the whole register without duplicates and without regard
    // to status.
    QStringList ids;
    for (const DemoAsset& a : assets_)
        ids << a.id;
    const Recordset many = db().query(QStringLiteral("SELECT fAssetId FROM tAssetsStock ORDER BY fAssetId"));
    for (int r = 0; r < many.recordCount() && ids.size() < 120; ++r)
        if (!ids.contains(many.textAt(r, 0)))
            ids << many.textAt(r, 0);
    ASSERT_EQ(ids.size(), 120);
    editor.AddAssetIds(ids);
    // The ids are looked up in batches: 120 of them may take three queries, not one for each id.
    EXPECT_EQ(editor.lookupsOfLastPick(), 3);
    const int picked = editor.fpsCheckDetail->maxRows();
    EXPECT_GT(picked, 0);
    int row = 0;
    // AddAssetIds has to apply the scope itself. Asset 0 was handed over explicitly and must still
    // be absent from the grid.
    EXPECT_FALSE(FindSpreadRowByValue(*editor.fpsCheckDetail, FindSpreadColByID(*editor.fpsCheckDetail, QStringLiteral("dfAssetId")),
                                      assets_[0].id, row));
    editor.AddAssetIds(ids.mid(0, 10)); // already there: nothing added
    EXPECT_EQ(editor.fpsCheckDetail->maxRows(), picked);
    DepartRestrictSql.clear();

    // The save's checks, in order.
    editor.txtfName->setText(QStringLiteral("   "));
    editor.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("请填写盘点名称"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    editor.txtfName->setText(QStringLiteral("范围"));
    editor.dstfDate->setText(QStringLiteral("2026-12-17"));
    boxes.clear();
    editor.OprationIt(3);
    EXPECT_TRUE(boxes.contains(QStringLiteral("请选择审核人！")));
    // A refused save must leave no trace, not even the head of the plan without its rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tStockCheck WHERE fName = ?"), {QStringLiteral("范围")}), 0);
    editor.uclAuditor->setTextID(QStringLiteral("admin"));
    // With the auditor set, the same call goes through, and the new id then stands in txtfCheckID.
    editor.OprationIt(3);
    const QString id = editor.txtfCheckID->text();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = ?"), {id}), picked);

    // Removing a saved row deletes it at once; declining removes nothing.
    editor.fpsCheckDetail->setActiveCell(5, 1);
    // Column 1 holds fSubCheckID. It is read before the removal, because afterwards another row
    // would stand in its place.
    const QString first = GetSpreadCell(*editor.fpsCheckDetail, 1, 1).toString();
    boxes.answers = {MsgResult::No};
    QTest::mouseClick(editor.cmdReduceSub, Qt::LeftButton);
    EXPECT_EQ(editor.fpsCheckDetail->maxRows(), picked);
    boxes.answers = {MsgResult::Yes};
    QTest::mouseClick(editor.cmdReduceSub, Qt::LeftButton);
    EXPECT_EQ(editor.fpsCheckDetail->maxRows(), picked - 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fSubCheckID = ?"), {first}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = ?"), {id}), picked - 1);
    // The closed mark takes effect with the save that follows, and the next form reads it from the
    // database.
    editor.chkIsOver->setChecked(true);
    editor.OprationIt(3);

    // Loaded again, the closed plan offers no picking, removing or saving.
    frm_Bus_StockCheck closed;
    closed.LoadMe(id);
    closed.show();
    EXPECT_TRUE(closed.chkIsOver->isChecked());
    EXPECT_FALSE(closed.cmdAddSub->isEnabled());
    EXPECT_FALSE(closed.cmdReduceSub->isEnabled());
    EXPECT_EQ(closed.fpsCheckDetail->maxRows(), picked - 1);
    closed.txtfName->setText(QStringLiteral("改了"));
    // Ctrl+Return is sent to the form itself and so bypasses the buttons. The changed name must
    // not reach the database on this way either.
    QTest::keyClick(&closed, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(text(QStringLiteral("SELECT fName FROM tStockCheck WHERE fCheckID = ?"), {id}), QStringLiteral("范围"));
    // A new plan starts with an empty grid.
    closed.OprationIt(1);
    EXPECT_EQ(closed.fpsCheckDetail->maxRows(), 0);
    EXPECT_TRUE(closed.txtfCheckID->text().isEmpty());
    // An id that is gone gives an empty plan of the signed-in user.
    frm_Bus_StockCheck fresh;
    fresh.LoadMe(QStringLiteral("gone"));
    EXPECT_TRUE(fresh.txtfCheckID->text().isEmpty());
    // The user comes from CurrentUserId, which SetUp sets to admin.
    EXPECT_EQ(fresh.txtfUserID->text(), QStringLiteral("admin"));
}

TEST_P(StockCheckFlowTest, MultiSelectProcessesOnlyTickedRowsAndWinCeWritesIntoAFolder)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    const QString open = text(QStringLiteral("SELECT fCheckID FROM tStockCheck WHERE fIsOver = 0 ORDER BY fCheckID"));
    ASSERT_FALSE(open.isEmpty());
    frm_Bus_StockCheckExec exec;
    exec.LoadMe(open);
    exec.show();
    QTest::qWait(150); // the reload just after showing
    ASSERT_EQ(exec.fpsCheckDetail->maxRows(), 8);

    exec.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    // Qt emits activated only when a user picks an entry, not for setCurrentText, so the handler
    // is called directly.
    exec.cmbTerminal_Click();
    // isVisible is false for anything in a window that is not shown, so this says something only
    // because the form was shown above.
    EXPECT_FALSE(exec.toolbarButton(exec.Toolbar2, QStringLiteral("clear"))->isVisible());
    QTemporaryDir chosen;
    // A real folder dialog would wait for a person, so the chooser is replaced by one that returns
    // the temporary folder. It holds a reference to that folder and is put back right after use.
    const FolderChooser previous =
        SetFolderChooser([&](QWidget*, const QString&, const QString&) { return chosen.path(); });
    exec.Toolbar2_ButtonClick(QStringLiteral("loadout"));
    SetFolderChooser(previous);
    EXPECT_TRUE(boxes.contains(QStringLiteral("导出完毕！")));
    const test::GbkFile file = test::ReadGbkFile(chosen.filePath(QStringLiteral("Assets.txt")));
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.lines.size(), 8u);

    QTest::mouseClick(exec.chkMultiSelectMode, Qt::LeftButton);
    EXPECT_TRUE(exec.chkSelectAll->isVisible());
    const int sel = FindSpreadColByID(*exec.fpsCheckDetail, QStringLiteral("sn"));
    // The column exists only in multi-select mode, and the lookup gives less than 1 when it is
    // absent. The test stops here because a tick is later set through this index.
    ASSERT_GT(sel, 0);
    boxes.clear();
    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    // No row is ticked yet: the run reports that it is finished, but must process nothing.
    exec.Toolbar3_ButtonClick(QStringLiteral("update"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("处理完毕！")));
    // A row counts as processed once fCheckResult holds more than blanks. COALESCE lets a NULL
    // count as empty too.
    const QString processed = QStringLiteral("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = ? AND "
                                             "TRIM(COALESCE(fCheckResult, '')) <> ''");
    EXPECT_EQ(count(processed, {open}), 0);
    // The tick is the text 1 in the selection column, here on row 2. Exactly one row may then be
    // processed, although the others are in the grid as well.
    SetSpreadCell(*exec.fpsCheckDetail, sel, 2, QStringLiteral("1"));
    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    exec.Toolbar3_ButtonClick(QStringLiteral("update"));
    EXPECT_EQ(count(processed, {open}), 1);
    // A processed row stops the clearing of the counting.
    boxes.clear();
    // Every row is given an actual site equal to its book site, so the check holds counted data
    // when clearing is asked for and the refusal comes from the processed row.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tStockCheckDet SET fStoreId_Actual = fStoreId_theory WHERE fCheckID = ?"),
                          {open}));
    boxes.answers = {MsgResult::Yes};
    exec.Toolbar3_ButtonClick(QStringLiteral("clear"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("本次盘点已做过处理，不能清除已盘点信息！")));
    EXPECT_FALSE(boxes.contains(QStringLiteral("初始化完毕！")));
    // A second click leaves the mode again, and the selection column has to disappear with it.
    QTest::mouseClick(exec.chkMultiSelectMode, Qt::LeftButton);
    EXPECT_LT(FindSpreadColByID(*exec.fpsCheckDetail, QStringLiteral("sn")), 1);
}

// A reading that names no site (a blank site field, or a barcode alone on its
// line) finds the asset where the book has it: no transfer is proposed, and the
// processing records it as normal and moves nothing.
TEST_P(StockCheckFlowTest, AReadingWithoutASiteFindsTheAssetAtItsBookSite)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    const QString checkId = makePlan(boxes);
    ASSERT_FALSE(checkId.isEmpty());
    frm_Bus_StockCheckExec exec;
    exec.inPPFormOprClass = 2;
    exec.LoadMe(checkId);
    exec.show();
    QTest::qWait(150); // the reload just after showing
    // With WinCE the scans come from a folder, so this test needs neither a simulator nor a link.
    exec.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
    exec.cmbTerminal_Click();
    QTemporaryDir folder;
    {
        QFile f(folder.filePath(QStringLiteral("Inventory.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The two ways of naming no site: first the barcode alone without padding, then 20 blanks
        // where the site number belongs, with a memo after them. The third line names another site
        // and serves as the contrast.
        f.write(assets_[0].barcode.toUtf8() + "\r\n");
        f.write(scanLine(assets_[1].barcode, QString(), QStringLiteral("no site")));
        f.write(scanLine(assets_[2].barcode, otherSiteNo_));
    }
    const FolderChooser previous =
        SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
    exec.Toolbar2_ButtonClick(QStringLiteral("loadin"));
    SetFolderChooser(previous);
    // A copy of the grid taken after the import. The lambda below searches it by asset id and
    // returns a default row for an asset that is absent, rather than dereferencing the end.
    std::vector<StockCheckRow> rows = exec.gridRows();
    const auto rowOf = [&](const DemoAsset& a) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const StockCheckRow& r) { return r.assetId == a.id; });
        return it == rows.end() ? StockCheckRow{} : *it;
    };
    for (size_t i : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(i);
        const StockCheckRow row = rowOf(assets_[i]);
        EXPECT_EQ(row.status, StockCode::Normal);
        // The import has to fill in both the id and the number of the book site, although the line
        // named neither.
        EXPECT_EQ(row.storeIdActual, assets_[i].site);
        EXPECT_EQ(row.storeSiteNoActual, assets_[i].siteNo);
        EXPECT_EQ(row.checkDispose, StockCode::DisposeNone);
    }
    EXPECT_EQ(rowOf(assets_[2]).checkDispose, StockCode::DisposeTransfer);

    const int moves = count(QStringLiteral("SELECT COUNT(*) FROM tMoveList"));
    boxes.clear();
    boxes.answers = {MsgResult::Yes, MsgResult::Yes};
    exec.Toolbar3_ButtonClick(QStringLiteral("update"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("处理完毕！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    for (size_t i : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(QStringLiteral("SELECT fCheckResult FROM tStockCheckDet WHERE fCheckID = ? AND fAssetID = ?"),
                       {checkId, assets_[i].id}),
                  StockCode::ResultNormal);
        EXPECT_EQ(text(QStringLiteral("SELECT fStoreSiteId FROM tAssetsStock WHERE fAssetId = ?"), {assets_[i].id}),
                  assets_[i].site);
    }
    // The one additional movement belongs to asset 2, so the two readings without a site added
    // none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tMoveList")), moves + 1); // the asset found elsewhere only
}

// Both forms in both languages into TEMVORA_RENDER_DIR, for a person to look at.
TEST_P(StockCheckFlowTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // The file names carry the language but not the engine, so a run on the second engine would
    // overwrite the same pictures.
    if (IsSkipped() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    const QString open = text(QStringLiteral("SELECT fCheckID FROM tStockCheck WHERE fIsOver = 0 ORDER BY fCheckID"));
    const QString done = text(QStringLiteral("SELECT fCheckID FROM tStockCheck WHERE fIsOver = 1 ORDER BY fCheckID"));
    ASSERT_FALSE(open.isEmpty());
    ASSERT_FALSE(done.isEmpty());
    const bool wasEnglish = IsEnglish;
    // The language is switched before the forms are built, and each pass builds new ones, so no
    // text from the previous language can remain in a picture.
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        frm_Bus_StockCheck editor;
        editor.LoadMe(open);
        editor.show();
        // Saving fails if the folder does not exist, as it is not created here.
        EXPECT_TRUE(editor.grab().save(QDir(dir).filePath(QStringLiteral("stockcheck-plan-%1.png").arg(lang))));
        frm_Bus_StockCheckExec exec;
        exec.LoadMe(done);
        exec.show();
        // Multi-select mode is switched on so that its additional controls and column appear in
        // the picture.
        exec.chkMultiSelectMode->click();
        EXPECT_TRUE(exec.grab().save(QDir(dir).filePath(QStringLiteral("stockcheck-exec-%1.png").arg(lang))));
    }
    IsEnglish = wasEnglish;
    SetRunLanguage(wasEnglish ? UiLanguage::English : UiLanguage::Chinese);
}

// GoogleTest runs the TEST_P cases only for a fixture that has been instantiated with parameters.
TEMVORA_INSTANTIATE_DB_TEST(StockCheckFlowTest);
