// The batch-model bill printout on both engines: the goods-in and issue sheets
// row by row (serial numbers, three-place prices, two-place amounts, the total
// as the sum of the printed amounts, the signature rows, heights, joins,
// widths, margins and page header), a bill without lines, a bill that does not
// exist, a failing view, kinds without a sheet; the bill lines' byte positions
// read back by Python's GBK codec; and the printout printed to PDF and read back
// with pdftotext, after a cancelled printer dialog, in both languages; and
// renders of the window in both languages.
#include "../bills/BillsFixture.h"
#include "../grid/OutsideReaders.h"
#include "../terminal/GbkChecker.h"
#include "ConsumablesFixture.h"

#include "consumables/ExpendableBillPrintout.h"
#include "consumables/ExpendableBillSheet.h"
#include "formkit/FormRegistry.h"
#include "core/Gbk.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace temvora::test {
namespace {

// Compares the bill printout at three levels: the sheet cell by cell, the preview window's
// messages and print button, and the text of the PDF it writes. SetUp stores one small set of
// bills, so the expected rows and sums follow from the prices and quantities there. Sheet tests
// fill a SpreadModel through layOut; window tests pass the bill in with setBill before buildNow or
// show, because the form builds from those properties. The message recorder and the printer-dialog
// hook outlive a single form, so tests clear the recorder before the step whose messages they
// count.
const QString kCaptions = "h=16 | 序号 | 物品编号 | 物品名称 | 规格型号 | 单位 | 单价 | 数量 | 金额";
// The mark [1+8] is a join starting at column 1 over eight columns, the whole width of the sheet.
// The total row has [1+7] instead, which leaves the eighth column free for the amount.
const QString kKeeperRow = "h=30 | 仓库保管员：< |  |  |  |  |  |  |  [1+8]";
const QString kApprovalRow = "h=30 | 领导审批：< |  |  |  |  |  |  |  [1+8]";
// 34 bytes of the buyer's name fit; this one has 35 and its cut splits a character.
const QString kLongBuyer = "X" + QString(17, QChar(0x5F20));

class ExpendableBillPrintoutTest : public ConsumablesTest {
protected:
    // Adds the bills on top of the base fixture's database. The amounts are chosen to be checked
    // by hand: RK1 gives 2.345 x 2 = 4.69, 0.1 x 3 = 0.30 and 10 x 1.5 = 15.00, together 19.99;
    // CK1 gives 4.69 and 12345.5 x 0.2 = 2469.10, together 2473.79. RK0 has a header and no lines,
    // and item E3 has no name, model or unit, so its cells must come out blank.
    void SetUp() override
    {
        ConsumablesTest::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this function by itself, so it
        // has to return before using the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        const char* const statements[] = {
            "UPDATE tStatus SET fStatusChsName = '测试单位' WHERE fStatusType = '公司名称'",
            "INSERT INTO tKeeper (fKeepID, fKeeperName) VALUES ('K1', '张三'), ('K2', '李四')",
            "INSERT INTO tDepartment (fDepartID, fDepartName) VALUES ('D1', '行政部')",
            "INSERT INTO tExpendableOrder (fEID, fENo, fEName, fESpecMod, fEUnit) VALUES "
            "('I1', 'E1', '签字笔', '0.5mm', '支'), ('I2', 'E2', '复印纸', NULL, '包'), ('I3', 'E3', NULL, NULL, NULL)",
            "INSERT INTO tExpendableRukuOrder (fERukuID, fERukuDate, fEBuyerId) VALUES "
            "('RK1', '2026-03-02', 'K1'), ('RK0', '2026-03-03', 'K2')",
            // Entered out of line-id order: the sheet lists them as the bill window does.
            "INSERT INTO tExpendableRukuDetOrder (fERukuDetID, fERukuID, fENo, fEPrice, fEQty) VALUES "
            "('L3', 'RK1', 'E3', 10, 1.5), ('L1', 'RK1', 'E1', 2.345, 2), ('L2', 'RK1', 'E2', 0.1, 3)",
            "INSERT INTO tExpendableChukuOrder (fEChukuID, fEChukuDate, fEDepartId, fEReceiverId) VALUES "
            "('CK1', '2026-03-05', 'D1', 'K2')",
            "INSERT INTO tExpendableChukuDetOrder (fEChukuDetID, fEChukuID, fENo, fESID, fEPrice, fEQty) VALUES "
            "('C1', 'CK1', 'E1', 'B1', 2.345, 2), ('C2', 'CK1', 'E2', 'B2', 12345.5, 0.2)",
        };
        // The first statement that fails ends SetUp with its SQL and the database's message; later
        // ones may depend on it.
        for (const char* sql : statements)
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << sql << " " << db().lastError().toStdString();
    }
    void TearDown() override
    {
        // The dialog lambdas in these tests capture locals by reference. Clearing the hook here
        // keeps a later print from calling a lambda whose locals are gone.
        SetPrinterDialog({});
        ConsumablesTest::TearDown();
    }
    // The members as the bill windows set them, through the form's properties.
    static void setBill(frm_Prt_ExpendableBill& form, int style, const char* id, bool batch = true)
    {
        // Style 2 gets the issue title and any other style the goods-in title, so the unsupported
        // style 3 also arrives as goods-in. The property names must match those the form declares:
        // Qt would store an unknown name as a dynamic property that the form does not read,
        // without an error here.
        form.setProperty("inPPRptTitle", style == 2 ? QStringLiteral("出库单") : QStringLiteral("入库单"));
        form.setProperty("inBillId", QString::fromLatin1(id));
        form.setProperty("inBillStyle", style);
        form.setProperty("inIsOrder", batch);
    }
    // Lays out a sheet without a window. The company name passed here is the same text SetUp
    // stores, so the expected page header is alike for sheets and forms.
    BillLayout layOut(SpreadModel& sheet, ExpendableBillKind kind, const QString& id, const QString& title)
    {
        return LayOutExpendableBill(sheet, db(), kind, id, title, "测试单位");
    }
};

