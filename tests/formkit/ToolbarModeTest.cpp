// The toolbar mode table: which standard buttons each mode leaves usable.
#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// One row per mode: the keys view add update save cancel delete exit print excel
// checkin, "1" for enabled.
struct ModeRow {
    int mode;
    const char* enabled;
};

const char* const Keys[] = {"view", "add", "update", "save", "cancel", "delete", "exit", "print", "excel", "checkin"};

} // namespace

TEST(ToolbarMode, TableOfModes)
{
    const ModeRow rows[] = {
        {0, "1110011111"}, {1, "0001100000"}, {2, "0001100000"}, {3, "1110011111"},
        {4, "1110011111"}, {5, "1110011111"}, {7, "1110011111"},
        // modes outside the table leave only the buttons that change no record
        {6, "1000001111"}, {8, "1000001111"}, {-1, "1000001111"},
    };
    for (const ModeRow& row : rows) {
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(ToolbarKeyEnabled(row.mode, QLatin1String(Keys[k])), row.enabled[k] == '1')
                << "mode " << row.mode << " key " << Keys[k];
        }
    }
    EXPECT_FALSE(ToolbarKeyEnabled(0, QStringLiteral("renovate")));
    EXPECT_FALSE(ToolbarKeyEnabled(0, QStringLiteral("Add"))); // keys compare exactly
}

TEST(ToolbarMode, ButtonsAskForModes)
{
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("add")), 1);
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("update")), 2);
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("save")), 3);
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("cancel")), 4);
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("delete")), 5);
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("exit")), 6);
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("print")), -1);
    EXPECT_EQ(ModeOfToolbarKey(QStringLiteral("checkin")), -1);
}

TEST(ToolbarMode, SetsOnlyTheStandardButtonsPresent)
{
    QToolBar bar;
    // No "checkin", no "excel", and a button of the form's own.
    AddStandardButtons(&bar, {QStringLiteral("add"), QStringLiteral("update"), QStringLiteral("save"),
                              QStringLiteral("cancel"), QStringLiteral("delete"), QStringLiteral("exit")});
    QAction* own = AddToolbarButton(&bar, QStringLiteral("renovate"), QStringLiteral("刷新"), QStringLiteral("[30416]"));
    own->setEnabled(false);
    // A button that the rights have hidden.
    ToolbarButton(&bar, QStringLiteral("delete"))->setVisible(false);

    SetToolbarMode(&bar, ModeAdding);
    EXPECT_TRUE(ToolbarButton(&bar, QStringLiteral("save"))->isEnabled());
    EXPECT_TRUE(ToolbarButton(&bar, QStringLiteral("cancel"))->isEnabled());
    EXPECT_FALSE(ToolbarButton(&bar, QStringLiteral("add"))->isEnabled());
    EXPECT_FALSE(ToolbarButton(&bar, QStringLiteral("exit"))->isEnabled());

    SetToolbarMode(&bar, ModeSave);
    EXPECT_FALSE(ToolbarButton(&bar, QStringLiteral("save"))->isEnabled());
    EXPECT_FALSE(ToolbarButton(&bar, QStringLiteral("cancel"))->isEnabled());
    for (const char* k : {"add", "update", "exit"})
        EXPECT_TRUE(ToolbarButton(&bar, QLatin1String(k))->isEnabled()) << k;

    EXPECT_FALSE(own->isEnabled()); // not a standard key
    QAction* hidden = ToolbarButton(&bar, QStringLiteral("delete"));
    EXPECT_FALSE(hidden->isVisible()); // stays hidden
    hidden->setVisible(true);          // shown by the rights, it has the mode's state
    EXPECT_TRUE(hidden->isEnabled());
    EXPECT_EQ(ToolbarButton(&bar, QStringLiteral("excel")), nullptr);
    EXPECT_EQ(ToolbarButton(&bar, QStringLiteral("save"))->property("Tag").toString(), QStringLiteral("[30403]"));
    SetToolbarMode(nullptr, 0); // no toolbar: nothing to do
}
