// The consumables windows through their real widgets, on both engines: the
// category editor (checks, moves, deletes), the item editor (lost updates,
// duplicates, bad input), the item list (listing, update, delete, print and
// export), the pickers and the settings; and renders of every window in both
// languages for a person to look at.
#include "ConsumablesFixture.h"
#include "../grid/OutsideReaders.h"
#include "WhenShown.h"
#include "basedata/CodeTreeView.h"
#include "basedata/frm_Bas_TreeSelect.h"
#include "consumables/ConsumablesRegistration.h"
#include "consumables/ConsumablesSettingsForms.h"
#include "consumables/ItemBrowser.h"
#include "consumables/ItemEditor.h"
#include "consumables/ItemListForm.h"
#include "consumables/ItemPicker.h"
#include "consumables/frm_Exp_Style.h"
#include "core/IniFile.h"
#include "formkit/EditorForm.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "reportdef/frm_Prt_PrintView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

// Drives the category, item, picker and settings windows by clicks, keys and mouse events, then
// checks both what the window shows and what the database holds. The free helpers stand in for the
// operator: click presses an enabled toolbar button, put fills a named field, mouse and clickNode
// work the tree, and columnOf reads a grid column back. Message boxes are answered from a queue
// that must be filled before the action that asks. Windows run with exec block the test, so
// whenShown is given their steps beforehand. Language, settings and file-dialog hooks are global.
void click(QToolBar* toolbar, const char* key)
{
    QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << key;
    button->trigger();
}

// Finds the field by its object name, so these names must match the form's. The ASSERT leaves this
// helper alone, not the calling test, which goes on after the failure is recorded.
void put(QWidget* form, const char* field, const QString& text)
{
    auto* box = form->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(box, nullptr) << field;
    box->setText(text);
}

// Builds a mouse event at the middle of a node. Here button is the one that changed and held are
// those still down: a move has no button but the right one held, and a release has the right
// button with none held.
void mouse(CodeTreeView* tree, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QString& key)
{
    QTreeWidgetItem* node = tree->findNode(key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    const QPointF at = tree->visualItemRect(node).center();
    QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    // Item views take mouse events through their viewport, and visualItemRect is in viewport
    // coordinates. The node must be visible, since one inside a collapsed branch has no rectangle
    // to aim at.
    QApplication::sendEvent(tree->viewport(), &event);
}

// Selecting a node in code does not emit itemClicked, so the signal is sent by hand after the
// selection, in the order a real click would give.
void clickNode(CodeTreeView* tree, const QString& key)
{
    QTreeWidgetItem* node = tree->findNode(key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    tree->setCurrentItem(node);
    emit tree->itemClicked(node, 0);
}

// Collects one column from top to bottom, totals row included. An unknown column gives one empty
// text per row rather than an error, so a comparison with real ids still fails.
QStringList columnOf(const SpreadGrid* grid, const QString& id)
{
    QStringList out;
    const int col = grid->findColById(id);
    for (int row = 1; row <= grid->maxRows(); ++row)
        out << (col > 0 ? grid->getText(col, row) : QString());
    return out;
}

class FormsTest : public ConsumablesTest {
protected:
    // X > Y > Z (a leaf), T a leaf at the top.
    void addTree()
    {
        // Parents come before their children. Without a fourth argument a category goes directly
        // below the root, so X has the path A.X and Y the path A.X.Y.
        addStyle("X", "01", "办公用品");
        addStyle("Y", "0101", "文具", "X");
        addStyle("Z", "010101", "笔", "Y");
        addStyle("T", "02", "清洁用品");
    }
};

} // namespace

// Adds a category below T through a chain of refusals. The name is checked before the number, and
// the number against those in use: 01 belongs to X. The form must stay in adding mode after each
// refusal so that the operator can correct the entry and save again.
TEST_P(FormsTest, TheCategoryEditorChecksTheNameFirstAndShowsNumberedNodes)
{
    addTree();
    frm_Exp_Style form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "低值易耗品分类");
    CodeTreeView* tree = form.tree();
    EXPECT_EQ(tree->findNode("Y")->text(0), "[0101]文具");
    ASSERT_EQ(tree->findNode("Y")->parent(), tree->findNode("X"));

    tree->setCurrentItem(tree->findNode("T"));
    click(form.toolbar(), "add");
    ASSERT_EQ(form.kit()->mode(), ModeAdding);
    click(form.toolbar(), "save");
    click(form.toolbar(), "save"); // still adding after a refusal
    put(&form, "txtfEStyleName", "拖把");
    click(form.toolbar(), "save");
    put(&form, "txtfEStyleNo", "01");
    click(form.toolbar(), "save");
    EXPECT_EQ(boxes->texts(), (QStringList{"请填写名称", "请填写名称", "请填写分类编号！", "编号已存在!"}));
    put(&form, "txtfEStyleNo", "0201");
    click(form.toolbar(), "save");
    ASSERT_EQ(form.kit()->mode(), ModeSave) << boxes->texts().join(" | ").toStdString();
    const QString id = form.shownId();
    EXPECT_EQ(pathOf(id), "A.T." + id);
    // The counter supplies the number of the category's next item, so a new category has to start
    // at 1.
    EXPECT_EQ(db().scalar("SELECT fMaxID FROM tExpendableStyle WHERE fEStyleID = ?", {id}).toInt(), 1);
    EXPECT_EQ(tree->findNode(id)->text(0), "[0201]拖把");
    EXPECT_EQ(tree->findNode(id)->parent(), tree->findNode("T"));

    // The root shows "A" and its caption, and offers nothing to edit.
    tree->setCurrentItem(tree->rootNode());
    EXPECT_EQ(form.field("txtfEStyleNo")->text(), "A");
    EXPECT_EQ(form.field("txtfEStyleName")->text(), "所有分类");
    boxes->clear();
    // The button stays enabled on the root; the refusal comes as a message and not as a greyed
    // button.
    click(form.toolbar(), "update");
    EXPECT_EQ(boxes->texts(), QStringList{"无数据可供修改"});
}

