// The row import and the lookup family on both engines: what an asset row holds,
// split and unsplit amounts, duplicates as warnings, base data made once, refusals
// before anything is created, and an import that is whole or leaves nothing.
#include "TemplateSheets.h"
#include "TestDb.h"
#include "import/AssetTemplate.h"
#include "core/Recordset.h"
#include "core/StraightLine.h"
#include "import/ImportLookups.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace temvora;
using temvora::test::GoodRow;
using temvora::test::MakeSheet;
using temvora::test::TemplateHeaders;
using temvora::test::TemplateRow;

namespace {

class TemplateImportTest : public test::DbTest {
protected:
    ImportOutcome run(const SheetData& sheet, const TemplateOptions& options = {}, PassListener listener = {})
    {
        const TemplateLayout layout = ReadTemplateLayout(sheet);
        ImportContext ctx{db(), QStringLiteral("u1"), QStringLiteral("张三"), QString()};
        if (!listener.note)
            listener.note = [this](const PassNote& n) { notes.push_back(n); };
        return ImportTemplateRows(ctx, sheet, layout, options, folder.path(), listener);
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& table) { return value("SELECT count(*) FROM " + table).toInt(); }
    // Every table the import writes, and the counters it draws from.
    QString state()
    {
        QStringList parts;
        for (const char* t : {"tAssetsStock", "tStyle", "tDepartment", "tStoreSite", "tKeeper", "tUseOfAsset",
                              "tPurchaseMode", "tManufacturer", "tAssetStatus"})
            parts << QString::number(count(QLatin1String(t)));
        parts << value("SELECT sum(SN_Index) FROM T_SysNo").toString();
        parts << value("SELECT sum(fBarCodeMaxID) FROM tStyle").toString();
        return parts.join(',');
    }
    std::vector<PassNote> notes;
    QTemporaryDir folder;
};

} // namespace

TEST_P(TemplateImportTest, SplitRowTakesTheNextBarcodesAndUnitValues)
{
    TemplateRow row = GoodRow(1);
    row["资产数量"] = "3";
    row["资产原值"] = "1000.005";
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.1"), {row}), {true, false, true});
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.assets, 3);
    const Recordset rs = db().query("SELECT fBarCode, fNumber, fMoney, fMonthDepreciation, fNAV FROM tAssetsStock "
                                    "ORDER BY fBarCode");
    ASSERT_EQ(rs.recordCount(), 3);
    const QStringList barcodes{"0500000001", "0500000002", "0500000003"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rs.textAt(i, 0), barcodes[i]);
        EXPECT_EQ(rs.valueAt(i, 1).toInt(), 1);
        EXPECT_DOUBLE_EQ(rs.valueAt(i, 2).toDouble(), 1000.01);
        EXPECT_DOUBLE_EQ(rs.valueAt(i, 3).toDouble(), 15.83);
        EXPECT_DOUBLE_EQ(rs.valueAt(i, 4).toDouble(), 900);
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].key, barcodes[2]);
    EXPECT_EQ(notes[0].message, QStringLiteral("完成"));
}

TEST_P(TemplateImportTest, AssetColumnsOfAnUnsplitRow)
{
    TemplateRow row = GoodRow(1);
    row["资产数量"] = "3";
    row["年 限"] = "2年";
    row["净 值"] = "1.1";
    row["月折旧额"] = "0.1";
    row["资产名称"] = QString(60, QChar(0x7535));
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.1"), {row}), {true, false, false});
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    const Recordset rs = db().query(
        "SELECT fNumber, fMoney, fMonthDepreciation, fNAV, fTotalDepreciation, fRemainPrice, fFixYears, fMonths, "
        "fRemain, fRemainMonth, fStartDepreciationTime, fEndDepreciationTime, fAccount, fModSpec, fUserName, "
        "fKeeperId, fActiveUserId, fUseOfAssetId FROM tAssetsStock");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.valueAt(0, 0).toInt(), 3);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 1).toDouble(), 3000);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 2).toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 3).toDouble(), 3.3);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 4).toDouble(), 300); // multiplied too
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 5).toDouble(), 150);
    EXPECT_EQ(rs.valueAt(0, 6).toInt(), 2);
    EXPECT_EQ(rs.valueAt(0, 7).toInt(), 24);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 8).toDouble(), 0.05);
    EXPECT_EQ(rs.valueAt(0, 9).toInt(), 0); // its life ended in 2010: no month is left
    EXPECT_EQ(rs.textAt(0, 10), QStringLiteral("2008-02"));
    EXPECT_EQ(rs.textAt(0, 11), QStringLiteral("2010-01")); // 2008-01 + 24 months
    EXPECT_EQ(rs.textAt(0, 12), QStringLiteral("1"));
    EXPECT_EQ(rs.textAt(0, 13).size(), 50);
    EXPECT_EQ(rs.textAt(0, 14), QStringLiteral("张三"));
    EXPECT_TRUE(rs.textAt(0, 15).isEmpty());
    EXPECT_TRUE(rs.textAt(0, 16).isEmpty());
    EXPECT_TRUE(rs.textAt(0, 17).isEmpty()); // 1.1: an empty use is no reference
}