// Runs both kinds of bill through the layout and compares whole sheets. The last three cases
// separate two results that look similar: a bill without lines is found and gets its signature
// rows but no total row, while an unknown id is not found and leaves the captions alone. RK1
// exists as a goods-in bill, yet the issue sheet must not find it.
TEST_P(ExpendableBillPrintoutTest, SheetsLayOutRowByRow)
{
    struct SheetCase {
        const char* name;
        ExpendableBillKind kind;
        const char* id;
        const char* title;
        QStringList rows;
        const char* billLine;  // simplified
        bool found;
    } cases[] = {
        {"goods-in bill, three lines", ExpendableBillKind::GoodsIn, "RK1", "入库单",
         {kCaptions, "h=16 | 1 | E1< | 签字笔< | 0.5mm< | 支 | 2.345> | 2> | 4.69>",
          "h=16 | 2 | E2< | 复印纸< |  | 包 | 0.100> | 3> | 0.30>", "h=16 | 3 | E3< |  |  |  | 10.000> | 1.5> | 15.00>",
          "h=16 | 合计 |  |  |  |  |  |  | 19.99> [1+7]", kKeeperRow, kApprovalRow},
         "购买人：张三 日期：2026-03-02 单据编号：RK1", true},
        {"issue bill, two lines", ExpendableBillKind::Issue, "CK1", "出库单",
         {kCaptions, "h=16 | 1 | E1< | 签字笔< | 0.5mm< | 支 | 2.345> | 2> | 4.69>",
          "h=16 | 2 | E2< | 复印纸< |  | 包 | 12345.500> | 0.2> | 2469.10>",
          "h=16 | 合计 |  |  |  |  |  |  | 2473.79> [1+7]", kKeeperRow, kApprovalRow},
         "领用部门：行政部 领用人：李四 日期：2026-03-05 单据编号：CK1", true},
        {"goods-in bill without lines", ExpendableBillKind::GoodsIn, "RK0", "入库单",
         {kCaptions, kKeeperRow, kApprovalRow}, "购买人：李四 日期：2026-03-03 单据编号：RK0", true},
        {"bill that does not exist", ExpendableBillKind::Issue, "NONE", "出库单", {kCaptions}, "", false},
        {"goods-in id on the issue sheet", ExpendableBillKind::Issue, "RK1", "出库单", {kCaptions}, "", false},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadModel sheet;
        const BillLayout layout = layOut(sheet, c.kind, c.id, c.title);
        EXPECT_EQ(layout.error, "");
        EXPECT_EQ(layout.found, c.found);
        EXPECT_EQ(DumpSheet(sheet, true), c.rows);
        // The padding between the fields is collapsed here, so this compares the words and their
        // order. Their exact positions have tests of their own.
        EXPECT_EQ(layout.billLine.simplified(), QString::fromUtf8(c.billLine));
        EXPECT_TRUE(layout.emptyValues.isEmpty());
        // The header has the company name at size 18, the title at 16 and the bill line, set left,
        // at 10. The bill line is inserted with its padding intact, because that padding places
        // the fields on paper.
        EXPECT_EQ(sheet.printSetup().header, "/c/fu0/fn\"宋体_GB2312\"/fz\"18\"测试单位/n/n/c/fu0/fn\"宋体_GB2312\"/fz\"16\""
                                                 + QString::fromUtf8(c.title) + "/n/n/l/fz\"10\"" + layout.billLine);
        QStringList widths;
        for (int col = 1; col <= sheet.maxCols(); ++col)
            widths << QString::number(sheet.colWidth(col));
        EXPECT_EQ(widths.join(' '), "4 12 18 18 6 8 6 9");
        const PrintSetup& page = sheet.printSetup();
        EXPECT_EQ(page.marginLeft.value, 1000);
        EXPECT_EQ(page.marginTop.value, 200);
        EXPECT_FALSE(page.printBorder);
        EXPECT_FALSE(page.printColHeaders);
        EXPECT_FALSE(sheet.colHeadersVisible());
        EXPECT_FALSE(sheet.rowHeadersVisible());
        for (int col = 1; col <= sheet.maxCols(); ++col) {
            // The row after the last one has no cells of its own, so the formats read here must
            // come from the columns or the sheet and would hold for rows added afterwards.
            const CellFormat f = sheet.cellFormat(col, sheet.maxRows() + 1); // a row added later
            EXPECT_EQ(f.fontName, "宋体_GB2312");
            EXPECT_EQ(f.fontSize, 9);
            EXPECT_TRUE(f.wrap);
            EXPECT_EQ(f.vAlign, VAlign::Center);
        }
    }
}