// The one item sits in Z, at the bottom of the branch. Deleting X or Y would take Z along, so both
// are refused and the four categories remain.
TEST_P(FormsTest, ACategoryIsDeletedWithItsSubtreeOnlyWhileNoNodeHoldsItems)
{
    addTree();
    addItem(StockModel::Batch, "B1", "010101000001", "Z");
    frm_Exp_Style form;
    form.show();
    CodeTreeView* tree = form.tree();
    const struct {
        const char* node;
        bool deleted;
    } cases[] = {{"X", false}, {"Y", false}};
    for (const auto& c : cases) {
        tree->setCurrentItem(tree->findNode(c.node));
        boxes->clear();
        click(form.toolbar(), "delete");
        EXPECT_TRUE(boxes->contains("该数据已经被系统使用，不能进行删除操作！")) << c.node;
        EXPECT_EQ(count("tExpendableStyle"), 4);
    }
    // With the item gone, Y can be deleted and takes Z with it; X and T are the two categories
    // left.
    ASSERT_TRUE(db().exec("DELETE FROM tExpendableOrder"));
    tree->setCurrentItem(tree->findNode("Y"));
    boxes->answers.push_back(MsgResult::Yes);
    click(form.toolbar(), "delete");
    EXPECT_EQ(pathOf("Y"), "<none>");
    EXPECT_EQ(pathOf("Z"), "<none>");
    EXPECT_EQ(count("tExpendableStyle"), 2);
    EXPECT_EQ(tree->findNode("Z"), nullptr);

    // Deleted at another workstation: nothing else goes, the operator is told.
    tree->setCurrentItem(tree->findNode("T"));
    // The row disappears behind the open window, so the tree still offers T. The delete must
    // notice that its record is gone and leave the other categories untouched.
    ASSERT_TRUE(db().exec("DELETE FROM tExpendableStyle WHERE fEStyleID = 'T'"));
    boxes->clear();
    boxes->answers.push_back(MsgResult::Yes);
    click(form.toolbar(), "delete");
    EXPECT_TRUE(boxes->contains("找到不到要修改的这条记录")) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(pathOf("X"), "A.X");
}

