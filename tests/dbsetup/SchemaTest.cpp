// The formal database on both engines: the tables and views every area reads,
// the fixed rows (serial counters, settings, rights catalogue, organisation
// name, disposal modes) and the asset view's derived columns.
#include "Columns.h"
#include "TestDb.h"

#include "core/Database.h"
#include "core/Globals.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

using namespace temvora;
using test::column;
using test::lower;

namespace {

// The 54 counter keys the program draws from.
const QStringList kSerialKeys = QStringLiteral(
    "T_RptSet T_RptSetDet tAssetsStock T_AdvancedSearchSave tAssetStatus tDepartment tKeeper tManufacturer "
    "tPropertyRight tPurchaseMode tQuitMode tStoreSite tStyle tStyleExtendDscp tUseOfAsset tStockCheck "
    "tStockCheckDet tAssetQuit tAssetQuitDet tAssetMove tLendList tLendReport tReturnList tReturnReport tRepair "
    "tAssetQuitApply tAssetQuitApplyDet tAssetLendApply tAssetLendApplyDet tAssetMoveApply tAssetMoveApplyDet "
    "tAssetRepairApply tAssetRepairApplyDet tExpendable tExpendableOrder tExpendableStyle tExpendableRuku "
    "tExpendableRukuDet tExpendableChuku tExpendableChukuDet tExpendableBaofei tExpendableBaofeiDet "
    "tExpendablePandian tExpendablePandianDet tExpendableRukuOrder tExpendableRukuDetOrder tExpendableChukuOrder "
    "tExpendableChukuDetOrder tExpendableBaofeiOrder tExpendableBaofeiDetOrder tExpendablePandianOrder "
    "tExpendablePandianDetOrder tExpendableStockOrder tActiveUser").split(QLatin1Char(' '));

// The governed menu names in the order of the main window's menu tree.
const QStringList kMenuNames = QStringLiteral(
    "mnuSysSetUp User menuBackup menuRecover mnuImportData mnuImport mnuImportKD mnuExport mnuAuth mnuUpdatePwd "
    "menuPrinterSet mnuTerminalSet mnuEnd mnuDepart mnuAssetType mnuOrderType mnuSite mnuQuitType mnuKeeper "
    "mnuPropertyRight mnuUseOfAsset mnuAssetStatus mnuManufacturer mnuAssetsStock mnuAssetsBrowse "
    "mnuAssetsStockAdd mnuAssetsStockBatchUpdate mnuAssetsSplit mnuAssetsMerge mnuAssetQuitView mnuAssetQuit "
    "mnuAssetMove mnuAssetLend mnuAssetReturn mnuRepair mnuRepairView mnuRepairTotal mnuOldReg mnuHandle "
    "mnuPrintLabel mnuAssetsScan mnuPanDianReport mnuBeginPanDian mnuStockCheckCollect mnuStockCheckDet "
    "mnuAssetQuitApply mnuAssetMoveApply mnuAssetLendApply mnuRepairApply mnuSearch mnuDepreciationRpt "
    "mnuAssetDetailReport mnuAssetMonthReport mnuAssetYearReport mnuAssetAddDecReport mnuWillQuitRpt "
    "mnuWillQuitBrowse mnuWarrantyReminder mnuTools mnuExpendableSet mnuExpendableStyle mnuExpendable "
    "mnuExpendableRuku mnuExpendableChuku mnuExpendableBaofei mnuExpendablePandian mnuExpendableSeek "
    "mnuExpStockSummaryReport mnuExpStockDetailReport mnuExpRukuSummaryReport mnuExpRukuDetailReport "
    "mnuExpChukuSummaryReport mnuExpChukuDetailReport").split(QLatin1Char(' '));

// The keys under which working forms ask for their operation rights.
const QStringList kOperationKeys = QStringLiteral(
    "mnuSearch mnuPanDianReport mnuRepair mnuQuitType mnuKeeper mnuAssetQuitView mnuOrderType mnuWillQuitRpt "
    "mnuRepairView mnuRepairTotal mnuPropertyRight mnuUseOfAsset mnuAssetStatus mnuAssetMove mnuStockCheckCollect "
    "mnuStockCheckDet mnuAssetQuitApply mnuAssetLend mnuAssetReturn mnuAssetLendApply mnuAssetMoveApply "
    "mnuRepairApply mnuExpendableRuku mnuExpendable mnuExpendablePandian mnuExpendableBaofei mnuExpendableChuku "
    "mnuExpendableStyle mnuManufacturer mnuDepart mnuSite mnuAssetType mnuDepreciationRpt mnuAssetMonthReport "
    "mnuAssetYearReport mnuWillQuitBrowse mnuAssetDetailReport mnuAssetsStock mnuAssetsBrowse "
    "mnuAssetAddDecReport").split(QLatin1Char(' '));

} // namespace

