// Loading and storing assets through the collection, on both engines: the full
// load with its names and attached rows, the save's drawn id and depreciation
// calendar, updates that touch one row, and pictures kept apart per record.
#include "register/AssetCollection.h"
#include "register/DepreciationMonths.h"
#include "register/PictureCache.h"

#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Globals.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace temvora;

namespace {

// Encodes a solid 24 by 16 picture in memory. The tests compare stored and cached bytes with this
// result, so they call it once per colour and reuse the array. The array is declared before the
// buffer that writes into it, so it outlives the buffer.
QByteArray jpeg(QColor colour)
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

// Gives empty bytes when the file cannot be opened, so a missing cache file shows up as a failed
// comparison with the expected picture and not as a crash.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The suite runs against a real database per engine. SetUp fills the lookup tables, and the
// helpers write and read tAssetsStock directly, so what the collection loads or saves is checked
// against the table and not against itself.
class AssetCollectionTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here; otherwise the inserts would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These ids are the ones addAsset writes into its rows. tKeeper and tManufacturer get two
        // rows each, because an asset refers to each of those tables twice and the two names must
        // come out different.
        for (const char* sql : {
                 "INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K1', '01', '王芳')",
                 "INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K2', '02', '李强')",
                 "INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName) VALUES ('S1', '01', '三楼机房')",
                 "INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName) VALUES ('D1', '01', '信息中心')",
                 "INSERT INTO tQuitMode (fQuitID, fQuitName) VALUES ('Q9', '捐赠')",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fUnit, fParentIDPath) VALUES ('C1', '笔记本电脑', '台', 'A.C1')",
                 "INSERT INTO tPropertyRight (fPropertyRightID, fPropertyRightName) VALUES ('R1', '本部')",
                 "INSERT INTO tUseOfAsset (fUseOfAssetId, fUseOfAssetName) VALUES ('U1', '办公')",
                 "INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeName) VALUES ('P9', '租赁')",
                 "INSERT INTO tAssetStatus (fAssetStatusId, fAssetStatusName) VALUES ('T1', '在用')",
                 "INSERT INTO tManufacturer (fManufId, fManufName) VALUES ('M1', '联想')",
                 "INSERT INTO tManufacturer (fManufId, fManufName) VALUES ('M2', '京东')"})
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << db().lastError().toStdString();
    }
    // Stores one asset that points at the lookup rows of SetUp. Id and parent are bound as
    // parameters, so an id with an apostrophe works. Columns not listed, such as fAccountDate and
    // fService, are left out on purpose of the tests that read them. A failed insert ends this
    // helper but not the calling test.
    void addAsset(const QString& id, const QString& parent, const QString& barcode)
    {
        ASSERT_TRUE(db().exec(
            QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fSerial, fParentAssetID, fKeeperId, "
                           "fStoreSiteId, fDepartId, fQuitId, fStyleId, fPropertyRightID, fActiveUserId, "
                           "fUseOfAssetId, fPurchaseId, fAssetStatusId, fManufId, fSupplierId, fMoney, fFixYears, "
                           "fMonths, fOrderDate, fIsCheckDevice) VALUES (?, ?, ?, ?, 'K1', 'S1', 'D1', 'Q9', 'C1', "
                           "'R1', 'K2', 'U1', 'P9', 'T1', 'M1', 'M2', 8999.5, 3, 36, ?, 1)"),
            {id, barcode, QStringLiteral("SN-") + id, parent, db().dialect().dateParam(QDate(2024, 3, 15))}))
            << db().lastError().toStdString();
    }
    // Reads the row straight from the table. For an id that is not stored the recordset has a
    // count of 0, which the delete test relies on.
    Recordset row(const QString& id)
    {
        return db().query(QStringLiteral("SELECT * FROM tAssetsStock WHERE fAssetId = ?"), {id});
    }
    // The asset id is left empty, and that is what makes SaveMe insert a row and draw an id. A
    // record with an id set is taken as a stored one. The amount is given in cents: 150000 is
    // 1500.00.
    AssetRecordPtr newRecord()
    {
        AssetRecordPtr r = NewAssetRecord();
        r->dfBarcode = QStringLiteral("B-new");
        r->dfModSpec = QStringLiteral("显示器");
        r->dfMoney = Money::fromCents(150000);
        r->dfFixYears = 5;
        r->dfUseStatus = QStringLiteral("1");
        r->dfAssetType = QStringLiteral("1");
        return r;
    }
};