TEST_P(FormsTest, ARightButtonDragMovesACategoryWithItsChildren)
{
    addTree();
    frm_Exp_Style form;
    form.show();
    CodeTreeView* tree = form.tree();
    // The answer is queued first because the question comes up while one of the mouse events below
    // is being delivered, before mouse returns.
    boxes->answers.push_back(MsgResult::Yes);
    mouse(tree, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, "Y");
    mouse(tree, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, "T");
    mouse(tree, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, "T");
    EXPECT_TRUE(boxes->contains("确认要拖曳到此处？"));
    EXPECT_EQ(pathOf("Y"), "A.T.Y");
    // The stored path contains the ancestors, so moving Y from X to T must rewrite its child too:
    // A.X.Y.Z becomes A.T.Y.Z.
    EXPECT_EQ(pathOf("Z"), "A.T.Y.Z");
    EXPECT_EQ(tree->findNode("Y")->parent(), tree->findNode("T"));
}

// Covers two clashes between workstations: two new items with one proposed number, and a stock
// posting made while an item is open for editing. The first must be refused at the store, the
// second must survive it.
TEST_P(FormsTest, TheItemEditorNeverOverwritesAPostingAndRefusesATakenNumber)
{
    addTree();
    ASSERT_TRUE(db().exec("UPDATE tExpendableStyle SET fMaxID = 7 WHERE fEStyleID = 'Z'"));
    // Two editors of one category propose the same number; the second store is refused.
    ItemEditor first(StockModel::General, QString(), "Z");
    ItemEditor second(StockModel::General, QString(), "Z");
    // The number is the category's 010101 followed by the counter in six digits, so 7 gives
    // 010101000007. Opening an editor does not use the number up, which is how both come to
    // propose the same one.
    EXPECT_EQ(first.txtENo->text(), "010101000007");
    EXPECT_EQ(second.txtENo->text(), "010101000007");
    EXPECT_EQ(first.txtEStyleName->text(), "笔");
    for (ItemEditor* e : {&first, &second}) {
        e->txtEName->setText("铅笔");
        e->txtEUnit->setText("支");
    }
    // Text that is not a number stops the store before anything is written. An empty quantity,
    // tried next, is accepted.
    first.txtEPrice->setText("abc");
    EXPECT_FALSE(first.SaveExpendableItem());
    EXPECT_EQ(count("tExpendable"), 0);
    first.txtEPrice->setText("1.5");
    first.txtEQty->setText("");
    ASSERT_TRUE(first.SaveExpendableItem()) << boxes->texts().join(" | ").toStdString();
    // After a store the editor is ready for another item: the number has moved on to 8 and the
    // name is empty. The second editor still holds 7, which is now taken.
    EXPECT_EQ(first.txtENo->text(), "010101000008");
    EXPECT_TRUE(first.txtEName->text().isEmpty());
    EXPECT_FALSE(second.SaveExpendableItem());
    EXPECT_EQ(boxes->texts(), (QStringList{"单价必须是不小于0的数字，最多两位小数！", "保存成功",
                                           "物品编号已存在，请换一个编号！"}));
    EXPECT_EQ(count("tExpendable"), 1);

    // Open for editing, a posting meanwhile, then a store: the posted stock and price stay.
    const QString id = db().scalar("SELECT fEID FROM tExpendable").toString();
    ItemEditor edit(StockModel::General, id, QString());
    EXPECT_EQ(edit.windowTitle(), "修改低值易耗品");
    EXPECT_EQ(edit.txtENo->text(), "010101000007");
    // This plays the posting. The edit window was filled before it and still has the old price of
    // 1.5, so writing back all its fields would undo the change.
    ASSERT_TRUE(db().exec("UPDATE tExpendable SET fEQty = fEQty + 12.5, fEPrice = 2.25"));
    edit.txtESpecMod->setText("HB");
    ASSERT_TRUE(edit.SaveExpendableItem());
    // The empty quantity must have been stored as 0: adding 12.5 to NULL would have stayed NULL
    // and read back as 0 here.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT fEQty FROM tExpendable").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT fEPrice FROM tExpendable").toDouble(), 2.25);
    // The changed model proves that the store did write, so the untouched stock and price are not
    // the result of a save that did nothing.
    EXPECT_EQ(db().scalar("SELECT fESpecMod FROM tExpendable").toString(), "HB");
}

