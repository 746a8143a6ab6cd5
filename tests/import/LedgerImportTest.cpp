// The accounting-package lists and the asset ledger on both engines: the check's
// refusals, the depreciation terms each layout writes, split amounts that add up,
// the ledger's refresh and its scrap offer, and imports that are whole or nothing.
#include "TemplateSheets.h"
#include "TestDb.h"
#include "import/ImportLookups.h"
#include "import/LedgerImports.h"
#include "security/Rights.h"
#include "transactions/scrap/ScrapBill.h"

#include <QSet>
#include <chrono>
#include <thread>

using namespace temvora;
using temvora::test::MakeSheet;
using temvora::test::TemplateRow;

namespace {

// A line of each layout that passes its check.
TemplateRow goodLine(LedgerSource s, int n)
{
    // The number goes into the code and name of each line, so lines built with different numbers
    // never share a key, while category, department and place stay the same and are shared by all
    // lines of a layout.
    const QString i = QString::number(n);
    switch (s) {
    // The figures are chosen to give round terms: 500 of 10000 is a remain of 0.05, and 60 periods
    // are exactly 5 years, which satisfies the multiple-of-12 rule.
    case LedgerSource::KingdeeOld:
        return {{"流水号", "L" + i}, {"入账日期或|变动日期", "2008-01-31"}, {"编码", "K" + i}, {"名称", "车床" + i},
                {"类别", "机床"}, {"部门", "一车间"}, {"单位", "台"}, {"数量", "1"}, {"原值原币|原值原币", "10000"},
                {"预计净残值", "500"}, {"预计使用期间数|或预计工作总量", "60"}, {"存放地点", "一号库"}, {"变动方式", "购入"}};
    case LedgerSource::KingdeeNew:
        return {{"资产编码", "N" + i}, {"资产名称", "电脑" + i}, {"类别", "计算机"}, {"入账日期", "2008-01-15"},
                {"使用部门", "财务部"}, {"存放地点", "一号楼"}, {"数量", "1"}, {"原值", "1000"}, {"预计净残值", "50"},
                {"本月折旧额", "15.83"}, {"使用年限", "3"}, {"单位", "台"}};
    case LedgerSource::UfidaCards:
        return {{"卡片编号", "C" + i}, {"开始使用日期", "2023.01.15"}, {"使用年限", "10年"}, {"原值", "10000"},
                {"累计折旧", "100"}, {"已计提月份", "3"}, {"固定资产名称", "空调" + i}, {"净残值", "500"},
                {"部门名称", "行政部"}, {"存放地点", "二号楼"}, {"类别", "计算机"}};
    // The part of 编号 before the dash is the category code, so an import of either ledger layout
    // needs category 0101 to exist first; ledgerCategory() creates it.
    case LedgerSource::LedgerLayout1:
        return {{"编号", "0101-" + i}, {"名称", "枪柜" + i}, {"摘要", "备注" + i}, {"规格型号", "G" + i},
                {"单价", "800"}, {"现有数量", "1"}, {"管理部门", "后勤处"}};
    // Leaves the switch for the return below it, so every path through the function ends in a row.
    case LedgerSource::LedgerLayout2:
        break;
    }
    return {{"资产编号", "0101-" + i}, {"资产名称", "帐篷" + i}, {"规格型号", "T" + i}, {"登记日期", "2008.05.01"},
            {"管理部门", "后勤处"}, {"保管人", "李四"}, {"获取方式", "调拨"}, {"使用状况", "在用"}, {"现有数量", "1"},
            {"现有价值", "2400"}};
}

// Shared helpers for the tests: sheet() builds the grid, check() and run() pass it to the code
// under test and collect what it reports in notes, and state() condenses the database into one
// string to compare before and after.
class LedgerImportTest : public test::DbTest {
protected:
    // Starts from the full header list of the layout, so a column the rows leave unset is still
    // present with an empty cell. A name in dropHeader removes the column itself, which is a
    // different case for the check than an empty value.
    SheetData sheet(LedgerSource s, const std::vector<TemplateRow>& rows, const QString& dropHeader = QString())
    {
        QStringList headers = LedgerHeaders(s);
        headers.removeAll(dropHeader);
        return MakeSheet(headers, rows);
    }
    // Clears the notes first, so a test that needs a message from one call must copy it before the
    // next check() or run().
    LedgerCheck check(LedgerSource s, const SheetData& data, LedgerOptions options = {})
    {
        notes.clear();
        PassListener listener;
        listener.note = [this](const PassNote& n) { notes.push_back(n); };
        return CheckLedgerSheet(s, data, options, listener);
    }
    // Only a run on the fixture's own connection collects notes. With another connection given in
    // on, the vector is cleared and stays empty.
    LedgerOutcome run(LedgerSource s, const SheetData& data, LedgerOptions options = {}, Connection* on = nullptr)
    {
        notes.clear();
        ImportContext ctx{on ? *on : db(), QStringLiteral("u1"), QStringLiteral("张三"), QString()};
        PassListener listener;
        listener.note = [this, on](const PassNote& n) {
            if (!on)
                notes.push_back(n);
        };
        return ImportLedgerRows(ctx, s, data, options, listener);
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& table) { return value("SELECT count(*) FROM " + table).toInt(); }
    // Joins the row counts of nine tables with the sums of the two number counters and of the
    // asset money. The counters are included because a refused or rolled-back import must not use
    // up serial numbers or bar codes either, which row counts alone would not show. A sum over an
    // empty table is NULL and adds an empty part, so it still compares equal to itself.
    QString state()
    {
        QStringList parts;
        for (const char* t : {"tAssetsStock", "tStyle", "tDepartment", "tStoreSite", "tKeeper", "tUseOfAsset",
                              "tPurchaseMode", "tAssetStatus", "tAssetQuit"})
            parts << QString::number(count(QLatin1String(t)));
        parts << value("SELECT sum(SN_Index) FROM T_SysNo").toString()
              << value("SELECT sum(fBarCodeMaxID) FROM tStyle").toString()
              << value("SELECT sum(fMoney) FROM tAssetsStock").toString();
        return parts.join(',');
    }
    // The ledger's categories: code "0101".
    void ledgerCategory()
    {
        // A failing ASSERT leaves only this helper, and the calling test goes on with its next
        // line.
        ImportLookups family(db());
        ASSERT_TRUE(family.CreateStyleNo(QStringLiteral("0101"), QStringLiteral("营具")));
    }
    // Holds the notes of the latest check() or run() only, in the order they were reported.
    std::vector<PassNote> notes;
};

// Puts the row number before each text, so one comparison covers both place and wording. Row 1 is
// the first data line and row 0 the header, which puts a data row one lower than its row in Excel:
// data row 500 is Excel row 501.
QStringList messages(const std::vector<PassNote>& notes)
{
    QStringList out;
    for (const PassNote& n : notes)
        out << QString::number(n.dataRow) + ":" + n.message;
    return out;
}

} // namespace