// Fixture for the schema tests. Each test reaches the database through db(), and the helpers below
// smooth over what differs between engines: column-name case, the form of a date parameter and
// typed nulls. What a test reads is either a row the schema scripts ship or a row it adds itself
// with addAsset or a direct INSERT.
class SchemaTest : public test::DbTest {
protected:
    // Returns the column names of a table or view, in lower case and in declared order. Tests must
    // therefore compare against lower-case names. A failed query is reported with the engine's
    // message, but the calling test goes on.
    QStringList fieldsOf(const QString& source)
    {
        // The condition 1 = 0 is true for no row, so the engine only has to resolve the source and
        // describe its columns. This works on an empty table and also makes a view prove that its
        // joins and column references resolve. The source name is pasted in because SQL cannot
        // bind an identifier, so pass only fixed names.
        const Recordset rs = db().query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(source));
        EXPECT_TRUE(rs.isOpen()) << source.toStdString() << ": " << rs.error().toStdString();
        return lower(rs.fieldNames());
    }
    // A bare asset row with the given columns; the others keep their defaults.
    void addAsset(const QString& id, const QVariantMap& columns)
    {
        // fAssetId goes in first and must not also be a key of the map, since the INSERT would
        // then name the column twice.
        QStringList names{QStringLiteral("fAssetId")};
        QVariantList values{id};
        // Names and values grow in the same loop, so the n-th name matches the n-th placeholder
        // whatever order the map iterates in.
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            values << it.value();
        }
        // One question mark is produced per name: with two extra columns the statement ends in
        // VALUES (?,?,?). Values are bound rather than written into the text, so dates, nulls and
        // Chinese text need no quoting here.
        const QString sql = QStringLiteral("INSERT INTO tAssetsStock (%1) VALUES (%2)")
                                .arg(names.join(QLatin1Char(',')),
                                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        // ASSERT leaves only this helper, not the test that called it. A refused row therefore
        // shows up here first, and the caller's later expectations may fail as a consequence.
        ASSERT_TRUE(db().exec(sql, values)) << db().lastError().toStdString();
    }
    // Dates go through the dialect so that the inserted value and a compared bound have the form
    // the current engine expects. Binding a plain QDate in a test would bypass that.
    QVariant date(int y, int m, int d) { return db().dialect().dateParam(QDate(y, m, d)); }
    // A null that still carries the integer type, for binding to a numeric column; a default
    // QVariant would have no type at all.
    static QVariant nullInt() { return QVariant(QMetaType::fromType<int>()); }
};

// A source passes when its query opens and describes at least one column. The check is nonfatal,
// so one run lists every missing or broken table and view instead of stopping at the first.
TEST_P(SchemaTest, EveryTableAndViewOfTheseAreasIsReadable)
{
    for (const char* source : {"T_SysNo", "T_SystemSet", "tStatus", "tStandardStyle", "userid", "usr_gp",
                               "UsrGp_Auth", "auth_flg_dscp", "tAssetsStock", "v_AssetsStock", "v_AssetsStockBase",
                               "tDepartment", "tPropertyRight", "tStoreSite", "tStyle", "tStyleExtendDscp",
                               "tKeeper", "tPurchaseMode", "tQuitMode", "tUseOfAsset", "tAssetStatus",
                               "tManufacturer", "tStockCheck", "tStockCheckDet", "v_CheckMainTitle", "tAssetQuit",
                               "tAssetQuitDet", "tAssetMove", "tMoveList", "tLendList", "tLendReport", "tReturnList",
                               "tReturnReport", "tRepair", "tBalanceHistory", "tBalance", "tExpendableStyle",
                               "tExpendable", "tExpendableOrder", "tExpendableRuku", "tExpendableRukuDet",
                               "tExpendableChuku", "tExpendableChukuDet", "tExpendableBaofei", "tExpendableBaofeiDet",
                               "tExpendablePandian", "tExpendablePandianDet", "tExpendableStockOrder",
                               "tExpendableRukuOrder", "tExpendableRukuDetOrder", "tExpendableChukuOrder",
                               "tExpendableChukuDetOrder", "tExpendableBaofeiOrder", "tExpendableBaofeiDetOrder",
                               "tExpendablePandianOrder", "tExpendablePandianDetOrder"})
        EXPECT_FALSE(fieldsOf(QLatin1String(source)).isEmpty()) << source;
}

