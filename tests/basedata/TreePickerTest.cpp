// The tree pickers and the pickers with a button, driven through their widgets:
// preselection, the three ways a picker ends, the category rules, and what a
// picker does with an unknown preset or an unreadable table.
#include "TreeRows.h"
#include "basedata/CodeTreeView.h"
#include "basedata/TreeSelectButtons.h"
#include "basedata/frm_Bas_TreeSelect.h"
#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::TreeDbTest;

namespace {

// Unlike a real click this gives no sign when the button is disabled: triggering a disabled
// QAction does nothing and the picker stays open. Tests that need the button enabled check
// selectEnabled() themselves.
void press(frm_Bas_TreeSelect& picker, const char* key)
{
    QAction* button = ToolbarButton(picker.toolbar(), QString::fromLatin1(key));
    ASSERT_NE(button, nullptr);
    button->trigger();
}

// A user's double click starts with a single click, so that one is sent first. The point comes
// from the node's visible row, so its parents must be expanded.
void doubleClick(CodeTreeView* tree, const QString& key)
{
    QTreeWidgetItem* node = tree->findNode(key);
    ASSERT_NE(node, nullptr);
    const QPoint at = tree->visualItemRect(node).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Gives the tests a department D1 with two children, D2 and D3. The numbers 02 and 03 fix their
// order, which the test that goes down by one key relies on.
class TreePickerTest : public TreeDbTest {
protected:
    void SetUp() override
    {
        TreeDbTest::SetUp();
        // GTEST_SKIP in the base SetUp ends just that function; without this check the rows would
        // be added although the test is skipped.
        if (IsSkipped())
            return;
        addNode(TreeKind::Department, "D1", "总部", "A", "A.", "01");
        addNode(TreeKind::Department, "D2", "财务部", "D1", "A.D1.", "02");
        addNode(TreeKind::Department, "D3", "仓库", "D1", "A.D1.", "03");
    }
};

TEST_P(TreePickerTest, APresetNodeIsShownAndEachEndGivesItsResult)
{
    // One way to end the picker, with the end, id and name it must report. Exit, the close box and
    // Escape hand the preset back; cancel empties both values, so a caller can tell "keep" from
    // "clear".
    struct Case {
        const char* name;
        std::function<void(frm_Bas_TreeSelect&)> act;
        TreePickEnd end;
        QString id;
        QString name2;
    } cases[] = {
        {"exit keeps the preset", [](frm_Bas_TreeSelect& p) { press(p, "exit"); }, TreePickEnd::Exited, "D2", "财务部"},
        {"close box as exit", [](frm_Bas_TreeSelect& p) { p.close(); }, TreePickEnd::Exited, "D2", "财务部"},
        {"escape as exit", [](frm_Bas_TreeSelect& p) { QTest::keyClick(&p, Qt::Key_Escape); }, TreePickEnd::Exited,
         "D2", "财务部"},
        {"cancel clears", [](frm_Bas_TreeSelect& p) { press(p, "cancel"); }, TreePickEnd::Cancelled, "", ""},
        {"select another node by keys",
         [](frm_Bas_TreeSelect& p) {
             // The arrow key goes to the tree, so the tree takes the focus first. D3 is the
             // sibling right below the preset D2.
             p.tree()->setFocus();
             QTest::keyClick(p.tree(), Qt::Key_Down);
             press(p, "select");
         },
         TreePickEnd::Selected, "D3", "仓库"},
        {"double click", [](frm_Bas_TreeSelect& p) { doubleClick(p.tree(), "D3"); }, TreePickEnd::Selected, "D3", "仓库"},
        {"the name box's text is the name",
         [](frm_Bas_TreeSelect& p) {
             // The id comes from the node and the name from the box, so an edited name is returned
             // with D2's id.
             p.nameBox()->setText("改名");
             press(p, "select");
         },
         TreePickEnd::Selected, "D2", "改名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A picker ends with its case, so each case gets a new one that starts from the same
        // preset.
        frm_Bas_TreeSelect picker(TreeKind::Department, "D2", nullptr);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        EXPECT_EQ(picker.objectName(), "frm_Bas_DepartmentSelect");
        EXPECT_EQ(CodeTreeView::keyOf(picker.tree()->currentItem()), "D2");
        EXPECT_EQ(picker.numberBox()->text(), "02");
        EXPECT_EQ(picker.nameBox()->text(), "财务部");
        EXPECT_TRUE(picker.selectEnabled());
        c.act(picker);
        const TreePickResult r = picker.result();
        // The ends are compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(r.end), int(c.end));
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.name, c.name2);
    }
}

// By keyboard: the find text narrows the tree by name or pinyin initials and the
// first match becomes current; Enter, keypad Enter and Space choose it; a find
// that matches nothing leaves the root, which nothing chooses.
TEST_P(TreePickerTest, FoundAndChosenByKeyboard)
{
    // The find text matches the name itself or its pinyin initials, in either case: "CK" and "ck"
    // both find 仓库, "zb" finds 总部, and "财" is found as written. "x" fits none of the three.
    const struct {
        const char* find;
        std::function<void(frm_Bas_TreeSelect&)> keys;
        const char* current;      // "A": the root
        const char* hidden;       // a node the find leaves out ("" none)
        TreePickEnd end;          // Exited: still open, closed as "exit"
    } cases[] = {
        {"CK", [](frm_Bas_TreeSelect& p) { QTest::keyClick(p.findBox(), Qt::Key_Return); }, "D3", "D2",
         TreePickEnd::Selected},
        {"ck", [](frm_Bas_TreeSelect& p) { QTest::keyClick(p.findBox(), Qt::Key_Enter, Qt::KeypadModifier); }, "D3",
         "D2", TreePickEnd::Selected},
        {"财", [](frm_Bas_TreeSelect& p) { QTest::keyClick(p.tree(), Qt::Key_Space); }, "D2", "D3", TreePickEnd::Selected},
        {"zb", [](frm_Bas_TreeSelect& p) { QTest::keyClick(p.findBox(), Qt::Key_Return); }, "D1", "", TreePickEnd::Selected},
        {"x", [](frm_Bas_TreeSelect& p) { QTest::keyClick(p.findBox(), Qt::Key_Return); }, "A", "D1", TreePickEnd::Exited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        // The find text is given to the constructor, so the tree is already narrowed and its first
        // match current when the picker opens. The key in the case just confirms it.
        frm_Bas_TreeSelect picker(TreeKind::Department, QString(), nullptr, QString::fromUtf8(c.find));
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        EXPECT_EQ(picker.findBox()->text(), QString::fromUtf8(c.find));
        EXPECT_EQ(CodeTreeView::keyOf(picker.tree()->currentItem()), QLatin1String(c.current));
        // An empty entry means that no node is checked for being hidden.
        if (*c.hidden)
            EXPECT_TRUE(picker.tree()->findNode(QLatin1String(c.hidden))->isHidden());
        c.keys(picker);
        // For "x" the picker is still open here. Its result reads Exited before anything has ended
        // it, so the visibility check below is what shows that Enter did not close it.
        EXPECT_EQ(int(picker.result().end), int(c.end));
        EXPECT_EQ(picker.isVisible(), c.end == TreePickEnd::Exited);
        if (c.end == TreePickEnd::Selected)
            EXPECT_EQ(picker.result().id, QLatin1String(c.current));
    }
}

TEST_P(TreePickerTest, TypingInTheTreeFindsAndTheArrowsMoveThroughWhatIsLeft)
{
    frm_Bas_TreeSelect picker(TreeKind::Department, QString(), nullptr);
    picker.show();
    picker.activateWindow();
    // The test asks for the focus widget, which is set only while the window is active; being
    // exposed would not be enough.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    ASSERT_EQ(QApplication::focusWidget(), picker.tree());
    // The letter typed in the tree is not lost: the find box takes the focus and already holds the
    // "C".
    QTest::keyClicks(picker.tree(), QStringLiteral("C"));
    EXPECT_EQ(QApplication::focusWidget(), picker.findBox());
    EXPECT_EQ(picker.findBox()->text(), QStringLiteral("C"));
    const QString first = CodeTreeView::keyOf(picker.tree()->currentItem());
    // "C" starts the initials of both 财务部 and 仓库, so either child may come first. The test asks
    // just that the arrow then leads to the other one.
    ASSERT_TRUE(first == QLatin1String("D2") || first == QLatin1String("D3")) << first.toStdString();
    QTest::keyClick(picker.findBox(), Qt::Key_Down);
    const QString second = CodeTreeView::keyOf(picker.tree()->currentItem());
    EXPECT_NE(second, first);
    EXPECT_TRUE(second == QLatin1String("D2") || second == QLatin1String("D3")) << second.toStdString();
    EXPECT_EQ(QApplication::focusWidget(), picker.findBox()) << "the find box keeps the typing";
    // An empty find text brings the hidden nodes back.
    picker.findBox()->clear();
    EXPECT_FALSE(picker.tree()->findNode("D2")->isHidden());
    EXPECT_FALSE(picker.tree()->findNode("D3")->isHidden());
}

// The buttons are in the Tab chain after the boxes and carry access keys.
TEST_P(TreePickerTest, TabReachesTheButtonsAndTheirAccessKeysPressThem)
{
    frm_Bas_TreeSelect picker(TreeKind::Department, "D2", nullptr);
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    QStringList reached;
    // The focus moves with each Tab, so the key is sent to whatever widget has it now. Twelve
    // steps are enough to come past the boxes and to the three buttons.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Boxes and the tree are passed over. The text still holds the "&" that marks the access
        // key, so the captions below check the letter as well.
        if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()))
            reached << button->text();
    }
    EXPECT_TRUE(reached.contains(QStringLiteral("选择(&S)"))) << reached.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("不选(&N)")));
    EXPECT_TRUE(reached.contains(QStringLiteral("退出(&X)")));
    // The key goes to the tree, not to the button: the access key has to work wherever the focus
    // is in the window.
    QTest::keyClick(picker.tree(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.isVisible(); })); // the button's click shows first
    EXPECT_EQ(int(picker.result().end), int(TreePickEnd::Exited));
    EXPECT_EQ(picker.result().id, "D2");

    // The first picker has ended, so the other access key needs a new one.
    frm_Bas_TreeSelect again(TreeKind::Department, "D2", nullptr);
    again.show();
    again.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    QTest::keyClick(again.tree(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !again.isVisible(); }));
    EXPECT_EQ(int(again.result().end), int(TreePickEnd::Cancelled));
}