// --- checks ----------------------------------------------------------------------------------

TEST_P(LedgerImportTest, ChecksRefuseWhatTheImportCannotConvert)
{
    struct Case {
        LedgerSource source;
        QString column;
        QString value;
        bool split;
        QString message; // "" = passes
    };
    // Some refusals depend on splitting and some do not: a quantity of 0 is refused here with
    // split on, while 0.4 is refused even with split off because it is not whole. The life of 50
    // periods fails because 50 is 4 years and 2 months. The blank 名称 is the one case that must
    // pass.
    const Case cases[] = {
        {LedgerSource::KingdeeOld, "数量", "2.5", true, "'数量' 必须是整数"},
        {LedgerSource::KingdeeOld, "数量", "0", true, "拆分时'数量' 必须是不小于1的整数"},
        {LedgerSource::KingdeeOld, "数量", "0.4", false, "'数量' 必须是整数"},
        {LedgerSource::KingdeeOld, "预计使用期间数|或预计工作总量", "60.5", false, "'预计使用期间数' 必须是整数"},
        // A life is whole years: periods a multiple of 12, years whole.
        {LedgerSource::KingdeeOld, "预计使用期间数|或预计工作总量", "50", false, "'预计使用期间数' 必须是12的整数倍（整年）"},
        {LedgerSource::KingdeeNew, "使用年限", "2.5", false, "'使用年限' 必须是整数"},
        {LedgerSource::UfidaCards, "使用年限", "2.5年", false, "'使用年限' 必须是大于0的年数（如 5年）"},
        {LedgerSource::KingdeeOld, "入账日期或|变动日期", "2008-13-01", false, "'入账日期' 不是日期"},
        {LedgerSource::KingdeeOld, "原值原币|原值原币", "一千", false, "'原值原币|原值原币' 不是数字"},
        {LedgerSource::KingdeeOld, "名称", " ", false, ""},
        {LedgerSource::KingdeeNew, "使用年限", "五年", false, "'使用年限' 不是数字"},
        {LedgerSource::UfidaCards, "使用年限", "0年", false, "'使用年限' 必须是大于0的年数（如 5年）"},
        {LedgerSource::UfidaCards, "使用年限", "10", false, "'使用年限' 必须是大于0的年数（如 5年）"},
        {LedgerSource::UfidaCards, "已计提月份", "4", false, "'已计提月份'应为3。请检查导入数据是否为上月数据"},
        {LedgerSource::UfidaCards, "固定资产名称", "", false, "'固定资产名称'为空"},
        {LedgerSource::LedgerLayout1, "单价", "", false, "'单价' 为空"},
        {LedgerSource::LedgerLayout1, "现有数量", "3.5", true, "'现有数量' 必须是整数"},
        {LedgerSource::LedgerLayout2, "现有价值", "", false, "'价值' 为空"},
        {LedgerSource::LedgerLayout2, "登记日期", "明天", false, "'登记日期' 不是日期"},
    };
    for (const Case& c : cases) {
        // Each case changes one cell of a line that otherwise passes, so the message can only come
        // from that cell.
        TemplateRow row = goodLine(c.source, 1);
        row[c.column] = c.value;
        LedgerOptions options;
        options.split = c.split;
        // A fixed day keeps the expected month count constant. For the card that started on
        // 2023-01-15 the check then expects 3 posted months (February to April), so the 4 in the
        // table is refused.
        options.today = QDate(2023, 5, 2);
        const LedgerCheck result = check(c.source, sheet(c.source, {row}), options);
        SCOPED_TRACE((c.column + "=" + c.value).toStdString());
        EXPECT_EQ(result.passed, c.message.isEmpty());
        // Joining all notes makes a second, unexpected message fail the comparison as well.
        EXPECT_EQ(messages(notes).join('|'), c.message.isEmpty() ? QString() : "1:" + c.message);
    }
}

