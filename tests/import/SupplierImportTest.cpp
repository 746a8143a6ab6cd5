// The supplier template on both engines: the check's messages and headers, the
// validity rule, existing numbers as warnings, and an import that is whole or
// leaves nothing.
#include "TemplateSheets.h"
#include "TestDb.h"
#include "import/SupplierTemplate.h"

using namespace temvora;
using temvora::test::MakeSheet;
using temvora::test::TemplateRow;

namespace {

// Builds the header row without one named header, for the tests of missing columns. A name that
// matches none, the default included, leaves the list whole.
QStringList supplierHeaders(const QString& without = QString())
{
    QStringList h;
    for (const QString& t : SupplierHeaderTexts())
        if (t != without)
            h << t;
    return h;
}

// A row that passes the check. It fills only some of the columns, and its date styles differ on
// purpose: 2027.3.1 must come back as 2027-03-01.
TemplateRow firm(int n, const QString& type = QStringLiteral("生产商"))
{
    return {{"序号", QString::number(n)},
            {"供应商类型", type},
            {"供应商编号", QStringLiteral("F%1").arg(n)},
            {"供应商名称", QStringLiteral("厂家%1").arg(n)},
            {"地址", "北京"},
            {"生产许可证", QStringLiteral("SC%1").arg(n)},
            {"生产许可证有效期", "2027.3.1"},
            {"经营许可证有效期", "2028-01-01"}, // without its licence: not stored
            {"企业名称", "某公司"}};
}

class SupplierImportTest : public test::DbTest {
protected:
    SupplierCheck check(const SheetData& sheet)
    {
        notes.clear();
        PassListener l;
        l.note = [this](const PassNote& n) { notes.push_back(n); };
        return CheckSupplierSheet(sheet, l);
    }
    // The columns must come from a check of a sheet with the same header order, because the import
    // finds its cells through them.
    SupplierOutcome import(const SheetData& sheet, const SupplierColumns& columns, PassListener l = {})
    {
        notes.clear();
        l.note = [this](const PassNote& n) { notes.push_back(n); };
        return ImportSupplierRows(db(), sheet, columns, l);
    }
    // Joins the number of firms with the table's id counter, so an undone import must give back
    // the ids it took as well as its rows.
    QString state()
    {
        return db().scalar("SELECT count(*) FROM tManufacturer").toString() + "/" +
               db().scalar("SELECT SN_Index FROM T_SysNo WHERE lower(SN_TableName) = lower('tManufacturer')").toString();
    }
    std::vector<PassNote> notes;
};

} // namespace

