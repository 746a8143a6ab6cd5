// The accounting-package and ledger import windows driven offscreen on workbook
// files: their grids and texts, check then import, the ledger's layout choice and
// its scrap question (Yes writes one bill, No nothing), and the card list's
// import keeping other windows' input out of its transaction.
#include "MessageRecorder.h"
#include "BiffWriter.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "import/ImportLookups.h"
#include "import/LedgerImportForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace temvora;

namespace {

using Row = QMap<QString, QString>;

// Fixture for the import windows. A test writes an .xls file with workbook(), points a window at
// it, queues answers in boxes, clicks the window's buttons and then compares labels, grid cells
// and row counts in the database.
class LedgerWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised inside the base SetUp only leaves that function, so this override has to
        // return by itself before it uses db().
        if (IsSkipped())
            return;
        CurrentUserId = "u1";
        CurrentUserName = "张三";
        ImportLookups family(db());
        // ledgerLine() builds its numbers on this style, such as 0101-1. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(family.CreateStyleNo(QStringLiteral("0101"), QStringLiteral("营具")));
    }
    // Headings go to sheet row 1 and rows[0] to row 2, so the second entry is sheet row 3. The
    // name decides the path, so a test that needs a second list passes another name.
    QString workbook(const QString& sheet, const QStringList& headers, const std::vector<Row>& rows,
                     const QString& name = "list.xls")
    {
        test::BiffWriter w;
        w.addSheet(sheet);
        for (int c = 0; c < headers.size(); ++c)
            w.text(1, c + 1, headers[c]);
        // Missing and empty values both come back empty from value() and get no cell at all, which
        // is how a test makes a blank field.
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < headers.size(); ++c)
                if (!rows[r].value(headers[c]).isEmpty())
                    w.text(int(r) + 2, c + 1, rows[r].value(headers[c]));
        const QString path = QDir(home()).filePath(name);
        // EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(w.save(path));
        return path;
    }
    // n goes into both number and name, so ledgerLine(3) is 0101-3 and 枪柜3 and can be found again
    // by either.
    static Row ledgerLine(int n)
    {
        return {{"编号", QStringLiteral("0101-%1").arg(n)}, {"名称", QStringLiteral("枪柜%1").arg(n)},
                {"单价", "800"}, {"现有数量", "1"}, {"管理部门", "后勤处"}};
    }
    int count(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toInt(); }
    static void grab(QWidget& w, const QString& name) { w.grab().save("/tmp/ledger_" + name + ".png"); }
    test::MessageRecorder boxes;
};

} // namespace

TEST_P(LedgerWindowTest, FormsCarryTheirCaptionsAndGrids)
{
    struct Case {
        // A factory rather than a window, because each case builds its window twice, the second
        // time with IsEnglish set.
        std::function<LedgerImportForm*()> make;
        const char* title;
        const char* key;
        int widths[3];
    };
    const Case cases[] = {
        {[] { return new frmImportKD1; }, "导入金蝶数据（旧格式）", "流水号", {15, 15, 40}},
        {[] { return new frmImportKD2; }, "导入金蝶数据（新格式）", "资产编码", {15, 15, 40}},
        {[] { return new frmImportUFIDA1; }, "导入用友数据", "卡片编号", {10, 15, 50}},
        {[] { return new frmImportArmy; }, "部队导入", "条码", {15, 15, 50}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<LedgerImportForm> w(c.make());
        w->show();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->fpsResult->headerText(2), QString::fromUtf8(c.key));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w->fpsResult->colWidth(i + 1), c.widths[i]) << c.title;
        EXPECT_EQ(w->chkSplit->text(), QStringLiteral("是否将数量大于1的资产进行拆分"));
        grab(*w, w->objectName());
        // Only the exit question follows the language; the texts stay Chinese.
        IsEnglish = true;
        std::unique_ptr<LedgerImportForm> english(c.make());
        english->show();
        grab(*english, english->objectName() + "_en");
        // Answering No declines the exit, and the title is still read from this window afterwards.
        boxes.answers = {MsgResult::No};
        english->imgCancel->click();
        // IsEnglish is global, so it goes back before the next case builds its first window.
        IsEnglish = false;
        EXPECT_TRUE(boxes.contains("Exit This Form?"));
        EXPECT_EQ(english->windowTitle(), QString::fromUtf8(c.title));
    }
    frmImportUFIDA1 modeless;
    EXPECT_FALSE(modeless.isModal());
}