// A list checked unsplit and imported split writes nothing: the import tests its
// lines again under its own options and names the line that cannot be split.
TEST_P(LedgerImportTest, TheImportTestsItsLinesAgainUnderItsOwnOptions)
{
    // The two ledger layouts look up category 0101. Without it their lines would fail for a reason
    // this test is not about.
    ledgerCategory();
    LedgerOptions split;
    split.split = true;
    // The card list is left out because its line from goodLine has no quantity to set to 0.
    for (LedgerSource s : {LedgerSource::KingdeeOld, LedgerSource::KingdeeNew, LedgerSource::LedgerLayout1,
                           LedgerSource::LedgerLayout2}) {
        TemplateRow none = goodLine(s, 2);
        none[s == LedgerSource::KingdeeOld || s == LedgerSource::KingdeeNew ? "数量" : "现有数量"] = "0";
        // The good line comes first, so the import meets a line it could write before the one it
        // must refuse. An unchanged state() then shows that the first line was not left behind.
        const SheetData data = sheet(s, {goodLine(s, 1), none});
        ASSERT_TRUE(check(s, data).passed);
        ASSERT_FALSE(check(s, data, split).passed);
        ASSERT_EQ(notes.size(), 1u);
        // Copied now because run() clears the notes. The import has to give exactly the wording
        // the check gave.
        const QString refusal = notes[0].message;
        const QString before = state();
        const LedgerOutcome out = run(s, data, split);
        SCOPED_TRACE(refusal.toStdString());
        EXPECT_EQ(out.result, ImportOutcome::Failed);
        EXPECT_EQ(out.rowFault, refusal);
        // The refused line is data row 2, and the header takes row 1 of the workbook, hence Excel
        // row 3.
        EXPECT_EQ(out.error, QStringLiteral("Excel第3行：") + refusal);
        // A failed import reports nothing per line, not even for the good first line, since none
        // of its work stands.
        EXPECT_TRUE(notes.empty());
        EXPECT_EQ(state(), before);
    }
}

TEST_P(LedgerImportTest, CheckHeadersDuplicatesAndRowsRead)
{
    // A missing column of the new Kingdee list is row 1 of the grid; the old
    // list's is a format error.
    EXPECT_FALSE(check(LedgerSource::KingdeeNew, sheet(LedgerSource::KingdeeNew, {goodLine(LedgerSource::KingdeeNew, 1)}, "存放地点")).passed);
    EXPECT_EQ(messages(notes), QStringList{"0:'存放地点'不存在"});
    // goodLine never fills 保管人 for this layout, yet dropping the column is refused: the header is
    // required even where its cells may be empty.
    EXPECT_EQ(check(LedgerSource::KingdeeNew, sheet(LedgerSource::KingdeeNew, {goodLine(LedgerSource::KingdeeNew, 1)}, "保管人")).passed,
              false);
    EXPECT_EQ(messages(notes), QStringList{"0:'保管人'不存在"});
    EXPECT_FALSE(check(LedgerSource::KingdeeOld, sheet(LedgerSource::KingdeeOld, {goodLine(LedgerSource::KingdeeOld, 1)}, "型号"))
                     .formatError.isEmpty());
    // A sheet with headers but no lines is reported through noData, apart from a refusal or a
    // format error.
    EXPECT_TRUE(check(LedgerSource::KingdeeOld, sheet(LedgerSource::KingdeeOld, {})).noData);

    // A1 and a1 are different codes; a second A1 is refused.
    std::vector<TemplateRow> rows{goodLine(LedgerSource::KingdeeOld, 1), goodLine(LedgerSource::KingdeeOld, 2),
                                  goodLine(LedgerSource::KingdeeOld, 3)};
    rows[0]["编码"] = "A1";
    rows[1]["编码"] = "a1";
    EXPECT_TRUE(check(LedgerSource::KingdeeOld, sheet(LedgerSource::KingdeeOld, rows)).passed);
    rows[2]["编码"] = "A1";
    EXPECT_FALSE(check(LedgerSource::KingdeeOld, sheet(LedgerSource::KingdeeOld, rows)).passed);
    // The note falls on row 3, the repeated code, and not on row 1 where the code first appears.
    EXPECT_EQ(messages(notes), QStringList{"3:A1在Excel中已有相同的编码。"});

    // Ledger layout 1 reads only rows with 编号 and 名称; the 保管人 column means layout 2.
    std::vector<TemplateRow> ledger{goodLine(LedgerSource::LedgerLayout1, 1), goodLine(LedgerSource::LedgerLayout1, 2),
                                    goodLine(LedgerSource::LedgerLayout1, 3)};
    // The second line loses its name and so is not read at all, while the third is read and then
    // refused for its missing price.
    ledger[1]["名称"] = "";
    ledger[2]["单价"] = "";
    const SheetData one = sheet(LedgerSource::LedgerLayout1, ledger);
    EXPECT_EQ(DetectLedgerLayout(one), LedgerSource::LedgerLayout1);
    const LedgerCheck c1 = check(LedgerSource::LedgerLayout1, one);
    // A refused line still counts as read, so 0101-3 is among the keys. The line without a name is
    // not.
    EXPECT_EQ(c1.keys, (QStringList{"0101-1", "0101-3"}));
    // Rows are numbered among the lines read: the faulty line is third in the sheet but second
    // after the nameless one is passed over, so the note says 2.
    EXPECT_EQ(messages(notes), QStringList{"2:'单价' 为空"});
    EXPECT_EQ(DetectLedgerLayout(sheet(LedgerSource::LedgerLayout2, {goodLine(LedgerSource::LedgerLayout2, 1)})),
              LedgerSource::LedgerLayout2);
}