TEST_P(TreePickerTest, TheRootIsNeverChosen)
{
    frm_Bas_TreeSelect picker(TreeKind::Department, QString(), nullptr);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // Without a preset the root is current. It stands for the whole tree and is no department, so
    // the select button is disabled.
    EXPECT_EQ(picker.tree()->currentItem(), picker.tree()->rootNode());
    EXPECT_EQ(picker.tree()->rootNode()->text(0), "所有部门");
    EXPECT_FALSE(picker.selectEnabled());
    // The double click has to keep the same rule as the button; the picker stays open and still
    // needs an exit.
    doubleClick(picker.tree(), "A");
    EXPECT_TRUE(picker.isVisible());
    press(picker, "exit");
    EXPECT_EQ(int(picker.result().end), int(TreePickEnd::Exited));
    EXPECT_TRUE(picker.result().id.isEmpty());
    EXPECT_TRUE(picker.result().name.isEmpty());
}

TEST_P(TreePickerTest, UnknownPresetAndUnreadableTable)
{
    // An id that is not in the tree: the root is selected, nothing chosen, and
    // "exit" still hands the caller's id back (with no name to show for it).
    {
        // The tree is loaded in the constructor, so the picker can be checked and ended here
        // without being shown.
        frm_Bas_TreeSelect picker(TreeKind::Department, "GONE", nullptr);
        EXPECT_EQ(picker.tree()->currentItem(), picker.tree()->rootNode());
        EXPECT_FALSE(picker.selectEnabled());
        // Exit returns the id it was given, not the current node's. A caller whose department has
        // vanished keeps its value instead of getting the root's key.
        press(picker, "exit");
        EXPECT_EQ(picker.result().id, "GONE");
        EXPECT_TRUE(picker.result().name.isEmpty());
    }
    // The table cannot be read: the error is shown, the picker opens with the
    // root alone and gives the preset back on exit.
    ASSERT_TRUE(db().execRaw(isSqlite() ? "DROP TABLE tDepartment" : "DROP TABLE tDepartment CASCADE"));
    // Cleared after the table is dropped, so the one message counted below comes from building the
    // picker.
    boxes->clear();
    frm_Bas_TreeSelect picker(TreeKind::Department, "D2", nullptr);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(picker.tree()->topLevelItemCount(), 1);
    // The root does not come from the table, so it is there even when no row can be read.
    EXPECT_EQ(picker.tree()->rootNode()->childCount(), 0);
    press(picker, "exit");
    EXPECT_EQ(picker.result().id, "D2");
}

