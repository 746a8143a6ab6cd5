// The template import window driven offscreen: options from BarCode.INI, the index
// rule, the pass flag (typed paths and changed files), Stop, the buttons during a
// pass, and a check and import end to end on a workbook file. And every import
// window on the frame: while the import's transaction is open the window writes
// no line of its result grid and hears its events now and then, not at every
// row; once the import has committed the grid holds every row's line, as the
// frame's one-line routines write them; the file imported is the file as its
// check read it.
#include "BiffWriter.h"
#include "MessageRecorder.h"
#include "TemplateSheets.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "grid/SpreadGrid.h"
#include "import/LedgerImportForms.h"
#include "import/StandardTemplate.h"
#include "import/SupplierTemplate.h"
#include "import/frmImportBaseData.h"
#include "import/frmImportData.h"
#include "import/frmSdImportData.h"

#include <QFile>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace temvora;
using temvora::test::GoodRow;
using temvora::test::TemplateHeaders;
using temvora::test::TemplateRow;

namespace {

// Fixture for the import windows. Each test has its own settings file, a signed-in user for the
// records an import writes, and a recorder that answers the message boxes.
class ImportWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The windows read their options from this file, and an import saves them to it. With the
        // file in the test's own directory, options saved by one test don't become the defaults of
        // another.
        IniFilePath = QDir(home()).filePath("BarCode.INI");
        CurrentUserId = "u1";
        CurrentUserName = "张三";
    }
    // Writes a version 1.1 template with the given number of valid rows and returns its path.
    // Called again with the same name it replaces the file, which the tests use to change a
    // workbook behind a window's back.
    QString workbook(int rows, const QString& name = "book.xls")
    {
        std::vector<test::TemplateRow> data;
        for (int i = 1; i <= rows; ++i)
            data.push_back(GoodRow(i));
        const QString path = QDir(home()).filePath(name);
        // The function returns a value, so ASSERT, which needs a void function, isn't possible; a
        // failed write is recorded and the path is returned all the same.
        EXPECT_TRUE(test::WriteTemplateXls(path, TemplateHeaders("1.1"), data));
        return path;
    }
    static void grab(QWidget& w, const char* name)
    {
        w.grab().save(QStringLiteral("/tmp/import_%1.png").arg(QLatin1String(name)));
    }
    test::MessageRecorder boxes;
};

// The cells of every line of a grid: "text|colour" for each of its three columns.
QStringList gridLines(SpreadGrid& grid)
{
    // The colour is part of the text, so two lines that read alike but are coloured as different
    // kinds compare as unequal. Rows and columns of the grid count from 1.
    QStringList lines;
    for (int r = 1; r <= grid.maxRows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 3; ++c)
            cells << grid.getText(c, r) + "|" + grid.cellFormat(c, r).foreColor.name();
        lines << cells.join(" / ");
    }
    return lines;
}

std::vector<TemplateRow> rowsOf(int count, const std::function<TemplateRow(int)>& row)
{
    // The row maker is called with 1 to count, so the first data row holds number 1 and stands in
    // sheet row 2.
    std::vector<TemplateRow> rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back(row(n));
    return rows;
}

} // namespace

TEST_P(ImportWindowTest, OptionsFromTheSettingsFile)
{
    // A null pointer means that the key isn't written at all, which isn't the same case as an
    // empty value.
    struct Case {
        const char* split;
        const char* index;
        bool one, two, splitOn;
    };
    // Splitting is on for exactly True and for a missing or empty value; a small-letter true
    // counts as off. The index is 1, 2, or 3 for both, and any other text falls back to the first.
    for (const Case& c : {Case{nullptr, nullptr, true, false, true}, Case{"False", "3", true, true, false},
                          Case{"true", "2", false, true, false}, Case{"True", "x", true, false, true},
                          Case{"", "1", true, false, true}}) {
        // The file is removed before each case; otherwise a key written for an earlier case would
        // still be there when a later one leaves it out.
        QFile::remove(IniFilePath);
        if (c.split)
            WriteIniString("IMPORTSET", "Split", IniFilePath, QString::fromUtf8(c.split));
        if (c.index)
            WriteIniString("IMPORTSET", "Index", IniFilePath, QString::fromUtf8(c.index));
        // The window isn't shown, so the options must already have been read when its constructor
        // returns.
        frmImportData w;
        EXPECT_EQ(w.chkIndex1->isChecked(), c.one) << c.index;
        EXPECT_EQ(w.chkIndex2->isChecked(), c.two) << c.index;
        EXPECT_EQ(w.chkSplit->isChecked(), c.splitOn) << c.split;
    }
}