// The residual rate is the percentage typed, as the decimal it is written as:
// the monthly amounts and residual values worked from it later take every digit
// of the stored rate.
TEST_P(TemplateImportTest, TheRateIsThePercentageAsTyped)
{
    const struct {
        const char* percent;
        const char* rate;
    } cases[] = {{"5", "0.05"}, {"1.1", "0.011"}, {"0.7", "0.007"}, {"3.333333", "0.03333333"}, {"57", "0.57"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        ASSERT_TRUE(db().exec("DELETE FROM tAssetsStock"));
        TemplateRow row = GoodRow(1);
        row["净残值率(%)"] = QLatin1String(c.percent);
        const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.1"), {row}));
        ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
        const double stored = db().scalar("SELECT fRemain FROM tAssetsStock").toDouble();
        EXPECT_EQ(QString::number(stored, 'g', QLocale::FloatingPointShortest), QLatin1String(c.rate));
    }
}

// The months left are the net value over the monthly amount, worked in cents,
// and never more than the months left of the asset's life.
TEST_P(TemplateImportTest, RemainingMonthsNeverOutlastTheLife)
{
    const QDate booked = QDate::currentDate().addMonths(-2);
    const struct {
        const char* nav;
        const char* monthly;
        int months;
    } cases[] = {{"1.1", "0.1", 11}, {"4940", "82.33", 61}, {"5200", "82.33", 64}, {"0", "82.33", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nav);
        ASSERT_TRUE(db().exec("DELETE FROM tAssetsStock"));
        TemplateRow row = GoodRow(1);
        row["入账日期"] = booked.toString("yyyy-MM-dd");
        row["年 限"] = "5";
        row["净 值"] = QLatin1String(c.nav);
        row["月折旧额"] = QLatin1String(c.monthly);
        const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.1"), {row}));
        ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
        // Booked two months ago: depreciated from last month, so this month and
        // 58 more are left of 60.
        EXPECT_EQ(value("SELECT fRemainMonth FROM tAssetsStock").toInt(), std::min(c.months, 59));
    }
}

TEST_P(TemplateImportTest, EntryDateGivesTheDepreciationMonths)
{
    TemplateRow row = GoodRow(1);
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.0"), {row}));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    const Recordset rs = db().query("SELECT fStartDepreciationTime, fEndDepreciationTime, fNextDepreciationTime, "
                                    + db().dialect().dateText("fDate") + ", fMonths, fTotalDepreciation FROM tAssetsStock");
    EXPECT_EQ(rs.textAt(0, 0), QStringLiteral("2008-02"));
    EXPECT_EQ(rs.textAt(0, 1), QStringLiteral("2013-01"));
    EXPECT_EQ(rs.textAt(0, 2), QDate::currentDate().toString("yyyy-MM"));
    EXPECT_EQ(rs.textAt(0, 3), QStringLiteral("2008-01-15"));
    EXPECT_EQ(rs.valueAt(0, 4).toInt(), 60);
    EXPECT_DOUBLE_EQ(rs.valueAt(0, 5).toDouble(), 0); // 1.0 reads no accumulated depreciation
}

