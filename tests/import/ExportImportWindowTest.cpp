// The export window and the two template import windows driven offscreen: the
// export's messages, file choice and cancel by the close key; the supplier and the
// national-standard imports checked and imported end to end from workbook files;
// each window grabbed in both languages.
#include "MessageRecorder.h"
#include "TemplateSheets.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "import/StandardTemplate.h"
#include "import/SupplierTemplate.h"
#include "import/frmExportData.h"
#include "import/frmImportBaseData.h"
#include "import/frmSdImportData.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace temvora;

namespace {

// Fixture for the window tests: a demo database per test, a signed-in user in the globals, and a
// recorder that keeps the text of the message boxes and answers them from its queue, so that a
// click on an export or import key runs through to its end inside the test.
class ExportImportWindowTest : public test::DbTest {
protected:
    // The export test needs assets already in the register: without them the window says only
    // 无资产数据！ and neither its total nor its progress could be checked.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserId = "u1";
        CurrentUserName = "张三";
    }
    void TearDown() override
    {
        // The language is a global of the whole process. An ASSERT that fails leaves the test body
        // at once, perhaps with English still set, and this line keeps that from reaching the next
        // test.
        IsEnglish = false;
        DbTest::TearDown();
    }
    // Each window as an image in both languages (the texts stay Chinese).
    static void grabBoth(QWidget& w, const char* name)
    {
        for (bool english : {false, true}) {
            IsEnglish = english;
            // With the name "export" this writes exportimport_export_zh.png, then
            // exportimport_export_en.png. The result of save() isn't looked at, so an image that
            // can't be written fails no test.
            w.grab().save(QStringLiteral("/tmp/exportimport_%1_%2.png").arg(QLatin1String(name), english ? "en" : "zh"));
        }
        IsEnglish = false;
    }
    // Texts gather over all the clicks of a test, so a test clears them before a click whose
    // messages it wants to count.
    test::MessageRecorder boxes;
};

} // namespace

// One window goes through its outcomes in a set order: no path, cancelled, exported, nothing to
// export. The cancelled run must come before the successful one, for only while out.xlsx doesn't
// exist yet can its absence show that the cancel left nothing behind.
TEST_P(ExportImportWindowTest, ExportMessagesFileChoiceAndCancel)
{
    frmExportData w;
    w.show();
    w.imgExport->click();
    EXPECT_TRUE(boxes.contains("请选择导出的Excel文件名！"));

    const QString path = QDir(home()).filePath("out.xlsx");
    SaveFileRequest asked;
    // setHandler returns the handler it replaces, and that one is put back right after the click.
    // The lambda refers to locals of this test, so it must not stay installed once they are gone.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest& r) {
        asked = r;
        return std::optional(path);
    });
    w.cmdSelectFile->click();
    SaveFileDialog::setHandler(previous);
    EXPECT_EQ(asked.filters, QStringList{"*.xlsx"});
    EXPECT_FALSE(asked.confirmOverwrite) << "the export asks, for a typed path too";
    ASSERT_EQ(w.txtFilePath->text(), path);

    // The close key during the export cancels it, and no file is left.
    boxes.clear();
    // A zero timer fires only when events are next handled, which here is inside the export that
    // the following click() starts. An export that never turned to its events would finish first
    // and leave the file, and the next check would fail.
    QTimer::singleShot(0, w.imgClose, &QPushButton::click);
    w.imgExport->click();
    EXPECT_FALSE(QFile::exists(path));
    // While an export runs the close key only cancels it and the window stays open; at the end of
    // this test the same key, with no export running, closes the window.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(boxes.count(), 0);

    // The cancelled run left no file, so the same path raises no overwrite question and no answer
    // has to be queued.
    w.imgExport->click();
    EXPECT_TRUE(boxes.contains("数据已成功导出！"));
    EXPECT_TRUE(QFile::exists(path));
    const int assets = db().scalar("SELECT count(*) FROM tAssetsStock").toInt();
    EXPECT_EQ(w.lblTotalCount->text(), QString::number(assets));
    EXPECT_EQ(w.pbar->value(), assets);
    grabBoth(w, "export");

    boxes.clear();
    ASSERT_TRUE(db().exec("DELETE FROM tAssetsStock"));
    w.imgExport->click();
    EXPECT_TRUE(boxes.contains("无资产数据！"));
    w.imgClose->click();
    EXPECT_FALSE(w.isVisible());
}

