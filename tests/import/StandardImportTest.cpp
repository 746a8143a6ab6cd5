// The national-standard template on both engines: the check (presence, values,
// former numbers against the sheet and the register), the category rule of both
// schemes, split and unsplit amounts, the depreciation months, the counters
// raised per category, and an import that is whole or leaves nothing.
#include "TemplateSheets.h"
#include "TestDb.h"
#include "import/StandardTemplate.h"
#include "import/SupplierTemplate.h"
#include "platform/Workbook.h"

using namespace temvora;
using temvora::test::MakeSheet;
using temvora::test::TemplateRow;

namespace {

// Builds a line that passes the check, for tests to spoil one field at a time. The former number
// is the category code plus n padded to six digits, so line(5) gives 1101000005; the counter tests
// rely on that tail. Three pieces at 1000 over 2 years give the split, amount and month figures
// expected further down. 使用人 is empty on purpose.
TemplateRow line(int n, const QString& style = QStringLiteral("电脑"), const QString& code = QStringLiteral("1101"))
{
    return {{"资产类别编号", code},
            {"资产类别名称", style},
            {"资产原编码", code + QString::number(n).rightJustified(6, QLatin1Char('0'))},
            {"资产名称", QStringLiteral("设备%1").arg(n)},
            {"规格型号", "X1"},
            {"资产原值", "1000"},
            {"资产数量", "3"},
            {"年 限", "2"},
            {"净残值率(%)", "3"},
            {"净残值", "30"},
            {"月折旧额", "10"},
            {"入账日期", "2023.05.10"},
            {"部门名称", "办公室"},
            {"单位名称", "一号楼"},
            {"产权单位", "本单位"},
            {"责任人", "王五"},
            {"使用人", ""},
            {"资产用途", "办公"},
            {"资产来源", "购入"},
            {"折旧方法", "平均年限法"}};
}

// Both passes report through notes, which check() and import() clear first. It therefore holds
// only the latest pass, and a message needed later must be copied before the next call.
class StandardImportTest : public test::DbTest {
protected:
    StandardCheck check(const SheetData& sheet, bool split = true)
    {
        notes.clear();
        PassListener l;
        l.note = [this](const PassNote& n) { notes.push_back(n); };
        return CheckStandardSheet(db(), sheet, split, l);
    }
    StandardOutcome import(const SheetData& sheet, bool split = true, const QString& scheme = QString(),
                           PassListener l = {})
    {
        notes.clear();
        // The listener is a copy and only its note callback is replaced, so a rowDone given by the
        // test still works and can stop the import.
        l.note = [this](const PassNote& n) { notes.push_back(n); };
        ImportContext ctx{db(), "u1", "张三", scheme};
        return ImportStandardRows(ctx, sheet, split, l);
    }
    // Condenses the database into one text to compare before and after an import: row counts of
    // the register and of the base tables an import may add to, then the sums of the id counters
    // and of the categories' barcode counters. It notices added or lost rows and raised counters,
    // but not a changed text inside an existing row.
    QString state()
    {
        QStringList parts;
        for (const char* t : {"tAssetsStock", "tStyle", "tDepartment", "tStoreSite", "tKeeper", "tUseOfAsset",
                              "tPurchaseMode", "tPropertyRight"})
            parts << db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toString();
        parts << db().scalar("SELECT sum(SN_Index) FROM T_SysNo").toString();
        parts << db().scalar("SELECT sum(fBarCodeMaxID) FROM tStyle").toString();
        return parts.join(',');
    }
    // These are the headers that line() fills. Tests that need 保修天数 pass the full list instead.
    static QStringList headers() { return StandardHeaderTexts().mid(0, 20); }
    std::vector<PassNote> notes;
};

// The same helpers on a database of the Standard kind. Imports here pass the scheme STANDARD,
// while an empty scheme selects the ordinary rule.
class NationalSchemeTest : public StandardImportTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Standard; }
};

} // namespace

