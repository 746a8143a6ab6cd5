// Split, merge, detach, field update and add-batch correction on both engines:
// sums kept to the cent, one transaction each, refusals that write nothing.
#include "assets/batch/AddBatchEdit.h"
#include "assets/batch/AssetOperations.h"
#include "core/Fixed.h"
#include "assets/batch/BatchFieldUpdate.h"
#include "BatchTestSupport.h"
#include "core/Database.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace temvora;
using namespace temvora::assetbatch;

// The amounts the batch operations read from their forms, typed (with a sign,
// at most two decimals and the whole digits the register's columns hold) or as a
// grid cell shows them.
TEST(BatchMoney, TypedAmountsAndShares)
{
    // The cases pair a typed text with its value in cents, or with nullopt where the text must be
    // refused. An empty text reads as 0, a third decimal or a comma is refused, and so is a number
    // of 17 whole digits while 16 pass.
    const struct {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {{"100", 10000}, {" 0.1 ", 10}, {"0.30", 30}, {"", 0}, {"-2.5", -250}, {".5", 50}, {"+3", 300},
                 {"abc", std::nullopt}, {"1.234", std::nullopt}, {"1,5", std::nullopt}, {".", std::nullopt},
                 {"9999999999999999.99", 999999999999999999}, {"12345678901234567", std::nullopt}};
    for (const auto& c : cases) {
        // The text is both the total and the second part, and the first part is 0. The sums
        // therefore match whatever the text is, and a fault can come only from reading the amount;
        // the message names row 2 because the text stands there.
        SplitRequest split{QStringLiteral("A1"), QString::fromUtf8(c.text), {{"a", "", "0"}, {"b", "", QString::fromUtf8(c.text)}}};
        const QString fault = ValidateSplit(split);
        // A value the form cannot read is refused as such; one it reads, split
        // into 0 and itself, passes unless it is 0.
        if (!c.cents) {
            EXPECT_EQ(fault, QStringLiteral("拆分后资产的第2行，原值不是有效的金额")) << c.text;
        } else if (*c.cents > 0) {
            // Texts that read as zero or less, such as the empty one and -2.5, are not checked
            // further; the table only records their value.
            EXPECT_EQ(fault, QString()) << c.text;
        }
    }
    // A share is amount times part divided by whole: 10.00 x 5000 / 10000 = 5.00.
    EXPECT_EQ(Money::fromCents(1000).share(5000, 10000).cents(), 500);
    EXPECT_EQ(Money::fromCents(3333).share(3333, 10000).cents(), 1111); // 11.108889 -> 11.11
    EXPECT_EQ(Money::fromCents(1).share(1, 2).cents(), 1);              // half away from zero
    EXPECT_EQ(Money::fromCents(1).share(-1, 2).cents(), -1);
    EXPECT_EQ(Money::fromText(u"12.5").cents(), 1250);
    EXPECT_EQ(Money::fromText(u"12.345").cents(), 1235); // a stored figure of more places, to the cent
    // The sum of these two doubles lies slightly above 0.3 and must still come out as 30 cents.
    EXPECT_EQ(Money::fromValue(QVariant(0.1 + 0.2)).cents(), 30);
}

namespace {

// Fixture for the operations that write: it picks plain assets, gives them known figures and reads
// single columns back as cents or text. The helpers go straight to the table, so a check does not
// depend on the code under test, and snapshot() with refuseInsertOf() serve the tests of failures.
class AssetOperationsTest : public test::DbTest {
protected:
    // The demonstration data supplies the assets, categories and keepers that the tests pick from.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }

    // Main assets of the demonstration register with nothing attached, not scrapped.
    QStringList plainAssets(int n) { return test::PlainAssets(db(), n); }
    // Besides the three amounts it fixes a residual rate of 5 percent and a life of five years, so
    // the monthly amount to expect is 0.95 x money / 60. The remark is emptied so that what an
    // operation writes there can be compared exactly.
    void setValues(const QString& id, const char* money, const char* depreciation, const char* nav)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fTotalDepreciation = ?, fNAV = ?, "
                                             "fRemain = 0.05, fFixYears = 5, fRemark = '' WHERE fAssetId = ?"),
                              {QString::fromUtf8(money), QString::fromUtf8(depreciation), QString::fromUtf8(nav), id}));
    }
    // A column name cannot be bound as a parameter, so it is put into the statement as text; the
    // callers pass literals. Whole cents compare exactly, whatever type the engine returns for an
    // amount.
    qint64 cents(const QString& id, const char* column)
    {
        return Money::fromValue(db().scalar(QStringLiteral("SELECT %1 FROM tAssetsStock WHERE fAssetId = ?")
                                           .arg(QLatin1String(column)), {id})).cents();
    }
    QString text(const QString& id, const char* column) { return test::AssetValue(db(), id, column); }
    // Split requests give the category by name while the asset stores its id, so the name is
    // fetched through a join.
    QString styleName(const QString& id)
    {
        return db().scalar(QStringLiteral("SELECT s.fStyleName FROM tStyle s JOIN tAssetsStock a ON a.fStyleId = "
                                          "s.fStyleID WHERE a.fAssetId = ?"), {id}).toString();
    }
    // What a failed operation must leave as it was.
    QString snapshot()
    {
        // Scrapped assets are left out, so an asset wrongly scrapped changes the count and the
        // sums although its row is still there.
        const Recordset a = db().query(QStringLiteral("SELECT COUNT(*), SUM(fMoney), SUM(fTotalDepreciation), "
                                                      "SUM(fNAV) FROM tAssetsStock WHERE fUseStatus <> '3'"));
        // The number counters belong to the state too: a failed operation must not use up asset
        // numbers or, in the next query, barcodes.
        const Recordset c = db().query(QStringLiteral("SELECT fSysNo, fMaxNo FROM T_SysNo ORDER BY fSysNo"));
        const Recordset s = db().query(QStringLiteral("SELECT SUM(fBarCodeMaxID) FROM tStyle"));
        QStringList parts;
        // Passing the figures through Money gives them one form, whatever type each engine returns
        // for a sum.
        for (int i = 0; i < 4; ++i)
            parts << QString::number(Money::fromValue(a.valueAt(0, i)).cents());
        for (int r = 0; r < c.recordCount(); ++r)
            parts << c.textAt(r, 0) + QLatin1Char('=') + c.textAt(r, 1);
        parts << s.textAt(0, 0);
        return parts.join(QLatin1Char('|'));
    }
    // Makes the database refuse the insert of one asset by its name. The other parts still go
    // through, so an operation can be stopped after it has begun to write.
    void refuseInsertOf(const QString& name)
    {
        if (isSqlite()) {
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER refuse_part BEFORE INSERT ON tAssetsStock WHEN "
                                                    "NEW.fModSpec = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(name)));
        } else {
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE FUNCTION refuse_part() RETURNS trigger AS $$ BEGIN IF "
                                                    "NEW.fModSpec = '%1' THEN RAISE EXCEPTION 'refused'; END IF; "
                                                    "RETURN NEW; END $$ LANGUAGE plpgsql").arg(name)));
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER refuse_part BEFORE INSERT ON tAssetsStock FOR "
                                                    "EACH ROW EXECUTE FUNCTION refuse_part()")));
        }
    }
};

} // namespace