// The position in the collection carries meaning: the asset asked for is item 1 and its attached
// rows follow from item 2. Places count from 1.
TEST_P(AssetCollectionTest, FullLoadGivesTheAssetThenItsAttachedRowsWithEveryName)
{
    // The apostrophe in the id would end a quoted text early if a query were put together from the
    // id, in the load of the asset as well as in the search for its attached rows.
    addAsset(QStringLiteral("A'1"), QString(), QStringLiteral("B1"));
    addAsset(QStringLiteral("A2"), QStringLiteral("A'1"), QStringLiteral("B2"));
    addAsset(QStringLiteral("A3"), QStringLiteral("A'1"), QStringLiteral("B3"));
    addAsset(QStringLiteral("A4"), QStringLiteral("A2"), QStringLiteral("B4")); // a grandchild is not loaded
    test::MessageRecorder boxes;
    cls_Bus_AssetsStock assets;
    ASSERT_TRUE(assets.PowerLoadMe(QStringLiteral("A'1")));
    // The asset plus A2 and A3 make three. A4 hangs below A2, so only one level is followed.
    ASSERT_EQ(assets.Count(), 3);
    const AssetRecordPtr main = assets.Item(1);
    EXPECT_EQ(main->dfAssetId, QStringLiteral("A'1"));
    // K1 is the keeper and K2 the active user, both from tKeeper; M1 is the manufacturer and M2
    // the supplier, both from tManufacturer. If two lookups on the same table were mixed up, the
    // names would change places here.
    const QStringList names = {main->dfKeeperName,     main->dfStoreSiteName,   main->dfDepartName,
                               main->dfQuitName,       main->dfStyleName,       main->dfStyleUnit,
                               main->dfPropertyRightName, main->dfActiveUserName, main->dfUseOfAssetName,
                               main->dfPurchaseModeName, main->dfAssetStatusName, main->dfManufName,
                               main->dfSupplierName};
    EXPECT_EQ(names, QStringList({"王芳", "三楼机房", "信息中心", "捐赠", "笔记本电脑", "台", "本部", "李强", "办公",
                                  "租赁", "在用", "联想", "京东"}));
    EXPECT_EQ(main->dfMoney, Money::fromCents(899950));
    EXPECT_DOUBLE_EQ(main->dfFixYears, 3);
    EXPECT_EQ(main->dfMonths, 36);
    EXPECT_EQ(main->dfOrderDate, QStringLiteral("2024-03-15"));
    EXPECT_TRUE(main->dfIsCheckDevice);
    EXPECT_TRUE(main->dfAccountDate.isEmpty()) << "a Null date loads as empty text";
    // addAsset does not fill fService, so this checks that a number without a stored value loads
    // as 0.
    EXPECT_EQ(main->dfService, 0);
    // The full load adds one entry to the copy list, and it repeats the barcode, serial and id of
    // the asset itself.
    ASSERT_EQ(main->dClsSubProperty.Count(), 1);
    EXPECT_EQ(main->dClsSubProperty.Item(1)->dfBarcode, QStringLiteral("B1"));
    EXPECT_EQ(main->dClsSubProperty.Item(1)->dfSerial, QStringLiteral("SN-A'1"));
    EXPECT_EQ(main->dClsSubProperty.Item(1)->dfAssetId, QStringLiteral("A'1"));
    // The order among attached rows is not part of the contract, so the ids are sorted before they
    // are compared.
    QStringList children{assets.Item(2)->dfAssetId, assets.Item(3)->dfAssetId};
    children.sort();
    EXPECT_EQ(children, QStringList({"A2", "A3"}));

    // Unknown or blank ids load nothing and say nothing; LoadMe reads the row alone.
    EXPECT_FALSE(assets.PowerLoadMe(QStringLiteral("A")));
    EXPECT_FALSE(assets.PowerLoadMe(QStringLiteral("  ")));
    // A load that finds nothing leaves the earlier content in place: these are still the three
    // items of the first load.
    EXPECT_EQ(assets.Count(), 3);
    EXPECT_EQ(boxes.count(), 0);
    // LoadMe returns the record directly. The lookup names stay empty, and the copy list has an
    // entry whose asset id is blank, so callers that need either must use the full load.
    const AssetRecordPtr light = assets.LoadMe(QStringLiteral("A2"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->dfBarcode, QStringLiteral("B2"));
    EXPECT_TRUE(light->dfKeeperName.isEmpty());
    EXPECT_TRUE(light->dClsSubProperty.Item(1)->dfAssetId.isEmpty());
    // An unknown id gives a null pointer, which callers have to test before use.
    EXPECT_FALSE(assets.LoadMe(QStringLiteral("nothing")));
}

// Each case saves a new record and then reads the row back, so the calendar is checked as stored.
// SaveMe also writes the drawn id into the record, and the test uses it to find the row.
TEST_P(AssetCollectionTest, SavingANewRecordDrawsItsIdAndItsCalendar)
{
    // The expected months come from the time of the database server, which may differ from the
    // clock of the machine that runs the test.
    const std::optional<QDateTime> now = GetServerNow();
    ASSERT_TRUE(now);
    const QDate today = now->date();
    // The flag is the dfDepreciationEnd text handed in by the caller; ended says whether the save
    // itself is expected to close the depreciation.
    struct Case { QDate booked; double years; const char* flag; int months; QString start, next, end; bool ended; };
    const QDate old(2015, 3, 10);
    // Depreciation starts in the month after booking and runs for years times 12 months. Booked
    // 2015-03 for 3 years, it starts 2015-04 and its 36th month is 2018-03. That life is over, so
    // the save marks the asset as ended, unless the caller's flag already says "1". The next month
    // is still the current one, not a month in the past.
    const Case cases[] = {
        {today, 5, "", 60, NextMonthText(today), NextMonthText(today), MonthText(today.addMonths(60)), false},
        {old, 3, "0", 36, QStringLiteral("2015-04"), MonthText(today), QStringLiteral("2018-03"), true},
        {old, 3, "1", 36, QStringLiteral("2015-04"), MonthText(today), QStringLiteral("2018-03"), false},
    };
    cls_Bus_AssetsStock assets;
    QStringList ids;
    for (const Case& c : cases) {
        AssetRecordPtr r = newRecord();
        // The date goes in with slashes and without leading zeros, such as 2015/3/10, and must
        // still be stored as a proper date.
        r->dfAccountDate = c.booked.toString(QStringLiteral("yyyy/M/d"));
        r->dfFixYears = c.years;
        r->dfDepreciationEnd = QLatin1String(c.flag);
        QString error;
        ASSERT_TRUE(assets.SaveMe(r, &error)) << error.toStdString();
        EXPECT_FALSE(ids.contains(r->dfAssetId));
        ids << r->dfAssetId;
        Recordset rs = row(r->dfAssetId);
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.date(QStringLiteral("fAccountDate")), c.booked);
        EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("fFixYears")), c.years);
        EXPECT_EQ(rs.integer(QStringLiteral("fMonths")), c.months);
        EXPECT_EQ(rs.text(QStringLiteral("fStartDepreciationTime")), c.start);
        EXPECT_EQ(rs.text(QStringLiteral("fNextDepreciationTime")), c.next);
        EXPECT_EQ(rs.text(QStringLiteral("fEndDepreciationTime")), c.end);
        // The stored flag is "1" in two cases: the save ended the asset, or the caller had set it.
        // For an empty flag the first character is the terminating zero, so the comparison is
        // false.
        EXPECT_EQ(rs.text(QStringLiteral("fDepreciationEnd")) == QLatin1String("1"), c.ended || *c.flag == '1');
        // The over state and the end date belong to an ending made by this save. The third case
        // has the same expired life but arrives with its flag set, so both stay unset.
        EXPECT_EQ(rs.integer(QStringLiteral("fOverState")), c.ended ? 1 : 0);
        EXPECT_EQ(rs.date(QStringLiteral("fEndDepreciationDate")).isValid(), c.ended);
        EXPECT_EQ(rs.text(QStringLiteral("fAssetType")), QStringLiteral("1"));
        EXPECT_EQ(rs.text(QStringLiteral("fBarCode")), QStringLiteral("B-new"));
    }
    // A month already posted is never the next one of a new asset.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tBalanceHistory (fYearMonth) VALUES (?)"), {MonthText(today)}));
    AssetRecordPtr late = newRecord();
    late->dfAccountDate = old.toString(Qt::ISODate);
    ASSERT_TRUE(assets.SaveMe(late));
    // The second case has the same booking date and got the current month. With that month in
    // tBalanceHistory, the next one moves on by one.
    EXPECT_EQ(row(late->dfAssetId).text(QStringLiteral("fNextDepreciationTime")), NextMonthText(today));
}