TEST_P(StandardImportTest, CheckMessagesByRow)
{
    struct Case {
        const char* header;
        const char* value;
        const char* message;
    };
    // Each case changes one field of the second line and leaves the first one valid. In the
    // duplicate case line(2) takes the number of line(1), which stands in sheet row 2, so the
    // message names that row.
    const Case cases[] = {
        {"资产原编码", "", "'资产原编码'为空"},
        {"资产名称", "", "'资产名称'为空"},
        {"产权单位", "", "'产权单位' 为空"},
        {"部门名称", "", "'部门名称' 为空"},
        {"年 限", "", "'年 限' 为空"},
        {"入账日期", "2023.13.40", "'入账日期' 不是日期"},
        {"资产原值", "一千", "'资产原值' 不是数字"},
        {"净残值", "三十", "'净残值' 不是数字"},
        {"资产数量", "2.5", "'资产数量' 必须是整数"},
        {"年 限", "2.5", "'年 限' 必须是整数"},
        {"资产数量", "0", "'资产数量' 必须大于0"},
        {"资产原编码", "1101000001", "'资产原编码' 与Excel第2行重复"},
        {"资产原编码", "OLD-IN-REGISTER", "资产编号: OLD-IN-REGISTER 已经存在数据库中!"},
    };
    // Former numbers are compared with fSerial in the register, so this asset makes the last case
    // fail although its number is unique in the sheet.
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fSerial) VALUES ('X1','B1','OLD-IN-REGISTER')"));
    for (const Case& c : cases) {
        TemplateRow bad = line(2);
        bad[QString::fromUtf8(c.header)] = QString::fromUtf8(c.value);
        const StandardCheck result = check(MakeSheet(headers(), {line(1), bad}));
        EXPECT_FALSE(result.passed) << c.message;
        // Exactly one note: the valid first line stays silent, and the faulty line reports one
        // message.
        ASSERT_EQ(notes.size(), 1u) << c.message;
        // dataRow counts from 1 without the header, so the second line has dataRow 2 and stands in
        // sheet row 3.
        EXPECT_EQ(notes[0].dataRow + 1, 3) << "the sheet row";
        EXPECT_EQ(notes[0].message, QString::fromUtf8(c.message));
    }
    // 保修天数 is optional but, when there, a whole number of at least 0.
    TemplateRow days = line(2);
    days["保修天数"] = "-1";
    EXPECT_FALSE(check(MakeSheet(StandardHeaderTexts(), {line(1), days})).passed);
    days["保修天数"] = "365";
    EXPECT_TRUE(check(MakeSheet(StandardHeaderTexts(), {line(1), days})).passed);
    // A missing read header fails; rows without a category code are not lines.
    EXPECT_FALSE(check(MakeSheet(headers().mid(1), {line(1)})).formatError.isEmpty());
    TemplateRow uncoded;
    uncoded["资产名称"] = "无类别";
    const StandardCheck coded = check(MakeSheet(headers(), {uncoded, line(1)}));
    EXPECT_TRUE(coded.passed);
    // Here the numbers are sheet rows and not data rows: the uncoded line takes row 2 and is left
    // out, and the coded one is in row 3.
    EXPECT_EQ(coded.lines, QVector<int>{3});
    // A sheet whose rows all lack a category code counts as having no data.
    EXPECT_TRUE(check(MakeSheet(headers(), {uncoded})).noData);
}

TEST_P(StandardImportTest, TheRegisterAnImportFillsIsAnalysedAfterItsCommit)
{
    // With the server's own analysis off for this table, the count read below can only come from
    // the analysis the import runs.
    ASSERT_TRUE(test::KeepServerAnalysisOff(db(), "tAssetsStock"));
    std::vector<TemplateRow> rows;
    for (int i = 1; i <= 100; ++i)
        rows.push_back(line(i));
    const StandardOutcome out = import(MakeSheet(headers(), rows));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.importedRows, 100);
    // A second connection sees only what was committed. The 100 lines of quantity 3 are split,
    // which makes 300 assets.
    if (!isSqlite())
        EXPECT_EQ(test::CountedRows(*openAnother(), "tAssetsStock"), 300) << "three assets a line";
}