TEST_P(AssetOperationsTest, SplitSharesDepreciationAndNetValueToTheCent)
{
    // Second case: 33.33 x 33.33 / 100 = 11.108889, so the first two parts take 11.11, and the
    // third, 33.33 x 33.34 / 100, takes 11.11 as well, together 33.33. Each net value is the part
    // less its depreciation: 22.22, 22.22 and 22.23. The third case has amounts that binary
    // fractions cannot hold exactly.
    const struct {
        const char* money;
        const char* depreciation;
        const char* nav;
        std::vector<const char*> parts;
        std::vector<qint64> d;
        std::vector<qint64> navs;
    } cases[] = {
        {"100", "10", "90", {"50", "30", "20"}, {500, 300, 200}, {4500, 2700, 1800}},
        {"100.00", "33.33", "66.67", {"33.33", "33.33", "33.34"}, {1111, 1111, 1111}, {2222, 2222, 2223}},
        {"0.3", "0", "0.3", {"0.1", "0.2"}, {0, 0}, {10, 20}},
    };
    const QStringList ids = plainAssets(3);
    ASSERT_EQ(ids.size(), 3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QString source = ids[int(i)];
        setValues(source, c.money, c.depreciation, c.nav);
        const QString barcode = text(source, "fBarCode");
        SplitRequest request{source, QString::fromUtf8(c.money), {}};
        for (size_t k = 0; k < c.parts.size(); ++k)
            request.parts.push_back({QStringLiteral("part %1").arg(k + 1), styleName(source), QString::fromUtf8(c.parts[k])});
        OperationResult made;
        QString error;
        ASSERT_TRUE(SaveSplit(db(), request, &made, &error)) << error.toStdString();
        // The source itself becomes the first part, so three parts make only two new assets.
        ASSERT_EQ(made.newIds.size(), int(c.parts.size()) - 1);
        // The source goes in front to bring the assets into the order of the requested parts; the
        // index k then fits both lists.
        QStringList all = QStringList{source} + made.newIds;
        qint64 sumD = 0;
        for (int k = 0; k < all.size(); ++k) {
            EXPECT_EQ(cents(all[k], "fMoney"), Money::fromText(QString::fromUtf8(c.parts[size_t(k)])).cents()) << i << "/" << k;
            EXPECT_EQ(cents(all[k], "fTotalDepreciation"), c.d[size_t(k)]) << i << "/" << k;
            EXPECT_EQ(cents(all[k], "fNAV"), c.navs[size_t(k)]) << i << "/" << k;
            EXPECT_EQ(text(all[k], "fModSpec"), QStringLiteral("part %1").arg(k + 1));
            sumD += cents(all[k], "fTotalDepreciation");
        }
        // The depreciation of the parts must add up to that of the source, or the books would gain
        // or lose a cent.
        EXPECT_EQ(sumD, Money::fromText(QString::fromUtf8(c.depreciation)).cents());
        // The source keeps its barcode; parts get new ones, their remark names the source.
        EXPECT_EQ(text(source, "fBarCode"), barcode);
        for (int k = 0; k < made.newIds.size(); ++k) {
            EXPECT_EQ(text(made.newIds[k], "fBarCode"), made.newBarcodes[k]);
            EXPECT_NE(made.newBarcodes[k], barcode);
            EXPECT_TRUE(text(made.newIds[k], "fRemark").startsWith(QStringLiteral("由条码%1于").arg(barcode)));
            // Only the beginning and the end of the remark are compared; the text between them is
            // left open.
            EXPECT_TRUE(text(made.newIds[k], "fRemark").endsWith(QStringLiteral("拆分得来")));
        }
        // The monthly amount of a 50.00 part: 0.95 x 50 / 60 = 0.79.
        if (i == 0)
            EXPECT_EQ(cents(source, "fMonthDepreciation"), 79);
    }
}