// --- values ------------------------------------------------------------------------------------

TEST_P(LedgerImportTest, KingdeeOldTermsAndSplit)
{
    LedgerOutcome out = run(LedgerSource::KingdeeOld, sheet(LedgerSource::KingdeeOld, {goodLine(LedgerSource::KingdeeOld, 1)}));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    Recordset rs = db().query("SELECT fRemain, fFixYears, fMonths, fMonthDepreciation, fStartDepreciationTime, "
                              "fEndDepreciationTime, fSerial, foldAssetId, fAccount, fMoney FROM tAssetsStock");
    ASSERT_EQ(rs.recordCount(), 1);
    // 500 / 10000 = 0.05.
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 0).toDouble(), 0.05);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 1).toDouble(), 5);
    EXPECT_EQ(rs.valueAt(0, 2).toInt(), 60);
    // (10000 - 500) / 60 = 158.333, kept to the cent.
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 3).toDouble(), 158.33);
    // Depreciation begins in the month after the entry date, so 2008-01-31 gives 2008-02. The 60
    // months count that first month, which makes 2013-01 the last one.
    EXPECT_EQ(rs.textAt(0, 4), "2008-02");
    EXPECT_EQ(rs.textAt(0, 5), "2013-01");
    EXPECT_EQ(rs.textAt(0, 6), "L1");
    EXPECT_EQ(rs.textAt(0, 7), "K1");
    EXPECT_EQ(rs.textAt(0, 8), "1");
    // No category was set up in this test: the import creates 机床 itself and gives it the unit of
    // the line.
    EXPECT_EQ(value("SELECT fUnit FROM tStyle WHERE fStyleName = '机床'").toString(), "台");

    // A code the register holds is a counted warning and draws nothing.
    const QString before = state();
    // The same line again. Its code is already in the register, so the row is skipped with a note,
    // and the equal state() shows that no counter moved.
    out = run(LedgerSource::KingdeeOld, sheet(LedgerSource::KingdeeOld, {goodLine(LedgerSource::KingdeeOld, 1)}));
    EXPECT_EQ(out.skippedRows, 1);
    EXPECT_EQ(messages(notes), QStringList{"1:编码: K1已经存在数据库中!"});
    EXPECT_EQ(state(), before);

    TemplateRow split = goodLine(LedgerSource::KingdeeOld, 2);
    split["数量"] = "3";
    split["原值原币|原值原币"] = "900";
    LedgerOptions options;
    options.split = true;
    out = run(LedgerSource::KingdeeOld, sheet(LedgerSource::KingdeeOld, {split}), options);
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    rs = db().query("SELECT fMoney, fNumber, fBarCode FROM tAssetsStock WHERE foldAssetId = 'K2' ORDER BY fBarCode");
    ASSERT_EQ(rs.recordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rs.valueAt(i, 0).toDouble(), 300);
        EXPECT_EQ(rs.valueAt(i, 1).toInt(), 1);
    }
    EXPECT_NE(rs.textAt(0, 2), rs.textAt(1, 2));
}