TEST_P(SupplierImportTest, CheckMessagesByRow)
{
    struct Case {
        TemplateRow row;
        const char* key;
        const char* message;
    };
    TemplateRow noName = firm(2);
    noName["供应商名称"] = "";
    TemplateRow noType = firm(3, "");
    // The trailing blank is the fault here: the type is compared as typed, without trimming.
    TemplateRow blankType = firm(4, "生产商 ");
    TemplateRow badDate = firm(5);
    badDate["生产许可证有效期"] = "明年";
    // Two fields are empty, but only the number is reported, as it is tested before the name.
    TemplateRow noNumberNoName = firm(6);
    noNumberNoName["供应商编号"] = "";
    noNumberNoName["供应商名称"] = "";
    const Case cases[] = {
        {noName, "F2", "'供应商名称'为空"},
        {noType, "", "'供应商类型' 为空"},
        {blankType, "生产商 ", "'供应商类型' 必须是'生产商'或'代理商'"},
        {badDate, "F5", "'生产许可证有效期' 不是日期"},
        {noNumberNoName, "", "'供应商编号'为空"},
        {TemplateRow{}, "", "'供应商编号'为空"}, // an empty row inside the range
    };
    for (const Case& c : cases) {
        // The faulty row stands between two valid ones, so an empty row still lies inside the used
        // range and is tested rather than taken as the end of the sheet.
        const SupplierCheck result = check(MakeSheet(supplierHeaders(), {firm(1, "代理商"), c.row, firm(9)}));
        EXPECT_FALSE(result.passed) << c.message;
        ASSERT_EQ(notes.size(), 1u) << c.message;
        EXPECT_EQ(notes[0].dataRow, 2);
        // The key depends on the fault: the firm's number for a bad name or date, but the type
        // text for a bad type.
        EXPECT_EQ(notes[0].key, QString::fromUtf8(c.key));
        EXPECT_EQ(notes[0].message, QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(check(MakeSheet(supplierHeaders(), {firm(1), firm(2, "代理商")})).passed);
}

TEST_P(SupplierImportTest, EveryReadHeaderIsRequiredButTheIndex)
{
    EXPECT_TRUE(check(MakeSheet(supplierHeaders("序号"), {firm(1)})).passed);
    for (const char* header : {"产品标准号", "供应商编号", "卫生许可证有效期"}) {
        const SupplierCheck result = check(MakeSheet(supplierHeaders(QString::fromUtf8(header)), {firm(1)}));
        EXPECT_FALSE(result.passed);
        EXPECT_TRUE(result.formatError.contains(QString::fromUtf8(header))) << header;
    }
    // The columns are found afresh: a later sheet with its columns elsewhere.
    QStringList moved = supplierHeaders();
    // Moves the third header to the eleventh place. Columns remembered from the earlier sheets
    // would now read the wrong cells, and the name stored below would not match.
    moved.move(2, 10);
    const SupplierCheck result = check(MakeSheet(moved, {firm(1)}));
    ASSERT_TRUE(result.passed);
    ASSERT_EQ(import(MakeSheet(moved, {firm(1)}), result.columns).result, SupplierOutcome::Done);
    EXPECT_EQ(db().scalar("SELECT fManufName FROM tManufacturer WHERE fManufNo = 'F1'").toString(), QStringLiteral("厂家1"));
}

TEST_P(SupplierImportTest, TheFirmsAnImportStoresAreAnalysedAfterItsCommit)
{
    ASSERT_TRUE(test::KeepServerAnalysisOff(db(), "tManufacturer"));
    // The baseline allows for firms the table may hold before the import. The server's own
    // analysis is off, so only the import's analysis can raise the count by 300.
    const double before = isSqlite() ? 0 : test::CountedRows(db(), "tManufacturer");
    std::vector<TemplateRow> rows;
    for (int i = 1; i <= 300; ++i)
        rows.push_back(firm(i));
    const SheetData sheet = MakeSheet(supplierHeaders(), rows);
    const SupplierCheck c = check(sheet);
    ASSERT_TRUE(c.passed);
    const SupplierOutcome out = import(sheet, c.columns);
    ASSERT_EQ(out.result, SupplierOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.added, 300);
    if (!isSqlite())
        EXPECT_EQ(test::CountedRows(*openAnother(), "tManufacturer"), before + 300);
}

TEST_P(SupplierImportTest, ImportStoresNewFirmsAndWarnsOnExistingNumbers)
{
    // Has the number of a sheet row but another name and type, to show that an existing firm is
    // left as it is and not overwritten.
    ASSERT_TRUE(db().exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType) "
                          "VALUES ('M0', 'F2', '老厂', '代理商')"));
    TemplateRow noDate = firm(3);
    noDate["生产许可证有效期"] = "";
    // Four rows, two of them stored: F1 and F3 are new, F2 is already in the table, and the second
    // F1 repeats a number this import has just added.
    const SheetData sheet = MakeSheet(supplierHeaders(), {firm(1), firm(2), noDate, firm(1)});
    const SupplierCheck c = check(sheet);
    // The check gets no connection and does not object to the repeated F1; both clashes of numbers
    // come up during the import, as warnings.
    ASSERT_TRUE(c.passed);
    const SupplierOutcome out = import(sheet, c.columns);
    ASSERT_EQ(out.result, SupplierOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.added, 2);
    EXPECT_EQ(out.skipped, 2);
    // One note for each sheet row in order, so index 1 is the existing F2 and index 3 the repeated
    // F1.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[1].kind, PassNote::Warning);
    EXPECT_EQ(notes[1].message, QStringLiteral("供应商编号: F2已经存在数据库中!"));
    EXPECT_EQ(notes[3].kind, PassNote::Warning);
    EXPECT_EQ(db().scalar("SELECT fManufName FROM tManufacturer WHERE fManufNo = 'F2'").toString(), QStringLiteral("老厂"));
    const Recordset rs = db().query("SELECT fManufType, fManufLicence, fManufUsefullife, fSupplyUsefullife, fAddress, "
                                    "fManufPhone, fCompanyName FROM tManufacturer WHERE fManufNo = ? ", {"F1"});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.textAt(0, 0), QStringLiteral("生产商"));
    EXPECT_EQ(rs.textAt(0, 1), QStringLiteral("SC1"));
    EXPECT_EQ(rs.textAt(0, 2), QStringLiteral("2027-03-01"));
    EXPECT_TRUE(rs.valueAt(0, 3).isNull()) << "a validity without its licence is not stored";
    EXPECT_EQ(rs.textAt(0, 4), QStringLiteral("北京"));
    EXPECT_TRUE(rs.textAt(0, 5).isEmpty());
    EXPECT_EQ(rs.textAt(0, 6), QStringLiteral("某公司"));
    EXPECT_TRUE(db().scalar("SELECT fManufUsefullife FROM tManufacturer WHERE fManufNo = 'F3'").isNull());
    // The firm inserted by hand and the two new ones: each import row must get an id of its own.
    EXPECT_EQ(db().scalar("SELECT count(DISTINCT fManufId) FROM tManufacturer").toInt(), 3);
}