// Two kinds of refusal: ValidateSplit finds faults in the request without a database, and
// SaveSplit fails on what only the database can tell. After the second kind the register and its
// counters must be as before.
TEST_P(AssetOperationsTest, SplitRefusalsAndFailuresWriteNothing)
{
    const QString source = plainAssets(1).value(0);
    setValues(source, "100", "10", "90");
    const QString style = styleName(source);
    auto request = [&](std::vector<SplitPart> parts) { return SplitRequest{source, QStringLiteral("100"), parts}; };
    EXPECT_EQ(ValidateSplit(request({{"a", style, "50"}, {"b", style, "abc"}})),
              QStringLiteral("拆分后资产的第2行，原值不是有效的金额"));
    EXPECT_EQ(ValidateSplit(request({{"a", style, "50"}, {"", style, "50"}})), QStringLiteral("拆分后资产的第2行，需要输入资产名称"));
    // 50 + 49.99 is 99.99, one cent short of the 100 to be split.
    EXPECT_EQ(ValidateSplit(request({{"a", style, "50"}, {"b", style, "49.99"}})),
              QStringLiteral("拆分后的资产原值合计，与拆分前不相等"));
    // A single part adds up to the total but splits nothing, so it is refused for the number of
    // parts.
    EXPECT_EQ(ValidateSplit(request({{"a", style, "100"}})), QStringLiteral("请在“拆分后资产”列表中增加资产个数"));

    // Taken after setValues, so that the test's own changes do not count as a difference.
    const QString before = snapshot();
    QString error;
    // The amounts add up to 100 and only the third category is unknown, so the refusal comes from
    // looking it up.
    EXPECT_FALSE(SaveSplit(db(), request({{"a", style, "50"}, {"b", style, "30"}, {"c", QStringLiteral("no such"), "20"}}),
                           nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("第3行的资产分类没有找到"));
    EXPECT_EQ(snapshot(), before);
    // The refused part is the last of three, so the statements for the parts before it have to be
    // undone.
    refuseInsertOf(QStringLiteral("last"));
    EXPECT_FALSE(SaveSplit(db(), request({{"a", style, "50"}, {"b", style, "30"}, {"last", style, "20"}}), nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
    EXPECT_EQ(snapshot(), before);
    // The first part renames the source, and the snapshot holds no names, so this is checked
    // separately.
    EXPECT_EQ(text(source, "fModSpec") == QStringLiteral("a"), false);
}

// Merges two assets into a new one, follows what happens to the sources, and then tries to use one
// of them a second time.
TEST_P(AssetOperationsTest, MergeSumsScrapsTheSourcesOnce)
{
    const QStringList ids = plainAssets(3);
    setValues(ids[0], "100", "10", "90");
    setValues(ids[1], "50", "5", "45");
    // The two sources differ in remark and depreciation state, so the checks below can tell a
    // value that was kept from one that was overwritten.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fRemark = 'abc', fOverState = 1 WHERE fAssetId = ?"), {ids[1]}));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fOverState = 0 WHERE fAssetId = ?"), {ids[0]}));
    OperationResult made;
    QString error;
    // The server's time is read before and after the merge; the quit date has to lie between the
    // two readings.
    const std::optional<QDateTime> from = GetServerNow(db());
    ASSERT_TRUE(SaveMerge(db(), {ids[0], ids[1]}, &made, &error)) << error.toStdString();
    const std::optional<QDateTime> to = GetServerNow(db());
    ASSERT_TRUE(from && to);
    const QString merged = made.newIds.value(0);
    EXPECT_EQ(cents(merged, "fMoney"), 15000);
    EXPECT_EQ(cents(merged, "fTotalDepreciation"), 1500);
    EXPECT_EQ(cents(merged, "fNAV"), 13500);
    EXPECT_EQ(cents(merged, "fMonthDepreciation"), 238);   // 0.95 x 150 / 60 = 2.375
    // The merged asset takes its category from the first asset of the list.
    EXPECT_EQ(text(merged, "fStyleId"), text(ids[0], "fStyleId"));
    // Each source leaves the books as a scrapping takes it out: the quit date and
    // time from the database's clock, its depreciation state as it was.
    const int overStates[] = {0, 1};
    for (int k = 0; k < 2; ++k) {
        const QString& s = ids[k];
        EXPECT_EQ(text(s, "fUseStatus"), QStringLiteral("3"));
        EXPECT_EQ(text(s, "fOverState").toInt(), overStates[k]);
        // A date column keeps the day of it.
        EXPECT_TRUE(test::StoredMomentWithin(
            db().scalar(QStringLiteral("SELECT fQuitDate FROM tAssetsStock WHERE fAssetId = ?"), {s}), *from, *to));
    }
    // The note is added behind the remark already there, so abc is kept in front of it.
    EXPECT_EQ(text(ids[1], "fRemark"), QStringLiteral("abc资产合并后报废，合并后资产条码为") + made.newBarcodes.value(0));
    // A source scrapped meanwhile refuses the whole merge.
    setValues(ids[2], "10", "1", "9");
    const QString before = snapshot();
    // The usable asset comes first and the scrapped one second, so the refusal must also leave the
    // first untouched. The message names the barcode of the scrapped one.
    EXPECT_FALSE(SaveMerge(db(), {ids[2], ids[0]}, nullptr, &error));
    EXPECT_TRUE(error.contains(text(ids[0], "fBarCode"))) << error.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(text(ids[2], "fUseStatus") == QStringLiteral("3"), false);
}

// Attaches three assets to one, detaches them in a single call, and then repeats the call with a
// list that is no longer right.
TEST_P(AssetOperationsTest, DetachMakesEveryAttachedAssetAMainAsset)
{
    const QStringList ids = plainAssets(4);
    // Two are attached as type 2 and the last as type 3, so both kinds must become main assets.
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fAssetType = ?, fParentAssetID = ? WHERE fAssetId = ?"),
                              {i == 3 ? QStringLiteral("3") : QStringLiteral("2"), ids[0], ids[i]}));
    QString error;
    ASSERT_TRUE(SaveDetach(db(), ids[0], ids.mid(1), &error)) << error.toStdString();
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(text(ids[i], "fAssetType"), QStringLiteral("1"));
        // A Null parent reads as an empty text, so cleared by either means it passes.
        EXPECT_EQ(text(ids[i], "fParentAssetID"), QString());
    }
    EXPECT_EQ(text(ids[0], "fAssetType"), QStringLiteral("1"));
    // A list gone stale (one of them no longer attached) detaches nothing.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fAssetType = '2', fParentAssetID = ? WHERE fAssetId = ?"),
                          {ids[0], ids[1]}));
    // One asset has been attached again while the other is free since the first call. The wrong
    // entry must hold back the right one too.
    EXPECT_FALSE(SaveDetach(db(), ids[0], {ids[1], ids[2]}, &error));
    EXPECT_EQ(text(ids[1], "fAssetType"), QStringLiteral("2"));
}