TEST_P(TemplateImportTest, DuplicatesAreWarningsAndEmptyCodesNoIdentity)
{
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fSerial, foldAssetId) VALUES "
                          "('X1', 'B1', 'S1', ''), ('X2', 'B2', '', 'OLD2')"));
    std::vector<TemplateRow> rows{GoodRow(1), GoodRow(2), GoodRow(3), GoodRow(3), GoodRow(4), GoodRow(5)};
    rows[0]["资产编号"] = "s1";   // the register's S1, compared without case
    rows[2]["资产编号"] = "";     // empty: no identity
    rows[2]["资产原编码"] = "";
    rows[3]["资产编号"] = "";
    rows[3]["资产原编码"] = "";
    rows[4]["资产编号"] = "S5";
    rows[5]["资产编号"] = "S5";   // a duplicate of the row before, now in the register
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.2"), rows), {true, true, true});
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.importedRows, 3);
    EXPECT_EQ(out.skippedRows, 3);
    std::vector<std::pair<int, PassNote::Kind>> kinds;
    for (const PassNote& n : notes)
        kinds.emplace_back(n.dataRow, n.kind);
    const std::vector<std::pair<int, PassNote::Kind>> expected{
        {1, PassNote::Warning}, {2, PassNote::Warning}, {3, PassNote::Done},
        {4, PassNote::Done},    {5, PassNote::Done},    {6, PassNote::Warning}};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(notes[0].message, QStringLiteral("资产编号: s1已经存在数据库中!"));
    EXPECT_EQ(notes[1].message, QStringLiteral("资产原编码: OLD2已经存在数据库中!"));
    EXPECT_TRUE(notes[1].key.isEmpty()); // refused before any barcode was drawn
    EXPECT_EQ(count("tStyle"), 1);
}

TEST_P(TemplateImportTest, TheRegisterTheImportGrowsIsAnalysedInsideItAndAfterItsCommit)
{
    // A new register, its figures those of an empty table; the server's own
    // analysis kept away, so only the import's count.
    ASSERT_TRUE(test::KeepServerAnalysisOff(db(), "tAssetsStock"));
    ASSERT_TRUE(db().refreshStatistics({QStringLiteral("tAssetsStock")}));
    constexpr int kRows = 3000;
    std::vector<TemplateRow> rows;
    for (int n = 1; n <= kRows; ++n)
        rows.push_back(GoodRow(n));
    const auto counted = [](Connection& conn) { return test::CountedRows(conn, "tAssetsStock"); };
    double countedLate = -1;
    PassListener listener;
    listener.rowDone = [&](int row) {
        if (row == kRows - 100 && !isSqlite())
            countedLate = counted(db());
        return true;
    };
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.2"), rows), {true, false, true}, listener);
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.importedRows, kRows);
    if (isSqlite())
        return;
    // Inside the transaction the figures followed the import as it grew the table.
    EXPECT_GE(countedLate, 2000);
    ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    EXPECT_EQ(counted(*other), kRows);
}

// The barcodes ahead of the counter are looked up in the register by the
// barcode's index even while its figures are those of an empty table and stay
// so (another session holds the table's analysis, as the server's own does):
// the import skips a barcode an asset already holds, and its look-ups read none
// of the rows it has added itself.
TEST_P(TemplateImportTest, TheBarcodeLookAheadTakesTheIndexWhateverTheFiguresSay)
{
    ASSERT_TRUE(test::KeepServerAnalysisOff(db(), "tAssetsStock"));
    ASSERT_TRUE(db().refreshStatistics({QStringLiteral("tAssetsStock")}));
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode) VALUES ('HELD', '0500000700')"));
    constexpr int kRows = 3000;
    std::vector<TemplateRow> rows;
    for (int n = 1; n <= kRows; ++n)
        rows.push_back(GoodRow(n));
    // What the scans of whole tables read on this connection so far.
    const auto scannedRows = [this] {
        db().scalar("SELECT pg_stat_force_next_flush()");
        db().scalar("SELECT 1"); // begun once the counts are out
        return openAnother()->scalar("SELECT seq_tup_read FROM pg_stat_user_tables WHERE relid = 'tassetsstock'::regclass")
            .toLongLong();
    };
    const qint64 scannedBefore = isSqlite() ? 0 : scannedRows();
    ConnectionPtr holder = openAnother();
    ASSERT_TRUE(holder);
    if (!isSqlite())
        ASSERT_TRUE(holder->begin() && holder->execRaw("LOCK TABLE tAssetsStock IN SHARE UPDATE EXCLUSIVE MODE"))
            << holder->lastError().toStdString();
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.2"), rows), {true, false, true});
    const qint64 scannedByImport = isSqlite() ? 0 : scannedRows() - scannedBefore;
    if (!isSqlite())
        ASSERT_TRUE(holder->rollback());
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_LT(scannedByImport, 100) << "the look-ups scanned the growing register";
    EXPECT_EQ(value("SELECT count(*) FROM tAssetsStock WHERE fBarCode = '0500000700'").toInt(), 1);
    EXPECT_EQ(value("SELECT count(DISTINCT fBarCode) FROM tAssetsStock").toInt(), kRows + 1);
    EXPECT_EQ(value("SELECT max(fBarCode) FROM tAssetsStock").toString(), QStringLiteral("0500003001"));
}

