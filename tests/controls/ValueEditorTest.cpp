// The button text box and the multi-mode value editor: the face shown for each
// mode, what each face reads and writes, Reset, the key hook and enabling.
#include "controls/ControlSupport.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclButtonTextBox.h"
#include "controls/uclMultiState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace temvora {
namespace {

// Every TEST_F gets a new editor, already on screen and with a filled list, so no choice or text
// carries over from one test to the next.
class ValueEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zero-based places 0, 1 and 2. Tests below rely on this order: they expect index 2 for
        // the third entry, 1 for the second, and a count of 3.
        editor.inPPCombobox->addItems({"正常", "维修", "报废"});
        // A child widget reports isVisible() as false until its window is shown, so the face
        // checks would fail on a hidden editor.
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
    uclMultiState editor;
};

TEST_F(ValueEditorTest, EachModeShowsOneFace)
{
    struct Case {
        int mode;
        QWidget* face;
    };
    // 5 and -1 have no face of their own and fall back to the text face, yet DisplayMode() still
    // reports the number that was set.
    const Case cases[] = {
        {0, editor.textFace()}, {1, editor.listFace()}, {2, editor.dateFace()},
        {3, editor.buttonFace()}, {5, editor.textFace()}, {-1, editor.textFace()},
    };
    // One editor goes through all the modes, so each switch must also hide the face that the mode
    // before it had shown.
    for (const Case& c : cases) {
        editor.setDisplayMode(c.mode);
        EXPECT_EQ(editor.DisplayMode(), c.mode);
        for (QWidget* face : {static_cast<QWidget*>(editor.textFace()), static_cast<QWidget*>(editor.listFace()),
                              static_cast<QWidget*>(editor.dateFace()), static_cast<QWidget*>(editor.buttonFace())})
            EXPECT_EQ(face->isVisible(), face == c.face) << "mode " << c.mode << " " << face->objectName().toStdString();
        EXPECT_FALSE(editor.idBox()->isVisible());
    }
}

TEST_F(ValueEditorTest, EachFaceReadsAndWritesItsOwnValues)
{
    // The id is written before the name because both can act on the same face: in list mode the
    // later write decides the choice.
    struct Case {
        int mode;
        QString writeId, writeName;    // written in this order, id first
        QString readId, readName;
    };
    const Case cases[] = {
        {0, "K01", QStringLiteral("张三"), "K01", QStringLiteral("张三")},
        {1, "", QStringLiteral("维修"), "", QStringLiteral("维修")},
        {1, QStringLiteral("报废"), "", "", ""},                 // the name write clears the id's choice
        {1, "", QStringLiteral("丢失"), "", ""},                  // no such entry: no choice
        {2, "", "2024-3-8", "", "2024-3-8"},
        {3, "D001", QStringLiteral("财务部"), "D001", QStringLiteral("财务部")},
        {5, "x", "y", "", ""},
    };
    for (const Case& c : cases) {
        editor.setDisplayMode(c.mode);
        editor.setTextID(c.writeId);
        editor.setTextName(c.writeName);
        EXPECT_EQ(editor.TextID(), c.readId) << "mode " << c.mode;
        EXPECT_EQ(editor.TextName(), c.readName) << "mode " << c.mode;
        // The last written values are kept as given, even where the face cannot hold them. Mode 5
        // reads back two empty texts after "x" and "y", but these two still return "x" and "y".
        EXPECT_EQ(editor.lastTextID(), c.writeId);
        EXPECT_EQ(editor.lastTextName(), c.writeName);
    }
}

// In list mode the id is only another way to pick an entry by its text. The choice is read back
// through TextName or ListIndex, while TextID stays empty.
TEST_F(ValueEditorTest, TheListFaceChoosesByIdAsByName)
{
    editor.setDisplayMode(uclMultiState::ListMode);
    editor.setTextID(QStringLiteral("报废"));
    EXPECT_EQ(editor.ListIndex(), 2);
    EXPECT_EQ(editor.TextName(), QStringLiteral("报废"));
    EXPECT_EQ(editor.TextID(), QString());
}