TEST_P(LedgerImportTest, KingdeeNewSplitsAddUpAndAreaUnitsStayWhole)
{
    // A quantity in 平方米 is a measure, not a number of pieces. Split or not, the line stays one
    // asset with quantity 1 and its full 1000, and the measure moves into fSpecMod as 120平方米.
    TemplateRow area = goodLine(LedgerSource::KingdeeNew, 1);
    area["单位"] = "平方米";
    area["数量"] = "120";
    TemplateRow thirds = goodLine(LedgerSource::KingdeeNew, 2);
    thirds["数量"] = "3";
    thirds["本月折旧额"] = "10";
    LedgerOptions options;
    options.split = true;
    const LedgerOutcome out = run(LedgerSource::KingdeeNew, sheet(LedgerSource::KingdeeNew, {area, thirds}), options);
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    // One asset from the area line and three from the line with quantity 3.
    EXPECT_EQ(out.assets, 4);
    Recordset rs = db().query("SELECT fSpecMod, fNumber, fMoney, fMonths FROM tAssetsStock WHERE foldAssetId = 'N1'");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.textAt(0, 0), "120平方米");
    EXPECT_EQ(rs.valueAt(0, 1).toInt(), 1);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 2).toDouble(), 1000);
    EXPECT_EQ(rs.valueAt(0, 3).toInt(), 36); // 3 years
    // The order matters: the cents left over by rounding go to the last share, so the expected
    // lists hold only when the rows are read in the order the bar codes were drawn.
    rs = db().query("SELECT fMoney, fMonthDepreciation FROM tAssetsStock WHERE foldAssetId = 'N2' ORDER BY fBarCode");
    ASSERT_EQ(rs.recordCount(), 3);
    // 1000 / 3 rounds to 333.33, and the last asset takes 1000 - 2 * 333.33 = 333.34. The monthly
    // amount of 10 is shared the same way into 3.33, 3.33 and 3.34.
    const double money[] = {333.33, 333.33, 333.34};
    const double monthly[] = {3.33, 3.33, 3.34};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rs.valueAt(i, 0).toDouble(), money[i]);
        EXPECT_DOUBLE_EQ(rs.valueAt(i, 1).toDouble(), monthly[i]);
    }
    EXPECT_DOUBLE_EQ(value("SELECT sum(fMoney) FROM tAssetsStock WHERE foldAssetId = 'N2'").toDouble(), 1000.0);
}

TEST_P(LedgerImportTest, CardListTermsCategoriesAndPostedMonth)
{
    ImportLookups family(db());
    // This layout does not create categories, so the one used by the good line must exist before
    // the import.
    ASSERT_TRUE(family.CreateStyleNo(QStringLiteral("05"), QStringLiteral("计算机")));
    TemplateRow unknown = goodLine(LedgerSource::UfidaCards, 2);
    unknown["类别"] = "飞机";
    // Read after the category is created and before the import, so the difference below is what
    // the import itself drew.
    const QString counters = value("SELECT sum(fBarCodeMaxID) FROM tStyle").toString();
    LedgerOutcome out = run(LedgerSource::UfidaCards, sheet(LedgerSource::UfidaCards, {goodLine(LedgerSource::UfidaCards, 1), unknown}));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    // An unknown category skips its own line with a warning and the rest of the list is still
    // imported.
    EXPECT_EQ(out.skippedRows, 1);
    EXPECT_EQ(notes[1].kind, PassNote::Warning);
    EXPECT_EQ(notes[1].message, "无此资产类别: 飞机!请先在系统中添加!");
    EXPECT_EQ(count("tStyle"), 1);
    // Only the imported line draws a bar code; the skipped one must leave the counter alone.
    EXPECT_EQ(value("SELECT sum(fBarCodeMaxID) FROM tStyle").toInt(), counters.toInt() + 1);
    const Recordset rs = db().query("SELECT fMonths, fMonthDepreciation, fRemain, fEndDepreciationTime, fTotalDepreciation, "
                                    "fDepreciationSn, fDate FROM tAssetsStock");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.valueAt(0, 0).toInt(), 120);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 1).toDouble(), 79.17); // (10000 - 500) / 120
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 2).toDouble(), 0.05);
    // The life of 10年 is 120 months. Counted from 2023-02, the month after the start date, the
    // last one is 2033-01.
    EXPECT_EQ(rs.textAt(0, 3), "2033-01");
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 4).toDouble(), 100);
    EXPECT_EQ(rs.valueAt(0, 5).toInt(), 3);
    EXPECT_TRUE(rs.textAt(0, 6).startsWith("2023-01-15"));

    // A balance row for the current month makes the import refuse the whole list with
    // MonthRefused.
    ASSERT_TRUE(db().exec("INSERT INTO tBalanceHistory (fYearMonth) VALUES (?)", {QDate::currentDate().toString("yyyy-MM")}));
    const QString before = state();
    // Card 3 is new and its category exists, so the posted month is the only thing that can stop
    // it.
    out = run(LedgerSource::UfidaCards, sheet(LedgerSource::UfidaCards, {goodLine(LedgerSource::UfidaCards, 3)}));
    EXPECT_EQ(out.result, ImportOutcome::MonthRefused);
    EXPECT_EQ(state(), before);
}

TEST_P(LedgerImportTest, SplitLineAmountsAddUp)
{
    struct Case {
        qint64 total; // cents
        qint64 shareCount;
        std::vector<qint64> shares;
    };
    // Each share but the last is the total divided and rounded to a whole cent, and the last is
    // what remains: 5 cents over 2 give 3 and 2, and -1000 over 3 give -333, -333 and -334. The
    // largest total lies above 2^53, where a double can no longer hold every whole cent.
    const Case cases[] = {{100000, 3, {33333, 33333, 33334}}, {90000, 3, {30000, 30000, 30000}}, {5, 2, {3, 2}},
                          {-1000, 3, {-333, -333, -334}},        {500, 1, {500}},
                          {123456789012345600, 2, {61728394506172800, 61728394506172800}}};
    for (const Case& c : cases) {
        std::vector<qint64> shares;
        for (Money m : SplitLineAmount(Money::fromCents(c.total), c.shareCount))
            shares.push_back(m.cents());
        EXPECT_EQ(shares, c.shares) << c.total << "/" << c.shareCount;
    }
}