TEST_P(SchemaTest, AssetTableStartsWithIdAndBarcodeAndHasTheExtraColumns)
{
    // Splitting and merging copy rows by position from the third column on.
    const QStringList cols = fieldsOf(QStringLiteral("tAssetsStock"));
    // Fatal because the next two lines index the list; a missing table gives an empty list and
    // would otherwise read out of range.
    ASSERT_GE(cols.size(), 2);
    EXPECT_EQ(cols[0], QStringLiteral("fassetid"));
    EXPECT_EQ(cols[1], QStringLiteral("fbarcode"));
    for (const char* c : {"fstatusflag", "fwarrantyreminderflag", "freschar1", "fdepreciationsn", "fproductdate",
                          "fextend30", "fpicture5", "fischeckdevice", "fnav"})
        EXPECT_TRUE(cols.contains(QLatin1String(c))) << c;
    // A set drops repeats, so equal sizes mean no repeats. The names are already in lower case, so
    // two columns differing only in case would count as a repeat too.
    EXPECT_EQ(cols.size(), QSet<QString>(cols.begin(), cols.end()).size()) << "no column twice";
}

// Compares names only, not values. Because the view must contain whatever columns the table
// reports, a column added to tAssetsStock without a matching one in v_AssetsStock fails here with
// no change to the test.
TEST_P(SchemaTest, AssetViewsCarryEveryTableColumnAndTheNamesReadersUse)
{
    const QStringList table = fieldsOf(QStringLiteral("tAssetsStock"));
    const QStringList view = fieldsOf(QStringLiteral("v_AssetsStock"));
    for (const QString& c : table)
        EXPECT_TRUE(view.contains(c)) << c.toStdString();
    // These are columns the view adds to those of the table, such as names joined from base data,
    // id paths and the derived warranty date, or columns that readers ask for by exactly these
    // names. Renaming one in the view breaks the SQL that selects it.
    for (const char* c : {"fkeepername", "fstoresitename", "fdepartname", "fquitname", "fstylename", "fstyleunit",
                          "fpropertyrightname", "factiveusername", "fuseofassetname", "fpurchasemodename",
                          "fassetstatusname", "fmanufname", "fsuppliername", "fdepartno", "fstoresiteno",
                          "fstyleidpath", "fdepartidpath", "fstoreidpath", "fwarrantydate", "fassettype_cn",
                          "fassettype_en", "fparentassetbarcode", "fmanuflicence", "fmanufusefullife",
                          "fsupplyflicence", "fsupplyusefullife", "fmedicaldevlicence", "fmedicalmanuflicence",
                          "fproductcode"})
        EXPECT_TRUE(view.contains(QLatin1String(c))) << c;
    // The base view is held to a shorter list of its own, not to every table column. The subtree
    // test further down selects its assets through this view.
    const QStringList base = fieldsOf(QStringLiteral("v_AssetsStockBase"));
    for (const char* c : {"fassetid", "fbarcode", "fmodspec", "fstylename", "fmoney", "fassettype_cn",
                          "fstoresitename", "ffixyears", "fstatusflag", "fstyleidpath", "fdepartidpath",
                          "fstoreidpath", "fdepartid", "fstyleid", "fusestatus"})
        EXPECT_TRUE(base.contains(QLatin1String(c))) << c;
}