TEST_P(ImportWindowTest, IndexRuleAndImportWithoutACheck)
{
    // Without a settings file only the first index is on, which makes it the one that can't be
    // switched off.
    QFile::remove(IniFilePath);
    frmImportData w;
    w.show();
    QTest::mouseClick(w.chkIndex1, Qt::LeftButton);
    EXPECT_TRUE(boxes.contains("必须选择一个导入索引！"));
    EXPECT_TRUE(w.chkIndex1->isChecked());
    boxes.clear();
    // With the second index on first, the first may be switched off without a message: the rule
    // asks for at least one, not for a particular one.
    QTest::mouseClick(w.chkIndex2, Qt::LeftButton);
    QTest::mouseClick(w.chkIndex1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);

    // Enter moves on like Tab; the file button puts the chosen file in the path field.
    w.activateWindow();
    w.txtFilePath->setFocus();
    QTest::keyClick(w.txtFilePath, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), w.txtFilePath);
    // Stands in for the file dialog during one click, after which the former chooser is put back.
    // The path it returns is only placed in the field and is never opened in this test.
    const auto previous = ImportFrame::setFileChooser([](QWidget*, const QStringList& filters) {
        EXPECT_TRUE(filters.first().contains("*.xls"));
        return std::optional<QString>(QStringLiteral("/tmp/chosen.xls"));
    });
    w.imgSelectFile->click();
    ImportFrame::setFileChooser(previous);
    EXPECT_EQ(w.txtFilePath->text(), QStringLiteral("/tmp/chosen.xls"));
    EXPECT_FALSE(w.CheckPassed);

    // The confirmation comes before the look at the pass flag. After a No it is the only box;
    // after a Yes the missing check refuses the import. In neither case are the options saved, so
    // the settings file still doesn't exist.
    boxes.answers = {MsgResult::No};
    w.imgImport->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(QFile::exists(IniFilePath));
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_TRUE(boxes.contains("请先检查通过后再可导入！"));
    EXPECT_FALSE(QFile::exists(IniFilePath));
}

// Follows one window through the life of the pass flag: set by a check, lost by an edit of the
// path, still good after an import, and no help once the file itself has changed.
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
    // Imported rows get a line each as well, not just the faulty ones, and the first line shows
    // sheet row 2 because row 1 holds the headings.
    EXPECT_EQ(w.fpsResult->maxRows(), 3);
    EXPECT_EQ(w.fpsResult->getText(1, 1), QStringLiteral("2"));
    // The options are written to the settings file once an import is let through: the index is 1,
    // as only the first box was on.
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

TEST_P(ImportWindowTest, ACheckHoldsOnlyForTheOptionsItRanUnder)
{
    // Data row 2 holds no units: it passes unsplit and is refused when splitting.
    std::vector<test::TemplateRow> rows{GoodRow(1), GoodRow(2)};
    // A quantity of 0 can't be split into single units, so the verdict on this row depends on the
    // split option. That makes a pass under one option meaningless under the other.
    rows[1]["资产数量"] = "0";
    const QString path = QDir(home()).filePath("zero.xls");
    ASSERT_TRUE(test::WriteTemplateXls(path, TemplateHeaders("1.1"), rows));
    // Joins the number of assets, the running numbers and the highest barcode numbers into one
    // text such as 0/12/7. A refused import that had already drawn a number would change it even
    // if no asset was stored.
    auto counters = [&] {
        return db().scalar("SELECT count(*) FROM tAssetsStock").toString() + "/" +
               db().scalar("SELECT sum(SN_Index) FROM T_SysNo").toString() + "/" +
               db().scalar("SELECT sum(fBarCodeMaxID) FROM tStyle").toString();
    };
    const QString before = counters();
    frmImportData w;
    w.show();
    w.txtFilePath->setText(path);
    // Both indexes start on, so each can be switched off alone in the loop below without running
    // into the rule that one must stay.
    w.chkIndex1->setChecked(true);
    w.chkIndex2->setChecked(true);
    w.chkSplit->setChecked(false);
    w.imgCheck->click();
    ASSERT_TRUE(w.CheckPassed) << w.lblMessage->text().toStdString();

    for (QCheckBox* box : {w.chkSplit, w.chkIndex1, w.chkIndex2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // The flag falls with the change itself, before any import is tried; the import then
        // refuses and the counters must not have moved.
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(w.CheckPassed);
        boxes.clear();
        boxes.answers = {MsgResult::Yes};
        w.imgImport->click();
        EXPECT_TRUE(boxes.contains("请先检查通过后再可导入！"));
        EXPECT_EQ(counters(), before);
        // Back to the options it ran under, the check holds again.
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(w.CheckPassed);
    }

    // The index rule's refusal leaves the options, and so the check, as they were.
    QTest::mouseClick(w.chkIndex2, Qt::LeftButton);
    w.imgCheck->click();
    ASSERT_TRUE(w.CheckPassed);
    boxes.clear();
    // The click is refused and the box stays on, so the options end up equal to those of the check
    // and the pass must survive.
    QTest::mouseClick(w.chkIndex1, Qt::LeftButton);
    EXPECT_TRUE(boxes.contains("必须选择一个导入索引！"));
    EXPECT_TRUE(w.CheckPassed);
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("完成! 导入 2 行，跳过 0 行"));
    // Unsplit, the rows become two assets with quantities 1 and 0, so the sum is 1.
    EXPECT_EQ(db().scalar("SELECT sum(fNumber) FROM tAssetsStock").toInt(), 1);
}