// An existing file is replaced only after a Yes, whether its path was typed or
// chosen in the dialog; after a No it is as it was and nothing is said.
TEST_P(ExportImportWindowTest, ExportAsksBeforeReplacingAFileHoweverItsPathCame)
{
    // Each case puts a known file at the path, exports onto it and gives one answer to the
    // question, then reads the file to see whether it was replaced.
    const QString path = QDir(home()).filePath("kept.xlsx");
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional(path); });
    struct Case {
        bool typed;
        bool english;
        MsgResult answer;
        const char* question;
    };
    // The table isn't the full product of its three flags, but each way of giving the path meets
    // both a No and a Yes, and both wordings of the question occur under both answers.
    const Case cases[] = {
        {true, false, MsgResult::No, "文件已存在，是否覆盖？"},
        {false, false, MsgResult::No, "文件已存在，是否覆盖？"},
        {true, true, MsgResult::No, "File is exist, overwrite?"},
        {true, false, MsgResult::Yes, "文件已存在，是否覆盖？"},
        {false, true, MsgResult::Yes, "File is exist, overwrite?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << c.english << int(c.answer));
        {
            // The file is written anew for each case, because a Yes turns it into a workbook. The
            // inner block closes it, so the text is flushed to disk before the export looks at the
            // path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("old content");
        }
        IsEnglish = c.english;
        frmExportData w;
        w.show();
        if (c.typed)
            QTest::keyClicks(w.txtFilePath, path);
        else
            w.cmdSelectFile->click();
        ASSERT_EQ(w.txtFilePath->text(), path);
        boxes.clear();
        boxes.answers.push_back(c.answer);
        w.imgExport->click();
        IsEnglish = false;
        // An ASSERT, since the next line reads the first text and would go out of range if no box
        // had come up.
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.texts()[0], QString::fromUtf8(c.question));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (c.answer == MsgResult::Yes) {
            // The success message is expected in Chinese in the English case too; of the texts
            // seen here only the question follows the language.
            EXPECT_TRUE(boxes.contains("数据已成功导出！"));
            // An xlsx workbook is a ZIP archive, and ZIP files begin with the letters PK, which
            // "old content" does not.
            EXPECT_TRUE(f.read(2) == "PK") << "a workbook replaced the file";
        } else {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_EQ(f.readAll(), QByteArray("old content"));
        }
    }
    SaveFileDialog::setHandler(previous);
}

// A typed "existing" becomes "existing.xlsx" in the path field, and both the question and the
// writing concern that file. The file without the suffix stands beside it with different content,
// so an export to the wrong one of the two would show.
TEST_P(ExportImportWindowTest, ATypedPathWithoutTheSuffixWritesTheWorkbookOfThatNameAndAsksAboutIt)
{
    // ASSERT macros need a function returning void. Inside this lambda they leave only the lambda,
    // so a failed write is recorded while the test itself goes on.
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    // A file that can't be opened reads as "(none)", which differs from an empty file and from
    // both texts written here.
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QString plain = QDir(home()).filePath("existing");
    const QString book = plain + ".xlsx";
    writeFile(plain, "plain file");
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(int(answer));
        writeFile(book, "old content");
        frmExportData w;
        w.show();
        QTest::keyClicks(w.txtFilePath, plain);
        boxes.clear();
        boxes.answers.push_back(answer);
        w.imgExport->click();
        EXPECT_EQ(w.txtFilePath->text(), book);
        grabBoth(w, "export-suffix");
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.texts()[0], QStringLiteral("文件已存在，是否覆盖？"));
        EXPECT_EQ(contents(plain), QByteArray("plain file"));
        if (answer == MsgResult::Yes) {
            EXPECT_TRUE(boxes.contains("数据已成功导出！"));
            EXPECT_EQ(contents(book).left(2), QByteArray("PK"));
        } else {
            EXPECT_EQ(contents(book), QByteArray("old content"));
        }
    }
    // No file of the name with the suffix: no question, the workbook is written.
    frmExportData w;
    w.show();
    const QString fresh = QDir(home()).filePath("fresh");
    QTest::keyClicks(w.txtFilePath, fresh);
    boxes.clear();
    // No answer is queued, and comparing the whole list shows that the success message was the
    // only one.
    w.imgExport->click();
    EXPECT_EQ(boxes.texts(), QStringList{"数据已成功导出！"});
    EXPECT_EQ(contents(fresh + ".xlsx").left(2), QByteArray("PK"));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST_P(ExportImportWindowTest, SupplierWorkbookCheckedAndImported)
{
    QStringList headers;
    for (const QString& h : SupplierHeaderTexts())
        headers << h;
    std::vector<test::TemplateRow> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back({{"供应商类型", i == 2 ? "代理商" : "生产商"},
                        {"供应商编号", QStringLiteral("NEW%1").arg(i)},
                        {"供应商名称", QStringLiteral("新厂%1").arg(i)}});
    // The fourth data row is the faulty one: 厂家 is neither of the two types the check accepts.
    // Headings take sheet row 1, so the check reports this row as 5.
    rows.push_back({{"供应商类型", "厂家"}, {"供应商编号", "NEW4"}, {"供应商名称", "新厂4"}});
    const QString path = QDir(home()).filePath("firms.xls");
    ASSERT_TRUE(test::WriteTemplateXls(path, headers, rows));
    const int firms = db().scalar("SELECT count(*) FROM tManufacturer").toInt();

    frmImportBaseData w;
    w.show();
    w.txtFilePath->setText(path);
    w.imgCheck->click();
    EXPECT_FALSE(w.CheckPassed);
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("错误!"));
    ASSERT_EQ(w.fpsResult->maxRows(), 1);
    EXPECT_EQ(w.fpsResult->getText(1, 1), QStringLiteral("5"));
    EXPECT_EQ(w.fpsResult->getText(3, 1), QStringLiteral("Error: '供应商类型' 必须是'生产商'或'代理商'"));
    grabBoth(w, "suppliers_check");

    // The same file is written again without the faulty row. The path field doesn't change, so the
    // second check has to read the file afresh in order to pass.
    rows.pop_back();
    ASSERT_TRUE(test::WriteTemplateXls(path, headers, rows));
    w.imgCheck->click();
    ASSERT_TRUE(w.CheckPassed);
    // The import asks for confirmation before it starts, so the Yes has to be queued before the
    // click.
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("完成! 导入 3 行，跳过 0 行"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM tManufacturer").toInt(), firms + 3);
    grabBoth(w, "suppliers_imported");
}