TEST_P(SchemaTest, SerialCountersHaveEveryKeyOnceWithTenCharacterNumbers)
{
    // The select list fixes the positions used below: 0 id, 1 key, 2 prefix, 3 length, 4 year.
    // Reordering it means renumbering the textAt calls.
    const Recordset rs =
        db().query(QStringLiteral("SELECT SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index FROM T_SysNo"));
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    const QStringList keys = column(rs, 1);
    // The 54 names in kSerialKeys plus AddBatchNo, which is handled apart in the loop. A new
    // counter needs its key in the list and a higher total in the three places that say 55.
    EXPECT_EQ(keys.size(), 55);
    const QStringList lowerKeys = lower(keys);
    // Uniqueness is tested on the lower-case copy because keys are also looked up without regard
    // to case; two keys differing only in case would make such a lookup ambiguous.
    EXPECT_EQ(QSet<QString>(lowerKeys.begin(), lowerKeys.end()).size(), 55) << "keys unique without regard to case";
    for (const QString& k : kSerialKeys)
        EXPECT_TRUE(keys.contains(k)) << k.toStdString() << " (in the case the callers write)";
    QSet<QString> ids;
    for (int r = 0; r < rs.recordCount(); ++r) {
        ids.insert(rs.textAt(r, 0));
        // keys was taken from the same recordset, so keys[r] belongs to row r. This row leaves the
        // loop early because the ten-character rule below does not apply to it; its id has already
        // been collected for the uniqueness check.
        if (keys[r] == QLatin1String("AddBatchNo")) {
            // The add-batch numbers keep their own shape: "Add" and 20 characters.
            EXPECT_EQ(rs.textAt(r, 2), QStringLiteral("Add"));
            EXPECT_EQ(rs.textAt(r, 3), QStringLiteral("20"));
            continue;
        }
        // Prefix + two-digit year + counter fills the length, so every id of a
        // table has one width and no id is the beginning of another.
        EXPECT_EQ(rs.textAt(r, 3), QStringLiteral("10")) << keys[r].toStdString();
        // A prefix of at most four characters plus the two-digit year takes at most six of the
        // ten, leaving at least four digits for the counter. With a four-character prefix that is
        // 9999 numbers a year; with two characters it is 999999.
        EXPECT_LE(rs.textAt(r, 2).size() + 2, 6) << keys[r].toStdString();
        EXPECT_TRUE(rs.textAt(r, 4).isEmpty()) << "a fresh database starts each counter in the year of its first draw";
    }
    EXPECT_EQ(ids.size(), 55);
    // Asked for in another letter case, a key finds its row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM T_SysNo WHERE lower(SN_TableName) = lower(?)"),
                          {QStringLiteral("tlendreport")}).toInt(), 1);
}

// The catalogue must match kMenuNames row by row, in order as well as content. Inserting a menu
// name in the middle shifts the ids of all later rows, so the list and the shipped rows have to
// change together.
TEST_P(SchemaTest, RightsCatalogueRunsFromOneWithEveryGovernedName)
{
    const Recordset rs = db().query(
        QStringLiteral("SELECT auth_flg_id, dscp, dscpmnu, IsOperateAuth FROM auth_flg_dscp ORDER BY auth_flg_id"));
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    // Fatal because the loop uses the row number to index kMenuNames, so the two sizes must agree
    // before it starts.
    ASSERT_EQ(rs.recordCount(), kMenuNames.size());
    QSet<QString> captions;
    for (int r = 0; r < rs.recordCount(); ++r) {
        // Rows count from 0 and ids from 1, so row 0 must hold id 1. A gap or a repeated id puts
        // the following rows out of step and fails.
        EXPECT_EQ(rs.valueAt(r, 0).toInt(), r + 1) << "ids exactly 1..N";
        EXPECT_EQ(rs.textAt(r, 2), kMenuNames[r]) << "menu-tree order at position " << r + 1;
        const QString caption = rs.textAt(r, 1);
        EXPECT_FALSE(caption.trimmed().isEmpty());
        EXPECT_FALSE(caption.contains(QLatin1Char('&'))) << "captions carry no access key";
        captions.insert(caption);
        // The flag is expected to be 1 exactly for names in kOperationKeys. A form that starts
        // asking for operation rights under a new key needs it added there and the flag set in the
        // shipped row.
        const bool operation = kOperationKeys.contains(rs.textAt(r, 2));
        EXPECT_EQ(rs.textAt(r, 3), operation ? QStringLiteral("1") : QStringLiteral("0")) << kMenuNames[r].toStdString();
    }
    // Fewer distinct captions than rows means two rows share a caption, and a lookup by caption
    // could not tell them apart.
    EXPECT_EQ(captions.size(), rs.recordCount()) << "the rights form looks rows up by caption";
    // Counts the test's own list, not the database, so that a key lost while editing the long
    // literal is noticed.
    EXPECT_EQ(kOperationKeys.size(), 40);
    // One caption is compared in full, which also shows that Chinese text from the scripts arrives
    // unchanged on each engine. The caption means batch modification of assets.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dscp FROM auth_flg_dscp WHERE dscpmnu = ?"),
                          {QStringLiteral("mnuAssetsStockBatchUpdate")}).toString(),
              QStringLiteral("资产批量修改"));
}

