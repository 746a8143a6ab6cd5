// The bill layouts without a window, on both engines: cells, joins, heights,
// alignment, widths, margins and bill lines of every bill, found or not, with
// empty values, exact totals and the return bill's lending dates; the bill lines'
// byte positions read back by Python's GBK codec.
#include "BillsFixture.h"
#include "GbkChecker.h"
#include "OutsideReaders.h"

#include "bills/BillSheets.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "grid/SpreadPageRenderer.h"

#include <functional>

namespace temvora::test {
namespace {

using Build = std::function<BillLayout(SpreadModel&, Connection&)>;

Build quit(const char* id)
{
    return [id](SpreadModel& s, Connection& c) { return BuildQuitBillSheet(s, c, id, "资产报废单", "测试单位"); };
}
Build move(const char* id)
{
    return [id](SpreadModel& s, Connection& c) { return BuildMoveBillSheet(s, c, id, "资产转移单", "测试单位"); };
}
Build lend(const char* id)
{
    return [id](SpreadModel& s, Connection& c) { return BuildLendBillSheet(s, c, id, "资产借用单", "测试单位"); };
}
Build giveBack(const char* id)
{
    return [id](SpreadModel& s, Connection& c) { return BuildReturnBillSheet(s, c, id, "资产归还单", "测试单位"); };
}
Build repair(BoundStatement records)
{
    return [records](SpreadModel& s, Connection& c) {
        return BuildRepairBillSheet(s, c, records, "资产维修单", "测试单位");
    };
}

struct SheetCase {
    const char* name;
    Build build;
    QStringList rows;        // DumpSheet of the laid-out sheet
    const char* billLine;    // simplified
    int emptyValueRows;
    const char* widths;      // the columns' widths, "4 12 ..."; "" not checked
    int marginLeft;
};

const QString kCap8Quit = "h=20 | 序号 | 条码 | 资产名称 | 使用部门 | 购置日期 | 数量 | 金额 | 残值";
const QString kCap8Move = "h=20 | 序号 | 条码 | 资产名称 | 购置日期 | 规格型号 | 原部门 | 原存放地 | 数量";
const QString kCap7Lend = "h=20 | 序号 | 条码 | 资产名称 | 规格型号 | 预计归还日期 | 数量 | 金额";
const QString kCap7Return = "h=20 | 序号 | 条码 | 资产名称 | 规格型号 | 借用日期 | 数量 | 金额";
const QString kCap8Repair = "h=20 | 序号 | 条码 | 资产名称 | 报修日期 | 故障说明 | 数量 | 金额 | 维修费";

QString sign8(const char* left, const char* right, int split)
{
    QStringList cells{QString::fromUtf8(left) + "<"};
    for (int c = 2; c <= 8; ++c)
        cells << (c == split + 1 ? QString::fromUtf8(right) + "<" : QString());
    return "h=40 | " + cells.join(" | ") + QStringLiteral(" [1+%1] [%2+%3]").arg(split).arg(split + 1).arg(8 - split);
}
QString sign7(const char* left, const char* right)
{
    return QStringLiteral("h=40 | %1< |  |  | %2< |  |  |  [1+3] [4+4]").arg(QString::fromUtf8(left), QString::fromUtf8(right));
}

std::vector<SheetCase> SheetCases()
{
    const QString mgmt8q = sign8("资产管理部门：", "主管领导：", 3);
    const QString mgmt8m = sign8("资产管理部门：", "主管领导：", 4);
    const QString mgmt7 = sign7("资产管理部门：", "主管领导：");
    return {
        {"scrap bill, two of three rows ticked", quit("QB1"),
         {kCap8Quit, "h=20 | 1 | B001< | 电脑< | 行政部< | 2020-01-05 | 1> | 5000> | 100>",
          "h=20 | 2 | B002< | 打印机< | 财务部< | 2021-06-01 | 2> | 1200> | 50>",
          "h=20 | 合计 |  |  |  |  | 3> | 6200> | 150> [1+5]", sign8("使用部门：", "经办人：", 3), mgmt8q},
         "报废方式：报废处置 日期：2026-03-01", 0, "4 12 24 14 8.8 6 8 6", 800},
        {"scrap bill without ticked rows", quit("QB2"), {kCap8Quit, sign8("使用部门：", "经办人：", 3), mgmt8q},
         "报废方式：报废处置 日期：2026-03-02", 0, "", 800},
        {"scrap bill with a deleted asset and an empty residual value", quit("QB3"),
         {kCap8Quit, "h=20 | 1 |  |  |  |  |  |  | 10>",
          "h=20 | 2 | B001< | 电脑< | 行政部< | 2020-01-05 | 1> | 5000> | ",
          "h=20 | 合计 |  |  |  |  | 1> | 5000> | 10> [1+5]", sign8("使用部门：", "经办人：", 3), mgmt8q},
         "报废方式： 日期：2026-03-03", 2, "", 800},
        {"scrap bill not found", quit("NOPE"), {kCap8Quit}, "", 0, "", 800},
        {"transfer bill", move("MB1"),
         {kCap8Move, "h=20 | 1 | B001< | 电脑< | 2020-01-05 | X1< | 行政部< | 一号库< | 1>",
          "h=20 | 2 | B003< | 桌子< | 2019-09-09 | T3< | 行政部< | 一号库< | 1>",
          "h=20 | 合计 |  |  |  |  |  |  | 2> [1+7]", sign8("转出部门：", "转入部门：", 4), mgmt8m},
         "转入部门：财务部 转入存放地：二号库 日期：2026-03-04", 0, "4 11 16 8.8 16 12 13 5", 600},
        {"transfer bill whose receiving department is gone", move("MB2"), {kCap8Move}, "", 0, "", 600},
        {"transfer bill without rows", move("MB3"), {kCap8Move, sign8("转出部门：", "转入部门：", 4), mgmt8m},
         "转入部门：行政部 转入存放地： 日期：2026-03-06", 0, "", 600},
        {"lending bill, one planned date empty", lend("L1"),
         {kCap7Lend, "h=20 | 1 | B001< | 电脑< | X1< | 2026-02-20 | 1> | 5000>",
          "h=20 | 2 | B002< | 打印机< | P2< |  | 2> | 1200>", "h=20 | 合计 |  |  |  |  | 3> | 6200> [1+5]",
          sign7("资产借用人：", "经办人："), mgmt7},
         "借用人：张三 借用部门：行政部 借用日期：2026-02-01", 0, "5 12 24 18 10 6 8", 1000},
        {"lending bill not found", lend("NOPE"), {kCap7Lend}, "", 0, "", 1000},
        // A1 was lent twice before the return, A2 on the same day (its older lending
        // row is not returned), A3 only afterwards.
        {"return bill with the lending dates", giveBack("R1"),
         {kCap7Return, "h=20 | 1 | B001< | 电脑< | X1< | 2026-02-01 | 1> | 5000>",
          "h=20 | 2 | B002< | 打印机< | P2< | 2026-03-10 | 2> | 1200>",
          "h=20 | 3 | B003< | 桌子< | T3< |  | 1> | 300>", "h=20 | 合计 |  |  |  |  | 4> | 6500> [1+5]",
          sign7("资产归还人：", "经办人："), mgmt7},
         "归还人：李四 归还日期：2026-03-10", 0, "4 12 24 20 8.8 6 8", 1000},
        {"return bill without rows", giveBack("R2"), {kCap7Return, sign7("资产归还人：", "经办人："), mgmt7},
         "归还人：李四 归还日期：2026-03-11", 0, "", 1000},
        {"repair bill of one record", repair(RepairBillRecords(BoundStatement("r.fID = ?", {"RP1"}))),
         {kCap8Repair, "h=20 | 1 | B001< | 电脑< | 2026-03-05 | 屏幕坏< | 1> | 5000> | 200>",
          "h=20 | 合计 |  |  |  |  | 1> | 5000> | 200> [1+5]", sign8("维修方：", "经办人：", 3), mgmt8q},
         "维修方：修理厂 日期：2026-03-05", 0, "4 12 20 8.8 18 6 8 6", 1000},
        {"repair bill without records", repair(RepairBillRecords(BoundStatement("r.fShop = ?", {"nobody"}))),
         {kCap8Repair}, "", 0, "", 1000},
        // Totals are exact: 1.5 + 1 is 2.5; 0.1 + 0.2 is 0.3.
        {"repair bill with fractional values and an empty date",
         repair(BoundStatement("SELECT '甲' AS fShop, NULL AS fRepairDate, 'C1' AS fBarCode, 'n' AS fModSpec, "
                               "'x' AS fRemark, 1.5 AS fNumber, 0.1 AS fAssetMoney, 0.2 AS fMoney UNION ALL "
                               "SELECT '甲', NULL, 'C2', 'm', 'y', 1, 0.2, 0.1")),
         {kCap8Repair, "h=20 | 1 | C1< | n< |  | x< | 1.5> | 0.1> | 0.2>", "h=20 | 2 | C2< | m< |  | y< | 1> | 0.2> | 0.1>",
          "h=20 | 合计 |  |  |  |  | 2.5> | 0.3> | 0.3> [1+5]", sign8("维修方：", "经办人：", 3), mgmt8q},
         "维修方：甲 日期：", 0, "", 1000},
    };
}

class BillSheetsTest : public BillsTest {};

TEST_P(BillSheetsTest, EveryBillLaysOutAsItsKindSays)
{
    for (const SheetCase& c : SheetCases()) {
        SCOPED_TRACE(c.name);
        SpreadModel sheet;
        const BillLayout layout = c.build(sheet, db());
        EXPECT_EQ(layout.error, "");
        EXPECT_EQ(DumpSheet(sheet), c.rows);
        EXPECT_EQ(layout.billLine.simplified(), QString::fromUtf8(c.billLine));
        EXPECT_EQ(layout.emptyValues.size(), c.emptyValueRows);
        if (*c.widths) {
            QStringList widths;
            for (int col = 1; col <= sheet.maxCols(); ++col)
                widths << QString::number(sheet.colWidth(col));
            EXPECT_EQ(widths.join(' '), QString::fromLatin1(c.widths));
        }
        const PrintSetup& page = sheet.printSetup();
        EXPECT_EQ(page.marginLeft.value, c.marginLeft);
        EXPECT_EQ(page.marginTop.value, 700);
        EXPECT_FALSE(page.printBorder);
        EXPECT_FALSE(sheet.colHeadersVisible());
        EXPECT_FALSE(sheet.rowHeadersVisible());
        // Every bill cell: the bill face at 9 points, centred vertically, wrapping.
        const CellFormat f = sheet.cellFormat(3, 1);
        EXPECT_EQ(f.fontName, "宋体_GB2312");
        EXPECT_EQ(f.fontSize, 9);
        EXPECT_TRUE(f.wrap);
        EXPECT_EQ(f.vAlign, VAlign::Center);
    }
}

TEST_P(BillSheetsTest, PageHeaderCarriesOrganisationTitleAndBillLineWithItsBlanks)
{
    SpreadModel quitSheet;
    const BillLayout q = BuildQuitBillSheet(quitSheet, db(), "QB1", "资产报废单", "测试单位");
    EXPECT_EQ(quitSheet.printSetup().header,
              "/c/fu0/fn\"宋体_GB2312\"/fz\"18\"测试单位/n/n/c/fu0/fn\"宋体_GB2312\"/fz\"16\"资产报废单/n/n/c/fz\"10\""
                  + q.billLine + "        /n");
    SpreadModel moveSheet;
    const BillLayout m = BuildMoveBillSheet(moveSheet, db(), "MB2", "资产转移单", "");
    EXPECT_EQ(m.billLine, "");
    EXPECT_TRUE(moveSheet.printSetup().header.endsWith("/c/fz\"10\"    /n"));
}

TEST_P(BillSheetsTest, FailingQueryNamesItsCauseAndKeepsTheCaptions)
{
    ASSERT_TRUE(db().execRaw("DROP VIEW v_lendlist"));
    SpreadModel sheet;
    const BillLayout layout = BuildLendBillSheet(sheet, db(), "L1", "资产借用单", "");
    EXPECT_NE(layout.error, "");
    EXPECT_EQ(DumpSheet(sheet), QStringList{kCap7Lend});
    SpreadModel repairSheet;
    EXPECT_NE(BuildRepairBillSheet(repairSheet, db(), BoundStatement("SELECT nothing FROM nowhere"), "", "").error, "");
}

// The repair bill's 6-wide cost column cannot hold a large total at 9 points: the
// paper must still show every digit, and the sheet keeps its width.
TEST_P(BillSheetsTest, WideAmountsArePrintedWhole)
{
    const auto build = [&](SpreadModel& sheet, const char* money, const char* cost) {
        BuildRepairBillSheet(sheet, db(),
                             BoundStatement(QStringLiteral("SELECT '甲' AS fShop, '2026-03-05' AS fRepairDate, 'C1' AS "
                                                           "fBarCode, 'n' AS fModSpec, 'x' AS fRemark, 1 AS fNumber, "
                                                           "%1 AS fAssetMoney, %2 AS fMoney").arg(money, cost)),
                             "资产维修单", "");
    };
    SpreadModel sheet, narrow;
    build(sheet, "98765.43", "123456.78");
    build(narrow, "5", "1");
    for (int c = 1; c <= sheet.maxCols(); ++c)
        EXPECT_EQ(sheet.colWidth(c), narrow.colWidth(c)) << c;
    const QString pdf = home() + "/wide.pdf";
    QString error;
    ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    // Right-aligned text too wide for its cell would run into the next column on its left.
    double moneyRight = -1, costLeft = -1;
    for (const PdfWord& w : PdfWords(pdf, 1, &error))
        if (w.text == "98765.43")
            moneyRight = std::max(moneyRight, w.xMax);
        else if (w.text == "123456.78")
            costLeft = costLeft < 0 ? w.xMin : std::min(costLeft, w.xMin);
    ASSERT_GT(moneyRight, 0) << error.toStdString();
    ASSERT_GT(costLeft, 0);
    EXPECT_LT(moneyRight, costLeft);
}

// The bill lines are laid out by GBK bytes: on paper each field starts at its byte
// (read at the pitch of the line's face, half its size: 10 points, or a little less
// where the line is printed to end at the table's right rule), whatever the lengths
// of the names before it.
TEST_P(BillSheetsTest, BillLinesPrintEachFieldAtItsByte)
{
    struct Case {
        const char* name;
        const char* department;  // of D2, the transfer's receiving department
        const char* site;        // of S2, its first record's new site
        Build build;
        QStringList words;
        std::vector<int> bytes;
    } cases[] = {
        {"transfer", "财务部", "二号库", move("MB1"), {"转入部门", "转入存放地", "日期"}, {1, 31, 89}},
        {"transfer, other name lengths", "后勤保障部财务科", "A", move("MB1"), {"转入部门", "转入存放地", "日期"},
         {1, 31, 89}},
        {"scrapping", "财务部", "二号库", quit("QB1"), {"报废方式", "日期"}, {1, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().exec("UPDATE tDepartment SET fDepartName = ? WHERE fDepartID = 'D2'", {c.department}));
        ASSERT_TRUE(db().exec("UPDATE tStoreSite SET fStoreSiteName = ? WHERE fStoreID = 'S2'", {c.site}));
        SpreadModel sheet;
        ASSERT_TRUE(c.build(sheet, db()).found);
        const QString pdf = home() + "/line.pdf";
        QString error;
        ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
        // The pitch: the date field "日期：yyyy-MM-dd" is 16 bytes wide.
        double pitch = 0;
        for (const PdfWord& w : PdfWords(pdf, 1, &error))
            if (w.text.startsWith(QStringLiteral("日期")))
                pitch = (w.xMax - w.xMin) / 16;
        EXPECT_GT(pitch, 4.5);
        EXPECT_LE(pitch, 5.01);
        EXPECT_EQ(PdfLineColumns(pdf, pitch, c.words, &error), c.bytes) << error.toStdString();
    }
}

// The bill line ends with its date inside the table's right rule, on every bill,
// however wide the line's bytes make it against the columns below.
TEST_P(BillSheetsTest, TheBillLinesDateEndsInsideTheTable)
{
    const struct {
        const char* name;
        Build build;
        const char* date;  // the bill line's last field
    } cases[] = {
        {"scrapping", quit("QB1"), "日期"},
        {"transfer", move("MB1"), "日期"},
        {"lending", lend("L1"), "借用日期"},
        {"return", giveBack("R1"), "归还日期"},
        {"repair", repair(RepairBillRecords(BoundStatement("r.fID = ?", {"RP1"}))), "日期"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadModel sheet;
        ASSERT_TRUE(c.build(sheet, db()).found);
        double tableRight = sheet.printSetup().marginLeft.value;
        for (int col = 1; col <= sheet.maxCols(); ++col)
            tableRight += Twips::fromCharUnits(sheet.colWidth(col)).value;
        const QString pdf = home() + "/line.pdf";
        QString error;
        ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
        double dateRight = -1;
        for (const PdfWord& w : PdfWords(pdf, 1, &error))
            if (w.text.startsWith(QString::fromUtf8(c.date).normalized(QString::NormalizationForm_KC)))
                dateRight = std::max(dateRight, w.xMax);
        ASSERT_GT(dateRight, 0) << error.toStdString();
        EXPECT_LE(dateRight, tableRight / 20.0) << "the date overhangs the table's right rule";
    }
}

// Amounts print as amounts read everywhere, with two decimals, their totals too;
// the quantities stay whole numbers.
TEST_P(BillSheetsTest, AmountsPrintWithTwoDecimals)
{
    const struct {
        const char* name;
        Build build;
        QStringList words;
    } cases[] = {
        {"scrapping", quit("QB1"), {"5000.00", "1200.00", "100.00", "50.00", "6200.00", "150.00"}},
        {"lending", lend("L1"), {"5000.00", "1200.00", "6200.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadModel sheet;
        ASSERT_TRUE(c.build(sheet, db()).found);
        const QString pdf = home() + "/amounts.pdf";
        QString error;
        ASSERT_TRUE(SpreadPageRenderer::printToPdf(sheet, pdf, &error)) << error.toStdString();
        QStringList printed;
        for (const PdfWord& w : PdfWords(pdf, 1, &error))
            printed << w.text;
        for (const QString& w : c.words)
            EXPECT_TRUE(printed.contains(w)) << w.toStdString() << " in " << printed.join(' ').toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("3"))) << "the total quantity";
        EXPECT_FALSE(printed.contains(QStringLiteral("3.00")));
    }
}

TEMVORA_INSTANTIATE_DB_TEST(BillSheetsTest);

// Where the bill line's fields begin, counted in GBK bytes by Python's codec: the
// text before the expected byte must decode whole, and the field must start there.
TEST(BillLineBytes, FieldsStartAtTheirBytesWhateverTheNamesLength)
{
    const QString longName = "X" + QString(40, QChar(0x6C49)); // one ASCII byte, then 80 bytes of 汉
    struct LineCase {
        const char* name;
        QString line;
        const char* field;
        int startByte; // 1-based
    } cases[] = {
        {"scrap mode cut at an odd byte", QuitBillLine(longName, "2026-03-01"), "日期：", 85},
        {"repair party cut at an odd byte", RepairBillLine(longName, "2026-03-05"), "日期：", 85},
        {"short scrap mode", QuitBillLine("报废", "2026-03-01"), "日期：", 85},
        {"transfer site", MoveBillLine(longName, "库", "2026-03-04"), "转入存放地：", 31},
        {"transfer date", MoveBillLine("财务部", longName, "2026-03-04"), "日期：", 89},
        {"lending department", LendBillLine(longName, "行政部", "2026-02-01"), "借用部门：", 39},
        {"lending date", LendBillLine("张三", longName, "2026-02-01"), "借用日期：", 81},
        {"return date", ReturnBillLine(longName, "2026-03-10"), "归还日期：", 79},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GbkFieldAtByte(GbkEncode(c.line), QString::fromUtf8(c.field), c.startByte), "");
    }
}

} // namespace
} // namespace temvora::test
