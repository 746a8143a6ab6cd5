// The register export read back by an outside reader (openpyxl) on both engines:
// headers, fonts, numbers worked in decimal, empty cells for missing base data,
// the data scope, no file for an empty register or a cancel, and the round trip
// through the template import.
#include "FileMode.h"
#include "OutsideReaders.h"
#include "ScopedOperator.h"
#include "TestDb.h"
#include "core/Globals.h"
#include "import/AssetTemplate.h"
#include "import/RegisterExport.h"
#include "platform/Workbook.h"
#include "security/Rights.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>

using namespace temvora;

namespace {

// The two restriction strings are globals that outlive a test, so the fixture clears them before
// and after each one. A scope left behind would filter rows out of the next export and make its
// row counts depend on the order the tests run in.
class RegisterExportTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        path = QDir(home()).filePath("register.xlsx");
    }
    void TearDown() override
    {
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        DbTest::TearDown();
    }
    // Puts one asset into the register. The id goes in front of values, so values must hold
    // exactly ten entries in the order of the columns after fAssetId; otherwise the bound values
    // no longer match the eleven placeholders. A failed ASSERT here returns from this helper only,
    // and the calling test goes on.
    void asset(const QString& id, const QVariantList& values)
    {
        ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fStyleId, fDepartId, fKeeperId, "
                              "fActiveUserId, fRemain, fMonthDepreciation, fMoney, fAccountDate, fNumber) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                              QVariantList{id} + values))
            << db().lastError().toStdString();
    }
    QString path;
};

// Row and column count from 0, and row 0 holds the headers. An index outside the sheet gives an
// empty object, whose values are undefined rather than null, so an isNull() expectation fails for
// a missing cell instead of passing by accident.
QJsonObject cellAt(const QJsonObject& book, int row, int col)
{
    return book["rows"].toArray().at(row).toArray().at(col).toObject();
}

} // namespace