TEST_P(SchemaTest, SettingsRowsHoldValuesTheLoadAccepts)
{
    const Recordset rs = db().query(QStringLiteral("SELECT S_EName, S_Value FROM T_SystemSet"));
    ASSERT_TRUE(rs.isOpen());
    // Keyed by setting name, so the size below counts distinct names. The 16 are the seven
    // numeric, four True/False and five other keys listed in this test.
    QMap<QString, QString> values;
    for (int r = 0; r < rs.recordCount(); ++r)
        values.insert(rs.textAt(r, 0), rs.textAt(r, 1));
    EXPECT_EQ(values.size(), 16);
    for (const char* key : {"DepartmentSort", "StoreSiteSort", "KeeperSort", "WarrantyReminderMode",
                            "WarrantyReminderDay", "WarrantyReminderYue", "AdvancedSearch"}) {
        bool ok = false;
        // toShort reports failure for empty text, for a fraction such as 1.5 and for anything
        // above 32767. A missing key fails as well, because value() then yields an empty string.
        const short n = values.value(QLatin1String(key)).toShort(&ok);
        EXPECT_TRUE(ok) << key << " must read as a 16-bit whole number";
        Q_UNUSED(n);
    }
    for (const char* key : {"WarrantyReminder", "MoneyModify", "DateModify", "RunAssetsBrowse"}) {
        // The comparison is case-sensitive: true, 1 or an empty value would all fail.
        const QString v = values.value(QLatin1String(key));
        EXPECT_TRUE(v == QLatin1String("True") || v == QLatin1String("False")) << key;
    }
    for (const char* key : {"ExpendableDspName", "ExpendableMode", "UseNAV", "Tools1Name", "AcceptanceReport"})
        EXPECT_TRUE(values.contains(QLatin1String(key))) << key;
    EXPECT_EQ(values.value(QStringLiteral("ExpendableDspName")), QStringLiteral("低值易耗品"));
    const Recordset stamps = db().query(
        QStringLiteral("SELECT S_Extend01, S_Extend02, S_Extend03 FROM T_SystemSet WHERE S_EName = ?"),
        {QStringLiteral("AcceptanceReport")});
    // Fatal because the loop reads row 0. It also rules out a second row with the same setting
    // name.
    ASSERT_EQ(stamps.recordCount(), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_FALSE(stamps.textAt(0, c).isEmpty());
}

TEST_P(SchemaTest, OrganisationNameIsFoundByIdAndByType)
{
    const QString byId = db().scalar(QStringLiteral("SELECT fStatusChsName FROM tStatus WHERE fId = ?"),
                                     {QStringLiteral("1")}).toString();
    EXPECT_FALSE(byId.isEmpty());
    // Reads the same name by a second route: the row whose fStatusType is the Chinese for company
    // name. Comparing with byId rather than a literal lets the shipped organisation name change
    // without touching this test, as long as both routes reach the same text.
    EXPECT_EQ(LookupField(QStringLiteral("tStatus"), QStringLiteral("fStatusType"), QStringLiteral("fStatusChsName"),
                          QStringLiteral("公司名称"), connection()),
              byId);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStandardStyle")).toInt(), 0)
        << "an empty scheme table means: not chosen yet";
}

TEST_P(SchemaTest, DisposalAndPurchaseModesShip)
{
    // The mode named here means lost. Name and number are counted separately, so each must occur
    // exactly once, but the test does not require them to sit in the same row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tQuitMode WHERE fQuitName = ?"),
                          {QStringLiteral("丢失")}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tQuitMode WHERE fQuitNo = ?"),
                          {QStringLiteral("001")}).toInt(), 1);
    const QStringList purchase =
        column(db().query(QStringLiteral("SELECT fPurchaseModeName FROM tPurchaseMode ORDER BY fPurchaseModeID")));
    // In order: purchased, transferred in, donated, built in-house. Only their presence is
    // checked, so further shipped modes do not fail the test.
    for (const char16_t* name : {u"购入", u"调入", u"捐赠", u"自建"})
        EXPECT_TRUE(purchase.contains(QString::fromUtf16(name)));
    // The shipped ids have the width of drawn ids and a year no draw produces.
    for (const QString& id : column(db().query(
             QStringLiteral("SELECT fQuitID FROM tQuitMode UNION ALL SELECT fPurchaseModeID FROM tPurchaseMode")))) {
        // Same width as the length of 10 the counter rows demand, so shipped and drawn ids line
        // up. UNION ALL keeps repeats, so every shipped row of both tables passes through this
        // loop.
        EXPECT_EQ(id.size(), 10);
        EXPECT_TRUE(id.startsWith(QLatin1String("00")));
    }
}

