// The demonstration register as the asset forms meet it: assets with attached
// rows, names, extension values and pictures that load into cache files.
#include "register/AssetCollection.h"

#include "MessageRecorder.h"
#include "TestDb.h"

#include <QFile>
#include <QImage>

using namespace temvora;

// Selecting the Demo kind here matters because the test below inserts nothing and relies on rows
// that the demonstration register already holds.
class SampleRegisterTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

TEST_P(SampleRegisterTest, AssetsLoadWithTheirPartsNamesAttributesAndPictures)
{
    // The asset is found by its properties rather than by a fixed id. With the ascending order,
    // the scalar is the lowest id that has both a picture and at least one row naming it as
    // parent.
    const QString withParts = db().scalar(QStringLiteral(
        "SELECT p.fAssetId FROM tAssetsStock p WHERE p.fPicture IS NOT NULL AND EXISTS (SELECT 1 FROM tAssetsStock c "
        "WHERE c.fParentAssetID = p.fAssetId) ORDER BY p.fAssetId")).toString();
    ASSERT_FALSE(withParts.isEmpty()) << "a pictured asset with attached assets or components";
    const int pictured = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fPicture IS NOT NULL")).toInt();
    const int mains = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fAssetType = '1'")).toInt();
    // The division is on integers, so 104 main assets would need at least 21 pictures. The upper
    // bound keeps some assets without one.
    EXPECT_GT(pictured, mains / 5);
    EXPECT_LT(pictured, mains);
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fPicture2 IS NOT NULL")).toInt(), 0);

    test::MessageRecorder boxes;
    cls_Bus_AssetsStock assets;
    ASSERT_TRUE(assets.PowerLoadMe(withParts));
    // Items count from 1: the asset itself comes first, then its attached rows, which the EXISTS
    // clause above guarantees.
    ASSERT_GE(assets.Count(), 2);
    const AssetRecordPtr main = assets.Item(1);
    EXPECT_FALSE(main->dfStyleName.isEmpty());
    EXPECT_FALSE(main->dfDepartName.isEmpty());
    EXPECT_FALSE(main->dfKeeperName.isEmpty());
    // The field holds a file path, and QImage stays null if that file is absent or cannot be
    // decoded.
    QImage picture(main->dfPicture);
    EXPECT_FALSE(picture.isNull()) << main->dfPicture.toStdString();
    for (int i = 2; i <= assets.Count(); ++i)
        EXPECT_EQ(assets.Item(i)->dfParentAssetID, withParts);
    EXPECT_EQ(boxes.count(), 0);

    // Categories with extension labels, and assets holding values in those slots.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tStyleExtendDscp")).toInt(), 0);
    // A NULL slot is not counted either, because comparing NULL with '' is not true in SQL.
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fExtend01 <> ''")).toInt(), 0);
}

TEMVORA_INSTANTIATE_DB_TEST(SampleRegisterTest);