TEST_P(TemplateImportTest, BaseDataIsMadeOncePerNameAndFirmsKeepTheirKind)
{
    std::vector<TemplateRow> rows{GoodRow(1), GoodRow(2)};
    for (TemplateRow& r : rows) {
        r["使用部门"] = "新部门";
        r["保管人"] = "李四";
        r["使用人"] = "李四";
        r["供应商"] = "某公司";
        r["生产商"] = "某公司";
        r["资产状态"] = "在用";
        r["购置日期"] = "2007.12.1";
    }
    rows[1]["使用部门"] = "新部门"; // the same name in the second row
    rows[1]["购置日期"] = "";
    ASSERT_TRUE(db().exec("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName) VALUES ('D9', '09', 'Old Dept')"));
    rows[1]["使用部门"] = "old dept"; // found without regard to case, keeps its number
    rows[1]["使用部门编号"] = "77";
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.2"), rows));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(count("tDepartment"), 2);
    EXPECT_EQ(count("tKeeper"), 1);
    EXPECT_EQ(count("tManufacturer"), 1);
    EXPECT_EQ(value("SELECT fManufType FROM tManufacturer").toString(), QStringLiteral("代理商"));
    EXPECT_EQ(value("SELECT fDepartNo FROM tDepartment WHERE fDepartID = 'D9'").toString(), QStringLiteral("09"));
    EXPECT_EQ(value("SELECT count(*) FROM tAssetsStock WHERE fSupplierId = fManufId AND fKeeperId = fActiveUserId")
                  .toInt(),
              2);
    EXPECT_EQ(value("SELECT fDepartId FROM tAssetsStock WHERE fSerial = 'S2'").toString(), QStringLiteral("D9"));
    const Recordset dates = db().query("SELECT " + db().dialect().dateText("fOrderDate") + ", " +
                                       db().dialect().dateText("fAccountDate") + " FROM tAssetsStock ORDER BY fSerial");
    EXPECT_EQ(dates.textAt(0, 0), QStringLiteral("2007-12-01")); // 1.2: the purchase date
    EXPECT_EQ(dates.textAt(0, 1), QStringLiteral("2008-01-15")); // the entry date stays the account date
    EXPECT_TRUE(dates.valueAt(1, 0).isNull());                   // empty: NULL, not an invented date
}