// Adds a line without a price and one with very large numbers to RK1. The empty price leaves its
// cell blank, counts as 0 in the total and is reported to the caller; the large line gives
// 1234567.891 x 100 = 123456789.10 and must stay readable in a column of fixed width.
TEST_P(ExpendableBillPrintoutTest, EmptyAmountsAreNamedAndWideAmountsPrintedWhole)
{
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableRukuDetOrder (fERukuDetID, fERukuID, fENo, fEPrice, fEQty) VALUES "
                          "('L4', 'RK1', 'E1', NULL, 2), ('L5', 'RK1', 'E2', 1234567.891, 100)"));
    SpreadModel sheet;
    const BillLayout layout = layOut(sheet, ExpendableBillKind::GoodsIn, "RK1", "入库单");
    EXPECT_EQ(layout.emptyValues, QStringList{"第4行"});
    EXPECT_EQ(sheet.text(6, 5), "");
    EXPECT_EQ(sheet.text(8, 6), "123456789.10");
    EXPECT_EQ(sheet.text(8, 7), "123456809.09"); // 19.99 + 0 + 123456789.10
    // The sheet keeps its width: the wide amounts shrink to their cells on paper.
    SpreadModel plain;
    layOut(plain, ExpendableBillKind::GoodsIn, "RK0", "入库单");
    // A sheet built from the bill without lines supplies the normal widths, so the comparison
    // shows that large values do not widen a column.
    for (int c = 1; c <= sheet.maxCols(); ++c)
        EXPECT_EQ(sheet.colWidth(c), plain.colWidth(c)) << c;
    const QString pdf = home() + "/wide.pdf";
    QString error;
    ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    double priceRight = -1, amountLeft = -1;
    // The price is matched by its first digits. That prefix cannot match the amount, 123456789.10,
    // because its eighth character is a digit and not the point.
    for (const PdfWord& w : PdfWords(pdf, 1, &error))
        if (w.text.startsWith("1234567.89"))
            priceRight = w.xMax;
        else if (w.text == "123456789.10")
            amountLeft = w.xMin;
    ASSERT_GT(priceRight, 0) << error.toStdString();
    // The quantity column lies between the two, so a price that ends left of the amount has not
    // run across into it. An amount that was not found leaves -1 and fails here too, which is why
    // the price alone needs a check beforehand.
    EXPECT_LT(priceRight, amountLeft);
}