// Walks the list window through listing, adding, editing, deleting and printing. The issue line
// inserted here refers to I2 by its number, which makes I2 the item in use that stops the delete.
TEST_P(FormsTest, TheListShowsASubtreeAndDeletesUntilAnItemInUse)
{
    addTree();
    addItem(StockModel::General, "I1", "010101000001", "Z", "1.5", "2");
    addItem(StockModel::General, "I2", "010101000002", "Z", "1", "3");
    addItem(StockModel::General, "I3", "010101000003", "Z", "0", "4");
    addItem(StockModel::General, "I4", "02000001", "T");
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableChukuDet (fEChukuDetID, fEChukuID, fENo) VALUES ('D1', 'C1', '010101000002')"));
    frm_Exp_Expendable list;
    list.show();
    ItemBrowser* b = list.browser();
    EXPECT_EQ(b->TreeView1->rootNode()->text(0), "所有分类");
    EXPECT_EQ(list.grid()->maxRows(), 0);

    // Adding needs a leaf category.
    clickNode(b->TreeView1, "X");
    click(list.Toolbar1, "add");
    EXPECT_EQ(boxes->texts(), QStringList{"必须指定到末节点类别，才能添加产品"});
    // A click on X lists the items of Z two levels below and leaves out I4, which belongs to T.
    // The last, empty id is the totals row, and a command on that row must find no item to edit.
    EXPECT_EQ(columnOf(list.grid(), "dfEID"), (QStringList{"I1", "I2", "I3", ""}));
    EXPECT_EQ(list.grid()->getText(2, 4), "合计");
    // "update" on the totals row.
    list.grid()->setActiveCell(2, 4);
    boxes->clear();
    click(list.Toolbar1, "update");
    EXPECT_EQ(boxes->texts(), QStringList{"无数据修改！"});

    // The keys act as their buttons: F2 edits the current row, Ctrl+Insert adds under a leaf.
    list.activateWindow();
    list.grid()->setActiveCell(2, 1);
    list.grid()->setFocus();
    QTest::keyClick(list.grid(), Qt::Key_F2);
    ASSERT_NE(list.lastEditor(), nullptr);
    EXPECT_EQ(static_cast<ItemEditor*>(list.lastEditor())->inEId, "I1");
    list.lastEditor()->close();
    clickNode(b->TreeView1, "Z");
    QTest::keyClick(b->TreeView1, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_NE(list.lastEditor(), nullptr);
    EXPECT_EQ(static_cast<ItemEditor*>(list.lastEditor())->inEStyleID, "Z");
    list.lastEditor()->close();
    clickNode(b->TreeView1, "X");

    // Multi-select: the first ticked row goes, the second is in use and stops it.
    b->chkMultiSelectMode->click();
    ASSERT_TRUE(b->multiSelect());
    b->chkSelectAll->click();
    boxes->clear();
    // One Yes covers the whole batch. I1 is deleted, I2 stops the run and I3 is not reached,
    // though it was ticked; with I4 in the other branch three items remain.
    boxes->answers.push_back(MsgResult::Yes);
    click(list.Toolbar1, "delete");
    EXPECT_TRUE(boxes->contains("物品010101000002该数据已经被系统使用")) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(columnOf(list.grid(), "dfEID"), (QStringList{"I2", "I3", ""}));
    EXPECT_EQ(count("tExpendable"), 3);

    // Print and export of the listing: title and totals; every row of the subtree.
    const QString pdf = home() + "/items.pdf";
    test::whenShown<frm_Prt_PrintView>([&](frm_Prt_PrintView* view) {
        // The timer step is called by hand, so the preview's sheet is filled before it is printed
        // to the file.
        view->Timer1_Timer();
        QString error;
        EXPECT_TRUE(SpreadPageRenderer::printToPdf(view->fpSpread1->sheet(), pdf, &error)) << error.toStdString();
        view->close();
    });
    clickNode(b->TreeView1, "Z");
    list.printList();
    const QStringList pages = test::PdfPageTexts(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.front().contains("Asset Infomation"));
    EXPECT_TRUE(pages.front().contains("合计"));
    EXPECT_TRUE(pages.front().contains("010101000003"));
    // The number of T's item must be absent, which shows that the printout follows the chosen
    // category.
    EXPECT_FALSE(pages.front().contains("02000001"));
}

// The window is neither shown nor clicked, so no category has been chosen when the export starts.
// It must then take items from both branches.
TEST_P(FormsTest, ExportBeforeAnyListingTakesEveryItem)
{
    addTree();
    addItem(StockModel::General, "I1", "010101000001", "Z", "1.5", "2");
    addItem(StockModel::General, "I4", "02000001", "T");
    frm_Exp_Expendable list;
    const QString file = home() + "/items.xlsx";
    // The handler answers the file dialog with a fixed path. It is global, so the earlier one is
    // kept and put back right after the export.
    const SaveFileDialog::Handler previous =
        SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(file); });
    list.exportList();
    SaveFileDialog::setHandler(previous);
    QString error;
    const QJsonObject book = test::ReadWorkbook(file, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QJsonArray rows = book["rows"].toArray();
    QStringList numbers;
    // The item number is in the second column of the workbook. Finding it with its leading zero
    // shows that it was not turned into a number.
    for (const QJsonValue& row : rows)
        numbers << row.toArray().at(1).toObject()["v"].toVariant().toString();
    EXPECT_TRUE(numbers.contains("010101000001")) << numbers.join(",").toStdString();
    EXPECT_TRUE(numbers.contains("02000001"));
    EXPECT_TRUE(boxes->contains("数据已成功导出！"));
}