TEST_P(TemplateImportTest, RefusedRowsCreateNothing)
{
    ASSERT_TRUE(db().exec("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fBarCodeHead, fBarCodeMaxID, fParentID, "
                          "fParentIDPath) VALUES ('K1', '01', '服务器', 'SV', 1, 'A', 'A.K1')"));
    ASSERT_TRUE(db().exec("INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                          "('E1', 'K1', 'fExtend03', '硬盘'), ('E2', 'K1', 'fExtend04', 'CPU')"));
    std::vector<TemplateRow> rows{GoodRow(1), GoodRow(2), GoodRow(3)};
    rows[0]["资产类别名称"] = "服务器";
    rows[0]["硬盘"] = "1T";
    rows[0]["CPU"] = "8核";
    rows[1]["资产类别名称"] = "新类别";  // new, so it has no attribute slots
    rows[1]["硬盘"] = "500G";
    rows[2]["资产类别名称"] = "另一类别";
    rows[2]["资产类别编号"] = "0123456789"; // ten characters: the question
    int asked = 0;
    PassListener listener;
    listener.askCategoryCode = [&](int row) {
        ++asked;
        EXPECT_EQ(row, 3);
        return true;
    };
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.2", true), rows), {}, listener);
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(out.importedRows, 1);
    EXPECT_EQ(out.skippedRows, 2);
    EXPECT_EQ(notes[1].message, QStringLiteral("新类别 类型中未能找到扩展属性'硬盘'，请先添加!"));
    EXPECT_EQ(count("tStyle"), 1);
    EXPECT_EQ(value("SELECT fBarCodeMaxID FROM tStyle").toInt(), 2);
    EXPECT_EQ(value("SELECT fExtend03 || '/' || fExtend04 FROM tAssetsStock").toString(), QStringLiteral("1T/8核"));

    // No to the question imports nothing at all.
    const QString before = state();
    listener.askCategoryCode = [](int) { return false; };
    EXPECT_EQ(run(MakeSheet(TemplateHeaders("1.2", true), rows), {}, listener).result, ImportOutcome::Cancelled);
    EXPECT_EQ(state(), before);
}

TEST_P(TemplateImportTest, PhotoBytesFromAPathBesideTheWorkbook)
{
    QFile photo(folder.filePath("pc.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("\xFF\xD8picture");
    photo.close();
    TemplateRow row = GoodRow(1);
    row["照片"] = "pc.jpg";
    ASSERT_EQ(run(MakeSheet(TemplateHeaders("1.2", false, true), {row})).result, ImportOutcome::Done);
    EXPECT_EQ(value("SELECT fPicture FROM tAssetsStock").toByteArray(), QByteArray("\xFF\xD8picture"));
}

TEST_P(TemplateImportTest, AFailureOrAStopLeavesEveryTableAndCounterAsBefore)
{
    std::vector<TemplateRow> rows;
    for (int i = 1; i <= 1000; ++i) {
        TemplateRow r = GoodRow(i);
        r["使用部门"] = QStringLiteral("部门%1").arg(i % 7);
        r["保管人"] = QStringLiteral("人%1").arg(i % 13);
        r["资产类别名称"] = QStringLiteral("类别%1").arg(i % 5);
        rows.push_back(r);
    }
    const SheetData sheet = MakeSheet(TemplateHeaders("1.1"), rows);
    const QString before = state();

    // The database gives out half way through the rows: the file cannot grow
    // past a few pages more, the server runs out of disk at the 500th asset.
    const int pages = isSqlite() ? value("PRAGMA page_count").toInt() : 0;
    ASSERT_TRUE(isSqlite() ? db().execRaw(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 40))
                           : db().execRaw("CREATE FUNCTION refuse_at_500() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                          "IF NEW.fSerial = 'S500' THEN RAISE EXCEPTION 'no room left on the disk' "
                                          "USING ERRCODE = 'disk_full'; END IF; RETURN NEW; END $$") &&
                                 db().execRaw("CREATE TRIGGER refuse_at_500 BEFORE INSERT ON tAssetsStock FOR EACH ROW "
                                              "EXECUTE FUNCTION refuse_at_500()"));
    const ImportOutcome failed = run(sheet);
    ASSERT_TRUE(isSqlite() ? db().execRaw("PRAGMA max_page_count = 1073741823")
                           : db().execRaw("DROP TRIGGER refuse_at_500 ON tAssetsStock"));
    EXPECT_EQ(failed.result, ImportOutcome::Failed);
    // The database failed, not the workbook: no sheet row is blamed, the
    // database's own words are told, and no row's result holds.
    EXPECT_FALSE(failed.error.startsWith(QStringLiteral("Excel"))) << failed.error.toStdString();
    EXPECT_TRUE(failed.error.contains(isSqlite() ? QStringLiteral("full") : QStringLiteral("no room left on the disk")))
        << failed.error.toStdString();
    EXPECT_EQ(failed.faultRow, 0);
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_EQ(state(), before);

    PassListener stopping;
    stopping.rowDone = [](int row) { return row < 700; };
    EXPECT_EQ(run(sheet, {}, stopping).result, ImportOutcome::Stopped);
    EXPECT_EQ(state(), before);

    const ImportOutcome whole = run(sheet);
    EXPECT_EQ(whole.result, ImportOutcome::Done) << whole.error.toStdString();
    EXPECT_EQ(count("tAssetsStock"), 1000);
    EXPECT_EQ(count("tDepartment"), 7);
    EXPECT_EQ(count("tStyle"), 5);
}

// The assets go to the register many to a statement: an import of a thousand
// rows costs far fewer statements than rows, its numbers and base data included.
TEST_P(TemplateImportTest, TheAssetsAreWrittenManyToAStatement)
{
    constexpr int kRows = 1000;
    std::vector<TemplateRow> rows;
    for (int n = 1; n <= kRows; ++n)
        rows.push_back(GoodRow(n));
    const qint64 before = db().statementsSent();
    const ImportOutcome out = run(MakeSheet(TemplateHeaders("1.1"), rows));
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(count("tAssetsStock"), kRows);
    EXPECT_LT(db().statementsSent() - before, kRows / 5);
}

// The import tests every row again under the options it runs with, and the
// sheet's layout against the one it was given: a sheet checked unsplit and
// imported split writes nothing and names the row that cannot be split.
TEST_P(TemplateImportTest, TheImportTestsItsRowsAgainUnderItsOwnOptions)
{
    std::vector<TemplateRow> rows{GoodRow(1), GoodRow(2)};
    rows[1]["资产数量"] = "0";
    const SheetData sheet = MakeSheet(TemplateHeaders("1.1"), rows);
    const TemplateOptions unsplit{true, false, false};
    const TemplateOptions split{true, false, true};
    ASSERT_TRUE(CheckTemplateSheet(sheet, unsplit, folder.path(), {}).passed);
    std::vector<PassNote> refused;
    PassListener listener;
    listener.note = [&](const PassNote& n) { refused.push_back(n); };
    ASSERT_FALSE(CheckTemplateSheet(sheet, split, folder.path(), listener).passed);
    ASSERT_EQ(refused.size(), 1u);

    const QString before = state();
    const ImportOutcome out = run(sheet, split);
    EXPECT_EQ(out.result, ImportOutcome::Failed);
    EXPECT_EQ(out.importedRows, 0);
    EXPECT_EQ(out.faultRow, 2);
    EXPECT_EQ(out.rowFault, refused[0].message);
    EXPECT_EQ(out.error, QStringLiteral("Excel第3行：") + refused[0].message); // the row's values are at fault
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(state(), before);

    // The layout of another version's sheet reads none of this one's columns right.
    ImportContext ctx{db(), "u1", "张三", QString()};
    const TemplateLayout other = ReadTemplateLayout(MakeSheet(TemplateHeaders("1.0"), {}));
    EXPECT_EQ(ImportTemplateRows(ctx, sheet, other, unsplit, folder.path(), {}).result, ImportOutcome::Failed);
    EXPECT_EQ(state(), before);
}

TEST_P(TemplateImportTest, ADatabaseFaultIsToldInTheOperatorsLanguage)
{
    ASSERT_TRUE(test::RefuseWrites(db()));
    const ImportOutcome failed = run(MakeSheet(TemplateHeaders("1.0"), {GoodRow(1)}));
    EXPECT_EQ(failed.result, ImportOutcome::Failed);
    EXPECT_TRUE(failed.error.contains(DbFaultText(DbFault::ReadOnly))) << failed.error.toStdString();
}

TEST_P(TemplateImportTest, APostedMonthRefusesTheImportInsideItsTransaction)
{
    ASSERT_TRUE(db().exec("INSERT INTO tBalanceHistory (fYearMonth) VALUES (?)",
                          {QDate::currentDate().toString("yyyy-MM")}));
    const QString before = state();
    EXPECT_EQ(run(MakeSheet(TemplateHeaders("1.0"), {GoodRow(1)})).result, ImportOutcome::MonthRefused);
    EXPECT_EQ(state(), before);
}

TEST_P(TemplateImportTest, TwoConcurrentImportsDuplicateNothing)
{
    const SheetData sheet = MakeSheet(TemplateHeaders("1.0"), {GoodRow(1), GoodRow(2), GoodRow(3)});
    const TemplateLayout layout = ReadTemplateLayout(sheet);
    std::atomic<int> done{0};
    std::vector<ImportOutcome> outcomes(2);
    auto work = [&](int i) {
        QString error;
        ConnectionPtr conn = Connection::open(settings(), &error);
        ASSERT_TRUE(conn) << error.toStdString();
        ImportContext ctx{*conn, "u1", "张三", QString()};
        outcomes[size_t(i)] = ImportTemplateRows(ctx, sheet, layout, {true, false, true}, QString(), {});
        conn->close();
        ++done;
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(outcomes[0].importedRows + outcomes[1].importedRows, 3);
    EXPECT_EQ(outcomes[0].skippedRows + outcomes[1].skippedRows, 3);
    EXPECT_EQ(count("tAssetsStock"), 3);
    EXPECT_EQ(value("SELECT count(DISTINCT fBarCode) FROM tAssetsStock").toInt(), 3);
    EXPECT_EQ(count("tStyle"), 1);
}

// --- the family on its own ---------------------------------------------------------------

TEST_P(TemplateImportTest, FamilyCategoriesShortNamesAndHeads)
{
    ImportLookups family(db());
    struct Style {
        const char* code;
        const char* name;
        bool numberIsCode;
    };
    for (const Style& s : {Style{"05", "甲", true}, Style{"PC", "乙", false}, Style{"", "丙", false}}) {
        const std::optional<QString> id = family.CreateStyleNo(QString::fromUtf8(s.code), QString::fromUtf8(s.name));
        ASSERT_TRUE(id && !id->isEmpty()) << family.lastError().toStdString();
        const Recordset rs = db().query("SELECT fStyleNo, fBarCodeHead, fParentIDPath, fBarCodeMaxID FROM tStyle "
                                        "WHERE fStyleID = ?",
                                        {*id});
        EXPECT_EQ(rs.textAt(0, 0), s.numberIsCode ? QString::fromUtf8(s.code) : *id);
        EXPECT_EQ(rs.textAt(0, 1), QString::fromUtf8(s.code));
        EXPECT_EQ(rs.textAt(0, 2), "A." + *id);
        EXPECT_EQ(rs.valueAt(0, 3).toInt(), 1);
    }
    EXPECT_EQ(family.CreateStyleNo("99", "甲"), family.CreateStyleNo("05", "甲")); // found, code ignored

    struct Short {
        const char* name;
        const char* shortName;
    };
    for (const Short& s : {Short{"财务部", "财务部"}, Short{"一二三四五六", "一二三四五"},
                           Short{"abcdefghi中文", "abcdefghi"}, Short{"O'Brien部", "O'Brien部"}}) {
        const std::optional<QString> id = family.FindOrCreateDepartment(QString::fromUtf8(s.name));
        ASSERT_TRUE(id) << family.lastError().toStdString();
        EXPECT_EQ(value("SELECT fShortName FROM tDepartment WHERE fDepartID = ?", {*id}).toString(),
                  QString::fromUtf8(s.shortName));
        EXPECT_EQ(value("SELECT fDepartName FROM tDepartment WHERE fDepartID = ?", {*id}).toString(),
                  QString::fromUtf8(s.name));
    }
    ImportLookups fresh(db()); // a new pass finds what the last one made, apostrophe and all
    EXPECT_EQ(fresh.FindOrCreateDepartment("o'brien部"), family.FindOrCreateDepartment("O'Brien部"));

    ASSERT_TRUE(db().exec("INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fBarCodeMaxID, fParentID) VALUES "
                          "('Z1', '子类', 'ZC', 30, 'A')"));
    ASSERT_TRUE(fresh.LoadStyleSnapshot());
    EXPECT_EQ(fresh.FindStyleByBarcodeHead("ZC-000123"), QStringLiteral("Z1"));
    EXPECT_EQ(fresh.FindStyleByBarcodeHead("ZC"), QStringLiteral("Z1"));
    EXPECT_EQ(fresh.FindStyleByBarcodeHead("-12"), QString());
    EXPECT_TRUE(fresh.RaiseStyleBarcodeMaxId("Z1", "25"));
    EXPECT_EQ(value("SELECT fBarCodeMaxID FROM tStyle WHERE fStyleID = 'Z1'").toInt(), 30);
    EXPECT_TRUE(fresh.RaiseStyleBarcodeMaxIdAfterHead("Z1", "ZC31"));
    EXPECT_EQ(value("SELECT fBarCodeMaxID FROM tStyle WHERE fStyleID = 'Z1'").toInt(), 31);

    ASSERT_TRUE(db().exec("INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                          "('E1', 'Z1', 'fExtend07', '内存'), ('E2', 'Z1', 'fModSpec', '显示器')"));
    EXPECT_EQ(fresh.GetExtendSlotColumn("Z1", "内存"), QStringLiteral("fExtend07"));
    EXPECT_EQ(fresh.GetExtendSlotColumn("Z1", "显示器"), QString()); // not one of the thirty slots
    EXPECT_EQ(fresh.GetExtendSlotColumn("Z2", "内存"), QString());

    ASSERT_TRUE(db().exec("DELETE FROM tQuitMode"));
    EXPECT_EQ(fresh.GetDefaultQuitModeId(), QString());
    EXPECT_EQ(fresh.GetDefaultQuitModeId(), QString()); // asked again: nothing is kept
    ASSERT_TRUE(db().exec("INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES ('Q1', '001', '报废')"));
    EXPECT_EQ(fresh.GetDefaultQuitModeId(), QStringLiteral("Q1"));
    EXPECT_FALSE(fresh.SetQuitDateIfValid("1900-01-01"));
    EXPECT_FALSE(fresh.SetQuitDateIfValid("2050-01-01"));
    const auto quit = fresh.SetQuitDateIfValid("2010-06-30");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->quitId, QStringLiteral("Q1"));
    EXPECT_EQ(quit->date, QDate(2010, 6, 30));
}

TEMVORA_INSTANTIATE_DB_TEST(TemplateImportTest);

// The templates shipped in the home: the blank ones hold only their version's
// headers; the sample checks and imports cleanly.
TEST_P(TemplateImportTest, ShippedTemplatesAndSample)
{
    const QString folder = qEnvironmentVariable("TEMVORA_SOURCE_DIR", QStringLiteral(TEMVORA_TEST_SOURCE_DIR)) +
                           QStringLiteral("/dist/home/templates");
    for (const char* version : {"1.0", "1.1", "1.2"}) {
        SheetData sheet;
        QString error;
        ASSERT_TRUE(ReadWorkbookSheet(folder + QStringLiteral("/AssetTemplate%1.xlsx").arg(QLatin1String(version)),
                                      QStringLiteral("Sheet1"), &sheet, &error))
            << error.toStdString();
        const TemplateCheck check = CheckTemplateSheet(sheet, {}, folder, {});
        EXPECT_EQ(check.layout.version, QLatin1String(version));
        EXPECT_TRUE(check.formatError.isEmpty()) << check.formatError.toStdString();
        EXPECT_TRUE(check.noData);
    }
    // The sample travels: copied out of the home with the templates folder, as a
    // new user starts from it, it still checks and imports, its photo included.
    QTemporaryDir copied;
    ASSERT_TRUE(copied.isValid());
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(folder + QLatin1Char('/') + name, copied.filePath(name))) << name.toStdString();
    SheetData sample;
    QString error;
    ASSERT_TRUE(ReadWorkbookSheet(copied.filePath(QStringLiteral("AssetSample1.2.xlsx")), QStringLiteral("Sheet1"), &sample,
                                  &error));
    std::vector<PassNote> problems;
    PassListener listener;
    listener.note = [&](const PassNote& n) { problems.push_back(n); };
    const TemplateCheck check = CheckTemplateSheet(sample, {}, copied.path(), listener);
    ASSERT_TRUE(check.passed) << (problems.empty() ? check.formatError : problems[0].message).toStdString();
    ImportContext ctx{db(), "u1", "张三", QString()};
    const ImportOutcome out = ImportTemplateRows(ctx, sample, check.layout, {}, copied.path(), {});
    ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
    EXPECT_EQ(out.importedRows, 6);
    EXPECT_EQ(out.assets, 10); // quantities 1, 3, 2, 1, 1, 2, split
    EXPECT_EQ(count("tAssetsStock WHERE fPicture IS NOT NULL"), 1);
    // The sample's net values are what is left to charge, and no asset is given
    // more months than are left of its life.
    const Recordset rs = db().query("SELECT fBarCode, fMoney, fRemain, fTotalDepreciation, fNAV, fRemainMonth, fMonths, "
                                    "fNextDepreciationTime, fEndDepreciationTime FROM tAssetsStock");
    ASSERT_EQ(rs.recordCount(), 10);
    for (int r = 0; r < rs.recordCount(); ++r) {
        SCOPED_TRACE(rs.textAt(r, 0).toStdString());
        const Money money = Money::fromValue(rs.valueAt(r, 1));
        EXPECT_EQ(DepreciableValue(money, rs.valueAt(r, 2).toDouble()),
                  Money::fromValue(rs.valueAt(r, 3)) + Money::fromValue(rs.valueAt(r, 4)));
        const QDate next = QDate::fromString(rs.textAt(r, 7) + "-01", "yyyy-MM-dd");
        const QDate end = QDate::fromString(rs.textAt(r, 8) + "-01", "yyyy-MM-dd");
        const int left = std::clamp((end.year() * 12 + end.month()) - (next.year() * 12 + next.month()) + 1, 0,
                                    rs.valueAt(r, 6).toInt());
        EXPECT_LE(rs.valueAt(r, 5).toInt(), left);
    }
}
