// Renders the register's dialogs in both languages into TEMVORA_RENDER_DIR, for a
// person to look at; without that variable there is nothing to do.
#include "assets/frm_Bus_AssetStockPicView.h"
#include "assets/frm_bus_AssetNewMode.h"
#include "core/Globals.h"
#include "core/ResText.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace temvora {
namespace {

// Builds each dialog, shows it and saves a grab of the window as a PNG whose name ends in zh or
// en. The language is shared state held in two places, IsEnglish and the run language, so both are
// set before a dialog is constructed. The checks cover only that the window gets exposed and its
// picture is written; how it looks is left to the viewer.
TEST(AssetFormRenders, BothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    const bool wasEnglish = IsEnglish;
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        {
            frm_bus_AssetNewMode dialog;
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_TRUE(dialog.grab().save(QDir(dir).filePath(QStringLiteral("addmode-%1.png").arg(lang))));
        }
        {
            frm_Bus_AssetStockPicView viewer;
            // A plain filled picture is enough for the viewer, so no stored asset or database is
            // needed here.
            QImage picture(240, 160, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            viewer.setPicture(picture);
            viewer.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
            EXPECT_TRUE(viewer.grab().save(QDir(dir).filePath(QStringLiteral("picview-%1.png").arg(lang))));
        }
    }
    IsEnglish = wasEnglish;
    SetRunLanguage(wasEnglish ? UiLanguage::English : UiLanguage::Chinese);
}

} // namespace
} // namespace temvora