TEST_P(TreePickerTest, CategoriesUnderTheStandardSchemeOpenCollapsedAndHonourTheTip)
{
    // The scheme has to be set before the picker is built. The last argument of addNode marks a
    // category that may be chosen under it: K2 has 1, K1 and K3 have 0.
    AssetStyleStandard = "STANDARD";
    addNode(TreeKind::Category, "K1", "大类", "A", "A.K1", "01", 0);
    addNode(TreeKind::Category, "K2", "末级", "K1", "A.K1.K2", "0101", 1);
    addNode(TreeKind::Category, "K3", "中类", "K1", "A.K1.K3", "0102", 0);
    frm_Bas_TreeSelect picker(TreeKind::Category, QString(), nullptr);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(picker.objectName(), "frm_Bas_StyleSelect");
    EXPECT_TRUE(picker.tree()->rootNode()->isExpanded());
    EXPECT_FALSE(picker.tree()->findNode("K1")->isExpanded());

    // A category that is not marked can still be looked at: its name is shown, but it cannot be
    // taken by button or double click.
    picker.tree()->selectNode(picker.tree()->findNode("K3"));
    EXPECT_EQ(picker.nameBox()->text(), "中类");
    EXPECT_FALSE(picker.selectEnabled());
    doubleClick(picker.tree(), "K3");
    EXPECT_TRUE(picker.isVisible());

    // K1 starts collapsed, so K2 has a row to click on only once K1 is open. This step relies on
    // its sibling K3 having been selected before.
    doubleClick(picker.tree(), "K2");
    EXPECT_EQ(int(picker.result().end), int(TreePickEnd::Selected));
    EXPECT_EQ(picker.result().id, "K2");
}