// --- the ledger --------------------------------------------------------------------------------

TEST_P(LedgerImportTest, LedgerAddsThenRefreshesAndNeverRevivesAScrappedAsset)
{
    ledgerCategory();
    TemplateRow a = goodLine(LedgerSource::LedgerLayout1, 1);
    a["现有数量"] = "3";
    TemplateRow b = goodLine(LedgerSource::LedgerLayout1, 2);
    TemplateRow nocat = goodLine(LedgerSource::LedgerLayout1, 3);
    // The code before the dash is 9999, for which no category exists. The line is reported and
    // left out while the other two are added.
    nocat["编号"] = "9999-1";
    const SheetData first = sheet(LedgerSource::LedgerLayout1, {a, b, nocat});
    LedgerOutcome out = run(LedgerSource::LedgerLayout1, first);
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(messages(notes), (QStringList{"1:新增完成", "2:新增完成", "3:资产编号: 9999-1,没找到资产分类:9999!"}));
    Recordset rs = db().query("SELECT fNumber, fMoney, fAccount, fDate, fRemark, fResChar1 FROM tAssetsStock "
                              "WHERE foldAssetId = '0101-1'");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.valueAt(0, 0).toInt(), 3);
    // Layout 1 gives a price per piece, so 3 pieces at 800 are 2400. Without split they stay one
    // asset with quantity 3.
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 1).toDouble(), 2400);
    EXPECT_EQ(rs.textAt(0, 2), "1");
    // Layout 1 has no date column here, and the date stays NULL rather than being filled with the
    // day of the import.
    EXPECT_TRUE(rs.valueAt(0, 3).isNull());
    EXPECT_EQ(rs.textAt(0, 4), "备注1");
    EXPECT_EQ(rs.textAt(0, 5), "");

    // A second import refreshes; the scrapped one is a warning and stays scrapped.
    ASSERT_TRUE(db().exec("UPDATE tAssetsStock SET fUseStatus = '3', fOverState = 2 WHERE foldAssetId = '0101-2'"));
    a["单价"] = "1000";
    const int assets = count("tAssetsStock");
    out = run(LedgerSource::LedgerLayout1, sheet(LedgerSource::LedgerLayout1, {a, b}));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(messages(notes), (QStringList{"1:替换完成", "2:资产已报废，未恢复也未更新"}));
    EXPECT_EQ(count("tAssetsStock"), assets);
    // The refresh recalculates the amount from the new price: 3 * 1000.
    EXPECT_DOUBLE_EQ(value("SELECT fMoney FROM tAssetsStock WHERE foldAssetId = '0101-1'").toDouble(), 3000);
    EXPECT_EQ(value("SELECT fUseStatus FROM tAssetsStock WHERE foldAssetId = '0101-2'").toString(), "3");

    // Several assets under one key: as many as the quantity share it; otherwise a warning.
    LedgerOptions split;
    split.split = true;
    // Layout 2 gives the value of the whole line, not a price per piece, so 1000 is shared among
    // the three assets. Number 5 avoids the keys already in the register.
    TemplateRow c = goodLine(LedgerSource::LedgerLayout2, 5);
    c["现有数量"] = "3";
    c["现有价值"] = "1000";
    out = run(LedgerSource::LedgerLayout2, sheet(LedgerSource::LedgerLayout2, {c}), split);
    ASSERT_EQ(out.assets, 3);
    c["现有价值"] = "1200";
    // This run is not split, yet it finds three assets under 0101-5 and a quantity of 3, so it
    // shares the new value among them: 1200 / 3 = 400 each, and no asset is added.
    out = run(LedgerSource::LedgerLayout2, sheet(LedgerSource::LedgerLayout2, {c}));
    EXPECT_EQ(messages(notes), QStringList{"1:替换完成"});
    rs = db().query("SELECT fMoney, fNumber, fDate FROM tAssetsStock WHERE foldAssetId = '0101-5' ORDER BY fAssetId");
    ASSERT_EQ(rs.recordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rs.valueAt(i, 0).toDouble(), 400);
        EXPECT_EQ(rs.valueAt(i, 1).toInt(), 1);
        EXPECT_TRUE(rs.textAt(i, 2).startsWith("2008-05-01"));
    }
    // A quantity of 2 cannot be matched to three assets, so the line ends in a warning and the
    // register keeps its values.
    c["现有数量"] = "2";
    const QString before = state();
    out = run(LedgerSource::LedgerLayout2, sheet(LedgerSource::LedgerLayout2, {c}));
    EXPECT_EQ(notes.at(0).kind, PassNote::Warning);
    EXPECT_EQ(state(), before);
}