// Whatever undoes an import (a database fault at row 501, Stop, closing the
// window) leaves no line of its rows and no barcode on show: none was issued.
// A row whose values fail at the import (its photo gone since the check, or a
// rule of the database refusing it) keeps one failure line, blamed on its sheet
// row.
TEST_P(ImportWindowTest, ARolledBackImportShowsNoneOfItsRowsAsImported)
{
    // GoodRow(501) has the serial S501 and stands in sheet row 502. The trigger lets 500 rows
    // through and then refuses one, deep inside the transaction.
    const QString trigger =
        isSqlite() ? QStringLiteral("CREATE TRIGGER tv_refuse BEFORE INSERT ON tAssetsStock WHEN NEW.fSerial = 'S501' "
                                    "BEGIN SELECT RAISE(ABORT, 'row refused by the database'); END")
                   : QStringLiteral("CREATE FUNCTION tv_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                    "IF NEW.fSerial = 'S501' THEN RAISE EXCEPTION 'row refused by the database'; END IF; "
                                    "RETURN NEW; END $$");
    ASSERT_TRUE(db().exec(trigger)) << db().lastError().toStdString();
    // PostgreSQL takes the function first and the trigger that calls it as a second statement;
    // SQLite's trigger above holds its own body.
    if (!isSqlite())
        ASSERT_TRUE(db().exec("CREATE TRIGGER tv_refuse BEFORE INSERT ON tAssetsStock FOR EACH ROW "
                              "EXECUTE FUNCTION tv_refuse()"));
    std::vector<test::TemplateRow> rows;
    // 600 rows reach past the refused one and give the import time for several turns of events,
    // which the Stop and Close cases depend on.
    for (int i = 1; i <= 600; ++i)
        rows.push_back(GoodRow(i));
    const QString path = QDir(home()).filePath("many.xls");
    ASSERT_TRUE(test::WriteTemplateXls(path, TemplateHeaders("1.1"), rows));
    const QString photo = QDir(home()).filePath("pc.jpg");
    // A separate small workbook for the photo case. Its numbers are far from S501, so the trigger
    // stays out of it, and only the second row names a photo, which puts the fault in sheet row 3.
    std::vector<test::TemplateRow> pictured{GoodRow(9001), GoodRow(9002)};
    pictured[1]["照片"] = photo;
    const QString picturedPath = QDir(home()).filePath("photo.xls");
    ASSERT_TRUE(test::WriteTemplateXls(picturedPath, TemplateHeaders("1.2", false, true), pictured));

    enum class End { DatabaseFault, Stop, Close, PhotoGone };
    struct Case {
        End end;
        const char* verdict;
        // The lines expected in the grid afterwards. The database fault is left empty here and has
        // its own branch below, because its line also carries the engine's wording.
        QStringList lines; // "row|key|result"
    };
    const Case cases[] = {
        {End::DatabaseFault, "导入失败，没有导入任何数据", {}},
        {End::Stop, "已停止，没有导入任何数据", {}},
        {End::Close, "已停止，没有导入任何数据", {}},
        {End::PhotoGone, "导入失败，没有导入任何数据", {"3||Error: 照片找不到"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verdict);
        QFile file(photo);
        // The photo is written again for each case, as one case deletes it. The two bytes are the
        // marker a JPEG file starts with.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("\xFF\xD8") == 2);
        file.close();
        frmImportData w;
        w.show();
        w.txtFilePath->setText(c.end == End::PhotoGone ? picturedPath : path);
        w.imgCheck->click();
        ASSERT_TRUE(w.CheckPassed) << w.lblMessage->text().toStdString();
        // Deleted only after the check has passed. The workbook itself is unchanged, so the import
        // is let through and finds the photo missing by itself.
        if (c.end == End::PhotoGone)
            ASSERT_TRUE(QFile::remove(photo));
        // Stopped at the import's second turn of events, rows into its transaction.
        int turns = 0;
        QTimer probe;
        // The slot runs only when the pass turns to its events. It ignores turns outside the
        // import, lets the first one go by and acts on the second, when rows are already in the
        // open transaction.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!w.passRunning() || w.lblStatus->text() != QStringLiteral("导入中...") || ++turns < 2)
                return;
            // Stops the timer before clicking or closing, so that a further turn of events can't
            // do it a second time.
            probe.stop();
            if (c.end == End::Stop)
                w.imgStop->click();
            else if (c.end == End::Close)
                w.close();
        });
        // The other two cases end by themselves and need no timer.
        if (c.end == End::Stop || c.end == End::Close)
            probe.start(1);
        boxes.clear();
        boxes.answers = {MsgResult::Yes};
        w.imgImport->click();
        probe.stop();
        EXPECT_EQ(w.lblMessage->text(), QString::fromUtf8(c.verdict));
        QStringList lines;
        for (int r = 1; r <= w.fpsResult->maxRows(); ++r)
            lines << w.fpsResult->getText(1, r) + "|" + w.fpsResult->getText(2, r) + "|" + w.fpsResult->getText(3, r);
        if (c.end == End::DatabaseFault) {
            // The database refused the values of one row: that row is the one
            // line, and the line and the box name it with its asset number.
            ASSERT_EQ(lines.size(), 1);
            // The middle part is empty: the row shows no barcode, since the rollback means that
            // none was issued.
            EXPECT_TRUE(lines[0].startsWith("502||Error: 资产编号 S501：")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains("row refused by the database")) << lines[0].toStdString();
        } else {
            EXPECT_EQ(lines, c.lines);
        }
        EXPECT_EQ(db().scalar("SELECT count(*) FROM tAssetsStock").toInt(), 0);
        if (c.end == End::DatabaseFault) {
            EXPECT_TRUE(boxes.contains("row refused by the database"));
            EXPECT_TRUE(boxes.contains("Excel第502行（资产编号 S501）："));
        }
        if (c.end == End::PhotoGone)
            EXPECT_TRUE(boxes.contains("Excel第3行：照片找不到"));
        if (c.end == End::Close) {
            // The window doesn't close in the middle of the pass but through an event after it, so
            // the event loop needs a moment before the window is gone.
            QTest::qWait(20);
            EXPECT_FALSE(w.isVisible());
        }
        if (c.end == End::PhotoGone)
            grab(w, "rolledback");
    }
}