// Checks the two ways a picker hands back its choice: ids appended to a comma-separated text, or
// ids in a collection. Whether the collection has a value also tells a confirmed choice from a
// confirmation with nothing ticked.
TEST_P(FormsTest, PickersReturnTheTickedItems)
{
    addTree();
    addItem(StockModel::General, "I1", "010101000001", "Z", "1");
    addItem(StockModel::General, "I2", "010101000002", "Z", "0");
    addItem(StockModel::General, "I3", "02000001", "T", "-2");
    {
        // English: the root is recognised as the root.
        IsEnglish = true;
        SetRunLanguage(UiLanguage::English);
        frm_Exp_ExpendableSelect picker;
        picker.inPPIsMultiSelect = true;
        picker.inOutPPRtnID = "P0";
        test::whenShown<frm_Exp_ExpendableSelect>([](frm_Exp_ExpendableSelect* p) {
            EXPECT_EQ(p->browser()->TreeView1->rootNode()->text(0), "All Style");
            // The totals go by what the columns hold, so the English list has its
            // totals row too (no item of its own).
            EXPECT_EQ(columnOf(p->grid(), "dfEID"), (QStringList{"I1", "I2", "I3", ""}));
            // Ticking is done by writing 1 into the tick column. Rows 1 and 3 leave out I2, so the
            // result shows that a gap in the selection is respected.
            p->grid()->setText(ItemBrowser::TickCol, 1, "1");
            p->grid()->setText(ItemBrowser::TickCol, 3, "1");
            p->confirm();
        });
        picker.exec();
        ASSERT_TRUE(picker.OutPPIDClass.has_value());
        // The class return was not asked for, so the collection exists but is empty and the ids go
        // into the text. They are added after the P0 it already held.
        EXPECT_EQ(picker.OutPPIDClass->Count(), 0);
        EXPECT_EQ(picker.inOutPPRtnID, "P0,I1,I3");
        // The later blocks expect Chinese messages, so the language is set back here.
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
    }
    {
        // Issue bills: items in stock only, ids into the collection.
        frm_Exp_ExpendableSelect picker;
        picker.inPPIsMultiSelect = true;
        picker.inPPIsClassRtn = true;
        // Leaves out stock of zero or less: I2 has 0 and I3 has -2, so I1 is the one item left and
        // category T lists nothing.
        picker.SelectNoZero = true;
        test::whenShown<frm_Exp_ExpendableSelect>([](frm_Exp_ExpendableSelect* p) {
            EXPECT_EQ(columnOf(p->grid(), "dfEID"), QStringList{"I1"});
            clickNode(p->browser()->TreeView1, "T");
            EXPECT_EQ(p->grid()->maxRows(), 0);
            clickNode(p->browser()->TreeView1, "X");
            // Listed again in multi-select mode: the check boxes stay on the tick
            // column and every other column shows its values.
            ASSERT_EQ(p->grid()->maxRows(), 1);
            // The comparison works in both directions: the tick column must be a check box and no
            // other column may be one.
            for (int c = 1; c <= p->grid()->maxCols(); ++c)
                EXPECT_EQ(p->grid()->cellType(c, 1) == CellType::CheckBox, c == ItemBrowser::TickCol) << c;
            EXPECT_EQ(columnOf(p->grid(), "dfEID"), QStringList{"I1"});
            p->browser()->chkSelectAll->click();
            p->confirm();
        });
        picker.exec();
        ASSERT_TRUE(picker.OutPPIDClass.has_value());
        EXPECT_EQ(picker.OutPPIDClass->ids(), std::vector<QString>{"I1"});
    }
    {
        // Single mode: the chosen row, an empty collection; nothing ticked: nothing.
        frm_Exp_ExpendableSelect single;
        test::whenShown<frm_Exp_ExpendableSelect>([](frm_Exp_ExpendableSelect* p) {
            EXPECT_FALSE(p->browser()->chkMultiSelectMode->isVisible());
            // The chosen item is the one in the active row; row 2 is I2. No tick is needed in this
            // mode.
            p->grid()->setActiveCell(2, 2);
            p->confirm();
        });
        single.exec();
        ASSERT_TRUE(single.OutPPIDClass.has_value());
        EXPECT_TRUE(single.OutPPIDClass->isEmpty());
        EXPECT_EQ(single.inOutPPRtnID, "I2");

        frm_Exp_ExpendableSelectOrder none;
        none.inPPIsMultiSelect = true;
        none.inPPIsClassRtn = true;
        test::whenShown<frm_Exp_ExpendableSelectOrder>([](frm_Exp_ExpendableSelectOrder* p) { p->confirm(); });
        boxes->clear();
        none.exec();
        EXPECT_FALSE(none.OutPPIDClass.has_value());
        EXPECT_EQ(boxes->texts(), QStringList{"你没有选中任何数据！"});
    }
}