// Runs a change through its two steps: ResolveFieldChange checks it and may rewrite it for the
// database, then SaveFieldChanges writes all changes to all listed assets.
TEST_P(AssetOperationsTest, FieldUpdateChecksChangesAndWritesEveryListedAsset)
{
    const QStringList all = plainAssets(120);
    ASSERT_EQ(all.size(), 120);
    // The target column and value start out as the displayed ones; resolving may replace them, as
    // it does for a keeper's name.
    const auto change = [](const char* column, const QVariant& value) {
        return FieldChange{QLatin1String(column), QStringLiteral("属性"), value.toString(), QLatin1String(column), value};
    };
    // Refused when added.
    for (const char* column : {"fBarCode", "fStyleName", "fAssetId"}) {
        FieldChange c = change(column, QStringLiteral("x"));
        EXPECT_FALSE(ResolveFieldChange(db(), c).isEmpty()) << column;
    }
    FieldChange unknownKeeper = change("fKeeperName", QStringLiteral("没有这个人"));
    EXPECT_FALSE(ResolveFieldChange(db(), unknownKeeper).isEmpty());
    FieldChange badDate = change("fOrderDate", QStringLiteral("yesterday"));
    EXPECT_FALSE(ResolveFieldChange(db(), badDate).isEmpty());
    // A life is whole years.
    for (const char* years : {"2.5", "", "abc", "40000"}) {
        FieldChange c = change("fFixYears", QLatin1String(years));
        EXPECT_FALSE(ResolveFieldChange(db(), c).isEmpty()) << years;
    }
    // A keeper name becomes the keeper's id.
    const QString keeperId = db().scalar(QStringLiteral("SELECT fKeepId FROM tKeeper") + db().dialect().limit(1)).toString();
    const QString keeperName = db().scalar(QStringLiteral("SELECT fKeeperName FROM tKeeper WHERE fKeepId = ?"), {keeperId}).toString();
    FieldChange keeper = change("fKeeperName", keeperName);
    ASSERT_EQ(ResolveFieldChange(db(), keeper), QString());
    // Resolving redirects the change from the displayed name to the column that stores the id. The
    // comparison ignores upper and lower case, which SQL does for such column names too.
    EXPECT_EQ(keeper.updateFieldName.toLower(), QStringLiteral("fkeeperid"));
    EXPECT_EQ(keeper.updateValue.toString(), keeperId);

    // 120 listed, one removed; two changes of one column: the later wins; years change the monthly amount.
    QStringList visible = all;
    // The asset is taken from the middle of the list, so the ones before and after it must still
    // be written.
    const QString removed = visible.takeAt(60);
    const QString removedRemark = text(removed, "fRemark");
    std::vector<FieldChange> changes{change("fRemark", QStringLiteral("first")), change("fRemark", QStringLiteral("second")),
                                     keeper, change("fFixYears", 3)};
    // Each change has to be resolved before saving, since that is what fills in the column and
    // value to store.
    for (FieldChange& c : changes)
        ASSERT_EQ(ResolveFieldChange(db(), c), QString());
    setValues(visible[0], "3000", "100", "2900");
    QString error;
    ASSERT_TRUE(SaveFieldChanges(db(), visible, changes, &error)) << error.toStdString();
    // The count runs over the whole table, so it would also show an asset written without being
    // listed.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fRemark = 'second'")).toInt(), 119);
    EXPECT_EQ(text(removed, "fRemark"), removedRemark);
    EXPECT_EQ(text(visible[5], "fKeeperId"), keeperId);
    EXPECT_EQ(text(visible[0], "fMonths").toInt(), 36);
    EXPECT_EQ(cents(visible[0], "fMonthDepreciation"), 7917);   // 0.95 x 3000 / 36 = 79.1666...
    // The shorter life changes the months and the monthly amount, while the net value stays at
    // 2900.00.
    EXPECT_EQ(cents(visible[0], "fNAV"), 290000);
    // With no asset listed there is nothing to write, which is reported as an error and not as a
    // success.
    EXPECT_FALSE(SaveFieldChanges(db(), {}, changes, &error));
    EXPECT_EQ(error, QStringLiteral("无数据可供保存！"));
}