TEST_P(LedgerImportTest, ScrapOfferListsOnlyUnmetAssetsInScopeAndWritesOneBill)
{
    ledgerCategory();
    const QString mode = *ImportLookups(db()).GetDefaultQuitModeId();
    ASSERT_FALSE(mode.isEmpty());
    std::vector<TemplateRow> rows;
    for (int i = 1; i <= 4; ++i)
        rows.push_back(goodLine(LedgerSource::LedgerLayout1, i));
    // The fourth asset goes to a department of its own, which lets the scope below hide that asset
    // and no other.
    rows[3]["管理部门"] = "保密室";
    ASSERT_EQ(run(LedgerSource::LedgerLayout1, sheet(LedgerSource::LedgerLayout1, rows)).result, ImportOutcome::Done);
    const QString secret = value("SELECT fDepartID FROM tDepartment WHERE fDepartName = '保密室'").toString();

    // The next list lacks lines 2, 3 and 4; line 4 is outside the group's scope.
    const QString savedScope = DepartRestrictSql;
    DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'%1' ").arg(secret);
    const LedgerOutcome out = run(LedgerSource::LedgerLayout1, sheet(LedgerSource::LedgerLayout1, {rows[0]}));
    ASSERT_EQ(out.result, ImportOutcome::Done);
    DepartRestrictSql = savedScope;
    QString error;
    // The scope has been restored by now, yet 枪柜4 must still be missing from the list: what counts
    // is the scope in force while the import ran, carried over in its outcome.
    const std::optional<std::vector<UnmetAsset>> unmet = ReadUnmetLedgerAssets(db(), FindUnmetLedgerAssets(out), &error);
    ASSERT_TRUE(unmet) << error.toStdString();
    QStringList names;
    for (const UnmetAsset& a : *unmet)
        names << a.name + "/" + a.department;
    EXPECT_EQ(names, (QStringList{"枪柜2/后勤处", "枪柜3/后勤处"}));

    // No is doing nothing; Yes scraps what was listed on one bill.
    const ScrapSaveResult saved = ScrapUnmetLedgerAssets(db(), *unmet, "u1", "张三");
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.scrapped, 2);
    EXPECT_EQ(count("tAssetQuit"), 1);
    EXPECT_EQ(value("SELECT fQuitId FROM tAssetQuit").toString(), mode);
    // Both assets carry the quit mode of the bill and a date of their own, not just the changed
    // status.
    EXPECT_EQ(value("SELECT count(*) FROM tAssetsStock WHERE fUseStatus = '3' AND fQuitId = ? AND fQuitDate IS NOT "
                    "NULL", {mode}).toInt(),
              2);
    // The asset outside the scope keeps its status, although the list lacked it as well.
    EXPECT_EQ(value("SELECT fUseStatus FROM tAssetsStock WHERE fModSpec = '枪柜4'").toString(), "1");
    // Finding the unmet assets must leave no mark in fResChar1 on any asset.
    EXPECT_EQ(value("SELECT count(*) FROM tAssetsStock WHERE fResChar1 <> ''").toInt(), 0);
}

TEST_P(LedgerImportTest, TwoWorkstationsImportingAtOnceListNoneOfEachOthersLines)
{
    ledgerCategory();
    std::vector<TemplateRow> mine{goodLine(LedgerSource::LedgerLayout1, 1), goodLine(LedgerSource::LedgerLayout1, 2)};
    std::vector<TemplateRow> theirs{goodLine(LedgerSource::LedgerLayout1, 3), goodLine(LedgerSource::LedgerLayout1, 4)};
    const SheetData mySheet = sheet(LedgerSource::LedgerLayout1, mine);
    const SheetData theirSheet = sheet(LedgerSource::LedgerLayout1, theirs);
    // Written by the other thread and read here only after join(), so it needs no lock.
    LedgerOutcome theirRun;
    std::thread other;
    // The other workstation starts while this import holds its transaction.
    notes.clear();
    // Calls the import directly because run() installs a listener of its own with no rowDone, and
    // this test needs that callback to start the second import at the right moment.
    ImportContext ctx{db(), "u1", "张三", QString()};
    PassListener listener;
    bool started = false;
    listener.rowDone = [&](int) {
        // rowDone is called again for later rows, and the flag keeps it from starting a second
        // thread.
        if (!started) {
            started = true;
            other = std::thread([&] {
                QString error;
                // The second import opens and closes its own connection inside its thread, as a
                // separate workstation would; sharing db() would put both imports in one
                // transaction.
                ConnectionPtr conn = Connection::open(settings(), &error);
                ImportContext c2{*conn, "u2", "李四", QString()};
                theirRun = ImportLedgerRows(c2, LedgerSource::LedgerLayout1, theirSheet, {}, {});
                conn->close();
            });
            // Gives the other import time to connect and reach the database while this transaction
            // is still open. The callback must not wait for the thread to finish, as that import
            // may itself be waiting for this transaction to end.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return true;
    };
    const LedgerOutcome myRun = ImportLedgerRows(ctx, LedgerSource::LedgerLayout1, mySheet, {}, listener);
    other.join();
    ASSERT_EQ(myRun.result, ImportOutcome::Done) << myRun.error.toStdString();
    ASSERT_EQ(theirRun.result, ImportOutcome::Done) << theirRun.error.toStdString();
    EXPECT_EQ(count("tAssetsStock"), 4);
    // Each list lacks the two lines of the other, and both sets are in the register by now.
    // Neither import may offer the other's fresh assets for scrapping.
    EXPECT_TRUE(FindUnmetLedgerAssets(myRun).isEmpty());
    EXPECT_TRUE(FindUnmetLedgerAssets(theirRun).isEmpty());
}

TEST_P(LedgerImportTest, TheRegisterAnImportFillsIsAnalysedAfterItsCommit)
{
    // With the server's own analysis kept off this table, a row count in its statistics can only
    // come from the import.
    ASSERT_TRUE(test::KeepServerAnalysisOff(db(), "tAssetsStock"));
    std::vector<TemplateRow> rows;
    for (int i = 1; i <= 300; ++i)
        rows.push_back(goodLine(LedgerSource::KingdeeNew, i));
    const LedgerOutcome out = run(LedgerSource::KingdeeNew, sheet(LedgerSource::KingdeeNew, rows));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.assets, 300);
    // Asked over another connection, so the count must be visible outside the importing one.
    // SQLite is left out of this part.
    if (!isSqlite())
        EXPECT_EQ(test::CountedRows(*openAnother(), "tAssetsStock"), 300);
}

