// Renders the attached-asset dialog, the attached-assets page and the picture
// frame in both languages into TEMVORA_RENDER_DIR, for a person to look at;
// without that variable there is nothing to do.
#include "AttachTestDb.h"
#include "assets/forms/AssetPicturesTab.h"
#include "assets/forms/AttachedAssetsTab.h"
#include "assets/forms/frm_Bus_AssetsStock.h"
#include "register/AssetCollection.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// For each of the two languages the test builds the widgets anew, fills them with records made in
// memory and a generated JPG, shows them, waits until they are exposed and saves a grab as a PNG
// named after the language. It checks that a window appeared and that the image was saved, and
// compares no pixels. The language and the NAV switch are globals, so they are set before a widget
// is constructed and put back afterwards.
class AttachRenderTest : public test::AttachDbTest {};

TEST_P(AttachRenderTest, BothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // The file names carry the language but not the engine, so a run on a second engine would
    // write the same files again.
    if (dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    QDir().mkpath(dir);
    const QString jpg = QDir(home()).filePath(QStringLiteral("p.jpg"));
    {
        // The inner scope closes the file, so its bytes are on disk before the dialog and the
        // picture frame load it.
        QFile file(jpg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::JpegBytes(Qt::darkCyan, 200, 150));
    }
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        {
            frm_Bus_AssetsStock dialog;
            dialog.inoutPPclsPro = NewAssetRecord();
            dialog.inoutPPclsPro->dfModSpec = QStringLiteral("扩展坞");
            dialog.inoutPPclsPro->dfPicture = jpg;
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_TRUE(dialog.grab().save(QDir(dir).filePath(QStringLiteral("attach-dialog-%1.png").arg(lang))));
        }
        {
            // Only the batch dialog is drawn with this switch on; it goes off again below because
            // the next pass reuses the global for the plain dialog.
            SystemSettings.UseNAV = true;
            frm_Bus_AssetsStock dialog;
            dialog.inoutPPclsPro = NewAssetRecord();
            dialog.inPPIsMultiAdd = true;
            dialog.inPPMultiAddNum = 5;
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_TRUE(dialog.grab().save(QDir(dir).filePath(QStringLiteral("attach-dialog-batch-%1.png").arg(lang))));
            SystemSettings.UseNAV = false;
        }
        {
            cls_Bus_AssetsStock assets;
            for (const auto& [name, money] : {std::pair{"服务器", 50000.0}, std::pair{"打印机", 1200.5},
                                              std::pair{"扫描仪", 799.5}}) {
                AssetRecordPtr r = NewAssetRecord();
                r->dfModSpec = QString::fromUtf8(name);
                r->dfStyleName = QStringLiteral("计算机");
                r->dfStoreSiteName = QStringLiteral("三楼机房");
                r->dfMoney = Money::fromDouble(money);
                r->dfAssetType = QStringLiteral("2");
                assets.Add(r);
            }
            // The page keeps a pointer to the collection. Declared after it, the page is destroyed
            // first.
            AttachedAssetsTab tab;
            tab.setCollection(&assets);
            tab.resize(900, 360);
            tab.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
            EXPECT_TRUE(tab.grab().save(QDir(dir).filePath(QStringLiteral("attach-tab-%1.png").arg(lang))));
        }
        {
            AssetPicturesTab pictures(AssetPicturesTab::Host::EntryForm);
            pictures.loadFile(jpg);
            pictures.resize(420, 260);
            pictures.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&pictures));
            EXPECT_TRUE(pictures.grab().save(QDir(dir).filePath(QStringLiteral("attach-pictures-%1.png").arg(lang))));
        }
    }
    // The loop ends in English, so the values set by the fixture are restored here.
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(AttachRenderTest);

} // namespace