// A filled asset id makes SaveMe update the stored row. Two rows are kept side by side, so an
// update that reached too far would show in A2.
TEST_P(AssetCollectionTest, SavingAStoredRecordChangesThatRowOnly)
{
    addAsset(QStringLiteral("A1"), QString(), QStringLiteral("B1"));
    addAsset(QStringLiteral("A2"), QString(), QStringLiteral("B2"));
    // The booking date gives the save something to compute the end month from, and the fixed next
    // month shows whether an update overwrites it.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fAccountDate = ?, fNextDepreciationTime = '2024-07'"),
                          {db().dialect().dateParam(QDate(2024, 3, 1))}));
    cls_Bus_AssetsStock assets;
    ASSERT_TRUE(assets.PowerLoadMe(QStringLiteral("A1")));
    AssetRecordPtr r = assets.Item(1);
    r->dfModSpec = QStringLiteral("改名");
    r->dfOrderDate = QStringLiteral("abc"); // no date: the stored one stays
    // An empty asset type is not stored as empty: the row gets "0".
    r->dfAssetType = QString();
    r->dfFixYears = 3;
    ASSERT_TRUE(assets.SaveMe(r));
    Recordset a1 = row(QStringLiteral("A1"));
    EXPECT_EQ(a1.text(QStringLiteral("fModSpec")), QStringLiteral("改名"));
    EXPECT_EQ(a1.date(QStringLiteral("fOrderDate")), QDate(2024, 3, 15));
    EXPECT_EQ(a1.text(QStringLiteral("fAssetType")), QStringLiteral("0"));
    EXPECT_EQ(a1.integer(QStringLiteral("fMonths")), 36);
    EXPECT_EQ(a1.text(QStringLiteral("fNextDepreciationTime")), QStringLiteral("2024-07")) << "kept for a stored row";
    // Booked 2024-03, so the first month is 2024-04 and the 36th is 2027-03. The end month is
    // computed anew on an update, while the next month above is kept.
    EXPECT_EQ(a1.text(QStringLiteral("fEndDepreciationTime")), QStringLiteral("2027-03"));
    EXPECT_EQ(a1.text(QStringLiteral("fKeeperId")), QStringLiteral("K1"));
    EXPECT_TRUE(row(QStringLiteral("A2")).text(QStringLiteral("fModSpec")).isEmpty());

    // A save that fails leaves the row as it was and says why.
    AssetRecordPtr gone = NewAssetRecord();
    // The id is filled but has no row. The save must fail with a reason and must not fall back to
    // inserting a record.
    gone->dfAssetId = QStringLiteral("missing");
    QString error;
    EXPECT_FALSE(assets.SaveMe(gone, &error));
    EXPECT_FALSE(error.isEmpty());
    r->dfModSpec = QStringLiteral("又改");
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE T_SysNo SET SN_Index = SN_Index WHERE 1 = 0")));
    ASSERT_TRUE(db().begin());
    // Inside an open transaction the save must not commit. The rollback below then takes back the
    // new text, and the row shows the one from the earlier save.
    ASSERT_TRUE(assets.SaveMe(r, &error)) << error.toStdString();
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is joined, not ended";
    ASSERT_TRUE(db().rollback());
    EXPECT_EQ(row(QStringLiteral("A1")).text(QStringLiteral("fModSpec")), QStringLiteral("改名"));

    // Delete takes the row alone.
    addAsset(QStringLiteral("A5"), QStringLiteral("A1"), QStringLiteral("B5"));
    // A5 names A1 as its parent and stays in the table, so a caller who wants attached rows gone
    // has to delete them itself.
    ASSERT_TRUE(assets.DeleteIt(QStringLiteral("A1")));
    EXPECT_EQ(row(QStringLiteral("A1")).recordCount(), 0);
    EXPECT_EQ(row(QStringLiteral("A5")).recordCount(), 1);
    // Deleting an id that has no row counts as success.
    EXPECT_TRUE(assets.DeleteIt(QStringLiteral("none")));
}