TEST_P(SchemaTest, WarrantyDateIsThePurchaseDatePlusTheWarrantyDays)
{
    // order and days are QVariant so that a case can hold a null. An invalid expected date stands
    // for a NULL warranty date.
    struct Case { const char* id; QVariant order; QVariant days; QDate expected; };
    // W1 crosses a leap February: 29 days after 31 January 2024 is 29 February, and the 30th day
    // is 1 March. In W3 the 365 days end on 30 December because 2024 has 366. W4 shows that zero
    // days is a real term ending on the purchase date, unlike the null in W6.
    const Case cases[] = {
        {"W1", date(2024, 1, 31), 30, QDate(2024, 3, 1)},
        {"W2", date(2024, 2, 28), 1, QDate(2024, 2, 29)},    // leap day
        {"W3", date(2023, 12, 31), 365, QDate(2024, 12, 30)},
        {"W4", date(2024, 5, 10), 0, QDate(2024, 5, 10)},
        {"W5", QVariant(QMetaType::fromType<QString>()), 30, QDate()}, // no purchase date
        {"W6", date(2024, 5, 10), nullInt(), QDate()},                 // no warranty days
    };
    for (const Case& c : cases)
        addAsset(QLatin1String(c.id), {{QStringLiteral("fOrderDate"), c.order}, {QStringLiteral("fService"), c.days}});
    // Each asset is read back by its own id, so a failure names the case through c.id.
    for (const Case& c : cases) {
        const Recordset rs = db().query(QStringLiteral("SELECT fWarrantyDate FROM v_AssetsStock WHERE fAssetId = ?"),
                                        {QLatin1String(c.id)});
        ASSERT_EQ(rs.recordCount(), 1) << c.id;
        // Both sides must agree: a NULL exactly where no date is expected. This catches a view
        // that turns a missing purchase date or term into some default date, which the date
        // comparison alone would report less clearly.
        EXPECT_EQ(rs.isNull(0), !c.expected.isValid()) << c.id;
        EXPECT_EQ(rs.date(QStringLiteral("fWarrantyDate")), c.expected) << c.id;
    }
}

TEST_P(SchemaTest, WarrantyReminderQueryRunsOnTheView)
{
    // The reminder selects by the view's warranty date with a date bound and an
    // N-day shift, on assets not scrapped whose reminder is not confirmed.
    addAsset(QStringLiteral("R1"), {{QStringLiteral("fBarCode"), QStringLiteral("R1")},
                                    {QStringLiteral("fOrderDate"), date(2024, 4, 20)},
                                    {QStringLiteral("fService"), 30}}); // ends 2024-05-20
    // 1 January plus 30 days is 31 January, before the fixed today of 10 May, so the lower bound
    // drops this asset.
    addAsset(QStringLiteral("R2"), {{QStringLiteral("fBarCode"), QStringLiteral("R2")},
                                    {QStringLiteral("fOrderDate"), date(2024, 1, 1)},
                                    {QStringLiteral("fService"), 30}}); // ended
    // Same dates as R1, so only the confirmed flag can keep it out of the result.
    addAsset(QStringLiteral("R3"), {{QStringLiteral("fBarCode"), QStringLiteral("R3")},
                                    {QStringLiteral("fOrderDate"), date(2024, 4, 20)},
                                    {QStringLiteral("fService"), 30},
                                    {QStringLiteral("fWarrantyReminderFlag"), 1}}); // confirmed
    // Again the dates of R1; only the use status differs. R1 sets no status, so its being listed
    // relies on the column default: a NULL status would fail the <> '3' test in SQL and drop the
    // row.
    addAsset(QStringLiteral("R4"), {{QStringLiteral("fBarCode"), QStringLiteral("R4")},
                                    {QStringLiteral("fOrderDate"), date(2024, 4, 20)},
                                    {QStringLiteral("fService"), 30},
                                    {QStringLiteral("fUseStatus"), QStringLiteral("3")}}); // scrapped
    // Ends on 1 October. Shifted back 30 days that is 1 September, still after 10 May, so the
    // upper bound drops it.
    addAsset(QStringLiteral("R5"), {{QStringLiteral("fBarCode"), QStringLiteral("R5")},
                                    {QStringLiteral("fOrderDate"), date(2024, 9, 1)},
                                    {QStringLiteral("fService"), 30}}); // ends too late
    const Dialect& d = db().dialect();
    // With N days of notice the two date tests mean today <= end and end - N <= today. R1 ends on
    // 20 May; minus 30 days is 20 April, which is not after 10 May, so it is listed. For N = -5
    // the second test becomes end + 5 <= today, which contradicts the first, so no row can match.
    const QString sql =
        QStringLiteral("Select fbarcode,fmodspec,fspecmod,fmoney,forderdate,fservice,fwarrantydate,"
                       "fserial,fstylename,fdepartname,fstoresitename,fkeepername "
                       "From v_AssetsStock Where fUseStatus<>'3'"
                       " And (fWarrantyReminderFlag is null or fWarrantyReminderFlag=0)"
                       " And fWarrantyDate>=? And %1<=? ORDER BY fBarCode")
            .arg(d.addDays(QStringLiteral("fWarrantyDate"), QStringLiteral("0 - ?")));
    // A fixed day instead of the current date, so the result does not depend on when the test
    // runs.
    const QVariant today = d.dateParam(QDate(2024, 5, 10));
    // Values bind by position: lower bound, day count inside the shifted expression, upper bound.
    // The expression built by addDays stands left of the last comparison, so its placeholder comes
    // second.
    const Recordset rs = db().query(sql, {today, 30, today});
    ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
    EXPECT_EQ(column(rs), QStringList{QStringLiteral("R1")});
    EXPECT_EQ(rs.fieldCount(), 12);
    // A negative day count lists nothing.
    EXPECT_EQ(db().query(sql, {today, -5, today}).recordCount(), 0);
}

