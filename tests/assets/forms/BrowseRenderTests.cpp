// The summary, the tree browse and the view exchange in both languages into
// TEMVORA_RENDER_DIR, for a person to look at; without that variable there is
// nothing to do.
#include "BrowseSupport.h"

#include "assets/forms/frm_Bus_AssetsBrowse.h"
#include "assets/forms/frm_Bus_AssetsScan.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "basedata/CodeTreeFilter.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace temvora;

namespace {
// Adds nothing to the demonstration fixture; it gives these tests a suite name of their own, which
// the instantiation at the end refers to.
class BrowseRenderTest : public test::DemoBrowseTest {};
} // namespace

TEST_P(BrowseRenderTest, BothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // Runs on SQLite alone. The picture names carry the language but not the engine, so a run on
    // the second engine would write over the first one's files.
    if (!ready() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    CurrentUserId = QStringLiteral("admin");
    test::MessageRecorder boxes;
    // Waits 30 ms with the event loop running, so that pending layout and paint events are done
    // before the widget is grabbed. EXPECT lets the remaining pictures be written when one cannot
    // be saved.
    auto save = [&](QWidget& w, const QString& name) {
        QTest::qWait(30);
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name)));
    };
    for (const bool english : {false, true}) {
        // Both language settings are made before the forms of this round are constructed, as the
        // forms are built anew for each language.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        {
            // The block ends the life of this form before the next one is built, so one list
            // window exists at a time.
            frm_Bus_AssetsView view;
            view.show();
            QTest::mouseClick(view.imgSearch, Qt::LeftButton);
            // Ticked after the search, not before it, because a search ends multi-select mode and
            // would take the tick column out of the picture.
            view.chkMultiSelectMode->setChecked(true);
            save(view, QStringLiteral("browse-summary-%1.png").arg(lang));
            // Searched again twice in multi-select mode, then ticked again: the
            // barcodes and the other columns beside the one tick column.
            QTest::mouseClick(view.imgSearch, Qt::LeftButton);
            view.chkMultiSelectMode->setChecked(true);
            QTest::mouseClick(view.imgSearch, Qt::LeftButton);
            view.chkMultiSelectMode->setChecked(true);
            // Column 2 is the tick column in this mode, so this ticks the asset in row 2 and the
            // picture shows a ticked box among empty ones.
            view.fpSpread1->setText(2, 2, QStringLiteral("1"));
            save(view, QStringLiteral("browse-summary-searched-again-%1.png").arg(lang));
        }
        {
            frm_Bus_AssetsBrowse browse;
            browse.show();
            QTest::mouseClick(browse.treeFilter->option(1), Qt::LeftButton);
            save(browse, QStringLiteral("browse-tree-%1.png").arg(lang));
        }
        {
            frm_Bus_AssetsScan scan;
            scan.show();
            Recordset rs = db().query(QStringLiteral("SELECT fAssetId FROM tAssetsStock ORDER BY fAssetId"));
            QStringList ids;
            // Takes the first eight assets by id, or fewer if the table ends sooner; the ordering
            // keeps the picture the same from run to run.
            for (rs.moveFirst(); !rs.eof() && ids.size() < 8; rs.moveNext())
                ids << rs.text(0);
            scan.AddAssets(ids);
            save(scan, QStringLiteral("browse-scan-%1.png").arg(lang));
        }
    }
}

TEMVORA_INSTANTIATE_DB_TEST(BrowseRenderTest);
