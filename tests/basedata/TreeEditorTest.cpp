// The tree editors through their real widgets: adding by keys, a failed save
// that keeps the input, the locked tree while editing, moving a subtree by a
// right-button drag, deleting a subtree, the category rules and labels, the
// storage-site editor's reload and print button; and renders in both languages.
#include "TreeRows.h"
#include "basedata/CodeTreeEditor.h"
#include "basedata/CodeTreeView.h"
#include "basedata/frm_Bas_TreeSelect.h"
#include "basedata/frm_Bas_tStyle.h"
#include "core/ResText.h"
#include "formkit/EditorForm.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::TreeDbTest;

namespace {

// The window is activated because the tests send keys to the focused widget, and that needs an
// active window. A missed activation is recorded with EXPECT: ASSERT returns without a value and
// does not compile in a function that returns one. The caller owns the form, so it dies at the end
// of the test body, before TearDown.
template <class Form>
std::unique_ptr<Form> openForm()
{
    auto form = std::make_unique<Form>();
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

// Triggers the toolbar action itself, without a mouse position. The enabled check comes first
// because triggering a disabled QAction does nothing, and the test would then fail later at a less
// clear place. A failed ASSERT leaves just this helper; the calling test goes on.
void click(QToolBar* toolbar, const char* key)
{
    QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << key;
    button->trigger();
}

// Replaces the whole content of the box and leaves the focus in it, so a key sent to the focus
// widget afterwards arrives in this box. An empty text just leaves the box cleared.
void type(QWidget* form, const char* field, const QString& text)
{
    auto* box = form->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(box, nullptr) << field;
    box->setFocus();
    box->clear();
    // Latin text is typed key by key, Chinese text arrives as an input-method commit.
    bool latin = true;
    // One character from 0x80 upwards sends the whole text down the input-method way: "ZB" is
    // typed as two keys, "总部" arrives as one commit. An empty text counts as Latin and types
    // nothing.
    for (const QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(box, text);
    } else {
        // sendEvent delivers at once, so the text is in the box when this helper returns and no
        // event loop has to run.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
    }
}

// A missing box gives a marker text instead of a null access. The comparison in the test then
// fails with a readable value, and a missing box is not mistaken for an empty one.
QString textOf(QWidget* form, const char* field)
{
    auto* box = form->findChild<QLineEdit*>(QString::fromLatin1(field));
    return box ? box->text() : QStringLiteral("<no box>");
}

// Sends one mouse event to the centre of a node's row. The rectangle is in viewport coordinates,
// so the viewport gets the event, not the tree. The node's parents must be expanded, or it has no
// row to aim at.
void mouse(CodeTreeView* tree, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QString& key)
{
    QTreeWidgetItem* node = tree->findNode(key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    const QPointF at = tree->visualItemRect(node).center();
    QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &event);
}

// Holds the right button on key, moves over target and lets go there.
void rightDrag(CodeTreeView* tree, const QString& key, const QString& target)
{
    // Qt reports the changed button and the held buttons separately. The press names the right
    // button in both, the move has no changed button but still holds the right one, and the
    // release no longer counts it as held.
    mouse(tree, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, key);
    mouse(tree, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, target);
    mouse(tree, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, target);
}

} // namespace

// Adds the Chinese run language and a small department tree to the database fixture. The tests
// compare captions and messages with Chinese literals, so the language has to be set before a form
// is built.
class TreeEditorTest : public TreeDbTest {
protected:
    void SetUp() override
    {
        TreeDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the setup goes on.
        if (IsSkipped())
            return;
        SetRunLanguage(UiLanguage::Chinese);
    }
    // Builds A > X > Y > Z, with T beside X. A department's path lists its ancestors and ends with
    // a dot, without its own id: Z below Y below X has "A.X.Y.".
    void addDepartments()
    {
        addNode(TreeKind::Department, "X", "研发部", "A", "A.");
        addNode(TreeKind::Department, "Y", "一组", "X", "A.X.");
        addNode(TreeKind::Department, "Z", "一班", "Y", "A.X.Y.");
        addNode(TreeKind::Department, "T", "销售部", "A", "A.");
        // Gives the rows distinct short names, so a save that is meant to clash on the name does
        // not clash on the short name as well.
        ASSERT_TRUE(db().exec("UPDATE tDepartment SET fShortName = fDepartID"));
    }
};

TEST_P(TreeEditorTest, DepartmentsAreAddedByKeysUnderTheSelectedNode)
{
    auto form = openForm<frm_Bas_Department>();
    EXPECT_EQ(form->windowTitle(), "部门");
    CodeTreeView* tree = form->tree();
    EXPECT_EQ(tree->rootNode()->text(0), "所有部门");

    // No node has been picked yet, so the new department goes under the root, as the father's name
    // shows.
    QTest::keyClick(tree, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(form->kit()->mode(), ModeAdding);
    EXPECT_EQ(textOf(form.get(), "txtFatherName"), "所有部门");
    type(form.get(), "txtfDepartNo", "01");
    type(form.get(), "txtfDepartName", "总部");
    type(form.get(), "txtfShortName", "ZB");
    // The focus is still in the short-name box after type(), so this also shows that Ctrl+Return
    // saves from inside an input box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    const QString top = form->shownId();
    ASSERT_FALSE(top.isEmpty());
    // A department directly under the root has the root's key as its whole path; its own new id is
    // not part of it.
    EXPECT_EQ(pathOf(TreeKind::Department, top), "A.");
    ASSERT_NE(tree->findNode(top), nullptr);
    EXPECT_EQ(tree->findNode(top)->text(0), "总部");

    // A child of the new department (selected after its save).
    EXPECT_EQ(CodeTreeView::keyOf(tree->currentItem()), top);
    // The father is taken from the tree's current node, which is why the selection was checked
    // just before.
    click(form->toolbar(), "add");
    type(form.get(), "txtfDepartNo", "02");
    type(form.get(), "txtfDepartName", "财务部");
    type(form.get(), "txtfShortName", "CW");
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    const QString child = form->shownId();
    // The father's path followed by the father's id: "A." and top give "A.<top>.".
    EXPECT_EQ(pathOf(TreeKind::Department, child), "A." + top + ".");
    EXPECT_EQ(tree->findNode(child)->parent(), tree->findNode(top));
}

TEST_P(TreeEditorTest, AFailedSaveKeepsTheInputAndTheTreeLocked)
{
    addDepartments();
    auto form = openForm<frm_Bas_Department>();
    CodeTreeView* tree = form->tree();
    tree->selectNode(tree->findNode("Y"));
    EXPECT_EQ(textOf(form.get(), "txtfDepartName"), "一组");
    QTest::keyClick(tree, Qt::Key_F2);
    ASSERT_EQ(form->kit()->mode(), ModeEditing);
    EXPECT_FALSE(tree->isEnabled());
    // The bold font marks the node being edited while the disabled tree cannot show it by
    // selection.
    EXPECT_TRUE(tree->findNode("Y")->font(0).bold());

    // This is T's name. T lies under the root and Y under X, so the refusal below shows that names
    // are compared across the tree and not just among siblings.
    type(form.get(), "txtfDepartName", "销售部");
    // The tree cannot load another node over the input.
    tree->setCurrentItem(tree->findNode("T"));
    EXPECT_EQ(textOf(form.get(), "txtfDepartName"), "销售部");
    click(form->toolbar(), "save");
    EXPECT_TRUE(boxes->contains("名称已存在!"));
    EXPECT_EQ(form->kit()->mode(), ModeEditing);
    EXPECT_EQ(textOf(form.get(), "txtfDepartName"), "销售部");
    EXPECT_EQ(form->shownId(), "Y");

    // The number is checked before the name.
    type(form.get(), "txtfDepartNo", "   ");
    // The name box still holds the duplicate, so two rules are broken at once, and the message
    // shows which is tested first. Three blanks count as no number.
    boxes->clear();
    click(form->toolbar(), "save");
    EXPECT_TRUE(boxes->contains("请填写编号"));

    // Its own name and short name are no duplicates; the path stays.
    type(form.get(), "txtfDepartNo", "09");
    type(form.get(), "txtfDepartName", "一组");
    click(form->toolbar(), "save");
    EXPECT_EQ(form->kit()->mode(), ModeSave);
    EXPECT_EQ(db().scalar("SELECT fDepartNo FROM tDepartment WHERE fDepartID = 'Y'").toString(), "09");
    EXPECT_EQ(pathOf(TreeKind::Department, "Y"), "A.X.");
    EXPECT_TRUE(tree->isEnabled());

    // Nothing shown: F2 and Ctrl+Delete refuse.
    tree->setCurrentItem(tree->rootNode());
    tree->setFocus();
    // The boxes are emptied so that the list below can be compared exactly: one refusal for each
    // key, in that order, and no question before the delete.
    boxes->clear();
    QTest::keyClick(tree, Qt::Key_F2);
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(), (QStringList{"无数据可供修改", "无数据可供删除！"}));
}

TEST_P(TreeEditorTest, ARightButtonDragMovesTheSubtree)
{
    addDepartments();
    auto form = openForm<frm_Bas_Department>();
    CodeTreeView* tree = form->tree();

    // Onto its own descendant: no highlight, nothing asked.
    mouse(tree, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, "X");
    // Z is a descendant of X, so X cannot go there. The drag itself has begun all the same; it is
    // the highlight that tells a possible target from an impossible one.
    mouse(tree, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, "Z");
    EXPECT_TRUE(tree->isDragging());
    EXPECT_EQ(tree->dropHighlight(), nullptr);
    mouse(tree, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, "T");
    EXPECT_EQ(tree->dropHighlight(), tree->findNode("T"));
    // Going back from T to Z has to take the highlight away again; otherwise T would still look
    // like the target when the button is released over Z.
    mouse(tree, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, "Z");
    EXPECT_EQ(tree->dropHighlight(), nullptr);
    mouse(tree, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, "Z");
    EXPECT_EQ(boxes->count(), 0);

    // Answered No: nothing moves.
    boxes->answers.push_back(MsgResult::No);
    // The queued No answers the question of this one drag. The same drag further down queues
    // nothing and goes through.
    rightDrag(tree, "X", "T");
    EXPECT_TRUE(boxes->contains("确认要拖曳到此处？"));
    EXPECT_EQ(pathOf(TreeKind::Department, "Z"), "A.X.Y.");
    EXPECT_EQ(tree->findNode("X")->parent(), tree->rootNode());

    rightDrag(tree, "X", "T");
    EXPECT_EQ(pathOf(TreeKind::Department, "X"), "A.T.");
    // The whole subtree's paths are rewritten, not just the moved node's. X goes from "A." to
    // "A.T.", so Z, two levels deeper, goes from "A.X.Y." to "A.T.X.Y.".
    EXPECT_EQ(pathOf(TreeKind::Department, "Z"), "A.T.X.Y.");
    EXPECT_EQ(tree->findNode("X")->parent(), tree->findNode("T"));
    EXPECT_EQ(tree->dropHighlight(), nullptr);
}

TEST_P(TreeEditorTest, ASubtreeIsDeletedOnlyWhenNoNodeOfItIsInUse)
{
    addDepartments();
    // The stock row refers to Z, the deepest node, while X is the one deleted. The refusal
    // therefore depends on the check reaching the descendants.
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fDepartId) VALUES ('AS1', 'Z')"));
    auto form = openForm<frm_Bas_Department>();
    CodeTreeView* tree = form->tree();
    tree->selectNode(tree->findNode("X"));
    click(form->toolbar(), "delete");
    EXPECT_TRUE(boxes->contains("该数据已经被系统使用，不能进行删除操作！")) << boxes->texts().join(" | ").toStdString()
                                                                         << form->shownId().toStdString();
    EXPECT_EQ(rowCount("tDepartment"), 4);
    EXPECT_NE(tree->findNode("Z"), nullptr);