TEST_P(SchemaTest, AssetViewJoinsNamesPathsAndKinds)
{
    // Here fParentIDPath holds the ancestors only and ends in a dot: A. for the head department
    // and A.D000000001. for its child. The view is expected to append the department's own id to
    // get the full path.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                         "fParentIDPath) VALUES (?,?,?,?,?), (?,?,?,?,?)"),
                          {QStringLiteral("D000000001"), QStringLiteral("01"), QStringLiteral("总部"),
                           QStringLiteral("A"), QStringLiteral("A."), QStringLiteral("D000000002"),
                           QStringLiteral("0101"), QStringLiteral("财务"), QStringLiteral("D000000001"),
                           QStringLiteral("A.D000000001.")}));
    // Unlike the department rows, the style's stored path already ends in its own id, and the view
    // is expected to pass it on unchanged. Treating both tables alike would give a wrong path for
    // one of them.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName, fUnit, fParentID, fParentIDPath) "
                                         "VALUES (?,?,?,?,?)"),
                          {QStringLiteral("S000000001"), QStringLiteral("电脑"), QStringLiteral("台"),
                           QStringLiteral("A"), QStringLiteral("A.S000000001")}));
    // M1 sets no asset type, so the main-asset expectations below also test the column default.
    // Its keeper id matches no keeper on purpose.
    addAsset(QStringLiteral("M1"), {{QStringLiteral("fBarCode"), QStringLiteral("BC-M1")},
                                    {QStringLiteral("fDepartId"), QStringLiteral("D000000001")},
                                    {QStringLiteral("fStyleId"), QStringLiteral("S000000001")},
                                    {QStringLiteral("fKeeperId"), QStringLiteral("no-such-keeper")},
                                    {QStringLiteral("fFixYears"), 5}});
    // A part of M1, but placed in the child department, so the subtree check can tell the two
    // apart.
    addAsset(QStringLiteral("A1"), {{QStringLiteral("fBarCode"), QStringLiteral("BC-A1")},
                                    {QStringLiteral("fDepartId"), QStringLiteral("D000000002")},
                                    {QStringLiteral("fAssetType"), QStringLiteral("2")},
                                    {QStringLiteral("fParentAssetID"), QStringLiteral("M1")}});
    // Has no department and no barcode; it serves the part listing and must stay out of both
    // subtree results.
    addAsset(QStringLiteral("C1"), {{QStringLiteral("fAssetType"), QStringLiteral("3")},
                                    {QStringLiteral("fParentAssetID"), QStringLiteral("M1")}});

    const Recordset m = db().query(QStringLiteral("SELECT * FROM v_AssetsStock WHERE fAssetId = ?"),
                                   {QStringLiteral("M1")});
    // Exactly one row: an inner join to the keepers would lose the asset, and a join matching more
    // than one base row would repeat it.
    ASSERT_EQ(m.recordCount(), 1) << "an id without a base-data row still gives the asset";
    EXPECT_TRUE(m.isNull(QStringLiteral("fKeeperName")));
    EXPECT_EQ(m.text(QStringLiteral("fDepartName")), QStringLiteral("总部"));
    EXPECT_EQ(m.text(QStringLiteral("fDepartNo")), QStringLiteral("01"));
    EXPECT_EQ(m.text(QStringLiteral("fStyleUnit")), QStringLiteral("台"));
    EXPECT_EQ(m.text(QStringLiteral("fStyleIdPath")), QStringLiteral("A.S000000001"));
    // The stored A. followed by the department's own id.
    EXPECT_EQ(m.text(QStringLiteral("fDepartIdPath")), QStringLiteral("A.D000000001"));
    EXPECT_EQ(m.text(QStringLiteral("fAssetType_cn")), QStringLiteral("主资产"));
    EXPECT_EQ(m.text(QStringLiteral("fAssetType_en")), QStringLiteral("Main Asset"));
    EXPECT_EQ(m.integer(QStringLiteral("fFixYears")), 5);
    // A life is whole years: the column keeps no fraction (the file database
    // refuses one, the server's column makes it whole; every writer refuses it first).
    db().exec(QStringLiteral("UPDATE tAssetsStock SET fFixYears = ? WHERE fAssetId = 'M1'"), {2.5});
    // The result of the UPDATE is left unchecked because the engines differ: one keeps the old 5,
    // the other stores a whole number. Either outcome passes below, while a stored 2.5 would not
    // equal its floor of 2.
    const double years = db().scalar(QStringLiteral("SELECT fFixYears FROM tAssetsStock WHERE fAssetId = 'M1'")).toDouble();
    EXPECT_EQ(years, std::floor(years));
    EXPECT_TRUE(m.isNull(QStringLiteral("fParentAssetBarcode")));
    EXPECT_EQ(m.text(QStringLiteral("fStatusFlag")), QStringLiteral("1"));
    // In Qt a null string equals an empty one, so both a NULL and an empty column value satisfy
    // this.
    EXPECT_EQ(m.text(QStringLiteral("fParentAssetID")), QString()) << "a main asset names no main asset";

    // Sorted by id, so row 0 is A1 with type 2 and row 1 is C1 with type 3; the indexes below
    // depend on that order.
    const Recordset parts = db().query(
        QStringLiteral("SELECT fAssetId, fAssetType_cn, fAssetType_en, fParentAssetBarcode FROM v_AssetsStock "
                       "WHERE fParentAssetID = ? ORDER BY fAssetId"),
        {QStringLiteral("M1")});
    ASSERT_EQ(parts.recordCount(), 2);
    EXPECT_EQ(parts.textAt(0, 1), QStringLiteral("附资产"));
    EXPECT_EQ(parts.textAt(0, 2), QStringLiteral("Attach Asset"));
    EXPECT_EQ(parts.textAt(1, 1), QStringLiteral("部件"));
    EXPECT_EQ(parts.textAt(1, 2), QStringLiteral("Component"));
    // A1's own barcode is BC-A1, so this value can only come from the main asset that
    // fParentAssetID points to.
    EXPECT_EQ(parts.textAt(0, 3), QStringLiteral("BC-M1"));

    // Subtree selection by path prefix: an asset of the child department is found
    // under the parent, an asset of the parent not under the child.
    const auto under = [&](const QString& prefix) {
        // The percent sign is added to the bound value, not to the SQL text. The plain prefix
        // match works because ids share one width, so the end of one id cannot be mistaken for the
        // start of a longer one.
        return column(db().query(QStringLiteral("SELECT fAssetId FROM v_AssetsStockBase WHERE fDepartIdPath LIKE ? "
                                                "ORDER BY fAssetId"),
                                 {prefix + QLatin1Char('%')}));
    };
    // The paths are A.D000000001 for M1 and A.D000000001.D000000002 for A1. The shorter prefix
    // matches both, the longer one only A1.
    EXPECT_EQ(under(QStringLiteral("A.D000000001")), (QStringList{QStringLiteral("A1"), QStringLiteral("M1")}));
    EXPECT_EQ(under(QStringLiteral("A.D000000001.D000000002")), QStringList{QStringLiteral("A1")});
    // Kind codes are text: a text parameter compares on both engines.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAssetType = ?"),
                          {QStringLiteral("1")}).toInt(), 1);
}

TEST_P(SchemaTest, BaseDataScriptsRunBeforeTheAssetViews)
{
    // Positions in the list are compared, not the numbers in the file names: 11 has to come before
    // 06 because the asset views join departments, styles and other base tables. Sorting the list
    // by name would break that order.
    const QStringList names = dbsetup::SchemaScriptNames();
    EXPECT_LT(names.indexOf(QStringLiteral("schema/11_basedata.sql")), names.indexOf(QStringLiteral("schema/06_assets.sql")));
    EXPECT_EQ(names.first(), QStringLiteral("schema/01_core.sql"));
}

// The TEST_P bodies above are only patterns; they run once this line instantiates the suite with
// its database parameters.
TEMVORA_INSTANTIATE_DB_TEST(SchemaTest);