// Changes the stock model and the display word through one settings window, then the model alone
// through the other. An empty word is refused, and the same window can be completed and confirmed
// afterwards.
TEST_P(FormsTest, TheSettingsStoreTheModelAndTheWord)
{
    {
        frmExpendableSet form;
        EXPECT_TRUE(form.OptionGeneral->isChecked());
        form.txtExpendableDspName->clear();
        EXPECT_FALSE(form.imgOK_Click());
        EXPECT_EQ(boxes->texts(), QStringList{"请输入低值易耗品显示文字！"});
        form.txtExpendableDspName->setText("耗材");
        form.OptionOrder->setChecked(true);
        EXPECT_TRUE(form.imgOK_Click());
    }
    // The mode is kept as text: 1 stands for the batch model and 0 for general stock, which the
    // second window sets back.
    EXPECT_EQ(SystemSettings.ExpendableMode, "1");
    EXPECT_EQ(db().scalar("SELECT S_Value FROM T_SystemSet WHERE S_EName = 'ExpendableDspName'").toString(), "耗材");
    // Windows opened afterwards show the new word.
    frm_Exp_Style editor;
    EXPECT_EQ(editor.windowTitle(), "耗材分类");

    const QString previousIni = IniFilePath;
    // The second window also writes to an INI file whose path is global, so it is pointed into the
    // test's own directory and restored at the end.
    IniFilePath = home() + "/BarCode.INI";
    frmExpendableModel model;
    model.OptionGeneral->setChecked(true);
    EXPECT_TRUE(model.imgOK_Click());
    EXPECT_EQ(SystemSettings.ExpendableMode, "0");
    EXPECT_EQ(ReadIniString("EXPENDABLE", "IsOrder", IniFilePath), "False");
    IniFilePath = previousIni;
}