TEST_P(RegisterExportTest, OutsideReaderSeesHeadersFontsAndValues)
{
    ASSERT_TRUE(db().exec("INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K1','1','李四')"));
    ASSERT_TRUE(db().exec("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fBarCodeHead, fBarCodeMaxID, "
                          "fParentID, fParentIDPath) VALUES ('S1','S1','电脑','05',1,'A','A.S1')"));
    // A1 names a department that has no row, and A2 a category that has none, with most of its
    // other fields NULL. Both assets must still appear in the sheet: a lookup that finds nothing
    // may empty its own cells but must not drop the asset.
    asset("A1", {"0500000001", "S1", "NOPE", "K1", "K1", 0.03, 100, 1234.5, db().dialect().dateParam(QDate(2023, 5, 10)), 1});
    asset("A2", {"0500000002", "MISSING", QVariant(), QVariant(), QVariant(), 0.07, 0.1, QVariant(), QVariant(), 2});

    // The lambda limits the mask to the export itself, so the reader below runs without it. With
    // mask 027 an ordinary new file of mode 0666 becomes 0640; a file that kept the private 0600
    // of a temporary file would fail the next check.
    const RegisterExportResult r = [&] {
        const test::ScopedUmask mask(027);
        return ExportAssetsToExcel(db(), path);
    }();
    ASSERT_EQ(r.outcome, RegisterExportResult::Written) << r.error.toStdString();
    EXPECT_EQ(test::FileMode(path), 0640u) << "a workbook made for others to open";

    QString error;
    const QJsonObject book = test::ReadWorkbook(path, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    EXPECT_EQ(book["sheets"].toArray().at(0).toString(), QStringLiteral("Sheet1"));
    const QJsonArray rows = book["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    // The order matters as much as the texts: the cell checks below address columns by their
    // position in this list, such as 11 for 净残值率(%) and 14 for 年折旧额.
    const QStringList expected = {"资产编号", "资产原编码", "资产名称", "规格型号", "资产类别编号", "资产类别名称",
                                  "入账日期", "资产原值", "累计折旧", "资产数量", "年 限", "净残值率(%)", "净残值",
                                  "月折旧额", "年折旧额", "使用部门", "保管人", "使用人", "资产用途", "净 值",
                                  "备注", "存放地点", "购置方式"};
    ASSERT_EQ(rows.at(0).toArray().size(), expected.size());
    for (int c = 0; c < expected.size(); ++c) {
        const QJsonObject h = cellAt(book, 0, c);
        EXPECT_EQ(h["v"].toString(), expected[c]) << c;
        EXPECT_TRUE(h["b"].toBool()) << c;
        EXPECT_EQ(h["f"].toString(), QStringLiteral("宋体"));
        EXPECT_EQ(h["s"].toDouble(), 9);
    }
    // Rows come in the database's order; find each by its barcode.
    int first = cellAt(book, 1, 0)["v"].toString() == "0500000001" ? 1 : 2;
    // The two assets fill rows 1 and 2, so taking one from 3 gives the other.
    int second = 3 - first;
    // The register keeps the rate as a fraction and the sheet shows a percentage: 0.03 becomes 3.
    // It must be stored as a whole number, without any fraction digits, for the reader to report
    // it as an int.
    const QJsonObject rate = cellAt(book, first, 11);
    EXPECT_EQ(rate["t"].toString(), QStringLiteral("int")) << "3, not 3.0000000000000004";
    EXPECT_EQ(rate["v"].toDouble(), 3);
    EXPECT_FALSE(rate["b"].toBool());
    EXPECT_EQ(rate["f"].toString(), QStringLiteral("宋体"));
    // The yearly amount is derived from the monthly one: 100 times 12 gives 1200 here, and 0.1
    // times 12 gives 1.2 for the second asset.
    EXPECT_EQ(cellAt(book, first, 14)["v"].toDouble(), 1200);
    EXPECT_EQ(cellAt(book, first, 7)["v"].toDouble(), 1234.5);
    EXPECT_EQ(cellAt(book, first, 6)["v"].toString(), QStringLiteral("2023-05-10T00:00:00"));
    // The category number shown is the category's barcode head, 05, and not its fStyleNo, which is
    // S1.
    EXPECT_EQ(cellAt(book, first, 4)["v"].toString(), QStringLiteral("05"));
    EXPECT_EQ(cellAt(book, first, 16)["v"].toString(), QStringLiteral("李四"));
    EXPECT_EQ(cellAt(book, first, 17)["v"].toString(), QStringLiteral("李四"));
    EXPECT_TRUE(cellAt(book, first, 15)["v"].isNull()); // no such department
    EXPECT_DOUBLE_EQ(cellAt(book, second, 11)["v"].toDouble(), 7);
    EXPECT_DOUBLE_EQ(cellAt(book, second, 14)["v"].toDouble(), 1.2);
    // These columns cover the missing category (4, 5), the date and value left NULL (6, 7), the
    // keeper and user (16, 17), and the use, place and purchase mode that the insert never sets
    // (18, 21, 22). Each must be an empty cell; a 0 or an empty text would read as data.
    for (int c : {4, 5, 6, 7, 16, 17, 18, 21, 22})
        EXPECT_TRUE(cellAt(book, second, c)["v"].isNull()) << c;
}

TEST_P(RegisterExportTest, EmptyRegisterAndCancelLeaveNoFile)
{
    // An empty register gives its own outcome, and not even a sheet with headers alone is written.
    EXPECT_EQ(ExportAssetsToExcel(db(), path).outcome, RegisterExportResult::NoRows);
    EXPECT_FALSE(QFile::exists(path));
    for (int i = 1; i <= 1200; ++i)
        asset(QString("A%1").arg(i), {QString("B%1").arg(i), "S", "D", "", "", 0.05, 1, 10, QVariant(), 1});
    int calls = 0;
    // The first report lets the export go on, and later ones do so only while no row is done. The
    // cancel therefore arrives when some rows have been handled, which is the case where a partly
    // written file could stay behind. The 1200 assets give the export enough work to report more
    // than once.
    const RegisterExportResult r = ExportAssetsToExcel(db(), path, [&](int done, int) { return ++calls < 2 || done == 0; });
    EXPECT_EQ(r.outcome, RegisterExportResult::Cancelled);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(home()).entryList({"register.xlsx*"}).isEmpty()) << "no part file left";
}

// The sheet as it is stored in the workbook (its XML), read by Python's zipfile.
QByteArray sheetXml(const QString& workbook)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile; "
                            "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))"),
             workbook});
    // A timeout, a failed start or a Python error all give an empty array. The caller must rule
    // that out before comparing two sheets, since two failed reads would be equal.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// The rows read through the engine's own library and through QtSql give the same
