// The template import window driven offscreen: options from BarCode.INI, the index
// rule, the pass flag (typed paths and changed files), Stop, the buttons during a
// pass, and a check and import end to end on a workbook file.
#include "MessageRecorder.h"
#include "TemplateSheets.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "grid/SpreadGrid.h"
#include "import/frmImportData.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace temvora;
using temvora::test::GoodRow;
using temvora::test::TemplateHeaders;

namespace {

class ImportWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        IniFilePath = QDir(home()).filePath("BarCode.INI");
        CurrentUserId = "u1";
        CurrentUserName = "张三";
    }
    QString workbook(int rows, const QString& name = "book.xls")
    {
        std::vector<test::TemplateRow> data;
        for (int i = 1; i <= rows; ++i)
            data.push_back(GoodRow(i));
        const QString path = QDir(home()).filePath(name);
        EXPECT_TRUE(test::WriteTemplateXls(path, TemplateHeaders("1.1"), data));
        return path;
    }
    static void grab(QWidget& w, const char* name)
    {
        w.grab().save(QStringLiteral("/tmp/import_%1.png").arg(QLatin1String(name)));
    }
    test::MessageRecorder boxes;
};

} // namespace

TEST_P(ImportWindowTest, OptionsFromTheSettingsFile)
{
    struct Case {
        const char* split;
        const char* index;
        bool one, two, splitOn;
    };
    for (const Case& c : {Case{nullptr, nullptr, true, false, true}, Case{"False", "3", true, true, false},
                          Case{"true", "2", false, true, false}, Case{"True", "x", true, false, true},
                          Case{"", "1", true, false, true}}) {
        QFile::remove(IniFilePath);
        if (c.split)
            WriteIniString("IMPORTSET", "Split", IniFilePath, QString::fromUtf8(c.split));
        if (c.index)
            WriteIniString("IMPORTSET", "Index", IniFilePath, QString::fromUtf8(c.index));
        frmImportData w;
        EXPECT_EQ(w.chkIndex1->isChecked(), c.one) << c.index;
        EXPECT_EQ(w.chkIndex2->isChecked(), c.two) << c.index;
        EXPECT_EQ(w.chkSplit->isChecked(), c.splitOn) << c.split;
    }
}

TEST_P(ImportWindowTest, IndexRuleAndImportWithoutACheck)
{
    QFile::remove(IniFilePath);
    frmImportData w;
    w.show();
    QTest::mouseClick(w.chkIndex1, Qt::LeftButton);
    EXPECT_TRUE(boxes.contains("必须选择一个导入索引！"));
    EXPECT_TRUE(w.chkIndex1->isChecked());
    boxes.clear();
    QTest::mouseClick(w.chkIndex2, Qt::LeftButton);
    QTest::mouseClick(w.chkIndex1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);

    // Enter moves on like Tab; the file button puts the chosen file in the path field.
    w.activateWindow();
    w.txtFilePath->setFocus();
    QTest::keyClick(w.txtFilePath, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), w.txtFilePath);
    const auto previous = ImportFrame::setFileChooser([](QWidget*, const QStringList& filters) {
        EXPECT_TRUE(filters.first().contains("*.xls"));
        return std::optional<QString>(QStringLiteral("/tmp/chosen.xls"));
    });
    w.imgSelectFile->click();
    ImportFrame::setFileChooser(previous);
    EXPECT_EQ(w.txtFilePath->text(), QStringLiteral("/tmp/chosen.xls"));
    EXPECT_FALSE(w.CheckPassed);

    boxes.answers = {MsgResult::No};
    w.imgImport->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(QFile::exists(IniFilePath));
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_TRUE(boxes.contains("请先检查通过后再可导入！"));
    EXPECT_FALSE(QFile::exists(IniFilePath));
}

