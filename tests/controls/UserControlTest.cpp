// A form's relabelling does not walk into the shared controls it places: their
// own captions stay theirs until the host relabels them as user controls.
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclButtonTextBox.h"
#include "controls/uclKeeperSelect.h"
#include "controls/uclMultiState.h"
#include "controls/uclProgressBar.h"
#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"
#include "core/ResText.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace temvora;

TEST(UserControls, AreMarkedSoHostsDoNotWalkIntoThem)
{
    QWidget host;
    const std::vector<QWidget*> controls = {
        new uclKeeperSelect(&host),     new TAVIXuclDataSelect(&host), new uclButtonTextBox(&host),
        new uclMultiState(&host),       new uclProgressBar(&host),     new uclProgressOnlyCaption(&host),
        new uclProgressWithCaption(&host),
    };
    for (QWidget* c : controls)
        EXPECT_TRUE(c->property(UserControlProperty).toBool()) << c->metaObject()->className();

    // A label inside a control keeps its text when the host form is relabelled.
    auto* inner = new QLabel(QStringLiteral("inner"), controls.back());
    inner->setProperty("Tag", QStringLiteral("[20229]"));
    ApplyLanguage(&host);
    EXPECT_EQ(inner->text(), QStringLiteral("inner"));
    ApplyLanguageToControl(controls.back());
    EXPECT_NE(inner->text(), QStringLiteral("inner"));
}