// Gives two of three assets common values and serial numbers of their own. The third is left out
// of the rows to show that only listed assets are written.
TEST_P(AssetOperationsTest, AddBatchWritesCommonValuesAndRecomputesTheMonthlyAmount)
{
    const QStringList ids = plainAssets(3);
    for (const QString& id : ids)
        setValues(id, "1200", "20", "1100");
    const QString style = text(ids[0], "fStyleId");
    AddBatchValues v{style, QStringLiteral("打印机"), QStringLiteral("2400"), QStringLiteral("0.05"), QStringLiteral("5"),
                     QStringLiteral("2024-03-05"), text(ids[0], "fStoreSiteId"), text(ids[0], "fDepartId")};
    std::vector<AddBatchRow> rows{{ids[0], QStringLiteral("S1"), QStringLiteral("r1")},
                                  {ids[1], QStringLiteral("S2"), QStringLiteral("r2")}};
    QString error;
    // With these two flags the serial numbers of the rows are stored and their remarks are not, so
    // the remark stays empty although the rows carry r1 and r2.
    ASSERT_TRUE(SaveAddBatch(db(), v, rows, true, false, &error)) << error.toStdString();
    EXPECT_EQ(cents(ids[1], "fMoney"), 240000);
    EXPECT_EQ(cents(ids[1], "fMonthDepreciation"), 3800);  // 0.95 x 2400 / 60
    // The net value keeps its 1100.00; it is not worked out again from the new purchase amount of
    // 2400.
    EXPECT_EQ(cents(ids[1], "fNAV"), 110000);
    EXPECT_EQ(text(ids[1], "fSerial"), QStringLiteral("S2"));
    EXPECT_EQ(text(ids[1], "fRemark"), QString());
    EXPECT_EQ(text(ids[1], "fOrderDate").left(10), QStringLiteral("2024-03-05"));
    EXPECT_EQ(cents(ids[2], "fMoney"), 120000);
    // Month 13 does not exist. The amount is changed along with it, so a partial write would show
    // as 1.00 in place of 2400.00.
    v.orderDate = QStringLiteral("2024-13-45");
    v.money = QStringLiteral("1");
    EXPECT_FALSE(SaveAddBatch(db(), v, rows, true, true, &error));
    EXPECT_EQ(cents(ids[0], "fMoney"), 240000);
}