TEST_P(ImportWindowTest, CheckThenImportAndThePassFlag)
{
    const QString path = workbook(3);
    frmImportData w;
    w.show();
    w.txtFilePath->setText(path);
    w.imgCheck->click();
    EXPECT_TRUE(w.CheckPassed);
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("通过!"));
    EXPECT_EQ(w.TemplateVersion, QStringLiteral("1.1"));
    grab(w, "checked");

    // A typed change of the path, even back to the same text, needs a new check.
    w.txtFilePath->setText(path + "x");
    w.txtFilePath->setText(path);
    EXPECT_FALSE(w.CheckPassed);
    w.imgCheck->click();
    ASSERT_TRUE(w.CheckPassed);

    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("完成! 导入 3 行，跳过 0 行"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM tAssetsStock").toInt(), 3);
    EXPECT_EQ(w.fpsResult->maxRows(), 3);
    EXPECT_EQ(w.fpsResult->getText(1, 1), QStringLiteral("2"));
    EXPECT_EQ(ReadIniString("IMPORTSET", "Index", IniFilePath), QStringLiteral("1"));
    grab(w, "imported");

    // The same file again: every row is a warning now.
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("完成! 导入 0 行，跳过 3 行"));
    grab(w, "warnings");

    // A file changed since its check is refused.
    workbook(4);
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_TRUE(boxes.contains("文件在检查之后已被改动，请重新检查！"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM tAssetsStock").toInt(), 3);
}

TEST_P(ImportWindowTest, OnlyStopIsLiveDuringAPassAndAStoppedCheckNeverPasses)
{
    const QString path = workbook(3000);
    frmImportData w;
    w.show();
    w.txtFilePath->setText(path);
    bool stopLive = false, othersOff = true, seen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w.passRunning())
            return;
        seen = true;
        stopLive = w.imgStop->isEnabled();
        othersOff = !w.imgCheck->isEnabled() && !w.imgImport->isEnabled() && !w.txtFilePath->isEnabled() &&
                    !w.imgCancel->isEnabled() && !w.chkSplit->isEnabled();
        grab(w, "running");
        w.close(); // closing during a pass means Stop
        probe.stop();
    });
    probe.start(1);
    w.imgCheck->click();
    ASSERT_TRUE(seen) << w.lblMessage->text().toStdString() << boxes.texts().join("/").toStdString();
    EXPECT_TRUE(stopLive);
    EXPECT_TRUE(othersOff);
    EXPECT_FALSE(w.CheckPassed);
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("已停止"));
    EXPECT_TRUE(w.imgCheck->isEnabled());
    QTest::qWait(20);
    EXPECT_FALSE(w.isVisible()); // the window went once the pass had ended
}

TEST_P(ImportWindowTest, CheckOfBAfterAReadsOnlyB)
{
    const QString a = workbook(2, "a.xls");
    QStringList headers = TemplateHeaders("1.0");
    headers.removeAll("月折旧额");
    const QString b = QDir(home()).filePath("b.xls");
    ASSERT_TRUE(test::WriteTemplateXls(b, headers, {GoodRow(1)}));
    frmImportData w;
    w.txtFilePath->setText(a);
    w.imgCheck->click();
    ASSERT_TRUE(w.CheckPassed);
    w.txtFilePath->setText(b);
    w.imgCheck->click();
    EXPECT_FALSE(w.CheckPassed);
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("格式错误!"));
    EXPECT_TRUE(boxes.contains("'月折旧额'"));
    EXPECT_EQ(w.TemplateVersion, QStringLiteral("1.0"));
    EXPECT_EQ(w.ColumnMap[size_t(TemplateColumn::Supplier)], 0);
}

TEST_P(ImportWindowTest, FrameKeyListRoutines)
{
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode) VALUES ('A1', 'B1'), ('A2', 'B3'), ('A3', 'B4')"));
    frmImportData w;
    w.keyList = QStringList{"B0", "B1", "B0", "B3", "B4", ""};
    EXPECT_TRUE(w.IsDuplicateInList("B0", 1));
    EXPECT_FALSE(w.IsDuplicateInList("B1", 2));
    EXPECT_FALSE(w.IsDuplicateInList("b1", 1)); // exact
    EXPECT_EQ(w.CheckBarcodesInDatabase(db()), false);
    ASSERT_EQ(w.fpsResult->maxRows(), 3);
    const QStringList rows{w.fpsResult->getText(1, 1), w.fpsResult->getText(1, 2), w.fpsResult->getText(1, 3)};
    EXPECT_EQ(rows, (QStringList{"3", "5", "6"})); // the sheet rows of the keys
    EXPECT_EQ(w.fpsResult->getText(3, 1), QStringLiteral("Error: same 'item_no'(barcode) in database."));
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("错误!"));
    w.keyList = QStringList{"B9"};
    w.ClearResultGrid();
    EXPECT_EQ(w.CheckBarcodesInDatabase(db()), true);
    EXPECT_EQ(w.fpsResult->maxRows(), 0);

    // The window has no English texts of its own; only the exit question follows the language.
    IsEnglish = true;
    frmImportData english;
    english.show();
    grab(english, "english");
    boxes.answers = {MsgResult::No};
    english.imgCancel->click();
    EXPECT_TRUE(boxes.contains("Exit This Form?"));
    EXPECT_TRUE(english.isVisible());
    IsEnglish = false;
}

TEMVORA_INSTANTIATE_DB_TEST(ImportWindowTest);