TEST_P(StandardImportTest, SplitAndUnsplitLinesWithTheirMonths)
{
    for (bool split : {true, false}) {
        // Only the assets are removed, so the second pass meets the categories, keepers and places
        // the first one made. The count after the loop depends on this: both passes must share a
        // single keeper with the empty name.
        ASSERT_TRUE(db().exec("DELETE FROM tAssetsStock"));
        TemplateRow uncoded;
        uncoded["资产名称"] = "无类别";
        const StandardOutcome out = import(MakeSheet(headers(), {line(1), uncoded}), split);
        ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
        EXPECT_EQ(out.importedRows, 1);
        EXPECT_EQ(out.emptyCodeRows, 1);
        EXPECT_EQ(out.skippedRows, 1);
        const Recordset rs = db().query(
            "SELECT fNumber, fMoney, fMonthDepreciation, fSerial, foldAssetId, fStartDepreciationTime, "
            "fEndDepreciationTime, fMonths, fRemain, fRemark, fAccount, fService, fKeeperId, fActiveUserId, fBarCode, "
            + db().dialect().dateText("fAccountDate") + " FROM tAssetsStock ORDER BY fBarCode");
        ASSERT_EQ(rs.recordCount(), split ? 3 : 1);
        for (int i = 0; i < rs.recordCount(); ++i) {
            // The amounts in the sheet are per piece. Split, a line of 3 becomes three assets of
            // quantity 1 with 1000 and 10 each; unsplit, it is one asset of quantity 3 with 3000
            // and 30.
            EXPECT_EQ(rs.valueAt(i, 0).toInt(), split ? 1 : 3);
            EXPECT_DOUBLE_EQ(rs.valueAt(i, 1).toDouble(), split ? 1000 : 3000);
            EXPECT_DOUBLE_EQ(rs.valueAt(i, 2).toDouble(), split ? 10 : 30);
            // Every asset of a split line keeps the same former number, so fSerial does not
            // identify a single row.
            EXPECT_EQ(rs.textAt(i, 3), QStringLiteral("1101000001"));
            EXPECT_EQ(rs.textAt(i, 4), QStringLiteral("1101000001"));
            // Depreciation starts in the month after the entry date: 2023-05-10 gives 2023-06. Two
            // years are 24 months with the first one counted, so the last is 2025-05.
            EXPECT_EQ(rs.textAt(i, 5), QStringLiteral("2023-06"));
            EXPECT_EQ(rs.textAt(i, 6), QStringLiteral("2025-05"));
            EXPECT_EQ(rs.valueAt(i, 7).toInt(), 24);
            EXPECT_DOUBLE_EQ(rs.valueAt(i, 8).toDouble(), 0.03);
            // The method has no column of its own in this query's result; it is kept as a labelled
            // text in the remark.
            EXPECT_EQ(rs.textAt(i, 9), QStringLiteral("折旧方法:平均年限法"));
            EXPECT_EQ(rs.textAt(i, 10), split ? QStringLiteral("0") : QStringLiteral("1"));
            EXPECT_EQ(rs.valueAt(i, 11).toInt(), 0);
            EXPECT_FALSE(rs.textAt(i, 12).isEmpty());
            EXPECT_EQ(db().scalar("SELECT fKeeperName FROM tKeeper WHERE fKeepID = ?", {rs.textAt(i, 13)}).toString(),
                      QString()) << "an empty user is the keeper with the empty name";
            EXPECT_EQ(rs.textAt(i, 15), QStringLiteral("2023-05-10"));
        }
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM tKeeper WHERE fKeeperName = ''").toInt(), 1);
}

// The residual rate is the percentage typed, as the decimal it is written as.
TEST_P(StandardImportTest, TheRateIsThePercentageAsTyped)
{
    const struct {
        const char* percent;
        const char* rate;
    } cases[] = {{"3", "0.03"}, {"1.1", "0.011"}, {"0.7", "0.007"}, {"57", "0.57"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        ASSERT_TRUE(db().exec("DELETE FROM tAssetsStock"));
        TemplateRow one = line(1);
        one["净残值率(%)"] = QLatin1String(c.percent);
        const StandardOutcome out = import(MakeSheet(headers(), {one}), false);
        ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
        const double stored = db().scalar("SELECT fRemain FROM tAssetsStock").toDouble();
        // The shortest text that reads back to the same double shows an error in the last bit as
        // extra digits. EXPECT_DOUBLE_EQ would let such an error pass.
        EXPECT_EQ(QString::number(stored, 'g', QLocale::FloatingPointShortest), QLatin1String(c.rate));
    }
}

TEST_P(StandardImportTest, OrdinarySchemeMakesCategoriesAndRaisesEachCounter)
{
    // 3 years give 36 months; the property-right short name is cut to 10 GBK bytes.
    TemplateRow a1 = line(5, "电脑", "1101");
    a1["年 限"] = "3";
    a1["产权单位"] = "中华人民共和国某部";
    TemplateRow a2 = line(2, "电脑", "1101");
    TemplateRow b1 = line(7, "打印机", "2202");
    // The higher number of category 1101 comes first and the lower one last, with another category
    // between them. A counter that followed the last line would end at 2 instead of 5, and one
    // kept for the whole sheet would mix 5 and 7.
    const StandardOutcome out = import(MakeSheet(headers(), {a1, b1, a2}), false);
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    const Recordset styles = db().query("SELECT fStyleName, fStyleNo, fStyleID, fBarCodeHead, fBarCodeMaxID FROM tStyle "
                                        "WHERE fStyleName IN ('电脑', '打印机') ORDER BY fBarCodeHead");
    ASSERT_EQ(styles.recordCount(), 2);
    EXPECT_EQ(styles.textAt(0, 1), styles.textAt(0, 2)) << "number = new id";
    EXPECT_EQ(styles.textAt(0, 3), QStringLiteral("1101"));
    EXPECT_EQ(styles.valueAt(0, 4).toInt(), 5) << "raised to the highest code after 1101";
    EXPECT_EQ(styles.textAt(1, 3), QStringLiteral("2202"));
    EXPECT_EQ(styles.valueAt(1, 4).toInt(), 7) << "its own highest code, not the first category's";
    EXPECT_EQ(db().scalar("SELECT fMonths FROM tAssetsStock WHERE fSerial = '1101000005'").toInt(), 36);
    // A Chinese character takes two bytes in GBK, so 10 bytes keep five of the nine characters.
    EXPECT_EQ(db().scalar("SELECT fShortName FROM tPropertyRight WHERE fPropertyRightName = ?", {a1["产权单位"]}).toString(),
              QStringLiteral("中华人民共"));
    // Notes in sheet order.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].dataRow, 1);
    EXPECT_EQ(notes[2].dataRow, 3);
    // A counter above the highest code stays.
    ASSERT_TRUE(db().exec("UPDATE tStyle SET fBarCodeMaxID = 9 WHERE fBarCodeHead = '1101'"));
    ASSERT_EQ(import(MakeSheet(headers(), {line(3, "电脑", "1101")}), false).result, ImportOutcome::Done);
    // The new asset takes the next number after 9, and its former number 3 is lower, so nothing
    // raises the counter further. Setting it from the sheet alone would move it back and give out
    // used barcodes again.
    EXPECT_EQ(db().scalar("SELECT fBarCodeMaxID FROM tStyle WHERE fBarCodeHead = '1101'").toInt(), 10);
}

TEST_P(StandardImportTest, FailureOrStopLeavesEverythingAsItWas)
{
    std::vector<TemplateRow> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back(line(i, i % 2 ? "电脑" : "打印机"));
    const QString before = state();
    PassListener stop;
    stop.rowDone = [](int n) { return n < 30; };
    EXPECT_EQ(import(MakeSheet(headers(), rows), true, QString(), stop).result, ImportOutcome::Stopped);
    EXPECT_EQ(state(), before);
    // The refusal hits the last of the 40 lines, when all the others have been written. SQLite
    // cannot add a CHECK to an existing table, so a trigger does the same there.
    ASSERT_TRUE(db().exec(isSqlite() ? "CREATE TRIGGER refuse BEFORE INSERT ON tAssetsStock WHEN NEW.fSerial = '1101000040' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"
                                     : "ALTER TABLE tAssetsStock ADD CONSTRAINT refuse CHECK (fSerial <> '1101000040')"));
    const StandardOutcome out = import(MakeSheet(headers(), rows));
    EXPECT_EQ(out.result, ImportOutcome::Failed);
    // The database refused the values of one line: the text names its row and number.
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Excel第41行（资产原编码 1101000040）："))) << out.error.toStdString();
    // faultRow is the data row, 40, while the message names the sheet row, 41.
    EXPECT_EQ(out.faultRow, 40);
    EXPECT_EQ(state(), before);
    // The lines before the fault must not be reported as imported, because their rows were rolled
    // back with it.
    EXPECT_TRUE(notes.empty());
}

// A sheet checked unsplit and imported split writes nothing: the import tests its
// lines again under its own split and names the line that cannot be split.
TEST_P(StandardImportTest, TheImportTestsItsLinesAgainUnderItsOwnSplit)
{
    TemplateRow none = line(2);
    // A quantity of 0 is accepted for an unsplit line, which stays one asset, but it gives no
    // pieces to split into. One sheet can thus pass one check and fail the other.
    none["资产数量"] = "0";
    const SheetData sheet = MakeSheet(headers(), {line(1), none});
    ASSERT_TRUE(check(sheet, false).passed);
    ASSERT_FALSE(check(sheet, true).passed);
    ASSERT_EQ(notes.size(), 1u);
    // Copied because import() clears notes. The import must give the same reason as the check,
    // with the sheet row in front.
    const QString refusal = notes[0].message;
    const QString before = state();
    const StandardOutcome out = import(sheet, true);
    EXPECT_EQ(out.result, ImportOutcome::Failed);
    EXPECT_EQ(out.error, QStringLiteral("Excel第3行：") + refusal);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(state(), before);
}

TEST_P(NationalSchemeTest, CategoriesAreLastLevelClasses)
{
    // One line for each outcome: a last-level class, a class that has others below it, and a code
    // that is not in the standard. Only the first is imported; the others give warnings and do not
    // make the import fail.
    const SheetData sheet = MakeSheet(headers(), {line(1, "通用设备", "2"), line(2, "土地、房屋及构筑物", "1"),
                                                  line(3, "没有这类", "9")});
    const int styles = db().scalar("SELECT count(*) FROM tStyle").toInt();
    const StandardOutcome out = import(sheet, true, "STANDARD");
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.importedRows, 1);
    EXPECT_EQ(out.skippedRows, 2);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].kind, PassNote::Warning);
    EXPECT_EQ(notes[1].message, QStringLiteral("资产类别: 土地、房屋及构筑物 不是国家标准分类的最末层分类!"));
    EXPECT_EQ(notes[2].message, QStringLiteral("资产类别: 没有这类 在国家标准分类中无法找到!"));
    // Under the ordinary scheme an unknown category would be created. Here the classes are fixed,
    // so the number of categories must not change.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM tStyle").toInt(), styles) << "no category is made";
    const Recordset rs = db().query("SELECT a.fBarCode, s.fStyleName FROM tAssetsStock a JOIN tStyle s ON s.fStyleID = a.fStyleId");
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.textAt(0, 1), QStringLiteral("通用设备"));
    EXPECT_EQ(rs.textAt(0, 0).size(), 14) << "national-standard barcodes";
}