// New ids are drawn from the counter row in T_SysNo. Without it the save has to fail before any
// row is written.
TEST_P(AssetCollectionTest, WithoutACounterNothingIsStored)
{
    // lower() makes the delete work however the table name is capitalised in the counter row.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM T_SysNo WHERE lower(SN_TableName) = 'tassetsstock'")));
    cls_Bus_AssetsStock assets;
    AssetRecordPtr r = newRecord();
    QString error;
    EXPECT_FALSE(assets.SaveMe(r, &error));
    EXPECT_FALSE(error.isEmpty());
    // The id must stay empty after the failure: with an id set, a second try would be taken as an
    // update of a stored row.
    EXPECT_TRUE(r->dfAssetId.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock")).toInt(), 0);
}

// Records hold picture paths, not bytes. The load writes each stored picture to a file in the
// cache folder, the save reads the file back, and the files live as long as the records that use
// them.
TEST_P(AssetCollectionTest, PicturesRoundTripAndTwoRecordsKeepTheirOwn)
{
    const QByteArray red = jpeg(Qt::red);
    const QByteArray blue = jpeg(Qt::blue);
    addAsset(QStringLiteral("A1"), QString(), QStringLiteral("B1"));
    addAsset(QStringLiteral("A2"), QStringLiteral("A1"), QStringLiteral("B2"));
    // fPicture2 is left without a value, to show that a gap between two pictures gives an empty
    // path and does not shift the third.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fPicture = ?, fPicture3 = ? WHERE fAssetId = 'A1'"),
                          {red, blue}));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fPicture = ? WHERE fAssetId = 'A2'"), {blue}));
    ASSERT_TRUE(QDir(PictureCacheFolder()).removeRecursively()); // a missing folder is made again
    // The path is declared outside the block so that it can still be checked once the collections
    // and records in the block are destroyed.
    QString firstPath;
    {
        cls_Bus_AssetsStock assets;
        ASSERT_TRUE(assets.PowerLoadMe(QStringLiteral("A1")));
        ASSERT_EQ(assets.Count(), 2);
        const AssetRecordPtr a1 = assets.Item(1);
        const AssetRecordPtr a2 = assets.Item(2);
        EXPECT_EQ(fileBytes(a1->dfPicture), red);
        EXPECT_EQ(fileBytes(a1->dfPicture3), blue);
        EXPECT_TRUE(a1->dfPicture2.isEmpty());
        EXPECT_EQ(fileBytes(a2->dfPicture), blue);
        EXPECT_NE(a1->dfPicture, a2->dfPicture);
        // The cache file must not be readable by the group or by other users of the machine.
        EXPECT_EQ(QFile(a1->dfPicture).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

        // Saved back unchanged, then removed: the column keeps the bytes, then is Null.
        ASSERT_TRUE(assets.SaveMe(a1));
        // The bytes are compared exactly, so the picture must be stored as it was read and not
        // encoded again, which would change a JPEG.
        EXPECT_EQ(row(QStringLiteral("A1")).bytes(QStringLiteral("fPicture")), red);
        // Clearing the path is how a picture is removed. A path whose file has gone missing is a
        // different case, tested below, and keeps the column.
        a1->dfPicture3.clear();
        ASSERT_TRUE(assets.SaveMe(a1));
        EXPECT_TRUE(row(QStringLiteral("A1")).isNull(QStringLiteral("fPicture3")));
        firstPath = a1->dfPicture;
        // A second load of the same asset keeps files apart from the first.
        cls_Bus_AssetsStock again;
        ASSERT_TRUE(again.PowerLoadMe(QStringLiteral("A1")));
        EXPECT_NE(again.Item(1)->dfPicture, firstPath);
        // Clearing the second collection may delete only the files of its own load; the first load
        // has separate files under other names.
        again.Clear();
        EXPECT_TRUE(QFile::exists(firstPath)) << "the first record still shows its picture";
    }
    EXPECT_FALSE(QFile::exists(firstPath)) << "released with the last holder";
    EXPECT_TRUE(QDir(PictureCacheFolder()).entryList(QDir::Files).isEmpty());

    // A picture file that is gone: the message, and the stored picture stays.
    test::MessageRecorder boxes;
    cls_Bus_AssetsStock assets;
    ASSERT_TRUE(assets.PowerLoadMe(QStringLiteral("A1")));
    const AssetRecordPtr a1 = assets.Item(1);
    // The path stays in the record while its file is gone. The save still succeeds for the other
    // columns and shows one message.
    QFile::remove(a1->dfPicture);
    ASSERT_TRUE(assets.SaveMe(a1));
    // A file that cannot be read is a read error, titled as the picture routines say.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown.front().title, QStringLiteral("读图像文件出错!"));
    EXPECT_EQ(row(QStringLiteral("A1")).bytes(QStringLiteral("fPicture")), red);
}