    ASSERT_TRUE(db().exec("DELETE FROM tAssetsStock"));
    boxes->clear();
    click(form->toolbar(), "delete");
    EXPECT_TRUE(boxes->contains("警告，删除后不可恢复！请事先备份好数据库。要删除当前数据吗？"));
    // X, Y and Z are gone and T is the row that stays, so the delete takes the subtree and nothing
    // beside it.
    EXPECT_EQ(rowCount("tDepartment"), 1);
    EXPECT_EQ(tree->findNode("X"), nullptr);
    EXPECT_EQ(tree->findNode("Z"), nullptr);
    EXPECT_TRUE(form->shownId().isEmpty());
}

TEST_P(TreeEditorTest, PropertyRightUnitsCannotBeDragged)
{
    // P1 is added first but has the name that sorts second, so the order below cannot come from
    // the order of insertion.
    addNode(TreeKind::PropertyRight, "P1", "乙公司", "A", "A.");
    addNode(TreeKind::PropertyRight, "P2", "甲公司", "A", "A.");
    SystemSettings.DepartmentSort = 1; // no effect on this tree: always by name
    auto form = openForm<frm_Bas_PropertyRight>();
    CodeTreeView* tree = form->tree();
    EXPECT_EQ(tree->rootNode()->text(0), "所有产权单位");
    EXPECT_EQ(tree->rootNode()->child(0)->text(0), "甲公司");
    // P2 is no descendant of P1, so the same drag would be a possible move in the department tree.
    // Here it asks nothing and leaves the path as it was.
    rightDrag(tree, "P1", "P2");
    EXPECT_FALSE(tree->isDragging());
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(pathOf(TreeKind::PropertyRight, "P1"), "A.");
}