// The goods-in bill line is laid out by GBK bytes: on paper "日期：" starts at byte
// 43 and "单据编号：" at byte 76 (read at half the line's 10 points), whatever the
// length of the buyer's name.
TEST_P(ExpendableBillPrintoutTest, TheBillLinePrintsEachFieldAtItsByte)
{
    // The names take 4, 2 and 35 bytes in GBK: two short ones that need padding and one that must
    // be cut.
    for (const QString& buyer : {QStringLiteral("张三"), QStringLiteral("Li"), kLongBuyer}) {
        SCOPED_TRACE(buyer.toStdString());
        ASSERT_TRUE(db().exec("UPDATE tKeeper SET fKeeperName = ? WHERE fKeepID = 'K1'", {buyer}));
        SpreadModel sheet;
        ASSERT_TRUE(layOut(sheet, ExpendableBillKind::GoodsIn, "RK1", "入库单").found);
        const QString pdf = home() + "/line.pdf";
        QString error;
        ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
        // The 5 is half of the 10-point size, the width of one byte on paper. The label takes 8
        // bytes and the name field 34, 42 together, so the date starts at byte 43.
        EXPECT_EQ(PdfLineColumns(pdf, 5, {"购买人", "日期", "单据编号"}, &error), (std::vector<int>{1, 43, 76}))
            << error.toStdString();
    }
}

TEST_P(ExpendableBillPrintoutTest, AFailingViewNamesItsCauseAndTheFormKeepsPrintOff)
{
    // Dropping the view of the bill lines makes their query fail while the table of bill headers
    // is still there. The layout must return the error and keep the caption row it had already
    // written.
    ASSERT_TRUE(db().execRaw("DROP VIEW v_ExpendableRukuDetOrder"));
    SpreadModel sheet;
    const BillLayout layout = layOut(sheet, ExpendableBillKind::GoodsIn, "RK1", "入库单");
    EXPECT_NE(layout.error, "");
    EXPECT_EQ(DumpSheet(sheet, true), QStringList{kCaptions});

    // The window: the cause in one message, the sheet as far as it got, nothing to print.
    int dialogs = 0;
    // Counts the calls instead of opening a dialog, so the test can prove that printing was not
    // even started.
    SetPrinterDialog([&](QPrinter&, QWidget*) {
        ++dialogs;
        return false;
    });
    frm_Prt_ExpendableBill form;
    setBill(form, 1, "RK1");
    boxes->clear();
    form.buildNow();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains("入库单")) << boxes->texts()[0].toStdString();
    EXPECT_FALSE(form.toolbarAction("print")->isEnabled());
    // Triggering a disabled action does nothing in Qt, so the button's handler is called directly.
    // It has to refuse by itself when the build has failed.
    form.Toolbar1_ButtonClick("print");
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(form.fpSpread1->getText(1, 1), "序号");
}

// Tells apart two kinds of refusal. An unknown bill gives a message but leaves a printable sheet
// with its caption row; general stock and style 3 give a message, no rows and a disabled print
// button.
TEST_P(ExpendableBillPrintoutTest, TheFormSaysWhatItCannotPrint)
{
    struct FormCase {
        const char* name;
        int style;
        bool batch;
        const char* id;
        const char* says;  // "" no message
        bool printable;
        int rows;
    } cases[] = {
        {"goods-in", 1, true, "RK1", "", true, 7},
        {"issue", 2, true, "CK1", "", true, 6},
        {"a bill that does not exist", 1, true, "RK9", "未找到要打印的单据", true, 1},
        {"general stock model", 1, false, "RK1", "只能打印批次管理模式的入库单和出库单", false, 0},
        {"another kind", 3, true, "RK1", "只能打印批次管理模式的入库单和出库单", false, 0},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        frm_Prt_ExpendableBill form;
        setBill(form, c.style, c.id, c.batch);
        boxes->clear();
        form.buildNow();
        if (*c.says) {
            ASSERT_EQ(boxes->count(), 1);
            EXPECT_TRUE(boxes->texts()[0].contains(QString::fromUtf8(c.says))) << boxes->texts()[0].toStdString();
        } else {
            EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("/").toStdString();
        }
        EXPECT_EQ(form.toolbarAction("print")->isEnabled(), c.printable);
        // RK1 has 7 rows: captions, three lines, the total and two signature rows. CK1 has one
        // line fewer, hence 6.
        EXPECT_EQ(form.fpSpread1->maxRows(), c.rows);
        if (c.rows > 0)
            EXPECT_TRUE(form.fpSpread1->printSetup().header.contains("测试单位/n/n"));
    }
}