TEST_P(ImportWindowTest, ANewCheckClearsTheLastVerdictAtOnce)
{
    const QString path = workbook(2000);
    frmImportData w;
    w.show();
    // A missing file gives the window a verdict to carry, which the next check has to take away.
    w.txtFilePath->setText(QDir(home()).filePath("missing.xls"));
    w.imgCheck->click();
    ASSERT_EQ(w.lblMessage->text(), QStringLiteral("没有找到相关文件!"));
    w.txtFilePath->setText(path);
    QString during;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Waits for the first rows to be counted, so the texts are caught in the middle of the
        // reading. The expected "检查中...|" has nothing after the bar: the old verdict is gone and
        // the new one isn't there yet.
        if (w.passRunning() && w.lblCurrentIndex->text().toInt() > 0) {
            during = w.lblStatus->text() + "|" + w.lblMessage->text();
            probe.stop();
        }
    });
    probe.start(1);
    w.imgCheck->click();
    EXPECT_EQ(during, QStringLiteral("检查中...|"));
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("通过!"));
}

TEST_P(ImportWindowTest, OnlyStopIsLiveDuringAPassAndAStoppedCheckNeverPasses)
{
    // 3000 rows keep the check busy long enough for the timer to fire while it runs.
    const QString path = workbook(3000);
    frmImportData w;
    w.show();
    w.txtFilePath->setText(path);
    // othersOff starts as true, so it would look right even if the probe never ran; the ASSERT on
    // seen rules that out.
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
        // One look is enough. Left running, the timer would call close() again on a pass that is
        // already stopping.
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
    // Version 1.0 without one of its headings: the version is still recognised, but the check ends
    // with a format error that names the column.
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
    // The supplier column maps to 0 after B, so no column number found in A has been carried over
    // into B's layout.
    EXPECT_EQ(w.ColumnMap[size_t(TemplateColumn::Supplier)], 0);
}