TEST_P(SupplierImportTest, StopOrFailureLeavesTheTableAsItWas)
{
    std::vector<TemplateRow> rows;
    for (int i = 1; i <= 30; ++i)
        rows.push_back(firm(i));
    const SheetData sheet = MakeSheet(supplierHeaders(), rows);
    const SupplierCheck c = check(sheet);
    ASSERT_TRUE(c.passed);
    const QString before = state();
    PassListener stop;
    // Stops at row 20 of 30, with rows before it already handled and others still waiting.
    stop.rowDone = [](int row) { return row < 20; };
    EXPECT_EQ(import(sheet, c.columns, stop).result, SupplierOutcome::Stopped);
    EXPECT_EQ(state(), before);
    // A refused insert at the last row: a column value the table cannot take.
    ASSERT_TRUE(db().exec(isSqlite() ? "CREATE TRIGGER refuse BEFORE INSERT ON tManufacturer WHEN NEW.fManufNo = 'F30' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"
                                     : "ALTER TABLE tManufacturer ADD CONSTRAINT refuse CHECK (fManufNo <> 'F30')"));
    const SupplierOutcome out = import(sheet, c.columns);
    EXPECT_EQ(out.result, SupplierOutcome::Failed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(state(), before);
}

// The import tests its rows again: a firm the check refuses is never written,
// and its sheet row is named.
TEST_P(SupplierImportTest, TheImportTestsItsRowsAgain)
{
    TemplateRow undated = firm(2);
    undated["生产许可证有效期"] = "明年";
    const SheetData sheet = MakeSheet(supplierHeaders(), {firm(1), undated});
    const SupplierCheck c = check(sheet);
    // The result is used although the check failed: its columns were found, and only a value was
    // refused. That lets the test start an import which a caller would normally not reach.
    ASSERT_FALSE(c.passed);
    ASSERT_EQ(notes.size(), 1u);
    const QString refusal = notes[0].message;
    const QString before = state();
    const SupplierOutcome out = import(sheet, c.columns);
    EXPECT_EQ(out.result, SupplierOutcome::Failed);
    // The refused firm is data row 2, which is sheet row 3 below the header. The valid first firm
    // must not stay behind either, as the state compared at the end shows.
    EXPECT_EQ(out.error, QStringLiteral("Excel第3行：") + refusal);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(state(), before);
}

TEMVORA_INSTANTIATE_DB_TEST(SupplierImportTest);