// Printed to PDF after a cancelled dialog: the same sheet and page header in both
// languages, only the message after printing in the operator's language.
TEST_P(ExpendableBillPrintoutTest, PrintedToPdfAndReadBack)
{
    ASSERT_TRUE(db().exec("UPDATE tKeeper SET fKeeperName = ? WHERE fKeepID = 'K1'", {kLongBuyer}));
    QStringList printed;
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "zh");
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString pdf = home() + (english ? "/en.pdf" : "/zh.pdf");
        bool cancel = true;
        // The lambda reads cancel by reference, so one hook serves both the refused and the
        // accepted print. It sets the file name even when it cancels, so a missing file afterwards
        // shows that nothing was printed, not that there was no target.
        SetPrinterDialog([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setCopyCount(1);
            return !cancel;
        });
        frm_Prt_ExpendableBill form;
        setBill(form, 1, "RK1");
        boxes->clear();
        form.show();
        // After show the form builds by itself later, so the test waits for built() up to three
        // seconds instead of calling buildNow.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.built(); }, 3000));
        EXPECT_EQ(boxes->count(), 0);
        EXPECT_GE(form.fspview1->pageCount(), 1);
        EXPECT_EQ(form.windowTitle(), english ? "Print Preview" : "打印预览");
        // The window title follows the language, but the button's caption is expected in Chinese
        // in both runs.
        EXPECT_EQ(form.toolbarAction("print")->text(), "打印");

        form.toolbarAction("print")->trigger();
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_TRUE(boxes->texts()[0].endsWith("[Toolbar1]")) << boxes->texts()[0].toStdString();
        EXPECT_FALSE(QFile::exists(pdf));

        cancel = false;
        boxes->clear();
        form.toolbarAction("print")->trigger();
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->texts()[0], PrintDoneMessage(form.printer()));
        EXPECT_TRUE(boxes->texts()[0].contains(english ? "has been written" : "已写入文件"));

        QString error;
        const QStringList pages = PdfPageTexts(pdf, &error);
        ASSERT_EQ(error, "");
        ASSERT_EQ(pages.size(), 1);
        printed << pages[0];
    }
    // Equal page texts show that the language switch does not reach the paper.
    EXPECT_EQ(printed[0], printed[1]);
    // The buyer's name cut to 34 bytes: its last whole character is the 16th.
    const QString cutBuyer = "X" + QString(16, QChar(0x5F20));
    const QStringList inOrder{"测试单位", "入库单", "购买人：" + cutBuyer, "日期：2026-03-02", "单据编号：RK1",
                              "序号", "金额", "签字笔", "2.345", "4.69", "复印纸", "0.100", "0.30", "E3", "10.000",
                              "1.5", "15.00", "合计", "19.99", "仓库保管员：", "领导审批："};
    qsizetype at = 0;
    for (const QString& expected : inOrder) {
        // NFKC turns the full-width colon into a plain one, so the expected words take the form
        // that is searched for in the page text.
        const QString word = expected.normalized(QString::NormalizationForm_KC);
        const qsizetype found = printed[0].indexOf(word, at);
        EXPECT_GE(found, 0) << word.toStdString() << "\n" << printed[0].toStdString();
        // Searching on from the end of the last match checks the order as well as the presence. A
        // missing word leaves the position where it was, so one failure does not bring down the
        // words after it.
        if (found >= 0)
            at = found + word.size();
    }
    // X and 16 characters take 33 bytes. The 17th would need bytes 34 and 35, one more than the
    // field has, so it must be dropped whole.
    EXPECT_FALSE(printed[0].contains(QString(17, QChar(0x5F20))));
    // The total row's amount is the sum of the amounts printed above it.
    for (const QString& line : printed[0].split('\n'))
        if (line.contains("合计"))
            EXPECT_EQ(line.simplified(), "合计 19.99");
}