TEST_P(TreePickerTest, ButtonPickersCopyWhatThePickerGave)
{
    uclDepartmentSelect control;
    EXPECT_EQ(control.searchButton()->objectName(), "cmdSearchClass");
    EXPECT_FALSE(control.Enabled());
    // Runs one modal pick from start to end: before, if given, changes the selection, then the
    // button named by key ends the picker. When pickWith returns, the control already holds the
    // result.
    const auto pickWith = [&](const char* key, const std::function<void(frm_Bas_TreeSelect&)>& before = {}) {
        // The timer is set before the click because the click does not return until the picker is
        // closed. It fires in the picker's own event loop, where the picker is the active modal
        // widget.
        QTimer::singleShot(0, [=] {
            auto* picker = qobject_cast<frm_Bas_TreeSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            if (before)
                before(*picker);
            press(*picker, key);
        });
        control.searchButton()->click();
    };
    pickWith("select", [](frm_Bas_TreeSelect& p) { p.tree()->selectNode(p.tree()->findNode("D3")); });
    EXPECT_EQ(control.TextID(), "D3");
    EXPECT_EQ(control.TextName(), "仓库");

    // Renamed meanwhile: "exit" keeps the id and shows the current name.
    ASSERT_TRUE(db().exec("UPDATE tDepartment SET fDepartName = ? WHERE fDepartID = 'D3'", {"物资仓库"}));
    // The control passes its id D3 as the preset and the picker reads the table anew, so the name
    // changes although nothing was chosen.
    pickWith("exit");
    EXPECT_EQ(control.TextID(), "D3");
    EXPECT_EQ(control.TextName(), "物资仓库");

    // Cancel is a result of its own: the control drops the D3 it held, where exit would have kept
    // it.
    pickWith("cancel");
    EXPECT_TRUE(control.TextID().isEmpty());
    EXPECT_TRUE(control.TextName().isEmpty());
    EXPECT_TRUE(control.lastPick().cancelled());

    uclStorageSite site;
    EXPECT_EQ(site.searchButton()->objectName(), "cmdSearch");
    EXPECT_EQ(site.treeKind(), TreeKind::StoreSite);
    uclPropertyRightSelect owner;
    EXPECT_EQ(owner.treeKind(), TreeKind::PropertyRight);
}

// A plain TEST, since turning a key into a tree kind needs no database. Blanks around the key and
// lower case are accepted, and a key that names no tree gives false.
TEST(TreePickerKeys, ReportColumnKeysNameTheirTrees)
{
    TreeKind kind{};
    ASSERT_TRUE(TreeKindOfPickerKey(" rs05000003 ", &kind));
    EXPECT_EQ(kind, TreeKind::StoreSite);
    ASSERT_TRUE(TreeKindOfPickerKey("RS05000042", &kind));
    EXPECT_EQ(kind, TreeKind::PropertyRight);
    EXPECT_FALSE(TreeKindOfPickerKey("RS05000010", &kind));
}

// The TEST_P cases above run only through this line; the plain TEST does not depend on it.
TEMVORA_INSTANTIATE_DB_TEST(TreePickerTest);