TEST_P(ImportWindowTest, FrameKeyListRoutines)
{
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode) VALUES ('A1', 'B1'), ('A2', 'B3'), ('A3', 'B4')"));
    frmImportData w;
    // The position in the list gives the sheet row: the first key belongs to row 2. B1, B3 and B4
    // are the second, fourth and fifth keys and so are reported in rows 3, 5 and 6. B0 is in the
    // list twice and isn't in the database.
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
    // The three lines of the former call have to go first, or the count of 0 below would say
    // nothing about the new call.
    w.ClearResultGrid();
    EXPECT_EQ(w.CheckBarcodesInDatabase(db()), true);
    EXPECT_EQ(w.fpsResult->maxRows(), 0);

    // The window's captions are Chinese in either run; the exit question follows the language.
    IsEnglish = true;
    // Built while English is set. The No keeps the window open, which shows that the question was
    // really asked and its answer heeded.
    frmImportData english;
    english.show();
    grab(english, "english");
    boxes.answers = {MsgResult::No};
    english.imgCancel->click();
    EXPECT_TRUE(boxes.contains("Exit This Form?"));
    EXPECT_TRUE(english.isVisible());
    IsEnglish = false;
}

// The English run lists the check's lines and gives its verdicts in English,
// naming each cell by the sheet's own heading.
TEST_P(ImportWindowTest, TheEnglishRunSaysItsCheckLinesAndVerdictsInEnglish)
{
    // Data rows 2 and 3 get one fault each and so appear as sheet rows 3 and 4; the first stays
    // good and must not be listed.
    std::vector<TemplateRow> rows{GoodRow(1), GoodRow(2), GoodRow(3)};
    rows[1]["资产原值"] = "x12";
    rows[2]["资产名称"] = "";
    const QString faulty = QDir(home()).filePath("faulty.xls");
    ASSERT_TRUE(test::WriteTemplateXls(faulty, TemplateHeaders("1.1"), rows));
    const QString good = workbook(2, "good.xls");
    // English stays on for the whole run, and the results are copied into locals. The comparisons
    // come only after the language is back, so they can't leave it set.
    IsEnglish = true;
    frmImportData w;
    w.show();
    w.txtFilePath->setText(faulty);
    w.imgCheck->click();
    QStringList lines;
    for (int r = 1; r <= w.fpsResult->maxRows(); ++r)
        lines << w.fpsResult->getText(1, r) + "|" + w.fpsResult->getText(3, r);
    const QString failed = w.lblMessage->text();
    w.txtFilePath->setText(good);
    w.imgCheck->click();
    const QString passed = w.lblMessage->text();
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    const QString done = w.lblMessage->text();
    const QString line = w.fpsResult->getText(3, 1);
    grab(w, "english-imported");
    IsEnglish = false;
    EXPECT_EQ(lines, (QStringList{"3|Error: '资产原值' is not a number", "4|Error: '资产名称' is empty"}));
    EXPECT_EQ(failed, QStringLiteral("Error!"));
    EXPECT_EQ(passed, QStringLiteral("Passed!"));
    EXPECT_EQ(done, QStringLiteral("Done! 2 rows imported, 0 skipped"));
    EXPECT_EQ(line, QStringLiteral("Done"));
}

TEST_P(ImportWindowTest, LinesOfAPassAtOnceReadAsTheyDoOneByOne)
{
    // All three kinds of line are here, and data row 3 is missing, so the batch can't get away
    // with numbering its lines by their place in the vector.
    const std::vector<PassNote> notes{{1, "B1", "完成", PassNote::Done},
                                      {2, "", "资产编号: S2已经存在数据库中!", PassNote::Warning},
                                      {4, "K4", "'资产名称'为空", PassNote::Failure},
                                      {5, "B5", "完成", PassNote::Done}};
    frmImportData atOnce, oneByOne;
    // Both windows already hold a line, so the batch has to add below what is there and not start
    // again at the top.
    atOnce.AddResultRow(0, "K0", "earlier line", true);
    oneByOne.AddResultRow(0, "K0", "earlier line", true);
    atOnce.AddResultRows(notes);
    for (const PassNote& n : notes) {
        // The kind decides the routine: a warning has its own, while done and failed lines share
        // one and differ in its last argument.
        if (n.kind == PassNote::Warning)
            oneByOne.AddWarningRow(n.dataRow, n.key, n.message);
        else
            oneByOne.AddResultRow(n.dataRow, n.key, n.message, n.kind == PassNote::Done);
    }
    EXPECT_EQ(gridLines(*atOnce.fpsResult), gridLines(*oneByOne.fpsResult));
    // The earlier line and the four notes make five.
    EXPECT_EQ(atOnce.resultRows(), 5);
}