TEST_P(ExpendableBillPrintoutTest, RegisteredUnderItsName)
{
    RegisterExpendableBillPrintout();
    // The registry hands back a plain QWidget that the test owns. The cast then proves that the
    // name leads to this form's class.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create("frm_Prt_ExpendableBill"));
    ASSERT_NE(qobject_cast<frm_Prt_ExpendableBill*>(w.get()), nullptr);
    EXPECT_EQ(FormRegistry::instance().find("frm_Prt_ExpendableBill")->kind, FormKind::Modal);
}

TEST_P(ExpendableBillPrintoutTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // Rendering needs an output directory and runs on SQLite alone, since the file names do not
    // contain the engine and a second engine would overwrite the pictures.
    if (dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        for (const int style : {1, 2}) {
            frm_Prt_ExpendableBill form;
            setBill(form, style, style == 1 ? "RK1" : "CK1");
            form.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.built(); }, 3000));
            QApplication::processEvents();
            EXPECT_TRUE(form.grab().save(
                QStringLiteral("%1/expendable-bill-%2-%3.png").arg(dir).arg(style).arg(english ? "en" : "zh")));
        }
    }
}

// Tests written with TEST_P do not run until they are instantiated; this line supplies their
// database parameter.
TEMVORA_INSTANTIATE_DB_TEST(ExpendableBillPrintoutTest);

// Where the bill lines' fields begin, counted in GBK bytes by Python's codec,
// whatever the names' lengths; a cut that would split a character drops it.
TEST(ExpendableBillLineBytes, FieldsStartAtTheirBytes)
{
    // These two names are longer than each of the name fields. The leading one-byte X shifts the
    // two-byte characters by one, so between them the names meet both even and odd field limits.
    const QString wide = QString(20, QChar(0x6C49));  // 40 bytes
    const QString odd = "X" + wide;                   // 41 bytes, every cut splits
    struct LineCase {
        const char* name;
        QString line;
        const char* field;
        int startByte;  // 1-based
    } cases[] = {
        {"short buyer", ExpendableRukuBillLine("张三", "2026-03-02", "RK1"), "日期：", 43},
        {"long buyer cut inside a character", ExpendableRukuBillLine(odd, "2026-03-02", "RK1"), "日期：", 43},
        {"goods-in bill number", ExpendableRukuBillLine(odd, "2026-03-02", "RK1"), "单据编号：RK1", 76},
        {"short department", ExpendableChukuBillLine("行政部", "李四", "2026-03-05", "CK1"), "领用人：", 26},
        {"long department", ExpendableChukuBillLine(odd, "李四", "2026-03-05", "CK1"), "领用人：", 26},
        {"long receiver", ExpendableChukuBillLine(wide, odd, "2026-03-05", "CK1"), "日期：", 46},
        {"issue bill number", ExpendableChukuBillLine(odd, odd, "2026-03-05", "CK1"), "单据编号：CK1", 76},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The checker gives back an empty text when the field starts at the stated byte, so a
        // failure prints its explanation. On the issue line the label's 10 bytes and a 15-byte
        // name put the receiver at 26; 8 more and 12 for the receiver's name put the date at 46.
        EXPECT_EQ(GbkFieldAtByte(GbkEncode(c.line), QString::fromUtf8(c.field), c.startByte), "");
    }
    // The names keep at most 34, 15 and 12 bytes.
    EXPECT_TRUE(ExpendableRukuBillLine(odd, "", "").startsWith("购买人：X" + QString(16, QChar(0x6C49)) + " 日期："));
    // Fifteen bytes hold seven two-byte characters and one blank as padding. Twelve hold exactly
    // six, so the date follows the receiver with no blank between.
    EXPECT_TRUE(ExpendableChukuBillLine(wide, wide, "", "")
                    .startsWith("领用部门：" + QString(7, QChar(0x6C49)) + " 领用人：" + QString(6, QChar(0x6C49)) + "日期："));
}

} // namespace
} // namespace temvora::test