TEMVORA_INSTANTIATE_DB_TEST(StandardImportTest);
TEMVORA_INSTANTIATE_DB_TEST(NationalSchemeTest);

// Stands after the instantiation lines and still runs: gtest joins tests and instantiations when
// the program starts, whatever their order in the source.
TEST_P(NationalSchemeTest, ShippedSamplesPassAndImport)
{
    const QString folder = QStringLiteral(TEMVORA_TEST_SOURCE_DIR "/dist/home/templates/");
    SheetData standard;
    QString error;
    ASSERT_TRUE(ReadWorkbookSheet(folder + "StandardSample.xlsx", "Sheet1", &standard, &error)) << error.toStdString();
    ASSERT_TRUE(check(standard).passed) << (notes.empty() ? std::string() : notes[0].message.toStdString());
    const StandardOutcome out = import(standard, true, "STANDARD");
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.skippedRows, 0) << "every class is a last-level one";
    // Counts assets and not sheet rows, since the import is split.
    EXPECT_EQ(out.assets, 7);
    SheetData firms;
    ASSERT_TRUE(ReadWorkbookSheet(folder + "SupplierSample.xlsx", "Sheet1", &firms, &error)) << error.toStdString();
    const SupplierCheck c = CheckSupplierSheet(firms, {});
    ASSERT_TRUE(c.passed);
    EXPECT_EQ(ImportSupplierRows(db(), firms, c.columns, {}).added, 4);
}