TEST_P(TreeEditorTest, SitesReloadAfterASaveAndNeverEnablePrint)
{
    // With this setting the sites stand by number, which the order at the end of the test relies
    // on.
    SystemSettings.StoreSiteSort = 1;
    addNode(TreeKind::StoreSite, "S1", "一号库", "A", "A.", "10");
    addNode(TreeKind::StoreSite, "S2", "二号库", "A", "A.", "30");
    auto form = openForm<frm_Bas_StoreSite>();
    QAction* print = ToolbarButton(form->toolbar(), "print");
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled());
    CodeTreeView* tree = form->tree();
    tree->setCurrentItem(tree->rootNode());
    click(form->toolbar(), "add");
    EXPECT_FALSE(print->isEnabled());
    type(form.get(), "txtNo", "10");
    type(form.get(), "txtName", "三号库");
    click(form->toolbar(), "save");
    EXPECT_TRUE(boxes->contains("地址编号已存在!"));
    EXPECT_EQ(form->kit()->mode(), ModeAdding);
    // Just the number is typed again. The name from the refused attempt is still in its box and is
    // saved with it.
    type(form.get(), "txtNo", "20");
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave);
    EXPECT_FALSE(print->isEnabled());
    // Read again: the new site takes its place by number.
    QStringList order;
    for (int i = 0; i < tree->rootNode()->childCount(); ++i)
        order << tree->rootNode()->child(i)->text(0);
    // The numbers are 10, 20 and 30. A node simply appended after the save would stand last, so
    // the middle place shows that the tree was read again.
    EXPECT_EQ(order, (QStringList{"一号库", "三号库", "二号库"}));
}

