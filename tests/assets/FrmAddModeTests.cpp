// The add-mode dialog offscreen: the count it hands to the entry form, the count
// box's enabling, Enter and the keys, and that cancelling opens nothing.
#include "MessageRecorder.h"
#include "assets/frm_bus_AssetNewMode.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace temvora {
namespace {

// Drives the add-mode dialog through simulated clicks and keys and checks what it hands on. The
// fixture swaps in an opener that records each AssetEntryRequest, so confirming adds an entry to
// opened and no entry form appears. The tests built on it read that list after the dialog has been
// confirmed or cancelled. Two tests do without the fixture: the one for the text-to-count
// conversion, and the last, which needs no opener to be set.
class AddModeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setter returns the opener it replaces, which is kept for TearDown.
        previous_ = SetAssetEntryOpener([this](const AssetEntryRequest& r, QWidget*) { opened.push_back(r); });
    }
    // The recording lambda holds this fixture's pointer, and the fixture is destroyed after its
    // test, so the former opener has to go back first.
    void TearDown() override { SetAssetEntryOpener(previous_); }

    std::vector<AssetEntryRequest> opened;

private:
    AssetEntryOpener previous_;
};

TEST(AddCountFromText, ReadsLeadingNumberRoundsHalfEvenAndHolds16Bits)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and .5 gives 0. Reading stops at the
    // first character that cannot continue the number, so 1.5x is read as 1.5 and rounds to 2, and
    // 4e is read as 4. Values beyond 16 bits stop at the limit, as 99999 does at 32767.
    const std::pair<const char*, int> cases[] = {
        {"2", 2},       {"2.5", 2},      {"3.5", 4},    {"12abc", 12},     {"abc", 0},
        {"", 0},        {"  7", 7},      {"-3", -3},    {"1e2", 100},      {"4e", 4},
        {"99999", 32767}, {"-99999", -32768}, {".5", 0}, {"1.5x", 2},     {"+6", 6},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AddCountFromText(QString::fromUtf8(text)), expected) << text;
}

TEST_F(AddModeDialog, OpensWithSingleEntryAndDisabledCount)
{
    frm_bus_AssetNewMode dialog;
    EXPECT_TRUE(dialog.optAddType(0)->isChecked());
    EXPECT_EQ(dialog.txtfNumber()->text(), QStringLiteral("2"));
    EXPECT_FALSE(dialog.txtfNumber()->isEnabled());
    QTest::mouseClick(dialog.optAddType(1), Qt::LeftButton);
    EXPECT_TRUE(dialog.txtfNumber()->isEnabled());
    QTest::mouseClick(dialog.optAddType(0), Qt::LeftButton);
    EXPECT_FALSE(dialog.txtfNumber()->isEnabled());
}

TEST_F(AddModeDialog, ConfirmHandsOverCount)
{
    struct Case {
        bool batch;
        const char* typed; // nullptr: the box is left as it opened
        int count;
    } cases[] = {
        {false, "57", 1}, {true, nullptr, 2}, {true, "2.5", 2}, {true, "3.5", 4},
        {true, "12ab", 12}, {true, "", 0},     {true, "1", 1},   {true, "-4", -4},
    };
    for (const Case& c : cases) {
        // The list is shared by all cases, so it is emptied for the size check below to count this
        // case's request alone.
        opened.clear();
        frm_bus_AssetNewMode dialog;
        dialog.show();
        if (c.batch)
            QTest::mouseClick(dialog.optAddType(1), Qt::LeftButton);
        if (c.typed) {
            // A disabled box ignores key events, so it is enabled for the typing and then set back
            // to what the mode calls for. In the first case this leaves 57 in the box under single
            // entry, and the count handed over must still be 1.
            dialog.txtfNumber()->setEnabled(true);
            dialog.txtfNumber()->clear();
            QTest::keyClicks(dialog.txtfNumber(), QString::fromUtf8(c.typed));
            dialog.txtfNumber()->setEnabled(c.batch);
        }
        QTest::mouseClick(dialog.imgEnter(), Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1u) << (c.typed ? c.typed : "(as opened)");
        EXPECT_EQ(opened[0].formOprClass, 1);
        EXPECT_EQ(opened[0].addNum, c.count) << (c.typed ? c.typed : "(as opened)");
        EXPECT_EQ(opened[0].batch, c.batch);
        EXPECT_FALSE(dialog.isVisible()) << "the dialog closes before the entry form opens";
    }
}

TEST_F(AddModeDialog, EnterInCountBoxConfirmsElsewhereMovesOn)
{
    frm_bus_AssetNewMode dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    dialog.optAddType(0)->setFocus();
    QTest::keyClick(dialog.optAddType(0), Qt::Key_Return);
    EXPECT_TRUE(opened.empty()) << "Enter on an option only moves the focus";
    EXPECT_TRUE(dialog.isVisible());

    QTest::mouseClick(dialog.optAddType(1), Qt::LeftButton);
    dialog.txtfNumber()->setFocus();
    // The box opens holding 2; with it selected, the typed 5 replaces it instead of joining it.
    dialog.txtfNumber()->selectAll();
    QTest::keyClicks(dialog.txtfNumber(), QStringLiteral("5"));
    QTest::keyClick(dialog.txtfNumber(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].addNum, 5);
    EXPECT_TRUE(opened[0].batch);
}

TEST_F(AddModeDialog, CountBoxHoldsTenCharacters)
{
    frm_bus_AssetNewMode dialog;
    dialog.show();
    QTest::mouseClick(dialog.optAddType(1), Qt::LeftButton);
    // The preset 2 would take one of the ten places. From an empty box, twelve typed digits lose
    // the last two.
    dialog.txtfNumber()->clear();
    QTest::keyClicks(dialog.txtfNumber(), QStringLiteral("123456789012"));
    EXPECT_EQ(dialog.txtfNumber()->text(), QStringLiteral("1234567890"));
}

TEST_F(AddModeDialog, CancelEscapeAndCloseBoxOpenNothing)
{
    {
        frm_bus_AssetNewMode dialog;
        dialog.show();
        QTest::mouseClick(dialog.imgCancel(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    // Esc closes the dialog wherever the focus is, the count box included.
    for (bool inCountBox : {false, true}) {
        frm_bus_AssetNewMode dialog;
        dialog.show();
        QTest::mouseClick(dialog.optAddType(1), Qt::LeftButton);
        // The second round sends the key to the count box, which has to let it through to the
        // dialog.
        QTest::keyClick(inCountBox ? static_cast<QWidget*>(dialog.txtfNumber()) : &dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << inCountBox;
    }
    {
        frm_bus_AssetNewMode dialog;
        dialog.show();
        dialog.close();
        EXPECT_FALSE(dialog.isVisible());
    }
    // One check covers all four dialogs above, since the list is not cleared between them.
    EXPECT_TRUE(opened.empty());
}

TEST(AddModeDialogWithoutEntryForm, ConfirmStaysDisabled)
{
    frm_bus_AssetNewMode dialog;
    EXPECT_FALSE(dialog.imgEnter()->isEnabled());
}

} // namespace
} // namespace temvora