TEST_P(ImportWindowTest, AnImportFillsItsGridAfterTheCommitAndHearsEventsNowAndThen)
{
    // A constexpr local can be read inside the lambdas below without being captured.
    constexpr int Rows = 600;
    struct Case {
        const char* form;
        // Returns a new window that the caller owns; the loop puts it into a unique_ptr straight
        // away.
        std::function<ImportFrame*()> make;
        std::function<bool(const QString& file)> write;
        // The key in the first line of the grid, or null where the import draws a barcode of its
        // own. That value isn't known beforehand, so it is only checked for not being empty.
        const char* firstKey;
        // False for the national standard: its check finds the numbers already in the register and
        // fails, so a second run would never reach the import.
        bool again; // the same file once more: every line a warning
    };
    const Case cases[] = {
        {"frmImportData", [] { return new frmImportData; },
         [](const QString& file) {
             return test::WriteTemplateXls(file, test::TemplateHeaders("1.1"), rowsOf(Rows, test::GoodRow));
         },
         nullptr, true},
        {"frmImportKD2", [] { return new frmImportKD2; },
         [](const QString& file) {
             // This layout is written cell by cell: headings in row 1, data from row 2, and cells
             // without a value left out instead of being written empty.
             test::BiffWriter w;
             w.addSheet(QStringLiteral("固定资产清单"));
             const QStringList headers = LedgerHeaders(LedgerSource::KingdeeNew);
             for (int c = 0; c < headers.size(); ++c)
                 w.text(1, c + 1, headers[c]);
             const std::vector<TemplateRow> rows = rowsOf(Rows, [](int n) {
                 return TemplateRow{{"资产编码", QStringLiteral("N%1").arg(n)}, {"资产名称", "电脑"},
                                    {"类别", "计算机"}, {"入账日期", "2008-01-15"}, {"使用部门", "财务部"},
                                    {"存放地点", "一号楼"}, {"数量", "1"}, {"原值", "1000"}, {"使用年限", "5"}};
             });
             for (size_t r = 0; r < rows.size(); ++r)
                 for (int c = 0; c < headers.size(); ++c)
                     if (!rows[r].value(headers[c]).isEmpty())
                         w.text(int(r) + 2, c + 1, rows[r].value(headers[c]));
             return w.save(file);
         },
         "N1", true},
        {"frmImportBaseData", [] { return new frmImportBaseData; },
         [](const QString& file) {
             QStringList headers;
             for (const QString& h : SupplierHeaderTexts())
                 headers << h;
             return test::WriteTemplateXls(file, headers, rowsOf(Rows, [](int n) {
                                               return TemplateRow{{"供应商类型", "生产商"},
                                                                  {"供应商编号", QStringLiteral("F%1").arg(n)},
                                                                  {"供应商名称", QStringLiteral("厂家%1").arg(n)}};
                                           }));
         },
         "F1", true},
        {"frmSdImportData", [] { return new frmSdImportData; },
         [](const QString& file) {
             return test::WriteTemplateXls(
                 file, StandardHeaderTexts(), rowsOf(Rows, [](int n) {
                     return TemplateRow{{"资产类别编号", "1101"}, {"资产类别名称", "电脑"},
                                        {"资产原编码", "1101" + QString::number(n).rightJustified(6, QLatin1Char('0'))},
                                        {"资产名称", "台式机"}, {"资产原值", "5000"}, {"资产数量", "1"},
                                        {"年 限", "5"}, {"净残值率(%)", "5"}, {"月折旧额", "79.17"},
                                        {"入账日期", "2024-03-01"}, {"部门名称", "办公室"}, {"产权单位", "本单位"}};
                 }));
         },
         "1101000001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const QString file = QDir(home()).filePath("rows.xls");
        ASSERT_TRUE(c.write(file));
        std::unique_ptr<ImportFrame> w(c.make());
        w->show();
        w->txtFilePath->setText(file);
        // The second run imports the same file through the same window, so each row's number is
        // already known and becomes a warning instead of a record.
        for (int run = 1; run <= (c.again ? 2 : 1); ++run) {
            SCOPED_TRACE(run);
            // Only windows that demand a passed check go through one; for the others the import
            // follows directly.
            if (w->traits().passFlag) {
                w->imgCheck->click();
                ASSERT_TRUE(w->CheckPassed) << w->lblMessage->text().toStdString();
            }
            int turns = 0;
            int linesDuring = 0;
            QTimer probe;
            // A zero timer fires whenever the pass turns to its events, so turns counts how often
            // that happens during the import. The largest number of grid lines seen at any of
            // those moments is kept.
            QObject::connect(&probe, &QTimer::timeout, [&] {
                if (!w->passRunning() || w->lblStatus->text() != QStringLiteral("导入中..."))
                    return;
                ++turns;
                linesDuring = std::max(linesDuring, w->resultRows());
            });
            probe.start(0);
            boxes.answers = {MsgResult::Yes};
            w->imgImport->click();
            probe.stop();
            const QString done = run == 1 ? QStringLiteral("完成! 导入 %1 行，跳过 0 行").arg(Rows)
                                          : QStringLiteral("完成! 导入 0 行，跳过 %1 行").arg(Rows);
            ASSERT_EQ(w->lblMessage->text(), done) << boxes.texts().join("/").toStdString();
            // Together with the next two checks this frames the behaviour: no line while the
            // transaction is open, at least one turn of events so that Stop works, and fewer than
            // 150 turns for the 600 rows.
            EXPECT_EQ(linesDuring, 0);
            EXPECT_GT(turns, 0); // Stop and closing are heard
            EXPECT_LT(turns, Rows / 4);
            EXPECT_EQ(w->lblCurrentIndex->text(), QString::number(Rows));
            ASSERT_EQ(w->resultRows(), Rows);
            SpreadGrid& grid = *w->fpsResult;
            EXPECT_EQ(grid.getText(1, 1), QStringLiteral("2"));
            // The last of 600 data rows stands in sheet row 601.
            EXPECT_EQ(grid.getText(1, Rows), QString::number(Rows + 1));
            if (run == 1) {
                grab(*w, c.form);
                EXPECT_EQ(grid.getText(3, 1), QStringLiteral("完成"));
                if (c.firstKey)
                    EXPECT_EQ(grid.getText(2, 1), QString::fromUtf8(c.firstKey));
                else
                    EXPECT_FALSE(grid.getText(2, 1).isEmpty()); // the barcode drawn
            } else {
                // The warning lines look as the frame's own routine writes them.
                frmImportData reference;
                // A second window writes the same warning through the one-line routine. Comparing
                // text and colour with the last grid line shows that the batch gives it the same
                // look.
                reference.AddWarningRow(Rows, grid.getText(2, Rows), grid.getText(3, Rows));
                EXPECT_EQ(gridLines(grid).constLast(), gridLines(*reference.fpsResult).constFirst());
                EXPECT_NE(grid.getText(3, 1), QStringLiteral("完成"));
            }
        }
    }
}

// A pass moves its progress bar at a bounded rate, however fast its rows go:
// a few moves a second of the pass, not one every so many rows.
TEST_P(ImportWindowTest, APassMovesItsProgressAtABoundedRate)
{
    constexpr int Rows = 3000;
    frmImportData w;
    w.show();
    w.txtFilePath->setText(workbook(Rows));
    int moves = 0;
    // valueChanged comes only when the value really changes, so setting the bar to the value it
    // already has isn't counted.
    QObject::connect(w.pbar, &QProgressBar::valueChanged, [&moves] { ++moves; });
    const auto pass = [&](QPushButton* button) {
        // The lambda serves both passes, so the count starts again for each one.
        moves = 0;
        QElapsedTimer clock;
        clock.start();
        button->click();
        // Ten a second, and the first and last row's.
        return std::pair{moves, int(clock.elapsed() / 100) + 2};
    };
    const auto [checkMoves, checkBound] = pass(w.imgCheck);
    ASSERT_TRUE(w.CheckPassed);
    EXPECT_GT(checkMoves, 0);
    EXPECT_LE(checkMoves, checkBound);
    boxes.answers = {MsgResult::Yes};
    const auto [importMoves, importBound] = pass(w.imgImport);
    ASSERT_EQ(w.lblMessage->text(), QStringLiteral("完成! 导入 %1 行，跳过 0 行").arg(Rows));
    EXPECT_GT(importMoves, 0);
    EXPECT_LE(importMoves, importBound);
    EXPECT_EQ(w.lblCurrentIndex->text(), QString::number(Rows));
}

// The file is taken as it was when the check began to read it: one rewritten
// while its check runs is refused at the import, as one changed after it is.
TEST_P(ImportWindowTest, AFileChangedWhileItsCheckRunsIsRefused)
{
    const QString file = QDir(home()).filePath("book.xls");
    ASSERT_TRUE(test::WriteTemplateXls(file, test::TemplateHeaders("1.1"), rowsOf(600, test::GoodRow)));
    frmImportData w;
    w.show();
    w.txtFilePath->setText(file);
    bool rewritten = false;
    QTimer probe;
    // The timer fires at the first turn of events within the check, rewrites the file once and
    // then does nothing more.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w.passRunning() || rewritten)
            return;
        // The replacement is a valid workbook too, with 3 rows in place of 600, so nothing but the
        // change itself can be the reason for the refusal.
        rewritten = test::WriteTemplateXls(file, test::TemplateHeaders("1.1"), rowsOf(3, test::GoodRow));
    });
    probe.start(0);
    w.imgCheck->click();
    probe.stop();
    // If the check had ended before the timer fired, the rest of the test would prove nothing.
    ASSERT_TRUE(rewritten);
    // The check still passes, for what it read was good. The change comes to light when the import
    // compares the file with its state at the start of the check.
    ASSERT_TRUE(w.CheckPassed) << w.lblMessage->text().toStdString();
    boxes.answers = {MsgResult::Yes};
    w.imgImport->click();
    EXPECT_TRUE(boxes.contains("文件在检查之后已被改动，请重新检查！"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM tAssetsStock").toInt(), 0);
}

// The test defined below this line runs as well: googletest pairs tests with instantiations when
// the program starts, not in the order of the source.
TEMVORA_INSTANTIATE_DB_TEST(ImportWindowTest);

// A check takes the last verdict and its lines off the window, disables the
// buttons and says "检查中..." before it reads the workbook; an option changed
// after a passed check takes its "通过!" off until the options are back.
TEST_P(ImportWindowTest, TheLastVerdictAndItsLinesGoBeforeTheWorkbookIsRead)
{
    // The first data row holds no units: refused when splitting.
    std::vector<test::TemplateRow> rows{GoodRow(1), GoodRow(2), GoodRow(3)};
    // Makes the verdict depend on the split option: an error with splitting on, a pass with it
    // off. Both halves of the test use this.
    rows[0]["资产数量"] = "0";
    const QString path = QDir(home()).filePath("zero.xls");
    ASSERT_TRUE(test::WriteTemplateXls(path, TemplateHeaders("1.1"), rows));
    frmImportData w;
    w.show();
    w.txtFilePath->setText(path);
    w.chkIndex1->setChecked(true);
    w.chkSplit->setChecked(true);
    w.imgCheck->click();
    ASSERT_EQ(w.lblMessage->text(), QStringLiteral("错误!"));
    ASSERT_GT(w.fpsResult->maxRows(), 0);

    // The first moment the window is drawn again after the click.
    QString first;
    // Queued before the click, the timer fires at the first turn of events inside the check and so
    // catches the window as the user would first see it.
    QTimer::singleShot(0, &w, [&] {
        // Puts five facts into one text: status, verdict, number of grid lines and whether check
        // and import are enabled. The expected "检查中...||0|0|0" means no verdict, no lines and both
        // buttons off.
        first = QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(w.lblStatus->isVisible() ? w.lblStatus->text() : QStringLiteral("(hidden)"), w.lblMessage->text())
                    .arg(w.fpsResult->maxRows())
                    .arg(w.imgCheck->isEnabled())
                    .arg(w.imgImport->isEnabled());
        grab(w, "check-begun");
    });
    w.imgCheck->click();
    EXPECT_EQ(first, QStringLiteral("检查中...||0|0|0"));
    // The second check reaches the same verdict again, so its absence during the pass came from
    // the clearing and not from a different result.
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("错误!"));

    w.chkSplit->setChecked(false);
    w.imgCheck->click();
    ASSERT_EQ(w.lblMessage->text(), QStringLiteral("通过!"));
    // Turning splitting on differs from what the check ran under, so flag and verdict go together;
    // the click below restores the option, and both come back without a new check.
    QTest::mouseClick(w.chkSplit, Qt::LeftButton);
    EXPECT_FALSE(w.CheckPassed);
    EXPECT_EQ(w.lblMessage->text(), QString());
    grab(w, "option-changed");
    QTest::mouseClick(w.chkSplit, Qt::LeftButton);
    EXPECT_TRUE(w.CheckPassed);
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("通过!"));
}