TEST_P(LedgerWindowTest, KingdeeImportRunsItsCheckFirstAndReportsRows)
{
    const QStringList headers = LedgerHeaders(LedgerSource::KingdeeNew);
    Row good{{"资产编码", "N1"}, {"资产名称", "电脑"}, {"类别", "计算机"}, {"入账日期", "2008-01-15"},
             {"使用部门", "财务部"}, {"存放地点", "一号楼"}, {"数量", "1"}, {"原值", "1000"}, {"使用年限", "5"}};
    // A copy of the good row that differs only in its number and its blank quantity, so the error
    // expected below can only come from the quantity.
    Row bad = good;
    bad["资产编码"] = "N2";
    bad["数量"] = "";
    frmImportKD2 w;
    w.show();
    w.txtFilePath->setText(workbook("固定资产清单", headers, {good, bad}));
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("错误!"));
    // getText takes the column first. The faulty row is the second entry under the headings, hence
    // sheet row 3.
    EXPECT_EQ(w.fpsResult->getText(1, 1), QStringLiteral("3"));
    EXPECT_EQ(w.fpsResult->getText(3, 1), QStringLiteral("错误: '数量' 为空"));
    // The good row stands before the bad one and still isn't stored: one error stops the whole
    // list.
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock"), 0);
    grab(w, "kd2_failed");

    w.txtFilePath->setText(workbook("固定资产清单", headers, {good}, "good.xls"));
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("完成! 导入 1 行，跳过 0 行"));
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock"), 1);
    grab(w, "kd2_imported");
}