TEST_P(TreeEditorTest, CategoriesKeepNumberNameAndHeadUniqueAndTheirLabels)
{
    // A category's path ends with its own id and has no closing dot, "A.K1", unlike a department's
    // "A.".
    addNode(TreeKind::Category, "K1", "电脑", "A", "A.K1", "01");
    ASSERT_TRUE(db().exec("UPDATE tStyle SET fBarCodeHead = 'PC' WHERE fStyleID = 'K1'"));
    auto form = openForm<frm_Bas_tStyle>();
    CodeTreeView* tree = form->tree();
    EXPECT_EQ(form->expandBox()->isChecked(), false);
    tree->selectNode(tree->findNode("K1"));
    EXPECT_EQ(textOf(form.get(), "txtfBarCodeHead"), "PC");

    click(form->toolbar(), "add");
    EXPECT_EQ(textOf(form.get(), "txtfParentName"), "电脑");
    EXPECT_EQ(textOf(form.get(), "txtfRemain"), "0.03");
    // Each row breaks one rule and keeps the other values valid: "02" and "NB" are free, while
    // "01", "电脑" and "PC" belong to K1. The message can then come from that one rule alone.
    struct Case {
        const char* no;
        const char* name;
        const char* head;
        const char* message;
    } refused[] = {
        {"02", "", "NB", "请填写名称"},
        {"02", "笔记本", "笔记", "名称缩写不能输入汉字！"},
        {"01", "笔记本", "NB", "编号已存在!"},
        {"02", "电脑", "NB", "名称已存在!"},
        {"02", "笔记本", "PC", "缩写已存在!"},
    };
    // A refusal leaves the form in adding mode with its input, so the rows can share one unsaved
    // category. The three boxes are typed anew for each row.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        type(form.get(), "txtfStyleNo", QString::fromUtf8(c.no));
        type(form.get(), "txtfStyleName", QString::fromUtf8(c.name));
        type(form.get(), "txtfBarCodeHead", QString::fromUtf8(c.head));
        boxes->clear();
        click(form->toolbar(), "save");
        EXPECT_TRUE(boxes->contains(QString::fromUtf8(c.message))) << boxes->texts().join(" | ").toStdString();
        EXPECT_EQ(form->kit()->mode(), ModeAdding);
    }

    // Thirty labels; the thirty-first is not added.
    type(form.get(), "txtfStyleNo", "02");
    type(form.get(), "txtfStyleName", "笔记本");
    type(form.get(), "txtfBarCodeHead", "NB");
    SpreadGrid* grid = form->labelGrid();
    // One call more than the limit: the last one has to leave the grid at thirty rows.
    for (int i = 0; i < 31; ++i)
        form->AddExtendRow();
    ASSERT_EQ(grid->maxRows(), 30);
    // Rows and columns count from 1 here. Column 2 holds the slot's field name with a two-digit
    // number, column 3 the label typed by the user.
    EXPECT_EQ(grid->getText(2, 30), "fextend30");
    for (int r = 1; r <= 30; ++r)
        grid->setText(3, r, QStringLiteral("属性%1").arg(r));
    boxes->clear();
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    const QString id = form->shownId();
    EXPECT_EQ(pathOf(TreeKind::Category, id), "A.K1." + id);
    EXPECT_EQ(db().scalar("SELECT fBarCodeMaxID FROM tStyle WHERE fStyleID = ?", {id}).toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tStyleExtendDscp WHERE fStyleId = ?", {id}).toInt(), 30);

    // Read back in their order; a removed label goes at the next save.
    tree->selectNode(tree->findNode("K1"));
    // Going to K1 and back makes the form load the labels from the database, so the checks below
    // do not just see what was typed before.
    tree->selectNode(tree->findNode(id));
    ASSERT_EQ(grid->maxRows(), 30);
    EXPECT_EQ(grid->getText(2, 1), "fextend01");
    EXPECT_EQ(grid->getText(3, 30), "属性30");
    click(form->toolbar(), "update");
    // The active row decides which label ReduceExtendRow takes out, here the thirtieth.
    grid->setActiveCell(3, 30);
    form->ReduceExtendRow();
    form->ShowExtendRowCount(); // the count only: nothing more is hidden
    form->AddExtendRow();       // the removed thirtieth slot stays taken until the save
    // The removed row still counts in maxRows, so the grid is full for AddExtendRow; the save
    // brings it down to 29.
    EXPECT_EQ(grid->maxRows(), 30);
    grid->setActiveCell(3, 29);
    click(form->toolbar(), "save");
    ASSERT_EQ(form->kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tStyleExtendDscp WHERE fStyleId = ?", {id}).toInt(), 29);
    EXPECT_EQ(grid->maxRows(), 29);

    // In use by its labels: not deleted.
    boxes->clear();
    click(form->toolbar(), "delete");
    EXPECT_TRUE(boxes->contains("该数据已经被系统使用，不能进行删除操作！"));
    // K1 and the new category are both still there.
    EXPECT_EQ(rowCount("tStyle"), 2);
}

// Renders every editor and a picker in both languages when TEMVORA_RENDER_DIR
// names a folder (for looking at them; nothing is checked).
TEST_P(TreeEditorTest, Renders)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // Limited to SQLite, so that a run over several databases does not write the same pictures
    // more than once.
    if (dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    addDepartments();
    addNode(TreeKind::Category, "K1", "电脑", "A", "A.K1", "01");
    addNode(TreeKind::Category, "K2", "笔记本", "K1", "A.K1.K2", "0101");
    addNode(TreeKind::StoreSite, "S1", "一号库", "A", "A.", "10");
    addNode(TreeKind::PropertyRight, "P1", "甲公司", "A", "A.", "01");
    for (const bool english : {false, true}) {
        // The language is set before the forms are built in the blocks below, so their texts are
        // made in it.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString suffix = english ? "-en.png" : "-zh.png";
        const auto grab = [&](QWidget* w, const QString& name) {
            // The short wait runs the event loop, so that layout and painting are done before the
            // picture is taken.
            w->show();
            QTest::qWait(20);
            w->grab().save(dir + "/" + name + suffix);
        };
        {
            frm_Bas_Department f;
            f.tree()->selectNode(f.tree()->findNode("Y"));
            grab(&f, "department");
        }
        {
            frm_Bas_PropertyRight f;
            grab(&f, "propertyright");
        }
        {
            frm_Bas_StoreSite f;
            grab(&f, "storesite");
        }
        {
            frm_Bas_tStyle f;
            f.tree()->selectNode(f.tree()->findNode("K2"));
            grab(&f, "category");
            // The label grid is on the second tab; a row is added so that the picture shows more
            // than an empty grid.
            f.tabs()->setCurrentIndex(1);
            f.AddExtendRow();
            grab(&f, "category-labels");
        }
        for (const TreeKind kind : {TreeKind::Department, TreeKind::Category, TreeKind::StoreSite}) {
            frm_Bas_TreeSelect p(kind, kind == TreeKind::Department ? "Z" : "K2");
            grab(&p, p.objectName());
        }
    }
    // Both settings are global and outlive this test, so they go back to Chinese for the tests
    // that follow.
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(TreeEditorTest);