// The third part of a cache file's name is the id of the process that wrote it, as the name built
// for this process shows. The cleanup uses it to tell leftovers from files still in use.
TEST_P(AssetCollectionTest, StaleCacheFilesOfEndedProgramsGo)
{
    ASSERT_TRUE(QDir().mkpath(PictureCacheFolder()));
    const QString dead = PictureCacheFolder() + QStringLiteral("/A1-1-999999999-1.jpg");
    const QString mine = PictureCacheFolder() + QStringLiteral("/A1-1-%1-1.jpg").arg(QCoreApplication::applicationPid());
    // This name does not follow the pattern and carries no process id, so the cleanup has to leave
    // it alone.
    const QString other = PictureCacheFolder() + QStringLiteral("/temp.jpg");
    for (const QString& p : {dead, mine, other}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The result is the number of files removed: one of the three.
    EXPECT_EQ(RemoveStalePictureCache(), 1);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(other));
}

// The steps build on each other: first an empty database, then assets without posted months, then
// posted months, which take precedence over the assets.
TEST_P(AssetCollectionTest, MonthsFromTheDatabase)
{
    QString error;
    EXPECT_EQ(GetLastBalanceMonth(&error), QString());
    const std::optional<QDateTime> now = GetServerNow();
    ASSERT_TRUE(now);
    EXPECT_EQ(GetNextDepreciationMonth(&error), MonthText(now->date())) << "nothing posted, no asset";
    addAsset(QStringLiteral("A1"), QString(), QStringLiteral("B1"));
    addAsset(QStringLiteral("A2"), QString(), QStringLiteral("B2"));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fNextDepreciationTime = CASE fAssetId WHEN 'A1' "
                                         "THEN '2024-03' ELSE '2023-11' END")));
    // With nothing posted, the earliest next month among the assets counts: 2023-11 comes before
    // 2024-03.
    EXPECT_EQ(GetNextDepreciationMonth(&error), QStringLiteral("2023-11"));
    // The months are inserted out of order, and one has a single digit. Compared as text, "2024-5"
    // would come after "2024-12", so the last month has to be found by its value.
    for (const char* m : {"2024-12", "2024-5", "2024-11"})
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tBalanceHistory (fYearMonth) VALUES (?)"), {QLatin1String(m)}));
    EXPECT_EQ(GetLastBalanceMonth(&error), QStringLiteral("2024-12"));
    // The month after the last posted one, here across the turn of the year. The assets' earlier
    // 2023-11 no longer matters.
    EXPECT_EQ(GetNextDepreciationMonth(&error), QStringLiteral("2025-01"));
}

// Tests written with TEST_P do not run until they are instantiated with their parameters.
TEMVORA_INSTANTIATE_DB_TEST(AssetCollectionTest);