TEST_P(LedgerWindowTest, LedgerChecksImportsAndAsksBeforeScrapping)
{
    const QStringList headers = LedgerHeaders(LedgerSource::LedgerLayout1);
    frmImportArmy w;
    w.show();
    EXPECT_EQ(w.txtSheetName->text(), QStringLiteral("资产帐"));
    w.txtFilePath->setText(workbook("资产帐", headers, {ledgerLine(1), ledgerLine(2), ledgerLine(3)}));
    // Unlike the Kingdee window, this one doesn't run the check itself but refuses the import
    // until imgCheck has passed.
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_TRUE(boxes.contains("请先检查通过后再可导入！"));
    w.imgCheck->click();
    ASSERT_TRUE(w.CheckPassed) << w.lblMessage->text().toStdString();
    EXPECT_EQ(w.LedgerLayout, QStringLiteral("1"));
    // The split and the sheet are part of what the check passed.
    w.chkSplit->click();
    EXPECT_FALSE(w.CheckPassed);
    w.chkSplit->click();
    w.txtSheetName->setText(QStringLiteral("资产帐2"));
    EXPECT_FALSE(w.CheckPassed);
    w.txtSheetName->setText(QStringLiteral("资产帐"));
    // CheckPassed comes back without another check once the split and the sheet name again match
    // what was checked, so an edit that is undone costs nothing.
    ASSERT_TRUE(w.CheckPassed);
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock"), 3);
    grab(w, "army_imported");

    // The next list lacks line 3: No keeps it, Yes scraps it on one bill.
    std::vector<size_t> asked;
    // The handler is static and shared by all these windows. The lambda holds asked by reference,
    // so the previous handler must be restored before this test ends.
    auto previous = frmImportArmy::setScrapQuestion([&](QWidget*, const std::vector<UnmetAsset>& assets) {
        asked.push_back(assets.size());
        // The size is 1 on the first call, giving No, and 2 on the second, giving Yes.
        return asked.size() > 1;
    });
    w.txtFilePath->setText(workbook("资产帐", headers, {ledgerLine(1), ledgerLine(2)}, "second.xls"));
    for (int i = 0; i < 2; ++i) {
        w.imgCheck->click();
        boxes.answers = {MsgResult::Yes};
        w.imgImport->click();
    }
    frmImportArmy::setScrapQuestion(previous);
    EXPECT_EQ(asked, (std::vector<size_t>{1, 1}));
    EXPECT_EQ(count("SELECT count(*) FROM tAssetQuit"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock WHERE fUseStatus = '3'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock WHERE fModSpec = '枪柜3' AND fUseStatus = '3'"), 1);

    // A 保管人 column makes it layout 2.
    QStringList two = LedgerHeaders(LedgerSource::LedgerLayout2);
    Row line{{"资产编号", "0101-9"}, {"资产名称", "帐篷"}, {"登记日期", "2008-05-01"}, {"管理部门", "后勤处"},
             {"现有数量", "1"}, {"现有价值", "100"}};
    w.txtFilePath->setText(workbook("资产帐", two, {line}, "two.xls"));
    w.imgCheck->click();
    EXPECT_EQ(w.LedgerLayout, QStringLiteral("2"));
    // The map counts columns from 1, while indexOf counts from 0.
    EXPECT_EQ(w.LedgerColumnMap[1], two.indexOf("资产编号") + 1);
    ASSERT_TRUE(w.CheckPassed);
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock WHERE foldAssetId = '0101-9'"), 1);
}

TEST_P(LedgerWindowTest, TheScrapQuestionListsTheAssetsAndNoIsItsDefault)
{
    const QStringList headers = LedgerHeaders(LedgerSource::LedgerLayout1);
    frmImportArmy w;
    w.show();
    w.txtFilePath->setText(workbook("资产帐", headers, {ledgerLine(1), ledgerLine(2), ledgerLine(3)}));
    w.imgCheck->click();
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    w.txtFilePath->setText(workbook("资产帐", headers, {ledgerLine(1)}, "second.xls"));
    w.imgCheck->click();
    QStringList listed;
    QTimer answer;
    // The question blocks inside the import click, so the timer has to be running beforehand; it
    // fires from the dialog's own event loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("dlgLedgerScrap") && top->isVisible()) {
                // Stopped first, so that events handled during the grab or the key press can't
                // list the assets twice.
                answer.stop();
                auto* table = top->findChild<QTableWidget*>("tblUnmet");
                for (int r = 0; r < table->rowCount(); ++r)
                    listed << table->item(r, 1)->text() + "/" + table->item(r, 2)->text();
                top->grab().save("/tmp/ledger_scrapquestion.png");
                // Return presses the default button; the zero counts below show that it means No.
                QTest::keyClick(top, Qt::Key_Return);
            }
    });
    answer.start(10);
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(listed, (QStringList{"枪柜2/后勤处", "枪柜3/后勤处"}));
    EXPECT_EQ(count("SELECT count(*) FROM tAssetQuit"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock WHERE fUseStatus = '3'"), 0);
}

TEST_P(LedgerWindowTest, CardImportKeepsOtherWindowsInputOut)
{
    ImportLookups family(db());
    ASSERT_TRUE(family.CreateStyleNo(QStringLiteral("05"), QStringLiteral("计算机")));
    const QDate today = QDate::currentDate();
    std::vector<Row> rows;
    // Each card is fully depreciated: 1000 less 950 leaves the residual 50, and 60 months are the
    // whole 5 years. That is why all 300 are expected with fDepreciationEnd '1'.
    for (int i = 1; i <= 300; ++i)
        rows.push_back({{"卡片编号", QStringLiteral("C%1").arg(i)}, {"开始使用日期", "2000-01-01"}, {"使用年限", "5年"},
                        {"原值", "1000"}, {"累计折旧", "950"}, {"已计提月份", "60"}, {"固定资产名称", "空调"},
                        {"净残值", "50"}, {"部门名称", "行政部"}, {"存放地点", "二号楼"}, {"类别", "计算机"}});
    frmImportUFIDA1 w;
    w.show();
    QWidget other;
    auto* save = new QPushButton("save", &other);
    int saves = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saves; });
    other.show();
    w.txtFilePath->setText(workbook("Sheet1", LedgerHeaders(LedgerSource::UfidaCards), rows));
    int clicked = 0;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        // Clicks count only while the status shows the import itself, not the check that runs
        // before it.
        if (w.passRunning() && w.lblStatus->text() == QStringLiteral("导入中...")) {
            QTest::mouseClick(save, Qt::LeftButton);
            ++clicked;
        }
    });
    poke.start(0);
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    poke.stop();
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock"), 300) << w.lblMessage->text().toStdString();
    // Without this, saves staying 0 would prove nothing, as the timer might never have clicked
    // during the import.
    EXPECT_GT(clicked, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(count("SELECT count(*) FROM tAssetsStock WHERE fDepreciationEnd = '1'"), 300);
    Q_UNUSED(today);
    QTest::mouseClick(save, Qt::LeftButton);
    // Exactly 1: the button works again after the import, and the clicks made during it weren't
    // kept and replayed.
    EXPECT_EQ(saves, 1);
}

// TEST_P bodies run only once the suite is instantiated with parameters.
TEMVORA_INSTANTIATE_DB_TEST(LedgerWindowTest);