// No name is written here, so the text can only have come from the id. It is kept as written,
// without padding to 2024-01-05, and is read back as the name.
TEST_F(ValueEditorTest, TheDateFaceTakesTheIdAsItsText)
{
    editor.setDisplayMode(uclMultiState::DateMode);
    editor.setTextID("2024-1-5");
    EXPECT_EQ(editor.dateFace()->text(), "2024-1-5");
    EXPECT_EQ(editor.TextID(), QString());
    EXPECT_EQ(editor.TextName(), "2024-1-5");
}

TEST_F(ValueEditorTest, TheButtonFaceShowsOnlyTheName)
{
    editor.setDisplayMode(uclMultiState::ButtonMode);
    editor.setTextID("D001");
    editor.setTextName(QStringLiteral("财务部"));
    EXPECT_EQ(editor.buttonFace()->nameBox()->text(), QStringLiteral("财务部"));
    EXPECT_FALSE(editor.buttonFace()->idBox()->isVisible());
    EXPECT_FALSE(editor.buttonFace()->nameBox()->isEnabled()); // picked, never typed
    // The spy must exist before the click, as it counts only the signals sent after it is made.
    QSignalSpy clicks(&editor, &uclMultiState::ButtonClick);
    QTest::mouseClick(editor.buttonFace()->searchButton(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

// Switching only changes which face is shown. Each one holds its own content, so a value written
// in mode 0 is still there after modes 1 and 2 were used.
TEST_F(ValueEditorTest, SwitchingModesKeepsEachFacesContent)
{
    editor.setDisplayMode(0);
    editor.setTextName(QStringLiteral("笔记本"));
    editor.setDisplayMode(1);
    editor.setTextName(QStringLiteral("正常"));
    editor.setDisplayMode(2);
    editor.setTextName("2024-6-1");
    editor.setDisplayMode(0);
    EXPECT_EQ(editor.TextName(), QStringLiteral("笔记本"));
    editor.setDisplayMode(1);
    EXPECT_EQ(editor.TextName(), QStringLiteral("正常"));
    editor.setDisplayMode(2);
    EXPECT_EQ(editor.TextName(), "2024-6-1");
}

TEST_F(ValueEditorTest, ResetClearsTheFacesButTheListOnlyWhenShown)
{
    editor.setDisplayMode(1);
    editor.setTextName(QStringLiteral("维修"));
    editor.setDisplayMode(3);
    editor.setTextID("D1");
    editor.setTextName("Dept");
    editor.setDisplayMode(2);
    editor.setTextName("2024-1-1");
    // The text face is made the shown one last, so that the first Reset runs while the list is
    // hidden and its choice of entry 1 has to survive.
    editor.setDisplayMode(0);
    editor.setTextID("X");
    editor.setTextName("Y");
    editor.TagID = "fDepartId";
    editor.TagName = "fDepartName";

    editor.Reset();
    EXPECT_EQ(editor.textFace()->text(), QString());
    EXPECT_EQ(editor.idBox()->text(), QString());
    EXPECT_EQ(editor.dateFace()->text(), QString());
    EXPECT_EQ(editor.buttonFace()->TextID(), QString());
    EXPECT_EQ(editor.buttonFace()->TextName(), QString());
    EXPECT_EQ(editor.TagID, QString());
    EXPECT_EQ(editor.TagName, QString());
    EXPECT_EQ(editor.ListIndex(), 1);                 // the text face was shown
    EXPECT_EQ(editor.inPPCombobox->count(), 3);

    // With the list shown, the same call drops the choice to -1 but keeps the three entries, which
    // the host filled in.
    editor.setDisplayMode(1);
    editor.Reset();
    EXPECT_EQ(editor.ListIndex(), -1);
    EXPECT_EQ(editor.inPPCombobox->count(), 3);
}

// An index outside the list is ignored rather than clearing the choice: 7 leaves 2 in place, and
// an empty list stays at -1 because even 0 has no entry.
TEST_F(ValueEditorTest, ListIndexPassesOverAnIndexTheListHasNot)
{
    editor.setListIndex(2);
    EXPECT_EQ(editor.ListIndex(), 2);
    editor.setListIndex(7);
    EXPECT_EQ(editor.ListIndex(), 2);
    uclMultiState empty;
    empty.setListIndex(0);
    EXPECT_EQ(empty.ListIndex(), -1);
}

TEST_F(ValueEditorTest, TheTextFaceOffersEachKeyToTheHostFirst)
{
    editor.setDisplayMode(0);
    QList<int> seen;
    // The key code comes by reference, and what the handler leaves in it is what gets typed. It is
    // recorded before being changed, so seen holds the keys as pressed.
    QObject::connect(&editor, &uclMultiState::TextKeypress, [&seen](int& keyAscii) {
        seen.append(keyAscii);
        if (keyAscii == 13 || keyAscii == 'x')
            keyAscii = 0;            // swallowed
        else if (keyAscii == 'a')
            keyAscii = 'A';          // typed as another character
    });
    QSignalSpy returns(editor.textFace(), &QLineEdit::returnPressed);
    editor.textFace()->setFocus();
    QTest::keyClicks(editor.textFace(), "abx1");
    QTest::keyClick(editor.textFace(), Qt::Key_Return);
    // Of "abx1", a becomes A, b and 1 pass, and x is dropped, which gives "Ab1". Return arrives as
    // 13 and is set to 0, so the line edit never emits returnPressed.
    EXPECT_EQ(seen, (QList<int>{'a', 'b', 'x', '1', 13}));
    EXPECT_EQ(editor.textFace()->text(), "Ab1");
    EXPECT_EQ(returns.count(), 0);
}

TEST(ButtonTextBox, EnabledGreysTheNameBoxAndTheButtonTogether)
{
    uclButtonTextBox box;
    // A new box starts in a mixed state: Enabled() is false although the button can be pressed.
    EXPECT_FALSE(box.Enabled());
    EXPECT_TRUE(box.searchButton()->isEnabled());
    // This call has to take effect even though Enabled() is already false; skipping it as no
    // change would leave the button active.
    box.setEnabled(false);
    EXPECT_FALSE(box.searchButton()->isEnabled());
    EXPECT_EQ(BoxBackground(box.nameBox()), BgrColor(0xE0E0E0));
    box.setEnabled(true);
    EXPECT_TRUE(box.Enabled());
    EXPECT_TRUE(box.searchButton()->isEnabled());
    EXPECT_EQ(BoxBackground(box.nameBox()), WindowColor());
}

TEST(ButtonTextBox, ValuesAppearanceAndTheKeyHook)
{
    uclButtonTextBox box;
    EXPECT_EQ(box.TextName(), QString());
    EXPECT_EQ(box.Appearance(), 1);
    box.setTextID("7");
    box.setTextName(QStringLiteral("七"));
    EXPECT_EQ(box.TextID(), "7");
    EXPECT_EQ(box.nameBox()->text(), QStringLiteral("七"));
    box.setAppearance(0);
    EXPECT_TRUE(box.searchButton()->autoRaise());
    EXPECT_EQ(box.height(), Twips(330));

    // A disabled name box takes no key events, so the hook could not fire without this.
    box.setEnabled(true);
    // No key has this code, so 13 afterwards proves that the handler ran.
    int last = -1;
    QObject::connect(&box, &uclButtonTextBox::TextKeypress, [&last](int& k) { last = k; });
    QTest::keyClick(box.nameBox(), Qt::Key_Return);
    EXPECT_EQ(last, 13);
}

} // namespace
} // namespace temvora