// sheet, byte for byte: texts beyond ASCII and beyond the BMP, widths, empty
// texts, days given as texts with a time or none, and (on SQLite, which keeps
// what it is given) texts in the number and date columns.
TEST_P(RegisterExportTest, SameSheetThroughEitherRead)
{
    ASSERT_TRUE(db().exec("INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K1','1','李四')"));
    const QVariant day = db().dialect().dateParam(QDate(2023, 5, 10));
    asset("A1", {"0500000001", "S1", "D", "K1", "K1", 0.03, 100, 1234.5, day, 1});
    asset("A2", {QStringLiteral("资产编号很长的一项资产编号很长的一项"), "S1", "D", "", "K1", 0.07, 0.1, 7, QVariant(), 2});
    // The emoji takes two UTF-16 units, so a reader or a width count that works unit by unit could
    // differ here. 1e-7 and -0.015 test numbers whose text form may use an exponent or a sign.
    asset("A3", {QStringLiteral("emoji \U0001F600 \u00e9"), "S1", "D", "K1", "", 1e-7, -0.015, -3, day, 3});
    asset("A4", {"", "S1", "D", "", "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // SQLite accepts a text in a numeric or date column, while a typed server column would refuse
    // these inserts. The rows mix texts that are no number, a number with blanks around it, a
    // month 13 and a day without dashes; whatever the export makes of them, both reads must agree.
    if (db().isSqlite()) {
        asset("A5", {"0500000005", "S1", "D", "", "", "", "abc", "12.5", "2023-05-10 08:30:00", "x"});
        asset("A6", {"0500000006", "S1", "D", "", "", " 3 ", "", "", "2023-13-01", ""});
        asset("A7", {"0500000007", "S1", "D", "", "", 5, 2, 3, "20230510", 4});
    }
    // Gives each asset a model text built from its barcode and a remark that is empty but not
    // NULL, so both reads also have to treat an empty text alike.
    ASSERT_TRUE(db().exec("UPDATE tAssetsStock SET fModSpec = fBarCode || ' 型号', fRemark = ''"));

    const QString other = QDir(home()).filePath("qtsql.xlsx");
    ASSERT_EQ(ExportAssetsToExcel(db(), path).outcome, RegisterExportResult::Written);
    db().setDirectReads(false);
    const RegisterExportResult r = ExportAssetsToExcel(db(), other);
    // Switched back before the ASSERT below, because a failing ASSERT leaves the test at once and
    // would leave direct reads off on this connection.
    db().setDirectReads(true);
    ASSERT_EQ(r.outcome, RegisterExportResult::Written) << r.error.toStdString();
    const QByteArray direct = sheetXml(path);
    ASSERT_FALSE(direct.isEmpty());
    EXPECT_TRUE(direct.contains("李四"));
    EXPECT_EQ(direct, sheetXml(other));
}

TEST_P(RegisterExportTest, DecimalTimes)
{
    struct Case {
        double x;
        int factor;
        double expected;
    };
    for (const Case& c : {Case{0.03, 100, 3}, Case{0.07, 100, 7}, Case{0.1, 12, 1.2}, Case{100, 12, 1200},
                          Case{-0.015, 100, -1.5}, Case{1e-7, 100, 1e-5}, Case{0, 12, 0}})
        EXPECT_EQ(DecimalTimes(c.x, c.factor), c.expected) << c.x << " x " << c.factor;
}

namespace {
// Runs on the demo database, whose ready-made assets and groups the two tests below need. The
// tests of the base fixture are not repeated here, since gtest ties each TEST_P to the fixture it
// names.
class DemoExportTest : public RegisterExportTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};
} // namespace

TEST_P(DemoExportTest, DataScopeOfTheSignedInGroup)
{
    test::NoMenuWindow target;
    QString error;
    // Signing in is what fills DepartRestrictSql. The ASSERT after it makes sure there is a scope
    // to test at all.
    ASSERT_TRUE(SetEnabled(db(), "demo", target, &error)) << error.toStdString();
    ASSERT_FALSE(DepartRestrictSql.isEmpty());
    const int visible = db().scalar("SELECT count(*) FROM tAssetsStock WHERE 1=1" + RestrictConditions("")).toInt();
    const int all = db().scalar("SELECT count(*) FROM tAssetsStock").toInt();
    // Without at least one hidden asset the test would prove nothing, as an export that ignored
    // the scope would give the same count.
    ASSERT_LT(visible, all);
    ASSERT_EQ(ExportAssetsToExcel(db(), path).outcome, RegisterExportResult::Written);
    SheetData sheet;
    ASSERT_TRUE(ReadWorkbookSheet(path, "Sheet1", &sheet, &error)) << error.toStdString();
    // rowCount() includes the header row. SheetData counts rows from 1, so the data read below
    // starts at row 2, unlike the 0-based cellAt().
    EXPECT_EQ(sheet.rowCount() - 1, visible);
    const int dept = sheet.headerColumn("使用部门");
    for (int r = 2; r <= sheet.rowCount(); ++r)
        for (const char* finance : {"财务部", "会计科", "出纳科"})
            ASSERT_NE(sheet.text(r, dept), QString::fromUtf8(finance)) << r;
}

TEST_P(DemoExportTest, RoundTripThroughTheTemplateImport)
{
    ASSERT_EQ(ExportAssetsToExcel(db(), path).outcome, RegisterExportResult::Written);
    // Taken from the source register before the import, to compare the number of assets, the total
    // value and the total quantity with what arrives in the other database.
    const Recordset before = db().query("SELECT count(*), sum(fMoney), sum(fNumber) FROM tAssetsStock");
    SheetData sheet;
    QString error;
    ASSERT_TRUE(ReadWorkbookSheet(path, "Sheet1", &sheet, &error)) << error.toStdString();

    // Into an empty formal database of the same engine.
    test::FreshDatabase fresh;
    QTemporaryDir folder;
    ASSERT_TRUE(test::MakeFreshDatabase(engine(), dbsetup::DatabaseKind::Formal, folder.path(), &fresh, &error))
        << error.toStdString();
    ConnectionPtr target = Connection::open(fresh.settings, &error);
    ASSERT_TRUE(target) << error.toStdString();
    const TemplateLayout layout = ReadTemplateLayout(sheet);
    const TemplateOptions options{false, false, false};
    // The exported sheet goes through the same check as a template a user fills in, so a header or
    // value the export writes differently would stop the round trip here.
    const TemplateCheck check = CheckTemplateSheet(sheet, options, folder.path(), {});
    ASSERT_TRUE(check.passed) << check.formatError.toStdString() << " failed rows " << check.failedRows;
    ImportContext ctx{*target, "u1", "张三", QString()};
    const ImportOutcome out = ImportTemplateRows(ctx, sheet, layout, options, folder.path(), {});
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    const Recordset after = target->query("SELECT count(*), sum(fMoney), sum(fNumber) FROM tAssetsStock");
    EXPECT_EQ(after.valueAt(0, 0).toInt(), before.valueAt(0, 0).toInt());
    // The totals are sums of floating-point amounts added in another order, so they are compared
    // to within half a hundredth.
    EXPECT_NEAR(after.valueAt(0, 1).toDouble(), before.valueAt(0, 1).toDouble(), 0.005);
    EXPECT_EQ(after.valueAt(0, 2).toInt(), before.valueAt(0, 2).toInt());
    // The old barcode comes back as the asset number.
    const QString barcode = db().scalar("SELECT min(fBarCode) FROM tAssetsStock").toString();
    EXPECT_EQ(target->scalar("SELECT count(*) FROM tAssetsStock WHERE fSerial = ?", {barcode}).toInt(), 1);
    // The connection has to be closed before its database is dropped, as a server can refuse to
    // drop one that is still in use.
    target.reset();
    test::DropFreshDatabase(fresh);
}

TEMVORA_INSTANTIATE_DB_TEST(RegisterExportTest);
TEMVORA_INSTANTIATE_DB_TEST(DemoExportTest);