TEST_P(LedgerImportTest, AFailureAtRow500LeavesEveryTableAndCounterAsBefore)
{
    ledgerCategory();
    for (LedgerSource s : {LedgerSource::KingdeeNew, LedgerSource::LedgerLayout1}) {
        std::vector<TemplateRow> rows;
        for (int i = 1; i <= 1000; ++i) {
            TemplateRow r = goodLine(s, i);
            // The lines spread over seven departments, and for the Kingdee list over five
            // categories, which the import has to create. The rollback must therefore remove these
            // records too, not just the assets.
            r[s == LedgerSource::KingdeeNew ? "使用部门" : "管理部门"] = QStringLiteral("部门%1").arg(i % 7);
            if (s == LedgerSource::KingdeeNew)
                r["类别"] = QStringLiteral("类别%1").arg(i % 5);
            rows.push_back(r);
        }
        const SheetData data = sheet(s, rows);
        const QString before = state();
        LedgerOptions failing;
        // Returning false makes the import fail at data row 500, with 499 lines already behind it.
        failing.faultHook = [](int row) { return row != 500; };
        const LedgerOutcome failed = run(s, data, failing);
        EXPECT_EQ(failed.result, ImportOutcome::Failed);
        EXPECT_EQ(failed.error, QStringLiteral("Excel第501行：forced"));
        EXPECT_EQ(state(), before);
        // The same list without the hook must go in completely, so the failed run left nothing
        // that blocks its codes.
        const LedgerOutcome whole = run(s, data);
        EXPECT_EQ(whole.result, ImportOutcome::Done) << whole.error.toStdString();
        EXPECT_EQ(whole.assets, 1000);
    }
    // Two layouts with 1000 assets each. Distinct bar codes throughout show that numbers handed
    // back by a rollback are not given out twice.
    EXPECT_EQ(value("SELECT count(DISTINCT fBarCode) FROM tAssetsStock").toInt(), 2000);
}

// Googletest applies an instantiation to the whole suite, so the test declared after it runs on
// the same engines.
TEMVORA_INSTANTIATE_DB_TEST(LedgerImportTest);

TEST_P(LedgerImportTest, ShippedSamplesPassTheirChecks)
{
    // The environment variable overrides the source path built into the test, for runs where the
    // source tree lies elsewhere.
    const QString folder = qEnvironmentVariable("TEMVORA_SOURCE_DIR", QStringLiteral(TEMVORA_TEST_SOURCE_DIR)) +
                           QStringLiteral("/dist/home/templates/");
    struct Case {
        const char* file;
        LedgerSource source;
        QString sheet;
    };
    for (const Case& c : {Case{"KingdeeOldSample.xlsx", LedgerSource::KingdeeOld, "Sheet1"},
                          Case{"KingdeeNewSample.xlsx", LedgerSource::KingdeeNew, "固定资产清单"},
                          Case{"UfidaCardSample.xlsx", LedgerSource::UfidaCards, "Sheet1"},
                          Case{"LedgerSample1.xlsx", LedgerSource::LedgerLayout1, "资产帐"},
                          Case{"LedgerSample2.xlsx", LedgerSource::LedgerLayout2, "资产帐"}}) {
        SheetData data;
        QString error;
        ASSERT_TRUE(ReadWorkbookSheet(folder + c.file, c.sheet, &data, &error)) << c.file << error.toStdString();
        LedgerOptions options;
        options.today = QDate::currentDate();
        const LedgerCheck result = check(c.source, data, options);
        EXPECT_TRUE(result.passed) << c.file << messages(notes).join('|').toStdString()
                                   << result.formatError.toStdString();
        // Only the two ledger layouts are told apart by their headers; the other sources are named
        // by the caller.
        if (c.source == LedgerSource::LedgerLayout1 || c.source == LedgerSource::LedgerLayout2)
            EXPECT_EQ(DetectLedgerLayout(data), c.source) << c.file;
    }
}