TEST_P(ExportImportWindowTest, StandardWorkbookCheckedAndImported)
{
    std::vector<test::TemplateRow> rows;
    // The numbers come out as 1101000001 and 1101000002. Each row has a quantity of 2, so with
    // splitting on the two rows become four assets.
    for (int i = 1; i <= 2; ++i)
        rows.push_back({{"资产类别编号", "1101"}, {"资产类别名称", "电脑"},
                        {"资产原编码", QStringLiteral("11010000%1").arg(i, 2, 10, QLatin1Char('0'))},
                        {"资产名称", "台式机"}, {"资产原值", "5000"}, {"资产数量", "2"}, {"年 限", "5"},
                        {"净残值率(%)", "5"}, {"月折旧额", "79.17"}, {"入账日期", "2024-03-01"},
                        {"部门名称", "办公室"}, {"产权单位", "本单位"}});
    // A row without a category number is no fault: the check leaves it out of its total of 2, and
    // the import counts it as the 1 row skipped.
    rows.push_back({{"资产名称", "没有类别编号的行"}});
    const QString path = QDir(home()).filePath("standard.xls");
    ASSERT_TRUE(test::WriteTemplateXls(path, StandardHeaderTexts(), rows));
    const int assets = db().scalar("SELECT count(*) FROM tAssetsStock").toInt();

    frmSdImportData w;
    w.show();
    EXPECT_EQ(w.fpsResult->sheet().headerText(2), QStringLiteral("条码(资产类别编号+资产内码)"));
    w.chkSplit->setChecked(true);
    w.txtFilePath->setText(path);
    w.imgCheck->click();
    ASSERT_TRUE(w.CheckPassed) << w.lblMessage->text().toStdString();
    EXPECT_EQ(w.lblTotalCount->text(), QStringLiteral("2"));
    w.chkSplit->setChecked(false);
    EXPECT_FALSE(w.CheckPassed); // the split is part of what the check passed
    w.chkSplit->setChecked(true);
    ASSERT_TRUE(w.CheckPassed);
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("完成! 导入 2 行，跳过 1 行"));
    // Two rows of two units each give four assets, while the message above counts sheet rows and
    // so says 2.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM tAssetsStock").toInt(), assets + 4);
    grabBoth(w, "standard_imported");

    // The same file again: the check now finds the former numbers in the register.
    w.imgCheck->click();
    EXPECT_FALSE(w.CheckPassed);
    EXPECT_EQ(w.fpsResult->getText(3, 1), QStringLiteral("Error: 资产编号: 1101000001 已经存在数据库中!"));
    grabBoth(w, "standard_check");
}

// A TEST_P runs only for the parameters its suite is instantiated with, so without this line none
// of these tests would run.
TEMVORA_INSTANTIATE_DB_TEST(ExportImportWindowTest);