// The split, the field update and the add-batch correction charge a residual
// rate of many digits as it is stored: 1,000,000 at 0.03333333 over five years
// is (1 - 0.03333333) x 1,000,000 / 60 = 16111.11 a month, which sixty months
// keep within the depreciable 966666.67.
TEST_P(AssetOperationsTest, EveryBatchWriterChargesTheRateWithEveryDigit)
{
    const QStringList ids = plainAssets(3);
    ASSERT_EQ(ids.size(), 3);
    // The net value is the depreciable part of the doubled amount: 2,000,000 less 66,666.66 at
    // this rate.
    for (const QString& id : ids)
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = ?, fTotalDepreciation = 0, fNAV = ?, "
                                             "fRemain = ?, fFixYears = 5, fRemark = '' WHERE fAssetId = ?"),
                              {QStringLiteral("2000000"), QStringLiteral("1933333.34"), 0.03333333, id}));
    QString error;
    // Two equal parts bring each asset to the 1,000,000 of the example. A rate cut to 0.0333 would
    // give 966,700 / 60 = 16111.67, so the expected cents reveal lost digits.
    SplitRequest split{ids[0], QStringLiteral("2000000"), {}};
    for (int k = 1; k <= 2; ++k)
        split.parts.push_back({QStringLiteral("part %1").arg(k), styleName(ids[0]), QStringLiteral("1000000")});
    OperationResult made;
    ASSERT_TRUE(SaveSplit(db(), split, &made, &error)) << error.toStdString();
    ASSERT_EQ(made.newIds.size(), 1);
    EXPECT_EQ(cents(ids[0], "fMonthDepreciation"), 1611111);
    EXPECT_EQ(cents(made.newIds[0], "fMonthDepreciation"), 1611111);

    // The life is first set to 3 years, so the change to 5 is a real one and the monthly amount
    // has to be worked out again.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fMoney = 1000000, fFixYears = 3 WHERE fAssetId = ?"),
                          {ids[1]}));
    FieldChange years{QStringLiteral("fFixYears"), QStringLiteral("属性"), QStringLiteral("5"), QStringLiteral("fFixYears"), 5};
    ASSERT_EQ(ResolveFieldChange(db(), years), QString());
    ASSERT_TRUE(SaveFieldChanges(db(), {ids[1]}, {years}, &error)) << error.toStdString();
    EXPECT_EQ(cents(ids[1], "fMonthDepreciation"), 1611111);

    const AddBatchValues v{text(ids[2], "fStyleId"), QStringLiteral("打印机"), QStringLiteral("1000000"),
                           QStringLiteral("0.03333333"), QStringLiteral("5"), QStringLiteral("2024-03-05"),
                           text(ids[2], "fStoreSiteId"), text(ids[2], "fDepartId")};
    // Neither flag is set here, since only the common values matter for the monthly amount.
    ASSERT_TRUE(SaveAddBatch(db(), v, {{ids[2], QStringLiteral("S1"), QString()}}, false, false, &error))
        << error.toStdString();
    EXPECT_EQ(cents(ids[2], "fMonthDepreciation"), 1611111);
    // In cents, 60 x 1611111 = 96666660, which stays 7 below the depreciable 96666667.
    EXPECT_LE(60 * cents(ids[2], "fMonthDepreciation"), 96666667);
}

// Barcodes are matched without surrounding blanks on either side, and a later line for the same
// barcode replaces an earlier one. The result counts fillings and not rows: x goes to two rows, y
// to one and z to two, which makes 5, and the unknown barcode adds nothing.
TEST(AddBatchSheet, SerialsGoToEveryRowOfTheBarcode)
{
    QStringList serials{QString(), QString(), QString()};
    const int filled = ApplySerialSheet({{QStringLiteral(" A1 "), QStringLiteral("x")}, {QStringLiteral("B2"), QStringLiteral("y")},
                                         {QStringLiteral("A1"), QStringLiteral("z")}, {QStringLiteral("none"), QStringLiteral("w")}},
                                        {QStringLiteral("A1"), QStringLiteral("B2 "), QStringLiteral("A1")}, serials);
    EXPECT_EQ(serials, (QStringList{QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("z")}));
    EXPECT_EQ(filled, 5);
}

TEMVORA_INSTANTIATE_DB_TEST(AssetOperationsTest);