TEST_P(FormsTest, TheItemEditorPicksOnlyCategoriesWithoutSubCategories)
{
    addTree();
    ItemEditor editor(StockModel::Batch, QString(), "Z");
    // The batch editor is built without a price box, so the pointer is null and must be tested
    // before use in this model.
    EXPECT_EQ(editor.txtEPrice, nullptr);
    test::whenShown<frm_Bas_TreeSelect>([](frm_Bas_TreeSelect* picker) {
        EXPECT_EQ(picker->objectName(), "frm_Exp_ExpendableStyleSelect");
        picker->tree()->setCurrentItem(picker->tree()->findNode("X"));
        // X has sub-categories, so the button is off; T has none and can be taken.
        EXPECT_FALSE(picker->selectEnabled());
        picker->tree()->setCurrentItem(picker->tree()->findNode("T"));
        EXPECT_TRUE(picker->selectEnabled());
        ToolbarButton(picker->toolbar(), "select")->trigger();
    });
    editor.chooseCategory();
    EXPECT_EQ(editor.txtEStyleID->text(), "T");
    EXPECT_EQ(editor.txtEStyleName->text(), "清洁用品");
    // Changing the category proposes a new number as well: T's code 02 followed by its counter 1
    // in six digits.
    EXPECT_EQ(editor.txtENo->text(), "02000001");
}

// Works on the registry alone, so it is a plain TEST and does not run once per database.
TEST(ConsumablesRegistration, TheMenuFindsItsForms)
{
    RegisterConsumables();
    for (const char* name : {"frm_Exp_Style", "frm_Exp_Expendable", "frm_Exp_ExpendableOrder", "frmExpendableSet"})
        EXPECT_TRUE(FormRegistry::instance().contains(QString::fromLatin1(name))) << name;
}

// Every window in both languages into TEMVORA_RENDER_DIR, for a person to look at.
TEST_P(FormsTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // A skip in SetUp is tested too. Leaving out the second engine keeps it from overwriting the
    // pictures, whose names do not mention it.
    if (IsSkipped() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    addTree();
    addItem(StockModel::General, "I1", "010101000001", "Z", "1.5", "2");
    addItem(StockModel::General, "I2", "010101000002", "Z", "1", "3");
    addItem(StockModel::Batch, "B1", "010101000001", "Z");
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        // Shows a window, lets its pending events run so that it is laid out and painted, and
        // stores a picture named after the window and the language.
        const auto save = [&](QWidget& w, const char* name) {
            w.show();
            QApplication::processEvents();
            EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(name), lang))));
        };
        frm_Exp_Style style;
        style.tree()->setCurrentItem(style.tree()->findNode("Y"));
        save(style, "style");
        frm_Exp_Expendable list;
        // A is the key of the root, so this lists the items of both branches' categories for the
        // picture.
        clickNode(list.browser()->TreeView1, "A");
        list.browser()->chkMultiSelectMode->click();
        save(list, "list");
        frm_Exp_ExpendableOrder batchList;
        clickNode(batchList.browser()->TreeView1, "A");
        save(batchList, "list-order");
        ItemEditor editor(StockModel::General, QString(), "Z");
        save(editor, "editor");
        ItemEditor batchEditor(StockModel::Batch, "B1", QString());
        save(batchEditor, "editor-order");
        frm_Exp_ExpendableSelect picker;
        picker.inPPIsMultiSelect = true;
        // The picker runs with exec, so its picture has to be taken from inside the handler;
        // reject then ends exec and lets the loop go on.
        test::whenShown<frm_Exp_ExpendableSelect>([&](frm_Exp_ExpendableSelect* p) {
            EXPECT_TRUE(p->grab().save(QDir(dir).filePath(QStringLiteral("picker-%1.png").arg(lang))));
            p->reject();
        });
        picker.exec();
        frm_Bas_TreeSelect stylePicker(TreeKind::ConsumableCategory, "Z");
        save(stylePicker, "style-picker");
        frmExpendableSet settings;
        save(settings, "settings");
        frmExpendableModel model;
        save(model, "model");
    }
}

TEMVORA_INSTANTIATE_DB_TEST(FormsTest);
