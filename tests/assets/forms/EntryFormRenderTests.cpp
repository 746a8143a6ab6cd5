// Renders the asset entry form, each tab and each mode, in both languages into
// TEMVORA_RENDER_DIR, for a person to look at; without that variable there is
// nothing to do.
#include "EntryFormFixture.h"

#include "core/ResText.h"

#include <QDir>
#include <QTabWidget>

namespace temvora::test {
namespace {

// Walks the entry form through adding, saving, a batch, viewing and editing, and grabs a picture
// at each stop. Both languages run in turn on one database, and the asset saved in a pass is the
// one that pass opens again to view and edit.
class EntryFormRenders : public EntryFormTest { };

TEST_P(EntryFormRenders, EveryTabAndModeInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    if (dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set (renders run on SQLite)";
    const bool wasEnglish = IsEnglish;
    auto save = [&](QWidget* w, const QString& name) {
        // Lets pending layout and paint events run first, so the picture shows the current state.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    };
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        QString savedId;
        {
            auto form = open(1);
            fillEntry(*form);
            save(form.get(), QStringLiteral("entry-add-%1").arg(lang));
            // Confirms the saved message and declines to go on adding, which keeps the saved asset
            // on screen for the next picture.
            boxes.answers = {MsgResult::Ok, MsgResult::No};
            ASSERT_TRUE(form->OprationIt(3));
            savedId = text(form.get(), "txtfAssetId");
            save(form.get(), QStringLiteral("entry-saved-%1").arg(lang));
        }
        {
            auto form = open(1, {}, 3, false, true);
            fillEntry(*form);
            save(form.get(), QStringLiteral("entry-batch-tab0-%1").arg(lang));
            for (int tab = 1; tab <= 3; ++tab) {
                form->stepNext();
                // Attached on tab 1, before the step to tab 2, so that the barcode grid is built
                // with a column for it.
                if (tab == 1)
                    attach(*form, QStringLiteral("Dock"));
                save(form.get(), QStringLiteral("entry-batch-tab%1-%2").arg(tab).arg(lang));
            }
        }
        {
            auto form = open(2, savedId, 0, true);
            save(form.get(), QStringLiteral("entry-view-%1").arg(lang));
            form->stepNext();
            save(form.get(), QStringLiteral("entry-view-tab1-%1").arg(lang));
        }
        {
            auto form = open(2, savedId);
            // Larger than the size open() sets, to show how the layout stretches.
            form->resize(1600, 1000);
            save(form.get(), QStringLiteral("entry-edit-large-%1").arg(lang));
        }
    }
    IsEnglish = wasEnglish;
    SetRunLanguage(wasEnglish ? UiLanguage::English : UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(EntryFormRenders);

} // namespace
} // namespace temvora::test
